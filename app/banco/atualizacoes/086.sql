-- O item da venda guarda o fundo de combate à pobreza da substituição tributária (a base, o
-- percentual e o valor do FCP-ST, vBCFCPST, pFCPST e vFCPST) e a sua parte do frete e do seguro da
-- nota: o item de uma devolução leva a parte do frete e do seguro que o item vendido trazia nas
-- suas bases, e a nota a escreve onde o leiaute a põe.
ALTER TABLE VENDAS_ITENS ADD VBC_FCPST FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD PFCPST FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD VLR_FCPST FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD VLR_FRETE FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD VLR_SEGURO FVALOR DEFAULT 0;
