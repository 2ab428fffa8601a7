#include "pos/venda/VendaPDV.h"

#include "app/impostos/ItemVendaFiscal.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/ClassificacaoErros.h"
#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "masterdata/EstoqueController.h"
#include "platform/devices/Balanca.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/venda/EtiquetaBalanca.h"

#include <cmath>
#include <QDateTime>

namespace tolv::pos {

using app::TSistemaMensagens;
using app::TUtilitarios;
using core::Currency;

namespace {

const QString Aberto = QStringLiteral("ABERTO");
const QString Fechado = QStringLiteral("FECHADO");

QString terminal() { return app::SessaoEmpresa().TerminalAtual().NOME; }

double numero(const ui::DataSet& q, const char* campo) { return q.value(QLatin1String(campo)).toDouble(); }

Currency moeda(const ui::DataSet& q, const char* campo)
{
    return Currency::fromDouble(numero(q, campo)).rounded(2);
}

// Payments written by their dialogs at once (card rows, store-credit titles, cheques): a sale
// that keeps any has its payment begun, as the payment screen will show it.
bool GuardaPagamentos(int aVenda)
{
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [aVenda](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT FIRST 1 1 FROM RDB$DATABASE WHERE "
                                   "EXISTS (SELECT 1 FROM FIN_CARTAO WHERE IDVENDA = :VENDA) "
                                   "OR EXISTS (SELECT 1 FROM FIN_CTARECEBER WHERE IDVENDA = :VENDA_TITULO)"));
        q.setInt(QStringLiteral("VENDA"), aVenda);
        q.setInt(QStringLiteral("VENDA_TITULO"), aVenda);
        q.open();
        return !q.eof();
    });
}

// "##0.##0": three decimals, no thousands separator.
QString quantidadeBalanca(double valor)
{
    // To the gram; a scale label's quantity of ten-thousandths keeps its fourth decimal.
    const bool gramas = std::abs(valor * 1000 - std::round(valor * 1000)) < 1e-6;
    return core::formatNumber(valor, gramas ? 3 : 4).remove(QLatin1Char('.'));
}

// "##0": whole units.
QString quantidadeInteira(double valor)
{
    return core::formatNumber(valor, 0).remove(QLatin1Char('.'));
}

bool ehBalanca(const QVariant& valor)
{
    const QString texto = valor.toString().trimmed().toUpper();
    return texto == QLatin1String("S") || texto == QLatin1String("SIM");
}

// Starts the transaction and runs the work in it: committed when the work returns (unless the
// work rolled it back itself), rolled back on any error.
template <typename F>
void executarEm(db::Transaction& t, F&& trabalho)
{
    t.start();
    try {
        trabalho(t);
        if (t.isActive())
            t.commit();
    } catch (...) {
        if (t.isActive())
            t.rollback();
        throw;
    }
}

// Runs the work in a transaction of its own.
template <typename F>
void emTransacao(F&& trabalho)
{
    db::Transaction t(app::dmConexao().DBConexao());
    executarEm(t, std::forward<F>(trabalho));
}

// The same in the module's transaction for the item operations, so the statements the module
// keeps prepared in it serve again; in a transaction of its own when that one is running.
template <typename F>
void emTransacaoItens(TModuloPDV& modulo, F&& trabalho)
{
    db::Transaction& t = modulo.TransacaoItens();
    if (t.isActive())
        emTransacao(std::forward<F>(trabalho));
    else
        executarEm(t, std::forward<F>(trabalho));
}

// The NFC-e number a given-up sale drew for a document that never left the program goes back to
// the series when no later number was drawn, so the next document takes it; otherwise it stays a
// gap to disable, which the log names.
void devolverNumeroNFCe(db::Transaction& t, int venda)
{
    db::Query q(t.database(), t,
                QStringLiteral("SELECT EMPRESA, COALESCE(NUMERO_NOTAFISCAL, 0), COALESCE(NFE_CHAVEACESSO, '') FROM VENDAS "
                               "WHERE CODIGO = :CODIGO AND TIPO_NF = 'NFCE'"));
    q.setInt(QStringLiteral("CODIGO"), venda);
    q.open();
    if (q.eof())
        return;
    const int empresa = q.field(0).asInt();
    const int numero = q.field(1).asInt();
    const bool comChave = !q.field(2).asString().trimmed().isEmpty();
    q.close();
    if (numero <= 0 || comChave)
        return;
    if (!TUtilitarios::DevolverNumeroNFCe(t, empresa, numero))
        TSistemaMensagens::Logar(QStringLiteral("A NFC-e nº %1 da venda %2, desistida sem ter sido enviada, ficou sem uso "
                                                "depois de outros números: inutilize-a na manutenção de NFC-e.")
                                     .arg(numero)
                                     .arg(venda),
                                 app::TTipoMensagem::tmAtencao, true);
}

QString numeroNFCeTexto(int aVenda, const QString& aChave)
{
    const int numero = app::EmLeituraPropria(app::dmConexao().DBConexao(), [aVenda](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COALESCE(NUMERO_NOTAFISCAL, 0) FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.open();
        return q.eof() ? 0 : q.field(0).asInt();
    });
    return aChave.isEmpty() ? QStringLiteral("A NFC-e nº %1").arg(numero)
                            : QStringLiteral("A NFC-e nº %1 (chave %2)")
                                  .arg(numero)
                                  .arg(fiscal::TMensagemSefaz::ChaveAgrupada(aChave));
}

// Why the sale is held (app::TRegistroVenda::Guarda), in the cashier's words; empty when it is not.
QString motivoGuarda(int aVenda)
{
    QString chave;
    if (aVenda <= 0)
        return {};
    switch (app::TRegistroVenda::Guarda(app::dmConexao().DBConexao(), aVenda, &chave)) {
    case app::TGuardaVenda::Livre:
        return {};
    case app::TGuardaVenda::NaSefaz:
        return numeroNFCeTexto(aVenda, chave)
               + QStringLiteral(" desta venda já foi enviada à SEFAZ e pode ter sido autorizada.\r"
                                "Conclua a venda (F5) para confirmar a situação dela; depois de concluída, a NFC-e pode "
                                "ser cancelada.");
    case app::TGuardaVenda::Concluida:
        break;
    }
    return QStringLiteral("A venda %1 já foi concluída: a situação do seu documento foi registrada por outro terminal "
                          "ou pela recuperação de vendas. Ela não pode ser cancelada nem paga novamente.\r"
                          "Conclua a venda (F5): ela é encerrada neste caixa com os pagamentos do documento.")
        .arg(aVenda);
}

