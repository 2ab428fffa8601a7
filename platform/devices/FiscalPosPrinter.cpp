/*
 * Turns tagged receipt text into printer bytes and hands them to the configured port. Imprimir
 * picks its text or the buffer, MontarJob codes it once through the tag translator or the plain
 * code-page coder, and enviar sends it once per copy. Printing, feeding and the drawer pulse need
 * a prior Ativar and throw without it; building bytes and the measuring helpers do not. The flag
 * jobNaImpressao_ ties the jobs of one print together by deciding whether the next one rewrites or
 * extends a file port.
 */
#include "platform/devices/FiscalPosPrinter.h"

#include "platform/devices/DeviceError.h"
#include "platform/devices/TradutorTags.h"

#include <QFileInfo>
#include <QImage>

#include <zint.h>

#include <memory>

namespace tolv::devices {

namespace {

// MontarJob, ComandoGaveta and TagsNaoSuportadas work without Ativar, so ppExterno can get here
// although Ativar refuses it; it then counts as plain text.
bool falaEscPos(TPosPrinterModelo m)
{
    return m != TPosPrinterModelo::ppTexto && m != TPosPrinterModelo::ppExterno;
}

} // namespace

TFiscalPosPrinter::TFiscalPosPrinter() = default;

void TFiscalPosPrinter::Ativar()
{
    if (modelo_ == TPosPrinterModelo::ppExterno)
        throw DeviceError(QStringLiteral("O modelo de impressora \"ppExterno\" não é atendido por este programa."));
    if (porta_.trimmed().isEmpty())
        throw DeviceError(QStringLiteral("Porta da impressora não informada."));
    parsePort(porta_); // a port text that cannot be used fails here, before any job
    // Activating a printer that is already active keeps the flag, so the next job does not rewrite
    // the file of the running print.
    if (!ativo_)
        jobNaImpressao_ = false;
    ativo_ = true;
}

void TFiscalPosPrinter::SetColunasFonteNormal(int colunas)
{
    colunasNormal_ = colunas;
    // Integer division rounds down: 48 columns give 64 condensed and 24 expanded, 40 give 53 and
    // 20.
    colunasCondensada_ = colunas * 4 / 3;
    colunasExpandida_ = colunas / 2;
}

QStringList TFiscalPosPrinter::TagsNaoSuportadas() const
{
    if (falaEscPos(modelo_))
        return {};
    return TTradutorTags::TagsConhecidas();
}

QByteArray TFiscalPosPrinter::MontarJob(const QString& texto, bool DecodificarTags, bool CodificarPagina) const
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    TConfigTradutor c;
    c.escPos = falaEscPos(modelo_);
    c.codificarPagina = CodificarPagina;
    c.pagina = pagina_;
    c.colunasNormal = colunasNormal_;
    c.colunasCondensada = colunasCondensada_;
    c.colunasExpandida = colunasExpandida_;
    c.linhasEntreCupons = linhasEntreCupons_;
    c.cortaPapel = cortaPapel_;
    c.qrTipo = qr_.Tipo;
    c.qrLarguraModulo = qr_.LarguraModulo;
    c.qrErrorLevel = qr_.ErrorLevel;

    QByteArray job;
    job.reserve(t.size() + t.size() / 4 + 64);
    if (c.escPos) {
        // Bematech printers answer ESC/POS only after selecting that command set (GS F9h 35h 1).
        if (modelo_ == TPosPrinterModelo::ppEscBematech)
            job.append("\x1D\xF9\x35\x01", 4);
        // The page must be selected before any text, so that the printer reads the bytes with the
        // table they were coded with. It follows the command-set selection, which has to come
        // first.
        if (CodificarPagina)
            job.append(TTradutorTags::ComandoPaginaCodigo(pagina_));
    }
    if (DecodificarTags) {
        // A new translator per job starts with the normal font and the configured QR values, so
        // tags in one job do not affect the next.
        TTradutorTags tradutor(c);
        tradutor.Traduzir(t, job);
    } else if (CodificarPagina) {
        codificarPagina(t, pagina_, job);
    } else {
        job.append(t.toUtf8());
    }
    return job;
}

void TFiscalPosPrinter::enviar(const QByteArray& job)
{
    // A copy keeps the append flag of this job out of the stored settings.
    PortSettings settings = settings_;
    settings.appendToFile = jobNaImpressao_;
    sendJob(porta_, job, settings);
    // Reached only when sendJob returns: if the first job throws, the next one still starts the
    // file afresh.
    jobNaImpressao_ = true;
}

void TFiscalPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags, bool CodificarPagina,
                                 int Copias)
{
    if (!ativo_)
        throw core::InvalidOperation(QStringLiteral("A impressora não está ativa."));
    const bool doBuffer = AString.isEmpty();
    QString texto = AString;
    if (doBuffer && !buffer_.isEmpty())
        texto = buffer_.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (PulaLinha)
        texto += QLatin1Char('\n');
    const QByteArray job = MontarJob(texto, DecodificarTags, CodificarPagina);
    // Zero or negative Copias still prints once.
    for (int i = 0; i < qMax(1, Copias); ++i)
        enviar(job);
    // An exception from enviar skips this; text passed in AString leaves the buffer alone.
    if (doBuffer)
        buffer_.clear();
}

void TFiscalPosPrinter::PularLinhas(int linhas)
{
    if (!ativo_)
        throw core::InvalidOperation(QStringLiteral("A impressora não está ativa."));
    if (linhas <= 0)
        return;
    QByteArray job;
    if (falaEscPos(modelo_)) {
        job.append('\x1B');
        job.append('d');
        // ESC d takes its count in one byte, so 300 lines become 255 here, while the text model
        // gets 300 line feeds.
        job.append(static_cast<char>(qMin(linhas, 255)));
    } else {
        job = QByteArray(linhas, '\n');
    }
    enviar(job);
}

QByteArray TFiscalPosPrinter::ComandoGaveta(int AGaveta) const
{
    if (!falaEscPos(modelo_))
        return {};
    QByteArray job;
    if (modelo_ == TPosPrinterModelo::ppEscBematech)
        job.append("\x1D\xF9\x35\x01", 4);
    // ESC p m t1 t2: pin 2 (m 0) drives drawer 1, pin 5 (m 1) drawer 2; on 25 x 2 ms, off 250 x 2 ms.
    job.append('\x1B');
    job.append('p');
    // Any value other than 2 pulses drawer 1.
    job.append(AGaveta == 2 ? '\x01' : '\x00');
    job.append(char(25));
    job.append(char(250));
    return job;
}

void TFiscalPosPrinter::AbrirGaveta(int AGaveta)
{
    if (!ativo_)
        throw core::InvalidOperation(QStringLiteral("A impressora não está ativa."));
    const QByteArray job = ComandoGaveta(AGaveta);
    if (job.isEmpty())
        return;
    // The pulse is no print of its own: on a file port it follows what the file holds.
    PortSettings settings = settings_;
    settings.appendToFile = true;
    // Calling sendJob directly leaves jobNaImpressao_ unchanged, so a pulse does not count as the
    // first job of a print.
    sendJob(porta_, job, settings);
}

int TFiscalPosPrinter::CalcularAlturaTexto(int linhas) const
{
    return qMax(0, linhas) * alturaLinha_;
}

int TFiscalPosPrinter::CalcularAlturaQRCodeAlfaNumM(const QString& dados) const
{
    if (dados.isEmpty())
        return 0;
    // The deleter frees the symbol on the throwing paths too.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s)
        throw DeviceError(QStringLiteral("Não foi possível calcular o QR Code."));
    s->symbology = BARCODE_QRCODE;
    s->option_1 = 2; // error level M
    s->input_mode = DATA_MODE;
    const QByteArray d = dados.toUtf8();
    // Results below ZINT_ERROR are warnings and still leave a usable symbol.
    if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(d.constData()), int(d.size())) >= ZINT_ERROR)
        throw DeviceError(QStringLiteral("Não foi possível calcular o QR Code: %1").arg(QString::fromUtf8(s->errtxt)));
    // The width counts modules: a 21-module symbol at 4 dots per module measures 84.
    return s->width * qr_.LarguraModulo;
}

QString TFiscalPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                                      int ADirecao) const
{
    return TTradutorTags::TagRegiao(AEsquerda, ATopo, AAltura, ALargura, ADirecao);
}

bool TFiscalPosPrinter::ValidaLogoBmp(const QString& arquivo) const
{
    if (arquivo.trimmed().isEmpty() || !QFileInfo(arquivo).isFile())
        return false;
    // Decodes the whole picture, so any format QImage can read passes, not just BMP.
    return !QImage(arquivo).isNull();
}

} // namespace tolv::devices
