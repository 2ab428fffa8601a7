-- Vendas e documentos fiscais de saída (venda de PDV, NFC-e, NF-e) com seus itens.
-- As colunas da reforma tributária (IBS, CBS, IS) vêm das atualizações numeradas 24, 25, 35 e
-- 36; as colunas de entrega das vendas, com as tabelas de entrega, da atualização 41.

-- Uma venda ou documento fiscal. NFE_SITUACAOCODIGO: 'A' venda de PDV ainda não enviada, '1'
-- NF-e em digitação, o cStat da última resposta da SEFAZ, '3' cancelada, 'I' número inutilizado.
-- NFE_TRANSMITIDO: 'SIM', 'NAO' ou 'OFFLINE'. STATUS: 'ABERTO', 'FATURADO', 'TRANSMITIDO',
-- 'CONTIGENCIA' (assim gravado), 'FECHADO' ou 'CANCELADO'.
CREATE TABLE VENDAS (
    CODIGO                          FINTEIRO NOT NULL,
    EMPRESA                         FINTEIRO,
    TIPO_NF                         FCODIGO,
    MODELO                          FCODIGO,
    SERIE                           FCODIGO,
    NUMERO_NOTAFISCAL               FINTEIRO DEFAULT 0,
    CFOP                            FINTEIRO,
    FINALIDADE                      FCODIGO DEFAULT '0',
    OPERACAO                        FCODIGO DEFAULT 'SAIDA',
    STATUS                          FCODIGO DEFAULT 'ABERTO',
    CUPOM                           FBOOLEAN DEFAULT 'NAO',
    EMISSAO                         FDATA DEFAULT CURRENT_DATE,
    DATA_ENTRADASAIDA               FDATA,
    HORA                            FHORA,
    NOME_TERMINAL                   FNOME,
    HDDSERIE                        FCODIGO,
    ID_USUARIO                      FINTEIRO,
    ID_CAIXA                        FINTEIRO,
    ID_CLIENTE                      FINTEIRO,
    CLIENTE_CPFCNPJ                 FCODIGO,
    ID_VENDEDOR                     FINTEIRO,
    ID_PEDIDO                       FINTEIRO,
    ID_FORMAPAGTO                   FINTEIRO,
    ID_TRANSPORTADORA               FINTEIRO,
    ID_PLANO_CONTAS                 FINTEIRO,
    TABELA                          FINTEIRO,
    CONFERENCIA                     FINTEIRO DEFAULT 0,
    QTDE_PRODUTOS                   FVALOR DEFAULT 0,
    QTDITENSCANCELADOS              FINTEIRO DEFAULT 0,
    QTDITENSBALANCA                 FINTEIRO DEFAULT 0,
    VALOR_PRODUTOS                  FVALOR DEFAULT 0,
    VALORACRESCIMO                  FVALOR DEFAULT 0,
    NATUREZAACRESCIMO               FNOME,
    ALIQ_DESCONTO                   FVALOR DEFAULT 0,
    VLR_DESCONTO                    FVALOR DEFAULT 0,
    VLR_FRETE                       FVALOR DEFAULT 0,
    VLR_SEGURO                      FVALOR DEFAULT 0,
    VLR_DESPESAS_ASSESSORIAS        FVALOR DEFAULT 0,
    TOTAL_NF                        FVALOR DEFAULT 0,
    VLR_CUSTO_PRODUTO               FVALOR DEFAULT 0,
    ICMS_BASECALCULO                FVALOR DEFAULT 0,
    ICMS_VALOR                      FVALOR DEFAULT 0,
    VLR_ICMS                        FVALOR DEFAULT 0,
    ICMS_BASECALCULO_SUBSTITUICAO   FVALOR DEFAULT 0,
    ICMS_BASECALCULO_SUBSTITUICAO_V FVALOR DEFAULT 0,
    IPI_VALOR                       FVALOR DEFAULT 0,
    VLR_PIS                         FVALOR DEFAULT 0,
    VLR_COFINS                      FVALOR DEFAULT 0,
    VALORRECEBIDO                   FVALOR DEFAULT 0,
    VALORDINHEIRO                   FVALOR DEFAULT 0,
    TROCO                           FVALOR DEFAULT 0,
    VALORCARTAODEBITO               FVALOR DEFAULT 0,
    VALORCARTAOCREDITO              FVALOR DEFAULT 0,
    VALORPRAZO                      FVALOR DEFAULT 0,
    VALORCHEQUE                     FVALOR DEFAULT 0,
    VLR_PIX                         FVALOR DEFAULT 0,
    VLR_RECEBIDO                    FVALOR DEFAULT 0,
    VLR_CAIXA                       FVALOR DEFAULT 0,
    QUITADO                         FCODIGO DEFAULT 'NAO',
    CARTAO_TPINTEGRA                FINTEIRO,
    CARTAO_CNPJ                     FCODIGO,
    CARTAO_TPBANDEIRA               FINTEIRO,
    CARTAO_NUMERO_AUTORIZACAO       FCODIGO,
    FRETE                           FCODIGO,
    FRETE_QUANTIDADE                FVALOR DEFAULT 0,
    FRETE_ESPECIE                   FCODIGO,
    FRETE_MARCA                     FCODIGO,
    FRETE_NUMERO                    FCODIGO,
    FRETE_PBRUTO                    FVALOR DEFAULT 0,
    FRETE_PLIQUIDO                  FVALOR DEFAULT 0,
    OBS1                            FTEXTO,
    OBS2                            FTEXTO,
    CHAVE_NFE_REFERENCIADA          FCODIGO,
    NFE_SITUACAOCODIGO              FCODIGO,
    NFE_SITUACAOSEFAZ               FTEXTO,
    NFE_TRANSMITIDO                 FCODIGO DEFAULT 'NAO',
    NFE_ASSINADO                    FBOOLEAN DEFAULT 'NAO',
    NFE_VALIDADO                    FBOOLEAN DEFAULT 'NAO',
    NFE_APROVADA                    FBOOLEAN DEFAULT 'NAO',
    NFE_NFECANCELADA                FBOOLEAN DEFAULT 'NAO',
    NFE_ARQUIVO                     FNOME,
    NFE_CHAVEACESSO                 FCODIGO,
    NFE_RECIBO                      FCODIGO,
    NFE_PROTOCOLOUSO                FCODIGO,
    NFE_CERTIFICADO                 FCODIGO,
    CANCELAMENTO_DATA               DATAHORA,
    CANCELAMENTO_USUARIO            FNOME,
    CANCELAMENTO_MOTIVO             FTEXTO,
    CANCELAMENTO_CODIGORETORNO      FCODIGO,
    CANCELAMENTO_PROTOCOLO          FCODIGO,
    CANCELAMENTO_SITUACAO           FTEXTO,
    DATA_CRIACAO                    DATAHORA,
    DATA_ATUALIZACAO                DATAHORA,
    CONSTRAINT PK_VENDAS PRIMARY KEY (CODIGO)
);

