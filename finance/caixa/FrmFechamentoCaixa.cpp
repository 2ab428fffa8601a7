#include "finance/caixa/FrmFechamentoCaixa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "finance/caixa/LogFinanceiro.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

namespace {

const QString Confirmacao = QStringLiteral("Confirmação");

QLineEdit* Valor(QWidget* APai, const QString& ANome, bool ASomenteLeitura = true)
{
    auto* edit = new QLineEdit(APai);
    edit->setObjectName(ANome);
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(ASomenteLeitura);
    return edit;
}

void Mostrar(QLineEdit* AEdit, Currency AValor)
{
    AEdit->setText(AValor.formatBR(2));
}

} // namespace

TFrmFechamentoCaixa::TFrmFechamentoCaixa(QWidget* AOwner)
    : app::TfrmUniversal(AOwner),
      FServico(std::make_unique<TFechamentoCaixa>(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao()))
{
    setObjectName(QStringLiteral("FrmFechamentoCaixa"));
    CriarTela();
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
}

TFrmFechamentoCaixa::~TFrmFechamentoCaixa() = default;

bool TFrmFechamentoCaixa::Executar()
{
    TFrmFechamentoCaixa frm;
    return ui::presenter().execDialog(frm) == QDialog::Accepted;
}

void TFrmFechamentoCaixa::CriarTela()
{
    setWindowTitle(QStringLiteral("Fechamento de Caixa"));
    auto* principal = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Fechamento de Caixa"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 4);
    titulo->setFont(fonte);
    principal->addWidget(titulo);

    auto* grpSelecao = new QGroupBox(QStringLiteral(" Seleção do Caixa "), this);
    auto* ls = new QGridLayout(grpSelecao);
    cbxCaixa = new QComboBox(grpSelecao);
    cbxCaixa->setObjectName(QStringLiteral("cbxCaixa"));
    cbxCaixa->setMinimumWidth(360);
    dtpFechamento = new QDateEdit(grpSelecao);
    dtpFechamento->setObjectName(QStringLiteral("dtpFechamento"));
    dtpFechamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnCarregarDados = new QPushButton(QStringLiteral("Carregar Dados"), grpSelecao);
    btnCarregarDados->setObjectName(QStringLiteral("btnCarregarDados"));
    btnCarregarDados->setAutoDefault(false);
    lblOperacao = new QLabel(grpSelecao);
    lblOperacao->setObjectName(QStringLiteral("lblOperacao"));
    edtOperador = new QLineEdit(grpSelecao);
    edtOperador->setObjectName(QStringLiteral("edtOperador"));
    edtOperador->setReadOnly(true);
    ls->addWidget(new QLabel(QStringLiteral("Caixa"), grpSelecao), 0, 0);
    ls->addWidget(cbxCaixa, 0, 1);
    ls->addWidget(new QLabel(QStringLiteral("Data de Fechamento"), grpSelecao), 0, 2);
    ls->addWidget(dtpFechamento, 0, 3);
    ls->addWidget(btnCarregarDados, 0, 4);
    ls->addWidget(new QLabel(QStringLiteral("Operação de Caixa Aberto:"), grpSelecao), 1, 0);
    ls->addWidget(lblOperacao, 1, 1);
    ls->addWidget(new QLabel(QStringLiteral("Operador:"), grpSelecao), 1, 2);
    ls->addWidget(edtOperador, 1, 3, 1, 2);
    principal->addWidget(grpSelecao);

    auto* meio = new QHBoxLayout;
    auto* grpResumo = new QGroupBox(QStringLiteral(" Resumo da Movimentação "), this);
    auto* lr = new QFormLayout(grpResumo);
    edtSaldoInicial = Valor(grpResumo, QStringLiteral("edtSaldoInicial"));
    edtTotalEntradas = Valor(grpResumo, QStringLiteral("edtTotalEntradas"));
    edtTotalSaidas = Valor(grpResumo, QStringLiteral("edtTotalSaidas"));
    edtSaldoCalculado = Valor(grpResumo, QStringLiteral("edtSaldoCalculado"));
    lr->addRow(QStringLiteral("Saldo Inicial"), edtSaldoInicial);
    lr->addRow(QStringLiteral("Total Entradas"), edtTotalEntradas);
    lr->addRow(QStringLiteral("Total Saídas"), edtTotalSaidas);
    lr->addRow(QStringLiteral("Saldo Calculado"), edtSaldoCalculado);
    meio->addWidget(grpResumo);

    auto* grpConferencia = new QGroupBox(QStringLiteral(" Conferência do Fechamento "), this);
    auto* lc = new QFormLayout(grpConferencia);
    edtSaldoInformado = Valor(grpConferencia, QStringLiteral("edtSaldoInformado"), false);
    edtDiferenca = Valor(grpConferencia, QStringLiteral("edtDiferenca"));
    memJustificativa = new QPlainTextEdit(grpConferencia);
    memJustificativa->setObjectName(QStringLiteral("memJustificativa"));
    memJustificativa->setTabChangesFocus(true);
    memJustificativa->setFixedHeight(60);
    lc->addRow(QStringLiteral("Saldo Informado"), edtSaldoInformado);
    lc->addRow(QStringLiteral("Diferença"), edtDiferenca);
    lc->addRow(QStringLiteral("Justificativa (se houver)"), memJustificativa);
    meio->addWidget(grpConferencia);
    principal->addLayout(meio);

    auto* grpEspecies = new QGroupBox(QStringLiteral(" Detalhamento por Forma de Pagamento "), this);
    auto* le = new QGridLayout(grpEspecies);
    edtDinheiro = Valor(grpEspecies, QStringLiteral("edtDinheiro"));
    edtCheques = Valor(grpEspecies, QStringLiteral("edtCheques"));
    edtCartaoDebito = Valor(grpEspecies, QStringLiteral("edtCartaoDebito"));
    edtCartaoCredito = Valor(grpEspecies, QStringLiteral("edtCartaoCredito"));
    edtPix = Valor(grpEspecies, QStringLiteral("edtPix"));
    edtOutros = Valor(grpEspecies, QStringLiteral("edtOutros"));
    const QList<std::pair<QString, QLineEdit*>> especies = {
        {QStringLiteral("Dinheiro"), edtDinheiro},    {QStringLiteral("Cheques"), edtCheques},
        {QStringLiteral("Cartão Débito"), edtCartaoDebito}, {QStringLiteral("Cartão Crédito"), edtCartaoCredito},
        {QStringLiteral("PIX"), edtPix},              {QStringLiteral("Outros"), edtOutros}};
    for (int i = 0; i < especies.size(); ++i) {
        le->addWidget(new QLabel(especies[i].first, grpEspecies), (i / 3) * 2, i % 3);
        le->addWidget(especies[i].second, (i / 3) * 2 + 1, i % 3);
    }
    principal->addWidget(grpEspecies);

    auto* grpObs = new QGroupBox(QStringLiteral(" Observações do Fechamento "), this);
    auto* lo = new QVBoxLayout(grpObs);
    memObservacoes = new QPlainTextEdit(grpObs);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    memObservacoes->setTabChangesFocus(true);
    memObservacoes->setFixedHeight(60);
    lo->addWidget(memObservacoes);
    principal->addWidget(grpObs);

    auto* botoes = new QHBoxLayout;
    btnFecharCaixa = new QPushButton(QStringLiteral("Fechar Caixa"), this);
    btnFecharCaixa->setObjectName(QStringLiteral("btnFecharCaixa"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addStretch();
    for (QPushButton* b : {btnFecharCaixa, btnCancelar, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    principal->addLayout(botoes);

    edtSaldoInformado->installEventFilter(this);
    connect(btnCarregarDados, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnCarregarDadosClick);
    connect(btnFecharCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnFecharCaixaClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnCancelarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TFrmFechamentoCaixa::btnFecharClick);
}

bool TFrmFechamentoCaixa::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtSaldoInformado && AEvento->type() == QEvent::FocusOut)
        edtSaldoInformadoExit();
    return app::TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmFechamentoCaixa::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    try {
        FIdCaixa = 0;
        FIdEmpresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
        dtpFechamento->setDate(QDate::currentDate());
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_CONFIGURAR"),
                             QStringLiteral("Erro ao configurar formulário: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao configurar formulário de fechamento"));
    }
    CarregarCaixa();
}

void TFrmFechamentoCaixa::CarregarCaixa()
{
    try {
        const std::optional<TCaixaFechamento> caixa = FServico->CaixaAberto();
        if (!caixa) {
            TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa aberto encontrado para o usuário atual."));
            return;
        }
        FIdCaixa = caixa->ID;
        cbxCaixa->clear();
        cbxCaixa->addItem(caixa->Dados, caixa->ID);
        cbxCaixa->setCurrentIndex(0);
        cbxCaixa->setEnabled(false);
        lblOperacao->setText(QString::number(caixa->ID));
        edtOperador->setText(app::SessaoUsuario().NomeUsuario());
        // The closing date is the shift's business day.
        dtpFechamento->setDate(caixa->DataAbertura);
        dtpFechamento->setEnabled(false);
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_CARREGAR_CAIXA"),
                             QStringLiteral("Erro ao carregar caixa atual: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados do caixa"));
    }
}

