-- Os preços que a baixa de uma compra trocou em cada produto: os de antes (ANT_) e os que ela
-- deixou (BX_). O estorno devolve ao produto os de antes quando ele ainda tem os que a baixa deixou;
-- um produto cujos preços mudaram depois (outra compra, o cadastro) fica como está.
CREATE TABLE COMPRAS_PRECOS_BAIXA (
    COMPRA          FINTEIRO NOT NULL,
    PRODUTO         FINTEIRO NOT NULL,
    ANT_PRC_COMPRAS FVALOR,
    ANT_PRC_CUSTO   FVALOR,
    ANT_MG_LUCRO    FVALOR,
    ANT_PRC_VENDA   FVALOR,
    BX_PRC_COMPRAS  FVALOR,
    BX_PRC_CUSTO    FVALOR,
    BX_MG_LUCRO     FVALOR,
    BX_PRC_VENDA    FVALOR,
    CONSTRAINT PK_COMPRAS_PRECOS_BAIXA PRIMARY KEY (COMPRA, PRODUTO),
    CONSTRAINT FK_COMPRAS_PRECOS_BAIXA FOREIGN KEY (COMPRA) REFERENCES COMPRAS (CODIGO) ON DELETE CASCADE
);
