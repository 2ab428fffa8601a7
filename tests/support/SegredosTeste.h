#pragma once
// The company's certificate password and CSC stored as the settings screen stores them (sealed with
// this terminal's key), so every road that reads them fresh before signing finds the test's.
#include "app/sessao/SegredosEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QString>

namespace tolv::test {

inline const QString kCSCTeste = QStringLiteral("CSCTESTE0123456789ABCDEF01234567");

inline void GuardarSegredosEmpresa(db::Database& ABanco, const QString& ASenhaCertificado, const QString& ACSC = kCSCTeste,
                                   int AEmpresa = 1)
{
    const QString senha = app::TChaveSegredos::Guardar(ABanco, ASenhaCertificado);
    const QString csc = app::TChaveSegredos::Guardar(ABanco, ACSC);
    db::Transaction t(ABanco);
    t.start();
    db::Query q(ABanco, t,
                QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = :SENHA, NFCE_CSC = :CSC "
                               "WHERE EMPRESA = :EMPRESA"));
    q.setString(QStringLiteral("SENHA"), senha);
    q.setString(QStringLiteral("CSC"), csc);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    q.execute();
    t.commit();
}

} // namespace tolv::test
