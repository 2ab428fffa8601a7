// The NF-e composed from a sale: a company in Paraná (regime 3, model 55 series 1, homologation)
// selling to a contributor in São Paulo; sales, items, carriers and instalments inserted by each
// test. The golden sale is written, signed, checked against the layout's schemas and the local
// rules.
#include "invoices/NotasFixture.h"

#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeValidarRegras.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "invoices/composicao/ComposicaoNFe.h"
#include "invoices/ncm/FrmICMSUF.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FaturamentoNFe.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "fiscal/model/NFeXmlReader.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/FusoHorario.h"
#include "platform/toolkit/Gtin.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "support/TestPki.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace tolv::test {
namespace {

using core::Currency;
using namespace tolv::fiscal;

// A state registration of the UF that its validator accepts: the base with the last digits tried.
QString ieValida(const QString& base, const QString& uf, int digitosFinais)
{
    int limite = 1;
    for (int i = 0; i < digitosFinais; ++i)
        limite *= 10;
    for (int n = 0; n < limite; ++n) {
        const QString ie = base + QStringLiteral("%1").arg(n, digitosFinais, 10, QLatin1Char('0'));
        if (toolkit::ValidarIE(ie, uf))
            return ie;
    }
    return {};
}

QString cnpjValido(const QString& base12)
{
    for (int n = 0; n < 100; ++n) {
        const QString c = base12 + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        if (toolkit::CNPJValido(c))
            return c;
    }
    return {};
}

Currency dinheiro(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

class ComposicaoNFeTest : public NotasFixture
{
public:
    using NotasFixture::executar;

protected:
    void SetUp() override
    {
        NotasFixture::SetUp();
        iePR = ieValida(QStringLiteral("12345678"), QStringLiteral("PR"), 2);
        ieSP = ieValida(QStringLiteral("1100424901"), QStringLiteral("SP"), 2);
        cnpjContador = cnpjValido(QStringLiteral("340283160001"));
        cnpjTransportadora = cnpjValido(QStringLiteral("606462880001"));
        ASSERT_FALSE(iePR.isEmpty());
        ASSERT_FALSE(ieSP.isEmpty());
        ASSERT_FALSE(cnpjContador.isEmpty());
        executar(QStringLiteral(
                     "UPDATE CONFIG_EMPRESAS SET CNPJ = '11222333000181', INSC_ESTADUAL = :P0, RAZAO_SOCIAL = 'LOJA TESTE LTDA', "
                     "NOME_FANTASIA = 'LOJA TESTE', INSC_MUNICIPAL = '', TELEFONE = '4133334444', END_CEP = '80010-000', "
                     "END_ENDERECO = 'RUA XV DE NOVEMBRO', END_NUMERO = '100', END_COMPLEMENTO = '', END_BAIRRO = 'CENTRO', "
                     "END_IDCIDADE = 4106902, END_CIDADE = 'CURITIBA', END_UF = 'PR', END_IDPAIS = 1058, END_NOMEPAIS = 'BRASIL', "
                     "REGIME_TRIB = 3, GERA_REFORMA_TRIBUTARIA = 'NAO', NFE_MODELO = 55, NFE_SERIE = 1, NFE_AMBIENTE = '1', "
                     "FK_CONTADOR = 0 WHERE EMPRESA = 1"),
                 {iePR});
        executar(QStringLiteral("INSERT INTO CONTADOR (CODIGO, NOME, CNPJ) VALUES (1, 'CONTABIL', :P0)"), {cnpjContador});
        executar(QStringLiteral(
                     "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, INSC_ESTADUAL, CONTRIBUINTE_ICMS, FONE, END_CEP, "
                     "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (20, 'CLIENTE PAULISTA LTDA', "
                     "'11.444.777/0001-61', :P0, '1', '(11) 3333-2222', '01001-000', 'PRACA DA SE', '1', 'SE', 3550308, "
                     "'SAO PAULO', 'SP')"),
                 {ieSP});
        executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, CPF_CNPJ, RG_IE, END_ENDERECO, END_CIDADE, END_UF) "
                                "VALUES (5, 'TRANSPORTES TESTE', :P0, '', 'RUA A', 'CURITIBA', 'PR')"),
                 {cnpjTransportadora});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'DINHEIRO', 'FPDINHEIRO')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (2, 'BOLETO', 'FBOLETO')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (3, 'CREDITO', 'FPCARTAOCREDITO')"));
        // The fixture's own brand register in place of the brands a new database has.
        executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
        // The brand's key (9) differs from its fiscal code, its place in the layout's brand table
        // as the register keeps it (1, MasterCard); Visa's is 0.
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (9, 'MASTERCARD', 1)"));
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (4, 'VISA', 0)"));
        produto(1, QStringLiteral("P1"), 0, QStringLiteral("7891000315507"));
        produto(2, QStringLiteral("P2"), 10, {});
        produto(3, QStringLiteral("P3"), 60, {});
        empresa();
    }

    void empresa() { app::SessaoEmpresa().DefinirEmpresaAtiva(1); }

public:
    void produto(int codigo, const QString& referencia, int cst, const QString& barras, int csosn = 102)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ID_CST_ORIGEM, ID_CST_ICMS, "
                                "ID_CSOSN_ICMS, ID_CST_IPI, CODIGO_BARRA, ATIVO) VALUES (:P0, 1, :P1, :P2, 0, :P3, :P4, 99, :P5, 'SIM')"),
                 {codigo, referencia, QStringLiteral("PRODUTO %1").arg(codigo), cst, csosn, barras});
    }

protected:
    // Inserts a row with the columns of the map (names written by the test itself).
    void inserir(const QString& tabela, const QVariantMap& colunas)
    {
        QStringList nomes, params;
        for (auto it = colunas.begin(); it != colunas.end(); ++it) {
            nomes << it.key();
            params << QLatin1Char(':') + it.key();
        }
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        for (auto it = colunas.begin(); it != colunas.end(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        t.commit();
    }

    static QVariantMap junto(QVariantMap base, const QVariantMap& extra)
    {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    }

    // A sale of NF-e 57 to customer 20 in cash, issued today; columns of `extra` override.
    void venda(int codigo, const QVariantMap& extra = {})
    {
        inserir(QStringLiteral("VENDAS"),
                junto({{"CODIGO", codigo}, {"EMPRESA", 1}, {"TIPO_NF", "NFE"}, {"NUMERO_NOTAFISCAL", 57}, {"CFOP", 6102},
                       {"EMISSAO", QDate::currentDate()}, {"FINALIDADE", "0"}, {"STATUS", "ABERTO"}, {"ID_CLIENTE", 20},
                       {"ID_TRANSPORTADORA", 0}, {"ID_FORMAPAGTO", 1}, {"FRETE", "9"}, {"TOTAL_NF", 100},
                       {"ICMS_BASECALCULO", 100}, {"ICMS_VALOR", 12}, {"OBS1", "OBSERVACAO"}},
                      extra));
    }

    // Item `item` of the sale: product 1, one unit at 100.00, ICMS 12 %; `extra` overrides.
    void item(int codigo, int item, const QVariantMap& extra = {})
    {
        inserir(QStringLiteral("VENDAS_ITENS"),
                junto({{"CODIGO", codigo}, {"ITEM", item}, {"EMPRESA", 1}, {"ID_PRODUTO", 1}, {"DESCRICAO", "PRODUTO 1"},
                       {"NCM", "2201.10.00"}, {"CFOP", 6102}, {"UND", "UN"}, {"QUANTIDADE", 1}, {"VLR_UNIT", 100},
                       {"ICMS", 12}, {"BASE_ICMS", 100}, {"VLR_ICMS", 12}, {"IDCSTPIS", 1}, {"IDCSTCOFINS", 1}},
                      extra));
    }

    // The component as the data module sets it up for signing: the test holder's certificate,
    // the libxml2 signer, the schemas of the base folder.
    void prepararComponente()
    {
        InstalarSchemasNFe(home.file(QStringLiteral("Schemas/NFe")));
        TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Geral().setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        cfg.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        cfg.Certificados().setDadosPFX(TestPki::get().pfx(TestPki::Titular::Empresa));
        cfg.Certificados().setSenha(TestPki::senhaA1());
        cfg.Geral().setModeloDF(TnfModeloDF::moNFe);
        cfg.WebServices().setUF(QStringLiteral("PR"));
        cfg.WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;
        cfg.WebServices().TimeZoneConf = {toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
        cfg.Arquivos().setPathSchemas(home.file(QStringLiteral("Schemas/NFe")));
        cfg.Arquivos().Salvar = false;
    }

    void compor(int codigo, const QString& operacao = QStringLiteral("SAIDA"))
    {
        db::Transaction t(banco());
        t.start();
        invoices::TComposicaoNFe composicao(t, app::SessaoEmpresa().DadosEmpresa());
        composicao.GerarNFe(nfe.NotasFiscais(), codigo, operacao);
        t.commit();
    }

    TNFe& doc() { return nfe.NotasFiscais().Items(0).NFe(); }

    // The message of the composition's failure; empty when it did not fail.
    QString falha(int codigo, const QString& operacao = QStringLiteral("SAIDA"))
    {
        try {
            compor(codigo, operacao);
        } catch (const core::Error& e) {
            return e.message();
        }
        return {};
    }

    static QString normal(QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

    bool mostrou(const QString& trecho) const
    {
        for (const QString& c : avisos())
            if (normal(c).contains(normal(trecho)))
                return true;
        return false;
    }

    TFiscalNFe nfe;
    QString iePR, ieSP, cnpjContador, cnpjTransportadora;
};

// The golden sale: three items (CST 00; CST 10 with ST; CST 60), freight and insurance, a boleto
// in three instalments and the accountant: the written document passes the schemas and the local
// rules, and its totals add up.
TEST_F(ComposicaoNFeTest, GoldenSaleValidatesAgainstSchemasAndRules)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET FK_CONTADOR = 1 WHERE EMPRESA = 1"));
    empresa();
    venda(10, {{"ID_FORMAPAGTO", 2}, {"ID_TRANSPORTADORA", 5}, {"FRETE", "0"}, {"FRETE_QUANTIDADE", 2},
               {"FRETE_ESPECIE", "CAIXA"}, {"FRETE_MARCA", "TOLV"}, {"FRETE_NUMERO", "1"}, {"FRETE_PBRUTO", 12.5},
               {"FRETE_PLIQUIDO", 11}, {"VLR_FRETE", 30}, {"VLR_SEGURO", 5}, {"TOTAL_NF", 253.40},
               {"ICMS_BASECALCULO", 180}, {"ICMS_VALOR", 21.60}, {"VLR_PIS", 2.97}, {"VLR_COFINS", 13.68},
               {"NFE_CNF", 48213957}});
    item(10, 1, {{"QUANTIDADE", 2}, {"VLR_UNIT", 50}, {"PPIS", 1.65}, {"BASE_PIS_ICMS", 100}, {"VPIS", 1.65},
                 {"PCOFINS", 7.6}, {"BASE_COFINS_ICMS", 100}, {"VCOFINS", 7.6}});
    item(10, 2, {{"ID_PRODUTO", 2}, {"DESCRICAO", "PRODUTO 2"}, {"VLR_UNIT", 80}, {"BASE_ICMS", 80}, {"VLR_ICMS", 9.60},
                 {"BICMS_ST", 100}, {"ICMS_ST", 18}, {"VLR_ICMS_ST", 8.40}, {"PPIS", 1.65}, {"BASE_PIS_ICMS", 80},
                 {"VPIS", 1.32}, {"PCOFINS", 7.6}, {"BASE_COFINS_ICMS", 80}, {"VCOFINS", 6.08}});
    item(10, 3, {{"ID_PRODUTO", 3}, {"DESCRICAO", "PRODUTO 3"}, {"QUANTIDADE", 3}, {"VLR_UNIT", 10}, {"ICMS", 0},
                 {"BASE_ICMS", 0}, {"VLR_ICMS", 0}});
    const QDate hoje = QDate::currentDate();
    int parcela = 0;
    for (double valor : {84.46, 84.47, 84.47}) {
        ++parcela;
        inserir(QStringLiteral("FIN_CTARECEBER"),
                {{"CODIGO", 100 + parcela}, {"EMPRESA", 1}, {"IDVENDA", 10}, {"CLIENTE", 20}, {"DATA", hoje},
                 {"VENCIMENTO", hoje.addDays(30 * parcela)}, {"PARCELA", parcela},
                 {"DOCUMENTO", QStringLiteral("10/%1").arg(parcela, 3, 10, QLatin1Char('0'))}, {"VALOR", valor},
                 {"ESPECIE", "CREDITOLOJA"}, {"QUITADO", "NAO"}});
    }

    prepararComponente();
    compor(10);
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    ASSERT_NO_THROW(nota.Assinar());
    ASSERT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();
    TNFeValidarRegras regras(nota.NFe());
    regras.Ambiente = TFiscalTipoAmbiente::taHomologacao;
    regras.tpEmis = 1;
    regras.CodigoUF = 41;
    EXPECT_TRUE(regras.Validar(QDateTime::currentDateTime())) << regras.Erros().toStdString();

    const TNFe& n = nota.NFe();
    EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doInterestadual);
    EXPECT_EQ(n.Ide.cNF, 48213957);
    EXPECT_EQ(n.infNFe.ID.mid(3 + 35, 8), QStringLiteral("48213957"));
    EXPECT_EQ(n.Ide.tpAmb, TFiscalTipoAmbiente::taHomologacao);
    ASSERT_EQ(n.autXML.Count(), 1);
    EXPECT_EQ(n.autXML[0].CNPJCPF, cnpjContador);
    ASSERT_EQ(n.Det.Count(), 3);
    EXPECT_EQ(n.Det[0].Prod.vFrete, dinheiro("14.29"));
    EXPECT_EQ(n.Det[1].Prod.vFrete, dinheiro("11.43"));
    EXPECT_EQ(n.Det[2].Prod.vFrete, dinheiro("4.28"));
    EXPECT_EQ(n.Total.ICMSTot.vFrete, 30);
    EXPECT_EQ(n.Total.ICMSTot.vSeg, 5);
    EXPECT_EQ(n.Det[1].Imposto.ICMS.vICMSST, dinheiro("8.40"));
    EXPECT_EQ(n.Total.ICMSTot.vST, dinheiro("8.40"));
    EXPECT_EQ(n.Total.ICMSTot.vBCST, 100);
    EXPECT_EQ(n.Total.ICMSTot.vNF, dinheiro("253.40"));
    EXPECT_EQ(n.Det[0].Prod.cEAN, QStringLiteral("7891000315507"));
    EXPECT_EQ(n.Det[1].Prod.cEAN, QStringLiteral("SEM GTIN"));
    ASSERT_EQ(n.Cobr.Dup.Count(), 3);
    EXPECT_EQ(n.Cobr.Dup[0].nDup, QStringLiteral("001"));
    EXPECT_EQ(n.Cobr.Dup[2].nDup, QStringLiteral("003"));
    EXPECT_EQ(n.Cobr.Dup[2].vDup, dinheiro("84.47"));
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].tPag, TnfFormaPagamento::fpBoletoBancario);
    EXPECT_EQ(n.pag[0].vPag, dinheiro("253.40"));
    ASSERT_EQ(n.Transp.Vol.Count(), 1);
    EXPECT_EQ(n.Transp.Vol[0].qVol, 2);
    EXPECT_EQ(n.Transp.Transporta.CNPJCPF, cnpjTransportadora);
    // The emitter from the company's record, the postcode as its digits.
    EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(n.Emit.IE, iePR);
    EXPECT_EQ(n.Emit.xNome, QStringLiteral("LOJA TESTE LTDA"));
    EXPECT_EQ(n.Emit.xFant, QStringLiteral("LOJA TESTE"));
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 80010000);
    EXPECT_EQ(n.Emit.EnderEmit.cMun, 4106902);
    EXPECT_EQ(n.Emit.EnderEmit.UF, QStringLiteral("PR"));
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);

    // Composed again, the sale gives the same key.
    const QString chave = n.infNFe.ID;
    compor(10);
    NotaFiscal& outra = nfe.NotasFiscais().Items(0);
    outra.GerarXML();
    EXPECT_EQ(outra.NFe().infNFe.ID, chave);
}

