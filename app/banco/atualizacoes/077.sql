-- Quando a SEFAZ autorizou a NFC-e da venda, pela resposta dela (dhRecbto). Uma venda cujo
-- documento não foi encontrado em lugar nenhum (nem o arquivo nem o texto guardado com ela) é
-- registrada pela resposta da consulta da chave: a chave, o protocolo e esta data e hora.
ALTER TABLE VENDAS ADD NFE_AUTORIZACAO DATAHORA;
