/*
 * Gives the purchase messages and the user check one shared caption, and builds the text that
 * identifies a document within a message.
 */
#include "invoices/entrada/MensagensEntrada.h"

#include "app/telas/GuardaUsuario.h"

#include "fiscal/sefaz/nfe/MensagemSefaz.h"

#include <QRegularExpression>

namespace tolv::invoices {

void ExigirUsuarioNaEntrada(db::Transaction& ATransacao, const QString& ATipoPermissao, const QString& AAcao)
{
    app::ExigirUsuarioNaEscrita(ATransacao, QStringLiteral("FrmNfeEntrada"), ATipoPermissao, AAcao, TituloEntrada());
}

QString TituloEntrada()
{
    return QStringLiteral("Compra - Nota de Entrada [XML]");
}

QString IdentificacaoDocumento(const QString& ANSU, const QString& AChave)
{
    QString linhas;
    // Each part opens with its own line break, so the result can be appended straight to a
    // sentence.
    if (!ANSU.isEmpty())
        linhas += QStringLiteral("\r\nNSU: ") + ANSU;
    return linhas + QStringLiteral("\r\nChave: ") + fiscal::TMensagemSefaz::ChaveAgrupada(AChave);
}

void MostrarEntrada(ui::MessageIcon AIcone, const QString& ATexto, const std::function<void(const QString&)>& ALog)
{
    if (ALog) {
        // The pair \r\n is tried first; otherwise one such break would split twice and log an
        // extra empty line.
        static const QRegularExpression kQuebra(QStringLiteral("\r\n|\r|\n"));
        for (const QString& linha : ATexto.split(kQuebra))
            ALog(linha);
    }
    ui::presenter().message(AIcone, TituloEntrada(), ATexto);
}

} // namespace tolv::invoices
