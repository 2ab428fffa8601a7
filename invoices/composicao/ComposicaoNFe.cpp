#include "invoices/composicao/ComposicaoNFe.h"
#include "invoices/composicao/RateioValor.h"
#include "invoices/nfe/DevolucoesNFe.h"
#include "invoices/nfe/LinhaBanco.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/impostos/AliquotaUF.h"
#include "app/utilitarios/CertificadoDigital.h"
#include "app/impostos/ClassificacaoReforma.h"
#include "app/impostos/CompraItemFiscal.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/EmitenteEmpresa.h"
#include "app/impostos/ImpostoItem.h"
#include "app/impostos/ItemVendaFiscal.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/BandeiraCartao.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TotaisNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Currency.h"
#include "platform/core/Relogio.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Gtin.h"
#include "platform/toolkit/TabelasReferencia.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <vector>

namespace tolv::invoices {

using core::Currency;
using namespace tolv::fiscal;

namespace {

const QString kVersaoProcesso = QStringLiteral("Tolv 6.0.1.0");
const QString kJustificativaContingencia = QStringLiteral("Problema técnico com a internet.");

QString digitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c.isDigit())
            r += c;
    return r;
}

// The text as an integer, or the fallback when it is no number.
int inteiro(const QString& texto, int padrao)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : padrao;
}

int cepInteiro(const QString& texto)
{
    const QString d = digitos(texto.trimmed());
    return d.isEmpty() ? 0 : d.toInt();
}

[[noreturn]] void falhar(const QString& texto) { throw core::Error(texto); }

// One item row, read before the document is filled so that freight and insurance can be shared
// out by the items' product values.
struct ItemVenda
{
    int Item = 0;
    int IdProduto = 0;
    QString Descricao, CFOP, Und, NCM, CEST;
    Currency Quantidade, VlrUnit, VlrDesconto, VlrIcms, VlrOutros, Icms, BaseIcms, VlrIpi, BaseIpi, Ipi;
    Currency VPis, BasePis, PPis, VCofins, BaseCofins, PCofins;
    Currency MvaST, IcmsST, BIcmsST, VlrIcmsST;
    Currency VBCFCPST, PFCPST, VFCPST; // the poverty fund on the ST base
    Currency VlrFrete, VlrSeguro;      // the item's own share of freight and insurance, as its bases hold it
    Currency PRedBC, VBCFCP, PFCP, VFCP; // the base reduction and the own operation's poverty fund
    Currency QtdeReferenciada; // a return's: the quantity the referenced document's item sold
    int CstPis = 0, CstCofins = 0;
    Currency AliqIbsUf, AliqIbsMun, AliqCbs, AliqIs, BaseIbsCbs, VlrIbsUf, VlrIbsMun, VlrCbs, VlrIs, BaseIs;
    QString CstIbsCbs, CClassTrib, CstIs, CClassTribIs;
    int IdCstIbsCbs = 0;
    Currency vProd; // the item's gross (nfe::ValorProduto): a return's share of its line's, else unit value x quantity
};

// The product columns the item reads, from the product whose CODIGO is the item's product.
struct ProdutoItem
{
    int Origem = 0, CstIcms = 0, Csosn = 0, CstIpi = 0;
    QString TextoCstIcms, TextoCsosn; // as stored, empty when not set
    QString IndEscala, CodigoBarra;
};

int campoInteiro(const db::Query& q, const char* coluna)
{
    return inteiro(q.field(QString::fromLatin1(coluna)).asString(), 0);
}

Currency valor(const db::Query& q, const char* coluna) { return q.field(QString::fromLatin1(coluna)).asCurrency(); }
QString texto(const db::Query& q, const char* coluna) { return q.field(QString::fromLatin1(coluna)).asString(); }

