#include "pos/impostos/ImpostoItemPDV.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/impostos/AliquotaCST.h"
#include "app/impostos/AliquotaUF.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace tolv::pos {

using core::Currency;

const QString TImpostoItemPDV::TabelaCSTPIS = QStringLiteral("CAD_CST_PIS");
const QString TImpostoItemPDV::TabelaCSTCOFINS = QStringLiteral("CAD_CST_COFINS");

const QString TImpostoItemPDV::SqlColunasProduto =
    QStringLiteral(", P.ALIQ_ICMS1 AS PROD_MARGEM_ST, P.ALIQ_ICMS AS PROD_ALIQ_ICMS, P.ALIQ_ICMS_FCP AS PROD_ALIQ_FCP, "
                   "CP.ALIQUOTA_TIPO AS CST_PIS_TIPO, CC.ALIQUOTA_TIPO AS CST_COFINS_TIPO");
const QString TImpostoItemPDV::SqlJuncoes = QStringLiteral(
    "LEFT JOIN CAD_CST_PIS CP ON CP.ID = VI.IDCSTPIS\nLEFT JOIN CAD_CST_COFINS CC ON CC.ID = VI.IDCSTCOFINS\n");

TImpostoItemPDV::TImpostoItemPDV(db::Transaction& aTransacao) : FTransacao(&aTransacao) {}

TImpostoItemPDV::~TImpostoItemPDV() = default;

void TImpostoItemPDV::UsarTransacao(db::Transaction& aTransacao)
{
    for (auto& [_, gravar] : FGravacoes)
        gravar->setTransaction(aTransacao);
    FTransacao = &aTransacao;
}

namespace {

Currency valor(const ui::DataSet& d, const char* coluna)
{
    const QVariant v = d.value(QLatin1String(coluna));
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

int inteiro(const ui::DataSet& d, const char* coluna) { return d.value(QLatin1String(coluna)).toInt(); }

} // namespace

bool TImpostoItemPDV::TemColuna(const ui::DataSet& aItem, const QString& aColuna)
{
    return aItem.fieldIndex(aColuna) >= 0;
}

app::TImpostoItemResultado TImpostoItemPDV::CalcularTributosItem(const ui::DataSet& aItem, const app::TFigurasForma* aPartes) const
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QString referencia = aItem.value(QStringLiteral("REFERENCIA_PRODUTO")).toString();

    app::TImpostoItemEntrada e;
    e.Item = inteiro(aItem, "ITEM");
    e.Quantidade = valor(aItem, "QUANTIDADE");
    e.ValorUnitario = valor(aItem, "VLR_UNIT");
    // The item's own discount and other charges with its share of what the sale's payment forms
    // take or add: the document carries both in the item, and its taxes are on what it charges.
    // (aPartes, when given, in place of the shares the row holds).
    e.ValorDesconto = valor(aItem, "VLR_DESCONTO") + (aPartes ? aPartes->Desconto : valor(aItem, "VLR_DESCONTO_FORMA"));
    e.ValorOutros = valor(aItem, "VLR_OUTROS") + (aPartes ? aPartes->Acrescimo : valor(aItem, "VLR_OUTROS_FORMA"));
    e.AliquotaICMS = valor(aItem, "ICMS");
    e.AliquotaPIS = valor(aItem, "PPIS");
    e.AliquotaCOFINS = valor(aItem, "PCOFINS");
    e.AliquotaIPI = valor(aItem, "IPI");
    e.AliquotaIBSUF = valor(aItem, "ALIQ_IBS_UF");
    e.AliquotaIBSMun = valor(aItem, "ALIQ_IBS_MUN");
    e.AliquotaCBS = valor(aItem, "ALIQ_CBS");
    e.AliquotaIS = valor(aItem, "ALIQ_IS");
    e.SimplesNacional = empresa.REGIME_TRIB == 1;
    e.ReformaTributaria = empresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM");
    if (e.Quantidade.isZero())
        return app::CalcularImpostosItem(e); // raises the item's error before any lookup

