#pragma once
// "Situação da Nota Fiscal na SEFAZ": the lines of the protocol query after a cancellation, read
// only, with "Sair" (Esc).
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace tolv::invoices {

class TFrmNotaFiscalSituacaoSEFAZ : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNotaFiscalSituacaoSEFAZ(QWidget* parent = nullptr);
    void Adicionar(const QStringList& ALinhas);
    QStringList Linhas() const;

    QPlainTextEdit* memSituacao = nullptr;
    QPushButton* btnSair = nullptr;
};

} // namespace tolv::invoices
