-- A parte do acréscimo e do desconto da forma de pagamento que cada parcela de cartão ou título do
-- crediário da venda leva: o que a parcela cobra além (ou aquém) da parte da venda que ela paga.
-- A parte da venda que as parcelas pagam é o VALOR menos o acréscimo mais o desconto, o valor sobre
-- o qual o plano foi feito, sem ser recalculado pelas taxas da forma.
ALTER TABLE FIN_CARTAO ADD VLR_ACRESCIMO_FORMA FVALOR DEFAULT 0;
ALTER TABLE FIN_CARTAO ADD VLR_DESCONTO_FORMA FVALOR DEFAULT 0;
ALTER TABLE FIN_CTARECEBER ADD VLR_ACRESCIMO_FORMA FVALOR DEFAULT 0;
ALTER TABLE FIN_CTARECEBER ADD VLR_DESCONTO_FORMA FVALOR DEFAULT 0;
