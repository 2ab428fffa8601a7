// The schema of cash, safe, banks, titles and cards, sales, purchases, labels, sales orders and
// deliveries (these from the update step 41) in a new database: the columns their screens and
// services use, the defaults their readers rely on, the views, and the procedures whose callers
// depend on their contract (title settlement and reversal, income statement, order totals).
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <QDate>

#include <cmath>

using namespace tolv;

namespace {

// One table or view with the names the application uses in it. TodaColunaUsadaPodeSerLida turns
// each entry into one query per column, so covering a new column only means adding its name here.
struct Colunas
{
    // Placed after FROM as it stands, so a view name works as well as a table name.
    const char* tabela;
    // Names separated by spaces. The long lists are built from adjacent string literals, which the
    // compiler joins with nothing in between, so every fragment except the last must end in a
    // space. Without it the last name of one line and the first of the next fuse into a single
    // unknown column, and the test reports that as missing.
    const char* colunas;
};

// Columns read or written by subsystems 6 to 9 (and the sale-item columns of the application
// core) that exist in the base schema and that no numbered update step renames or drops, and the
// delivery tables, the delivery columns of VENDAS and VIEW_ROMANEIO that step 41 adds.
// FIN_CTAPAGAR.IDVENDA/IDCOMPRA is left out: the first update renames it.
const Colunas ColunasUsadas[] = {
    {"CAIXA",
     "ID EMPRESA ID_USUARIO ID_VENDEDOR NOME_TERMINAL DATA_ABRE_CAIXA HORA_ABRE_CAIXA VLR_ABRE_CAIXA OBS_ABERTURA "
     "STATUS DATA_FECHA_CAIXA HORA_FECHA_CAIXA VLR_CAIXA_DINHEIRO VLR_CAIXA_CHEQUE VLR_CAIXA_DEBITO VLR_CAIXA_CREDITO "
     "VLR_CAIXA_PIX VLR_CAIXA_OUTROS VLR_TOTAL_RECEBIDO VLR_DIFERENCA OBS_FECHAMENTO MOTIVO_DIFERENCA DATA_ALTERACAO "
     "USUARIO_ALTERACAO VLR_SANGRIA QTD_SANGRIAS VLR_SUPRIMENTO QTD_SUPRIMENTOS CONFERIDO_COFRE VLR_CAIXA_CARTAO "
     "VLR_CAIXA_PRAZO VLR_VENDA_BRUTA"},
    {"CAIXA_MOVIMENTO",
     "CODIGO ID_CAIXA EMPRESA DATA HORA_MOVIMENTO TIPO_MOVIMENTO HISTORICO DC VLR_CREDITO VLR_DEBITO ESPECIE EFETIVADO "
     "STATUS_MOVIMENTO ESTORNADO ID_USUARIO OBSERVACOES DOCUMENTO CONTACAIXA PLN_CONTA MES ANO FORMA_PAGTO ID_VENDA "
     "ID_BANDCARTAO NOTAFISCAL ID_CLIENTE NOME_TERMINAL"},
    {"VIEW_CAIXA", "ID EMPRESA STATUS DATA_ABRE_CAIXA ID_USUARIO NOME_TERMINAL VLR_ABRE_CAIXA USER_NOME"},
    {"COFRE",
     "CODIGO ID_EMPRESA STATUS DATA_ABRE HORA_ABRE ID_USUARIO_ABRE DATA_FECHA HORA_FECHA ID_USUARIO_FECHA SALDO_INICIAL "
     "SALDO_FINAL VALOR_DINHEIRO VALOR_CHEQUES VALOR_VALES VALOR_OUTROS TOTAL_ENTRADAS TOTAL_SAIDAS TOTAL_SANGRIAS "
     "QTD_SANGRIAS TOTAL_SUPRIMENTOS QTD_SUPRIMENTOS QTD_DEPOSITOS QTD_RETIRADAS OBS_ABERTURA DATA_ALTERACAO "
     "USUARIO_ALTERACAO"},
    {"COFRE_MOVIMENTO",
     "CODIGO ID_COFRE ID_EMPRESA ID_CAIXA ID_USUARIO DATA_LANCAMENTO DATA_VENCIMENTO HORA_MOVIMENTO HISTORICO DC "
     "VL_CREDITO VL_DEBITO ESPECIE TIPO_MOVIMENTO STATUS_MOVIMENTO CONFERIDO VALOR_CAIXA DIFERENCA NOME_TERMINAL "
     "OBSERVACOES DOCUMENTO_ORIGEM"},
    {"CONTA_CORRENTE_MOVIMENTO",
     "CODIGO EMPRESA CTA_CORRENTE DATA DATA_VENCIMENTO DC VLR_CREDITO VLR_DEBITO VALOR_MOVIMENTO DOCUMENTO HISTORICO "
     "OBSERVACOES EFETIVADO MES ANO PLN_CONTA ID_USUARIO NOME_TERMINAL SALDO_ANTERIOR SALDO_ATUAL DATA_CRIACAO "
     "DATA_ATUALIZACAO"},
    {"FIN_CTAPAGAR",
     "CODIGO EMPRESA DATA VENCIMENTO NOTAFISCAL DOCUMENTO NOSSONUMERO VALOR VALOR_SALDO VALOR_PAGO DATA_PAGTO QUITADO "
     "TIPO HISTORICO OBSERVACAO ID_PLANO_CONTA PLANO_CONTAS FORMA_PAGTO PROTESTOSTATUS DESCONTO DESCONTOVALOR "
     "DESPESAS_JUROS DESPESAS_JUROSVALOR DESPESAS_MULTA DESPESAS_CARTORIO DESPESAS_BOLETO DESPESAS_TOTAL BANCO_CAIXA "
     "CONTA_CREDITO COMPLEMENTAR DATA_CRIACAO DATA_ATUALIZACAO FORNECEDOR SERIENF ORIGEM USUARIO_CRIACAO DATA_CADASTRO "
     "DATA_ALTERACAO"},
    {"FIN_CTARECEBER",
     "CODIGO EMPRESA DATA VENCIMENTO NOTAFISCAL DOCUMENTO NOSSONUMERO VALOR VALOR_SALDO VALOR_PAGO DATA_PAGTO QUITADO "
     "TIPO HISTORICO OBSERVACAO ID_PLANO_CONTA PLANO_CONTAS FORMA_PAGTO PROTESTOSTATUS DESCONTO DESCONTOVALOR "
     "DESPESAS_JUROS DESPESAS_JUROSVALOR DESPESAS_MULTA DESPESAS_CARTORIO DESPESAS_BOLETO DESPESAS_TOTAL BANCO_CAIXA "
     "CONTA_CREDITO COMPLEMENTAR DATA_CRIACAO DATA_ATUALIZACAO CLIENTE VENDEDOR IDVENDA ESPECIE PARCELA IDOPERADOR "
     "STATUS_RECEBIMENTO MOTIVO_BAIXA CHQ_BANCO CHQ_AGENCIA CHQ_CONTA_CORRENTE CHQ_EMITENTE"},
    {"VIEW_FIN_CTARECEBER",
     "EMPRESA CODIGO CODIGO_CLIENTE NOME_CLIENTE CODIGO_VENDEDOR BLOQUEADO DATA DATA_EMISSAO VENCIMENTO DATA_PAGAMENTO "
     "DATA_PAGTO DOCUMENTO NOTAFISCAL HISTORICO DESCONTADO CONTA_CAIXA CARTEIRA CONTA_CORRENTE FORMA_PAGTO "
     "FORMAPAGAMENTO QUITADO VALOR VALOR_ORIGINAL VALOR_TOTAL_TITULO VALOR_PAGO VALOR_DIFERENCA DESPESAS_TOTAL"},
    {"VIEW_BOLETOS",
     "NOME_CLIENTE DATA DATA_EMISSAO VENCIMENTO DOCUMENTO NOTAFISCAL NOSSONUMERO VALOR NOME_VENDEDOR PARCELA_INFO "
     "CPF_CNPJ ENDERECO_COMPLETO FORMA_PAGTO_NOME"},
    {"VIEW_FATURAS", "EMPRESA ID_VENDA PARCELA VENCIMENTO VALOR_ORIGINAL DATA_EMISSAO DOCUMENTO"},
    {"VIEW_PLANOCONTAS", "CODIGO_PLANO NOME TIPO"},
    {"CAD_CARTEIRA", "CODIGO NOME"},
    {"FIN_CARTAO",
     "CODIGO EMPRESA IDVENDA CLIENTE VENDEDOR DATA VENCIMENTO DOCUMENTO NOTAFISCAL PARCELA ESPECIE TIPO TIPO_CARTAO "
     "FORMA_PAGTO CARTAO_BANDEIRA CARTAO_NSU CARTAO_CNPJ VALOR DESPESAS_CARTAO DESPESAS_CARTAO_VALOR VALOR_LIQUIDO "
     "VALOR_PAGO VALOR_SALDO DESCONTO DESCONTOVALOR DESPESAS_TOTAL DESCONTADO PAGAMENTOTITULO COMPLEMENTAR CARTEIRA "
     "CONTA_CREDITO QUITADO STATUS_TRANSACAO DATA_PAGTO CONTACAIXA PLANO_CONTAS HISTORICO IDOPERADOR DATA_CRIACAO "
     "DATA_ATUALIZACAO"},
    {"VENDAS",
     "CODIGO EMPRESA CFOP EMISSAO DATA_ENTRADASAIDA HORA NOME_TERMINAL ID_USUARIO HDDSERIE OPERACAO CUPOM STATUS "
     "ID_CAIXA NUMERO_NOTAFISCAL ID_PLANO_CONTAS NFE_SITUACAOCODIGO DATA_CRIACAO DATA_ATUALIZACAO TIPO_NF MODELO SERIE "
     "ID_VENDEDOR ID_CLIENTE CLIENTE_CPFCNPJ ID_PEDIDO ID_FORMAPAGTO QTDE_PRODUTOS VALOR_PRODUTOS QTDITENSCANCELADOS "
     "QTDITENSBALANCA ALIQ_DESCONTO VLR_DESCONTO TOTAL_NF VLR_CUSTO_PRODUTO VLR_PIS VLR_COFINS ICMS_VALOR VALORRECEBIDO "
     "VALORDINHEIRO TROCO VALORCARTAODEBITO VALORCARTAOCREDITO VALORPRAZO VALORCHEQUE VLR_PIX NFE_TRANSMITIDO "
     "NFE_ARQUIVO NFE_CHAVEACESSO NFE_VALIDADO NFE_RECIBO NFE_SITUACAOSEFAZ NFE_PROTOCOLOUSO VALORACRESCIMO "
     "NATUREZAACRESCIMO FRETE FRETE_ESPECIE FRETE_MARCA FRETE_NUMERO FRETE_PBRUTO FRETE_PLIQUIDO FRETE_QUANTIDADE "
     "NFE_ASSINADO QUITADO FINALIDADE ID_TRANSPORTADORA ICMS_BASECALCULO VLR_ICMS ICMS_BASECALCULO_SUBSTITUICAO "
     "ICMS_BASECALCULO_SUBSTITUICAO_V VLR_FRETE VLR_SEGURO VLR_DESPESAS_ASSESSORIAS IPI_VALOR OBS1 OBS2 "
     "CHAVE_NFE_REFERENCIADA TABELA CONFERENCIA CARTAO_TPINTEGRA CARTAO_CNPJ CARTAO_TPBANDEIRA CARTAO_NUMERO_AUTORIZACAO "
     "NFE_CERTIFICADO NFE_APROVADA VLR_RECEBIDO VLR_CAIXA CANCELAMENTO_DATA CANCELAMENTO_USUARIO CANCELAMENTO_MOTIVO "
     "CANCELAMENTO_CODIGORETORNO CANCELAMENTO_PROTOCOLO CANCELAMENTO_SITUACAO NFE_NFECANCELADA ID_ENTREGADOR "
     "ID_ROTA_ENTREGA VALOR_ENTREGA ENTREGA_AGENDADA DATA_ENTREGA_AGENDADA STATUS_ENTREGA"},
    {"VENDAS_ITENS",
     "CODIGO EMPRESA ITEM STATUS ID_PRODUTO REFERENCIA_PRODUTO BALANCA DESCRICAO UND QUANTIDADE VLR_UNIT VLR_BRUTO "
     "DESCONTO VLR_DESCONTO VLR_TOTAL NCM EXTIPI CEST CFOP SERIE MODELO CODIGOBARRA VLR_CUSTO_PRODUTO ICMS IPI PPIS "
     "PCOFINS IDCSTCSOSN IDCSTORIGEM IDCSTIPI IDCSTPIS IDCSTCOFINS IN_ALIQ_MUNICIPAL IN_VL_MUNICIPAL IN_ALIQ_ESTADUAL "
     "IN_VL_ESTADUAL IN_ALIQ_FEDERAL IN_VL_FEDERAL VLR_OUTROS BASE_ICMS VLR_ICMS ICMS_ST BICMS_ST VLR_ICMS_ST BASE_IPI "
     "VLR_IPI BASE_PIS_ICMS VPIS BASE_COFINS_ICMS VCOFINS NUMERO_NOTAFISCAL TIPONF DATA_EMISSAO OPERACAO ID_CLIENTE "
     "ID_VENDEDOR TABELA FORMAPAGTO TRANSPORTADORA DATA_CRIACAO DATA_ATUALIZACAO"},
    {"VIEW_VENDAS",
     "CODIGO EMPRESA TIPO_NF NOTAFISCAL SERIE MODELO EMISSAO DATA_ENTRADA_SAIDA CODIGO_CLIENTE CLIENTE_NOME "
     "CLIENTE_CPF_CNPJ CLIENTE_TIPO CODIGO_VENDEDOR VENDEDOR_NOME NFE_SITUACAO_CODIGO NFE_CHAVE_ACESSO NFE_PROTOCOLO_USO "
     "NFE_RECIBO NFE_ARQUIVO NFE_TRANSMITIDO NFE_VALIDADO NFE_SITUACAO_SEFAZ STATUS OPERACAO TOTAL_NF QTDE_PRODUTOS "
     "VALOR_PRODUTOS VALOR_ACRESCIMO NATUREZA_ACRESCIMO VLR_DESCONTO VALOR_DINHEIRO VALOR_CARTAO_DEBITO "
     "VALOR_CARTAO_CREDITO TROCO CODIGO_FORMA_PAGTO ID_CAIXA IBPT_TRIB_FEDERAL IBPT_TRIB_IMPORTACAO IBPT_TRIB_ESTADUAL "
     "IBPT_TRIB_MUNICIPAL VALOR_LIQUIDO PERCENTUAL_DESCONTO_CALCULADO FORMA_PAGTO_NOME MEIO_PAGAMENTO VALOR_RECEBIDO "
     "STATUS_NFE SITUACAO_FISCAL TOTAL_IMPOSTOS PERCENTUAL_IMPOSTOS"},
    {"VIEW_VENDAITEM",
     "EMPRESA CODIGO_CLIENTE CODIGO_PRODUTO PRODUTO_DESCRICAO QUANTIDADE VALOR_UNITARIO VALOR_DESCONTO VALOR_TOTAL_ITEM "
     "DATA_COMPRA"},
    {"VIEW_NOTAFISCAL",
     "EMPRESA TIPONF PEDIDO NOTAFISCAL CFOP IMPRESSO OPERACAO CLIENTE_NOME EMISSAO NF_QTDE_PRODUTOS NF_VALOR_PRODUTOS "
     "NF_VALOR_TOTAL"},
    {"VIEW_ROMANEIO",
     "EMPRESA ROMANEIO NUMERO_NOTAFISCAL CODIGO_CLIENTE CLIENTE_NOME CLIENTE_CNPJ CLIENTE_DDD CLIENTE_FONE "
     "CLIENTE_ENDERECO CLIENTE_BAIRRO CLIENTE_NOMECIDADE CLIENTE_UF CLIENTE_CEP DATA_EMISSAO DATA_ENTRADA_SAIDA "
     "CODIGO_TRANSPORTADORA TRANSPORTADORA_NOME TRANSPORTADORA_VOLUME TRANSPORTADORA_FRETE_STATUS VLR_TOTAL "
     "STATUS_ROMANEIO SITUACAO_ENTREGA PRIORIDADE_ENTREGA DIAS_PARA_ENTREGA DIAS_ATRASO_ENTREGA "
     "CLIENTE_ENDERECO_COMPLETO TRANSPORTADORA_END_COMPLETO CODIGO_VENDEDOR VENDEDOR_NOME"},
    {"COMPRAS",
     "CODIGO EMPRESA CFOP FORNECEDOR NOTAFISCAL MODELO SERIE CHAVE_NFE DATA DATAENTRADA TRANSPORTADORA FRETE_VALOR "
     "ID_PLANO_CONTAS QTDE_PRODUTOS VALOR_PRODUTOS VLR_DESCONTO TOTAL_NF ORIGEM ATUALIZADO PEDIDOINTERNO"},
    {"COMPRAS_ITENS",
     "ID CODIGO FORNECEDOR NOTAFISCAL MODELO SERIE DATA DATAENTRADA IDPRODUTO ASSOCIAR_AUTO PRODUTO CODPRODFOR MG_LUCRO "
     "PRC_VENDA QTDE_FRACIONADO DESCRICAO DESCPRODFOR UND QUANTIDADE CEAN VL_UNITARIO DESCONTO_VLR VL_TOTAL PFRETE_VALOR "
     "PFRETE LOTE LOTE_QTD VALIDADE LOT_FAB ICMS_BASECALCULO ICMS ICMS_VALOR IPI_BASECALCULO IPI IPI_VALOR PICMS VICMS "
     "PREDBCST VBCST PICMSST VICMSST PST VBCSTRET VICMSSTRET VICMSSUBSTITUTO PREDBCEFET VBCEFET PICMSEFET VICMSEFET "
     "IDNCM IDCEST IDCSTORIGEM IDCSTICMS IDCSOSNICMS IDANP IDCSTIPI IDCSTCOFINS IDCSTPIS INDESCALA CFOP CFOP_ENTRADA "
     "VLR_FRACIONADO QTD_SALDO"},
    {"COMPRA_PEDIDOS", "CODIGO EFETIVADO"},
    {"VIEW_COMPRAS",
     "EMPRESA DATA_ENTRADA CODIGO BAIXADO DATA ENTRADA NOTAFISCAL PEDIDOCOMPRA FORNECEDOR FORNECEDOR_NOME CHAVE_NFE "
     "QTDE_TOTAL VLR_TOTAL"},
    {"CAD_IBPT",
     "ID DESCRICAO EXTIPI TIPO ALIQ_NACIONAL ALIQ_IMPORTADO ALIQ_ESTADUAL ALIQ_MUNICIPAL VIGENCIAINICIO VIGENCIAFIM "
     "CHAVE VERSAO FONTE"},
    {"ETIQUETAS",
     "CODIGO DESCRICAO LARGURA ALTURA ESQUERDA TOPO COLUNAS ESPACAMENTO BARRA_ALTURA BARRA_LARGURA BARRA_FINA PORTA "
     "MODELO DPI BACKFEED ORIGEM PAG_CODIGO TIPO_ETIQUETA ORIENTACAO UNIDADE_MEDIDA OBSERVACOES ATIVO DATA_CRIACAO "
     "DATA_ATUALIZACAO USUARIO_CRIACAO"},
    {"ETIQUETA_CAMPOS",
     "CODIGO FK_ETIQUETAS DESCRICAO CAMPO LINHA COLUNA FONTES CARACTERES NEGRITO ITALICO SUBLINHADO ATIVO DATA_CRIACAO "
     "DATA_ATUALIZACAO USUARIO_CRIACAO"},
    {"ETIQUETA_IMPRESSAO", "CODIGO FK_PRODUTO FK_EMPRESA QTD"},
    {"PEDIDOS",
     "CODIGO EMPRESA CLIENTE VENDEDOR FORMAPAGTO TABELA TRANSPORTADORA DOCUMENTO DATA DATA_ENTREGA TIPO STATUS SITUACAO "
     "APROVADO IMPRESSO IMPORTADO OBSERVACAO QTDE_TOTAL VLR_PRODUTOS VLR_DESCONTO VLR_TOTAL DATA_FATURAMENTO "
     "DATA_CANCELAMENTO USUARIO_CANCELAMENTO DATA_CRIACAO DATA_ATUALIZACAO USUARIO_CRIACAO"},
    {"PEDIDOS_ITENS",
     "EMPRESA CODIGO ITEM ID_PRODUTO REFERENCIA DESCRICAO NCM CFOP QTDE VLR_UNIT DESCONTO VLR_DESCONTO VLR_TOTAL "
     "DATA_CRIACAO DATA_ATUALIZACAO USUARIO_CRIACAO"},
    {"VIEW_PEDIDOSITENS",
     "CODIGO_PEDIDO PRODUTO_REFERENCIA PRODUTO_DESCRICAO VALOR_UNITARIO QUANTIDADE VALOR_DESCONTO"},
    {"ROTAS_ENTREGA",
     "CODIGO NOME DESCRICAO DISTANCIA_KM TEMPO_ESTIMADO_MIN VALOR_BASE_ENTREGA VALOR_ADICIONAL_KM ATIVA PRIORIDADE "
     "COR_IDENTIFICACAO DATA_CADASTRO"},
    {"ROTA_BAIRROS", "CODIGO ID_ROTA BAIRRO CEP_INICIAL CEP_FINAL ORDEM_ENTREGA TEMPO_ADICIONAL_MIN OBSERVACOES"},
    {"ENTREGAS",
     "CODIGO ID_VENDA ID_PEDIDO ID_ENTREGADOR ID_ROTA ID_CLIENTE ENDERECO_ENTREGA BAIRRO_ENTREGA CEP_ENTREGA "
     "CIDADE_ENTREGA UF_ENTREGA REFERENCIA_ENTREGA CONTATO_ENTREGA TELEFONE_ENTREGA DATA_AGENDADA HORA_AGENDADA "
     "DATA_SAIDA HORA_SAIDA DATA_ENTREGA HORA_ENTREGA STATUS PRIORIDADE TENTATIVA_ENTREGA VALOR_PRODUTOS VALOR_ENTREGA "
     "COMISSAO_ENTREGADOR TAXA_ADICIONAL OBSERVACOES MOTIVO_NAO_ENTREGA NOME_RECEBEDOR DOCUMENTO_RECEBEDOR "
     "ASSINATURA_BASE64 FOTO_COMPROVANTE AVALIACAO_CLIENTE COMENTARIO_CLIENTE DATA_CADASTRO USUARIO_CADASTRO "
     "DATA_ALTERACAO USUARIO_ALTERACAO"},
};

// Fixture shared by the schema tests. The helpers all work on the same db() and tr(), so a row
// written by one statement is visible to the next without a commit, and each test can build its
// data, call a procedure and read the result back in sequence.
class EsquemaSubsistemasTest : public test::AppDatabaseTest
{
protected:
    // Gives each test a started transaction and one company. Tests that override or extend this
    // must keep that order, because the insert already runs inside tr().
    void SetUp() override
    {
        tr().start();
        // The tests write EMPRESA = 1 as a literal and pass 1 as NEMPRESA, so they rely on this
        // first row receiving code 1 from the database.
        executar("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL) VALUES ('LOJA')"); // company 1
    }

