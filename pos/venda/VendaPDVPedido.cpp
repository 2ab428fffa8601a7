// The checkout's import of a sales order (F12): its lines as the items of a new sale, whole or not
// at all, then its customer, seller and payment form.
#include "pos/venda/VendaPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"
#include "platform/core/Formats.h"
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
    // Asked after the question, before the sale starts: a user stopped while it was open imports
    // nothing (each line asks again as it is written).
    emTransacao([](db::Transaction& t) { ExigirDireitoPDV(t, DireitoImportarPedido); });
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
        if (const QString inativo = TUtilitarios::RecusaProdutoInativo(cadastro.value(QStringLiteral("ATIVO")).toString(),
                                                                       cadastro.value(QStringLiteral("DESCRICAO")).toString(),
                                                                       linha.Referencia);
            !inativo.isEmpty()) {
            cadastro.close();
            TSistemaMensagens::Avisar(inativo + QStringLiteral("\rNada do pedido foi importado."), aTitulo);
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
            ExigirDireitoPDV(t, DireitoImportarPedido);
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

} // namespace tolv::pos
