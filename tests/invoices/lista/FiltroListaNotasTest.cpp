// The invoice lists' filter: the conditions and bound values for each column, text, tab, period
// and customer; the title clicks; the amount typed on "Total"; and the NF-e list's statement run
// on a real database.
#include "invoices/lista/FiltroListaNotas.h"
#include "invoices/lista/ListaNFe.h"

#include "invoices/NotasFixture.h"

#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using namespace tolv;
using invoices::TAbaNFe;
using invoices::TColunaNFe;
using invoices::TFiltroListaNotas;

namespace {

// Builds the filter the way the screen would leave it: company 1, emission from 1 to 15 December
// 2026, then tab, typed text and ordering column. A cliente of 0 means no customer condition. The
// filter is returned by value, so a test can still change a field before calling Consulta(), as
// the missing-date check does.
TFiltroListaNotas filtroNFe(TColunaNFe coluna, const QString& texto, TAbaNFe aba, int cliente = 0)
{
    TFiltroListaNotas f(invoices::DefinicaoListaNFe());
    f.Empresa = 1;
    f.Inicio = QDate(2026, 12, 1);
    f.Fim = QDate(2026, 12, 15);
    f.Cliente = cliente;
    f.Aba = int(aba);
    f.Texto = texto;
    if (int(coluna) != f.Coluna()) // a click on the ordering column would turn it descending
        f.ClicarTitulo(int(coluna));
    return f;
}

// Flattens the bound parameters into one string, "NOME=valor" pairs separated by a space and kept
// in list order, so a single comparison checks names, values and order together. Dates are written
// in ISO form, as in "INICIO=2026-12-01".
QString parametros(const invoices::TConsultaListaNotas& c)
{
    QStringList p;
    for (const auto& [nome, valor] : c.Parametros)
        p << nome + QLatin1Char('=') + (valor.typeId() == QMetaType::QDate ? valor.toDate().toString(Qt::ISODate) : valor.toString());
    return p.join(QLatin1Char(' '));
}

} // namespace

