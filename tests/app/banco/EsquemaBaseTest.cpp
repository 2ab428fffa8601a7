// The base schema of a new database: the columns the registers and sessions use, the defaults
// they rely on, keys, seed data and views; and the creation of a database file.
#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/CriadorBanco.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tolv;

namespace {

// Columns read or written by the application core and the master data (sessions, login, registers,
// settings, stock count) and by what the later subsystems read of the registers. Columns that a
// numbered update step adds are not in the base schema and are left to the steps' own tests.
struct Colunas
{
    // A table or a view, since the check only selects from it.
    const char* tabela;
    // Names separated by spaces. A list that spans several literals needs a space at the end of
    // each piece but the last, or two names would join into one column that does not exist.
    const char* colunas;
};

// A column listed here must be readable in a database that has only the base schema. If a whole
// table is missing, each of its columns is reported.
const Colunas ColunasUsadas[] = {
    {"CONFIG_VERSAO", "CODIGO VERSAO_BANCO VERSAO_SISTEMA DATA_VERSAO_SISTEMA DATA_VERSAO_BANCO OBSERVACOES ATIVO"},
    {"CONFIG_EMPRESAS",
     "EMPRESA RAZAO_SOCIAL NOME_FANTASIA CNPJ ATIVIDADE_CNAE DATA_ABERTURA SITE EMAIL TELEFONE INSC_ESTADUAL "
     "INSC_MUNICIPAL REGIME_TRIB EMP_CARNE_MSG TIPO END_CIDADE END_IDCIDADE END_CEP END_UF END_IDUF END_ENDERECO "
     "END_NUMERO END_COMPLEMENTO END_BAIRRO END_NOMEPAIS END_IDPAIS EMAIL_POP3HOST EMAIL_POP3PORTA EMAIL_SMTPHOST "
     "EMAIL_SMTPPORTA EMAIL_USUARIO EMAIL_SENHA EMAIL_SSLTSL EMAIL_NOME EMAIL_ENVIA_XML EMAIL_NFE_ENVIA "
     "EMAIL_ENVIA_XML_EMAIL NFE_IMG_LOGO NFE_SSL_TIPO NFE_TSL_TIPO NFE_CERTIFICADO_LOCAL NFE_CERTIFICADO_SENHA "
     "NFE_CERTIFICADO_NUMSERIE NFE_AMBIENTE NFE_FORMAEMISSAO NFE_TIPODANFE NFE_TIPOTRANSMISSAO NFE_CFOP_DENTRO_ET "
     "NFE_CFOP_FORA_ET NFE_MODELO NFE_SERIE NFE_SEQUENCIA NFE_LOTE NFE_FRETEPADRAO NFE_VERSAONFE NFE_CONTAB_CNPJ "
     "NFE_ULTNSU MFE_CHAVEACESSO NFCE_SEQUENCIA NFCE_IDCSC NFCE_CSC NFCE_CFOP NFCE_QRCODE NFCE_LOTE NFCE_SERIE "
     "NFCE_CFOP_DENTRO_ET NFCE_CFOP_FORA_ET CONF_ESTOQUENEGATIVO SATNFCE FK_CONTADOR FK_CLIENTEPADRAO FK_VENDPADRAO "
     "FK_ADMINISTRADOR PIX_IDBANCO PIX_CHAVE API_PIX_BANCO API_PIX_AMBIENTE CHAVE_PIX_BB API_PIX_TIPO_CHAVE_PIX "
     "USAAPIPIX_BB BASICTOKEN_BB APPKEY_BB CLIENTID_BB CLIENTSECRET_BB USAAPIPIX_MERCADOPAGO ACCESSTOKEN_MERCADOPAGO "
     "FIN_PAG_COMISSAO PLA_CONTAS_COMISSAO PLA_CONTAS_VENDASPADRAO PLA_CONTAS_FORNECEDOR PLA_CONTAS_VENDACANCELADA "
     "PLA_CONTAS_RECEBJUROS PLA_CONTAS_RECEBEMULTA PLA_CONTAS_PGTOJUROS PLA_CONTAS_PGTOMULTA PLA_CONTAS_DESC_RECEBIDO "
     "PLA_CONTAS_DESC_CONCEDIDO IMG_LOGO"},
    {"CONFIG_TERMINAIS",
     "IP NOME EMPRESA VERSAO TIPO_BROWSER DT_VERSAO DT_ULTIMA_ATUALIZACAO DATA_SISTEMA IMPRIME USAGAVETA FABIMPRESSORA "
     "MODELO PORTA VELOCIDADE NVIAS TIPOIMPRESSORA IMPRIME_FECHAMENTO DESTINO_IMPRESSAO ESC_POS_DIRETO PAGINA_CODIGO "
     "TAMANHO_FONTE MARGEM_DIREITA MARGEM_ESQUERDA MARGEM_INFERIOR MARGEM_SUPERIOR LARGURA_BOBINA IMPRIME_DUAS_LINHAS "
     "ESPACO_ENTRE_LINHAS LINHAS_ENTRE_CUPOM SERIE NUMERACAO_INICIAL CONTINGENCIA LOGADO EH_CAIXA FLAG BALANCA_PORTA "
     "BALANCA_MARCA BALANCA_PARIDADE BALANCA_STOPBITS BALANCA_HANDSHAKING BALANCA_VELOCIDADE BALANCA_DATABITS "
     "VBCUFDEST PFCPUFDEST PICMSUFDEST PICMSINTER PICMSINTERPART VFCPUFDEST VICMSUFDEST VICMSUFREMET CALCULA_ST IVA_ST "
     "ICMS_ST BICMS_ST VLR_ICMS_ST BCICMS NFCE_DANFE MODELOESCPOS PORTAESCPOS ABRIRGAVETA PDVTIPOFISCAL NFCE_CFOP "
     "NFCE_QRCODE SAT_CFOP SATASSINATURA SATCODATIV SATDLL CREDIARIO TIPO_PDV"},
    {"CAD_USUARIO",
     "CODIGO NOME USERNAME SENHA NIVEL FK_EMPRESA ATIVO BLOQUEADO DATA_BLOQUEIO TENTATIVAS_LOGIN DATA_ULTIMO_ACESSO "
     "ONLINE"},
    {"FORMULARIO", "IDFORMULARIO NOME_FORMULARIO TITULO_FORMULARIO CATEGORIA STATUS_FORMULARIO ORDEM_EXIBICAO"},
    {"PERMISSAO_USUARIO",
     "IDPERMISSAO_USUARIO IDUSUARIO IDEMPRESA IDFORMULARIO PERMISSAO_VISUALIZAR PERMISSAO_INCLUIR PERMISSAO_EDITAR "
     "PERMISSAO_EXCLUIR PERMISSAO_IMPRIMIR PERMISSAO_EXPORTAR PERMISSAO_APROVAR PERMISSAO_CANCELAR PERMISSAO_ESPECIAL "
     "STATUS_PERMISSAO DATA_FIM"},
    {"LOG_ACESSOS", "ID_LOG ID_USUARIO IP_MAQUINA NOME_MAQUINA SUCESSO MOTIVO_FALHA DATA_HORA_LOGIN DATA_HORA_LOGOUT"},
    {"LOG_OPERACOES", "ID_LOG ID_USUARIO TABELA OPERACAO ID_REGISTRO VALORES_ANTERIORES VALORES_NOVOS CRITICO DATA_HORA"},
    {"LOG_SISTEMA", "ID_LOG ID_USUARIO MODULO FORMULARIO ACAO DETALHES NIVEL CRITICO DATA_HORA"},
    {"MUNICIPIOS", "COD_MUNIC NOME_MUNIC UF"},
    {"VIEW_MUNICIPIO_ESTADO", "CODIGO_MUNICIPIO NOME_MUNICIPIO UF_SIGLA CODIGO_UF COD_MUNIC NOME_MUNIC UF"},
    {"VIEW_EMPRESA", "EMPRESA EMP_NOME EMP_CIDADE EMP_ENDERECO EMP_BAIRRO EMP_UF EMP_CEP EMP_FONE EMP_SITE"},
    {"CAD_PRODUTOS",
     "CODIGO EMPRESA DATA HORAS DESCRICAO UNIDADE REFERENCIA GRUPO SUBGRUPO CODIGO_BARRA PRC_COMPRAS MG_CUSTO "
     "PRC_CUSTO MG_LUCRO PRC_VENDA LOCAL_ESTOQUE ESTOQUEMINIMO ESTOQUEMAXIMO ESTOQUESALDO ATIVO BALANCA ID_NCM ID_CEST "
     "ID_CST_ORIGEM ID_CST_ICMS ID_CSOSN_ICMS ID_CST_IPI ID_CST_PIS ID_CST_COFINS ALIQ_ICMS ALIQ_ICMS_FCP ALIQ_ICMS1 "
     "REDBC_ICMS ALIQ_IPI ALIQ_PIS ALIQ_COFINS CFOP_DENTRO_ESTADO CFOP_FORA_ESTADO TIPO PERC_FRETE PESO PESO_LIQUIDO "
     "PROMOCAO PROMOCAODESCONTO ETQ QTD_FRACAO DT_ULTIMA_COMPRA DT_ULTIMA_VENDA EXTIPI CODIGO_FABRICANTE FORNECEDOR "
     "INDESCALA ID_ANP CFOP_EXPORTACAO CFOP_FORA_NAO_CONT LOTE DT_VALIDADE"},
    {"CAD_PRODUTOS_CODBARRAS", "ID ID_PRODUTO COD_BARRAS"},
    {"CAD_PRODUTOS_FOTOS", "CODIGO FOTO_PATH"},
    {"CAD_GRUPO",
     "CODIGO DESCRICAO ATIVO MARGEM_LUCRO_PADRAO COMISSAO_PADRAO ICMS_PADRAO IPI_PADRAO UNIDADE_PADRAO ORDEM_EXIBICAO "
     "DATA_CADASTRO"},
    {"CAD_SUBGRUPO",
     "CODIGO DESCRICAO ATIVO ORDEM_EXIBICAO MARGEM_LUCRO_PADRAO COMISSAO_PADRAO UNIDADE_PADRAO TOTAL_PRODUTOS "
     "DATA_CADASTRO"},
    {"CAD_NCM", "ID CODIGO DESCRICAO CEST ATIVO INDESCALA"},
    {"CAD_CEST", "CODIGO CESTDES"},
    {"CAD_CFOP", "CODIGO DESCRICAO DETALHE OPERACAO"},
    {"CAD_CST_ORIGEM", "ID NOME"},
    {"CAD_CST_ICMS", "ID NOME"},
    {"CAD_CSOSN_ICMS", "ID NOME"},
    {"CAD_CST_IPI", "ID NOME"},
    {"CAD_CST_PIS", "ID NOME ALIQUOTA_TIPO"},
    {"CAD_CST_COFINS", "ID NOME ALIQUOTA_TIPO"},
    {"CAD_CLIENTES",
     "CODIGO NOME TIPO ATIVO CPF_CNPJ RG_IE RG_SSP INSC_ESTADUAL NOME_FANTASIA CONTRIBUINTE_ICMS END_CEP END_ENDERECO "
     "END_NUMERO END_COMPLEMENTO END_BAIRRO END_REFERENCIA END_IDCIDADE END_CIDADE END_IDUF END_UF FONE CELULAR EMAIL "
     "CONTATO PROTESTO_DATA CREDITO_LIMITE CREDITO_UTILIZADO CREDITO_DISPONIVEL PROTESTO BLOQUEADO DATACADASTRO CFOP "
     "DDD_FONE ULTIMAVENDA_DATA ULTIMAVENDA_ORIGEM"},
    {"CAD_FORNECEDOR",
     "CODIGO NOME TIPO ATIVO CPF_CNPJ RG_IE NOME_FANTASIA END_CEP END_ENDERECO END_NUMERO END_COMPLEMENTO END_BAIRRO "
     "END_REFERENCIA END_IDCIDADE END_CIDADE END_IDUF END_UF FONE CELULAR EMAIL CONTATO OBS DATA_CADASTRO "
     "IDTRANSPORTADORA"},
    {"CAD_TRANSPORTADORA",
     "CODIGO NOME TIPO ATIVO CPF_CNPJ RG_IE NOME_FANTASIA END_CEP END_ENDERECO END_NUMERO END_COMPLEMENTO END_BAIRRO "
     "END_REFERENCIA END_IDCIDADE END_CIDADE END_IDUF END_UF FONE CELULAR EMAIL CONTATO OBS DATA_CADASTRO "
     "TRANSPORTADORA_PLACA TIPO_VEICULO AVALIACAO_MEDIA ACEITA_ENTREGA"},
    {"CAD_COLABORADOR",
     "CODIGO NOME TIPO ATIVO CPF_CNPJ RG_IE NOME_FANTASIA END_CEP END_ENDERECO END_NUMERO END_COMPLEMENTO END_BAIRRO "
     "END_REFERENCIA END_IDCIDADE END_CIDADE END_IDUF END_UF FONE CELULAR EMAIL CONTATO OBS DATA_CADASTRO "
     "CLASSIFICACAO SALARIO COMISSAO"},
    {"CONTADOR", "CODIGO NOME CNPJ ATIVO"},
    {"ADMINISTRADOR", "CODIGO NOME ATIVO"},
    {"CAD_BANCOS", "CODIGO NOME ATIVO DATA"},
    {"PLANO_CONTAS_DETALHES", "CODIGO ID_PAI CODIGO_PLANO NOME TIPO ATIVO ID_DRE DRE"},
    {"ESTRUTURA_DRE", "CODIGO DESCRICAO OPERACAO"},
    {"CAD_FORMAPAGTO",
     "CODIGO NOME ACRESCIMO DESCONTO VENCIMENTO_DIA PARCELAMINIMA TIPO_PAGAMENTO ARREDONDAR ARRED_SN ATIVO "
     "DATA_CADASTRO"},
    {"CAD_FORMAPAGTODIAS", "CODIGO DIAS DIA_FIXO"},
    {"CAD_BANDEIRACARTAO", "ID BANDEIRA IDFISCAL"},
    {"CONTA_CORRENTE",
     "CODIGO EMPRESA BANCO AGENCIA AGENCIA_DIG CTA_CORRENTE CTA_CORRENTE_DIG NOME_CORRENTISTA NOME_AGENCIA CONTATO FONE "
     "SALDOINICIAL SALDO ATIVO DATA DATA_CRIACAO DATA_ATUALIZACAO"},
    {"CONTA_CORRENTE_BOLETO",
     "CODIGO EMPRESA BANCO BANCONOME AGENCIA AGENCIADIGITO CEDENTECODIGO DIGITO NOME_CEDENTE CNPJ_CEDENTE TIPOINSCRICAO "
     "CARTEIRA CONVENIO PROXIMONOSSONUMERO EXPORTAR INSTRUCOES ATIVO DATA_CRIACAO DATA_ATUALIZACAO"},
    {"VIEW_CONTA_CORRENTE_DADOS",
     "CODIGO EMPRESA CODIGO_BANCO NOME_BANCO AGENCIA CTA_CORRENTE CTA_CORRENTE_DIG NOME_CORRENTISTA DADOS_CONTA"},
    {"TPRECO", "CODIGO NOME MOEDA DATA GRUPO SUBGRUPO AJUSTE_TIPO AJUSTE_VALOR ATIVO DATAREVISAO"},
    {"TPRECO_REFERENCIAS", "CODIGO REFERENCIA DESCRICAO PRC_VENDA DTPRECOALTERADO"},
    {"TPRECO_DESCONTOS", "CODIGO QTDE1_PARAM QTDE2_PARAM DESCONTO"},
    {"ESTOQUE_AUDITORIA",
     "ID EMPRESA PRODUTO_CODIGO OPERACAO SALDO_ANTERIOR SALDO_NOVO USUARIO_ID DATA_OPERACAO HORA_OPERACAO "
     "TIMESTAMP_OPERACAO IP_USUARIO APLICACAO DETALHES_ALTERACAO NOME_COMPUTADOR USUARIO_SO"},
    {"BALANCO_ESTOQUE", "CODIGO FK_EMPRESA FK_USUARIO STATUS TIPO DATA HORA DATA_FECHA HORA_FECHA"},
    {"BALANCO_ESTOQUE_ITENS", "FK_BALANCO FK_PRODUTO FK_USUARIO QTD_ATUAL QTD_NOVO VLR_CUSTO VLR_VENDA FK_GRUPO"},
    {"VIEW_BALANCO_ESTOQUE", "FK_BALANCO REFERENCIA PRODUTO_DESCRICAO QTD_ATUAL QTD_NOVO QTD_DIFERENCA"},
    {"VIEW_CLIENTES", "CODIGO NOME CPF_CNPJ ATIVO"},
};

// Every test works inside the fixture's single transaction, which the helpers share. None of them
// commits, and rows inserted earlier in a test are visible to its later queries because they run
// in that same transaction.
class EsquemaBaseTest : public test::AppDatabaseTest
{
protected:
    // The helpers pass tr() to their queries without starting it, so it has to be active before
    // the test body runs.
    void SetUp() override { tr().start(); }

