/*
 * Builds the strings of receipt lines and keeps no state: padding goes to TUtilitarios and number
 * formatting to Currency, while centring, two-column lines and wrapping are worked out here.
 */
#include "app/impressao/ImpressaoHelper.h"

#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"

namespace tolv::app {

QString TImpressaoHelper::PadRight(const QString& ATexto, int ALargura)
{
    return TUtilitarios::AlinhaEsquerda(ATexto, ALargura);
}

QString TImpressaoHelper::PadLeft(const QString& ATexto, int ALargura)
{
    return TUtilitarios::AlinhaDireita(ATexto, ALargura);
}

QString TImpressaoHelper::CentralizarTexto(const QString& ATexto, int ALargura)
{
    // Handled first because left() with a negative count would return the whole text.
    if (ALargura <= 0)
        return {};
    if (ATexto.size() >= ALargura)
        return ATexto.left(ALargura);
    // An odd remainder rounds down: 11 characters in 48 give 37 / 2 = 18 blanks.
    return QString((ALargura - int(ATexto.size())) / 2, QLatin1Char(' ')) + ATexto;
}

QString TImpressaoHelper::LinhaSeparadora(int ALargura, QChar ACaracter)
{
    return ALargura > 0 ? QString(ALargura, ACaracter) : QString();
}

QString TImpressaoHelper::FormatarLinhaDupla(const QString& ATextoEsquerda, const QString& ATextoDireita, int ALargura)
{
    // With width 10, "ABCDEFG" and "1,00" leave -1, so one blank is used and the cut gives
    // "ABCDEFG 1,".
    const int espacos = qMax(1, ALargura - int(ATextoEsquerda.size()) - int(ATextoDireita.size()));
    return (ATextoEsquerda + QString(espacos, QLatin1Char(' ')) + ATextoDireita).left(qMax(0, ALargura));
}

QString TImpressaoHelper::FormatarMoeda(const core::Currency& AValor)
{
    return QStringLiteral("R$ ") + AValor.formatBR(2);
}

QStringList TImpressaoHelper::QuebrarTexto(const QString& ATexto, int ALarguraMax)
{
    QStringList linhas;
    QString atual;
    for (const QString& palavra : ATexto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The + 1 is the joining blank: at width 10, "PAO DE" plus "QUEIJO" needs 13 and starts a
        // new line.
        if (atual.isEmpty())
            atual = palavra;
        else if (atual.size() + 1 + palavra.size() <= ALarguraMax)
            atual += QLatin1Char(' ') + palavra;
        else {
            linhas << atual;
            atual = palavra;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

} // namespace tolv::app
