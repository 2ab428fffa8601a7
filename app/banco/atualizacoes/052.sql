-- Os relatórios de estoque (menu Relatórios, Estoque) passam a ter seus direitos por usuário, como
-- as demais telas do menu: o código de permissão é o nome do formulário de filtros.
INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA, STATUS_FORMULARIO, ORDEM_EXIBICAO) VALUES ('frmFiltrosRelatorios', 'Relatórios de Estoque', 'Estoque', 'ATIVO', 11);