    // For statements whose result is not needed. A database error is not caught here: it leaves as
    // an exception and ends the test, which is why refusals that are expected go through recusa
    // instead.
    void executar(const QString& sql) { db::Query(db(), tr(), sql).execute(); }

    // Returns the first column of the first row. When the query finds no row the result is an
    // invalid QVariant, which numero turns into 0 and texto into an empty string, so an expected 0
    // alone does not prove that a row exists.
    QVariant valor(const QString& sql)
    {
        db::Query q(db(), tr(), sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }

    double numero(const QString& sql) { return valor(sql).toDouble(); }
    QString texto(const QString& sql) { return valor(sql).toString(); }

    // Runs an INSERT that ends in RETURNING with the generated key as its first column. Without
    // that clause there is no field 0 to read, so use executar for plain inserts.
    int inserir(const QString& sql)
    {
        db::Query q(db(), tr(), sql);
        q.execute();
        // The returned key is available right after execute, with no open or fetch step.
        return q.field(0).asInt();
    }

    // Opens a shift for user 7, the same user that pagar and receber pass and that the view test
    // registers as MARIA. VLR_ABRE_CAIXA is left to its default, and saldoCaixa adds to that
    // column, so the balances expected in the tests hold only if the default is 0.
    int abrirCaixa() { return inserir("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, STATUS) VALUES (1, 7, 'ABERTO') RETURNING ID"); }

    // Creates a bank account of company 1 with the given opening balance. QString::arg writes a
    // double with six significant digits by default, enough for the 0 and 1000 used here, but a
    // value such as 1234567.89 would reach the database rounded.
    int contaCorrente(double saldo)
    {
        return inserir(QStringLiteral("INSERT INTO CONTA_CORRENTE (EMPRESA, NOME_CORRENTISTA, SALDO) "
                                      "VALUES (1, 'LOJA', %1) RETURNING CODIGO").arg(saldo));
    }

    // Saldo calculado do turno como o fechamento o calcula: abertura + créditos (sem a linha de
    // abertura) − débitos, nas linhas ativas e não estornadas.
    double saldoCaixa(int caixa)
    {
        // The opening line's credit counts as 0 because C.VLR_ABRE_CAIXA already holds that money;
        // adding both would count it twice. COALESCE covers a shift with no lines, whose SUM is
        // null. The subtraction has no null guard on purpose: a withdrawal of 5 with a null credit
        // would give null, SUM would skip it, and a shift with a sale of 25 would show 25 instead
        // of 20.
        return numero(QStringLiteral(
                          "SELECT C.VLR_ABRE_CAIXA + COALESCE((SELECT SUM(IIF(M.TIPO_MOVIMENTO = 'ABERTURA', 0, "
                          "M.VLR_CREDITO) - M.VLR_DEBITO) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND "
                          "M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'), 0) FROM CAIXA C WHERE C.ID = %1")
                          .arg(caixa));
    }

    // Settles ("BAIXAR") or reverses ("ESTORNAR") a payable through the procedure. destino 0 takes
    // the money from the cash shift in caixa and 1 from the bank account stored in the title; the
    // bank test shows that 2 is refused. A caixa of 0 stands for no open shift. The amount and the
    // payment date are not arguments: they must already be in the title, in VALOR_PAGO and
    // DATA_PAGTO.
    void pagar(int titulo, const char* acao, int caixa, int destino)
    {
        // The procedure takes its arguments by position, so the order of the names in this text is
        // what counts, while the setInt and setString calls below match by name and can come in
        // any order.
        db::Query q(db(), tr(),
                    "EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(:NCODIGO, :NFORNECEDOR, :ACAO, :NEMPRESA, :PAR_CAIXAID, "
                    ":CAIXA_BANCO, :ID_USUARIO, :TERMINAL, :HISTORICO_BANCO)");
        q.setInt("NCODIGO", titulo);
        // The titles of the bank test have no supplier and are still settled with this 3, so the
        // tests do not depend on it matching the title.
        q.setInt("NFORNECEDOR", 3);
        q.setString("ACAO", acao);
        q.setInt("NEMPRESA", 1);
        q.setInt("PAR_CAIXAID", caixa);
        q.setInt("CAIXA_BANCO", destino);
        q.setInt("ID_USUARIO", 7);
        q.setString("TERMINAL", "CAIXA01");
        // The same text is sent for every title, including DUP-2 in the bank test. The cash test
        // compares the movement's HISTORICO with it in full, so the two literals must change
        // together.
        q.setString("HISTORICO_BANCO", QStringLiteral("TITULO A PAGAR BAIXADO - DOCUMENTO....: DUP-1"));
        q.execute();
    }

    // Counterpart of pagar for receivables, with two differences that are easy to miss: the
    // argument order is not the same (company before title, terminal before user), and destino
    // also accepts 2, which settles the title without moving cash or bank. historico can be
    // replaced so that a test can send an overlong text.
    void receber(int titulo, const char* acao, int caixa, int destino, const QString& historico = "HIST")
    {
        db::Query q(db(), tr(),
                    "EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(:NEMPRESA, :NCODIGO, :NCLIENTE, :ACAO, :PAR_CAIXAID, "
                    ":CAIXA_BANCO, :TERMINAL, :NUSUARIO, :HISTORICO_BANCO)");
        q.setInt("NEMPRESA", 1);
        q.setInt("NCODIGO", titulo);
        q.setInt("NCLIENTE", 5);
        q.setString("ACAO", acao);
        q.setInt("PAR_CAIXAID", caixa);
        q.setInt("CAIXA_BANCO", destino);
        q.setString("TERMINAL", "CAIXA01");
        q.setInt("NUSUARIO", 7);
        q.setString("HISTORICO_BANCO", historico);
        q.execute();
    }

    // The database message of a refused statement ("" when it ran).
    template <typename F>
    QString recusa(F&& f)
    {
        // Only DatabaseError is caught. Any other exception passes through and fails the test, so
        // a mistake in the test itself cannot be taken for a refusal by the database.
        try {
            f();
        } catch (const db::DatabaseError& e) {
            // Callers look for a fragment of this text with contains, which ties the tests to the
            // wording of the messages raised by the procedures, accents included.
            return e.message();
        }
        // An empty string contains none of the expected fragments, so a statement that should have
        // been refused but ran makes the caller's EXPECT_TRUE fail.
        return {};
    }
};

// Checks each listed name by preparing a SELECT on it, without running any query. The missing
// names are gathered and shown together as TABLE.COLUMN, so one run gives the complete list
// instead of stopping at the first.
TEST_F(EsquemaSubsistemasTest, TodaColunaUsadaPodeSerLida)
{
    QStringList faltando;
    // Counts the names actually tried, so that the test cannot pass merely because the list was
    // emptied or the split returned nothing.
    int conferidas = 0;
    for (const Colunas& item : ColunasUsadas) {
        const QString tabela = QString::fromLatin1(item.tabela);
        // SkipEmptyParts ignores a doubled or trailing space, which would otherwise give an empty
        // column name and an invalid query.
        for (const QString& coluna : QString::fromLatin1(item.colunas).split(u' ', Qt::SkipEmptyParts)) {
            ++conferidas;
            try {
                // One query per column ties each error to a single name; a SELECT with the whole
                // list would fail as a block. If the table itself is missing, each of its columns
                // is reported.
                db::Query q(db(), tr(), QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(coluna, tabela));
                // Preparing is enough, since the database resolves table and column names at that
                // point. The tables can therefore be empty.
                q.prepare();
            } catch (const db::DatabaseError&) {
                faltando << tabela + u'.' + coluna;
            }
        }
    }
    // A lower bound, not the exact count, so columns can be added freely. It needs lowering only
    // if so many are removed that 700 or fewer remain.
    EXPECT_GT(conferidas, 700);
    EXPECT_TRUE(faltando.isEmpty()) << faltando.join(u", ").toStdString();
}

// Columns that the writers leave out and the readers sum or filter without a null guard.
TEST_F(EsquemaSubsistemasTest, PadroesDeQueOsLeitoresDependem)
{
    // The inserts in this test leave out columns on purpose, because the values under test are the
    // ones the database fills in. Adding a column to one of them for completeness would remove the
    // check on its default.
    const int caixa = abrirCaixa();
    // This line omits VLR_DEBITO, STATUS_MOVIMENTO and ESTORNADO, and the next one omits
    // VLR_CREDITO and ESTORNADO. saldoCaixa filters on the status and the reversal flag and
    // subtracts the amounts, so 0 + 25 - 5 gives 20 only when all those defaults are filled in.
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DC, VLR_CREDITO, ESPECIE, TIPO_MOVIMENTO) "
                            "VALUES (%1, 1, 'CREDITO', 25, 'DINHEIRO', 'A VISTA')").arg(caixa));
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DC, VLR_DEBITO, ESPECIE, TIPO_MOVIMENTO, "
                            "STATUS_MOVIMENTO) VALUES (%1, 1, 'DEBITO', 5, 'DINHEIRO', 'SANGRIA', 'ATIVO')").arg(caixa));
    // A sale line written without STATUS_MOVIMENTO and ESTORNADO counts; a withdrawal leaves the credit at 0.
    EXPECT_DOUBLE_EQ(saldoCaixa(caixa), 20.0);

    db::Query c(db(), tr(), "SELECT VLR_SANGRIA, QTD_SANGRIAS, VLR_SUPRIMENTO, QTD_SUPRIMENTOS, VLR_CAIXA_DINHEIRO, "
                            "CONFERIDO_COFRE FROM CAIXA WHERE ID = :ID");
    c.setInt("ID", caixa);
    c.open();
    // Fields 0 to 4 are the amounts and counters, and field 5 is the text flag checked after the
    // loop. Adding a column to the SELECT means moving this bound and that index.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.field(i).asDouble(), 0.0) << i;
    EXPECT_EQ(c.field(5).asString(), "NAO");

    const int cofre = inserir("INSERT INTO COFRE (ID_EMPRESA) VALUES (1) RETURNING CODIGO");
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT SALDO_FINAL + VALOR_DINHEIRO + TOTAL_SAIDAS + QTD_SANGRIAS + "
                                           "TOTAL_SUPRIMENTOS FROM COFRE WHERE CODIGO = %1").arg(cofre)),
                     0.0);

    // Titles added without an open balance get one equal to the value, so the dashboard counts them.
    executar("INSERT INTO FIN_CTAPAGAR (EMPRESA, DOCUMENTO, VALOR) VALUES (1, 'A', 80)");
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, DOCUMENTO, VALOR) VALUES (1, 'B', 30)");
    // The open balance is filled in only when the insert leaves it out: this title of 30 states 12
    // and must keep it, while title B, without one, gets 30.
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, DOCUMENTO, VALOR, VALOR_SALDO) VALUES (1, 'C', 30, 12)");
    EXPECT_DOUBLE_EQ(numero("SELECT VALOR_SALDO FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'A'"), 80.0);
    // Three defaults in one comparison. In SQL a null joined with || makes the whole text null, so
    // a single missing default is enough to break the match.
    EXPECT_EQ(texto("SELECT QUITADO || PROTESTOSTATUS || COMPLEMENTAR FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'A'"),
              "NAONAONAO");
    EXPECT_DOUBLE_EQ(numero("SELECT VALOR_SALDO FROM FIN_CTARECEBER WHERE DOCUMENTO = 'B'"), 30.0);
    EXPECT_DOUBLE_EQ(numero("SELECT VALOR_SALDO FROM FIN_CTARECEBER WHERE DOCUMENTO = 'C'"), 12.0);

    // A deleted sale takes its items along; a deleted order its lines.
    const int venda = inserir("INSERT INTO VENDAS (EMPRESA) VALUES (1) RETURNING CODIGO");
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA) VALUES (%1, 1, 1)").arg(venda));
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA) VALUES (%1, 2, 1)").arg(venda));
    // Read as ABERTO, SAIDA, NAO, NAO and NAO_PROGRAMADA, run together in the order of the
    // selected columns.
    EXPECT_EQ(texto(QStringLiteral("SELECT STATUS || OPERACAO || NFE_TRANSMITIDO || ENTREGA_AGENDADA || "
                                   "STATUS_ENTREGA FROM VENDAS WHERE CODIGO = %1").arg(venda)),
              "ABERTOSAIDANAONAONAO_PROGRAMADA");
    executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = %1").arg(venda));
    // The count has no filter, which works because the two items above are the only ones this test
    // inserted.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_ITENS").toInt(), 0);
}

