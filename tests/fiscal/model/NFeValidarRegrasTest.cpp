/*
 * Tests the business-rule validator of the NF-e and NFC-e by starting from two documents that
 * break no rule, changing a few fields and comparing the rejection codes that come back. A shared
 * filler writes the header and emitter, and the builders for models 55 and 65 add the item, totals
 * and payment that agree with it. The helper falhas joins the pieces: it copies the document,
 * binds the validator to the copy, sets up the receiving side, applies the change, runs the rules
 * at a fixed time and turns the error text into a list of codes. Some tests look for one code in
 * that list; others, such as the table-driven suite at the end, demand the exact list in the order
 * the rules run, so a change must keep the rest of the document consistent or list the side
 * effects.
 */
#include "fiscal/model/NFeValidarRegras.h"

#include "fiscal/model/NFe.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/Gtin.h"

#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tolv::fiscal;
using tolv::core::Currency;

namespace {

// Amounts that probe a tolerance, such as 100.0091, are written as text so that they do not pass
// through a double on the way to Currency.
Currency valor(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

// The valid and invalid documents differ only in the last digit (181 and 182, 725 and 724), so a
// failure can come only from the check digit and not from the length or the characters.
const QString kCNPJEmitente = QStringLiteral("11222333000181");
const QString kCNPJOutro = QStringLiteral("11444777000161");
const QString kCNPJInvalido = QStringLiteral("11222333000182");
const QString kCPF = QStringLiteral("52998224725");
const QString kCPFInvalido = QStringLiteral("52998224724");
const QString kIESP = QStringLiteral("110042490114");
constexpr int kSaoPaulo = 3550308;
constexpr int kRioDeJaneiro = 3304557;
// São Paulo's code with its last digit raised by one. It still begins with 35, so it breaks the
// check digit rule (270) without breaking the state rule (271), while Rio's valid code, beginning
// with 33, does the reverse.
constexpr int kMunicipioDigitoErrado = 3550309;

// The receiving time of every test: 15/05/2025 14:00 in Brasília time.
QDateTime agora() { return QDateTime(QDate(2025, 5, 15), QTime(14, 0), QTimeZone(-3 * 3600)); }

// Builds an access key of 44 digits: 6 for state and month, 14 of CNPJ, 2 of model, 3 of series, 9
// of number, 1 of emission type, 8 of code and the check digit. Number 123 becomes 000000123.
// State, month, emitter, series and emission type are fixed here and match what preencherComum
// writes.
QString chave(int modelo, int numero, int cNF)
{
    const QString base = QStringLiteral("352505") + kCNPJEmitente + QString::number(modelo) + QStringLiteral("001")
        + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
        + QStringLiteral("%1").arg(cNF, 8, 10, QLatin1Char('0'));
    // The digit comes back through the second argument, computed over the 43 digits joined so far.
    int digito = 0;
    tolv::toolkit::CalcularDigitoChaveAcesso(base, digito);
    return base + QString::number(digito);
}

// A valid alphanumeric CNPJ: only nine of its fourteen characters are digits.
QString cnpjAlfanumerico()
{
    // Twelve characters, seven of them digits; the two check digits bring the digits to nine and
    // the length to fourteen.
    const QString base = QStringLiteral("12ABC34501DE");
    return base + tolv::toolkit::CalcularDigitosCNPJ(base);
}

// A GTIN-13 with the Brazilian prefix 789 and the right check digit.
QString gtinValido()
{
    // With weights 1 and 3 alternating from the left, the sum is 7 + 24 + 9 + 3 + 3 = 46, so the
    // check digit is 4.
    const QString base = QStringLiteral("789100000001");
    return base + QString::number(tolv::toolkit::CalcularDigitoGTIN(base));
}

QString gtinDigitoErrado()
{
    const QString base = QStringLiteral("789100000001");
    // One more than the right digit, here 5 in place of 4. The modulo keeps the result to a single
    // digit when the right one is 9, so the length stays 13 and only the check digit is wrong.
    return base + QString::number((tolv::toolkit::CalcularDigitoGTIN(base) + 1) % 10);
}

// A right check digit under the in-store prefix 020, which GS1 does not assign to trade items.
QString gtinPrefixoRestrito()
{
    // The sum is 6 + 3 = 9 and the check digit 1. Because the digit is right, rules 611 and 612
    // stay quiet and only the prefix rules 882 and 884 can fail.
    const QString base = QStringLiteral("020000000001");
    return base + QString::number(tolv::toolkit::CalcularDigitoGTIN(base));
}

// Fills what both models share. The result is not yet a document that passes: the caller still has
// to set the print type, the items, the totals and the payment.
void preencherComum(TNFe& nfe, int modelo)
{
    nfe.infNFe.Versao = 4.00;
    // The number and code inside the key repeat nNF and cNF below, so the three places have to be
    // changed together.
    nfe.infNFe.ID = QStringLiteral("NFe") + chave(modelo, 123, 48151623);

    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 48151623;
    ide.natOp = QStringLiteral("VENDA");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 123;
    // One minute before the receiving time, which keeps the emission inside the 300 seconds ahead,
    // the 600 seconds behind of the NFC-e and the 30 days behind.
    ide.dEmi = agora().addSecs(-60);
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TnfDestinoOperacao::doInterna;
    ide.cMunFG = kSaoPaulo;
    ide.tpEmis = TFiscalTipoEmissao::teNormal;
    // Has to equal the Ambiente that configurar gives the validator, or every document would fail
    // rule 252.
    ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.procEmi = TFiscalProcessoEmissao::peAplicativoContribuinte;

    nfe.Emit.CNPJCPF = kCNPJEmitente;
    nfe.Emit.xNome = QStringLiteral("Mercado Tolv Ltda");
    nfe.Emit.IE = kIESP;
    nfe.Emit.EnderEmit.xLgr = QStringLiteral("Rua das Flores");
    nfe.Emit.EnderEmit.cMun = kSaoPaulo;
    nfe.Emit.EnderEmit.xMun = QStringLiteral("São Paulo");
    nfe.Emit.EnderEmit.UF = QStringLiteral("SP");

    // The NFC-e accepts no other recipient indicator here: inIsento alone brings rejection 789.
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
    // An NFC-e that is not a home delivery fails 753 when the freight is charged to the emitter,
    // so the shared base carries none.
    nfe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;
}

// NF-e of layout 4.00: one item of 100.00 with ICMS 18%, paid in cash.
TNFe nfeLimpa()
{
    // The figures hang together: base 100.00 at 18% gives the ICMS of 18.00, the item's taxes are
    // repeated in the totals, and the payment equals vNF. Changing one of them without its
    // counterpart makes a test fail with a code it does not expect.
    TNFe nfe;
    preencherComum(nfe, 55);
    nfe.Ide.tpImp = TFiscalTipoImpressao::tiRetrato;

    nfe.Dest.CNPJCPF = kCPF;
    nfe.Dest.xNome = QStringLiteral("Maria da Silva");
    nfe.Dest.EnderDest.xLgr = QStringLiteral("Rua A");
    nfe.Dest.EnderDest.cMun = kSaoPaulo;
    nfe.Dest.EnderDest.xMun = QStringLiteral("São Paulo");
    nfe.Dest.EnderDest.UF = QStringLiteral("SP");

    TDetCollectionItem& item = nfe.Det.New();
    item.Prod.nItem = 1;
    item.Prod.cProd = QStringLiteral("001");
    item.Prod.xProd = QStringLiteral("Refrigerante");
    item.Prod.NCM = QStringLiteral("22021000");
    item.Prod.CFOP = QStringLiteral("5102");
    // Both codes carry the same marker because the rules compare them: a real GTIN in only one of
    // the two gives 885 or 886, and a blank one gives 889.
    item.Prod.cEAN = QStringLiteral("SEM GTIN");
    item.Prod.cEANTrib = QStringLiteral("SEM GTIN");
    item.Prod.uCom = item.Prod.uTrib = QStringLiteral("UN");
    item.Prod.vProd = 100;
    // An item marked as not added to the total would leave vProd and vNF without anything behind
    // them, which gives 564 and 610.
    item.Prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    item.Imposto.ICMS.CST = TCSTIcms::cst00;
    item.Imposto.ICMS.vBC = 100;
    item.Imposto.ICMS.pICMS = 18;
    item.Imposto.ICMS.vICMS = 18;
    item.Imposto.PIS.vPIS = valor("0.65");
    item.Imposto.COFINS.vCOFINS = 3;
    item.Imposto.vTotTrib = valor("13.45");

    // Each total is the sum of one item's values, hence a plain copy. The ICMS, PIS and COFINS are
    // not added to vNF, which stays at the 100.00 of the goods.
    TICMSTot& t = nfe.Total.ICMSTot;
    t.vBC = 100;
    t.vICMS = 18;
    t.vProd = 100;
    t.vPIS = valor("0.65");
    t.vCOFINS = 3;
    t.vNF = 100;
    t.vTotTrib = valor("13.45");

    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = 100;
    return nfe;
}

// NFC-e of layout 4.00 of a Simples Nacional shop: one item of 10.00, paid in cash.
TNFe nfceLimpa()
{
    // Nothing identifies the consumer, and the item has no tax amounts, so vProd, vNF and the
    // payment are the only three values that must agree, at 10.00.
    TNFe nfe;
    preencherComum(nfe, 65);
    nfe.Emit.CRT = TnfCRT::crtSimplesNacional;
    nfe.Ide.tpImp = TFiscalTipoImpressao::tiNFCe;

    TDetCollectionItem& item = nfe.Det.New();
    item.Prod.nItem = 1;
    item.Prod.cProd = QStringLiteral("002");
    item.Prod.xProd = QStringLiteral("Pão de queijo");
    item.Prod.NCM = QStringLiteral("19059090");
    item.Prod.CFOP = QStringLiteral("5102");
    item.Prod.cEAN = QStringLiteral("SEM GTIN");
    item.Prod.cEANTrib = QStringLiteral("SEM GTIN");
    item.Prod.uCom = item.Prod.uTrib = QStringLiteral("UN");
    item.Prod.vProd = 10;
    item.Prod.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
    // One of the codes the NFC-e accepts; csosn101 and csosn203 in the same place give 383.
    item.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;

    nfe.Total.ICMSTot.vProd = 10;
    nfe.Total.ICMSTot.vNF = 10;

    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = 10;
    return nfe;
}

// Sets what the receiving side expects, which the rules compare with the document: a different
// state code gives 226, another environment 252 and a virtual contingency emission type 713. It
// must run before a test's own change, since that change may overwrite these values.
void configurar(TNFeValidarRegras& regras)
{
    regras.Ambiente = TFiscalTipoAmbiente::taHomologacao;
    regras.tpEmis = 1;
    regras.CodigoUF = 35;
    regras.UF = QStringLiteral("SP");
    regras.VersaoDF = TnfVersaoDF::ve400;
}

// The rejection codes of the failed rules, in the order written.
std::vector<int> codigos(const QString& erros)
{
    // Reads the codes back from the text. A heading, "724-...", "252-..." and the closing line
    // break split into four pieces; the heading is dropped, the empty last piece is skipped, and
    // {724, 252} remains.
    std::vector<int> lista;
    QStringList linhas = erros.split(QStringLiteral("\r\n"));
    // Splitting an empty text still gives one empty piece, which is removed here as if it were the
    // heading, so a document that passes yields an empty list.
    if (!linhas.isEmpty())
        linhas.removeFirst(); // the heading
    for (const QString& linha : linhas)
        if (!linha.isEmpty())
            lista.push_back(linha.left(3).toInt());
    // A code that failed for two items or two lots appears twice, because nothing is merged or
    // sorted.
    return lista;
}

using Ajuste = std::function<void(TNFe&, TNFeValidarRegras&)>;

// Runs the rules on the document after the tweak; the codes that failed.
std::vector<int> falhas(TNFe nfe, const Ajuste& ajuste = {}, const QDateTime& quando = agora())
{
    // The validator is bound to the local copy before the change is applied. This works because it
    // reads the document when Validar runs, and the copy outlives it within this function. The
    // caller's document is never touched.
    TNFeValidarRegras regras(nfe);
    configurar(regras);
    // The default argument is an empty function, and calling that would throw
    // std::bad_function_call.
    if (ajuste)
        ajuste(nfe, regras);
    const bool ok = regras.Validar(quando);
    // Holds for every document sent through here: the result is true exactly when the error text
    // is empty.
    EXPECT_EQ(ok, regras.Erros().isEmpty());
    return codigos(regras.Erros());
}

// For tests where a change may break other rules as well and only the presence of one code
// matters.
bool contem(const std::vector<int>& lista, int codigo)
{
    return std::find(lista.begin(), lista.end(), codigo) != lista.end();
}

using Codigos = std::vector<int>;

} // namespace

// ---- Clean documents and the result text ---------------------------------------------------------

TEST(NFeValidarRegras, DocumentosLimposPassam)
{
    // Both builders must pass under the same setup, or the exact lists expected by the other tests
    // would mean nothing. The message carries the model and the error text, so a broken base
    // document shows its cause.
    for (const TNFe& nfe : {nfeLimpa(), nfceLimpa()}) {
        TNFeValidarRegras regras(nfe);
        configurar(regras);
        EXPECT_TRUE(regras.Validar(agora())) << "modelo " << nfe.Ide.modelo << ": "
                                             << regras.Erros().toStdString();
        EXPECT_TRUE(regras.Erros().isEmpty());
    }
}

// Fixes the text itself, byte for byte: the heading with the document number, one line per
// failure, CRLF after each line including the last, and table B ahead of table D.
TEST(NFeValidarRegras, TextoDosErrosNaOrdemDasTabelasECadaExecucaoRecomeca)
{
    TNFe nfe = nfeLimpa();
    nfe.Dest.xNome.clear();                                // table B
    nfe.Ide.tpAmb = TFiscalTipoAmbiente::taProducao;       // table D
    TNFeValidarRegras regras(nfe);
    configurar(regras);

    EXPECT_FALSE(regras.Validar(agora()));
    EXPECT_EQ(regras.Erros().toStdString(),
              std::string("Erro(s) nas Regras de negócios da NF-e: 123\r\n"
                          "724-Rejeição: NF-e sem o nome do destinatário\r\n"
                          "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do "
                          "ambiente da NF-e difere do ambiente do Web Service)\r\n"));

    // The validator reads the document as it is at each call.
    nfe.Dest.xNome = QStringLiteral("Maria");
    // With both fields put right, the same validator object passes and its text is empty, so the
    // failures of the first run are not carried into the second.
    nfe.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    EXPECT_TRUE(regras.Validar(agora()));
    EXPECT_TRUE(regras.Erros().isEmpty());
}

// Checks the message texts around an item: the header failures 897 and 209 come before the item's
// 383, and the first two messages end in a space before the line break, which belongs to the
// expected text.
TEST(NFeValidarRegras, MensagensDeItemLevamONumeroDoItemEManteemEspacosFinais)
{
    TNFe nfe = nfceLimpa();
    TDetCollectionItem& segundo = nfe.Det.New();
    segundo.Assign(nfe.Det[0]);
    // The item sits second in the list but is numbered 7, so the expected "[nItem: 7]" proves that
    // the message takes the number from the item and not from its position.
    segundo.Prod.nItem = 7;
    segundo.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn101;
    nfe.Ide.cNF = 11111111;
    nfe.Emit.IE = QStringLiteral("110042490115");
    // Two items of 10.00 each; without the new totals and payment, the list would also hold the
    // codes for the totals.
    nfe.Total.ICMSTot.vProd = 20;
    nfe.Total.ICMSTot.vNF = 20;
    nfe.pag[0].vPag = 20;

    TNFeValidarRegras regras(nfe);
    configurar(regras);
    EXPECT_FALSE(regras.Validar(agora()));
    EXPECT_EQ(regras.Erros().toStdString(),
              std::string("Erro(s) nas Regras de negócios da NF-e: 123\r\n"
                          "897-Rejeição: Código numérico em formato inválido \r\n"
                          "209-Rejeição: IE do emitente inválida \r\n"
                          "383-Rejeição: NFC-e Item com CSOSN indevido [nItem: 7]\r\n"));
}

// ---- Item value against quantity and unit value ------------------------------------------------

// vProd = qCom x vUnCom within 0.01, the unit value read at its ten decimals.
TEST(NFeValidarRegras, ValorDoProdutoContraQuantidadeEValorUnitario)
{
    // Each row gives a quantity, a unit value and a total, and says whether rule 629 must reject
    // them. The rows sit close to the tolerance on either side: 10.0097 against 10.00 is off by
    // 0.0097 and passes, while 9.9898 is off by 0.0102 and fails.
    struct Caso
    {
        const char* qCom;
        // A double, since the unit value needs ten decimals: 0.503 x 19.8807157058 meets 10.00
        // almost exactly, and the last row needs 0.0000000001 to be told apart from zero.
        double vUnCom;
        const char* vProd;
        bool falha;
    };
    const Caso casos[] = {
        {"0.5025", 19.90, "10.00", false},         // 9.99975
        {"0.503", 19.8807157058, "10.00", false},  // a unit value of ten decimals that follows the total
        {"0.503", 19.90, "10.00", false},          // 10.0097: inside the tolerance
        {"0.502", 19.90, "10.00", true},           // 9.9898
        {"1", 10.00, "10.01", false},              // the tolerance itself
        {"1", 10.00, "10.02", true},
        {"1", 10.00, "9.98", true},
        {"3", 3.4567, "10.37", false},             // 10.3701
        {"0.0001", 89.90, "0.01", false},          // the smallest quantity
        {"12.3456", 0.0000000001, "0.01", false},  // the smallest unit value
    };
    for (const Caso& caso : casos) {
        const auto lista = falhas(nfceLimpa(), [&](TNFe& nfe, TNFeValidarRegras&) {
            TProd& p = nfe.Det[0].Prod;
            // The base documents set neither quantity nor unit value and still pass, so the rule
            // is exercised only once both are written here.
            p.qCom = valor(caso.qCom);
            p.vUnCom = caso.vUnCom;
            p.vProd = valor(caso.vProd);
            // The totals and the payment follow the item, so the value under test disagrees with
            // the quantity and unit value alone.
            nfe.Total.ICMSTot.vProd = p.vProd;
            nfe.Total.ICMSTot.vNF = p.vProd;
            nfe.pag[0].vPag = p.vProd;
        });
        EXPECT_EQ(contem(lista, 629), caso.falha) << caso.qCom << " x " << caso.vUnCom << " = " << caso.vProd;
    }
}

// ---- Time windows --------------------------------------------------------------------------------

TEST(NFeValidarRegras, JanelasDeTempo)
{
    // Each row moves the emission time and looks for one code. A limit is tested inside, exactly
    // on it and outside; the exact value passes in all three windows, so the comparisons are
    // strict.
    struct Caso
    {
        const char* nome;
        int modelo;
        // Negative means emitted before the receiving time. A plain 30 days is -2,592,000 seconds,
        // and the rows beside it use 29.9 and 30.1 days.
        qint64 emissaoSegundos; // dEmi relative to Agora
        TFiscalTipoEmissao tpEmis;
        // Only this code is looked for, because the emission types in some rows break other rules
        // too: SCAN on an NFC-e also gives 782 and 570.
        int codigo;
        bool falha;
    };
    using TE = TFiscalTipoEmissao;
    const qint64 dia = 86400;
    // The 704 rows show which emission types are held to the ten minutes: normal, SCAN and both
    // SVC are, while contingency and off-line are not, and model 55 is outside the rule
    // altogether.
    const Caso casos[] = {
        {"228: 29,9 dias antes", 55, -qint64(29.9 * dia), TE::teNormal, 228, false},
        {"228: 30 dias exatos", 55, -30 * dia, TE::teNormal, 228, false},
        {"228: 30,1 dias antes", 55, -qint64(30.1 * dia), TE::teNormal, 228, true},
        {"703: 4 minutos depois", 55, 4 * 60, TE::teNormal, 703, false},
        {"703: 300 segundos exatos", 55, 300, TE::teNormal, 703, false},
        {"703: 6 minutos depois", 55, 6 * 60, TE::teNormal, 703, true},
        {"704: 9 minutos antes, normal", 65, -9 * 60, TE::teNormal, 704, false},
        {"704: 600 segundos exatos", 65, -600, TE::teNormal, 704, false},
        {"704: 11 minutos antes, normal", 65, -11 * 60, TE::teNormal, 704, true},
        {"704: 11 minutos antes, SCAN", 65, -11 * 60, TE::teSCAN, 704, true},
        {"704: 11 minutos antes, SVC-AN", 65, -11 * 60, TE::teSVCAN, 704, true},
        {"704: 11 minutos antes, SVC-RS", 65, -11 * 60, TE::teSVCRS, 704, true},
        {"704: 11 minutos antes, contingência", 65, -11 * 60, TE::teContingencia, 704, false},
        {"704: 11 minutos antes, off-line", 65, -11 * 60, TE::teOffLine, 704, false},
        {"704: só NFC-e", 55, -11 * 60, TE::teNormal, 704, false},
    };
    for (const Caso& caso : casos) {
        const auto lista = falhas(caso.modelo == 55 ? nfeLimpa() : nfceLimpa(), [&](TNFe& nfe, TNFeValidarRegras&) {
            nfe.Ide.dEmi = agora().addSecs(caso.emissaoSegundos);
            nfe.Ide.tpEmis = caso.tpEmis;
        });
        EXPECT_EQ(contem(lista, caso.codigo), caso.falha) << caso.nome;
    }
}

// Compared by the clock face alone, 17:03 against 14:00 would be 10,980 seconds ahead, far past
// the 300 that rule 703 allows.
TEST(NFeValidarRegras, DatasComparadasPeloInstanteEmFusosDiferentes)
{
    // 14:03 in Brasília is 17:03 UTC: three minutes after Agora, not three hours.
    const auto lista = falhas(nfeLimpa(), [](TNFe& nfe, TNFeValidarRegras&) {
        nfe.Ide.dEmi = QDateTime(QDate(2025, 5, 15), QTime(17, 3), QTimeZone::utc());
    });
    EXPECT_FALSE(contem(lista, 703));
}

// ---- Tolerances ----------------------------------------------------------------------------------

TEST(NFeValidarRegras, ToleranciasDosValores)
{
    // Rows come in pairs, one on the edge of a tolerance and one just beyond it, and the tolerance
    // differs by rule: 0.001 for 531 and 895, 0.01 for 528 and 0.009 for 610.
    struct Caso
    {
        const char* nome;
        Ajuste ajuste;
        int codigo;
        bool falha;
    };
    const Caso casos[] = {
        {"531: diferença de 0,001", [](TNFe& n, TNFeValidarRegras&) { n.Total.ICMSTot.vBC = valor("100.001"); },
         531, false},
        {"531: diferença de 0,0011", [](TNFe& n, TNFeValidarRegras&) { n.Total.ICMSTot.vBC = valor("99.9989"); },
         531, true},
        {"528: ICMS 0,01 acima do produto",
         [](TNFe& n, TNFeValidarRegras&) { n.Det[0].Imposto.ICMS.vICMS = valor("18.01"); }, 528, false},
        {"528: ICMS 0,0101 acima do produto",
         [](TNFe& n, TNFeValidarRegras&) { n.Det[0].Imposto.ICMS.vICMS = valor("18.0101"); }, 528, true},
        {"528: produto com mais de quatro casas",
         [](TNFe& n, TNFeValidarRegras&) {
             // 17,99% of 33,33 is 5,996067: 6,00 is within 0,01.
             TICMS& icms = n.Det[0].Imposto.ICMS;
             // The product must keep more than four decimals or at least round sensibly: 6.00 less
             // 5.996067 is 0.003933, well inside 0.01.
             icms.vBC = valor("33.33");
             icms.pICMS = valor("17.99");
             icms.vICMS = 6;
         },
         528, false},
        {"610: vNF 0,009 acima", [](TNFe& n, TNFeValidarRegras&) { n.Total.ICMSTot.vNF = valor("100.009"); }, 610,
         false},
        {"610: vNF 0,009 abaixo", [](TNFe& n, TNFeValidarRegras&) { n.Total.ICMSTot.vNF = valor("99.991"); }, 610,
         false},
        {"610: vNF 0,0091 acima", [](TNFe& n, TNFeValidarRegras&) { n.Total.ICMSTot.vNF = valor("100.0091"); },
         610, true},
        {"895: desconto 0,001 acima do original",
         [](TNFe& n, TNFeValidarRegras&) {
             n.Cobr.Fat.vOrig = 100;
             n.Cobr.Fat.vDesc = valor("100.001");
             // The net value is kept at original less discount, even though it turns negative, so
             // that rule 902 has nothing to object to and the discount is the only oddity.
             n.Cobr.Fat.vLiq = valor("-0.001");
         },
         895, false},
        {"895: desconto 0,002 acima do original",
         [](TNFe& n, TNFeValidarRegras&) {
             n.Cobr.Fat.vOrig = 100;
             n.Cobr.Fat.vDesc = valor("100.002");
             // The same balance as above, one step further: the discount now exceeds the original
             // by 0.002, twice the margin.
             n.Cobr.Fat.vLiq = valor("-0.002");
         },
         895, true},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(contem(falhas(nfeLimpa(), caso.ajuste), caso.codigo), caso.falha) << caso.nome;
}

TEST(NFeValidarRegras, TotalDaNotaComOuSemOICMSDesonerado)
{
    // The item has 10,00 of relieved ICMS: vNF may be 90,00 (subtracted) or 100,00 (kept).
    auto comDesoneracao = [](Currency vNF) {
        return falhas(nfeLimpa(), [vNF](TNFe& n, TNFeValidarRegras&) {
            n.Det[0].Imposto.ICMS.vICMSDeson = 10;
            // The relieved ICMS is written on the item and in the totals alike, since a difference
            // between them is a failure of its own (795).
            n.Total.ICMSTot.vICMSDeson = 10;
            n.Total.ICMSTot.vNF = vNF;
            // The payment moves with the total, because more paid than vNF without change gives
            // 866; with vNF at 90.00, the 100.00 of the base document would do so.
            n.pag[0].vPag = vNF;
        });
    };
    EXPECT_EQ(comDesoneracao(90), Codigos{});
    EXPECT_EQ(comDesoneracao(100), Codigos{});
    EXPECT_EQ(comDesoneracao(95), Codigos{610});
}

// The item carries 5.00 of substitution ICMS and 1.00 of its FCP. An ordinary sale must total 100
// + 5 + 1 = 106.00, and a vehicle billed directly 100.00; each of the two totals is also tried on
// the other kind and must fail.
TEST(NFeValidarRegras, TotalDaNotaComSubstituicaoEFaturamentoDireto)
{
    auto comST = [](bool faturamentoDireto, Currency vNF) {
        return falhas(nfeLimpa(), [=](TNFe& n, TNFeValidarRegras&) {
            TDetCollectionItem& item = n.Det[0];
            item.Imposto.ICMS.vBCST = 100;
            item.Imposto.ICMS.vICMSST = 5;
            item.Imposto.ICMS.vFCPST = 1;
            if (faturamentoDireto)
                item.Prod.veicProd.tpOP = TnfTipoOperacao::toFaturamentoDireto;
            // The three totals repeat the item's values, so 533, 534 and 862 stay quiet and only
            // the note's total is in question.
            n.Total.ICMSTot.vBCST = 100;
            n.Total.ICMSTot.vST = 5;
            n.Total.ICMSTot.vFCPST = 1;
            n.Total.ICMSTot.vNF = vNF;
            n.pag[0].vPag = vNF;
        });
    };
    EXPECT_EQ(comST(false, 106), Codigos{});
    EXPECT_EQ(comST(false, 100), Codigos{610});
    // Direct billing of a vehicle: the substitution stays out of the total.
    EXPECT_EQ(comST(true, 100), Codigos{});
    EXPECT_EQ(comST(true, 106), Codigos{610});
}

// Turns the one item into a service and moves its amounts from the ICMS totals to the ISSQN
// totals. The expected empty list shows that vNF, left at 100.00, is met by vServ now that vProd
// is zero.
TEST(NFeValidarRegras, ItemDeServicoSomaNosTotaisDoISSQN)
{
    const auto lista = falhas(nfeLimpa(), [](TNFe& n, TNFeValidarRegras&) {
        // An item with an ISSQN municipality needs the emitter's municipal registration, or rule
        // 530 fails.
        n.Emit.IM = QStringLiteral("12345");
        TDetCollectionItem& item = n.Det[0];
        item.Prod.NCM = QStringLiteral("00");
        // Replaces the whole group with a fresh one, so the base of 100.00 and the tax of 18.00 do
        // not stay behind to be added to ICMS totals that are zeroed below.
        item.Imposto.ICMS = TICMS();
        item.Imposto.ISSQN.cListServ = QStringLiteral("01.07");
        item.Imposto.ISSQN.cMunFG = kSaoPaulo;
        item.Imposto.ISSQN.vBC = 100;
        item.Imposto.ISSQN.vAliq = 5;
        item.Imposto.ISSQN.vISSQN = 5;
        TTotal& t = n.Total;
        t.ICMSTot.vBC = 0;
        t.ICMSTot.vICMS = 0;
        t.ICMSTot.vProd = 0;
        t.ICMSTot.vPIS = 0;
        t.ICMSTot.vCOFINS = 0;
        t.ISSQNtot.vServ = 100;
        t.ISSQNtot.vPIS = valor("0.65");
        t.ISSQNtot.vCOFINS = 3;
    });
    EXPECT_EQ(lista, Codigos{});
}

// ---- Duplicates and payments ---------------------------------------------------------------------

TEST(NFeValidarRegras, Duplicatas)
{
    // Builds an invoice of 100.00 with one duplicate per pair of number and days after emission,
    // all with the same value.
    auto comDuplicatas = [](std::vector<std::pair<QString, int>> parcelas, Currency vDup) {
        return falhas(nfeLimpa(), [=](TNFe& n, TNFeValidarRegras&) {
            n.Cobr.Fat.nFat = QStringLiteral("123");
            n.Cobr.Fat.vOrig = 100;
            n.Cobr.Fat.vLiq = 100;
            for (const auto& [numero, dias] : parcelas) {
                TDupCollectionItem& d = n.Cobr.Dup.New();
                d.nDup = numero;
                // Due at midnight, while the emission is at 13:59, so a duplicate due zero days
                // later is earlier by the clock. That it passes shows the rule compares days and
                // not times.
                d.dVenc = QDateTime(n.Ide.dEmi.date().addDays(dias), QTime(0, 0));
                d.vDup = vDup;
            }
        });
    };
    // Due 10, 5 and 20 days after emission: only the second runs backwards; 90,00 of 100,00 fails 851 once.
    EXPECT_EQ(comDuplicatas({{"001", 10}, {"002", 5}, {"003", 20}}, 30), (Codigos{867, 851}));
    // Three times 33.34 is 100.02, above the net 100.00, and it passes; the cases that bring 851
    // all fall short.
    EXPECT_EQ(comDuplicatas({{"001", 10}, {"002", 15}, {"003", 20}}, valor("33.34")), Codigos{});
    // Due the emission day passes; the three checks of each duplicate run before the next one.
    EXPECT_EQ(comDuplicatas({{"001", 0}}, 100), Codigos{});
    // The first duplicate has no number (857) and is due before the emission (894). It also gives
    // 867 although no duplicate precedes it, so the emission day counts as the previous due date.
    // The second is due later and lacks only its number.
    EXPECT_EQ(comDuplicatas({{"", -1}, {"", 5}}, 50), (Codigos{857, 894, 867, 857}));
}

TEST(NFeValidarRegras, SomaDasDuplicatasContraLiquidoOuOriginalMenosDesconto)
{
    // One duplicate stands for the whole sum, so that only the comparison with the invoice varies.
    auto fatura = [](Currency vOrig, Currency vDesc, Currency vLiq, Currency soma) {
        return falhas(nfeLimpa(), [=](TNFe& n, TNFeValidarRegras&) {
            n.Cobr.Fat.vOrig = vOrig;
            n.Cobr.Fat.vDesc = vDesc;
            n.Cobr.Fat.vLiq = vLiq;
            TDupCollectionItem& d = n.Cobr.Dup.New();
            d.nDup = QStringLiteral("001");
            d.dVenc = n.Ide.dEmi.addDays(30);
            d.vDup = soma;
        });
    };
    // The duplicate matches the net value of 90.00 here; a cent less is enough for 851.
    EXPECT_EQ(fatura(100, 10, 90, 90), Codigos{});
    EXPECT_EQ(fatura(100, 10, 90, valor("89.99")), Codigos{851});
    // No net value: the original less the discount decides.
    EXPECT_EQ(fatura(100, 10, 0, valor("89.99")), (Codigos{902, 851}));
    // A net value of zero disagrees with 100 - 10, hence 902, yet the sum of 90.00 is measured
    // against that difference and raises no 851.
    EXPECT_EQ(fatura(100, 10, 0, 90), Codigos{902});
}

TEST(NFeValidarRegras, CombustivelGLP)
{
    // The three shares must add up to exactly 100: 99.99 fails, and so does 100.0001, so no
    // tolerance applies.
    auto glp = [](const char* pGLP, const char* pGNn, const char* pGNi) {
        return falhas(nfeLimpa(), [=](TNFe& n, TNFeValidarRegras&) {
            TProd& p = n.Det[0].Prod;
            // The base item is sold by the unit, and this product measured in anything but
            // kilograms would add 854 to the list.
            p.uTrib = QStringLiteral("KG");
            p.comb.cProdANP = 210203001;
            p.comb.pGLP = valor(pGLP);
            p.comb.pGNn = valor(pGNn);
            p.comb.pGNi = valor(pGNi);
        });
    };
    EXPECT_EQ(glp("60", "30", "10"), Codigos{});
    EXPECT_EQ(glp("60", "30", "9.99"), Codigos{855});
    EXPECT_EQ(glp("100", "0", "0.0001"), Codigos{855});
}

TEST(NFeValidarRegras, ItemDeImportacaoDispensaOTotalDaNota)
{
    const auto lista = falhas(nfeLimpa(), [](TNFe& n, TNFeValidarRegras&) {
        n.Ide.tpNF = TTipoNFe::tnEntrada; // an import is an entrance
        n.Det[0].Prod.CFOP = QStringLiteral("3102");
        // The item is still worth 100.00, so a total of 250.00 would give 610 on an ordinary sale.
        n.Total.ICMSTot.vNF = 250;
        n.pag[0].vPag = 250;
    });
    // No 610 for the total; the import's CFOP names a destination abroad the document does not.
    EXPECT_EQ(lista, Codigos{731});
}

// Compares payment less change with the total of 90.00. Overpaying without change gives 866,
// change that is not the exact excess gives 869, and paying too little gives 865 on the NFC-e
// while the NF-e accepts it.
TEST(NFeValidarRegras, TrocoEPagamentos)
{
    struct Caso
    {
        const char* nome;
        int modelo;
        const char* vPag;
        const char* vTroco;
        Codigos esperados;
    };
    const Caso casos[] = {
        {"NF-e: pagamento acima sem troco", 55, "100", "0", {866}},
        {"NF-e: troco de 10,00", 55, "100", "10", {}},
        {"NF-e: troco errado", 55, "100", "5", {869}},
        {"NF-e: pagamento igual", 55, "90", "0", {}},
        {"NF-e: pagamento abaixo", 55, "80", "0", {}},
        {"NFC-e: pagamento acima sem troco", 65, "100", "0", {866}},
        {"NFC-e: troco de 10,00", 65, "100", "10", {}},
        {"NFC-e: pagamento abaixo", 65, "80", "0", {865}},
        {"NFC-e: troco sobre pagamento igual ao total", 65, "90", "10", {869}},
    };
    for (const Caso& caso : casos) {
        // 100,00 of goods less 10,00 of discount: vNF 90,00.
        const auto lista = falhas(caso.modelo == 55 ? nfeLimpa() : nfceLimpa(), [&](TNFe& n, TNFeValidarRegras&) {
            // Raises the 10.00 item of the NFC-e to the 100.00 the NF-e already has, so both
            // models share the same figures and expected codes can be compared.
            n.Det[0].Prod.vProd = 100;
            n.Total.ICMSTot.vProd = 100;
            n.Det[0].Prod.vDesc = 10;
            n.Total.ICMSTot.vDesc = 10;
            n.Total.ICMSTot.vNF = 90;
            n.pag[0].vPag = valor(caso.vPag);
            n.pag.vTroco = valor(caso.vTroco);
        });
        EXPECT_EQ(lista, caso.esperados) << caso.nome;
    }
}

// A return may only carry the "no payment" form. The cash entry of the base document stays beside
// the new one, and 871 appears once, for the cash entry alone.
TEST(NFeValidarRegras, DevolucaoSoComSemPagamento)
{
    const auto lista = falhas(nfeLimpa(), [](TNFe& n, TNFeValidarRegras&) {
        n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
        // A return without a referenced document would add 321.
        n.Ide.NFref.New().refNFe = chave(55, 100, 12121212);
        TpagCollectionItem& sem = n.pag.New();
        sem.tPag = TnfFormaPagamento::fpSemPagamento;
    });
    EXPECT_EQ(lista, Codigos{871});

    // Adjustment NF-e: no payment rule at all.
    EXPECT_EQ(falhas(nfeLimpa(), [](TNFe& n, TNFeValidarRegras&) {
                  n.Ide.finNFe = TnfFinalidadeNFe::fnAjuste;
                  // Five times the total, and still no code: the payment rules do not look at an
                  // adjustment.
                  n.pag[0].vPag = 500;
              }),
              Codigos{});
}

// ---- Entrega a domicílio -------------------------------------------------------------------------

TEST(NFeValidarRegras, EntregaADomicilioSoRecusadaPelaUFDaLista)
{
    // The emitter's state is the only thing that varies. Moving it away from SP upsets other rules
    // about the emitter, which is why the checks look for 785 alone.
    auto entrega = [](const char* uf) {
        return falhas(nfceLimpa(), [=](TNFe& n, TNFeValidarRegras&) {
            n.Ide.indPres = TnfPresencaComprador::pcEntregaDomicilio;
            n.Emit.EnderEmit.UF = QString::fromLatin1(uf);
            // A home delivery on an NFC-e needs an address and an identified carrier; both are
            // filled so that 787 and 786 are not part of the picture.
            n.Dest.EnderDest.xLgr = QStringLiteral("Rua B");
            n.Transp.Transporta.CNPJCPF = kCNPJOutro;
            n.Transp.Transporta.xNome = QStringLiteral("Entregas Rápidas");
        });
    };
    // All 27 states pass, so a code is refused only through the odd entry checked after the loop.
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        EXPECT_FALSE(contem(entrega(uf), 785)) << uf;
    EXPECT_TRUE(contem(entrega("XX"), 785));
    EXPECT_FALSE(contem(entrega("xx"), 785)); // the list is compared with letter case
}

// ---- One tweak per rule --------------------------------------------------------------------------

struct CasoRegra
{
    // Becomes part of the test's name, so it must be unique in the table and hold only ASCII
    // letters, digits and underscores, as GoogleTest requires.
    const char* nome;
    // 55 takes the NF-e as base, and any other value takes the NFC-e.
    int modelo;
    Ajuste ajuste;
    // The complete list in the order the rules write it, not just the rule in the case's name;
    // empty when the document must still pass.
    Codigos esperados;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoRegra. Without it, a failing case would be printed as raw bytes.
void PrintTo(const CasoRegra& caso, std::ostream* os) { *os << caso.nome; }

class RegraPorAjuste : public ::testing::TestWithParam<CasoRegra>
{
};

// Compares the whole list, so a rule that starts to fail, stops failing or moves in the order
// breaks the case.
TEST_P(RegraPorAjuste, FalhaSoARegraEsperada)
{
    const CasoRegra& caso = GetParam();
    EXPECT_EQ(falhas(caso.modelo == 55 ? nfeLimpa() : nfceLimpa(), caso.ajuste), caso.esperados);
}

namespace {

using TE = TFiscalTipoEmissao;
using FN = TnfFinalidadeNFe;
using PC = TnfPresencaComprador;
using DO = TnfDestinoOperacao;
using N = TNFe;
using R = TNFeValidarRegras;

// State and municipality change together, so the code 33xxxxx agrees with RJ. The operation itself
// is left as it was, and the caller decides whether it becomes interstate.
void destinoRio(N& n)
{
    n.Dest.EnderDest.UF = QStringLiteral("RJ");
    n.Dest.EnderDest.cMun = kRioDeJaneiro;
}

// Every item's CFOP moved to the group of the destination (5102 -> 6102, 7102).
void cfopDoGrupo(N& n, QChar grupo)
{
    // Replaces the first digit and keeps the other three. Items have to be added before the call,
    // or theirs are left in the old group.
    for (int i = 0; i < n.Det.Count(); ++i)
        n.Det[i].Prod.CFOP = grupo + n.Det[i].Prod.CFOP.mid(1);
}

// An interstate operation, its items' CFOPs of that destination.
void interestadual(N& n)
{
    // The recipient is not moved: pair this with destinoRio for a consistent interstate sale, or
    // leave the recipient in SP to provoke 772. Setting only idDest would leave the CFOP at 5102
    // and give 733.
    n.Ide.idDest = DO::doInterestadual;
    cfopDoGrupo(n, u'6');
}

// All four parts have to change together for the document to pass: a Brazilian municipality gives
// 509, a state other than EX gives 727, and a CFOP of an internal group gives 733.
void destinoExterior(N& n)
{
    n.Ide.idDest = DO::doExterior;
    n.Dest.EnderDest.UF = QStringLiteral("EX");
    n.Dest.EnderDest.cMun = 9999999;
    cfopDoGrupo(n, u'7');
}

// A complementary note must refer to exactly one document: none gives 254 and two give 255. The
// reference repeats the emitter's CNPJ and state, so cases can then spoil one of them to reach 269
// or 678.
void complementar(N& n)
{
    n.Ide.finNFe = FN::fnComplementar;
    TNFrefCollectionItem& ref = n.Ide.NFref.New();
    ref.RefNF.CNPJ = kCNPJEmitente;
    ref.RefNF.cUF = 35;
    ref.RefNF.nNF = 10;
}

// Sets the justification along with the emission type, since contingency without one gives 557.
// The start time is left unset; the cases about dates write it themselves.
void contingencia(N& n)
{
    n.Ide.tpEmis = TE::teContingencia;
    n.Ide.xJust = QStringLiteral("Falha de comunicação com a SEFAZ autorizadora");
}

// Adds a lot to the first item, its dates given in days from the emission: lote(n, -10, -11) was
// made ten days before it and expired a day earlier still.
TRastroCollectionItem& lote(N& n, int fabricacao, int validade)
{
    TRastroCollectionItem& r = n.Det[0].Prod.rastro.New();
    r.nLote = QStringLiteral("L1");
    r.qLote = 1;
    r.dFab = QDateTime(n.Ide.dEmi.date().addDays(fabricacao), QTime(0, 0));
    r.dVal = QDateTime(n.Ide.dEmi.date().addDays(validade), QTime(0, 0));
    return r;
}

// One row per rule or exception, grouped by the table the rule belongs to. Rows without a code in
// the name are documents that must pass, and they mark where a rule stops applying. When a change
// breaks several rules, their order in the list is the validator's.
const CasoRegra kCasos[] = {
    // Table A
    {"226_ufAutorizadora", 55, [](N&, R& r) { r.CodigoUF = 33; }, {226}},
    {"701_versao300", 55, [](N& n, R&) { n.infNFe.Versao = 3.00; }, {701, 768}},
    {"701_versao310Valida", 55, [](N& n, R&) { n.infNFe.Versao = 3.10; }, {768}},
    {"897_codigoNumerico", 55, [](N& n, R&) { n.Ide.cNF = 12345678; }, {897}},
    {"897_codigoIgualAoNumero", 55, [](N& n, R&) { n.Ide.cNF = 123; }, {897}},
    // Table B
    {"321_devolucaoSemReferencia", 55, [](N& n, R&) { n.Ide.finNFe = FN::fnDevolucao; }, {321, 871}},
    {"321_chaveNoItem", 55,
     [](N& n, R&) {
         n.Ide.finNFe = FN::fnDevolucao;
         n.Det[0].DFeReferenciado.chaveAcesso = chave(55, 100, 12121212);
         // With the cash payment left in place, this return would fail 871, as in the row above;
         // the key on the item alone satisfies the reference rule.
         n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento;
     },
     {}},
    {"504_saidaMuitoAdiante", 55, [](N& n, R&) { n.Ide.dSaiEnt = agora().addDays(31); }, {504}},
    {"506_saidaAntesDaEmissao", 55, [](N& n, R&) { n.Ide.dSaiEnt = n.Ide.dEmi.addSecs(-3600); }, {506}},
    {"710_danfeDeNFCe", 55, [](N& n, R&) { n.Ide.tpImp = TFiscalTipoImpressao::tiNFCe; }, {710}},
    {"254_complementarSemReferencia", 55, [](N& n, R&) { n.Ide.finNFe = FN::fnComplementar; }, {254}},
    {"255_complementarComDuas", 55,
     [](N& n, R&) {
         complementar(n);
         // The second reference is a valid key, so the count is the only thing wrong.
         n.Ide.NFref.New().refNFe = chave(55, 100, 12121212);
     },
     {255}},
    {"269_cnpjDaReferencia", 55,
     [](N& n, R&) {
         complementar(n);
         n.Ide.NFref[0].RefNF.CNPJ = kCNPJOutro;
     },
     {269}},
    {"678_ufDaReferencia", 55,
     [](N& n, R&) {
         complementar(n);
         n.Ide.NFref[0].RefNF.cUF = 33;
     },
     {678}},
    {"complementarCorreta", 55, [](N& n, R&) { complementar(n); }, {}},
    {"794_entregaADomicilioNaNFe", 55, [](N& n, R&) { n.Ide.indPres = PC::pcEntregaDomicilio; }, {794}},
    {"237_cpfDestinatario", 55, [](N& n, R&) { n.Dest.CNPJCPF = kCPFInvalido; }, {237}},
    {"721_interestadualSemDocumento", 55,
     [](N& n, R&) {
         interestadual(n);
         destinoRio(n);
         // Two spaces count as no document, so the field is trimmed before it is judged.
         n.Dest.CNPJCPF = QStringLiteral("  ");
     },
     {721}},
    {"723_estrangeiroNaoConsumidorFinal", 55,
     [](N& n, R&) {
         n.Dest.idEstrangeiro = QStringLiteral("AB123");
         n.Ide.indFinal = TnfConsumidorFinal::cfNao;
     },
     {723}},
    {"724_nomeEmBranco", 55, [](N& n, R&) { n.Dest.xNome = QStringLiteral(" \t"); }, {724}},
    {"726_semLogradouro", 55, [](N& n, R&) { n.Dest.EnderDest.xLgr.clear(); }, {726}},
    {"509_exteriorComMunicipio", 55,
     [](N& n, R&) {
         destinoExterior(n);
         n.Dest.EnderDest.cMun = kSaoPaulo;
     },
     {509}},
    {"509_exteriorCorreto", 55, [](N& n, R&) { destinoExterior(n); }, {}},
    {"727_exteriorSemEX", 55,
     [](N& n, R&) {
         destinoExterior(n);
         // The municipality stays at 9999999 and the CFOP at 7102, so only the state contradicts
         // the operation.
         n.Dest.EnderDest.UF = QStringLiteral("SP");
     },
     {727}},
    {"771_interestadualComEX", 55,
     [](N& n, R&) {
         destinoExterior(n);
         // The order matters: the second call overwrites idDest and turns 7102 into 6102, but
         // leaves the state at EX, which is the contradiction wanted here.
         interestadual(n);
     },
     {771}},
    {"773_internaOutraUFNaoPresencial", 55,
     [](N& n, R&) {
         destinoRio(n);
         n.Ide.indPres = PC::pcInternet;
     },
     {773}},
    {"790_exteriorContribuinte", 55,
     [](N& n, R&) {
         destinoExterior(n);
         n.Dest.indIEDest = TindIEDest::inContribuinte;
     },
     {790}},
    {"769_semPagamento", 55, [](N& n, R&) { n.pag.Clear(); }, {769}},
    {"864_foraDoEstabelecimento", 55, [](N& n, R&) { n.Ide.indPres = PC::pcPresencialForaEstabelecimento; },
     {864}},
    {"868_veiculoInterestadual", 55,
     [](N& n, R&) {
         interestadual(n);
         destinoRio(n);
         n.Transp.veicTransp.placa = QStringLiteral("ABC1D23");
         // Both a vehicle and a trailer are present, and the code still appears only once.
         n.Transp.Reboque.New();
     },
     {868}},
    {"902_liquidoDaFatura", 55,
     [](N& n, R&) {
         n.Cobr.Fat.vOrig = 100;
         n.Cobr.Fat.vLiq = 90;
     },
     {902}},
    {"faturaSoValidaEmNormalOuComplementar", 55,
     [](N& n, R&) {
         // The same unbalanced invoice as in the previous row, where a normal note gives 902.
         n.Ide.finNFe = FN::fnAjuste;
         n.Cobr.Fat.vOrig = 100;
         n.Cobr.Fat.vLiq = 90;
     },
     {}},
    // Table C
    {"789_contribuinte", 65, [](N& n, R&) { n.Dest.indIEDest = TindIEDest::inIsento; }, {789}},
    {"705_dataDeSaida", 65, [](N& n, R&) { n.Ide.dSaiEnt = n.Ide.dEmi; }, {705}},
    {"706_entrada", 65, [](N& n, R&) { n.Ide.tpNF = TTipoNFe::tnEntrada; }, {706, 519}},
    {"707_interestadual", 65, [](N& n, R&) { n.Ide.idDest = DO::doInterestadual; }, {707, 733}},
    {"709_danfeRetrato", 65, [](N& n, R&) { n.Ide.tpImp = TFiscalTipoImpressao::tiRetrato; }, {709}},
    {"782_scan", 65, [](N& n, R&) { n.Ide.tpEmis = TE::teSCAN; }, {782, 570}},
    {"783_svc", 65, [](N& n, R&) { n.Ide.tpEmis = TE::teSVCRS; }, {783, 570}},
    {"715_finalidade", 65, [](N& n, R&) { n.Ide.finNFe = FN::fnDevolucao; }, {715, 871}},
    {"716_naoConsumidorFinal", 65, [](N& n, R&) { n.Ide.indFinal = TnfConsumidorFinal::cfNao; }, {716}},
    {"717_naoPresencial", 65, [](N& n, R&) { n.Ide.indPres = PC::pcTeleatendimento; }, {717}},
    {"708_referencia", 65, [](N& n, R&) { n.Ide.NFref.New().refNFe = chave(65, 100, 12121212); }, {708}},
    {"718_iest", 65, [](N& n, R&) { n.Emit.IEST = QStringLiteral("123"); }, {718}},
    {"787_entregaSemEndereco", 65,
     [](N& n, R&) {
         n.Ide.indPres = PC::pcEntregaDomicilio;
         n.Transp.Transporta.CNPJCPF = kCNPJOutro;
         n.Transp.Transporta.xNome = QStringLiteral("Entregas Rápidas");
     },
     {787}},
    {"787_enderecoDeEntrega", 65,
     [](N& n, R&) {
         n.Ide.indPres = PC::pcEntregaDomicilio;
         // The delivery address group stands in for the recipient's address, which remains empty.
         n.Entrega.xLgr = QStringLiteral("Rua C");
         n.Transp.Transporta.CNPJCPF = kCNPJOutro;
         n.Transp.Transporta.xNome = QStringLiteral("Entregas Rápidas");
     },
     {}},
    {"786_entregaSemTransportador", 65,
     [](N& n, R&) {
         n.Ide.indPres = PC::pcEntregaDomicilio;
         n.Dest.EnderDest.xLgr = QStringLiteral("Rua B");
         // A name alone does not identify the carrier; the CNPJ or CPF is what the rule looks for.
         n.Transp.Transporta.xNome = QStringLiteral("Entregas Rápidas");
     },
     {786}},
    {"729_ieDestinatario", 65, [](N& n, R&) { n.Dest.IE = QStringLiteral("123"); }, {729}},
    {"730_suframa", 65, [](N& n, R&) { n.Dest.ISUF = QStringLiteral("123"); }, {730}},
    {"753_frete", 65, [](N& n, R&) { n.Transp.modFrete = TnfModalidadeFrete::mfContaEmitente; }, {753}},
    {"754_transportador", 65, [](N& n, R&) { n.Transp.Transporta.xMun = QStringLiteral("Santos"); }, {754}},
    {"755_retencao", 65, [](N& n, R&) { n.Transp.retTransp.CFOP = QStringLiteral("5353"); }, {755}},
    {"755_retencaoMunicipio", 65, [](N& n, R&) { n.Transp.retTransp.cMunFG = kSaoPaulo; }, {755}},
    {"756_veiculo", 65, [](N& n, R&) { n.Transp.veicTransp.RNTC = QStringLiteral("123"); }, {756}},
    {"757_reboque", 65, [](N& n, R&) { n.Transp.Reboque.New(); }, {757}},
    {"758_vagao", 65, [](N& n, R&) { n.Transp.vagao = QStringLiteral("V1"); }, {758}},
    {"759_balsa", 65, [](N& n, R&) { n.Transp.balsa = QStringLiteral("B1"); }, {759}},
    {"760_cobranca", 65, [](N& n, R&) { n.Cobr.Dup.New(); }, {760}},
    {"769_semPagamentoNFCe", 65, [](N& n, R&) { n.pag.Clear(); }, {769, 865}},
    {"762_compra", 65, [](N& n, R&) { n.compra.xPed = QStringLiteral("P1"); }, {762}},
    {"763_cana", 65, [](N& n, R&) { n.cana.deduc.New(); }, {763}},
    // Table D
    {"253_chave", 55, [](N& n, R&) { n.infNFe.ID[46] = QChar(n.infNFe.ID.at(46) == u'0' ? u'1' : u'0'); },
     {253}},
    {"270_municipioFG", 55, [](N& n, R&) { n.Ide.cMunFG = kMunicipioDigitoErrado; }, {270}},
    {"271_municipioFGOutraUF", 55, [](N& n, R&) { n.Ide.cMunFG = kRioDeJaneiro; }, {271}},
    {"570_svcNaoConfigurada", 55, [](N& n, R&) { n.Ide.tpEmis = TE::teSVCAN; }, {570}},
    {"713_svcConfigurada", 55, [](N&, R& r) { r.tpEmis = 6; }, {713}},
    {"713_svcConfiguradaEUsada", 55,
     [](N& n, R& r) {
         // Configuration and document both say SVC-RS, so neither 713 (configured but not used)
         // nor 570 (used but not configured) applies.
         r.tpEmis = 7;
         n.Ide.tpEmis = TE::teSVCRS;
     },
     {}},
    {"252_ambiente", 55, [](N&, R& r) { r.Ambiente = TFiscalTipoAmbiente::taProducao; }, {252}},
    {"370_avulsa", 55,
     [](N& n, R&) {
         // Brings a justification along, so the only thing left to reject is the issuing process.
         contingencia(n);
         n.Ide.procEmi = TFiscalProcessoEmissao::peAvulsaFisco;
     },
     {370}},
    {"556_justificativaEmNormal", 55, [](N& n, R&) { n.Ide.xJust = QStringLiteral("x"); }, {556}},
    {"556_dataContingenciaEmNormal", 55, [](N& n, R&) { n.Ide.dhCont = agora().addSecs(-600); }, {556}},
    {"557_semJustificativa", 55, [](N& n, R&) { n.Ide.tpEmis = TE::teFSDA; }, {557}},
    {"558_contingenciaAmanha", 55,
     [](N& n, R&) {
         contingencia(n);
         n.Ide.dhCont = agora().addDays(1);
     },
     {558}},
    {"569_contingenciaAntiga", 55,
     [](N& n, R&) {
         contingencia(n);
         n.Ide.dhCont = agora().addDays(-31);
     },
     {569}},
    {"207_cnpjEmitente", 55, [](N& n, R&) { n.Emit.CNPJCPF = kCNPJInvalido; }, {207}},
    {"272_municipioEmitente", 55, [](N& n, R&) { n.Emit.EnderEmit.cMun = kMunicipioDigitoErrado; }, {272}},
    {"273_municipioEmitenteOutraUF", 55, [](N& n, R&) { n.Emit.EnderEmit.cMun = kRioDeJaneiro; }, {226, 273}},
    {"229_semIE", 55, [](N& n, R&) { n.Emit.IE.clear(); }, {229, 209}},
    {"209_ieInvalida", 55, [](N& n, R&) { n.Emit.IE = QStringLiteral("110042490115"); }, {209}},
    {"208_cnpjDestinatario", 55, [](N& n, R&) { n.Dest.CNPJCPF = kCNPJInvalido; }, {208}},
    // An alphanumeric CNPJ is measured by its letters and digits, never taken for a CPF.
    {"cnpjAlfanumericoDoDestinatario", 55, [](N& n, R&) { n.Dest.CNPJCPF = cnpjAlfanumerico(); }, {}},
    {"208_cnpjAlfanumericoInvalido", 55,
     [](N& n, R&) { n.Dest.CNPJCPF = cnpjAlfanumerico().left(12) + QStringLiteral("00"); }, {208}},
    {"cnpjAlfanumericoAutorizadoETransportador", 55,
     [](N& n, R&) {
         n.autXML.New().CNPJCPF = cnpjAlfanumerico();
         // Measured by its digits alone, this CNPJ would have nine and fit neither document type.
         n.Transp.Transporta.CNPJCPF = cnpjAlfanumerico();
     },
     {}},
    {"513_retiradaNoExterior", 55, [](N& n, R&) { n.Retirada.UF = QStringLiteral("ex"); }, {513}},
    {"276_municipioRetirada", 55,
     [](N& n, R&) {
         n.Retirada.UF = QStringLiteral("SP");
         n.Retirada.xMun = QStringLiteral("São Paulo");
         n.Retirada.cMun = kMunicipioDigitoErrado;
     },
     {276}},
    {"277_retiradaOutraUF", 55,
     [](N& n, R&) {
         n.Retirada.UF = QStringLiteral("RJ");
         n.Retirada.xMun = QStringLiteral("São Paulo");
         n.Retirada.cMun = kSaoPaulo;
     },
     {277}},
    {"277_retiradaExteriorForaDe99", 55,
     [](N& n, R&) {
         n.Retirada.UF = QStringLiteral("EX");
         // Two failures from one group: EX is refused as a pickup place, and São Paulo's code does
         // not belong to it.
         n.Retirada.cMun = kSaoPaulo;
     },
     {513, 277}},
    {"515_entregaNoExterior", 55, [](N& n, R&) { n.Entrega.UF = QStringLiteral("EX"); }, {515}},
    {"515_soComEXMaiusculo", 55, [](N& n, R&) { n.Entrega.UF = QStringLiteral("ex"); }, {}},
    {"278_municipioEntrega", 55,
     [](N& n, R&) {
         n.Entrega.UF = QStringLiteral("SP");
         n.Entrega.xMun = QStringLiteral("São Paulo");
         n.Entrega.cMun = kMunicipioDigitoErrado;
     },
     {278}},
    {"279_entregaOutraUF", 55,
     [](N& n, R&) {
         n.Entrega.UF = QStringLiteral("RJ");
         n.Entrega.cMun = kSaoPaulo;
     },
     {279}},
    {"542_cnpjTransportador", 55, [](N& n, R&) { n.Transp.Transporta.CNPJCPF = kCNPJInvalido; }, {542}},
    {"543_cpfTransportador", 55, [](N& n, R&) { n.Transp.Transporta.CNPJCPF = kCPFInvalido; }, {543}},
    {"559_ieTransportadorSemUF", 55, [](N& n, R&) { n.Transp.Transporta.IE = kIESP; }, {559, 544}},
    {"544_ieTransportador", 55,
     [](N& n, R&) {
         n.Transp.Transporta.IE = QStringLiteral("123");
         // With a state given, the registration is judged only by its content; without one, 559
         // would come first.
         n.Transp.Transporta.UF = QStringLiteral("SP");
     },
     {544}},
    {"325_323_autorizados", 55,
     [](N& n, R&) {
         n.autXML.New().CNPJCPF = kCPFInvalido;
         n.autXML.New().CNPJCPF = kCNPJOutro;
         n.autXML.New().CNPJCPF = kCNPJInvalido;
         // The four entries give, in turn, 325 for the wrong CPF, nothing for the valid CNPJ, 323
         // for the wrong one and 325 again for the empty entry.
         n.autXML.New();
     },
     {325, 323, 325}},
    // Table E
    {"777_ncmIncompleto", 55, [](N& n, R&) { n.Det[0].Prod.NCM = QStringLiteral(" 2202100 "); }, {777}},
    {"383_csosn", 65, [](N& n, R&) { n.Det[0].Imposto.ICMS.CSOSN = TCSOSNIcms::csosn203; }, {383}},
    {"766_cst", 65, [](N& n, R&) { n.Det[0].Imposto.ICMS.CST = TCSTIcms::cst30; }, {766}},
    {"725_cfopDeOutraOperacao", 65, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("5202"); }, {725}},
    {"725_cfopIncompleto", 65, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("510"); }, {725}},
    {"725_cfopVazio", 65, [](N& n, R&) { n.Det[0].Prod.CFOP.clear(); }, {725}},
    {"725_cfopComPonto", 65, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("5.405"); }, {}},
    {"774_naoSomaNoTotal", 65, [](N& n, R&) { n.Det[0].Prod.IndTot = TnfIndicadorTotal::itNaoSomaTotalNFe; },
     {774, 564, 610}},
    {"736_veiculoNovo", 65, [](N& n, R&) { n.Det[0].Prod.veicProd.chassi = QStringLiteral("9BWZZZ377VT004251"); },
     {736}},
    {"738_arma", 65, [](N& n, R&) { n.Det[0].Prod.arma.New(); }, {738}},
    {"348_recopi", 65, [](N& n, R&) { n.Det[0].Prod.nRECOPI = QStringLiteral("1"); }, {348}},
    {"740_diferimento", 65, [](N& n, R&) { n.Det[0].Imposto.ICMS.CST = TCSTIcms::cst51; }, {766, 740}},
    {"741_partilha", 65, [](N& n, R&) { n.Det[0].Imposto.ICMS.CST = TCSTIcms::cstPart90; }, {741}},
    {"742_ipi", 65, [](N& n, R&) { n.Det[0].Imposto.IPI.pIPI = valor("-0.01"); }, {742}},
    {"743_cfopDeImportacao", 65, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("3102"); }, {725, 518, 731, 743}},
    {"743_impostoDeImportacao", 65, [](N& n, R&) { n.Det[0].Imposto.II.vIOF = 1; }, {743}},
    {"746_pisST", 65, [](N& n, R&) { n.Det[0].Imposto.PISST.vPIS = 1; }, {746}},
    {"749_cofinsST", 65, [](N& n, R&) { n.Det[0].Imposto.COFINSST.pCOFINS = 1; }, {749}},
    {"528_icmsDifereDoProduto", 55, [](N& n, R&) { n.Det[0].Imposto.ICMS.pICMS = 12; }, {528}},
    {"528_soEmNotaNormal", 55,
     [](N& n, R&) {
         complementar(n);
         // 12% of 100.00 is 12.00 against the 18.00 written, which gives 528 on a normal note but
         // is not compared on a complementary one.
         n.Det[0].Imposto.ICMS.pICMS = 12;
     },
     {}},
    {"625_suframa", 55,
     [](N& n, R&) { n.Det[0].Imposto.ICMS.motDesICMS = TnfMotivoDesoneracaoICMS::mdiSuframa; }, {625}},
    {"530_issqnSemIM", 55, [](N& n, R&) { n.Det[0].Imposto.ISSQN.cMunFG = kSaoPaulo; }, {530}},
    {"287_municipioISSQN", 55,
     [](N& n, R&) {
         // Present so that 530 does not join the municipality failure.
         n.Emit.IM = QStringLiteral("12345");
         n.Det[0].Imposto.ISSQN.cMunFG = kMunicipioDigitoErrado;
     },
     {287}},
    {"611_612_digitoGTIN", 55,
     [](N& n, R&) { n.Det[0].Prod.cEAN = n.Det[0].Prod.cEANTrib = gtinDigitoErrado(); }, {611, 612}},
    {"882_884_prefixoGTIN", 55,
     [](N& n, R&) { n.Det[0].Prod.cEAN = n.Det[0].Prod.cEANTrib = gtinPrefixoRestrito(); }, {882, 884}},
    {"gtinsValidos", 55, [](N& n, R&) { n.Det[0].Prod.cEAN = n.Det[0].Prod.cEANTrib = gtinValido(); }, {}},
    {"885_semGtinTributavel", 55, [](N& n, R&) { n.Det[0].Prod.cEAN = gtinValido(); }, {885}},
    {"886_semGtin", 55, [](N& n, R&) { n.Det[0].Prod.cEANTrib = gtinValido(); }, {886}},
    {"889_gtinVazio", 55, [](N& n, R&) { n.Det[0].Prod.cEAN = QStringLiteral(" "); }, {889}},
    {"gtinsSoDesde400", 55,
     [](N& n, R&) {
         n.infNFe.Versao = 3.10;
         // A 3.10 note with a payment group gives 768, so the group goes; the blank GTIN, which
         // gives 889 under 4.00, is then seen to pass.
         n.pag.Clear();
         n.Det[0].Prod.cEAN.clear();
     },
     {}},
    {"879_escalaNaoRelevante", 55, [](N& n, R&) { n.Det[0].Prod.indEscala = TnfIndEscala::ieNaoRelevante; },
     {879}},
    {"489_cnpjFabricante", 55, [](N& n, R&) { n.Det[0].Prod.CNPJFab = kCNPJInvalido; }, {489}},
    {"854_glpForaDeKg", 55,
     [](N& n, R&) {
         n.Det[0].Prod.comb.cProdANP = 210203001;
         // The full share keeps the percentage rule (855) quiet, leaving the unit UN as the only
         // fault.
         n.Det[0].Prod.comb.pGLP = 100;
     },
     {854}},
    {"877_fabricacaoDepoisDaEmissao", 55, [](N& n, R&) { lote(n, 1, 365); }, {877}},
    {"870_validadeAntesDaFabricacao", 55, [](N& n, R&) { lote(n, -10, -11); }, {870}},
    {"877_870_porLote", 55,
     [](N& n, R&) {
         lote(n, 0, 30);
         // The first lot, made on the emission day, passes. This one is made two days after the
         // emission (877) and expires one day before it was made (870).
         lote(n, 2, 1);
     },
     {877, 870}},
    {"873_medicamentoSemRastro", 55, [](N& n, R&) { n.Det[0].Prod.med.New().cProdANVISA = QStringLiteral("1"); },
     {873}},
    // An item's CFOP of another destination than the document's.
    {"733_cfopInternoEmOperacaoInterestadual", 55,
     [](N& n, R&) {
         // Set by hand and not through interestadual, which would also move the CFOP to 6102 and
         // remove the conflict.
         n.Ide.idDest = DO::doInterestadual;
         destinoRio(n);
     },
     {733}},
    {"732_cfopInterestadualEmOperacaoInterna", 55, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("6102"); }, {732}},
    {"731_cfopDoExteriorEmOperacaoInterna", 55, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("7102"); }, {731}},
    {"733_entradaInternaParaOExterior", 55,
     [](N& n, R&) {
         destinoExterior(n);
         n.Ide.tpNF = TTipoNFe::tnEntrada;
         // Overwrites the 7102 that destinoExterior left: an entrance code of the internal group,
         // right in direction but wrong in destination.
         n.Det[0].Prod.CFOP = QStringLiteral("1202");
     },
     {733}},
    {"cfopDeEntradaDoDestino", 55,
     [](N& n, R&) {
         interestadual(n);
         destinoRio(n);
         n.Ide.tpNF = TTipoNFe::tnEntrada;
         // Group 2 is both an entrance and interstate, so it agrees with tpNF and idDest at once.
         n.Det[0].Prod.CFOP = QStringLiteral("2202");
     },
     {}},
    // An item's CFOP of the other direction than the document's: a customer's return (an
    // entrance) written with the sale's 6102, a sale written with a return's 2202.
    {"519_cfopDeSaidaNaEntrada", 55,
     [](N& n, R&) {
         interestadual(n);
         destinoRio(n);
         n.Ide.tpNF = TTipoNFe::tnEntrada;
     },
     {519}},
    {"518_cfopDeEntradaNaSaida", 55,
     [](N& n, R&) {
         interestadual(n);
         destinoRio(n);
         n.Det[0].Prod.CFOP = QStringLiteral("2202");
     },
     {518}},
    {"saidaComCFOPDeSaida", 55, [](N& n, R&) { n.Det[0].Prod.CFOP = QStringLiteral("5202"); }, {}},
    {"873_cfopSemRastro", 55,
     [](N& n, R&) {
         n.Det[0].Prod.med.New().cProdANVISA = QStringLiteral("1");
         // The medicine without a lot gives 873 under 5102, as in an earlier row; under this CFOP
         // it is excused.
         n.Det[0].Prod.CFOP = QStringLiteral("5922");
     },
     {}},
    {"461_percentuaisForaDoGLP", 55,
     [](N& n, R&) {
         n.Det[0].Prod.comb.cProdANP = 320101001;
         // The product is not LPG, so even the smallest share is out of place.
         n.Det[0].Prod.comb.pGNi = valor("0.0001");
     },
     {461}},
    // Table F
    {"772_interestadualNaMesmaUF", 55,
     [](N& n, R&) {
         interestadual(n);
         n.Dest.CNPJCPF = kCNPJOutro;
         // Operation interstate, yet the recipient and the delivery are both in SP, the emitter's
         // own state.
         n.Entrega.UF = QStringLiteral("SP");
     },
     {772}},
    {"772_combustivelConsumidoEmOutraUF", 55,
     [](N& n, R&) {
         interestadual(n);
         n.Dest.CNPJCPF = kCNPJOutro;
         n.Entrega.UF = QStringLiteral("SP");
         // The fuel is consumed in another state, and that alone lifts the 772 of the row above.
         n.Det[0].Prod.comb.UFcons = QStringLiteral("RJ");
     },
     {}},
    {"531_baseICMS", 55, [](N& n, R&) { n.Total.ICMSTot.vBC = 0; }, {531}},
    {"532_icms", 55, [](N& n, R&) { n.Total.ICMSTot.vICMS = 0; }, {532}},
    {"795_desonerado", 55, [](N& n, R&) { n.Det[0].Imposto.ICMS.vICMSDeson = 1; }, {795}},
    {"533_baseST", 55, [](N& n, R&) { n.Total.ICMSTot.vBCST = 1; }, {533}},
    {"534_st", 55, [](N& n, R&) { n.Total.ICMSTot.vST = 1; }, {534}},
    {"564_produtos", 55, [](N& n, R&) { n.Total.ICMSTot.vProd = 99; }, {564}},
    {"535_frete", 55, [](N& n, R&) { n.Det[0].Prod.vFrete = 5; }, {535, 610}},
    {"536_seguro", 55, [](N& n, R&) { n.Det[0].Prod.vSeg = 5; }, {536, 610}},
    {"537_desconto", 55, [](N& n, R&) { n.Total.ICMSTot.vDesc = 5; }, {537}},
    {"601_ii", 55, [](N& n, R&) { n.Det[0].Imposto.II.vII = 1; }, {601, 610}},
    {"538_ipi", 55, [](N& n, R&) { n.Det[0].Imposto.IPI.vIPI = 1; }, {538, 610}},
    {"602_pis", 55, [](N& n, R&) { n.Total.ICMSTot.vPIS = 0; }, {602}},
    {"603_cofins", 55, [](N& n, R&) { n.Total.ICMSTot.vCOFINS = 0; }, {603}},
    {"604_outros", 55, [](N& n, R&) { n.Det[0].Prod.vOutro = 1; }, {604, 610}},
    {"608_pisISSQN", 55, [](N& n, R&) { n.Total.ISSQNtot.vPIS = 1; }, {608}},
    {"609_cofinsISSQN", 55, [](N& n, R&) { n.Total.ISSQNtot.vCOFINS = 1; }, {609}},
    {"861_fcp", 55, [](N& n, R&) { n.Total.ICMSTot.vFCP = 1; }, {861}},
    {"862_fcpST", 55, [](N& n, R&) { n.Det[0].Imposto.ICMS.vFCPST = 1; }, {862, 610}},
    {"862_soNaNFe", 65, [](N& n, R&) { n.Total.ICMSTot.vFCPST = 1; }, {}},
    {"859_fcpSTRetido", 55, [](N& n, R&) { n.Total.ICMSTot.vFCPSTRet = 1; }, {859}},
    {"859_soNaNFe", 65, [](N& n, R&) { n.Total.ICMSTot.vFCPSTRet = 1; }, {}},
    {"863_ipiDevolvido", 55, [](N& n, R&) { n.Det[0].vIPIDevol = 1; }, {863, 610}},
    {"610_totalDaNota", 55,
     [](N& n, R&) {
         n.Total.ICMSTot.vNF = 101;
         // Kept equal to the new total, so the only difference is 101.00 against the 100.00 of the
         // item.
         n.pag[0].vPag = 101;
     },
     {610}},
    {"685_tributosAproximados", 55, [](N& n, R&) { n.Total.ICMSTot.vTotTrib = 0; }, {685}},
    // Table G
    {"767_nfce310", 65,
     [](N& n, R&) {
         n.infNFe.Versao = 3.10;
         // Paid 9.00 for a total of 10.00. Under 3.10 this shortfall is reported as 767, where
         // 4.00 reports 865.
         n.pag[0].vPag = 9;
     },
     {767}},
    {"899_semPagamentoNaVenda", 65, [](N& n, R&) { n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento; }, {899}},
};

// Names the tests by case in place of a running index, so adding a row does not rename the ones
// after it.
std::string nomeDoCaso(const ::testing::TestParamInfo<CasoRegra>& info) { return info.param.nome; }

} // namespace

// Produces names such as NFeValidarRegras/RegraPorAjuste.FalhaSoARegraEsperada/226_ufAutorizadora,
// which can be given to the GoogleTest filter to run a single row.
INSTANTIATE_TEST_SUITE_P(NFeValidarRegras, RegraPorAjuste, ::testing::ValuesIn(kCasos), nomeDoCaso);
