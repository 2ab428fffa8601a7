/*
 * Takes the cheques of one sale as open rows of FIN_CTARECEBER, edited straight in a grid and
 * written one by one as each row is posted. A new row gets its fixed fields from the newRecord
 * handler, and each post takes the customer from the sale in the beforePost handler. Gravar checks
 * the total, gives all the cheques the final customer and closes with OK. Sair drops only the row
 * being edited, so cheques already posted stay. FValorCheques is refreshed on both ways out, for
 * the caller to read after the dialog.
 */
#include "pos/pagamento/FrmReceberChequePDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/pagamento/BuscasPagamento.h"
#include "pos/pagamento/ComandoPagamento.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/pagamento/VendaAberta.h"

#include <QDate>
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

const QString Titulo = QStringLiteral("Recebimento de Cheque");

// COALESCE is needed because a null QUITADO compared with 'SIM' is not true in SQL, and such a
// cheque would vanish from the list. The columns must include the fields the newRecord and
// beforePost handlers set.
const QString SqlCheques = QStringLiteral(
    "SELECT CODIGO, EMPRESA, DATA, ESPECIE, TIPO, QUITADO, NOTAFISCAL, IDVENDA, IDOPERADOR, HISTORICO, CLIENTE,\n"
    "       CHQ_BANCO, CHQ_AGENCIA, CHQ_CONTA_CORRENTE, DOCUMENTO, CHQ_EMITENTE, VENCIMENTO, VALOR\n"
    "FROM FIN_CTARECEBER\n"
    "WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND ESPECIE = 'CHEQUE' AND COALESCE(QUITADO, '') <> 'SIM'\n"
    "ORDER BY CODIGO");

} // namespace

TFrmReceberChequePDV::TFrmReceberChequePDV(core::Currency aValorReceber, int aIDVenda, QWidget* parent)
    : QDialog(parent), FValorReceber(aValorReceber), FIDVenda(aIDVenda), FQryCheques(std::make_unique<ui::DataSet>())
{
    setObjectName(QStringLiteral("FrmReceberChequePDV"));
    new TPreviaTeclas(this, [this](int ATecla) { return AcaoDaTecla(ATecla); });
    setWindowTitle(QStringLiteral("Recebimento de Cheque"));
    resize(760, 440);
    FQryCheques->setTransaction(app::dmConexao().FDTransacao());
    FQryCheques->setSql(SqlCheques);
    FQryCheques->setUpdateTable(QStringLiteral("FIN_CTARECEBER"), QStringLiteral("CODIGO"));

    auto* raiz = new QVBoxLayout(this);
    edtNomeCliente = new QLineEdit(this);
    edtNomeCliente->setObjectName(QStringLiteral("edtNomeCliente"));
    edtNomeCliente->setReadOnly(true);
    edtNomeCliente->setFocusPolicy(Qt::NoFocus);
    // Without an open sale the customer row is not built, and the rest of the window is still
    // created.
    if (ui::DataSet* venda = VendaAberta(FIDVenda)) {
        IDBEditCliente = CriarBuscaCliente(*venda, this, edtNomeCliente, QStringLiteral("  <informar cliente>"));
        auto* linha = new QHBoxLayout;
        linha->addWidget(IDBEditCliente, 0, Qt::AlignBottom);
        linha->addWidget(edtNomeCliente, 1, Qt::AlignBottom);
        raiz->addLayout(linha);
        connect(IDBEditCliente->Edit(), &QLineEdit::editingFinished, this, [this] {
            ExecutarComando(Titulo, [this] {
                PostarVenda(FIDVenda);
                AtualizarTotais();
            });
        });
    }

    auto* calculo = new QGroupBox(QStringLiteral("Calculo:"), this);
    auto* layoutCalculo = new QVBoxLayout(calculo);
    lblTotais = new QLabel(calculo);
    lblTotais->setObjectName(QStringLiteral("lblTotais"));
    layoutCalculo->addWidget(lblTotais);
    raiz->addWidget(calculo);

    auto* dados = new QGroupBox(QStringLiteral("Dados dos cheques [Deletar -> Ctrl+Delete]"), this);
    auto* layoutDados = new QVBoxLayout(dados);
    grdCheques = new ui::DataGrid(dados);
    grdCheques->setObjectName(QStringLiteral("grdCheques"));
    grdCheques->installEventFilter(this);
    layoutDados->addWidget(grdCheques);
    raiz->addWidget(dados, 1);

    auto* linha = new QHBoxLayout;
    for (const auto& [texto, comando] : {std::pair{QStringLiteral("Gravar"), &TFrmReceberChequePDV::Gravar},
                                         std::pair{QStringLiteral("Sair"), &TFrmReceberChequePDV::Sair}}) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QStringLiteral("btn") + texto);
        // In a QDialog an auto-default button is pressed by Enter, which would save or leave while
        // the cashier is still typing.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        linha->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, comando = comando] { ExecutarComando(Titulo, [this, comando] { (this->*comando)(); }); });
    }
    raiz->addLayout(linha);

    // Company, sale, species and settled flag must keep matching the WHERE of SqlCheques;
    // otherwise a cheque would be missing when the list is next opened.
    connect(FQryCheques.get(), &ui::DataSet::newRecord, this, [this] {
        ui::DataSet& q = *FQryCheques;
        q.setValue(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
        q.setValue(QStringLiteral("DATA"), QDate::currentDate());
        q.setValue(QStringLiteral("ESPECIE"), TParcelamentoPDV::EspecieCheque);
        q.setValue(QStringLiteral("TIPO"), QStringLiteral("RECEBER"));
        q.setValue(QStringLiteral("QUITADO"), QStringLiteral("NAO"));
        // The sale's NFC-e number (none before it has one), not its code.
        const int numero = CampoVenda(FIDVenda, QStringLiteral("NUMERO_NOTAFISCAL"));
        q.setValue(QStringLiteral("NOTAFISCAL"), numero > 0 ? QVariant(QString::number(numero)) : QVariant());
        q.setValue(QStringLiteral("IDVENDA"), FIDVenda);
        q.setValue(QStringLiteral("IDOPERADOR"), app::SessaoUsuario().UsuarioID());
        q.setValue(QStringLiteral("HISTORICO"), TParcelamentoPDV::Historico(FIDVenda));
    });
    // Every write of a cheque, the grid's own when the cashier moves to another row included, takes
    // the sale's customer as it stands then.
    connect(FQryCheques.get(), &ui::DataSet::beforePost, this, [this] {
        // The sale is posted first, so that a customer still being edited is what CampoVenda
        // reads. No customer is stored as null, not as 0.
        PostarVenda(FIDVenda);
        const int cliente = CampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"));
        FQryCheques->setValue(QStringLiteral("CLIENTE"), cliente > 0 ? QVariant(cliente) : QVariant());
    });

    // Remembered now because showEvent empties the sale's customer field before writing it back;
    // with 0 the field is left empty.
    mIDCliente = CampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"));
    AbrirCheques();
}

