// The NFC-e document of a sale: payments, recipient, GTIN, ICMS by regime, the tax-reform stop,
// checked on the model and against the schemas installed under the base folder.
#include "NFCeFixture.h"

#include "app/configuracao/Criptografia.h"
#include "app/sessao/SessaoEmpresa.h"
#include "finance/cartao/BaixaCartao.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "support/FusoDaMaquina.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>

#include <ctime>

namespace tolv::test {
namespace {

class MontagemNFCeTest : public NFCeFixture
{
protected:
    // The company's certificate a file of 15 days left, the checkout set up with it; its path.
    QString certificadoQueVence()
    {
        const QString arquivo = home.file(QStringLiteral("Certificados/a1.pfx"));
        gravarArquivo(arquivo, TestPki::get().pfx(TestPki::Titular::Vence15Dias));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0, NFE_CERTIFICADO_SENHA = :P1 WHERE EMPRESA = 1"),
                 {arquivo, app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1()))});
        recarregarSessao();
        pdv->SetCertificado();
        return arquivo;
    }

    // The document of the sale, generated (not sent).
    fiscal::NotaFiscal& montar()
    {
        pos::TNFCeService& s = criarServico();
        s.PrepararVenda(info());
        s.MontarNFCe(kNumero, false);
        return pdv->FiscalNFe1().NotasFiscais().Items(0);
    }
    void empresa(const QString& sets)
    {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 WHERE EMPRESA = 1").arg(sets));
        recarregarSessao();
    }
    void cartao(int codigo, const char* especie, const char* nsu, double valor, int bandeira = 1)
    {
        inserir(QStringLiteral("FIN_CARTAO"), {{"CODIGO", codigo},
                                               {"EMPRESA", 1},
                                               {"IDVENDA", kVenda},
                                               {"ESPECIE", QString::fromLatin1(especie)},
                                               {"CARTAO_NSU", QString::fromLatin1(nsu)},
                                               {"CARTAO_BANDEIRA", bandeira},
                                               {"CARTAO_CNPJ", QStringLiteral("01027058000191")},
                                               {"VALOR", valor},
                                               {"QUITADO", QStringLiteral("NAO")}});
    }
};