// Without a stored code the writer draws one: valid, never the number, nor the number plus 10.
TEST_F(ComposicaoNFeTest, SaleWithoutStoredCodeGetsADrawnCode)
{
    venda(11);
    item(11, 1);
    compor(11);
    EXPECT_EQ(doc().Ide.cNF, 0);
    nfe.NotasFiscais().Items(0).GerarXML();
    EXPECT_TRUE(toolkit::CodigoNumericoValido(doc().Ide.cNF, 57, 8));
    EXPECT_NE(doc().Ide.cNF, 67);
}

struct CasoBorda
{
    const char* nome;
    QVariantMap venda;
    QVariantMap item;
    std::function<void(ComposicaoNFeTest&)> preparar;
    std::function<void(const TNFe&)> conferir;
};

TEST_F(ComposicaoNFeTest, EdgeCases)
{
    const QList<CasoBorda> casos = {
        {"customer without contributor code is a contributor with empty IE", {{"ID_CLIENTE", 21}}, {},
         [](ComposicaoNFeTest& t) {
             t.executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_UF) "
                                       "VALUES (21, 'SEM IE', '11444777000161', NULL, 'PR')"));
         },
         [](const TNFe& n) {
             EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inContribuinte);
             EXPECT_EQ(n.Dest.IE, QString());
             EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doInterna);
         }},
        {"a 70-character name keeps its first 60", {{"ID_CLIENTE", 22}}, {},
         [](ComposicaoNFeTest& t) {
             t.executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CONTRIBUINTE_ICMS, END_UF) VALUES (22, :P0, '9', 'PR')"),
                        {QString(60, QLatin1Char('A')) + QString(10, QLatin1Char('B'))});
         },
         [](const TNFe& n) {
             EXPECT_EQ(n.Dest.xNome, QString(60, QLatin1Char('A')));
             EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);
             EXPECT_EQ(n.Ide.indFinal, TnfConsumidorFinal::cfConsumidorFinal);
         }},
        {"freight 9 is no freight", {{"FRETE", "9"}}, {}, {},
         [](const TNFe& n) { EXPECT_EQ(n.Transp.modFrete, TnfModalidadeFrete::mfSemFrete); }},
        {"empty freight is no freight", {{"FRETE", ""}}, {}, {},
         [](const TNFe& n) { EXPECT_EQ(n.Transp.modFrete, TnfModalidadeFrete::mfSemFrete); }},
        {"freight 7 is no freight", {{"FRETE", "7"}}, {}, {},
         [](const TNFe& n) { EXPECT_EQ(n.Transp.modFrete, TnfModalidadeFrete::mfSemFrete); }},
        {"no carrier: no volume even with weights", {{"FRETE", "1"}, {"FRETE_PBRUTO", 10}, {"FRETE_QUANTIDADE", 3}}, {}, {},
         [](const TNFe& n) {
             EXPECT_EQ(n.Transp.modFrete, TnfModalidadeFrete::mfContaDestinatario);
             EXPECT_EQ(n.Transp.Vol.Count(), 0);
         }},
        {"adjustment: one payment without payment", {{"FINALIDADE", "2"}}, {}, {},
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.finNFe, TnfFinalidadeNFe::fnAjuste);
             ASSERT_EQ(n.pag.Count(), 1);
             EXPECT_EQ(n.pag[0].tPag, TnfFormaPagamento::fpSemPagamento);
             EXPECT_EQ(n.pag[0].vPag, 0);
             EXPECT_EQ(n.Ide.NFref.Count(), 0);
             EXPECT_TRUE(n.Cobr.Fat.nFat.isEmpty()) << "no billing on a document without payment";
             EXPECT_EQ(n.Cobr.Fat.vOrig, 0);
         }},
        {"return: the same and the referenced key",
         {{"FINALIDADE", "3"}, {"CHAVE_NFE_REFERENCIADA", "41260311222333000181550010000000571482139570"}}, {}, {},
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.finNFe, TnfFinalidadeNFe::fnDevolucao);
             ASSERT_EQ(n.pag.Count(), 1);
             EXPECT_EQ(n.pag[0].tPag, TnfFormaPagamento::fpSemPagamento);
             EXPECT_EQ(n.pag[0].vPag, 0);
             ASSERT_EQ(n.Ide.NFref.Count(), 1);
             EXPECT_EQ(n.Ide.NFref[0].refNFe, QStringLiteral("41260311222333000181550010000000571482139570"));
             EXPECT_TRUE(n.Cobr.Fat.nFat.isEmpty()) << "no billing on a document without payment";
             EXPECT_EQ(n.Cobr.Fat.vLiq, 0);
         }},
        {"return: the key as the editor's mask keeps it gives its digits",
         {{"FINALIDADE", "3"}, {"CHAVE_NFE_REFERENCIADA", "41-26/03-11.222.333/0001-81-55-001-000.000.057-148.213.957-0"}}, {}, {},
         [](const TNFe& n) {
             ASSERT_EQ(n.Ide.NFref.Count(), 1);
             EXPECT_EQ(n.Ide.NFref[0].refNFe, QStringLiteral("41260311222333000181550010000000571482139570"));
         }},
        {"barcode 123 is no GTIN", {}, {{"ID_PRODUTO", 4}},
         [](ComposicaoNFeTest& t) { t.produto(4, QStringLiteral("P4"), 0, QStringLiteral("123")); },
         [](const TNFe& n) {
             EXPECT_EQ(n.Det[0].Prod.cEAN, QStringLiteral("SEM GTIN"));
             EXPECT_EQ(n.Det[0].Prod.cEANTrib, QStringLiteral("SEM GTIN"));
         }},
        {"product 12 keeps its own CST while product 7 has reference 12", {}, {{"ID_PRODUTO", 12}},
         [](ComposicaoNFeTest& t) {
             t.produto(7, QStringLiteral("12"), 41, QStringLiteral("7891000315507"));
             t.produto(12, QStringLiteral("DOZE"), 20, {});
         },
         [](const TNFe& n) {
             EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TCSTIcms::cst20);
             EXPECT_EQ(n.Det[0].Prod.cEAN, QStringLiteral("SEM GTIN"));
         }},
        {"card sale: the brand's fiscal code",
         {{"ID_FORMAPAGTO", 3}, {"CARTAO_TPBANDEIRA", 9}, {"CARTAO_CNPJ", "11444777000161"}, {"CARTAO_NUMERO_AUTORIZACAO", "A1"}},
         {}, {},
         [](const TNFe& n) {
             ASSERT_EQ(n.pag.Count(), 1);
             EXPECT_EQ(n.pag[0].tPag, TnfFormaPagamento::fpCartaoCredito);
             EXPECT_EQ(n.pag[0].tBand, TnfBandeiraCartao::bcMasterCard);
             EXPECT_EQ(n.pag[0].cAut, QStringLiteral("A1"));
             EXPECT_EQ(n.pag[0].vPag, 100);
         }},
        {"card sale: Visa, the first brand of the table, is a brand too",
         {{"ID_FORMAPAGTO", 3}, {"CARTAO_TPBANDEIRA", 4}, {"CARTAO_CNPJ", "11444777000161"}, {"CARTAO_NUMERO_AUTORIZACAO", "A2"}},
         {}, {},
         [](const TNFe& n) {
             ASSERT_EQ(n.pag.Count(), 1);
             EXPECT_EQ(n.pag[0].tBand, TnfBandeiraCartao::bcVisa);
         }},
        {"card sale: a brand not in the register is declared as none",
         {{"ID_FORMAPAGTO", 3}, {"CARTAO_TPBANDEIRA", 77}, {"CARTAO_NUMERO_AUTORIZACAO", "A3"}},
         {}, {},
         [](const TNFe& n) {
             ASSERT_EQ(n.pag.Count(), 1);
             EXPECT_EQ(n.pag[0].tBand, bcNaoInformado);
         }},
        {"contingency status", {{"STATUS", "contigencia"}}, {}, {},
         [](const TNFe& n) {
             EXPECT_EQ(n.Ide.tpEmis, TFiscalTipoEmissao::teContingencia);
             EXPECT_EQ(n.Ide.xJust, QStringLiteral("Problema técnico com a internet."));
             EXPECT_TRUE(n.Ide.dhCont.isValid());
         }},
    };
    int codigo = 100;
    for (const CasoBorda& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++codigo;
        if (caso.preparar)
            caso.preparar(*this);
        venda(codigo, caso.venda);
        item(codigo, 1, caso.item);
        ASSERT_NO_THROW(compor(codigo));
        caso.conferir(doc());
    }
}

// Regime 1: the ICMS totals come from the CSOSN 900 items only, and each such item carries the
// base and the ICMS its total adds up; the written document passes the rule table.
TEST_F(ComposicaoNFeTest, SimplesNacionalTotalsFromCsosn900Only)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 1 WHERE EMPRESA = 1"));
    empresa();
    produto(8, QStringLiteral("P8"), 0, {}, 900);
    venda(20, {{"ICMS_BASECALCULO", 999}, {"ICMS_VALOR", 99}, {"TOTAL_NF", 180}});
    item(20, 1);                                                                  // CSOSN 102
    item(20, 2, {{"ID_PRODUTO", 8}, {"VLR_UNIT", 40}, {"QUANTIDADE", 2}, {"ICMS", 0}, {"VLR_ICMS", 0}}); // CSOSN 900
    prepararComponente();
    compor(20);
    EXPECT_EQ(doc().Emit.CRT, TnfCRT::crtSimplesNacional);
    EXPECT_EQ(doc().Total.ICMSTot.vBC, 80);
    EXPECT_EQ(doc().Total.ICMSTot.vICMS, 0);
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.vBC, 0);
    EXPECT_EQ(doc().Det[1].Imposto.ICMS.vBC, 80);
    EXPECT_EQ(doc().Det[1].Imposto.ICMS.vICMS, 0);
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    nota.GerarXML();
    EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<vBC>80.00</vBC>")));
    EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios().toStdString();
    ASSERT_NO_THROW(nota.Assinar());
    EXPECT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();
}