TFrmReceberChequePDV::~TFrmReceberChequePDV() = default;

void TFrmReceberChequePDV::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FMostrado)
        return;
    FMostrado = true;
    ExecutarComando(Titulo, [this] {
        // the customer written again, so its name shows beside the edit
        GravarCampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"), QVariant());
        if (mIDCliente > 0)
            GravarCampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"), mIDCliente);
        AtualizarTotais();
        grdCheques->setFocus();
    });
}

void TFrmReceberChequePDV::AbrirCheques()
{
    FQryCheques->close();
    FQryCheques->setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQryCheques->setParam(QStringLiteral("IDVENDA"), FIDVenda);
    FQryCheques->open();
    app::TUtilitarios::FormataCampo(FQryCheques.get());
    FQryCheques->field(QStringLiteral("VALOR")).setFormat(ui::DisplayFormat::Decimal);
    grdCheques->setColumns(*FQryCheques, {{"CHQ_BANCO", "Banco"},
                                          {"CHQ_AGENCIA", "Agência"},
                                          {"CHQ_CONTA_CORRENTE", "C/ Corrente"},
                                          {"DOCUMENTO", "Nº Cheque"},
                                          {"CHQ_EMITENTE", "Emitente"},
                                          {"VENCIMENTO", "Vencimento"},
                                          {"VALOR", "Valor"}});
    // Repeats the columns shown above, so a column added there stays read-only until it is listed
    // here too. The other fields are filled by the handlers.
    grdCheques->setEditableColumns({QStringLiteral("CHQ_BANCO"), QStringLiteral("CHQ_AGENCIA"),
                                    QStringLiteral("CHQ_CONTA_CORRENTE"), QStringLiteral("DOCUMENTO"),
                                    QStringLiteral("CHQ_EMITENTE"), QStringLiteral("VENCIMENTO"),
                                    QStringLiteral("VALOR")});
    AtualizarTotais();
}

// The total is asked by sale code and not summed from the grid, so a cheque counts only once its
// row is posted. FValorCheques is set here alone, which is why the ways out call this first.
void TFrmReceberChequePDV::AtualizarTotais()
{
    const TTotaisCheque totais = TParcelamentoPDV::TotaisCheques(FIDVenda);
    lblTotais->setText(totais.Texto());
    FValorCheques = totais.Valor;
}

bool TFrmReceberChequePDV::PostarCheque()
{
    ui::DataSet& q = *FQryCheques;
    if (!q.isEditing())
        return true;
    q.post();
    AtualizarTotais();
    return true;
}

