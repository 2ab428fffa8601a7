-- A versão das configurações da empresa: muda a cada alteração da linha da empresa, menos quando
-- só os contadores de numeração andam (o sorteio do número de uma NFC-e ou NF-e). Cada terminal
-- relê as configurações antes de um documento só quando ela mudou.
ALTER TABLE CONFIG_EMPRESAS ADD VERSAO_CONFIG BIGINT DEFAULT 0;
