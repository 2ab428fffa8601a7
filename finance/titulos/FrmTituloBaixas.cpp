/*
 * Settles, reverses or shows one title, with the payable and receivable dialogs supplying form,
 * destinations and name. The derived constructor runs setupUi and then Montar; the caller opens
 * the row with Abrir and afterwards picks the mode with DefinirModo, which starts the edit when
 * settling. While the user types, rowChanged leads to ValoresAlterados and CalcularValores, which
 * keep charges and amount paid in step. The row serves as a worksheet: TBaixaTitulo receives a
 * copy of it and carries out the settlement, after which the edit is cancelled and the row read
 * again.
 */
#include "finance/titulos/FrmTituloBaixas.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/titulos/BuscasTitulo.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace tolv::finance {

using core::Currency;

namespace {
// A null column converts to 0, so empty amounts enter the calculation as zero.
Currency moeda(const ui::DataSet& AQry, const char* ACampo)
{
    return Currency::fromDouble(AQry.value(QString::fromLatin1(ACampo)).toDouble());
}
} // namespace

TFrmTituloBaixas::TFrmTituloBaixas(TTipoTitulo ATipo, QWidget* AOwner) : app::TfrmUniversal(AOwner), FTipo(ATipo)
{
    const bool pagar = ATipo == TTipoTitulo::Pagar;
    FQry.setTransaction(app::dmConexao().FDTransacao());
    // The company is part of the condition, so a code belonging to another company opens empty.
    FQry.setSql(QStringLiteral("SELECT * FROM %1 WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                    .arg(pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER")));
    FQry.setUpdateTable(pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER"),
                        QStringLiteral("CODIGO"));
    // The title's own data and the computed total are not for typing here; the discount, the
    // charges and the amount paid stay editable.
    for (const char* campo : {"DATA", "VENCIMENTO", "DOCUMENTO", "NOSSONUMERO", "DESPESAS_TOTAL", "VALOR"})
        FQry.field(QString::fromLatin1(campo)).setReadOnly();
    FQry.field(pagar ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE")).setReadOnly();
}

TFrmTituloBaixas::~TFrmTituloBaixas() = default;

// Looks the controls up by object name, so the derived class must have run setupUi. Apart from
// edtNomePessoa, which is tested before use, the form has to contain them: the others are used
// without a null check.
void TFrmTituloBaixas::Montar()
{
    setWindowFlag(Qt::FramelessWindowHint);
    cbDestino = findChild<QComboBox*>(QStringLiteral("cbDestino"));
    gbDestinoConta = findChild<QGroupBox*>(QStringLiteral("gbDestinoConta"));
    pnlCampos = findChild<QWidget*>(QStringLiteral("pnlCampos"));
    edtDesconto = findChild<QLineEdit*>(QStringLiteral("edtDesconto"));
    edtDocumento = findChild<QLineEdit*>(QStringLiteral("edtDocumento"));
    edtNomePessoa = findChild<QLineEdit*>(QStringLiteral("edtNomePessoa"));
    btnBaixar = findChild<QPushButton*>(QStringLiteral("btnBaixar"));
    btnEstornar = findChild<QPushButton*>(QStringLiteral("btnEstornar"));
    btnCancelar = findChild<QPushButton*>(QStringLiteral("btnCancelar"));
    btnSair = findChild<QPushButton*>(QStringLiteral("btnSair"));
    ui::bindControls(FQry, *this);
    CriarBuscaTitulo(TBuscaTitulo::PlanoConta, FQry, QStringLiteral("ID_PLANO_CONTA"),
                     *findChild<QWidget*>(QStringLiteral("pnlPlanoConta")), QStringLiteral("edtPlanoConta"));
    CriarBuscaTitulo(TBuscaTitulo::ContaCorrente, FQry, QStringLiteral("CONTA_CREDITO"),
                     *findChild<QWidget*>(QStringLiteral("pnlContaCredito")), QStringLiteral("edtContaCredito"));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, which is why
    // DefinirModo calls DestinoEscolhido itself.
    connect(cbDestino, &QComboBox::activated, this, [this](int AIndice) { DestinoEscolhido(AIndice); });
    connect(btnBaixar, &QPushButton::clicked, this, &TFrmTituloBaixas::btnBaixarClick);
    connect(btnEstornar, &QPushButton::clicked, this, &TFrmTituloBaixas::btnEstornarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmTituloBaixas::btnCancelarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmTituloBaixas::btnSairClick);
    connect(&FQry, &ui::DataSet::reset, this, [this] { AtualizarTitulo(); });
    connect(&FQry, &ui::DataSet::currentChanged, this, [this] { AtualizarTitulo(); });
    // Recalculation writes to the row from inside this signal; FCalculando keeps those writes from
    // starting another round.
    connect(&FQry, &ui::DataSet::rowChanged, this, [this] {
        ValoresAlterados();
        AtualizarTitulo();
    });
    Inicializar(app::TTipoFormulario::tfProcesso, FTipo == TTipoTitulo::Pagar ? QStringLiteral("FrmContaPagar")
                                                                              : QStringLiteral("FrmContaReceber"));
}

