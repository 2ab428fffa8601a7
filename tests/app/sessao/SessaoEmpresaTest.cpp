// The company session and its settings records, on a database with the program's schema.
#include "app/SessaoTestSupport.h"

#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"

#include <QSet>
#include <gtest/gtest.h>

using tolv::app::SessaoEmpresa;
using tolv::app::TCampoRegistro;
using tolv::app::TDadosEmpresa;
using tolv::app::TDadosTerminal;
using tolv::app::TTipoCampo;

namespace {

// Columns a numbered schema update adds later (not in the base schema).
const QSet<QString> ColunasDeAtualizacao = {QStringLiteral("GERA_REFORMA_TRIBUTARIA")};

// Gives the column names in the order of Campos(), skipping fields whose Coluna is empty, since
// those have no column for the schema comparison to look for.
template <typename R>
QStringList colunasDoRegistro()
{
    QStringList colunas;
    for (const auto& campo : R::Campos())
        if (!campo.Coluna.isEmpty())
            colunas << campo.Coluna;
    return colunas;
}

// A value of the field's kind that is distinct for every index and fits every column (the 'SIM'/'NAO'
// columns take three characters).
template <typename R>
QVariant valorDistinto(const TCampoRegistro<R>& campo, int indice)
{
    // The index is the field's position in Campos(), so a field loaded from a neighbour's column
    // shows up as a different value. Index 7 gives "T07", 1007, 8 January 2024 or 7.25. The text
    // is padded to two digits and stays within three characters up to index 99.
    switch (campo.Tipo()) {
    case TTipoCampo::Texto: return QStringLiteral("T%1").arg(indice, 2, 10, QLatin1Char('0'));
    case TTipoCampo::Inteiro: return 1000 + indice;
    case TTipoCampo::DataHora: return QDateTime(QDate(2024, 1, 1).addDays(indice), QTime(0, 0));
    // Flags are the exception to distinctness: each gets true, the value that differs from an
    // empty column's false.
    case TTipoCampo::Logico: return true;
    // A quarter has an exact binary form and needs two decimals, so the value can be compared for
    // equality after its trip through the database.
    case TTipoCampo::Real: return indice + 0.25;
    // The length is given because the data has a zero byte in it: built from the bare literal, the
    // array would end after the first four bytes instead of holding all ten.
    case TTipoCampo::Bytes: return QByteArray("\x89PNG\0\x01logo", 10);
    }
    // Reached only if Tipo() gives something outside the kinds handled above. A kind added to the
    // enumeration needs its case here, in `valorVazio` and perhaps in `valorDaColuna`.
    return {};
}

// The value the column gets for `valorDistinto` (flags are stored as 'SIM').
template <typename R>
QVariant valorDaColuna(const TCampoRegistro<R>& campo, int indice)
{
    // This is the writing side of the pair: the test stores this value and expects `valorDistinto`
    // back for the same index. The two differ for flags alone, where 'SIM' goes in and true must
    // come out.
    return campo.Tipo() == TTipoCampo::Logico ? QVariant(QStringLiteral("SIM")) : valorDistinto(campo, indice);
}

// Tells whether a loaded value is what a NULL column should leave in a field of this kind: empty
// text or bytes, zero, false, or an invalid date. The test goes through the kind because an
// invalid QVariant and a typed zero must both count as empty.
bool valorVazio(const QVariant& valor, TTipoCampo tipo)
{
    switch (tipo) {
    case TTipoCampo::Texto: return valor.toString().isEmpty();
    case TTipoCampo::Inteiro: return valor.toInt() == 0;
    case TTipoCampo::DataHora: return !valor.toDateTime().isValid();
    case TTipoCampo::Logico: return !valor.toBool();
    case TTipoCampo::Real: return valor.toDouble() == 0.0;
    case TTipoCampo::Bytes: return valor.toByteArray().isEmpty();
    }
    return false;
}

// Adds to the session fixture the means to compare the records with the real schema and to fill a
// whole row from a record's field list. Both work from Campos(), so a field added to a record is
// covered by the tests without being named in them.
class SessaoEmpresaTest : public tolv::test::SessaoFixture
{
protected:
    // Asks Firebird's own catalogue for the table's columns. The catalogue pads names with blanks,
    // so they are trimmed to compare equal to the records' names. `tabela` must be in upper case,
    // the way Firebird keeps unquoted names.
    QStringList colunasDaTabela(const QString& tabela)
    {
        return linhas(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :P0"),
                      {tabela});
    }

