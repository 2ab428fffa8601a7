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

    std::unique_ptr<SefazQueLembra> lembra;
    std::unique_ptr<db::Database> outro; // the other terminal's attachment
};

} // namespace tolv::test