TEST_F(MontagemNFCeTest, DinheiroComTrocoValidaNoSchema)
{
    fiscal::NotaFiscal& nota = montar();
    const fiscal::TNFe& nfe = nota.NFe();
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.pag[0].tPag, fiscal::TnfFormaPagamento::fpDinheiro);
    EXPECT_EQ(nfe.pag[0].vPag, core::Currency(50));
    EXPECT_EQ(nfe.pag.vTroco.toDouble(), 7.70);
    EXPECT_EQ(nfe.Total.ICMSTot.vNF.toDouble(), 42.30);
    EXPECT_EQ(nfe.Ide.nNF, kNumero);
    EXPECT_EQ(nfe.Ide.cNF, kCNF);
    EXPECT_EQ(nfe.Ide.verProc, QStringLiteral("Tolv 6.0.1.0"));
    EXPECT_EQ(nfe.Det[0].Prod.cEAN, QStringLiteral("7891000100103"));
    // The emitter from the company's record; the country is always Brazil.
    EXPECT_EQ(nfe.Emit.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(nfe.Emit.xFant, QStringLiteral("LOJA TESTE"));
    EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(nfe.Emit.EnderEmit.xLgr, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_NO_THROW({
        nota.Assinar();
        nota.Validar();
    }) << nota.ErroValidacaoCompleto().toStdString();
    EXPECT_EQ(nota.NumID(), chave());
}

// A field that fails its check inside an item: the alert names that item, in the format the
// module set, with no placeholder of the format left for the user to see.
TEST_F(MontagemNFCeTest, AlertaDentroDeUmItemNomeiaOItem)
{
    inserirItem(2, 10, 1, 21.15);
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET CFOP = NULL WHERE CODIGO = :P0 AND ITEM = 2"), {kVenda});
    fiscal::NotaFiscal& nota = montar();
    nota.GerarXML();
    const QString alertas = nota.Alertas();
    EXPECT_TRUE(alertas.contains(QLatin1String("[ Item 2 - CFOP ]"))) << alertas.toStdString();
    EXPECT_FALSE(alertas.contains(QLatin1String("[ Item 1 - "))) << alertas.toStdString();
    EXPECT_FALSE(alertas.contains(QLatin1Char('%'))) << alertas.toStdString();
}

TEST_F(MontagemNFCeTest, CartoesAgrupadosPorNSU)
{
    // The fixture's own brand register in place of the brands a new database has.
    executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
    executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'VISA', 0)"));
    executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (2, 'MASTERCARD', 1)"));
    executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = 0, TROCO = 0 WHERE CODIGO = 1"));
    cartao(1, "CARTAO CREDITO", "111", 20.00);
    cartao(2, "CARTAO DEBITO", "222", 22.30, 0);
    cartao(3, "CARTAO CREDITO", "333", 10.00);
    cartao(4, "CARTAO CREDITO", "333", 10.00);
    const fiscal::TNFe& nfe = montar().NFe();
    ASSERT_EQ(nfe.pag.Count(), 3);
    QStringList vistos;
    for (int i = 0; i < nfe.pag.Count(); ++i)
        vistos << QStringLiteral("%1 %2 %3 %4")
                      .arg(static_cast<int>(nfe.pag[i].tPag))
                      .arg(nfe.pag[i].cAut)
                      .arg(nfe.pag[i].vPag.toDouble())
                      .arg(static_cast<int>(nfe.pag[i].tBand));
    vistos.sort();
    const int credito = static_cast<int>(fiscal::TnfFormaPagamento::fpCartaoCredito);
    const int debito = static_cast<int>(fiscal::TnfFormaPagamento::fpCartaoDebito);
    QStringList esperados = {QStringLiteral("%1 111 20 1").arg(credito), QStringLiteral("%1 333 20 1").arg(credito),
                             QStringLiteral("%1 222 22.3 0").arg(debito)};
    esperados.sort();
    EXPECT_EQ(vistos, esperados);
    EXPECT_EQ(nfe.pag.vTroco, core::Currency(0));
}

// A card row of a sale still open (on the payment screen, set aside or waiting for SEFAZ) is not
// settled in the card control, alone or in a lot: the refusal says why and nothing moves. Its
// document carries every card row the sale has, a row settled before this rule included, so vNF
// and the payments are what the rows charge.
TEST_F(MontagemNFCeTest, ParcelaDeVendaAbertaNaoEBaixadaEODocumentoLevaTodas)
{
    executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
    executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'VISA', 0)"));
    executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = 22.30, TROCO = 0 WHERE CODIGO = 1"));
    cartao(1, "CARTAO CREDITO", "111", 10.00);
    cartao(2, "CARTAO CREDITO", "111", 10.00);
    executar(QStringLiteral("UPDATE FIN_CARTAO SET DOCUMENTO = '1/00' || CODIGO, DATA = CURRENT_DATE"));
    const auto recusa = [](const std::function<void()>& acao) {
        try {
            acao();
        } catch (const finance::TRecusaCartao& e) {
            return e.message();
        }
        return QStringLiteral("<aceita>");
    };
    const finance::TBaixaCartao servico(banco(), finance::TContextoCaixa::DaSessao());
    finance::TParcelaCartao p = servico.Ler(1);
    finance::TBaixaCartao::CalcularLiquido(p);
    p.DataPagto = QDate::currentDate();
    p.Conta = 3;
    EXPECT_EQ(recusa([&] { servico.Baixar(p); }), finance::TBaixaCartao::TextoVendaEmAberto("1/001", kVenda));
    EXPECT_EQ(recusa([&] { servico.BaixarLote({1, 2}, QDate::currentDate(), 3, core::Currency::parse("19,50"),
                                              QDateTime::currentDateTime()); }),
              finance::TBaixaCartao::TextoVendaEmAberto("1/001", kVenda));
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO FROM FIN_CARTAO ORDER BY CODIGO")), QStringList({"NAO", "NAO"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO")), QStringLiteral("0"));

    // A row settled before the rule stays a payment of the sale: both rows are in its document.
    executar(QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'SIM' WHERE CODIGO = 1"));
    const fiscal::TNFe& nfe = montar().NFe();
    core::Currency cartoes;
    for (int i = 0; i < nfe.pag.Count(); ++i)
        if (nfe.pag[i].tPag == fiscal::TnfFormaPagamento::fpCartaoCredito)
            cartoes += nfe.pag[i].vPag;
    EXPECT_EQ(cartoes, core::Currency::parse("20,00"));
}

