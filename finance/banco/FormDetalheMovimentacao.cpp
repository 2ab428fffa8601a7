/*
 * Shows one bank movement as a column of read-only labels. The constructor builds the service and
 * the widgets; ExibirDetalhes then has CarregarDetalhes fetch the movement and fill the labels,
 * and opens the dialog only if that worked. The service delivers texts and colours ready for
 * display, so the form does no formatting of amounts or dates itself. Each load starts by blanking
 * the labels, so a failed one leaves no text of the movement shown before.
 */
#include "finance/banco/FormDetalheMovimentacao.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/DmConexao.h"
#include "finance/banco/CamposBancarios.h"
#include "finance/banco/MovimentoBancario.h"
#include "platform/ui/Presenter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::finance {

TFormDetalheMovimentacao::TFormDetalheMovimentacao(QWidget* AOwner)
    : app::TfrmUniversal(AOwner),
      FServico(std::make_unique<TMovimentoBancario>(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao()))
{
    setObjectName(QStringLiteral("FormDetalheMovimentacao"));
    // The widgets are created before Inicializar runs, so whatever it triggers on this form finds
    // them in place.
    CriarTela();
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmMovimentacoesBancarias"));
    setWindowTitle(QStringLiteral("Detalhes da Movimentação"));
}

// Defined here and not in the header, which only forward-declares TMovimentoBancario: the
// unique_ptr needs the complete class to delete it.
TFormDetalheMovimentacao::~TFormDetalheMovimentacao() = default;

void TFormDetalheMovimentacao::CriarTela()
{
    auto* principal = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("DETALHES DA MOVIMENTAÇÃO"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    titulo->setFont(fonte);
    principal->addWidget(titulo);

    auto* campos = new QFormLayout;
    // Adds one row to the form. The label pointer comes in by reference, so the call fills the
    // member itself; ANome becomes the object name.
    auto rotulo = [&](QLabel*& ALabel, const char* ANome, const QString& ATexto) {
        ALabel = new QLabel(this);
        ALabel->setObjectName(QString::fromLatin1(ANome));
        // Lets the user select a value, such as the document number, with the mouse and copy it.
        ALabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ALabel->setWordWrap(true);
        campos->addRow(ATexto, ALabel);
    };
    rotulo(lblID, "lblID", QStringLiteral("ID Movimentação:"));
    rotulo(lblData, "lblData", QStringLiteral("Data:"));
    rotulo(lblTipo, "lblTipo", QStringLiteral("Tipo Movimentação:"));
    rotulo(lblValor, "lblValor", QStringLiteral("Valor:"));
    QFont negrito = lblValor->font();
    negrito.setBold(true);
    negrito.setPointSize(11);
    lblValor->setFont(negrito);
    rotulo(lblConta, "lblConta", QStringLiteral("Conta Bancária:"));
    rotulo(lblDocumento, "lblDocumento", QStringLiteral("Documento:"));
    rotulo(lblHistorico, "lblHistorico", QStringLiteral("Histórico:"));
    rotulo(lblObservacoes, "lblObservacoes", QStringLiteral("Observações:"));
    rotulo(lblEfetivado, "lblEfetivado", QStringLiteral("Efetivado:"));
    rotulo(lblUsuario, "lblUsuario", QStringLiteral("Usuário:"));
    rotulo(lblTerminal, "lblTerminal", QStringLiteral("Terminal:"));
    rotulo(lblDataCriacao, "lblDataCriacao", QStringLiteral("Data Criação:"));
    rotulo(lblDataAtualizacao, "lblDataAtualizacao", QStringLiteral("Data Atualização:"));
    principal->addLayout(campos);
    // Has to come after the last row: Limpar goes through the label pointers, which are null until
    // rotulo has set them.
    Limpar();

    auto* botoes = new QHBoxLayout;
    btnEditar = new QPushButton(QStringLiteral("Editar"), this);
    btnEditar->setObjectName(QStringLiteral("btnEditar"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    for (QPushButton* b : {btnEditar, btnImprimir, btnFechar})
        b->setAutoDefault(false);
    botoes->addWidget(btnEditar);
    botoes->addWidget(btnImprimir);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    principal->addLayout(botoes);

    connect(btnEditar, &QPushButton::clicked, this,
            [this] { Informar(this, QStringLiteral("Funcionalidade de edição em desenvolvimento.")); });
    connect(btnImprimir, &QPushButton::clicked, this,
            [this] { Informar(this, QStringLiteral("Funcionalidade de impressão em desenvolvimento.")); });
    // Closing counts as a rejection, as there is nothing to confirm; ExibirDetalhes ignores the
    // result.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDetalheMovimentacao::Limpar()
{
    for (QLabel* l : {lblID, lblData, lblTipo, lblConta, lblDocumento, lblHistorico, lblObservacoes, lblEfetivado,
                      lblUsuario, lblTerminal, lblDataCriacao, lblDataAtualizacao})
        l->setText(QStringLiteral("-"));
    // The amount goes back to a zero in its own format, not to the dash the other labels get.
    lblValor->setText(QStringLiteral("R$ 0,00"));
}

bool TFormDetalheMovimentacao::CarregarDetalhes(int AIdMovimento)
{
    FIdMovimento = AIdMovimento;
    // Done before the query, so that both early returns below leave placeholders and not the
    // previous movement.
    Limpar();
    std::optional<TDetalheMovimento> d;
    // Two ways to fail: an exception means the query went wrong and is shown as an error, while an
    // empty result means there is no such movement and is only a warning.
    try {
        d = FServico->Detalhe(AIdMovimento);
    } catch (const std::exception& erro) {
        MostrarErro(this, QStringLiteral("Erro ao carregar detalhes: ") + app::MensagemDoErro(erro));
        return false;
    }
    if (!d) {
        Avisar(this, QStringLiteral("Movimentação não encontrada."));
        return false;
    }
    lblID->setText(d->ID);
    lblData->setText(d->Data);
    lblTipo->setText(d->Tipo);
    // The type and the amount share one colour, so they must be painted together; the settled flag
    // below has its own.
    PintarTexto(lblTipo, d->CorTipo);
    lblValor->setText(d->Valor);
    PintarTexto(lblValor, d->CorTipo);
    lblConta->setText(d->Conta);
    lblDocumento->setText(d->Documento);
    lblHistorico->setText(d->Historico);
    lblObservacoes->setText(d->Observacoes);
    lblEfetivado->setText(d->Efetivado);
    PintarTexto(lblEfetivado, d->CorEfetivado);
    lblUsuario->setText(d->Usuario);
    lblTerminal->setText(d->Terminal);
    lblDataCriacao->setText(d->DataCriacao);
    lblDataAtualizacao->setText(d->DataAtualizacao);
    return true;
}

// Needs no message of its own, because CarregarDetalhes has already told the user why it returned
// false.
void TFormDetalheMovimentacao::ExibirDetalhes(int AIdMovimento)
{
    if (CarregarDetalhes(AIdMovimento))
        ui::presenter().execDialog(*this);
}

app::TfrmUniversal::TAcaoTecla TFormDetalheMovimentacao::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers)
{
    // Returns the action for the key instead of running it. Modifiers are ignored, and any other
    // key gives an empty action.
    if (ATecla == Qt::Key_Escape)
        return [this] { reject(); };
    return {};
}

} // namespace tolv::finance
