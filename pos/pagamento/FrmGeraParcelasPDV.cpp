/*
 * Turns the balance of an open sale into store-credit instalments and lets the cashier correct
 * them in a grid. The constructor binds two lookups to the sale row and loads the titles already
 * there. Generating posts the sale, has TParcelamentoPDV write the titles, then sums and reloads
 * them, which sets FGerouParcelas and so blocks Sair until the instalments are confirmed or
 * deleted. Confirmar compares them with the balance before closing with OK. The ways out meet in
 * done, which posts a pending grid edit and sums again for the caller.
 */
#include "pos/pagamento/FrmGeraParcelasPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/AjusteFormasPagamento.h"
#include "pos/pagamento/BuscasPagamento.h"
#include "pos/pagamento/ComandoPagamento.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/pagamento/VendaAberta.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::pos {

namespace {

using app::TSistemaMensagens;

const QString Titulo = QStringLiteral("Contas a Receber");

// CODIGO has no grid column, but setUpdateTable names it as the key of an edited row, so it must
// stay in the list. The ESPECIE filter keeps the sale's other titles out of the grid and away from
// its edits.
const QString SqlParcelas = QStringLiteral(
    "SELECT CODIGO, DATA, VENCIMENTO, DOCUMENTO, VALOR FROM FIN_CTARECEBER\n"
    "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND ESPECIE = 'CREDITOLOJA'\n"
    "ORDER BY PARCELA");

// The name field takes no focus, so Tab goes from one lookup to the next without stopping here.
QLineEdit* nomeAoLado(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The button takes neither the focus nor the Enter key. A click therefore leaves the lookup or
// grid cell focused and causes no editingFinished, which is why the commands post pending data
// themselves.
QPushButton* botao(QWidget* pai, QHBoxLayout* linha, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(b);
    return b;
}

} // namespace

// The lookups exist only when VendaAberta finds the sale; otherwise their pointers stay null and
// must be tested before use, as showEvent does. The queries get their transaction and SQL before
// AbrirParcelas opens them at the end.
TFrmGeraParcelasPDV::TFrmGeraParcelasPDV(core::Currency aValorReceber, int aIDVenda, QWidget* parent)
    : QDialog(parent), FValorReceber(aValorReceber), FIDVenda(aIDVenda), FQryParcelas(std::make_unique<ui::DataSet>())
{
    setObjectName(QStringLiteral("FrmGeraParcelasPDV"));
    new TPreviaTeclas(this, [this](int ATecla) { return AcaoDaTecla(ATecla); });
    setWindowTitle(QStringLiteral("Gerar Parcelas"));
    resize(620, 440);
    FQryParcelas->setTransaction(app::dmConexao().FDTransacao());
    FQryParcelas->setSql(SqlParcelas);
    FQryParcelas->setUpdateTable(QStringLiteral("FIN_CTARECEBER"), QStringLiteral("CODIGO"));

    auto* raiz = new QVBoxLayout(this);
    lblSubtitulo = new QLabel(this);
    lblSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    raiz->addWidget(lblSubtitulo);

    edtNomeCliente = nomeAoLado(this, "edtNomeCliente");
    edtNomeFormaPagto = nomeAoLado(this, "edtNomeFormaPagto");
    if (ui::DataSet* venda = VendaAberta(FIDVenda)) {
        IDBEditCliente = CriarBuscaCliente(*venda, this, edtNomeCliente, QStringLiteral("<informar cliente>"));
        IDBEditFormaPagto = CriarBuscaFormaPagto(*venda, this, edtNomeFormaPagto,
                                                 {QStringLiteral("FPCREDITOLOJA"), QStringLiteral("FBOLETO")},
                                                 QStringLiteral("<informar pagamento>"));
        for (auto* busca : {IDBEditCliente, IDBEditFormaPagto}) {
            auto* linha = new QHBoxLayout;
            linha->addWidget(busca, 0, Qt::AlignBottom);
            linha->addWidget(busca == IDBEditCliente ? edtNomeCliente : edtNomeFormaPagto, 1, Qt::AlignBottom);
            raiz->addLayout(linha);
            // Leaving a lookup, or pressing Enter in it, posts the sale row, so the choice does
            // not stay behind as a pending edit.
            connect(busca->Edit(), &QLineEdit::editingFinished, this, [this] {
                ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { PostarVenda(FIDVenda); });
            });
        }
    }

    auto* grupo = new QGroupBox(QStringLiteral("Parcelas (seta para cima ou para baixo, grava sua alteração)"), this);
    auto* layoutGrupo = new QVBoxLayout(grupo);
    grdParcelas = new ui::DataGrid(grupo);
    grdParcelas->setObjectName(QStringLiteral("grdParcelas"));
    layoutGrupo->addWidget(grdParcelas);
    raiz->addWidget(grupo, 1);

