-- CFOPs que o sistema usa: os padrões de venda e de NFC-e, os de saída aceitos na NFC-e,
-- os de substituição tributária e de combustíveis e os de entrada da compra por XML.
-- OPERACAO: 'E' entrada, 'S' saída.
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (1102, 'Compra para comercialização', 'E');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (1403, 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 'E');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (2102, 'Compra para comercialização', 'E');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (2403, 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 'E');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5101, 'Venda de produção do estabelecimento', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5102, 'Venda de mercadoria adquirida ou recebida de terceiros', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5103, 'Venda de produção do estabelecimento, efetuada fora do estabelecimento', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5104, 'Venda de mercadoria adquirida ou recebida de terceiros, efetuada fora do estabelecimento', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5115, 'Venda de mercadoria adquirida ou recebida de terceiros, recebida anteriormente em consignação mercantil', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5118, 'Venda de produção do estabelecimento entregue ao destinatário por conta e ordem do adquirente originário, em venda à ordem', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5119, 'Venda de mercadoria adquirida ou recebida de terceiros entregue ao destinatário por conta e ordem do adquirente originário, em venda à ordem', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5120, 'Venda de mercadoria adquirida ou recebida de terceiros entregue ao destinatário pelo vendedor remetente, em venda à ordem', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5401, 'Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição tributária, na condição de contribuinte substituto', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5403, 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5405, 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5656, 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros destinado a consumidor ou usuário final', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5667, 'Venda de combustível ou lubrificante a consumidor ou usuário final estabelecido em outra unidade da Federação', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5922, 'Lançamento efetuado a título de simples faturamento decorrente de venda para entrega futura', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5933, 'Prestação de serviço tributado pelo ISSQN', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5949, 'Outra saída de mercadoria ou prestação de serviço não especificado', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6101, 'Venda de produção do estabelecimento', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6102, 'Venda de mercadoria adquirida ou recebida de terceiros', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6118, 'Venda de produção do estabelecimento entregue ao destinatário por conta e ordem do adquirente originário, em venda à ordem', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6119, 'Venda de mercadoria adquirida ou recebida de terceiros entregue ao destinatário por conta e ordem do adquirente originário, em venda à ordem', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6120, 'Venda de mercadoria adquirida ou recebida de terceiros entregue ao destinatário pelo vendedor remetente, em venda à ordem', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6401, 'Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição tributária, na condição de contribuinte substituto', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6403, 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6656, 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros destinado a consumidor ou usuário final', 'S');
INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6922, 'Lançamento efetuado a título de simples faturamento decorrente de venda para entrega futura', 'S');