// Follows one payable through the cash shift: settlement, refused second settlement, reversal,
// refused second reversal, then the calls that must leave it open. The steps build on each other,
// since each refusal depends on the state the previous step left in the title.
TEST_F(EsquemaSubsistemasTest, PagamentoPeloCaixaBaixaEEstornaComLancamentoContrario)
{
    const int caixa = abrirCaixa();
    // The title is worth 100 but 90 is paid, so the checks can tell the two amounts apart: the
    // cash line must carry 90, and the reversal must bring the open balance back to 100.
    const int titulo = inserir("INSERT INTO FIN_CTAPAGAR (EMPRESA, FORNECEDOR, DOCUMENTO, VALOR, VALOR_PAGO, "
                               "DATA_PAGTO, PLANO_CONTAS) VALUES (1, 3, 'DUP-1', 100, 90, '2025-03-10', '2.1.1') "
                               "RETURNING CODIGO");

    pagar(titulo, "BAIXAR", caixa, 0);
    // Kept for use both after the settlement and after the reversal. The bound code stays in
    // place, so closing and opening it again is enough to read the row's new state.
    db::Query t(db(), tr(), "SELECT QUITADO, VALOR_SALDO, BANCO_CAIXA, DATA_PAGTO FROM FIN_CTAPAGAR WHERE CODIGO = :C");
    t.setInt("C", titulo);
    t.open();
    EXPECT_EQ(t.field(0).asString(), "SIM");
    // Settling closes the title completely: the balance becomes 0 although only 90 of the 100 was
    // paid, rather than leaving 10 open.
    EXPECT_EQ(t.field(1).asDouble(), 0.0);
    EXPECT_EQ(t.field(2).asString(), "CAIXA");
    EXPECT_EQ(t.field(3).asDate(), QDate(2025, 3, 10)); // the date the dialog stored is kept
    t.close();
    EXPECT_DOUBLE_EQ(saldoCaixa(caixa), -90.0);
    // Opened while the settlement's line is the only one in the shift, so the query needs no ORDER
    // BY. After the reversal there are two lines, and the later check sorts them by CODIGO.
    db::Query m(db(), tr(), "SELECT TIPO_MOVIMENTO, DC, VLR_DEBITO, ESPECIE, DOCUMENTO, HISTORICO, PLN_CONTA, "
                            "NOME_TERMINAL, ID_USUARIO FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C");
    m.setInt("C", caixa);
    m.open();
    EXPECT_EQ(m.field(0).asString(), "DUPLICATA-PG");
    EXPECT_EQ(m.field(1).asString(), "DEBITO");
    EXPECT_EQ(m.field(2).asDouble(), 90.0);
    EXPECT_EQ(m.field(3).asString(), "DINHEIRO");
    EXPECT_EQ(m.field(4).asString(), "DUP-1");
    EXPECT_EQ(m.field(5).asString(), "TITULO A PAGAR BAIXADO - DOCUMENTO....: DUP-1");
    EXPECT_EQ(m.field(6).asString(), "2.1.1");
    EXPECT_EQ(m.field(7).asString(), "CAIXA01");
    EXPECT_EQ(m.field(8).asInt(), 7);
    m.close();

    // A second settlement is refused and leaves everything as it was.
    EXPECT_TRUE(recusa([&] { pagar(titulo, "BAIXAR", caixa, 0); }).contains("Documento já foi baixado"));
    // Still one line: the refused call did not write a cash movement before raising its error.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO").toInt(), 1);

    pagar(titulo, "ESTORNAR", caixa, 0);
    t.open();
    EXPECT_EQ(t.field(0).asString(), "NAO");
    // The balance is restored from VALOR, not from the 90 that was paid. The payment date and
    // VALOR_PAGO are cleared as well, so a new settlement needs both to be stored in the title
    // again.
    EXPECT_EQ(t.field(1).asDouble(), 100.0);
    EXPECT_TRUE(t.field(3).isNull());
    t.close();
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT VALOR_PAGO FROM FIN_CTAPAGAR WHERE CODIGO = %1").arg(titulo)), 0.0);
    // The shift went from 0 to -90 with the payment, and the credit of 90 brings it back to 0.
    EXPECT_DOUBLE_EQ(saldoCaixa(caixa), 0.0);
    // The reversal adds an opposite line and keeps the original, so the shift retains both
    // entries. The inner SELECT sorts by CODIGO to have LIST join them in the order they were
    // written.
    EXPECT_EQ(texto("SELECT LIST(TIPO_MOVIMENTO || ':' || DC, ',') FROM (SELECT TIPO_MOVIMENTO, DC FROM "
                    "CAIXA_MOVIMENTO ORDER BY CODIGO)"),
              "DUPLICATA-PG:DEBITO,ESTORNO-PG:CREDITO");
    EXPECT_TRUE(recusa([&] { pagar(titulo, "ESTORNAR", caixa, 0); }).contains("não está baixado"));

    // Without an open shift the cash road is refused; an unknown action changes nothing.
    EXPECT_TRUE(recusa([&] { pagar(titulo, "BAIXAR", 0, 0); }).contains("caixa aberto"));
    // Called without recusa, so this also checks that an unknown action raises no error: an
    // exception here would end the test.
    pagar(titulo, "QUITAR", caixa, 0);
    EXPECT_EQ(texto(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = %1").arg(titulo)), "NAO");
    // Another company's title is not found.
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET EMPRESA = 2 WHERE CODIGO = %1").arg(titulo));
    // pagar always sends company 1, so moving the title to company 2 is enough to put it out of
    // reach, even though its code and the open shift are valid.
    EXPECT_TRUE(recusa([&] { pagar(titulo, "BAIXAR", caixa, 0); }).contains("não encontrado"));
}

// The bank road of pagar: the account comes from the title's CONTA_CREDITO, its balance changes,
// and a statement line records the balance before and after. An open shift is passed as well, to
// show that the cash is left alone.
TEST_F(EsquemaSubsistemasTest, PagamentoPeloBancoMoveAContaEOSaldo)
{
    const int caixa = abrirCaixa();
    const int conta = contaCorrente(1000);
    const int titulo = inserir(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, DOCUMENTO, VALOR, VALOR_PAGO, "
                                              "CONTA_CREDITO) VALUES (1, 'DUP-2', 250, 250, %1) RETURNING CODIGO")
                                   .arg(conta));
    // Has no CONTA_CREDITO, so the bank road has no account to debit and must refuse it.
    const int semConta = inserir("INSERT INTO FIN_CTAPAGAR (EMPRESA, DOCUMENTO, VALOR, VALOR_PAGO) "
                                 "VALUES (1, 'DUP-3', 10, 10) RETURNING CODIGO");

    EXPECT_TRUE(recusa([&] { pagar(semConta, "BAIXAR", caixa, 1); }).contains("conta BANCO"));
    // Destination 2 is refused for payables, while receivables accept it as a settlement that
    // moves no money. The two procedures differ here, so a change to one should not be copied to
    // the other.
    EXPECT_TRUE(recusa([&] { pagar(semConta, "BAIXAR", caixa, 2); }).contains("Destino"));
    EXPECT_EQ(texto(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = %1").arg(semConta)), "NAO");

    pagar(titulo, "BAIXAR", caixa, 1);
    const QString saldo = QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = %1").arg(conta);
    // 1000 - 250 = 750. The statement line below must show the same pair in SALDO_ANTERIOR and
    // SALDO_ATUAL.
    EXPECT_DOUBLE_EQ(numero(saldo), 750.0);
    EXPECT_EQ(texto(QStringLiteral("SELECT BANCO_CAIXA FROM FIN_CTAPAGAR WHERE CODIGO = %1").arg(titulo)), "BANCO");
    db::Query m(db(), tr(), "SELECT DC, VLR_DEBITO, VALOR_MOVIMENTO, SALDO_ANTERIOR, SALDO_ATUAL, DOCUMENTO, EFETIVADO "
                            "FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = :C");
    m.setInt("C", conta);
    m.open();
    EXPECT_EQ(m.field(0).asString(), "DEBITO");
    EXPECT_EQ(m.field(1).asDouble(), 250.0);
    EXPECT_EQ(m.field(2).asDouble(), 250.0);
    EXPECT_EQ(m.field(3).asDouble(), 1000.0);
    EXPECT_EQ(m.field(4).asDouble(), 750.0);
    EXPECT_EQ(m.field(5).asString(), "DUP-2");
    EXPECT_EQ(m.field(6).asString(), "SIM");
    m.close();
    // Counts the whole table: a bank payment writes nothing in the cash, even though the call
    // named an open shift.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO").toInt(), 0);

    // The reversal follows the settlement's own destination, whatever the dialog now shows.
    pagar(titulo, "ESTORNAR", caixa, 0);
    // The reversal was called with destination 0, yet the 250 returns to the account (750 + 250)
    // and the cash still has no line, because BANCO_CAIXA recorded that the title was paid through
    // the bank.
    EXPECT_DOUBLE_EQ(numero(saldo), 1000.0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE DC = 'CREDITO'").toInt(), 1);
}

// Runs each destination through settlement and reversal on the same shift and account. A case must
// leave both balances as it found them, so the next one starts from the same point.
TEST_F(EsquemaSubsistemasTest, RecebimentoPorDestinoBaixaEEstorna)
{
    const int caixa = abrirCaixa();
    const int conta = contaCorrente(0);
    // caixa and banco are the expected changes in the two balances, not the balances themselves.
    // Destination 2 settles the title and stores NAO as its destination, with both changes at 0.
    const struct
    {
        int destino;
        const char* gravado;
        double caixa;
        double banco;
    } casos[] = {
        {0, "CAIXA", 60.0, 0.0},
        {1, "BANCO", 0.0, 60.0},
        {2, "NAO", 0.0, 0.0},
    };
    const QString saldo = QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = %1").arg(conta);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.gravado);
        // The document becomes R-0, R-1 or R-2, from the destination. Customer 5 and sale 44 are
        // stored here because the cash line is later expected to carry them over from the title.
        const int titulo = inserir(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, IDVENDA, DOCUMENTO, "
                                                  "VALOR, VALOR_PAGO, CONTA_CREDITO, ESPECIE) VALUES (1, 5, 44, "
                                                  "'R-%1', 60, 60, %2, 'CREDITOLOJA') RETURNING CODIGO")
                                       .arg(caso.destino).arg(conta));
        // Taken before the settlement, so the checks compare differences and do not depend on what
        // earlier cases did.
        const double caixaAntes = saldoCaixa(caixa);
        const double bancoAntes = numero(saldo);

        // 27 characters of text plus 300 X make 327, more than the 250 that HISTORICO holds. The
        // check after the loop expects the stored text to be cut to 250.
        receber(titulo, "BAIXAR", caixa, caso.destino, QStringLiteral("TITULO A RECEBER BAIXADO - ") + QString(300, u'X'));
        EXPECT_EQ(texto(QStringLiteral("SELECT QUITADO || '/' || BANCO_CAIXA FROM FIN_CTARECEBER WHERE CODIGO = %1")
                            .arg(titulo)),
                  QStringLiteral("SIM/") + caso.gravado);
        EXPECT_DOUBLE_EQ(saldoCaixa(caixa) - caixaAntes, caso.caixa);
        EXPECT_DOUBLE_EQ(numero(saldo) - bancoAntes, caso.banco);

        // The dialog shows "BANCO" for anything but 'CAIXA' and passes its index; the settlement's
        // own destination decides.
        receber(titulo, "ESTORNAR", caixa, caso.destino == 0 ? 0 : 1);
        EXPECT_EQ(texto(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = %1").arg(titulo)), "NAO");
        EXPECT_DOUBLE_EQ(saldoCaixa(caixa), caixaAntes);
        EXPECT_DOUBLE_EQ(numero(saldo), bancoAntes);
    }
    // The cash summary reads the receipts as 'DUPLICATA-RE' lines of the sale's customer.
    EXPECT_EQ(texto("SELECT TIPO_MOVIMENTO || ':' || DC || ':' || ID_CLIENTE || ':' || ID_VENDA FROM CAIXA_MOVIMENTO "
                    "ORDER BY CODIGO ROWS 1"),
              "DUPLICATA-RE:CREDITO:5:44");
    // A long history is cut to the column's size instead of failing.
    EXPECT_EQ(valor("SELECT MAX(CHAR_LENGTH(HISTORICO)) FROM CAIXA_MOVIMENTO").toInt(), 250);

    // A receivable cancelled with its sale cannot be settled.
    const int cancelado = inserir("INSERT INTO FIN_CTARECEBER (EMPRESA, DOCUMENTO, VALOR, QUITADO, MOTIVO_BAIXA) "
                                  "VALUES (1, 'X', 10, 'CENCELADO', 999) RETURNING CODIGO");
    // Only the refusal is required, not its wording. QUITADO must be written CENCELADO, exactly as
    // in the insert above, because that is the value the tests use for cancelled titles.
    EXPECT_FALSE(recusa([&] { receber(cancelado, "BAIXAR", caixa, 0); }).isEmpty());
}

// Checks the rounding and the limits of SPPEDIDOS_CALCULA line by line, then the order's totals,
// the view that shows them, and the same order once it has no lines left.
TEST_F(EsquemaSubsistemasTest, TotaisDoPedido)
{
    const int pedido = inserir("INSERT INTO PEDIDOS (EMPRESA, CLIENTE, FORMAPAGTO) VALUES (1, 1, 1) RETURNING CODIGO");
    // Has a total of 99 and no lines. If the procedure touched orders other than the one
    // requested, this total would drop to 0, as happens to the emptied order at the end.
    const int outro = inserir("INSERT INTO PEDIDOS (EMPRESA, CLIENTE, FORMAPAGTO, VLR_TOTAL) VALUES (1, 1, 1, 99) "
                              "RETURNING CODIGO");
    // qtde, unit and desconto are the input, with desconto as a percentage; vlrDesconto and
    // vlrTotal are what the procedure must store. Item 1: 2 x 10.00 = 20.00, 10% of it is 2.00,
    // leaving 18.00. Item 7: 33.35% of 10.00 is 3.335, rounded to 3.34, leaving 6.66. Number 3 is
    // skipped, so the items are not consecutive.
    const struct
    {
        int item;
        double qtde, unit, desconto, vlrDesconto, vlrTotal;
    } linhas[] = {
        {1, 2, 10.00, 10, 2.00, 18.00},
        {2, 3, 5.555, 0, 0.00, 16.66},   // ABNT NBR 5891: 16.665 → 16.66 (even cent stays)
        {4, 1, 7.00, 150, 7.00, 0.00},   // a percentage above 100 gives the whole line
        {5, 1, 8.00, -5, 0.00, 8.00},    // a negative one gives none
        {6, 1, 0.135, 0, 0.00, 0.14},    // 0.135 → 0.14 (odd cent goes up)
        {7, 1, 10.00, 33.35, 3.34, 6.66}, // 3.335 → 3.34
    };
    // Only the input columns are inserted, so the amounts read later come from the procedure. The
    // numbers are sent as decimal text, so the database receives exactly 5.555 or 0.135. This
    // matters for the ties: a binary double slightly above or below the half cent could round the
    // other way.
    for (const auto& l : linhas)
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, REFERENCIA, QTDE, VLR_UNIT, DESCONTO) "
                                "VALUES (1, %1, %2, 'R%2', %3, %4, %5)")
                     .arg(pedido).arg(l.item).arg(l.qtde).arg(l.unit).arg(l.desconto));

    // Kept for a second run at the end, with the same company and order still bound.
    db::Query calcula(db(), tr(), "EXECUTE PROCEDURE SPPEDIDOS_CALCULA(:NEMPRESA, :NCODIGO)");
    calcula.setInt("NEMPRESA", 1);
    calcula.setInt("NCODIGO", pedido);
    calcula.execute();

    for (const auto& l : linhas) {
        db::Query q(db(), tr(), "SELECT VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS_ITENS WHERE CODIGO = :C AND ITEM = :I");
        q.setInt("C", pedido);
        q.setInt("I", l.item);
        q.open();
        // The tolerance only absorbs the conversion to double. It is far below one cent, so a tie
        // rounded the wrong way fails.
        EXPECT_NEAR(q.field(0).asDouble(), l.vlrDesconto, 1e-9) << l.item;
        EXPECT_NEAR(q.field(1).asDouble(), l.vlrTotal, 1e-9) << l.item;
    }
    db::Query p(db(), tr(), "SELECT QTDE_TOTAL, VLR_PRODUTOS, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS WHERE CODIGO = :C");
    p.setInt("C", pedido);
    p.open();
    // Quantities: 2 + 3 + 1 + 1 + 1 + 1 = 9. Gross: 20.00 + 16.66 + 7.00 + 8.00 + 0.14 + 10.00 =
    // 61.80. Discounts: 2.00 + 7.00 + 3.34 = 12.34. Changing a line of the table changes these
    // totals, the net of 49.46 and the percentage checked on the view.
    EXPECT_NEAR(p.field(0).asDouble(), 9.0, 1e-9);
    EXPECT_NEAR(p.field(1).asDouble(), 61.80, 1e-9);
    EXPECT_NEAR(p.field(2).asDouble(), 12.34, 1e-9);
    // The order's total is its net value, the sum of its lines: gross less discount.
    EXPECT_NEAR(p.field(3).asDouble(), 49.46, 1e-9);
    EXPECT_NEAR(p.field(3).asDouble(),
                numero(QStringLiteral("SELECT SUM(VLR_TOTAL) FROM PEDIDOS_ITENS WHERE CODIGO = %1").arg(pedido)), 1e-9);
    // Closed so that the same query can be opened again after the lines are deleted and show the
    // recalculated order.
    p.close();
    EXPECT_NEAR(numero(QStringLiteral("SELECT VALOR_LIQUIDO FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = %1").arg(pedido)),
                49.46, 1e-9);
    EXPECT_NEAR(numero(QStringLiteral("SELECT VLR_TOTAL FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = %1").arg(pedido)), 49.46, 1e-9);
    // 12.34 / 61.80 is 19.967...%, which the view gives with two decimals as 19.97.
    EXPECT_NEAR(numero(QStringLiteral("SELECT PERCENTUAL_DESCONTO FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = %1").arg(pedido)),
                19.97, 1e-9); // 12,34 of 61,80
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS WHERE CODIGO = %1").arg(outro)), 99.0);

    // An order whose last line was deleted goes back to zero.
    executar(QStringLiteral("DELETE FROM PEDIDOS_ITENS WHERE CODIGO = %1").arg(pedido));
    // With no lines to add up, the procedure must still write to the order; leaving it alone would
    // keep the old 49.46.
    calcula.execute();
    p.open();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.field(i).asDouble(), 0.0) << i;
}