// A carrier whose register holds a name of 67 characters and a street of 82 (a company's full
// name and address): the NF-e carries them cut to the layout's 60, as the recipient's name, and
// passes the schemas.
TEST_F(ComposicaoNFeTest, ALongCarrierNameAndStreetAreCutToTheLayout)
{
    const QString nome = QStringLiteral("TRANSPORTADORA RODOVIARIA DE CARGAS FRACIONADAS DO SUL DO BRASIL SA");
    const QString rua = QStringLiteral("RODOVIA GOVERNADOR MARIO COVAS BR-101 KM 210 GALPAO 4 DOCA 12 CONDOMINIO LOGISTICO");
    ASSERT_EQ(nome.size(), 67);
    ASSERT_EQ(rua.size(), 82);
    executar(QStringLiteral("UPDATE CAD_TRANSPORTADORA SET NOME = :P0, END_ENDERECO = :P1 WHERE CODIGO = 5"), {nome, rua});
    empresa();
    venda(21, {{"ID_TRANSPORTADORA", 5}, {"FRETE", "0"}, {"FRETE_QUANTIDADE", 1}, {"TOTAL_NF", 100}});
    item(21, 1);
    prepararComponente();
    compor(21);
    EXPECT_EQ(doc().Transp.Transporta.xNome, nome.left(60).trimmed());
    EXPECT_EQ(doc().Transp.Transporta.xEnder, rua.left(60).trimmed());
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    ASSERT_NO_THROW(nota.Assinar());
    EXPECT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();
}

TEST_F(ComposicaoNFeTest, FailuresShowTheirTextsAndRaise)
{
    EXPECT_EQ(falha(999), QStringLiteral("Venda não encontrada!"));
    EXPECT_TRUE(mostrou(QStringLiteral("Erro ao gerar NFe: Venda não encontrada!")));

    venda(30);
    EXPECT_EQ(falha(30), QStringLiteral("Nenhum item encontrado para a venda informada!"));

    item(30, 1);
    EXPECT_EQ(falha(30, QStringLiteral("  ")), QStringLiteral("Tipo de operação não informado! Use \"ENTRADA\" ou \"SAIDA\"."));
    EXPECT_EQ(falha(30, QStringLiteral("X")), QStringLiteral("Tipo de operação inválido: \"X\". Use \"ENTRADA\" ou \"SAIDA\"."));
    EXPECT_EQ(falha(30, QStringLiteral("entrada")), QString());
    EXPECT_EQ(doc().Ide.tpNF, TTipoNFe::tnEntrada);

    // CSOSN 0 is outside the code table.
    produto(9, QStringLiteral("P9"), 0, {}, 0);
    venda(31);
    item(31, 1, {{"ID_PRODUTO", 9}});
    EXPECT_EQ(falha(31), QStringLiteral("Valor string inválido para TCSOSNIcms: 0"));
}

// The ICMS code the regime asks for: a product without it stops the composition naming the item,
// where it would have gone out as CST 00 (normal regime) or failed in the code table (Simples). A
// normal-regime product without a CSOSN goes out all the same.
TEST_F(ComposicaoNFeTest, AProductWithoutTheRegimesIcmsCodeIsNamed)
{
    produto(9, QStringLiteral("P9"), 0, {});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = NULL WHERE CODIGO = 9"));
    produto(11, QStringLiteral("P11"), 0, {});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = NULL WHERE CODIGO = 11"));
    venda(50);
    item(50, 1, {{"ID_PRODUTO", 9}, {"DESCRICAO", "PRODUTO 9"}});
    venda(51);
    item(51, 1, {{"ID_PRODUTO", 11}, {"DESCRICAO", "PRODUTO 11"}});
    const QString semCST = QStringLiteral(
        "[ Item 1 - CST ] Código de Situação Tributária do ICMS - Nenhum valor informado: o produto 9 - PRODUTO 9 não "
        "tem CST do ICMS. Informe o CST do ICMS no cadastro do produto antes de emitir a NF-e.");
    EXPECT_EQ(falha(50), semCST);
    EXPECT_TRUE(mostrou(QStringLiteral("Erro ao gerar NFe: ") + semCST));
    EXPECT_EQ(falha(51), QString());
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.CST, TCSTIcms::cst00);

    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 1 WHERE EMPRESA = 1"));
    empresa();
    EXPECT_EQ(falha(50), QString()); // Simples: the CSOSN, which product 9 has
    EXPECT_EQ(falha(51), QStringLiteral("[ Item 1 - CSOSN ] Código de Situação da Operação – Simples Nacional - "
                                        "Nenhum valor informado: o produto 11 - PRODUTO 11 não tem CSOSN. Informe o "
                                        "CSOSN no cadastro do produto antes de emitir a NF-e."));
}

TEST_F(ComposicaoNFeTest, ReformItemWithoutCstShowsItsMessageThenAborts)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    empresa();
    venda(40);
    item(40, 1, {{"ALIQ_IBS_UF", 0.1}, {"ALIQ_CBS", 0.9}, {"CST_IBS_CBS", ""}, {"CCLASS_TRIB", "000001"}});
    EXPECT_EQ(falha(40), QStringLiteral("Operação abortada"));
    const QStringList textos = avisos();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(normal(textos[0]).contains(normal(QStringLiteral(
        "Item 1 - Produto: PRODUTO 1\r\n\r\nCST IBS/CBS não configurado!\r\nConfigure o CST IBS/CBS no cadastro do "
        "produto antes de emitir a NFe."))))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[1].contains(QStringLiteral("Erro ao gerar NFe: Operação abortada"))) << textos[1].toStdString();
}

// dhEmi is the sale's date and time, dhSaiEnt the exit date at the current time, both as the
// issuing UF's clock shows them; the sale row holds this computer's clock.
TEST_F(ComposicaoNFeTest, EmissionAndExitCarryTheirTimesInTheIssuersZone)
{
    const QDate hoje = QDate::currentDate();
    venda(30, {{"HORA", QTime(14, 26, 57)}, {"DATA_ENTRADASAIDA", hoje.addDays(1)}});
    item(30, 1);
    prepararComponente();
    nfe.Configuracoes().WebServices().TimeZoneConf = {toolkit::ModoFusoHorario::tzUF, {}};
    const QDateTime antes = QDateTime::currentDateTime();
    compor(30);
    const TIde& ide = doc().Ide;
    const QDateTime vendaLocal(hoje, QTime(14, 26, 57));
    EXPECT_EQ(ide.dEmi, vendaLocal);                 // the same instant
    EXPECT_EQ(ide.dEmi.offsetFromUtc(), -3 * 3600);  // shown on Curitiba's clock
    EXPECT_EQ(ide.dSaiEnt.offsetFromUtc(), -3 * 3600);
    EXPECT_EQ(ide.dSaiEnt.toOffsetFromUtc(antes.offsetFromUtc()).date(), hoje.addDays(1));
    EXPECT_LE(qAbs(QDateTime(hoje.addDays(1), antes.time()).secsTo(ide.dSaiEnt)), 60);

    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    const QString xml = nota.GerarXML();
    EXPECT_TRUE(xml.contains(QStringLiteral("<dhEmi>") + ide.dEmi.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                             QStringLiteral("-03:00</dhEmi>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QLatin1String("T00:00:00")));
    // A sale without its time is issued at the current time.
    venda(31);
    item(31, 1);
    compor(31);
    EXPECT_LE(qAbs(doc().Ide.dEmi.secsTo(QDateTime::currentDateTime())), 60);
}

// A GTIN with its check digit: the twelve digits given and the digit they call for.
QString gtin(const char* doze)
{
    const QString base = QString::fromLatin1(doze);
    return base + QString::number(toolkit::CalcularDigitoGTIN(base));
}

// The product's GTIN wherever the product keeps it: its own column first, else the first valid
// code among its further codes in the order they were registered; a code with a wrong check
// digit, "SEM GTIN" or another product's code is never taken. All items in one document, so
// one item's codes cannot reach the next.
TEST_F(ComposicaoNFeTest, GtinFromTheProductsOwnColumnOrItsFurtherCodes)
{
    const struct
    {
        const char* caso;
        QString coluna;         // CAD_PRODUTOS.CODIGO_BARRA (null when empty)
        QStringList adicionais; // CAD_PRODUTOS_CODBARRAS in order
        QString cEAN;
    } casos[] = {
        {"own column only", gtin("789100010010"), {}, gtin("789100010010")},
        {"own column before the further codes", gtin("789100010020"), {gtin("789100010030")}, gtin("789100010020")},
        {"empty column: a further code", {}, {gtin("789100010040")}, gtin("789100010040")},
        {"wrong check digit: a further code", QStringLiteral("7891000100508"), {gtin("789100010060")},
         gtin("789100010060")},
        {"first valid further code", QStringLiteral("123"),
         {QStringLiteral("SEM GTIN"), QStringLiteral("7891000100706"), gtin("789100010080"), gtin("789100010090")},
         gtin("789100010080")},
        {"none valid", QStringLiteral("SEM GTIN"), {QStringLiteral("SEM GTIN"), QStringLiteral("999")},
         QStringLiteral("SEM GTIN")},
        {"no code at all", {}, {}, QStringLiteral("SEM GTIN")},
    };
    venda(60);
    int numero = 0;
    for (const auto& c : casos) {
        ++numero;
        const int codigo = 60 + numero;
        produto(codigo, QStringLiteral("G%1").arg(numero), 0, c.coluna);
        for (const QString& adicional : c.adicionais)
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P0, :P1)"),
                     {codigo, adicional});
        item(60, numero, {{"ID_PRODUTO", codigo}});
    }
    compor(60);
    ASSERT_EQ(doc().Det.Count(), numero);
    for (int i = 0; i < numero; ++i) {
        EXPECT_EQ(doc().Det[i].Prod.cEAN, casos[i].cEAN) << casos[i].caso;
        EXPECT_EQ(doc().Det[i].Prod.cEANTrib, casos[i].cEAN) << casos[i].caso;
    }
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

using core::Currency;
using namespace tolv::fiscal;

// NF-e made through the editor (its items saved as the screen saves them, freight on the header)
// and composed: the written document's totals are its written items' sums, vNF is the sale's
// total, and the rule table passes on the document as it will be sent.
class ValoresEscritosNFeTest : public ComposicaoNFeTest
{
protected:
    struct Linha
    {
        const char* quantidade;
        const char* preco;
        const char* desconto = "0"; // percentage
    };

    void SetUp() override
    {
        ComposicaoNFeTest::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22011000', 'AGUA MINERAL')"));
        prepararComponente();
    }

    // A product the editor can sell: NCM, price, CST 00 at 18 %, PIS/COFINS 01.
    void produtoEditor(int codigo, int cstIcms = 0, int csosn = 102)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, PRC_CUSTO, "
                                "ESTOQUESALDO, ID_NCM, CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO, ATIVO, UNIDADE, ID_CST_ORIGEM, "
                                "ID_CST_ICMS, ID_CSOSN_ICMS, ID_CST_IPI, ALIQ_ICMS, ID_CST_PIS, ID_CST_COFINS, ALIQ_PIS, "
                                "ALIQ_COFINS) VALUES (:P0, 1, :P1, :P2, 10, 4, 100, '22011000', 5102, 6102, 'SIM', 'KG', 0, :P3, "
                                ":P4, 99, 18, 1, 1, 1.65, 7.6)"),
                 {codigo, QStringLiteral("E%1").arg(codigo), QStringLiteral("PRODUTO %1").arg(codigo), cstIcms, csosn});
    }

    // A new NF-e of customer 20 in cash with these lines of product aProduto and this freight,
    // saved by the editor; its sale code.
    int emitir(int aProduto, const QList<Linha>& linhas, const char* frete = "0")
    {
        invoices::TEdicaoNFe editor(banco());
        editor.Novo();
        editor.Venda().insert(QStringLiteral("ID_CLIENTE"), 20);
        editor.Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
        editor.SairCliente();
        editor.Venda().insert(QStringLiteral("CFOP"), 6102);
        editor.Venda().insert(QStringLiteral("NUMERO_NOTAFISCAL"), 57);
        editor.Venda().insert(QStringLiteral("FRETE"), QStringLiteral("0"));
        editor.Venda().insert(QStringLiteral("VLR_FRETE"), Currency::parse(QString::fromLatin1(frete)).toDouble());
        editor.GravarVenda();
        int n = 0;
        for (const Linha& l : linhas) {
            db::Row item;
            item.insert(QStringLiteral("ITEM"), ++n);
            item.insert(QStringLiteral("ID_PRODUTO"), aProduto);
            item.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("E%1").arg(aProduto));
            item.insert(QStringLiteral("QUANTIDADE"), Currency::parse(QString::fromLatin1(l.quantidade)).toDouble());
            item.insert(QStringLiteral("VLR_UNIT"), Currency::parse(QString::fromLatin1(l.preco)).toDouble());
            item.insert(QStringLiteral("DESCONTO"), Currency::parse(QString::fromLatin1(l.desconto)).toDouble());
            editor.GravarItem(item, true);
        }
        editor.RecalcularTotais();
        return editor.Codigo();
    }

    // The document composed and written, read back as SEFAZ reads it.
    TNFe escrito(int codigo)
    {
        compor(codigo);
        NotaFiscal& nota = nfe.NotasFiscais().Items(0);
        nota.GerarXML();
        TNFe lido;
        TNFeXmlReader leitor(&lido);
        leitor.SetArquivo(nota.XMLOriginal());
        leitor.LerXml();
        return lido;
    }

    Currency total(int codigo)
    {
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :C"));
        q.setInt(QStringLiteral("C"), codigo);
        q.open();
        const Currency v = q.field(0).asCurrency();
        q.close();
        t.commit();
        return v;
    }

    // The written totals against the written items, and the rule table on the written document.
    void conferir(const TNFe& n, Currency totalVenda)
    {
        Currency vProd, vDesc, vFrete, vBC, vICMS, vPIS, vCOFINS;
        for (int i = 0; i < n.Det.Count(); ++i) {
            vProd += n.Det[i].Prod.vProd;
            vDesc += n.Det[i].Prod.vDesc;
            vFrete += n.Det[i].Prod.vFrete;
            vBC += n.Det[i].Imposto.ICMS.vBC;
            vICMS += n.Det[i].Imposto.ICMS.vICMS;
            vPIS += n.Det[i].Imposto.PIS.vPIS;
            vCOFINS += n.Det[i].Imposto.COFINS.vCOFINS;
        }
        const TICMSTot& t = n.Total.ICMSTot;
        EXPECT_EQ(t.vProd, vProd);
        EXPECT_EQ(t.vDesc, vDesc);
        EXPECT_EQ(t.vFrete, vFrete);
        EXPECT_EQ(t.vBC, vBC);
        EXPECT_EQ(t.vICMS, vICMS);
        EXPECT_EQ(t.vPIS, vPIS);
        EXPECT_EQ(t.vCOFINS, vCOFINS);
        EXPECT_EQ(t.vNF, vProd - vDesc + vFrete);
        EXPECT_EQ(t.vNF, totalVenda);
        ASSERT_EQ(n.pag.Count(), 1);
        EXPECT_EQ(n.pag[0].vPag, totalVenda);
        NotaFiscal& nota = nfe.NotasFiscais().Items(0);
        EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios().toStdString();
    }
};

