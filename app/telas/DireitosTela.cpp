#include "app/telas/DireitosTela.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoUsuario.h"

namespace tolv::app {

QString DireitoDoTipo(const QString& ATipoPermissao)
{
    const QString tipo = ATipoPermissao.trimmed().toUpper();
    if (tipo == QLatin1String("VISUALIZAR") || tipo == QLatin1String("VER"))
        return QStringLiteral("PODE_VISUALIZAR");
    if (tipo == QLatin1String("INCLUIR") || tipo == QLatin1String("NOVO"))
        return QStringLiteral("PODE_INCLUIR");
    if (tipo == QLatin1String("ALTERAR") || tipo == QLatin1String("EDITAR"))
        return QStringLiteral("PODE_ALTERAR");
    if (tipo == QLatin1String("EXCLUIR") || tipo == QLatin1String("DELETAR"))
        return QStringLiteral("PODE_EXCLUIR");
    if (tipo == QLatin1String("IMPRIMIR"))
        return QStringLiteral("PODE_IMPRIMIR");
    return {};
}

QString MensagemSemPermissao(const QString& ATipoPermissao)
{
    const QString direito = DireitoDoTipo(ATipoPermissao);
    if (direito == QLatin1String("PODE_INCLUIR"))
        return QStringLiteral("Você não tem permissão para incluir registros.");
    if (direito == QLatin1String("PODE_ALTERAR"))
        return QStringLiteral("Você não tem permissão para alterar registros.");
    if (direito == QLatin1String("PODE_EXCLUIR"))
        return QStringLiteral("Você não tem permissão para excluir registros.");
    if (direito == QLatin1String("PODE_IMPRIMIR"))
        return QStringLiteral("Você não tem permissão para imprimir.");
    return QStringLiteral("Você não tem permissão para acessar este cadastro.");
}

bool TemPermissaoTela(const QString& ACodigo, const QString& ATipoPermissao)
{
    try {
        TSessaoUsuario& sessao = SessaoUsuario();
        if (!sessao.EstaLogado())
            return false;
        if (sessao.EhAdministrador())
            return true;
        const QString direito = DireitoDoTipo(ATipoPermissao);
        if (ACodigo.trimmed().isEmpty() || direito.isEmpty())
            return false;
        return sessao.TemPermissao(ACodigo.trimmed(), direito);
    } catch (...) {
        return false;
    }
}

namespace {

// The refusal of a kind, headed by the screen's caption, or its code without one.
void Recusar(const QString& ACodigo, const QString& ATipoPermissao, const QString& ATitulo)
{
    try {
        TSistemaMensagens::Erro(MensagemSemPermissao(ATipoPermissao),
                                ATitulo.trimmed().isEmpty() ? ACodigo.trimmed() : ATitulo.trimmed());
    } catch (...) {
    }
}

} // namespace

bool ExigirPermissaoTela(const QString& ACodigo, const QString& ATipoPermissao, const QString& ATitulo)
{
    if (TemPermissaoTela(ACodigo, ATipoPermissao))
        return true;
    Recusar(ACodigo, ATipoPermissao, ATitulo);
    return false;
}

bool PodeAbrirTela(const QString& ACodigo)
{
    try {
        TSessaoUsuario& sessao = SessaoUsuario();
        if (sessao.EhAdministrador() || ACodigo.trimmed().isEmpty() || !sessao.FormularioListado(ACodigo))
            return true;
        return TemPermissaoTela(ACodigo, QStringLiteral("VISUALIZAR"));
    } catch (...) {
        return false;
    }
}

QString MensagemSemAcessoTela(const QString& ATitulo)
{
    return QStringLiteral("Você não tem permissão para acessar a tela \"%1\".\r\nEla pede o direito \"Visualizar\": "
                          "peça-o a um administrador no Cadastro de Usuário.")
        .arg(ATitulo);
}

bool ExigirAbrirTela(const QString& ACodigo, const QString& ATitulo)
{
    if (PodeAbrirTela(ACodigo))
        return true;
    const QString titulo = ATitulo.trimmed().isEmpty() ? ACodigo.trimmed() : ATitulo.trimmed();
    try {
        TSistemaMensagens::Erro(MensagemSemAcessoTela(titulo), titulo);
    } catch (...) {
    }
    return false;
}

} // namespace tolv::app
