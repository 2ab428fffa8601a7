/*
 * Builds the distribution request as one string, nesting elements by passing the output of
 * Elemento back in as content. The constructor's texts fix the tags and namespace, while the
 * public fields pick the environment, the party and the query. GerarXML changes no member, so it
 * can run again after the fields are set anew.
 */
#include "fiscal/sefaz/mensagens/DistDFeInt.h"

#include <QDateTime>

namespace tolv::fiscal {

namespace {

// Letters stay as well as digits, so only punctuation and spaces drop out of a document number.
QString LetrasEDigitos(const QString& Texto)
{
    QString resultado;
    for (const QChar c : Texto)
        if (c.isLetterOrNumber())
            resultado += c;
    return resultado;
}

QString Elemento(const QString& Nome, const QString& Conteudo)
{
    return QLatin1Char('<') + Nome + QLatin1Char('>') + Conteudo + QStringLiteral("</") + Nome + QLatin1Char('>');
}

} // namespace

QString FormatarNSU(const QString& Texto)
{
    bool ok = false;
    const QString texto = Texto.trimmed();
    // Longer text is not parsed and ok stays false, so 16 digits give fifteen zeros rather than a
    // cut number; "123" gives "000000000000123".
    qulonglong numero = texto.size() <= 15 ? texto.toULongLong(&ok) : 0;
    if (!ok)
        numero = 0;
    return QStringLiteral("%1").arg(numero, 15, 10, QLatin1Char('0'));
}

TDistDFeInt::TDistDFeInt(const QString& AVersao, bool AGerarcUFAutor, const QString& ATagChave,
                         const QString& AGrupoChave, const QString& ATagGrupoMsg, const QString& AAtributoNs)
    : FVersao(AVersao), FGerarcUFAutor(AGerarcUFAutor), FTagChave(ATagChave), FGrupoChave(AGrupoChave),
      FTagGrupoMsg(ATagGrupoMsg), FAtributoNs(AAtributoNs)
{
}

QString TDistDFeInt::GerarXML() const
{
    QString xml = QStringLiteral("<distDFeInt ") + FAtributoNs + QStringLiteral(" versao=\"") + FVersao +
                  QStringLiteral("\">");
    xml += Elemento(QStringLiteral("tpAmb"), tpAmb == TFiscalTipoAmbiente::taProducao ? QStringLiteral("1")
                                                                                        : QStringLiteral("2"));
    if (FGerarcUFAutor && cUFAutor > 0)
        xml += Elemento(QStringLiteral("cUFAutor"), QString::number(cUFAutor));

    // The length after cleaning picks the element: up to 11 characters is a CPF, more is a CNPJ.
    // Ten characters gain one zero as CPF, twelve gain two as CNPJ, and beyond 14 only the first
    // 14 are kept.
    QString documento = LetrasEDigitos(CNPJCPF.trimmed());
    if (documento.isEmpty()) {
        xml += Elemento(QStringLiteral("CPF"), {});
    } else if (documento.size() <= 11) {
        xml += Elemento(QStringLiteral("CPF"), documento.rightJustified(11, QLatin1Char('0')));
    } else {
        xml += Elemento(QStringLiteral("CNPJ"), documento.rightJustified(14, QLatin1Char('0'), true));
    }

    // The test is on the raw text, so an NSU of "0" still selects the single-NSU query and hides
    // Chave and ultNSU.
    if (!NSU.isEmpty())
        xml += Elemento(QStringLiteral("consNSU"), Elemento(QStringLiteral("NSU"), FormatarNSU(NSU)));
    else if (!Chave.isEmpty())
        xml += Elemento(FGrupoChave, Elemento(FTagChave, Chave));
    else
        xml += Elemento(QStringLiteral("distNSU"), Elemento(QStringLiteral("ultNSU"), FormatarNSU(ultNSU)));
    xml += QStringLiteral("</distDFeInt>");

    if (!FTagGrupoMsg.isEmpty())
        xml = Elemento(FTagGrupoMsg, xml);
    return xml;
}

QString TDistDFeInt::ObterNomeArquivo()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
           QStringLiteral("-con-dist-dfe.xml");
}

} // namespace tolv::fiscal