TEST_F(MontagemNFCeTest, SemClienteNemDocumentoSemGrupoDest)
{
    fiscal::NotaFiscal& nota = montar();
    EXPECT_EQ(nota.NFe().Dest.xNome, QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_FALSE(nota.XMLOriginal().contains(QLatin1String("<dest>")));
}

TEST_F(MontagemNFCeTest, CodigoDeBarrasComDigitoErradoViraSemGTIN)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CODIGO_BARRA = '036000291453' WHERE CODIGO = 10"));
    const fiscal::TProd& prod = montar().NFe().Det[0].Prod;
    EXPECT_EQ(prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(prod.cEANTrib, QStringLiteral("SEM GTIN"));
}

TEST_F(MontagemNFCeTest, ProdutoDoItemLidoPeloCodigoNaoPelaReferencia)
{
    // Product 7's reference is the text of product 12's code; the item of product 12 keeps
    // product 12's own tax codes and barcode.
    executar(QStringLiteral(
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_CST_ICMS, ID_CSOSN_ICMS, "
        "ID_CST_PIS, ID_CST_COFINS, ID_CST_ORIGEM, CODIGO_BARRA) VALUES (7, 1, '12', 'OUTRO PRODUTO', 1, 60, 500, "
        "49, 49, 2, '7891000100202')"));
    executar(QStringLiteral(
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_CST_ICMS, ID_CSOSN_ICMS, "
        "ID_CST_PIS, ID_CST_COFINS, ID_CST_ORIGEM, CODIGO_BARRA) VALUES (12, 1, 'FEIJAO', 'FEIJAO 1KG', 21.15, 40, 102, "
        "7, 7, 0, '7891000100301')"));
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET ID_PRODUTO = 12 WHERE CODIGO = 1"));
    const fiscal::TDetCollectionItem& det = montar().NFe().Det[0];
    EXPECT_EQ(det.Prod.cProd, QStringLiteral("12"));
    EXPECT_EQ(det.Imposto.ICMS.CST, fiscal::TCSTIcms::cst40);
    EXPECT_EQ(det.Imposto.ICMS.orig, fiscal::TOrigemMercadoria::oeNacional);
    EXPECT_EQ(det.Imposto.PIS.CST, fiscal::TCSTPis::pis07);
    EXPECT_EQ(det.Prod.cEAN, QStringLiteral("7891000100301"));
    EXPECT_EQ(det.Prod.cEANTrib, QStringLiteral("7891000100301"));
}

TEST_F(MontagemNFCeTest, SimplesComCST60ZeraSoABase)
{
    empresa(QStringLiteral("REGIME_TRIB = 1"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 60 WHERE CODIGO = 10"));
    const fiscal::TICMS& icms = montar().NFe().Det[0].Imposto.ICMS;
    EXPECT_EQ(icms.vBC, core::Currency(0));
    EXPECT_EQ(icms.pICMS, core::Currency(18));
    EXPECT_EQ(icms.vICMS.toDouble(), 7.61); // the row's 7,614 at the two decimals the document carries
}

// A CST 90 item goes in its own group and the document passes the schema; the retained-ST
// figures belong to CST 60 and come from a purchase: none is invented without one.
TEST_F(MontagemNFCeTest, CST90NoSeuGrupoERetidoSoDeCompra)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 90 WHERE CODIGO = 10"));
    fiscal::NotaFiscal& nota = montar();
    EXPECT_EQ(nota.NFe().Det[0].Imposto.ICMS.CST, fiscal::TCSTIcms::cst90);
    EXPECT_NO_THROW({
        nota.Assinar();
        nota.Validar();
    }) << nota.ErroValidacaoCompleto().toStdString();

    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 60 WHERE CODIGO = 10"));
    const fiscal::TICMS& icms = montar().NFe().Det[0].Imposto.ICMS;
    EXPECT_EQ(icms.CST, fiscal::TCSTIcms::cst60);
    EXPECT_EQ(icms.pST, core::Currency());
    EXPECT_EQ(icms.vBCSTRet, core::Currency());
}

// Every situation goes in its layout group with the taxes the checkout computed for the item (the
// terminal asking for ST at 40 % and 18 %): the document passes the schema, and the rule table
// accepts the situations an NFC-e carries and names the item of one it does not (the ST and the
// deferral situations). The sale: 2 x 21,15 = 42,30 at 18 %: ICMS 7,61; ST base 42,30 x 1,4 =
// 59,22; its ST 59,22 x 18 % = 10,66, less the own 7,61 where there is one.
TEST_F(MontagemNFCeTest, CadaSituacaoNoSeuGrupoComOsImpostosDoItem)
{
    using fiscal::TCSTIcms;
    using fiscal::TCSOSNIcms;
    const struct
    {
        int regime;
        int cst;
        int csosn;
        TCSTIcms grupo;
        TCSOSNIcms grupoSN;
        const char* vICMS;
        const char* vBCST;
        const char* vICMSST;
        QStringList recusas; // the rule table's codes; none: accepted
    } casos[] = {
        {3, 0, 0, TCSTIcms::cst00, TCSOSNIcms::csosnVazio, "7,61", "0", "0", {}},
        {3, 20, 0, TCSTIcms::cst20, TCSOSNIcms::csosnVazio, "7,61", "0", "0", {}},
        {3, 40, 0, TCSTIcms::cst40, TCSOSNIcms::csosnVazio, "0", "0", "0", {}},
        {3, 41, 0, TCSTIcms::cst41, TCSOSNIcms::csosnVazio, "0", "0", "0", {}},
        {3, 60, 0, TCSTIcms::cst60, TCSOSNIcms::csosnVazio, "0", "0", "0", {}},
        {3, 90, 0, TCSTIcms::cst90, TCSOSNIcms::csosnVazio, "7,61", "0", "0", {}},
        {3, 10, 0, TCSTIcms::cst10, TCSOSNIcms::csosnVazio, "7,61", "59,22", "3,05", {"766"}},
        {3, 30, 0, TCSTIcms::cst30, TCSOSNIcms::csosnVazio, "0", "59,22", "10,66", {"766"}},
        {3, 70, 0, TCSTIcms::cst70, TCSOSNIcms::csosnVazio, "7,61", "59,22", "3,05", {"766"}},
        {3, 51, 0, TCSTIcms::cst51, TCSOSNIcms::csosnVazio, "7,61", "0", "0", {"766", "740"}},
        {1, 0, 102, TCSTIcms::cst00, TCSOSNIcms::csosn102, "0", "0", "0", {}},
        {1, 0, 500, TCSTIcms::cst00, TCSOSNIcms::csosn500, "0", "0", "0", {}},
        {1, 0, 201, TCSTIcms::cst00, TCSOSNIcms::csosn201, "0", "59,22", "3,05", {"383"}},
    };
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET CALCULA_ST = 'SIM', IVA_ST = 40, ICMS_ST = 18 WHERE NOME = 'CAIXA01'"));
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("regime %1 CST %2 CSOSN %3").arg(c.regime).arg(c.cst).arg(c.csosn).toStdString());
        // The item as the checkout enters it: the product's reference and rate.
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'ARROZ', ICMS = 18 WHERE CODIGO = :P0"), {kVenda});
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = :P0 WHERE EMPRESA = 1"), {c.regime});
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :P0, ID_CSOSN_ICMS = :P1 WHERE CODIGO = 10"),
                 {c.cst, c.csosn});
        recarregarSessao();
        pdv->CalcularImpostoItem(kVenda, 1);
        fiscal::NotaFiscal& nota = montar();
        const fiscal::TICMS& icms = nota.NFe().Det[0].Imposto.ICMS;
        EXPECT_EQ(icms.CST, c.grupo);
        EXPECT_EQ(icms.CSOSN, c.grupoSN);
        EXPECT_EQ(icms.vICMS.formatBR(2), core::Currency::parse(QString::fromLatin1(c.vICMS)).formatBR(2));
        EXPECT_EQ(icms.vBCST.formatBR(2), core::Currency::parse(QString::fromLatin1(c.vBCST)).formatBR(2));
        EXPECT_EQ(icms.vICMSST.formatBR(2), core::Currency::parse(QString::fromLatin1(c.vICMSST)).formatBR(2));
        EXPECT_NO_THROW({
            nota.Assinar();
            nota.Validar();
        }) << nota.ErroValidacaoCompleto().toStdString();
        const bool aceita = nota.ValidarRegrasdeNegocios();
        const QString erros = nota.ErroRegrasdeNegocios();
        EXPECT_EQ(aceita, c.recusas.isEmpty()) << erros.toStdString();
        for (const QString& codigo : c.recusas)
            EXPECT_TRUE(erros.contains(codigo + QStringLiteral("-Rejeição: NFC-e")) && erros.contains(QStringLiteral("[nItem: 1]")))
                << codigo.toStdString() << ": " << erros.toStdString();
    }
}