    // Writes every column of the record (but the keys) from `valor`, in one UPDATE.
    template <typename R>
    void gravarColunas(const QString& tabela, const QString& chave, const std::function<QVariant(const TCampoRegistro<R>&, int)>& valor)
    {
        // Record fields whose column this database lacks, such as those in `ColunasDeAtualizacao`,
        // must stay out of the UPDATE, because one unknown column would make the whole statement
        // fail.
        const QStringList existentes = colunasDaTabela(tabela);
        QStringList atribuicoes;
        QList<std::pair<QString, QVariant>> parametros;
        int i = 0;
        for (const auto& campo : R::Campos()) {
            // Counted before any field is skipped, so `i` is the field's place in Campos(),
            // starting at 1. Tests that check the values afterwards have to count in the same way.
            ++i;
            // The key columns keep what the INSERT gave them. Overwriting EMPRESA or NOME would
            // leave a row that the session no longer finds by its company number or terminal name.
            if (campo.Coluna.isEmpty() || !existentes.contains(campo.Coluna) || campo.Coluna == QLatin1String("EMPRESA")
                || campo.Coluna == QLatin1String("NOME"))
                continue;
            atribuicoes << QStringLiteral("%1 = :V%2").arg(campo.Coluna).arg(i);
            // The parameter carries the field's index in its name, as in :V3. Skipped fields leave
            // gaps in the numbering, which do no harm because binding goes by name and not by
            // position.
            parametros.append({QStringLiteral("V%1").arg(i), valor(campo, i)});
        }
        tolv::db::Transaction t(banco());
        t.start();
        // Table, column names and condition have to be pasted into the text, since SQL takes no
        // parameters for them; the values are bound. The three texts go in with a single arg()
        // call, so nothing inside one of them is taken for a place marker of the next.
        tolv::db::Query q(banco(), t, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabela, atribuicoes.join(", "), chave));
        // An invalid QVariant from `valor` stands for NULL here, which is how the NULL test
        // empties its rows.
        for (const auto& [nome, v] : parametros)
            q.setParam(nome, v);
        q.execute();
        t.commit();
    }
};

TEST_F(SessaoEmpresaTest, RecordFieldsAndTableColumnsAgree)
{
    // Every field with a column names a column of its table, and every column has its field.
    const QStringList empresa = colunasDaTabela(QStringLiteral("CONFIG_EMPRESAS"));
    // The exemption works in one direction: a record may already know a column that an update
    // brings later, but it may not name a column that exists in neither place.
    for (const QString& coluna : colunasDoRegistro<TDadosEmpresa>())
        EXPECT_TRUE(empresa.contains(coluna) || ColunasDeAtualizacao.contains(coluna)) << coluna.toStdString();
    for (const QString& coluna : empresa)
        // (the settings' version is no setting: the session reads it apart, as its mark)
        EXPECT_TRUE(colunasDoRegistro<TDadosEmpresa>().contains(coluna) || coluna == QLatin1String("VERSAO_CONFIG"))
            << coluna.toStdString();

    const QStringList terminal = colunasDaTabela(QStringLiteral("CONFIG_TERMINAIS"));
    const QStringList campos = colunasDoRegistro<TDadosTerminal>();
    // Compared as sets because the catalogue query has no ORDER BY and its order need not be that
    // of Campos(). Unlike the company's table, the terminals' table has no exemptions, so a column
    // or field on one side alone fails the test.
    EXPECT_EQ(QSet<QString>(terminal.begin(), terminal.end()), QSet<QString>(campos.begin(), campos.end()));
}