CREATE INDEX IDX_VENDAS_EMPRESA_EMISSAO ON VENDAS (EMPRESA, EMISSAO);
CREATE INDEX IDX_VENDAS_TERMINAL_STATUS ON VENDAS (NOME_TERMINAL, STATUS);
CREATE INDEX IDX_VENDAS_NUMERO_NOTAFISCAL ON VENDAS (EMPRESA, NUMERO_NOTAFISCAL);
CREATE INDEX IDX_VENDAS_CAIXA ON VENDAS (ID_CAIXA);
CREATE INDEX IDX_VENDAS_CLIENTE ON VENDAS (ID_CLIENTE);
CREATE INDEX IDX_VENDAS_PEDIDO ON VENDAS (ID_PEDIDO);
CREATE INDEX IDX_VENDAS_CHAVEACESSO ON VENDAS (NFE_CHAVEACESSO);

CREATE SEQUENCE GEN_VENDAS;

CREATE TRIGGER TRG_VENDAS_BI FOR VENDAS
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE ATUAL BIGINT;
BEGIN
  IF (NEW.CODIGO IS NULL) THEN
    NEW.CODIGO = NEXT VALUE FOR GEN_VENDAS;
  ELSE IF (NEW.CODIGO > GEN_ID(GEN_VENDAS, 0)) THEN
    ATUAL = GEN_ID(GEN_VENDAS, NEW.CODIGO - GEN_ID(GEN_VENDAS, 0));
