// The numbered schema update steps (2 to 40, then the program's own deliveries) on a database with
// the program's schema: the objects they leave, the stock triggers and checks, the procedures, the
// views, the barcode index, the classification table, an old database with data brought up to
// date, a database at version 40 that gets the deliveries, the index of the products' descriptions'
// fragments (kept by its trigger, filled for the products recorded before it) and the daily totals
// of the stock exits (kept by triggers, loaded for an older database).
#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/CriadorBanco.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Rows.h"
#include "support/AppDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <initializer_list>
#include <utility>

using namespace tolv;
using app::TAtualizacaoBanco;

namespace {

using Parametros = std::initializer_list<std::pair<const char*, QVariant>>;

// The fixture's own database, db(), stands for one created new by the program, and bancoNaVersao
// makes older ones beside it. The helpers come in pairs: one form takes the database to work on,
// the other uses db(). Each helper call opens a transaction of its own.
class AtualizacoesTest : public test::AppDatabaseTest
{
protected:
    // Runs one statement and commits it before returning, so the next helper call sees its effect.
    // When the server refuses the statement, the exception leaves before the commit, which is what
    // the tests of checks and triggers rely on.
    void executar(db::Database& banco, const QString& sql, Parametros parametros = {})
    {
        db::Transaction t(banco);
        t.start();
        db::Query q(banco, t, sql);
        // One setParam fills a name wherever it stands in the SQL. Several inserts below use :C
        // twice, for a product's code and for its reference.
        for (const auto& [nome, valor] : parametros)
            q.setParam(QString::fromLatin1(nome), valor);
        q.execute();
        t.commit();
    }
    void executar(const QString& sql, Parametros parametros = {}) { executar(db(), sql, parametros); }

    // A database of its own made by the steps up to aVersao only, as an older program left it.
    std::unique_ptr<db::Database> bancoNaVersao(int aVersao)
    {
        // Keeps the steps in their original order, so the new database goes through the same
        // sequence as a real one and simply stops earlier. With aVersao 40 the deliveries' steps
        // 41 and 42 are left out.
        QList<app::TAtualizacaoInfo> passos;
        for (const app::TAtualizacaoInfo& p : app::AtualizacoesSistema())
            if (p.Versao <= aVersao)
                passos << p;
        // Copies the fixture's connection settings and changes the file alone. The version is part
        // of the file name, so databases of different versions do not collide within one test
        // home.
        db::ConnectionParams p = params();
        p.database = QDir(home.path()).filePath(QStringLiteral("DB/VERSAO%1.FDB").arg(aVersao));
        return app::TCriadorBanco::CriarBanco(p, passos);
    }

    // The first row of a query as (column -> field text); empty when there is no row. CHAR values
    // keep their padding, so a column that comes out padded shows it.
    QMap<QString, QString> linha(db::Database& banco, const QString& sql, Parametros parametros = {})
    {
        // Reads one row and ignores the rest, so a query that may return several rows needs an
        // ORDER BY or a LIST to give a stable answer.
        db::Transaction t(banco);
        t.start();
        db::Query q(banco, t, sql);
        for (const auto& [nome, valor] : parametros)
            q.setParam(QString::fromLatin1(nome), valor);
        q.open();
        // The map is keyed by column name. Two columns with the same name would leave just the
        // later one, so computed columns need an alias when there is more than one of them.
        QMap<QString, QString> r;
        if (!q.eof())
            for (int i = 0; i < q.fieldCount(); ++i)
                r.insert(q.field(i).name(), q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asStringRaw());
        return r;
    }
    QMap<QString, QString> linha(const QString& sql, Parametros parametros = {}) { return linha(db(), sql, parametros); }

    QString valor(db::Database& banco, const QString& sql, Parametros parametros = {})
    {
        // A QMap is ordered by key, so first() is the value of the alphabetically first column,
        // not the first one selected. Callers therefore pass queries with a single column. A
        // missing row gives "<sem linha>" and a null field "<null>", which keeps the two cases
        // apart.
        const QMap<QString, QString> r = linha(banco, sql, parametros);
        return r.isEmpty() ? QStringLiteral("<sem linha>") : r.first();
    }
    QString valor(const QString& sql, Parametros parametros = {}) { return valor(db(), sql, parametros); }
    // toInt gives 0 for text that is no number, so a missing row or a null also counts as 0 here.
    int contar(const QString& sql) { return valor(sql).toInt(); }

    // Today as a date field reads, and as Firebird writes a date into text.
    static QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }
    // For 9 March 2026 this gives 2026-03-09, where hoje gives 09/03/2026. Use this one when the
    // SQL itself joins a date into a string, and hoje when a date field is read directly.
    static QString hojeSql() { return QDate::currentDate().toString(Qt::ISODate); }

    // Stock movements refer to a company by foreign key, so the tests that record movements create
    // company 1 first.
    void criarEmpresa(db::Database& banco)
    {
        executar(banco, "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'LOJA')");
    }

    QStringList metadadosEntregas(db::Database& banco);

    // The column's own default allows a negative balance, so this helper says NAO unless the test
    // asks for SIM. The code doubles as the reference, which keeps the references distinct.
    void criarProduto(int codigo, double saldo, const QString& permiteNegativo = QStringLiteral("NAO"))
    {
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                 "PERMITE_ESTOQUE_NEGATIVO) VALUES (:C, 1, 'PRODUTO', :R, :S, :P)",
                 {{"C", codigo}, {"R", QString::number(codigo)}, {"S", saldo}, {"P", permiteNegativo}});
    }
};

// Rows of a ";"-separated file with optional double quotes (the reference data's format).
QList<QStringList> lerCsv(const QString& caminho)
{
    // A file that cannot be opened gives an empty list and no error, so the caller has to check
    // that rows came back before it compares anything.
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(f.readAll());
    QList<QStringList> linhas;
    QStringList campos;
    QString campo;
    // True while the reader is inside double quotes. There, semicolons and line ends are data and
    // not separators, so one field may span several lines of the file.
    bool aspas = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (aspas) {
            // Two quotes in a row inside a quoted field stand for one quote character: "a""b" is
            // read as a"b. The extra step of i skips the second one, which would otherwise close
            // the field.
            if (c == u'"' && i + 1 < texto.size() && texto.at(i + 1) == u'"') {
                campo += c;
                ++i;
            } else if (c == u'"') {
                aspas = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            aspas = true;
        } else if (c == u';') {
            campos << campo;
            campo.clear();
        } else if (c == u'\n') {
            // A line end closes both the field and the row, so a blank line becomes a row with one
            // empty field.
            campos << campo;
            linhas << campos;
            campos.clear();
            campo.clear();
        } else if (c != u'\r') {
            // Outside quotes the carriage return is dropped, so files with CRLF and with LF line
            // ends give the same rows.
            campo += c;
        }
    }
    // Adds the last row when the file does not end with a line break. After a final line break
    // both are empty, and no extra row appears.
    if (!campo.isEmpty() || !campos.isEmpty())
        linhas << (campos << campo);
    return linhas;
}

// ---------------------------------------------------------------------------------------------

TEST_F(AtualizacoesTest, BancoNovoChegaAUltimaVersaoEUmSegundoInicioNaoMudaNada)
{
    // Versions 2 to 40 without 5, ascending; ours (above 40) may follow.
    const QList<app::TAtualizacaoInfo> passos = app::AtualizacoesSistema();
    // The steps up to 40 are a closed list and must match exactly, number 5 missing included.
    // Those above 40 are filtered out here so that adding a new step does not break this
    // comparison.
    QList<int> versoes;
    for (const app::TAtualizacaoInfo& p : passos)
        if (p.Versao <= 40)
            versoes << p.Versao;
    QList<int> esperadas;
    for (int v = 2; v <= 40; ++v)
        if (v != 5)
            esperadas << v;
    EXPECT_EQ(versoes, esperadas);
    // Ours start at 41 with the deliveries.
    QStringList nossos;
    // Pins the number and the description of steps 41 and 42. Later steps are free to change
    // without touching this test.
    for (const app::TAtualizacaoInfo& p : passos)
        if (p.Versao > 40 && p.Versao <= 42)
            nossos << QString::number(p.Versao) + u' ' + p.Descricao;
    EXPECT_EQ(nossos, QStringList({QStringLiteral("41 CRIAÇÃO DAS TABELAS DE ENTREGA"),
                                   QStringLiteral("42 VALORES PADRÃO DOS CAMPOS DE ENTREGA NAS VENDAS")}));
    ASSERT_GE(TAtualizacaoBanco::VersaoMaisRecente(), 42);
    // The highest version must also be the last entry, because the checks below take the
    // description of the last step as the one stored in the database.
    EXPECT_EQ(TAtualizacaoBanco::VersaoMaisRecente(), passos.last().Versao);

    const QString versao = TAtualizacaoBanco::FormatarVersao(TAtualizacaoBanco::VersaoMaisRecente());
    // The date of the version is selected too, so the comparison after the second start would also
    // notice a row rewritten with the same version and text.
    const QString ativa = "SELECT VERSAO_BANCO, OBSERVACOES, DATA_VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'";
    const QMap<QString, QString> antes = linha(ativa);
    EXPECT_EQ(antes.value("VERSAO_BANCO"), versao);
    EXPECT_EQ(antes.value("OBSERVACOES"), passos.last().Descricao);
    // Applies just while 42 is the newest step. Once a later one is added, the general comparison
    // above does the work alone.
    if (passos.last().Versao == 42) {
        EXPECT_EQ(antes.value("VERSAO_BANCO"), "042");
        EXPECT_EQ(antes.value("OBSERVACOES"), QStringLiteral("VALORES PADRÃO DOS CAMPOS DE ENTREGA NAS VENDAS"));
    }

    QStringList mensagens;
    TAtualizacaoBanco(db(), [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_EQ(linha(ativa), antes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONFIG_VERSAO"), 1);
    // The classification rows come from the steps, so a step that ran again would show here as
    // more than 145 rows or as a failure.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_CST_IBS_CBS"), 145);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

TEST_F(AtualizacoesTest, ObjetosECamposDosPassos)
{
    struct Objeto
    {
        const char* nome;
        // Written as one string separated by spaces. The loop below turns "A B" into "A, B" for
        // the SELECT.
        const char* colunas; // every one must be selectable
    };
    const Objeto objetos[] = {
        {"FIN_CTAPAGAR", "IDCOMPRA"},
        {"CAD_PRODUTOS",
         "DT_ULT_MOVIMENTACAO USUARIO_ULT_ALTERACAO CONTROLA_ESTOQUE PERMITE_ESTOQUE_NEGATIVO REFORMA_PERSONALIZADA "
         "CUSTOM_ID_CST_IBS_CBS CUSTOM_ALIQ_IBS_UF CUSTOM_ALIQ_IBS_MUN CUSTOM_ALIQ_CBS CUSTOM_ALIQ_IS CUSTOM_CCLASS_TRIB"},
        {"MOV_ESTOQUE",
         "ID EMPRESA PRODUTO_CODIGO DATA_MOVIMENTO HORA_MOVIMENTO TIPO_MOVIMENTO SUBTIPO_MOVIMENTO QUANTIDADE "
         "SALDO_ANTERIOR SALDO_ATUAL VALOR_UNITARIO VALOR_TOTAL DOCUMENTO NUMERO_DOCUMENTO OBSERVACAO USUARIO_ID LOTE "
         "DATA_VALIDADE CENTRO_CUSTO LOCAL_ESTOQUE ORIGEM_MOVIMENTO REFERENCIA_ID CANCELADO DATA_CANCELAMENTO "
         "USUARIO_CANCELAMENTO MOTIVO_CANCELAMENTO TIMESTAMP_CRIACAO IP_USUARIO NOME_COMPUTADOR"},
        {"INVENTARIO",
         "ID EMPRESA NUMERO_INVENTARIO DESCRICAO DATA_INICIO DATA_FIM STATUS USUARIO_CRIACAO USUARIO_FECHAMENTO "
         "OBSERVACOES TIMESTAMP_CRIACAO TIPO_INVENTARIO"},
        {"INVENTARIO_ITENS",
         "ID INVENTARIO_ID PRODUTO_CODIGO SALDO_SISTEMA QUANTIDADE_CONTADA DIFERENCA VALOR_UNITARIO VALOR_DIFERENCA "
         "LOTE DATA_VALIDADE LOCAL_ESTOQUE USUARIO_CONTAGEM DATA_CONTAGEM HORA_CONTAGEM OBSERVACOES AJUSTADO "
         "MOTIVO_DIFERENCA"},
        {"ESTOQUE_BLOQUEIOS",
         "ID EMPRESA PRODUTO_CODIGO QUANTIDADE_BLOQUEADA TIPO_BLOQUEIO REFERENCIA_ID DOCUMENTO DATA_BLOQUEIO "
         "DATA_LIBERACAO USUARIO_BLOQUEIO USUARIO_LIBERACAO MOTIVO STATUS TIMESTAMP_CRIACAO LOTE DATA_VALIDADE"},
        {"CONTROLE_LOTES",
         "ID EMPRESA PRODUTO_CODIGO NUMERO_LOTE DATA_FABRICACAO DATA_VALIDADE QUANTIDADE_INICIAL QUANTIDADE_ATUAL "
         "FORNECEDOR_ID DOCUMENTO_ENTRADA STATUS OBSERVACOES DATA_CADASTRO USUARIO_CADASTRO"},
        {"CONFIG_EMPRESAS", "GERA_REFORMA_TRIBUTARIA"},
        {"REFORMA_TRIBUTARIA_NCM",
         "ID ID_NCM ID_CST_IBS_CBS ALIQUOTA_IBS_UF ALIQUOTA_IBS_MUN ALIQUOTA_CBS ALIQUOTA_IS TEM_IMPOSTO_SELETIVO CST_IS "
         "CCLASS_TRIB_IS CCRED_PRES ATIVO OBSERVACOES DATA_CADASTRO DATA_ALTERACAO USUARIO_ALTERACAO"},
        {"CAD_CST_IBS_CBS",
         "ID CST_CODIGO NOME DESCRICAO_DETALHADA CCLASSTRIB NOME_CCLASSTRIB DESCRICAO_CCLASSTRIB LC_REDACAO LC_214_25 "
         "TIPO_ALIQUOTA PRED_IBS PRED_CBS IND_TRIB_REGULAR IND_CRED_PRES_OPER IND_MONO_PADRAO IND_MONO_RETEN "
         "IND_MONO_RET IND_MONO_DIF IND_ESTORNO_CRED DATA_INICIO_VIG DATA_FIM_VIG DATA_ATUALIZACAO IND_NFE_ABI IND_NFE "
         "IND_NFCE IND_CTE IND_CTE_OS IND_BPE IND_BPE_TA IND_BPE_TM IND_NF3E IND_NFSE IND_NFSE_VIA IND_NFCOM IND_NFAG "
         "IND_NFGAS IND_DERE ANEXO LINK ATIVO OBSERVACOES DATA_CADASTRO DATA_ALTERACAO USUARIO_ALTERACAO"},
        {"VENDAS", "VLR_BASE_IBS_CBS VLR_BASE_IS VLR_IBS_UF VLR_IBS_MUN VLR_CBS VLR_IS"},
        {"VENDAS_ITENS",
         "ID_CST_IBS_CBS CST_IBS_CBS ALIQ_IBS_UF ALIQ_IBS_MUN ALIQ_CBS ALIQ_IS VLR_BASE_IBS_CBS VLR_BASE_IS VLR_IBS_UF "
         "VLR_IBS_MUN VLR_CBS VLR_IS CCLASS_TRIB CST_IS CCLASS_TRIB_IS"},
        {"FIN_CARTAO", "LOTE_DOCUMENTO"},
        {"VW_ESTOQUE_ATUAL",
         "CODIGO REFERENCIA DESCRICAO UNIDADE SALDO_ATUAL ESTOQUEMINIMO ESTOQUEMAXIMO ESTOQUE_BLOQUEADO "
         "ESTOQUE_DISPONIVEL PRC_CUSTO PRC_VENDA STATUS_ESTOQUE VALOR_ESTOQUE DT_ULTIMA_COMPRA DT_ULTIMA_VENDA "
         "DT_ULT_MOVIMENTACAO ATIVO CONTROLA_ESTOQUE"},
        {"VW_MOVIMENTACOES_DETALHADA",
         "ID DATA_MOVIMENTO HORA_MOVIMENTO REFERENCIA PRODUTO_DESCRICAO TIPO_MOVIMENTO SUBTIPO_MOVIMENTO QUANTIDADE "
         "SALDO_ANTERIOR SALDO_ATUAL VALOR_UNITARIO VALOR_TOTAL DOCUMENTO NUMERO_DOCUMENTO OBSERVACAO USUARIO_ID "
         "ORIGEM_MOVIMENTO CANCELADO LOTE DATA_VALIDADE"},
    };
    // The condition 1 = 0 returns no row, but the server still has to resolve the table and its
    // columns to prepare the statement. A missing name therefore fails, and the tables may be
    // empty.
    for (const Objeto& o : objetos) {
        const QString colunas = QString::fromLatin1(o.colunas).split(' ', Qt::SkipEmptyParts).join(", ");
        EXPECT_NO_THROW(valor(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(colunas, o.nome)))
            << o.nome;
    }

    // Columns the steps rename or drop are gone.
    for (const char* sql : {"SELECT IDVENDA FROM FIN_CTAPAGAR", "SELECT VLR_BASE_IBS_UF FROM VENDAS",
                            "SELECT VLR_BASE_CBS FROM VENDAS_ITENS", "SELECT CCLASS_TRIB FROM CAD_CST_IBS_CBS"})
        EXPECT_THROW(valor(sql), db::DatabaseError) << sql;

    // The two big views, column by column in their order.
    struct Visao
    {
        const char* nome;
        const char* colunas;
    };
    const Visao visoes[] = {
        {"VIEW_PEDIDOSVENDAS",
         "EMPRESA CODIGO DOCUMENTO TIPO APROVADO STATUS SITUACAO OBSERVACAO DATA_FATURAMENTO DATA_ENTREGA DATA_PEDIDO "
         "TITULO CODIGO_CLIENTE CODIGO_VENDEDOR CODIGO_TRANSPORTADORA CODIGO_FORMA_PAGTO CLIENTE_NOME CLIENTE_CNPJ "
         "CLIENTE_IE CLIENTE_ENDERECO CLIENTE_NUMERO CLIENTE_BAIRRO CLIENTE_CEP CLIENTE_CIDADE CLIENTE_UF CLIENTE_DDD "
         "CLIENTE_FONE CLIENTE_CELULAR CLIENTE_CONTATO CLIENTE_EMAIL CLIENTE_ENDERECO_COMPLETO VENDEDOR_NOME "
         "VENDEDOR_ATIVO TRANSPORTADORA_NOME TRANSPORTADORA_PLACA FORMA_PAGTO_NOME TIPO_PAGAMENTO VLR_DESCONTO "
         "QTDE_TOTAL VLR_TOTAL VLR_PRODUTOS IMPRESSO IMPORTADO VALOR_LIQUIDO PERCENTUAL_DESCONTO MARGEM_BRUTA "
         "PERCENTUAL_MARGEM ANO_PEDIDO MES_PEDIDO TRIMESTRE_PEDIDO CLIENTE_TIPO STATUS_PEDIDO SITUACAO_DETALHADA "
         "DIAS_PARA_ENTREGA DIAS_ATRASO_ENTREGA PRIORIDADE_ENTREGA PEDIDO_COMPLETO"},
        {"VIEW_FIN_CARTAO",
         "EMPRESA CODIGO DOCUMENTO ESPECIE NOTAFISCAL VALOR_ORIGINAL VALOR_PAGO VALOR_SALDO HISTORICO COMPLEMENTAR "
         "CONTA_CAIXA CARTEIRA CONTA_CORRENTE DESCONTO_PERCENTUAL DESCONTO_VALOR DESPESAS_CARTAO_PERCENTUAL "
         "DESPESAS_CARTAO_VALOR DESPESAS_TOTAL DESCONTADO PAGAMENTO_TITULO CODIGO_CLIENTE CODIGO_VENDEDOR DATA_EMISSAO "
         "VENCIMENTO DATA_PAGAMENTO CODIGO_PLANO_CONTA FORMA_PAGAMENTO_NOME CLIENTE_BLOQUEADO NOME_CLIENTE "
         "CIDADE_UF_CLIENTE NOME_VENDEDOR PLANO_CONTA_NOME DIAS_PAGAMENTO_ANTECIPADO DIAS_ATRASO PRAZO_PAGAMENTO_DIAS "
         "VALOR_DIFERENCA QUITADO CARTAO_NSU CODIGO_BANDEIRA_CARTAO CARTAO_TIPO BANDEIRA_NOME STATUS_PAGAMENTO "
         "VALOR_LIQUIDO VALOR_TOTAL_DESPESAS PERCENTUAL_PAGO SITUACAO_DETALHADA VALOR_PENDENTE CLIENTE_ATIVO "
         "VENDEDOR_ATIVO ANO_VENCIMENTO MES_VENCIMENTO TRIMESTRE_VENCIMENTO LOTE_DOCUMENTO CONTACAIXA"},
    };
    for (const Visao& v : visoes) {
        // linha would give just the first row, so the catalogue is read here with a loop of its
        // own. TRIM is needed because the system tables keep names padded with spaces.
        db::Transaction t(db());
        t.start();
        db::Query q(db(), t,
                    QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                                   "ORDER BY RDB$FIELD_POSITION")
                        .arg(v.nome));
        q.open();
        QStringList nomes;
        for (; !q.eof(); q.next())
            nomes << q.field(0).asString();
        // Comparing the joined names checks presence, order and the absence of extra columns in
        // one step. A column added to a view has to be added to the list above at the same
        // position.
        EXPECT_EQ(nomes.join(' '), QString::fromLatin1(v.colunas)) << v.nome;
    }
    // These two lines count the expected lists themselves, so a name lost while editing the
    // strings above is noticed apart from any change in the views.
    EXPECT_EQ(QString::fromLatin1(visoes[0].colunas).split(' ').size(), 57);
    EXPECT_EQ(QString::fromLatin1(visoes[1].colunas).split(' ').size(), 54);

    // Procedures, triggers and the keys the later steps recreate.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN "
                     "('SPNFE_PROCESSAR', 'SPCOMPRA_ESTOQUE')"),
              2);
    // The filter on the inactive flag matters: a trigger that exists but is switched off would not
    // keep the balances, and it does not count here.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 0 AND RDB$TRIGGER_NAME IN "
                     "('TRG_MOV_ESTOQUE_ATUALIZA_SALDO', 'TRG_MOV_ESTOQUE_VALIDACAO')"),
              2);
    // The list holds twelve distinct names, so a total of 12 means that none is missing. When a
    // name is added, the number has to follow it.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME IN "
                     "('FK_FIN_CTAPAGAR_IDCOMPRA', 'FK_PRODUTOS_CST_IBS_CBS', 'FK_REFORMA_NCM_CST_IBS_CBS', "
                     "'FK_VENDAS_ITENS_CST_IBS_CBS', 'FK_COMPRAS_ITENS_IDPRODUTO', 'CHK_ESTOQUE_POSITIVO', "
                     "'CHK_ESTOQUE_MINIMO_POSITIVO', 'CHK_ESTOQUE_MAXIMO_VALIDO', 'CHK_PRODUTOS_REFORMA_PERS', "
                     "'FK_MOV_ESTOQUE_PRODUTO', 'FK_MOV_ESTOQUE_EMPRESA', 'PK_CAD_CST_IBS_CBS')"),
              12);
    // The key on the renamed column must be gone as well. FK_FIN_CTAPAGAR_IDCOMPRA in the list
    // above takes its place.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                     "'FK_FIN_CTAPAGAR_IDVENDA'"),
              0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('IDX_VENDAS_ITENS_CST_IBSCBS_COD', "
                     "'UNQ_CAD_CST_IBS_CBS_CST_CCLASS', 'MOV_ESTOQUE_IDX_EMPRESA_PRODUTO', 'IDX_VENDAS_ITENS_CST_IBS_CBS')"),
              4);
    // The two descriptions contain accented letters, so they also show that text written by the
    // steps reaches the database in the right encoding.
    EXPECT_EQ(valor("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'VENDAS' AND "
                    "RDB$FIELD_NAME = 'VLR_BASE_IBS_CBS'"),
              QStringLiteral("Base de cálculo única compartilhada entre IBS-UF, IBS-Municipal e CBS"));
    EXPECT_EQ(valor("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CAD_PRODUTOS' AND "
                    "RDB$FIELD_NAME = 'REFORMA_PERSONALIZADA'"),
              QStringLiteral("SIM = usa config personalizada, NAO = usa config padrão do NCM"));
}