    // Hands back a query that has not run yet: the caller sets the parameters, then calls open for
    // a SELECT or execute for the rest.
    db::Query consulta(const QString& sql) { return db::Query(db(), tr(), sql); }

    // First column of the first row, or a null QVariant when there is no row. Since toInt turns
    // that null into 0, an expected 0 is only conclusive for queries that always give a row, such
    // as COUNT(*).
    QVariant valor(const QString& sql)
    {
        db::Query q(db(), tr(), sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }

    // A statement the database refuses leaves here as a DatabaseError, which the EXPECT_THROW
    // checks rely on. Firebird undoes only the failed statement, so the test goes on in the same
    // transaction.
    void executar(const QString& sql) { db::Query(db(), tr(), sql).execute(); }
};

TEST_F(EsquemaBaseTest, TodaColunaUsadaPodeSerLida)
{
    // Missing columns are collected instead of stopping at the first, so one run shows the full
    // list.
    QStringList faltando;
    int conferidas = 0;
    for (const Colunas& item : ColunasUsadas) {
        const QString tabela = QString::fromLatin1(item.tabela);
        // Skipping empty parts keeps a doubled space in a list from becoming a query for a column
        // with no name.
        for (const QString& coluna : QString::fromLatin1(item.colunas).split(u' ', Qt::SkipEmptyParts)) {
            // Counted before the attempt, so missing columns are included in the total.
            ++conferidas;
            try {
                // One column to a query, so that an error points to exactly one name. The
                // condition that is never true keeps the statement from depending on data.
                db::Query q(db(), tr(), QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(coluna, tabela));
                // Preparing is enough: the server resolves table and column names at that point,
                // and the query never has to be opened.
                q.prepare();
            } catch (const db::DatabaseError&) {
                faltando << tabela + u'.' + coluna;
            }
        }
    }
    // Guards the check itself: with an emptied or badly split list the loop would find nothing
    // missing and the test would pass without having tested anything.
    EXPECT_GT(conferidas, 500);
    EXPECT_TRUE(faltando.isEmpty()) << faltando.join(u", ").toStdString();
}

// Inserts a terminal with only the columns named in the statement and checks that the others are
// filled by the database, while the values given are kept.
TEST_F(EsquemaBaseTest, TerminalCriadoComAsColunasDoRegistroAutomaticoRecebeOsPadroes)
{
    // The terminal below refers to company 1, the code the database gives to the first company
    // inserted without one.
    executar("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL) VALUES ('LOJA')");
    // Parameters are bound by name. All are named after their column except DT_ATUALIZACAO, which
    // feeds DT_ULTIMA_ATUALIZACAO. A column to be tested for its default must stay out of this
    // list.
    db::Query insert = consulta(
        "INSERT INTO CONFIG_TERMINAIS (NOME, IP, EMPRESA, IMPRIME, USAGAVETA, TIPOIMPRESSORA, SERIE, NVIAS, VERSAO, "
        "NUMERACAO_INICIAL, MODELO, PORTA, VELOCIDADE, EH_CAIXA, DT_ULTIMA_ATUALIZACAO, DATA_SISTEMA) VALUES (:NOME, "
        ":IP, :EMPRESA, :IMPRIME, :USAGAVETA, :TIPOIMPRESSORA, :SERIE, :NVIAS, :VERSAO, :NUMERACAO_INICIAL, :MODELO, "
        ":PORTA, :VELOCIDADE, :EH_CAIXA, :DT_ATUALIZACAO, :DATA_SISTEMA)");
    insert.setString("NOME", "CAIXA01");
    insert.setString("IP", "192.168.0.10");
    insert.setInt("EMPRESA", 1);
    insert.setString("IMPRIME", "NAO");
    insert.setString("USAGAVETA", "NAO");
    insert.setString("TIPOIMPRESSORA", "1");
    insert.setString("SERIE", "1");
    insert.setInt("NVIAS", 1);
    insert.setString("VERSAO", "001");
    insert.setInt("NUMERACAO_INICIAL", 1);
    insert.setString("MODELO", "BEMATECH");
    insert.setString("PORTA", "COM2");
    insert.setString("VELOCIDADE", "115200");
    insert.setString("EH_CAIXA", "SIM");
    insert.setDateTime("DT_ATUALIZACAO", QDateTime::currentDateTime());
    insert.setDate("DATA_SISTEMA", QDate::currentDate());
    insert.execute();

    db::Query t = consulta("SELECT * FROM CONFIG_TERMINAIS WHERE NOME = 'CAIXA01' AND EMPRESA = 1");
    t.open();
    // Stops here if the row is not found, since the checks below read its fields.
    ASSERT_FALSE(t.eof());
    // Mostly defaults of columns the INSERT leaves out. VELOCIDADE, PORTA and EH_CAIXA were given
    // above and are here to show that nothing in the database replaces a value that was supplied.
    const struct
    {
        const char* coluna;
        const char* valor;
    } esperado[] = {
        {"NFCE_CFOP", "5102"},      {"SAT_CFOP", "5102"},          {"NFCE_QRCODE", "1"},
        {"PDVTIPOFISCAL", "FISCAL"}, {"NFCE_DANFE", "ESCPOS"},     {"TIPO_PDV", "NORMAL"},
        {"PAGINA_CODIGO", "CP850"},  {"TAMANHO_FONTE", "12"},       {"LARGURA_BOBINA", "80"},
        {"DESTINO_IMPRESSAO", "IMPRESSORA"}, {"BALANCA_PARIDADE", "NONE"}, {"BALANCA_HANDSHAKING", "NONE"},
        {"BALANCA_PORTA", "NAO"},    {"ABRIRGAVETA", "NAO"},        {"LOGADO", "NAO"},
        {"CONTINGENCIA", "NAO"},     {"CALCULA_ST", "NAO"},         {"VELOCIDADE", "115200"},
        {"PORTA", "COM2"},           {"EH_CAIXA", "SIM"},
    };
    // Everything is compared as text, whatever the column's type, so a size is expected as "12".
    // The column name is added to the message because all rows share this one line.
    for (const auto& e : esperado)
        EXPECT_EQ(t.field(e.coluna).asString().toStdString(), e.valor) << e.coluna;
    // Compared as a number, apart from the table above, so that the decimals the column would show
    // as text do not matter.
    EXPECT_EQ(t.field("IVA_ST").asDouble(), 0.0);
}

// Only the name is given, so every other value checked comes from the schema. The second half
// draws a number from the company's counter.
TEST_F(EsquemaBaseTest, EmpresaNovaRecebeOsPadroesDoRegistroEAsSequencias)
{
    executar("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL) VALUES ('MATRIZ')");
    // Needs no WHERE: a new database has no company, so the one just inserted is the only row.
    db::Query e = consulta("SELECT * FROM CONFIG_EMPRESAS");
    e.open();
    EXPECT_EQ(e.field("EMPRESA").asInt(), 1); // the first company is the head office, code 1
    EXPECT_EQ(e.field("END_IDPAIS").asInt(), 1058);
    EXPECT_EQ(e.field("END_NOMEPAIS").asString(), "BRASIL");
    EXPECT_EQ(e.field("REGIME_TRIB").asInt(), 1);
    EXPECT_EQ(e.field("NFE_VERSAONFE").asInt(), 400);
    EXPECT_EQ(e.field("NFE_TSL_TIPO").asString(), "LT_TLSv1_2");
    EXPECT_EQ(e.field("NFCE_SERIE").asString(), "1");
    EXPECT_EQ(e.field("CONF_ESTOQUENEGATIVO").asString(), "NAO");
    EXPECT_EQ(e.field("EMAIL_SSLTSL").asString(), "NAO");
    EXPECT_EQ(e.field("USAAPIPIX_BB").asString(), "NAO");
    // The logo has no default; it stays null until one is stored.
    EXPECT_TRUE(e.field("IMG_LOGO").isNull());
    e.close();

    // The NFC-e number is drawn by one increment of the company's counter.
    db::Query numero = consulta(
        "UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = NFCE_SEQUENCIA + 1 WHERE EMPRESA = :EMPRESA RETURNING NFCE_SEQUENCIA");
    numero.setInt("EMPRESA", 1);
    // An UPDATE with RETURNING is run by execute, and the returned value is then read from the
    // query like a field, without open.
    numero.execute();
    // Shows that the counter starts at 0: 0 + 1 gives 1. Were it null at the start, the increment
    // would leave it null, because null + 1 is null in SQL.
    EXPECT_EQ(numero.field(0).asInt(), 1);
}

// A key typed in must push the generator forward. Otherwise generated keys would begin at 1 and
// run into the existing 10 later on.
TEST_F(EsquemaBaseTest, ChavesGeradasAcompanhamChavesInformadas)
{
    executar("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (10, 'INFORMADO')");
    db::Query insert = consulta("INSERT INTO CAD_GRUPO (DESCRICAO) VALUES ('GERADO') RETURNING CODIGO");
    insert.execute();
    // The explicit key was 10, so the next generated one is 11.
    EXPECT_EQ(insert.field(0).asInt(), 11);
    db::Query g = consulta("SELECT ATIVO, UNIDADE_PADRAO, ORDEM_EXIBICAO, DATA_CADASTRO FROM CAD_GRUPO WHERE CODIGO = 11");
    g.open();
    // From here on the defaults of the generated row, for which only DESCRICAO was given.
    EXPECT_EQ(g.field(0).asString(), "SIM");
    EXPECT_EQ(g.field(1).asString(), "UN");
    EXPECT_EQ(g.field(2).asInt(), 999);
    EXPECT_EQ(g.field(3).asDate(), QDate::currentDate());
}

// Covers both outcomes of a foreign key, refusing the delete of a row in use and deleting
// dependents along with it, and the unique keys of barcodes and references.
TEST_F(EsquemaBaseTest, ChavesEstrangeirasProtegemEApagamDependentes)
{
    // Parents go in before the rows that refer to them: company and group, then the product, then
    // its photo and barcode.
    executar("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL) VALUES ('MATRIZ')");
    executar("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (1, 'BEBIDAS')");
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, GRUPO) VALUES (1, 1, 'AGUA', 'REF1', 1)");
    executar("INSERT INTO CAD_PRODUTOS_FOTOS (CODIGO, FOTO_PATH) VALUES (1, '/fotos/agua.jpg')");
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '7891234567895')");

