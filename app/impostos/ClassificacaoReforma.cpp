/*
 * Loads a product's IBS/CBS classification, says why a document may not use it, and writes the
 * item's figures into the document's group. LerClassificacaoReforma returns inactive rows too, so
 * the refusal check has to run before a classification is used. AliquotaEfetiva is shared with
 * CalcularIBSCBSIS, which keeps the effective rate stated in the document equal to the one the
 * amounts were computed at.
 */
#include "app/impostos/ClassificacaoReforma.h"

#include "fiscal/model/NFe.h"
#include "fiscal/model/TotaisNFe.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

using core::Currency;

namespace {

const QString kOndeConfigurar = QStringLiteral("\r\nConfigure em: Cadastros > Produtos > Aba Reforma Tributária\r\n"
                                               "A venda não pode prosseguir.");

QString NomeModelo(int aModelo) { return aModelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"); }

} // namespace

std::optional<TClassificacaoReforma> LerClassificacaoReforma(db::Transaction& aTransacao, int aID)
{
    if (aID <= 0)
        return std::nullopt;
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT CST_CODIGO, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO, IND_NFE, IND_NFCE "
                               "FROM CAD_CST_IBS_CBS WHERE ID = :ID"));
    q.setInt(QStringLiteral("ID"), aID);
    q.open();
    if (q.eof())
        return std::nullopt;
    TClassificacaoReforma c;
    c.ID = aID;
    c.CST = q.field(QStringLiteral("CST_CODIGO")).asString().trimmed();
    c.cClassTrib = q.field(QStringLiteral("CCLASSTRIB")).asString().trimmed();
    c.PRED_IBS = q.field(QStringLiteral("PRED_IBS")).asCurrency();
    c.PRED_CBS = q.field(QStringLiteral("PRED_CBS")).asCurrency();
    c.Ativa = q.field(QStringLiteral("ATIVO")).asString().trimmed() == QLatin1String("SIM");
    c.NFe = q.field(QStringLiteral("IND_NFE")).asInt() == 1;
    c.NFCe = q.field(QStringLiteral("IND_NFCE")).asInt() == 1;
    q.close();
    return c;
}

QString TituloRecusaClassificacao() { return QStringLiteral("Configuração Obrigatória"); }

QString RecusaClassificacaoReforma(const std::optional<TClassificacaoReforma>& aClassificacao, int aModelo,
                                   const QString& aProduto)
{
    // Must come first, as the later checks dereference the classification. Only the first reason
    // found is reported.
    if (!aClassificacao)
        return QStringLiteral("Produto \"%1\" sem configuração de IBS/CBS.").arg(aProduto) + kOndeConfigurar;
    const TClassificacaoReforma& c = *aClassificacao;
    const QString qual = QStringLiteral("Produto \"%1\": a classificação tributária %2 (CST %3)").arg(aProduto, c.cClassTrib, c.CST);
    if (!c.Ativa)
        return qual + QStringLiteral(" está inativa.") + kOndeConfigurar;
    // Any model other than 65 is judged by the NF-e flag.
    if (aModelo == 65 ? !c.NFCe : !c.NFe)
        return qual + QStringLiteral(" não pode ser usada na %1.").arg(NomeModelo(aModelo)) + kOndeConfigurar;
    if (c.CST == QLatin1String("510"))
        return qual + QStringLiteral(" é de diferimento, e nenhum percentual de diferimento está configurado.")
             + kOndeConfigurar;
    return {};
}

Currency AliquotaEfetiva(Currency aAliquota, Currency aReducao)
{
    if (aReducao <= 0)
        return aAliquota;
    if (aReducao >= 100)
        return Currency();
    // A rate of 17.7 with a reduction of 60 keeps 40% of itself: 7.08.
    return core::percentualArredondado(aAliquota, Currency(100) - aReducao, 4);
}

void PreencherIBSCBS(fiscal::TIBSCBS& aGrupo, const TReformaItem& aItem, int aModelo)
{
    aGrupo.CST = fiscal::StrToCSTIBSCBS(aItem.CST);
    aGrupo.cClassTrib = aItem.cClassTrib;
    // CalcularIBSCBSIS applies the same group test to a filled-in situation, so the items that
    // stop here are those whose amounts it left at zero.
    if (fiscal::GrupoIBSCBSDoCST(aGrupo.CST, aModelo) != fiscal::TGrupoIBSCBS::IBSCBS)
        return;
    fiscal::TgIBSCBS& g = aGrupo.gIBSCBS;
    auto reducao = [](fiscal::TgRed& red, Currency aliquota, Currency reducao) {
        // Without a reduction gRed is left untouched.
        if (reducao <= 0)
            return;
        red.pRedAliq = reducao.toDouble();
        red.pAliqEfet = AliquotaEfetiva(aliquota, reducao).toDouble();
    };
    g.vBC = aItem.Base.rounded(2).toDouble();
    // The full rate is stated here, while the amount below comes already computed at the reduced
    // one; nothing is recalculated in this function.
    g.gIBSUF.pIBSUF = aItem.AliquotaIBSUF.toDouble();
    reducao(g.gIBSUF.gRed, aItem.AliquotaIBSUF, aItem.ReducaoIBS);
    g.gIBSUF.vIBSUF = aItem.IBSUF.rounded(2).toDouble();
    g.gIBSMun.pIBSMun = aItem.AliquotaIBSMun.toDouble();
    reducao(g.gIBSMun.gRed, aItem.AliquotaIBSMun, aItem.ReducaoIBS);
    g.gIBSMun.vIBSMun = aItem.IBSMun.rounded(2).toDouble();
    // Adds the two parts after rounding, so the total matches the amounts stated above it: 1.004
    // and 1.004 give 1.00 + 1.00 = 2.00, where rounding their sum would give 2.01.
    g.vIBS = (aItem.IBSUF.rounded(2) + aItem.IBSMun.rounded(2)).toDouble();
    g.gCBS.pCBS = aItem.AliquotaCBS.toDouble();
    // CBS has its own reduction, while the state and municipal rates share ReducaoIBS.
    reducao(g.gCBS.gRed, aItem.AliquotaCBS, aItem.ReducaoCBS);
    g.gCBS.vCBS = aItem.CBS.rounded(2).toDouble();
}

} // namespace tolv::app