    auto* linha = new QHBoxLayout;
    connect(botao(this, linha, QStringLiteral("Gerar Parcelas"), "btnGerarParcelas"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { GerarParcelas(); }); });
    connect(botao(this, linha, QStringLiteral("Gravar"), "btnGravar"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { Gravar(); }); });
    connect(botao(this, linha, QStringLiteral("Excluir Parcelas"), "btnExcluirParcelas"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { ExcluirParcelas(); }); });
    connect(botao(this, linha, QStringLiteral("Sair"), "btnSair"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { Sair(); }); });
    raiz->addLayout(linha);

    // Both values are taken as the sale had them at opening; showEvent writes them back on the
    // first show.
    mIDCliente = CampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"));
    mIDFPagto = CampoVenda(FIDVenda, QStringLiteral("ID_FORMAPAGTO"));
    lblSubtitulo->setText(QStringLiteral("Gerar Parcelas (R$ ") + FValorReceber.formatBR(2) + QLatin1Char(')'));
    AbrirParcelas();
    Somar();
    FGerouParcelas = false; // titles of an earlier opening are not this dialog's to save
}

// Defined here because the header only forward-declares ui::DataSet, and the unique_ptr needs the
// full type to delete it.
TFrmGeraParcelasPDV::~TFrmGeraParcelasPDV() = default;

// Reads the form from the sale at the moment of the call, so it follows a later choice in the
// lookup and not mIDFPagto.
QString TFrmGeraParcelasPDV::NomeFormaPagamento() const
{
    return TParcelamentoPDV::NomeFormaPagamento(CampoVenda(FIDVenda, QStringLiteral("ID_FORMAPAGTO")));
}

// Qt sends a show event each time the window appears again, so FMostrado limits this to the first
// one; a later show must not overwrite a customer or form chosen meanwhile. A value of 0 means the
// sale had none, and the field is then left alone.
void TFrmGeraParcelasPDV::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FMostrado)
        return;
    FMostrado = true;
    ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] {
        if (mIDCliente > 0)
            GravarCampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"), mIDCliente);
        if (mIDFPagto > 0)
            GravarCampoVenda(FIDVenda, QStringLiteral("ID_FORMAPAGTO"), mIDFPagto);
        if (IDBEditCliente)
            IDBEditCliente->Edit()->setFocus();
    });
}

// Reloads the grid from the database. A row still in edit is cancelled, not saved, so a caller
// that wants to keep the typing has to post it first.
void TFrmGeraParcelasPDV::AbrirParcelas()
{
    if (FQryParcelas->isEditing())
        FQryParcelas->cancel();
    FQryParcelas->close();
    FQryParcelas->setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQryParcelas->setParam(QStringLiteral("IDVENDA"), FIDVenda);
    FQryParcelas->open();
    app::TUtilitarios::FormataCampo(FQryParcelas.get());
    grdParcelas->setColumns(*FQryParcelas, {{"DATA", "Data"},
                                            {"VENCIMENTO", "*Vencimento"},
                                            {"DOCUMENTO", "Doc | Parcela"},
                                            {"VALOR", "Valor"}});
    // DATA is left out, so the issue date can be seen but not changed.
    grdParcelas->setEditableColumns({QStringLiteral("VENCIMENTO"), QStringLiteral("DOCUMENTO"), QStringLiteral("VALOR")});
}

// Sets the flag from the total alone, whoever wrote the titles: 150,00 found gives true, 0,00
// gives false. That is why the constructor clears it again after its own call.
void TFrmGeraParcelasPDV::Somar()
{
    FValorParcelas = TParcelamentoPDV::TotalCrediario(FIDVenda);
    FValorEntrada = TParcelamentoPDV::EntradaCrediario(FIDVenda);
    FGerouParcelas = FValorParcelas > 0;
}

// The sale is posted first, so that the customer and form just chosen are on its row when the plan
// is worked out.
void TFrmGeraParcelasPDV::GerarParcelas()
{
    PostarVenda(FIDVenda);
    const TGeracaoParcelas geracao = TParcelamentoPDV::GerarParcelasCrediario(FIDVenda, FValorReceber);
    // On any other result the operator gets the message, and the grid, the totals and the flag
    // stay as they were.
    if (geracao.Resultado != TResultadoParcelas::rpGeradas) {
        TSistemaMensagens::Informar(geracao.Mensagem, Titulo);
        return;
    }
    // From here FGerouParcelas is true when the new titles add up to more than zero, and Sair
    // refuses to close.
    Somar();
    AbrirParcelas();
}

