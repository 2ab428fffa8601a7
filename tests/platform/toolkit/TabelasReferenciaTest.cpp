/*
 * Checks the reference tables of states, municipalities, countries and service items, and the
 * lookups built on them. The lookups return pointers to table rows, or null when nothing matches,
 * and searches by name go through a comparison that ignores case, accents and extra blanks. The
 * later tests cover the arithmetic check of municipality codes, which is separate from the table:
 * a code can pass it and still have no row. The last one covers the wrappers that answer with
 * texts, a zero or an exception instead of a pointer.
 */
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/ErroDFe.h"
#include "platform/toolkit/TabelasReferencia.h"
#include "platform/toolkit/Texto.h"

#include "QStringPrint.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace tolv::toolkit;

TEST(TabelasReferencia, CarregadasDosRecursos)
{
    // Exact row counts, so a line lost or split while loading shows up here. Adding or removing a
    // row in the table data means changing the number too.
    EXPECT_EQ(TabelaUFs().size(), 27);
    EXPECT_EQ(TabelaMunicipios().size(), 5571);
    EXPECT_EQ(TabelaPaises().size(), 255);
    EXPECT_EQ(TabelaListaServicos().size(), 200);

    // a quoted description with ";" inside is one field
    const ItemListaServico* item = BuscarItemListaServico(u"07.03");
    // ASSERT and not EXPECT, since the next lines dereference the pointer and the test has to end
    // here when it is null.
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Descricao.contains(QStringLiteral("engenharia; elaboração de anteprojetos")));
    EXPECT_TRUE(item->EnumeradoNoSchema);
    const ItemListaServico* novo = BuscarItemListaServico(u"11.05");
    ASSERT_NE(novo, nullptr);
    EXPECT_FALSE(novo->EnumeradoNoSchema);
}

TEST(TabelasReferencia, UFs)
{
    const UnidadeFederativa* sp = BuscarUFPorCodigo(35);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->Sigla, QStringLiteral("SP"));
    EXPECT_EQ(sp->Nome, QStringLiteral("São Paulo"));
    EXPECT_EQ(sp->FusoHorario, QStringLiteral("America/Sao_Paulo"));
    // Offsets are in seconds: three hours behind UTC is -10800.
    EXPECT_EQ(sp->OffsetPadrao, -3 * 3600);
    EXPECT_EQ(sp->CodigoCapital, 3550308);
    EXPECT_EQ(BuscarUFPorSigla(u"ac")->OffsetPadrao, -5 * 3600);
    EXPECT_EQ(BuscarUFPorNome(u"ESPIRITO santo")->Codigo, 32);
    EXPECT_EQ(BuscarUFPorNome(u"Rondônia")->Sigla, QStringLiteral("RO"));
    EXPECT_EQ(BuscarUFPorCodigo(99), nullptr);
    EXPECT_EQ(BuscarUFPorSigla(u"EX"), nullptr);
}

TEST(TabelasReferencia, MunicipiosPorCodigoENome)
{
    const Municipio* m = BuscarMunicipioPorCodigoIBGE(3550308);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Nome, QStringLiteral("São Paulo"));
    EXPECT_EQ(m->UF, QStringLiteral("SP"));
    EXPECT_EQ(BuscarMunicipioPorCodigoIBGE(9999999), nullptr);

    const Municipio* porNome = BuscarMunicipioPorNome(u"  sao   PAULO ", u"sp");
    ASSERT_NE(porNome, nullptr);
    EXPECT_EQ(porNome->Codigo, 3550308);
    // Written with the typographic apostrophe; the name normalisation turns it into the plain one,
    // so either spelling can find the row.
    EXPECT_EQ(BuscarMunicipioPorNome(u"Alta Floresta D’Oeste", u"RO")->Codigo, 1100015);
    EXPECT_EQ(BuscarMunicipioPorNome(u"São Paulo", u"RJ"), nullptr);

    // a name shared by several UFs
    const QList<const Municipio*> bomJesus = BuscarMunicipiosPorNome(u"Bom Jesus");
    // A set, because one state could hold the name more than once and the check is about distinct
    // states.
    QSet<QString> ufs;
    for (const Municipio* x : bomJesus)
        ufs.insert(x->UF);
    EXPECT_GE(ufs.size(), 4);
    EXPECT_EQ(BuscarMunicipiosPorNome(u"Bom Jesus", u"RS").size(), 1);

    // the state district of Fernando de Noronha and the 2025 municipality are in the table
    EXPECT_NE(BuscarMunicipioPorCodigoIBGE(2605459), nullptr);
    EXPECT_NE(BuscarMunicipioPorCodigoIBGE(5101837), nullptr);
}

TEST(TabelasReferencia, PaisesEServicos)
{
    EXPECT_EQ(BuscarPaisPorCodigo(1058)->Nome, QStringLiteral("BRASIL"));
    EXPECT_EQ(BuscarPaisPorNome(u"Alemanha")->Codigo, 230);
    EXPECT_EQ(BuscarPaisPorCodigo(1), nullptr);

    // The dot may be left out, and then the leading zero too: "01.01", "0101" and "101" are all
    // accepted.
    for (const char* codigo : {"01.01", "0101", "101", "40.01", "11.05"})
        EXPECT_NE(BuscarItemListaServico(QString::fromLatin1(codigo)), nullptr) << codigo;
    // With the dot, both halves need two digits, so "1.01" and "01.1" are refused although "101"
    // is accepted above. Codes with a good shape but no row, such as "99.99", also give null.
    for (const char* codigo : {"07.14", "13.01", "1.01", "01.1", "", "abc", "99.99"})
        EXPECT_EQ(BuscarItemListaServico(QString::fromLatin1(codigo)), nullptr) << codigo;
}

