-- Documento do lote em que a parcela de cartão foi creditada.
ALTER TABLE FIN_CARTAO ADD LOTE_DOCUMENTO VARCHAR(50);
