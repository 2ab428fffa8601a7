#pragma once
// Shared bits of the network tests.
#include "support/TestPki.h"
#include "support/TempHome.h"

#include "platform/net/NetError.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolv::net {
inline void PrintTo(NetErrorKind kind, std::ostream* os) { *os << "NetErrorKind(" << static_cast<int>(kind) << ')'; }
} // namespace tolv::net

namespace tolv::net::test {

using tolv::test::TestPki;

// Puts a file into the base folder's CA folder (where the shop puts its trusted roots).
inline void putIntoCaFolder(const tolv::test::TempHome& home, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(home.file(QStringLiteral("Certificados/CA")));
    QFile file(home.file(QStringLiteral("Certificados/CA/") + name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Each test has its own base folder whose CA folder trusts the test CA.
class TrustingHomeTest : public tolv::test::TempHomeTest
{
protected:
    void SetUp() override { putIntoCaFolder(home, QStringLiteral("ac-testes.pem"), TestPki::get().caPem()); }
};

// Runs `call` and gives the kind of the NetError it raised; fails the test when it raised nothing.
template <typename Call>
NetErrorKind kindOfFailure(Call&& call, QString* message = nullptr)
{
    try {
        call();
    } catch (const NetError& e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    ADD_FAILURE() << "NetError esperado";
    return NetErrorKind::Other;
}

} // namespace tolv::net::test
