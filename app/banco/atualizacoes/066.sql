-- O saldo aberto de um título acompanha o seu valor: editado o valor de um título aberto, o saldo
-- passa a ser o novo valor (a não ser que quem grava informe o saldo junto), de modo que o crédito
-- utilizado do cliente e os totais do painel somam o que se deve. Um título baixado (ou cancelado)
-- guarda o valor com que foi baixado: mudá-lo é recusado com o motivo em palavras.

CREATE TRIGGER TRG_FIN_CTAPAGAR_BU FOR FIN_CTAPAGAR
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF (NEW.VALOR IS NOT DISTINCT FROM OLD.VALOR) THEN
    EXIT;
  IF (COALESCE(OLD.QUITADO, 'NAO') <> 'NAO') THEN
    EXCEPTION E_FINANCEIRO 'Este título já foi baixado: o seu valor não pode ser alterado.';
  IF (COALESCE(NEW.QUITADO, 'NAO') = 'NAO' AND NEW.VALOR_SALDO IS NOT DISTINCT FROM OLD.VALOR_SALDO) THEN
    NEW.VALOR_SALDO = COALESCE(NEW.VALOR, 0) - COALESCE(NEW.VALOR_PAGO, 0);
END;

CREATE TRIGGER TRG_FIN_CTARECEBER_BU FOR FIN_CTARECEBER
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF (NEW.VALOR IS NOT DISTINCT FROM OLD.VALOR) THEN
    EXIT;
  IF (COALESCE(OLD.QUITADO, 'NAO') <> 'NAO') THEN
    EXCEPTION E_FINANCEIRO 'Este título já foi baixado: o seu valor não pode ser alterado.';
  IF (COALESCE(NEW.QUITADO, 'NAO') = 'NAO' AND NEW.VALOR_SALDO IS NOT DISTINCT FROM OLD.VALOR_SALDO) THEN
    NEW.VALOR_SALDO = COALESCE(NEW.VALOR, 0) - COALESCE(NEW.VALOR_PAGO, 0);
END;

-- Os saldos que ficaram com o valor antigo de um título aberto editado antes deste passo.
UPDATE FIN_CTAPAGAR SET VALOR_SALDO = VALOR
 WHERE QUITADO = 'NAO' AND COALESCE(VALOR_PAGO, 0) = 0 AND VALOR_SALDO IS DISTINCT FROM VALOR;

UPDATE FIN_CTARECEBER SET VALOR_SALDO = VALOR
 WHERE QUITADO = 'NAO' AND COALESCE(VALOR_PAGO, 0) = 0 AND VALOR_SALDO IS DISTINCT FROM VALOR;
