-- O item da compra guarda o que a nota cobra por ele além do valor da linha (frete, seguro,
-- outras despesas, IPI, ICMS-ST e FCP-ST, com o arredondamento que leva a soma dos itens ao vNF):
-- o custo de cada unidade é a linha menos o desconto mais esses encargos, o que as duplicatas
-- fazem a loja pagar. Guarda também se o preço de venda foi digitado na grade da compra (só esse
-- passa ao produto na baixa) e o que a baixa lançou no estoque (produto, quantidade e valor de
-- cada unidade), que o estorno retira tal como foi lançado, ainda que o item mude depois.
ALTER TABLE COMPRAS_ITENS ADD VL_ENCARGOS FVALOR;
ALTER TABLE COMPRAS_ITENS ADD PRC_VENDA_DIGITADO FBOOLEAN DEFAULT 'NAO';
ALTER TABLE COMPRAS_ITENS ADD BAIXA_PRODUTO FINTEIRO;
ALTER TABLE COMPRAS_ITENS ADD BAIXA_QTD FQUANTIDADE;
ALTER TABLE COMPRAS_ITENS ADD BAIXA_VALOR FVALOR;
-- A Ciência da Operação que a SEFAZ registrou (ou disse já ter registrado, 573) para uma chave,
-- por CNPJ da empresa: não é perguntada nem enviada de novo.
CREATE TABLE NFE_CIENCIA_REGISTRADA (
    CNPJ          VARCHAR(14) NOT NULL,
    CHAVE         VARCHAR(44) NOT NULL,
    DATA_REGISTRO TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    CSTAT         FINTEIRO,
    CONSTRAINT PK_NFE_CIENCIA_REGISTRADA PRIMARY KEY (CNPJ, CHAVE)
);
