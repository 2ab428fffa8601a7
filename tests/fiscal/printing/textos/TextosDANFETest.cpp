/*
 * Compares the texts and figures that TFiscalNFeDANFEClass (the A4 form) and TFiscalNFeDANFCEClass
 * (the consumer receipt) derive from a note, without printing anything. Tests fill a TNFe by hand,
 * or read one from an XML fixture, then call the methods under test and compare complete strings,
 * blanks and line ends included. Options are plain state on the report object and stay set, so
 * several tests switch them step by step and later expectations build on earlier ones. Some
 * methods return '|' as a line mark, while the assembled texts have CRLF in its place.
 */
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "fiscal/printing/textos/FiscalNFeDANFEClass.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace tolv::fiscal {
namespace {

using tolv::core::Currency;

const QString CRLF = QStringLiteral("\r\n");

Currency valor(double v)
{
    return Currency::fromDouble(v);
}

// Three NF-e keys (model 55) and a CT-e key.
const QString kNFe1 = QStringLiteral("35250311222333000181550010000001231102030406");
// Shares its first 33 digits with kNFe1, so a list that repeated or swapped a reference would show
// in the later groups.
const QString kNFe2 = QStringLiteral("35250311222333000181550010000001241102030401");
const QString kNFe3 = QStringLiteral("35250311222333000181550010000001251102030409");
// Digits 21 and 22 of a key hold the model: 57 here, 55 in the NF-e keys and 65 in kNFCe.
const QString kCTe = QStringLiteral("35250311222333000181570010000000011102030405");
const QString kNFCe = QStringLiteral("35250311222333000181650020000004561506070805");

// Builds the expected grouping independently of the code under test: 44 digits give eleven groups
// of four, parted by single blanks.
QString emQuatro(const QString& chave)
{
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

// One named comparison. The call is kept as a function and runs inside conferir(), so objects
// captured by reference must live until then and hold the options wanted at that moment.
struct Caso
{
    const char* nome;
    std::function<QString()> obtido;
    QString esperado;
};

// Uses EXPECT, so a failing row is reported by name and the remaining rows still run.
void conferir(const std::vector<Caso>& casos)
{
    for (const Caso& k : casos)
        EXPECT_EQ(k.obtido(), k.esperado) << k.nome;
}

TEST(TextosDANFE, EdgeCases)
{
    TFiscalNFeDANFEClass r;
    TNFe nfe;
    // The layout version decides which medicine data are printed. The note starts as 4.00, and the
    // 3.10 variant is copied from it below.
    nfe.infNFe.Versao = 4.0;
    TDetCollectionItem& det = nfe.Det.New();
    det.Prod.cProd = QStringLiteral("123");
    det.Prod.xProd = QStringLiteral("DIPIRONA 500MG");
    // Only the item number is set; xPed stays empty. The expected text still shows both labels,
    // with nothing between "N.Pedido = " and the two blanks before "N.Item".
    det.Prod.nItemPed = QStringLiteral("7");
    TMedCollectionItem& med = det.Prod.med.New();
    med.cProdANVISA = QStringLiteral("1234567890123");
    med.nLote = QStringLiteral("L1");
    med.qLote = valor(10);
    med.vPMC = valor(25.9);
    for (const char* processo : {"123/2024", "456/2025"}) {
        TprocRefCollectionItem& p = nfe.InfAdic.procRef.New();
        p.nProc = QString::fromLatin1(processo);
        p.indProc = TnfIndicadorProcesso::ipJusticaFederal;
    }
    // Three references of one kind followed by a CT-e. The result groups them by kind: one "NFe
    // Ref.:" label with three keys, then one "CTe Ref.:" label.
    for (const QString& chave : {kNFe1, kNFe2, kNFe3})
        nfe.Ide.NFref.New().refNFe = chave;
    nfe.Ide.NFref.New().refCTe = kCTe;
    TNFe contingencia;
    contingencia.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
    contingencia.procNFe.cStat = 100;
    contingencia.procNFe.nProt = QStringLiteral("135250000000001");
    contingencia.procNFe.dhRecbto = QDateTime(QDate(2025, 3, 10), QTime(10, 0, 5));
    // Copied after the protocol is filled in, so the emission type is the one difference between
    // the two notes. The empty text expected for this one shows that cStat 100 and a protocol do
    // not bring the notice by themselves.
    TNFe normal = contingencia;
    normal.Ide.tpEmis = TFiscalTipoEmissao::teNormal;
    // Copied after the medicine is complete, so the version and the two dates are the only
    // differences. Layout 3.10 prints lot, quantity and dates; 4.00 prints the ANVISA code and
    // leaves the lot out. The price appears in both.
    TNFe versao310 = nfe;
    versao310.infNFe.Versao = 3.10;
    versao310.Det[0].Prod.med[0].dFab = QDateTime(QDate(2024, 1, 5), QTime(0, 0));
    versao310.Det[0].Prod.med[0].dVal = QDateTime(QDate(2026, 1, 5), QTime(0, 0));

    // With this option the GTIN is preferred, and the internal code is used when the GTIN reads
    // "SEM GTIN". Both are trimmed, as the blanks around the inputs show.
    r.ImprimeCodigoEan = true;
    r.ImprimeXPedNItemPed = true;
    // Under Simples Nacional the CSOSN is printed, 102 here, except that CST 61 takes precedence
    // over it. The normal regime prints the CST.
    const TnfCRT simples = TnfCRT::crtSimplesNacional;
    // This method returns '|' as its line mark, with "| " after the last process. In the whole
    // additional data the same mark comes out as CRLF followed by a blank.
    const QString processos = QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: 123/2024 - ORIGEM: JUSTIÇA FEDERAL|"
                                             "PROCESSO OU ATO CONCESSÓRIO Nº: 456/2025 - ORIGEM: JUSTIÇA FEDERAL| ");
    // All rows run with the options set above and before DetMedicamentos is narrowed below. A
    // taxable quantity of 0 is left out, whereas 36 is added on a second line.
    conferir({
        {"SEM GTIN keeps the internal code", [&] { return r.ManterCodigo(QStringLiteral(" SEM GTIN "), QStringLiteral(" 123 ")); },
         QStringLiteral("123")},
        {"GTIN printed", [&] { return r.ManterCodigo(QStringLiteral("7891234567895"), QStringLiteral("123")); },
         QStringLiteral("7891234567895")},
        {"quantity only", [&] { return r.ManterQuantidades(3, 0); }, QStringLiteral("3,00")},
        {"quantity and taxable quantity", [&] { return r.ManterQuantidades(3, 36); }, QStringLiteral("3,00") + CRLF + QStringLiteral("36,00")},
        {"units", [&] { return r.ManterUnidades(QStringLiteral(" CX "), QStringLiteral("UN")); }, QStringLiteral("CX") + CRLF + QStringLiteral("UN")},
        {"Simples Nacional, CST 61", [&] { return r.ManterCst(simples, TCSOSNIcms::csosn102, TCSTIcms::cst61); }, QStringLiteral("61")},
        {"Simples Nacional, CST 00", [&] { return r.ManterCst(simples, TCSOSNIcms::csosn102, TCSTIcms::cst00); }, QStringLiteral("102")},
        {"normal regime", [&] { return r.ManterCst(TnfCRT::crtRegimeNormal, TCSOSNIcms::csosn102, TCSTIcms::cst00); }, QStringLiteral("00")},
        {"only nItemPed", [&] { return r.ManterXPedNItemPed(nfe, 0); }, CRLF + QStringLiteral("N.Pedido =   N.Item = 7")},
        {"medicine, layout 4.00", [&] { return r.ManterMedicamentos(nfe, 0); },
         CRLF + QStringLiteral("Registro ANVISA 1234567890123") + CRLF + QStringLiteral("PMC: R$25,90") + CRLF},
        {"medicine, layout 3.10", [&] { return r.ManterMedicamentos(versao310, 0); },
         CRLF + QStringLiteral("LOTE: L1") + CRLF + QStringLiteral("QTD: 10,000") + CRLF + QStringLiteral("FAB: 05/01/2024") +
             CRLF + QStringLiteral("VAL: 05/01/2026") + CRLF + QStringLiteral("PMC: R$25,90") + CRLF},
        {"two processes", [&] { return r.ManterProcreferenciado(nfe); }, processos},
        {"no process", [&] { return r.ManterProcreferenciado(normal); }, QString()},
        {"referenced documents", [&] { return r.ManterDocreferenciados(nfe); },
         QStringLiteral("NFe Ref.:(") + emQuatro(kNFe1) + QStringLiteral("), (") + emQuatro(kNFe2) + QStringLiteral("), (") +
             emQuatro(kNFe3) + QStringLiteral("), CTe Ref.:(") + emQuatro(kCTe) + QStringLiteral(")") + CRLF},
        {"contingency with cStat 100", [&] { return r.ManterInformacoesDadosAdicionais(contingencia); },
         QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135250000000001 10/03/2025 10:00:05") + CRLF +
             QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + CRLF},
        {"normal emission", [&] { return r.ManterInformacoesDadosAdicionais(normal); }, QString()},
        {"CNPJ", [&] { return r.TrataDocumento(QStringLiteral("11222333000181")); }, QStringLiteral(" CNPJ: 11.222.333/0001-81")},
        {"CPF", [&] { return r.TrataDocumento(QStringLiteral("12345678909")); }, QStringLiteral(" CPF: 123.456.789-09")},
        {"no document", [&] { return r.TrataDocumento(QString()); }, QString()},
    });

    // Narrows the selection to the lot. In layout 4.00 the ANVISA line is printed although it is
    // not selected, and the selected lot is still not shown.
    r.DetMedicamentos = {TDetMedicamento::dm_nLote};
    EXPECT_EQ(r.ManterMedicamentos(nfe, 0), CRLF + QStringLiteral("Registro ANVISA 1234567890123") + CRLF)
        << "without dm_vPMC no price";
    // The note has one item, at index 0. An index past the end gives an empty text, not an error.
    EXPECT_EQ(r.ManterMedicamentos(nfe, 1), QString());
}

TEST(TextosDANFE, CoupledSettings)
{
    TFiscalNFeDANFEClass a4;
    // The mode has to be set before the percentage, because the percentage is accepted only in
    // this mode.
    a4.setTributosPercentual(TnfPercentualTributos::ptPersonalizado);
    a4.setTributosPercentualPersonalizado(12.5);
    // In the custom mode the percentage is returned as set, whatever the three amounts are.
    EXPECT_DOUBLE_EQ(a4.ManterVTribPerc(10, 100, 200), 12.5);
    a4.setTributosPercentual(TnfPercentualTributos::ptValorNF);
    // Leaving the custom mode resets the percentage to 0, and setting it again while in another
    // mode has no effect.
    EXPECT_DOUBLE_EQ(a4.TributosPercentualPersonalizado(), 0);
    a4.setTributosPercentualPersonalizado(12.5);
    EXPECT_DOUBLE_EQ(a4.TributosPercentualPersonalizado(), 0);
    // Now relative to the third amount: 10 of 200 is 5%. Relative to the second, 100, it would be
    // 10%.
    EXPECT_DOUBLE_EQ(a4.ManterVTribPerc(10, 100, 200), 5);
    // A zero base gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(a4.ManterVTribPerc(10, 100, 0), 0);

    TFiscalNFeDANFCEClass nfce;
    nfce.setImprimeEmDuasLinhas(true);
    // The two settings exclude each other: switching one on switches the other off. Both may be
    // off at once.
    nfce.setImprimeEmUmaLinha(true);
    EXPECT_TRUE(nfce.ImprimeEmUmaLinha());
    EXPECT_FALSE(nfce.ImprimeEmDuasLinhas());
    nfce.setImprimeEmDuasLinhas(true);
    EXPECT_FALSE(nfce.ImprimeEmUmaLinha());
    nfce.setImprimeEmDuasLinhas(false);
    EXPECT_FALSE(nfce.ImprimeEmUmaLinha()) << "clearing one does not set the other";
}

TEST(TextosDANFE, ColumnsOfTheA4Form)
{
    TFiscalNFeDANFEClass r;
    // By default the discount passes through as an amount, regardless of price and quantity.
    EXPECT_DOUBLE_EQ(r.ManterVDesc(valor(5), 10, 2), 5);
    r.ImprimeDescPorPercentual = true;
    // As a percentage of price times quantity: 5 of 10 x 2 = 20 is 25%. With a price of 0 there is
    // no base, and the result is 0.
    EXPECT_DOUBLE_EQ(r.ManterVDesc(valor(5), 10, 2), 25);
    EXPECT_DOUBLE_EQ(r.ManterVDesc(valor(5), 0, 2), 0);
    // The amount matters only for idaiComValor, where one cent is enough to show the column. The
    // other two modes ignore it, so a column can appear for 0 and stay hidden for 5.
    const struct { TnfImprimeDescAcrescItem modo; double valor; bool mostra; } casos[] = {
        {TnfImprimeDescAcrescItem::idaiSempre, 0, true},
        {TnfImprimeDescAcrescItem::idaiNunca, 5, false},
        {TnfImprimeDescAcrescItem::idaiComValor, 0, false},
        {TnfImprimeDescAcrescItem::idaiComValor, 0.01, true},
    };
    for (const auto& k : casos) {
        r.ImprimeDescAcrescItem = k.modo;
        EXPECT_EQ(r.ManterColunaDesconto(k.valor), k.mostra) << k.valor;
    }
    EXPECT_EQ(r.ManterVprod(30, 4), QStringLiteral("30,00"));
    r.ImprimeTotalLiquido = true;
    // The net total subtracts the second amount: 30 - 4 = 26.
    EXPECT_EQ(r.ManterVprod(30, 4), QStringLiteral("26,00"));
    // While the option is off the column reads 0,00; it is not left blank.
    EXPECT_EQ(r.ManterdvTotTrib(3.45), QStringLiteral("0,00"));
    r.ExibeTotalTributosItem = true;
    EXPECT_EQ(r.ManterdvTotTrib(3.45), QStringLiteral("3,45"));
}

// A document with every text of the additional data.
TNFe notaCompleta()
{
    TNFe nfe;
    // Contingency together with cStat 100 yields both the protocol line at the top and the notice
    // at the end.
    nfe.Ide.tpEmis = TFiscalTipoEmissao::teContingencia;
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = QStringLiteral("135250000000001");
    nfe.procNFe.dhRecbto = QDateTime(QDate(2025, 3, 10), QTime(10, 0, 5));
    nfe.Dest.ISUF = QStringLiteral("123456789");
    TpagCollectionItem& dinheiro = nfe.pag.New();
    dinheiro.tPag = TnfFormaPagamento::fpDinheiro;
    dinheiro.vPag = valor(10);
    TpagCollectionItem& cartao = nfe.pag.New();
    cartao.tPag = TnfFormaPagamento::fpCartaoCredito;
    cartao.vPag = valor(1025.5);
    // An NFC-e key in the refNFe field. The expected label is "NFCe Ref.:", so it follows the
    // model inside the key, not the field's name.
    nfe.Ide.NFref.New().refNFe = kNFCe;
    // Ends with its own line break, and the expected text has exactly one break there, so the
    // break is not doubled.
    nfe.InfAdic.infAdFisco = QStringLiteral("Fisco diz") + CRLF;
    TobsFiscoCollectionItem& fisco = nfe.InfAdic.obsFisco.New();
    fisco.xCampo = QStringLiteral("campoF");
    fisco.xTexto = QStringLiteral("textoF");
    TprocRefCollectionItem& processo = nfe.InfAdic.procRef.New();
    processo.nProc = QStringLiteral("999");
    processo.indProc = TnfIndicadorProcesso::ipSEFAZ;
    for (const char* campo : {"campoA", "campoB"}) {
        TobsContCollectionItem& obs = nfe.InfAdic.obsCont.New();
        obs.xCampo = QString::fromLatin1(campo);
        obs.xTexto = QStringLiteral("texto");
    }
    // The '|' typed in the free text becomes a line break in the result.
    nfe.InfAdic.infCpl = QStringLiteral("Obrigado|Volte sempre");
    return nfe;
}

TEST(TextosDANFE, WholeAdditionalData)
{
    const TNFe nfe = notaCompleta();
    TFiscalNFeDANFEClass r;
    r.ExibeCampoDePagamento = TnfInformacoesDePagamento::eipAdicionais;
    // Takes the separator that QuebraLinhaEmDetalhamentos controls. It is used in two places,
    // after the payments and after the referenced documents; the other breaks stay CRLF in both
    // runs. The blanks after some breaks and the absence of a break before the contingency notice
    // are part of the result.
    const auto esperado = [](const QString& S) {
        return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135250000000001 10/03/2025 10:00:05") + CRLF +
               QStringLiteral("INSCRIÇÃO SUFRAMA: 123456789") + CRLF +
               QStringLiteral("Pagamento(s): (Dinheiro R$10,00, Cartão de Crédito R$1.025,50)") + S +
               QStringLiteral("NFCe Ref.:(") + emQuatro(kNFCe) + QStringLiteral(")") + S +
               QStringLiteral("Fisco diz") + CRLF +
               QStringLiteral("campoF: textoF") + CRLF + QStringLiteral(" ") +
               QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: 999 - ORIGEM: SEFAZ") + CRLF + QStringLiteral(" ") +
               QStringLiteral("campoA: texto") + CRLF + QStringLiteral("campoB: texto") + CRLF + QStringLiteral(" ") +
               QStringLiteral("Obrigado") + CRLF + QStringLiteral("Volte sempre") +
               QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + CRLF;
    };
    EXPECT_EQ(r.ManterInformacoesDadosAdicionais(nfe), esperado(CRLF));
    // The option starts out on, which the first comparison relies on.
    r.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(r.ManterInformacoesDadosAdicionais(nfe), esperado(QStringLiteral(" - ")));

    // Options that leave texts out.
    r.ExibeCampoDePagamento = TnfInformacoesDePagamento::eipQuadro;
    r.ExibeDadosInscricaoSuframa = false;
    r.ExibeDadosDocReferenciados = false;
    r.ImprimeInfContr = false;
    const QString semOpcionais = r.ManterInformacoesDadosAdicionais(nfe);
    for (const char* ausente : {"Pagamento(s)", "SUFRAMA", "NFCe Ref.:", "campoA"})
        EXPECT_FALSE(semOpcionais.contains(QString::fromUtf8(ausente))) << ausente;
}

TEST(TextosDANFE, DpecContingencyNotice)
{
    TFiscalNFeDANFEClass r;
    TNFe nfe;
    // No start time or reason yet: both labels are still printed, with a single blank in place of
    // each value. The '|' marks are returned as they are, not turned into line breaks.
    nfe.Ide.tpEmis = TFiscalTipoEmissao::teDPEC;
    EXPECT_EQ(r.ManterContingencia(nfe),
              QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL|"
                             "DATA/HORA INÍCIO:  |MOTIVO CONTINGÊNCIA:  |"));
    nfe.Ide.dhCont = QDateTime(QDate(2025, 3, 10), QTime(9, 30, 0));
    nfe.Ide.xJust = QStringLiteral("Falha de comunicação com a SEFAZ");
    EXPECT_EQ(r.ManterContingencia(nfe),
              QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL|"
                             "DATA/HORA INÍCIO: 10/03/2025 09:30:00|MOTIVO CONTINGÊNCIA: Falha de comunicação com a SEFAZ|"));
}

