/*
 * Registers a debit or credit card payment of the open sale as instalments and hands the chosen
 * brand, NSU and totals to the caller. The sale row holds the payment form, so Parcelar posts it
 * before reading the form and having TParcelamentoPDV write the rows. Two linked queries show the
 * result: moving in the invoice list reloads the instalments of that NSU. FGerouParcelas allows
 * one generation at a time and blocks Sair until Gravar accepts the rows or ExcluirParcelas
 * removes them. The sums are read again on each of these ways out.
 */
#include "pos/pagamento/FrmGerarParcelaCartao.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/CodigosNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/pagamento/BuscasPagamento.h"
#include "pos/pagamento/ComandoPagamento.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/pagamento/VendaAberta.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolv::pos {

namespace {

using app::TSistemaMensagens;

const QString Titulo = QStringLiteral("Cartão de Credito ou Debito");

// One row per NSU, brand and form: a purchase of 300,00 in three instalments shows as QTD_PAR 3
// and VALOR 300,00. The left join and the fallback texts keep a payment visible when its form or
// brand is not registered. FIRST 1 is needed because several registered brands may share an
// IDFISCAL, and a subquery in the select list may return only one row. A null QUITADO counts as
// open.
const QString SqlFatura = QStringLiteral(
    "SELECT F.CARTAO_NSU AS NSU, COUNT(*) AS QTD_PAR,\n"
    "       COALESCE(FP.NOME, 'Forma de pagamento não encontrada') AS TIPO,\n"
    "       COALESCE((SELECT FIRST 1 B.BANDEIRA FROM CAD_BANDEIRACARTAO B WHERE B.IDFISCAL = F.CARTAO_BANDEIRA\n"
    "                 ORDER BY B.ID), 'Bandeira não encontrada') AS BANDEIRA, SUM(F.VALOR) AS VALOR\n"
    "FROM FIN_CARTAO F\n"
    "LEFT JOIN CAD_FORMAPAGTO FP ON FP.CODIGO = F.FORMA_PAGTO\n"
    "WHERE F.EMPRESA = :EMPRESA AND F.IDVENDA = :IDVENDA\n"
    "  AND F.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND COALESCE(F.QUITADO, '') <> 'SIM'\n"
    "GROUP BY F.CARTAO_NSU, F.CARTAO_BANDEIRA, FP.NOME\n"
    "ORDER BY 1");

// Takes the same open card rows as the invoice query; the two filters must stay alike, or the page
// would not add up to the invoice line. COALESCE lets instalments without an NSU be found, since a
// null never equals a parameter.
const QString SqlParcelas = QStringLiteral(
    "SELECT DOCUMENTO, VENCIMENTO, VALOR FROM FIN_CARTAO\n"
    "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA\n"
    "  AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND COALESCE(QUITADO, '') <> 'SIM'\n"
    "  AND COALESCE(CARTAO_NSU, '') = :NSU\n"
    "ORDER BY PARCELA");

// ID is the key in the brand register and IDFiscal the fiscal code; FIN_CARTAO stores the latter
// in CARTAO_BANDEIRA, so the two must not be swapped.
struct TBandeira
{
    int ID = 0;
    QString Nome;
    int IDFiscal = 0;
};

// Copies the brands into a list inside a read transaction of its own, so nothing of the query is
// needed once the combo box is filled.
QList<TBandeira> bandeiras()
{
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [](db::Transaction& t) {
        QList<TBandeira> lista;
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT ID, BANDEIRA, IDFISCAL FROM CAD_BANDEIRACARTAO ORDER BY IDFISCAL"));
        for (q.open(); !q.eof(); q.next())
            lista << TBandeira{q.field(0).asInt(), q.field(1).asString().trimmed(), q.field(2).asInt()};
        return lista;
    });
}

// Without focus, a click does not end the editing of the payment form, so Parcelar and Gravar post
// the sale themselves. With autoDefault off, Enter does not press the button.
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