TEST_F(SessaoEmpresaTest, ClearedRecordsHoldTheDefaults)
{
    // The fields are first given values other than their defaults, so the checks after Limpar()
    // show that it assigns them. END_IDPAIS, for example, has to go from 0 back to 1058.
    TDadosEmpresa empresa;
    empresa.EMPRESA = 5;
    empresa.END_IDPAIS = 0;
    empresa.RAZAO_SOCIAL = QStringLiteral("X");
    empresa.Limpar();
    EXPECT_EQ(empresa.EMPRESA, 0);
    EXPECT_EQ(empresa.RAZAO_SOCIAL, QString());
    EXPECT_EQ(empresa.REGIME_TRIB, 1);
    EXPECT_EQ(empresa.END_NOMEPAIS, QStringLiteral("BRASIL"));
    EXPECT_EQ(empresa.END_IDPAIS, 1058);
    EXPECT_EQ(empresa.NFE_TSL_TIPO, QStringLiteral("LT_TLSv1_2"));
    EXPECT_EQ(empresa.NFE_VERSAONFE, 400);
    EXPECT_EQ(empresa.NFCE_SERIE, QStringLiteral("1"));
    EXPECT_EQ(empresa.GERA_REFORMA_TRIBUTARIA, QStringLiteral("NAO"));
    EXPECT_FALSE(empresa.EMAIL_SSLTSL);
    EXPECT_FALSE(empresa.DATA_ABERTURA.isValid());
    EXPECT_FALSE(empresa.EstaPreenchido());

    // Limpar() is not called here: a terminal record must hold its defaults from construction.
    TDadosTerminal terminal;
    EXPECT_EQ(terminal.PORTA, QStringLiteral("USB"));
    EXPECT_EQ(terminal.VELOCIDADE, 9600);
    EXPECT_EQ(terminal.NFCE_CFOP, 5102);
    EXPECT_EQ(terminal.PAGINA_CODIGO, QStringLiteral("CP850"));
    EXPECT_EQ(terminal.TIPO_PDV, QStringLiteral("NORMAL"));
    EXPECT_EQ(terminal.LARGURA_BOBINA, 80);
    EXPECT_EQ(terminal.DT_ULTIMA_ATUALIZACAO.date(), QDate::currentDate());
    // Compared whole, so the time must be midnight, while DT_ULTIMA_ATUALIZACAO above is compared
    // by its date alone.
    EXPECT_EQ(terminal.DATA_SISTEMA, QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_FALSE(terminal.EstaPreenchido());
}

TEST_F(SessaoEmpresaTest, RowsWithTheColumnDefaultsLoadAsClearedRecords)
{
    // The schema's column defaults and the records' cleared values are the same.
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (3)"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 3)"));
    // Selecting the company loads its terminals too; nothing else in this test fills the list
    // checked below.
    SessaoEmpresa().DefinirEmpresaAtiva(3);
    ASSERT_TRUE(SessaoEmpresa().EmpresaSelecionada());
    ASSERT_EQ(SessaoEmpresa().TerminaisDisponiveis().size(), 1);

    // The reference record never goes through the database. A default changed in the schema but
    // not in the record, or the other way round, fails here with the field's name.
    const TDadosEmpresa limpa;
    for (const auto& campo : TDadosEmpresa::Campos()) {
        // EMPRESA is 3 in the row and 0 in a cleared record. GeradorDANFE is left out of the
        // comparison and has its expected value checked after the loop.
        if (campo.Nome == QLatin1String("EMPRESA") || campo.Nome == QLatin1String("GeradorDANFE"))
            continue;
        EXPECT_EQ(campo.Ler(SessaoEmpresa().DadosEmpresa()), campo.Ler(limpa)) << campo.Nome.toStdString();
    }
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().GeradorDANFE, QStringLiteral("FORTESREPORT"));

    const TDadosTerminal terminalLimpo;
    const TDadosTerminal& terminal = SessaoEmpresa().TerminaisDisponiveis().first();
    for (const auto& campo : TDadosTerminal::Campos()) {
        // The INSERT supplied the name and the company, so they differ from a cleared record. Date
        // fields depend on the moment each side was created and are compared by day below.
        if (campo.Tipo() == TTipoCampo::DataHora || campo.Nome == QLatin1String("NOME")
            || campo.Nome == QLatin1String("EMPRESA"))
            continue;
        EXPECT_EQ(campo.Ler(terminal), campo.Ler(terminalLimpo)) << campo.Nome.toStdString();
    }
    EXPECT_EQ(terminal.DATA_SISTEMA.date(), QDate::currentDate());
    EXPECT_EQ(terminal.DT_ULTIMA_ATUALIZACAO.date(), QDate::currentDate());
}

