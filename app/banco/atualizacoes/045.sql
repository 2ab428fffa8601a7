-- O saldo de uma conta corrente começa no saldo inicial: uma conta gravada sem saldo (ou com saldo
-- zero) recebe o SALDOINICIAL; daí em diante só os movimentos efetivados o alteram.
CREATE TRIGGER TRG_CONTA_CORRENTE_SALDO_BI FOR CONTA_CORRENTE
ACTIVE BEFORE INSERT POSITION 1
AS
BEGIN
  IF (NEW.SALDO IS NULL OR NEW.SALDO = 0) THEN
    NEW.SALDO = COALESCE(NEW.SALDOINICIAL, 0);
END;
-- Contas já gravadas que nunca se moveram passam a ter o saldo inicial como saldo.
UPDATE CONTA_CORRENTE CC SET CC.SALDO = COALESCE(CC.SALDOINICIAL, 0)
WHERE (CC.SALDO IS NULL OR CC.SALDO = 0)
  AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO M WHERE M.CTA_CORRENTE = CC.CODIGO);