// Builds the dialog on the open sale. Without one the form lookup stays null, and the methods that
// use it test for that.
TFrmGerarParcelaCartao::TFrmGerarParcelaCartao(core::Currency aValorReceber, int aIDVenda, const QString& aTipo,
                                               QWidget* parent)
    : QDialog(parent), FValorReceber(aValorReceber), FIDVenda(aIDVenda), FTipo(aTipo),
      FQryFatura(std::make_unique<ui::DataSet>()), FQryParcelas(std::make_unique<ui::DataSet>())
{
    setObjectName(QStringLiteral("FrmGerarParcelaCartao"));
    setWindowTitle(QStringLiteral("Cartão de Crédito ou Debito | Parcelas"));
    resize(640, 460);
    // Both queries share the connection's transaction, so the two pages read in the same context.
    for (ui::DataSet* q : {FQryFatura.get(), FQryParcelas.get()})
        q->setTransaction(app::dmConexao().FDTransacao());
    FQryFatura->setSql(SqlFatura);
    FQryParcelas->setSql(SqlParcelas);

    auto* raiz = new QVBoxLayout(this);
    lblSubtitulo = new QLabel(this);
    lblSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    raiz->addWidget(lblSubtitulo);

    auto* formulario = new QFormLayout;
    auto* linhaForma = new QHBoxLayout;
    edtNomeFormaPagto = new QLineEdit(this);
    edtNomeFormaPagto->setObjectName(QStringLiteral("edtNomeFormaPagto"));
    edtNomeFormaPagto->setReadOnly(true);
    edtNomeFormaPagto->setFocusPolicy(Qt::NoFocus);
    if (ui::DataSet* venda = VendaAberta(FIDVenda)) {
        // Only the exact text DEBITO selects the debit forms; any other type gets the credit ones.
        // The caption and the sums further on go by the same two kinds.
        IDBEditFormaPagto = CriarBuscaFormaPagto(
            *venda, this, edtNomeFormaPagto,
            {FTipo == QLatin1String("DEBITO") ? QStringLiteral("FPCARTAODEBITO") : QStringLiteral("FPCARTAOCREDITO")},
            QStringLiteral(" *** "));
        // The form layout already labels this row, so the lookup's own caption is emptied.
        IDBEditFormaPagto->SetLabelCaption(QString());
        linhaForma->addWidget(IDBEditFormaPagto);
        // after the search (F8) the keyboard is the dialog's again, on the form's edit
        IDBEditFormaPagto->OnClickBtn = [this](QObject*) {
            activateWindow();
            IDBEditFormaPagto->Edit()->setFocus(Qt::ActiveWindowFocusReason);
        };
        // Posts the sale as soon as the operator leaves the form lookup or presses Enter in it.
        connect(IDBEditFormaPagto->Edit(), &QLineEdit::editingFinished, this, [this] {
            ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { PostarVenda(); });
        });
    }
    linhaForma->addWidget(edtNomeFormaPagto, 1);
    formulario->addRow(QStringLiteral("Tipo de Pagamento"), linhaForma);
    cbBandeira = new QComboBox(this);
    cbBandeira->setObjectName(QStringLiteral("cbBandeira"));
    for (const TBandeira& b : bandeiras()) {
        // The item data is read by position elsewhere: 0 is the register key, 1 the name, 2 the
        // fiscal code. Parcelar uses position 2 and Gravar all three, so a change of order here
        // must be made there too.
        cbBandeira->addItem(b.Nome, QVariantList{b.ID, b.Nome, b.IDFiscal});
        // A brand the cashier does not pick is declared as "others", never as the first of the list.
        if (b.IDFiscal == static_cast<int>(fiscal::TnfBandeiraCartao::bcOutros))
            cbBandeira->setCurrentIndex(cbBandeira->count() - 1);
    }
    formulario->addRow(QStringLiteral("Bandeira"), cbBandeira);
    edtNSU = new QLineEdit(this);
    edtNSU->setObjectName(QStringLiteral("edtNSU"));
    formulario->addRow(QStringLiteral("NSU"), edtNSU);
    raiz->addLayout(formulario);

    pgFaturas = new QTabWidget(this);
    grdFatura = new ui::DataGrid(pgFaturas);
    grdFatura->setObjectName(QStringLiteral("grdFatura"));
    grdParcelas = new ui::DataGrid(pgFaturas);
    grdParcelas->setObjectName(QStringLiteral("grdParcelas"));
    pgFaturas->addTab(grdFatura, QStringLiteral("Fatura"));
    pgFaturas->addTab(grdParcelas, QStringLiteral("Parcelas"));
    raiz->addWidget(pgFaturas, 1);
    // Connected before the first AbrirFaturas, so that moving to another invoice line reloads its
    // instalments from the start.
    connect(FQryFatura.get(), &ui::DataSet::currentChanged, this, [this](int) { AbrirParcelas(); });

    auto* linha = new QHBoxLayout;
    connect(botao(this, linha, QStringLiteral("Parcelar (F3)"), "btnParcelar"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { Parcelar(); }); });
    connect(botao(this, linha, QStringLiteral("Gravar (F5)"), "btnGravar"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { Gravar(); }); });
    connect(botao(this, linha, QStringLiteral("Excluir Parcelas (F11)"), "btnExcluir"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { ExcluirParcelas(); }); });
    connect(botao(this, linha, QStringLiteral("Sair (Esc)"), "btnSair"), &QPushButton::clicked, this,
            [this] { ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { Sair(); }); });
    raiz->addLayout(linha);

    // what the sale had when the dialog opened
    mIDCliente = CampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"));
    mIDFPagto = CampoVenda(FIDVenda, QStringLiteral("ID_FORMAPAGTO"));
    lblSubtitulo->setText((FTipo == QLatin1String("DEBITO") ? QStringLiteral("Gerar Parcelas Cartão de Debito (R$ ")
                                                            : QStringLiteral("Gerar Parcelas Cartão de Credito (R$ ")) +
                          FValorReceber.formatBR(2) + QLatin1Char(')'));
    new TPreviaTeclas(this, [this](int ATecla) { return AcaoDaTecla(ATecla); });
    // The sums are read at opening too, so FValorDebito and FValorCredito already hold the sale's
    // earlier open rows.
    AbrirFaturas();
    LerSomas();
}

