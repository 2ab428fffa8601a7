// The checkout's item entry: an item added with its stock exit, taxes and the sale's totals in one
// transaction, an item cancelled with its stock returned, and what stops either (a pending weight,
// a document sent, payments entered).
#include "pos/venda/VendaPDV.h"

#include "app/impostos/ItemVendaFiscal.h"
#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/EstoqueController.h"
#include "platform/core/Currency.h"
#include "platform/core/PontoDeControle.h"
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

// A typed number with "," as the decimal separator; 0 when it is not a number.
double numeroDigitado(const QString& texto)
{
    // The comma becomes a point before the conversion: "2,5" gives 2.5, while "1.234,5" turns into
    // "1.234.5", fails to convert and gives 0.
    bool ok = false;
    const double valor = texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? valor : 0;
}

// Fixed three decimals with a comma, for messages only: 1.5 is shown as "1,500".
QString tresDecimais(double valor)
{
    return QString::number(valor, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

const QString MsgPagamentoIniciado = QStringLiteral(
    "Exclua todos pagamentos realizados antes de cancelar item.\r\n\r\n"
    "Dica: pressione F5 para abrir tela de pagamentos.");

} // namespace

namespace vendapdv {

// Turns a standard exception into text so that it does not reach executarEm, which would roll the
// whole item back. Anything not derived from std::exception still passes through and undoes the
// caller's transaction.
QString ImpostosDoItem(TModuloPDV& AModulo, db::Transaction& t, int ACodigoVenda, int AItem)
{
    try {
        AModulo.CalcularImpostoItem(t, ACodigoVenda, AItem);
    } catch (const std::exception& erro) {
        return app::MensagemDoErro(erro);
    }
    return {};
}

} // namespace vendapdv

// The status callback is optional; without one the text is dropped.
void TVendaPDV::Status(const QString& aTexto) const
{
    if (FInteracao.Status)
        FInteracao.Status(aTexto);
}

// The guard the discount and both removal methods ask first: after it, the item data set is known
// to be open with at least one row.
bool TVendaPDV::TemItens() const
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    return FVendaIniciada && itens.isOpen() && !itens.isEmpty();
}