    // A group in use by a product cannot be deleted.
    try {
        executar("DELETE FROM CAD_GRUPO WHERE CODIGO = 1");
        // Reached only if the delete went through. It returns from the test, as the checks below
        // need the group and product relation intact.
        FAIL() << "o grupo em uso foi apagado";
    } catch (const db::DatabaseError& e) {
        // Checks the kind of error too, because a DatabaseError for another reason, such as a
        // misspelled name, would prove nothing about the key.
        EXPECT_TRUE(e.isForeignKeyViolation()) << e.message().toStdString();
    }
    // The same barcode on a second product is refused; an empty one too.
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (2, 1, 'SUCO', 'REF2')");
    // Product 2 was inserted just before, so the refusal cannot come from a missing product; what
    // is left to object to is the repeated barcode.
    EXPECT_THROW(executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (2, '7891234567895')"),
                 db::DatabaseError);
    // Product 2 has no barcode yet, so this is refused for the empty text and not as a duplicate.
    EXPECT_THROW(executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (2, '')"),
                 db::DatabaseError);
    // A product reference is unique.
    EXPECT_THROW(executar("INSERT INTO CAD_PRODUTOS (EMPRESA, DESCRICAO, REFERENCIA) VALUES (1, 'OUTRO', 'REF1')"),
                 db::DatabaseError);

