-- O que um caixa fechado tem de cada espécie é o que as suas linhas dão: os créditos menos os
-- débitos da espécie, o estorno de uma venda de um caixa já fechado (cartão, PIX, cheque devolvidos)
-- na espécie que estorna, e o dinheiro o da gaveta (o saldo inicial, mais o que entrou, menos o que
-- saiu); o total recebido é a soma das espécies. Os caixas fechados que ainda aguardam a conferência
-- do cofre passam a guardar esses valores, que a conferência leva ao cofre: o que um caixa devolveu
-- não entra no cofre. Os já conferidos ficam como foram conferidos.
MERGE INTO CAIXA C
USING (SELECT L.ID,
         SUM(IIF(L.ESPECIE = 'DINHEIRO', L.V, 0)) AS DINHEIRO,
         SUM(IIF(L.ESPECIE = 'CHEQUE', L.V, 0)) AS CHEQUE,
         SUM(IIF(L.ESPECIE = 'C-DEBITO', L.V, 0)) AS DEBITO,
         SUM(IIF(L.ESPECIE = 'C-CREDITO', L.V, 0)) AS CREDITO,
         SUM(IIF(L.ESPECIE = 'PIX', L.V, 0)) AS PIX,
         SUM(IIF(L.ESPECIE IN ('DINHEIRO', 'CHEQUE', 'C-DEBITO', 'C-CREDITO', 'PIX'), 0, L.V)) AS OUTROS,
         SUM(IIF(L.ESPECIE = 'PRAZO', L.V, 0)) AS PRAZO,
         SUM(L.V) AS TOTAL
       FROM (SELECT C2.ID, M.ESPECIE,
               IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ABERTURA', M.VLR_CREDITO, 0)
               - IIF(M.DC = 'DEBITO', M.VLR_DEBITO, 0) AS V
             FROM CAIXA C2 LEFT JOIN CAIXA_MOVIMENTO M ON M.ID_CAIXA = C2.ID AND M.EMPRESA = C2.EMPRESA
               AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'
             WHERE C2.STATUS = 'FECHADO' AND C2.CONFERIDO_COFRE = 'NAO') L
       GROUP BY L.ID) T
ON T.ID = C.ID
WHEN MATCHED THEN UPDATE SET
  VLR_CAIXA_DINHEIRO = COALESCE(C.VLR_ABRE_CAIXA, 0) + T.DINHEIRO,
  VLR_CAIXA_CHEQUE = T.CHEQUE,
  VLR_CAIXA_DEBITO = T.DEBITO,
  VLR_CAIXA_CREDITO = T.CREDITO,
  VLR_CAIXA_PIX = T.PIX,
  VLR_CAIXA_OUTROS = T.OUTROS,
  VLR_CAIXA_PRAZO = T.PRAZO,
  VLR_CAIXA_CARTAO = T.DEBITO + T.CREDITO,
  VLR_TOTAL_RECEBIDO = COALESCE(C.VLR_ABRE_CAIXA, 0) + T.TOTAL;
