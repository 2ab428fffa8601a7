/*
 * Prepares a database in which a sales operation can be carried through, then adds products,
 * prices and routes as a test asks for them. Setup goes from the base fixture to the company row
 * and the basic records, and ends by activating the company, which needs that row. The helpers
 * write straight to the tables, and products belong to company 1. A derived fixture that overrides
 * SetUp has to call this one first.
 */
#pragma once
// Fixture of the sales-operation tests: a copy of the program's database held by the connection
// module, company 1 selected (negative stock as asked), a valid NCM, customers, a payment form,
// and helpers that make products, price tables and delivery routes.
#include "app/SessaoTestSupport.h"

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace, where QString is declared. Failed comparisons then show readable text in quotes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolv::test {

class OperacoesFixture : public SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Matriz"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_UF = 'PR' WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22011000', 'AGUA MINERAL')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_ENDERECO, END_NUMERO, END_BAIRRO, END_CEP, "
                                "END_CIDADE, END_UF, CELULAR, CONTATO) VALUES (10, 'MARIA DA SILVA', 'Rua das Flores ', "
                                "'100', 'CENTRO', '80010000', 'CURITIBA', 'PR', '41999990000', 'MARIA')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (1, 'DINHEIRO')"));
        selecionarEmpresa(QStringLiteral("SIM"));
    }

    // Selects company 1 again with its negative-stock setting.
    void selecionarEmpresa(const QString& estoqueNegativo)
    {
        // Written before the activation, so the company is selected with the new setting already
        // in its row. A test can call this again to switch the setting midway.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = :P0 WHERE EMPRESA = 1"), {estoqueNegativo});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        ASSERT_EQ(app::SessaoEmpresa().DadosEmpresa().EMPRESA, 1);
    }

    // The default NCM is the one inserted in SetUp; a test that passes another code has to see
    // that it suits the table.
    void criarProduto(int codigo, const QString& referencia, const QString& descricao, double preco, double estoque = 5,
                      const QString& ncm = QStringLiteral("22011000"))
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, "
                                "ID_NCM, CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO, ATIVO) VALUES (:P0, 1, :P1, :P2, :P3, :P4, "
                                ":P5, 5102, 6102, 'SIM')"),
                 {codigo, referencia, descricao, preco, estoque, ncm});
    }

    void criarTabela(int codigo, const QString& referencia, double preco)
    {
        // Updating or inserting by CODIGO lets a test call this several times for one price table,
        // adding a reference each time.
        executar(QStringLiteral("UPDATE OR INSERT INTO TPRECO (CODIGO, NOME, MOEDA) VALUES (:P0, 'ATACADO', 'R$') MATCHING (CODIGO)"),
                 {codigo});
        executar(QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, PRC_VENDA) VALUES (:P0, :P1, :P2)"),
                 {codigo, referencia, preco});
    }

    // Makes a route with one district. Without postcodes the range is stored as NULL, which leaves
    // the district to find the route by.
    void criarRota(int codigo, const QString& nome, double base, double porKm, double km, const QString& bairro,
                   const QVariant& cepInicial = {}, const QVariant& cepFinal = {}, const QString& ativa = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO ROTAS_ENTREGA (CODIGO, NOME, VALOR_BASE_ENTREGA, VALOR_ADICIONAL_KM, "
                                "DISTANCIA_KM, ATIVA) VALUES (:P0, :P1, :P2, :P3, :P4, :P5)"),
                 {codigo, nome, base, porKm, km, ativa});
        executar(QStringLiteral("INSERT INTO ROTA_BAIRROS (ID_ROTA, BAIRRO, CEP_INICIAL, CEP_FINAL) VALUES (:P0, :P1, :P2, :P3)"),
                 {codigo, bairro, cepInicial, cepFinal});
    }
};

} // namespace tolv::test
