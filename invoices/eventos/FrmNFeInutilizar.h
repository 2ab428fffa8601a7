#pragma once
// "Nota Fiscal | Inutilizar NF-e": year, series, first and last number and the justification of a
// disabling. "Inutilizar" runs the checks of TInutilizacaoNFe (fields, then the numbers already
// used) and keeps the dialog open on a refusal, with the focus on the field; Esc is "Cancelar".
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tolv::invoices {

class TInutilizacaoNFe;
struct TDadosInutilizacao;

class TFrmNFeInutilizar : public QDialog
{
    Q_OBJECT

public:
    TFrmNFeInutilizar(TInutilizacaoNFe& AInutilizacao, int AEmpresa, QWidget* parent = nullptr);

    QString GetJustificativa() const; // upper-cased, trimmed
    int GetAno() const;
    int GetSerie() const;
    int GetNumeroInicial() const;
    int GetNumeroFinal() const;
    TDadosInutilizacao Dados() const;

    QSpinBox* edtAno = nullptr;
    QSpinBox* edtSerie = nullptr;
    QSpinBox* edtNumeroInicial = nullptr;
    QSpinBox* edtNumeroFinal = nullptr;
    QPlainTextEdit* memJustificativa = nullptr;
    QLabel* lblContador = nullptr;
    QPushButton* btnInutilizar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void btnInutilizarClick();

private:
    TInutilizacaoNFe& FInutilizacao;
    int FEmpresa = 0;
};

} // namespace tolv::invoices