void TFrmFechamentoCaixa::FormShow()
{
    try {
        FResumo = TResumoCaixa();
        FCarregado = false;
        MostrarResumo();
        memJustificativa->clear();
        memObservacoes->clear();
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao exibir formulário"));
    }
}

void TFrmFechamentoCaixa::MostrarResumo()
{
    Mostrar(edtSaldoInicial, FResumo.SaldoInicial);
    Mostrar(edtTotalEntradas, FResumo.TotalEntradas);
    Mostrar(edtTotalSaidas, FResumo.TotalSaidas);
    Mostrar(edtSaldoCalculado, FResumo.SaldoCalculado);
    Mostrar(edtSaldoInformado, FResumo.SaldoCalculado);
    Mostrar(edtDinheiro, FResumo.Especies.Dinheiro);
    Mostrar(edtCheques, FResumo.Especies.Cheques);
    Mostrar(edtCartaoDebito, FResumo.Especies.Debito);
    Mostrar(edtCartaoCredito, FResumo.Especies.Credito);
    Mostrar(edtPix, FResumo.Especies.Pix);
    Mostrar(edtOutros, FResumo.Especies.Outros);
    CalcularDiferenca();
}

bool TFrmFechamentoCaixa::CarregarDados()
{
    try {
        FResumo = FServico->CarregarDados(FIdCaixa);
        FCarregado = true;
        MostrarResumo();
        return true;
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_CARREGAR_DADOS"),
                             QStringLiteral("Erro ao carregar dados do caixa: ") + app::MensagemDoErro(erro));
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar dados do caixa"));
        return false;
    }
}

