/*
 * Moves one delivery between the widgets and a TEntrega row that lives as long as the dialog,
 * leaving the checks, route search, pricing and writing to TEntregaConfig. The caller sets the
 * customer and order codes before NovoRegistro or CarregarDadosCliente, since both copy them into
 * the row. TelaParaEntrega reads the widgets into the row and EntregaParaTela shows the row, so
 * what the user types reaches the row only when the former runs. Confirmar reads, checks, writes
 * and closes with Accepted, and the public result fields are complete from that point on.
 */
#include "operations/entregas/FrmEntregaConfig.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "operations/entregas/EntregaConfig.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tolv::operations {

namespace {

const QString Titulo = QStringLiteral("Configuração de Entrega");

// Makes a line edit that turns text into capitals while it is typed. textEdited is emitted for the
// user's editing and not for setText, so the setText in the handler does not call it again. Text
// set by code is therefore not converted here, and EntregaParaTela calls toUpper itself.
QLineEdit* EditMaiusculo(QWidget* AParent, const QString& ANome)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(ANome);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        if (texto != texto.toUpper()) {
            // Kept because setText moves the cursor to the end: after a letter typed in the middle
            // of a word, the next one must land beside it.
            const int pos = edit->cursorPosition();
            edit->setText(texto.toUpper());
            edit->setCursorPosition(pos);
        }
    });
    return edit;
}

} // namespace

TfrmEntregaConfig::TfrmEntregaConfig(QWidget* parent)
    : app::TfrmUniversal(parent), FRegras(std::make_unique<TEntregaConfig>(app::dmConexao().DBConexao())),
      FEntrega(std::make_unique<TEntrega>())
{
    setObjectName(QStringLiteral("frmEntregaConfig"));
    setWindowTitle(Titulo);
    // The widgets have to exist before the lists are filled and the opening values set, as the
    // pointers are null until then.
    CriarTela();
    CarregarListas();
    // Opening: tomorrow at 14:00, an immediate delivery.
    dtpData->setDate(QDate::currentDate().addDays(1));
    dtpHora->setTime(QTime(14, 0));
    rbImediata->setChecked(true);
    TipoEntregaAlterado();
}

// Defined here, where TEntregaConfig and TEntrega are complete: the header only declares them, and
// unique_ptr needs the whole type to delete it.
TfrmEntregaConfig::~TfrmEntregaConfig() = default;

