-- O evento processado da carta de correção da NF-e, guardado no banco junto com os documentos da
-- venda: a última carta que a SEFAZ registrou (uma carta posterior substitui as anteriores), como o
-- seu arquivo a tem. Todo terminal o lê, e ele volta com o banco restaurado em outro computador: a
-- reimpressão grava a carta guardada na pasta de eventos quando não há ali arquivo com o seu nome.
ALTER TABLE VENDAS_DOCUMENTO_REGISTRO ADD CARTA_CORRECAO BLOB SUB_TYPE BINARY;
