// The event and number-voiding printouts of both DANFE components, read back from their PDFs.
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/NFeTestSupport.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/printing/fpdf/FiscalNFeDANFeFPDF.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Errors.h"
#include "platform/net/DIVuZize.h"
#include "platform/report/Printing.h"
#include "support/PdfTools.h"
#include "support/SmtpSink.h"
#include "support/TempHome.h"
#include "support/FusoDaMaquina.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace tolv::fiscal {
namespace {

namespace pdf = tolv::report::test;

// Both listed documents take the first 43 digits of this key and end in their own index, so the
// keys in chaves differ only in the last digit. That digit is not computed as a check digit.
const QString kChave = QStringLiteral("35250311222333000181550010000001231102030406");
// A key of no listed document.
const QString kOutraChave = QStringLiteral("35250311222333000181550010000009991102030400");

// The words of a PDF (a file, or bytes written to one), joined by blanks.
QString textoDoPdf(const QString& arquivo)
{
    return pdf::pageText(pdf::pdfWords(arquivo), 1);
}

// Each test gets a fresh component holding two documents, two events and one accepted voiding.
// Event 0 cancels document 1 and event 1 corrects a document that is not in the list, so event
// order and document order deliberately disagree. That is what separates matching by key (rl) from
// matching by position (fpdf). Tests address events by index, so the order in which the
// constructor adds them matters.
class EventoDANFeTest : public tolv::test::TempHomeTest
{
protected:
    EventoDANFeTest()
    {
        for (int i = 0; i < 2; ++i) {
            TNFe& nfe = componente.NotasFiscais().Add().NFe();
            nfe = test::NFeAutorizada("escritor-nfe55-minima.xml", QStringLiteral("135250000012345"),
                                      test::emBrasilia(QDate(2025, 3, 10), QTime(14, 31, 2)));
            // The ID below must follow this key: the loaded sample carries the same one for both
            // passes, and events could not be told apart by document without the change.
            chaves << kChave.left(43) + QString::number(i);
            nfe.infNFe.ID = QStringLiteral("NFe") + chaves.last();
        }
        // A cancellation of the second document and a correction letter of a document not listed.
        evento(TFiscalTipoEvento::teCancelamento, chaves[1]).detEvento.xJust = QStringLiteral("Pedido desfeito pelo cliente");
        evento(TFiscalTipoEvento::teCCe, kOutraChave).detEvento.xCorrecao = QStringLiteral("Peso bruto correto 12 kg");

        TinutNFe& inut = componente.InutNFe();
        // The voiding file name is this Id without its first two letters. The digits repeat the
        // fields set below: 35, year 25, the CNPJ, model 55, series 001, then the range 000000100
        // to 000000200. Change one and the other has to follow.
        inut.RetInutNFe.Id = QStringLiteral("ID35251122233300018155001000000100000000200");
        inut.RetInutNFe.cStat = 102;
        inut.RetInutNFe.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
        inut.RetInutNFe.CNPJ = QStringLiteral("11222333000181");
        inut.RetInutNFe.ano = 25;
        inut.RetInutNFe.Modelo = 55;
        inut.RetInutNFe.Serie = 1;
        inut.RetInutNFe.nNFIni = 100;
        inut.RetInutNFe.nNFFin = 200;
        inut.RetInutNFe.xJust = QStringLiteral("Falha no sistema de numeracao");
        inut.RetInutNFe.nProt = QStringLiteral("135250000099999");

        // Preview and status are off so that nothing waits for a user. Both components write under
        // the test's temporary home, in the same pdf folder.
        for (TFiscalNFeDANFEClass* d : std::initializer_list<TFiscalNFeDANFEClass*>{&rl, &fpdf}) {
            d->MostraPreview = false;
            d->MostraStatus = false;
            d->setPathPDF(home.path() + QStringLiteral("/pdf"));
        }
    }

