-- As vendas numeradas por versões anteriores, sem chave gravada, podem ter o documento assinado
-- guardado sem registro de onde: são marcadas para que ele seja procurado nas pastas até ser achado.
UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = '*'
WHERE NFE_CNF IS NOT NULL AND COALESCE(NUMERO_NOTAFISCAL, 0) > 0 AND COALESCE(NFE_CHAVEACESSO, '') = '';