    // The product's ICMS situation and base reduction, looked up by the item's reference; when the
    // data set already joins that very product (its REFERENCIA is the item's), from its row, and so
    // its CSOSN and, when the data set has them (SqlItensComProduto), its ST margin, rate and fund.
    const bool produtoNaLinha = TemColuna(aItem, QStringLiteral("REDBC_ICMS")) && !referencia.isEmpty()
                                && aItem.value(QStringLiteral("REFERENCIA")).toString() == referencia;
    if (produtoNaLinha) {
        e.CST = aItem.value(QStringLiteral("ID_CST_ICMS")).toString().trimmed();
        e.ReducaoBaseICMS = valor(aItem, "REDBC_ICMS");
    } else {
        e.CST = app::TUtilitarios::GetProdutoCampo(*FTransacao, referencia, QStringLiteral("ID_CST_ICMS"));
        e.ReducaoBaseICMS = app::TUtilitarios::GetProdutoCampoValor(*FTransacao, referencia, QStringLiteral("REDBC_ICMS"));
    }
    // ICMS-ST from the product's margin at the state's rate, and the product's poverty fund: the
    // NFC-e is a sale inside the company's state.
    if (e.SimplesNacional)
        e.CSOSN = produtoNaLinha ? aItem.value(QStringLiteral("ID_CSOSN_ICMS")).toString().trimmed()
                                 : app::TUtilitarios::GetProdutoCampo(*FTransacao, referencia, QStringLiteral("ID_CSOSN_ICMS"));
    e.Modelo = 65;
    if (produtoNaLinha && TemColuna(aItem, QStringLiteral("PROD_ALIQ_ICMS")))
        app::PreencherICMSProduto(*FTransacao, {valor(aItem, "PROD_MARGEM_ST"), valor(aItem, "PROD_ALIQ_ICMS"), valor(aItem, "PROD_ALIQ_FCP")},
                                  empresa.END_UF, QString(), e);
    else
        app::PreencherICMSProduto(*FTransacao, referencia, empresa.END_UF, QString(), e);

    if (!e.SimplesNacional) {
        try {
            // The situations' kinds from the data set when it joins them (SqlItensComProduto).
            const auto tipo = [&](const char* id, const char* coluna, const QString& tabela) {
                const int situacao = inteiro(aItem, id);
                const QVariant lido = TemColuna(aItem, QLatin1String(coluna)) ? aItem.value(QLatin1String(coluna)) : QVariant();
                return situacao > 0 && situacao < 100 && !lido.isNull() ? lido.toString().trimmed()
                                                                       : TipoAliquotaCST(situacao, tabela);
            };
            e.PISTributavel = CSTTributavel(tipo("IDCSTPIS", "CST_PIS_TIPO", TabelaCSTPIS));
            e.COFINSTributavel = CSTTributavel(tipo("IDCSTCOFINS", "CST_COFINS_TIPO", TabelaCSTCOFINS));
        } catch (const std::exception& erro) {
            e.PISTributavel = e.COFINSTributavel = false;
            app::TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular PIS/COFINS: ") + core::messageOf(erro));
        }
    }

    if (e.ReformaTributaria) {
        // The item's situation decides whether it carries amounts; the NFC-e is model 65.
        e.CSTIBSCBS = aItem.value(QStringLiteral("CST_IBS_CBS")).toString().trimmed();
        const int situacao = inteiro(aItem, "ID_CST_IBS_CBS");
        if (situacao >= 1) {
            e.ReducaoIBS = app::TUtilitarios::GetCSTIBSCBSCampoValor(*FTransacao, situacao, QStringLiteral("PRED_IBS"));
            e.ReducaoCBS = app::TUtilitarios::GetCSTIBSCBSCampoValor(*FTransacao, situacao, QStringLiteral("PRED_CBS"));
        }
    }
    return app::CalcularImpostosItem(e);
}