// What the product's tab "Alíquotas" keeps reaches the NFC-e: the reduction beside the reduced
// base, the poverty fund in the item's group and in the totals, as the checkout computes the item.
// The sale: 2 x 21,15 = 42,30 at 18 %.
TEST_F(MontagemNFCeTest, ReducaoEFundoDoProdutoNoItemENosTotais)
{
    const struct
    {
        const char* caso;
        int cst;
        const char* reducao;
        const char* fcp;
        const char* base;
        const char* icms;
        const char* fundo;
    } casos[] = {
        {"CST 20 reduced 40 %", 20, "40", "0", "25,38", "4,57", "0"},                // 42,30 - 16,92; x 18 %
        {"CST 00 with a 2 % fund", 0, "0", "2", "42,3", "7,61", "0,85"},            // 42,30 x 2 % = 0,846
        {"CST 20 reduced 40 % with a 2 % fund", 20, "40", "2", "25,38", "4,57", "0,51"}, // 25,38 x 2 % = 0,5076
    };
    auto v = [](const char* texto) { return core::Currency::parse(QString::fromLatin1(texto)); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'ARROZ', ICMS = 18 WHERE CODIGO = :P0"), {kVenda});
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :P0, ALIQ_ICMS = 18, REDBC_ICMS = :P1, "
                                "ALIQ_ICMS_FCP = :P2 WHERE CODIGO = 10"),
                 {c.cst, v(c.reducao).toDouble(), v(c.fcp).toDouble()});
        recarregarSessao();
        pdv->CalcularImpostoItem(kVenda, 1);
        fiscal::NotaFiscal& nota = montar();
        const fiscal::TICMS& icms = nota.NFe().Det[0].Imposto.ICMS;
        EXPECT_EQ(icms.pRedBC.formatBR(4), v(c.reducao).formatBR(4));
        EXPECT_EQ(icms.vBC.formatBR(2), v(c.base).formatBR(2));
        EXPECT_EQ(icms.vICMS.formatBR(2), v(c.icms).formatBR(2));
        EXPECT_EQ(icms.pFCP.formatBR(4), v(c.fcp).formatBR(4));
        EXPECT_EQ(icms.vFCP.formatBR(2), v(c.fundo).formatBR(2));
        if (c.cst == 20)
            EXPECT_EQ(icms.vBCFCP.formatBR(2), (v(c.fcp) > 0 ? v(c.base) : core::Currency()).formatBR(2));
        const fiscal::TICMSTot& t = nota.NFe().Total.ICMSTot;
        EXPECT_EQ(t.vBC.formatBR(2), v(c.base).formatBR(2));
        EXPECT_EQ(t.vICMS.formatBR(2), v(c.icms).formatBR(2));
        EXPECT_EQ(t.vFCP.formatBR(2), v(c.fundo).formatBR(2));
        EXPECT_EQ(t.vNF.formatBR(2), QStringLiteral("42,30"));
        EXPECT_NO_THROW({
            nota.Assinar();
            nota.Validar();
        }) << nota.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios().toStdString();
    }
}