// The PIX the sale keeps as received, in the caller's transaction.
Currency pixRecebido(db::Transaction& t, int aVenda)
{
    db::Query q(t.database(), t, QStringLiteral("SELECT COALESCE(VLR_PIX, 0) FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aVenda);
    q.open();
    return q.eof() ? Currency() : q.field(0).asCurrency().rounded(2);
}

// Why a sale with a confirmed PIX is not given up: that money is in the shop's account and only
// the sale's conclusion books it; empty without one.
QString motivoPIX(db::Transaction& t, int aVenda)
{
    const Currency pix = aVenda > 0 ? pixRecebido(t, aVenda) : Currency();
    if (pix <= Currency())
        return {};
    return QStringLiteral("A venda %1 tem R$ %2 já recebidos por PIX: esse dinheiro está na conta da empresa e fica "
                          "com a venda.\rConclua a venda (F5); depois de concluída, o seu cancelamento devolve o PIX.")
        .arg(aVenda)
        .arg(pix.formatBR(2));
}

QString motivoPIX(int aVenda)
{
    if (aVenda <= 0)
        return {};
    return app::EmLeituraPropria(app::dmConexao().DBConexao(),
                                 [aVenda](db::Transaction& t) { return motivoPIX(t, aVenda); });
}

// Returns the sale's stock (once), deletes its titles, card rows and the sale. A sale held by its
// record (its document at SEFAZ, or the sale concluded by another road) is never deleted, nor one
// that keeps a confirmed PIX.
void descartarVenda(db::Transaction& t, int venda)
{
    if (const QString motivo = motivoGuarda(venda); !motivo.isEmpty())
        throw core::InvalidOperation(motivo);
    if (const QString motivo = motivoPIX(t, venda); !motivo.isEmpty())
        throw core::InvalidOperation(motivo);
    devolverNumeroNFCe(t, venda);
    if (TUtilitarios::ItensDaVenda(t, venda) > 0
        && !TUtilitarios::CancelarEstoqueVenda(t, venda, QStringLiteral("PDV"), QStringLiteral("Venda cancelada")))
        throw core::Error(QStringLiteral("Erro ao devolver produto ao estoque para a venda"));
    TUtilitarios::SQLExcluirCtaReceber(t, venda);
    TUtilitarios::SQLExcluirCtaCartao(t, venda);
    TUtilitarios::SQLExcluirVenda(t, venda);
}

// A typed number with "," as the decimal separator; 0 when it is not a number.
double numeroDigitado(const QString& texto)
{
    bool ok = false;
    const double valor = texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? valor : 0;
}

QString tresDecimais(double valor)
{
    return QString::number(valor, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

const QString MsgPagamentoIniciado = QStringLiteral(
    "Exclua todos pagamentos realizados antes de cancelar item.\r\n\r\n"
    "Dica: pressione F5 para abrir tela de pagamentos.");
const QString AguardandoBalanca = QStringLiteral("Aguardando leitura da balança...");
const QString ColoqueNaBalanca = QStringLiteral("Coloque produto na balança. E pressione / ");

// The item's taxes calculated in the caller's transaction; the error's text when they could not be
// (the item stays, and the caller shows it after the commit), empty otherwise.
QString ImpostosDoItem(TModuloPDV& AModulo, db::Transaction& t, int ACodigoVenda, int AItem)
{
    try {
        AModulo.CalcularImpostoItem(t, ACodigoVenda, AItem);
    } catch (const std::exception& erro) {
        return app::MensagemDoErro(erro);
    }
    return {};
}

} // namespace

TVendaPDV::TVendaPDV(TModuloPDV& aModulo)
    : FModulo(aModulo),
      FBalanca(std::make_unique<devices::TBalanca>())
{
    FCliente.Limpar();
}

TVendaPDV::~TVendaPDV() = default;

bool TVendaPDV::VendaCorrente() const
{
    const ui::DataSet& venda = FModulo.QryVenda();
    return venda.isOpen() && venda.currentRow() >= 0;
}

TInformacoesPDV TVendaPDV::GetInformacoes()
{
    FTipoVendaFiscal = app::SessaoEmpresa().TerminalAtual().PDVTIPOFISCAL == QLatin1String("FISCAL");
    FNaturezaFiscal = app::SessaoEmpresa().DadosEmpresa().SATNFCE.trimmed();
    if (FNaturezaFiscal.isEmpty())
        FNaturezaFiscal = QStringLiteral("NFCE");

    TInformacoesPDV info;
    ConfigurarBalanca();
    info.TipoDFe = QStringLiteral("VENDA");
    const bool nfce = FTipoVendaFiscal && FNaturezaFiscal == QLatin1String("NFCE");
    if (nfce || !FTipoVendaFiscal) {
        info.TipoDFe = nfce ? QStringLiteral("NFC-e") : QStringLiteral("PDV");
        CheckTblMovimento();
        info.Caixa = QStringLiteral("Caixa: ") + FModulo.QryMovimento().value(QStringLiteral("DADOS")).toString();
        info.Usuario = QStringLiteral("Usuário: ") + app::SessaoUsuario().NomeUsuario();
    }
    return info;
}

void TVendaPDV::CheckTblMovimento()
{
    FModulo.AbrirMovimento();
}

bool TVendaPDV::CheckCaixaFechado()
{
    CheckTblMovimento();
    if (FModulo.QryMovimento().value(QStringLiteral("STATUS")).toString() == Aberto)
        return false;
    TSistemaMensagens::Avisar(QStringLiteral("Caixa está fechado: Abra o Caixa"), QStringLiteral("Status do Caixa"));
    FSituacaoCaixa = Fechado;
    return true;
}

void TVendaPDV::CheckCaixaAberto()
{
    CheckTblMovimento();
    FSituacaoCaixa = FModulo.QryMovimento().value(QStringLiteral("STATUS")).toString() == Aberto ? Aberto : Fechado;
}

bool TVendaPDV::CheckOperador()
{
    if (app::SessaoUsuario().UsuarioID() != 0)
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("Caixa sem operador(a)... Informe operador(a) de caixa."),
                              QStringLiteral("Status do Caixa"));
    return false;
}

void TVendaPDV::AvisoCertificado() const
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    if (FTipoVendaFiscal && FNaturezaFiscal == QLatin1String("NFCE") && empresa.NFE_CERTIFICADO_LOCAL.trimmed().isEmpty()
        && empresa.NFE_CERTIFICADO_NUMSERIE.trimmed().isEmpty())
        TSistemaMensagens::Avisar(QStringLiteral("Não há Certificado Digital configurado no Tolv (retaguarda).\r"
                                                 "Não será possível concluir a NFC-e. "),
                                  QStringLiteral("Certificado Digital"));
}

TInicioVenda TVendaPDV::NovaVenda()
{
    AvisoCertificado();
    if (CheckCaixaFechado() || !CheckOperador())
        return TInicioVenda::ivNenhum;
    if (FVendaIniciada)
        return TInicioVenda::ivNenhum;
    if (FPagamentoIniciado) {
        TSistemaMensagens::Avisar(
            QStringLiteral("Pagamento já foi iniciado.\rConclua essa venda primeiro e depois faça outra."));
        return TInicioVenda::ivNenhum;
    }
    return IniciarVenda(false);
}

QList<int> TVendaPDV::VendasPendentes()
{
    QList<int> codigos;
    db::Transaction& t = app::dmConexao().FDTransacao();
    db::Query q(t.database(), t,
                QStringLiteral("SELECT CODIGO FROM VENDAS WHERE STATUS = :STATUS AND ID_USUARIO = :ID_USUARIO "
                               "AND NOME_TERMINAL = :NOME_TERMINAL AND ")
                    + TModuloPDV::CondicaoVendaDoCaixa + QStringLiteral(" ORDER BY CODIGO"));
    q.setString(QStringLiteral("STATUS"), Aberto);
    q.setInt(QStringLiteral("ID_USUARIO"), app::SessaoUsuario().UsuarioID());
    q.setString(QStringLiteral("NOME_TERMINAL"), terminal());
    for (q.open(); !q.eof(); q.next())
        codigos << q.field(0).asInt();
    return codigos;
}

TInicioVenda TVendaPDV::IniciarVenda(bool aPedidoVenda)
{
    if (FVendaIniciada)
        return TInicioVenda::ivNenhum;
    FItemID = 0;
    const QList<int> pendentes = VendasPendentes();
    if (!pendentes.isEmpty()) {
        if (!aPedidoVenda
            && TSistemaMensagens::Confirmar(QStringLiteral("Venda Pendente\rHá uma venda pendente...\r Deseja restaurar?"),
                                            QStringLiteral("Confirmação"))) {
            RestaurarVenda(pendentes.first());
            return TInicioVenda::ivRestaurada;
        }
        // A sale whose NFC-e may be at SEFAZ is never given up: the cashier's start restores it, to
        // be concluded; an order import stops.
        for (int pendente : pendentes)
            if (const QString motivo = MotivoSemDescarte(pendente); !motivo.isEmpty()) {
                if (aPedidoVenda) {
                    TSistemaMensagens::Avisar(motivo, QStringLiteral("Venda Pendente"));
                    return TInicioVenda::ivNenhum;
                }
                TSistemaMensagens::Avisar(motivo + QStringLiteral("\rA venda não pode ser descartada e foi restaurada."),
                                          QStringLiteral("Venda Pendente"));
                RestaurarVenda(pendente);
                return TInicioVenda::ivRestaurada;
            }
        try {
            emTransacao([](db::Transaction& t) { DescartarVendasAbertas(t); });
        } catch (const std::exception& erro) {
            TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar venda: ") + app::MensagemDoErro(erro),
                                    QStringLiteral("Erro"));
            return TInicioVenda::ivNenhum;
        }
        EncerrarVenda(aPedidoVenda);
    }
    FCliente.GetByID(1);
    InserirVenda();
    return TInicioVenda::ivNova;
}