// The name is looked up after opening because a payable takes its supplier code from the row.
void TFrmTituloBaixas::Abrir(int ACodigo)
{
    FQry.close();
    FQry.setParam(QStringLiteral("CODIGO"), ACodigo);
    FQry.setParam(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    FQry.open();
    MostrarNomePessoa();
}

// Needs Abrir first: with the data set closed or empty, settling starts no edit and sets no
// defaults.
void TFrmTituloBaixas::DefinirModo(TModoBaixa AModo)
{
    FModo = AModo;
    btnBaixar->setEnabled(AModo == TModoBaixa::Baixar);
    btnEstornar->setEnabled(AModo == TModoBaixa::Estornar);
    btnCancelar->setEnabled(AModo != TModoBaixa::Visualizar);
    pnlCampos->setEnabled(AModo == TModoBaixa::Baixar);
    if (AModo == TModoBaixa::Baixar && FQry.isOpen() && !FQry.isEmpty()) {
        FQry.edit();
        // Both snapshots are taken before the two writes below. If those raise rowChanged,
        // ValoresAlterados finds the inputs unchanged and does not recalculate.
        FEntradas = EntradasValores();
        // Starting from the stored amount makes the first recalculation see an amount nobody
        // typed, so it may replace it with what is owed.
        FPagoProposto = TituloDoRegistro().Valores.ValorPago;
        FQry.setValue(QStringLiteral("BANCO_CAIXA"), QStringLiteral("CAIXA"));
        FQry.setValue(QStringLiteral("DATA_PAGTO"), QDate::currentDate());
    }
    // The destination shown follows the row: "CAIXA" for 'CAIXA' and for the cash taken at the
    // counter with the sale, "NAO" for a settlement that moved no money, else "BANCO".
    const QString destino = FQry.value(QStringLiteral("BANCO_CAIXA")).toString().trimmed();
    // Index 1 also serves an empty destination, and 'NAO' on a payable, whose list has just two
    // entries. The counter lookup runs only for 'NAO' outside settling, so other titles cost no
    // query.
    int indice = 1;
    if (destino == QLatin1String("CAIXA"))
        indice = 0;
    else if (destino == QLatin1String("NAO") && cbDestino->count() > 2)
        indice = AModo != TModoBaixa::Baixar
                         && TBaixaTitulo(app::dmConexao().DBConexao(), FTipo, TContextoCaixa::DaSessao())
                                .RecebidoNoBalcao(FQry.value(QStringLiteral("CODIGO")).toInt())
                     ? 0
                     : 2;
    cbDestino->setCurrentIndex(indice);
    // Applies the consequences of the choice, such as the payable's bank-account box, since
    // setting the index does not raise activated.
    DestinoEscolhido(cbDestino->currentIndex());
    AtualizarTitulo();
}

QString TFrmTituloBaixas::Prefixo() const
{
    return FTipo == TTipoTitulo::Pagar ? QStringLiteral("Contas a Pagar") : QStringLiteral("Contas a Receber");
}

QString TFrmTituloBaixas::TituloBaixado() const { return Prefixo() + QStringLiteral(" - [Titulo já foi baixado]"); }

// A QUITADO other than 'NAO' or 'SIM', such as that of a title kept with its cancelled sale,
// leaves the caption as it was.
void TFrmTituloBaixas::AtualizarTitulo()
{
    if (!FQry.isOpen() || FQry.isEmpty())
        return;
    const QString quitado = FQry.value(QStringLiteral("QUITADO")).toString();
    if (quitado == QLatin1String("NAO"))
        setWindowTitle(Prefixo() + QStringLiteral(" - [Titulo Aberto]"));
    else if (quitado == QLatin1String("SIM"))
        setWindowTitle(Prefixo() + QStringLiteral(" - [Titulo já foi baixado]"));
}

// A receivable shows the name given by the caller, while a payable reads it from the supplier
// table. The box is cleared first, so a missing supplier or a failed read does not leave the
// previous name; a failure is only logged.
void TFrmTituloBaixas::MostrarNomePessoa()
{
    if (!edtNomePessoa)
        return;
    if (FTipo == TTipoTitulo::Receber) {
        edtNomePessoa->setText(NomeParaHistorico());
        return;
    }
    edtNomePessoa->clear();
    const int fornecedor = FQry.value(QStringLiteral("FORNECEDOR")).toInt();
    if (fornecedor <= 0)
        return;
    try {
        db::Query q(app::dmConexao().DBConexao(), app::dmConexao().FDTransacao(),
                    QStringLiteral("SELECT NOME FROM CAD_FORNECEDOR WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), fornecedor);
        q.open();
        if (!q.eof())
            edtNomePessoa->setText(q.field(0).asString());
    } catch (const core::Error& e) {
        RegistrarErro(QStringLiteral("NomeFornecedor"), e.message());
    }
}

// Holds just the five amounts the calculation starts from. The computed ones and the amount paid
// are left out, so a change to them does not count as new input.
TFrmTituloBaixas::TEntradasValores TFrmTituloBaixas::EntradasValores() const
{
    const TValoresTitulo v = TituloDoRegistro().Valores;
    return {v.Desconto, v.Juros, v.Multa, v.Cartorio, v.Boleto};
}

void TFrmTituloBaixas::ValoresAlterados()
{
    if (FCalculando || FModo != TModoBaixa::Baixar || !FQry.isEditing())
        return;
    if (EntradasValores() != FEntradas) {
        CalcularValores();
        return;
    }
    // An amount paid typed below the cent is shown as it will be stored.
    const Currency pago = moeda(FQry, "VALOR_PAGO");
    if (pago != pago.rounded(2)) {
        FCalculando = true;
        const auto fim = qScopeGuard([this] { FCalculando = false; });
        FQry.setValue(QStringLiteral("VALOR_PAGO"), pago.rounded(2).toDouble());
    }
}

void TFrmTituloBaixas::CalcularValores()
{
    if (!FQry.isEditing() || FCalculando)
        return;
    // The scope guard resets the flag even if a write throws; otherwise recalculation would stay
    // off for the rest of the dialog.
    FCalculando = true;
    const auto fim = qScopeGuard([this] { FCalculando = false; });
    FQry.updateRecord();
    TValoresTitulo v = TituloDoRegistro().Valores;
    // The amount paid follows what the title owes until the user types another one.
    const bool pagoDigitado = v.ValorPago != FPagoProposto;
    // Suppose the last proposal was 100.00. If the row still holds 100.00, the full calculation
    // may propose a new amount; if it holds 60.00, only the charges are recalculated and the 60.00
    // is kept. Typing exactly the proposed amount counts as not typed. The finance:: qualifier is
    // needed because the bare name finds this method.
    if (pagoDigitado)
        CalcularEncargos(v);
    else
        finance::CalcularValores(v);
    auto gravar = [&](const char* ACampo, Currency AValor) {
        FQry.setValue(QString::fromLatin1(ACampo), AValor.toDouble());
    };
    // The inputs are written back along with the results, so the row shows the amounts the
    // calculation actually used.
    gravar("DESCONTO", v.Desconto);
    gravar("DESPESAS_JUROS", v.Juros);
    gravar("DESPESAS_MULTA", v.Multa);
    gravar("DESPESAS_CARTORIO", v.Cartorio);
    gravar("DESPESAS_BOLETO", v.Boleto);
    gravar("DESPESAS_JUROSVALOR", v.JurosValor);
    gravar("DESCONTOVALOR", v.DescontoValor);
    gravar("DESPESAS_TOTAL", v.DespesasTotal);
    if (!pagoDigitado) {
        gravar("VALOR_PAGO", v.ValorPago);
        // Remembered so that the next round recognises this amount as proposed; with the old
        // proposal it would be taken for a typed one and stop following the debt.
        FPagoProposto = v.ValorPago;
    } else if (v.ValorPago != v.ValorPago.rounded(2))
        gravar("VALOR_PAGO", v.ValorPago.rounded(2));
    // Taken after the writes, so the next rowChanged compares with the values now in the row.
    FEntradas = EntradasValores();
}

// Copies the current row into a plain structure, detached from later cancels and refreshes. A
// closed or empty data set gives a default title, and null columns give 0, empty text or an
// invalid date.
TTituloBaixa TFrmTituloBaixas::TituloDoRegistro() const
{
    TTituloBaixa t;
    if (!FQry.isOpen() || FQry.isEmpty())
        return t;
    const bool pagar = FTipo == TTipoTitulo::Pagar;
    auto texto = [&](const char* ACampo) { return FQry.value(QString::fromLatin1(ACampo)).toString(); };
    auto inteiro = [&](const char* ACampo) { return FQry.value(QString::fromLatin1(ACampo)).toInt(); };
    t.Codigo = inteiro("CODIGO");
    // The person's column depends on the title type, and only receivables have a seller.
    t.Pessoa = inteiro(pagar ? "FORNECEDOR" : "CLIENTE");
    t.Vendedor = pagar ? 0 : inteiro("VENDEDOR");
    t.Data = FQry.value(QStringLiteral("DATA")).toDate();
    t.Documento = texto("DOCUMENTO");
    t.NotaFiscal = texto("NOTAFISCAL");
    t.PlanoContas = texto("PLANO_CONTAS");
    t.FormaPagto = inteiro("FORMA_PAGTO");
    t.Quitado = texto("QUITADO");
    // A reference into t, so the amounts assigned below land in the returned title.
    TValoresTitulo& v = t.Valores;
    v.Valor = moeda(FQry, "VALOR");
    v.Desconto = moeda(FQry, "DESCONTO");
    v.DescontoValor = moeda(FQry, "DESCONTOVALOR");
    v.Juros = moeda(FQry, "DESPESAS_JUROS");
    v.JurosValor = moeda(FQry, "DESPESAS_JUROSVALOR");
    v.Multa = moeda(FQry, "DESPESAS_MULTA");
    v.Cartorio = moeda(FQry, "DESPESAS_CARTORIO");
    v.Boleto = moeda(FQry, "DESPESAS_BOLETO");
    v.DespesasTotal = moeda(FQry, "DESPESAS_TOTAL");
    v.ValorPago = moeda(FQry, "VALOR_PAGO");
    t.DataPagto = FQry.value(QStringLiteral("DATA_PAGTO")).toDate();
    t.BancoCaixa = texto("BANCO_CAIXA");
    t.ContaCredito = inteiro("CONTA_CREDITO");
    t.IdPlanoConta = inteiro("ID_PLANO_CONTA");
    t.Historico = texto("HISTORICO");
    t.Observacao = texto("OBSERVACAO");
    return t;
}

int TFrmTituloBaixas::CaixaAberto()
{
    // Closed once read: its open cursor would keep the screens' default transaction running.
    db::Query& q = app::dmConexao().AbrirQryCaixaUsuario();
    // The id is copied before the query closes; 0 tells the callers that the user has no open
    // shift.
    const int id = q.eof() ? 0 : q.field(QStringLiteral("ID")).asInt();
    q.close();
    return id;
}

void TFrmTituloBaixas::Focar(TCampoBaixa ACampo)
{
    const char* nome = nullptr;
    switch (ACampo) {
    case TCampoBaixa::DataPagto: nome = "edtDataPagto"; break;
    case TCampoBaixa::ValorPago: nome = "edtValorPago"; break;
    case TCampoBaixa::ContaCredito: nome = "edtContaCredito"; break;
    // Returns before the lookup, which would otherwise get a null name.
    case TCampoBaixa::Nenhum: return;
    }
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(nome)))
        w->setFocus();
}

// Either way the error is recorded under class and action, such as the class name followed by
// ".Baixar".
void TFrmTituloBaixas::MostrarErro(const QString& AAcao, const std::exception& AErro)
{
    // A refusal of the settlement procedure (the title changed meanwhile) is shown with its
    // reason; anything else goes to the common error handling.
    const QString motivo = TBaixaTitulo::MotivoRecusa(AErro);
    if (motivo.isEmpty()) {
        app::TSistemaMensagens::TratarErro(AErro, NomeDaClasse() + QStringLiteral(".") + AAcao);
        return;
    }
    app::TSistemaMensagens::LogarExcecao(AErro, NomeDaClasse() + QStringLiteral(".") + AAcao);
    app::TSistemaMensagens::Avisar(motivo);
}

void TFrmTituloBaixas::btnBaixarClick()
{
    // F4 calls this directly, so the disabled button has to be tested here to keep the key from
    // settling in another mode.
    if (!btnBaixar->isEnabled() || !ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    try {
        // Text still in a control must reach the record before TituloDoRegistro copies it.
        if (FQry.isEditing())
            FQry.updateRecord();
        const TBaixaTitulo servico(app::dmConexao().DBConexao(), FTipo, TContextoCaixa::DaSessao());
        // The combo index is cast straight to TDestinoBaixa, so the entries each dialog adds must
        // follow the order of that enum. The shift is read at this moment, not taken from when the
        // dialog opened.
        const TResultadoBaixa r =
            servico.Baixar(TituloDoRegistro(), TDestinoBaixa(cbDestino->currentIndex()), CaixaAberto(),
                           NomeParaHistorico(), [](const QString& ATexto, bool APadraoNao) {
                               return app::TSistemaMensagens::Confirmar(
                                   ATexto, QStringLiteral("Baixa do Título"),
                                   APadraoNao ? ui::DefaultAnswer::No : ui::DefaultAnswer::Yes);
                           });
        // Not concluded without an exception: the dialog stays open with the edit and the typed
        // values intact.
        if (!r.Concluida) {
            Focar(r.Foco);
            return;
        }
        // The edit is dropped rather than posted, because the service has done the writing; the
        // refresh then brings in the stored result.
        if (FQry.isEditing())
            FQry.cancel();
        FQry.refresh();
        // The row is read back instead of assuming full settlement; the caption changes only if
        // the title is now 'SIM'.
        if (FQry.value(QStringLiteral("QUITADO")).toString() == QLatin1String("SIM"))
            setWindowTitle(TituloBaixado());
        app::TSistemaMensagens::Informar(QStringLiteral("Baixa realizada com sucesso!"));
        accept();
    } catch (const TRecusaBaixa& e) {
        app::TSistemaMensagens::Avisar(e.Mensagem);
        Focar(e.Campo);
    } catch (const std::exception& e) {
        MostrarErro(QStringLiteral("Baixar"), e);
    }
}

void TFrmTituloBaixas::btnEstornarClick()
{
    // F6 arrives here without the button, so its enabled state is checked as for settling.
    if (!btnEstornar->isEnabled() || !ExigirPermissao(QStringLiteral("EXCLUIR")))
        return;
    try {
        const TBaixaTitulo servico(app::dmConexao().DBConexao(), FTipo, TContextoCaixa::DaSessao());
        // Copied before the reversal, so the closing message can still name the document after the
        // row is refreshed.
        const TTituloBaixa titulo = TituloDoRegistro();
        const TResultadoBaixa r = servico.Estornar(titulo, CaixaAberto(), NomeParaHistorico(), [](const QString& ATexto) {
            return app::TSistemaMensagens::Confirmar(ATexto, QStringLiteral("Estorno do Título"));
        });
        // Nothing is focused, as the fields panel is disabled when reversing.
        if (!r.Concluida)
            return;
        if (FQry.isEditing())
            FQry.cancel();
        FQry.refresh();
        AtualizarTitulo();
        app::TSistemaMensagens::Informar(QStringLiteral("Documento ") + titulo.Documento + QStringLiteral(" foi reaberto."));
        accept();
    } catch (const TRecusaBaixa& e) {
        app::TSistemaMensagens::Avisar(e.Mensagem);
    } catch (const std::exception& e) {
        MostrarErro(QStringLiteral("Estornar"), e);
    }
}

void TFrmTituloBaixas::btnCancelarClick()
{
    // Disabled when only viewing, so F5 does nothing there; leaving is then done with
    // btnSairClick.
    if (!btnCancelar->isEnabled())
        return;
    edtDocumento->clear();
    if (FQry.isEditing())
        FQry.cancel();
    reject();
}

// Has no enabled check, so Escape leaves in any mode, dropping a pending settlement edit.
void TFrmTituloBaixas::btnSairClick()
{
    if (FQry.isEditing())
        FQry.cancel();
    reject();
}

// Only plain keys are taken; a combination such as Ctrl+F4 goes on to the base class.
app::TfrmUniversal::TAcaoTecla TFrmTituloBaixas::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    if (AModificadores == Qt::NoModifier) {
        switch (ATecla) {
        case Qt::Key_F4: return [this] { btnBaixarClick(); };
        case Qt::Key_F5: return [this] { btnCancelarClick(); };
        case Qt::Key_F6: return [this] { btnEstornarClick(); };
        case Qt::Key_Escape: return [this] { btnSairClick(); };
        default: break;
        }
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

// Cancels a pending edit before closing the data set, so an unfinished settlement leaves nothing
// behind in the row.
void TFrmTituloBaixas::closeEvent(QCloseEvent* AEvento)
{
    if (FQry.isEditing())
        FQry.cancel();
    FQry.close();
    app::TfrmUniversal::closeEvent(AEvento);
}

} // namespace tolv::finance
