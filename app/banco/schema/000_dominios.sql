-- Domínios do esquema base. Toda coluna das tabelas do sistema é declarada sobre eles.
-- Valores monetários, quantidades e alíquotas são de ponto flutuante no banco; o programa
-- os trata como moeda de quatro casas e arredonda pela ABNT NBR 5891 a cada soma.
-- Os sinalizadores são os textos 'SIM'/'NAO' (sem CHECK no domínio: onde a tabela exige
-- só esses dois valores, a própria tabela declara a restrição).

CREATE DOMAIN FINTEIRO AS INTEGER;
CREATE DOMAIN FVALOR AS DOUBLE PRECISION;
CREATE DOMAIN FCODIGO AS VARCHAR(60);
CREATE DOMAIN FNOME AS VARCHAR(250);
CREATE DOMAIN FTEXTO AS BLOB SUB_TYPE TEXT;
CREATE DOMAIN FDATA AS DATE;
CREATE DOMAIN FHORA AS TIME;
CREATE DOMAIN DATAHORA AS TIMESTAMP;
CREATE DOMAIN FBOOLEAN AS VARCHAR(3);
