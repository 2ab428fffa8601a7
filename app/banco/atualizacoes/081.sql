-- O que o item levou da redução da base e do fundo de combate à pobreza do produto, como o cálculo
-- do item os aplicou: o percentual de redução da base do ICMS (pRedBC) e o FCP da operação própria
-- (vBCFCP, pFCP, vFCP), para a nota os escrever como foram calculados.
ALTER TABLE VENDAS_ITENS ADD PREDBC_ICMS FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD VBC_FCP FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD PFCP FVALOR DEFAULT 0;
ALTER TABLE VENDAS_ITENS ADD VLR_FCP FVALOR DEFAULT 0;
