-- O documento fiscal de registro da venda: o arquivo do documento assinado, gravado no momento da
-- assinatura (encontrá-lo não exige procurar nas pastas de documentos), e o recibo do lote que a
-- SEFAZ recebeu para processar (103), consultado antes da chave nas tentativas seguintes.
ALTER TABLE VENDAS ADD NFE_ARQUIVO_REGISTRO FNOME;
ALTER TABLE VENDAS ADD NFE_RECIBO_LOTE VARCHAR(15);
