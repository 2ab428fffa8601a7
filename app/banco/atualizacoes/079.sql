-- O suprimento que sai do cofre para um turno está no extrato do cofre na hora, como a retirada
-- da abertura do turno e a transferência para um turno: o dinheiro já saiu. Os suprimentos que
-- ainda aguardavam a conferência do turno entram no extrato; só a sangria recebida aguarda.
UPDATE COFRE_MOVIMENTO SET CONFERIDO = 'SIM'
 WHERE TIPO_MOVIMENTO = 'SUPRIMENTO' AND DC = 'DEBITO' AND CONFERIDO = 'NAO' AND COALESCE(ID_CAIXA, 0) > 0;
