/*
 * Loads a certificate into the given NF-e component and turns its expiry date into a title and
 * message for the user. The settings go in first, then the load, and the holder, document, expiry
 * and kind are read from the same SSL object afterwards. That object keeps these settings when
 * Verificar returns.
 */
#include "masterdata/empresa/VerificacaoCertificado.h"

#include "app/utilitarios/CertificadoDigital.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"

namespace tolv::masterdata {

TResultadoCertificado TVerificacaoCertificado::Verificar(fiscal::TFiscalNFe& ANFe, const QString& ATipoSSL,
                                                         const QString& AArquivo, const QString& ASenha,
                                                         const QString& ANumeroSerie, const QDate& AHoje)
{
    // Case and outer spaces are ignored; any other value, blank included, selects OPENSSL.
    const bool capicom = ATipoSSL.trimmed().toUpper() == QLatin1String("CAPICOM");
    app::TUtilitariosCertificado::SetCertificadoDigital(ANFe, capicom ? QStringLiteral("CAPICOM") : QStringLiteral("OPENSSL"));
    fiscal::TDFeSSL& ssl = ANFe.SSL();
    ssl.setNumeroSerie(ANumeroSerie); // the file, set after it, is what is loaded when both are given
    ssl.setArquivoPFX(AArquivo);
    ssl.setSenha(ASenha.toUtf8());
    // Nothing is caught here: an exception from the load reaches the caller and no result is
    // built.
    ssl.CarregarCertificado();

    const QDate validade = ssl.CertDataVenc().toLocalTime().date();
    TResultadoCertificado resultado;
    // The expiry day itself still counts as valid: expiring on the 10th, it passes on the 10th and
    // is expired on the 11th.
    if (AHoje > validade) {
        resultado.Vencido = true;
        resultado.Titulo = QStringLiteral(" Certificado vencido");
        resultado.Mensagem = QStringLiteral("ATENÇÃO: Certificado vencido desde %1!").arg(validade.toString(QStringLiteral("dd/MM/yyyy")));
        return resultado;
    }
    resultado.Titulo = QStringLiteral("Certificado Digital Validado");
    // Any kind other than A1 is worded as A3.
    resultado.Mensagem = QStringLiteral("Detalhes do certificado:\r\n") + QStringLiteral("• Titular: ") + ssl.CertRazaoSocial()
                         + QStringLiteral("\r\n") + QStringLiteral("• CNPJ/CPF: ") + ssl.CertCNPJ() + QStringLiteral("\r\n")
                         + QStringLiteral("• Validade: ") + validade.toString(QStringLiteral("dd/MM/yyyy"))
                         + QStringLiteral("\r\n") + QStringLiteral("• Tipo: ")
                         + (ssl.CertTipo() == fiscal::TSSLTipoCertificado::tpcA1 ? QStringLiteral("A1") : QStringLiteral("A3"));
    return resultado;
}

} // namespace tolv::masterdata
