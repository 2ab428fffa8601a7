-- Chaves estrangeiras entre tabelas de subsistemas diferentes, criadas depois de todas elas.

-- Títulos a pagar de uma compra. A primeira atualização numerada remove esta chave, renomeia
-- IDVENDA para IDCOMPRA e a refaz sobre COMPRAS.
ALTER TABLE FIN_CTAPAGAR ADD CONSTRAINT FK_FIN_CTAPAGAR_IDVENDA
    FOREIGN KEY (IDVENDA) REFERENCES VENDAS (CODIGO);
