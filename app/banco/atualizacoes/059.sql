-- Uma venda do PDV cuja NFC-e pode estar na SEFAZ e não pôde ser confirmada agora fica guardada
-- ('SIM'): o caixa sai dela e continua vendendo, nada dela é apagado nem pago de novo, e ela segue
-- listada com a sua chave para ser concluída depois (a recuperação da abertura do PDV, a
-- manutenção de NFC-e de qualquer terminal).
ALTER TABLE VENDAS ADD PDV_SEPARADA FBOOLEAN DEFAULT 'NAO';