TEST_F(MontagemNFCeTest, ItemDaReformaSemCSTParaSemEnviar)
{
    empresa(QStringLiteral("GERA_REFORMA_TRIBUTARIA = 'SIM'"));
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET ALIQ_CBS = 0.9, VLR_CBS = 0.38 WHERE CODIGO = 1"));
    pos::TNFCeService& s = criarServico();
    EXPECT_THROW(s.NFCeEnviar(info()), pos::TParadaSilenciosa);
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(impressora.impressos, 0);
    bool mostrado = false;
    for (const QString& a : avisos())
        mostrado = mostrado || (a.contains(QStringLiteral("Item 1 - Produto: ARROZ TIPO 1 5KG"))
                                && a.contains(QStringLiteral("CST IBS/CBS não configurado!")));
    EXPECT_TRUE(mostrado) << avisos().join(QLatin1Char('\n')).toStdString();
}

// ---- the terminal's set-up -------------------------------------------------------------------

TEST_F(MontagemNFCeTest, AmbienteDaEmpresa)
{
    for (const auto& [valor, ambiente] : {std::pair{"1", fiscal::TFiscalTipoAmbiente::taHomologacao},
                                          std::pair{"", fiscal::TFiscalTipoAmbiente::taHomologacao},
                                          std::pair{"0", fiscal::TFiscalTipoAmbiente::taProducao}}) {
        empresa(QStringLiteral("NFE_AMBIENTE = '%1'").arg(QLatin1String(valor)));
        pdv->SetCertificado();
        EXPECT_EQ(pdv->FiscalNFe1().Configuracoes().WebServices().Ambiente, ambiente) << valor;
    }
}

