#pragma once
// Fixture of the sale-operation and sale-screen tests: the point-of-sale fixture with the stock
// service installed, two products with stock, an open cash shift (7) of user 5 on terminal
// CAIXA01, and helpers that sell items the way the point of sale does (stock exit, then the item
// row, committed together).
#include "pos/PDVFixture.h"

#include "app/estoque/MovimentadorEstoque.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/core/Currency.h"
#include "pos/venda/VendaPDV.h"

namespace tolv::test {

class VendaFixture : public PDVFixture
{
protected:
    void SetUp() override
    {
        PDVFixture::SetUp();
        masterdata::RegistrarMovimentadorEstoque();
        confirmar();
    }

    void TearDown() override
    {
        app::DefinirMovimentadorEstoque(nullptr);
        PDVFixture::TearDown();
    }

    void configurarEmpresa() override
    {
        PDVFixture::configurarEmpresa();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '3', PLA_CONTAS_VENDASPADRAO = 12 "
                                "WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                "ESTOQUESALDO, BALANCA) VALUES (100, 1, 'QUEIJO', 'Queijo prato kg', 9.99, 50, 'SIM')"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                "ESTOQUESALDO) VALUES (200, 1, 'PAO', 'Pão francês', 0.5, 10)"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (1, 'CONSUMIDOR FINAL')"));
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
    }

    // The terminal's kind ('FISCAL' or 'NAOFISCAL') and the company's fiscal nature, loaded again.
    void definirTerminal(const QString& tipo, const QString& natureza = QString())
    {
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = :P0 WHERE NOME = 'CAIXA01'"), {tipo});
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET SATNFCE = :P0 WHERE EMPRESA = 1"),
                 {natureza.isEmpty() ? QVariant() : QVariant(natureza)});
        recarregarEmpresa();
    }

    void recarregarEmpresa()
    {
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    }

    // One item as the point of sale sells it, committed: the stock exit, then the item row.
    void venderItem(int venda, int item, int produto, const char* quantidade)
    {
        db::Query p(banco(), tr(), QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :C"));
        p.setInt(QStringLiteral("C"), produto);
        p.open();
        const core::Currency qtde = core::Currency::parse(QLatin1String(quantidade));
        ASSERT_TRUE(app::TUtilitarios::MovimentarEstoqueVenda(tr(), produto, qtde.toDouble(),
                                                              p.field(QStringLiteral("PRC_VENDA")).asDouble(),
                                                              QString::number(venda), 5, QStringLiteral("PDV")));
        ASSERT_TRUE(app::TUtilitarios::SQLInserirItemVenda(tr(), 1, venda, item, qtde, p, false, 0, 0));
        p.close();
        confirmar();
    }

    // A title and a card payment of the sale, and its payment columns filled.
    // A store-credit title, a card row and the eight money columns; `pix` is the PIX confirmed as
    // received, which keeps a sale from being given up.
    void pagar(int venda, int pix = 1)
    {
        inserir(QStringLiteral("FIN_CTARECEBER"), {{"EMPRESA", 1}, {"IDVENDA", venda}, {"ESPECIE", "CREDITOLOJA"},
                                                   {"VALOR", 4.0}});
        inserir(QStringLiteral("FIN_CARTAO"), {{"EMPRESA", 1}, {"IDVENDA", venda}, {"ESPECIE", "CARTAO CREDITO"},
                                               {"VALOR", 6.0}});
        executar(QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = 12, VALORDINHEIRO = 1, TROCO = 1, "
                                "VALORCARTAODEBITO = 1, VALORCARTAOCREDITO = 6, VALORPRAZO = 4, VALORCHEQUE = 1, "
                                "VLR_PIX = :P1, CARTAO_NUMERO_AUTORIZACAO = '123' WHERE CODIGO = :P0"),
                 {venda, pix});
    }

    QString saldos()
    {
        return linhas(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO")).join(QLatin1Char(','));
    }
};

} // namespace tolv::test