    // Deleting the product takes its photo row along.
    executar("DELETE FROM CAD_PRODUTOS_CODBARRAS WHERE ID_PRODUTO = 1");
    // The barcode row was removed by hand just before, so this delete shows the cascade for the
    // photo row alone.
    executar("DELETE FROM CAD_PRODUTOS WHERE CODIGO = 1");
    // One photo was inserted above, so 0 means that the product's delete removed it.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_PRODUTOS_FOTOS").toInt(), 0);
}

// Follows a user from creation to a permission in force and to the log rows, checking at each
// stage what the database fills in by itself.
TEST_F(EsquemaBaseTest, UsuarioPermissoesELogs)
{
    // The user and the permission below both refer to this company by code 1.
    executar("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL) VALUES ('MATRIZ')");
    // Stored in lower case on purpose: the next insert repeats the login in capitals and must be
    // refused.
    executar("INSERT INTO CAD_USUARIO (NOME, USERNAME, FK_EMPRESA) VALUES ('MARIA', 'maria', 1)");
    // Logins are compared without regard to case, so they are unique that way.
    EXPECT_THROW(executar("INSERT INTO CAD_USUARIO (NOME, USERNAME) VALUES ('OUTRA', 'MARIA')"), db::DatabaseError);
    // Needs no WHERE: the second insert was refused, so one user exists.
    db::Query u = consulta("SELECT CODIGO, ATIVO, BLOQUEADO, TENTATIVAS_LOGIN FROM CAD_USUARIO");
    u.open();
    // The first generated user code is 1, which the permission and log rows below use as a
    // literal.
    EXPECT_EQ(u.field(0).asInt(), 1);
    EXPECT_EQ(u.field(1).asString(), "SIM");
    EXPECT_EQ(u.field(2).asString(), "NAO");
    // Starting at 0 rather than null matters to a counter that is increased by adding to it.
    EXPECT_EQ(u.field(3).asInt(), 0);
    u.close();

    // A permission row inserted with the four rights the user screen writes is in force.
    executar("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, "
             "PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) SELECT 1, 1, IDFORMULARIO, 'SIM', 'SIM', 'SIM', "
             "'SIM' FROM FORMULARIO WHERE UPPER(NOME_FORMULARIO) = 'FRMCADCLIENTES'");
    // The insert gave neither STATUS_PERMISSAO nor DATA_FIM, so this filter passes only if the
    // first defaults to 'ATIVA' and the second is null or not yet past. The form must be active as
    // well.
    db::Query p = consulta("SELECT F.NOME_FORMULARIO, P.PERMISSAO_IMPRIMIR FROM PERMISSAO_USUARIO P INNER JOIN "
                           "FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO WHERE P.IDUSUARIO = 1 AND P.IDEMPRESA = 1 "
                           "AND P.STATUS_PERMISSAO = 'ATIVA' AND F.STATUS_FORMULARIO = 'ATIVO' AND (P.DATA_FIM IS NULL "
                           "OR P.DATA_FIM >= CURRENT_DATE)");
    p.open();
    // Also catches a missing form: the INSERT ... SELECT would then have added no row, without
    // raising an error.
    ASSERT_FALSE(p.eof());
    // The name is stored in mixed case, which is why the insert looked it up through UPPER.
    EXPECT_EQ(p.field(0).asString(), "FrmCadClientes");
    // A right that was not granted is 'NAO', not null: the insert wrote only four of them.
    EXPECT_EQ(p.field(1).asString(), "NAO");
    p.close();

    // Log rows get their key, time of insert and 'NAO' for CRITICO from the database.
    executar("INSERT INTO LOG_SISTEMA (ID_USUARIO, MODULO, FORMULARIO, ACAO, DETALHES, NIVEL) VALUES (1, 'M', 'F', "
             "'A', 'D', 'INFO')");
    executar("INSERT INTO LOG_OPERACOES (ID_USUARIO, TABELA, OPERACAO, ID_REGISTRO) VALUES (1, 'VENDAS', 'INSERT', 5)");
    executar("INSERT INTO LOG_ACESSOS (ID_USUARIO, SUCESSO) VALUES (1, 'SIM')");
    // These two tables share the column names read here. LOG_ACESSOS has its time in
    // DATA_HORA_LOGIN and is checked after the loop.
    for (const char* tabela : {"LOG_SISTEMA", "LOG_OPERACOES"}) {
        db::Query l = consulta(QStringLiteral("SELECT ID_LOG, CRITICO, DATA_HORA FROM %1").arg(tabela));
        l.open();
        // Each table has one row, and in both the key starts at 1.
        EXPECT_EQ(l.field(0).asInt(), 1) << tabela;
        EXPECT_EQ(l.field(1).asString(), "NAO") << tabela;
        // Up to two minutes apart, in either direction, still counts as the time of the insert.
        EXPECT_LE(qAbs(l.field(2).asDateTime().secsTo(QDateTime::currentDateTime())), 120) << tabela;
    }
    // As valor gives null for no row too, this proves both that the row exists and that its login
    // time was filled in.
    EXPECT_FALSE(valor("SELECT DATA_HORA_LOGIN FROM LOG_ACESSOS").isNull());
}

