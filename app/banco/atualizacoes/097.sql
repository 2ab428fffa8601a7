-- A parte do item no que as formas de pagamento da venda acrescentam (o acréscimo da forma do
-- cartão ou do crediário) ou tiram (o seu desconto). O documento leva essas partes no vOutro e no
-- vDesc do item e o imposto do item é calculado com elas; ficam fora do VLR_OUTROS e do
-- VLR_DESCONTO, que são os digitados, para saírem inteiras quando as parcelas saem.
ALTER TABLE VENDAS_ITENS ADD VLR_OUTROS_FORMA FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD VLR_DESCONTO_FORMA FVALOR DEFAULT 0;
