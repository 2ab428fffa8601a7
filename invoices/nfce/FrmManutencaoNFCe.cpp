/*
 * Lists the company's NFC-e sales, shows the items of the selected one and runs the commands on
 * them. Atualizar copies the filter widgets into FFiltro, runs its query and replaces FLinhas and
 * the grid together, so a grid row number is also an index into FLinhas. Commands run inside
 * Executar, which turns exceptions into messages; those that can change a sale read the list again
 * afterwards. FCarregando silences the widget signals while the code itself changes the tab or the
 * grid. Printing and SEFAZ work share one component, so its DANFE is put back after each use here.
 */
#include "invoices/nfce/FrmManutencaoNFCe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/impressao/CupomNaoFiscal.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/modulo/EmailNFe.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/ComponenteNFCe.h"
#include "invoices/nfce/FrmInutilizarNFCe.h"
#include "invoices/nfce/InutilizacaoNFCe.h"
#include "invoices/nfce/ListaNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "invoices/nfce/TributosVenda.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/Documentos.h"
#include "platform/ui/CelulaLeitura.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/Presenter.h"
#include "ui_FrmManutencaoNFCe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>

namespace tolv::invoices {

using app::TSistemaMensagens;

namespace {

db::Database& Banco() { return app::dmConexao().DBConexao(); }
// The shared component as it stands, with no new set-up. RecuperarPDF needs it this way, because
// it prints the documents that the running recovery has loaded.
fiscal::TFiscalNFe& ComponenteNFe() { return dmNFe().FiscalNFe1(); }

// The shared component set up again for NFC-e before each SEFAZ operation.
fiscal::TFiscalNFe& ComponenteNFCe() { return ComponenteNFCeAtual(); }

void PrepararGrade(QTableWidget* AGrade, const QStringList& ATitulos)
{
    AGrade->setColumnCount(int(ATitulos.size()));
    AGrade->setHorizontalHeaderLabels(ATitulos);
    // A view does not take ownership of its delegate, so the grid is made the parent and frees it.
    AGrade->setItemDelegate(new ui::DesenharCelulaGrid(AGrade));
    AGrade->setTextElideMode(Qt::ElideMiddle); // long names that differ near their end read apart
    AGrade->verticalHeader()->hide();
    AGrade->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

// Copies the form's widgets into the public pointers, fills the tabs and titles, and only then
// connects the signals. The first reading of the list is left to FormShow.
TFrmManutencaoNFCe::TFrmManutencaoNFCe(QWidget* parent)
    : app::TfrmUniversal(parent)
    , FUi(std::make_unique<Ui::FrmManutencaoNFCe>())
    , FFiltro(DefinicaoListaNFCe())
{
    FUi->setupUi(this);
    edtInicio = FUi->edtInicio;
    edtFim = FUi->edtFim;
    btnFiltrar = FUi->btnFiltrar;
    cbCliente = FUi->cbCliente;
    grpLocalizar = FUi->grpLocalizar;
    edtLocalizar = FUi->edtLocalizar;
    tabSituacao = FUi->tabSituacao;
    grdNFCe = FUi->grdNFCe;
    grdItens = FUi->grdItens;
    lblChave = FUi->lblChave;
    lblTotal = FUi->lblTotal;
    btnCancelar = FUi->btnCancelar;
    btnInutilizar = FUi->btnInutilizar;
    btnRecuperar = FUi->btnRecuperar;
    btnTransmitir = FUi->btnTransmitir;
    btnImprimir = FUi->btnImprimir;
    btnEmail = FUi->btnEmail;
    btnSair = FUi->btnSair;

    const QDate hoje = QDate::currentDate();
    edtInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edtFim->setDate(hoje);
    // The tab order must match TAbaNFCe, whose values are used as tab indexes. The tabs are added
    // before currentChanged is connected, because the first one added becomes current and would
    // otherwise start a query.
    for (const QString& aba : CaptionsAbasNFCe())
        tabSituacao->addTab(aba);
    QStringList titulos;
    for (int c = 0; c < FFiltro.Definicao().Colunas.size(); ++c)
        titulos << FFiltro.Titulo(c);
    PrepararGrade(grdNFCe, titulos);
    grdNFCe->horizontalHeader()->setSectionsClickable(true);
    // Widths for the first five columns; the sixth, the total, is the last section and stretches
    // over what is left.
    const int larguras[] = {90, 100, 260, 340, 150};
    for (int c = 0; c < 5; ++c)
        grdNFCe->setColumnWidth(c, larguras[c]);
    PrepararGrade(grdItens, {QStringLiteral("Item"), QStringLiteral("Código Barras"), QStringLiteral("Descrição"),
                             QStringLiteral("Quantidade"), QStringLiteral("Und"), QStringLiteral("Vlr. Unit."),
                             QStringLiteral("Vlr. Total")});

    connect(btnCancelar, &QPushButton::clicked, this, &TFrmManutencaoNFCe::btnCancelarClick);
    connect(btnInutilizar, &QPushButton::clicked, this, &TFrmManutencaoNFCe::btnInutilizarClick);
    connect(btnRecuperar, &QPushButton::clicked, this, &TFrmManutencaoNFCe::btnRecuperarClick);
    connect(btnTransmitir, &QPushButton::clicked, this, &TFrmManutencaoNFCe::btnTransmitirClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmManutencaoNFCe::btnImprimirClick);
    connect(btnEmail, &QPushButton::clicked, this, &TFrmManutencaoNFCe::btnEmailClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmManutencaoNFCe::Sair);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { AtualizarSemFalha(); });
    // The activated signal comes only from a choice by the user, so filling the combo in
    // CarregarClientes does not read the list and needs no FCarregando test.
    connect(cbCliente, qOverload<int>(&QComboBox::activated), this, [this] { AtualizarSemFalha(); });
    connect(edtLocalizar, &QLineEdit::textChanged, this, [this] {
        if (!FCarregando)
            AtualizarSemFalha();
    });
    connect(tabSituacao, &QTabBar::currentChanged, this, [this] {
        if (!FCarregando)
            AtualizarSemFalha();
    });
    connect(grdNFCe->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmManutencaoNFCe::TituloClick);
    // Changing the row count can move the current cell while Atualizar is still filling the grid.
    // The flag keeps items from being read for such a passing row.
    connect(grdNFCe, &QTableWidget::currentCellChanged, this, [this] {
        if (!FCarregando) {
            CarregarItens();
            PreencherRodape();
        }
    });

    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmManutencaoNFCe"));
    // The click methods ask for the same rights through ExigirPermissao, so a right changed here
    // must be changed there too.
    PermissaoDoControle(btnCancelar, QStringLiteral("EXCLUIR"));
    PermissaoDoControle(btnInutilizar, QStringLiteral("EXCLUIR"));
    PermissaoDoControle(btnRecuperar, QStringLiteral("ALTERAR"));
    PermissaoDoControle(btnTransmitir, QStringLiteral("ALTERAR"));
    setWindowTitle(QStringLiteral("NFCe"));
}

// Defined here, where ui_FrmManutencaoNFCe.h makes the Ui class complete; the header only declares
// it, and the unique_ptr needs the full type to delete it.
TFrmManutencaoNFCe::~TFrmManutencaoNFCe() = default;

// A standard exception stops here and is not passed on, so the code after a call to Executar also
// runs when the command failed. Callers rely on this to refresh the list and enable buttons again.
// A denied NFC-e has its own handler and appears as a warning instead of an error. The wait
// message is taken down first, so that it does not stay up with the report.
void TFrmManutencaoNFCe::Executar(const QString& AContexto, const std::function<void()>& AComando)
{
    try {
        AComando();
    } catch (const TNFCeDenegada& denegada) {
        TSistemaMensagens::MsgEsperar({}, {}, false);
        TSistemaMensagens::Atencao(denegada.message(), QStringLiteral("NFC-e denegada"));
    } catch (const std::exception& e) {
        TSistemaMensagens::MsgEsperar({}, {}, false);
        TSistemaMensagens::TratarErro(e, AContexto);
    }
}

// The refresh for signals and commands. An invalid period or search text ends as a message, and
// the rows already shown stay.
void TFrmManutencaoNFCe::AtualizarSemFalha()
{
    Executar(QStringLiteral("Lista de NFC-e"), [this] { Atualizar(); });
}

void TFrmManutencaoNFCe::Reaberta()
{
    AtualizarSemFalha();
}

void TFrmManutencaoNFCe::CarregarClientes()
{
    cbCliente->clear();
    // The value 0 means no customer filter; Atualizar passes the current item's value on as
    // FFiltro.Cliente.
    cbCliente->addItem(QStringLiteral("<TODOS OS CLIENTES>"), 0);
    app::EmTransacaoPropria(Banco(), [this](db::Transaction& t) {
        // A customer whose ATIVO is null counts as active. One without a document is listed as the
        // name followed by " | SEM CPF/CNPJ".
        db::Query q(Banco(), t,
                    QStringLiteral("SELECT CODIGO, NOME, CPF_CNPJ FROM CAD_CLIENTES WHERE COALESCE(ATIVO, 'SIM') = 'SIM' "
                                   "ORDER BY CODIGO"));
        for (q.open(); !q.eof(); q.next()) {
            const QString documento = q.field(2).asString().trimmed();
            cbCliente->addItem(q.field(1).asString().trimmed() + QStringLiteral(" | ") +
                                   (documento.isEmpty() ? QStringLiteral("SEM CPF/CNPJ") : documento),
                               q.field(0).asInt());
        }
    });
    cbCliente->setCurrentIndex(0);
}

void TFrmManutencaoNFCe::FormShow()
{
    app::TfrmUniversal::FormShow();
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    FTipoDocumento = empresa.SATNFCE;
    // Blanks and letter case are ignored, and any other value, an empty one included, makes the
    // terminal non-fiscal. The flag decides what btnImprimirClick prints and is passed on to
    // Transmitir.
    FTerminalFiscal = app::SessaoEmpresa().TerminalAtual().PDVTIPOFISCAL.trimmed().toUpper() == QLatin1String("FISCAL");
    Executar(QStringLiteral("Lista de NFC-e"), [this] { CarregarClientes(); });
    const QDate hoje = QDate::currentDate();
    edtInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edtFim->setDate(hoje);

    // The set-up has its own Executar, so a failure in it is reported and the list still opens.
    Executar(QStringLiteral("Certificado digital"), [] { ComponenteNFCe(); });

    // The tab used when no offline NFC-e exists, or when the check fails before finding one.
    int aba = int(TAbaNFCe::Transmitidos);
    Executar(QStringLiteral("NFC-e OFFline"), [&aba] {
        // Any NFC-e waiting for transmission opens its tab; only one of an earlier day (past its
        // 24 hours) is warned of.
        db::Query& offline = app::dmConexao().QryNFCe_OFF();
        // The query object belongs to the connection module and may still be open from an earlier
        // use; closing it first makes open read the present state.
        offline.close();
        offline.open();
        const bool existe = !offline.eof();
        offline.close();
        if (existe)
            aba = int(TAbaNFCe::OffLine);
        if (existe && app::dmConexao().ExisteNFCeOffLineAnterior())
            TSistemaMensagens::Informar(app::TdmConexao::AvisoNFCeOffLine(), QStringLiteral("NFC-e OFFline"));
    });
    // This makes the first reading of the list, after the customers, dates and tab are in place.
    // The selection then moves to the last row, while a later refresh tries to keep the row the
    // user was on.
    SelecionarAba(aba);
    if (!FLinhas.isEmpty())
        SelecionarLinha(int(FLinhas.size()) - 1);
    edtLocalizar->setFocus();
}

void TFrmManutencaoNFCe::SelecionarAba(int AAba)
{
    // Changing the tab would read the list through currentChanged, but selecting the tab already
    // open emits nothing. Muting the signal and reading explicitly gives one reading in both
    // cases.
    FCarregando = true;
    tabSituacao->setCurrentIndex(AAba);
    FCarregando = false;
    AtualizarSemFalha();
}

void TFrmManutencaoNFCe::Atualizar()
{
    FFiltro.Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    FFiltro.Inicio = edtInicio->date();
    FFiltro.Fim = edtFim->date();
    FFiltro.Cliente = cbCliente->currentIndex() >= 0 ? cbCliente->currentData().toInt() : 0;
    FFiltro.Aba = tabSituacao->currentIndex();
    FFiltro.Texto = edtLocalizar->text();
    // Built before the grid is touched, so a filter that cannot be used raises while the old rows
    // are still complete.
    const TConsultaListaNotas consulta = FFiltro.Consulta();

    // The code is kept by value, because the pointer from LinhaAtual refers to an element of
    // FLinhas, which is replaced below.
    const int anterior = LinhaAtual() ? LinhaAtual()->Codigo : 0;
    QList<TLinhaManutencaoNFCe> linhas;
    core::Currency total;
    // Rows and sum are gathered in local variables. If the database fails halfway, FLinhas, FTotal
    // and the grid still agree with each other.
    app::EmTransacaoPropria(Banco(), [&](db::Transaction& t) {
        db::Query q(Banco(), t, consulta.Sql);
        for (const auto& [nome, valor] : consulta.Parametros)
            q.setParam(nome, valor);
        for (q.open(); !q.eof(); q.next()) {
            TLinhaManutencaoNFCe l;
            l.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
            l.TipoNF = q.field(QStringLiteral("TIPO_NF")).asString().trimmed();
            l.NotaFiscal = q.field(QStringLiteral("NOTAFISCAL")).asString().trimmed();
            l.Serie = q.field(QStringLiteral("SERIE")).asString().trimmed();
            l.Emissao = q.field(QStringLiteral("EMISSAO")).asDate();
            l.Cliente = q.field(QStringLiteral("NOME")).asString().trimmed();
            l.Chave = q.field(QStringLiteral("NFE_CHAVE_ACESSO")).asString().trimmed();
            l.Protocolo = q.field(QStringLiteral("NFE_PROTOCOLO_USO")).asString().trimmed();
            l.Total = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
            total = total + l.Total;
            linhas.append(l);
        }
    });

    // From here until the grid is filled, its rows and FLinhas do not match, so the signal
    // handlers must stay quiet.
    FCarregando = true;
    FLinhas = linhas;
    FTotal = total;
    // Going through zero rows discards the old cells and the current position before the new rows
    // are created.
    grdNFCe->setRowCount(0);
    grdNFCe->setRowCount(int(FLinhas.size()));
    // The sale selected before stays selected if it is still listed. If sale 42 was current and is
    // now in row 3, row 3 is chosen; if the filter removed it, row 0; with an empty list, -1.
    int selecionar = FLinhas.isEmpty() ? -1 : 0;
    for (int r = 0; r < FLinhas.size(); ++r) {
        const TLinhaManutencaoNFCe& l = FLinhas[r];
        grdNFCe->setItem(r, 0, ui::CelulaLeitura(l.NotaFiscal, true));
        grdNFCe->setItem(r, 1, ui::CelulaLeitura(core::formatDate(l.Emissao)));
        grdNFCe->setItem(r, 2, ui::CelulaLeitura(l.Cliente));
        grdNFCe->setItem(r, 3, ui::CelulaLeitura(l.Chave));
        grdNFCe->setItem(r, 4, ui::CelulaLeitura(l.Protocolo));
        grdNFCe->setItem(r, 5, ui::CelulaLeitura(core::formatMask(l.Total.toDouble(), QStringLiteral("#,##0.00")), true));
        if (l.Codigo == anterior)
            selecionar = r;
    }
    FCarregando = false;
    SelecionarLinha(selecionar);
    lblTotal->setText(QStringLiteral("TOTAL DE NF-E  |") + core::formatMask(FTotal.toDouble(), QStringLiteral("#,##0.00")));
}

// Returns null when no row is current. The pointer is valid only until the next Atualizar replaces
// FLinhas, so the commands copy what they need before doing anything that may refresh the list.
const TLinhaManutencaoNFCe* TFrmManutencaoNFCe::LinhaAtual() const
{
    const int r = grdNFCe->currentRow();
    return r >= 0 && r < FLinhas.size() ? &FLinhas[r] : nullptr;
}

void TFrmManutencaoNFCe::SelecionarLinha(int ALinha)
{
    // Any row outside the list, such as the -1 of an empty one, clears the selection.
    if (ALinha >= 0 && ALinha < FLinhas.size())
        grdNFCe->setCurrentCell(ALinha, 0);
    else
        grdNFCe->setCurrentCell(-1, -1);
    // Called directly because currentCellChanged is not emitted when the current cell stays the
    // same. On an empty list the old items and key must still be cleared.
    CarregarItens();
    PreencherRodape();
}

void TFrmManutencaoNFCe::PreencherRodape()
{
    const TLinhaManutencaoNFCe* l = LinhaAtual();
    lblChave->setText(QStringLiteral("CHAVE NF-e: ") + (l ? l->Chave : QString()));
}

// An item's quantity as it was sold: a weighed item, or any quantity with a fraction (0,750 kg
// typed at the checkout for a product not set up for the scale), with its decimals (three, or
// four when the fourth is used), a whole quantity of units without them.
QString TFrmManutencaoNFCe::TextoQuantidadeItem(double AQuantidade, bool ABalanca)
{
    // Rounding to whole ten-thousandths removes binary noise before the decimals are tested. 0.75
    // gives 7500, which is no multiple of 10000 but ends in 0, so three decimals: "0,750". 0.1255
    // gives 1255 and needs four. 2 gives 20000 and shows as "2", or as "2,000" for a weighed item.
    const qint64 decimosMilesimos = qRound64(AQuantidade * 10000.0);
    if (!ABalanca && decimosMilesimos % 10000 == 0)
        return core::formatNumber(AQuantidade, 0);
    return core::formatNumber(AQuantidade, decimosMilesimos % 10 != 0 ? 4 : 3);
}

void TFrmManutencaoNFCe::CarregarItens()
{
    // Emptied before anything else, so that neither a missing selection nor a failed query leaves
    // the items of another sale on screen.
    grdItens->setRowCount(0);
    const TLinhaManutencaoNFCe* l = LinhaAtual();
    if (!l)
        return;
    Executar(QStringLiteral("Itens da venda"), [this, codigo = l->Codigo] {
        app::EmTransacaoPropria(Banco(), [&](db::Transaction& t) {
            db::Query q(Banco(), t,
                        QStringLiteral("SELECT ITEM, CODIGOBARRA, DESCRICAO, QUANTIDADE, UND, VLR_UNIT, VLR_TOTAL, BALANCA "
                                       "FROM VENDAS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"));
            q.setInt(QStringLiteral("CODIGO"), codigo);
            for (q.open(); !q.eof(); q.next()) {
                const int r = grdItens->rowCount();
                grdItens->insertRow(r);
                const bool balanca = q.field(7).asString().trimmed() == QLatin1String("SIM");
                grdItens->setItem(r, 0, ui::CelulaLeitura(q.field(0).asString(), true));
                grdItens->setItem(r, 1, ui::CelulaLeitura(q.field(1).asString()));
                grdItens->setItem(r, 2, ui::CelulaLeitura(q.field(2).asString()));
                grdItens->setItem(r, 3, ui::CelulaLeitura(TextoQuantidadeItem(q.field(3).asDouble(), balanca), true));
                grdItens->setItem(r, 4, ui::CelulaLeitura(q.field(4).asString()));
                grdItens->setItem(r, 5, ui::CelulaLeitura(core::formatNumber(q.field(5).asDouble(), 2), true));
                grdItens->setItem(r, 6, ui::CelulaLeitura(core::formatNumber(q.field(6).asDouble(), 2), true));
            }
        });
    });
}

void TFrmManutencaoNFCe::TituloClick(int AColuna)
{
    FFiltro.ClicarTitulo(AColuna);
    QStringList titulos;
    // A click can change both the ordering column and its direction, so every title is taken from
    // FFiltro again.
    for (int c = 0; c < FFiltro.Definicao().Colunas.size(); ++c)
        titulos << FFiltro.Titulo(c);
    grdNFCe->setHorizontalHeaderLabels(titulos);
    grpLocalizar->setTitle(FFiltro.TituloBusca());
    // The search box becomes at least 50 pixels wider than the clicked column: with the protocol
    // column at its initial 150, at least 200.
    edtLocalizar->setMinimumWidth(grdNFCe->columnWidth(AColuna) + 50);
    AtualizarSemFalha();
    // Ordering by issue date leads to the period fields, since dates are narrowed there; any other
    // column leads to the search box.
    if (FFiltro.Coluna() == int(TColunaNFCe::Emissao))
        edtInicio->setFocus();
    else
        edtLocalizar->setFocus();
}

app::TfrmUniversal::TAcaoTecla TFrmManutencaoNFCe::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keys click the buttons instead of calling the methods, and a click on a disabled button
    // does nothing. F4 is therefore ignored while a recovery is running. Keys with a modifier go
    // to the base class.
    if (AModificadores == Qt::NoModifier) {
        switch (ATecla) {
        case Qt::Key_F2: return [this] { btnCancelar->click(); };
        case Qt::Key_F3: return [this] { btnInutilizar->click(); };
        case Qt::Key_F4: return [this] { btnRecuperar->click(); };
        case Qt::Key_F5: return [this] { btnTransmitir->click(); };
        case Qt::Key_F6: return [this] { btnImprimir->click(); };
        case Qt::Key_F7: return [this] { btnEmail->click(); };
        case Qt::Key_F8: return [this] { edtLocalizar->setFocus(); };
        default: break;
        }
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

// ---- Commands -----------------------------------------------------------------------------------

void TFrmManutencaoNFCe::btnCancelarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR"), QStringLiteral("cancelar uma NFC-e")))
        return;
    // Kept as a number because the callback below replaces FLinhas during the cancellation.
    // Without a selection, 0 is passed on to Cancelar.
    const int codigo = LinhaAtual() ? LinhaAtual()->Codigo : 0;
    Executar(QStringLiteral("Cancelamento"), [this, codigo] {
        TCancelamentoNFCe cancelamento(Banco(), ComponenteNFCe(), this);
        cancelamento.Atualizar = [this] { AtualizarSemFalha(); };
        cancelamento.Cancelar(codigo);
    });
    // Runs after a failure as well, so the list shows whatever state the sale was left in.
    AtualizarSemFalha();
}

void TFrmManutencaoNFCe::btnInutilizarClick()
{
    if (!ExigirPermissao(QStringLiteral("EXCLUIR"), QStringLiteral("inutilizar números de NFC-e")))
        return;
    // An empty series makes Propor fall back to the company's own.
    const QString serie = LinhaAtual() ? LinhaAtual()->Serie : QString();
    Executar(QStringLiteral("Inutilizar NFC-e"), [this, serie] {
        // Declared before the form, which holds a reference to it, and so destroyed after it.
        TInutilizacaoNFCe inutilizacao(Banco(), ComponenteNFCe());
        TFrmInutilizarNFCe form(inutilizacao, this);
        form.Propor(serie);
        ui::presenter().execDialog(form);
    });
    AtualizarSemFalha();
}

void TFrmManutencaoNFCe::btnRecuperarClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    if (FLinhas.isEmpty())
        return;
    // Disabled before the question, so that neither a second click nor F4 can start another
    // recovery until this one ends.
    btnRecuperar->setEnabled(false);
    QList<int> codigos;
    // Answering no does not cancel the command: it recovers the selected sale alone. With no
    // selection the list of codes stays empty.
    if (ui::presenter().question(QStringLiteral("Confirmação"), QStringLiteral("Deseja recuperar todas?"))) {
        for (const TLinhaManutencaoNFCe& l : FLinhas)
            codigos << l.Codigo;
    } else if (LinhaAtual()) {
        codigos << LinhaAtual()->Codigo;
    }
    Executar(QStringLiteral("Recuperar NFC-e"), [this, &codigos] {
        TTransmissaoNFCe transmissao(Banco(), ComponenteNFCe());
        // The wait lives only inside this block and ends before the list is read again.
        const app::TEsperaSefaz aguardar(ComponenteNFe(), this, QStringLiteral("Recuperar NFC-e"));
        // RecuperarPDF reports its own failures, so a PDF that cannot be written does not raise an
        // exception into RecuperarTodas.
        transmissao.AposRecuperar = [this](int venda) { RecuperarPDF(venda); };
        transmissao.RecuperarTodas(codigos);
    });
    AtualizarSemFalha();
    btnRecuperar->setEnabled(true);
}

void TFrmManutencaoNFCe::RecuperarPDF(int AIDVenda)
{
    // The DANFCe of the recovered NFC-e as PDF, with the sale's approximate tributes, in the NF-e
    // folder of the company, model 65 and its issue date.
    Executar(QStringLiteral("DANFCe em PDF"), [AIDVenda] {
        fiscal::TFiscalNFe& nfe = ComponenteNFe();
        fiscal::TFiscalNFeDANFCeFortes& danfce = dmNFe().FiscalNFeDANFCeFortes1();
        QDate emissao;
        app::EmTransacaoPropria(Banco(), [&](db::Transaction& t) {
            DefinirTributos(danfce, LerTributosVenda(t, AIDVenda));
            db::Query q(Banco(), t, QStringLiteral("SELECT EMISSAO FROM VENDAS WHERE CODIGO = :CODIGO"));
            q.setInt(QStringLiteral("CODIGO"), AIDVenda);
            q.open();
            if (!q.eof())
                emissao = q.field(0).asDate();
        });
        // Works on a copy, because remove changes the string in place. Dots, slash, hyphen,
        // blanks, commas and brackets go, so a number written as 00.000.000/0000-00 becomes 14
        // plain digits.
        const QString cnpj =
            QString(app::SessaoEmpresa().DadosEmpresa().CNPJ).remove(QRegularExpression(QStringLiteral("[ ()\\[\\],\\-./]")));
        danfce.setPathPDF(nfe.Configuracoes().Arquivos().GetPathNFe(QDateTime(emissao, QTime()), cnpj, {}, 65));
        fiscal::IDANFeNFe* anterior = nfe.DANFE();
        nfe.setDANFE(&danfce);
        // Puts the previous DANFE back when the block ends, also if ImprimirPDF raises; otherwise
        // the shared component would go on printing through the DANFCe.
        struct TRestaurar
        {
            fiscal::TFiscalNFe& nfe;
            fiscal::IDANFeNFe* anterior;
            ~TRestaurar() { nfe.setDANFE(anterior); }
        } restaurar{nfe, anterior};
        nfe.NotasFiscais().ImprimirPDF();
    });
}

void TFrmManutencaoNFCe::btnTransmitirClick()
{
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    const int codigo = LinhaAtual() ? LinhaAtual()->Codigo : 0;
    // With no sale selected nothing is transmitted and the list is only read again.
    if (codigo > 0)
        Executar(QStringLiteral("Transmitir NFC-e"), [this, codigo] {
            TTransmissaoNFCe transmissao(Banco(), ComponenteNFCe());
            const app::TEsperaSefaz aguardar(ComponenteNFe(), this, QStringLiteral("Transmitir NFC-e"));
            transmissao.Transmitir(codigo, FTerminalFiscal);
        });
    AtualizarSemFalha();
}

QStringList TFrmManutencaoNFCe::TextoCupom(int AIDVenda)
{
    return app::EmTransacaoPropria(Banco(), [&](db::Transaction& t) {
        app::TDadosCupomNaoFiscal dados = app::TCupomNaoFiscal::LerVenda(t, AIDVenda);
        app::TCupomNaoFiscal::PreencherEmpresa(dados, app::SessaoEmpresa().DadosEmpresa());
        dados.PIX = core::Currency(); // the management's receipt lists cash, cards and change only
        // The receipt names the user logged in now, not necessarily the one who made the sale.
        dados.Operador = app::SessaoUsuario().NomeUsuario();
        return app::TCupomNaoFiscal::Montar(dados);
    });
}

void TFrmManutencaoNFCe::btnImprimirClick()
{
    const TLinhaManutencaoNFCe* linha = LinhaAtual();
    if (!linha)
        return;
    // A full copy, because the list may be read again while the receipt or printout is open, and a
    // pointer into FLinhas would then be invalid.
    const TLinhaManutencaoNFCe copia = *linha;
    Executar(QStringLiteral("Imprimir"), [this, copia] {
        if (FTerminalFiscal)
            ImprimirDANFCe(copia);
        else
            app::TUtilitarios::PDVVisualizar(TextoCupom(copia.Codigo));
    });
}

void TFrmManutencaoNFCe::ImprimirDANFCe(const TLinhaManutencaoNFCe& ALinha)
{
    // The grid row does not hold the XML file name or the receipt number, so both are read from
    // the sale. The file is checked before the shared component is touched, and an early return
    // leaves nothing to restore.
    const TLinhaNFCe linha = TTransmissaoNFCe(Banco(), ComponenteNFe()).LerLinha(ALinha.Codigo);
    if (!VerificarArquivoXMLNFCe(linha.Arquivo))
        return;
    fiscal::TFiscalNFe& nfe = ComponenteNFe();
    fiscal::TFiscalNFeDANFCeFortes& danfce = dmNFe().FiscalNFeDANFCeFortes1();
    // Created before the DANFE is exchanged, so that the component is prepared for the ordinary
    // DANFE again on every way out, exceptions included.
    struct TRestaurar
    {
        ~TRestaurar() { dmNFe().PrepararDANFEFortes(); }
    } restaurar;
    nfe.setDANFE(&danfce);
    // Emptied first so that the list holds only this sale's XML; the printing and the Items(0)
    // below depend on that.
    nfe.NotasFiscais().Clear();
    nfe.NotasFiscais().LoadFromFile(linha.Arquivo);
    const QString logo = app::SessaoEmpresa().DadosEmpresa().NFE_IMG_LOGO.trimmed();
    // An empty setting or a missing file does not stop the printing.
    if (!logo.isEmpty() && QFileInfo(logo).isFile())
        danfce.setLogo(logo);
    danfce.Protocolo = ALinha.Protocolo;
    // The printout states this NFC-e's own approximate taxes, never those of the last one printed.
    app::EmLeituraPropria(Banco(), [&](db::Transaction& t) { DefinirTributos(danfce, LerTributosVenda(t, ALinha.Codigo)); });
    nfe.WebServices().Retorno().setRecibo(linha.Recibo);
    // The open tab decides which printout is made, not a field of the sale. The document must
    // already be loaded, since the key comes from its ID: "NFe" followed by 44 digits, of which
    // only the digits are passed on.
    if (tabSituacao->currentIndex() == int(TAbaNFCe::Cancelados)) {
        // The printout names the cancellation: its event, kept beside the sale, read into the component.
        eventonfe::CarregarEventosArmazenados(Banco(), ALinha.Codigo, nfe,
                                              toolkit::SomenteNumeros(nfe.NotasFiscais().Items(0).NFe().infNFe.ID));
        nfe.NotasFiscais().ImprimirCancelado();
    }
    else
        nfe.NotasFiscais().Imprimir();
}

void TFrmManutencaoNFCe::btnEmailClick()
{
    const int codigo = LinhaAtual() ? LinhaAtual()->Codigo : 0;
    // Without a selected sale the command ends silently, before any set-up.
    if (codigo <= 0)
        return;
    Executar(QStringLiteral("E-mail da NFC-e"), [codigo] {
        // Sets the shared component up for NFC-e; the ComponenteNFe calls below then use it in
        // that state.
        ComponenteNFCe();
        const TLinhaNFCe linha = TTransmissaoNFCe(Banco(), ComponenteNFe()).LerLinha(codigo);
        if (!VerificarArquivoXMLNFCe(linha.Arquivo))
            return;
        // The returned text is what the user is told; an empty one shows no message.
        const QString enviado = TEmailNFe::EnviarEmailNF(Banco(), codigo, ComponenteNFe(), true);
        if (!enviado.isEmpty())
            ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("E-Mail"), enviado);
    });
}

} // namespace tolv::invoices
