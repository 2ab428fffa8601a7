#include "invoices/nfce/CancelamentoAposRestore.h"

#include "app/backup/SituacoesAposBackup.h"
#include "app/documentos/PastasNFCe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "platform/core/Errors.h"

#include <QFileInfo>

namespace tolv::invoices {

void RegistrarCancelamentoAposRestore(db::Database& ABanco, const app::TSituacaoAposBackup& ACancelada)
{
    TCancelamentoRegistrado registrado;
    registrado.Resposta.cStat = ACancelada.CStat;
    registrado.Resposta.Protocolo = ACancelada.Protocolo;
    registrado.Resposta.Motivo = ACancelada.Motivo;
    registrado.Evento = ACancelada.Texto;
    registrado.Data = ACancelada.Data.isValid() ? ACancelada.Data.toLocalTime() : QDateTime();
    // The document is only read (its key); nothing is signed nor sent.
    fiscal::TFiscalNFe componente;
    if (ACancelada.Modelo != 65) {
        TCancelamentoNFe cancelamento(ABanco, componente);
        cancelamento.JaRegistrado = registrado;
        cancelamento.Cancelar(ACancelada.Venda, QString());
        return;
    }
    app::CriarPastasNFCe(componente);
    TCancelamentoNFCe cancelamento(ABanco, componente);
    cancelamento.JaRegistrado = registrado;
    cancelamento.MostrarSituacao = nullptr;
    const std::optional<TVendaCancelamento> venda = cancelamento.LerVenda(ACancelada.Venda);
    if (!venda)
        throw core::Error(QStringLiteral("a venda %1 não foi encontrada").arg(ACancelada.Venda));
    if (!venda->SemArquivo() && !QFileInfo(venda->Arquivo).isFile())
        throw core::Error(QStringLiteral("o documento da NFC-e não foi encontrado neste computador (%1)").arg(venda->Arquivo));
    // Recorded with its stock back and what else the sale made undone, in one transaction; no mail
    // to the accountant, who had the event when it was registered.
    if (!cancelamento.CancelarNFCe(*venda))
        throw core::Error(cancelamento.Falha().isEmpty()
                              ? QStringLiteral("o cancelamento não pôde ser gravado (a mensagem anterior diz por quê)")
                              : cancelamento.Falha());
}

void DefinirCancelamentoAposRestore()
{
    app::TSituacoesAposBackup::DefinirRegistroCancelamento(&RegistrarCancelamentoAposRestore);
}

} // namespace tolv::invoices
