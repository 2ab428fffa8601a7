/*
 * Prepares a fiscal terminal for NFC-e sales and warns of a certificate about to expire. Both
 * functions read the current session's settings, but they touch different parts of the module: one
 * sets its DANFCe and receipt printer, the other only loads the component's certificate to read
 * its date. Neither depends on the other having run.
 */
#include "pos/nfce/TerminalNFCe.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "pos/modulo/ModuloPDV.h"

#include <QDate>
#include <QFileInfo>

namespace tolv::pos {

void NFCePreparaImpressora(TModuloPDV& aModulo)
{
    fiscal::TFiscalNFeDANFCEClass& danfce = aModulo.FiscalNFeDANFeESCPOS1();
    danfce.Sistema = QStringLiteral("Tolv - PDV | NFC-e");
    aModulo.FiscalNFe1().setDANFE(&danfce);

    const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
    devices::TFiscalPosPrinter& impressora = aModulo.FiscalPosPrinter1();
    // Deactivated before the model and port change, so no connection opened with the old settings
    // stays in use; nothing here activates it again.
    impressora.Desativar();
    impressora.SetModelo(app::TUtilitarios::StrToModeloPosPrinter(terminal.MODELOESCPOS));
    impressora.SetPorta(terminal.PORTAESCPOS.trimmed());
    impressora.SetColunasFonteNormal(48);
    impressora.SetLinhasEntreCupons(7);
    impressora.SetTimeOut(10000);
    impressora.SetCortaPapel(true);
}

QString AvisoVencimentoCertificado(TModuloPDV& aModulo, const QDate& aHoje)
{
    const QString arquivo = app::SessaoEmpresa().DadosEmpresa().NFE_CERTIFICADO_LOCAL.trimmed();
    if (app::SessaoEmpresa().TerminalAtual().PDVTIPOFISCAL.trimmed() != QLatin1String("FISCAL") || arquivo.isEmpty()
        || !QFileInfo::exists(arquivo))
        return {};
    QDate vencimento;
    // Loading the certificate can throw. The error is logged and the warning skipped, so the
    // caller gets an empty text instead of an exception.
    try {
        fiscal::TDFeSSL& ssl = aModulo.FiscalNFe1().SSL();
        ssl.CarregarCertificadoSeNecessario();
        vencimento = ssl.CertDataVenc().toLocalTime().date();
    } catch (const std::exception& e) {
        app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("Vencimento do certificado digital"));
        return {};
    }
    // Days count from aHoje: 30 still warns, 31 does not. An invalid date makes daysTo return 0,
    // which would pass as expiring today, hence the isValid test.
    const qint64 dias = aHoje.daysTo(vencimento);
    if (!vencimento.isValid() || dias > 30)
        return {};
    // The count is padded to two digits, so 5 days reads "05".
    return QStringLiteral("O certificado digital vencerá em: %1 dias.\rPro Favor, programe-se para atualizálo até a tada de "
                          "%2\rpara não prejudicar o processo de emissão de notas fiscais.")
        .arg(dias, 2, 10, QLatin1Char('0'))
        .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace tolv::pos
