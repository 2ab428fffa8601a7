-- Uma compra importada de XML vale o que a nota cobra (vNF: os produtos com o IPI, o ICMS-ST, o
-- FCP-ST, o frete, o seguro e as outras despesas, menos o desconto), e é isso que os números do dono
-- contam (o D.R.E., o painel, a lista das compras). As compras gravadas antes guardavam só o valor
-- dos produtos; quando cada item guarda o que a nota cobra por ele além da linha (VL_ENCARGOS, desde
-- o passo 94), o total da nota é a soma do custo dos itens, que a importação fez somar o vNF.
UPDATE COMPRAS C
   SET C.TOTAL_NF = (SELECT ROUND(SUM(COALESCE(I.VL_TOTAL, 0) - COALESCE(I.DESCONTO_VLR, 0) + I.VL_ENCARGOS), 2)
                       FROM COMPRAS_ITENS I
                      WHERE I.CODIGO = C.CODIGO)
 WHERE COALESCE(C.ORIGEM, 'XML') <> 'MANUAL'
   AND EXISTS (SELECT 1 FROM COMPRAS_ITENS I WHERE I.CODIGO = C.CODIGO)
   AND NOT EXISTS (SELECT 1 FROM COMPRAS_ITENS I WHERE I.CODIGO = C.CODIGO AND I.VL_ENCARGOS IS NULL);