TEST_F(MontagemNFCeTest, ImpressaoEmRetratoETextoDoSistema)
{
    pdv->SetCertificado();
    ASSERT_NE(pdv->FiscalNFe1().DANFE(), nullptr);
    EXPECT_EQ(pdv->FiscalNFe1().DANFE()->TipoDANFE(), fiscal::TFiscalTipoImpressao::tiRetrato);
    EXPECT_EQ(pdv->FiscalNFeDANFCeFortes1().Sistema, QStringLiteral("Tolv - PDV | NFC-e 4.0"));
}

TEST_F(MontagemNFCeTest, QRCodeDoTerminalECertificadoAusente)
{
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = 3 WHERE NOME = 'CAIXA01'"));
    empresa(QStringLiteral("NFE_CERTIFICADO_LOCAL = '/nao/existe/certificado.pfx'"));
    presenter.clear();
    EXPECT_NO_THROW(pdv->SetCertificado());
    EXPECT_EQ(pdv->FiscalNFe1().Configuracoes().Geral().VersaoQRCode, fiscal::TnfVersaoQrCode::veqr300);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().startsWith(QStringLiteral("Certificado digital|Atenção: Certificado digital não encontrado.")))
        << avisos().first().toStdString();
}

TEST_F(MontagemNFCeTest, AvisoDeVencimentoDoCertificado)
{
    const QString arquivo = certificadoQueVence();
    const QString aviso = pos::AvisoVencimentoCertificado(*pdv, QDate::currentDate());
    EXPECT_TRUE(aviso.contains(QRegularExpression(QStringLiteral("^O certificado digital vencerá em: 1[45] dias\\.\r"))))
        << aviso.toStdString();

    gravarArquivo(arquivo, TestPki::get().pfx(TestPki::Titular::Empresa));
    pdv->SetCertificado();
    EXPECT_EQ(pos::AvisoVencimentoCertificado(*pdv, QDate::currentDate()), QString());
}