TEST_F(ValoresEscritosNFeTest, TotaisSaoAsSomasDosItensEscritos)
{
    produtoEditor(60);
    const struct
    {
        const char* caso;
        QList<Linha> linhas;
        const char* frete;
        const char* vNF;
    } casos[] = {
        // Each 9,975 is written 9,98: the total is 19,96, never their three-decimal sum 19,95.
        {"two items on half a cent", {{"2,5", "3,99"}, {"2,5", "3,99"}}, "0", "19,96"},
        {"one item on half a cent", {{"2,5", "1,01"}}, "0", "2,52"},
        {"grams", {{"0,125", "100,00"}, {"1,005", "3,99"}}, "0", "16,51"},
        {"a discount", {{"3", "10,00", "3,33"}, {"2", "5,55", "10"}}, "0", "38,99"},
        {"freight shared out", {{"0,333", "9,99"}, {"1,5", "3,33"}, {"7", "0,99"}}, "10,00", "25,26"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int codigo = emitir(60, c.linhas, c.frete);
        const Currency totalVenda = total(codigo);
        EXPECT_EQ(totalVenda, Currency::parse(QString::fromLatin1(c.vNF))) << totalVenda.formatBR(2).toStdString();
        conferir(escrito(codigo), totalVenda);
    }
}

// An ICMS base is the value of the operation it taxes: the whole quantity, the discount as the
// item holds it, rounded once; the sale to São Paulo at the interstate 12 %.
TEST_F(ValoresEscritosNFeTest, BaseDoICMSEOValorDaOperacao)
{
    produtoEditor(61);
    const struct
    {
        Linha linha;
        const char* base;
        const char* icms;
    } casos[] = {
        {{"0,125", "100,00"}, "12,50", "1,50"},
        {{"3", "10,00", "3,33"}, "29,00", "3,48"},
        {{"2,5", "1,01"}, "2,52", "0,30"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.base);
        const int codigo = emitir(61, {c.linha});
        const TNFe n = escrito(codigo);
        ASSERT_EQ(n.Det.Count(), 1);
        const Currency liquido = n.Det[0].Prod.vProd - n.Det[0].Prod.vDesc;
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, liquido);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, Currency::parse(QString::fromLatin1(c.base)));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMS, Currency::parse(QString::fromLatin1(c.icms)));
        conferir(n, total(codigo));
    }
}

// The selective tax is outside vNF, as every reform tax: the sale's total is the goods', and vNFTot
// adds each tax once.
TEST_F(ValoresEscritosNFeTest, ImpostoSeletivoContadoUmaVez)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    empresa();
    produtoEditor(62);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = (SELECT MIN(ID) FROM CAD_CST_IBS_CBS "
                            "WHERE CCLASSTRIB = '000001'), CUSTOM_ALIQ_IBS_UF = 0.1, CUSTOM_ALIQ_CBS = 0.9, "
                            "CUSTOM_ALIQ_IS = 2 WHERE CODIGO = 62"));
    const int codigo = emitir(62, {{"10", "10,00"}});
    EXPECT_EQ(total(codigo), Currency(100));
    const TNFe n = escrito(codigo);
    EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(100));
    const TIBSCBSTot& r = n.Total.IBSCBSTot;
    EXPECT_GT(r.gCBS.vCBS, 0);
    EXPECT_DOUBLE_EQ(n.Total.vNFTot, (Currency(100) + Currency::fromDouble(r.gIBS.vIBS) + Currency::fromDouble(r.gCBS.vCBS)
                                      + Currency(2)).toDouble());
    conferir(n, Currency(100));
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

using core::Currency;
using namespace tolv::fiscal;

Currency c(double valor) { return Currency::fromDouble(valor); }

// The reform's groups of NF-e made through the editor, one classification of the project's own
// table at a time, at the 2026 rates (IBS UF 0,1 %, IBS Mun 0 %, CBS 0,9 %).
class ReformaNFeTest : public ValoresEscritosNFeTest
{
protected:
    void SetUp() override
    {
        ValoresEscritosNFeTest::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
        empresa();
    }

    void classificar(int codigo, const QString& cClassTrib)
    {
        produtoEditor(codigo);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = (SELECT MIN(ID) FROM CAD_CST_IBS_CBS "
                                "WHERE CCLASSTRIB = :P0), CUSTOM_ALIQ_IBS_UF = 0.1, CUSTOM_ALIQ_IBS_MUN = 0, "
                                "CUSTOM_ALIQ_CBS = 0.9 WHERE CODIGO = :P1"),
                 {cClassTrib, codigo});
    }

    QString recusa(int codigo)
    {
        try {
            emitir(codigo, {{"1", "100,00"}});
        } catch (const core::Error& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(ReformaNFeTest, GruposEtotaisPorClassificacao)
{
    const struct
    {
        const char* cClassTrib;
        const char* cst;
        bool valores;     // gIBSCBS with base and amounts
        double reducao;   // the classification's reduction of both rates
        const char* frete;
    } casos[] = {
        {"000001", "000", true, 0, "0"},
        {"000001", "000", true, 0, "10,00"},
        {"000003", "000", true, 0, "0"},     // kept out of the NFC-e, allowed in an NF-e
        {"200003", "200", true, 100, "0"},   // basic basket: the whole base, no amount
        {"200030", "200", true, 60, "10,00"},
        {"410001", "410", false, 0, "0"},    // immune
        {"620001", "620", false, 0, "0"},    // monophasic
    };
    int codigo = 70;
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.cClassTrib) + " frete " + k.frete);
        classificar(++codigo, QString::fromLatin1(k.cClassTrib));
        const int venda = emitir(codigo, {{"1", "100,00"}}, k.frete);
        const TNFe n = escrito(venda);
        ASSERT_EQ(n.Det.Count(), 1);
        const TDetCollectionItem& d = n.Det[0];
        const TIBSCBS& g = d.Imposto.IBSCBS;
        EXPECT_EQ(CSTIBSCBSToStr(g.CST), QString::fromLatin1(k.cst));
        EXPECT_EQ(g.cClassTrib, QString::fromLatin1(k.cClassTrib));
        const TIBSCBSTot& t = n.Total.IBSCBSTot;
        if (k.valores) {
            // The law's base, computed apart from the written item: the operation with its freight,
            // less the ICMS, PIS and COFINS it carries.
            const Currency base = d.Prod.vProd - d.Prod.vDesc + d.Prod.vFrete - d.Imposto.ICMS.vICMS
                                - d.Imposto.PIS.vPIS - d.Imposto.COFINS.vCOFINS;
            const Currency efetivaIBS = core::percentualArredondado(Currency::parse(QStringLiteral("0,1")),
                                                                    Currency(100) - c(k.reducao), 4);
            const Currency efetivaCBS = core::percentualArredondado(Currency::parse(QStringLiteral("0,9")),
                                                                    Currency(100) - c(k.reducao), 4);
            EXPECT_EQ(c(g.gIBSCBS.vBC), base);
            EXPECT_EQ(c(g.gIBSCBS.gIBSUF.pIBSUF), Currency::parse(QStringLiteral("0,1")));
            EXPECT_EQ(c(g.gIBSCBS.gIBSUF.gRed.pRedAliq), c(k.reducao));
            EXPECT_EQ(c(g.gIBSCBS.gIBSUF.gRed.pAliqEfet), k.reducao > 0 ? efetivaIBS : Currency());
            EXPECT_EQ(c(g.gIBSCBS.gCBS.gRed.pAliqEfet), k.reducao > 0 ? efetivaCBS : Currency());
            EXPECT_EQ(c(g.gIBSCBS.gIBSUF.vIBSUF), core::percentualArredondado(base, efetivaIBS));
            EXPECT_EQ(c(g.gIBSCBS.gCBS.vCBS), core::percentualArredondado(base, efetivaCBS));
            EXPECT_EQ(c(t.vBCIBSCBS), base);
            EXPECT_EQ(c(t.gIBS.gIBSUFTot.vIBSUF), c(g.gIBSCBS.gIBSUF.vIBSUF));
            EXPECT_EQ(c(t.gCBS.vCBS), c(g.gIBSCBS.gCBS.vCBS));
        } else {
            // A situation whose group holds no amounts: the totals hold none either.
            EXPECT_EQ(c(g.gIBSCBS.vBC), Currency());
            EXPECT_EQ(c(t.vBCIBSCBS), Currency());
            EXPECT_EQ(c(t.gIBS.vIBS), Currency());
            EXPECT_EQ(c(t.gCBS.vCBS), Currency());
            EXPECT_EQ(c(t.gMono.vIBSMono), Currency());
        }
        EXPECT_EQ(c(n.Total.vNFTot), n.Total.ICMSTot.vNF + c(t.gIBS.vIBS) + c(t.gCBS.vCBS));
        conferir(n, total(venda));
        NotaFiscal& nota = nfe.NotasFiscais().Items(0);
        ASSERT_NO_THROW(nota.Assinar());
        EXPECT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();
    }
}