// A database of the old program (base schema, no step yet) with a company and products: every
// step runs over the existing rows, and the stock migration turns each balance into one row.
TEST_F(AtualizacoesTest, BancoAntigoComDadosChegaAUltimaVersaoEMigraOEstoque)
{
    // Created with an empty step list, this database stays at 001, and the updater below then has
    // to run the complete sequence over existing rows.
    db::ConnectionParams p = params();
    p.database = QDir(home.path()).filePath(QStringLiteral("DB/ANTIGO.FDB"));
    std::unique_ptr<db::Database> antigo = app::TCriadorBanco::CriarBanco(p, QList<app::TAtualizacaoInfo>{});
    db::Database& b = *antigo;
    ASSERT_EQ(valor(b, "SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"), "001");

    criarEmpresa(b);
    // The same statement serves the four products. Each one stands for a different answer of the
    // stock migration: a balance, no balance, an inactive product and a product full of nulls.
    const QString produto = "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, PRC_CUSTO, "
                            "ATIVO) VALUES (:C, :E, 'P', :C, :S, :CUSTO, :A)";
    executar(b, produto, {{"C", 1}, {"E", 1}, {"S", 10.0}, {"CUSTO", 2.5}, {"A", "SIM"}});  // migrates
    executar(b, produto, {{"C", 2}, {"E", 1}, {"S", 0.0}, {"CUSTO", 1.0}, {"A", "SIM"}});   // no balance
    executar(b, produto, {{"C", 3}, {"E", 1}, {"S", 5.0}, {"CUSTO", 1.0}, {"A", "NAO"}});   // inactive
    // Company, cost and active flag are null. The product still migrates, so a null flag is
    // treated as active, and the checks below expect company 1 and a value of 0 for it.
    executar(b, produto, {{"C", 4}, {"E", QVariant()}, {"S", 3.0}, {"CUSTO", QVariant()}, {"A", QVariant()}});
    // One barcode row exists before the update, so the steps that touch this table meet data and
    // have to keep it.
    executar(b, "INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, 'SEM GTIN')");

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(valor(b, "SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"),
              TAtualizacaoBanco::FormatarVersao(TAtualizacaoBanco::VersaoMaisRecente()));

    // The inner SELECT sorts the rows so that LIST joins them in a known order. Product 2 is
    // missing because its balance is zero, product 3 because it is inactive.
    EXPECT_EQ(valor(b, "SELECT LIST(PRODUTO_CODIGO, ',') FROM (SELECT PRODUTO_CODIGO FROM MOV_ESTOQUE "
                       "ORDER BY PRODUTO_CODIGO)"),
              "1,4");
    // The five numbers are cast to two decimals and joined into one column, which makes them
    // comparable as text. For product 1 they are the quantity 10, the balance going from 0 to 10,
    // the cost 2.50 and the value 10 x 2.50 = 25.00.
    const QMap<QString, QString> mov = linha(
        b, "SELECT EMPRESA, DATA_MOVIMENTO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, DOCUMENTO, OBSERVACAO, USUARIO_ID, "
           "ORIGEM_MOVIMENTO, CANCELADO, CAST(QUANTIDADE AS NUMERIC(9, 2)) || ' ' || CAST(SALDO_ANTERIOR AS "
           "NUMERIC(9, 2)) || ' ' || CAST(SALDO_ATUAL AS NUMERIC(9, 2)) || ' ' || CAST(VALOR_UNITARIO AS "
           "NUMERIC(9, 2)) || ' ' || CAST(VALOR_TOTAL AS NUMERIC(9, 2)) AS VALORES "
           "FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = 1");
    const QMap<QString, QString> esperado{
        {"EMPRESA", "1"}, {"DATA_MOVIMENTO", hoje()}, {"TIPO_MOVIMENTO", "A"}, {"SUBTIPO_MOVIMENTO", "AJUSTE"},
        {"DOCUMENTO", "MIGRACAO-1"},
        {"OBSERVACAO", "Migracao de saldo inicial do sistema legado para controle de estoque"},
        {"USUARIO_ID", "1"}, {"ORIGEM_MOVIMENTO", "MIGRACAO"}, {"CANCELADO", "NAO"},
        {"VALORES", "10.00 0.00 10.00 2.50 25.00"}};
    EXPECT_EQ(mov, esperado);
    EXPECT_EQ(valor(b, "SELECT EMPRESA || ' ' || CAST(VALOR_TOTAL AS INTEGER) FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = 4"), "1 0");

    // The balances stay; the migrated products carry the date and user of the migration.
    EXPECT_EQ(valor(b, "SELECT LIST(CODIGO || ':' || CAST(ESTOQUESALDO AS INTEGER) || ':' || CONTROLA_ESTOQUE || ':' || "
                       "COALESCE(USUARIO_ULT_ALTERACAO, '-') || ':' || IIF(DT_ULT_MOVIMENTACAO = CURRENT_DATE, 'H', '-'), "
                       "' ') FROM (SELECT * FROM CAD_PRODUTOS ORDER BY CODIGO)"),
              "1:10:SIM:1:H 2:0:SIM:-:- 3:5:SIM:-:- 4:3:SIM:1:H");
    // The company existed before this column was added, so the value shows what an existing row
    // receives.
    EXPECT_EQ(valor(b, "SELECT GERA_REFORMA_TRIBUTARIA FROM CONFIG_EMPRESAS"), "NAO");
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS"), "1");
    antigo->disconnect();
}

// The delivery objects as the catalogue describes them: columns with their domain, default and
// null flag, the indexes, constraints and triggers of the delivery tables, of VENDAS and of the
// shipping list view, and the delivery generators. Order of the columns in a table is left out.
QStringList AtualizacoesTest::metadadosEntregas(db::Database& banco)
{
    // Used in each query below, so the databases compared are asked about the same set of
    // relations.
    const QString relacoes = "('ENTREGAS', 'ROTAS_ENTREGA', 'ROTA_BAIRROS', 'VIEW_ROMANEIO', 'VENDAS')";
    // Each query joins its rows with '|' into one value, because valor returns a single field.
    // Names that the server numbers by itself, such as INTEG_ constraints and RDB$ indexes, are
    // filtered out: they may differ between two databases with the same structure.
    const QStringList consultas = {
        // A column of an expression has a domain of its own, named by the server: only its kind counts.
        "SELECT LIST(L, '|') FROM (SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ':' || "
        "IIF(RDB$FIELD_SOURCE STARTING WITH 'RDB$', 'RDB$', TRIM(RDB$FIELD_SOURCE)) || ':' || "
        "COALESCE(CAST(RDB$DEFAULT_SOURCE AS VARCHAR(100)), '') || ':' || COALESCE(RDB$NULL_FLAG, 0) AS L "
        "FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME IN " + relacoes + ")",
        "SELECT LIST(L, '|') FROM (SELECT TRIM(RDB$INDEX_NAME) || ':' || TRIM(RDB$RELATION_NAME) || ':' || "
        "COALESCE(RDB$UNIQUE_FLAG, 0) AS L FROM RDB$INDICES WHERE RDB$RELATION_NAME IN " + relacoes +
            " AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$')",
        "SELECT LIST(L, '|') FROM (SELECT TRIM(RDB$CONSTRAINT_NAME) || ':' || TRIM(RDB$CONSTRAINT_TYPE) AS L "
        "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME IN " + relacoes +
            " AND RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_')",
        "SELECT LIST(L, '|') FROM (SELECT TRIM(RDB$TRIGGER_NAME) || ':' || RDB$TRIGGER_TYPE || ':' || "
        "RDB$TRIGGER_INACTIVE AS L FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME IN " +
            relacoes + ")",
        "SELECT LIST(L, '|') FROM (SELECT TRIM(RDB$GENERATOR_NAME) AS L FROM RDB$GENERATORS WHERE "
        "RDB$GENERATOR_NAME IN ('GEN_ENTREGAS', 'GEN_ROTAS_ENTREGA', 'GEN_ROTA_BAIRROS'))",
    };
    QStringList r;
    // An empty LIST is null, so a query that finds nothing contributes the text "<null>". Two
    // databases that both lack an object would therefore compare as equal, and the caller checks
    // some expected entries by name as well.
    for (const QString& sql : consultas)
        r << valor(banco, sql).split(u'|', Qt::SkipEmptyParts);
    // The inner queries have no order, and columns added later stand at the end of an older table.
    // Sorting makes the comparison depend on content alone.
    r.sort();
    return r;
}