    // Adds an event together with its registered reply and returns the event part by reference, so
    // the caller can fill in the detail belonging to its type (xJust or xCorrecao) directly in the
    // collection.
    evento::TInfEvento& evento(TFiscalTipoEvento tipo, const QString& chave)
    {
        TInfEventoCollectionItem& e = componente.EventoNFe().Evento.New();
        e.InfEvento.tpEvento = tipo;
        e.InfEvento.chNFe = chave;
        e.InfEvento.nSeqEvento = 1;
        e.InfEvento.CNPJ = QStringLiteral("11222333000181");
        e.InfEvento.dhEvento = test::emBrasilia(QDate(2025, 3, 11), QTime(9, 15, 0));
        // The id is generated from the fields already in InfEvento, so type, key and sequence have
        // to be set before this line. The detail text is filled in by the caller afterwards and
        // cannot take part in it.
        e.InfEvento.id = TEventoNFe::GerarId(e.InfEvento);
        e.RetInfEvento.cStat = 135;
        e.RetInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        // Count() is read after New(), so it already includes this event: the first gets
        // 135250000077771, which the report test looks for, and the second ends in 2.
        e.RetInfEvento.nProt = QStringLiteral("13525000007777%1").arg(componente.EventoNFe().Evento.Count());
        e.RetInfEvento.dhRegEvento = test::emBrasilia(QDate(2025, 3, 11), QTime(9, 15, 30));
        return e.InfEvento;
    }

    // The PDF tools read from a path, so a stream's bytes are first saved in the test's home. The
    // QFile closes when the function returns, which flushes the data before the caller reads the
    // file. A failed open is recorded but does not stop the test.
    QString gravar(const QBuffer& fluxo, const QString& nome)
    {
        const QString arquivo = home.file(nome);
        QFile saida(arquivo);
        EXPECT_TRUE(saida.open(QIODevice::WriteOnly));
        saida.write(fluxo.data());
        return arquivo;
    }

