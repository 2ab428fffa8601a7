#pragma once
// "Enviar Email": the program's small e-mail dialog. Its caller fills in the recipient, subject,
// message and attachment list (and the public fields below), shows it modally, and the user may
// change them before "F5| Enviar" sends with the selected company's mail settings
// (TServicoEmail). Borderless; frees itself when it closes (after a send, or on "Esc | Fechar").
//
// What goes out:
//   AnexaArquivo - the typed subject, the body "Enviado P/ " + the company's legal name and the
//                  message on a second line, every file of the list attached;
//   eNotaFiscal  - the fiscal document handed in with DefinirDocumentoFiscal, with its XML and
//                  printout, the message as the body;
// both when both are set. Success is reported only when something was sent; a failure leaves the
// dialog open with its contents.
#include "app/telas/FrmUniversal.h"
#include "masterdata/ServicoEmail.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tolv::masterdata {

class IDocumentoFiscalEmail;

class TFrmEmail : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmEmail(QWidget* parent = nullptr);
    ~TFrmEmail() override;

    // Set by the caller before showing the dialog.
    QString vNome;          // the sender's display name
    QString vTipo;          // "NFE": the A4 DANFE printout of a fiscal document, else the A4 DANFCe
    QString vTituloAnexo;   // description of the attachments
    bool AnexaArquivo = false;
    bool eNotaFiscal = false;

    // The fiscal document sent when eNotaFiscal is set (not owned; it must outlive the send).
    void DefinirDocumentoFiscal(IDocumentoFiscalEmail* ADocumento) { FDocumentoFiscal = ADocumento; }

    // The attachment list's paths, in order.
    QStringList Anexos() const;

    void btnEmailClick();
    void btnAdicionarClick();
    void BtnExcluirClick();
    void btnFecharClick();
    // Progress of the mail client: the step's ordinal, the maximum when the message was accepted.
    void MailProcess(TPassoEnvioEmail APasso);

    QLineEdit* edtEmail;
    QLineEdit* EdtAssunto;
    QLineEdit* edtMensagem;
    QListWidget* LstAnexo;
    QPushButton* btnAdicionar;
    QPushButton* BtnExcluir;
    QPushButton* btnEmail;
    QPushButton* btnFechar;
    QProgressBar* pgbEnvio;
    QLabel* lblStatus;

protected:
    // F5 presses "F5| Enviar"; Esc (the base) leaves.
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    // Checks the three texts; warns and focuses the first one missing.
    bool CamposPreenchidos();
    void EnviarMensagemDigitada(const TServicoEmail& AServico);
    void EnviarDocumentoFiscal(const TServicoEmail& AServico);

    IDocumentoFiscalEmail* FDocumentoFiscal = nullptr;
};

} // namespace tolv::masterdata