// A shop's database at version 40 (made before the deliveries existed) with sales in it: the
// deliveries' step adds the tables, the sale columns and the shipping list exactly as a new
// database has them, and the sales already recorded read the columns' defaults.
TEST_F(AtualizacoesTest, BancoNaVersao40RecebeAsEntregas)
{
    std::unique_ptr<db::Database> antigo = bancoNaVersao(40);
    db::Database& b = *antigo;
    // Stops the test at once if the starting point is wrong, since the checks that follow mean
    // nothing on a database that already has the deliveries.
    ASSERT_EQ(valor(b, "SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"), "040");

    // Nothing of the deliveries exists before their step.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('ENTREGAS', 'ROTAS_ENTREGA', "
                       "'ROTA_BAIRROS', 'VIEW_ROMANEIO')"),
              "0");
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'VENDAS' AND "
                       "RDB$FIELD_NAME IN ('ID_ENTREGADOR', 'ID_ROTA_ENTREGA', 'VALOR_ENTREGA', 'ENTREGA_AGENDADA', "
                       "'DATA_ENTREGA_AGENDADA', 'STATUS_ENTREGA')"),
              "0");

    criarEmpresa(b);
    executar(b, "INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_CIDADE, END_UF) VALUES (1, 'ANA', 'Curitiba', 'PR')");
    // Sale 10 is an NF-e with a number, and sale 11 below is an NFC-e without one. The shipping
    // list is later expected to hold sale 10 alone.
    executar(b, "INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, ID_CLIENTE, FRETE, TOTAL_NF) "
                "VALUES (10, 1, 'NFE', 7, 1, '0', 50)");
    executar(b, "INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF) VALUES (11, 1, 'NFCE')");

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(valor(b, "SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"),
              TAtualizacaoBanco::FormatarVersao(TAtualizacaoBanco::VersaoMaisRecente()));

    // The same delivery objects as a database created new.
    const QStringList atualizado = metadadosEntregas(b);
    // The fixture's database is the model. Any difference in domain, default, null flag, index,
    // constraint or trigger between updating and creating shows up as a differing list.
    EXPECT_EQ(atualizado, metadadosEntregas(db()));
    // Guards against both lists lacking the same object. A column reads
    // table.name:domain:default:null flag, so "ROTAS_ENTREGA.NOME:FNOME::1" has no default and
    // refuses null. An index ends with its unique flag, and a trigger with its type and inactive
    // flag.
    for (const char* esperado :
         {"VENDAS.STATUS_ENTREGA:FCODIGO:DEFAULT 'NAO_PROGRAMADA':0", "VENDAS.VALOR_ENTREGA:FVALOR:DEFAULT 0:0",
          "VENDAS.ENTREGA_AGENDADA:FBOOLEAN:DEFAULT 'NAO':0", "VENDAS.DATA_ENTREGA_AGENDADA:FDATA::0",
          "ROTAS_ENTREGA.NOME:FNOME::1", "ENTREGAS.STATUS:FCODIGO:DEFAULT 'PENDENTE':0",
          "VIEW_ROMANEIO.SITUACAO_ENTREGA:RDB$::0", "IDX_ENTREGAS_DATA_AGENDADA:ENTREGAS:0",
          "FK_ROTA_BAIRROS_ROTA:FOREIGN KEY", "CHK_VENDAS_STATUS_ENTREGA:CHECK", "CHK_ENTREGAS_AVALIACAO:CHECK",
          "TRG_ENTREGAS_BI:1:0", "TRG_ROTA_BAIRROS_BI:1:0", "GEN_ROTAS_ENTREGA"})
        EXPECT_TRUE(atualizado.contains(QString::fromUtf8(esperado))) << esperado;
    // The anchor and the escaped dot select the column entries of one relation, because indexes,
    // constraints and triggers use colons. Adding a column to the view or to the table means
    // raising these counts.
    EXPECT_EQ(atualizado.filter(QRegularExpression("^VIEW_ROMANEIO\\.")).size(), 31);
    EXPECT_EQ(atualizado.filter(QRegularExpression("^ENTREGAS\\.")).size(), 39);

    // The sales recorded before read the defaults, and the numbered NF-e is on the shipping list.
    EXPECT_EQ(valor(b, "SELECT LIST(CODIGO || ':' || ENTREGA_AGENDADA || ':' || STATUS_ENTREGA || ':' || "
                       "CAST(VALOR_ENTREGA AS INTEGER) || ':' || COALESCE(DATA_ENTREGA_AGENDADA, '-'), ' ') "
                       "FROM (SELECT * FROM VENDAS ORDER BY CODIGO)"),
              "10:NAO:NAO_PROGRAMADA:0:- 11:NAO:NAO_PROGRAMADA:0:-");
    // The two trimmed columns come out of the view with trailing spaces that linha would keep,
    // hence the aliases that give them back their names.
    const QMap<QString, QString> romaneio =
        linha(b, "SELECT ROMANEIO, CLIENTE_NOME, SITUACAO_ENTREGA, TRIM(PRIORIDADE_ENTREGA) AS PRIORIDADE_ENTREGA, "
                 "TRIM(TRANSPORTADORA_FRETE_STATUS) AS TRANSPORTADORA_FRETE_STATUS FROM VIEW_ROMANEIO");
    EXPECT_EQ(romaneio.value("ROMANEIO"), "10");
    EXPECT_EQ(romaneio.value("CLIENTE_NOME"), "ANA");
    EXPECT_EQ(romaneio.value("SITUACAO_ENTREGA"), "NAO_PROGRAMADA");
    EXPECT_EQ(romaneio.value("PRIORIDADE_ENTREGA"), "SEM PRIORIDADE");
    // The sale was inserted with FRETE '0', which the view turns into this text.
    EXPECT_EQ(romaneio.value("TRANSPORTADORA_FRETE_STATUS"), "POR CONTA DO EMITENTE");
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM VIEW_ROMANEIO"), "1");

    // The tables work: codes from their generators, a route's districts go with it, the
    // delivery status and the sale's delivery status keep to their lists.
    executar(b, "INSERT INTO ROTAS_ENTREGA (NOME, VALOR_BASE_ENTREGA) VALUES ('CENTRO', 5)");
    // The insert gave just a name and a base value, so the code 1 comes from the generator and the
    // other two values from the column defaults.
    const QString rota = valor(b, "SELECT CODIGO || ':' || ATIVA || ':' || PRIORIDADE FROM ROTAS_ENTREGA");
    EXPECT_EQ(rota, "1:SIM:1");
    executar(b, "INSERT INTO ROTA_BAIRROS (ID_ROTA, BAIRRO, CEP_INICIAL, CEP_FINAL) VALUES (1, 'CENTRO', '80000000', "
                "'80099999')");
    executar(b, "INSERT INTO ENTREGAS (ID_VENDA, ID_ROTA, ENDERECO_ENTREGA) VALUES (10, 1, 'RUA A, 10')");
    EXPECT_EQ(valor(b, "SELECT CODIGO || ':' || STATUS || ':' || PRIORIDADE || ':' || TENTATIVA_ENTREGA FROM ENTREGAS"),
              "1:PENDENTE:2:1");
    // The value is outside the list of the CHECK. Since executar commits only after success, the
    // delivery keeps its PENDENTE status for the steps that follow.
    EXPECT_THROW(executar(b, "UPDATE ENTREGAS SET STATUS = 'PERDIDA'"), db::DatabaseError);
    EXPECT_THROW(executar(b, "UPDATE VENDAS SET STATUS_ENTREGA = 'PERDIDA' WHERE CODIGO = 10"), db::DatabaseError);
    executar(b, "UPDATE VENDAS SET STATUS_ENTREGA = 'AGENDADA', ENTREGA_AGENDADA = 'SIM', "
                "DATA_ENTREGA_AGENDADA = CURRENT_DATE, ID_ROTA_ENTREGA = 1, VALOR_ENTREGA = 15 WHERE CODIGO = 10");
    // Scheduling the sale for today raises its priority from SEM PRIORIDADE to ALTA, so the view
    // reads the sale's current delivery fields.
    EXPECT_EQ(valor(b, "SELECT TRIM(PRIORIDADE_ENTREGA) FROM VIEW_ROMANEIO"), "ALTA");
    // The delivery and sale 10 still name route 1 at this point. The statement must succeed all
    // the same, and it takes the route's district along.
    executar(b, "DELETE FROM ROTAS_ENTREGA WHERE CODIGO = 1");
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM ROTA_BAIRROS"), "0");

    // A second start changes nothing.
    const QString versoes = "SELECT COUNT(*) || ':' || MAX(VERSAO_BANCO) FROM CONFIG_VERSAO";
    // The count would catch a version row added by the second start, and the maximum a changed
    // version.
    const QString antes = valor(b, versoes);
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_EQ(valor(b, versoes), antes);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    antigo->disconnect();
}

TEST_F(AtualizacoesTest, GatilhosDeEstoqueCorrigemALinhaEMovemOSaldoDoProduto)
{
    struct Caso
    {
        const char* nome;
        double saldo;
        const char* permiteNegativo;
        const char* tipo;
        const char* subtipo;
        double quantidade;
        double saldoInformado; // SALDO_ATUAL as the inserting program gives it
        double unitario;
        bool aceito;
        // For a refused movement this is the opening balance again, because the statement must
        // leave the product as it was.
        double saldoFinal;
        double valorTotal;
    };
    // The movement types treat the quantity differently. An adjustment makes it the new balance,
    // so 12 becomes 5. A transfer keeps the balance given, 7. An entry ignores the given 999 and
    // computes 5 + 4 = 9, with a value of 4 x 2.5 = 10. An exit subtracts, and with negative stock
    // forbidden 3 - 3 passes while 3 - 3.001 is refused.
    const Caso casos[] = {
        {"ajuste de 12 para 5", 12, "NAO", "A", "AJUSTE", 5, 12, 0, true, 5, 0},
        {"transferência guarda o saldo informado", 10, "NAO", "T", "TRANSFERENCIA", 3, 7, 0, true, 7, 0},
        {"entrada corrige o saldo informado", 5, "NAO", "E", "COMPRA", 4, 999, 2.5, true, 9, 10},
        {"devolução de 2 sobre 5", 5, "NAO", "E", "DEVOLUCAO", 2, 7, 0, true, 7, 0},
        {"saída de venda", 5, "NAO", "S", "VENDA", 2, 0, 3, true, 3, 6},
        {"saída até zero sem estoque negativo", 3, "NAO", "S", "VENDA", 3, 0, 1, true, 0, 3},
        {"saída abaixo de zero sem estoque negativo", 3, "NAO", "S", "VENDA", 3.001, -0.001, 1, false, 3, 0},
        {"saída abaixo de zero com estoque negativo", 3, "SIM", "S", "VENDA", 5, -2, 1, true, -2, 5},
        {"quantidade zero", 3, "SIM", "E", "COMPRA", 0, 3, 1, false, 3, 0},
        {"tipo desconhecido", 3, "SIM", "X", "AJUSTE", 1, 3, 1, false, 3, 0},
    };
    criarEmpresa(db());
    int codigo = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case has a product of its own, starting at 101, so a query by product finds at most
        // the one movement of that case. The third case is therefore product 103, used again after
        // the loop.
        ++codigo;
        criarProduto(codigo, c.saldo, QString::fromLatin1(c.permiteNegativo));
        bool aceito = true;
        try {
            executar("INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
                     "SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID) VALUES (:P, :T, :S, :Q, :A, :N, :U, 7)",
                     {{"P", codigo}, {"T", c.tipo}, {"S", c.subtipo}, {"Q", c.quantidade}, {"A", c.saldo},
                      {"N", c.saldoInformado}, {"U", c.unitario}});
        } catch (const db::DatabaseError&) {
            // A refusal is an expected outcome here and is compared with the case, so it must not
            // end the loop.
            aceito = false;
        }
        EXPECT_EQ(aceito, c.aceito);
        const QMap<QString, QString> produto =
            linha("SELECT ESTOQUESALDO, USUARIO_ULT_ALTERACAO, DT_ULT_MOVIMENTACAO, DT_ULTIMA_COMPRA, DT_ULTIMA_VENDA "
                  "FROM CAD_PRODUTOS WHERE CODIGO = :C",
                  {{"C", codigo}});
        EXPECT_DOUBLE_EQ(produto.value("ESTOQUESALDO").toDouble(), c.saldoFinal);
        const QMap<QString, QString> mov = linha(
            "SELECT SALDO_ATUAL, VALOR_TOTAL FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :C", {{"C", codigo}});
        // A refused movement leaves no row, and the product's movement date stays null. The
        // remaining checks need a recorded row, so the case ends here.
        if (!c.aceito) {
            EXPECT_TRUE(mov.isEmpty());
            EXPECT_EQ(produto.value("DT_ULT_MOVIMENTACAO"), "<null>");
            continue;
        }
        EXPECT_DOUBLE_EQ(mov.value("SALDO_ATUAL").toDouble(), c.saldoFinal);
        EXPECT_DOUBLE_EQ(mov.value("VALOR_TOTAL").toDouble(), c.valorTotal);
        // The user 7 is given on the movement and not on the product, so it gets there through the
        // trigger.
        EXPECT_EQ(produto.value("USUARIO_ULT_ALTERACAO"), "7");
        EXPECT_EQ(produto.value("DT_ULT_MOVIMENTACAO"), hoje());
        // The dates depend on the subtype and not on the type: the DEVOLUCAO case is also an
        // entry, but it must not count as a purchase.
        EXPECT_EQ(produto.value("DT_ULTIMA_COMPRA"), QString(c.subtipo) == "COMPRA" ? hoje() : "<null>");
        EXPECT_EQ(produto.value("DT_ULTIMA_VENDA"), QString(c.subtipo) == "VENDA" ? hoje() : "<null>");
    }

    // An update of a row fixes its values again but does not move the balance a second time.
    executar("UPDATE MOV_ESTOQUE SET VALOR_UNITARIO = 10, CANCELADO = 'SIM' WHERE PRODUTO_CODIGO = 103");
    // The stored quantity is 4, so the new unit price gives 4 x 10 = 40.
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR_TOTAL FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = 103").toDouble(), 40);
    // The balance stays at 9 although the row was also marked as cancelled: setting that mark on
    // the movement does not give stock back.
    EXPECT_DOUBLE_EQ(valor("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 103").toDouble(), 9);
}

// The daily totals of the exits, as the triggers keep them, and the sums of the movements
// themselves (of every uncancelled exit, per product and day): "product:day:quantity:value" rows.
// Exact: the doubles as the server writes them; legible: with two decimals.
QString ListaSaidas(const char* origem, bool legivel)
{
    // The legible form rounds to two decimals before it becomes text. The exact form converts the
    // stored number directly, so even a difference in the last digits shows.
    const QString numero = legivel ? QStringLiteral("CAST(CAST(%1 AS DECIMAL(18,2)) AS VARCHAR(40))")
                                   : QStringLiteral("CAST(%1 AS VARCHAR(40))");
    // Any value other than "TOTAIS" selects the movements.
    const bool totais = QLatin1String(origem) == QLatin1String("TOTAIS");
    const QString q = totais ? QStringLiteral("T.QUANTIDADE") : QStringLiteral("SUM(T.QUANTIDADE)");
    const QString v = totais ? QStringLiteral("T.VALOR_TOTAL") : QStringLiteral("SUM(T.VALOR_TOTAL)");
    const QString de = totais ? QStringLiteral("FROM MOV_ESTOQUE_SAIDAS_DIA T")
                              : QStringLiteral("FROM MOV_ESTOQUE T WHERE T.TIPO_MOVIMENTO = 'S' AND T.CANCELADO = 'NAO' "
                                               "GROUP BY T.PRODUTO_CODIGO, T.DATA_MOVIMENTO");
    // ORDER BY 1 sorts the finished text, so product 10 would come before product 2. Both sources
    // sort the same way, which is what the comparison needs. A null value reads '-', and no rows
    // at all give an empty string.
    return QStringLiteral("SELECT COALESCE(LIST(L, ' '), '') FROM (SELECT T.PRODUTO_CODIGO || ':' || T.DATA_MOVIMENTO "
                          "|| ':' || %1 || ':' || COALESCE(%2, '-') AS L %3 ORDER BY 1)")
        .arg(numero.arg(q), numero.arg(v), de);
}

