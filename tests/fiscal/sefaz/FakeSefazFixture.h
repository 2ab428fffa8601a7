#pragma once
// The ground of the tests that talk to the fake SEFAZ: a base folder of their own whose CA folder
// trusts the test CA and whose Schemas/NFe holds the installed schema set, a fake SEFAZ on
// 127.0.0.1, and the services catalogue file (Arquivos.IniServicos, which wins over the built-in
// catalogue) pointing the sections a test uses at it.
#include "SefazTestSupport.h"
#include "support/FakeSefaz.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"

namespace tolv::fiscal::test {

class FakeSefazTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), pki().caPem());
        InstalarSchemasNFe();
    }

    // Each "service_version" key of each section answers at the fake, path "/<section>/<service>".
    void apontarServicos(TFiscalDFe& dfe, const QStringList& secoes, const QStringList& servicos)
    {
        QByteArray texto;
        for (const QString& secao : secoes) {
            texto += '[' + secao.toUtf8() + "]\n";
            for (const QString& servico : servicos)
                texto += servico.toUtf8() + '=' + sefaz.url(caminho(secao, servico)).toUtf8() + '\n';
        }
        gravar(dfe.Configuracoes().Arquivos().IniServicos(), texto);
        dfe.LerParamsIni(false);
    }
    // The fake's path of a service of a section ("NfeStatusServico_4.00" -> "/NFe_SP_H/NfeStatusServico").
    static QByteArray caminho(const QString& secao, const QString& servico)
    {
        return '/' + secao.toUtf8() + '/' + servico.section(QLatin1Char('_'), 0, 0).toUtf8();
    }

    tolv::test::TempHome home;
    tolv::test::FakeSefaz sefaz;
};

} // namespace tolv::fiscal::test