TEST(TextosDANFE, ItemDescriptions)
{
    TNFe nfe;
    // Each item is filled before the next New(), so no reference has to stay valid while the list
    // grows.
    TProd& carro = nfe.Det.New().Prod;
    carro.xProd = QStringLiteral("AUTOMÓVEL");
    carro.veicProd.chassi = QStringLiteral("9BWZZZ377VT004251");
    carro.veicProd.xCor = QStringLiteral("PRATA");
    carro.veicProd.anoFab = 2024;
    // Set but not chosen in DetVeiculos below, so the expected text must not mention the engine
    // number.
    carro.veicProd.nMotor = QStringLiteral("M123");
    TProd& diesel = nfe.Det.New().Prod;
    diesel.xProd = QStringLiteral("ÓLEO DIESEL S10");
    diesel.comb.cProdANP = 820101012;
    diesel.comb.UFcons = QStringLiteral("SP");
    diesel.comb.encerrante.nBico = 1;
    diesel.comb.encerrante.nTanque = 2;
    // Meter readings are printed with three decimals and a thousands point: 1.000,500 and
    // 1.040,123.
    diesel.comb.encerrante.vEncIni = valor(1000.5);
    diesel.comb.encerrante.vEncFin = valor(1040.123);
    TDetCollectionItem& tributado = nfe.Det.New();
    tributado.Prod.xProd = QStringLiteral("CANETA");
    tributado.Prod.vProd = valor(30);
    tributado.Prod.vFrete = valor(10);
    tributado.Prod.xPed = QStringLiteral("PC-9");
    tributado.Prod.nItemPed = QStringLiteral("2");
    tributado.Imposto.vTotTrib = valor(3.45);
    // The outer blanks are trimmed, and the '|' turns into a line break, or into " - " once line
    // breaks are switched off below.
    tributado.infAdProd = QStringLiteral(" Lote 5|Val 12/2025 ");

    TFiscalNFeDANFEClass r;
    // The chosen details appear one to a line, each ended by CRLF, including the last.
    r.DetVeiculos = {TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor, TDetVeiculo::dv_anoFab};
    const QString carroS = QStringLiteral("AUTOMÓVEL") + CRLF + QStringLiteral("CHASSI: 9BWZZZ377VT004251") + CRLF +
                           QStringLiteral("NOME DA COR: PRATA") + CRLF + QStringLiteral("ANO DE FABRICAÇÃO: 2024") + CRLF;
    const QString dieselS = QStringLiteral("ÓLEO DIESEL S10") + CRLF + QStringLiteral("CÓD. PRODUTO ANP: 820101012") +
                            CRLF + QStringLiteral("UF DE CONSUMO: SP") + CRLF + QStringLiteral("ENCERRANTE") + CRLF +
                            QStringLiteral("BICO: 1") + CRLF + QStringLiteral("TANQUE: 2") + CRLF +
                            QStringLiteral("NO INÍCIO: 1.000,500") + CRLF + QStringLiteral("NO FINAL: 1.040,123") + CRLF;
    EXPECT_EQ(r.ManterXProd(nfe, 0), carroS);
    EXPECT_EQ(r.ManterXProd(nfe, 1), dieselS);
    EXPECT_EQ(r.ManterXProd(nfe, 2), QStringLiteral("CANETA") + CRLF + QStringLiteral("Lote 5") + CRLF +
                                         QStringLiteral("Val 12/2025"));
    // The three items have indexes 0 to 2; the next index gives an empty text.
    EXPECT_EQ(r.ManterXProd(nfe, 3), QString());

    r.ExibeTotalTributosItem = true;
    r.ImprimeXPedNItemPed = true;
    r.QuebraLinhaEmDetalhamentos = false;
    // The share is taken of the product value: 3.45 of 30 is 11.50%. With line breaks off, " - "
    // joins the parts.
    EXPECT_EQ(r.ManterXProd(nfe, 2), QStringLiteral("CANETA - Lote 5 - Val 12/2025 - Val Aprox Tributos: 3,45 (11,50%)"
                                                    " - N.Pedido = PC-9  N.Item = 2"));
    r.setTributosPercentual(TnfPercentualTributos::ptValorNF);
    // The base now includes the freight: 3.45 of 30 + 10 is 8.625%, printed rounded as 8,63%.
    EXPECT_EQ(r.ManterValAprox(nfe, 2), QStringLiteral(" - Val Aprox Tributos: 3,45 (8,63%)"));

    r.ImprimeDetalhamentoEspecifico = false;
    r.ExibeInforAdicProduto = TinfAdcProd::infSeparadamente;
    // Without the specific details the name stands alone. The tax and order options are still on,
    // but this item has neither value, so nothing is added for them.
    EXPECT_EQ(r.ManterXProd(nfe, 0), QStringLiteral("AUTOMÓVEL"));

    TFiscalNFeDANFCEClass nfce; // the DANFCe keeps the shared description only
    EXPECT_EQ(nfce.ManterXProd(nfe, 0), QStringLiteral("AUTOMÓVEL"));
}

