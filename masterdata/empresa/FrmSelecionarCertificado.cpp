/*
 * Lists certificates in a read-only grid and returns the serial number of the row picked. Instalar
 * registers Escolher as the chooser of TDFeWinCrypt; Escolher runs the dialog through the
 * presenter and then reads the serial through NumeroSerie. The serial's text in the grid is the
 * result itself, so the column order filled in the constructor and the column read afterwards must
 * agree.
 */
#include "masterdata/empresa/FrmSelecionarCertificado.h"

#include "fiscal/sefaz/ssl/DFeWinCrypt.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tolv::masterdata {

// Copies what it shows into grid items and keeps no reference to ALista or AAvisos, so both need
// to live only until the constructor returns.
TFrmSelecionarCertificado::TFrmSelecionarCertificado(const fiscal::TListaCertificados& ALista, const QStringList& AAvisos,
                                                     QWidget* parent)
    : QDialog(parent), FGrade(new QTableWidget(this)), FAvisos(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecione um Certificado"));
    setModal(true);
    FGrade->setObjectName(QStringLiteral("GradeCertificados"));
    FAvisos->setObjectName(QStringLiteral("lblAvisos"));
    FAvisos->setWordWrap(true);
    FAvisos->setTextFormat(Qt::PlainText);
    FAvisos->setText(ui::displayText(AAvisos.join(QStringLiteral("\r\n"))));
    // Hidden without messages, so the label takes no room above the grid.
    FAvisos->setVisible(!AAvisos.isEmpty());
    FGrade->setColumnCount(5);
    FGrade->setHorizontalHeaderLabels({QStringLiteral("Titular"), QStringLiteral("CNPJ"), QStringLiteral("Número de Série"),
                                       QStringLiteral("Válido até"), QStringLiteral("Tipo")});
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    // NumeroSerie returns the cell's text, so an editable cell would let a typed value pass for a
    // certificate's serial.
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrade->verticalHeader()->hide();
    FGrade->setRowCount(ALista.Count());
    for (int i = 0; i < ALista.Count(); ++i) {
        const fiscal::TDadosCertificado& c = ALista.Objects(i);
        // A kind that is neither A3 nor A1 leaves the column blank.
        const QString tipo = c.Tipo() == fiscal::TSSLTipoCertificado::tpcA3   ? QStringLiteral("A3")
                             : c.Tipo() == fiscal::TSSLTipoCertificado::tpcA1 ? QStringLiteral("A1")
                                                                              : QString();
        // Same order as the header labels, with the serial at index 2 for NumeroSerie. The expiry
        // is shown in local time: 01:00 UTC on the 10th reads as the 9th at UTC-3.
        const QStringList colunas{c.RazaoSocial(), c.CNPJ(), c.NumeroSerie(),
                                  c.DataVenc().toLocalTime().toString(QStringLiteral("dd/MM/yyyy")), tipo};
        for (int col = 0; col < colunas.size(); ++col)
            FGrade->setItem(i, col, new QTableWidgetItem(colunas[col]));
    }
    FGrade->resizeColumnsToContents();
    FGrade->horizontalHeader()->setStretchLastSection(true);
    // Makes the first row current, so accepting at once returns its serial; an empty list has no
    // current row.
    if (ALista.Count() > 0)
        FGrade->selectRow(0);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Selecionar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The double click has already made its row current, so accepting here returns that row's
    // serial.
    connect(FGrade, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(FAvisos);
    raiz->addWidget(FGrade);
    raiz->addWidget(botoes);
    resize(760, 320);
}

QString TFrmSelecionarCertificado::NumeroSerie() const
{
    // The current row is -1 when there is none, as with an empty list; the item is checked too
    // before its text is read.
    const int linha = FGrade->currentRow();
    if (linha < 0 || !FGrade->item(linha, 2))
        return {};
    return FGrade->item(linha, 2)->text();
}

QString TFrmSelecionarCertificado::Escolher(const fiscal::TListaCertificados& ALista, const QStringList& AAvisos)
{
    TFrmSelecionarCertificado dialogo(ALista, AAvisos, QApplication::activeWindow());
    // A cancel and an OK on an empty list both give an empty string, so the caller cannot tell
    // them apart.
    if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
        return {};
    return dialogo.NumeroSerie();
}

void TFrmSelecionarCertificado::Instalar()
{
    fiscal::TDFeWinCrypt::DefinirEscolhaCertificado(&TFrmSelecionarCertificado::Escolher);
}

} // namespace tolv::masterdata