    // Members are destroyed in reverse order, so both DANFE components go before the component
    // they are linked to.
    TFiscalNFe componente;
    // chaves[i] is the key of the document at position i.
    QStringList chaves;
    TFiscalNFeDANFeRL rl;
    TFiscalNFeDANFeFPDF fpdf;
};

// The report engine finds an event's document by key. The cancellation therefore shows issuer and
// recipient, while the letter, whose key matches nothing, prints without them.
TEST_F(EventoDANFeTest, ReportEngineWritesOnePdfPerEventWithItsDocumentWhenListed)
{
    componente.setDANFE(&rl);
    componente.ImprimirEventoPDF();
    QStringList esperados;
    // mid(2) drops the leading "ID" of the event id, leaving type, key and sequence as the file
    // name.
    for (const auto& e : {componente.EventoNFe().Evento[0], componente.EventoNFe().Evento[1]})
        esperados << home.path() + QStringLiteral("/pdf/") + e.InfEvento.id.mid(2) + QStringLiteral("-procEventoNFe.pdf");
    // After a run over several events ArquivoPDF holds all the paths, joined by CR LF in event
    // order. A mismatch stops the test here, as the files read below would not be the expected
    // ones.
    ASSERT_EQ(rl.ArquivoPDF(), esperados.join(QStringLiteral("\r\n")));

    const QString cancelamento = textoDoPdf(esperados[0]);
    for (const char* parte : {"CANCELAMENTO", "Pedido desfeito pelo cliente", "135250000077771", "LOJA EXEMPLO LTDA",
                              "CONSUMIDOR DE TESTE", "135 - Evento registrado e vinculado a NF-e", "11/03/2025 09:15:30"})
        EXPECT_TRUE(cancelamento.contains(QString::fromUtf8(parte))) << parte << "\n" << cancelamento.toStdString();
    // The emitter's IE printed with its state's mask, as the DANFE prints it.
    EXPECT_TRUE(cancelamento.contains(QStringLiteral("110.042.490.114"))) << cancelamento.toStdString();
    // Checking that the bare digits are absent shows that the mask replaced them and was not
    // merely printed beside them.
    EXPECT_FALSE(cancelamento.contains(QStringLiteral("110042490114"))) << cancelamento.toStdString();
    // The key's barcode reads back.
    EXPECT_EQ(pdf::decodeBarcodes(esperados[0]), QStringList{chaves[1]});

    // The correction letter's document is not listed: its key alone, no parties.
    const QString carta = textoDoPdf(esperados[1]);
    EXPECT_TRUE(carta.contains(QStringLiteral("Peso bruto correto 12 kg"))) << carta.toStdString();
    EXPECT_FALSE(carta.contains(QStringLiteral("LOJA EXEMPLO LTDA")));
    EXPECT_EQ(pdf::decodeBarcodes(esperados[1]), QStringList{kOutraChave});
    EXPECT_EQ(rl.IndexImpressaoEventosIndividual, 0);
}

// The event mail with the report-engine DANFE: each event's PDF is an attachment of its own, beside
// the event XML and the attachments given.
TEST_F(EventoDANFeTest, EventMailAttachesEachEventPdfAsAFileOfItsOwn)
{
    net::test::SmtpSink sink;
    net::TDIVuZize mail;
    mail.Configuracao.host = QStringLiteral("127.0.0.1");
    mail.Configuracao.port = sink.port();
    mail.Configuracao.security = net::SmtpSecurity::InsecurePlain; // the local sink only
    mail.DeEmail = QStringLiteral("loja@exemplo.com.br");
    componente.setMAIL(&mail);
    componente.setDANFE(&rl);
    const QString extra = home.file(QStringLiteral("extra.txt"));
    {
        // The inner block closes the file, so its text is on disk before the mail attaches it.
        QFile f(extra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anexo extra");
    }

    componente.EnviarEmailEvento(QStringLiteral("cliente@exemplo.com"), QStringLiteral("Eventos"), {}, {}, {extra});

    ASSERT_EQ(sink.mails().size(), 1);
    const auto partes = net::test::parseMail(sink.mails().first().data);
    QStringList nomes;
    QList<QByteArray> pdfs;
    for (const auto& parte : partes.parts) {
        const QByteArray disposicao = parte.header("Content-Disposition");
        const int i = disposicao.indexOf("filename=");
        // Parts without a file name, such as the message text, are not attachments and are passed
        // over.
        if (i < 0)
            continue;
        // "filename=" has 9 characters, so i + 9 is where the name starts; the quotes around it
        // are then removed. PDFs are recognised by their first bytes and not by this name.
        nomes << QString::fromUtf8(disposicao.mid(i + 9)).remove(QLatin1Char('"')).trimmed();
        if (parte.body.startsWith("%PDF"))
            pdfs << parte.body;
    }
    const auto& eventos = componente.EventoNFe().Evento;
    // Just one XML is expected, named after the first event, against one PDF for each event. With
    // the extra file that makes four names.
    const QString xml = eventos[0].InfEvento.id.mid(2) + QStringLiteral("-procEventoNFe.xml");
    QStringList esperados{QStringLiteral("extra.txt")};
    for (const auto& e : {eventos[0], eventos[1]})
        esperados << e.InfEvento.id.mid(2) + QStringLiteral("-procEventoNFe.pdf");
    esperados << xml;
    // Both lists are sorted because the order of the attachments is not part of what is checked.
    nomes.sort();
    esperados.sort();
    EXPECT_EQ(nomes, esperados);
    ASSERT_EQ(pdfs.size(), 2);
    // Two equal bodies would mean that one event's PDF had been attached twice under different
    // names.
    EXPECT_NE(pdfs[0], pdfs[1]);
}

TEST_F(EventoDANFeTest, ReportEngineStreamHoldsTheEventOfTheDocumentGiven)
{
    rl.setFiscalNFe(&componente);
    struct Caso
    {
        int documento; // -1: none given
        const char* presente;
        const char* ausente;
    };
    // Document 1 has the key of event 0, so only the cancellation is printed and the letter's text
    // must be missing. Document 0 has no event: the first event is printed instead, and the
    // issuer's name must be missing because that event belongs to another key.
    const Caso casos[] = {
        {1, "Pedido desfeito pelo cliente", "Peso bruto"}, // the second document's cancellation
        {0, "Pedido desfeito pelo cliente", "LOJA EXEMPLO LTDA"}, // no event of its key: the first, bare
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        QBuffer fluxo;
        fluxo.open(QIODevice::ReadWrite);
        // Old bytes are put in the stream first. The output must still begin with %PDF, so
        // printing has to replace earlier content and not append to it.
        fluxo.write("lixo anterior");
        rl.ImprimirEVENTOPDF(fluxo, &componente.NotasFiscais().Items(c.documento).NFe());
        ASSERT_TRUE(fluxo.data().startsWith("%PDF"));
        const QString texto = textoDoPdf(gravar(fluxo, QStringLiteral("evento.pdf")));
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.presente))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QString::fromUtf8(c.ausente))) << texto.toStdString();
    }
    // This buffer is never opened. The try block is used instead of EXPECT_THROW because the
    // message is compared too, and ADD_FAILURE catches the case where nothing is thrown.
    QBuffer fechado;
    try {
        rl.ImprimirEVENTOPDF(fechado);
        ADD_FAILURE() << "a closed stream was written";
    } catch (const EFiscalNFeException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("AStream precisa estar definido"));
    }
}