TEST(TextosDANFCe, PaymentDescription)
{
    TpagCollectionItem cartao;
    cartao.tPag = TnfFormaPagamento::fpCartaoCredito;
    cartao.tBand = TnfBandeiraCartao::bcVisa;
    cartao.cAut = QStringLiteral("A1B2");
    TpagCollectionItem dinheiro;
    dinheiro.tPag = TnfFormaPagamento::fpDinheiro;
    TpagCollectionItem outro;
    outro.tPag = TnfFormaPagamento::fpOutro;
    outro.xPag = QStringLiteral("Permuta");

    using D = TDescricaoPagamento;
    // The chosen parts are put together with blanks that stay in the result: type and brand each
    // add one, even when the brand is empty, which gives cash two at its end. The authorisation
    // adds none after it. For fpOutro the text comes from xPag instead of a fixed name.
    const struct { TConjunto<D> itens; const TpagCollectionItem* pag; const char* texto; } casos[] = {
        {{D::icaTipo, D::icaBandeira}, &cartao, "Cartão de Crédito Visa "},
        {{D::icaTipo, D::icaBandeira, D::icaAutorizacao}, &cartao, "Cartão de Crédito Visa - Aut: A1B2"},
        {{D::icaTipo, D::icaBandeira}, &dinheiro, "Dinheiro  "},
        {{D::icaTipo}, &outro, "Permuta "},
        {{D::icaAutorizacao}, &cartao, "- Aut: A1B2"},
    };
    TFiscalNFeDANFCEClass r;
    for (const auto& k : casos) {
        // Replaces the previous row's selection completely.
        r.DescricaoPagamentos = k.itens;
        EXPECT_EQ(r.ManterDescricaoPagamentos(*k.pag), QString::fromUtf8(k.texto));
    }
}

