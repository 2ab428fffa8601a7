#pragma once
// The supplier NF-e the national distribution service holds for the company, brought into the
// purchase entry: one document by its access key ("Baixar Nota pela Chave") or everything after
// the company's last NSU ("Consulta último NSU"). A complete document (nfeProc) is imported by
// the download road of TImportacaoCompraXML. A summary (resNFe) on either road offers the
// recipient's "Ciência da Operação", sends it and downloads the complete document by its key; a
// supplier's cancellation event marks its purchases; other events are only reported.
//
// The key road asks before it imports and writes the document as <key>-nfe.xml under
// <base>/ENTRADA/<emitter CNPJ>/20<yy>/<mm>; during its call the component saves its message
// files in <base>/Temp and no document of its own, and both are put back (and the message files
// removed) whatever happens. On the NSU road each complete document is written there too (the
// component's own copy may lie elsewhere, as for an emitter that is a person), each message of its
// import names it (NSU and key), and the company's last NSU moves to the answer's only after every
// document of the answer was handled: a failed import leaves it where it was, so the next query
// brings the document again. A summary whose document may still become a purchase (the Ciência
// declined or not sent for a failed connection, the document not released yet, the import stopped
// by something that may pass) holds the last NSU just before it, so the next query brings it again.
// A document the program will never import is handled once, and the last NSU moves past it: the
// summary of a note of entry its emitter issued (tpNF 0) is told and kept beside the documents
// (<key>-resNFe.xml), with no Ciência sent for it; a summary of a note SEFAZ reports cancelled or
// denied, or whose cancellation by its supplier came in the same answer, is kept and logged, with
// no Ciência sent; a Ciência SEFAZ refused for what the note is (a note its supplier cancelled
// since, denied, not authorised) is told once, kept with its code, and never sent again on any
// road. A Ciência refused for a cause of the shop's side (an expired certificate, a signature that
// does not match, the environment) or SEFAZ's own failure keeps the note pending: the user is told
// once what to mend, the last NSU holds before it, and the Ciência is sent again (unasked) at
// every query and on the key road until SEFAZ registers it; a complete document the import
// refuses for what it is (a return, a note of entry, cancelled at SEFAZ, ...) stays where it was
// written, its refusal told. An answer is read
// whole before any of it is used: one refused whole (past 50 documents or past what they may
// unpack to) or not read leaves the last NSU; one with a document that does not read has the
// documents before it handled and the last NSU stopped just before that document, which is named
// (its NSU) in a box and in the log, so it and the ones after it come again. The last NSU only
// moves forward: an answer whose ultNSU is lower (656, excessive use, may bring 0) leaves it.
// "No document" (137) and excessive use (656) are told in a message box, with the time SEFAZ
// wants the next query at on the shop's clock (its UF's zone). Every document of an answer has a
// line in the log, and every box of the roads is written there too (MensagensEntrada.h). Keys from
// the user or an answer become file names only when they are 44 digits.
//
// A note the key road finds already entered and posted is asked its situation at SEFAZ before the
// duplicate is told: a cancellation since is recorded and told with what to undo.
//
// Every road into purchases confirms the document with SEFAZ's protocol query through this
// component: the constructor gives the import its query (ConsultarSefaz). A picked file sets the
// component up for the company first; a download road asks with the component as its caller set
// it up for the download.
#include "platform/ui/Presenter.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tolv::db { class Database; }
namespace tolv::fiscal { class TFiscalNFe; }

namespace tolv::invoices {

class TImportacaoCompraXML;
enum class TSituacaoNFeFornecedor;

class TDistribuicaoEntrada
{
public:
    TDistribuicaoEntrada(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe, TImportacaoCompraXML& AImportacao);

    // Prepares the NF-e component from the selected company before every call: certificate (file,
    // serial number, password in clear as UTF-8), environment, state, timings, file settings.
    // A missing certificate file is reported and the set-up goes on.
    void ConfigurarNFe();

    // The purchase list's situation query: asks SEFAZ what it says of purchase ACompra's NF-e now
    // (the component set up for the company) and tells it in a box; a cancellation is recorded and
    // told with the purchase's stock and titles and what to undo (TSituacaoCompra::Consultar).
    TSituacaoNFeFornecedor ConsultarSituacao(int ACompra);

    // The key road for the text the user typed, with the component set up (ConfigurarNFe). True
    // when a purchase was written. Every failure of the call or the import is shown, never raised.
    bool ImportarDistribuicaoChave(const QString& AChaveDigitada);