// A certificate renewed into the same file (the same setting, the same path) is the one the next
// document takes: the checkout does not go on with the certificate it loaded before.
TEST_F(MontagemNFCeTest, CertificadoRenovadoNoMesmoArquivoValeNoProximoDocumento)
{
    const QString arquivo = certificadoQueVence();
    pdv->AtualizarConfiguracaoFiscal();
    ASSERT_FALSE(pos::AvisoVencimentoCertificado(*pdv, QDate::currentDate()).isEmpty());

    gravarArquivo(arquivo, TestPki::get().pfx(TestPki::Titular::Empresa));
    QFile renovado(arquivo); // written a minute later, whatever this file system's clock resolution
    ASSERT_TRUE(renovado.open(QIODevice::ReadWrite));
    ASSERT_TRUE(renovado.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    renovado.close();
    pdv->AtualizarConfiguracaoFiscal(); // what runs before each NFC-e
    EXPECT_EQ(pos::AvisoVencimentoCertificado(*pdv, QDate::currentDate()), QString());
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

class MontagemNFCeDadosTest : public MontagemNFCeTest
{
protected:
    static QString elemento(const QString& xml, const QString& nome)
    {
        const QRegularExpression er(QStringLiteral("<%1>([^<]*)</%1>").arg(nome));
        return er.match(xml).captured(1);
    }
};

TEST_F(MontagemNFCeDadosTest, GTINDoProdutoOndeEleOGuarda)
{
    // The register keeps the scanned code among the product's codes and may leave its own column
    // empty: the document carries the first valid GTIN the product has.
    const struct
    {
        const char* caso;
        const char* codigoProduto; // CAD_PRODUTOS.CODIGO_BARRA, NULL when nullptr
        QStringList codigos;       // CAD_PRODUTOS_CODBARRAS in order
        const char* cEAN;
    } casos[] = {
        {"so na lista de codigos", nullptr, {"7891000100103"}, "7891000100103"},
        {"coluna vazia", "", {"7891000100301"}, "7891000100301"},
        {"coluna com digito errado", "036000291453", {"7891000100202"}, "7891000100202"},
        {"primeiro valido da lista", nullptr, {"123", "7891000100301", "7891000100202"}, "7891000100301"},
        {"coluna valida vem antes", "7891000100103", {"7891000100202"}, "7891000100103"},
        {"nenhum valido", "SEM GTIN", {"999"}, "SEM GTIN"},
        {"nenhum codigo", nullptr, {}, "SEM GTIN"},
    };
    for (const auto& c : casos) {
        executar(QStringLiteral("DELETE FROM CAD_PRODUTOS_CODBARRAS"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CODIGO_BARRA = :P0 WHERE CODIGO = 10"),
                 {c.codigoProduto ? QVariant(QString::fromLatin1(c.codigoProduto)) : QVariant()});
        for (const QString& codigo : c.codigos)
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (10, :P0)"), {codigo});
        const fiscal::TProd& prod = montar().NFe().Det[0].Prod;
        EXPECT_EQ(prod.cEAN, QString::fromLatin1(c.cEAN)) << c.caso;
        EXPECT_EQ(prod.cEANTrib, QString::fromLatin1(c.cEAN)) << c.caso;
    }
}

// A new database has the layout's card brands: each fiscal position once, so a card sale's NFC-e
// carries its brand from the first day (the card dialog stores the brand's position).
TEST_F(MontagemNFCeDadosTest, BancoNovoTemAsBandeirasDoLeiaute)
{
    EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*) || '|' || COUNT(DISTINCT IDFISCAL) || '|' || MIN(IDFISCAL) || '|' || "
                                   "MAX(IDFISCAL) FROM CAD_BANDEIRACARTAO")),
              QStringLiteral("28|28|0|27"));
    executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = 0, TROCO = 0 WHERE CODIGO = 1"));
    struct Caso
    {
        int posicao;
        const char* nome;
        const char* tBand;
    };
    const Caso casos[] = {{0, "VISA", "01"}, {1, "MASTERCARD", "02"}, {5, "ELO", "06"}, {27, "OUTROS", "99"}};
    for (const Caso& c : casos) {
        EXPECT_EQ(valor(QStringLiteral("SELECT BANDEIRA FROM CAD_BANDEIRACARTAO WHERE IDFISCAL = :P0"), {c.posicao}),
                  QLatin1String(c.nome));
        executar(QStringLiteral("DELETE FROM FIN_CARTAO"));
        cartao(1, "CARTAO CREDITO", "111", 42.30, c.posicao);
        fiscal::NotaFiscal& nota = montar();
        nota.GerarXML();
        const QString xml = nota.XMLOriginal();
        EXPECT_TRUE(xml.contains(QStringLiteral("<tBand>%1</tBand>").arg(QLatin1String(c.tBand)))) << c.nome;
        EXPECT_EQ(xml.count(QStringLiteral("<card>")), 1) << c.nome;
    }
}