ItemVenda lerItem(const db::Query& q)
{
    ItemVenda i;
    i.Item = q.field(QStringLiteral("ITEM")).asInt();
    i.IdProduto = q.field(QStringLiteral("ID_PRODUTO")).asInt();
    i.Descricao = texto(q, "DESCRICAO");
    i.CFOP = texto(q, "CFOP");
    i.Und = texto(q, "UND");
    i.NCM = texto(q, "NCM");
    i.CEST = texto(q, "CEST");
    i.Quantidade = valor(q, "QUANTIDADE").rounded(4);
    i.VlrUnit = valor(q, "VLR_UNIT").rounded(3);
    // The item's own discount and other charges with its share of the payment form's.
    i.VlrDesconto = i.Quantidade > 0 ? (valor(q, "VLR_DESCONTO") + valor(q, "VLR_DESCONTO_FORMA")).rounded(2) : Currency();
    i.VlrIcms = valor(q, "VLR_ICMS");
    i.VlrOutros = valor(q, "VLR_OUTROS") + valor(q, "VLR_OUTROS_FORMA");
    i.Icms = valor(q, "ICMS");
    i.BaseIcms = valor(q, "BASE_ICMS");
    i.VlrIpi = valor(q, "VLR_IPI");
    i.BaseIpi = valor(q, "BASE_IPI");
    i.Ipi = valor(q, "IPI");
    i.VPis = valor(q, "VPIS");
    i.BasePis = valor(q, "BASE_PIS_ICMS");
    i.PPis = valor(q, "PPIS");
    i.VCofins = valor(q, "VCOFINS");
    i.BaseCofins = valor(q, "BASE_COFINS_ICMS");
    i.PCofins = valor(q, "PCOFINS");
    i.MvaST = valor(q, "MVA_ST");
    i.IcmsST = valor(q, "ICMS_ST");
    i.BIcmsST = valor(q, "BICMS_ST");
    i.VlrIcmsST = valor(q, "VLR_ICMS_ST");
    i.VBCFCPST = valor(q, "VBC_FCPST");
    i.PFCPST = valor(q, "PFCPST");
    i.VFCPST = valor(q, "VLR_FCPST");
    i.VlrFrete = valor(q, "VLR_FRETE");
    i.VlrSeguro = valor(q, "VLR_SEGURO");
    i.PRedBC = valor(q, "PREDBC_ICMS");
    i.VBCFCP = valor(q, "VBC_FCP");
    i.PFCP = valor(q, "PFCP");
    i.VFCP = valor(q, "VLR_FCP");
    i.QtdeReferenciada = valor(q, "QTDE_REFERENCIADA");
    i.CstPis = campoInteiro(q, "IDCSTPIS");
    i.CstCofins = campoInteiro(q, "IDCSTCOFINS");
    i.AliqIbsUf = valor(q, "ALIQ_IBS_UF");
    i.AliqIbsMun = valor(q, "ALIQ_IBS_MUN");
    i.AliqCbs = valor(q, "ALIQ_CBS");
    i.AliqIs = valor(q, "ALIQ_IS");
    i.BaseIbsCbs = valor(q, "VLR_BASE_IBS_CBS");
    i.VlrIbsUf = valor(q, "VLR_IBS_UF");
    i.VlrIbsMun = valor(q, "VLR_IBS_MUN");
    i.VlrCbs = valor(q, "VLR_CBS");
    i.VlrIs = valor(q, "VLR_IS");
    i.BaseIs = valor(q, "VLR_BASE_IS");
    i.CstIbsCbs = texto(q, "CST_IBS_CBS").trimmed();
    i.CClassTrib = texto(q, "CCLASS_TRIB").trimmed();
    i.CstIs = texto(q, "CST_IS").trimmed();
    i.CClassTribIs = texto(q, "CCLASS_TRIB_IS").trimmed();
    i.IdCstIbsCbs = campoInteiro(q, "ID_CST_IBS_CBS");
    i.vProd = nfe::ValorProduto(i.VlrUnit, i.Quantidade, i.QtdeReferenciada, valor(q, "VLR_TOTAL") + valor(q, "VLR_DESCONTO"));
    return i;
}

// Shares Total out by the items' product values (largest remainder).
std::vector<Currency> ratear(Currency Total, const std::vector<ItemVenda>& Itens)
{
    std::vector<Currency> pesos;
    pesos.reserve(Itens.size());
    for (const ItemVenda& i : Itens)
        pesos.push_back(i.vProd);
    return RatearPorMaiorResto(Total, pesos);
}

bool carregaST(TnfCRT crt, const TICMS& icms)
{
    if (crt == TnfCRT::crtSimplesNacional || crt == TnfCRT::crtMEI) {
        using enum TCSOSNIcms;
        return icms.CSOSN == csosn201 || icms.CSOSN == csosn202 || icms.CSOSN == csosn203 || icms.CSOSN == csosn900;
    }
    using enum TCSTIcms;
    return icms.CST == cst10 || icms.CST == cst30 || icms.CST == cst70 || icms.CST == cst90;
}

QString mensagemItem(const ItemVenda& i, const QString& corpo)
{
    return QStringLiteral("Item %1 - Produto: %2\r\n\r\n").arg(i.Item).arg(i.Descricao) + corpo;
}

[[noreturn]] void abortarComMensagem(const QString& AMensagem)
{
    app::TSistemaMensagens::Atencao(AMensagem);
    throw EComposicaoAbortada();
}

} // namespace

TComposicaoNFe::TComposicaoNFe(db::Transaction& ATransacao, const app::TDadosEmpresa& AEmpresa)
    : FTransacao(ATransacao), FEmpresa(AEmpresa)
{
}

void TComposicaoNFe::GerarNFe(TNotasFiscais& ANotas, int CodigoVenda, const QString& aTipoOperacao)
{
    try {
        Compor(ANotas, CodigoVenda, aTipoOperacao);
    } catch (const std::exception& e) {
        app::TSistemaMensagens::Atencao(QStringLiteral("Erro ao gerar NFe: ") + core::messageOf(e));
        throw;
    }
}

