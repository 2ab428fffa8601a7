#include "invoices/nfe/DevolucoesNFe.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "invoices/composicao/RateioValor.h"
#include "invoices/nfe/LinhaBanco.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <vector>

namespace tolv::invoices {

using core::Currency;
using nfe::Inteiro;
using nfe::Texto;
using nfe::Valor;
using nfe::ValorBanco;

namespace {

// The money columns of a sold item that a return gives back in the share of its quantity.
const char* const kColunasDevolvidas[] = {
    "VLR_DESCONTO", "VLR_OUTROS", "BASE_ICMS", "VLR_ICMS", "VBC_FCP", "VLR_FCP", "BICMS_ST", "VLR_ICMS_ST",
    "VBC_FCPST", "VLR_FCPST", "BASE_IPI", "VLR_IPI", "BASE_PIS_ICMS", "VPIS", "BASE_COFINS_ICMS", "VCOFINS",
    "VLR_BASE_IBS_CBS", "VLR_IBS_UF", "VLR_IBS_MUN", "VLR_CBS", "VLR_BASE_IS", "VLR_IS", "VLR_FRETE", "VLR_SEGURO"};

// aTotal x aParte / aTodo, rounded once to cents by ABNT NBR 5891 (a half goes to the even cent).
Currency Proporcao(Currency aTotal, Currency aParte, Currency aTodo)
{
    if (aTodo <= 0)
        return {};
    const bool negativo = (aTotal < 0) != (aParte < 0);
    const __int128 numerador = static_cast<__int128>(aTotal.abs().raw()) * aParte.abs().raw();
    const __int128 denominador = static_cast<__int128>(aTodo.raw()) * 100; // to units of a cent
    __int128 centavos = numerador / denominador;
    const __int128 resto = numerador % denominador;
    if (resto * 2 > denominador || (resto * 2 == denominador && centavos % 2 != 0))
        ++centavos;
    const Currency r = Currency::fromRaw(static_cast<qint64>(centavos * 100));
    return negativo ? -r : r;
}

// A returned item's figure: aProporcional (its share of all given back so far) less what the
// other returns took (aAntes), never below zero nor beyond what is left of the line's aTotal.
Currency Parte(Currency aTotal, Currency aAntes, Currency aProporcional)
{
    return std::clamp(aProporcional - aAntes, Currency(), std::max(Currency(), aTotal - aAntes));
}

// A sale row that is cancelled or denied: it sold nothing that can be given back.
QString SituacaoSemDevolucao(const db::Row& aVenda)
{
    const QString codigo = Texto(aVenda, QStringLiteral("NFE_SITUACAOCODIGO")).trimmed();
    const QString status = Texto(aVenda, QStringLiteral("STATUS")).trimmed().toUpper();
    if (codigo == QLatin1String("3") || status == QLatin1String("CANCELADO"))
        return QStringLiteral("cancelada");
    if (fiscal::SituacaoDenegada(codigo.toInt()) || status == QLatin1String("DENEGADO"))
        return QStringLiteral("denegada");
    return {};
}

// A return saved and never sent: open, not transmitted, no document signed for it.
bool NaoEnviada(const db::Row& aVenda)
{
    const int situacao = Texto(aVenda, QStringLiteral("NFE_SITUACAOCODIGO")).toInt();
    return Texto(aVenda, QStringLiteral("STATUS")).toUpper() == QLatin1String("ABERTO")
        && Texto(aVenda, QStringLiteral("NFE_TRANSMITIDO")).toUpper() != QLatin1String("SIM")
        && !fiscal::SituacaoAutorizada(situacao) && Texto(aVenda, QStringLiteral("NFE_ARQUIVO_REGISTRO")).isEmpty();
}

QString SomenteDigitos(QString aTexto) { return aTexto.remove(QRegularExpression(QStringLiteral("\\D"))); }

// A quantity as the user typed it: whole units without decimals, a weighed one with three.
QString TextoQuantidade(Currency aQuantidade)
{
    return aQuantidade.formatBR(aQuantidade == aQuantidade.rounded(0) ? 0 : 3);
}

// The company's NF-e of that key other than the row aCodigo; empty when there is none.
db::Row LerReferenciada(db::Transaction& t, int aEmpresa, const QString& aChave, int aCodigo)
{
    return nfe::LerLinha(t,
                         QStringLiteral("SELECT FIRST 1 CODIGO, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, STATUS, ID_CLIENTE, "
                                        "CLIENTE_CPFCNPJ, VLR_FRETE, VLR_SEGURO FROM VENDAS "
                                        "WHERE EMPRESA = :EMPRESA AND NFE_CHAVEACESSO = :CHAVE AND CODIGO <> :CODIGO"),
                         {{QStringLiteral("EMPRESA"), aEmpresa}, {QStringLiteral("CHAVE"), aChave}, {QStringLiteral("CODIGO"), aCodigo}});
}

db::Row LerCliente(db::Transaction& t, int aCliente)
{
    return nfe::LerLinha(t, QStringLiteral("SELECT NOME, CPF_CNPJ FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"),
                         {{QStringLiteral("CODIGO"), aCliente}});
}

// Why the referenced row cannot be returned by customer aCliente (0: any).
QString RecusaDaReferenciada(db::Transaction& t, const db::Row& aReferenciada, int aCliente)
{
    const int numero = Inteiro(aReferenciada, QStringLiteral("NUMERO_NOTAFISCAL"));
    if (const QString situacao = SituacaoSemDevolucao(aReferenciada); !situacao.isEmpty())
        return QStringLiteral("A NF-e nº %1 referenciada foi %2: uma nota %2 não vendeu nada, e não há o que devolver dela.")
            .arg(numero)
            .arg(situacao);
    // The buyer gives back what was sold to it: the customer of the NF-e, or one registered under
    // the same CPF/CNPJ. A sale kept without a customer names no buyer to compare.
    const int comprador = Inteiro(aReferenciada, QStringLiteral("ID_CLIENTE"));
    QString documentoComprador = SomenteDigitos(Texto(aReferenciada, QStringLiteral("CLIENTE_CPFCNPJ")));
    if (aCliente <= 0 || aCliente == comprador || (comprador <= 0 && documentoComprador.isEmpty()))
        return {};
    const db::Row doComprador = comprador > 0 ? LerCliente(t, comprador) : db::Row();
    if (documentoComprador.isEmpty())
        documentoComprador = SomenteDigitos(Texto(doComprador, QStringLiteral("CPF_CNPJ")));
    const db::Row cliente = LerCliente(t, aCliente);
    if (!documentoComprador.isEmpty() && documentoComprador == SomenteDigitos(Texto(cliente, QStringLiteral("CPF_CNPJ"))))
        return {};
    const QString nomeComprador = Texto(doComprador, QStringLiteral("NOME"));
    return QStringLiteral("A NF-e nº %1 referenciada foi vendida a %2, e esta devolução é de %3: só quem comprou devolve "
                          "o que ela vendeu. Informe na devolução o cliente da NF-e referenciada.")
        .arg(numero)
        .arg(nomeComprador.isEmpty() ? QStringLiteral("outro cliente") : nomeComprador,
             Texto(cliente, QStringLiteral("NOME")).isEmpty() ? QStringLiteral("outro cliente") : Texto(cliente, QStringLiteral("NOME")));
}

// One line of the referenced NF-e that sold the product: what it sold (with its shares of the
// document's freight, insurance and payment form) and what the returns gave back of it.
struct TLinhaVendida
{
    int Item = 0;
    db::Row Vendido;
    db::Row Devolvido;
    Currency Resta() const
    {
        return Valor(Vendido, QStringLiteral("QUANTIDADE")) - Valor(Devolvido, QStringLiteral("QUANTIDADE"));
    }
};

void Somar(db::Row& aSoma, const db::Row& aParte)
{
    const auto somar = [&](const QString& aColuna) {
        aSoma.insert(aColuna, ValorBanco(Valor(aSoma, aColuna) + Valor(aParte, aColuna)));
    };
    for (const char* coluna : kColunasDevolvidas)
        somar(QLatin1String(coluna));
    somar(QStringLiteral("QUANTIDADE"));
    somar(QStringLiteral("VLR_TOTAL"));
}

bool CFOPNaTabela(db::Transaction& t, int aCFOP)
{
    return aCFOP > 0
        && !nfe::LerLinha(t, QStringLiteral("SELECT CODIGO FROM CAD_CFOP WHERE CODIGO = :CODIGO"), {{QStringLiteral("CODIGO"), aCFOP}})
                .isEmpty();
}

} // namespace

QString TDevolucoesNFe::Recusa(db::Transaction& t, int aEmpresa, const QString& aChave, int aCodigo, int aCliente)
{
    const QString chave = SomenteDigitos(aChave);
    if (chave.size() != 44)
        return {};
    const db::Row referenciada = LerReferenciada(t, aEmpresa, chave, aCodigo);
    return referenciada.isEmpty() ? QString() : RecusaDaReferenciada(t, referenciada, aCliente);
}

int TDevolucoesNFe::CFOPDevolucao(int aCFOP, int aDestino)
{
    const int grupo = aCFOP / 1000;
    if (grupo < 5 || grupo > 7 || aDestino < 1 || aDestino > 3)
        return 0;
    static const std::map<int, int> kDevolucoes = {
        {101, 201}, {102, 202}, {107, 201}, {108, 202},             // sales of own production and of goods bought
        {401, 410}, {402, 410}, {403, 411}, {404, 411}, {405, 411}, // the same under tax substitution
        {551, 553},                                                 // fixed assets
    };
    const auto it = kDevolucoes.find(aCFOP % 1000);
    return it == kDevolucoes.end() ? 0 : aDestino * 1000 + it->second;
}

void TDevolucoesNFe::Valorar(db::Row& aItem, const db::Row& aVendido, const db::Row& aDevolvido)
{
    const Currency quantidade = Valor(aItem, QStringLiteral("QUANTIDADE"));
    const Currency vendida = Valor(aVendido, QStringLiteral("QUANTIDADE"));
    const Currency devolvida = Valor(aDevolvido, QStringLiteral("QUANTIDADE"));
    if (vendida <= 0 || quantidade + devolvida > vendida) {
        if (devolvida > 0)
            throw core::Error(QStringLiteral("Item %1: a quantidade devolvida (%2) é maior que a que resta a devolver da NF-e "
                                             "referenciada: ela vendeu %3 e outras devoluções já devolveram %4.")
                                  .arg(Inteiro(aItem, QStringLiteral("ITEM")))
                                  .arg(TextoQuantidade(quantidade), TextoQuantidade(vendida), TextoQuantidade(devolvida)));
        throw core::Error(QStringLiteral("Item %1: a quantidade devolvida (%2) é maior que a vendida na NF-e referenciada (%3).")
                              .arg(Inteiro(aItem, QStringLiteral("ITEM")))
                              .arg(TextoQuantidade(quantidade), TextoQuantidade(vendida)));
    }
    // What the document sold, as it was written: its price, rates and situations...
    for (const char* coluna : {"DESCRICAO", "NCM", "CEST", "UND", "VLR_UNIT", "DESCONTO", "ICMS", "IPI", "PPIS", "PCOFINS",
                               "MVA_ST", "ICMS_ST", "PREDBC_ICMS", "PFCP", "PFCPST", "IDCSTORIGEM", "IDCSTCSOSN", "IDCSTIPI",
                               "IDCSTPIS", "IDCSTCOFINS", "ID_CST_IBS_CBS", "CST_IBS_CBS", "CCLASS_TRIB", "CST_IS",
                               "CCLASS_TRIB_IS", "ALIQ_IBS_UF", "ALIQ_IBS_MUN", "ALIQ_CBS", "ALIQ_IS"})
        aItem.insert(QLatin1String(coluna), aVendido.value(QLatin1String(coluna)));
    // ... and its values and taxes in the share of its quantity given back. The returns of one
    // document count together: each takes the share of all that is given back so far less what the
    // others took, never more than is left, so the one that gives back the last unit takes exactly
    // what is left and no figure is ever given back beyond what was sold.
    const Currency ate = quantidade + devolvida;
    const bool ultima = ate == vendida;
    for (const char* coluna : kColunasDevolvidas) {
        const Currency total = Valor(aVendido, QLatin1String(coluna)).rounded(2);
        const Currency antes = Valor(aDevolvido, QLatin1String(coluna)).rounded(2);
        aItem.insert(QLatin1String(coluna), ValorBanco(Parte(total, antes, ultima ? total : Proporcao(total, ate, vendida))));
    }
    // The gross (the document's vProd) the same way, at the line's price: the gross of all given
    // back so far less the others' (each within a cent of its price times its quantity, as the
    // layout asks); the sold line's gross is its price times its quantity, as its document wrote it.
    const Currency unitario = Valor(aVendido, QStringLiteral("VLR_UNIT")).rounded(3);
    const Currency brutoVendido = core::produtoArredondado(unitario, vendida.rounded(4), 2);
    const Currency brutoAntes = (Valor(aDevolvido, QStringLiteral("VLR_TOTAL")) + Valor(aDevolvido, QStringLiteral("VLR_DESCONTO"))).rounded(2);
    const Currency bruto =
        Parte(brutoVendido, brutoAntes, ultima ? brutoVendido : core::produtoArredondado(unitario, ate.rounded(4), 2));
    // The discount its share, within the item's gross and leaving no more net value than is left of
    // the line's: the net (VLR_TOTAL) is given back within what was sold too.
    const Currency descontoVendido = Valor(aVendido, QStringLiteral("VLR_DESCONTO")).rounded(2);
    const Currency descontoAntes = Valor(aDevolvido, QStringLiteral("VLR_DESCONTO")).rounded(2);
    const Currency liquidoResta = (brutoVendido - descontoVendido) - (brutoAntes - descontoAntes);
    const Currency teto = std::max(Currency(), std::min(bruto, descontoVendido - descontoAntes));
    const Currency piso = std::min(teto, std::max(Currency(), bruto - liquidoResta));
    const Currency desconto = std::clamp(Valor(aItem, QStringLiteral("VLR_DESCONTO")), piso, teto);
    aItem.insert(QStringLiteral("VLR_DESCONTO"), ValorBanco(desconto));
    aItem.insert(QStringLiteral("VLR_TOTAL"), ValorBanco(bruto - desconto));
    aItem.insert(QStringLiteral("QTDE_REFERENCIADA"), ValorBanco(vendida));
}

std::optional<QList<db::Row>> TDevolucoesNFe::ValorarItem(db::Transaction& t, const db::Row& aDevolucao, db::Row& aItem,
                                                          int aDestino, bool aQuantidadePadrao)
{
    const QString chave = SomenteDigitos(Texto(aDevolucao, QStringLiteral("CHAVE_NFE_REFERENCIADA")));
    if (chave.size() != 44)
        return std::nullopt;
    const int empresa = Inteiro(aDevolucao, QStringLiteral("EMPRESA"));
    const int codigo = Inteiro(aDevolucao, QStringLiteral("CODIGO"));
    const db::Row referenciada = LerReferenciada(t, empresa, chave, codigo);
    if (referenciada.isEmpty())
        return std::nullopt;
    if (const QString recusa = RecusaDaReferenciada(t, referenciada, Inteiro(aDevolucao, QStringLiteral("ID_CLIENTE")));
        !recusa.isEmpty())
        throw core::Error(recusa);
    const int vendida = Inteiro(referenciada, QStringLiteral("CODIGO"));
    // The NF-e's row held until this transaction ends: another terminal giving back the same units
    // waits here, and then reads what this one wrote.
    nfe::LerLinhas(t, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :CODIGO WITH LOCK"), {{QStringLiteral("CODIGO"), vendida}});

    // Every line of the referenced NF-e, for the freight and insurance each held in its bases
    // (shared by the items' values as the document wrote them); the product's lines kept.
    const int produto = Inteiro(aItem, QStringLiteral("ID_PRODUTO"));
    const QList<db::Row> linhas = nfe::LerLinhas(t, QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"),
                                                 {{QStringLiteral("CODIGO"), vendida}});
    const std::vector<Currency> pesos = nfe::PesosDosItens(linhas);
    const std::vector<Currency> fretes = RatearPorMaiorResto(Valor(referenciada, QStringLiteral("VLR_FRETE")).rounded(2), pesos);
    const std::vector<Currency> seguros = RatearPorMaiorResto(Valor(referenciada, QStringLiteral("VLR_SEGURO")).rounded(2), pesos);
    std::vector<TLinhaVendida> doProduto;
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        const db::Row& linha = linhas[n];
        if (Inteiro(linha, QStringLiteral("ID_PRODUTO")) != produto)
            continue;
        TLinhaVendida l;
        l.Item = Inteiro(linha, QStringLiteral("ITEM"));
        l.Vendido = linha;
        // What the sale's payment form added or took is the sold item's other charges or discount:
        // the return gives it back with them (a return has no instalments of its own).
        for (const auto& [coluna, forma] : {std::pair{"VLR_OUTROS", "VLR_OUTROS_FORMA"}, std::pair{"VLR_DESCONTO", "VLR_DESCONTO_FORMA"}})
            l.Vendido.insert(QLatin1String(coluna), ValorBanco(Valor(linha, QLatin1String(coluna)) + Valor(linha, QLatin1String(forma))));
        l.Vendido.insert(QStringLiteral("VLR_FRETE"), ValorBanco(fretes[std::size_t(n)]));
        l.Vendido.insert(QStringLiteral("VLR_SEGURO"), ValorBanco(seguros[std::size_t(n)]));
        doProduto.push_back(l);
    }
    if (doProduto.empty())
        throw core::Error(QStringLiteral("Item %1: o produto \"%2\" não está na NF-e referenciada: só se devolve o que ela vendeu.")
                              .arg(Inteiro(aItem, QStringLiteral("ITEM")))
                              .arg(Texto(aItem, QStringLiteral("DESCRICAO"))));
    const auto linhaDe = [&](int aItemReferenciado) -> std::size_t {
        for (std::size_t n = 0; n < doProduto.size(); ++n)
            if (doProduto[n].Item == aItemReferenciado)
                return n;
        return doProduto.size();
    };

    // What the returns of that NF-e (any not cancelled nor denied, sent or not, this one's other
    // items too) gave back of each line; an item kept before the lines were (no line named) counts
    // against the product's first line.
    const QList<db::Row> devolucoes = nfe::LerLinhas(
        t,
        QStringLiteral("SELECT CODIGO, CHAVE_NFE_REFERENCIADA, NFE_SITUACAOCODIGO, STATUS, NFE_TRANSMITIDO, "
                       "NFE_ARQUIVO_REGISTRO FROM VENDAS WHERE EMPRESA = :EMPRESA AND FINALIDADE = '3' "
                       "AND CHAVE_NFE_REFERENCIADA IS NOT NULL"),
        {{QStringLiteral("EMPRESA"), empresa}});
    QString colunas = QStringLiteral("ITEM, ITEM_REFERENCIADO, QUANTIDADE, VLR_TOTAL");
    for (const char* coluna : kColunasDevolvidas)
        colunas += QStringLiteral(", ") + QLatin1String(coluna);
    Currency outras, proprias;
    std::map<int, Currency> naoEnviadas; // return's code -> what it holds
    for (const db::Row& devolucao : devolucoes) {
        const int outra = Inteiro(devolucao, QStringLiteral("CODIGO"));
        if (SomenteDigitos(Texto(devolucao, QStringLiteral("CHAVE_NFE_REFERENCIADA"))) != chave
            || !SituacaoSemDevolucao(devolucao).isEmpty())
            continue;
        const QList<db::Row> itens = nfe::LerLinhas(
            t, QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM VENDAS_ITENS WHERE CODIGO = :CODIGO AND ID_PRODUTO = :PRODUTO"),
            {{QStringLiteral("CODIGO"), outra}, {QStringLiteral("PRODUTO"), produto}});
        for (const db::Row& devolvido : itens) {
            if (outra == codigo && Inteiro(devolvido, QStringLiteral("ITEM")) == Inteiro(aItem, QStringLiteral("ITEM")))
                continue;
            std::size_t n = linhaDe(Inteiro(devolvido, QStringLiteral("ITEM_REFERENCIADO")));
            Somar(doProduto[n < doProduto.size() ? n : 0].Devolvido, devolvido);
            const Currency quantidade = Valor(devolvido, QStringLiteral("QUANTIDADE"));
            if (outra == codigo)
                proprias += quantidade;
            else
                outras += quantidade;
            if (outra != codigo && NaoEnviada(devolucao))
                naoEnviadas[outra] += quantidade;
        }
    }

    // More than the product's lines have left: refused, naming what holds them.
    Currency vendidaTotal;
    for (const TLinhaVendida& l : doProduto)
        vendidaTotal += Valor(l.Vendido, QStringLiteral("QUANTIDADE"));
    // A new item's default quantity is at most what is left of the product (a weighed one may have
    // less than a unit left).
    if (const Currency resta = vendidaTotal - outras - proprias;
        aQuantidadePadrao && resta > 0 && Valor(aItem, QStringLiteral("QUANTIDADE")) > resta)
        aItem.insert(QStringLiteral("QUANTIDADE"), ValorBanco(resta));
    const Currency quantidade = Valor(aItem, QStringLiteral("QUANTIDADE"));
    if (quantidade + outras + proprias > vendidaTotal) {
        const int numeroItem = Inteiro(aItem, QStringLiteral("ITEM"));
        if (outras + proprias <= 0)
            throw core::Error(QStringLiteral("Item %1: a quantidade devolvida (%2) é maior que a vendida na NF-e referenciada (%3).")
                                  .arg(numeroItem)
                                  .arg(TextoQuantidade(quantidade), TextoQuantidade(vendidaTotal)));
        QString texto = QStringLiteral("Item %1: a quantidade devolvida (%2) é maior que a que resta a devolver da NF-e "
                                       "referenciada: ela vendeu %3")
                            .arg(numeroItem)
                            .arg(TextoQuantidade(quantidade), TextoQuantidade(vendidaTotal));
        if (outras > 0)
            texto += QStringLiteral(" e outras devoluções já devolveram %1").arg(TextoQuantidade(outras));
        if (proprias > 0)
            texto += QStringLiteral("%1 outros itens desta devolução devolvem %2")
                         .arg(outras > 0 ? QStringLiteral(", e") : QStringLiteral(" e"), TextoQuantidade(proprias));
        texto += QLatin1Char('.');
        for (const auto& [outra, retida] : naoEnviadas)
            texto += QStringLiteral(" A devolução de código %1, ainda não enviada à SEFAZ, guarda %2 delas: transmita-a, "
                                    "ou exclua dela o que não vai ser devolvido.")
                         .arg(outra)
                         .arg(TextoQuantidade(retida));
        throw core::Error(texto);
    }

    // The lines it gives back: the one it names first, then the product's others in their order,
    // each taking what is left of it.
    std::vector<std::size_t> ordem;
    const std::size_t nomeada = linhaDe(Inteiro(aItem, QStringLiteral("ITEM_REFERENCIADO")));
    if (nomeada < doProduto.size())
        ordem.push_back(nomeada);
    for (std::size_t n = 0; n < doProduto.size(); ++n)
        if (n != nomeada)
            ordem.push_back(n);
    std::vector<std::pair<std::size_t, Currency>> partes;
    Currency falta = quantidade;
    for (std::size_t n : ordem) {
        const Currency resta = doProduto[n].Resta();
        if (falta <= 0 || resta <= 0)
            continue;
        partes.emplace_back(n, std::min(falta, resta));
        falta -= partes.back().second;
    }
    if (partes.empty())
        partes.emplace_back(ordem.front(), quantidade);

    const db::Row base = aItem;
    QList<db::Row> demais;
    for (std::size_t p = 0; p < partes.size(); ++p) {
        if (p > 0)
            demais.append(base);
        db::Row& alvo = p == 0 ? aItem : demais.last();
        const TLinhaVendida& linha = doProduto[partes[p].first];
        alvo.insert(QStringLiteral("QUANTIDADE"), ValorBanco(partes[p].second));
        alvo.insert(QStringLiteral("ITEM_REFERENCIADO"), linha.Item);
        Valorar(alvo, linha.Vendido, linha.Devolvido);
        // The return of what the line sold, for the return's destination.
        const int cfop = CFOPDevolucao(Inteiro(linha.Vendido, QStringLiteral("CFOP")), aDestino);
        if (CFOPNaTabela(t, cfop))
            alvo.insert(QStringLiteral("CFOP"), cfop);
    }
    return demais;
}

} // namespace tolv::invoices