TEST_F(SessaoEmpresaTest, NullColumnsLoadAsZeroOrEmpty)
{
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (4)"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 4)"));
    // The function ignores the field and its index and gives an invalid QVariant, so every column
    // written becomes NULL, overriding the default that the INSERT put there.
    gravarColunas<TDadosEmpresa>(QStringLiteral("CONFIG_EMPRESAS"), QStringLiteral("EMPRESA = 4"),
                                 [](const TCampoRegistro<TDadosEmpresa>&, int) { return QVariant(); });
    gravarColunas<TDadosTerminal>(QStringLiteral("CONFIG_TERMINAIS"), QStringLiteral("EMPRESA = 4"),
                                  [](const TCampoRegistro<TDadosTerminal>&, int) { return QVariant(); });
    SessaoEmpresa().DefinirEmpresaAtiva(4);
    ASSERT_TRUE(SessaoEmpresa().EmpresaSelecionada());

    for (const auto& campo : TDadosEmpresa::Campos()) {
        // Left out are the fields that were not set to NULL: those without a column, the key, and
        // those whose column is not in the base schema and so could not be written.
        if (campo.Coluna.isEmpty() || campo.Nome == QLatin1String("EMPRESA") || ColunasDeAtualizacao.contains(campo.Coluna))
            continue;
        EXPECT_TRUE(valorVazio(campo.Ler(SessaoEmpresa().DadosEmpresa()), campo.Tipo()))
            << campo.Nome.toStdString();
    }
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().END_IDPAIS, 0); // NULL, not the cleared 1058
    ASSERT_EQ(SessaoEmpresa().TerminaisDisponiveis().size(), 1);
    for (const auto& campo : TDadosTerminal::Campos()) {
        if (campo.Nome == QLatin1String("NOME") || campo.Nome == QLatin1String("EMPRESA"))
            continue;
        EXPECT_TRUE(valorVazio(campo.Ler(SessaoEmpresa().TerminaisDisponiveis().first()), campo.Tipo()))
            << campo.Nome.toStdString();
    }
}

TEST_F(SessaoEmpresaTest, EveryFieldIsReadFromItsOwnColumn)
{
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (6)"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 6)"));
    // Each column gets a value made from its field's index, so the loops below can tell by value
    // alone which column a field was loaded from.
    gravarColunas<TDadosEmpresa>(QStringLiteral("CONFIG_EMPRESAS"), QStringLiteral("EMPRESA = 6"),
                                 valorDaColuna<TDadosEmpresa>);
    gravarColunas<TDadosTerminal>(QStringLiteral("CONFIG_TERMINAIS"), QStringLiteral("EMPRESA = 6"),
                                  valorDaColuna<TDadosTerminal>);
    SessaoEmpresa().DefinirEmpresaAtiva(6);
    ASSERT_TRUE(SessaoEmpresa().EmpresaSelecionada());
    ASSERT_EQ(SessaoEmpresa().TerminaisDisponiveis().size(), 1);

    const QStringList empresa = colunasDaTabela(QStringLiteral("CONFIG_EMPRESAS"));
    int i = 0;
    for (const auto& campo : TDadosEmpresa::Campos()) {
        // Must advance before the `continue`, as in `gravarColunas`; otherwise the expected values
        // would shift after the first skipped field. If the integer field at 12 read the column of
        // the one at 13, it would hold 1013 where 1012 is expected.
        ++i;
        if (campo.Coluna.isEmpty() || campo.Nome == QLatin1String("EMPRESA") || !empresa.contains(campo.Coluna))
            continue;
        EXPECT_EQ(campo.Ler(SessaoEmpresa().DadosEmpresa()), valorDistinto(campo, i)) << campo.Nome.toStdString();
    }
    // The writer started again from 1 for the terminal record, so the count restarts here.
    i = 0;
    for (const auto& campo : TDadosTerminal::Campos()) {
        ++i;
        if (campo.Nome == QLatin1String("NOME") || campo.Nome == QLatin1String("EMPRESA"))
            continue;
        EXPECT_EQ(campo.Ler(SessaoEmpresa().TerminaisDisponiveis().first()), valorDistinto(campo, i))
            << campo.Nome.toStdString();
    }
}

TEST_F(SessaoEmpresaTest, SslFlagIsTrueOnlyForUpperCaseSim)
{
    // The comparison is exact: other spellings of SIM and a lone S all load as false, as does NAO.
    const struct { const char* coluna; bool esperado; } casos[] = {
        {"SIM", true}, {"sim", false}, {"Sim", false}, {"NAO", false}, {"S", false}};
    for (const auto& caso : casos) {
        // The first pass inserts company 1 and the later ones overwrite it. The company is then
        // already active, so the cases after the first also need DefinirEmpresaAtiva to read the
        // row again and not keep the earlier flag.
        executar(QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, EMAIL_SSLTSL) VALUES (1, :P0) MATCHING (EMPRESA)"),
                 {QString::fromLatin1(caso.coluna)});
        SessaoEmpresa().DefinirEmpresaAtiva(1);
        EXPECT_EQ(SessaoEmpresa().DadosEmpresa().EMAIL_SSLTSL, caso.esperado) << caso.coluna;
    }
}

