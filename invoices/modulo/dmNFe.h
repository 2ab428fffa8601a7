#pragma once
// The NF-e data module: the one NF-e component of the invoice screens (FiscalNFe1) with its mail
// component and printouts, set up from the selected company before every SEFAZ operation.
//
// The main window creates the module at start (registered as "TdmNFe"); while it exists it is the
// process-wide one (dmNFe()). Creating it needs no database: it builds its components, makes the
// NF-e folders under the base folder (<base>/NFe/GERADAS, INUTILIZADAS, EVENTOS, SALVAR, PDF and
// <base>/Schemas/NFe) and installs the company settings screen's hook that re-applies the
// settings after a save. SetCertificados reads the company of the session (SessaoEmpresa()).
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

namespace tolv::db {
class Database;
}
namespace tolv::net {
class TDIVuZize;
}
namespace tolv::fiscal {
class TFiscalNFe;
class TFiscalNFeDANFCeFortes;
class TFiscalNFeDANFeFPDF;
class TFiscalNFeDANFeRL;
} // namespace tolv::fiscal

namespace tolv::invoices {

class TFiscalValidador;

class TdmNFe : public QObject
{
    Q_OBJECT

public:
    // The wait box's title while the component talks to SEFAZ.
    static const QString TituloEspera;

    explicit TdmNFe(QObject* parent = nullptr);
    ~TdmNFe() override;

    static TdmNFe* Atual();

    // ---- components -----------------------------------------------------------------------
    fiscal::TFiscalNFe& FiscalNFe1() const { return *FFiscalNFe1; }
    // Same design settings, linked to the DANFCe; no operation of the program uses it.
    fiscal::TFiscalNFe& FiscalNFe2() const { return *FFiscalNFe2; }
    // The mail component of FiscalNFe1.
    net::TDIVuZize& DIVuZize1() const { return *FDIVuZize1; }
    fiscal::TFiscalNFeDANFCeFortes& FiscalNFeDANFCeFortes1() const { return *FFiscalNFeDANFCeFortes1; }
    // The PDF-only DANFE; no printout of the program uses it.
    fiscal::TFiscalNFeDANFeFPDF& FiscalNFeDANFeFPDF1() const { return *FFiscalNFeDANFeFPDF1; }
    // The one A4 DANFE every NF-e printout and PDF reads (ConfigurarDANFE), FiscalNFe1's printout.
    fiscal::TFiscalNFeDANFeRL& FiscalNFeDANFeRL1() const { return *FFiscalNFeDANFeRL1; }
    TFiscalValidador& FiscalValidador1() const { return *FFiscalValidador1; }

    // ---- fields ---------------------------------------------------------------------------
    bool FContigencia = false;
    // The A4 DANFE FiscalNFe1 prints with: FiscalNFeDANFeRL1.
    fiscal::TFiscalNFeDANFeRL* DANFE_FortesReport() const { return FFiscalNFeDANFeRL1.get(); }
    int CodCFOPVenda = 0;
    QDateTime DataSaida;
    QDateTime DataEmissao;
    int FinalidadeNFe = 0;
    bool UsarContingencia = false;