void TVendaPDV::InserirVenda()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    ui::DataSet& venda = FModulo.QryVenda();
    FModulo.AbrirVenda();
    venda.append();
    const QDateTime agora = QDateTime::currentDateTime();
    venda.setValue(QStringLiteral("EMPRESA"), empresa.EMPRESA);
    if (empresa.NFCE_CFOP_DENTRO_ET > 0)
        venda.setValue(QStringLiteral("CFOP"), empresa.NFCE_CFOP_DENTRO_ET);
    venda.setValue(QStringLiteral("EMISSAO"), agora.date());
    venda.setValue(QStringLiteral("DATA_ENTRADASAIDA"), agora.date());
    venda.setValue(QStringLiteral("HORA"), agora.time());
    venda.setValue(QStringLiteral("NOME_TERMINAL"), terminal());
    venda.setValue(QStringLiteral("ID_USUARIO"), app::SessaoUsuario().UsuarioID());
    venda.setValue(QStringLiteral("HDDSERIE"), TUtilitarios::HDDSerie(QStringLiteral("C")));
    venda.setValue(QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"));
    venda.setValue(QStringLiteral("CUPOM"), QStringLiteral("SIM"));
    venda.setValue(QStringLiteral("STATUS"), Aberto);
    venda.setValue(QStringLiteral("ID_CAIXA"), FModulo.QryMovimento().value(QStringLiteral("ID")));
    venda.setValue(QStringLiteral("NUMERO_NOTAFISCAL"), 0);
    venda.setValue(QStringLiteral("ID_PLANO_CONTAS"), empresa.PLA_CONTAS_VENDASPADRAO);
    venda.setValue(QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("A"));
    venda.setValue(QStringLiteral("DATA_CRIACAO"), agora);
    venda.setValue(QStringLiteral("DATA_ATUALIZACAO"), agora);
    if (!FTipoVendaFiscal) {
        for (const char* campo : {"TIPO_NF", "MODELO", "SERIE"})
            venda.setValue(QLatin1String(campo), QStringLiteral("PDV"));
    } else if (FNaturezaFiscal == QLatin1String("NFCE")) {
        venda.setValue(QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"));
        venda.setValue(QStringLiteral("MODELO"), QStringLiteral("65"));
        venda.setValue(QStringLiteral("SERIE"), empresa.NFCE_SERIE);
    }
    const int codigo = venda.post().toInt();

    FCodigoVenda = codigo;
    PosicionarVenda(codigo);
    FVendaIniciada = true;
    FNumeroNFCe = 0;
    if (!FTipoVendaFiscal) {
        FNumeroNFCe = codigo;
        venda.edit();
        venda.setValue(QStringLiteral("NUMERO_NOTAFISCAL"), codigo);
        venda.post();
    }
    FPagamentoIniciado = false;
}

bool TVendaPDV::PosicionarVenda(int aCodigo)
{
    FModulo.AbrirVenda();
    if (aCodigo > 0 && FModulo.QryVenda().locate(QStringLiteral("CODIGO"), aCodigo)) {
        FModulo.AbrirVendaItem(aCodigo);
        ui::DataSet& itens = FModulo.QryVendaItem();
        if (itens.rowCount() > 0)
            itens.setCurrentRow(itens.rowCount() - 1);
        return true;
    }
    return false;
}

void TVendaPDV::RestaurarVenda(int aCodigo)
{
    FVendaIniciada = true;
    FCodigoVenda = aCodigo;
    PosicionarVenda(aCodigo);
    const ui::DataSet& venda = FModulo.QryVenda();
    FPagamentoIniciado = numero(venda, "VALORRECEBIDO") > 0 || GuardaPagamentos(aCodigo);
    FNumeroNFCe = FTipoVendaFiscal ? 0 : venda.value(QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    const ui::DataSet& itens = FModulo.QryVendaItem();
    FItemID = 0;
    for (int linha = 0; linha < itens.rowCount(); ++linha)
        FItemID = qMax(FItemID, itens.value(linha, itens.fieldIndex(QStringLiteral("ITEM"))).toInt());
    FCliente.Limpar();
    const int cliente = venda.value(QStringLiteral("ID_CLIENTE")).toInt();
    if (cliente > 0)
        FCliente.GetByID(cliente);

    // The payments typed before the terminal stopped stay with the sale: its document, which may
    // have reached SEFAZ, carries them, and the closing shows them again as a retried sale does.
    ReabrirTabela();
    CalcularTotaisVenda();
    PesoPendente(); // a scale item left without weight is asked for first
}

Currency TVendaPDV::DescartarPagamentos(db::Transaction& aTransacao, int aIDVenda)
{
    if (aIDVenda <= 0)
        return {};
    TUtilitarios::SQLExcluirCtaReceber(aTransacao, aIDVenda);
    TUtilitarios::SQLExcluirCtaCartao(aTransacao, aIDVenda);
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = COALESCE(VLR_PIX, 0), VALORDINHEIRO = 0, TROCO = 0, "
                               "VALORCARTAODEBITO = 0, VALORCARTAOCREDITO = 0, VALORPRAZO = 0, VALORCHEQUE = 0, "
                               "CARTAO_NUMERO_AUTORIZACAO = NULL WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aIDVenda);
    q.execute();
    // The payment forms' surcharge or discount leaves the sale with their rows.
    TModuloPDV::GravarTotaisVenda(aTransacao, aIDVenda);
    return pixRecebido(aTransacao, aIDVenda);
}

Currency TVendaPDV::PIXRecebido(int aIDVenda)
{
    if (aIDVenda <= 0)
        return {};
    return app::EmLeituraPropria(app::dmConexao().DBConexao(),
                                 [aIDVenda](db::Transaction& t) { return pixRecebido(t, aIDVenda); });
}

void TVendaPDV::DescartarVendasAbertas(db::Transaction& aTransacao)
{
    QList<int> codigos;
    {
        db::Query q(aTransacao.database(), aTransacao,
                    QStringLiteral("SELECT CODIGO FROM VENDAS WHERE STATUS = :STATUS AND ID_USUARIO = :ID_USUARIO "
                                   "AND NOME_TERMINAL = :NOME_TERMINAL AND ")
                        + TModuloPDV::CondicaoVendaDoCaixa + QStringLiteral(" ORDER BY CODIGO"));
        q.setString(QStringLiteral("STATUS"), Aberto);
        q.setInt(QStringLiteral("ID_USUARIO"), app::SessaoUsuario().UsuarioID());
        q.setString(QStringLiteral("NOME_TERMINAL"), terminal());
        for (q.open(); !q.eof(); q.next())
            codigos << q.field(0).asInt();
    }
    for (int codigo : codigos)
        descartarVenda(aTransacao, codigo);
}

QString TVendaPDV::MotivoSemDescarte(int aVenda) const
{
    if (QString motivo = motivoGuarda(aVenda); !motivo.isEmpty())
        return motivo;
    return motivoPIX(aVenda);
}

app::TGuardaVenda TVendaPDV::GuardaVenda() const
{
    const int codigo = CodigoAtual();
    return codigo > 0 ? app::TRegistroVenda::Guarda(app::dmConexao().DBConexao(), codigo) : app::TGuardaVenda::Livre;
}

int TVendaPDV::CodigoAtual() const
{
    if (FCodigoVenda > 0)
        return FCodigoVenda;
    const ui::DataSet& venda = FModulo.QryVenda();
    return venda.isOpen() && venda.currentRow() >= 0 ? venda.value(QStringLiteral("CODIGO")).toInt() : 0;
}

bool TVendaPDV::PodeCancelarVenda()
{
    // A sale held by its record is not given up: that document would be no sale's.
    if (const QString motivo = MotivoSemDescarte(CodigoAtual()); !motivo.isEmpty()) {
        TSistemaMensagens::Avisar(motivo, QStringLiteral("Cancelar Venda"));
        return false;
    }
    return true;
}

bool TVendaPDV::SepararVenda(const QString& aTitulo, const QString& aPergunta)
{
    const int codigo = CodigoAtual();
    QString chave;
    if (codigo <= 0
        || !app::TRegistroVenda::PodeEstarNaSefaz(app::dmConexao().DBConexao(), codigo, &chave))
        return false;
    if (!TSistemaMensagens::Confirmar(
            numeroNFCeTexto(codigo, chave)
                + QStringLiteral(" desta venda já foi enviada à SEFAZ e a situação dela não pôde ser confirmada agora.\r"
                                 "A venda não será cancelada: ela fica guardada, com os seus pagamentos, para ser "
                                 "concluída depois (na abertura do PDV ou na manutenção de NFC-e, aba \"OFF Line\", de "
                                 "qualquer terminal).\r")
                + aPergunta,
            aTitulo))
        return false;
    try {
        ui::DataSet& venda = FModulo.QryVenda();
        if (venda.isEditing())
            venda.cancel();
        app::TRegistroVenda::Separar(app::dmConexao().DBConexao(), codigo);
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao guardar a venda: ") + app::MensagemDoErro(erro),
                                QStringLiteral("Erro"));
        return false;
    }
    TSistemaMensagens::Logar(QStringLiteral("Venda %1 guardada para ser concluída depois: %2 pode estar na SEFAZ.")
                                 .arg(codigo)
                                 .arg(chave.isEmpty() ? QStringLiteral("a NFC-e") : QStringLiteral("a NFC-e de chave ") + chave),
                             app::TTipoMensagem::tmAtencao, true);
    EncerrarVenda(false);
    return true;
}

QList<int> TVendaPDV::VendasSeparadas()
{
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT CODIGO FROM VENDAS WHERE STATUS = :STATUS AND NOME_TERMINAL = :NOME_TERMINAL "
                                   "AND PDV_SEPARADA = 'SIM' ORDER BY CODIGO"));
        q.setString(QStringLiteral("STATUS"), Aberto);
        q.setString(QStringLiteral("NOME_TERMINAL"), terminal());
        QList<int> codigos;
        for (q.open(); !q.eof(); q.next())
            codigos << q.field(0).asInt();
        return codigos;
    });
}

