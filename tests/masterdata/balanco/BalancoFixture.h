#pragma once
// Fixture of the inventory count tests: the stock fixture's database (companies 1 and 2, company 2
// selected), a logged user "Maria" (code 7), and helpers that make products with barcodes, open
// a count and read the items and movements back.
#include "masterdata/EstoqueFixture.h"

#include "masterdata/balanco/BalancoEstoque.h"

namespace tolv::test {

using masterdata::TBalancoEstoque;

class BalancoFixture : public EstoqueFixture
{
protected:
    void SetUp() override
    {
        EstoqueFixture::SetUp();
        criarUsuario(7, QStringLiteral("maria"), QStringLiteral("x"), QStringLiteral("USUARIO"), 2);
        liberarTudo(7, 2);
        app::SessaoUsuario().IniciarSessao(7, QStringLiteral("Maria"), QStringLiteral("maria"), 2);
        ASSERT_EQ(app::SessaoUsuario().UsuarioID(), 7);
    }

    // A product of a company with its description, reference and balance.
    void produto(int codigo, const QString& descricao, const QString& referencia, double saldo, int empresa = 2,
                 const QString& ativo = QStringLiteral("SIM"), const QString& permiteNegativo = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                                "ATIVO, PERMITE_ESTOQUE_NEGATIVO, PRC_CUSTO, PRC_VENDA) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, 2.5, 4)"),
                 {codigo, empresa, descricao, referencia, saldo, ativo, permiteNegativo});
    }

    void codigoBarras(int produto, const QString& codigo)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) "
                                "VALUES (NEXT VALUE FOR GEN_CAD_PRODUTOS_CODBARRAS, :P0, :P1)"),
                 {produto, codigo});
    }

    // Opens a new count of the type and checks it is the one on screen.
    void abrir(TBalancoEstoque& balanco, const QString& tipo = QStringLiteral("BASICO"))
    {
        ASSERT_EQ(balanco.NovoBalanco(tipo), TBalancoEstoque::TResultado::Ok);
        ASSERT_TRUE(balanco.BalancoAberto());
        ASSERT_GT(balanco.IDBalanco(), 0);
    }

    // The count's items as "product|QTD_ATUAL|QTD_NOVO", by product.
    QStringList itens(int balanco)
    {
        return linhas(QStringLiteral("SELECT FK_PRODUTO, QTD_ATUAL, QTD_NOVO FROM BALANCO_ESTOQUE_ITENS "
                                     "WHERE FK_BALANCO = :P0 ORDER BY FK_PRODUTO"),
                      {balanco});
    }

    // The movements of the count's documents as "product|type|quantity|before|after".
    QStringList movimentosDoBalanco(int balanco)
    {
        return linhas(QStringLiteral("SELECT PRODUTO_CODIGO, TIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL "
                                     "FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :P0 AND ORIGEM_MOVIMENTO = 'INVENTARIO' "
                                     "ORDER BY ID"),
                      {balanco});
    }

    int totalMovimentos() { return valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")).toInt(); }

    QString status(int balanco)
    {
        return linhas(QStringLiteral("SELECT STATUS, IIF(DATA_FECHA IS NULL, 'sem data', 'com data'), "
                                     "IIF(HORA_FECHA IS NULL, 'sem hora', 'com hora') FROM BALANCO_ESTOQUE "
                                     "WHERE CODIGO = :P0"),
                      {balanco})
            .value(0, QStringLiteral("<nenhum>"));
    }
};

} // namespace tolv::test