void TImpostoItemPDV::Gravar(int aCodigoVenda, int aItem, const app::TImpostoItemResultado& r,
                             const app::TFigurasForma* aPartes) const
{
    std::vector<std::pair<const char*, Currency>> colunas = {
        {"ICMS", r.ICMS},
        {"BASE_ICMS", r.BASE_ICMS},
        {"VLR_ICMS", r.VLR_ICMS},
        {"PREDBC_ICMS", r.PREDBC_ICMS},
        {"VBC_FCP", r.VBC_FCP},
        {"PFCP", r.PFCP},
        {"VLR_FCP", r.VLR_FCP},
        {"BASE_PIS_ICMS", r.BASE_PIS_ICMS},
        {"VPIS", r.VPIS},
        {"BASE_COFINS_ICMS", r.BASE_COFINS_ICMS},
        {"VCOFINS", r.VCOFINS},
        {"BASE_IPI", r.BASE_IPI},
        {"VLR_IPI", r.VLR_IPI},
    };
    if (r.ST) {
        colunas.emplace_back("MVA_ST", r.MVA_ST);
        colunas.emplace_back("ICMS_ST", r.ICMS_ST);
        colunas.emplace_back("BICMS_ST", r.BICMS_ST);
        colunas.emplace_back("VLR_ICMS_ST", r.VLR_ICMS_ST);
    }
    if (r.Reforma) {
        colunas.emplace_back("VLR_BASE_IBS_CBS", r.VLR_BASE_IBS_CBS);
        colunas.emplace_back("VLR_IBS_UF", r.VLR_IBS_UF);
        colunas.emplace_back("VLR_IBS_MUN", r.VLR_IBS_MUN);
        colunas.emplace_back("VLR_CBS", r.VLR_CBS);
        colunas.emplace_back("VLR_BASE_IS", r.VLR_BASE_IS);
        colunas.emplace_back("VLR_IS", r.VLR_IS);
    }
    if (aPartes) {
        colunas.emplace_back("VLR_OUTROS_FORMA", aPartes->Acrescimo);
        colunas.emplace_back("VLR_DESCONTO_FORMA", aPartes->Desconto);
    }
    // One statement per set of columns (with or without ST, the reform's taxes, the forms' shares),
    // written and prepared once for the items this object writes.
    std::unique_ptr<db::Query>& gravar = FGravacoes[(r.ST ? 1 : 0) | (r.Reforma ? 2 : 0) | (aPartes ? 4 : 0)];
    if (!gravar) {
        QStringList atribuicoes;
        for (const auto& [coluna, _] : colunas)
            atribuicoes << QStringLiteral("%1 = :%1").arg(QLatin1String(coluna));
        gravar = std::make_unique<db::Query>(FTransacao->database(), *FTransacao,
                                             QStringLiteral("UPDATE VENDAS_ITENS SET ") + atribuicoes.join(QStringLiteral(", "))
                                                 + QStringLiteral(" WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
    }
    db::Query& q = *gravar;
    for (const auto& [coluna, quanto] : colunas)
        q.setCurrency(QLatin1String(coluna), quanto);
    q.setInt(QStringLiteral("CODIGO"), aCodigoVenda);
    q.setInt(QStringLiteral("ITEM"), aItem);
    if (q.execute() == 0)
        throw core::Error(QStringLiteral("Item %1 não encontrado na venda %2").arg(aItem).arg(aCodigoVenda));
}

QString TImpostoItemPDV::TipoAliquotaCST(int aID, const QString& aTabela) const
{
    return app::TipoAliquotaCST(*FTransacao, aID, aTabela);
}

bool TImpostoItemPDV::CSTTributavel(const QString& aTipo) { return app::CSTTributavel(aTipo); }

} // namespace tolv::pos