bool TVendaPDV::CancelarVenda()
{
    if (!PodeCancelarVenda())
        return false;
    const int codigo = CodigoAtual();
    try {
        ui::DataSet& venda = FModulo.QryVenda();
        if (venda.isEditing())
            venda.cancel();
        emTransacao([codigo](db::Transaction& t) { descartarVenda(t, codigo); });
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar venda: ") + app::MensagemDoErro(erro),
                                QStringLiteral("Erro"));
        return false;
    }
    EncerrarVenda(false);
    return true;
}

void TVendaPDV::CalcularTotaisVenda()
{
    if (!FVendaIniciada || FCodigoVenda <= 0)
        return;
    try {
        ui::DataSet& venda = FModulo.QryVenda();
        if (venda.isEditing())
            venda.post();
        emTransacao([this](db::Transaction& t) { TModuloPDV::GravarTotaisVenda(t, FCodigoVenda); });
    } catch (...) {
        ReabrirTabela();
        throw;
    }
    ReabrirTabela();
}

bool TVendaPDV::ReabrirTabela()
{
    ui::DataSet& itens = FModulo.QryVendaItem();
    const int item = itens.isOpen() ? itens.value(QStringLiteral("ITEM")).toInt() : 0;
    if (FCodigoVenda <= 0) {
        FModulo.AbrirVenda();
        FModulo.AbrirVendaItem(-1);
        return true;
    }
    if (!PosicionarVenda(FCodigoVenda)) {
        itens.close();
        TSistemaMensagens::Erro(QStringLiteral("Venda não encontrada após reabrir tabela"), QStringLiteral("Erro"));
        return false;
    }
    if (item > 0)
        itens.locate(QStringLiteral("ITEM"), item);
    return true;
}

void TVendaPDV::EncerrarVenda(bool)
{
    FModulo.QryVenda().close();
    FModulo.QryVendaItem().close();
    app::SessaoEmpresa().CartaoPagamento().LimparCampos();
    FCliente.Limpar();
    FVendaIniciada = false;
    FPagamentoIniciado = false;
    FItemID = 0;
    FCodigoVenda = 0;
    FNumeroNFCe = 0;
}

QString TVendaPDV::InformarCliente(const QString& aDocumento)
{
    FCliente.GetCliente(aDocumento);
    QString status;
    if (!FCliente.Documento.isEmpty())
        status = QStringLiteral("[CPF foi informado pelo Cliente]");
    if (FCliente.IDCliente > 0)
        status = QStringLiteral("CLIENTE: ") + FCliente.Nome;
    try {
        emTransacao([this](db::Transaction& t) {
            TUtilitarios::SQLUpdateVendaIDCliente(t, FCodigoVenda, FCliente.IDCliente, FCliente.Documento);
        });
    } catch (...) {
        ReabrirTabela();
        throw;
    }
    ReabrirTabela();
    return status;
}

void TVendaPDV::DefinirVendedor(int aIDVendedor)
{
    ui::DataSet& venda = FModulo.QryVenda();
    if (!venda.isEditing())
        venda.edit();
    if (aIDVendedor > 0)
        venda.setValue(QStringLiteral("ID_VENDEDOR"), aIDVendedor);
    else
        venda.setValue(QStringLiteral("ID_VENDEDOR"), QVariant());
    venda.post();
}

TCaixasVenda TVendaPDV::Caixas() const
{
    TCaixasVenda caixas;
    const ui::DataSet& venda = FModulo.QryVenda();
    const ui::DataSet& itens = FModulo.QryVendaItem();
    if (!FVendaIniciada || !venda.isOpen() || venda.currentRow() < 0 || !itens.isOpen() || itens.currentRow() < 0)
        return caixas;
    if (numero(venda, "VALOR_PRODUTOS") > 0 && itens.value(QStringLiteral("STATUS")).toString() != QLatin1String("C")) {
        const double quantidade = numero(itens, "QUANTIDADE");
        caixas.Qtde = ehBalanca(itens.value(QStringLiteral("BALANCA"))) ? quantidadeBalanca(quantidade)
                                                                        : quantidadeInteira(quantidade);
        caixas.Preco = core::formatNumber(numero(itens, "VLR_UNIT"));
        caixas.TotalItem = core::formatNumber(numero(itens, "VLR_TOTAL"));
        caixas.Total = QStringLiteral("R$ ") + core::formatNumber(numero(venda, "TOTAL_NF"));
    }
    return caixas;
}

void TVendaPDV::AbrirGaveta()
{
    const app::TDadosTerminal& terminalAtual = app::SessaoEmpresa().TerminalAtual();
    if (terminalAtual.PDVTIPOFISCAL != QLatin1String("FISCAL") || terminalAtual.ABRIRGAVETA == QLatin1String("NAO"))
        return;
    devices::TFiscalPosPrinter impressora;
    impressora.SetModelo(TUtilitarios::StrToModeloPosPrinter(terminalAtual.MODELOESCPOS));
    impressora.SetPorta(terminalAtual.PORTAESCPOS);
    try {
        impressora.Ativar();
        impressora.AbrirGaveta(1);
    } catch (...) {
        impressora.Desativar();
        throw;
    }
    impressora.Desativar();
}

// ---- sales-order import ----

