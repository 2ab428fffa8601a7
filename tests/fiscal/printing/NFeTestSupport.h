#pragma once
// Documents the printout tests draw: a fixture NF-e or NFC-e read from tests/fixtures/fiscal and
// made authorised, and a document grown to many items.
#include "fiscal/model/FiscalXmlReader.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "platform/xml/FiscalXmlDocument.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tolv::fiscal::test {

// A time as SEFAZ gives it, with the offset of the fixtures' UF (-03:00): the printouts show it on
// that UF's clock whatever the machine's zone.
inline QDateTime emBrasilia(QDate data, QTime hora)
{
    return QDateTime(data, hora, QTimeZone(-3 * 3600));
}

// A date-time text of a SEFAZ answer ("2025-06-11T19:16:41-03:00") as the answers' reader reads it.
inline QDateTime lidoDaResposta(const char* texto)
{
    tolv::xml::TFiscalXmlDocument doc(QStringLiteral("dhRecbto"));
    doc.Root()->SetContent(QString::fromLatin1(texto));
    return ObterConteudoTag(doc.Root(), TFiscalTipoCampo::tcDatHor).toDateTime();
}

// The fixture `arquivo` (a name under tests/fixtures/fiscal) read into a document with the
// authorisation protocol and its time.
inline TNFe NFeAutorizada(const char* arquivo, const QString& nProt, const QDateTime& dhRecbto)
{
    QFile xml(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + QLatin1String(arquivo));
    EXPECT_TRUE(xml.open(QIODevice::ReadOnly)) << arquivo;
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(QString::fromUtf8(xml.readAll()));
    leitor.LerXml();
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = nProt;
    nfe.procNFe.dhRecbto = dhRecbto;
    return nfe;
}

// Copies of the first item, numbered, until the document has `n` items.
inline void ComItens(TNFe& nfe, int n)
{
    while (nfe.Det.Count() < n) {
        TDetCollectionItem& d = nfe.Det.New();
        d = nfe.Det[0];
        d.Prod.cProd = QStringLiteral("%1").arg(nfe.Det.Count(), 3, 10, QLatin1Char('0'));
        d.Prod.xProd = QStringLiteral("PRODUTO %1").arg(nfe.Det.Count());
    }
}

} // namespace tolv::fiscal::test