void TFrmReceberChequePDV::NovoCheque()
{
    // If the row being edited cannot be posted, the exception leaves before the append, and no
    // second row is started on top of it.
    PostarCheque();
    FQryCheques->append();
}

void TFrmReceberChequePDV::ExcluirCheque()
{
    ui::DataSet& q = *FQryCheques;
    // A row still being inserted was never written, so it is dropped without a question. A stored
    // cheque is deleted only after confirmation, and any edit on it is cancelled first.
    if (q.isEditing() && q.state() == ui::DataSetState::Insert) {
        q.cancel();
        return;
    }
    if (q.isEmpty() || !TSistemaMensagens::ConfirmarExclusao())
        return;
    if (q.isEditing())
        q.cancel();
    q.deleteRecord();
    AtualizarTotais();
}

void TFrmReceberChequePDV::Gravar()
{
    try {
        PostarCheque();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, Titulo);
        return;
    }
    AtualizarTotais();
    if (FQryCheques->isEmpty()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há cheques geradas."), Titulo);
        return;
    }
    // Cheques may cover less than the amount due, but not more: for 100.00, 60.00 and 40.00 pass,
    // while 60.00 and 50.00 are refused. The refused cheques stay posted and the window stays open
    // for correction.
    if (FValorCheques > FValorReceber) {
        TSistemaMensagens::Informar(QStringLiteral("Valor total dos Cheque a maio, corrija."), Titulo);
        return;
    }
    PostarVenda(FIDVenda);
    const int cliente = CampoVenda(FIDVenda, QStringLiteral("ID_CLIENTE"));
    DarClienteAosCheques(cliente);
    // The sale's customer and its CPF_CNPJ are read and written in the same transaction. accept()
    // comes after it, so a failure leaves the window open.
    app::EmTransacaoPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        app::TUtilitarios::SQLUpdateVendaIDCliente(
            t, FIDVenda, cliente, app::TUtilitarios::GetClienteCampo(t, cliente, QStringLiteral("CPF_CNPJ")));
    });
    accept();
}

void TFrmReceberChequePDV::DarClienteAosCheques(int ACliente)
{
    // a customer typed or changed after some cheques were written reaches them too
    ui::DataSet& q = *FQryCheques;
    const QVariant cliente = ACliente > 0 ? QVariant(ACliente) : QVariant();
    for (int linha = 0; linha < q.rowCount(); ++linha) {
        q.setCurrentRow(linha);
        // A null customer reads as 0, so rows without one are skipped when the sale has none
        // either. For customer 12, rows holding null, 12 and 7 have the first and third rewritten.
        // Each post runs the beforePost handler, which sets the customer from the sale again, so
        // ACliente must be the one already posted there, as Gravar ensures.
        if (q.value(QStringLiteral("CLIENTE")).toInt() == ACliente)
            continue;
        q.edit();
        q.setValue(QStringLiteral("CLIENTE"), cliente);
        q.post();
    }
}

void TFrmReceberChequePDV::Sair()
{
    if (FQryCheques->isEditing())
        FQryCheques->cancel();
    AtualizarTotais();
    // Calls the base class by name, because this class's own reject() leads back to Sair and would
    // never end.
    QDialog::reject();
}

void TFrmReceberChequePDV::reject()
{
    ExecutarComando(Titulo, [this] { Sair(); });
}

bool TFrmReceberChequePDV::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdCheques && event->type() == QEvent::KeyPress) try {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_Delete && (tecla->modifiers() & Qt::ControlModifier)) {
            ExcluirCheque();
            return true;
        }
        // An empty grid counts as being on the last row, so Down starts the first cheque. With
        // three rows, Down on index 2 appends, while on index 0 or 1 it only moves.
        const bool ultima = FQryCheques->isEmpty() || FQryCheques->currentRow() == FQryCheques->rowCount() - 1;
        if (tecla->key() == Qt::Key_Insert || (tecla->key() == Qt::Key_Down && ultima)) {
            NovoCheque();
            return true;
        }
        if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
            // The row is posted before the cursor leaves it, and false lets the grid do the move.
            // If the post throws, the handler returns true, the key is consumed and the cashier
            // stays on the row.
            PostarCheque();
            return false;
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, Titulo);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TPreviaTeclas::TAcao TFrmReceberChequePDV::AcaoDaTecla(int ATecla)
{
    if (ATecla == Qt::Key_F5)
        return [this] { ExecutarComando(QStringLiteral("Recebimento de Cheque"), [this] { Gravar(); }); };
    return {};
}

void TFrmReceberChequePDV::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: ExecutarComando(QStringLiteral("Recebimento de Cheque"), [this] { Sair(); }); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::pos
