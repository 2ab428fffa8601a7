#pragma once
// "NFC-e | Cancelar": the justification of a fiscal document's cancellation, shared by the
// office's NFC-e list and the point of sale's. The caller sets FIDVenda, FIDNF and FTipoNF before
// showing it and reads dbMemoJustificar after an OK. "F5 - Confirmar" (or F5) asks for at least 15
// characters and a confirmation; "Sair (Esc)" and Esc close with Cancel.
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolv::invoices {

class TFrmNFCeCancelar : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNFCeCancelar(QWidget* parent = nullptr);

    // Shows the dialog modally for the sale and document, its memo holding aJustificativa (the
    // one typed for a cancellation that got no answer); the trimmed justification on OK.
    static std::optional<QString> Executar(const QString& aIDVenda, const QString& aIDNF, const QString& aTipoNF,
                                           QWidget* parent = nullptr, const QString& aJustificativa = {});

    QString FIDVenda;
    QString FIDNF;
    QString FTipoNF; // the company's fiscal nature: 'NFCE', 'SAT' or unset

    // "SAT Número: " + the number for 'SAT'; for any other kind (the company's nature may be
    // unset) "NFC-e Número: " + the number zero-filled to 6.
    static QString TextoTipo(const QString& aTipoNF, const QString& aIDNF);
    // " caracteres: " + the length of the trimmed text.
    static QString TextoContador(const QString& aTexto);

    void Confirmar();

    QLabel* lblTitulo = nullptr;
    QLabel* lblTipo = nullptr;
    QPlainTextEdit* dbMemoJustificar = nullptr;
    QLabel* pnlContador = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AtualizarContador();
    QString FTextoTipo;
};

} // namespace tolv::invoices