// Placed here because ui::DataSet is incomplete in the header and the unique_ptr members have to
// delete it.
TFrmGerarParcelaCartao::~TFrmGerarParcelaCartao() = default;

// Acts on the first show only, so a window shown again does not put the old payment form over a
// newer choice. It writes back the customer and form read in the constructor, skipping a value of
// 0, and places the cursor in the form lookup.
void TFrmGerarParcelaCartao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FMostrado)
        return;
    FMostrado = true;
    ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] {
        if (mIDCliente > 0)
            GravarCampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"), mIDCliente);
        if (mIDFPagto > 0)
            GravarCampoVenda(FIDVenda, QStringLiteral("ID_FORMAPAGTO"), mIDFPagto);
        if (IDBEditFormaPagto)
            IDBEditFormaPagto->Edit()->setFocus();
    });
}

// The pos:: prefix is required: inside the class this method hides the free function of the same
// name.
void TFrmGerarParcelaCartao::PostarVenda()
{
    pos::PostarVenda(FIDVenda);
}

// Reloads the invoice list and then the instalments that belong to its current row, so both pages
// show the same state after rows are written or deleted.
void TFrmGerarParcelaCartao::AbrirFaturas()
{
    FQryFatura->close();
    FQryFatura->setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQryFatura->setParam(QStringLiteral("IDVENDA"), FIDVenda);
    FQryFatura->open();
    app::TUtilitarios::FormataCampo(FQryFatura.get());
    grdFatura->setColumns(*FQryFatura, {{"QTD_PAR", "Qtd Par."},
                                        {"TIPO", "Tipo"},
                                        {"BANDEIRA", "Bandeira"},
                                        {"NSU", "NSU"},
                                        {"VALOR", "Valor"}});
    // Called directly, so the instalments are refreshed without depending on a change of row being
    // signalled.
    AbrirParcelas();
}