TEST_F(SessaoEmpresaTest, CnpjAndAddressTexts)
{
    // Fourteen digits are put into the standard mask whatever separators were stored. With any
    // other count the stored text comes back untouched: "12.345.678/0001-9" has 13 digits and
    // keeps its own punctuation.
    const struct { const char* guardado; const char* formatado; } cnpjs[] = {
        {"12.345.678/0001-95", "12.345.678/0001-95"},
        {"12345678000195", "12.345.678/0001-95"},
        {"12 345 678 0001 95", "12.345.678/0001-95"},
        {"1234567800019", "1234567800019"},          // 13 digits: as stored
        {"12.345.678/0001-9", "12.345.678/0001-9"},
        {"123456780001955", "123456780001955"},
        {"", ""},
    };
    TDadosEmpresa empresa;
    for (const auto& caso : cnpjs) {
        empresa.CNPJ = QString::fromLatin1(caso.guardado);
        EXPECT_EQ(empresa.CNPJFormatado(), QString::fromLatin1(caso.formatado)) << caso.guardado;
    }

    empresa.END_ENDERECO = QStringLiteral("Rua XV de Novembro");
    empresa.END_NUMERO = QStringLiteral("100");
    empresa.END_COMPLEMENTO = QStringLiteral("Sala 2");
    empresa.END_BAIRRO = QStringLiteral("Centro");
    empresa.END_CIDADE = QStringLiteral("Curitiba");
    empresa.END_UF = QStringLiteral("PR");
    empresa.END_CEP = QStringLiteral("80020-310");
    EXPECT_EQ(empresa.EnderecoCompleto(),
              QStringLiteral("Rua XV de Novembro, 100 - Sala 2 - Centro - Curitiba/PR - CEP: 80020-310"));
    // An empty part takes its separator and label with it: without the complement, " - Sala 2"
    // goes, and without the postal code, " - CEP: 80020-310" goes.
    empresa.END_COMPLEMENTO.clear();
    empresa.END_CEP.clear();
    EXPECT_EQ(empresa.EnderecoCompleto(), QStringLiteral("Rua XV de Novembro, 100 - Centro - Curitiba/PR"));
}

TEST_F(SessaoEmpresaTest, TerminalsAreFoundIgnoringCase)
{
    criarEmpresa(1, QStringLiteral("Loja"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, IP, EH_CAIXA) VALUES ('CAIXA01', 1, '10.0.0.5', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, IP, EH_CAIXA) VALUES ('BALCAO', 1, '10.0.0.6', 'NAO')"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, IP, EH_CAIXA) VALUES ('CAIXA02', 1, '10.0.0.7', 'SIM')"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);

    // The search ignores case, but the selected record keeps the name as stored, CAIXA01.
    SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("caixa01"));
    EXPECT_TRUE(SessaoEmpresa().TerminalSelecionado());
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().NOME, QStringLiteral("CAIXA01"));
    EXPECT_EQ(SessaoEmpresa().ObterResumoTerminal(), QStringLiteral("Terminal: CAIXA01 - IP: 10.0.0.5 - Tipo: NORMAL"));
    EXPECT_EQ(SessaoEmpresa().ObterTerminalPorNome(QStringLiteral("Balcao")).IP, QStringLiteral("10.0.0.6"));
    EXPECT_EQ(SessaoEmpresa().ObterTerminalPorIP(QStringLiteral("10.0.0.7")).NOME, QStringLiteral("CAIXA02"));
    // A lookup that finds nothing gives an unfilled record and reports no message, as the check
    // further down confirms. DefinirTerminalAtivo, in contrast, does report an unknown name.
    EXPECT_FALSE(SessaoEmpresa().ObterTerminalPorNome(QStringLiteral("OUTRO")).EstaPreenchido());
    QStringList caixas;
    for (const TDadosTerminal& t : SessaoEmpresa().ObterTerminaisCaixa())
        caixas << t.NOME;
    EXPECT_EQ(caixas, QStringList({QStringLiteral("CAIXA01"), QStringLiteral("CAIXA02")}));
    // Checked before the failing selection, so that the single message counted afterwards can only
    // come from it.
    EXPECT_TRUE(mensagens().isEmpty());

    // An unknown name leaves no terminal selected and is reported.
    SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("OUTRO"));
    // CAIXA01 was selected until now: a failed selection drops the previous terminal instead of
    // keeping it.
    EXPECT_FALSE(SessaoEmpresa().TerminalSelecionado());
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().first().contains(QStringLiteral("Terminal \"OUTRO\" não encontrado!")))
        << mensagens().first().toStdString();
}