TEST_F(AtualizacoesTest, TotaisDiariosDasSaidasAcompanhamOsMovimentos)
{
    criarEmpresa(db());
    criarProduto(1, 1000);
    criarProduto(2, 1000);
    // The subtype follows from the type within the SQL: S becomes VENDA, E becomes COMPRA and the
    // rest AJUSTE. The unit price is a QVariant so that a step can pass a null.
    auto inserir = [&](int produto, const char* data, const char* tipo, double quantidade, const QVariant& unitario,
                       const char* cancelado = "NAO") {
        executar("INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, DATA_MOVIMENTO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
                 "SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, CANCELADO) VALUES (:P, :D, :T, "
                 "IIF(:T = 'S', 'VENDA', IIF(:T = 'E', 'COMPRA', 'AJUSTE')), :Q, 1000, 0, :U, 1, :C)",
                 {{"P", produto}, {"D", QString::fromLatin1(data)}, {"T", tipo}, {"Q", quantidade}, {"U", unitario},
                  {"C", cancelado}});
    };
    // The steps build on each other in one database, so each expected text describes the state
    // after all the steps before it as well. A step inserted in the middle changes the
    // expectations that follow.
    struct Passo
    {
        const char* nome;
        std::function<void()> fazer;
        const char* totais; // the expected totals after the step
    };
    const Passo passos[] = {
        {"saídas de dois dias", [&] {
             // The first day adds up to 2 + 1 = 3 units and 2 x 2.5 + 1 x 4 = 9.00, the second to
             // 0.5 units and 0.5 x 8 = 4.00.
             inserir(1, "2026-03-01", "S", 2, 2.5);
             inserir(1, "2026-03-01", "S", 1, 4);
             inserir(1, "2026-03-02", "S", 0.5, 8);
         }, "1:2026-03-01:3.00:9.00 1:2026-03-02:0.50:4.00"},
        {"entrada, ajuste e saída cancelada não contam", [&] {
             // The quantities 50, 7 and 9 occur once each. Later steps use them to pick a row: the
             // cancelled 9 is restored and the entry of 50 is deleted.
             inserir(1, "2026-03-01", "E", 50, 1);
             inserir(1, "2026-03-01", "A", 7, 1);
             inserir(1, "2026-03-01", "S", 9, 1, "SIM");
         }, "1:2026-03-01:3.00:9.00 1:2026-03-02:0.50:4.00"},
        {"valor unitário nulo fica fora da soma do valor", [&] { inserir(2, "2026-03-01", "S", 4, QVariant()); },
         "1:2026-03-01:3.00:9.00 1:2026-03-02:0.50:4.00 2:2026-03-01:4.00:-"},
        {"quantidade alterada", [&] {
             // The exit of 2 becomes 4, so the day holds 4 + 1 = 5 units and 4 x 2.5 + 4 = 14.00.
             // The total has to lose the old figures and gain the new ones.
             executar("UPDATE MOV_ESTOQUE SET QUANTIDADE = 4 WHERE PRODUTO_CODIGO = 1 AND QUANTIDADE = 2");
         }, "1:2026-03-01:5.00:14.00 1:2026-03-02:0.50:4.00 2:2026-03-01:4.00:-"},
        {"valor alterado", [&] {
             // The price was null and the value read '-'. Now 4 x 0.25 gives 1.00, so the total
             // must be able to leave the null state.
             executar("UPDATE MOV_ESTOQUE SET VALOR_UNITARIO = 0.25 WHERE PRODUTO_CODIGO = 2");
         }, "1:2026-03-01:5.00:14.00 1:2026-03-02:0.50:4.00 2:2026-03-01:4.00:1.00"},
        {"produto alterado", [&] {
             // The movement was the last one of product 1 on that day, so its total row has to
             // disappear and not stay behind with zeros.
             executar("UPDATE MOV_ESTOQUE SET PRODUTO_CODIGO = 2 WHERE DATA_MOVIMENTO = '2026-03-02'");
         }, "1:2026-03-01:5.00:14.00 2:2026-03-01:4.00:1.00 2:2026-03-02:0.50:4.00"},
        {"data alterada", [&] {
             // One movement leaves a day that keeps others: 5 - 1 = 4 units and 14 - 4 = 10.00
             // remain, and a row for the new day appears.
             executar("UPDATE MOV_ESTOQUE SET DATA_MOVIMENTO = '2026-03-02' WHERE PRODUTO_CODIGO = 1 AND QUANTIDADE = 1");
         }, "1:2026-03-01:4.00:10.00 1:2026-03-02:1.00:4.00 2:2026-03-01:4.00:1.00 2:2026-03-02:0.50:4.00"},
        {"cancelamento", [&] {
             // After the changes above, the quantity 4 identifies the movement that was inserted
             // with 2. Product 2 also has an exit of 4, hence the filter by product.
             executar("UPDATE MOV_ESTOQUE SET CANCELADO = 'SIM' WHERE PRODUTO_CODIGO = 1 AND QUANTIDADE = 4");
         }, "1:2026-03-02:1.00:4.00 2:2026-03-01:4.00:1.00 2:2026-03-02:0.50:4.00"},
        {"cancelamento desfeito e saída que vira entrada", [&] {
             // The restored exit of 9 at a price of 1 brings back the first day of product 1. The
             // exit of product 2 turned into an entry leaves the totals, just as a cancellation
             // would.
             executar("UPDATE MOV_ESTOQUE SET CANCELADO = 'NAO' WHERE PRODUTO_CODIGO = 1 AND QUANTIDADE = 9");
             executar("UPDATE MOV_ESTOQUE SET TIPO_MOVIMENTO = 'E' WHERE PRODUTO_CODIGO = 2 AND QUANTIDADE = 4");
         }, "1:2026-03-01:9.00:9.00 1:2026-03-02:1.00:4.00 2:2026-03-02:0.50:4.00"},
        {"alteração de outra coluna", [&] { executar("UPDATE MOV_ESTOQUE SET OBSERVACAO = 'CONFERIDO'"); },
         "1:2026-03-01:9.00:9.00 1:2026-03-02:1.00:4.00 2:2026-03-02:0.50:4.00"},
        {"exclusões", [&] {
             executar("DELETE FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = 2");
             // Deleting an entry must not lower the totals, since it was not counted in them.
             executar("DELETE FROM MOV_ESTOQUE WHERE QUANTIDADE = 50");
         }, "1:2026-03-01:9.00:9.00 1:2026-03-02:1.00:4.00"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.fazer();
        EXPECT_EQ(valor(ListaSaidas("TOTAIS", true)), QString::fromUtf8(p.totais));
        // The totals are compared with a fresh sum of the movements in the exact form. Totals kept
        // by adding and subtracting could drift from the sum by tiny amounts that two decimals
        // would hide.
        EXPECT_EQ(valor(ListaSaidas("TOTAIS", false)), valor(ListaSaidas("MOVIMENTOS", false)));
    }
}

// A database with movements from before the totals gets them when it is brought up to date; a load
// cut short (its mark missing) is done again at the next start.
TEST_F(AtualizacoesTest, TotaisDiariosDasSaidasCarregadosParaOsMovimentosAntigos)
{
    // The database stops at version 46, so the movements below are recorded without the totals and
    // the update has to load them.
    std::unique_ptr<db::Database> antigo = bancoNaVersao(46);
    db::Database& b = *antigo;
    criarEmpresa(b);
    executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                "PERMITE_ESTOQUE_NEGATIVO) VALUES (1, 1, 'A', 'A', 100, 'SIM')");
    executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                "PERMITE_ESTOQUE_NEGATIVO) VALUES (2, 1, 'B', 'B', 100, 'SIM')");
    // Writes 40 movements that mix the cases by remainders of the counter. For I = 8 the row is
    // product 1 on 3 March, an exit of 1 unit at 0.50, not cancelled. Multiples of 5 are entries
    // and multiples of 11 are cancelled, so the load has both to leave out.
    const QString movimentos =
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 40) DO BEGIN "
        "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, DATA_MOVIMENTO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
        "SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, CANCELADO) VALUES (1 + MOD(:I, 2), "
        "DATEADD(MOD(:I, 3) DAY TO DATE '2026-03-01'), IIF(MOD(:I, 5) = 0, 'E', 'S'), IIF(MOD(:I, 5) = 0, 'COMPRA', "
        "'VENDA'), 1 + MOD(:I, 4), 100, 0, 0.5 * MOD(:I, 7), 1, IIF(MOD(:I, 11) = 0, 'SIM', 'NAO')); I = I + 1; END END";
    {
        // Run as it is: the block's variables are not parameters.
        db::Transaction t(b);
        t.start();
        b.executeImmediate(movimentos, t);
        t.commit();
    }

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    const QString somas = valor(b, ListaSaidas("MOVIMENTOS", false));
    // Six groups joined by spaces contain five of them. This makes sure that the comparison below
    // does not run on an empty or partial list.
    EXPECT_EQ(somas.count(u' '), 5); // two products on three days
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", false)), somas);
    // The row in this table is the mark of a finished load, and the next checks show that later
    // starts are guided by it.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM MOV_ESTOQUE_SAIDAS_CARGA"), "1");

    // Loaded once: a later start leaves the totals alone...
    executar(b, "UPDATE MOV_ESTOQUE_SAIDAS_DIA SET QUANTIDADE = -1 WHERE PRODUTO_CODIGO = 1");
    // The quantities of product 1 were set to -1 by hand. If this start loaded again they would be
    // overwritten, so the difference in the next line shows that nothing was loaded.
    TAtualizacaoBanco(b).ExecutarAtualizacoes();
    EXPECT_NE(valor(b, ListaSaidas("TOTAIS", false)), somas);
    // ...unless the load did not finish.
    executar(b, "DELETE FROM MOV_ESTOQUE_SAIDAS_CARGA");
    // With the mark gone the load runs again while the altered rows are still there. The result
    // equals the plain sums, so the load replaces what it finds and does not add to it.
    TAtualizacaoBanco(b).ExecutarAtualizacoes();
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", false)), somas);
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM MOV_ESTOQUE_SAIDAS_CARGA"), "1");
    antigo->disconnect();
}

// A database from before the exits of cancelled sales were marked gets them marked when it is
// brought up to date: every exit of a sale whose stock came back whole, the exit of each cancelled
// item (the sale's latest of its product and quantity before the return); the rest stays. A denied
// sale's exits stand (its goods left with the customer and its cash was booked), also once the
// sale becomes denied later, and the daily totals follow the marks.
TEST_F(AtualizacoesTest, SaidasDeVendasCanceladasMarcadasEAsDasDenegadasMantidas)
{
    std::unique_ptr<db::Database> antigo = bancoNaVersao(49);
    db::Database& b = *antigo;
    criarEmpresa(b);
    for (int produto = 1; produto <= 3; ++produto)
        executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                    "PERMITE_ESTOQUE_NEGATIVO) VALUES (:C, 1, 'P', :C, 100, 'SIM')",
                 {{"C", produto}});
    // The sales combine the two fields that tell what happened to a document. Sale 904 has the
    // denied status, while 905 has another status and just the answer code.
    struct Venda
    {
        int codigo;
        const char* status;
        const char* situacao;
    };
    for (const Venda& v : {Venda{901, "TRANSMITIDO", "100"}, Venda{902, "CANCELADO", "135"}, Venda{903, "TRANSMITIDO", "100"},
                           Venda{904, "DENEGADO", "110"}, Venda{905, "CONTIGENCIA", "301"}})
        executar(b, "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NFE_SITUACAOCODIGO, OPERACAO) VALUES (:V, 1, :S, :N, 'SAIDA')",
                 {{"V", v.codigo}, {"S", v.status}, {"N", v.situacao}});
    // Movements in the order they were recorded, as the program wrote them before.
    const auto movimento = [&](int venda, int produto, const char* tipo, const char* subtipo, double quantidade,
                               const char* documento, const char* cancelado) {
        // The previous balance is read from the product inside the insert, so each movement
        // continues from the one before it, and the order of the calls below matters.
        executar(b, "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, "
                    "SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, DOCUMENTO, REFERENCIA_ID, CANCELADO, OBSERVACAO) VALUES "
                    "(:P, :T, :S, :Q, (SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P), 0, 1, 7, :D, :V, :C, "
                    "'Cancelamento antigo')",
                 {{"P", produto}, {"T", tipo}, {"S", subtipo}, {"Q", quantidade}, {"D", documento}, {"V", venda},
                  {"C", cancelado}});
    };
    // The exits are written with CANCELADO as NAO, also those of the cancelled sale. That is the
    // state the update has to correct.
    const auto saida = [&](int venda, int produto, double quantidade) {
        movimento(venda, produto, "S", "VENDA", quantidade, "VENDA-PDV", "NAO");
    };
    saida(901, 1, 2);                                                        // 1: concluded
    saida(902, 1, 3);                                                        // 2: cancelled sale
    saida(902, 2, 1);                                                        // 3
    // In the old form a return is an entry that carries the cancelled mark itself, while the exit
    // it undoes stays unmarked. The document names the sale, which tells a whole return from the
    // return of one item.
    movimento(902, 1, "E", "DEVOLUCAO", 3, "CANCEL-NFCE-902", "SIM");
    movimento(902, 2, "E", "DEVOLUCAO", 1, "CANCEL-NFCE-902", "SIM");
    saida(903, 2, 4);                                                        // 6: the same as the item cancelled
    saida(903, 2, 4);                                                        // 7: the item cancelled
    // Sale 903 has three exits with the same product and quantity. The one marked must be movement
    // 7, the latest before this return: 6 is older, and 9 was sold after it.
    movimento(903, 2, "E", "DEVOLUCAO", 4, "CANCELAMENTO-ITEM", "SIM");
    saida(903, 2, 4);                                                        // 9: sold after the return
    saida(904, 3, 5);                                                        // 10: denied
    saida(905, 3, 6);                                                        // 11: denied in the management
    // Puts the movements on one day, so the listing of totals has one entry per product.
    executar(b, "UPDATE MOV_ESTOQUE SET DATA_MOVIMENTO = DATE '2026-04-01'");

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // Sorted by ID, the text shows the exits in the order they were recorded, which is the only
    // way to tell the three equal exits of sale 903 apart.
    const auto saidas = [&] {
        return valor(b, "SELECT LIST(REFERENCIA_ID || ':' || CAST(QUANTIDADE AS INTEGER) || ':' || CANCELADO, ' ') FROM "
                        "(SELECT REFERENCIA_ID, QUANTIDADE, CANCELADO FROM MOV_ESTOQUE WHERE TIPO_MOVIMENTO = 'S' ORDER BY ID)");
    };
    EXPECT_EQ(saidas(), "901:2:NAO 902:3:SIM 902:1:SIM 903:4:NAO 903:4:SIM 903:4:NAO 904:5:NAO 905:6:NAO");
    // The marked exits carry the observation text of the returns as their reason. DISTINCT reduces
    // it to one value, so a different text on any of them would show.
    EXPECT_EQ(valor(b, "SELECT LIST(DISTINCT CAST(MOTIVO_CANCELAMENTO AS VARCHAR(100))) FROM MOV_ESTOQUE WHERE TIPO_MOVIMENTO = 'S' "
                       "AND REFERENCIA_ID IN (902, 903)"),
              "Cancelamento antigo");
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID IN (904, 905) AND MOTIVO_CANCELAMENTO IS NOT NULL"),
              "0");
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", false)), valor(b, ListaSaidas("MOVIMENTOS", false)));
    // At a price of 1 the values equal the quantities. Product 1 keeps the 2 of sale 901, product
    // 2 keeps 4 + 4 = 8 of sale 903, and product 3 keeps 5 + 6 = 11 of the denied sales.
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", true)),
              "1:2026-04-01:2.00:2.00 2:2026-04-01:8.00:8.00 3:2026-04-01:11.00:11.00");

    // A sale denied from now on keeps its exits, whatever wrote the answer.
    executar(b, "UPDATE VENDAS SET STATUS = 'DENEGADO', NFE_SITUACAOCODIGO = '302' WHERE CODIGO = 901");
    executar(b, "UPDATE VENDAS SET STATUS = 'TRANSMITIDO' WHERE CODIGO = 903");
    // The same text as before the two status changes: neither the sale that became denied nor the
    // other one had an exit touched.
    EXPECT_EQ(saidas(), "901:2:NAO 902:3:SIM 902:1:SIM 903:4:NAO 903:4:SIM 903:4:NAO 904:5:NAO 905:6:NAO");
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", true)),
              "1:2026-04-01:2.00:2.00 2:2026-04-01:8.00:8.00 3:2026-04-01:11.00:11.00");
    antigo->disconnect();
}