END;

-- Itens de uma venda: CODIGO é a venda, ITEM o número do item nela (1, 2, 3 ...).
CREATE TABLE VENDAS_ITENS (
    CODIGO             FINTEIRO NOT NULL,
    ITEM               FINTEIRO NOT NULL,
    EMPRESA            FINTEIRO,
    STATUS             FCODIGO,
    ID_PRODUTO         FINTEIRO,
    REFERENCIA_PRODUTO FCODIGO,
    CODIGOBARRA        FCODIGO,
    BALANCA            FBOOLEAN DEFAULT 'NAO',
    DESCRICAO          FNOME,
    NCM                FCODIGO,
    CEST               FCODIGO,
    EXTIPI             FCODIGO,
    CFOP               FINTEIRO,
    UND                FCODIGO,
    QUANTIDADE         FVALOR DEFAULT 0,
    VLR_UNIT           FVALOR DEFAULT 0,
    VLR_BRUTO          FVALOR DEFAULT 0,
    DESCONTO           FVALOR DEFAULT 0,
    VLR_DESCONTO       FVALOR DEFAULT 0,
    VLR_TOTAL          FVALOR DEFAULT 0,
    VLR_OUTROS         FVALOR DEFAULT 0,
    VLR_CUSTO_PRODUTO  FVALOR DEFAULT 0,
    ICMS               FVALOR DEFAULT 0,
    BASE_ICMS          FVALOR DEFAULT 0,
    VLR_ICMS           FVALOR DEFAULT 0,
    ICMS_ST            FVALOR DEFAULT 0,
    BICMS_ST           FVALOR DEFAULT 0,
    VLR_ICMS_ST        FVALOR DEFAULT 0,
    IPI                FVALOR DEFAULT 0,
    BASE_IPI           FVALOR DEFAULT 0,
    VLR_IPI            FVALOR DEFAULT 0,
    PPIS               FVALOR DEFAULT 0,
    BASE_PIS_ICMS      FVALOR DEFAULT 0,
    VPIS               FVALOR DEFAULT 0,
    PCOFINS            FVALOR DEFAULT 0,
    BASE_COFINS_ICMS   FVALOR DEFAULT 0,
    VCOFINS            FVALOR DEFAULT 0,
    IDCSTORIGEM        FINTEIRO,
    IDCSTCSOSN         FINTEIRO,
    IDCSTIPI           FINTEIRO,
    IDCSTPIS           FINTEIRO,
    IDCSTCOFINS        FINTEIRO,
    IN_ALIQ_MUNICIPAL  FVALOR DEFAULT 0,
    IN_VL_MUNICIPAL    FVALOR DEFAULT 0,
    IN_ALIQ_ESTADUAL   FVALOR DEFAULT 0,
    IN_VL_ESTADUAL     FVALOR DEFAULT 0,
    IN_ALIQ_FEDERAL    FVALOR DEFAULT 0,
    IN_VL_FEDERAL      FVALOR DEFAULT 0,
    NUMERO_NOTAFISCAL  FINTEIRO,
    MODELO             FCODIGO,
    SERIE              FCODIGO,
    TIPONF             FCODIGO,
    DATA_EMISSAO       FDATA,
    OPERACAO           FCODIGO,
    ID_CLIENTE         FINTEIRO,
    ID_VENDEDOR        FINTEIRO,
    TABELA             FINTEIRO,
    FORMAPAGTO         FINTEIRO,
    TRANSPORTADORA     FINTEIRO,
    DATA_CRIACAO       DATAHORA,
    DATA_ATUALIZACAO   DATAHORA,
    CONSTRAINT PK_VENDAS_ITENS PRIMARY KEY (CODIGO, ITEM),
    CONSTRAINT FK_VENDAS_ITENS_VENDA FOREIGN KEY (CODIGO) REFERENCES VENDAS (CODIGO) ON DELETE CASCADE
);

CREATE INDEX IDX_VENDAS_ITENS_PRODUTO ON VENDAS_ITENS (ID_PRODUTO);
