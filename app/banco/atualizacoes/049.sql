-- Índice da descrição dos produtos em maiúsculas, para as pesquisas que comparam a descrição sem
-- distinguir maiúsculas de minúsculas (o que se digita e o que foi gravado, às vezes em minúsculas,
-- pelo cadastro ou pela entrada de notas de fornecedores).
CREATE INDEX IDX_CAD_PRODUTOS_DESCR_MAIUSC ON CAD_PRODUTOS COMPUTED BY (UPPER(DESCRICAO));