// Every check and every question to the cashier comes before the item's transaction starts, so no
// stock or sale row waits on an open dialog. Each refusal returns false with nothing written; true
// means the item is committed and shown.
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
    // Blank, unreadable, zero and negative entries all count as one unit, since numeroDigitado
    // gives 0 for text it cannot read.
    if (quantidade <= 0)
        quantidade = 1;

    // The product's row, read once: the scale flag, the checks and the price come from it.
    db::Transaction& padrao = app::dmConexao().FDTransacao();
    FModulo.AbrirFBProduto(referencia);
    // Closes the product's data set on whichever return or exception leaves the method. It must
    // stay open until then, because the price and description are read from it further down.
    struct Fechar { ui::DataSet& q; ~Fechar() { q.close(); } } fechar{FModulo.QryFBProduto()};
    const ui::DataSet& produto = FModulo.QryFBProduto();
    if (produto.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Produto \"%1\" informado não existe.").arg(referencia));
        return false;
    }
    if (const QString inativo = TUtilitarios::RecusaProdutoInativo(produto.value(QStringLiteral("ATIVO")).toString(),
                                                                   produto.value(QStringLiteral("DESCRICAO")).toString(),
                                                                   referencia);
        !inativo.isEmpty()) {
        TSistemaMensagens::Avisar(inativo, QStringLiteral("Produto inativo"));
        return false;
    }
    // For a scale product the weight replaces the typed quantity, unless FLeituraPeso is already
    // set, in which case the quantity received is kept.
    if (ehBalanca(produto.value(QStringLiteral("BALANCA"))) && !FLeituraPeso) {
        Status(AguardandoBalanca);
        Status(ColoqueNaBalanca);
        // Without a weight callback the answer is 0, which ends in no item. The status text is
        // cleared before that test so it does not linger after a refusal.
        quantidade = FInteracao.PedirPeso ? FInteracao.PedirPeso() : 0;
        Status(QString());
        if (quantidade <= 0)
            return false; // no weight: no item
    }
    const int codigo = produto.value(QStringLiteral("CODIGO")).toInt();
    // A true answer here means refusal, not approval.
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
    // Stock is compared only when the company's setting is exactly "NAO". Equal amounts pass: with
    // 2 available, 2 is accepted and 2.5 is refused.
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
    // A typed price wins only if it parses and is above zero; otherwise the product's PRC_VENDA is
    // used, rounded to two decimals. The question about a zero price is therefore reached only
    // when the register has no positive price either.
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
    // The total is shown so a slip stands out: 1000 units at 2.50 ask about R$ 2500 before
    // anything is written.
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
    // Set inside the work and read after it, because emTransacaoItens returns normally even when
    // the work has rolled itself back.
    bool inserido = false;
    QString erroImpostos;
    emTransacaoItens(FModulo, [&](db::Transaction& t) {
        // Asked inside the transaction and before the first write; if it throws, executarEm rolls
        // back and the exception reaches the caller.
        ExigirDireitoPDV(t, DireitoIncluirItem);
        if (!TUtilitarios::MovimentarEstoqueVenda(t, codigo, quantidade, preco.toDouble(), QString::number(FCodigoVenda),
                                                  app::SessaoUsuario().UsuarioID(), QStringLiteral("PDV"))) {
            // Rolled back before the message appears, so the transaction is not held while the
            // cashier reads it.
            t.rollback();
            TSistemaMensagens::Erro(QStringLiteral("Erro ao atualizar estoque. Tente novamente."), QStringLiteral("PDV"));
            return;
        }
        core::PontoDeControle("venda.item.estoque");
        // The insert takes the product's row as a query, so it is read again here by CODIGO, in
        // the same transaction as the stock exit.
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
        // Totals are written after the taxes, and also when the tax calculation failed, so the
        // sale's totals take in the new item either way.
        erroImpostos = ImpostosDoItem(FModulo, t, FCodigoVenda, item);
        TModuloPDV::GravarTotaisVenda(t, FCodigoVenda);
    });
    if (!inserido)
        return false;
    core::PontoDeControle("venda.item.gravado");
    // The number moves on only after the commit, so a refused item leaves its number for the next
    // attempt.
    FItemID = item;
    if (!erroImpostos.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular impostos: ") + erroImpostos);
    MostrarItens();
    return true;
}

// True means invalid, with the warning already shown. The trimmed text must have at most six
// characters and read as more than zero: "12,345" passes, while "123,456" (seven characters) and
// "0" do not.
bool TVendaPDV::QuantidadeInvalida(const QString& aTexto)
{
    const QString texto = aTexto.trimmed();
    if (texto.size() < 7 && numeroDigitado(texto) > 0)
        return false;
    TSistemaMensagens::Avisar(QStringLiteral("Quantidade inválida."), QStringLiteral("ATENÇÃO"));
    return true;
}

// An empty text means accepted. The product's tax situation is examined only for a fiscal sale
// whose nature is NFCE; other sales are never refused here. Both item entry and the order import
// ask it, with the product's data set still open.
QString TVendaPDV::RecusaNaNFCe(const ui::DataSet& aProduto) const
{
    if (!FTipoVendaFiscal || FNaturezaFiscal != QLatin1String("NFCE"))
        return {};
    return app::RecusaSituacaoNFCe(app::SessaoEmpresa().DadosEmpresa().REGIME_TRIB,
                                   aProduto.value(QStringLiteral("ID_CST_ICMS")).toString(),
                                   aProduto.value(QStringLiteral("ID_CSOSN_ICMS")).toString(),
                                   aProduto.value(QStringLiteral("DESCRICAO")).toString());
}

// Reloads the items, works out the last item number again and leaves the cursor on the last row.
// Run after each change to the items, since AdicionarItem numbers the next one from FItemID.
void TVendaPDV::MostrarItens()
{
    ReabrirTabela();
    ui::DataSet& itens = FModulo.QryVendaItem();
    // The highest ITEM is taken, not the row count: with items 1 and 3 left the next is 4, whereas
    // counting rows would give 3 a second time. With no rows it stays 0 and numbering starts at 1.
    FItemID = 0;
    for (int linha = 0; linha < itens.rowCount(); ++linha)
        FItemID = qMax(FItemID, itens.value(linha, itens.fieldIndex(QStringLiteral("ITEM"))).toInt());
    if (itens.isOpen() && itens.rowCount() > 0)
        itens.setCurrentRow(itens.rowCount() - 1);
}