// The stock's quantities of a database from before they were exact decimals come out rounded to
// four places, and what reads and writes them works as before: the movements' triggers, the checks,
// the views. The change is made once; a later start leaves it as it is.
TEST_F(AtualizacoesTest, QuantidadesDoEstoqueConvertidasEmDecimaisExatos)
{
    // Version 58 still has the quantities as floating point, so the values written below are
    // stored with their binary error.
    std::unique_ptr<db::Database> antigo = bancoNaVersao(58);
    db::Database& b = *antigo;
    criarEmpresa(b);
    executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, ESTOQUEMINIMO, "
                "PERMITE_ESTOQUE_NEGATIVO) VALUES (1, 1, 'Queijo', 'Q', 10, 1.5, 'NAO')");
    // Binary sums as the floating-point columns kept them: 10 - 0.3 and 8.745 read back.
    executar(b, "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, "
                "SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, DATA_MOVIMENTO) VALUES (1, 'S', 'VENDA', 0.3, 10, 0, 2, 1, "
                "DATE '2026-04-01')");
    // Written directly because the trigger already set the balance when the movement was inserted.
    // This puts in the inexact value that the conversion has to round to 9.7000.
    executar(b, "UPDATE CAD_PRODUTOS SET ESTOQUESALDO = CAST(9.699999999999999 AS DOUBLE PRECISION) WHERE CODIGO = 1");
    executar(b, "INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (1, 1, 'ABERTO', 'BASICO')");
    executar(b, "INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 1, "
                "CAST(8.745000000000001 AS DOUBLE PRECISION), 0.1)");

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // Lists each quantity column with the storage type and the scale of its domain. The filter on
    // names starting with ESTOQUE would also catch ESTOQUE_LOCAL, so that one is excluded by name.
    const char* tipos =
        "SELECT LIST(TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_TYPE || '/' "
        "|| F.RDB$FIELD_SCALE, ' ') FROM (SELECT * FROM RDB$RELATION_FIELDS ORDER BY RDB$RELATION_NAME, RDB$FIELD_NAME) R "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE (R.RDB$RELATION_NAME IN ('CAD_PRODUTOS') "
        "AND R.RDB$FIELD_NAME STARTING WITH 'ESTOQUE' AND R.RDB$FIELD_NAME <> 'ESTOQUE_LOCAL') "
        "OR (R.RDB$RELATION_NAME IN ('MOV_ESTOQUE', 'MOV_ESTOQUE_SAIDAS_DIA') "
        "AND R.RDB$FIELD_NAME IN ('QUANTIDADE', 'SALDO_ANTERIOR', 'SALDO_ATUAL')) "
        "OR (R.RDB$RELATION_NAME = 'BALANCO_ESTOQUE_ITENS' AND R.RDB$FIELD_NAME STARTING WITH 'QTD_')";
    // In Firebird's catalogue 16 is the 64-bit integer and a scale of -4 means four decimal
    // places, so the stored numbers are exact.
    EXPECT_EQ(valor(b, tipos),
              "BALANCO_ESTOQUE_ITENS.QTD_ATUAL:16/-4 BALANCO_ESTOQUE_ITENS.QTD_NOVO:16/-4 CAD_PRODUTOS.ESTOQUEMAXIMO:16/-4 "
              "CAD_PRODUTOS.ESTOQUEMINIMO:16/-4 CAD_PRODUTOS.ESTOQUESALDO:16/-4 MOV_ESTOQUE.QUANTIDADE:16/-4 "
              "MOV_ESTOQUE.SALDO_ANTERIOR:16/-4 MOV_ESTOQUE.SALDO_ATUAL:16/-4 MOV_ESTOQUE_SAIDAS_DIA.QUANTIDADE:16/-4");
    EXPECT_EQ(valor(b, "SELECT CAST(ESTOQUESALDO AS VARCHAR(30)) || ' ' || CAST(ESTOQUEMINIMO AS VARCHAR(30)) FROM CAD_PRODUTOS"),
              "9.7000 1.5000");
    EXPECT_EQ(valor(b, "SELECT CAST(QTD_ATUAL AS VARCHAR(30)) || ' ' || CAST(QTD_NOVO AS VARCHAR(30)) FROM BALANCO_ESTOQUE_ITENS"),
              "8.7450 0.1000");
    // The insert gave 0 as the balance after the movement. The 9.7000 is what the trigger computed
    // from 10 - 0.3, rounded by the conversion.
    EXPECT_EQ(valor(b, "SELECT CAST(QUANTIDADE AS VARCHAR(30)) || ' ' || CAST(SALDO_ANTERIOR AS VARCHAR(30)) || ' ' || "
                       "CAST(SALDO_ATUAL AS VARCHAR(30)) FROM MOV_ESTOQUE"),
              "0.3000 10.0000 9.7000");
    // The daily total is converted as well and still agrees with the movement: 0.3 units at a
    // price of 2 are worth 0.60.
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", true)), "1:2026-04-01:0.30:0.60");

    // The triggers and checks read the new columns: an exit moves the balance and the daily
    // total exactly, a balance below zero is refused, the views answer.
    executar(b, "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, "
                "SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, DATA_MOVIMENTO) VALUES (1, 'S', 'VENDA', 0.125, 9.7, 0, 2, 1, "
                "DATE '2026-04-01')");
    EXPECT_EQ(valor(b, "SELECT CAST(ESTOQUESALDO AS VARCHAR(30)) FROM CAD_PRODUTOS"), "9.5750");
    // The exact quantity is 0.3 + 0.125 = 0.425, shown as 0.43 with two decimals. The value is
    // 0.60 + 0.25 = 0.85.
    EXPECT_EQ(valor(b, ListaSaidas("TOTAIS", true)), "1:2026-04-01:0.43:0.85");
    EXPECT_THROW(executar(b, "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
                             "SALDO_ANTERIOR, SALDO_ATUAL, USUARIO_ID) VALUES (1, 'S', 'VENDA', 10, 9.575, 0, 1)"),
                 db::DatabaseError);
    // This one is refused for its quantity of zero, whatever the balance is.
    EXPECT_THROW(executar(b, "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, "
                             "SALDO_ANTERIOR, SALDO_ATUAL, USUARIO_ID) VALUES (1, 'S', 'VENDA', 0, 9.575, 0, 1)"),
                 db::DatabaseError);
    EXPECT_EQ(valor(b, "SELECT CAST(SALDO_ATUAL AS VARCHAR(30)) || ' ' || STATUS_ESTOQUE FROM VW_ESTOQUE_ATUAL"), "9.5750 NORMAL");
    // The two accepted movements are listed. The refused ones left no row behind.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM VW_MOVIMENTACOES_DETALHADA"), "2");
    // The view subtracts the current quantity from the new one: 0.1 - 8.745 = -8.6450.
    EXPECT_EQ(valor(b, "SELECT CAST(QTD_DIFERENCA AS VARCHAR(30)) FROM VIEW_BALANCO_ESTOQUE"), "-8.6450");

    // Once: a later start changes nothing.
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // The balance still includes the exit made after the conversion, so the second start did not
    // restore or convert anything again.
    EXPECT_EQ(valor(b, "SELECT CAST(ESTOQUESALDO AS VARCHAR(30)) FROM CAD_PRODUTOS"), "9.5750");
    antigo->disconnect();
}

TEST_F(AtualizacoesTest, RestricoesDeEstoqueDoProduto)
{
    struct Caso
    {
        double saldo;
        const char* permiteNegativo;
        double minimo, maximo;
        bool aceito;
    };
    // A maximum of 0 means that there is no maximum: a minimum of 10 passes with 0 and with 10,
    // but not with 5. A balance of -1 passes only where negative stock is allowed, and 0 passes
    // without that permission.
    const Caso casos[] = {
        {-1, "NAO", 0, 0, false}, {-1, "SIM", 0, 0, true},   {0, "NAO", 0, 0, true},
        {5, "NAO", -1, 0, false}, {5, "NAO", 10, 5, false},  {5, "NAO", 10, 0, true},
        {5, "NAO", 10, 10, true}, {5, "NAO", 10, 20, true},
    };
    int codigo = 0;
    for (const Caso& c : casos) {
        // The number serves as the product's code and as the label of the case in a failure
        // message, counted from 1 in the order of the table.
        ++codigo;
        bool aceito = true;
        try {
            executar("INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA, ESTOQUESALDO, PERMITE_ESTOQUE_NEGATIVO, "
                     "ESTOQUEMINIMO, ESTOQUEMAXIMO) VALUES (:C, :C, :S, :P, :MIN, :MAX)",
                     {{"C", codigo}, {"S", c.saldo}, {"P", c.permiteNegativo}, {"MIN", c.minimo}, {"MAX", c.maximo}});
        } catch (const db::DatabaseError&) {
            aceito = false;
        }
        EXPECT_EQ(aceito, c.aceito) << "caso " << codigo;
    }
    // A new product controls its stock and allows a negative balance unless told otherwise.
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA) VALUES (50, '50')");
    // The three defaults are joined without a separator, so the result reads SIM, SIM and NAO.
    EXPECT_EQ(valor("SELECT CONTROLA_ESTOQUE || PERMITE_ESTOQUE_NEGATIVO || REFORMA_PERSONALIZADA FROM CAD_PRODUTOS "
                    "WHERE CODIGO = 50"),
              "SIMSIMNAO");
    // The check applies to updates as well as inserts. A value outside SIM and NAO is refused.
    EXPECT_THROW(executar("UPDATE CAD_PRODUTOS SET REFORMA_PERSONALIZADA = 'TALVEZ' WHERE CODIGO = 50"),
                 db::DatabaseError);
}

TEST_F(AtualizacoesTest, PosicaoDeEstoque)
{
    struct Caso
    {
        double saldo, minimo, maximo, bloqueado;
        const char* status;
    };
    // With a minimum of 5, a balance of 5 is CRITICO, 6 is BAIXO and 7 is NORMAL. Reaching the
    // maximum of 20 is EXCESSO, while a maximum of 0 sets no limit. The status follows the balance
    // and not what is available: 7 with 2 blocked leaves 5 but stays NORMAL.
    const Caso casos[] = {
        {0, 5, 0, 0, "ZERADO"},  {-2, 0, 0, 0, "ZERADO"}, {5, 5, 0, 0, "CRITICO"}, {6, 5, 0, 0, "BAIXO"},
        {7, 5, 0, 2, "NORMAL"},  {20, 5, 20, 0, "EXCESSO"}, {19, 5, 20, 4, "NORMAL"},
    };
    criarEmpresa(db());
    int codigo = 0;
    for (const Caso& c : casos) {
        ++codigo;
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA, ESTOQUESALDO, ESTOQUEMINIMO, ESTOQUEMAXIMO, PRC_CUSTO) "
                 "VALUES (:C, :C, :S, :MIN, :MAX, 2)",
                 {{"C", codigo}, {"S", c.saldo}, {"MIN", c.minimo}, {"MAX", c.maximo}});
        if (c.bloqueado > 0) {
            // Active blocks count; released ones do not.
            executar("INSERT INTO ESTOQUE_BLOQUEIOS (EMPRESA, PRODUTO_CODIGO, QUANTIDADE_BLOQUEADA, TIPO_BLOQUEIO, "
                     "USUARIO_BLOQUEIO, STATUS) VALUES (1, :C, :Q, 'RESERVA', 1, 'ATIVO')",
                     {{"C", codigo}, {"Q", c.bloqueado}});
            // The released block is far larger than any balance here, so counting it by mistake
            // would change both the blocked and the available quantity clearly.
            executar("INSERT INTO ESTOQUE_BLOQUEIOS (EMPRESA, PRODUTO_CODIGO, QUANTIDADE_BLOQUEADA, TIPO_BLOQUEIO, "
                     "USUARIO_BLOQUEIO, STATUS) VALUES (1, :C, 100, 'PEDIDO', 1, 'LIBERADO')",
                     {{"C", codigo}});
        }
        const QMap<QString, QString> r = linha(
            "SELECT STATUS_ESTOQUE, ESTOQUE_BLOQUEADO, ESTOQUE_DISPONIVEL, VALOR_ESTOQUE FROM VW_ESTOQUE_ATUAL "
            "WHERE CODIGO = :C",
            {{"C", codigo}});
        EXPECT_EQ(r.value("STATUS_ESTOQUE"), c.status) << "caso " << codigo;
        EXPECT_DOUBLE_EQ(r.value("ESTOQUE_BLOQUEADO").toDouble(), c.bloqueado);
        EXPECT_DOUBLE_EQ(r.value("ESTOQUE_DISPONIVEL").toDouble(), c.saldo - c.bloqueado);
        // Each product costs 2. The value uses the whole balance, blocked units included, and is
        // negative for the product with a balance of -2.
        EXPECT_DOUBLE_EQ(r.value("VALOR_ESTOQUE").toDouble(), c.saldo * 2);
    }
    // Products without stock control are not listed.
    executar("UPDATE CAD_PRODUTOS SET CONTROLA_ESTOQUE = 'NAO' WHERE CODIGO = 1");
    // One product was switched off, so the rest must still be listed, including the one with a
    // negative balance.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VW_ESTOQUE_ATUAL"), static_cast<int>(std::size(casos)) - 1);
}

TEST_F(AtualizacoesTest, SpnfeProcessarFechaCancelaEReabreVendaEPedido)
{
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, FORMAPAGTO, STATUS, APROVADO) "
             "VALUES (50, 1, 1, 1, 'ABERTO', 'SIM')");
    // The sale starts as transmitted, approved and with amounts received, so each action has
    // something visible to change. It points to order 50, through which the procedure reaches the
    // order.
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_PEDIDO, STATUS, NFE_APROVADA, VLR_RECEBIDO, VLR_CAIXA) "
             "VALUES (10, 1, 50, 'TRANSMITIDO', 'SIM', 100, 100)");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (11, 1, 'TRANSMITIDO')");

    const auto processar = [&](int empresa, int venda, const char* acao) {
        executar("EXECUTE PROCEDURE SPNFE_PROCESSAR(:E, :V, :A)", {{"E", empresa}, {"V", venda}, {"A", acao}});
    };
    // Joins the fields the procedure may touch into one line, which also shows the ones that must
    // stay. The update time is reduced to '-' or 'D' because its exact value cannot be predicted.
    const QString venda = "SELECT STATUS || ' ' || NFE_APROVADA || ' ' || CAST(VLR_RECEBIDO AS INTEGER) || ' ' || "
                          "CAST(VLR_CAIXA AS INTEGER) || ' ' || "
                          "IIF(DATA_ATUALIZACAO IS NULL, '-', 'D') FROM VENDAS WHERE CODIGO = 10";
    const QString pedido = "SELECT STATUS || ' ' || APROVADO || ' ' || COALESCE(DATA_FATURAMENTO, '-') || ' ' || "
                           "COALESCE(DATA_CANCELAMENTO, '-') || ' ' || COALESCE(USUARIO_CANCELAMENTO, '-') || ' ' || "
                           "IIF(DATA_ATUALIZACAO IS NULL, '-', 'D') FROM PEDIDOS WHERE CODIGO = 50";

    // Another company's code, a missing sale and an unknown action change nothing.
    processar(2, 10, "FECHAR");
    processar(1, 99, "FECHAR");
    processar(1, 10, "OUTRA");
    // The trailing '-' matters: a call that finds nothing to do must not even set the update time.
    EXPECT_EQ(valor(venda), "TRANSMITIDO SIM 100 100 -");
    EXPECT_EQ(valor(pedido), "ABERTO SIM - - - -");

    processar(1, 10, "FECHAR");
    EXPECT_EQ(valor(venda), "FECHADO SIM 100 100 D");
    // Closing the sale marks its order as billed, with today as the billing date.
    EXPECT_EQ(valor(pedido), QStringLiteral("FATURADO SIM %1 - - D").arg(hojeSql()));

    processar(1, 10, "ABRIR");
    EXPECT_EQ(valor(venda), "ABERTO SIM 100 100 D");
    // Reopening takes back the order's approval but keeps its billing date. The sale keeps its
    // approval and amounts, so opening is not a complete reversal of closing.
    EXPECT_EQ(valor(pedido), QStringLiteral("ABERTO NAO %1 - - D").arg(hojeSql()));

    processar(1, 10, "CANCELAR");
    EXPECT_EQ(valor(venda), "CANCELADO NAO 0 0 D");
    // The argument %1 stands twice in the text, once for the billing date kept from before and
    // once for the cancellation date. The last one is the connected user, which the server gives
    // in upper case.
    EXPECT_EQ(valor(pedido), QStringLiteral("CANCELADO NAO %1 %1 %2 D").arg(hojeSql(), params().user.toUpper()));

    // A sale without an order is closed alone.
    processar(1, 11, "FECHAR");
    EXPECT_EQ(valor("SELECT STATUS FROM VENDAS WHERE CODIGO = 11"), "FECHADO");
    // Order 50 keeps its state from the step above, which shows that a sale without an order does
    // not touch another sale's order.
    EXPECT_EQ(valor("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 50"), "CANCELADO");
}

