-- Os documentos da venda depois do envio, guardados no banco junto com o documento assinado: o
-- documento processado (autorizado ou denegado, com o protocolo da SEFAZ) e o evento de
-- cancelamento processado. Todo terminal os lê, e eles voltam com o banco restaurado em outro
-- computador: a impressão, o e-mail, a carta de correção e o cancelamento usam o texto guardado
-- quando o arquivo não está neste computador ou não é mais o mesmo.
ALTER TABLE VENDAS_DOCUMENTO_REGISTRO ADD PROCESSADO BLOB SUB_TYPE BINARY;
ALTER TABLE VENDAS_DOCUMENTO_REGISTRO ADD CANCELAMENTO BLOB SUB_TYPE BINARY;