// Settings another terminal saved (the company's CSC id and certificate serial, this terminal's
// QR-code version) are in the session after it is read again, the same terminal still selected;
// with no company selected nothing is read.
TEST_F(SessaoEmpresaTest, ReadingAgainTakesWhatAnotherTerminalSaved)
{
    // Called before any company exists, this must return quietly and select nothing.
    SessaoEmpresa().RecarregarEmpresa();
    EXPECT_FALSE(SessaoEmpresa().EmpresaSelecionada());

    criarEmpresa(1, QStringLiteral("Loja"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '000001', NFE_CERTIFICADO_NUMSERIE = 'AB01' "
                            "WHERE EMPRESA = 1"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, NFCE_QRCODE) VALUES ('CAIXA01', 1, 2)"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, NFCE_QRCODE) VALUES ('CAIXA02', 1, 2)"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA02"));

    // A second attachment to the same database plays the other terminal. Its work reaches the
    // session's connection through committed rows, not through shared memory.
    auto outroTerminal = tolv::db::Database::attach(banco().params());
    {
        // The block ends the transaction object's life before the attachment it belongs to is
        // disconnected.
        tolv::db::Transaction t(*outroTerminal);
        t.start();
        tolv::db::Query(*outroTerminal, t,
                        QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '000003', NFE_CERTIFICADO_NUMSERIE = 'CD02' "
                                       "WHERE EMPRESA = 1"))
            .execute();
        tolv::db::Query(*outroTerminal, t, QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = 3 WHERE NOME = 'CAIXA02'"))
            .execute();
        t.commit();
    }
    outroTerminal->disconnect();
    // The commit alone changes nothing in the session, which holds its own copy until it is told
    // to read again.
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFCE_IDCSC, QStringLiteral("000001"));

    SessaoEmpresa().RecarregarEmpresa();
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFCE_IDCSC, QStringLiteral("000003"));
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFE_CERTIFICADO_NUMSERIE, QStringLiteral("CD02"));
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().NOME, QStringLiteral("CAIXA02"));
    // The selected terminal's record has to be refreshed as well as the list; keeping the name but
    // not the new row would still show 2.
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().NFCE_QRCODE, 3);
    EXPECT_EQ(SessaoEmpresa().ObterTerminalPorNome(QStringLiteral("CAIXA01")).NFCE_QRCODE, 2);
    EXPECT_TRUE(mensagens().isEmpty());
}