void TfrmEntregaConfig::CriarTela()
{
    auto* principal = new QVBoxLayout(this);
    auto* titulo = new QLabel(Titulo, this);
    principal->addWidget(titulo);

    auto* grpEndereco = new QGroupBox(QStringLiteral("Endereço de Entrega"), this);
    auto* fe = new QFormLayout(grpEndereco);
    edtCep = EditMaiusculo(grpEndereco, QStringLiteral("edtCep"));
    // Room for a postcode with its hyphen: 12345-678 has nine characters, and the eight left
    // without the hyphen are what CepCompleto asks for.
    edtCep->setMaxLength(9);
    edtEndereco = EditMaiusculo(grpEndereco, QStringLiteral("edtEndereco"));
    edtBairro = EditMaiusculo(grpEndereco, QStringLiteral("edtBairro"));
    edtCidade = EditMaiusculo(grpEndereco, QStringLiteral("edtCidade"));
    edtUF = EditMaiusculo(grpEndereco, QStringLiteral("edtUF"));
    // The user cannot type the state; it reaches the field from the row, through EntregaParaTela.
    edtUF->setReadOnly(true);
    edtReferencia = EditMaiusculo(grpEndereco, QStringLiteral("edtReferencia"));
    fe->addRow(QStringLiteral("CEP"), edtCep);
    fe->addRow(QStringLiteral("Endereço"), edtEndereco);
    fe->addRow(QStringLiteral("Bairro"), edtBairro);
    fe->addRow(QStringLiteral("Cidade"), edtCidade);
    fe->addRow(QStringLiteral("UF"), edtUF);
    fe->addRow(QStringLiteral("Ponto de Referência:"), edtReferencia);
    principal->addWidget(grpEndereco);

    auto* grpContato = new QGroupBox(QStringLiteral("Contato"), this);
    auto* fc = new QFormLayout(grpContato);
    edtContato = EditMaiusculo(grpContato, QStringLiteral("edtContato"));
    edtTelefone = EditMaiusculo(grpContato, QStringLiteral("edtTelefone"));
    fc->addRow(QStringLiteral("Contato"), edtContato);
    fc->addRow(QStringLiteral("Telefone"), edtTelefone);
    principal->addWidget(grpContato);

    auto* grpRota = new QGroupBox(QStringLiteral("Rota e Valor"), this);
    auto* fr = new QFormLayout(grpRota);
    auto* linhaRota = new QHBoxLayout;
    cbxRota = new QComboBox(grpRota);
    cbxRota->setObjectName(QStringLiteral("cbxRota"));
    btnPesquisarRota = new QPushButton(QStringLiteral("Pesquisar"), grpRota);
    linhaRota->addWidget(cbxRota, 1);
    linhaRota->addWidget(btnPesquisarRota);
    fr->addRow(QStringLiteral("Rota"), linhaRota);
    edtValor = new QLineEdit(grpRota);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    fr->addRow(QStringLiteral("Valor Entrega"), edtValor);
    edtObservacao = EditMaiusculo(grpRota, QStringLiteral("edtObservacao"));
    fr->addRow(QStringLiteral("Observação"), edtObservacao);
    principal->addWidget(grpRota);

    auto* grpTipo = new QGroupBox(QStringLiteral("Tipo de Entrega"), this);
    auto* ft = new QFormLayout(grpTipo);
    // Both buttons have grpTipo as parent, which is enough for Qt to make them exclusive.
    rbImediata = new QRadioButton(QStringLiteral("Entrega Imediata"), grpTipo);
    rbAgendada = new QRadioButton(QStringLiteral("Entrega Agendada"), grpTipo);
    auto* linhaTipo = new QHBoxLayout;
    linhaTipo->addWidget(rbImediata);
    linhaTipo->addWidget(rbAgendada);
    ft->addRow(linhaTipo);
    lblData = new QLabel(QStringLiteral("Data:"), grpTipo);
    dtpData = new QDateEdit(grpTipo);
    dtpData->setCalendarPopup(true);
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lblHora = new QLabel(QStringLiteral("Hora:"), grpTipo);
    dtpHora = new QTimeEdit(grpTipo);
    dtpHora->setDisplayFormat(QStringLiteral("HH:mm"));
    ft->addRow(lblData, dtpData);
    ft->addRow(lblHora, dtpHora);
    cbxEntregador = new QComboBox(grpTipo);
    cbxEntregador->setObjectName(QStringLiteral("cbxEntregador"));
    ft->addRow(QStringLiteral("Entregador"), cbxEntregador);
    principal->addWidget(grpTipo);

    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("F2 (Confirmar)"), this);
    btnCancelar = new QPushButton(QStringLiteral("Esc (Cancelar)"), this);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);

    connect(btnPesquisarRota, &QPushButton::clicked, this, [this] { PesquisarRota(); });
    // Comes on Enter or on leaving the field. An unfinished postcode such as 12345 starts no
    // search, so it does not raise the warning of PesquisarRota.
    connect(edtCep, &QLineEdit::editingFinished, this, [this] {
        if (TEntregaConfig::CepCompleto(edtCep->text()))
            PesquisarRota();
    });
    // activated answers the user's choice and not setCurrentIndex. SelecionarRota can thus change
    // the route without touching the price, and PesquisarRota has to call CalcularValor itself. A
    // pick in either list replaces a price typed by hand.
    connect(cbxRota, &QComboBox::activated, this, [this](int) { CalcularValor(); });
    connect(cbxEntregador, &QComboBox::activated, this, [this](int) { CalcularValor(); });
    // A switch toggles both buttons, so the slot runs for each; it just copies the present state,
    // and repeating it changes nothing.
    connect(rbImediata, &QRadioButton::toggled, this, [this](bool) { TipoEntregaAlterado(); });
    connect(rbAgendada, &QRadioButton::toggled, this, [this](bool) { TipoEntregaAlterado(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

// Reads both lists in one transaction, committed after the last row is in its combo box. Each
// entry keeps its CODIGO as item data, which is how TelaParaEntrega gets the codes back.
void TfrmEntregaConfig::CarregarListas()
{
    db::Database& banco = app::dmConexao().DBConexao();
    db::Transaction t(banco);
    t.start();
    cbxRota->clear();
    // The blank first entry carries 0, the same value an unset ID_ROTA has, so "no route" needs no
    // special case.
    cbxRota->addItem(QString(), 0);
    db::Query rotas(banco, t,
                    QStringLiteral("SELECT CODIGO, NOME, VALOR_BASE_ENTREGA, VALOR_ADICIONAL_KM, DISTANCIA_KM "
                                   "FROM ROTAS_ENTREGA WHERE ATIVA = 'SIM' ORDER BY NOME"));
    for (rotas.open(); !rotas.eof(); rotas.next())
        cbxRota->addItem(rotas.field(QStringLiteral("NOME")).asString(), rotas.field(QStringLiteral("CODIGO")).asInt());
    cbxEntregador->clear();
    cbxEntregador->addItem(QString(), 0);
    db::Query entregadores(banco, t,
                           QStringLiteral("SELECT CODIGO, NOME FROM CAD_TRANSPORTADORA WHERE ATIVO = 'SIM' "
                                          "AND ACEITA_ENTREGA = 'SIM' ORDER BY NOME"));
    for (entregadores.open(); !entregadores.eof(); entregadores.next())
        cbxEntregador->addItem(entregadores.field(QStringLiteral("NOME")).asString(),
                               entregadores.field(QStringLiteral("CODIGO")).asInt());
    t.commit();
}

void TfrmEntregaConfig::NovoRegistro()
{
    *FEntrega = TEntrega{};
    FEntrega->ID_CLIENTE = FCodigoCliente;
    FEntrega->ID_PEDIDO = FCodigoPedido;
    EntregaParaTela();
}

// Reads the screen first: the row is then shown whole, and a note, route or price typed before the
// call would otherwise be overwritten by the row's older values.
void TfrmEntregaConfig::CarregarDadosCliente()
{
    TelaParaEntrega();
    FRegras->CarregarDadosCliente(*FEntrega, FCodigoCliente);
    EntregaParaTela();
}

// Shows the row's address, contact, note, route and price. The driver, the delivery type and the
// schedule are not set here and keep what their widgets hold. The price is shown with two
// decimals, and TelaParaEntrega later reads that text, so further decimals of a calculated price
// do not reach the row.
void TfrmEntregaConfig::EntregaParaTela()
{
    const TEntrega& e = *FEntrega;
    edtCep->setText(e.CEP_ENTREGA);
    edtEndereco->setText(e.ENDERECO_ENTREGA.toUpper());
    edtBairro->setText(e.BAIRRO_ENTREGA.toUpper());
    edtCidade->setText(e.CIDADE_ENTREGA.toUpper());
    edtUF->setText(e.UF_ENTREGA.toUpper());
    edtReferencia->setText(e.REFERENCIA_ENTREGA.toUpper());
    edtContato->setText(e.CONTATO_ENTREGA.toUpper());
    edtTelefone->setText(e.TELEFONE_ENTREGA);
    edtObservacao->setText(e.OBSERVACOES.toUpper());
    SelecionarRota(e.ID_ROTA);
    edtValor->setText(e.VALOR_ENTREGA.formatBR(2));
}

// Makes the row match the screen; needed before anything that hands the row to the rules. The
// customer and order codes are taken again from the public fields, so a value the caller changed
// after NovoRegistro counts.
void TfrmEntregaConfig::TelaParaEntrega()
{
    TEntrega& e = *FEntrega;
    e.ID_CLIENTE = FCodigoCliente;
    e.ID_PEDIDO = FCodigoPedido;
    e.CEP_ENTREGA = edtCep->text().trimmed();
    e.ENDERECO_ENTREGA = edtEndereco->text();
    e.BAIRRO_ENTREGA = edtBairro->text();
    e.CIDADE_ENTREGA = edtCidade->text();
    e.UF_ENTREGA = edtUF->text();
    e.REFERENCIA_ENTREGA = edtReferencia->text();
    e.CONTATO_ENTREGA = edtContato->text();
    e.TELEFONE_ENTREGA = edtTelefone->text();
    e.OBSERVACOES = edtObservacao->text();
    e.ID_ROTA = cbxRota->currentData().toInt();
    e.ID_ENTREGADOR = cbxEntregador->currentData().toInt();
    core::Currency valor;
    // Text that tryParse refuses becomes a price of zero, with no message.
    e.VALOR_ENTREGA = core::Currency::tryParse(edtValor->text().trimmed(), valor) ? valor : core::Currency{};
    e.Agendada = rbAgendada->isChecked();
    // An immediate delivery carries today and the present time, whatever the disabled date and
    // time fields show.
    e.DATA_AGENDADA = e.Agendada ? dtpData->date() : QDate::currentDate();
    e.HORA_AGENDADA = e.Agendada ? dtpHora->time() : QTime::currentTime();
}

// findData gives -1 for a route that is not in the list, such as one that is not active; the blank
// entry is then chosen.
void TfrmEntregaConfig::SelecionarRota(int ARota)
{
    const int indice = cbxRota->findData(ARota);
    cbxRota->setCurrentIndex(indice < 0 ? 0 : indice);
}

// Enables the schedule for a scheduled delivery and refreshes the public type, date and time. It
// does not follow later edits of the date or time, so Confirmar calls it once more.
void TfrmEntregaConfig::TipoEntregaAlterado()
{
    const bool agendada = rbAgendada->isChecked();
    lblData->setEnabled(agendada);
    dtpData->setEnabled(agendada);
    lblHora->setEnabled(agendada);
    dtpHora->setEnabled(agendada);
    FTipoEntrega = agendada ? QStringLiteral("AGENDADA") : QStringLiteral("IMEDIATA");
    FDataAgendada = agendada ? dtpData->date() : QDate::currentDate();
    FHoraAgendada = agendada ? dtpHora->time() : QTime::currentTime();
}

// When no route covers the postcode or district, the route and price already on the screen stay as
// they are.
void TfrmEntregaConfig::PesquisarRota()
{
    const int rota = FRegras->PesquisarRota(edtCep->text(), edtBairro->text());
    if (rota <= 0) {
        ui::presenter().message(ui::MessageIcon::Warning, windowTitle(), QStringLiteral("Nenhuma rota encontrada para este CEP/Bairro."));
        return;
    }
    SelecionarRota(rota);
    CalcularValor();
}

// With the blank entry the route is 0 and the price becomes zero.
void TfrmEntregaConfig::CalcularValor()
{
    const int rota = cbxRota->currentData().toInt();
    FValorEntrega = FRegras->CalcularValor(rota);
    edtValor->setText(FValorEntrega.formatBR(2));
}

// Checks before writing, so a refusal leaves the dialog open with the focus on the field to
// correct. The public results are filled after the write has returned.
void TfrmEntregaConfig::Confirmar()
{
    TelaParaEntrega();
    const TEntregaConfig::TResultado conferencia = TEntregaConfig::Conferir(*FEntrega, QDate::currentDate());
    if (conferencia != TEntregaConfig::TResultado::Ok) {
        ui::presenter().message(ui::MessageIcon::Warning, windowTitle(), TEntregaConfig::TextoDoResultado(conferencia, *FEntrega));
        using R = TEntregaConfig::TResultado;
        switch (conferencia) {
        case R::SemEndereco:
        case R::EnderecoLongo: edtEndereco->setFocus(); break;
        case R::SemBairro:
        case R::BairroLongo: edtBairro->setFocus(); break;
        case R::SemRota: cbxRota->setFocus(); break;
        case R::CepLongo: edtCep->setFocus(); break;
        case R::CidadeLonga: edtCidade->setFocus(); break;
        case R::UFLonga: edtUF->setFocus(); break;
        case R::ReferenciaLonga: edtReferencia->setFocus(); break;
        case R::ContatoLongo: edtContato->setFocus(); break;
        case R::TelefoneLongo: edtTelefone->setFocus(); break;
        // Reached by the remaining refusal, a scheduled date before today.
        default: dtpData->setFocus(); break;
        }
        return;
    }
    TEntregaConfig::TResultado resultado = TEntregaConfig::TResultado::Ok;
    // A failure of the database is told and the dialog stays open with what was typed.
    try {
        FCodigoEntrega = FRegras->Confirmar(*FEntrega, resultado);
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, windowTitle());
        return;
    }
    FRotaSelecionada = FEntrega->ID_ROTA;
    FValorEntrega = FEntrega->VALOR_ENTREGA;
    // Takes the date and time as they stand now, since the user may have changed them after
    // choosing the type.
    TipoEntregaAlterado();
    done(QDialog::Accepted);
}

// Empties the row but leaves the public fields, some of which change while the dialog is in use,
// so the caller must go by the dialog's result.
void TfrmEntregaConfig::Cancelar()
{
    *FEntrega = TEntrega{};
    done(QDialog::Rejected);
}

// F2 and Esc work like the two buttons, whatever the modifiers; Esc goes through Cancelar so that
// the row is emptied too. Other keys go to the base form.
TfrmEntregaConfig::TAcaoTecla TfrmEntregaConfig::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (ATecla == Qt::Key_F2)
        return [this] { Confirmar(); };
    if (ATecla == Qt::Key_Escape)
        return [this] { Cancelar(); };
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::operations
