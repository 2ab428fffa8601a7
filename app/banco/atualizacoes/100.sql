-- O item de uma devolução guarda a linha (o ITEM) da NF-e referenciada que ele devolve: cada linha
-- vendida volta ao seu próprio preço, e o que as devoluções já deram de volta é somado por linha.
ALTER TABLE VENDAS_ITENS ADD ITEM_REFERENCIADO FINTEIRO;