TEST_F(MontagemNFCeDadosTest, SemBandeiraConhecidaNenhumaBandeiraDeclarada)
{
    // Only a brand of the register is claimed; the card dialog stores 0 when none was chosen.
    // The fixture's own brand register in place of the brands a new database has.
    executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
    executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'MASTERCARD', 1)"));
    executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = 0, TROCO = 0 WHERE CODIGO = 1"));
    cartao(1, "CARTAO DEBITO", "111", 20.00, 0); // 0 without a Visa in the register
    cartao(2, "CARTAO CREDITO", "222", 12.30, 1);
    inserir(QStringLiteral("FIN_CARTAO"), {{"CODIGO", 3},
                                           {"EMPRESA", 1},
                                           {"IDVENDA", kVenda},
                                           {"ESPECIE", QStringLiteral("CARTAO DEBITO")},
                                           {"CARTAO_NSU", QStringLiteral("333")},
                                           {"VALOR", 10.00},
                                           {"QUITADO", QStringLiteral("NAO")}}); // no brand at all
    fiscal::NotaFiscal& nota = montar();
    const fiscal::TNFe& nfe = nota.NFe();
    ASSERT_EQ(nfe.pag.Count(), 3);
    QMap<QString, fiscal::TnfBandeiraCartao> bandeiras;
    for (int i = 0; i < nfe.pag.Count(); ++i)
        bandeiras.insert(nfe.pag[i].cAut, nfe.pag[i].tBand);
    EXPECT_EQ(bandeiras.value(QStringLiteral("111")), fiscal::bcNaoInformado);
    EXPECT_EQ(bandeiras.value(QStringLiteral("222")), fiscal::TnfBandeiraCartao::bcMasterCard);
    EXPECT_EQ(bandeiras.value(QStringLiteral("333")), fiscal::bcNaoInformado);
    EXPECT_EQ(nota.XMLOriginal().count(QStringLiteral("<tBand>")), 1);
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<tBand>02</tBand>")));
    // The receipt names no brand it does not know.
    const fiscal::TFiscalNFeDANFCEClass danfce;
    for (int i = 0; i < nfe.pag.Count(); ++i) {
        if (nfe.pag[i].cAut != QLatin1String("222")) {
            EXPECT_FALSE(danfce.ManterDescricaoPagamentos(nfe.pag[i]).contains(QLatin1String("Visa")));
        }
    }
}

TEST_F(MontagemNFCeDadosTest, EmissaoNoFusoDaUFQualquerQueSejaODaMaquina)
{
    // The computer runs on Tokyo's clock; the shop is in São Paulo (-03:00, no daylight saving
    // since 2019).
    FusoDaMaquina tokyo("Asia/Tokyo");
    fiscal::NotaFiscal& nota = montar();
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const fiscal::TNFe& nfe = nota.NFe();
    EXPECT_EQ(nfe.Ide.dEmi.offsetFromUtc(), -3 * 3600);
    EXPECT_LE(qAbs(nfe.Ide.dEmi.secsTo(agora)), 60);
    const QString dhEmi = elemento(nota.XMLOriginal(), QStringLiteral("dhEmi"));
    EXPECT_TRUE(dhEmi.endsWith(QLatin1String("-03:00"))) << dhEmi.toStdString();
    EXPECT_EQ(dhEmi.left(19), nfe.Ide.dEmi.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

} // namespace
} // namespace tolv::test