TEST_F(EventoDANFeTest, ReportEnginePrintsEachEventAndTheVoidingAsAJob)
{
    rl.setFiscalNFe(&componente);
    QList<report::Document> jobs;
    // While the hook is in scope, print jobs are handed to the lambda, which keeps a copy of each
    // document. jobs is declared first so that it outlives the hook that refers to it.
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) { jobs << d; });
    rl.ImprimirEVENTO();
    rl.ImprimirINUTILIZACAO();
    // Two events give two jobs and the voiding a third, in call order. This must be an ASSERT
    // because the indexes below depend on it.
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(pdf::texts(jobs[0].pages.front()).join(QLatin1Char(' ')).contains(QStringLiteral("Pedido desfeito")));
    EXPECT_TRUE(pdf::texts(jobs[1].pages.front()).join(QLatin1Char(' ')).contains(QStringLiteral("Peso bruto")));
    EXPECT_TRUE(pdf::texts(jobs[2].pages.front()).join(QLatin1Char(' ')).contains(QStringLiteral("INUTILIZAÇÃO")));
}

// Event and voiding times given by SEFAZ in other offsets are printed on the clock of the
// document's UF (SP), for a listed document and for a key alone, whatever the machine's zone.
TEST_F(EventoDANFeTest, TimesOnTheClockOfTheDocumentsUF)
{
    for (auto& e : componente.EventoNFe().Evento) {
        // Both instants fall at 09:15 in SP (-03:00): 12:15:00 UTC is 09:15:00, and 08:15:30 at
        // -04:00 is 12:15:30 UTC, hence 09:15:30. The seconds tell the event time from the
        // registration time in the printed text.
        e.InfEvento.dhEvento = test::lidoDaResposta("2025-03-11T12:15:00+00:00");
        e.RetInfEvento.dhRegEvento = test::lidoDaResposta("2025-03-11T08:15:30-04:00");
    }
    // 35 is the code of SP, and both event keys begin with it as well. With it, 11:00:01 UTC on
    // the voiding reply prints as 08:00:01.
    componente.InutNFe().RetInutNFe.cUF = 35;
    componente.InutNFe().RetInutNFe.dhRecbto = test::lidoDaResposta("2025-03-12T11:00:01+00:00");
    componente.setDANFE(&rl);
    rl.setFiscalNFe(&componente);
    tolv::test::NosFusosDaMaquina([&] {
        componente.ImprimirEventoPDF();
        const QStringList arquivos = rl.ArquivoPDF().split(QStringLiteral("\r\n"));
        // Inside the lambda a failed ASSERT leaves only the lambda and not the whole test.
        ASSERT_EQ(arquivos.size(), 2);
        for (const QString& arquivo : arquivos) {
            const QString texto = textoDoPdf(arquivo);
            EXPECT_TRUE(texto.contains(QStringLiteral("11/03/2025 09:15:00"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("11/03/2025 09:15:30"))) << texto.toStdString();
        }
        componente.ImprimirInutilizacaoPDF();
        // The voiding run replaces the event paths in ArquivoPDF with its own single path, so the
        // events have to be read before it.
        const QString inutilizacao = textoDoPdf(rl.ArquivoPDF());
        EXPECT_TRUE(inutilizacao.contains(QStringLiteral("12/03/2025 08:00:01"))) << inutilizacao.toStdString();
    });
}

TEST_F(EventoDANFeTest, VoidingPdfToFileAndStream)
{
    // Linking from the DANFE side is enough: the component's own print call below reaches rl
    // without setDANFE.
    rl.setFiscalNFe(&componente);
    componente.ImprimirInutilizacaoPDF();
    const QString arquivo =
        home.path() + QStringLiteral("/pdf/35251122233300018155001000000100000000200-procInutNFe.pdf");
    ASSERT_EQ(rl.ArquivoPDF(), arquivo);
    const QString texto = textoDoPdf(arquivo);
    for (const char* parte : {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e", "11.222.333/0001-81", "100", "200",
                              "Falha no sistema de numeracao", "102 - Inutilizacao de numero homologado", "135250000099999"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();

    QBuffer fluxo;
    fluxo.open(QIODevice::WriteOnly);
    rl.ImprimirINUTILIZACAOPDF(fluxo);
    EXPECT_TRUE(textoDoPdf(gravar(fluxo, QStringLiteral("inut.pdf"))).contains(QStringLiteral("135250000099999")));
}

// The PDF-only DANFE pairs the i-th document with the i-th event and names the file by the event
// type and the document's key; the path it leaves is the one the event e-mail attaches.
TEST_F(EventoDANFeTest, PdfOnlyDanfePairsDocumentsAndEventsByPosition)
{
    componente.setDANFE(&fpdf);
    componente.ImprimirEventoPDF();
    const QString segundo = home.path() + QStringLiteral("/pdf/110110") + chaves[1] + QStringLiteral("-nfe.pdf");
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/pdf/110111") + chaves[0] + QStringLiteral("-nfe.pdf")));
    // Unlike the report engine, this component leaves only the last path in ArquivoPDF and not a
    // joined list.
    ASSERT_EQ(fpdf.ArquivoPDF(), segundo);
    // The second document goes with the second event (the correction letter of another key).
    EXPECT_TRUE(textoDoPdf(segundo).contains(QStringLiteral("Peso bruto correto 12 kg")));

    QBuffer fluxo;
    fluxo.open(QIODevice::WriteOnly);
    // One stream receives the events of both documents as a single PDF, one page each.
    fpdf.ImprimirEVENTOPDF(fluxo);
    EXPECT_EQ(pdf::pdfInfo(gravar(fluxo, QStringLiteral("eventos.pdf"))).value(QStringLiteral("Pages")), QStringLiteral("2"));

    // Fewer events than documents: the event list's index error.
    componente.EventoNFe().Evento.Clear();
    // With one event left, document 0 still finds its partner at index 0, but document 1 asks for
    // index 1 and the list throws.
    evento(TFiscalTipoEvento::teCancelamento, chaves[0]);
    EXPECT_THROW(fpdf.ImprimirEVENTOPDF(), core::ArgumentError);
    // Voiding is not the PDF-only DANFE's.
    EXPECT_THROW(fpdf.ImprimirINUTILIZACAOPDF(), EFiscalNFeException);
}

} // namespace
} // namespace tolv::fiscal