void TFrmFechamentoCaixa::btnCarregarDadosClick()
{
    if (FIdCaixa == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum caixa selecionado."));
        return;
    }
    if (!CarregarDados())
        return;
    TSistemaMensagens::Informar(QStringLiteral("Dados carregados com sucesso!"));
    edtSaldoInformado->setFocus();
    edtSaldoInformado->selectAll();
}

void TFrmFechamentoCaixa::CalcularDiferenca()
{
    try {
        const Currency diferenca = TFechamentoCaixa::Diferenca(TSaldoCaixa::LerValor(edtSaldoInformado->text()),
                                                               TSaldoCaixa::LerValor(edtSaldoCalculado->text()));
        Mostrar(edtDiferenca, diferenca);
        edtDiferenca->setStyleSheet(diferenca.isZero() ? QStringLiteral("font-weight: bold; color: green;")
                                                       : QStringLiteral("font-weight: bold; color: red;"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao calcular diferença"));
    }
}

void TFrmFechamentoCaixa::edtSaldoInformadoExit()
{
    CalcularDiferenca();
}

void TFrmFechamentoCaixa::btnFecharCaixaClick()
{
    // Pressed before "Carregar Dados": the figures are loaded first, so the shift is closed with
    // its real totals and the counted balance is checked against them.
    if (FIdCaixa != 0 && !FCarregado && !CarregarDados())
        return;
    CalcularDiferenca();

    TDadosFechamento dados;
    try {
        dados.IdCaixa = FIdCaixa;
        dados.DataFechamento = dtpFechamento->date();
        dados.Resumo = FResumo;
        dados.SaldoInformado = TSaldoCaixa::LerValor(edtSaldoInformado->text());
        dados.Observacoes = memObservacoes->toPlainText();
        dados.Justificativa = memJustificativa->toPlainText();
        const QString falha = TFechamentoCaixa::Validar(FIdCaixa, dados.Diferenca(), dados.Justificativa);
        if (!falha.isEmpty()) {
            TSistemaMensagens::Avisar(falha);
            if (FIdCaixa != 0)
                memJustificativa->setFocus();
            return;
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao validar campos"));
        return;
    }

    if (!TSistemaMensagens::Confirmar(TFechamentoCaixa::TextoConfirmacao(dados.SaldoInformado), Confirmacao))
        return;
    try {
        FServico->Fechar(dados);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao fechar caixa"));
        return;
    }
    TSistemaMensagens::Sucesso(QStringLiteral("Caixa fechado com sucesso!"));
    accept();
}

void TFrmFechamentoCaixa::btnCancelarClick()
{
    if (TSistemaMensagens::Confirmar(QStringLiteral("Deseja cancelar o fechamento?"), Confirmacao))
        reject();
}

void TFrmFechamentoCaixa::btnFecharClick()
{
    close();
}

} // namespace tolv::finance