TEST_F(AtualizacoesTest, SpcompraEstoqueMarcaCompraEPedidoNosDoisSentidos)
{
    // Order 8 belongs to no purchase and purchase 21 has no order. They would reveal an update
    // that reaches more rows than the one asked for.
    executar("INSERT INTO COMPRA_PEDIDOS (CODIGO, EMPRESA) VALUES (7, 1)");
    executar("INSERT INTO COMPRA_PEDIDOS (CODIGO, EMPRESA) VALUES (8, 1)");
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, PEDIDOINTERNO) VALUES (20, 1, 7)");
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA) VALUES (21, 1)");

    const auto processar = [&](int compra, const char* acao) {
        executar("EXECUTE PROCEDURE SPCOMPRA_ESTOQUE(:C, :A)", {{"C", compra}, {"A", acao}});
    };
    // The two lists are subqueries of one SELECT. RDB$DATABASE has a single row, so the result is
    // one line with purchases before the bar and orders after it.
    const QString estado = "SELECT (SELECT LIST(CODIGO || '=' || ATUALIZADO, ' ') FROM COMPRAS) || ' | ' || "
                           "(SELECT LIST(CODIGO || '=' || EFETIVADO, ' ') FROM COMPRA_PEDIDOS) FROM RDB$DATABASE";
    EXPECT_EQ(valor(estado), "20=NAO 21=NAO | 7=NAO 8=NAO");

    processar(20, "BAIXAR");
    EXPECT_EQ(valor(estado), "20=SIM 21=NAO | 7=SIM 8=NAO");
    processar(20, "ESTORNAR");
    EXPECT_EQ(valor(estado), "20=NAO 21=NAO | 7=NAO 8=NAO");
    processar(20, "baixar"); // the action is compared without case
    EXPECT_EQ(valor(estado), "20=SIM 21=NAO | 7=SIM 8=NAO");
    // An action the procedure does not know and a purchase that does not exist are both accepted
    // without an error and without an effect.
    processar(20, "CANCELAR");
    processar(99, "ESTORNAR");
    EXPECT_EQ(valor(estado), "20=SIM 21=NAO | 7=SIM 8=NAO");
    processar(21, "BAIXAR"); // no order to mark
    EXPECT_EQ(valor(estado), "20=SIM 21=SIM | 7=SIM 8=NAO");
}

// The layout's card brands: a new database has each position once; an updated one keeps the brands
// the shop registered (its own names and keys) and gains only the positions it lacked.
TEST_F(AtualizacoesTest, BandeirasDeCartaoDoLeiaute)
{
    // Four figures joined in one line: 28 rows, 28 different codes, the lowest 0 and the highest
    // 27. Together they prove that each code from 0 to 27 occurs exactly once.
    EXPECT_EQ(valor("SELECT COUNT(*) || ' ' || COUNT(DISTINCT IDFISCAL) || ' ' || MIN(IDFISCAL) || ' ' || MAX(IDFISCAL) "
                    "FROM CAD_BANDEIRACARTAO"),
              "28 28 0 27");
    EXPECT_EQ(valor("SELECT BANDEIRA FROM CAD_BANDEIRACARTAO WHERE IDFISCAL = 26"), "TICKET");

    std::unique_ptr<db::Database> antigo = bancoNaVersao(77);
    db::Database& b = *antigo;
    // The shop's own brand takes fiscal code 0 under a key the program did not choose. The update
    // must recognise it by its fiscal code and add the other 27 beside it.
    executar(b, "INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (40, 'VISA DA LOJA', 0)");
    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(valor(b, "SELECT COUNT(*) || ' ' || COUNT(DISTINCT IDFISCAL) FROM CAD_BANDEIRACARTAO"), "28 28");
    EXPECT_EQ(valor(b, "SELECT ID || ' ' || BANDEIRA FROM CAD_BANDEIRACARTAO WHERE IDFISCAL = 0"), "40 VISA DA LOJA");
    // The key 40 still belongs to one row, so the brands that were added received other keys.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM CAD_BANDEIRACARTAO WHERE ID = 40"), "1");
}

// The CFOP table holds the goods codes a shop's documents need: every sale, return and transfer
// inside the state, to another state and abroad, with their direction. An older database gets the
// codes it lacks; a row the shop keeps (its own wording) stays as it is.
TEST_F(AtualizacoesTest, TabelaDeCFOPComOsCodigosDasMercadorias)
{
    const struct
    {
        // The first digit gives the direction: codes from 1 to 3 are entries and codes from 5 to 7
        // are exits, as the check on the whole table below demands.
        int codigo;
        const char* operacao;
    } codigos[] = {
        {1102, "E"}, {1152, "E"}, {1201, "E"}, {1202, "E"}, {1411, "E"}, {1949, "E"}, {2102, "E"}, {2152, "E"},
        {2201, "E"}, {2202, "E"}, {2411, "E"}, {2949, "E"}, {3102, "E"}, {3202, "E"}, {5102, "S"}, {5152, "S"},
        {5201, "S"}, {5202, "S"}, {5405, "S"}, {5409, "S"}, {5411, "S"}, {5910, "S"}, {5949, "S"}, {6102, "S"},
        {6108, "S"}, {6152, "S"}, {6201, "S"}, {6202, "S"}, {6409, "S"}, {6411, "S"}, {6910, "S"}, {6949, "S"},
        {7102, "S"}, {7202, "S"},
    };
    // A code missing from the table makes valor return "<sem linha>", so the failure message tells
    // a missing code from one with the wrong direction.
    for (const auto& c : codigos)
        EXPECT_EQ(valor("SELECT OPERACAO FROM CAD_CFOP WHERE CODIGO = :C", {{"C", c.codigo}}), c.operacao) << c.codigo;
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CAD_CFOP WHERE CODIGO = 2202"),
              QStringLiteral("Devolução de venda de mercadoria adquirida ou recebida de terceiros"));
    // No code out of the table's groups, no entry among the exits nor the other way round.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_CFOP WHERE NOT (CODIGO BETWEEN 1000 AND 3999 AND OPERACAO = 'E' "
                    "OR CODIGO BETWEEN 5000 AND 7999 AND OPERACAO = 'S')"),
              "0");

    std::unique_ptr<db::Database> antigo = bancoNaVersao(82);
    db::Database& b = *antigo;
    // Confirms that these codes are really missing at version 82. Otherwise the checks after the
    // update would pass without the step having done anything.
    ASSERT_EQ(valor(b, "SELECT COUNT(*) FROM CAD_CFOP WHERE CODIGO IN (1202, 2202, 5202)"), "0");
    // Two ways a shop's row can meet the update: a code that was there and has been reworded, and
    // below it a code the update is about to add and the shop already has.
    executar(b, "UPDATE CAD_CFOP SET DESCRICAO = 'VENDA DA LOJA' WHERE CODIGO = 5102");
    executar(b, "INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (1202, 'DEVOLUCAO DO CLIENTE', 'E')");
    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(valor(b, "SELECT DESCRICAO FROM CAD_CFOP WHERE CODIGO = 5102"), "VENDA DA LOJA");
    EXPECT_EQ(valor(b, "SELECT DESCRICAO FROM CAD_CFOP WHERE CODIGO = 1202"), "DEVOLUCAO DO CLIENTE");
    EXPECT_EQ(valor(b, "SELECT OPERACAO FROM CAD_CFOP WHERE CODIGO = 2202"), "E");
    // After the update the older database has as many codes as a new one, so the shop's 1202 took
    // the place of the program's row and did not add to it.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM CAD_CFOP"), valor("SELECT COUNT(*) FROM CAD_CFOP"));
}

// A supply the safe gave a shift that was still waiting for the shift's conference enters the
// statement; a withdrawal received and a conference line still wait.
TEST_F(AtualizacoesTest, SuprimentosDoCofreEntramNoExtrato)
{
    std::unique_ptr<db::Database> antigo = bancoNaVersao(78);
    db::Database& b = *antigo;
    // The three rows share the safe, the shift and the unconferred state. They differ in kind: a
    // supply as a debit, a withdrawal as a credit, and a third row without a movement type that
    // carries the drawer's amount.
    executar(b, "INSERT INTO COFRE_MOVIMENTO (CODIGO, ID_COFRE, ID_EMPRESA, ID_CAIXA, DC, VL_CREDITO, VL_DEBITO, ESPECIE, "
                "TIPO_MOVIMENTO, CONFERIDO) VALUES (1, 7, 1, 31, 'DEBITO', 0, 20, 'DINHEIRO', 'SUPRIMENTO', 'NAO')");
    executar(b, "INSERT INTO COFRE_MOVIMENTO (CODIGO, ID_COFRE, ID_EMPRESA, ID_CAIXA, DC, VL_CREDITO, VL_DEBITO, ESPECIE, "
                "TIPO_MOVIMENTO, CONFERIDO) VALUES (2, 7, 1, 31, 'CREDITO', 15, 0, 'DINHEIRO', 'SANGRIA', 'NAO')");
    executar(b, "INSERT INTO COFRE_MOVIMENTO (CODIGO, ID_COFRE, ID_EMPRESA, ID_CAIXA, DC, VL_CREDITO, VL_DEBITO, ESPECIE, "
                "CONFERIDO, VALOR_CAIXA) VALUES (3, 7, 1, 31, 'CREDITO', 0, 0, 'DINHEIRO', 'NAO', 80)");
    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(valor(b, "SELECT LIST(CODIGO || ':' || CONFERIDO, ' ') FROM (SELECT CODIGO, CONFERIDO FROM COFRE_MOVIMENTO "
                       "ORDER BY CODIGO)"),
              "1:SIM 2:NAO 3:NAO");
    antigo->disconnect();
}

// A closed shift still awaiting the safe's conference stores what it holds by species as the closing
// now does: each reversal in the species it reverses, the cash the drawer's, the total their sum. A
// conferred shift keeps what its conference took; an open one is closed later.
TEST_F(AtualizacoesTest, EspeciesDosCaixasAConferirComSeusEstornos)
{
    std::unique_ptr<db::Database> antigo = bancoNaVersao(80);
    db::Database& b = *antigo;
    // The three shifts get identical figures and movements and differ just in status and
    // conference, so the difference in the results comes from those two fields alone. The replace
    // call extends the short text: "(31, 'FECHADO', 'NAO')" becomes "(31, 'FECHADO', 'NAO', 1, 20,
    // 100, 0, 340)".
    for (const char* caixa : {"(31, 'FECHADO', 'NAO')", "(32, 'FECHADO', 'SIM')", "(33, 'ABERTO', 'NAO')"})
        executar(b, QStringLiteral("INSERT INTO CAIXA (ID, STATUS, CONFERIDO_COFRE, EMPRESA, VLR_ABRE_CAIXA, "
                                   "VLR_CAIXA_DINHEIRO, VLR_CAIXA_CREDITO, VLR_TOTAL_RECEBIDO) "
                                   "VALUES %1")
                        .arg(QLatin1String(caixa))
                        .replace(QLatin1String("')"), QLatin1String("', 1, 20, 100, 0, 340)")));
    // The last movement, of 500, is marked as reversed and must not be counted. The ESTORNO-VD row
    // is a debit in credit card, so it lowers that species and not the cash.
    for (int caixa : {31, 32, 33})
        for (const char* linha : {"'ABERTURA', 'CREDITO', 'DINHEIRO', 20, 0, 'NAO'", "'A VISTA', 'CREDITO', 'DINHEIRO', 100, 0, 'NAO'",
                                  "'SANGRIA', 'DEBITO', 'DINHEIRO', 0, 30, 'NAO'",
                                  "'CARTÃO DÉBITO', 'CREDITO', 'C-DEBITO', 200, 0, 'NAO'",
                                  "'ESTORNO-VD', 'DEBITO', 'C-CREDITO', 0, 90, 'NAO'", "'A PRAZO', 'CREDITO', 'PRAZO', 40, 0, 'NAO'",
                                  "'A VISTA', 'CREDITO', 'DINHEIRO', 500, 0, 'SIM'"})
            executar(b, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, DC, ESPECIE, "
                                       "VLR_CREDITO, VLR_DEBITO, ESTORNADO) VALUES (%1, 1, %2)")
                            .arg(caixa)
                            .arg(QString::fromUtf8(linha)));
    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    QStringList colunas;
    // The order of these names is the order of the figures in the expected text. Nulls read as 0,
    // so a column that was not filled and one filled with zero look the same.
    for (const char* c : {"DINHEIRO", "CHEQUE", "DEBITO", "CREDITO", "PIX", "OUTROS", "PRAZO", "CARTAO"})
        colunas << QStringLiteral("COALESCE(VLR_CAIXA_%1, 0)").arg(QLatin1String(c));
    colunas << QStringLiteral("COALESCE(VLR_TOTAL_RECEBIDO, 0)");
    // The %1 at the end remains open and is filled with the shift by figuras.
    const QString especies =
        QStringLiteral("SELECT ") + colunas.join(QStringLiteral(" || ' ' || ")) + QStringLiteral(" FROM CAIXA WHERE ID = %1");
    // Converting each number to double and back drops trailing zeros, so "90.00" reads "90". In
    // the result for shift 31, the 110 is the cards together, 200 - 90, and the total is 90 + 200
    // - 90 + 40 = 240. The store credit appears under two columns but is summed once.
    const auto figuras = [&](int caixa) {
        QStringList numeros;
        for (const QString& n : valor(b, especies.arg(caixa)).split(QLatin1Char(' ')))
            numeros << QString::number(n.toDouble());
        return numeros.join(QLatin1Char(' '));
    };
    // Cash 20 + 100 - 30; debit card 200; credit card 90 given back; store credit 40 among the others.
    EXPECT_EQ(figuras(31), "90 0 200 -90 0 40 40 110 240");
    // Both shifts keep the 100 and the 340 they were inserted with, although their movements would
    // give other figures.
    for (int caixa : {32, 33})
        EXPECT_EQ(figuras(caixa), "100 0 0 0 0 0 0 0 340") << caixa;
    antigo->disconnect();
}