// A classification the NF-e cannot use is refused when the item is saved, in the checkout's words.
TEST_F(ReformaNFeTest, ClassificacaoQueANFeNaoUsaRecusadaEmPalavras)
{
    produtoEditor(80); // no classification at all
    classificar(81, QStringLiteral("510001"));
    classificar(82, QStringLiteral("000001"));
    executar(QStringLiteral("UPDATE CAD_CST_IBS_CBS SET ATIVO = 'NAO' WHERE CCLASSTRIB = '000001'"));
    EXPECT_EQ(recusa(80), QStringLiteral("Produto \"PRODUTO 80\" sem configuração de IBS/CBS.\r\nConfigure em: Cadastros > "
                                         "Produtos > Aba Reforma Tributária\r\nA venda não pode prosseguir."));
    EXPECT_TRUE(recusa(81).contains(QStringLiteral("510001 (CST 510) é de diferimento"))) << recusa(81).toStdString();
    EXPECT_TRUE(recusa(82).contains(QStringLiteral("000001 (CST 000) está inativa"))) << recusa(82).toStdString();
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

using core::Currency;
using namespace tolv::fiscal;

Currency d(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }
Currency porcento(Currency base, const char* taxa) { return core::percentualArredondado(base, d(taxa), 2); }

// The taxes the law charges on NF-e made through the editor, from Paraná: the interstate rate and
// the destination's share, IPI in the consumer's base, PIS/COFINS on the revenue, ST from the
// product's margin (the terminal's as the default) at the destination's rate, each item in its situation's group, and the documents that refer to
// another (a complement, a return) or go abroad. Every figure is computed apart from the written
// document and the document passes the schemas and the rule table.
class ImpostosDaLeiNFeTest : public ValoresEscritosNFeTest
{
protected:
    void SetUp() override
    {
        ValoresEscritosNFeTest::SetUp();
        executar(QStringLiteral(
            "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, END_ENDERECO, END_NUMERO, "
            "END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (30, 'CONSUMIDOR PAULISTA', '529.982.247-25', '9', "
            "'01001-000', 'PRACA DA SE', '2', 'SE', 3550308, 'SAO PAULO', 'SP')"));
        executar(QStringLiteral(
            "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, END_ENDERECO, END_NUMERO, "
            "END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (31, 'CONSUMIDOR CURITIBANO', '529.982.247-25', '9', "
            "'80010-000', 'RUA XV', '3', 'CENTRO', 4106902, 'CURITIBA', 'PR')"));
        executar(QStringLiteral(
            "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CONTRIBUINTE_ICMS, END_ENDERECO, END_NUMERO, END_BAIRRO, "
            "END_CIDADE, END_UF) VALUES (32, 'BUYER ABROAD', '9', 'MAIN STREET', '10', 'DOWNTOWN', 'MONTEVIDEO', 'EX')"));
    }

    void TearDown() override
    {
        app::SessaoEmpresa().LimparSessao();
        ValoresEscritosNFeTest::TearDown();
    }

    // This workstation's terminal with these settings.
    void terminal(const QString& colunas, const QString& valores)
    {
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, %1) VALUES ('NFE01', 1, %2)").arg(colunas, valores));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("NFE01"));
    }

    // One unit at 100,00 of the product to the customer, the header as the editor saves it;
    // `cabecalho` sets further header columns before it is saved.
    int vender(int cliente, int produto, int cfop, const QVariantMap& cabecalho = {})
    {
        invoices::TEdicaoNFe editor(banco());
        editor.Novo();
        editor.Venda().insert(QStringLiteral("ID_CLIENTE"), cliente);
        editor.Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
        editor.SairCliente();
        editor.Venda().insert(QStringLiteral("CFOP"), cfop);
        editor.Venda().insert(QStringLiteral("NUMERO_NOTAFISCAL"), 57);
        editor.Venda().insert(QStringLiteral("FRETE"), QStringLiteral("9"));
        for (auto it = cabecalho.begin(); it != cabecalho.end(); ++it)
            editor.Venda().insert(it.key(), it.value());
        editor.GravarVenda();
        db::Row item;
        item.insert(QStringLiteral("ITEM"), 1);
        item.insert(QStringLiteral("ID_PRODUTO"), produto);
        item.insert(QStringLiteral("REFERENCIA_PRODUTO"),
                    valor(QStringLiteral("SELECT REFERENCIA FROM CAD_PRODUTOS WHERE CODIGO = :P0"), {produto}));
        item.insert(QStringLiteral("QUANTIDADE"), 1.0);
        item.insert(QStringLiteral("VLR_UNIT"), 100.0);
        editor.GravarItem(item, true);
        editor.RecalcularTotais();
        return editor.Codigo();
    }

    // The document as it will be sent: signed, against the schemas and the rule table.
    void valido()
    {
        NotaFiscal& nota = nfe.NotasFiscais().Items(0);
        ASSERT_NO_THROW(nota.Assinar());
        EXPECT_NO_THROW(nota.Validar()) << nota.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios().toStdString();
    }
};

// Paraná to São Paulo, 1 x 100,00 with IPI 10 %: the interstate 12 %, not the product's 18 %; to a
// consumer the IPI is in the ICMS base and the destination's share is written with its totals, at
// São Paulo's rate as the table of the states keeps it, whatever the terminal's old settings say.
TEST_F(ImpostosDaLeiNFeTest, VendaInterestadualAliquotaInterestadualEPartilhaDoConsumidor)
{
    produtoEditor(90);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 10 WHERE CODIGO = 90"));
    const struct
    {
        const char* caso;
        int cliente;
        bool terminal;
        const char* baseICMS;
        const char* aliquotaDestino; // empty: no ICMSUFDest group
        const char* fcp;
    } casos[] = {
        {"contributor", 20, false, "100", "", "0"},
        {"consumer, destination rate from the table of the states", 30, false, "110", "18", "0"},
        {"consumer, the terminal's destination rate and fund decide nothing", 30, true, "110", "18", "0"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        if (k.terminal)
            terminal(QStringLiteral("PICMSUFDEST, PFCPUFDEST, PICMSINTERPART"), QStringLiteral("20, 2, 100"));
        const TNFe n = escrito(vender(k.cliente, 90, 6102));
        ASSERT_EQ(n.Det.Count(), 1);
        const TImposto& i = n.Det[0].Imposto;
        EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doInterestadual);
        EXPECT_EQ(i.IPI.vBC, Currency(100));
        EXPECT_EQ(i.IPI.vIPI, Currency(10));
        EXPECT_EQ(i.ICMS.pICMS, Currency(12));
        EXPECT_EQ(i.ICMS.vBC, d(k.baseICMS));
        const Currency icms = porcento(d(k.baseICMS), "12");
        EXPECT_EQ(i.ICMS.vICMS, icms);
        // PIS and COFINS on the revenue: the operation less the ICMS.
        EXPECT_EQ(i.PIS.vBC, Currency(100) - icms);
        EXPECT_EQ(i.PIS.vPIS, porcento(Currency(100) - icms, "1,65"));
        EXPECT_EQ(i.COFINS.vCOFINS, porcento(Currency(100) - icms, "7,6"));
        const TICMSTot& t = n.Total.ICMSTot;
        EXPECT_EQ(t.vNF, Currency(110));
        if (QByteArray(k.aliquotaDestino).isEmpty()) {
            EXPECT_EQ(i.ICMSUFDest.vBCUFDest, Currency());
            EXPECT_EQ(t.vICMSUFDest, Currency());
        } else {
            EXPECT_EQ(n.Ide.indFinal, TnfConsumidorFinal::cfConsumidorFinal);
            const Currency destino = porcento(d(k.baseICMS), k.aliquotaDestino) - icms;
            EXPECT_EQ(i.ICMSUFDest.vBCUFDest, d(k.baseICMS));
            EXPECT_EQ(i.ICMSUFDest.pICMSInter, Currency(12));
            EXPECT_EQ(i.ICMSUFDest.pICMSUFDest, d(k.aliquotaDestino));
            EXPECT_EQ(i.ICMSUFDest.pICMSInterPart, Currency(100));
            EXPECT_EQ(i.ICMSUFDest.vICMSUFDest, destino);
            EXPECT_EQ(i.ICMSUFDest.vICMSUFRemet, Currency());
            EXPECT_EQ(i.ICMSUFDest.vFCPUFDest, porcento(d(k.baseICMS), k.fcp));
            EXPECT_EQ(t.vICMSUFDest, destino);
            EXPECT_EQ(t.vFCPUFDest, porcento(d(k.baseICMS), k.fcp));
            EXPECT_EQ(t.vICMSUFRemet, Currency());
        }
        valido();
    }
}

// The ICMS base is the value of the operation with its freight and insurance (and, for a final
// consumer, its IPI): 1 x 100,00 with 10,00 of freight and 5,00 of insurance is taxed on 115,00;
// with IPI 10 % on 115,00 a consumer's base is 126,50. The totals are the items' sums.
TEST_F(ImpostosDaLeiNFeTest, BaseDoICMSComFreteESeguro)
{
    produtoEditor(89);
    const struct
    {
        const char* caso;
        int cliente;
        int cfop;
        const char* ipi;
        const char* base;
    } casos[] = {
        {"contributor in another state", 20, 6102, "0", "115"},
        {"consumer in another state, with IPI", 30, 6102, "10", "126,5"},
        {"consumer in the state, with IPI", 31, 5102, "10", "126,5"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = :P0 WHERE CODIGO = 89"), {d(k.ipi).toDouble()});
        const int venda = vender(k.cliente, 89, k.cfop,
                                 {{QStringLiteral("VLR_FRETE"), 10.0}, {QStringLiteral("VLR_SEGURO"), 5.0},
                                  {QStringLiteral("FRETE"), QStringLiteral("0")}});
        const TNFe n = escrito(venda);
        ASSERT_EQ(n.Det.Count(), 1);
        const TImposto& i = n.Det[0].Imposto;
        const Currency ipi = porcento(Currency(115), k.ipi);
        EXPECT_EQ(i.IPI.vIPI, ipi);
        EXPECT_EQ(i.ICMS.vBC, d(k.base));
        EXPECT_EQ(i.ICMS.vICMS, core::percentualArredondado(d(k.base), i.ICMS.pICMS, 2));
        const TICMSTot& t = n.Total.ICMSTot;
        EXPECT_EQ(t.vFrete, Currency(10));
        EXPECT_EQ(t.vSeg, Currency(5));
        EXPECT_EQ(t.vBC, i.ICMS.vBC);
        EXPECT_EQ(t.vICMS, i.ICMS.vICMS);
        EXPECT_EQ(t.vNF, Currency(115) + ipi);
        EXPECT_EQ(total(venda), t.vNF);
        valido();
    }
}

// ICMS-ST of a sale to São Paulo at São Paulo's 18 %, less the item's own 12 %: from the product's
// margin, or the terminal's when the product keeps none (whatever CALCULA_ST says), adjusted between
// the states ((1 + margin) × (1 − 12 %) / (1 − 18 %) − 1); without any margin the item is refused
// naming the product's field.
TEST_F(ImpostosDaLeiNFeTest, SubstituicaoPelaMargemDoProdutoOuDoTerminal)
{
    produtoEditor(91, 10);
    try {
        vender(20, 91, 6102);
        ADD_FAILURE() << "a CST 10 item without a margin was saved";
    } catch (const core::Error& erro) {
        EXPECT_TRUE(erro.message().contains(QStringLiteral("\"MVA (%)\" na aba \"Alíquotas\" do cadastro do produto")))
            << erro.message().toStdString();
    }

    terminal(QStringLiteral("CALCULA_ST, IVA_ST, ICMS_ST"), QStringLiteral("'NAO', 40, 12"));
    const struct
    {
        const char* caso;
        const char* margemProduto;
        const char* margem; // adjusted
    } casos[] = {{"the terminal's margin as the default", "0", "50,2439"}, {"the product's own margin", "30", "39,5122"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_ICMS1 = :P0 WHERE CODIGO = 91"), {d(k.margemProduto).toDouble()});
        const int venda = vender(20, 91, 6102);
        const TNFe n = escrito(venda);
        const TICMS& icms = n.Det[0].Imposto.ICMS;
        const Currency base = Currency(100) + porcento(Currency(100), k.margem);
        EXPECT_EQ(icms.CST, TCSTIcms::cst10);
        EXPECT_EQ(icms.vICMS, Currency(12));
        EXPECT_EQ(icms.vBCST, base);
        EXPECT_EQ(icms.pMVAST, d(k.margem));
        EXPECT_EQ(icms.pICMSST, Currency(18));
        EXPECT_EQ(icms.vICMSST, porcento(base, "18") - Currency(12));
        EXPECT_EQ(n.Total.ICMSTot.vST, icms.vICMSST);
        EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(100) + icms.vICMSST);
        EXPECT_EQ(total(venda), n.Total.ICMSTot.vNF);
        valido();
    }
}

// A consumer (no contributor) buying goods of CST 10, 70 or 90: each item in its own group, the
// document whole.
TEST_F(ImpostosDaLeiNFeTest, ConsumidorComCST10_70_90RecebeOGrupoDaSituacao)
{
    const struct
    {
        int cst;
        TCSTIcms esperado;
    } casos[] = {{10, TCSTIcms::cst10}, {70, TCSTIcms::cst70}, {90, TCSTIcms::cst90}};
    int codigo = 92;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.cst);
        produtoEditor(++codigo, k.cst);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REDBC_ICMS = 40 WHERE CODIGO = :P0 AND ID_CST_ICMS = 70"), {codigo});
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_ICMS1 = 40 WHERE CODIGO = :P0 AND ID_CST_ICMS <> 90"), {codigo});
        const TNFe n = escrito(vender(31, codigo, 5102));
        ASSERT_EQ(n.Det.Count(), 1);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, k.esperado);
        EXPECT_EQ(n.Ide.indFinal, TnfConsumidorFinal::cfConsumidorFinal);
        valido();
    }
}