// Builds a small statement with one revenue line, one expense line, a totalizer and a line without
// accounts, then adds entries that must count next to others that must not. Most of the excluded
// amounts are large enough to be noticed if they slipped in.
TEST_F(EsquemaSubsistemasTest, DemonstrativoDeResultado)
{
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', '+')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (2, 'DESPESAS', '-')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (3, 'RESULTADO', 'TOTALIZADOR')");
    executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (4, 'SEM CONTAS', '+')");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, ID_DRE) VALUES (10, '1.1', 'VENDAS', 1)");
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, ID_DRE) VALUES (20, '2.1', 'FORNEC', 2)");
    // This account has no ID_DRE, so it belongs to no line of the statement. The sale of 900
    // posted to it must not show up in the result.
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME) VALUES (30, '3.1', 'FORA DO DRE')");

    // Values in the order of the INSERT below: company, account, issue date, status, operation and
    // total. The first two are the ones that count, 500 and 0.333.
    const char* vendas[] = {
        "(1, 10, '2025-02-10', 'FECHADO', 'SAIDA', 500)",
        "(1, 10, '2025-02-11', 'TRANSMITIDO', 'SAIDA', 0.333)",
        "(1, 10, '2025-02-12', 'CANCELADO', 'CANCELADO', 70)", // cancelled
        "(1, 10, '2025-02-12', 'ABERTO', 'SAIDA', 40)",        // not concluded
        "(1, 10, '2025-03-01', 'FECHADO', 'SAIDA', 900)",      // outside the period
        "(1, 30, '2025-02-12', 'FECHADO', 'SAIDA', 900)",      // account outside the statement
    };
    for (const char* v : vendas)
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_PLANO_CONTAS, EMISSAO, STATUS, OPERACAO, TOTAL_NF) "
                                "VALUES %1").arg(QLatin1String(v)));
    // A receivable counts by what was paid and when: this 50 was received within the period. The
    // next one, of 70, is still open and must stay out.
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO) "
             "VALUES (1, 10, 50, 50, 'SIM', '2025-02-20')");
    executar("INSERT INTO FIN_CTARECEBER (EMPRESA, ID_PLANO_CONTA, VALOR, QUITADO) VALUES (1, 10, 70, 'NAO')");
    executar("INSERT INTO FIN_CTAPAGAR (EMPRESA, ID_PLANO_CONTA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO) "
             "VALUES (1, 20, 120, 120, 'SIM', '2025-02-05')");
    // a purchase counts once posted
    executar("INSERT INTO COMPRAS (EMPRESA, ID_PLANO_CONTAS, DATA, TOTAL_NF, ATUALIZADO) VALUES (1, 20, '2025-02-28', 80, 'SIM')");

    // SP_DRE is read with SELECT, as a procedure that returns rows, whereas the settlement and
    // order procedures are run with EXECUTE PROCEDURE. It receives only the period, with no
    // company.
    db::Query dre(db(), tr(), "SELECT CODIGO, DESCRICAO, VALOR FROM SP_DRE(:DATAINICIO, :DATAFIM)");
    dre.setDate("DATAINICIO", QDate(2025, 2, 1));
    // The last day is included: the purchase of 80 is dated 28 February and is part of the
    // expected expenses.
    dre.setDate("DATAFIM", QDate(2025, 2, 28));
    dre.open();
    // The rows are joined into one text, so a single comparison covers the values, the number of
    // rows and their order. The SELECT has no ORDER BY, so the order is the one the procedure
    // itself delivers.
    QStringList linhas;
    for (; !dre.eof(); dre.next())
        linhas << QStringLiteral("%1 %2 %3").arg(dre.field(0).asInt()).arg(dre.field(1).asString())
                      .arg(dre.field(2).asDouble(), 0, 'f', 2);
    // Revenue: 500 + 0.333 + 50 = 550.33. Expenses: the title of 120 plus the purchase of 80,
    // shown as -200.00 because the line's operation is '-'. The totalizer adds the lines before
    // it: 550.33 - 200.00 = 350.33. The line without accounts still appears, with 0.00.
    EXPECT_EQ(linhas.join(u'|').toStdString(), "1 RECEITA BRUTA 550.33|2 DESPESAS -200.00|3 RESULTADO 350.33|"
                                                "4 SEM CONTAS 0.00");
}