TEST_F(AtualizacoesTest, VisaoDosRecebiveisDeCartao)
{
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_CIDADE, END_UF, BLOQUEADO) VALUES (1, 'ANA', 'Curitiba', 'PR', 'SIM')");
    // This client has no city. The last check of the test uses it to see the address line with the
    // state alone.
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (2, 'BIA', 'SC')");
    executar("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, ATIVO) VALUES (4, 'CAIO', 'NAO')");
    executar("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (3, 'CREDITO 2X', 'FPCARTAOCREDITO')");
    // The fixture's own brand register in place of the brands a new database has.
    executar("DELETE FROM CAD_BANDEIRACARTAO");
    // Two brands get the same fiscal code on purpose. A plain join on that code would list each
    // instalment twice.
    executar("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'VISA', 2)");
    executar("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (2, 'VISA ELECTRON', 2)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME) VALUES (1, '1.01', 'VENDAS')");

    struct Parcela
    {
        int codigo;
        int vencimento;     // days from today
        const char* quitado;
        double pago;
        int pagamento;      // days from today; 999 = not paid
        const char* status;
        int atraso, antecipado, prazo;
        const char* situacao;
        double pendente, percentual;
    };
    // The sale date is 20 days ago for all of them. Row 7 was due 5 days ago and paid 8 days ago,
    // so it is 3 days early, with a term of 20 - 8 = 12. Row 8 was due 10 days ago and paid 4 days
    // ago, so it is 6 days late, with a term of 16. Without a payment the delay runs to today and
    // the term is 0.
    const Parcela parcelas[] = {
        {1, -10, "NAO", 0, 999, "VENCIDO", 10, 0, 0, "VENCIDO ATÉ 30 DIAS", 100, 0},
        {2, 0, "NAO", 0, 999, "VENCE HOJE", 0, 0, 0, "AGUARDANDO VENCIMENTO", 100, 0},
        {3, 5, "NAO", 0, 999, "VENCE EM BREVE", 0, 0, 0, "AGUARDANDO VENCIMENTO", 100, 0},
        {4, 30, "NAO", 0, 999, "A PAGAR", 0, 0, 0, "AGUARDANDO VENCIMENTO", 100, 0},
        {5, -45, "NAO", 0, 999, "VENCIDO", 45, 0, 0, "VENCIDO ATÉ 60 DIAS", 100, 0},
        {6, -90, "", 0, 999, "VENCIDO", 90, 0, 0, "VENCIDO ACIMA 60 DIAS", 100, 0},
        {7, -5, "SIM", 97, -8, "PAGO", 0, 3, 12, "QUITADO INTEGRALMENTE", 0, 97},
        {8, -10, "SIM", 96, -4, "PAGO", 6, 0, 16, "QUITADO INTEGRALMENTE", 0, 96},
        {9, 10, "NAO", 40, 999, "A PAGAR", 0, 0, 0, "PAGAMENTO PARCIAL", 60, 40},
    };
    // The rows share a value of 100, a discount of 1, a card fee of 3 and other costs of 0.5,
    // which gives the fixed figures checked in the loop below.
    for (const Parcela& p : parcelas)
        executar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, CLIENTE, VENDEDOR, FORMA_PAGTO, CARTAO_BANDEIRA, PLANO_CONTAS, "
                 "DATA, VENCIMENTO, DATA_PAGTO, QUITADO, VALOR, VALOR_PAGO, DESCONTOVALOR, DESPESAS_CARTAO_VALOR, "
                 "DESPESAS_TOTAL) VALUES (:C, 1, 1, 4, 3, 2, '1.01', :D, :V, :P, :Q, 100, :PAGO, 1, 3, 0.5)",
                 {{"C", p.codigo}, {"D", QDate::currentDate().addDays(-20)},
                  {"V", QDate::currentDate().addDays(p.vencimento)},
                  {"P", p.pagamento == 999 ? QVariant() : QVariant(QDate::currentDate().addDays(p.pagamento))},
                  {"Q", p.quitado}, {"PAGO", p.pago}});

    for (const Parcela& p : parcelas) {
        SCOPED_TRACE(p.codigo);
        // SELECT * is safe to read by name here, since linha returns a map keyed by column.
        const QMap<QString, QString> r = linha("SELECT * FROM VIEW_FIN_CARTAO WHERE CODIGO = :C", {{"C", p.codigo}});
        EXPECT_EQ(r.value("STATUS_PAGAMENTO"), QString::fromUtf8(p.status));
        EXPECT_EQ(r.value("SITUACAO_DETALHADA"), QString::fromUtf8(p.situacao));
        EXPECT_EQ(r.value("DIAS_ATRASO").toInt(), p.atraso);
        EXPECT_EQ(r.value("DIAS_PAGAMENTO_ANTECIPADO").toInt(), p.antecipado);
        EXPECT_EQ(r.value("PRAZO_PAGAMENTO_DIAS").toInt(), p.prazo);
        EXPECT_DOUBLE_EQ(r.value("VALOR_PENDENTE").toDouble(), p.pendente);
        EXPECT_DOUBLE_EQ(r.value("PERCENTUAL_PAGO").toDouble(), p.percentual);
        // The difference is taken from the amount paid even when the instalment is settled, unlike
        // the pending value: row 7 has a difference of 3 and nothing pending.
        EXPECT_DOUBLE_EQ(r.value("VALOR_DIFERENCA").toDouble(), 100 - p.pago);
        // Net of the discount and the acquirer's fee; the fee and the other costs together.
        EXPECT_DOUBLE_EQ(r.value("VALOR_LIQUIDO").toDouble(), 96);
        // The discount is not an expense: 3 + 0.5 = 3.5.
        EXPECT_DOUBLE_EQ(r.value("VALOR_TOTAL_DESPESAS").toDouble(), 3.5);
        // Row 6 was inserted with an empty flag, which the view reads as NAO. That is also why it
        // is treated as overdue.
        EXPECT_EQ(r.value("QUITADO"), QString(p.quitado).isEmpty() ? "NAO" : p.quitado);
    }

    const QMap<QString, QString> nomes = linha("SELECT * FROM VIEW_FIN_CARTAO WHERE CODIGO = 1");
    EXPECT_EQ(nomes.value("NOME_CLIENTE"), "ANA");
    EXPECT_EQ(nomes.value("CIDADE_UF_CLIENTE"), "Curitiba / PR");
    EXPECT_EQ(nomes.value("CLIENTE_BLOQUEADO"), "SIM");
    EXPECT_EQ(nomes.value("NOME_VENDEDOR"), "CAIO");
    EXPECT_EQ(nomes.value("VENDEDOR_ATIVO"), "NAO");
    EXPECT_EQ(nomes.value("FORMA_PAGAMENTO_NOME"), "CREDITO 2X");
    EXPECT_EQ(nomes.value("CARTAO_TIPO"), "FPCARTAOCREDITO");
    // Of the two brands with the same fiscal code, the view shows the one with the lower ID.
    EXPECT_EQ(nomes.value("BANDEIRA_NOME"), "VISA");
    EXPECT_EQ(nomes.value("PLANO_CONTA_NOME"), "VENDAS");
    const QDate vencimento = QDate::currentDate().addDays(-10);
    EXPECT_EQ(nomes.value("ANO_VENCIMENTO").toInt(), vencimento.year());
    EXPECT_EQ(nomes.value("MES_VENCIMENTO").toInt(), vencimento.month());
    // Integer division gives the quarter: month 3 gives 5 / 3 = 1 and month 4 gives 6 / 3 = 2.
    EXPECT_EQ(nomes.value("TRIMESTRE_VENCIMENTO").toInt(), (vencimento.month() + 2) / 3);
    // Two brands share the fiscal code: the instalment is still listed once.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VIEW_FIN_CARTAO"), static_cast<int>(std::size(parcelas)));

    // A row whose references are all missing.
    executar("INSERT INTO FIN_CARTAO (CODIGO, CLIENTE, VENDEDOR, FORMA_PAGTO, CARTAO_BANDEIRA, QUITADO, VALOR) "
             "VALUES (20, 99, 99, 99, 99, NULL, 0)");
    // The instalment must still appear although client, seller, payment form and brand do not
    // exist. An inner join in the view would lose the row, and the money with it.
    const QMap<QString, QString> vazia = linha("SELECT * FROM VIEW_FIN_CARTAO WHERE CODIGO = 20");
    EXPECT_EQ(vazia.value("EMPRESA"), "1");
    EXPECT_EQ(vazia.value("NOME_CLIENTE"), QStringLiteral("CLIENTE NÃO ENCONTRADO"));
    EXPECT_EQ(vazia.value("CIDADE_UF_CLIENTE"), QStringLiteral("NÃO INFORMADO"));
    EXPECT_EQ(vazia.value("CLIENTE_BLOQUEADO"), "NAO");
    EXPECT_EQ(vazia.value("NOME_VENDEDOR"), QStringLiteral("VENDEDOR NÃO ENCONTRADO"));
    EXPECT_EQ(vazia.value("FORMA_PAGAMENTO_NOME"), QStringLiteral("FORMA NÃO ENCONTRADA"));
    EXPECT_EQ(vazia.value("CARTAO_TIPO"), QStringLiteral("NÃO INFORMADO"));
    EXPECT_EQ(vazia.value("BANDEIRA_NOME"), QStringLiteral("BANDEIRA NÃO ENCONTRADA"));
    EXPECT_EQ(vazia.value("PLANO_CONTA_NOME"), QStringLiteral("PLANO NÃO ENCONTRADO"));
    EXPECT_EQ(vazia.value("STATUS_PAGAMENTO"), "A PAGAR");
    // The value is 0 as well, so the percentage has to be protected from a division by zero.
    EXPECT_EQ(vazia.value("PERCENTUAL_PAGO").toDouble(), 0);
    // Without a due date the year is 0, while the date column itself stays null.
    EXPECT_EQ(vazia.value("ANO_VENCIMENTO"), "0");
    EXPECT_EQ(vazia.value("VENCIMENTO"), "<null>");
    executar("UPDATE FIN_CARTAO SET CLIENTE = 2 WHERE CODIGO = 20");
    // With the city missing, the separator is left out too, so the text is "SC" and not " / SC".
    EXPECT_EQ(valor("SELECT CIDADE_UF_CLIENTE FROM VIEW_FIN_CARTAO WHERE CODIGO = 20"), "SC");
}

TEST_F(AtualizacoesTest, VisaoDosPedidosDeVenda)
{
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ, END_ENDERECO, END_NUMERO, END_BAIRRO, "
             "END_CIDADE, END_UF, END_CEP) VALUES (1, 'ANA', 'FISICA', '123.456.789-09', 'RUA A', '10', 'CENTRO', "
             "'Curitiba', 'PR', '80000-000')");
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_ENDERECO, END_CIDADE) "
             "VALUES (2, 'MERCADO', '12.345.678/0001-95', 'AV B', 'Joinville')");
    executar("INSERT INTO CAD_COLABORADOR (CODIGO, NOME) VALUES (4, 'CAIO')");
    // Order 1 has no seller, order 2 has one, and order 3 further down names a client that does
    // not exist. The dates of the orders are fixed, while the delivery dates are relative to today
    // because the view counts days from the current date.
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, VENDEDOR, FORMAPAGTO, TIPO, STATUS, APROVADO, DATA, "
             "DATA_ENTREGA, VLR_TOTAL, VLR_DESCONTO, VLR_PRODUTOS) VALUES (1, 1, 1, NULL, 1, 'VENDA', 'ABERTO', 'NAO', "
             ":D, :E, 180, 20, 160)",
             {{"D", QDate(2025, 8, 15)}, {"E", QDate::currentDate().addDays(2)}});
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, VENDEDOR, FORMAPAGTO, STATUS, APROVADO, DATA, "
             "DATA_ENTREGA, VLR_TOTAL, IMPRESSO) VALUES (2, 1, 2, 4, 1, 'FATURADO', 'SIM', :D, :E, 1500.5, 'SIM')",
             {{"D", QDate(2025, 11, 3)}, {"E", QDate::currentDate().addDays(-3)}});
    executar("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, FORMAPAGTO, STATUS, APROVADO, DATA, IMPRESSO) "
             "VALUES (3, NULL, 999, 1, 'ABERTO', 'SIM', NULL, NULL)");

    const QMap<QString, QString> p1 = linha("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = 1");
    EXPECT_EQ(p1.value("TITULO"), "PEDIDO: 1 | CLIENTE: ANA | CNPJ: 123.456.789-09");
    EXPECT_EQ(p1.value("CLIENTE_TIPO"), QStringLiteral("PESSOA FÍSICA"));
    EXPECT_EQ(p1.value("CLIENTE_ENDERECO_COMPLETO"), "RUA A, 10 - CENTRO - Curitiba/PR - CEP: 80000-000");
    EXPECT_EQ(p1.value("STATUS_PEDIDO"), QStringLiteral("AGUARDANDO APROVAÇÃO"));
    EXPECT_EQ(p1.value("SITUACAO_DETALHADA"), QStringLiteral("AGUARDANDO APROVAÇÃO"));
    EXPECT_EQ(p1.value("PRIORIDADE_ENTREGA"), QStringLiteral("MÉDIA"));
    EXPECT_EQ(p1.value("DIAS_PARA_ENTREGA"), "2");
    EXPECT_EQ(p1.value("DIAS_ATRASO_ENTREGA"), "0");
    EXPECT_DOUBLE_EQ(p1.value("VALOR_LIQUIDO").toDouble(), 180);
    // The discount is measured on the total before it was taken: 20 / (180 + 20) = 10%.
    EXPECT_DOUBLE_EQ(p1.value("PERCENTUAL_DESCONTO").toDouble(), 10);
    // The figures fit 180 + 20 - 160 = 40, and on the products' 160 that is the 25% of the next
    // line.
    EXPECT_DOUBLE_EQ(p1.value("MARGEM_BRUTA").toDouble(), 40);
    EXPECT_DOUBLE_EQ(p1.value("PERCENTUAL_MARGEM").toDouble(), 25);
    EXPECT_EQ(p1.value("ANO_PEDIDO") + "/" + p1.value("MES_PEDIDO") + "/" + p1.value("TRIMESTRE_PEDIDO"), "2025/8/3");
    // The name column stays empty for a missing seller. The wording NÃO INFORMADO belongs to the
    // composed text below.
    EXPECT_EQ(p1.value("VENDEDOR_NOME"), "");
    EXPECT_EQ(p1.value("VENDEDOR_ATIVO"), "SIM");
    EXPECT_EQ(p1.value("IMPRESSO"), "NAO");
    // The amount is written with a decimal point and two places, and the status is a shorter
    // wording than STATUS_PEDIDO uses.
    EXPECT_EQ(p1.value("PEDIDO_COMPLETO"),
              QStringLiteral("PEDIDO: 1 | CLIENTE: ANA | VENDEDOR: NÃO INFORMADO | VALOR: R$ 180.00 | STATUS: PENDENTE"));

    const QMap<QString, QString> p2 = linha("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = 2");
    EXPECT_EQ(p2.value("CLIENTE_TIPO"), QStringLiteral("PESSOA JURÍDICA"));
    // Client 2 has no number, district, state or postal code. The separators of the missing parts
    // are dropped with them.
    EXPECT_EQ(p2.value("CLIENTE_ENDERECO_COMPLETO"), "AV B - Joinville");
    EXPECT_EQ(p2.value("STATUS_PEDIDO"), "FATURADO");
    EXPECT_EQ(p2.value("SITUACAO_DETALHADA"), "PEDIDO FATURADO - AGUARDANDO ENTREGA");
    // A delivery 3 days late ranks as critical, where order 1, due in 2 days, is of medium
    // priority.
    EXPECT_EQ(p2.value("PRIORIDADE_ENTREGA"), QStringLiteral("CRÍTICA"));
    EXPECT_EQ(p2.value("DIAS_ATRASO_ENTREGA"), "3");
    EXPECT_EQ(p2.value("TRIMESTRE_PEDIDO"), "4");
    EXPECT_EQ(p2.value("IMPRESSO"), "SIM");
    EXPECT_DOUBLE_EQ(p2.value("PERCENTUAL_MARGEM").toDouble(), 0); // no product total
    EXPECT_EQ(p2.value("PEDIDO_COMPLETO"),
              "PEDIDO: 2 | CLIENTE: MERCADO | VENDEDOR: CAIO | VALOR: R$ 1500.50 | STATUS: FATURADO");

    const QMap<QString, QString> p3 = linha("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = 3");
    // The order was inserted with a null company and the view shows it under company 1.
    EXPECT_EQ(p3.value("EMPRESA"), "1");
    EXPECT_EQ(p3.value("TITULO"), QStringLiteral("PEDIDO: 3 | CLIENTE: NÃO INFORMADO | CNPJ: NÃO INFORMADO"));
    EXPECT_EQ(p3.value("CLIENTE_TIPO"), QStringLiteral("NÃO INFORMADO"));
    EXPECT_EQ(p3.value("CLIENTE_NOME"), "");
    EXPECT_EQ(p3.value("CLIENTE_ENDERECO_COMPLETO"), "");
    // The order is approved but not billed, so the status moves on from the AGUARDANDO APROVAÇÃO
    // of order 1.
    EXPECT_EQ(p3.value("STATUS_PEDIDO"), "APROVADO - AGUARDANDO FATURAMENTO");
    EXPECT_EQ(p3.value("SITUACAO_DETALHADA"), QStringLiteral("SEM PREVISÃO DE ENTREGA"));
    EXPECT_EQ(p3.value("PRIORIDADE_ENTREGA"), "SEM PRIORIDADE");
    EXPECT_EQ(p3.value("ANO_PEDIDO"), "0");
    // There is no total to divide by, and the percentage comes out as 0 and not as null or an
    // error.
    EXPECT_DOUBLE_EQ(p3.value("PERCENTUAL_DESCONTO").toDouble(), 0);
    EXPECT_EQ(p3.value("PEDIDO_COMPLETO"),
              QStringLiteral("PEDIDO: 3 | CLIENTE: NÃO INFORMADO | VENDEDOR: NÃO INFORMADO | VALOR: R$ 0.00 | STATUS: APROVADO"));
}

