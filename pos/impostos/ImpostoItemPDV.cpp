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

namespace {

Currency valor(const ui::DataSet& d, const char* coluna)
{
    const QVariant v = d.value(QLatin1String(coluna));
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

int inteiro(const ui::DataSet& d, const char* coluna) { return d.value(QLatin1String(coluna)).toInt(); }

} // namespace

app::TImpostoItemResultado TImpostoItemPDV::CalcularTributosItem(const ui::DataSet& aItem) const
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QString referencia = aItem.value(QStringLiteral("REFERENCIA_PRODUTO")).toString();

    app::TImpostoItemEntrada e;
    e.Item = inteiro(aItem, "ITEM");
    e.Quantidade = valor(aItem, "QUANTIDADE");
    e.ValorUnitario = valor(aItem, "VLR_UNIT");
    // The item's own discount and other charges with its share of what the sale's payment forms
    // take or add: the document carries both in the item, and its taxes are on what it charges.
    e.ValorDesconto = valor(aItem, "VLR_DESCONTO") + valor(aItem, "VLR_DESCONTO_FORMA");
    e.ValorOutros = valor(aItem, "VLR_OUTROS") + valor(aItem, "VLR_OUTROS_FORMA");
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
    // data set already joins that very product (its REFERENCIA is the item's), from its row.
    if (aItem.fieldIndex(QStringLiteral("REDBC_ICMS")) >= 0 && !referencia.isEmpty()
        && aItem.value(QStringLiteral("REFERENCIA")).toString() == referencia) {
        e.CST = aItem.value(QStringLiteral("ID_CST_ICMS")).toString().trimmed();
        e.ReducaoBaseICMS = valor(aItem, "REDBC_ICMS");
    } else {
        e.CST = app::TUtilitarios::GetProdutoCampo(FTransacao, referencia, QStringLiteral("ID_CST_ICMS"));
        e.ReducaoBaseICMS = app::TUtilitarios::GetProdutoCampoValor(FTransacao, referencia, QStringLiteral("REDBC_ICMS"));
    }
    // ICMS-ST from the product's margin at the state's rate, and the product's poverty fund: the
    // NFC-e is a sale inside the company's state.
    if (e.SimplesNacional)
        e.CSOSN = app::TUtilitarios::GetProdutoCampo(FTransacao, referencia, QStringLiteral("ID_CSOSN_ICMS"));
    e.Modelo = 65;
    app::PreencherICMSProduto(FTransacao, referencia, empresa.END_UF, QString(), e);

    if (!e.SimplesNacional) {
        try {
            e.PISTributavel = CSTTributavel(TipoAliquotaCST(inteiro(aItem, "IDCSTPIS"), TabelaCSTPIS));
            e.COFINSTributavel = CSTTributavel(TipoAliquotaCST(inteiro(aItem, "IDCSTCOFINS"), TabelaCSTCOFINS));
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
            e.ReducaoIBS = app::TUtilitarios::GetCSTIBSCBSCampoValor(FTransacao, situacao, QStringLiteral("PRED_IBS"));
            e.ReducaoCBS = app::TUtilitarios::GetCSTIBSCBSCampoValor(FTransacao, situacao, QStringLiteral("PRED_CBS"));
        }
    }
    return app::CalcularImpostosItem(e);
}

void TImpostoItemPDV::Gravar(int aCodigoVenda, int aItem, const app::TImpostoItemResultado& r) const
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
    QStringList atribuicoes;
    for (const auto& [coluna, _] : colunas)
        atribuicoes << QStringLiteral("%1 = :%1").arg(QLatin1String(coluna));
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("UPDATE VENDAS_ITENS SET ") + atribuicoes.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
    for (const auto& [coluna, quanto] : colunas)
        q.setCurrency(QLatin1String(coluna), quanto);
    q.setInt(QStringLiteral("CODIGO"), aCodigoVenda);
    q.setInt(QStringLiteral("ITEM"), aItem);
    if (q.execute() == 0)
        throw core::Error(QStringLiteral("Item %1 não encontrado na venda %2").arg(aItem).arg(aCodigoVenda));
}

QString TImpostoItemPDV::TipoAliquotaCST(int aID, const QString& aTabela) const
{
    return app::TipoAliquotaCST(FTransacao, aID, aTabela);
}

bool TImpostoItemPDV::CSTTributavel(const QString& aTipo) { return app::CSTTributavel(aTipo); }

} // namespace tolv::pos
