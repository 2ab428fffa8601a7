/*
 * Collects a range of NFC-e numbers from the user and hands it, as plain text, to
 * TInutilizacaoNFCe. The caller builds the dialog, calls Propor to fill the defaults and then
 * shows it modally. OkClick copies the fields into a TPedidoInutilizacao and closes the dialog
 * only when Inutilizar returns true. The dialog keeps just a reference to that object, which must
 * outlive it.
 */
#include "invoices/nfce/FrmInutilizarNFCe.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "invoices/nfce/InutilizacaoNFCe.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmInutilizarNFCe::TFrmInutilizarNFCe(TInutilizacaoNFCe& AInutilizacao, QWidget* parent)
    : QDialog(parent)
    , FInutilizacao(AInutilizacao)
{
    setObjectName(QStringLiteral("FrmInutilizarNFCe"));
    setWindowTitle(QStringLiteral("Inutilizar NFC-e"));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    // Creates a field and its labelled row. The digit pattern also accepts an empty text, so a
    // number left blank still reaches Inutilizar as an empty string. The validator is a child of
    // its field and is freed with it.
    auto criar = [this, campos](const QString& nome, const QString& rotulo, bool digitos) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(nome);
        if (digitos) {
            edit->setMaxLength(9);
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
        }
        campos->addRow(rotulo, edit);
        return edit;
    };
    edtAno = criar(QStringLiteral("edtAno"), QStringLiteral("Ano:"), true);
    edtAno->setReadOnly(true);
    edtSerie = criar(QStringLiteral("edtSerie"), QStringLiteral("Série:"), true);
    edtNumInicial = criar(QStringLiteral("edtNumInicial"), QStringLiteral("Numeração Inicial:"), true);
    edtNumFinal = criar(QStringLiteral("edtNumFinal"), QStringLiteral("Numeração Final:"), true);
    edtModelo = criar(QStringLiteral("edtModelo"), QStringLiteral("Modelo:"), true);
    edtJustificativa = criar(QStringLiteral("edtJustificativa"), QStringLiteral("Justificativa:"), false);
    edtJustificativa->setMaxLength(255);
    raiz->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    for (QPushButton* b : {btnOk, btnCancelar}) {
        // With auto-default on, Enter in a field would press Ok and start the disabling before the
        // range was complete.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    resize(420, 240);
    connect(btnOk, &QPushButton::clicked, this, &TFrmInutilizarNFCe::OkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmInutilizarNFCe::Propor(const QString& aSerie)
{
    edtModelo->setText(QStringLiteral("65"));
    // Without a row to take it from (an empty list), the company's NFC-e series.
    const QString serie = aSerie.trimmed();
    edtSerie->setText(serie.isEmpty() ? app::SessaoEmpresa().DadosEmpresa().NFCE_SERIE.trimmed() : serie);
    // The field is read-only, so the request carries the year of the day on which Propor ran, with
    // four digits.
    edtAno->setText(QString::number(QDate::currentDate().year()));
    edtJustificativa->setText(QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    edtNumInicial->clear();
    edtNumFinal->clear();
}

void TFrmInutilizarNFCe::OkClick()
{
    TPedidoInutilizacao pedido;
    pedido.Ano = edtAno->text();
    pedido.Modelo = edtModelo->text();
    pedido.Serie = edtSerie->text();
    pedido.NumeroInicial = edtNumInicial->text();
    pedido.NumeroFinal = edtNumFinal->text();
    pedido.Justificativa = edtJustificativa->text();
    try {
        // A false result or an exception leaves the dialog open with everything typed, so the user
        // can correct it and press Ok again.
        if (FInutilizacao.Inutilizar(pedido, this))
            accept();
    } catch (const std::exception& e) {
        app::TSistemaMensagens::TratarErro(e, QStringLiteral("Inutilizar NFC-e"));
    }
}

} // namespace tolv::invoices