// True means the sale is held and the cashier has been told why, so callers only return. Without a
// started sale there is nothing to hold and the answer is false.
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

// Asked by both removal methods; true means the warning has been shown and the payments must be
// deleted first.
bool TVendaPDV::PagamentoBloqueiaItens()
{
    if (!FPagamentoIniciado)
        return false;
    TSistemaMensagens::Avisar(MsgPagamentoIniciado, QStringLiteral("Pagamento já foi iniciado"));
    return true;
}

// Works in the caller's transaction and touches only the sale's items: giving the stock back
// before it and writing the totals after it are the caller's part. The item numbers are updated
// once the row is cancelled.
void TVendaPDV::RemoverItemVenda(db::Transaction& aTransacao, int aIDVenda, int aItem, const QString& aCodigoBarra,
                                 const QString& aDescricao)
{
    TUtilitarios::SQLCancelarItemVenda(aTransacao, aIDVenda, aItem, aCodigoBarra, aDescricao);
    TUtilitarios::SQLUpdateNumItem(aTransacao, aIDVenda);
}

// Cancels the row the data set's cursor is on, so the caller must have checked that there are
// items and placed the cursor first. Returns false when the stock could not be given back, in
// which case the item stays.
bool TVendaPDV::CancelarItemCorrente(const TDireitoPDV& aDireito)
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    // All the row's values are copied now, as the work needs them and MostrarItens later reloads
    // the data set and moves its cursor.
    const int item = itens.value(QStringLiteral("ITEM")).toInt();
    const int produto = itens.value(QStringLiteral("ID_PRODUTO")).toInt();
    const double quantidade = numero(itens, "QUANTIDADE");
    const double unitario = numero(itens, "VLR_UNIT");
    const QString codigoBarra = itens.value(QStringLiteral("CODIGOBARRA")).toString();
    const QString descricao = itens.value(QStringLiteral("DESCRICAO")).toString();
    bool cancelado = false;
    try {
        // The stock given back, the item gone and the sale's totals commit together, in the
        // items' transaction whose statements stay prepared from one item to the next.
        emTransacaoItens(FModulo, [&](db::Transaction& t) {
            ExigirDireitoPDV(t, aDireito);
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
            TModuloPDV::GravarTotaisVenda(t, FCodigoVenda);
            // Set last, so it is true only when every step before it went through.
            cancelado = true;
        });
    } catch (...) {
        // The screen is brought up to date on failure too, with the same steps as on success,
        // before the error goes on to the caller.
        MostrarItens();
        Status(QString());
        PesoPendente();
        throw;
    }
    MostrarItens();
    Status(QString());
    PesoPendente();
    return cancelado;
}

// Takes the item's number, not its row position; locate moves the cursor to it, which is what
// CancelarItemCorrente works on.
bool TVendaPDV::CancelarItem(int aItem)
{
    if (!TemItens() || DocumentoBloqueiaVenda() || PagamentoBloqueiaItens() || aItem <= 0)
        return false;
    if (!FModulo.QryVendaItem().locate(QStringLiteral("ITEM"), aItem))
        return false;
    return CancelarItemCorrente(DireitoExcluirItem);
}

// Cancels a single row per call: if two rows carry the same barcode, the first in row order goes
// and the other stays.
bool TVendaPDV::RemoverItemPorCodigoBarra(const QString& aCodigoBarra)
{
    if (!TemItens() || DocumentoBloqueiaVenda() || PagamentoBloqueiaItens())
        return false;
    ui::DataSet& itens = FModulo.QryVendaItem();
    const int coluna = itens.fieldIndex(QStringLiteral("CODIGOBARRA"));
    const QString codigo = aCodigoBarra.trimmed();
    // An empty code never enters the loop, so it cannot match an item without a barcode and ends
    // in the "not found" warning.
    for (int linha = 0; !codigo.isEmpty() && linha < itens.rowCount(); ++linha) {
        if (itens.value(linha, coluna).toString().trimmed() == codigo) {
            itens.setCurrentRow(linha);
            return CancelarItemCorrente(DireitoExcluirItem);
        }
    }
    TSistemaMensagens::Avisar(QStringLiteral(" Produto não encontrado "));
    return false;
}

} // namespace tolv::pos
