-- Toda alteração da linha da empresa avança a versão das configurações; o sorteio de um número
-- (que grava VERSAO_CONFIG = -1 junto com o contador) a mantém como estava.
CREATE TRIGGER TRG_CONFIG_EMPRESAS_VERSAO FOR CONFIG_EMPRESAS
ACTIVE BEFORE UPDATE POSITION 10
AS
BEGIN
  IF (NEW.VERSAO_CONFIG IS NOT DISTINCT FROM -1) THEN
    NEW.VERSAO_CONFIG = COALESCE(OLD.VERSAO_CONFIG, 0);
  ELSE
    NEW.VERSAO_CONFIG = COALESCE(OLD.VERSAO_CONFIG, 0) + 1;
END;