namespace {

QString tituloImportacao(int pedido)
{
    return QStringLiteral("Importação de Pedido [%1]").arg(pedido);
}

// Takes open order aCodigoPedido for new sale aVenda (its ID_PEDIDO), unless another live sale has
// it; the refusal's text, or nothing.
QString reservarPedido(int aCodigoPedido, int aVenda)
{
    // The order's row is locked while the new sale takes it: a second terminal importing the same
    // order waits, then (its work run again) finds it taken and is refused.
    return app::EmTransacaoPropriaRepetindo(app::dmConexao().DBConexao(), [&](db::Transaction& t) -> QString {
        if (QString recusa = TUtilitarios::RecusaImportacaoPedido(t, aCodigoPedido, aVenda); !recusa.isEmpty())
            return recusa;
        db::Query reserva(t.database(), t, QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = :PEDIDO WHERE CODIGO = :VENDA"));
        reserva.setInt(QStringLiteral("PEDIDO"), aCodigoPedido);
        reserva.setInt(QStringLiteral("VENDA"), aVenda);
        reserva.execute();
        return {};
    });
}

// An import that stopped on a line gives the order back: the sale keeps the lines it took, and the
// order can be imported again.
void liberarPedido(int aCodigoPedido, int aVenda)
{
    app::EmTransacaoPropriaRepetindo(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        db::Query liberar(t.database(), t,
                          QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = NULL WHERE CODIGO = :VENDA AND ID_PEDIDO = :PEDIDO"));
        liberar.setInt(QStringLiteral("PEDIDO"), aCodigoPedido);
        liberar.setInt(QStringLiteral("VENDA"), aVenda);
        liberar.execute();
    });
}

} // namespace

struct TVendaPDV::TLinhaPedido
{
    int Item = 0;
    QString Referencia;
    Currency Quantidade;
    Currency ValorUnitario;
    Currency Desconto; // percentage
};

bool TVendaPDV::ImportarPedido(const TProcurarPedido& aProcurar)
{
    AvisoCertificado();
    if (CheckCaixaFechado() || !CheckOperador())
        return false;
    const QString titulo = QStringLiteral("Importação de Pedido");
    if (FVendaIniciada) {
        TSistemaMensagens::Avisar(QStringLiteral("Venda já foi iniciada. Conclua ou cancele a venda atual antes de\r"
                                                 "importar um novo Pedido de Venda."),
                                  titulo);
        return false;
    }
    if (FPagamentoIniciado) {
        TSistemaMensagens::Avisar(QStringLiteral("Pagamento já foi iniciado. Conclua ou cancele a venda atual antes\r"
                                                 "de importar um novo Pedido de Venda."),
                                  titulo);
        return false;
    }
    const std::optional<TPedidoEscolhido> pedido = aProcurar ? aProcurar() : std::nullopt;
    if (!pedido || pedido->Codigo == 0)
        return false;
    const QString pergunta = QStringLiteral("PEDIDO.......: ") + QString::number(pedido->Codigo) + QStringLiteral("\r\n")
        + QStringLiteral("DATA.........: ") + pedido->DataPedido + QStringLiteral("\r\n")
        + QStringLiteral("DATA ENTREGA.: ") + pedido->DataEntrega + QStringLiteral("\r\n")
        + QStringLiteral("CLIENTE......: ") + pedido->ClienteNome + QStringLiteral("\r\n")
        + QStringLiteral("VALOR TOTAL..: ") + core::formatNumber(pedido->ValorTotal);
    if (!TSistemaMensagens::Perguntar(pergunta, QStringLiteral("Importar Pedido de Venda")))
        return false;
    if (!ImportarItensPedido(pedido->Codigo))
        return false;
    ImportarCabecalhoPedido(pedido->Codigo);
    MostrarItens();
    TSistemaMensagens::Informar(QStringLiteral("Pedido importado com sucesso. \r\nConclua o pagamento da venda."),
                                tituloImportacao(pedido->Codigo));
    return true;
}

bool TVendaPDV::ImportarItensPedido(int aCodigoPedido)
{
    const QString titulo = tituloImportacao(aCodigoPedido);
    const auto lerLinhas = [&] {
        QList<TLinhaPedido> lidas;
        ui::DataSet& q = FModulo.QryPedidoVendaItens();
        struct Fechar { ui::DataSet& q; ~Fechar() { q.close(); } } fechar{q};
        FModulo.AbrirPedidoVendaItens(aCodigoPedido);
        for (int linha = 0; linha < q.rowCount(); ++linha) {
            q.setCurrentRow(linha);
            lidas << TLinhaPedido{q.value(QStringLiteral("ITEM")).toInt(),
                                  q.value(QStringLiteral("PRODUTO_REFERENCIA")).toString().trimmed(),
                                  Currency::fromDouble(numero(q, "QUANTIDADE")),
                                  Currency::fromDouble(numero(q, "VALOR_UNITARIO")),
                                  Currency::fromDouble(numero(q, "VALOR_DESCONTO"))};
        }
        return lidas;
    };
    QList<TLinhaPedido> linhas = lerLinhas();
    if (linhas.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Não há itens no pedido de venda."), titulo);
        return false;
    }
    // A line of no quantity (or a negative one), or one whose product is no longer in the register,
    // bills nothing sound: refused before a sale starts, so nothing of the order is written.
    for (const TLinhaPedido& linha : linhas) {
        if (!(linha.Quantidade > Currency())) {
            TSistemaMensagens::Avisar(TUtilitarios::TextoLinhaPedidoSemQuantidade(aCodigoPedido, linha.Item), titulo);
            return false;
        }
        if (!ProdutoCadastrado(linha.Referencia)) {
            TSistemaMensagens::Avisar(TextoProdutoInexistente(linha.Referencia), titulo);
            return false;
        }
    }
    if (IniciarVenda(true) != TInicioVenda::ivNova)
        return false;
    // The order is imported whole or not at all: whatever stops it once the sale started gives that
    // sale up, its stock returned, and frees the order.
    const auto desfazer = [&] {
        liberarPedido(aCodigoPedido, FCodigoVenda);
        try {
            emTransacao([this](db::Transaction& t) { descartarVenda(t, FCodigoVenda); });
        } catch (const std::exception& erro) {
            TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar venda: ") + app::MensagemDoErro(erro),
                                    QStringLiteral("Erro"));
            MostrarItens();
            return;
        }
        EncerrarVenda(true);
    };
    if (const QString recusa = reservarPedido(aCodigoPedido, FCodigoVenda); !recusa.isEmpty()) {
        desfazer();
        TSistemaMensagens::Avisar(recusa, titulo);
        return false;
    }
    // Taken, the order no longer changes: its lines are read again, so the sale bills the order as
    // it stands now, not as it stood before it was taken.
    try {
        linhas = lerLinhas();
    } catch (...) {
        desfazer();
        throw;
    }
    if (linhas.isEmpty()) {
        desfazer();
        TSistemaMensagens::Avisar(QStringLiteral("Não há itens no pedido de venda."), titulo);
        return false;
    }

    bool importado = false;
    try {
        importado = ImportarLinhasPedido(linhas, titulo);
    } catch (...) {
        desfazer();
        throw;
    }
    if (!importado) {
        desfazer();
        return false;
    }
    // The sale is shown on its last item.
    MostrarItens();
    return true;
}

bool TVendaPDV::ProdutoCadastrado(const QString& aReferencia)
{
    ui::DataSet& cadastro = FModulo.QryFBProduto();
    FModulo.AbrirFBProduto(aReferencia);
    const bool existe = !cadastro.isEmpty();
    cadastro.close();
    return existe;
}

QString TVendaPDV::RecusaNaNFCe(const ui::DataSet& aProduto) const
{
    if (!FTipoVendaFiscal || FNaturezaFiscal != QLatin1String("NFCE"))
        return {};
    return app::RecusaSituacaoNFCe(app::SessaoEmpresa().DadosEmpresa().REGIME_TRIB,
                                   aProduto.value(QStringLiteral("ID_CST_ICMS")).toString(),
                                   aProduto.value(QStringLiteral("ID_CSOSN_ICMS")).toString(),
                                   aProduto.value(QStringLiteral("DESCRICAO")).toString());
}