// Needs no database: each case compares the whole text that Consulta() appends to the base
// statement, so a reordered clause or a renamed parameter fails here even if the statement would
// still run.
TEST(FiltroListaNotasTest, EachColumnTabAndCustomerGivesItsConditionsAndBoundValues)
{
    // Company and emission period are expected in every case, both ends of the period included.
    // The departure column adds its own range on top of this one and reuses :INICIO and :FIM,
    // which are therefore named twice in the statement but listed once among the values.
    const QString comum = QStringLiteral(" AND NFE.EMPRESA = :EMPRESA AND NFE.EMISSAO >= :INICIO AND NFE.EMISSAO <= :FIM");
    const QString valoresComuns = QStringLiteral("EMPRESA=1 INICIO=2026-12-01 FIM=2026-12-15");
    struct Caso
    {
        TColunaNFe coluna;
        // Trimmed before use: " 12 " is bound as "12%", and three spaces give no text condition at
        // all. On the emission column the text is ignored, so "anything" leaves no trace.
        QString texto;
        // A tab with one code gives "= :SITUACAO0"; one with several gives an IN list with a
        // numbered parameter per code, as Denegada does with 110, 301 and 302.
        TAbaNFe aba;
        // 0 leaves the customer out. With 10, the condition and its value come first, ahead of the
        // company's.
        int cliente;
        QString condicoes; // after the base statement
        // Typed text must show up here and not in condicoes: the quote in "Maria' OR 1=1 --"
        // reaches the database as part of a bound value, with only the "%" of the prefix search
        // added.
        QString valores;
    } casos[] = {
        {TColunaNFe::Numero, QStringLiteral(" 12 "), TAbaNFe::Aberta, 0,
         comum + " AND CAST(NFE.NUMERO_NOTAFISCAL AS VARCHAR(12)) LIKE :TEXTO AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0"
                 " ORDER BY NFE.NUMERO_NOTAFISCAL ASC",
         valoresComuns + " TEXTO=12% SITUACAO0=1"},
        {TColunaNFe::Numero, QStringLiteral("   "), TAbaNFe::Transmitida, 0,
         comum + " AND NFE.NFE_SITUACAOCODIGO IN (:SITUACAO0, :SITUACAO1) ORDER BY NFE.NUMERO_NOTAFISCAL ASC",
         valoresComuns + " SITUACAO0=100 SITUACAO1=150"},
        {TColunaNFe::Emissao, QStringLiteral("anything"), TAbaNFe::Cancelada, 0,
         comum + " AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0 ORDER BY NFE.EMISSAO ASC", valoresComuns + " SITUACAO0=3"},
        {TColunaNFe::Saida, QString(), TAbaNFe::Duplicidade, 0,
         comum + " AND NFE.DATA_ENTRADASAIDA >= :INICIO AND NFE.DATA_ENTRADASAIDA <= :FIM"
                 " AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0 ORDER BY NFE.DATA_ENTRADASAIDA ASC",
         valoresComuns + " SITUACAO0=4"},
        {TColunaNFe::Cliente, QStringLiteral("Maria' OR 1=1 --"), TAbaNFe::Inutilizada, 10,
         " AND NFE.ID_CLIENTE = :CLIENTE" + comum
             + " AND PES.NOME LIKE :TEXTO AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0 ORDER BY PES.NOME ASC",
         "CLIENTE=10 " + valoresComuns + " TEXTO=Maria' OR 1=1 --% SITUACAO0=5"},
        {TColunaNFe::Chave, QStringLiteral("4126"), TAbaNFe::Denegada, 0,
         comum + " AND NFE.NFE_CHAVEACESSO LIKE :TEXTO AND NFE.NFE_SITUACAOCODIGO IN (:SITUACAO0, :SITUACAO1, :SITUACAO2)"
                 " ORDER BY NFE.NFE_CHAVEACESSO ASC",
         valoresComuns + " TEXTO=4126% SITUACAO0=110 SITUACAO1=301 SITUACAO2=302"},
        {TColunaNFe::Protocolo, QStringLiteral("1412"), TAbaNFe::Contingencia, 0,
         comum + " AND NFE.NFE_PROTOCOLOUSO LIKE :TEXTO AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0"
                 " ORDER BY NFE.NFE_PROTOCOLOUSO ASC",
         valoresComuns + " TEXTO=1412% SITUACAO0=7"},
        {TColunaNFe::Total, QStringLiteral("1.234,56"), TAbaNFe::SemValorFiscal, 0,
         comum + " AND NFE.TOTAL_NF >= :VALOR AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0 ORDER BY NFE.TOTAL_NF ASC",
         valoresComuns + " VALOR=1234.56 SITUACAO0=0"},
        {TColunaNFe::Total, QStringLiteral("10,5"), TAbaNFe::Aberta, 0,
         comum + " AND NFE.TOTAL_NF >= :VALOR AND NFE.NFE_SITUACAOCODIGO = :SITUACAO0 ORDER BY NFE.TOTAL_NF ASC",
         valoresComuns + " VALOR=10.5 SITUACAO0=1"},
    };
    const QString base = invoices::DefinicaoListaNFe().SqlBase;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.condicoes.toStdString());
        const auto c = filtroNFe(caso.coluna, caso.texto, caso.aba, caso.cliente).Consulta();
        // Fatal on purpose: the next line cuts the statement at the base's length, which means
        // nothing if the statement does not begin with it.
        ASSERT_TRUE(c.Sql.startsWith(base));
        EXPECT_EQ(c.Sql.mid(base.size()), caso.condicoes);
        EXPECT_EQ(parametros(c), caso.valores);
    }
}