TEST(TextosDANFCe, FixtureItems)
{
    // TOLV_FIXTURES_DIR has to be a string literal macro supplied by the build, since it is joined
    // to the rest of the path at compile time.
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/nfce-qrcode.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(QString::fromUtf8(arquivo.readAll()));
    ASSERT_TRUE(leitor.LerXml());
    // The loop below reads indexes 0 and 1, so the test stops here unless both items were loaded.
    ASSERT_EQ(nfe.Det.Count(), 2);

    TFiscalNFeDANFCEClass r;
    r.ImprimeCodigoEan = true;
    // Three decimals are needed for the weighed item, 0,455. The whole quantity is still expected
    // as "2", without padding zeros.
    r.CasasDecimais().setqCom(3);
    const struct { const char* codigo; const char* quantidade; const char* unitario; } itens[] = {
        {"7891098700124", "2", "18,99"},
        {"8100", "0,455", "16,90"}, // SEM GTIN: the internal code
    };
    for (int i = 0; i < 2; ++i) {
        const TDetCollectionItem& det = nfe.Det[i];
        EXPECT_EQ(r.ManterCodigo(det.Prod.cEAN, det.Prod.cProd), QString::fromLatin1(itens[i].codigo));
        EXPECT_EQ(r.FormatarQuantidade(det.Prod.qCom.toDouble(), false), QString::fromLatin1(itens[i].quantidade));
        EXPECT_EQ(r.FormatarValorUnitario(det.Prod.vUnCom), QString::fromLatin1(itens[i].unitario));
        // Both items come out with the three-digit CSOSN, not a two-digit CST.
        EXPECT_EQ(r.ManterCst(nfe.Emit.CRT, det.Imposto.ICMS.CSOSN, det.Imposto.ICMS.CST), QStringLiteral("102"));
    }
    TFiscalNFeDANFEClass a4;
    // With the default options this receipt leaves just its closing remark: no protocol line,
    // payments or notice are added.
    EXPECT_EQ(a4.ManterInformacoesDadosAdicionais(nfe), QStringLiteral("Obrigado pela preferencia!"));
}

} // namespace
} // namespace tolv::fiscal
