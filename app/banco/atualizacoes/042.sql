-- As vendas gravadas antes da atualização 41 recebem os valores padrão das colunas de entrega,
-- que valem só para as linhas novas: sem entrega programada, não agendada, valor 0.
UPDATE VENDAS
   SET VALOR_ENTREGA = COALESCE(VALOR_ENTREGA, 0),
       ENTREGA_AGENDADA = COALESCE(ENTREGA_AGENDADA, 'NAO'),
       STATUS_ENTREGA = COALESCE(STATUS_ENTREGA, 'NAO_PROGRAMADA')
 WHERE VALOR_ENTREGA IS NULL
    OR ENTREGA_AGENDADA IS NULL
    OR STATUS_ENTREGA IS NULL;