// Covers the views of cash, sales, receivables and bank slips with a single customer and sale,
// including an update made through VIEW_VENDAS. Later steps reuse the sale's code and the
// customer's data, so the inserts have to come first.
TEST_F(EsquemaSubsistemasTest, VisoesDasVendasEDosTitulos)
{
    // Code 7 is the user stored by abrirCaixa. NOME and USERNAME differ in case, so the check on
    // VIEW_CAIXA shows that USER_NOME comes from NOME.
    executar("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME) VALUES (7, 'MARIA', 'maria')");
    const int caixa = abrirCaixa();
    EXPECT_EQ(texto(QStringLiteral("SELECT USER_NOME FROM VIEW_CAIXA WHERE ID = %1").arg(caixa)), "MARIA");

    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, TIPO, END_ENDERECO, END_NUMERO, END_BAIRRO, "
             "END_CIDADE, END_UF, END_CEP) VALUES (5, 'ANA', '123.456.789-09', 'FISICA', 'RUA A', '10', 'CENTRO', "
             "'CAMPINAS', 'SP', '13000-000')");
    // The figures agree with each other: products of 100 less a discount of 10 give 90, all paid
    // in cash. From them the view must work out a discount of 10% and the payment method DINHEIRO,
    // and status code '0' must read as CONTINGÊNCIA.
    const int venda = inserir("INSERT INTO VENDAS (EMPRESA, ID_CLIENTE, TIPO_NF, NUMERO_NOTAFISCAL, TOTAL_NF, "
                              "VALOR_PRODUTOS, VLR_DESCONTO, VALORDINHEIRO, NFE_SITUACAOCODIGO) "
                              "VALUES (1, 5, 'NFCE', 12, 90, 100, 10, 90, '0') RETURNING CODIGO");
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, IN_VL_FEDERAL, IN_VL_ESTADUAL, IN_VL_MUNICIPAL) "
                            "VALUES (%1, 1, 4.5, 10, 0.5)").arg(venda));
    // This second item states only the federal tax. The view must add both items, 4.5 + 1.5 = 6
    // federal, and still give 10 state and 0.5 municipal, for a total of 16.5.
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, IN_VL_FEDERAL) VALUES (%1, 2, 1.5)").arg(venda));

    db::Query v(db(), tr(), "SELECT NOTAFISCAL, CLIENTE_NOME, CLIENTE_CPF_CNPJ, IBPT_TRIB_FEDERAL, IBPT_TRIB_ESTADUAL, "
                            "TOTAL_IMPOSTOS, PERCENTUAL_DESCONTO_CALCULADO, MEIO_PAGAMENTO, STATUS_NFE "
                            "FROM VIEW_VENDAS WHERE CODIGO = :C");
    v.setInt("C", venda);
    v.open();
    EXPECT_EQ(v.field(0).asInt(), 12);
    EXPECT_EQ(v.field(1).asString(), "ANA");
    EXPECT_EQ(v.field(2).asString(), "123.456.789-09");
    EXPECT_DOUBLE_EQ(v.field(3).asDouble(), 6.0);
    EXPECT_DOUBLE_EQ(v.field(4).asDouble(), 10.0);
    EXPECT_DOUBLE_EQ(v.field(5).asDouble(), 16.5);
    EXPECT_DOUBLE_EQ(v.field(6).asDouble(), 10.0);
    EXPECT_EQ(v.field(7).asString(), "DINHEIRO");
    EXPECT_EQ(v.field(8).asString(), "CONTINGÊNCIA");
    v.close();

    // The NFC-e screens post the transmission result through the view.
    db::Query grava(db(), tr(), "UPDATE VIEW_VENDAS SET NFE_SITUACAO_CODIGO = '100', NFE_CHAVE_ACESSO = :K, "
                                "NFE_PROTOCOLO_USO = '135250000000001', NFE_TRANSMITIDO = 'SIM', STATUS = 'TRANSMITIDO' "
                                "WHERE CODIGO = :C");
    grava.setString("K", QString(44, u'1'));
    grava.setInt("C", venda);
    // The view's names differ from the table's, such as NFE_SITUACAO_CODIGO for
    // NFE_SITUACAOCODIGO, so the update has to be passed on column by column. The check that
    // follows reads VENDAS directly and includes ID_CLIENTE, which the update does not mention and
    // must still be 5.
    grava.execute();
    EXPECT_EQ(texto(QStringLiteral("SELECT NFE_SITUACAOCODIGO || '|' || NFE_CHAVEACESSO || '|' || NFE_PROTOCOLOUSO || "
                                   "'|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || ID_CLIENTE FROM VENDAS "
                                   "WHERE CODIGO = %1").arg(venda)),
              QStringLiteral("100|%1|135250000000001|SIM|TRANSMITIDO|5").arg(QString(44, u'1')));

    // Three instalments of one invoice, one of them cancelled with the sale.
    for (int i = 1; i <= 3; ++i)
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, IDVENDA, NOTAFISCAL, PARCELA, DOCUMENTO, "
                                "VALOR, VALOR_PAGO, ESPECIE, QUITADO, DATA, DATA_PAGTO) VALUES (1, 5, %1, '77', %2, "
                                "'77/00%2', 30, %3, 'CREDITOLOJA', '%4', '2025-01-05', %5)")
                     .arg(venda).arg(i).arg(i == 1 ? 30 : 0)
                     .arg(i == 1 ? "SIM" : i == 3 ? "CENCELADO" : "NAO")
                     .arg(i == 1 ? "'2025-02-05'" : "NULL"));
    // The cancelled third instalment is missing both from the list and from the count after the
    // slash, hence 1/2 and 2/2 instead of 1/3 and 2/3. The first, already paid, is still listed.
    EXPECT_EQ(texto("SELECT LIST(PARCELA_INFO, ',') FROM (SELECT PARCELA_INFO FROM VIEW_BOLETOS WHERE NOTAFISCAL = '77' "
                    "ORDER BY PARCELA)"),
              "1/2,2/2");
    // Either row will do, since both instalments belong to the same customer and the address comes
    // from the customer's record.
    EXPECT_EQ(texto("SELECT ENDERECO_COMPLETO FROM VIEW_BOLETOS ROWS 1"),
              "RUA A, 10 - CENTRO - CAMPINAS/SP - CEP: 13000-000");
    // The invoice view follows the same rule: the paid and the open instalment count, the
    // cancelled one does not.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_FATURAS WHERE ID_VENDA = %1").arg(venda)).toInt(), 2);

    // Instalment 1 is the paid one, with 30 received of 30, so the difference is 0. The view
    // offers the payment date under two names, and both must return it.
    db::Query r(db(), tr(), "SELECT DATA_PAGAMENTO, DATA_PAGTO, VALOR_ORIGINAL, VALOR_DIFERENCA, NOME_CLIENTE, "
                            "BLOQUEADO FROM VIEW_FIN_CTARECEBER WHERE PARCELA = 1");
    r.open();
    EXPECT_EQ(r.field(0).asDate(), QDate(2025, 2, 5));
    EXPECT_EQ(r.field(1).asDate(), QDate(2025, 2, 5));
    EXPECT_EQ(r.field(2).asDouble(), 30.0);
    EXPECT_EQ(r.field(3).asDouble(), 0.0);
    EXPECT_EQ(r.field(4).asString(), "ANA");
    EXPECT_EQ(r.field(5).asString(), "NAO");
}

