/*
 * Keeps a grid of bank movements, its totals and the filters above them in step. The constructor
 * binds the .ui widgets to the public fields and the buttons to the click methods, some of which
 * function keys call too. AtualizarDados is the one road from filters to screen: it checks them,
 * reads the rows into FLinhas through FServico, then fills the grid and the totals from those
 * rows. In the other direction LinhaAtual turns the current grid row into its entry of FLinhas, so
 * both must keep the same order. An entry or transfer dialog that ends accepted leads to a new
 * read.
 */
#include "finance/banco/FrmMovimentacoesBancarias.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "finance/banco/CamposBancarios.h"
#include "finance/banco/FormDetalheMovimentacao.h"
#include "finance/banco/FormLancamentoBancario.h"
#include "finance/banco/FormTransferenciaBancaria.h"
#include "platform/ui/Presenter.h"
#include "ui_FrmMovimentacoesBancarias.h"

#include <QHeaderView>
#include <QTableWidget>

namespace tolv::finance {

namespace {

struct TColuna
{
    // Held as UTF-8 bytes; ConfigurarGrid decodes them with fromUtf8, without which accented
    // titles such as "Operação" could come out garbled.
    const char* titulo;
    int largura;
};

// Data, Tipo Mov., Operação, Conta, Conta Destino, Valor, Pessoa, Documento, Forma Pagto,
// Conciliado, Estornado, Histórico.
const TColuna Colunas[] = {{"Data", 90},        {"Tipo Mov.", 80},   {"Operação", 100},   {"Conta", 180},
                           {"Conta Destino", 150}, {"Valor", 100},   {"Pessoa", 150},     {"Documento", 100},
                           {"Forma Pagto", 120}, {"Conciliado", 80},  {"Estornado", 80},   {"Histórico", 200}};

} // namespace

TFrmMovimentacoesBancarias::TFrmMovimentacoesBancarias(QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FUi(std::make_unique<Ui::FrmMovimentacoesBancarias>())
{
    // Company and user are taken from the session once, here, and the service works with this
    // context as long as the screen lives.
    const TContextoCaixa contexto = TContextoCaixa::DaSessao();
    FIdEmpresa = contexto.Empresa;
    FIdUsuario = contexto.UsuarioID;
    // CarregarContas and AtualizarDados use FServico without a null check, so it has to exist
    // before either can run.
    FServico = std::make_unique<TMovimentoBancario>(app::dmConexao().DBConexao(), contexto);
    FUi->setupUi(this);
    setObjectName(QStringLiteral("FrmMovimentacoesBancarias"));
    // Shortcuts into FUi that own nothing; they can be set only after setupUi has created the
    // widgets, and ConfigurarGrid already needs grdMovimentos.
    dtpDataInicial = FUi->dtpDataInicial;
    dtpDataFinal = FUi->dtpDataFinal;
    cbxConta = FUi->cbxConta;
    cbxTipoMovimentacao = FUi->cbxTipoMovimentacao;
    cbxTipoOperacao = FUi->cbxTipoOperacao;
    chkApenasConciliados = FUi->chkApenasConciliados;
    chkApenasEstornados = FUi->chkApenasEstornados;
    grdMovimentos = FUi->grdMovimentos;
    lblTotalEntradas = FUi->lblTotalEntradas;
    lblTotalSaidas = FUi->lblTotalSaidas;
    lblSaldoPeriodo = FUi->lblSaldoPeriodo;
    ConfigurarGrid();

    connect(FUi->btnFiltrar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnFiltrarClick);
    connect(FUi->btnLimpar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnLimparClick);
    connect(FUi->btnNovoLancamento, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnNovoLancamentoClick);
    connect(FUi->btnTransferencia, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnTransferenciaClick);
    connect(FUi->btnConciliar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnConciliarClick);
    connect(FUi->btnEstornar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnEstornarClick);
    connect(FUi->btnVerDetalhes, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnVerDetalhesClick);
    connect(FUi->btnAtualizar, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::btnAtualizarClick);
    connect(FUi->btnSair, &QPushButton::clicked, this, &TFrmMovimentacoesBancarias::Sair);
    // The row and column of the signal are dropped: the method asks LinhaAtual for the row, as it
    // does for the button and F7.
    connect(grdMovimentos, &QTableWidget::cellDoubleClicked, this, [this] { btnVerDetalhesClick(); });

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmMovimentacoesBancarias"));
    // These permission names match the ones the click methods demand. Change both together,
    // because the function keys reach the methods without passing through the buttons.
    PermissaoDoControle(FUi->btnNovoLancamento, QStringLiteral("INCLUIR"));
    PermissaoDoControle(FUi->btnTransferencia, QStringLiteral("INCLUIR"));
    PermissaoDoControle(FUi->btnConciliar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(FUi->btnEstornar, QStringLiteral("EXCLUIR"));
    setWindowTitle(QStringLiteral("Movimentações Bancárias"));
}

// Defined here, where ui_FrmMovimentacoesBancarias.h makes the Ui class complete; the header only
// declares it, and unique_ptr cannot delete an incomplete type.
TFrmMovimentacoesBancarias::~TFrmMovimentacoesBancarias() = default;

// Count, titles and widths all come from Colunas, so a new column starts there and PreencherGrid
// must supply a text at the same position.
void TFrmMovimentacoesBancarias::ConfigurarGrid()
{
    grdMovimentos->setColumnCount(int(std::size(Colunas)));
    QStringList titulos;
    for (const TColuna& c : Colunas)
        titulos << QString::fromUtf8(c.titulo);
    grdMovimentos->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < int(std::size(Colunas)); ++i)
        grdMovimentos->setColumnWidth(i, Colunas[i].largura);
    grdMovimentos->verticalHeader()->hide();
    QPalette paleta = grdMovimentos->palette();
    paleta.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    grdMovimentos->setPalette(paleta);
}

// CarregarContas refills the account combo and ends on its blank entry, so the account filter
// stands at its default even though FiltrosPadrao ran before the accounts were there.
void TFrmMovimentacoesBancarias::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    FiltrosPadrao();
    CarregarContas();
}

void TFrmMovimentacoesBancarias::FormShow()
{
    AtualizarDados();
}

// The blank first entry, with data 0, stands for all accounts. The list is read completely before
// the first account is added, so a failed read leaves just that entry and the filter still works.
void TFrmMovimentacoesBancarias::CarregarContas()
{
    cbxConta->clear();
    cbxConta->addItem(QString(), 0);
    try {
        for (const TContaBancaria& c : FServico->ContasAtivas(true))
            cbxConta->addItem(c.Descricao, c.ID);
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::Logar(QStringLiteral("Erro ao carregar contas: ") + app::MensagemDoErro(erro),
                                      app::TTipoMensagem::tmErro, true);
    }
    cbxConta->setCurrentIndex(0);
}

void TFrmMovimentacoesBancarias::FiltrosPadrao()
{
    const TFiltroMovimentos f = TFiltroMovimentos::Padrao(QDate::currentDate());
    dtpDataInicial->setDate(f.DataInicial);
    dtpDataFinal->setDate(f.DataFinal);
    // The combo can still be empty when FormCreate calls this, and then -1 (no selection) is the
    // only index that fits.
    cbxConta->setCurrentIndex(cbxConta->count() > 0 ? 0 : -1);
    cbxTipoMovimentacao->setCurrentIndex(0);
    cbxTipoOperacao->setCurrentIndex(0);
    chkApenasConciliados->setChecked(false);
    chkApenasEstornados->setChecked(false);
}

bool TFrmMovimentacoesBancarias::AtualizarDados()
{
    // Equal dates pass and give a period of one day.
    if (dtpDataFinal->date() < dtpDataInicial->date()) {
        Avisar(this, QStringLiteral("Data inicial não pode ser maior que a data final."));
        dtpDataInicial->setFocus();
        return false;
    }
    try {
        if (FServico->ContasAtivas().isEmpty()) {
            Avisar(this, QStringLiteral("Nenhuma conta bancária ativa encontrada. Cadastre uma conta antes de continuar."));
            return false;
        }
        TFiltroMovimentos f;
        f.DataInicial = dtpDataInicial->date();
        f.DataFinal = dtpDataFinal->date();
        // Index 0 is the blank entry and -1 means no selection; both become 0, which Movimentos
        // takes as no account filter.
        f.Conta = cbxConta->currentIndex() > 0 ? cbxConta->currentData().toInt() : 0;
        f.TipoMovimentacao = cbxTipoMovimentacao->currentText();
        f.TipoOperacao = cbxTipoOperacao->currentText();
        f.ApenasConciliados = chkApenasConciliados->isChecked();
        f.ApenasEstornados = chkApenasEstornados->isChecked();
        // Assigned only when the read succeeds. After an exception the old rows, grid and totals
        // all stay, still matching each other.
        FLinhas = FServico->Movimentos(f);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("CARREGAR_MOVIMENTACOES"), app::MensagemDoErro(erro));
        MostrarErro(this, QStringLiteral("Erro ao carregar movimentações: ") + app::MensagemDoErro(erro));
        return false;
    }
    PreencherGrid();
    // Added up from the rows just listed and not by a second query, so the totals cover exactly
    // what the grid shows.
    FTotais = TMovimentoBancario::Totalizar(FLinhas);
    MostrarTotais();
    return true;
}