QString TVendaPDV::TextoProdutoInexistente(const QString& aReferencia)
{
    return QStringLiteral("Produto \"%1\" informado não existe.\rNada do pedido foi importado.").arg(aReferencia);
}

bool TVendaPDV::ImportarLinhasPedido(const QList<TLinhaPedido>& aLinhas, const QString& aTitulo)
{
    FItemID = 0;
    for (const TLinhaPedido& linha : aLinhas) {
        ui::DataSet& cadastro = FModulo.QryFBProduto();
        FModulo.AbrirFBProduto(linha.Referencia);
        if (cadastro.isEmpty()) {
            cadastro.close();
            TSistemaMensagens::Avisar(TextoProdutoInexistente(linha.Referencia), aTitulo);
            return false;
        }
        if (const QString recusa = RecusaNaNFCe(cadastro); !recusa.isEmpty()) {
            cadastro.close();
            TSistemaMensagens::Avisar(recusa + QStringLiteral("\rNada do pedido foi importado."), aTitulo);
            return false;
        }
        const int produto = cadastro.value(QStringLiteral("CODIGO")).toInt();
        const Currency preco = linha.ValorUnitario > Currency() ? linha.ValorUnitario : moeda(cadastro, "PRC_VENDA");
        cadastro.close();

        // The line's stock exit and its item row commit together, as in item entry: a refused
        // exit or insert keeps nothing of the line. A failed tax calculation keeps the item.
        const int item = FItemID + 1;
        bool inserido = false;
        QString erroImpostos;
        emTransacao([&](db::Transaction& t) {
            if (!TUtilitarios::MovimentarEstoqueVenda(t, produto, linha.Quantidade.toDouble(), preco.toDouble(),
                                                      QString::number(FCodigoVenda), app::SessaoUsuario().UsuarioID(),
                                                      QStringLiteral("PDV"))) {
                t.rollback();
                return;
            }
            db::Query registro(t.database(), t, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
            registro.setInt(QStringLiteral("CODIGO"), produto);
            registro.open();
            inserido = TUtilitarios::SQLInserirItemVenda(t, app::SessaoEmpresa().DadosEmpresa().EMPRESA, FCodigoVenda,
                                                         item, linha.Quantidade, registro, false, preco, linha.Desconto);
            registro.close();
            if (!inserido) {
                t.rollback();
                return;
            }
            erroImpostos = ImpostosDoItem(FModulo, t, FCodigoVenda, item);
            TModuloPDV::GravarTotaisVenda(t, FCodigoVenda);
        });
        if (!inserido)
            return false;
        FItemID = item;
        if (!erroImpostos.isEmpty()) {
            TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular impostos do item %1: %2")
                                        .arg(linha.Referencia, erroImpostos));
            return false;
        }
    }
    return true;
}

void TVendaPDV::ImportarCabecalhoPedido(int aCodigoPedido)
{
    if (aCodigoPedido <= 0)
        return;
    ui::DataSet& venda = FModulo.QryVenda();
    ui::DataSet& pedido = FModulo.QryPedidoVenda();
    try {
        ReabrirTabela();
        FModulo.AbrirPedidoVenda(aCodigoPedido);
        const auto codigo = [&pedido](const char* campo) { return pedido.value(QLatin1String(campo)).toInt(); };
        if (!venda.isEditing())
            venda.edit();
        venda.setValue(QStringLiteral("ID_PEDIDO"), aCodigoPedido);
        if (codigo("CODIGO_CLIENTE") > 0) {
            venda.setValue(QStringLiteral("ID_CLIENTE"), codigo("CODIGO_CLIENTE"));
            venda.setValue(QStringLiteral("CLIENTE_CPFCNPJ"), pedido.value(QStringLiteral("CLIENTE_CNPJ")));
        }
        if (codigo("CODIGO_VENDEDOR") > 0)
            venda.setValue(QStringLiteral("ID_VENDEDOR"), codigo("CODIGO_VENDEDOR"));
        if (codigo("CODIGO_FORMA_PAGTO") > 0)
            venda.setValue(QStringLiteral("ID_FORMAPAGTO"), codigo("CODIGO_FORMA_PAGTO"));
        venda.post();
    } catch (...) {
        if (venda.isEditing())
            venda.cancel();
        pedido.close();
        ReabrirTabela();
        throw;
    }
    pedido.close();
    ReabrirTabela();
}

// ---- item entry ----

void TVendaPDV::Status(const QString& aTexto) const
{
    if (FInteracao.Status)
        FInteracao.Status(aTexto);
}

bool TVendaPDV::TemItens() const
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    return FVendaIniciada && itens.isOpen() && !itens.isEmpty();
}

bool TVendaPDV::PesoPendente()
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    if (!itens.isOpen() || itens.currentRow() < 0 || !ehBalanca(itens.value(QStringLiteral("BALANCA")))
        || numero(itens, "QUANTIDADE") > 0)
        return false;
    Status(AguardandoBalanca);
    Status(ColoqueNaBalanca);
    TSistemaMensagens::Avisar(QStringLiteral("Produto [") + itens.value(QStringLiteral("DESCRICAO")).toString()
                                  + QStringLiteral("] ainda não foi pesado na balança"),
                              QStringLiteral("Balança"));
    return true;
}

