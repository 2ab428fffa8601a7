-- O verificador da chave que abre os segredos da empresa (senha do certificado, Token CSC, senha do
-- e-mail): um valor tirado da chave do config.ini ([SEGURANCA] ChaveCriptografia) que não a revela.
-- Uma linha só, gravada pelo primeiro terminal cuja chave lê os segredos guardados; um terminal com
-- outra chave diz que não pode lê-los e não usa nenhum.
CREATE TABLE SEGREDOS_CHAVE (
    ID          INTEGER NOT NULL,
    VERIFICADOR VARCHAR(64) NOT NULL,
    CONSTRAINT PK_SEGREDOS_CHAVE PRIMARY KEY (ID),
    CONSTRAINT CHK_SEGREDOS_CHAVE_UNICA CHECK (ID = 1)
);

-- O formato de impressão 'ESCPOS' dos terminais é a bobina da impressora de cupom, que a tela de
-- configurações oferece como 'PDV': o mesmo valor para os dois, e a tela mostra o que o terminal usa.
UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'PDV' WHERE NFCE_DANFE = 'ESCPOS';
