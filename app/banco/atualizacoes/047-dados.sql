-- Os trechos das descrições dos produtos gravados antes da atualização 047 (os mesmos que o gatilho
-- TRG_CAD_PRODUTOS_TRECHOS grava). Roda depois da atualização, em transação própria; refeito do
-- começo para cada produto, pode rodar de novo sem duplicar nada.
EXECUTE BLOCK
AS
DECLARE VARIABLE CODIGO INTEGER;
DECLARE VARIABLE TEXTO VARCHAR(250);
DECLARE VARIABLE I INTEGER;
BEGIN
  FOR SELECT CODIGO, UPPER(DESCRICAO) FROM CAD_PRODUTOS INTO :CODIGO, :TEXTO DO
  BEGIN
    DELETE FROM CAD_PRODUTOS_TRECHOS WHERE ID_PRODUTO = :CODIGO;
    I = 1;
    WHILE (I <= CHAR_LENGTH(TEXTO)) DO
    BEGIN
      UPDATE OR INSERT INTO CAD_PRODUTOS_TRECHOS (ID_PRODUTO, TRECHO)
      VALUES (:CODIGO, SUBSTRING(:TEXTO FROM :I FOR 3)) MATCHING (ID_PRODUTO, TRECHO);
      I = I + 1;
    END
  END
END;