bool TVendaPDV::AdicionarItem(const QString& aReferencia, const QString& aQtde, const QString& aValorVenda,
                              std::optional<Currency> aTotalCobrado)
{
    if (!FVendaIniciada) {
        TSistemaMensagens::Avisar(QStringLiteral("Inicie uma nova venda, pressionando F3"), QStringLiteral("ATENÇÃO"));
        return false;
    }
    const QString referencia = aReferencia.trimmed();
    if (referencia.isEmpty() || PesoPendente() || DocumentoBloqueiaVenda())
        return false;
    double quantidade = numeroDigitado(aQtde);
    if (quantidade <= 0)
        quantidade = 1;

    // The product's row, read once: the scale flag, the checks and the price come from it.
    db::Transaction& padrao = app::dmConexao().FDTransacao();
    FModulo.AbrirFBProduto(referencia);
    struct Fechar { ui::DataSet& q; ~Fechar() { q.close(); } } fechar{FModulo.QryFBProduto()};
    const ui::DataSet& produto = FModulo.QryFBProduto();
    if (produto.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Produto \"%1\" informado não existe.").arg(referencia));
        return false;
    }
    if (ehBalanca(produto.value(QStringLiteral("BALANCA"))) && !FLeituraPeso) {
        Status(AguardandoBalanca);
        Status(ColoqueNaBalanca);
        quantidade = FInteracao.PedirPeso ? FInteracao.PedirPeso() : 0;
        Status(QString());
        if (quantidade <= 0)
            return false; // no weight: no item
    }
    const int codigo = produto.value(QStringLiteral("CODIGO")).toInt();
    if (TUtilitarios::ChecarNCMProduto(padrao, referencia)) {
        TSistemaMensagens::Avisar(QStringLiteral("Produto: \"%1\"\rCorrija no cadastro do produto.")
                                      .arg(produto.value(QStringLiteral("DESCRICAO")).toString()),
                                  QStringLiteral("Código NCM do produto Inválido!"));
        return false;
    }
    // A situation the NFC-e cannot carry is refused here, in words, not after payment.
    if (const QString recusa = RecusaNaNFCe(produto); !recusa.isEmpty()) {
        TSistemaMensagens::Avisar(recusa, QStringLiteral("Produto não aceito na NFC-e"));
        return false;
    }
    if (app::SessaoEmpresa().DadosEmpresa().CONF_ESTOQUENEGATIVO == QLatin1String("NAO")) {
        masterdata::TEstoqueController estoque(app::dmConexao().DBConexao(), false, true);
        const double disponivel = estoque.ConsultarEstoqueDisponivel(codigo);
        if (disponivel < quantidade) {
            TSistemaMensagens::Avisar(QStringLiteral("Estoque insuficiente para o produto \"%1\".\rDisponível: %2, "
                                                     "Solicitado: %3")
                                          .arg(referencia, tresDecimais(disponivel), tresDecimais(quantidade)),
                                      QStringLiteral("ESTOQUE INSUFICIENTE"));
            return false;
        }
    }
    core::Currency preco;
    if (!core::Currency::tryParse(aValorVenda.trimmed(), preco) || preco <= 0)
        preco = moeda(produto, "PRC_VENDA");
    // A price of nothing or a quantity out of the ordinary is a slip more often than a sale: asked.
    const QString descricao = produto.value(QStringLiteral("DESCRICAO")).toString().trimmed();
    if (preco <= 0
        && !TSistemaMensagens::Confirmar(QStringLiteral("O produto \"%1\" está com preço de venda R$ 0,00.\r"
                                                        "Deseja vender o item sem valor?")
                                             .arg(descricao),
                                         QStringLiteral("Preço zerado")))
        return false;
    if (quantidade > QuantidadeUsual
        && !TSistemaMensagens::Confirmar(QStringLiteral("Quantidade %1 do produto \"%2\": total de R$ %3.\r"
                                                        "Confirma a quantidade?")
                                             .arg(tresDecimais(quantidade), descricao,
                                                  (preco * Currency::fromDouble(quantidade)).rounded(2).formatBR(2)),
                                         QStringLiteral("Quantidade incomum")))
        return false;

    // The stock exit, the item row, its taxes and the sale's totals commit together: a refused
    // insert takes the exit back. A failed tax calculation keeps the item (shown after the commit).
    const int item = FItemID + 1;
    bool inserido = false;
    QString erroImpostos;
    emTransacaoItens(FModulo, [&](db::Transaction& t) {
        if (!TUtilitarios::MovimentarEstoqueVenda(t, codigo, quantidade, preco.toDouble(), QString::number(FCodigoVenda),
                                                  app::SessaoUsuario().UsuarioID(), QStringLiteral("PDV"))) {
            t.rollback();
            TSistemaMensagens::Erro(QStringLiteral("Erro ao atualizar estoque. Tente novamente."), QStringLiteral("PDV"));
            return;
        }
        core::PontoDeControle("venda.item.estoque");
        db::Query linha(t.database(), t, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
        linha.setInt(QStringLiteral("CODIGO"), codigo);
        linha.open();
        inserido = TUtilitarios::SQLInserirItemVenda(t, app::SessaoEmpresa().DadosEmpresa().EMPRESA, FCodigoVenda, item,
                                                     core::Currency::fromDouble(quantidade), linha, false, preco,
                                                     core::Currency(), aTotalCobrado);
        linha.close();
        if (!inserido) {
            t.rollback();
            return;
        }
        core::PontoDeControle("venda.item.inserido");
        erroImpostos = ImpostosDoItem(FModulo, t, FCodigoVenda, item);
        FModulo.GravarTotaisVendaItens(t, FCodigoVenda);
    });
    if (!inserido)
        return false;
    core::PontoDeControle("venda.item.gravado");
    FItemID = item;
    if (!erroImpostos.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular impostos: ") + erroImpostos);
    MostrarItens();
    return true;
}

bool TVendaPDV::QuantidadeInvalida(const QString& aTexto)
{
    const QString texto = aTexto.trimmed();
    if (texto.size() < 7 && numeroDigitado(texto) > 0)
        return false;
    TSistemaMensagens::Avisar(QStringLiteral("Quantidade inválida."), QStringLiteral("ATENÇÃO"));
    return true;
}

bool TVendaPDV::AdicionarCodigo(const QString& aCodigo)
{
    const QString codigo = aCodigo.trimmed();
    if (codigo.isEmpty())
        return false;
    const std::optional<TEtiquetaBalanca> etiqueta =
        LerEtiquetaBalanca(app::TInfFile::GetConfigBalanca().BalancaMascara, codigo);
    if (!etiqueta) {
        TSistemaMensagens::Avisar(QStringLiteral("Produto \"%1\" informado não existe.").arg(codigo));
        return false;
    }
    struct TProdutoEtiqueta
    {
        QString Referencia;
        Currency Preco;
    };
    const std::optional<TProdutoEtiqueta> produto = app::EmLeituraPropria(
        app::dmConexao().DBConexao(), [&](db::Transaction& t) -> std::optional<TProdutoEtiqueta> {
            db::Query q(t.database(), t,
                        QStringLiteral("SELECT REFERENCIA, PRC_VENDA FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO "
                                       "AND EMPRESA = :EMPRESA"));
            q.setInt(QStringLiteral("CODIGO"), etiqueta->Produto);
            q.setInt(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
            q.open();
            if (q.eof() || q.field(0).asString().trimmed().isEmpty())
                return std::nullopt;
            return TProdutoEtiqueta{q.field(0).asString().trimmed(), q.field(1).asCurrency().rounded(2)};
        });
    if (!produto) {
        TSistemaMensagens::Avisar(QStringLiteral("Etiqueta de balança \"%1\": o produto de código %2 não existe.")
                                      .arg(codigo)
                                      .arg(etiqueta->Produto));
        return false;
    }
    const TQuantidadeEtiqueta vendido = QuantidadeEtiqueta(*etiqueta, produto->Preco);
    if (vendido.Quantidade <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Etiqueta de balança \"%1\": o produto não tem preço de venda.")
                                      .arg(codigo));
        return false;
    }
    // the label carries the weight: no weight dialog
    FLeituraPeso = true;
    struct Fim { bool& f; ~Fim() { f = false; } } fim{FLeituraPeso};
    return AdicionarItem(produto->Referencia, vendido.Quantidade.formatBR(4).remove(QLatin1Char('.')), QString(),
                         vendido.Total);
}

void TVendaPDV::AposMudarItens()
{
    if (FVendaIniciada && FCodigoVenda > 0) {
        try {
            emTransacao([this](db::Transaction& t) { TModuloPDV::GravarTotaisVenda(t, FCodigoVenda); });
        } catch (...) {
            MostrarItens();
            throw;
        }
    }
    MostrarItens();
}

void TVendaPDV::MostrarItens()
{
    ReabrirTabela();
    ui::DataSet& itens = FModulo.QryVendaItem();
    FItemID = 0;
    for (int linha = 0; linha < itens.rowCount(); ++linha)
        FItemID = qMax(FItemID, itens.value(linha, itens.fieldIndex(QStringLiteral("ITEM"))).toInt());
    if (itens.isOpen() && itens.rowCount() > 0)
        itens.setCurrentRow(itens.rowCount() - 1);
}

bool TVendaPDV::DocumentoBloqueiaVenda()
{
    if (!FVendaIniciada || FCodigoVenda <= 0)
        return false;
    const QString motivo = motivoGuarda(FCodigoVenda);
    if (motivo.isEmpty())
        return false;
    TSistemaMensagens::Avisar(motivo + QStringLiteral("\rOs itens e o cliente da venda não podem mais ser alterados."),
                              QStringLiteral("Venda enviada à SEFAZ"));
    return true;
}

bool TVendaPDV::PagamentoBloqueiaItens()
{
    if (!FPagamentoIniciado)
        return false;
    TSistemaMensagens::Avisar(MsgPagamentoIniciado, QStringLiteral("Pagamento já foi iniciado"));
    return true;
}

bool TVendaPDV::PagamentoBloqueiaDesconto()
{
    if (!FPagamentoIniciado)
        return false;
    TSistemaMensagens::Avisar(QStringLiteral("Pagamento já foi iniciado. Desconto não é mais pertido."));
    return true;
}

void TVendaPDV::RemoverItemVenda(db::Transaction& aTransacao, int aIDVenda, int aItem, const QString& aCodigoBarra,
                                 const QString& aDescricao)
{
    TUtilitarios::SQLCancelarItemVenda(aTransacao, aIDVenda, aItem, aCodigoBarra, aDescricao);
    TUtilitarios::SQLUpdateNumItem(aTransacao, aIDVenda);
}

