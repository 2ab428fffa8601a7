-- IBS estadual, IBS municipal e CBS têm uma só base de cálculo: as três bases da venda dão
-- lugar a VLR_BASE_IBS_CBS. Cada ação ignora o próprio erro (coluna já retirada ou já criada),
-- de modo que o bloco serve a qualquer banco, em qualquer estado.
EXECUTE BLOCK AS
BEGIN
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS DROP VLR_BASE_IBS_UF';
    WHEN ANY DO BEGIN END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS DROP VLR_BASE_IBS_MUN';
    WHEN ANY DO BEGIN END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS DROP VLR_BASE_CBS';
    WHEN ANY DO BEGIN END
  END
  BEGIN
    EXECUTE STATEMENT 'ALTER TABLE VENDAS ADD VLR_BASE_IBS_CBS FVALOR DEFAULT 0';
    WHEN ANY DO BEGIN END
  END
  BEGIN
    EXECUTE STATEMENT 'COMMENT ON COLUMN VENDAS.VLR_BASE_IBS_CBS IS ''Base de cálculo única compartilhada entre IBS-UF, IBS-Municipal e CBS''';
    WHEN ANY DO BEGIN END
  END
END;