void TComposicaoNFe::Compor(TNotasFiscais& ANotas, int CodigoVenda, const QString& aTipoOperacao)
{
    db::Database& banco = FTransacao.database();
    const int regime = FEmpresa.REGIME_TRIB;
    const bool reforma = FEmpresa.GERA_REFORMA_TRIBUTARIA.trimmed().compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0;

    // 1. Preparation (the data module has put its logo, printout and certificates in place).
    ANotas.Clear();

    // 2. The sale.
    db::Query qVenda(banco, FTransacao,
                     QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA"));
    try {
        qVenda.setInt(QStringLiteral("CODIGO"), CodigoVenda);
        qVenda.setInt(QStringLiteral("EMPRESA"), FEmpresa.EMPRESA);
        qVenda.open();
    } catch (const std::exception& e) {
        app::TSistemaMensagens::Atencao(QStringLiteral("Erro ao carregar dados da venda: ") + core::messageOf(e));
        throw;
    }
    if (qVenda.eof())
        falhar(QStringLiteral("Venda não encontrada!"));

    // 3. The header.
    const int numeroNFe = qVenda.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInt();
    const int idCliente = qVenda.field(QStringLiteral("ID_CLIENTE")).asInt();
    const int idTransportadora = qVenda.field(QStringLiteral("ID_TRANSPORTADORA")).asInt();
    CodCFOPVenda = qVenda.field(QStringLiteral("CFOP")).asInt();
    DataEmissao = qVenda.field(QStringLiteral("EMISSAO")).asDate();
    const QTime horaEmissao = qVenda.field(QStringLiteral("HORA")).isNull() ? QTime() : qVenda.field(QStringLiteral("HORA")).asTime();
    DataSaida = qVenda.field(QStringLiteral("DATA_ENTRADASAIDA")).isNull()
        ? DataEmissao
        : qVenda.field(QStringLiteral("DATA_ENTRADASAIDA")).asDate();
    FinalidadeNFe = inteiro(texto(qVenda, "FINALIDADE"), 0);
    UsarContingencia = texto(qVenda, "STATUS").toUpper() == QLatin1String("CONTIGENCIA");
    const Currency totalNF = valor(qVenda, "TOTAL_NF");

    // 4. The customer, read once.
    db::Query qCliente(banco, FTransacao, QStringLiteral("SELECT * FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
    qCliente.setInt(QStringLiteral("CODIGO"), idCliente);
    qCliente.open();
    auto cliente = [&](const char* coluna) { return qCliente.eof() ? QString() : texto(qCliente, coluna).trimmed(); };
    QString contribuinte = cliente("CONTRIBUINTE_ICMS");
    if (contribuinte.isEmpty())
        contribuinte = QStringLiteral("1");
    const QString cpfCnpjCliente = digitos(cliente("CPF_CNPJ"));
    const QString ieCliente = digitos(cliente("INSC_ESTADUAL").toUpper());

    // 5. The document.
    NotaFiscal& nota = ANotas.Add();
    TNFe& nfe = nota.NFe();
    nfe.infRespTec.CNPJ.clear();
    nfe.infRespTec.xContato.clear();
    nfe.infRespTec.email.clear();
    nfe.infRespTec.fone.clear();

    // 6. Identification.
    if (aTipoOperacao.trimmed().isEmpty())
        falhar(QStringLiteral("Tipo de operação não informado! Use \"ENTRADA\" ou \"SAIDA\"."));
    const QString operacao = aTipoOperacao.toUpper();
    if (operacao != QLatin1String("SAIDA") && operacao != QLatin1String("ENTRADA"))
        falhar(QStringLiteral("Tipo de operação inválido: \"%1\". Use \"ENTRADA\" ou \"SAIDA\".").arg(aTipoOperacao));

    TIde& ide = nfe.Ide;
    ide.natOp = app::TUtilitarios::GetCFOPDescricao(FTransacao, CodCFOPVenda);
    ide.modelo = FEmpresa.NFE_MODELO;
    ide.serie = FEmpresa.NFE_SERIE;
    ide.nNF = numeroNFe;
    // The random code kept with the sale; without one the writer draws it.
    ide.cNF = qVenda.field(QStringLiteral("NFE_CNF")).asInt();
    // The sale's date and time as this computer's clock wrote them; the exit at the current time.
    // Both are written as the issuing UF's clock shows those instants.
    const QString ufEmitente = FEmpresa.END_UF.trimmed();
    const QDateTime agora = core::Agora();
    ide.dEmi = toolkit::DataHoraFiscalUF(QDateTime(DataEmissao, horaEmissao.isValid() ? horaEmissao : agora.time()),
                                         ufEmitente);
    ide.dSaiEnt = toolkit::DataHoraFiscalUF(QDateTime(DataSaida, agora.time()), ufEmitente);
    ide.hSaiEnt = ide.dSaiEnt;
    ide.tpNF = operacao == QLatin1String("SAIDA") ? TTipoNFe::tnSaida : TTipoNFe::tnEntrada;
    if (UsarContingencia) {
        ide.tpEmis = TFiscalTipoEmissao::teContingencia;
        ide.dhCont = toolkit::DataHoraFiscalUF(agora, ufEmitente);
        ide.xJust = kJustificativaContingencia;
    } else {
        ide.tpEmis = TFiscalTipoEmissao::teNormal;
    }
    ide.tpAmb = app::TUtilitariosCertificado::AmbienteEmpresa(FEmpresa.NFE_AMBIENTE);
    ide.verProc = kVersaoProcesso;
    const toolkit::UnidadeFederativa* uf = toolkit::BuscarUFPorSigla(FEmpresa.END_UF.trimmed());
    ide.cUF = uf ? uf->Codigo : 0;
    ide.cMunFG = FEmpresa.END_IDCIDADE;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    switch (FinalidadeNFe) {
    case 1: ide.finNFe = TnfFinalidadeNFe::fnComplementar; break;
    case 2: ide.finNFe = TnfFinalidadeNFe::fnAjuste; break;
    case 3: ide.finNFe = TnfFinalidadeNFe::fnDevolucao; break;
    default: ide.finNFe = TnfFinalidadeNFe::fnNormal; break;
    }
    const bool devolucao = ide.finNFe == TnfFinalidadeNFe::fnDevolucao;
    const bool ajuste = ide.finNFe == TnfFinalidadeNFe::fnAjuste;
    // A cancelled or denied NF-e sold nothing: none of it is given back, however long ago the
    // return was saved; and only its buyer gives back what it sold.
    if (devolucao)
        if (const QString recusa = TDevolucoesNFe::Recusa(FTransacao, FEmpresa.EMPRESA, texto(qVenda, "CHAVE_NFE_REFERENCIADA"),
                                                          CodigoVenda, idCliente);
            !recusa.isEmpty())
            falhar(recusa);

    // 7. Emitter.
    TEmit& emitente = nfe.Emit;
    app::PreencherEmitente(emitente, FEmpresa);
    emitente.EnderEmit.cPais = FEmpresa.END_IDPAIS;
    emitente.EnderEmit.xPais = FEmpresa.END_NOMEPAIS;
    {
        bool ok = false;
        const TnfCRT crt = StrToCRT(ok, QString::number(regime));
        if (ok)
            emitente.CRT = crt;
        else
            app::TSistemaMensagens::Atencao(QStringLiteral("Código do regime tributário \"%1\" desconhecido.").arg(regime));
    }
    if (FEmpresa.FK_CONTADOR > 0)
        nfe.autXML.New().CNPJCPF = app::TUtilitarios::GetCNPJContador(FTransacao, FEmpresa.FK_CONTADOR);

    // 8. Recipient.
    TDest& dest = nfe.Dest;
    ide.indFinal = TnfConsumidorFinal::cfNao;
    ide.idDest = TnfDestinoOperacao::doInterna;
    const bool exterior = cliente("END_UF").toUpper() == QLatin1String("EX");
    if (exterior)
        ide.idDest = TnfDestinoOperacao::doExterior;
    else if (FEmpresa.END_UF != cliente("END_UF"))
        ide.idDest = TnfDestinoOperacao::doInterestadual;
    // A customer saved as a contributor with the registration "ISENTO" is the layout's exempt
    // contributor: a contributor's IE cannot be empty.
    const bool isento = cliente("INSC_ESTADUAL").trimmed().compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0;
    switch (inteiro(contribuinte, 1) == 1 && isento ? 2 : inteiro(contribuinte, 1)) {
    case 1:
        dest.IE = ieCliente;
        dest.indIEDest = TindIEDest::inContribuinte;
        break;
    case 2:
        dest.IE = ieCliente;
        dest.indIEDest = TindIEDest::inIsento;
        break;
    default:
        dest.IE.clear();
        dest.indIEDest = TindIEDest::inNaoContribuinte;
        ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
        break;
    }
    dest.CNPJCPF = cpfCnpjCliente;
    dest.ISUF.clear();
    dest.xNome = cliente("NOME").left(60);
    dest.EnderDest.fone = digitos(cliente("FONE"));
    dest.EnderDest.CEP = cepInteiro(cliente("END_CEP"));
    dest.EnderDest.xLgr = cliente("END_ENDERECO");
    dest.EnderDest.nro = cliente("END_NUMERO");
    dest.EnderDest.xCpl = cliente("END_COMPLEMENTO");
    dest.EnderDest.xBairro = cliente("END_BAIRRO");
    dest.EnderDest.cMun = inteiro(cliente("END_IDCIDADE"), 0);
    dest.EnderDest.xMun = cliente("END_CIDADE");
    if (exterior) {
        // A customer abroad: its foreign document in place of a CPF or CNPJ, the layout's
        // municipality of the exterior.
        // The layout takes 5 to 20 characters without spaces, or none.
        const QString documento = cliente("CPF_CNPJ").remove(QLatin1Char(' '));
        dest.idEstrangeiro = documento.size() >= 5 && documento.size() <= 20 ? documento : QString();
        dest.CNPJCPF.clear();
        dest.EnderDest.cMun = 9999999;
        dest.EnderDest.xMun = QStringLiteral("EXTERIOR");
    }
    dest.EnderDest.UF = cliente("END_UF");
    dest.EnderDest.cPais = 1058;
    dest.EnderDest.xPais = QStringLiteral("BRASIL");
    qCliente.close();

    // 9. The items.
    std::vector<ItemVenda> itens;
    {
        db::Query qItens(banco, FTransacao,
                         QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA ORDER BY ITEM"));
        try {
            qItens.setInt(QStringLiteral("CODIGO"), CodigoVenda);
            qItens.setInt(QStringLiteral("EMPRESA"), FEmpresa.EMPRESA);
            for (qItens.open(); !qItens.eof(); qItens.next())
                itens.push_back(lerItem(qItens));
        } catch (const std::exception& e) {
            app::TSistemaMensagens::Atencao(QStringLiteral("Erro ao carregar itens da venda: ") + core::messageOf(e));
            throw;
        }
    }
    if (itens.empty())
        falhar(QStringLiteral("Nenhum item encontrado para a venda informada!"));

    // Freight and insurance of the sale go on the items, shared by their product values. A return
    // valued from the NF-e it returns carries in each item the share of the freight and insurance
    // that the item sold held in its bases: each item writes its own.
    std::vector<Currency> fretes = ratear(valor(qVenda, "VLR_FRETE").rounded(2), itens);
    std::vector<Currency> seguros = ratear(valor(qVenda, "VLR_SEGURO").rounded(2), itens);
    if (devolucao && std::any_of(itens.begin(), itens.end(), [](const ItemVenda& i) { return i.QtdeReferenciada > 0; }))
        for (size_t n = 0; n < itens.size(); ++n) {
            fretes[n] = itens[n].VlrFrete.rounded(2);
            seguros[n] = itens[n].VlrSeguro.rounded(2);
        }

    // An interstate sale to a final consumer who pays no ICMS carries each item's share for the
    // destination, at the destination state's internal rate and poverty fund as the shop keeps them.
    const bool partilha = ide.idDest == TnfDestinoOperacao::doInterestadual
        && ide.indFinal == TnfConsumidorFinal::cfConsumidorFinal && dest.indIEDest == TindIEDest::inNaoContribuinte;
    std::optional<app::TAliquotaUF> aliquotaDestino;
    if (partilha) {
        aliquotaDestino = app::LerAliquotaUF(FTransacao, dest.EnderDest.UF);
        if (!aliquotaDestino || aliquotaDestino->ICMS <= 0)
            falhar(QStringLiteral("A alíquota interna do ICMS do estado %1 não está na tabela \"ICMS por UF\". "
                                  "Informe-a antes de emitir a NF-e para um consumidor desse estado.")
                       .arg(dest.EnderDest.UF));
    }
    const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
    auto PreencherPartilha = [&](TICMSUFDest& grupo, const ItemVenda& item) {
        const app::TPartilhaICMSUFDest p = app::CalcularPartilhaUFDest(
            item.BaseIcms, item.Icms, item.VlrIcms, aliquotaDestino->ICMS, aliquotaDestino->FCP,
            Currency::fromDouble(terminal.PICMSINTERPART));
        grupo.vBCUFDest = p.vBCUFDest;
        grupo.vBCFCPUFDest = p.vBCFCPUFDest;
        grupo.pFCPUFDest = p.pFCPUFDest;
        grupo.pICMSUFDest = p.pICMSUFDest;
        grupo.pICMSInter = p.pICMSInter;
        grupo.pICMSInterPart = p.pICMSInterPart;
        grupo.vFCPUFDest = p.vFCPUFDest;
        grupo.vICMSUFDest = p.vICMSUFDest;
        grupo.vICMSUFRemet = p.vICMSUFRemet;
    };

    // 10. One det per item. The product row is read by its code, once per item.
    db::Query qProduto(banco, FTransacao,
                       QStringLiteral("SELECT ID_CST_ORIGEM, ID_CST_ICMS, ID_CSOSN_ICMS, INDESCALA, ID_CST_IPI, "
                                      "CODIGO_BARRA FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
    qProduto.prepare();
    for (size_t n = 0; n < itens.size(); ++n) {
        const ItemVenda& item = itens[n];
        const QString codigoProduto = QString::number(item.IdProduto);

        ProdutoItem produto;
        qProduto.setInt(QStringLiteral("CODIGO"), item.IdProduto);
        qProduto.open();
        if (!qProduto.eof()) {
            produto.Origem = campoInteiro(qProduto, "ID_CST_ORIGEM");
            produto.CstIcms = campoInteiro(qProduto, "ID_CST_ICMS");
            produto.Csosn = campoInteiro(qProduto, "ID_CSOSN_ICMS");
            produto.TextoCstIcms = texto(qProduto, "ID_CST_ICMS").trimmed();
            produto.TextoCsosn = texto(qProduto, "ID_CSOSN_ICMS").trimmed();
            produto.CstIpi = campoInteiro(qProduto, "ID_CST_IPI");
            produto.IndEscala = texto(qProduto, "INDESCALA").trimmed();
            produto.CodigoBarra = texto(qProduto, "CODIGO_BARRA").trimmed();
        }
        qProduto.close();

        // 1. The last purchase's fiscal data.
        const std::optional<app::TCompraItemFiscal> compra = app::TUtilitarios::GetItemFiscal(FTransacao, codigoProduto);

        TDetCollectionItem& det = nfe.Det.New();
        TProd& prod = det.Prod;
        // 2.-4. Product.
        prod.nItem = item.Item;
        prod.cProd = codigoProduto;
        prod.xProd = item.Descricao;
        prod.EXTIPI.clear();
        prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
        prod.CFOP = item.CFOP;
        // Goods sold abroad: the same operation in the exterior's CFOP group (5102/6102 -> 7102).
        if (exterior && (item.CFOP.trimmed().startsWith(QLatin1Char('5')) || item.CFOP.trimmed().startsWith(QLatin1Char('6'))))
            prod.CFOP = QLatin1Char('7') + item.CFOP.trimmed().mid(1);
        prod.uCom = item.Und;
        prod.uTrib = item.Und;
        prod.qCom = item.Quantidade;
        prod.qTrib = item.Quantidade;
        prod.vUnCom = item.VlrUnit.toDouble();
        prod.vUnTrib = item.VlrUnit.toDouble();
        prod.vProd = item.vProd;
        prod.vDesc = item.VlrDesconto;
        prod.vOutro = item.VlrOutros.rounded(2);
        prod.vFrete = fretes[n];
        prod.vSeg = seguros[n];
        prod.NCM = digitos(item.NCM);
        if (!item.CEST.trimmed().isEmpty())
            prod.CEST = digitos(item.CEST);

        // 7. ICMS. The code the regime asks for (a CSOSN, or a CST) must be there: a product saved
        // without it stops here, naming the item and the product, rather than going out as CST 00.
        const QString semCodigo = app::FaltaCodigoICMS(regime, item.Item, codigoProduto, item.Descricao,
                                                       produto.TextoCstIcms, produto.TextoCsosn, QStringLiteral("NF-e"));
        if (!semCodigo.isEmpty())
            falhar(semCodigo);
        // The product's situation, whoever buys: each item in its situation's group.
        TICMS& icms = det.Imposto.ICMS;
        // To a consumer of another state who pays no ICMS the goods go without ST, in the situation
        // the item's taxes were computed in: the destination takes its share instead.
        const int cstIcms = partilha ? app::SituacaoSemST(QString::number(produto.CstIcms)).toInt() : produto.CstIcms;
        const int csosn = partilha ? app::SituacaoSemST(QString::number(produto.Csosn)).toInt() : produto.Csosn;
        icms.CST = StrToCSTIcms(QStringLiteral("%1").arg(cstIcms, 2, 10, QLatin1Char('0')));
        // A product of a normal regime may have no CSOSN: the document has none either.
        icms.CSOSN = produto.TextoCsosn.isEmpty() ? TCSOSNIcms::csosnVazio : StrToCSOSNIcms(QString::number(csosn));
        icms.orig = StrToOrigemMercadoria(QString::number(produto.Origem));
        icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
        // Every amount at the two decimals the document carries; the totals below are their sums.
        icms.vBC = Currency();
        icms.pICMS = item.Icms.rounded(4);
        icms.vICMS = item.VlrIcms.rounded(2);
        if (regime == 1) {
            if (icms.CST == TCSTIcms::cst60) {
                icms.vBC = Currency();
            } else if (produto.Csosn == 900) {
                // A CSOSN 900 item carries the base the document's ICMS total adds up: the value
                // of its operation, with the ICMS the item holds.
                icms.vBC = item.vProd;
            } else {
                icms.pICMS = Currency();
                icms.vICMS = Currency();
            }
        } else {
            icms.vBC = item.BaseIcms.rounded(2);
        }
        icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
        // The reduction the base was computed with and the poverty fund of the own operation.
        if (regime != 1) {
            icms.pRedBC = item.PRedBC.rounded(4);
            icms.vBCFCP = item.VBCFCP.rounded(2);
            icms.pFCP = item.PFCP.rounded(4);
            icms.vFCP = item.VFCP.rounded(2);
        }
        // Goods whose ST was retained before (CST 60, CSOSN 500): the retained figures of the last
        // purchase (the supplier's ST, or what it had retained itself), for the quantity sold.
        const bool stRetido = regime == 1 ? icms.CSOSN == TCSOSNIcms::csosn500 : icms.CST == TCSTIcms::cst60;
        if (stRetido && compra) {
            auto ou = [](Currency a, Currency b) { return a > 0 ? a : b; };
            icms.pST = ou(compra->PST, compra->PICMSST).rounded(4);
            icms.vBCSTRet = core::produtoArredondado(ou(compra->VBCSTRet, compra->VBCST), item.Quantidade, 2);
            icms.vICMSSTRet = core::produtoArredondado(ou(compra->VICMSSTRet, compra->VICMSST), item.Quantidade, 2);
            icms.vICMSSubstituto = core::produtoArredondado(ou(compra->VICMSSubstituto, compra->VICMS), item.Quantidade, 2);
        }
        if (devolucao) {
            icms.vBC = item.BaseIcms.rounded(2);
            icms.pICMS = item.Icms.rounded(4);
            icms.vICMS = item.VlrIcms.rounded(2);
        }
        // The item's substitution, which the sale's total already holds.
        if (carregaST(emitente.CRT, icms)) {
            icms.vBCST = item.BIcmsST.rounded(2);
            icms.pMVAST = item.MvaST.rounded(4);
            icms.pICMSST = item.IcmsST.rounded(4);
            icms.vICMSST = item.VlrIcmsST.rounded(2);
            icms.vBCFCPST = item.VBCFCPST.rounded(2);
            icms.pFCPST = item.PFCPST.rounded(4);
            icms.vFCPST = item.VFCPST.rounded(2);
        }

        // The destination's share of an interstate sale to a consumer who pays no ICMS, for an
        // item the ICMS taxes (an exempt item or one whose ST was paid shares nothing).
        if (partilha && item.BaseIcms > 0)
            PreencherPartilha(det.Imposto.ICMSUFDest, item);

        // 8. IPI.
        TIPI& ipi = det.Imposto.IPI;
        {
            bool ok = false;
            ipi.CST = StrToCstIpi(ok, QStringLiteral("%1").arg(produto.CstIpi, 2, 10, QLatin1Char('0')));
            if (!ok)
                ipi.CST = TnfCstIpi::ipi00;
        }
        if (devolucao && (item.VlrIpi > 0 || item.QtdeReferenciada > 0)) {
            // The goods returned, as the share of what the referenced document's item sold (all of
            // it when that document is not known here), with their IPI in its own group.
            det.pDevol = item.QtdeReferenciada > 0 ? std::min(Currency(100), (item.Quantidade * Currency(100) / item.QtdeReferenciada).rounded(2))
                                                   : Currency(100);
            det.vIPIDevol = item.VlrIpi.rounded(2);
        } else if (item.VlrIpi > 0) {
            ipi.vBC = item.BaseIpi.rounded(2);
            ipi.pIPI = item.Ipi;
            ipi.vIPI = item.VlrIpi.rounded(2);
        }

        // 9. PIS and COFINS.
        TPIS& pis = det.Imposto.PIS;
        pis.CST = StrToCSTPis(QStringLiteral("%1").arg(item.CstPis, 2, 10, QLatin1Char('0')));
        if (item.VPis > 0) {
            pis.vBC = item.BasePis.rounded(2);
            pis.pPIS = item.PPis;
            pis.vPIS = item.VPis.rounded(2);
        }
        TCOFINS& cofins = det.Imposto.COFINS;
        cofins.CST = StrToCSTCofins(QStringLiteral("%1").arg(item.CstCofins, 2, 10, QLatin1Char('0')));
        if (item.VCofins > 0) {
            cofins.vBC = item.BaseCofins.rounded(2);
            cofins.pCOFINS = item.PCofins;
            cofins.vCOFINS = item.VCofins.rounded(2);
        }

        // 10. Tax reform: every item states its situation; its amounts go where its CST's group
        // holds them. A classification the document cannot use stops the composition in words.
        if (reforma) {
            if (item.CstIbsCbs.isEmpty())
                abortarComMensagem(mensagemItem(item, QStringLiteral("CST IBS/CBS não configurado!\r\nConfigure o CST IBS/CBS no cadastro do produto antes de emitir a NFe.")));
            if (item.CClassTrib.isEmpty())
                abortarComMensagem(mensagemItem(item, QStringLiteral("Classificação Tributária (cClassTrib) não configurada!\r\nConfigure no cadastro do produto antes de emitir a NFe.")));
            const std::optional<app::TClassificacaoReforma> classificacao =
                app::LerClassificacaoReforma(FTransacao, item.IdCstIbsCbs);
            if (item.IdCstIbsCbs > 0) {
                const QString recusa = app::RecusaClassificacaoReforma(classificacao, ide.modelo, item.Descricao);
                if (!recusa.isEmpty())
                    abortarComMensagem(mensagemItem(item, recusa));
            }
            app::TReformaItem r;
            r.CST = item.CstIbsCbs;
            r.cClassTrib = item.CClassTrib;
            r.AliquotaIBSUF = item.AliqIbsUf;
            r.AliquotaIBSMun = item.AliqIbsMun;
            r.AliquotaCBS = item.AliqCbs;
            if (classificacao) {
                r.ReducaoIBS = classificacao->PRED_IBS;
                r.ReducaoCBS = classificacao->PRED_CBS;
            }
            r.Base = item.BaseIbsCbs;
            r.IBSUF = item.VlrIbsUf;
            r.IBSMun = item.VlrIbsMun;
            r.CBS = item.VlrCbs;
            try {
                app::PreencherIBSCBS(det.Imposto.IBSCBS, r, ide.modelo);
            } catch (const std::exception& e) {
                abortarComMensagem(mensagemItem(item, QStringLiteral("CST IBS/CBS inválido: \"%1\"\r\nCorrija no cadastro do produto antes de emitir a NFe.\r\n\r\nErro: %2")
                                                          .arg(item.CstIbsCbs, core::messageOf(e))));
            }
            if (item.AliqIs > 0 && item.VlrIs > 0) {
                if (item.CstIs.isEmpty())
                    abortarComMensagem(mensagemItem(item, QStringLiteral("CST IS (Imposto Seletivo) não configurado!\r\nConfigure no cadastro do produto antes de emitir a NFe.")));
                if (item.CClassTribIs.isEmpty())
                    abortarComMensagem(mensagemItem(item, QStringLiteral("Classificação Tributária IS não configurada!\r\nConfigure no cadastro do produto antes de emitir a NFe.")));
                TgIS& is = det.Imposto.ISel;
                try {
                    is.CSTIS = StrToCSTIS(item.CstIs);
                } catch (const std::exception& e) {
                    abortarComMensagem(mensagemItem(item, QStringLiteral("CST IS inválido: \"%1\"\r\nCorrija no cadastro do produto antes de emitir a NFe.\r\n\r\nErro: %2")
                                                              .arg(item.CstIs, core::messageOf(e))));
                }
                is.cClassTribIS = item.CClassTribIs;
                is.vBCIS = item.BaseIs.toDouble();
                is.pIS = item.AliqIs.toDouble();
                is.vIS = item.VlrIs.toDouble();
                is.uTrib = prod.uTrib;
                is.qTrib = prod.qTrib.toDouble();
            }
        }

        // 11. Scale indicator.
        if (produto.IndEscala == QLatin1String("S")) {
            prod.indEscala = TnfIndEscala::ieRelevante;
        } else if (produto.IndEscala == QLatin1String("N")) {
            prod.indEscala = TnfIndEscala::ieNaoRelevante;
            prod.CNPJFab = app::TUtilitarios::GetCNPJFabricante(FTransacao, codigoProduto);
        } else {
            prod.indEscala = TnfIndEscala::ieNenhum;
        }

        // 12. GTIN: the product keeps it in its own row or among its further codes.
        const QString gtin = app::GTINDeDocumento(produto.CodigoBarra) ? produto.CodigoBarra
                                                                      : app::GTINProduto(FTransacao, item.IdProduto);
        prod.cEAN = gtin.isEmpty() ? QStringLiteral("SEM GTIN") : gtin;
        prod.cEANTrib = prod.cEAN;
    }

    // 11. Totals: the sums of the items as the document carries them, so each total is what
    // SEFAZ adds up from the items; vNF by the layout's sum.
    TotalizarNFe(nfe);

    // 12. Transport.
    TTransp& transp = nfe.Transp;
    switch (inteiro(texto(qVenda, "FRETE"), 9)) {
    case 0: transp.modFrete = TnfModalidadeFrete::mfContaEmitente; break;
    case 1: transp.modFrete = TnfModalidadeFrete::mfContaDestinatario; break;
    case 2: transp.modFrete = TnfModalidadeFrete::mfContaTerceiros; break;
    case 3: transp.modFrete = TnfModalidadeFrete::mfProprioRemetente; break;
    case 4: transp.modFrete = TnfModalidadeFrete::mfProprioDestinatario; break;
    default: transp.modFrete = TnfModalidadeFrete::mfSemFrete; break;
    }
    if (idTransportadora > 0) {
        db::Query qTransp(banco, FTransacao, QStringLiteral("SELECT * FROM CAD_TRANSPORTADORA WHERE CODIGO = :CODIGO"));
        qTransp.setInt(QStringLiteral("CODIGO"), idTransportadora);
        qTransp.open();
        auto campo = [&](const char* coluna) { return qTransp.eof() ? QString() : texto(qTransp, coluna).trimmed(); };
        transp.Transporta.CNPJCPF = digitos(campo("CPF_CNPJ"));
        transp.Transporta.IE = digitos(campo("RG_IE"));
        // The layout's lengths (60), as the recipient's name: a register's longer text is cut, not
        // a document refused at validation.
        transp.Transporta.xNome = campo("NOME").left(60).trimmed();
        transp.Transporta.xEnder = campo("END_ENDERECO").left(60).trimmed();
        transp.Transporta.xMun = campo("END_CIDADE").left(60).trimmed();
        transp.Transporta.UF = campo("END_UF");
        TVolCollectionItem& vol = transp.Vol.New();
        vol.qVol = static_cast<int>(valor(qVenda, "FRETE_QUANTIDADE").toDouble());
        vol.esp = texto(qVenda, "FRETE_ESPECIE");
        vol.marca = texto(qVenda, "FRETE_MARCA");
        vol.nVol = texto(qVenda, "FRETE_NUMERO");
        vol.pesoB = valor(qVenda, "FRETE_PBRUTO");
        vol.pesoL = valor(qVenda, "FRETE_PLIQUIDO");
    }

    // 13. Billing and payments.
    // A document without payment (an adjustment, a return) bills nothing: no invoice.
    TCobr& cobr = nfe.Cobr;
    if (!ajuste && !devolucao) {
        cobr.Fat.nFat = QString::number(numeroNFe);
        cobr.Fat.vOrig = totalNF.rounded(2);
        cobr.Fat.vDesc = Currency();
        cobr.Fat.vLiq = totalNF.rounded(2);
    }
    // The editor keeps the key as its mask shows it, punctuated: the document takes its digits.
    // A return and a complementary note name the document they return or complement.
    if (devolucao || ide.finNFe == TnfFinalidadeNFe::fnComplementar)
        ide.NFref.New().refNFe = digitos(texto(qVenda, "CHAVE_NFE_REFERENCIADA"));
    const int idForma = qVenda.field(QStringLiteral("ID_FORMAPAGTO")).asInt();
    if (ajuste || devolucao) {
        TpagCollectionItem& pag = nfe.pag.New();
        pag.tPag = TnfFormaPagamento::fpSemPagamento;
        pag.vPag = Currency();
    } else if (idForma > 0) {
        const QString tipo = app::TUtilitarios::GetTipoPagamento(FTransacao, idForma);
        auto novoPagamento = [&](TnfIndicadorPagamento ind, TnfFormaPagamento forma) -> TpagCollectionItem& {
            TpagCollectionItem& pag = nfe.pag.New();
            pag.indPag = ind;
            pag.tPag = forma;
            // The whole note, whatever instalment plan it was billed in.
            pag.vPag = totalNF;
            return pag;
        };
        if (tipo == QLatin1String("FPCREDITOLOJA") || tipo == QLatin1String("FBOLETO")) {
            db::Query qFatura(banco, FTransacao);
            app::TUtilitarios::GetFaturaNFe(qFatura, FEmpresa.EMPRESA, CodigoVenda);
            bool temFaturas = false;
            for (; !qFatura.eof(); qFatura.next()) {
                temFaturas = true;
                TDupCollectionItem& dup = cobr.Dup.New();
                dup.nDup = QStringLiteral("%1").arg(qFatura.field(QStringLiteral("PARCELA")).asInt(), 3, 10, QLatin1Char('0'));
                dup.dVenc = QDateTime(qFatura.field(QStringLiteral("VENCIMENTO")).asDate(), QTime(0, 0));
                dup.vDup = valor(qFatura, "VALOR_ORIGINAL");
            }
            if (temFaturas)
                novoPagamento(TnfIndicadorPagamento::ipPrazo, tipo == QLatin1String("FBOLETO")
                                                                  ? TnfFormaPagamento::fpBoletoBancario
                                                                  : TnfFormaPagamento::fpCreditoLoja);
        } else if (tipo == QLatin1String("FPDINHEIRO")) {
            novoPagamento(TnfIndicadorPagamento::ipVista, TnfFormaPagamento::fpDinheiro);
        } else if (tipo == QLatin1String("FPINSTANTANEO")) {
            novoPagamento(TnfIndicadorPagamento::ipVista, TnfFormaPagamento::fpPagamentoInstantaneoEstatico);
        } else if (tipo == QLatin1String("FPCARTAODEBITO") || tipo == QLatin1String("FPCARTAOCREDITO")) {
            const bool debito = tipo == QLatin1String("FPCARTAODEBITO");
            TpagCollectionItem& pag = novoPagamento(debito ? TnfIndicadorPagamento::ipVista : TnfIndicadorPagamento::ipPrazo,
                                                    debito ? TnfFormaPagamento::fpCartaoDebito
                                                           : TnfFormaPagamento::fpCartaoCredito);
            // A card group is written only with its integration type: the card was charged on a
            // terminal of its own, and its brand and authorisation go with it.
            pag.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
            pag.CNPJ = texto(qVenda, "CARTAO_CNPJ");
            pag.cAut = texto(qVenda, "CARTAO_NUMERO_AUTORIZACAO");
            // The brand row the sale names gives its place in the layout's brand table (IDFISCAL).
            db::Query qBandeira(banco, FTransacao, QStringLiteral("SELECT IDFISCAL FROM CAD_BANDEIRACARTAO WHERE ID = :ID"));
            qBandeira.setInt(QStringLiteral("ID"), qVenda.field(QStringLiteral("CARTAO_TPBANDEIRA")).asInt());
            qBandeira.open();
            pag.tBand = qBandeira.eof() || qBandeira.field(0).isNull() ? bcNaoInformado
                                                                        : BandeiraCartaoDaPosicao(qBandeira.field(0).asInt());
        } else if (tipo == QLatin1String("FPCHEQUE")) {
            novoPagamento(TnfIndicadorPagamento::ipPrazo, TnfFormaPagamento::fpCheque);
        }
    }

    // 14. Additional data.
    nfe.InfAdic.infCpl = texto(qVenda, "OBS1");
    nfe.InfAdic.infAdFisco = texto(qVenda, "OBS2");
    nfe.exporta.UFembarq.clear();
    nfe.exporta.xLocEmbarq.clear();
    nfe.compra.xNEmp.clear();
    nfe.compra.xPed.clear();
    nfe.compra.xCont.clear();
}

} // namespace tolv::invoices
