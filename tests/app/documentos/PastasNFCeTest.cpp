// The NFC-e folders every road that writes an NFC-e's files points its component at.
#include "app/documentos/PastasNFCe.h"

#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "support/TempHome.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The NFC-e folders a checkout creates: its log, like the program's own logs, is the user's alone.
TEST(PastasNFCe, TheNFCeLogIsTheUsersAlone)
{
    tolv::test::TempHome home;
    tolv::fiscal::TFiscalNFe nfe;
    tolv::app::CriarPastasNFCe(nfe);
    const QFileDevice::Permissions privada = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& pasta : {home.file(QStringLiteral("Log")), home.file(QStringLiteral("Log/NFCe"))}) {
        SCOPED_TRACE(pasta.toStdString());
        ASSERT_TRUE(QFileInfo(pasta).isDir());
        EXPECT_EQ(QFileInfo(pasta).permissions() & (privada | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeGroup | QFileDevice::ExeOther),
                  privada);
    }
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("NFCe/GERADAS"))).isDir());
}

} // namespace
