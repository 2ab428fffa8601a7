// TNFCeService::MontarNFCe: the NFC-e document of the open sale.
#include "pos/nfce/NFCeService.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/impostos/ClassificacaoReforma.h"
#include "app/impostos/CompraItemFiscal.h"
#include "app/documentos/EmitenteEmpresa.h"
#include "app/impostos/ItemVendaFiscal.h"
#include "app/parcelas/PartesFormaPagamento.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/BandeiraCartao.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TotaisNFe.h"
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Errors.h"
#include "platform/core/Relogio.h"
#include "platform/db/Query.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Gtin.h"
#include "pos/cliente/ClienteRecord.h"
#include "pos/modulo/AjusteFormasPagamento.h"
#include "invoices/nfce/TributosVenda.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <QDateTime>

namespace tolv::pos {

using core::Currency;

namespace {

double Numero(const db::Row& aLinha, const char* aColuna)
{
    return aLinha.value(QLatin1String(aColuna)).toDouble();
}

Currency Valor(const db::Row& aLinha, const char* aColuna)
{
    return Currency::fromDouble(Numero(aLinha, aColuna));
}

QString Texto(const db::Row& aLinha, const char* aColuna)
{
    return aLinha.value(QLatin1String(aColuna)).toString().trimmed();
}

// An amount of the row at the two decimals the document carries.
Currency Dois(const db::Row& aLinha, const char* aColuna)
{
    return Valor(aLinha, aColuna).rounded(2);
}

int Inteiro(const QString& aTexto)
{
    bool ok = false;
    const int v = aTexto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The IBGE code of a state abbreviation; 0 when unknown.
int CodigoUF(const QString& aUF)
{
    for (int codigo = 11; codigo <= 53; ++codigo)
        if (fiscal::CUFToUF(codigo).compare(aUF, Qt::CaseInsensitive) == 0)
            return codigo;
    return 0;
}

[[noreturn]] void Parar(const QString& aMensagem)
{
    app::TSistemaMensagens::Atencao(aMensagem);
    throw TParadaSilenciosa{};
}

QString Cabecalho(int aItem, const QString& aProduto)
{
    return QStringLiteral("Item %1 - Produto: %2\r\n\r\n").arg(aItem).arg(aProduto);
}

// The sale's number and the random code of its key in the row, committed at once. The stored
// code is kept while the number stays, so the document sent again has the same key.
int GravarNumeroVenda(int aIDVenda, int aNumero)
{
    db::Database& banco = app::dmConexao().DBConexao();
    app::TTransacaoIniciada t(banco);
    db::Query atual(banco, *t, QStringLiteral("SELECT NUMERO_NOTAFISCAL, NFE_CNF FROM VENDAS WHERE CODIGO = :CODIGO"));
    atual.setInt(QStringLiteral("CODIGO"), aIDVenda);
    atual.open();
    if (atual.eof())
        throw core::Error(QStringLiteral("Venda %1 não encontrada.").arg(aIDVenda));
    int cnf = atual.field(QStringLiteral("NFE_CNF")).isNull() ? 0 : atual.field(QStringLiteral("NFE_CNF")).asInt();
    const int numero = atual.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInt();
    atual.close();
    if (numero == aNumero && cnf > 0 && toolkit::CodigoNumericoValido(cnf, aNumero))
        return cnf;
    cnf = toolkit::GerarCodigoNumerico(aNumero);
    db::Query gravar(banco, *t,
                     QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :NUMERO, NFE_CNF = :CNF WHERE CODIGO = :CODIGO"));
    gravar.setInt(QStringLiteral("NUMERO"), aNumero);
    gravar.setInt(QStringLiteral("CNF"), cnf);
    gravar.setInt(QStringLiteral("CODIGO"), aIDVenda);
    gravar.execute();
    t.Confirmar();
    return cnf;
}

// The rows of a statement whose one parameter is :CODIGO, read in the caller's transaction.
QList<db::Row> LerLinhas(db::Transaction& aTransacao, const QString& aSQL, int aCodigo)
{
    db::Query q(aTransacao.database(), aTransacao, aSQL);
    q.setInt(QStringLiteral("CODIGO"), aCodigo);
    QList<db::Row> linhas;
    for (q.open(); !q.eof(); q.next()) {
        db::Row linha;
        for (int c = 0; c < q.fieldCount(); ++c)
            linha.insert(q.field(c).name(), q.field(c).asVariant());
        linhas << linha;
    }
    q.close();
    return linhas;
}

// The brand of a card row: the fiscal brand code the card dialog stored, when a brand of the
// register has it; a card without a brand (none registered, none chosen) claims none.
fiscal::TnfBandeiraCartao BandeiraRegistrada(db::Transaction& t, const db::Field& codigo)
{
    if (codigo.isNull())
        return fiscal::bcNaoInformado;
    db::Query q(t.database(), t, QStringLiteral("SELECT FIRST 1 1 FROM CAD_BANDEIRACARTAO WHERE IDFISCAL = :IDFISCAL"));
    q.setInt(QStringLiteral("IDFISCAL"), codigo.asInt());
    q.open();
    return q.eof() ? fiscal::bcNaoInformado : fiscal::BandeiraCartaoDaPosicao(codigo.asInt());
}

} // namespace

QString TNFCeService::VersaoProcesso()
{
    QString versao = app::TUtilitarios::GetVersao(QCoreApplication::applicationFilePath());
    if (versao.isEmpty())
        versao = QStringLiteral(TOLV_VERSAO_PROGRAMA);
    QStringList partes = versao.split(QLatin1Char('.'));
    while (partes.size() < 4)
        partes << QStringLiteral("0");
    return QStringLiteral("Tolv ") + partes.mid(0, 4).join(QLatin1Char('.'));
}

void TNFCeService::MontarNFCe(int aNumero, bool aContingencia)
{
    using namespace fiscal;
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
    TConfiguracoesNFe& cfg = FiscalNFe.Configuracoes();

    // 1. the terminal's QR-code version, restored after the generation
    const TnfVersaoQrCode versaoQR = static_cast<TnfVersaoQrCode>(std::clamp(terminal.NFCE_QRCODE, 0, 3));
    cfg.Geral().VersaoQRCode = versaoQR;

    // 2. the number (and its key's random code) in the sale row
    const int cnf = GravarNumeroVenda(FIDVenda, aNumero);
    FNumeroAtual = aNumero;

    db::Database& banco = app::dmConexao().DBConexao();
    // The sale, its items and every lookup below are read in one transaction.
    app::TTransacaoIniciada t(banco);
    const QList<db::Row> vendas = LerLinhas(*t, QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :CODIGO"), FIDVenda);
    if (vendas.isEmpty())
        throw core::Error(QStringLiteral("Venda %1 não encontrada.").arg(FIDVenda));
    const db::Row& venda = vendas.first();
    // Cancelled items (STATUS 'C') stay in the sale for its record but are not sold. Each item
    // comes with the columns of its product, the product whose CODIGO is the item's ID_PRODUTO
    // (a product whose reference reads like that code is another product).
    const QList<db::Row> itens = LerLinhas(
        *t,
        QStringLiteral("SELECT I.*, P.ID_CST_PIS AS PROD_CST_PIS, P.ID_CST_COFINS AS PROD_CST_COFINS, "
                       "P.ID_CST_ORIGEM AS PROD_CST_ORIGEM, P.ID_CST_ICMS AS PROD_CST_ICMS, "
                       "P.ID_CSOSN_ICMS AS PROD_CSOSN_ICMS, P.INDESCALA AS PROD_INDESCALA, P.ID_ANP AS PROD_ANP, "
                       "P.CODIGO_BARRA AS PROD_CODIGO_BARRA "
                       "FROM VENDAS_ITENS I LEFT JOIN CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO "
                       "WHERE I.CODIGO = :CODIGO AND COALESCE(I.STATUS, '') <> 'C' ORDER BY I.ITEM"),
        FIDVenda);

    // 3. one document
    FiscalNFe.NotasFiscais().Clear();
    NotaFiscal& nota = FiscalNFe.NotasFiscais().Add();
    TNFe& nfe = nota.NFe();
    const QDateTime agora = toolkit::DataHoraFiscalUF(core::Agora(), empresa.END_UF);

    nfe.infNFe.Versao = 4.0;
    TIde& ide = nfe.Ide;
    ide.natOp = QStringLiteral("VENDA CONSUMIDOR");
    ide.modelo = 65;
    bool serieOk = false;
    ide.serie = empresa.NFCE_SERIE.trimmed().toInt(&serieOk);
    if (!serieOk)
        throw core::ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(empresa.NFCE_SERIE));
    ide.nNF = aNumero;
    ide.cNF = cnf;
    ide.dEmi = agora;
    ide.dSaiEnt = agora;
    ide.hSaiEnt = agora;
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TnfDestinoOperacao::doInterna;
    ide.verProc = VersaoProcesso();
    ide.cUF = empresa.END_IDUF > 0 ? empresa.END_IDUF : CodigoUF(empresa.END_UF.trimmed());
    ide.cMunFG = empresa.END_IDCIDADE;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.tpImp = TFiscalTipoImpressao::tiNFCe;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.procEmi = TFiscalProcessoEmissao::peAplicativoContribuinte;
    ide.tpAmb = cfg.WebServices().Ambiente;
    if (aContingencia) {
        cfg.Geral().setFormaEmissao(TFiscalTipoEmissao::teOffLine);
        ide.tpEmis = TFiscalTipoEmissao::teOffLine;
        ide.dhCont = agora;
        // Why the NFC-e leaves in contingency, as the NF-e says it: SEFAZ's service paused, or no
        // way to reach it.
        ide.xJust = FParalisada ? QStringLiteral("SERVICO DA SEFAZ EM PARALISACAO") : QStringLiteral("ERRO ACESSO WEBSERVICE");
    } else {
        cfg.Geral().setFormaEmissao(TFiscalTipoEmissao::teNormal);
        ide.tpEmis = TFiscalTipoEmissao::teNormal;
    }
    FContigencia = aContingencia;

    nfe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;

    TEmit& emitente = nfe.Emit;
    app::PreencherEmitente(emitente, empresa);
    emitente.EnderEmit.cPais = 1058;
    emitente.EnderEmit.xPais = QStringLiteral("BRASIL");
    emitente.CNAE = empresa.ATIVIDADE_CNAE;
    bool ok = false;
    emitente.CRT = StrToCRT(ok, QString::number(empresa.REGIME_TRIB));

    const QString contador = app::TUtilitarios::GetCNPJContador(*t, empresa.FK_CONTADOR);
    if (!contador.trimmed().isEmpty())
        nfe.autXML.New().CNPJCPF = QString(contador).remove(QRegularExpression(QStringLiteral("\\D")));

    TDest& dest = nfe.Dest;
    dest.CNPJCPF = mCliente->Documento;
    dest.xNome = mCliente->Nome;
    dest.ISUF.clear();
    dest.EnderDest.fone = mCliente->Fone;
    dest.EnderDest.xLgr = mCliente->Endereco;
    dest.EnderDest.nro = mCliente->Numero;
    dest.EnderDest.xCpl = mCliente->Complemento;
    dest.EnderDest.xBairro = mCliente->Bairro;
    dest.EnderDest.xMun = mCliente->Cidade;
    dest.EnderDest.cMun = mCliente->IDCidade;
    dest.EnderDest.UF = mCliente->UF;
    dest.EnderDest.CEP = mCliente->CEP;
    dest.EnderDest.cPais = mCliente->IDPais;
    dest.EnderDest.xPais = mCliente->Pais;
    dest.indIEDest = TindIEDest::inNaoContribuinte;

    const bool reforma = empresa.GERA_REFORMA_TRIBUTARIA.trimmed() == QLatin1String("SIM");
    const int cfopVenda = venda.value(QStringLiteral("CFOP")).toInt();
    Currency totFederal, totEstadual;

    QHash<int, std::optional<app::TClassificacaoReforma>> classificacoes; // each classification read once

    for (const db::Row& linha : itens) {
        const QString produto = Texto(linha, "ID_PRODUTO");
        const int cstPIS = Inteiro(Texto(linha, "PROD_CST_PIS"));
        const int cstCOFINS = Inteiro(Texto(linha, "PROD_CST_COFINS"));
        const int origem = Inteiro(Texto(linha, "PROD_CST_ORIGEM"));
        const int cstICMS = Inteiro(Texto(linha, "PROD_CST_ICMS"));
        const int csosn = Inteiro(Texto(linha, "PROD_CSOSN_ICMS"));
        const QString indEscala = Texto(linha, "PROD_INDESCALA");
        const QString anp = Texto(linha, "PROD_ANP");
        const QString codigoBarra = Texto(linha, "PROD_CODIGO_BARRA");

        TDetCollectionItem& det = nfe.Det.New();
        TProd& prod = det.Prod;
        const Currency quantidade = Valor(linha, "QUANTIDADE");
        const double unitario = Numero(linha, "VLR_UNIT");
        prod.CEST.clear();
        prod.CFOP = Texto(linha, "CFOP");
        prod.NCM = Texto(linha, "NCM");
        prod.nItem = linha.value(QStringLiteral("ITEM")).toInt();
        prod.cProd = produto;
        prod.xProd = Texto(linha, "DESCRICAO");
        prod.EXTIPI.clear();
        prod.qCom = quantidade;
        prod.qTrib = prod.qCom;
        prod.vUnCom = unitario;
        prod.vUnTrib = unitario;
        prod.uCom = Texto(linha, "UND");
        prod.uTrib = prod.uCom;
        // The item's value as the checkout charged it: the exact price times the quantity,
        // rounded once to the cent by the same rule.
        prod.vProd = core::produtoArredondado(quantidade, Valor(linha, "VLR_UNIT"), 2);
        prod.vDesc = Dois(linha, "VLR_DESCONTO");
        prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;

        const Currency federal = Dois(linha, "IN_VL_FEDERAL");
        const Currency estadual = Dois(linha, "IN_VL_ESTADUAL");
        det.Imposto.vTotTrib = federal + estadual;
        totFederal += federal;
        totEstadual += estadual;

        // ICMS
        TICMS& icms = det.Imposto.ICMS;
        icms.orig = StrToOrig(ok, QString::number(origem));
        // The product's situation, each in its layout group (one the NFC-e does not accept is named
        // by the rule table before anything is sent).
        icms.CST = StrToCST(ok, QStringLiteral("%1").arg(cstICMS, 2, 10, QLatin1Char('0')));
        if (!ok)
            icms.CST = TCSTIcms::cstVazio;
        icms.CSOSN = StrToCSOSN(ok, QString::number(csosn));
        if (!ok)
            icms.CSOSN = TCSOSNIcms::csosnVazio;
        // The ICMS code the regime asks for (a CSOSN, or a CST): a product saved without it stops
        // here, naming the item and the product, rather than at the schema check or as CST 00.
        const QString semCodigo = app::FaltaCodigoICMS(empresa.REGIME_TRIB, prod.nItem, produto, prod.xProd,
                                                       Texto(linha, "PROD_CST_ICMS"), Texto(linha, "PROD_CSOSN_ICMS"),
                                                       QStringLiteral("NFC-e"));
        if (!semCodigo.isEmpty())
            Parar(semCodigo);
        icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
        icms.vBC = 0;
        icms.pICMS = Valor(linha, "ICMS").rounded(4);
        icms.vICMS = Dois(linha, "VLR_ICMS");
        if (empresa.REGIME_TRIB == 1) {
            if (cstICMS != 60) {
                icms.pICMS = 0;
                icms.vICMS = 0;
            }
        } else {
            icms.vBC = Dois(linha, "BASE_ICMS");
        }
        icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
        // The item's own substitution, deferral, base reduction and poverty fund, as its taxes
        // were computed.
        const bool simples = empresa.REGIME_TRIB == 1 || empresa.REGIME_TRIB == 4;
        if (!simples) {
            icms.pRedBC = Valor(linha, "PREDBC_ICMS").rounded(4);
            icms.vBCFCP = Dois(linha, "VBC_FCP");
            icms.pFCP = Valor(linha, "PFCP").rounded(4);
            icms.vFCP = Dois(linha, "VLR_FCP");
        }
        const bool comST = simples ? (csosn == 201 || csosn == 202 || csosn == 203 || csosn == 900)
                                   : (cstICMS == 10 || cstICMS == 30 || cstICMS == 70 || cstICMS == 90);
        if (comST) {
            icms.vBCST = Dois(linha, "BICMS_ST");
            icms.pMVAST = Valor(linha, "MVA_ST").rounded(4);
            icms.pICMSST = Valor(linha, "ICMS_ST").rounded(4);
            icms.vICMSST = Dois(linha, "VLR_ICMS_ST");
        }
        if (!simples && cstICMS == 51)
            icms.vICMSOp = icms.vICMS; // nothing deferred: the operation's ICMS is the ICMS due
        // Goods whose ST was retained before (CST 60, CSOSN 500): the retained figures of the last
        // purchase (the supplier's ST, or what it had retained itself), for the quantity sold.
        const bool stRetido = empresa.REGIME_TRIB == 1 ? csosn == 500 : cstICMS == 60;
        if (stRetido) {
            const std::optional<app::TCompraItemFiscal> compra = app::TUtilitarios::GetCompraItemFiscal(*t, produto);
            if (compra) {
                auto ou = [](Currency a, Currency b) { return a > 0 ? a : b; };
                icms.pST = ou(compra->PST, compra->PICMSST).rounded(4);
                icms.vBCSTRet = core::produtoArredondado(ou(compra->VBCSTRet, compra->VBCST), quantidade, 2);
                icms.vICMSSTRet = core::produtoArredondado(ou(compra->VICMSSTRet, compra->VICMSST), quantidade, 2);
                icms.vICMSSubstituto = core::produtoArredondado(ou(compra->VICMSSubstituto, compra->VICMS), quantidade, 2);
            }
        }

        // PIS and COFINS
        TPIS& pis = det.Imposto.PIS;
        pis.CST = StrToCSTPIS(ok, QStringLiteral("%1").arg(cstPIS, 2, 10, QLatin1Char('0')));
        if (Numero(linha, "VPIS") > 0) {
            pis.vBC = Dois(linha, "BASE_PIS_ICMS");
            pis.pPIS = Valor(linha, "PPIS");
            pis.vPIS = Dois(linha, "VPIS");
        }
        TCOFINS& cofins = det.Imposto.COFINS;
        cofins.CST = StrToCSTCOFINS(ok, QStringLiteral("%1").arg(cstCOFINS, 2, 10, QLatin1Char('0')));
        if (Numero(linha, "VCOFINS") > 0) {
            cofins.vBC = Dois(linha, "BASE_COFINS_ICMS");
            cofins.pCOFINS = Valor(linha, "PCOFINS");
            cofins.vCOFINS = Dois(linha, "VCOFINS");
        }

        // The tax reform: every item states its situation; its amounts go where its CST's group
        // holds them in an NFC-e. A classification the NFC-e cannot use stops it in words.
        if (reforma) {
            const double aliqIS = Numero(linha, "ALIQ_IS");
            const double vIS = Numero(linha, "VLR_IS");
            const QString cstIBSCBS = Texto(linha, "CST_IBS_CBS");
            const QString classTrib = Texto(linha, "CCLASS_TRIB");
            const QString cstIS = Texto(linha, "CST_IS");
            const QString classTribIS = Texto(linha, "CCLASS_TRIB_IS");
            const int idCST = linha.value(QStringLiteral("ID_CST_IBS_CBS")).toInt();
            const QString cabecalho = Cabecalho(prod.nItem, prod.xProd);
            if (cstIBSCBS.isEmpty())
                Parar(cabecalho + QStringLiteral("CST IBS/CBS não configurado!\r\nConfigure o CST IBS/CBS no cadastro do "
                                                 "produto antes de emitir a NFe."));
            if (classTrib.isEmpty())
                Parar(cabecalho + QStringLiteral("Classificação Tributária (cClassTrib) não configurada!\r\nConfigure no "
                                                 "cadastro do produto antes de emitir a NFe."));
            auto lida = classificacoes.constFind(idCST);
            if (lida == classificacoes.constEnd())
                lida = classificacoes.insert(idCST, app::LerClassificacaoReforma(*t, idCST));
            const std::optional<app::TClassificacaoReforma>& classificacao = *lida;
            if (idCST > 0) {
                const QString recusa = app::RecusaClassificacaoReforma(classificacao, 65, prod.xProd);
                if (!recusa.isEmpty())
                    Parar(cabecalho + recusa);
            }
            app::TReformaItem r;
            r.CST = cstIBSCBS;
            r.cClassTrib = classTrib;
            r.AliquotaIBSUF = Valor(linha, "ALIQ_IBS_UF");
            r.AliquotaIBSMun = Valor(linha, "ALIQ_IBS_MUN");
            r.AliquotaCBS = Valor(linha, "ALIQ_CBS");
            if (classificacao) {
                r.ReducaoIBS = classificacao->PRED_IBS;
                r.ReducaoCBS = classificacao->PRED_CBS;
            }
            r.Base = Valor(linha, "VLR_BASE_IBS_CBS");
            r.IBSUF = Valor(linha, "VLR_IBS_UF");
            r.IBSMun = Valor(linha, "VLR_IBS_MUN");
            r.CBS = Valor(linha, "VLR_CBS");
            try {
                app::PreencherIBSCBS(det.Imposto.IBSCBS, r, 65);
            } catch (const std::exception& e) {
                Parar(cabecalho + QStringLiteral("CST IBS/CBS inválido: \"%1\"\r\nCorrija no cadastro do produto antes "
                                                 "de emitir a NFe.\r\n\r\nErro: %2")
                                      .arg(cstIBSCBS, QString::fromUtf8(e.what())));
            }
            if (aliqIS > 0 && vIS > 0) {
                if (cstIS.isEmpty())
                    Parar(cabecalho + QStringLiteral("CST IS (Imposto Seletivo) não configurado!\r\nConfigure no cadastro "
                                                     "do produto antes de emitir a NFe."));
                if (classTribIS.isEmpty())
                    Parar(cabecalho + QStringLiteral("Classificação Tributária IS não configurada!\r\nConfigure no "
                                                     "cadastro do produto antes de emitir a NFe."));
                TgIS& is = det.Imposto.ISel;
                try {
                    is.CSTIS = StrToCSTIS(cstIS);
                } catch (const std::exception& e) {
                    Parar(cabecalho + QStringLiteral("CST IS inválido: \"%1\"\r\nCorrija no cadastro do produto antes de "
                                                     "emitir a NFe.\r\n\r\nErro: %2")
                                          .arg(cstIS, QString::fromUtf8(e.what())));
                }
                is.cClassTribIS = classTribIS;
                is.vBCIS = Numero(linha, "VLR_BASE_IS");
                is.pIS = aliqIS;
                is.vIS = vIS;
                is.uTrib = prod.uTrib;
                is.qTrib = prod.qTrib.toDouble();
            }
        }

        prod.indEscala = StrToIndEscala(ok, indEscala);
        if (!ok)
            prod.indEscala = TnfIndEscala::ieNenhum;
        if (prod.indEscala == TnfIndEscala::ieNaoRelevante)
            prod.CNPJFab = app::TUtilitarios::GetCNPJFabricante(*t, produto);

        if (cfopVenda == 5656 || cfopVenda == 6656) {
            prod.comb.cProdANP = Inteiro(anp);
            prod.comb.UFcons = empresa.END_UF;
        }

        // The product keeps its GTIN in its own row or among its further codes.
        const QString gtin = app::GTINDeDocumento(codigoBarra)
                                 ? codigoBarra
                                 : app::GTINProduto(*t, linha.value(QStringLiteral("ID_PRODUTO")).toInt());
        prod.cEAN = gtin.isEmpty() ? QStringLiteral("SEM GTIN") : gtin;
        prod.cEANTrib = prod.cEAN;
    }

    // What the sale's payment forms add (the sale's other charges, vOutro) or take (with its
    // discount, vDesc), as the items hold their shares of it and computed their taxes on them. The
    // forms' rows are read only for a sale that may have them (an item holding a share, a card or
    // store-credit payment): shares that do not add up to what the rows keep (rows written before
    // the items held them) are shared again here by the one rule. The document charges what the
    // sale does and what its payments cover.
    {
        Currency outrosItens, descontosItens;
        for (const db::Row& linha : itens) {
            outrosItens += Dois(linha, "VLR_OUTROS_FORMA");
            descontosItens += Dois(linha, "VLR_DESCONTO_FORMA");
        }
        const bool comFormas = !outrosItens.isZero() || !descontosItens.isZero() || Valor(venda, "VALORCARTAODEBITO") > 0
                               || Valor(venda, "VALORCARTAOCREDITO") > 0 || Valor(venda, "VALORPRAZO") > 0;
        const TAjusteFormas formas = comFormas ? TAjusteFormasPagamento::Calcular(*t, FIDVenda) : TAjusteFormas();
        app::TPartesItens partes;
        if (outrosItens == formas.Acrescimo && descontosItens == formas.Desconto) {
            for (const db::Row& linha : itens) {
                partes.Acrescimos.push_back(Dois(linha, "VLR_OUTROS_FORMA"));
                partes.Descontos.push_back(Dois(linha, "VLR_DESCONTO_FORMA"));
            }
        } else {
            std::vector<app::TItemForma> valores;
            for (const TDetCollectionItem& det : nfe.Det)
                valores.push_back({det.Prod.vProd, det.Prod.vDesc});
            partes = app::TPartesFormaPagamento::RatearNosItens({formas.Acrescimo, formas.Desconto}, valores);
        }
        for (int i = 0; i < nfe.Det.Count() && i < int(partes.Acrescimos.size()); ++i) {
            TProd& prod = nfe.Det[i].Prod;
            prod.vOutro += partes.Acrescimos[std::size_t(i)];
            prod.vDesc += partes.Descontos[std::size_t(i)];
        }
    }
    // The totals are the sums of the items as written: vNF is what the checkout charged.
    TotalizarNFe(nfe);

    // The tax transparency of the printouts.
    for (TFiscalNFeDANFCEClass* danfce : {&DANFCeImpressora(), &DANFCeRelatorio()})
        invoices::DefinirTributos(*danfce, {totFederal, totEstadual, Currency()});

    // Payments
    const Currency dinheiro = Valor(venda, "VALORDINHEIRO");
    const Currency troco = Valor(venda, "TROCO");
    if (dinheiro > 0) {
        TpagCollectionItem& p = nfe.pag.New();
        p.tPag = TnfFormaPagamento::fpDinheiro;
        p.indPag = TnfIndicadorPagamento::ipVista;
        p.vPag = troco > 0 ? dinheiro + troco : dinheiro;
    }
    const Currency pix = Valor(venda, "VLR_PIX");
    if (pix > 0) {
        TpagCollectionItem& p = nfe.pag.New();
        p.tPag = TnfFormaPagamento::fpPagamentoInstantaneoEstatico;
        p.vPag = pix;
        p.indPag = TnfIndicadorPagamento::ipVista;
    }
    // The store credit still owed; an instalment paid at the counter is in the cash above.
    const Currency credito = Valor(venda, "VALORPRAZO");
    if (credito > 0) {
        TpagCollectionItem& p = nfe.pag.New();
        p.tPag = TnfFormaPagamento::fpCreditoLoja;
        p.vPag = credito;
        p.indPag = TnfIndicadorPagamento::ipPrazo;
    }
    const Currency cheques = app::TUtilitarios::SQLGetValorParcelas(*t, FIDVenda, QStringLiteral("CHEQUE"));
    if (cheques > 0) {
        TpagCollectionItem& p = nfe.pag.New();
        p.tPag = TnfFormaPagamento::fpCheque;
        p.vPag = cheques;
        p.indPag = TnfIndicadorPagamento::ipPrazo;
    }
    db::Query cartoes(banco, *t,
                      QStringLiteral("SELECT ESPECIE, CARTAO_CNPJ, CARTAO_NSU, CARTAO_BANDEIRA, FORMA_PAGTO, SUM(VALOR) AS TOTAL "
                                     "FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA "
                                     "AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                                     "GROUP BY ESPECIE, CARTAO_CNPJ, CARTAO_NSU, CARTAO_BANDEIRA, FORMA_PAGTO"));
    cartoes.setInt(QStringLiteral("EMPRESA"), empresa.EMPRESA);
    cartoes.setInt(QStringLiteral("IDVENDA"), FIDVenda);
    for (cartoes.open(); !cartoes.eof(); cartoes.next()) {
        TpagCollectionItem& p = nfe.pag.New();
        const QString especie = cartoes.field(QStringLiteral("ESPECIE")).asString().trimmed();
        p.tPag = especie == QLatin1String("CARTAO CREDITO") ? TnfFormaPagamento::fpCartaoCredito
                                                           : TnfFormaPagamento::fpCartaoDebito;
        p.vPag = Currency::fromDouble(cartoes.field(QStringLiteral("TOTAL")).asDouble());
        p.indPag = TnfIndicadorPagamento::ipVista;
        p.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
        p.CNPJ = cartoes.field(QStringLiteral("CARTAO_CNPJ")).asString().trimmed();
        p.tBand = BandeiraRegistrada(*t, cartoes.field(QStringLiteral("CARTAO_BANDEIRA")));
        p.cAut = cartoes.field(QStringLiteral("CARTAO_NSU")).asString().trimmed();
    }
    cartoes.close();
    nfe.pag.vTroco = troco > 0 ? troco.rounded(2) : Currency(0);
    t.Confirmar();

    nfe.InfAdic.infCpl.clear();
    nfe.InfAdic.infAdFisco.clear();

    cfg.Geral().VersaoQRCode = versaoQR;
    nota.GerarXML();
    if (cfg.Geral().VersaoQRCode != versaoQR)
        cfg.Geral().VersaoQRCode = versaoQR;
}

void TNFCeService::ConferirRegrasNFCe()
{
    // MontarNFCe has just written the document (GerarXML): the rules read that very text, the one
    // that is signed and sent, never a second writing of the model.
    fiscal::NotaFiscal& nota = FiscalNFe.NotasFiscais().Items(0);
    if (!nota.ValidarRegrasdeNegocios(nota.XMLOriginal()))
        Parar(nota.ErroRegrasdeNegocios().trimmed());
}

} // namespace tolv::pos