// The reading again looks first whether anything changed, so each change is taken at the next
// reading whatever it touches: a column of the company, another terminal's row, a terminal added
// or removed, two saves in a row, a change and its undoing; with nothing changed the session keeps
// what it holds.
TEST_F(SessaoEmpresaTest, ReadingAgainTakesEveryKindOfChange)
{
    criarEmpresa(1, QStringLiteral("Loja"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, NFCE_QRCODE) VALUES ('CAIXA01', 1, 2)"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, NFCE_QRCODE) VALUES ('CAIXA02', 1, 2)"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA02"));
    // One reading before any change, so the first case below compares against a session that has
    // already been through this path.
    SessaoEmpresa().RecarregarEmpresa();

    auto outroTerminal = tolv::db::Database::attach(banco().params());
    // Runs the statements in one committed transaction on the other attachment. An empty list
    // commits no change, which is what the "nothing changed" cases need.
    const auto noOutro = [&](const QStringList& comandos) {
        tolv::db::Transaction t(*outroTerminal);
        t.start();
        for (const QString& sql : comandos)
            tolv::db::Query(*outroTerminal, t, sql).execute();
        t.commit();
    };
    // Puts the watched settings in one line: CSC id, state, each terminal with its QR-code
    // version, and the selected terminal's version. "000007||CAIXA01:3 CAIXA02:2|2" means CSC id
    // 000007, no state, and the selected terminal at version 2.
    const auto estado = [] {
        QStringList terminais;
        for (const TDadosTerminal& t : SessaoEmpresa().TerminaisDisponiveis())
            terminais << QStringLiteral("%1:%2").arg(t.NOME).arg(t.NFCE_QRCODE);
        return QStringLiteral("%1|%2|%3|%4")
            .arg(SessaoEmpresa().DadosEmpresa().NFCE_IDCSC, SessaoEmpresa().DadosEmpresa().END_UF,
                 terminais.join(QLatin1Char(' ')))
            .arg(SessaoEmpresa().TerminalAtual().NFCE_QRCODE);
    };
    EXPECT_EQ(estado(), QStringLiteral("||CAIXA01:2 CAIXA02:2|2"));

    // The cases build on each other: each expected text includes the effects of the cases before
    // it, so they can't be reordered or removed singly. Once CAIXA01's version becomes 3, for
    // instance, it stays 3 until that row is deleted.
    const struct
    {
        const char* nome;
        QStringList comandos;
        const char* depois;
    } casos[] = {
        {"nothing changed", {}, "||CAIXA01:2 CAIXA02:2|2"},
        {"the CSC id", {"UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '000007' WHERE EMPRESA = 1"}, "000007||CAIXA01:2 CAIXA02:2|2"},
        {"another terminal's row", {"UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = 3 WHERE NOME = 'CAIXA01'"},
         "000007||CAIXA01:3 CAIXA02:2|2"},
        {"this terminal's row", {"UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = 0 WHERE NOME = 'CAIXA02'"},
         "000007||CAIXA01:3 CAIXA02:0|0"},
        {"a terminal added", {"INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, NFCE_QRCODE) VALUES ('CAIXA03', 1, 1)"},
         "000007||CAIXA01:3 CAIXA02:0 CAIXA03:1|0"},
        {"a terminal removed", {"DELETE FROM CONFIG_TERMINAIS WHERE NOME = 'CAIXA01'"}, "000007||CAIXA02:0 CAIXA03:1|0"},
        {"two saves, the state", {"UPDATE CONFIG_EMPRESAS SET END_UF = 'PR' WHERE EMPRESA = 1"}, "000007|PR|CAIXA02:0 CAIXA03:1|0"},
        {"and back", {"UPDATE CONFIG_EMPRESAS SET END_UF = NULL, NFCE_IDCSC = '000001' WHERE EMPRESA = 1"},
         "000001||CAIXA02:0 CAIXA03:1|0"},
        {"nothing changed again", {}, "000001||CAIXA02:0 CAIXA03:1|0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        noOutro(c.comandos);
        SessaoEmpresa().RecarregarEmpresa();
        EXPECT_EQ(estado(), QString::fromLatin1(c.depois));
    }

    // Numbers drawn on the other terminal change no setting: nothing is read again for them (the
    // session's counters stay as it read them), and the next change of a setting is read as ever.
    const int nfce = SessaoEmpresa().DadosEmpresa().NFCE_SEQUENCIA;
    const int nfe = SessaoEmpresa().DadosEmpresa().NFE_SEQUENCIA;
    {
        tolv::db::Transaction t(*outroTerminal);
        t.start();
        // Drawing gives the stored counter plus one. That it follows on from the session's values
        // shows that the session was up to date before the draw.
        EXPECT_EQ(tolv::app::TUtilitarios::GetNumeroNFCe(t, 1), nfce + 1);
        EXPECT_EQ(tolv::app::TUtilitarios::GetNumeroNFe(t, 1), nfe + 1);
        t.commit();
    }
    SessaoEmpresa().RecarregarEmpresa();
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFCE_SEQUENCIA, nfce);
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFE_SEQUENCIA, nfe);
    // This is the change that does count: it makes the session read the whole row again, so the
    // counter drawn earlier arrives along with the new CSC id, as the check on NFCE_SEQUENCIA
    // shows.
    noOutro({"UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '000002' WHERE EMPRESA = 1"});
    SessaoEmpresa().RecarregarEmpresa();
    EXPECT_EQ(estado(), QStringLiteral("000002||CAIXA02:0 CAIXA03:1|0"));
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFCE_SEQUENCIA, nfce + 1);
    outroTerminal->disconnect();

    // Another database with the very same history (a copy, a restore) is read in full.
    const QString copia = home.file(QStringLiteral("COPIA.FDB"));
    {
        // The copy gets the same company number and name but another CSC id and no terminals, so
        // both the settings and the list reveal which database was read.
        auto outra = tolv::test::openAppDatabaseCopy(copia);
        tolv::db::Transaction t(*outra);
        t.start();
        tolv::db::Query(*outra, t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NFCE_IDCSC) "
                                                  "VALUES (1, 'Loja', '000009')"))
            .execute();
        t.commit();
        outra->disconnect();
    }
    // Everything but the database name stays as it was, and the session is not reset. Company 1 is
    // still selected when the connection moves to the copy.
    tolv::db::ConnectionParams p = banco().params();
    p.database = copia;
    modulo.Conectar(p);
    SessaoEmpresa().RecarregarEmpresa();
    // Whatever the session remembers in order to skip a reading must not carry over to another
    // database: it would otherwise keep 000002 and the terminals CAIXA02 and CAIXA03.
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().NFCE_IDCSC, QStringLiteral("000009"));
    EXPECT_TRUE(SessaoEmpresa().TerminaisDisponiveis().isEmpty());
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(SessaoEmpresaTest, ACompanyThatFailsToLoadIsNotSelected)
{
    criarEmpresa(1, QStringLiteral("Loja Um"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    ASSERT_TRUE(SessaoEmpresa().EmpresaSelecionada());

    // Company 1 is loaded at this point, so the checks below show that a failed selection clears
    // it and does not fall back to it.
    SessaoEmpresa().DefinirEmpresaAtiva(77);
    EXPECT_FALSE(SessaoEmpresa().EmpresaSelecionada());
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL, QString());
    EXPECT_EQ(SessaoEmpresa().ObterResumoEmpresa(), QStringLiteral("Nenhuma empresa selecionada"));
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().first().contains(QStringLiteral("Empresa não encontrada!")));
    // Reading the terminals needs a selected company. Without one this call throws, unlike
    // RecarregarEmpresa, which returns quietly.
    EXPECT_THROW(SessaoEmpresa().RecarregarTerminais(), tolv::core::InvalidOperation);
}