// Checks the data a new database comes with: municipalities, fiscal lists and screens, and that it
// has no user and no company.
TEST_F(EsquemaBaseTest, DadosIniciais)
{
    // An exact count, so that a seed file loaded only in part is noticed even if the samples below
    // are present.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MUNICIPIOS").toInt(), 5571);
    db::Query m = consulta("SELECT NOME_MUNICIPIO, UF_SIGLA, CODIGO_UF, NOME_MUNIC, UF FROM VIEW_MUNICIPIO_ESTADO "
                           "WHERE CODIGO_MUNICIPIO = :CODIGO");
    // Chosen for what can go wrong on loading: accents, an apostrophe inside the name, and
    // different states. The state code is the first two digits of the municipality's, as in
    // 3550308 and 35.
    const struct
    {
        int codigo;
        const char* nome;
        const char* uf;
        int codigoUf;
    } municipios[] = {
        {3550308, "São Paulo", "SP", 35},
        {5300108, "Brasília", "DF", 53},
        {1100015, "Alta Floresta D'Oeste", "RO", 11},
        {2605459, "Fernando de Noronha", "PE", 26},
    };
    // One query serves all samples: the parameter is set, the query opened, and closed again
    // before the next round.
    for (const auto& esperado : municipios) {
        m.setInt("CODIGO", esperado.codigo);
        m.open();
        // Reading the fields needs a row; the code in the message tells which sample is missing.
        ASSERT_FALSE(m.eof()) << esperado.codigo;
        // The expected names are UTF-8 in the source, so accents only match if the data was loaded
        // and read back in the right encoding.
        EXPECT_EQ(m.field(0).asString(), QString::fromUtf8(esperado.nome));
        EXPECT_EQ(m.field(1).asString(), esperado.uf);
        EXPECT_EQ(m.field(2).asInt(), esperado.codigoUf);
        // The view offers name and state under two column names each, and both must give the same
        // value.
        EXPECT_EQ(m.field(3).asString(), QString::fromUtf8(esperado.nome));
        EXPECT_EQ(m.field(4).asString(), esperado.uf);
        m.close();
    }
    // Looks a name up regardless of case: both sides go through UPPER, so 'são paulo' finds 'São
    // Paulo'. The state is part of the condition because a name may exist in more than one.
    EXPECT_EQ(valor("SELECT COD_MUNIC FROM MUNICIPIOS WHERE UPPER(NOME_MUNIC) = UPPER('são paulo') AND UF = 'SP'")
                  .toInt(),
              3550308);

    // Fiscal lists offered by the product register and the settings.
    EXPECT_EQ(valor("SELECT OPERACAO FROM CAD_CFOP WHERE CODIGO = 5102").toString(), "S");
    EXPECT_EQ(valor("SELECT OPERACAO FROM CAD_CFOP WHERE CODIGO = 1403").toString(), "E");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_CST_ORIGEM").toInt(), 9);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_CSOSN_ICMS").toInt(), 10);
    // The codes above 49 are the outgoing ones: 50 to 55 and 99, seven in all.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_CST_IPI WHERE ID > 49").toInt(), 7);
    // Both tables must hold a list of the same size with the same rate types in its first three
    // rows.
    for (const char* tabela : {"CAD_CST_PIS", "CAD_CST_COFINS"}) {
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).toInt(), 33);
        const char* tipos[] = {"BASICA", "DIFERENCIADA", "UNIDADE"};
        // IDs count from 1 and the array from 0, hence id - 1: ID 1 is 'BASICA' and ID 3 is
        // 'UNIDADE'.
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(valor(QStringLiteral("SELECT ALIQUOTA_TIPO FROM %1 WHERE ID = %2").arg(tabela).arg(id)).toString(),
                      tipos[id - 1]);
    }
    // Compared whole, accents included, so a wrong encoding in this list fails here.
    EXPECT_EQ(valor("SELECT NOME FROM CAD_CST_ICMS WHERE ID = 60").toString(),
              "ICMS cobrado anteriormente por substituição tributária");

    // One screen row per screen of the main menu, plus the code of the cash operations.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FORMULARIO WHERE STATUS_FORMULARIO = 'ATIVO'").toInt(), 42);
    // Given in capitals and compared through UPPER. The count must be exactly 1, so a duplicated
    // code fails as much as a missing one.
    for (const char* codigo : {"FRMCADCLIENTES", "FRMCADPRODUTOS", "FRMCADUSUARIO", "FRMBALANCOESTOQUE",
                               "FRMCADBANCOS", "FRMPDV", "FCFINCAIXA", "FRMCONFIGEMPRESA", "FRMFILTROSRELATORIOS", "FRMICMSUF"})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE UPPER(NOME_FORMULARIO) = '%1'")
                            .arg(codigo))
                      .toInt(),
                  1)
            << codigo;
    // Here the name is compared as stored, in mixed case, without UPPER.
    EXPECT_EQ(valor("SELECT CATEGORIA FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCadClientes'").toString(),
              "Cadastros");

    // No user and no company come with a new database: both are made at the first start.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAD_USUARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONFIG_EMPRESAS").toInt(), 0);
}

