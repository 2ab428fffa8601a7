-- A última carta de correção enviada de cada NF-e: a sua sequência e o seu texto, gravados antes do
-- envio e mantidos enquanto a SEFAZ a tem ou pode ter (a resposta se perdeu). Uma nova tentativa da
-- mesma carta usa a mesma sequência, e a SEFAZ, que guarda um evento por sequência, não registra
-- duas cartas iguais; uma carta de outro texto vem depois dela.
ALTER TABLE VENDAS ADD NFE_CCE_SEQUENCIA FINTEIRO;
ALTER TABLE VENDAS ADD NFE_CCE_CORRECAO FTEXTO;
