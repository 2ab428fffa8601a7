#pragma once
// The toolbox's choice of the certificate back end of an NF-e component, in a header of its own so
// that the widely included toolbox header stays free of the fiscal component. Every place that
// prepares a component (the NF-e data module, the point of sale's NFC-e, the purchase entry, the
// company settings) calls it with the company's NFE_SSL_TIPO.
#include <QString>

namespace tolv::fiscal {
class TFiscalDFe;
enum class TFiscalTipoAmbiente;
} // namespace tolv::fiscal

namespace tolv::app {

class TUtilitariosCertificado
{
public:
    TUtilitariosCertificado() = delete;

    // The certificate and crypto back ends for NFE_SSL_TIPO (trimmed, case ignored): "OPENSSL"
    // reads the A1 PFX file of NFE_CERTIFICADO_LOCAL; "WINCRYPT", "CAPICOM" or empty use the
    // program's certificate store (<base>/Certificados and tokens), where a certificate is found
    // by its serial number (NFE_CERTIFICADO_NUMSERIE) or picked from a list. HTTPS and XML signing
    // are the program's own in every case. Any other text raises core::ArgumentError
    // "Tipo de SSL não reconhecido: <text as passed>" and leaves the component as it was.
    static void SetCertificadoDigital(fiscal::TFiscalDFe& aFiscalNFe, const QString& aTipoSSL);

    // The SEFAZ environment of a company's NFE_AMBIENTE: production only for "0" (blanks around it
    // ignored); "1", empty or any other text is homologation, so a mistyped setting never sends a
    // real document. Every place that sets up a component or writes tpAmb asks this.
    static fiscal::TFiscalTipoAmbiente AmbienteEmpresa(const QString& aNFeAmbiente);

    // The TLS setting of the component's HTTPS transport for the company's NFE_TSL_TIPO:
    // LT_TLSv1_2 for exactly "LT_TLSV1_2", LT_all for any other text. The program's HTTPS
    // transport never accepts less than TLS 1.2, so LT_all means any version from TLS 1.2 up.
    static void SetCertificadoSeguranca(fiscal::TFiscalDFe& aFiscalNFe, const QString& aTipoSSL);
};

} // namespace tolv::app