// Checks what the views compose or calculate from their tables, and the rules for the items of a
// stock count.
TEST_F(EsquemaBaseTest, Visoes)
{
    executar("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL, END_ENDERECO, END_NUMERO, END_CIDADE, TELEFONE) VALUES "
             "('LOJA DO ZE', 'RUA A', '10', 'CAMPINAS', '1933334444')");
    db::Query empresa = consulta("SELECT EMPRESA, EMP_NOME, EMP_ENDERECO, EMP_CIDADE, EMP_FONE FROM VIEW_EMPRESA");
    empresa.open();
    EXPECT_EQ(empresa.field(0).asInt(), 1);
    EXPECT_EQ(empresa.field(1).asString(), "LOJA DO ZE");
    // The view joins street and number: 'RUA A' and '10' become "RUA A, 10".
    EXPECT_EQ(empresa.field(2).asString(), "RUA A, 10");
    EXPECT_EQ(empresa.field(3).asString(), "CAMPINAS");
    EXPECT_EQ(empresa.field(4).asString(), "1933334444");
    empresa.close();

    // The account view shows the bank's name beside its code, so the bank has to exist before the
    // account.
    executar("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (341, 'ITAU')");
    // The branch is given with a trailing blank on purpose; the text expected below has '0123'
    // with no extra space before the slash.
    executar("INSERT INTO CONTA_CORRENTE (EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, CTA_CORRENTE_DIG, NOME_CORRENTISTA) "
             "VALUES (1, 341, '0123 ', '45678', '9', 'LOJA DO ZE')");
    EXPECT_EQ(valor("SELECT DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE EMPRESA = 1").toString(),
              "BANCO: 341 - ITAU / AGENCIA: 0123 / CONTA CORRENTE: 45678-9 / CORRENTISTA: LOJA DO ZE");
    // The insert gave no balance, so the account starts at zero.
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE").toDouble(), 0.0);

    // Code 7 is set explicitly because the count item below refers to the product by it.
    executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (7, 1, 'CAFE', 'REF7')");
    // Neither code nor status is given: the first count gets code 1, used from here on, and is
    // opened as 'ABERTO'.
    executar("INSERT INTO BALANCO_ESTOQUE (FK_EMPRESA, FK_USUARIO) VALUES (1, 1)");
    executar("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 7, 10, 7)");
    EXPECT_EQ(valor("SELECT STATUS FROM BALANCO_ESTOQUE").toString(), "ABERTO");
    db::Query itens = consulta("SELECT REFERENCIA, PRODUTO_DESCRICAO, QTD_DIFERENCA FROM VIEW_BALANCO_ESTOQUE "
                               "WHERE FK_BALANCO = 1");
    itens.open();
    EXPECT_EQ(itens.field(0).asString(), "REF7");
    EXPECT_EQ(itens.field(1).asString(), "CAFE");
    // The difference is the counted quantity less the current one: 7 - 10 = -3, so a shortage is
    // negative.
    EXPECT_EQ(itens.field(2).asDouble(), -3.0);
    itens.close();
    // The same product twice in one count is one item.
    EXPECT_THROW(
        executar("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 7, 10, 2)"),
        db::DatabaseError);
    // Deleting a count deletes its items.
    executar("DELETE FROM BALANCO_ESTOQUE WHERE CODIGO = 1");
    // The refused duplicate left the first item in place, so the 0 comes from the deletion of the
    // count and not from an empty table.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM BALANCO_ESTOQUE_ITENS").toInt(), 0);
}