TEST_F(AtualizacoesTest, CodigosDeBarrasSemGtinRepetemOsReaisNao)
{
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA) VALUES (1, '1')");
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA) VALUES (2, '2')");
    // Used for each attempt below, so the outcome depends on the product and the code alone.
    const QString inserir = "INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :C)";
    EXPECT_NO_THROW(executar(inserir, {{"P", 1}, {"C", "SEM GTIN"}}));
    EXPECT_NO_THROW(executar(inserir, {{"P", 2}, {"C", "SEM GTIN"}}));
    EXPECT_NO_THROW(executar(inserir, {{"P", 1}, {"C", "7891234567895"}}));
    try {
        executar(inserir, {{"P", 2}, {"C", "7891234567895"}});
        ADD_FAILURE() << "código de barras repetido aceito";
    } catch (const db::DatabaseError& e) {
        // The type of the error is checked so that another failure, such as a missing product,
        // does not pass for the refusal of a repeated code.
        EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
    }
    // An empty code is refused: a product without a barcode has to say SEM GTIN.
    EXPECT_THROW(executar(inserir, {{"P", 2}, {"C", ""}}), db::DatabaseError);

    // The search by code still finds the rows; deleting a product takes its codes along.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS WHERE COD_BARRAS = 'SEM GTIN'"), 2);
    executar("DELETE FROM CAD_PRODUTOS WHERE CODIGO = 1");
    // Product 1 had two codes and both are gone, while the row of product 2 stays.
    EXPECT_EQ(valor("SELECT LIST(ID_PRODUTO || ':' || COD_BARRAS) FROM CAD_PRODUTOS_CODBARRAS"), "2:SEM GTIN");
}

TEST_F(AtualizacoesTest, TabelaDeClassificacaoTributariaComoPublicada)
{
    const QList<QStringList> csv = lerCsv(QDir(test::referenciaDir()).filePath("data/cclasstrib.csv"));
    // Stops here when the reference file is missing or holds nothing but a header, because lerCsv
    // reports neither as an error.
    ASSERT_GT(csv.size(), 1);
    const QStringList cabecalho = csv.first();
    // Finds a field by the name in the header, so the order of the columns in the file does not
    // matter. An unknown name gives index -1, and value() answers that with an empty string.
    const auto coluna = [&](const QStringList& l, const char* nome) { return l.value(cabecalho.indexOf(nome)); };
    QMap<QString, QString> nomesCst;
    // mid(1) skips the header line. The names of the codes stand in this second file, keyed by the
    // code in its first column.
    for (const QStringList& l : lerCsv(QDir(test::referenciaDir()).filePath("data/cst-ibscbs.csv")).mid(1))
        nomesCst.insert(l.value(0), l.value(1));

    // One row per published classification, ids in classification order.
    QStringList esperado;
    for (const QStringList& l : csv.mid(1)) {
        // The published file leaves some indicators blank where the table stores 0.
        const auto numero = [](const QString& s) { return s.isEmpty() ? QStringLiteral("0") : s; };
        // The order of these fields must match the concatenation in the SELECT below, since the
        // rows are compared as whole lines of text.
        esperado << QStringList{coluna(l, "cst"), nomesCst.value(coluna(l, "cst")), coluna(l, "descricao_cst"),
                                coluna(l, "cclasstrib"), coluna(l, "tipo_aliquota"), coluna(l, "pRedIBS"),
                                coluna(l, "pRedCBS"), numero(coluna(l, "ind_gTribRegular")),
                                numero(coluna(l, "ind_gMonoPadrao")), coluna(l, "indNFe"), coluna(l, "indNFCe"),
                                coluna(l, "lc214_dispositivo"), coluna(l, "link")}
                        .join('|');
    }
    // Both lists are sorted by Qt before they are compared, so the server's collation has no
    // influence on the result.
    esperado.sort();
    db::Transaction t(db());
    t.start();
    db::Query q(db(), t,
                "SELECT CST_CODIGO || '|' || NOME || '|' || DESCRICAO_DETALHADA || '|' || CCLASSTRIB || '|' || "
                "TIPO_ALIQUOTA || '|' || CAST(PRED_IBS AS INTEGER) || '|' || CAST(PRED_CBS AS INTEGER) || '|' || "
                "IND_TRIB_REGULAR || '|' || IND_MONO_PADRAO || '|' || IND_NFE || '|' || IND_NFCE || '|' || "
                "COALESCE(LC_214_25, '') || '|' || LINK, ID, "
                "IIF(ATIVO = 'SIM' AND DATA_INICIO_VIG = DATE '2026-01-01' AND DATA_FIM_VIG IS NULL AND "
                "DATA_CADASTRO = DATE '2026-01-05' AND LC_REDACAO IS NULL, 'OK', 'ERRO') "
                "FROM CAD_CST_IBS_CBS ORDER BY CCLASSTRIB");
    q.open();
    QStringList banco;
    int id = 0;
    for (; !q.eof(); q.next()) {
        banco << q.field(0).asString();
        // The rows come ordered by classification, so the ids have to run 1, 2, 3 and on without a
        // gap.
        EXPECT_EQ(q.field(1).asInt(), ++id);
        // The SQL condenses the values common to all the rows into one OK or ERRO, and the line of
        // the row that differs is printed.
        EXPECT_EQ(q.field(2).asString(), "OK") << q.field(0).asString().toStdString();
    }
    banco.sort();
    // A fixed count beside the comparison: it fails if the file and the table lose the same rows
    // together.
    EXPECT_EQ(banco.size(), 145);
    EXPECT_EQ(banco, esperado);
    t.commit();

    EXPECT_EQ(valor("SELECT LIST(DISTINCT CST_CODIGO, ' ') FROM CAD_CST_IBS_CBS"),
              "000 010 011 200 220 221 222 400 410 510 515 550 620 800 810 811 820 830");
    EXPECT_EQ(valor("SELECT DATA_ATUALIZACAO FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB = '000001'"),
              "19/11/2025 00:00:00");
}

} // namespace

// The IBPT table of an older database (one row per code) takes a row per code and EX-TIPI after the
// update; a row without EX keeps its place.
TEST_F(AtualizacoesTest, TabelaIBPTPassaAUmaLinhaPorCodigoEEx)
{
    db::ConnectionParams p = params();
    // Created without steps, so the table still has the base schema's key on the code alone.
    p.database = QDir(home.path()).filePath(QStringLiteral("DB/IBPT.FDB"));
    std::unique_ptr<db::Database> antigo = app::TCriadorBanco::CriarBanco(p, QList<app::TAtualizacaoInfo>{});
    db::Database& b = *antigo;
    executar(b, "INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL) VALUES ('22030000', '', '1,5')", {});
    // One old row has an empty EX and this one a null. Both forms occur before the update, and the
    // final listing shows that both are kept as they were.
    executar(b, "INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL) VALUES ('22021000', NULL, '2,5')", {});
    // Proves the starting point: before the update a second row for the same code is refused even
    // with a different EX.
    EXPECT_THROW(executar(b, "INSERT INTO CAD_IBPT (ID, EXTIPI) VALUES ('22030000', '01')", {}), db::DatabaseError);

    TAtualizacaoBanco(b, [](const QString&, const QString&) {}).ExecutarAtualizacoes();
    executar(b, "INSERT INTO CAD_IBPT (ID, EXTIPI) VALUES ('22030000', '01')", {});
    // The column is left out, and the listing below shows the new row with an empty EX and not a
    // null one. It therefore stands beside the old null row of the same code.
    executar(b, "INSERT INTO CAD_IBPT (ID) VALUES ('22021000')", {});
    EXPECT_THROW(executar(b, "INSERT INTO CAD_IBPT (ID, EXTIPI) VALUES ('22030000', '01')", {}), db::DatabaseError);
    // Leaving out the EX gives the empty one, which this code already has, so the pair is repeated
    // and refused.
    EXPECT_THROW(executar(b, "INSERT INTO CAD_IBPT (ID) VALUES ('22030000')", {}), db::DatabaseError);
    // In this text '-' marks a null EX and nothing after the bar marks an empty one. The nulls are
    // sorted first to give a fixed order.
    EXPECT_EQ(valor(b, "SELECT LIST(ID || '/' || COALESCE(EXTIPI, '-'), ' ') FROM "
                       "(SELECT ID, EXTIPI FROM CAD_IBPT ORDER BY ID, EXTIPI NULLS FIRST)"),
              "22021000/- 22021000/ 22030000/ 22030000/01");
}

namespace {

// The fragments' index of the products' descriptions: each fragment of three characters of the
// upper-cased description (the last two shorter), once per product, kept by the trigger.
QStringList trechos(db::Database& banco, int produto)
{
    QStringList r;
    for (const db::Row& l : db::readRows(banco, QStringLiteral("SELECT TRECHO FROM CAD_PRODUTOS_TRECHOS WHERE ID_PRODUTO = :P"),
                                         {{QStringLiteral("P"), produto}}))
        r << l.value(QStringLiteral("TRECHO")).toString();
    // The table gives no order, so the result is sorted here and the expected lists go through
    // ordenados to match.
    r.sort();
    return r;
}

// Takes the list by value, so the caller can pass a braced list and its own copy is not reordered.
QStringList ordenados(QStringList lista)
{
    lista.sort();
    return lista;
}

} // namespace

TEST_F(AtualizacoesTest, TrechosDasDescricoesAcompanhamOsProdutos)
{
    criarEmpresa(db());
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (1, 1, '1', 'Cafe Forte')");
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (2, 1, '2', 'AAAA')");
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA) VALUES (3, 1, '3')");
    // CAFE FORTE has ten characters and each one starts a fragment, which gives ten. Spaces count
    // as characters, so a search across two words can be answered as well.
    EXPECT_EQ(trechos(db(), 1), ordenados({"CAF", "AFE", "FE ", "E F", " FO", "FOR", "ORT", "RTE", "TE", "E"}));
    EXPECT_EQ(trechos(db(), 2), ordenados({"AAA", "AA", "A"})) << "each fragment once";
    EXPECT_TRUE(trechos(db(), 3).isEmpty()) << "no description";

    executar("UPDATE CAD_PRODUTOS SET DESCRICAO = 'Chá' WHERE CODIGO = 1");
    // The fragments of the former description must be gone too: the comparison is with the
    // complete list, and a leftover "CAF" would make it fail.
    EXPECT_EQ(trechos(db(), 1), ordenados({"CHÁ", "HÁ", "Á"})) << "upper case with its accents";
    executar("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 5 WHERE CODIGO = 1");
    // An update that leaves the description alone must neither lose nor double the fragments.
    EXPECT_EQ(trechos(db(), 1), ordenados({"CHÁ", "HÁ", "Á"}));
    executar("UPDATE CAD_PRODUTOS SET DESCRICAO = 'XY' WHERE CODIGO = 3");
    // The product had no fragments until now. A description shorter than three characters gives
    // just the shorter pieces.
    EXPECT_EQ(trechos(db(), 3), ordenados({"XY", "Y"}));
    executar("UPDATE CAD_PRODUTOS SET DESCRICAO = NULL WHERE CODIGO = 2");
    EXPECT_TRUE(trechos(db(), 2).isEmpty());

    executar("DELETE FROM CAD_PRODUTOS WHERE CODIGO = 1");
    EXPECT_TRUE(trechos(db(), 1).isEmpty());
    // Two rows remain, the ones of product 3, so nothing is left over from the deleted product or
    // from the one whose description was removed.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_PRODUTOS_TRECHOS"), "2");
}

TEST_F(AtualizacoesTest, ProdutosDeAntesDoIndiceDeTrechosEntramNele)
{
    std::unique_ptr<db::Database> antigo = bancoNaVersao(46);
    db::Database& b = *antigo;
    ASSERT_EQ(valor(b, "SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"), "046");
    // The table does not exist yet at this version, so the two products below are recorded without
    // a trigger to index them.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CAD_PRODUTOS_TRECHOS'"), "0");
    criarEmpresa(b);
    executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (1, 1, '1', 'sal')");
    executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (2, 1, '2', 'OLEO')");

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // The filling step has to follow the same rules as the trigger, upper case included: 'sal' is
    // indexed as SAL.
    EXPECT_EQ(trechos(b, 1), ordenados({"SAL", "AL", "L"}));
    EXPECT_EQ(trechos(b, 2), ordenados({"OLE", "LEO", "EO", "O"}));
    executar(b, "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (3, 1, '3', 'MEL')");
    // After the update the trigger is in place, and a new product is indexed without another
    // start.
    EXPECT_EQ(trechos(b, 3), ordenados({"MEL", "EL", "L"}));

    // A second start changes nothing.
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    // The three products have 3 + 4 + 3 = 10 fragments. A filling that ran again without care
    // would raise the count or fail.
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM CAD_PRODUTOS_TRECHOS"), "10");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    antigo->disconnect();
}

// The sales numbered before the document of record was kept on the sale: those that may have a
// signed document kept somewhere (a number and key code, no key stored) are marked for the one
// search of their document; the others, and the sales numbered after the update, are not.
TEST_F(AtualizacoesTest, VendasDeAntesDoRegistroDoDocumentoSaoMarcadasParaAProcura)
{
    std::unique_ptr<db::Database> antigo = bancoNaVersao(49);
    db::Database& b = *antigo;
    ASSERT_EQ(valor(b, "SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"), "049");
    criarEmpresa(b);
    // The three document fields are QVariant so that a row can leave them null, which the update
    // has to tell apart from an empty text or a zero.
    const struct
    {
        int codigo;
        QVariant numero;
        QVariant cnf;
        QVariant chave;
        const char* marca;
    } vendas[] = {
        {1, 321, 58273914, QVariant(), "*"},                                   // sent, its answer lost
        {2, 322, 11223344, QStringLiteral(""), "*"},                           // refused NF-e, no key
        {3, 323, 55667788, QStringLiteral("35260311222333000181650010000003231556677885"), "<null>"}, // issued
        {4, 324, QVariant(), QVariant(), "<null>"},                            // numbered before the key code
        {5, 0, 99887766, QVariant(), "<null>"},                                // no number
    };
    // The rows are written at version 49, before the column that receives the mark is checked, so
    // the marks below come from the update.
    for (const auto& v : vendas)
        executar(b, "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NUMERO_NOTAFISCAL, NFE_CNF, NFE_CHAVEACESSO) "
                    "VALUES (:C, 1, 'ABERTO', :N, :F, :K)",
                 {{"C", v.codigo}, {"N", v.numero}, {"F", v.cnf}, {"K", v.chave}});

    QStringList mensagens;
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // The mark is '*'. Rows 1 and 2 show that a null key and an empty key count alike, while a
    // stored key, a missing key code or a number of 0 each prevent the mark.
    for (const auto& v : vendas)
        EXPECT_EQ(valor(b, "SELECT NFE_ARQUIVO_REGISTRO FROM VENDAS WHERE CODIGO = :C", {{"C", v.codigo}}),
                  QString::fromLatin1(v.marca))
            << v.codigo;

    // A sale numbered after the update is not marked, not even by a later start.
    executar(b, "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NUMERO_NOTAFISCAL, NFE_CNF) VALUES (6, 1, 'ABERTO', 325, 12121212)");
    TAtualizacaoBanco(b, [&](const QString& t, const QString&) { mensagens << t; }).ExecutarAtualizacoes();
    // Sale 6 has a number, a key code and no key, just like sale 1. It stays unmarked because the
    // marking belongs to the step and not to each start.
    EXPECT_EQ(valor(b, "SELECT NFE_ARQUIVO_REGISTRO FROM VENDAS WHERE CODIGO = 6"), QStringLiteral("<null>"));
    // This column reads null for a sale recorded before the update, so the old rows are given no
    // invented value.
    EXPECT_EQ(valor(b, "SELECT NFE_RECIBO_LOTE FROM VENDAS WHERE CODIGO = 1"), QStringLiteral("<null>"));
    antigo->disconnect();
}
