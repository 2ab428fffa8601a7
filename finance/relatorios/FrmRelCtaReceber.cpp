/*
 * Builds the receivables report screen, turns its fields into one TFiltroRelReceber and hands that
 * to the report the user picked. The constructor ties six "all" boxes to six code fields through
 * Selecoes, and Filtro() later walks the same list by position to fill the filter. Imprimir()
 * calls Filtro() first, so a date that does not parse stops the run before a report is built.
 */
#include "finance/relatorios/FrmRelCtaReceber.h"

#include "app/log/SistemaMensagens.h"
#include "finance/titulos/BuscasTitulo.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "ui_FrmRelCtaReceber.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace tolv::finance {

TFrmRelCtaReceber::TFrmRelCtaReceber(QWidget* parent)
    : app::TfrmUniversal(parent), FUiDono(std::make_unique<Ui::FrmRelCtaReceber>())
{
    // FUi only points into FUiDono, which owns the form; it has to be set first, because
    // everything below reaches its widgets through it.
    FUi = FUiDono.get();
    FUi->setupUi(this);
    setObjectName(QStringLiteral("FrmRelCtaReceber"));

    rbExtrato = new QRadioButton(QStringLiteral("&Extrato de Contas a Receber"), FUi->grpTipo);
    rbReceber = new QRadioButton(QStringLiteral("Contas a &Receber"), FUi->grpTipo);
    FUi->grpTipo->layout()->addWidget(rbExtrato);
    FUi->grpTipo->layout()->addWidget(rbReceber);
    rbExtrato->setChecked(true);

    // The period opens at 90 days either side of today, so Filtro() starts with two readable
    // dates.
    const QDate hoje = QDate::currentDate();
    FUi->EditDataIni->setText(core::formatDate(hoje.addDays(-90)));
    FUi->EditDataFim->setText(core::formatDate(hoje.addDays(90)));

    const struct
    {
        QCheckBox* todos;
        QWidget* painel;
        TBuscaTitulo busca;
        const char* nome;
    } selecoes[] = {{FUi->chkClientes, FUi->pnlCliente, TBuscaTitulo::Cliente, "EditCliente"},
                    {FUi->chkRepres, FUi->pnlVendedor, TBuscaTitulo::Vendedor, "EditVendedor"},
                    {FUi->chkFormaPagto, FUi->pnlFormaPagto, TBuscaTitulo::FormaPagamento, "EditFormaPagto"},
                    {FUi->chkCarteira, FUi->pnlCarteira, TBuscaTitulo::Carteira, "EditCarteira"},
                    {FUi->chkContaCaixa, FUi->pnlContaCaixa, TBuscaTitulo::ContaCaixa, "EditContaCaixa"},
                    {FUi->chkContaBancaria, FUi->pnlContaCorrente, TBuscaTitulo::ContaCorrente, "EditContaCorrente"}};
    for (const auto& s : selecoes) {
        auto* codigo = CriarBuscaTitulo(s.busca, *s.painel, QString::fromLatin1(s.nome));
        codigo->SetLabelCaption(QString());
        // The field starts disabled and only a later toggle changes that, so its box has to start
        // ticked for the two to agree.
        codigo->setEnabled(false);
        Selecoes << TSelecao{s.todos, codigo};
        // The lambda copies the codigo pointer, because the loop's variable is gone by the time
        // the box is toggled.
        connect(s.todos, &QCheckBox::toggled, this, [codigo](bool ATodos) {
            codigo->setEnabled(!ATodos);
            if (!ATodos)
                codigo->setFocus();
        });
    }

    connect(FUi->btnImprimir, &QPushButton::clicked, this, &TFrmRelCtaReceber::Imprimir);
    connect(FUi->btnSair, &QPushButton::clicked, this, [this] { Sair(); });
}

TFrmRelCtaReceber::~TFrmRelCtaReceber() = default;

TFiltroRelReceber TFrmRelCtaReceber::Filtro() const
{
    TFiltroRelReceber f;
    f.FDataIni = core::parseDate(FUi->EditDataIni->text());
    f.FDataFim = core::parseDate(FUi->EditDataFim->text());
    // With neither rbEmissao nor rbPagamento checked the index is 0, the due date. In the same
    // way, no credit choice leaves an empty text, which adds no condition to the query.
    f.FAgruparIndex = FUi->rbEmissao->isChecked() ? 1 : FUi->rbPagamento->isChecked() ? 2 : 0;
    f.FRestricaoCredito = FUi->rbBloqueados->isChecked()      ? QStringLiteral("SIM")
                          : FUi->rbNaoBloqueado->isChecked() ? QStringLiteral("NAO")
                                                              : QString();
    // These two arrays must keep the order of Selecoes: position 2, for example, is the payment
    // form in all three. A swapped entry would still compile, but would filter the wrong column.
    bool* todos[] = {&f.FChkClientes, &f.FChkRepres, &f.FChkFormaPagto, &f.FChkCarteira, &f.FChkContaCaixa, &f.FChkContaBancaria};
    QString* codigos[] = {&f.FCliente, &f.FVendedor, &f.FFormaPagamento, &f.FCarteira, &f.FContaCaixa, &f.FContaCorrente};
    for (int i = 0; i < Selecoes.size(); ++i) {
        *todos[i] = Selecoes[i].Todos->isChecked();
        *codigos[i] = Selecoes[i].Codigo->text().trimmed();
    }
    return f;
}

void TFrmRelCtaReceber::Imprimir()
{
    TFiltroRelReceber filtro;
    try {
        filtro = Filtro();
    } catch (const std::exception& erro) {
        ExibirMensagem(app::TSistemaMensagens::TextoDoErro(erro), QStringLiteral("AVISO"));
        FUi->EditDataIni->setFocus();
        return;
    }
    if (rbReceber->isChecked())
        TFrmRelReceb_Receber::CreateReport(filtro);
    else
        TFrmRelReceb_Extrato::CreateReport(filtro);
}

} // namespace tolv::finance