// Loads the instalments of the NSU on the current invoice line. With no invoice there is no row to
// read the NSU from, so an empty parameter is passed; the sale then has no open card rows and the
// page comes out empty.
void TFrmGerarParcelaCartao::AbrirParcelas()
{
    FQryParcelas->close();
    FQryParcelas->setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQryParcelas->setParam(QStringLiteral("IDVENDA"), FIDVenda);
    FQryParcelas->setParam(QStringLiteral("NSU"),
                           FQryFatura->isEmpty() ? QString() : FQryFatura->value(QStringLiteral("NSU")).toString());
    FQryParcelas->open();
    app::TUtilitarios::FormataCampo(FQryParcelas.get());
    grdParcelas->setColumns(*FQryParcelas,
                            {{"DOCUMENTO", "Parcela"}, {"VENCIMENTO", "Data do Crédito"}, {"VALOR", "Valor Parcela"}});
}

// Debit and credit are kept apart and cover the sale's card rows as a whole, not just the NSU
// selected or the type this dialog was opened for.
void TFrmGerarParcelaCartao::LerSomas()
{
    const TSomasCartao somas = TParcelamentoPDV::SomasCartao(FIDVenda);
    FValorDebito = somas.Debito;
    FValorCredito = somas.Credito;
}

// Writes the instalments of one card. A second call is refused while FGerouParcelas is set,
// because it would add the same amount to the sale again; ExcluirParcelas clears the flag and
// makes another attempt possible.
void TFrmGerarParcelaCartao::Parcelar()
{
    if (FGerouParcelas) {
        TSistemaMensagens::Informar(
            QStringLiteral("Já foi gerado a parcela para esse cartão\rClique em Gravar para Sair (F5)."), Titulo);
        return;
    }
    // Posted before the form is read and used, since a click on the button leaves the lookup
    // focused and its choice perhaps still pending.
    PostarVenda();
    const int forma = CampoVenda(FIDVenda, QStringLiteral("ID_FORMAPAGTO"));
    if (forma <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("É necessário informar a forma de pagamento"), Titulo);
        if (IDBEditFormaPagto)
            IDBEditFormaPagto->Edit()->setFocus();
        return;
    }
    const QVariantList bandeira = cbBandeira->currentData().toList();
    const TGeracaoParcelas geracao = TParcelamentoPDV::GerarParcelasCartao(
        FIDVenda, forma, FValorReceber, FTipo, edtNSU->text().trimmed(), bandeira.value(2).toInt());
    // Nothing is reloaded and the flag stays false, so the operator can correct the data and try
    // again.
    if (geracao.Resultado != TResultadoParcelas::rpGeradas) {
        TSistemaMensagens::Informar(geracao.Mensagem, geracao.Resultado == TResultadoParcelas::rpSemForma ||
                                                              geracao.Resultado == TResultadoParcelas::rpSemSaldo
                                                          ? Titulo
                                                          : windowTitle());
        return;
    }
    // A positive total marks rows waiting for Gravar. The sums are not read here, because Sair is
    // now blocked and both Gravar and ExcluirParcelas read them.
    FGerouParcelas = geracao.Total > 0;
    AbrirFaturas();
    // Goes to the line of the NSU just typed, so that the instalments page and the NSU taken by
    // Gravar are those of the new payment.
    FQryFatura->locate(QStringLiteral("NSU"), edtNSU->text().trimmed());
}