// Built on the temporary home instead of the application database, because these tests create the
// database file themselves, each under a path of its own in home.
class CriadorBancoTest : public test::TempHomeTest {};

// The file names carry the loading order, so the list must come back sorted by name, with the CSV
// data among the SQL files.
TEST_F(CriadorBancoTest, ArquivosDoEsquemaEmOrdem)
{
    const QStringList arquivos = app::TCriadorBanco::ArquivosEsquemaBase();
    // Must be an ASSERT: first() on an empty list is undefined.
    ASSERT_GE(arquivos.size(), 10);
    EXPECT_EQ(arquivos.first(), ":/schema/000_dominios.sql");
    EXPECT_TRUE(arquivos.contains(":/schema/091_MUNICIPIOS.csv"));
    // The copy is sorted and compared with the list as received; sorting the list itself would
    // hide a wrong order.
    QStringList ordenados = arquivos;
    ordenados.sort();
    EXPECT_EQ(arquivos, ordenados);
    // Two calls over the same files must agree, so the signature cannot depend on anything that
    // changes between calls, such as the time.
    EXPECT_EQ(app::TCriadorBanco::AssinaturaEsquema(), app::TCriadorBanco::AssinaturaEsquema());
}

TEST_F(CriadorBancoTest, CriaAPastaEOBancoNaVersaoMaisRecente)
{
    db::ConnectionParams params;
    // Neither DB nor DB/sub is made by the test, so the creation itself has to make both levels.
    params.database = home.file("DB/sub/NOVO.FDB");
    // A short list of its own stands in for the system's steps, so the expected version does not
    // change when a real step is added.
    const QList<app::TAtualizacaoInfo> passos{
        {2, "CREATE TABLE T_CRIADOR (ID INTEGER);", "Criador", app::TTipoExecucao::teLinhaALinha}};
    std::unique_ptr<db::Database> novo = app::TCriadorBanco::CriarBanco(params, passos);
    ASSERT_TRUE(novo->isConnected());
    // Declared after novo and so destroyed before it; the transaction must not outlive its
    // connection.
    db::Transaction t(*novo);
    t.start();
    db::Query q(*novo, t, "SELECT VERSAO_BANCO, OBSERVACOES FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'");
    q.open();
    // Step number 2 is recorded as text with three digits, and the step's description goes to
    // OBSERVACOES.
    EXPECT_EQ(q.field(0).asString(), "002");
    EXPECT_EQ(q.field(1).asString(), "Criador");
    q.close();
    // The schema is loaded without synchronous writes, but the shop's database never runs so.
    db::Query escrita(*novo, t, "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
    escrita.open();
    // Read from Firebird's monitoring table, where 1 means that writes are forced to disk.
    EXPECT_EQ(escrita.field(0).asInt(), 1);
}

// A step that fails must make the whole creation fail with an error and leave no file that a later
// start could take for a usable database.
TEST_F(CriadorBancoTest, FalhaNaCriacaoNaoDeixaBancoPelaMetade)
{
    db::ConnectionParams params;
    params.database = home.file("DB/FALHA.FDB");
    QStringList mensagens;
    // The closing parenthesis is missing, so the server rejects the statement. The semicolon is
    // there, so the script can still be cut into statements.
    const QList<app::TAtualizacaoInfo> passos{
        {2, "CREATE TABLE NAO_VALE (ID INTEGER;", "Quebrado", app::TTipoExecucao::teLinhaALinha}};
    // The callback keeps the progress texts and ignores its second argument. It captures mensagens
    // by reference, which is fine as the list outlives the call.
    EXPECT_THROW(app::TCriadorBanco::CriarBanco(params, passos,
                                                [&](const QString& texto, const QString&) { mensagens << texto; }),
                 core::Error);
    // The error alone is not enough: the file must be gone from the disk as well.
    EXPECT_FALSE(QFile::exists(params.database));
    // At least one message must have arrived before the exception ended the creation.
    EXPECT_FALSE(mensagens.isEmpty());
}

// The counterpart of the cleanup above: a file that was there before the call must be neither
// replaced nor removed.
TEST_F(CriadorBancoTest, NaoSobrescreveBancoExistente)
{
    db::ConnectionParams params;
    params.database = home.file("DB/TOLV.FDB");
    // Opening a file for writing does not create its folder, so the test makes it first.
    QDir().mkpath(home.file("DB"));
    // Plain text instead of a database: its mere presence has to be enough for the refusal, and
    // any change to it is easy to see.
    QFile existente(params.database);
    ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
    existente.write("dados da loja");
    existente.close();
    // An empty list of steps leaves the existing file as the reason to fail. The type expected is
    // DatabaseError, narrower than the core::Error of the failed step.
    EXPECT_THROW(app::TCriadorBanco::CriarBanco(params, QList<app::TAtualizacaoInfo>{}), db::DatabaseError);
    ASSERT_TRUE(existente.open(QIODevice::ReadOnly));
    // Reopened and read in full: the content must be the same as before, not just the file still
    // present.
    EXPECT_EQ(existente.readAll(), "dados da loja");
}

} // namespace