void TFrmMovimentacoesBancarias::PreencherGrid()
{
    // Going through zero rows deletes the old items, so no cell or current row of the previous
    // list survives.
    grdMovimentos->setRowCount(0);
    grdMovimentos->setRowCount(FLinhas.size());
    for (int r = 0; r < FLinhas.size(); ++r) {
        const TLinhaMovimento& l = FLinhas[r];
        // Same order as Colunas: the position in this array is the grid column.
        const QString textos[] = {l.Data.toString(QStringLiteral("dd/MM/yyyy")),
                                  l.TipoMovimentacao,
                                  l.TipoOperacao,
                                  l.Conta,
                                  l.ContaDestino,
                                  l.Valor.rounded(2).formatBR(2),
                                  l.NomePessoa,
                                  l.Documento,
                                  l.MeioPagamento,
                                  l.Conciliado,
                                  l.Estornado,
                                  l.Historico};
        for (int c = 0; c < int(std::size(textos)); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            // Column 5, counted from zero, is "Valor"; amounts align right.
            if (c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdMovimentos->setItem(r, c, item);
        }
    }
    // The first row becomes current, so the details can be opened without selecting anything.
    if (!FLinhas.isEmpty())
        grdMovimentos->setCurrentCell(0, 0);
}

void TFrmMovimentacoesBancarias::MostrarTotais()
{
    lblTotalEntradas->setText(TTotaisMovimentos::Formatar(FTotais.Entradas));
    lblTotalSaidas->setText(TTotaisMovimentos::Formatar(FTotais.Saidas));
    lblSaldoPeriodo->setText(TTotaisMovimentos::Formatar(FTotais.Saldo()));
    PintarTexto(lblSaldoPeriodo, FTotais.CorSaldo());
}

// Grid row r is FLinhas[r]; currentRow is -1 when nothing is current, which gives null. The
// pointer goes into FLinhas and must not be kept across AtualizarDados, which replaces the list.
const TLinhaMovimento* TFrmMovimentacoesBancarias::LinhaAtual() const
{
    const int r = grdMovimentos->currentRow();
    return r >= 0 && r < FLinhas.size() ? &FLinhas[r] : nullptr;
}

void TFrmMovimentacoesBancarias::btnFiltrarClick()
{
    AtualizarDados();
}

void TFrmMovimentacoesBancarias::btnLimparClick()
{
    FiltrosPadrao();
    AtualizarDados();
}

void TFrmMovimentacoesBancarias::btnNovoLancamentoClick()
{
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    TFormLancamentoBancario frm(this);
    frm.NovoLancamento();
    if (ui::presenter().execDialog(frm) == QDialog::Accepted)
        AtualizarDados();
}

void TFrmMovimentacoesBancarias::btnTransferenciaClick()
{
    // Asked before the dialog is built, so a user without the right fills in nothing; Transferir
    // asks again inside its own transaction.
    if (!ExigirPermissao(QStringLiteral("INCLUIR")))
        return;
    TFormTransferenciaBancaria frm(this);
    if (ui::presenter().execDialog(frm) == QDialog::Accepted)
        AtualizarDados();
}

void TFrmMovimentacoesBancarias::btnConciliarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    const TLinhaMovimento* linha = LinhaAtual();
    if (!linha) {
        Avisar(this, QStringLiteral("Selecione uma movimentação para conciliar."));
        return;
    }
    // Conciliado carries the movement's EFETIVADO column as it was at the last read of the list.
    if (linha->Conciliado == QLatin1String("SIM")) {
        Informar(this, QStringLiteral("Esta movimentação já está conciliada."));
        return;
    }
    Informar(this, QStringLiteral("Funcionalidade em desenvolvimento: Conciliar"));
}

