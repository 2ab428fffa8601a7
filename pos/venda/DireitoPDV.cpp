/*
 * Turns the checkout's rights into calls on the application's screen guard, all under one screen
 * code and title. The early checks answer with a bool after the refusal is shown; the check at the
 * write runs in the caller's transaction and stops it by exception.
 */
#include "pos/venda/DireitoPDV.h"

#include "app/log/SistemaMensagens.h"
#include "app/telas/DireitosTela.h"
#include "app/telas/GuardaUsuario.h"

namespace tolv::pos {

namespace {

const QString CodigoPDV = QStringLiteral("FrmPDV");
const QString TelaPDV = QStringLiteral("PDV");

} // namespace

bool UsuarioPodeVender()
{
    return app::ExigirAbrirTela(CodigoPDV, TelaPDV);
}

bool UsuarioPodeVender(const TDireitoPDV& aDireito)
{
    if (!UsuarioPodeVender())
        return false;
    // The rights were just read with the user's row.
    const QString tipo = QLatin1String(aDireito.Tipo);
    // The kind counts only after the view right passed, so a refusal shows one message.
    if (app::TemDireitoTela(CodigoPDV, tipo))
        return true;
    app::TSistemaMensagens::Erro(app::MensagemSemPermissaoAcao(tipo, QString::fromUtf8(aDireito.Acao), TelaPDV), TelaPDV);
    return false;
}

void ExigirDireitoPDV(db::Transaction& aTransacao, const TDireitoPDV& aDireito)
{
    app::ExigirUsuarioNaEscrita(aTransacao, CodigoPDV, QLatin1String(aDireito.Tipo), QString::fromUtf8(aDireito.Acao),
                                TelaPDV);
}

} // namespace tolv::pos
