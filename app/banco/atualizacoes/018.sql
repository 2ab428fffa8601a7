-- A empresa escolhe se emite os grupos da reforma tributária (IBS, CBS, IS).
ALTER TABLE CONFIG_EMPRESAS ADD GERA_REFORMA_TRIBUTARIA FBOOLEAN DEFAULT 'NAO';
