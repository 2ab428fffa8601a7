/*
 * Keeps the output folder, file name and logo of a printout consistent, and turns quantities, unit
 * values and rates into text. The folder and name setters each accept a full path and split it
 * between the two fields, so the order of assignment matters: the later one wins where both give a
 * folder. PathPDF works out the effective folder at each read, letting a derived class extend it
 * per document. Number formatting follows the configured mask or decimals, but quantities and unit
 * values get more decimals when the format would visibly change them.
 */
#include "fiscal/printing/base/FiscalDFeReport.h"

#include "platform/core/BasePath.h"
#include "platform/core/Formats.h"

#include <cmath>

namespace tolv::fiscal {

namespace {

// Blanks and control characters cut from both ends.
QString aparado(const QString& s)
{
    // The bound i < j stops the scan on an all-blank string, which gives an empty result.
    qsizetype i = 0, j = s.size();
    while (i < j && s[i].unicode() <= ' ')
        ++i;
    while (j > i && s[j - 1].unicode() <= ' ')
        --j;
    return s.mid(i, j - i);
}

QString comBarra(const QString& pasta)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

// The folder part of a path (with its '/') and its file name.
void separar(const QString& caminho, QString& pasta, QString& arquivo)
{
    // Without a '/' the index is -1, so the folder is empty and the whole text is the file name.
    const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
    pasta = caminho.left(barra + 1);
    arquivo = caminho.mid(barra + 1);
}

bool temExtensao(const QString& arquivo)
{
    const qsizetype ponto = arquivo.lastIndexOf(QLatin1Char('.'));
    // The dot must have something after it: "nota.pdf" counts, "nota." does not.
    return ponto >= 0 && ponto < arquivo.size() - 1;
}

} // namespace

TFiscalDFeReport::TFiscalDFeReport() = default;
TFiscalDFeReport::~TFiscalDFeReport() = default;

void TFiscalDFeReport::setNumCopias(int Value)
{
    // A negative count is ignored and the previous one stays; 0 is accepted.
    if (Value >= 0)
        FNumCopias = Value;
}

QString TFiscalDFeReport::PathPDF() const
{
    QString pasta = aparado(FPathPDF);
    if (pasta.isEmpty())
        pasta = core::basePath() + QStringLiteral("/pdf/");
    // The derived class's folder is applied to the returned text only. FPathPDF keeps the base
    // folder, so repeated reads do not nest folders.
    if (UsaSeparadorPathPDF)
        pasta = comBarra(ComplementarPathPDF(pasta));
    return pasta;
}

void TFiscalDFeReport::setPathPDF(const QString& Value)
{
    if (Value == FPathPDF)
        return;
    QString pasta, arquivo;
    separar(aparado(Value), pasta, arquivo);
    // The last part counts as a file name when it has an extension: "/out/nota.pdf" sets folder
    // "/out/" and name "nota.pdf", while "/out/2024" becomes folder "/out/2024/". A folder with a
    // dot in its last part needs a trailing '/' to be taken as a folder.
    if (temExtensao(arquivo))
        setNomeDocumento(arquivo);
    else
        pasta += arquivo; // no file name: the whole value is the folder
    // A bare file name or a blank value leaves the stored folder as it was.
    if (!pasta.isEmpty())
        FPathPDF = comBarra(pasta);
}

void TFiscalDFeReport::setNomeDocumento(const QString& Value)
{
    if (Value == FNomeDocumento)
        return;
    QString pasta, arquivo;
    separar(aparado(Value), pasta, arquivo);
    if (!pasta.isEmpty())
        FPathPDF = comBarra(pasta);
    // A value ending in '/' changes only the folder and keeps the current name.
    if (arquivo.isEmpty())
        return;
    if (!temExtensao(arquivo))
        arquivo += QStringLiteral(".pdf");
    FNomeDocumento = arquivo;
}

void TFiscalDFeReport::setLogo(const QString& Value)
{
    FLogo = Value;
    // File and picture bytes exclude each other, and the last non-empty one set wins. Setting an
    // empty value clears only its own field.
    if (!Value.isEmpty())
        FLogoImagem.clear();
}

void TFiscalDFeReport::setLogoImagem(const QByteArray& Value)
{
    FLogoImagem = Value;
    if (!Value.isEmpty())
        FLogo.clear();
}

QString TFiscalDFeReport::ComplementarPathPDF(const QString& ADiretorio) const
{
    return ADiretorio;
}

QString TFiscalDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const
{
    double inteira = 0;
    // modf splits off the fraction, so a whole 3 without forced decimals prints as "3", and the
    // cast at the end drops nothing.
    const double fracao = std::modf(dValor, &inteira);
    if (fracao != 0 || dForcarDecimais) {
        const QString mascara = FCasasDecimais.Formato == TDetFormato::tdetMascara
                                    ? FCasasDecimais.MaskqCom
                                    : TCasasDecimais::MascaraDecimais(FCasasDecimais.qCom());
        // A quantity sold with more decimals than the format shows (a weighed 0,456 kg) keeps
        // them, so the line's quantity times its unit value gives its total.
        const QString texto = core::formatMask(dValor, mascara);
        const std::optional<double> mostrado = core::tryParseAmount(texto);
        // The text is parsed back and compared with the value: 0.456 shown as 0.46 is off by
        // 0.004, so the mask is rebuilt with the value's own decimals. Differences below 0.00005
        // count as floating-point noise, and a text that cannot be parsed back is kept.
        if (mostrado && std::fabs(*mostrado - dValor) >= 0.00005)
            return core::formatMask(dValor, TCasasDecimais::MascaraDecimais(TCasasDecimais::CasasSignificativas(dValor)));
        return texto;
    }
    return QString::number(qint64(inteira));
}

QString TFiscalDFeReport::FormatarValorUnitario(double dValor) const
{
    const QString mascara = FCasasDecimais.Formato == TDetFormato::tdetMascara
                                ? FCasasDecimais.MaskvUnCom
                                : TCasasDecimais::MascaraDecimais(FCasasDecimais.vUnCom());
    // A unit value with more decimals than the format shows (a typed 9,999 per kg) is printed as
    // the document carries it, not rounded to another price.
    const QString texto = core::formatMask(dValor, mascara);
    const std::optional<double> mostrado = core::tryParseAmount(texto);
    // Same test as for quantities: 9.999 at two decimals shows 10.00, off by 0.001, and is
    // reprinted with three.
    if (mostrado && std::fabs(*mostrado - dValor) >= 0.00005)
        return core::formatMask(dValor, TCasasDecimais::MascaraDecimais(TCasasDecimais::CasasSignificativas(dValor)));
    return texto;
}

QString TFiscalDFeReport::FormatarAliquota(double dValor) const
{
    const QString mascara = FCasasDecimais.Formato == TDetFormato::tdetMascara
                                ? FCasasDecimais.MaskAliquota
                                : TCasasDecimais::MascaraDecimais(FCasasDecimais.Aliquota());
    // Rates have no such check and are rounded to the configured format.
    return core::formatMask(dValor, mascara);
}

} // namespace tolv::fiscal