// A complementary note names the note it complements; a return takes the return CFOP on its items
// and writes the IPI it returns in its own group; a sale abroad is written as an export.
TEST_F(ImpostosDaLeiNFeTest, ComplementarDevolucaoEExportacao)
{
    const QString chave = QStringLiteral("41260311222333000181550010000000571482139571");
    for (const auto& [cfop, descricao] : {std::pair{6202, "DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO"},
                                          std::pair{7102, "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS"}})
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO) VALUES (:P0, :P1) MATCHING (CODIGO)"),
                 {cfop, QString::fromLatin1(descricao)});
    produtoEditor(96);
    {
        SCOPED_TRACE("complementary");
        const TNFe n = escrito(vender(20, 96, 6102, {{"FINALIDADE", "1"}, {"CHAVE_NFE_REFERENCIADA", chave}}));
        EXPECT_EQ(n.Ide.finNFe, TnfFinalidadeNFe::fnComplementar);
        ASSERT_EQ(n.Ide.NFref.Count(), 1);
        EXPECT_EQ(n.Ide.NFref[0].refNFe, chave);
        valido();
    }
    {
        SCOPED_TRACE("return to the supplier with IPI");
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 10 WHERE CODIGO = 96"));
        const TNFe n = escrito(vender(20, 96, 6202, {{"FINALIDADE", "3"}, {"CHAVE_NFE_REFERENCIADA", chave}}));
        ASSERT_EQ(n.Det.Count(), 1);
        EXPECT_EQ(n.Det[0].Prod.CFOP, QStringLiteral("6202"));
        EXPECT_EQ(n.Det[0].pDevol, Currency(100));
        EXPECT_EQ(n.Det[0].vIPIDevol, Currency(10));
        EXPECT_EQ(n.Det[0].Imposto.IPI.vIPI, Currency());
        EXPECT_EQ(n.Total.ICMSTot.vIPIDevol, Currency(10));
        EXPECT_EQ(n.Total.ICMSTot.vIPI, Currency());
        EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(110));
        valido();
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 0 WHERE CODIGO = 96"));
    }
    {
        SCOPED_TRACE("export");
        const TNFe n = escrito(vender(32, 96, 7102));
        EXPECT_EQ(n.Ide.idDest, TnfDestinoOperacao::doExterior);
        EXPECT_EQ(n.Dest.EnderDest.cMun, 9999999);
        EXPECT_EQ(n.Det[0].Prod.CFOP, QStringLiteral("7102"));
        valido();
    }
}

// A payment form's 10 % "Acréscimo" or "Desconto" enters the NF-e when its instalments are
// generated in the editor (1 x 100,00 at 18 % to a consumer in Paraná): the item's other charges or
// discount, its IPI and ICMS on them, the total the instalments then split and the document
// carries; their sum is the NF-e's, so the save and the issue take it. The instalments deleted, the
// NF-e is its own again.
TEST_F(ImpostosDaLeiNFeTest, AcrescimoOuDescontoDaFormaEntraNaNotaComAsParcelas)
{
    produtoEditor(89);
    const struct
    {
        const char* caso;
        const char* tipo;
        double acrescimo, desconto, ipi;
        const char* outro;  // the item's vOutro
        const char* vDesc;  // the item's vDesc
        const char* base;   // the item's ICMS base: what it charges, its IPI too (to a consumer)
        const char* vNF;
    } casos[] = {
        {"store credit with a surcharge", "FPCREDITOLOJA", 10, 0, 0, "10", "0", "110", "110"},
        {"store credit with a discount", "FPCREDITOLOJA", 0, 10, 0, "0", "10", "90", "90"},
        {"credit card with a surcharge", "FPCARTAOCREDITO", 10, 0, 0, "10", "0", "110", "110"},
        // the surcharge on the price (10 % of 100,00, not of 110,00 with the IPI), the IPI on it too:
        // 11,00; the instalments split 121,00
        {"store credit with a surcharge, IPI 10 %", "FPCREDITOLOJA", 10, 0, 10, "10", "0", "121", "121"},
    };
    int forma = 30;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = :P0 WHERE CODIGO = 89"), {k.ipi});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO) "
                                "VALUES (:P0, 'A PRAZO', :P1, :P2, :P3)"),
                 {++forma, QLatin1String(k.tipo), k.acrescimo, k.desconto});
        for (int dias : {30, 60})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:P0, :P1)"), {forma, dias});
        const int venda = vender(31, 89, 5102, {{QStringLiteral("ID_FORMAPAGTO"), forma}});
        const Currency semForma = total(venda);
        EXPECT_EQ(semForma, Currency(100) + porcento(Currency(100), QString::number(k.ipi).toLatin1().constData()));

        invoices::TEdicaoNFe editor(banco());
        editor.Carregar(venda);
        invoices::TFaturamentoNFe faturamento(banco(), &editor);
        const bool cartao = QLatin1String(k.tipo) == QLatin1String("FPCARTAOCREDITO");
        const invoices::TRetornoFaturamento r =
            cartao ? faturamento.GerarParcelasCartao(editor.Venda(), forma, QStringLiteral("CREDITO"), 4, QStringLiteral("778899"))
                   : faturamento.GerarParcelasReceber(editor.Venda());
        ASSERT_TRUE(r.ok()) << r.Mensagem.toStdString();
        const QString parcelas = cartao ? QStringLiteral("SELECT SUM(VALOR) FROM FIN_CARTAO WHERE IDVENDA = :P0")
                                        : QStringLiteral("SELECT SUM(VALOR) FROM FIN_CTARECEBER WHERE IDVENDA = :P0");
        EXPECT_EQ(Currency::parse(valor(parcelas, {venda}).replace(QLatin1Char('.'), QLatin1Char(','))), d(k.vNF));
        EXPECT_EQ(total(venda), d(k.vNF));
        EXPECT_TRUE(faturamento.ConferirTotalParcelas(editor.Venda()).ok())
            << faturamento.ConferirTotalParcelas(editor.Venda()).Mensagem.toStdString();

        const TNFe n = escrito(venda);
        ASSERT_EQ(n.Det.Count(), 1);
        const TProd& prod = n.Det[0].Prod;
        const TImposto& i = n.Det[0].Imposto;
        EXPECT_EQ(prod.vOutro, d(k.outro));
        EXPECT_EQ(prod.vDesc, d(k.vDesc));
        EXPECT_EQ(i.ICMS.vBC, d(k.base));
        EXPECT_EQ(i.ICMS.vICMS, core::percentualArredondado(d(k.base), Currency(18), 2));
        EXPECT_EQ(i.IPI.vIPI, porcento(Currency(100) + d(k.outro) - d(k.vDesc), QString::number(k.ipi).toLatin1().constData()));
        const TICMSTot& t = n.Total.ICMSTot;
        EXPECT_EQ(t.vOutro, d(k.outro));
        EXPECT_EQ(t.vDesc, d(k.vDesc));
        EXPECT_EQ(t.vBC, i.ICMS.vBC);
        EXPECT_EQ(t.vNF, d(k.vNF));
        ASSERT_EQ(n.pag.Count(), 1);
        EXPECT_EQ(n.pag[0].vPag, d(k.vNF));
        if (!cartao) {
            Currency duplicatas;
            for (int p = 0; p < n.Cobr.Dup.Count(); ++p)
                duplicatas += n.Cobr.Dup[p].vDup;
            EXPECT_EQ(duplicatas, d(k.vNF));
        }
        valido();

        // deleted, the form's share leaves: the NF-e and its taxes are the sale's own again
        if (cartao)
            faturamento.ExcluirParcelasCartao(venda);
        else
            faturamento.ExcluirParcelasReceber(venda);
        EXPECT_EQ(total(venda), semForma);
        const TNFe depois = escrito(venda);
        EXPECT_EQ(depois.Det[0].Prod.vOutro, Currency());
        EXPECT_EQ(depois.Det[0].Prod.vDesc, Currency());
        EXPECT_EQ(depois.Total.ICMSTot.vNF, semForma);
        EXPECT_EQ(depois.Det[0].Imposto.ICMS.vBC, semForma);
    }
}

// The form's discount shared by what each item is worth net of its own discount, never past it:
// 100,00 less its own 95,00 beside 100,00, plus cheap items, on store-credit and card forms of
// discount and surcharge (to a consumer in Paraná): no item's vDesc passes its vProd, no share
// below zero, the shares add up to the form's figure, vNF = vPag = the instalments, and the
// document is valid against the schemas and the rule table.
TEST_F(ImpostosDaLeiNFeTest, AsPartesDaFormaCabemEmCadaItem)
{
    produtoEditor(89);
    const struct
    {
        const char* caso;
        const char* tipo;
        double acrescimo, desconto;
        const char* figura;   // the form's share in all
        const char* primeiro; // item 1's share of the discount: by 5,00 of 115,00
    } casos[] = {
        {"store credit, 10 % discount", "FPCREDITOLOJA", 0, 10, "11.50", "0.50"},
        {"credit card, 20 % discount", "FPCARTAOCREDITO", 0, 20, "23.00", "1.00"},
        {"store credit, 2 % surcharge", "FPCREDITOLOJA", 2, 0, "2.30", "0"},
    };
    int forma = 40;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO) "
                                "VALUES (:P0, 'A PRAZO', :P1, :P2, :P3)"),
                 {++forma, QLatin1String(k.tipo), k.acrescimo, k.desconto});
        for (int dias : {30, 60, 90})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:P0, :P1)"), {forma, dias});
        const int venda = vender(31, 89, 6102, {{QStringLiteral("ID_FORMAPAGTO"), forma}});
        invoices::TEdicaoNFe editor(banco());
        editor.Carregar(venda);
        // item 1 with 95 % of its own discount, then 100,00 and ten items of 1,00
        for (int n = 2; n <= 12; ++n) {
            db::Row item;
            item.insert(QStringLiteral("ITEM"), n);
            item.insert(QStringLiteral("ID_PRODUTO"), 89);
            item.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("E89"));
            item.insert(QStringLiteral("QUANTIDADE"), 1.0);
            item.insert(QStringLiteral("VLR_UNIT"), n == 2 ? 100.0 : 1.0);
            editor.GravarItem(item, true);
        }
        db::Row primeiro = editor.Itens().first();
        primeiro.insert(QStringLiteral("DESCONTO"), 95.0);
        editor.GravarItem(primeiro, true);
        editor.RecalcularTotais();
        ASSERT_EQ(total(venda), d("115"));

        invoices::TFaturamentoNFe faturamento(banco(), &editor);
        const bool cartao = QLatin1String(k.tipo) == QLatin1String("FPCARTAOCREDITO");
        const invoices::TRetornoFaturamento r =
            cartao ? faturamento.GerarParcelasCartao(editor.Venda(), forma, QStringLiteral("CREDITO"), 4, QStringLiteral("778899"))
                   : faturamento.GerarParcelasReceber(editor.Venda());
        ASSERT_TRUE(r.ok()) << r.Mensagem.toStdString();
        EXPECT_TRUE(faturamento.ConferirTotalParcelas(editor.Venda()).ok());

        const TNFe n = escrito(venda);
        ASSERT_EQ(n.Det.Count(), 12);
        Currency outros, descontos;
        for (int i = 0; i < n.Det.Count(); ++i) {
            SCOPED_TRACE(i + 1);
            const TProd& prod = n.Det[i].Prod;
            EXPECT_GE(prod.vOutro, Currency());
            EXPECT_LE(prod.vDesc, prod.vProd);
            EXPECT_GE(n.Det[i].Imposto.ICMS.vBC, Currency());
            outros += prod.vOutro;
            descontos += prod.vDesc;
        }
        const Currency proprios = d("95");
        EXPECT_EQ(k.desconto > 0 ? descontos - proprios : outros, d(k.figura));
        EXPECT_EQ(n.Det[0].Prod.vDesc - proprios, d(k.primeiro));
        const Currency vNF = d("115") + (k.desconto > 0 ? -d(k.figura) : d(k.figura));
        EXPECT_EQ(n.Total.ICMSTot.vNF, vNF);
        Currency pagos;
        for (int p = 0; p < n.pag.Count(); ++p)
            pagos += n.pag[p].vPag;
        EXPECT_EQ(pagos, vNF);
        valido();
    }
}

} // namespace
} // namespace tolv::test

namespace tolv::test {
namespace {

using core::Currency;
using namespace tolv::fiscal;

// What the shop types on the product's tab "Alíquotas" is what the NF-e carries: the base
// reduction beside the reduced base, the ST from the product's margin, the poverty fund in the
// item's group and the totals. Each product is registered through the product screen, sold by the
// editor to a consumer in Paraná (1 x 100,00 at 18 %) and read back from the written XML; every
// figure is worked out here apart.
class AbaAliquotasNFeTest : public ImpostosDaLeiNFeTest
{
protected:
    struct Aba
    {
        int cst;
        const char* aliquota;
        const char* reducao;
        const char* mva;
        const char* fcp;
    };

