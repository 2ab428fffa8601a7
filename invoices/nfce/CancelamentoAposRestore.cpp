#include "invoices/nfce/CancelamentoAposRestore.h"

#include "app/backup/SituacoesAposBackup.h"
#include "app/banco/TransacaoPropria.h"
#include "app/documentos/PastasNFCe.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/eventos/CancelamentoNFe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

namespace tolv::invoices {

namespace {

// A restore chosen at the first start has no company chosen yet: the sale's own company is the
// session's while its cancellation is recorded (the toolbox's money writes read it), and none again
// after, as the login that follows expects.
class TEmpresaDaVenda
{
public:
    TEmpresaDaVenda(db::Database& ABanco, int AVenda)
    {
        if (app::SessaoEmpresa().EmpresaSelecionada())
            return;
        const int empresa = app::EmLeituraPropria(ABanco, [&](db::Transaction& t) {
            db::Query q(ABanco, t, QStringLiteral("SELECT EMPRESA FROM VENDAS WHERE CODIGO = :CODIGO"));
            q.setInt(QStringLiteral("CODIGO"), AVenda);
            q.open();
            return q.eof() ? 0 : q.field(0).asInt();
        });
        if (empresa <= 0)
            return;
        app::SessaoEmpresa().DefinirEmpresaAtiva(empresa);
        FDefinida = true;
    }
    ~TEmpresaDaVenda()
    {
        if (FDefinida)
            app::SessaoEmpresa().LimparSessao();
    }
    TEmpresaDaVenda(const TEmpresaDaVenda&) = delete;
    TEmpresaDaVenda& operator=(const TEmpresaDaVenda&) = delete;

private:
    bool FDefinida = false;
};

} // namespace

void RegistrarCancelamentoAposRestore(db::Database& ABanco, const app::TSituacaoAposBackup& ACancelada)
{
    const TEmpresaDaVenda empresa(ABanco, ACancelada.Venda);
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
