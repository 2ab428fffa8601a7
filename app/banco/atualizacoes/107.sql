-- Uma empresa nova começa no modelo 55 da NF-e, série 1: o banco novo as deixava em 0, e nenhuma
-- NF-e sai com modelo ou série 0. As empresas já gravadas ficam como estão: a tela de
-- configurações e a emissão dizem em palavras o que corrigir.
ALTER TABLE CONFIG_EMPRESAS ALTER NFE_MODELO SET DEFAULT 55;
ALTER TABLE CONFIG_EMPRESAS ALTER NFE_SERIE SET DEFAULT 1;
