-- O código numérico aleatório (cNF) da chave de acesso fica com a venda quando o número da nota é
-- sorteado, para que toda nova montagem do documento (reenvio, consulta após duplicidade) dê a mesma
-- chave.
ALTER TABLE VENDAS ADD NFE_CNF FINTEIRO;