TEST(FiltroListaNotasTest, TotalThatIsNoNumberIsRefusedWithAMessage)
{
    try {
        (void)filtroNFe(TColunaNFe::Total, QStringLiteral("abc"), TAbaNFe::Aberta).Consulta();
        // Reached only if Consulta() accepted "abc". An exception of another type is not caught
        // below, and the test framework reports it as a failure.
        FAIL() << "no error";
    } catch (const core::ConversionError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Valor inválido para pesquisa no Total: \"abc\".\r\nInforme um número, por exemplo 1.234,56."));
    }
    // The dot groups thousands and the comma marks decimals, so "1.234,56" reads as 1234.56; a
    // second comma, as in the next check, is refused.
    EXPECT_DOUBLE_EQ(TFiltroListaNotas::LerValor(QStringLiteral("Total"), QStringLiteral("1.234,56")), 1234.56);
    EXPECT_THROW((void)TFiltroListaNotas::LerValor(QStringLiteral("Total"), QStringLiteral("1,2,3")), core::ConversionError);

    // The column is the number and the text is empty, so the null end date is the only thing
    // Consulta() can object to.
    TFiltroListaNotas semData = filtroNFe(TColunaNFe::Numero, {}, TAbaNFe::Aberta);
    semData.Fim = QDate();
    EXPECT_THROW((void)semData.Consulta(), core::ConversionError);
}

TEST(FiltroListaNotasTest, TitleClicksToggleTheDirectionOfTheSameColumnOnly)
{
    TFiltroListaNotas f = filtroNFe(TColunaNFe::Numero, {}, TAbaNFe::Aberta);
    EXPECT_EQ(f.Direcao(), QStringLiteral(" ASC"));
    EXPECT_EQ(f.Titulo(int(TColunaNFe::Numero)), QStringLiteral(">> Número"));
    f.ClicarTitulo(int(TColunaNFe::Numero));
    EXPECT_EQ(f.Direcao(), QStringLiteral(" DESC"));

    // The number column was left descending; moving to another column starts ascending again
    // instead of carrying the direction over.
    f.ClicarTitulo(int(TColunaNFe::Cliente));
    EXPECT_EQ(f.Direcao(), QStringLiteral(" ASC"));
    f.ClicarTitulo(int(TColunaNFe::Cliente));
    EXPECT_EQ(f.Direcao(), QStringLiteral(" DESC"));
    EXPECT_TRUE(f.Consulta().Sql.endsWith(QStringLiteral(" ORDER BY PES.NOME DESC")));
    EXPECT_EQ(f.Titulo(int(TColunaNFe::Cliente)), QStringLiteral(">> Cliente"));
    EXPECT_EQ(f.Titulo(int(TColunaNFe::Numero)), QStringLiteral("Número"));
    EXPECT_EQ(f.TituloBusca(), QStringLiteral("F5 | Localizar <<Cliente>> "));

    f.ClicarTitulo(int(TColunaNFe::Total));
    EXPECT_EQ(f.Direcao(), QStringLiteral(" ASC"));
    f.ClicarTitulo(99); // no such column: nothing changes
    EXPECT_EQ(f.Coluna(), int(TColunaNFe::Total));
}

namespace {

class ListaNFeBancoTest : public test::NotasFixture
{
protected:
    // Inserts one NF-e sale. The key is "4126" plus the number padded with zeros to 38 digits, and
    // the protocol is "14126" plus the number, so number 120 gets protocol 14126120. The search
    // cases below rebuild these values by hand and must change with them.
    void nota(int codigo, int numero, const QString& situacao, const QDate& emissao, const QDate& saida, int cliente,
              double total, int empresa = 1)
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, EMISSAO, "
                                "DATA_ENTRADASAIDA, ID_CLIENTE, TOTAL_NF, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO) "
                                "VALUES (:P0, :P1, 'NFE', :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
                 {codigo, empresa, numero, situacao, emissao, saida, cliente, total,
                  QStringLiteral("4126%1").arg(numero, 38, 10, QLatin1Char('0')), QStringLiteral("14126%1").arg(numero)});
    }

    // Runs the filter's statement and returns the sale codes in the order the database gave them,
    // so comparing the lists checks the ordering as well as the selection. No rows give an empty
    // list.
    QList<int> codigos(const TFiltroListaNotas& f)
    {
        const auto c = f.Consulta();
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, c.Sql);
        // Bound by name, since the departure column's statement uses :INICIO and :FIM twice while
        // the list holds each once.
        for (const auto& [nome, valor] : c.Parametros)
            q.setParam(nome, valor);
        QList<int> r;
        for (q.open(); !q.eof(); q.next())
            r << q.fieldByName(QStringLiteral("CODIGO")).asInt();
        return r;
    }
};

} // namespace

