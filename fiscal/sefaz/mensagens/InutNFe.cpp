/*
 * Builds the voiding request in two steps: first the Id from fixed-width parts, kept in FID, then
 * the XML text that carries it. Both draw on the same fields, but the Id pads them with zeros
 * while the elements hold plain numbers, so series 1 is "001" in the Id and "1" in serie.
 */
#include "fiscal/sefaz/mensagens/InutNFe.h"

#include "fiscal/model/NFeXmlWriter.h"
#include "platform/toolkit/Documentos.h"

namespace tolv::fiscal {

namespace {

// The number left-padded with zeros to the width; a longer text keeps its first characters.
QString Largura(qint64 Numero, int Tamanho)
{
    return QString::number(Numero).rightJustified(Tamanho, QLatin1Char('0'), true);
}

// The text as element content: "&", "<" and ">" as their entities, so the value reads back as typed.
QString ConteudoXml(const QString& Texto)
{
    QString resultado = Texto;
    // The ampersand goes first; replaced last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    resultado.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    resultado.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    resultado.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return resultado;
}

} // namespace

QString TinutNFe::GerarXML()
{
    const QString digitos = tolv::toolkit::SomenteNumeros(CNPJ);
    const bool cpf = digitos.size() == 11;
    // Three zeros bring the 11 digits of a CPF to the 14 places of a CNPJ, so the parts after it
    // keep their positions in the Id.
    const QString emitenteId = cpf ? QStringLiteral("000") + digitos : digitos;

    // The year gives two digits in either form: 2024 ends in "24", and 24 is padded to "0024" and
    // ends in "24" too.
    FID = QStringLiteral("ID") + Largura(cUF, 2) + Largura(ano, 4).right(2) + emitenteId + Largura(modelo, 2) +
          Largura(serie, 3) + Largura(nNFIni, 9) + Largura(nNFFin, 9);
    if (ano > 2000)
        ano -= 2000;

    const QString documento = cpf ? QStringLiteral("<CPF>") + digitos + QStringLiteral("</CPF>")
                                  : QStringLiteral("<CNPJ>") + digitos + QStringLiteral("</CNPJ>");
    return QStringLiteral("<inutNFe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao +
           QStringLiteral("\"><infInut Id=\"") + FID + QStringLiteral("\"><tpAmb>") +
           (tpAmb == TFiscalTipoAmbiente::taProducao ? QLatin1Char('1') : QLatin1Char('2')) +
           QStringLiteral("</tpAmb><xServ>INUTILIZAR</xServ><cUF>") + QString::number(cUF) +
           QStringLiteral("</cUF><ano>") + QString::number(ano) + QStringLiteral("</ano>") + documento +
           QStringLiteral("<mod>") + QString::number(modelo) + QStringLiteral("</mod><serie>") + QString::number(serie) +
           QStringLiteral("</serie><nNFIni>") + QString::number(nNFIni) + QStringLiteral("</nNFIni><nNFFin>") +
           QString::number(nNFFin) + QStringLiteral("</nNFFin><xJust>") + ConteudoXml(xJust) +
           QStringLiteral("</xJust></infInut></inutNFe>");
}

} // namespace tolv::fiscal
