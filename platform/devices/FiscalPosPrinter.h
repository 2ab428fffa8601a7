#pragma once
// The receipt-printer component: a buffer of tagged text lines, translated into the printer's
// command set (ESC/POS, or plain text for ppTexto) and sent to its port as one job per copy.
// The port is opened per job and closed after it.
//
// A print runs from activating the printer to deactivating it, and its jobs reach the port in
// order: on a file port the first job of a print rewrites the file and the later ones are added
// at its end, so the file keeps the whole of the last print (and the drawer pulses sent after it).
#include "platform/devices/DevicePort.h"
#include "platform/devices/PaginaCodigo.h"
#include "platform/devices/PosPrinterModelo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace tolv::devices {

struct TConfigQRCode
{
    int Tipo = 2;            // QR model 1 or 2
    int LarguraModulo = 4;   // dots per module, 1 to 16
    int ErrorLevel = 0;      // 0 L, 1 M, 2 Q, 3 H
};

class TFiscalPosPrinter
{
public:
    TFiscalPosPrinter();

    TPosPrinterModelo Modelo() const { return modelo_; }
    void SetModelo(TPosPrinterModelo modelo) { modelo_ = modelo; }
    QString Porta() const { return porta_; }
    void SetPorta(const QString& porta) { porta_ = porta; }

    // Checks the model and the port and, when the printer was not active, starts a print; the port
    // itself opens per job. DeviceError for a model that is not served or an empty port.
    void Ativar();
    // Ends the print.
    void Desativar() { ativo_ = false; }
    bool Ativo() const { return ativo_; }

    // The line buffer: each line may hold tags and several lines separated by CRLF.
    QStringList& Buffer() { return buffer_; }
    const QStringList& Buffer() const { return buffer_; }

    // Prints AString, or the buffer when AString is empty (each buffer line ends with a line
    // feed), plus a line feed when PulaLinha; one job per copy. The buffer is emptied after every
    // copy went out and kept when a job fails. InvalidOperation when not active.
    void Imprimir(const QString& AString = QString(), bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    // Feeds `linhas` lines now (one job).
    void PularLinhas(int linhas);
    // Opens cash drawer 1 or 2 now (one job): the ESC/POS pulse ESC p m 25 250 on the drawer's
    // pin; a file port gets it at its end. The text model has no drawer: nothing is sent.
    // InvalidOperation when not active.
    void AbrirGaveta(int AGaveta = 1);
    // The bytes of the drawer pulse for this model (empty for the text model).
    QByteArray ComandoGaveta(int AGaveta = 1) const;

    // The bytes of one job for `texto` (what Imprimir sends per copy).
    QByteArray MontarJob(const QString& texto, bool DecodificarTags = true, bool CodificarPagina = true) const;

    // Characters per line: the current font is the normal one outside a print.
    int Colunas() const { return colunasNormal_; }
    int ColunasFonteNormal() const { return colunasNormal_; }
    // Also sets the condensed (4/3) and expanded (1/2) counts; set those afterwards to differ.
    void SetColunasFonteNormal(int colunas);
    int ColunasFonteCondensada() const { return colunasCondensada_; }
    void SetColunasFonteCondensada(int colunas) { colunasCondensada_ = colunas; }
    int ColunasFonteExpandida() const { return colunasExpandida_; }
    void SetColunasFonteExpandida(int colunas) { colunasExpandida_ = colunas; }

    // The tags the model cannot print (all of them for the text model).
    QStringList TagsNaoSuportadas() const;

    bool CortaPapel() const { return cortaPapel_; }
    void SetCortaPapel(bool corta) { cortaPapel_ = corta; }
    TConfigQRCode& ConfigQRCode() { return qr_; }
    const TConfigQRCode& ConfigQRCode() const { return qr_; }
    TPosPaginaCodigo PaginaDeCodigo() const { return pagina_; }
    void SetPaginaDeCodigo(TPosPaginaCodigo pagina) { pagina_ = pagina; }
    // Lines fed by "</pular_linhas>" and before a cut.
    int LinhasEntreCupons() const { return linhasEntreCupons_; }
    void SetLinhasEntreCupons(int linhas) { linhasEntreCupons_ = linhas; }
    // Time-out of opening the port and writing a job.
    int TimeOut() const { return settings_.timeoutMs; }
    void SetTimeOut(int ms) { settings_.timeoutMs = ms; }
    QString NomeJob() const { return settings_.jobName; }
    void SetNomeJob(const QString& nome) { settings_.jobName = nome; }
    SerialSettings& Serial() { return settings_.serial; }

    // Page-mode measures, in page-mode units (dots).
    int AlturaLinha() const { return alturaLinha_; }
    int CalcularAlturaTexto(int linhas) const;
    // The side of the QR code of `dados` at error level M (the version the QR encoder picks),
    // times the module width.
    int CalcularAlturaQRCodeAlfaNumM(const QString& dados) const;
    // The tag text defining a page-mode region (direction 0: left to right).
    QString ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura, int ADirecao = 0) const;
    // True when the file exists and is a picture the printer can print.
    bool ValidaLogoBmp(const QString& arquivo) const;

    // A token that lives exactly as long as this printer object (a copy gets a token of its own):
    // a component linked to the printer keeps a weak reference to it and drops the link when it
    // expires, so a destroyed printer is never called.
    std::weak_ptr<const void> Vida() const { return vida_.token; }

private:
    struct TVida
    {
        std::shared_ptr<const int> token = std::make_shared<const int>(0);
        TVida() = default;
        TVida(const TVida&) : TVida() {}
        TVida& operator=(const TVida&) { return *this; }
    };

    // Sends one job of the current print.
    void enviar(const QByteArray& job);

    TPosPrinterModelo modelo_ = TPosPrinterModelo::ppEscPosEpson;
    QString porta_;
    bool ativo_ = false;
    bool jobNaImpressao_ = false; // a job of the current print reached the port
    QStringList buffer_;
    int colunasNormal_ = 48;
    int colunasCondensada_ = 64;
    int colunasExpandida_ = 24;
    bool cortaPapel_ = true;
    TConfigQRCode qr_;
    TPosPaginaCodigo pagina_ = TPosPaginaCodigo::pc1252;
    int linhasEntreCupons_ = 0;
    int alturaLinha_ = 30;
    PortSettings settings_;
    TVida vida_;
};

} // namespace tolv::devices