TEST_F(ListaNFeBancoTest, TheStatementRunsForEveryColumnAndTab)
{
    criarEmpresa(2, QStringLiteral("OUTRA EMPRESA"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (10, 'MARIA DA SILVA')"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (11, 'JOSE PEREIRA')"));
    // The first two dates fall inside filtroNFe's period; the third is the day before it starts.
    const QDate d1(2026, 12, 2), d2(2026, 12, 10), fora(2026, 11, 30);
    nota(1, 120, QStringLiteral("100"), d1, d1, 10, 1500);
    // Emitted inside the period but with a departure outside it: listed by the other columns,
    // dropped when the departure column is chosen.
    nota(2, 121, QStringLiteral("150"), d2, fora, 11, 80.5);
    // Number 35 comes before 120 only if numbers are ordered as numbers; as text it would come
    // last. It also fails the "12" prefix, which 120 and 121 pass.
    nota(3, 35, QStringLiteral("100"), d2, d2, 10, 10);
    nota(4, 122, QStringLiteral("100"), fora, fora, 10, 10);
    nota(5, 123, QStringLiteral("301"), d2, d2, 10, 10);
    nota(6, 124, QStringLiteral("204"), d2, d2, 10, 10); // a rejection: in no tab
    // Matches the period, the tab and customer 10, so only the company condition keeps it out.
    nota(7, 125, QStringLiteral("100"), d2, d2, 10, 10, 2);

    struct Caso
    {
        TColunaNFe coluna;
        QString texto;
        TAbaNFe aba;
        int cliente;
        // In list order. "80,5" on the total gives {2, 1}: 80.5 itself is included, 1500 follows
        // it, and sale 3 at 10 is below the limit.
        QList<int> esperados;
    } casos[] = {
        {TColunaNFe::Numero, {}, TAbaNFe::Transmitida, 0, {3, 1, 2}},
        {TColunaNFe::Numero, QStringLiteral("12"), TAbaNFe::Transmitida, 0, {1, 2}},
        {TColunaNFe::Emissao, QStringLiteral("x"), TAbaNFe::Transmitida, 0, {1, 2, 3}},
        {TColunaNFe::Saida, {}, TAbaNFe::Transmitida, 0, {1, 3}},
        {TColunaNFe::Cliente, QStringLiteral("JOSE"), TAbaNFe::Transmitida, 0, {2}},
        {TColunaNFe::Numero, {}, TAbaNFe::Transmitida, 10, {3, 1}},
        {TColunaNFe::Chave, QStringLiteral("4126") + QString(35, QLatin1Char('0')) + QStringLiteral("121"),
         TAbaNFe::Transmitida, 0, {2}},
        {TColunaNFe::Protocolo, QStringLiteral("14126120"), TAbaNFe::Transmitida, 0, {1}},
        {TColunaNFe::Total, QStringLiteral("80,5"), TAbaNFe::Transmitida, 0, {2, 1}},
        {TColunaNFe::Numero, {}, TAbaNFe::Denegada, 0, {5}},
        {TColunaNFe::Numero, {}, TAbaNFe::Aberta, 0, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(int(caso.coluna));
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(codigos(filtroNFe(caso.coluna, caso.texto, caso.aba, caso.cliente)), caso.esperados);
    }
}
