/*
 * Turns the last line of a document's validation text into item, field, path and message, cutting
 * the path off the end before the rest is kept as the message, and words the result for display.
 */
#include "fiscal/sefaz/nfe/ErroSchemaNFe.h"

#include "fiscal/sefaz/nfe/NotaFiscal.h"

#include <QRegularExpression>

namespace tolv::fiscal {

QString TErroSchemaNFe::Local() const
{
    if (Campo.isEmpty())
        return {};
    return Item > 0 ? QStringLiteral("item %1, campo %2").arg(Item).arg(Campo) : QStringLiteral("campo %1").arg(Campo);
}

QString TErroSchemaNFe::Texto() const
{
    const QString local = Local();
    return local.isEmpty() ? Mensagem : local + QStringLiteral(" - ") + Mensagem;
}

TErroSchemaNFe PrimeiroErroSchema(const NotaFiscal& ANota)
{
    TErroSchemaNFe erro;
    QString texto = ANota.ErroValidacaoCompleto().section(QStringLiteral("\r\n"), -1).trimmed();
    const qsizetype seta = texto.indexOf(QLatin1String("-->"));
    // Taking everything from the second section on drops only the code, so hyphens inside the
    // message survive.
    if (seta >= 0)
        texto = texto.mid(seta + 3).section(QLatin1Char('-'), 1).trimmed();
    // Anchored at the end and closed to spaces and inner parentheses, so a parenthesised remark
    // earlier in the message stays.
    static const QRegularExpression kCaminho(QStringLiteral("\\s*\\((/[^()\\s]+)\\)$"));
    const QRegularExpressionMatch caminho = kCaminho.match(texto);
    if (caminho.hasMatch()) {
        const QString passos = caminho.captured(1);
        erro.Caminho = passos;
        texto.truncate(caminho.capturedStart());
        static const QRegularExpression kItem(QStringLiteral("\\[@nItem='(\\d+)'\\]"));
        const QRegularExpressionMatch item = kItem.match(passos);
        erro.Item = item.hasMatch() ? item.captured(1).toInt() : 0;
        // The last step loses its index: a path ending in det[@nItem='2'] gives det.
        erro.Campo = passos.section(QLatin1Char('/'), -1).section(QLatin1Char('['), 0, 0);
    }
    erro.Mensagem = texto;
    return erro;
}

} // namespace tolv::fiscal