    // The NSU road from the company's NFE_ULTNSU ("000" when empty), with the component set up. A
    // failed call (other than 656, excessive use, whose answer is handled) or a failed import
    // (naming the document) is raised.
    void DistrDFePorUltNSU();

    // The company's last NSU as stored, in its 15 digits (zeros when none is stored).
    static QString UltimoNSU();
    // Stores the typed text as the company's last NSU, padded to its 15 digits, once the user
    // confirmed the change from the current one (what it skips, or brings again). The log and the
    // system log (LOG_SISTEMA, action ULTNSU_ALTERADO) keep which NSU were skipped and by whom.
    // False after a message when the text is not 1 to 15 digits (blanks around it dropped) or is
    // the current NSU, and when the user says no.
    bool AtualizarUltimoNSU(const QString& ATexto);

    // Removes the component's distribution message files from the temporary folder; errors are
    // ignored.
    void LimparArquivosDistribuicao();

    // <base>/Temp, created when missing.
    static QString PastaTemporaria();
    // <base>/ENTRADA (no trailing "/").
    static QString PastaEntrada();
    // Exactly 44 digits.
    static bool ChaveValida(const QString& AChave);
    // Where the key road writes a complete document of that key.
    static QString ArquivoDaChave(const QString& AChave);

    // Receives the progress lines and the component's log lines.
    std::function<void(const QString&)> OnLog;

private:
    void Logar(const QString& ALinha);
    // A box of the purchase roads (MensagensEntrada.h), its text also in the log.
    void Mostrar(ui::MessageIcon AIcone, const QString& ATexto);
    // Writes a complete document received for AChave as ArquivoDaChave; its path. A failure raises
    // core::FileError.
    QString GravarDocumento(const QString& AChave, const QString& AXml);
    void GravarUltimoNSU(const QString& ANSU);
    // What became of a note on the key road.
    enum class TDesfechoChave {
        Importada,  // a purchase was written
        Pendente,   // not now: it may still become a purchase (asked again later)
        Descartada  // never: refused for what it is, or its Ciência refused by SEFAZ
    };
    // The key road after its checks: the download by key, the Ciência offered for a summary (at
    // once when the NSU road already received the summary, AResumoRecebido), the import of the
    // complete document once the user agrees.
    TDesfechoChave BaixarPelaChave(const QString& AChave, bool AResumoRecebido);
    enum class TCienciaEnviada { Registrada, Recusada, NaoEnviada };
    // Sends the recipient's "Ciência da Operação" (210210) of AChave: Registrada once SEFAZ
    // registered it (or had registered it before, 573); Recusada when SEFAZ refused it for what the
    // note is (cancelled, denied, not authorised, past its time: kept, never sent again);
    // NaoEnviada when it was not had: a failed connection, or a refusal for a cause of the shop's
    // side (its certificate, signature, environment, clock) or SEFAZ's own failure, kept so the
    // user is told what to mend once per cause, and sent again at the next try. Refusals and
    // failures are told in words.
    TCienciaEnviada RegistrarCiencia(const QString& AChave);
    // The code SEFAZ gave the company's last Ciência of AChave (by any terminal), when it gave one:
    // a registration (135, 136, 573) is neither asked nor sent again, and neither is a refusal
    // about the note; one refused for another cause is sent again without asking.
    std::optional<int> CienciaGuardada(const QString& AChave);
    static bool CienciaAceita(int ACStat);
    void GuardarCiencia(const QString& AChave, int ACStat);
    // Drops a refusal kept for AChave once its purchase is written.
    void EsquecerRecusaCiencia(const QString& AChave);
    // Runs ASql over the company's row of AChave (:CNPJ, :CHAVE, and :CSTAT when given) in a
    // transaction of its own; a failure is logged after AFalha.
    void EscreverCiencia(const QString& ASql, const QString& AChave, std::optional<int> ACStat, const QString& AFalha);
    // Keeps the summary (resNFe) of a note that will not be imported beside where its complete
    // document would be (<key>-resNFe.xml); its path, empty when it could not be written (logged).
    QString GuardarResumo(const QString& AChave, const QString& AXml);
    // A supplier's cancellation event among the documents read: the purchases of its key are
    // marked as cancelled and each is told with what it holds. Other events are only logged.
    void TratarCancelamento(const QString& AXmlEvento);
    // The box of a key road whose call failed: the failure in words (TMensagemSefaz), the key.
    QString FalhaDaChave(const std::exception& AErro, const QString& AChave);

    db::Database& FBanco;
    fiscal::TFiscalNFe& FFiscalNFe;
    TImportacaoCompraXML& FImportacao;
    bool FBaixando = false; // a download road is under way, the component set up by its caller
};

} // namespace tolv::invoices
