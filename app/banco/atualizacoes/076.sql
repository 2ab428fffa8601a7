-- A margem de valor agregado com que o ICMS-ST do item foi calculado (pMVAST), guardada ao lado da
-- alíquota do ST (ICMS_ST), para a nota levar as duas como foram usadas.
ALTER TABLE VENDAS_ITENS ADD MVA_ST FVALOR DEFAULT 0;