    // ---- operations -----------------------------------------------------------------------
    // Applies the selected company's settings, read again from the database (a setting saved on
    // another terminal holds at once), to FiscalNFe1, in order: contingency cleared,
    // certificate unloaded, document list emptied, DANFE portrait, NF-e 4.00, QR code 3.00, the
    // certificate (file NFE_CERTIFICADO_LOCAL, password NFE_CERTIFICADO_SENHA unscrambled, serial
    // NFE_CERTIFICADO_NUMSERIE), the services (UF END_UF, time-out 18000 ms, first query after
    // 5000 ms, then every 3000 ms, 10 queries, adjusted wait, no message view, no schema errors
    // shown), the alert format, the texts kept with their accents, the five folders, the environment (AmbienteEmpresa of
    // NFE_AMBIENTE: production only for "0"), normal emission, tag 938 always, the back ends of
    // NFE_SSL_TIPO, the TLS of NFE_TSL_TIPO and the e-mail (SetEmailConfig). Raises what the
    // back-end choice raises (an unknown NFE_SSL_TIPO) and ConversionError for a password that
    // does not unscramble.
    void SetCertificados();
    // The NF-e of the company's sale CodigoVenda (aTipoOperacao "SAIDA" or "ENTRADA") as document 0
    // of FiscalNFe1's list, after the logo, the A4 DANFE and SetCertificados; not signed or sent.
    // The working fields (CodCFOPVenda, dates, FinalidadeNFe, UsarContingencia) take the
    // composition's. Failures are raised with "Erro ao gerar NFe: " before their text;
    // EComposicaoAbortada after a tax-reform message already shown.
    void GerarNFe(int CodigoVenda, const QString& aTipoOperacao);
    // The same, reading the sale from that database.
    void GerarNFe(db::Database& ABanco, int CodigoVenda, const QString& aTipoOperacao);
    // The company's SMTP account on DIVuZize1: host EMAIL_SMTPHOST, port EMAIL_SMTPPORTA, login
    // and sender EMAIL_USUARIO, password EMAIL_SENHA unscrambled, TLS by EMAIL_SSLTSL (as the
    // e-mail form sends), sender name EMAIL_NOME. Without a host the component has none and no
    // NF-e mail is sent; a port outside 1..65535 leaves it without a host too (logged).
    void SetEmailConfig();
    // The company's NFE_IMG_LOGO on FiscalNFe1's DANFE when the file exists, else no logo.
    void prcDANFELogo();
    // The A4 DANFE set up as every NF-e printout is: A4 margins, PDFs to <base>/NFe/PDF, the
    // receipt stub at the foot, quantities and unit prices with four decimals, rates with two, the
    // net total and the per-item tributes shown, the company's logo (prcDANFELogo's rule). One set-up for the issue, the
    // completion of an NF-e from its query, the list's reprint and the e-mails' PDFs, so they all
    // read alike.
    static void ConfigurarDANFE(fiscal::TFiscalNFeDANFeRL& ADANFe);
    // FiscalNFeDANFeRL1 set up (ConfigurarDANFE) with the company's logo and made FiscalNFe1's
    // printout again (an NFC-e printout may have taken its place); then the five folders.
    fiscal::TFiscalNFeDANFeRL& PrepararDANFEFortes();
    // Prints the DANFE of the NF-e stored in AArquivoXML, the document of record as SEFAZ holds
    // it, read into FiscalNFe1's emptied list: the cancelled DANFE with ACancelada, AProtocolo put
    // in when the file carries none. Every road that prints an NF-e comes here. Raises core::Error
    // for a missing or unreadable file.
    void ImprimirDANFE(const QString& AArquivoXML, bool ACancelada = false, const QString& AProtocolo = {});
    // The status event of both components: FiscalNFe1's status text in the wait box titled
    // TituloEspera, or the box hidden for idle and the statuses without text.
    void FiscalNFe1StatusChange();
    // The text of a status number (0 stIdle ... 11 stNFeEvento); empty without one.
    static QString TextoStatus(int AStatus);

    // The folders of the module under the base folder.
    static QString PastaGeradas();
    static QString PastaInutilizadas();
    static QString PastaEventos();
    // The events folder of the document of that key: an NFC-e's (model 65) is the NFC-e events
    // folder (app::CaminhosNFCe), any other PastaEventos().
    static QString PastaEventos(const QString& AChave);
    // The stored procEventoNFe of an event of the NF-e of that key: the file
    // <tpEvento><key><sequence, 2 digits>-procEventoNFe.xml anywhere under PastaEventos(AChave)
    // (for an NFC-e, then under PastaEventos()); empty when there is none (or the key is not 44
    // digits).
    static QString ArquivoEvento(const QString& AChave, int ATipoEvento, int ASequencia);
    // Every stored procEventoNFe of the NF-e of that key, found in a walk of those folders and
    // keyed by event type and sequence (the first file found of each); empty for a key that is not
    // 44 digits.
    static QMap<std::pair<int, int>, QString> ArquivosEventos(const QString& AChave);
    static QString PastaSalvar();
    static QString PastaPDF();
    static QString PastaSchemas();

private:
    void ConfigurarComponente(fiscal::TFiscalNFe& ANFe);
    void DefinirPastas();

    std::unique_ptr<net::TDIVuZize> FDIVuZize1;
    std::unique_ptr<fiscal::TFiscalNFeDANFCeFortes> FFiscalNFeDANFCeFortes1;
    std::unique_ptr<fiscal::TFiscalNFeDANFeFPDF> FFiscalNFeDANFeFPDF1;
    std::unique_ptr<fiscal::TFiscalNFeDANFeRL> FFiscalNFeDANFeRL1;
    std::unique_ptr<TFiscalValidador> FFiscalValidador1;
    std::unique_ptr<fiscal::TFiscalNFe> FFiscalNFe1;
    std::unique_ptr<fiscal::TFiscalNFe> FFiscalNFe2;
};

// The process-wide NF-e module; InvalidOperation when there is none.
TdmNFe& dmNFe();

} // namespace tolv::invoices
