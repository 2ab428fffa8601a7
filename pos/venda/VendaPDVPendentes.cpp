// The checkout's sales left open: the pending sale restored with its payments, a sale given up
// (its stock returned, its titles, card rows and row deleted) unless its record holds it or it keeps a
// confirmed PIX, and a sale whose NFC-e may be at SEFAZ set aside to be concluded later.
#include "pos/venda/VendaPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/documentos/RegistroVenda.h"
#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/venda/VendaPDVComum.h"

namespace tolv::pos {

using namespace vendapdv;

namespace {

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

// The codes of the logged-in user's open sales on this terminal, oldest first, read in t.
QList<int> codigosPendentes(db::Transaction& t)
{
    QList<int> codigos;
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

} // namespace

namespace vendapdv {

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

} // namespace vendapdv

QList<int> TVendaPDV::VendasPendentes()
{
    return codigosPendentes(app::dmConexao().FDTransacao());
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
    for (int codigo : codigosPendentes(aTransacao))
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
        // Asked after the question: a user stopped while it was open cancels nothing.
        emTransacao([codigo](db::Transaction& t) {
            ExigirDireitoPDV(t, DireitoCancelarVenda);
            descartarVenda(t, codigo);
        });
    } catch (const app::EUsuarioRecusado& recusa) {
        TSistemaMensagens::LogarExcecao(recusa, QStringLiteral("Cancelar Venda"));
        TSistemaMensagens::Erro(recusa.message(), QStringLiteral("PDV"));
        return false;
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar venda: ") + app::MensagemDoErro(erro),
                                QStringLiteral("Erro"));
        return false;
    }
    EncerrarVenda(false);
    return true;
}

} // namespace tolv::pos
