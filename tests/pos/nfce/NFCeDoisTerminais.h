#pragma once
// The NFC-e fixture on the tests' Firebird server when there is one, with a SEFAZ that remembers
// what it decided and a second attachment of the books standing for another terminal of the shop.
#include "NFCeFixture.h"

#include "support/BancoNoServidorDeTeste.h"
#include "support/SefazQueLembra.h"

#include <memory>

namespace tolv::test {

class NFCeDoisTerminais : public BancoNoServidorDeTeste<NFCeFixture>
{
protected:
    void SetUp() override
    {
        BancoNoServidorDeTeste<NFCeFixture>::SetUp();
        if (HasFatalFailure())
            return;
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFCe_SP_H");
        confirmar();
        outro = db::Database::attach(banco().params());
    }
    void TearDown() override
    {
        if (outro)
            outro->disconnect();
        outro.reset();
        lembra.reset();
        BancoNoServidorDeTeste<NFCeFixture>::TearDown();
    }

    // The cashier's shift 7 on CAIXA01 with the sale in it (a checkout's sale, a receipt, 50,00
    // received for 42,30), and the shop's other terminal CAIXA02.
    void vendaNoCaixaDoCheckout()
    {
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 7, CUPOM = 'SIM', VALORRECEBIDO = 50, TOTAL_NF = 42.3, "
                                "VALOR_PRODUTOS = 42.3 WHERE CODIGO = 1"));
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL) VALUES ('CAIXA02', 1, 'FISCAL')"));
        confirmar();
    }

    // The sale's lines in the shifts: "<shift>|<species>|<amount>".
    QStringList linhasDaVenda()
    {
        return linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1"));
    }

    std::unique_ptr<SefazQueLembra> lembra;
    std::unique_ptr<db::Database> outro; // the other terminal's attachment
};

} // namespace tolv::test
