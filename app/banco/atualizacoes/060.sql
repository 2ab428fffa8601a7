-- A devolução em dinheiro de uma venda cancelada que foi recebida em um caixa já fechado sai de um
-- caixa aberto. Quando a SEFAZ já registrou o cancelamento e não há caixa aberto no terminal que
-- cancela, a devolução fica devida por esse terminal: uma linha por venda, com o terminal, a empresa
-- e quem cancelou. A próxima abertura de caixa nesse terminal lança a devolução no caixa aberto
-- (linha 'ESTORNO-VD') e apaga a linha daqui, na mesma transação. O valor é o que os caixas
-- fechados receberam da venda e ainda não foi devolvido.
CREATE TABLE CAIXA_DEVOLUCAO_PENDENTE (
    ID_VENDA       FINTEIRO NOT NULL,
    EMPRESA        FINTEIRO NOT NULL,
    NOME_TERMINAL  FNOME NOT NULL,
    ID_USUARIO     FINTEIRO,
    DATA_REGISTRO  DATAHORA DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT PK_CAIXA_DEVOLUCAO_PENDENTE PRIMARY KEY (ID_VENDA),
    CONSTRAINT FK_CAIXA_DEVOLUCAO_VENDA FOREIGN KEY (ID_VENDA) REFERENCES VENDAS (CODIGO) ON DELETE CASCADE
);

CREATE INDEX IDX_CAIXA_DEVOLUCAO_TERMINAL ON CAIXA_DEVOLUCAO_PENDENTE (EMPRESA, NOME_TERMINAL);