    // Types the tab on the product screen and saves it: the product's code.
    int cadastrar(const Aba& aba, const QString& descricao)
    {
        masterdata::TFrmCadProdutos frm;
        frm.show();
        frm.ExecutarNovo();
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
        frm.QryCadastro.setValue(QStringLiteral("DESCRICAO"), descricao);
        frm.QryCadastro.setValue(QStringLiteral("ID_NCM"), QStringLiteral("22011000"));
        frm.QryCadastro.setValue(QStringLiteral("PRC_VENDA"), 100.0);
        auto escolher = [&](const char* nome, int id) {
            auto* combo = frm.findChild<QComboBox*>(QLatin1String(nome));
            ASSERT_NE(combo, nullptr) << nome;
            const int indice = combo->findText(QStringLiteral("%1 |").arg(id), Qt::MatchStartsWith);
            ASSERT_GE(indice, 0) << nome << " " << id;
            combo->setCurrentIndex(indice);
            emit combo->activated(indice);
        };
        auto digitar = [&](const char* nome, const char* texto) {
            auto* edit = frm.findChild<QLineEdit*>(QLatin1String(nome));
            ASSERT_NE(edit, nullptr) << nome;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(texto));
            emit edit->editingFinished();
        };
        escolher("cbCstIcms", aba.cst);
        escolher("cbCstIpi", 99);
        escolher("cbCstPis", 1);
        escolher("cbCstCofins", 1);
        digitar("EditAliqIcms", aba.aliquota);
        digitar("EditRedBcIcms", aba.reducao);
        digitar("EditAliqIcms1", aba.mva);
        digitar("EditAliqIcmsFcp", aba.fcp);
        digitar("EditAliqPis", "1,65");
        digitar("EditAliqCofins", "7,6");
        frm.ExecutarSalvar();
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao) << caixas().join('\n').toStdString();
        return valor(QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE DESCRICAO = :P0"), {descricao}).toInt();
    }
};

TEST_F(AbaAliquotasNFeTest, ReducaoMargemEFundoDaAbaChegamAoXML)
{
    const struct
    {
        const char* caso;
        Aba aba;
        TCSTIcms grupo;
    } casos[] = {
        {"CST 20 with a reduction", {20, "18", "40", "0", "0"}, TCSTIcms::cst20},
        {"CST 10 with a margin", {10, "18", "0", "40", "0"}, TCSTIcms::cst10},
        {"CST 70", {70, "18", "40", "40", "0"}, TCSTIcms::cst70},
        {"an FCP rate", {0, "18", "0", "0", "2"}, TCSTIcms::cst00},
        {"CST 20 with a reduction and an FCP rate", {20, "18", "40", "0", "2"}, TCSTIcms::cst20},
        {"CST 70 with an FCP rate", {70, "18", "40", "40", "2"}, TCSTIcms::cst70},
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const int produto = cadastrar(k.aba, QStringLiteral("PRODUTO DA ABA %1").arg(++n));
        ASSERT_GT(produto, 0);
        const int venda = vender(31, produto, 5102);
        const TNFe nota = escrito(venda);
        ASSERT_EQ(nota.Det.Count(), 1);
        const TICMS& icms = nota.Det[0].Imposto.ICMS;

        const bool st = k.aba.cst == 10 || k.aba.cst == 70;
        const Currency reducao = d(k.aba.reducao);
        const Currency base = Currency(100) - porcento(Currency(100), k.aba.reducao);
        const Currency proprio = porcento(base, k.aba.aliquota);
        const Currency baseST = st ? Currency(100) + porcento(Currency(100), k.aba.mva) : Currency();
        const Currency vST = st ? porcento(baseST, k.aba.aliquota) - proprio : Currency();
        const Currency fcp = porcento(base, k.aba.fcp);

        EXPECT_EQ(icms.CST, k.grupo);
        EXPECT_EQ(icms.pRedBC, reducao);
        EXPECT_EQ(icms.vBC, base);
        EXPECT_EQ(icms.pICMS, d(k.aba.aliquota));
        EXPECT_EQ(icms.vICMS, proprio);
        EXPECT_EQ(icms.vBCST, baseST);
        EXPECT_EQ(icms.pMVAST, st ? d(k.aba.mva) : Currency());
        EXPECT_EQ(icms.pICMSST, st ? d(k.aba.aliquota) : Currency());
        EXPECT_EQ(icms.vICMSST, vST);
        EXPECT_EQ(icms.pFCP, d(k.aba.fcp));
        EXPECT_EQ(icms.vFCP, fcp);
        if (k.grupo != TCSTIcms::cst00) // CST 00 writes no base of its fund
            EXPECT_EQ(icms.vBCFCP, d(k.aba.fcp) > 0 ? base : Currency());
        // PIS on the revenue: the operation less the ICMS.
        EXPECT_EQ(nota.Det[0].Imposto.PIS.vPIS, porcento(Currency(100) - proprio, "1,65"));

        const TICMSTot& t = nota.Total.ICMSTot;
        EXPECT_EQ(t.vBC, base);
        EXPECT_EQ(t.vICMS, proprio);
        EXPECT_EQ(t.vBCST, baseST);
        EXPECT_EQ(t.vST, vST);
        EXPECT_EQ(t.vFCP, fcp);
        // the fund on the ST base, less the item's own
        const Currency fcpST = st ? porcento(baseST, k.aba.fcp) - fcp : Currency();
        EXPECT_EQ(icms.vFCPST, fcpST);
        EXPECT_EQ(t.vFCPST, fcpST);
        EXPECT_EQ(t.vNF, Currency(100) + vST + fcpST);
        EXPECT_EQ(total(venda), t.vNF);
        valido();
    }
}

// A consumer in another state: the destination's share at that state's internal rate and poverty
// fund as the table of the states keeps them (never the origin's), the table corrected on its
// screen. Paraná sells 1 x 100,00 with IPI 10 %: the consumer's base is 110,00 at the interstate
// 7 % (to Bahia) or 12 %.
TEST_F(AbaAliquotasNFeTest, ConsumidorDeOutroEstadoPelaTabelaDosEstados)
{
    const struct
    {
        int codigo;
        const char* uf;
        const char* cidade;
        int ibge;
        const char* cep;
    } clientes[] = {{33, "BA", "SALVADOR", 2927408, "40020-000"},
                    {34, "RJ", "RIO DE JANEIRO", 3304557, "20010-000"},
                    {35, "MG", "BELO HORIZONTE", 3106200, "30130-000"}};
    for (const auto& c : clientes)
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, END_ENDERECO, "
                                "END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (:P0, :P1, '529.982.247-25', "
                                "'9', :P2, 'RUA UM', '1', 'CENTRO', :P3, :P4, :P5)"),
                 {c.codigo, QStringLiteral("CONSUMIDOR %1").arg(QLatin1String(c.uf)), QLatin1String(c.cep), c.ibge,
                  QLatin1String(c.cidade), QLatin1String(c.uf)});
    produtoEditor(97);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 10 WHERE CODIGO = 97"));

    // Minas Gerais corrected on the screen of the table.
    {
        invoices::TFrmICMSUF tela;
        tela.show();
        ASSERT_EQ(tela.QryEstados.rowCount(), 27);
        ASSERT_TRUE(tela.QryEstados.locate(QStringLiteral("UF"), QStringLiteral("MG")));
        EXPECT_EQ(tela.lblUF->text(), QStringLiteral("MG"));
        EXPECT_EQ(tela.edtAliquota->text(), QStringLiteral("18,00"));
        tela.edtAliquota->setText(QStringLiteral("19,5"));
        tela.edtFCP->setText(QStringLiteral("1"));
        tela.btnGravar->click();
    }

    const struct
    {
        int cliente;
        const char* interestadual;
        const char* destino;
        const char* fundo;
        const char* parte; // the destination's share worked out by hand
    } casos[] = {{33, "7", "20,5", "2", "14,85"},   // 22,55 - 7,70
                 {34, "12", "20", "2", "8,8"},      // 22,00 - 13,20
                 {35, "12", "19,5", "1", "8,25"}};  // 21,45 - 13,20
    for (const auto& k : casos) {
        SCOPED_TRACE(k.cliente);
        const TNFe n = escrito(vender(k.cliente, 97, 6102));
        ASSERT_EQ(n.Det.Count(), 1);
        const TImposto& i = n.Det[0].Imposto;
        const Currency base(110);
        const Currency interestadual = porcento(base, k.interestadual);
        EXPECT_EQ(i.ICMS.pICMS, d(k.interestadual));
        EXPECT_EQ(i.ICMS.vICMS, interestadual);
        EXPECT_EQ(i.ICMS.pFCP, Currency()) << "the origin's fund stays out of an interstate sale";
        EXPECT_EQ(i.ICMSUFDest.vBCUFDest, base);
        EXPECT_EQ(i.ICMSUFDest.pICMSUFDest, d(k.destino));
        EXPECT_EQ(i.ICMSUFDest.pICMSInter, d(k.interestadual));
        EXPECT_EQ(i.ICMSUFDest.vICMSUFDest, porcento(base, k.destino) - interestadual);
        EXPECT_EQ(i.ICMSUFDest.vICMSUFDest, d(k.parte));
        EXPECT_EQ(i.ICMSUFDest.pFCPUFDest, d(k.fundo));
        EXPECT_EQ(i.ICMSUFDest.vBCFCPUFDest, base);
        EXPECT_EQ(i.ICMSUFDest.vFCPUFDest, porcento(base, k.fundo));
        EXPECT_EQ(n.Total.ICMSTot.vICMSUFDest, i.ICMSUFDest.vICMSUFDest);
        EXPECT_EQ(n.Total.ICMSTot.vFCPUFDest, i.ICMSUFDest.vFCPUFDest);
        valido();
    }

    // A state the shop took out of the table: the document stops in words, never at another rate.
    executar(QStringLiteral("DELETE FROM CAD_ICMS_UF WHERE UF = 'AM'"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, END_ENDERECO, "
                            "END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (36, 'CONSUMIDOR AM', "
                            "'529.982.247-25', '9', '69005-000', 'RUA UM', '1', 'CENTRO', 1302603, 'MANAUS', 'AM')"));
    EXPECT_EQ(falha(vender(36, 97, 6102)),
              QStringLiteral("A alíquota interna do ICMS do estado AM não está na tabela \"ICMS por UF\". "
                             "Informe-a antes de emitir a NF-e para um consumidor desse estado."));
}

// The document follows its destination and ST is charged as the law charges it: every figure
// worked out here apart and read back from the written XML, the document checked whole.
class DestinoEDevolucaoNFeTest : public ImpostosDaLeiNFeTest
{
protected:
    void SetUp() override
    {
        ImpostosDaLeiNFeTest::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CFOP_DENTRO_ET = 5102, NFE_CFOP_FORA_ET = 6102 WHERE EMPRESA = 1"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        const QString ieBA = ieValida(QStringLiteral("1234567"), QStringLiteral("BA"), 2);
        const QString iePR2 = ieValida(QStringLiteral("87654321"), QStringLiteral("PR"), 2);
        ASSERT_FALSE(ieBA.isEmpty());
        ASSERT_FALSE(iePR2.isEmpty());
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, END_ENDERECO, "
                                "END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (40, 'CONSUMIDOR BAIANO', "
                                "'529.982.247-25', '9', '40020-000', 'RUA UM', '1', 'CENTRO', 2927408, 'SALVADOR', 'BA')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, INSC_ESTADUAL, CONTRIBUINTE_ICMS, END_CEP, "
                                "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (41, "
                                "'MERCADO BAIANO LTDA', '11.444.777/0001-61', :P0, '1', '40020-000', 'RUA DOIS', '2', 'CENTRO', "
                                "2927408, 'SALVADOR', 'BA')"),
                 {ieBA});
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, INSC_ESTADUAL, CONTRIBUINTE_ICMS, END_CEP, "
                                "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (42, "
                                "'MERCADO CURITIBANO LTDA', '11.444.777/0001-61', :P0, '1', '80010-000', 'RUA XV', '4', 'CENTRO', "
                                "4106902, 'CURITIBA', 'PR')"),
                 {iePR2});
        // CST 10, margin 40 %, poverty fund 2 %.
        produtoEditor(98, 10);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_ICMS1 = 40, ALIQ_ICMS_FCP = 2 WHERE CODIGO = 98"));
    }

    QStringList cfopsDaTela(const invoices::TEdicaoNFe& editor)
    {
        QStringList cfops;
        for (const db::Row& i : editor.Itens())
            cfops << i.value(QStringLiteral("CFOP")).toString();
        return cfops;
    }

    static QStringList cfopsDoXML(const TNFe& n)
    {
        QStringList cfops;
        for (int i = 0; i < n.Det.Count(); ++i)
            cfops << n.Det[i].Prod.CFOP;
        return cfops;
    }
};

