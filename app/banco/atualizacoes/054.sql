-- O texto do documento fiscal assinado de cada venda, gravado no banco junto com o registro do
-- arquivo, no momento da assinatura: todo terminal o lê, e ele volta com o banco restaurado em
-- outro computador, mesmo quando o arquivo não está onde foi gravado. Uma linha por venda (o
-- último documento assinado dela), com a chave do documento.
CREATE TABLE VENDAS_DOCUMENTO_REGISTRO (
    VENDA      INTEGER NOT NULL,
    CHAVE      VARCHAR(44) NOT NULL,
    DOCUMENTO  BLOB SUB_TYPE BINARY NOT NULL,
    CONSTRAINT PK_VENDAS_DOCUMENTO_REGISTRO PRIMARY KEY (VENDA)
);