TEST_F(SessaoEmpresaTest, ClearingTheSessionLeavesNothingSelected)
{
    criarEmpresa(1, QStringLiteral("Loja"));
    // END_IDPAIS is stored as 0 so that the 1058 expected after clearing can only come from the
    // record's default and not from the loaded row.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '12345678000195', END_IDPAIS = 0 WHERE EMPRESA = 1"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 1)"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    EXPECT_EQ(SessaoEmpresa().ObterResumoEmpresa(), QStringLiteral("Empresa: Loja - CNPJ: 12.345.678/0001-95"));

    SessaoEmpresa().LimparSessao();
    EXPECT_FALSE(SessaoEmpresa().EmpresaSelecionada());
    EXPECT_FALSE(SessaoEmpresa().TerminalSelecionado());
    // The terminal list goes too; left behind, it would offer the terminals of a company that is
    // no longer selected.
    EXPECT_TRUE(SessaoEmpresa().TerminaisDisponiveis().isEmpty());
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().END_IDPAIS, 1058);
}

TEST_F(SessaoEmpresaTest, AvailableCompaniesAndTheSingleCompany)
{
    criarEmpresa(2, QStringLiteral("Zeta Comércio"));
    SessaoEmpresa().CarregarEmpresasDisponiveis();
    // An entry is number, company name, trade name and CNPJ joined by bars. Empty parts keep their
    // bars, so the positions stay fixed for whoever splits the text.
    EXPECT_EQ(SessaoEmpresa().EmpresasDisponiveis(), QStringList({QStringLiteral("2|Zeta Comércio||")}));
    EXPECT_TRUE(SessaoEmpresa().EmpresaSelecionada()); // the only company is made active
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().EMPRESA, 2);

    // Loading the list has just made company 2 active. The session is started afresh so that the
    // last check shows that two companies lead to no automatic choice, and not what was left from
    // before.
    tolv::app::RedefinirSessaoEmpresa();
    criarEmpresa(1000, QStringLiteral("Alfa Ltda"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NOME_FANTASIA = 'Alfa', CNPJ = '11.222.333/0001-81' WHERE EMPRESA = 1000"));
    SessaoEmpresa().CarregarEmpresasDisponiveis();
    // The entries do not follow the numeric order of the companies, which would put 2 before 1000,
    // nor the order of insertion. The number is written without a thousands separator.
    EXPECT_EQ(SessaoEmpresa().EmpresasDisponiveis(),
              QStringList({QStringLiteral("1000|Alfa Ltda|Alfa|11.222.333/0001-81"), QStringLiteral("2|Zeta Comércio||")}));
    EXPECT_FALSE(SessaoEmpresa().EmpresaSelecionada());
}

} // namespace
