-- A tabela IBPT guarda uma linha por código e EX-TIPI: a chave passa a ser (ID, EXTIPI), com ''
-- para o código sem EX. Linhas antigas com EXTIPI nulo continuam valendo como "sem EX" para quem
-- lê a tabela; a importação seguinte a regrava inteira com ''.
ALTER TABLE CAD_IBPT DROP CONSTRAINT PK_CAD_IBPT;

ALTER TABLE CAD_IBPT ALTER COLUMN EXTIPI SET DEFAULT '';

ALTER TABLE CAD_IBPT ADD CONSTRAINT UNQ_CAD_IBPT_ID_EXTIPI UNIQUE (ID, EXTIPI);