// Fills the result fields and closes with OK. The test looks at the instalments of the current
// line, so a payment left from an earlier opening can be accepted without generating anything.
void TFrmGerarParcelaCartao::Gravar()
{
    PostarVenda();
    if (FQryParcelas->isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há parcelas geradas."), Titulo);
        return;
    }
    // The sums have to be in place before accept, as the caller reads them once the dialog has
    // closed.
    LerSomas();
    const QVariantList bandeira = cbBandeira->currentData().toList();
    // With no brand registered the list is empty; value then yields an invalid QVariant, which
    // turns into 0 and an empty name instead of failing.
    FIDBandeiraCad = bandeira.value(0).toInt();
    FBandeiraNome = bandeira.value(1).toString();
    FBandeiraCartao = bandeira.value(2).toInt();
    FBandeiraCNPJ.clear(); // the brand register keeps no CNPJ
    FNumeroNSU = FQryFatura->isEmpty() ? QString() : FQryFatura->value(QStringLiteral("NSU")).toString();
    accept();
}

// The dialog stays open afterwards: the flag is cleared, both pages and the sums are read again,
// and the operator may enter another card or leave.
void TFrmGerarParcelaCartao::ExcluirParcelas()
{
    if (FQryParcelas->isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("não há dados para excluir"));
        return;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Tem certeza de que deseja excluir parcelas?"),
                                      QStringLiteral("Confirmação")))
        return;
    TParcelamentoPDV::ExcluirCartoes(FIDVenda);
    FGerouParcelas = false;
    AbrirFaturas();
    LerSomas();
}

// Leaving without OK takes the brand, the authorisation number and the payment form off the sale,
// so an abandoned card leaves no trace on its row. The card rows of earlier payments are not
// touched and still count in the sums.
void TFrmGerarParcelaCartao::Sair()
{
    if (FGerouParcelas) {
        TSistemaMensagens::Informar(QStringLiteral("Clique em Gravar para Sair (F5)."), Titulo);
        return;
    }
    if (ui::DataSet* venda = VendaAberta(FIDVenda)) {
        // The row may already be in edit from the lookup; edit is called only when it is not, and
        // the post then covers both changes.
        if (!venda->isEditing())
            venda->edit();
        for (const char* campo : {"CARTAO_TPBANDEIRA", "CARTAO_NUMERO_AUTORIZACAO", "ID_FORMAPAGTO"})
            venda->setValue(QLatin1String(campo), QVariant());
        venda->post();
    }
    LerSomas();
    // The base version is named on purpose: a plain reject() would come back through the override
    // below and call Sair without end.
    QDialog::reject();
}

// The window's close button arrives here as well, so it cannot bypass the check for waiting
// instalments.
void TFrmGerarParcelaCartao::reject()
{
    ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { Sair(); });
}

TPreviaTeclas::TAcao TFrmGerarParcelaCartao::AcaoDaTecla(int ATecla)
{
    // Wraps a method in an action that may run later, so the method pointer is copied into it. The
    // inner lambda may capture by reference because ExecutarComando runs it before returning.
    const auto comando = [this](void (TFrmGerarParcelaCartao::*AComando)()) -> TPreviaTeclas::TAcao {
        return [this, AComando] { ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [&] { (this->*AComando)(); }); };
    };
    switch (ATecla) {
    case Qt::Key_F3: return comando(&TFrmGerarParcelaCartao::Parcelar);
    case Qt::Key_F5: return comando(&TFrmGerarParcelaCartao::Gravar);
    case Qt::Key_F11: return comando(&TFrmGerarParcelaCartao::ExcluirParcelas);
    case Qt::Key_Escape: return comando(&TFrmGerarParcelaCartao::Sair);
    default: return {};
    }
}

// QDialog would use Enter to press a default button; here it moves on to the next control, and
// other keys keep their usual handling.
void TFrmGerarParcelaCartao::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: ExecutarComando(QStringLiteral("Cartão de Credito ou Debito"), [this] { focusNextChild(); }); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::pos