TEST(TabelasReferencia, CargaUnicaEntreThreads)
{
    // The first use from several threads at once builds each table once and gives all the same data.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes only its own element and the vector never
    // reallocates under them.
    std::vector<const Municipio*> achados(8, nullptr);
    // The index is captured by value because the loop goes on changing i while the threads run.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &achados] { achados[static_cast<std::size_t>(i)] = BuscarMunicipioPorCodigoIBGE(4314902); });
    // All threads are joined before the results are read, which also makes their writes visible
    // here.
    for (std::thread& t : threads)
        t.join();
    // Compares addresses, not contents: equal pointers mean that all the threads were given the
    // same table. Eight nulls would be equal as well, hence the null check that follows.
    for (const Municipio* m : achados)
        EXPECT_EQ(m, achados.front());
    ASSERT_NE(achados.front(), nullptr);
    EXPECT_EQ(achados.front()->Nome, QStringLiteral("Porto Alegre"));
}

TEST(Texto, NomesComparaveis)
{
    EXPECT_EQ(RemoverAcentos(u"São João do Piauí, Conceição"), QStringLiteral("Sao Joao do Piaui, Conceicao"));
    EXPECT_EQ(NormalizarNome(u"  GOIÂNIA  "), NormalizarNome(u"goiania"));
    // Three changes at once: lower case, two blanks reduced to one, and the typographic apostrophe
    // made plain.
    EXPECT_EQ(NormalizarNome(u"Pau  d’Arco"), QStringLiteral("pau d'arco"));
}

TEST(ValidarCodigoMunicipio, TodosOsMunicipiosDaTabela)
{
    // Ties the two sources together: a row added to the table with a code that the check refuses
    // fails here.
    for (const Municipio& m : TabelaMunicipios())
        EXPECT_TRUE(ValidarCodigoMunicipio(m.Codigo)) << m.Codigo << " " << m.Nome.toStdString();
}

TEST(ValidarCodigoMunicipio, ExcecoesEDigito)
{
    // These codes are accepted as listed and not by their check digit.
    const int excecoes[] = {2201919, 2202251, 2201988, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962};
    for (int codigo : excecoes) {
        EXPECT_TRUE(ValidarCodigoMunicipio(codigo)) << codigo;
        // same first six digits, any other last digit: refused, whatever the check digit says
        for (int d = 0; d <= 9; ++d) {
            // Integer division drops the last digit and d takes its place: 2201919 becomes 2201910
            // to 2201918, and the listed code itself is skipped.
            const int outro = codigo / 10 * 10 + d;
            if (outro != codigo) {
                EXPECT_FALSE(ValidarCodigoMunicipio(outro)) << outro;
            }
        }
    }
    // Accepted here although no table row has it; the lookup of the same code fails in the next
    // test.
    EXPECT_TRUE(ValidarCodigoMunicipio(9999999));
    EXPECT_FALSE(ValidarCodigoMunicipio(3550309));   // wrong check digit
    EXPECT_FALSE(ValidarCodigoMunicipio(1000003));   // UF 10 does not exist
    EXPECT_FALSE(ValidarCodigoMunicipio(3500001));   // digits 3-6 "0000"
    EXPECT_FALSE(ValidarCodigoMunicipio(355030));    // six digits
    EXPECT_FALSE(ValidarCodigoMunicipio(0));
}

TEST(BuscaMunicipio, PorCodigoEPorNome)
{
    // Filled beforehand to prove that the call overwrites both texts when it finds the code and
    // empties them when it does not.
    QString uf = QStringLiteral("x"), nome = QStringLiteral("y");
    EXPECT_TRUE(BuscarMunicipioPorCodigo(4106902, uf, nome));
    EXPECT_EQ(uf, QStringLiteral("PR"));
    EXPECT_EQ(nome, QStringLiteral("Curitiba"));
    EXPECT_FALSE(BuscarMunicipioPorCodigo(9999999, uf, nome));
    EXPECT_TRUE(uf.isEmpty());
    EXPECT_TRUE(nome.isEmpty());
    EXPECT_FALSE(BuscarMunicipioPorCodigo(4199999, uf, nome));
    // The same code as in the line before; only the last argument turns a false result into an
    // exception.
    EXPECT_THROW(BuscarMunicipioPorCodigo(4199999, uf, nome, true), ErroDFe);
    EXPECT_NO_THROW(BuscarMunicipioPorCodigo(9999999, uf, nome, true)); // not a UF code: no lookup
    EXPECT_EQ(BuscarCodigoMunicipio(u"curitiba", u"PR"), 4106902);
    // The name exists, but in another state, so the answer is 0, the value for not found.
    EXPECT_EQ(BuscarCodigoMunicipio(u"Curitiba", u"SC"), 0);
}
