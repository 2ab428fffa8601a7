/*
 * Builds the window in the constructor and adapts it to the terminal and the user's rights in
 * FormShow. Each button calls a public method, which checks the right it needs, if any, and hands
 * its work to Comando; Comando runs it, turns exceptions into messages and gives the focus back to
 * the list. The work on sales is done by FManutencao, which also holds the query the grid shows.
 */
#include "pos/tela/FrmManutencaoNFCePDV.h"

#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/telas/DireitosTela.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/ComponenteNFCe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/nfce/ManutencaoNFCePDV.h"
#include "pos/nfce/TerminalNFCe.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::pos {

using app::TSistemaMensagens;

// aModulo is kept by reference, so it must outlive this window. Titles, visible buttons and grid
// columns that depend on the terminal or on rights wait for FormShow.
TFrmManutencaoNFCePDV::TFrmManutencaoNFCePDV(TModuloPDV& aModulo, bool aTipoVendaFiscal,
                                             const QString& aNaturezaFiscal, QWidget* parent)
    : app::TfrmUniversal(parent),
      FManutencao(std::make_unique<TManutencaoNFCePDV>(aModulo, aTipoVendaFiscal, aNaturezaFiscal)),
      FModulo(aModulo)
{
    setObjectName(QStringLiteral("FrmManutencaoNFCePDV"));
    setWindowTitle(QStringLiteral("NFCe Emitidas"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The checkout's list opens for whoever may open the checkout; each action asks for its own
    // right (DireitosTela.h).
    Inicializar(app::TTipoFormulario::tfConsulta, QStringLiteral("FrmPDV"));
    resize(960, 540);

    auto* raiz = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("NFCe Emitidas"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = lblTitulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 4);
    lblTitulo->setFont(fonte);
    raiz->addWidget(lblTitulo);

    grdNFCe = new ui::DataGrid(this);
    grdNFCe->setObjectName(QStringLiteral("grdNFCe"));
    raiz->addWidget(grdNFCe, 1);

    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QLatin1String(nome));
        // A push button in a dialog is auto-default unless told otherwise, and Enter pressed in
        // the list could then click one, even the one that cancels a sale.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    btnReimprimir = botao("btnReimprimir", "Reimprimir Venda...");
    btnSituacao = botao("btnSituacao", "Situação NFC-e");
    btnCancelar = botao("btnCancelar", "Cancelar Venda");
    btnReenviar = botao("btnReenviar", "Reenviar NFCe");
    botoes->addStretch(1);
    btnSair = botao("btnSair", "Sair (Esc)");
    raiz->addLayout(botoes);

    connect(btnReimprimir, &QPushButton::clicked, this, [this] { ReimprimirVenda(); });
    connect(btnSituacao, &QPushButton::clicked, this, [this] { SituacaoNFCe(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { CancelarVenda(); });
    connect(btnReenviar, &QPushButton::clicked, this, [this] { ReenviarNFCe(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { close(); });
}

// Child widgets are normally deleted by the QWidget base destructor, which runs after this class's
// members are gone. FManutencao would by then have taken its query with it while the grid still
// pointed there, so the grid is deleted by hand first.
TFrmManutencaoNFCePDV::~TFrmManutencaoNFCePDV()
{
    delete grdNFCe; // before the list it shows
}

void TFrmManutencaoNFCePDV::DefinirCupomNaoFiscal(std::function<void(int aCodigoVenda)> aCupom)
{
    // The callback stays in FManutencao for as long as this window lives, so whatever it captures
    // must remain valid until then.
    FManutencao->CupomNaoFiscal = std::move(aCupom);
}

// Runs one command and keeps its exceptions from reaching the Qt event loop. A lot in process and
// a denied NFC-e are caught ahead of std::exception, so they are told as notices rather than
// handled as errors. The focus line is reached after success and after a handled exception alike,
// which keeps the keyboard on the list.
template <typename F>
void TFrmManutencaoNFCePDV::Comando(const QString& aContexto, F&& aComando)
{
    try {
        aComando();
    } catch (const fiscal::ELoteEmProcessamento& processando) {
        // Nothing failed: SEFAZ took the lot and has not finished it. Told as the sale's closing
        // tells it.
        TSistemaMensagens::MsgEsperar({}, {}, false);
        TSistemaMensagens::Atencao(processando.message(), QStringLiteral("NFC-e em processamento"));
    } catch (const invoices::TNFCeDenegada& denegada) {
        TSistemaMensagens::MsgEsperar({}, {}, false);
        TSistemaMensagens::Atencao(denegada.message(), QStringLiteral("NFC-e denegada"));
    } catch (const std::exception& erro) {
        TSistemaMensagens::MsgEsperar({}, {}, false);
        TSistemaMensagens::TratarErro(erro, aContexto, true);
    }
    grdNFCe->setFocus();
}

void TFrmManutencaoNFCePDV::FormShow()
{
    // Settings the component cannot take are shown; the list opens all the same (a reprint or a
    // non-fiscal cancellation does not need them).
    Comando(QStringLiteral("NFCe Emitidas"), [] { invoices::ComponenteNFCeAtual(); });
    // A separate Comando, so a failure in the one above has already been shown and does not stop
    // this one. Buttons and title are settled before the list is opened; if opening it fails, they
    // still match the terminal and the user's rights.
    Comando(QStringLiteral("NFCe Emitidas"), [this] {
        const bool fiscal = FManutencao->TerminalFiscal();
        btnSituacao->setVisible(fiscal);
        btnReenviar->setVisible(fiscal && PodeAlterar());
        btnCancelar->setVisible(PodeCancelar());
        // A terminal that is fiscal but not NFC-e matches neither branch and keeps the title given
        // in the constructor.
        if (FManutencao->TerminalNFCe())
            lblTitulo->setText(QStringLiteral("Vendas Emitidas (NFC-e)"));
        else if (!fiscal)
            lblTitulo->setText(QStringLiteral("Vendas Emitidas (PDV)"));

        NFCePreparaImpressora(FModulo);
        TManutencaoNFCePDV& m = *FManutencao;
        m.Abrir();
        // Columns are set after Abrir. The non-fiscal set identifies a sale by CODIGO and leaves
        // out the note number, model, transmission flag and access key.
        if (fiscal)
            grdNFCe->setColumns(m.QryNFCe(), {{"EMISSAO", "Data"},
                                              {"NUMERO_NOTAFISCAL", "Nota Fiscal"},
                                              {"MODELO", "Modelo"},
                                              {"TIPO_NF", "Tipo"},
                                              {"QTDE_PRODUTOS", "Qtd Produtos"},
                                              {"TOTAL_NF", "Valor Total"},
                                              {"NFE_TRANSMITIDO", "Enviado"},
                                              {"NFE_CHAVEACESSO", "Chave de Acesso"},
                                              {"SITUACAO", "Situação"}});
        else
            grdNFCe->setColumns(m.QryNFCe(), {{"EMISSAO", "Data"},
                                              {"CODIGO", "Venda"},
                                              {"TIPO_NF", "Tipo"},
                                              {"QTDE_PRODUTOS", "Qtd Produtos"},
                                              {"TOTAL_NF", "Valor Total"},
                                              {"SITUACAO", "Situação"}});
        // Both column sets end in SITUACAO, so that column takes the width left over.
        grdNFCe->horizontalHeader()->setStretchLastSection(true);
    });
}

void TFrmManutencaoNFCePDV::ReimprimirVenda()
{
    // No right is asked for here beyond the one that opened the window.
    Comando(QStringLiteral("Reimprimir Venda"), [this] { FManutencao->Reimprimir(); });
}

void TFrmManutencaoNFCePDV::ReenviarNFCe()
{
    // Transmitting changes what exists: the checkout's right to change.
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    Comando(QStringLiteral("Reenviar NFCe"), [this] {
        // The object must be a named local: it lives until Reenviar returns or throws, whereas an
        // unnamed temporary would end on this very line. If Reenviar throws, it is destroyed
        // before Comando's handlers show their message.
        const app::TEsperaSefaz aguardar(invoices::ComponenteNFCeAtual(), this, QStringLiteral("Reenviar NFC-e"));
        FManutencao->Reenviar();
    });
}

bool TFrmManutencaoNFCePDV::PodeCancelar()
{
    // FormShow uses this to hide the button and CancelarVenda asks it again, so both follow the
    // same rule.
    return app::TemPermissaoTela(CodigoCancelamento, QStringLiteral("EXCLUIR"));
}

QString TFrmManutencaoNFCePDV::TextoSemPermissaoCancelar()
{
    return QStringLiteral("Você não tem permissão para cancelar vendas: o cancelamento pede o direito de excluir "
                          "na tela \"Manutenção NFC-e\". Peça a um usuário com esse direito.");
}

void TFrmManutencaoNFCePDV::SituacaoNFCe()
{
    Comando(QStringLiteral("Situação NFC-e"), [this] {
        // The returned component is not used; the call is made so that the settings are loaded
        // again before Situacao runs.
        invoices::ComponenteNFCeAtual();
        const QStringList linhas = FManutencao->Situacao();
        // An empty list opens no information window.
        if (!linhas.isEmpty())
            invoices::TFrmInformacaoNFCe::Mostrar(invoices::dmNFe().FiscalNFe1(), linhas, this);
    });
}

void TFrmManutencaoNFCePDV::CancelarVenda()
{
    // Checked again although the button is hidden without the right, because this method is public
    // and can be called without the button. The focus is set by hand since this path returns
    // before reaching Comando.
    if (!PodeCancelar()) {
        ExibirMensagem(TextoSemPermissaoCancelar(), QStringLiteral("AVISO"));
        grdNFCe->setFocus();
        return;
    }
    Comando(QStringLiteral("Cancelar Venda"), [this] {
        invoices::TCancelamentoNFCe cancelamento(app::dmConexao().DBConexao(), invoices::ComponenteNFCeAtual(), this);
        // Set before the cancellation starts, and worded after this window's own button.
        cancelamento.ConcluirCancelamento = QStringLiteral("cancele de novo (\"Cancelar Venda\")");
        FManutencao->CancelarVenda(cancelamento);
    });
}

} // namespace tolv::pos
