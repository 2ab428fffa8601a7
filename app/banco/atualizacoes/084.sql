-- O item de uma devolução guarda a quantidade do item da NF-e referenciada que ele devolve: a nota
-- diz a parte devolvida (pDevol) sem ler de novo a nota de origem.
ALTER TABLE VENDAS_ITENS ADD QTDE_REFERENCIADA FVALOR DEFAULT 0;