// Covers the views of order items, purchases and deliveries. The deliveries are compared with
// today's date, so their rows are built from an offset in days instead of fixed dates.
TEST_F(EsquemaSubsistemasTest, VisoesDosPedidosComprasERomaneio)
{
    const int pedido = inserir("INSERT INTO PEDIDOS (EMPRESA, CLIENTE, FORMAPAGTO) VALUES (1, 1, 1) RETURNING CODIGO");
    // The percentage (10) and the amount (1, which is 10% of 4 x 2.5) differ, so the check below
    // can tell which of the two the view returns.
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                            "DESCONTO, VLR_DESCONTO) VALUES (1, %1, 1, 'P1', 'CANETA', 4, 2.5, 10, 1)").arg(pedido));
    // The sale and NF-e imports hand VALOR_DESCONTO to the item insert as its discount percentage.
    db::Query i(db(), tr(), "SELECT PRODUTO_REFERENCIA, PRODUTO_DESCRICAO, VALOR_UNITARIO, QUANTIDADE, VALOR_DESCONTO "
                            "FROM VIEW_PEDIDOSITENS WHERE CODIGO_PEDIDO = :C");
    i.setInt("C", pedido);
    i.open();
    EXPECT_EQ(i.field(0).asString(), "P1");
    EXPECT_EQ(i.field(1).asString(), "CANETA");
    EXPECT_EQ(i.field(2).asDouble(), 2.5);
    EXPECT_EQ(i.field(3).asDouble(), 4.0);
    // Must be the percentage. If the view gave the amount of 1 instead, an import would apply a
    // discount of 1% rather than 10%.
    EXPECT_EQ(i.field(4).asDouble(), 10.0);

    executar("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (3, 'DISTRIBUIDORA')");
    // ATUALIZADO is left out, and a purchase entered this way must appear in the view with BAIXADO
    // as NAO.
    executar("INSERT INTO COMPRAS (EMPRESA, FORNECEDOR, NOTAFISCAL, DATAENTRADA, QTDE_PRODUTOS, TOTAL_NF) "
             "VALUES (1, 3, '991', '2025-04-02', 6, 120)");
    db::Query c(db(), tr(), "SELECT FORNECEDOR_NOME, BAIXADO, DATA_ENTRADA, QTDE_TOTAL, VLR_TOTAL FROM VIEW_COMPRAS");
    c.open();
    EXPECT_EQ(c.field(0).asString(), "DISTRIBUIDORA");
    EXPECT_EQ(c.field(1).asString(), "NAO");
    EXPECT_EQ(c.field(2).asDate(), QDate(2025, 4, 2));
    EXPECT_EQ(c.field(3).asDouble(), 6.0);
    EXPECT_EQ(c.field(4).asDouble(), 120.0);

    // Read once, so all cases share the same reference day. The expected day counts hold only
    // while the database's current date is this same day.
    const QDate hoje = QDate::currentDate();
    // dias is the scheduled date counted from today. para and atraso never go below zero: two days
    // late gives 0 and 2, two days ahead gives 2 and 0. A delivered sale shows FINALIZADO with
    // both at 0, even when its date has passed.
    const struct
    {
        int dias;
        const char* status;
        const char* prioridade;
        int para, atraso;
    } casos[] = {
        {-2, "AGENDADA", "CRÍTICA", 0, 2},
        {0, "AGENDADA", "ALTA", 0, 0},
        {2, "AGENDADA", "MÉDIA", 2, 0},
        {6, "AGENDADA", "BAIXA", 6, 0},
        {30, "AGENDADA", "NORMAL", 30, 0},
        {-2, "ENTREGUE", "FINALIZADO", 0, 0},
    };
    // Incremented before each insert, so the invoices run from 101 to 106 and each case finds its
    // own row by number.
    int numeroNota = 100;
    for (const auto& c : casos) {
        // Neither customer nor carrier is given, so the view must also keep sales that lack them.
        // The freight code '1' must come out as POR CONTA DO DESTINATÁRIO and the quantity of 3 as
        // the volume.
        db::Query ins(db(), tr(), "INSERT INTO VENDAS (EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, DATA_ENTREGA_AGENDADA, "
                                  "STATUS_ENTREGA, FRETE, FRETE_QUANTIDADE) VALUES (1, 'NFE', :N, :D, :S, '1', 3)");
        ins.setInt("N", ++numeroNota);
        ins.setDate("D", hoje.addDays(c.dias));
        ins.setString("S", c.status);
        ins.execute();
        db::Query q(db(), tr(), "SELECT PRIORIDADE_ENTREGA, DIAS_PARA_ENTREGA, DIAS_ATRASO_ENTREGA, "
                                "TRANSPORTADORA_FRETE_STATUS, TRANSPORTADORA_VOLUME FROM VIEW_ROMANEIO "
                                "WHERE NUMERO_NOTAFISCAL = :N");
        q.setInt("N", numeroNota);
        q.open();
        // ASSERT ends the test here when the view has no row for the sale, since the field checks
        // below would have nothing to read.
        ASSERT_FALSE(q.eof()) << c.dias;
        // Compared as UTF-8 text because the expected priorities have accents, and this way a
        // failure prints them in readable form.
        EXPECT_EQ(q.field(0).asString().toStdString(), c.prioridade) << c.dias;
        EXPECT_EQ(q.field(1).asInt(), c.para) << c.dias;
        EXPECT_EQ(q.field(2).asInt(), c.atraso) << c.dias;
        EXPECT_EQ(q.field(3).asString(), "POR CONTA DO DESTINATÁRIO");
        EXPECT_EQ(q.field(4).asDouble(), 3.0);
    }
    // An NF-e not yet numbered is not shipped.
    executar("INSERT INTO VENDAS (EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL) VALUES (1, 'NFE', 0)");
    // The six invoices of the table above, and no seventh for the sale with number 0. Adding a
    // case there means raising this number.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VIEW_ROMANEIO").toInt(), 6);
}

} // namespace