void TFrmMovimentacoesBancarias::btnEstornarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    const TLinhaMovimento* linha = LinhaAtual();
    if (!linha) {
        Avisar(this, QStringLiteral("Selecione uma movimentação para estornar."));
        return;
    }
    // Estornado is not a column of its own: Movimentos answers SIM when the movement's notes
    // contain the word ESTORNADO.
    if (linha->Estornado == QLatin1String("SIM")) {
        Informar(this, QStringLiteral("Esta movimentação já foi estornada."));
        return;
    }
    if (Perguntar(this, QStringLiteral("Confirma o estorno desta movimentação?")))
        Informar(this, QStringLiteral("Funcionalidade em desenvolvimento: Estornar"));
}

void TFrmMovimentacoesBancarias::btnVerDetalhesClick()
{
    const TLinhaMovimento* linha = LinhaAtual();
    if (!linha) {
        Avisar(this, QStringLiteral("Selecione uma movimentação para ver os detalhes."));
        return;
    }
    TFormDetalheMovimentacao frm(this);
    frm.ExibirDetalhes(linha->ID);
}

void TFrmMovimentacoesBancarias::btnAtualizarClick()
{
    // On false AtualizarDados has already told the user why, so only success is announced here.
    if (AtualizarDados())
        Informar(this, QStringLiteral("Dados atualizados com sucesso!"));
}

// Hands back the action for the key instead of running it; keys not listed here keep the meaning
// the base class gives them.
app::TfrmUniversal::TAcaoTecla TFrmMovimentacoesBancarias::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    switch (ATecla) {
    case Qt::Key_F2: return [this] { btnNovoLancamentoClick(); };
    case Qt::Key_F3: return [this] { btnTransferenciaClick(); };
    case Qt::Key_F5: return [this] { btnConciliarClick(); };
    case Qt::Key_F6: return [this] { btnEstornarClick(); };
    case Qt::Key_F7: return [this] { btnVerDetalhesClick(); };
    case Qt::Key_F9: return [this] { btnAtualizarClick(); };
    default: return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
    }
}

} // namespace tolv::finance