// Looks up the document of the sale's customer and, if there is one, stores customer and document
// on the sale in a transaction of its own before going on to Confirmar.
void TFrmGeraParcelasPDV::Gravar()
{
    const int cliente = CampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"));
    const QString documento = app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        return app::TUtilitarios::GetClienteCampo(t, cliente, QStringLiteral("CPF_CNPJ"));
    });
    if (!documento.isEmpty()) {
        // The pending edit of the sale goes out before the separate transaction writes to the same
        // sale.
        PostarVenda(FIDVenda);
        app::EmTransacaoPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
            app::TUtilitarios::SQLUpdateVendaIDCliente(t, FIDVenda, cliente, documento);
        });
    }
    // Needed for a customer without a document too, since the branch above is then skipped and
    // nothing has been posted yet.
    PostarVenda(FIDVenda);
    Confirmar();
}

// Posting comes first, because the comparison below reads the instalments from the database and
// would miss a value still being typed in the grid.
void TFrmGeraParcelasPDV::Confirmar()
{
    if (FQryParcelas->isEditing())
        FQryParcelas->post();
    if (FQryParcelas->isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há parcelas geradas."), Titulo);
        return;
    }
    // Instalments are never change: what they pay of the sale (before their form's surcharge or
    // discount) is at most what remained to pay, as the cheques' dialog refuses more.
    const TAjusteFormas formas = app::EmLeituraPropria(app::dmConexao().DBConexao(), [this](db::Transaction& t) {
        return TAjusteFormasPagamento::Calcular(t, FIDVenda);
    });
    // Equal amounts pass: with R$ 100,00 to receive, a base of 100,00 closes the dialog and 100,01
    // is refused. After a refusal the dialog stays open with the titles in place, ready to be
    // corrected.
    if (formas.BaseCrediario > FValorReceber.rounded(2)) {
        TSistemaMensagens::Informar(QStringLiteral("As parcelas pagam R$ %1 da venda, mais que o saldo a receber (R$ %2).\r"
                                                   "Corrija o valor das parcelas.")
                                        .arg(formas.BaseCrediario.formatBR(2), FValorReceber.rounded(2).formatBR(2)),
                                    Titulo);
        return;
    }
    done(QDialog::Accepted);
}

// Works on titles of an earlier opening as well, since the test looks at the grid and not at
// FGerouParcelas.
void TFrmGeraParcelasPDV::ExcluirParcelas()
{
    if (FQryParcelas->isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("não há dados para excluir"));
        return;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Conta a Receber\rExcluir faturas?"), QStringLiteral("Confirmação")))
        return;
    // The edit is dropped before its title is deleted; otherwise a later post would try to write a
    // row that is gone.
    if (FQryParcelas->isEditing())
        FQryParcelas->cancel();
    TParcelamentoPDV::ExcluirTitulos(FIDVenda);
    FGerouParcelas = false;
    AbrirParcelas();
    done(QDialog::Rejected);
}

// Leaves only when FGerouParcelas is false. Titles found at opening do not hold the operator back;
// those generated here do, until they are confirmed or deleted.
void TFrmGeraParcelasPDV::Sair()
{
    if (FGerouParcelas) {
        TSistemaMensagens::Informar(QStringLiteral("Clique em Gravar e Sair (F5)."), Titulo);
        return;
    }
    done(QDialog::Rejected);
}

// Qt calls this for the window's close button, so closing that way obeys the same rule as the Sair
// button. Sair ends in done and not in reject, so the two do not call each other.
void TFrmGeraParcelasPDV::reject()
{
    ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { Sair(); });
}

// Runs for OK and Cancel alike, so an edit left open in the grid is posted even on Cancel. The new
// sum also sets FGerouParcelas again: after closing, it tells whether the sale has store-credit
// titles, including those of an earlier opening.
void TFrmGeraParcelasPDV::done(int r)
{
    ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] {
        if (FQryParcelas->isEditing())
            FQryParcelas->post();
        Somar();
    });
    QDialog::done(r);
}

// An empty action is returned for a key that is not a command here.
TPreviaTeclas::TAcao TFrmGeraParcelasPDV::AcaoDaTecla(int ATecla)
{
    switch (ATecla) {
    case Qt::Key_F3: return [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { GerarParcelas(); }); };
    case Qt::Key_F5: return [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { Confirmar(); }); };
    case Qt::Key_F11: return [this] { ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { ExcluirParcelas(); }); };
    default: return {};
    }
}

void TFrmGeraParcelasPDV::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: ExecutarComando(QStringLiteral("Gerar Parcelas"), [this] { Sair(); }); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::pos