bool TVendaPDV::CancelarItemCorrente()
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    const int item = itens.value(QStringLiteral("ITEM")).toInt();
    const int produto = itens.value(QStringLiteral("ID_PRODUTO")).toInt();
    const double quantidade = numero(itens, "QUANTIDADE");
    const double unitario = numero(itens, "VLR_UNIT");
    const QString codigoBarra = itens.value(QStringLiteral("CODIGOBARRA")).toString();
    const QString descricao = itens.value(QStringLiteral("DESCRICAO")).toString();
    bool cancelado = false;
    try {
        emTransacao([&](db::Transaction& t) {
            // An item never weighed took nothing out.
            if (quantidade > 0
                && !TUtilitarios::EstornarEstoque(t, produto, quantidade, unitario, QString::number(FCodigoVenda), item,
                                                  app::SessaoUsuario().UsuarioID())) {
                TSistemaMensagens::Erro(QStringLiteral("Erro ao estornar estoque do item cancelado."),
                                        QStringLiteral("Cancelamento de Item"));
                t.rollback();
                return;
            }
            RemoverItemVenda(t, FCodigoVenda, item, codigoBarra, descricao);
            cancelado = true;
        });
    } catch (...) {
        AposMudarItens();
        Status(QString());
        PesoPendente();
        throw;
    }
    AposMudarItens();
    Status(QString());
    PesoPendente();
    return cancelado;
}

bool TVendaPDV::CancelarItem(int aItem)
{
    if (!TemItens() || DocumentoBloqueiaVenda() || PagamentoBloqueiaItens() || aItem <= 0)
        return false;
    if (!FModulo.QryVendaItem().locate(QStringLiteral("ITEM"), aItem))
        return false;
    return CancelarItemCorrente();
}

bool TVendaPDV::RemoverItemPorCodigoBarra(const QString& aCodigoBarra)
{
    if (!TemItens() || DocumentoBloqueiaVenda() || PagamentoBloqueiaItens())
        return false;
    ui::DataSet& itens = FModulo.QryVendaItem();
    const int coluna = itens.fieldIndex(QStringLiteral("CODIGOBARRA"));
    const QString codigo = aCodigoBarra.trimmed();
    for (int linha = 0; !codigo.isEmpty() && linha < itens.rowCount(); ++linha) {
        if (itens.value(linha, coluna).toString().trimmed() == codigo) {
            itens.setCurrentRow(linha);
            return CancelarItemCorrente();
        }
    }
    TSistemaMensagens::Avisar(QStringLiteral(" Produto não encontrado "));
    return false;
}

TVendaPDV::TBaseDesconto TVendaPDV::BaseDescontoItem() const
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    if (!itens.isOpen() || itens.currentRow() < 0)
        return {};
    const int item = itens.value(QStringLiteral("ITEM")).toInt();
    const QString referencia = itens.value(QStringLiteral("REFERENCIA")).toString();
    const TUtilitarios::TBaseDescontoItem base = app::EmLeituraPropria(
        app::dmConexao().DBConexao(),
        [&](db::Transaction& t) { return TUtilitarios::BaseDescontoItem(t, FCodigoVenda, item, referencia); });
    return {base.Bruto, base.Bruto - base.Promocao};
}

bool TVendaPDV::DescontoItem(core::Currency aPercentual, std::optional<core::Currency> aValor)
{
    if (!TemItens() || DocumentoBloqueiaVenda() || PagamentoBloqueiaDesconto())
        return false;
    const ui::DataSet& itens = FModulo.QryVendaItem();
    const int item = itens.value(QStringLiteral("ITEM")).toInt();
    const QString referencia = itens.value(QStringLiteral("REFERENCIA")).toString();
    bool aplicado = false;
    QString erroImpostos;
    emTransacao([&](db::Transaction& t) {
        aplicado = TUtilitarios::SQLUpdateDescontoItem(t, FCodigoVenda, item, referencia, aPercentual.rounded(2),
                                                      aValor ? std::optional(aValor->rounded(2)) : std::nullopt);
        if (!aplicado) {
            t.rollback();
            return;
        }
        erroImpostos = ImpostosDoItem(FModulo, t, FCodigoVenda, item);
        TModuloPDV::GravarTotaisVenda(t, FCodigoVenda);
    });
    if (!erroImpostos.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular impostos: ") + erroImpostos);
    ReabrirTabela();
    FModulo.QryVendaItem().locate(QStringLiteral("ITEM"), item);
    return aplicado;
}

void TVendaPDV::ConfigurarBalanca()
{
    app::TParametrosBalanca& p = app::SessaoEmpresa().ParametrosBalanca();
    p = app::TInfFile::GetConfigBalanca();
    const auto modelo = devices::TBalanca::ModeloPorNome(p.BalancaModelo);
    if (!modelo)
        throw TErroBalanca(QStringLiteral("Modelo de balança não reconhecido: \"%1\".").arg(p.BalancaModelo));
    FBalanca->Desativar();
    FBalanca->SetModelo(*modelo);
    FBalanca->SetPorta(p.BalancaPorta);
    FBalanca->SetVelocidade(p.BalancaVelocidade);
    FBalanca->SetTimeOut(p.BalancaTimeOut);
    if (*modelo == devices::TModeloBalanca::balNenhum)
        return;
    if (p.BalancaPorta.isEmpty())
        throw TErroBalanca(QStringLiteral("Porta de conexão a balança não foi configurada!"));
    if (p.BalancaVelocidade <= 0)
        throw TErroBalanca(QStringLiteral("Velocidade de conexão a balança não foi configurada!"));
}

bool TVendaPDV::SubstituirItemPesado(double aPeso)
{
    const QString referencia = FModulo.QryVendaItem().value(QStringLiteral("REFERENCIA")).toString();
    if (!CancelarItemCorrente())
        return false;
    const bool adicionado = AdicionarItem(referencia, QString::number(aPeso, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
    Status(QString());
    return adicionado;
}

bool TVendaPDV::Repesar()
{
    if (!TemItens() || DocumentoBloqueiaVenda())
        return false;
    if (!ehBalanca(FModulo.QryVendaItem().value(QStringLiteral("BALANCA")))) {
        TSistemaMensagens::Avisar(QStringLiteral("Peso não se aplica a esse produto."), QStringLiteral("Balança"));
        return false;
    }
    ConfigurarBalanca();
    devices::TBalanca& balanca = *FBalanca;
    if (balanca.Modelo() == devices::TModeloBalanca::balNenhum) {
        FLeituraPeso = true;
        struct Fim { bool& f; ~Fim() { f = false; } } fim{FLeituraPeso};
        const double peso = FInteracao.PedirPeso ? FInteracao.PedirPeso() : 0;
        return peso > 0 && SubstituirItemPesado(peso);
    }
    struct Encerrar
    {
        devices::TBalanca& b;
        bool& leitura;
        ~Encerrar()
        {
            leitura = false;
            b.Desativar();
            b.SetMonitorarBalanca(false);
        }
    } encerrar{balanca, FLeituraPeso};
    balanca.SetMonitorarBalanca(true);
    balanca.Ativar();
    FLeituraPeso = true;
    Status(AguardandoBalanca);
    const double peso = balanca.LePeso(10000);
    if (peso > 0)
        return SubstituirItemPesado(peso);
    Status(QString());
    QString mensagem;
    switch (int(peso)) {
    case 0: mensagem = QStringLiteral("TimeOut (coloque o produto sobre a Balança)\r\nTente nova leitura do peso."); break;
    case -1: mensagem = QStringLiteral("Peso Instável.\r\nTente nova leitura do peso."); break;
    case -2: mensagem = QStringLiteral("Peso Negativo."); break;
    case -9: mensagem = QStringLiteral("Peso não foi recebido."); break;
    case -10: mensagem = QStringLiteral("Sobrecarga de Peso."); break;
    default: break;
    }
    if (!mensagem.isEmpty())
        TSistemaMensagens::Avisar(mensagem, QStringLiteral("Balança"));
    return false;
}

} // namespace tolv::pos
