-- A venda cujo pagamento (o PIX) a linha do banco recebeu: desfeita a venda (cancelada, ou a NF-e
-- denegada), o que ela deixou na conta sai por uma linha de estorno da mesma venda.
ALTER TABLE CONTA_CORRENTE_MOVIMENTO ADD ID_VENDA FINTEIRO;
CREATE INDEX IDX_CC_MOVIMENTO_VENDA ON CONTA_CORRENTE_MOVIMENTO (ID_VENDA);