// CST 10 with a margin of 40 % and a fund of 2 % sold to a contributor of Paraná, 1 x 100,00 at
// 18 %: the fund on the ST base less the own fund, in the item, the totals and vNF.
TEST_F(DestinoEDevolucaoNFeTest, FundoDaPobrezaNaBaseDoST)
{
    const int venda = vender(42, 98, 5102);
    const TNFe n = escrito(venda);
    ASSERT_EQ(n.Det.Count(), 1);
    const TICMS& icms = n.Det[0].Imposto.ICMS;
    EXPECT_EQ(icms.CST, TCSTIcms::cst10);
    EXPECT_EQ(icms.vBC, Currency(100));
    EXPECT_EQ(icms.vICMS, Currency(18));
    EXPECT_EQ(icms.vFCP, Currency(2));
    const Currency baseST = Currency(100) + porcento(Currency(100), "40");
    EXPECT_EQ(icms.vBCST, baseST);
    EXPECT_EQ(icms.vICMSST, porcento(baseST, "18") - Currency(18));
    EXPECT_EQ(icms.vBCFCPST, baseST);
    EXPECT_EQ(icms.pFCPST, Currency(2));
    EXPECT_EQ(icms.vFCPST, porcento(baseST, "2") - Currency(2));
    EXPECT_EQ(icms.vFCPST, d("0,8"));
    const TICMSTot& t = n.Total.ICMSTot;
    EXPECT_EQ(t.vFCPST, icms.vFCPST);
    EXPECT_EQ(t.vNF, Currency(100) + icms.vICMSST + icms.vFCPST);
    EXPECT_EQ(total(venda), t.vNF);
    valido();
}

// CST 10 (margin 40 %) with IPI 10 % from Paraná to Bahia (interstate 7 %, internal 20,5 %,
// fund 2 %): a consumer who pays no ICMS owes the destination's share and no ST, the item in CST
// 00; a contributor bears ST at the adjusted margin, and Bahia's fund on the ST base.
TEST_F(DestinoEDevolucaoNFeTest, ConsumidorDaBahiaPagaAPartilhaEContribuinteAMargemAjustada)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 10 WHERE CODIGO = 98"));
    {
        SCOPED_TRACE("consumer");
        const int venda = vender(40, 98, 6102);
        const TNFe n = escrito(venda);
        ASSERT_EQ(n.Det.Count(), 1);
        const TImposto& i = n.Det[0].Imposto;
        EXPECT_EQ(i.ICMS.CST, TCSTIcms::cst00);
        EXPECT_EQ(i.ICMS.vBC, Currency(110));
        EXPECT_EQ(i.ICMS.pICMS, Currency(7));
        EXPECT_EQ(i.ICMS.vICMS, porcento(Currency(110), "7"));
        EXPECT_EQ(i.ICMS.vBCST, Currency());
        EXPECT_EQ(i.ICMS.vICMSST, Currency());
        EXPECT_EQ(i.ICMSUFDest.vICMSUFDest, porcento(Currency(110), "20,5") - porcento(Currency(110), "7"));
        EXPECT_EQ(i.ICMSUFDest.vICMSUFDest, d("14,85"));
        EXPECT_EQ(i.ICMSUFDest.vFCPUFDest, d("2,2"));
        EXPECT_EQ(n.Total.ICMSTot.vST, Currency());
        EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(110));
        EXPECT_EQ(total(venda), Currency(110));
        valido();
    }
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 0 WHERE CODIGO = 98"));
    {
        SCOPED_TRACE("contributor");
        const int venda = vender(41, 98, 6102);
        const TNFe n = escrito(venda);
        ASSERT_EQ(n.Det.Count(), 1);
        const TICMS& icms = n.Det[0].Imposto.ICMS;
        EXPECT_EQ(icms.CST, TCSTIcms::cst10);
        EXPECT_EQ(icms.pICMS, Currency(7));
        EXPECT_EQ(icms.vICMS, Currency(7));
        // [(1 + 0,40) x (1 - 0,07) / (1 - 0,205)] - 1 = 63,7736 %
        EXPECT_EQ(icms.pMVAST, d("63,7736"));
        EXPECT_EQ(icms.vBCST, d("163,77"));
        EXPECT_EQ(icms.pICMSST, d("20,5"));
        EXPECT_EQ(icms.vICMSST, porcento(d("163,77"), "20,5") - Currency(7));
        // Bahia's fund on the ST base, the own operation carrying none: 163,77 x 2 % = 3,28.
        EXPECT_EQ(icms.vFCP, Currency());
        EXPECT_EQ(icms.vBCFCPST, d("163,77"));
        EXPECT_EQ(icms.pFCPST, Currency(2));
        EXPECT_EQ(icms.vFCPST, porcento(d("163,77"), "2"));
        EXPECT_EQ(icms.vFCPST, d("3,28"));
        EXPECT_EQ(n.Total.ICMSTot.vFCPST, icms.vFCPST);
        EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(100) + icms.vICMSST + icms.vFCPST);
        EXPECT_EQ(total(venda), n.Total.ICMSTot.vNF);
        valido();
    }
}

// A return of one of two products sold with 9,90 of freight carries the 4,95 its item held in
// its bases and writes it as vFrete: vNF is the sum of what the item carries.
TEST_F(DestinoEDevolucaoNFeTest, DevolucaoComFreteEscreveOFreteQueAsBasesTem)
{
    produtoEditor(88);
    produtoEditor(87);
    const QString chave = QStringLiteral("41260311222333000181550010000000571482139571");
    int vendida = 0;
    {
        invoices::TEdicaoNFe editor(banco());
        editor.Novo();
        editor.Venda().insert(QStringLiteral("ID_CLIENTE"), 20);
        editor.Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
        editor.SairCliente();
        editor.Venda().insert(QStringLiteral("CFOP"), 6102);
        editor.Venda().insert(QStringLiteral("FRETE"), QStringLiteral("0"));
        editor.Venda().insert(QStringLiteral("VLR_FRETE"), 9.9);
        editor.GravarVenda();
        for (int produto : {88, 87}) {
            db::Row item;
            item.insert(QStringLiteral("ITEM"), editor.Itens().size() + 1);
            item.insert(QStringLiteral("ID_PRODUTO"), produto);
            item.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("E%1").arg(produto));
            item.insert(QStringLiteral("QUANTIDADE"), 1.0);
            item.insert(QStringLiteral("VLR_UNIT"), 100.0);
            editor.GravarItem(item, true);
        }
        editor.RecalcularTotais();
        vendida = editor.Codigo();
    }
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 57, NFE_CHAVEACESSO = :P0, NFE_SITUACAOCODIGO = '100', "
                            "STATUS = 'FECHADO' WHERE CODIGO = :P1"),
             {chave, vendida});
    const TNFe venda = escrito(vendida);
    ASSERT_EQ(venda.Det.Count(), 2);
    const Currency frete = venda.Det[0].Prod.vFrete;
    EXPECT_EQ(frete, d("4,95"));
    const Currency base = venda.Det[0].Imposto.ICMS.vBC;
    EXPECT_EQ(base, Currency(100) + frete);

    invoices::TEdicaoNFe editor(banco());
    editor.Novo();
    editor.Venda().insert(QStringLiteral("ID_CLIENTE"), 20);
    editor.Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
    editor.SairCliente();
    editor.Venda().insert(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
    editor.Venda().insert(QStringLiteral("OPERACAO"), QStringLiteral("ENTRADA"));
    editor.Venda().insert(QStringLiteral("CFOP"), 2202);
    editor.Venda().insert(QStringLiteral("NUMERO_NOTAFISCAL"), 58);
    editor.Venda().insert(QStringLiteral("FRETE"), QStringLiteral("0"));
    editor.Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), chave);
    editor.GravarVenda();
    db::Row item;
    item.insert(QStringLiteral("ITEM"), 1);
    item.insert(QStringLiteral("ID_PRODUTO"), 88);
    item.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("E88"));
    item.insert(QStringLiteral("QUANTIDADE"), 1.0);
    editor.GravarItem(item);
    editor.RecalcularTotais();
    const int devolucao = editor.Codigo();
    EXPECT_DOUBLE_EQ(editor.Venda().value(QStringLiteral("VLR_FRETE")).toDouble(), 4.95);

    compor(devolucao, QStringLiteral("ENTRADA"));
    const TNFe& n = doc();
    ASSERT_EQ(n.Det.Count(), 1);
    EXPECT_EQ(n.Det[0].Prod.CFOP, QStringLiteral("2202"));
    EXPECT_EQ(n.Det[0].Prod.vFrete, frete);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, base);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMS, venda.Det[0].Imposto.ICMS.vICMS);
    EXPECT_EQ(n.Total.ICMSTot.vFrete, frete);
    EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(100) + frete);
    EXPECT_EQ(total(devolucao), n.Total.ICMSTot.vNF);
    valido();

    // The sold NF-e cancelled since: the return is not issued.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '3' WHERE CODIGO = :P0"), {vendida});
    EXPECT_EQ(falha(devolucao, QStringLiteral("ENTRADA")),
              QStringLiteral("A NF-e nº 57 referenciada foi cancelada: uma nota cancelada não vendeu nada, e não há o que "
                             "devolver dela."));
}

// A customer changed São Paulo -> another in São Paulo -> Paraná -> abroad -> São Paulo: the
// header and every item take a CFOP of the new destination (a typed one kept while it fits), the
// grid shows what the XML writes, the rule table takes the document; where no CFOP fits, the item
// is named.
TEST_F(DestinoEDevolucaoNFeTest, CFOPSegueODestinoDoClienteETelaIgualAoXML)
{
    produtoEditor(86);
    produtoEditor(85);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_FORA_ESTADO = 0 WHERE CODIGO = 86"));
    invoices::TEdicaoNFe editor(banco());
    editor.Novo();
    editor.Venda().insert(QStringLiteral("ID_CLIENTE"), 20);
    editor.Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
    editor.Venda().insert(QStringLiteral("NUMERO_NOTAFISCAL"), 57);
    editor.Venda().insert(QStringLiteral("FRETE"), QStringLiteral("9"));
    editor.SairCliente();
    EXPECT_EQ(editor.Venda().value(QStringLiteral("CFOP")).toInt(), 6102) << "the company's for another state";
    editor.GravarVenda();
    for (int produto : {86, 85}) {
        db::Row item;
        item.insert(QStringLiteral("ITEM"), editor.Itens().size() + 1);
        item.insert(QStringLiteral("ID_PRODUTO"), produto);
        item.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("E%1").arg(produto));
        item.insert(QStringLiteral("QUANTIDADE"), 1.0);
        editor.GravarItem(item);
    }
    // The CFOP typed on item 2.
    db::Row digitado = editor.Itens().at(1);
    digitado.insert(QStringLiteral("CFOP"), 6108);
    editor.GravarItem(digitado);

    const auto conferir = [&](const char* passo, int cliente, TnfDestinoOperacao idDest, const QStringList& esperados) {
        SCOPED_TRACE(passo);
        editor.Venda().insert(QStringLiteral("ID_CLIENTE"), cliente);
        editor.SairCliente();
        editor.GravarVenda();
        EXPECT_EQ(cfopsDaTela(editor), esperados);
        const TNFe n = escrito(editor.Codigo());
        EXPECT_EQ(n.Ide.idDest, idDest);
        EXPECT_EQ(cfopsDoXML(n), esperados);
        valido();
    };
    conferir("a contributor of São Paulo", 20, TnfDestinoOperacao::doInterestadual, {"6102", "6108"});
    conferir("a consumer of São Paulo: the non-contributor's CFOP, the typed one kept", 30, TnfDestinoOperacao::doInterestadual,
             {"6108", "6108"});
    conferir("a consumer of Paraná", 31, TnfDestinoOperacao::doInterna, {"5102", "5102"});
    conferir("abroad", 32, TnfDestinoOperacao::doExterior, {"7102", "7102"});
    conferir("São Paulo again", 20, TnfDestinoOperacao::doInterestadual, {"6102", "6102"});

    // A CFOP typed on an item of another destination is refused in words.
    digitado = editor.Itens().at(1);
    digitado.insert(QStringLiteral("CFOP"), 5102);
    try {
        editor.GravarItem(digitado);
        ADD_FAILURE() << "a CFOP of another destination";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Item 2: o CFOP 5102 é de uma operação dentro do estado, e esta NF-e é de uma "
                                              "operação com outro estado."));
    }
    // No CFOP of the destination anywhere: the item is named.
    editor.Reler();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CFOP_DENTRO_ET = 0 WHERE EMPRESA = 1"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = 0 WHERE CODIGO = 86"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    editor.Venda().insert(QStringLiteral("ID_CLIENTE"), 31);
    editor.SairCliente();
    try {
        editor.GravarVenda();
        ADD_FAILURE() << "no CFOP inside the state";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Item 1 (PRODUTO 86): não há CFOP de uma operação dentro do estado")))
            << e.message().toStdString();
    }
}

} // namespace
} // namespace tolv::test
