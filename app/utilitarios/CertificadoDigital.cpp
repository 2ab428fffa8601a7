/*
 * Turns a company's text settings into the fiscal component's values for crypto library, TLS and
 * environment, keeping no state between calls. An unknown library text raises, while unknown TLS
 * or environment texts fall back to a default.
 */
#include "app/utilitarios/CertificadoDigital.h"

#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "platform/core/Errors.h"

namespace tolv::app {

void TUtilitariosCertificado::SetCertificadoDigital(fiscal::TFiscalDFe& aFiscalNFe, const QString& aTipoSSL)
{
    const QString tipo = aTipoSSL.trimmed().toUpper();
    fiscal::TSSLLib biblioteca;
    if (tipo == QLatin1String("OPENSSL"))
        biblioteca = fiscal::TSSLLib::libOpenSSL;
    else if (tipo.isEmpty() || tipo == QLatin1String("WINCRYPT") || tipo == QLatin1String("CAPICOM"))
        biblioteca = fiscal::TSSLLib::libWinCrypt; // the Windows stores' place is taken by the program's own
    else
        throw core::ArgumentError(QStringLiteral("Tipo de SSL não reconhecido: %1").arg(aTipoSSL));
    // Reached only with a recognised text, so the component is never set halfway.
    aFiscalNFe.Configuracoes().Geral().setSSLLib(biblioteca);
}

void TUtilitariosCertificado::SetCertificadoSeguranca(fiscal::TFiscalDFe& aFiscalNFe, const QString& aTipoSSL)
{
    // Compared as passed, unlike the library text: "lt_tlsv1_2" or one with blanks around it gives
    // LT_all.
    aFiscalNFe.Configuracoes().WebServices().setSSLType(
        aTipoSSL == QLatin1String("LT_TLSV1_2") ? fiscal::TSSLType::LT_TLSv1_2 : fiscal::TSSLType::LT_all);
}

fiscal::TFiscalTipoAmbiente TUtilitariosCertificado::AmbienteEmpresa(const QString& aNFeAmbiente)
{
    // " 0 " is production; "00" is homologation.
    return aNFeAmbiente.trimmed() == QLatin1String("0") ? fiscal::TFiscalTipoAmbiente::taProducao
                                                        : fiscal::TFiscalTipoAmbiente::taHomologacao;
}

} // namespace tolv::app
