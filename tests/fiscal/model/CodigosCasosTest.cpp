// The behaviours of the fiscal code converters that callers rely on: case rules, first or last match,
// defaults and found flags, the not-informed marker, the raising messages, the generic lists, the
// schema names, the event registry and the printed texts.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/TextosNFe.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tolv::fiscal;

namespace {

// Turns members of unrelated enums into int, so that one table can hold expectations for many
// converter types.
template <typename E>
int ord(E e)
{
    return static_cast<int>(e);
}

// Read it together with the flag: a converter wrapped by exata that returns normally leaves ok
// true, so the pair (Levanta, false) is what identifies a raise.
constexpr int Levanta = -1;

// A conversion from text seen as (ordinal, found flag); a raising converter that raised gives
// (Levanta, false).
using Conversao = std::function<int(bool&)>;

// Adapts a converter that reports failure by raising. The flag is set before the call and cleared
// in the handler, so the flag tells which way the call ended. Just EFiscalException is translated;
// an exception of an unrelated type escapes and fails the test. The callable is captured by value
// because the returned Conversao outlives the parameter f.
template <typename F>
Conversao exata(F f)
{
    return [f](bool& ok) {
        try {
            ok = true;
            return ord(f());
        } catch (const EFiscalException&) {
            ok = false;
            return Levanta;
        }
    };
}

// Adapts a converter that reports failure through its bool argument. The caller's flag goes
// straight to f and nothing is caught, so the value checked later is exactly what the converter
// wrote, including a flag it forgot to write.
template <typename F>
Conversao lista(F f)
{
    return [f](bool& ok) { return ord(f(ok)); };
}

// The literals hold accented letters and a long s, so they must be decoded as UTF-8; Latin-1 would
// turn each such letter into two characters and the comparisons would fail.
QString s(const char* texto) { return QString::fromUtf8(texto); }

} // namespace

TEST(CodigosCasos, ConversoesDeTexto)
{
    // Each row runs one conversion and states both results, ordinal and flag. The two families
    // differ on the same input: "10PART" raises through StrToCSTIcms, which compares case, but
    // gives cstPart10 through StrToCST. They also fail differently: an unknown code raises in the
    // first, while in the second it yields a default member with the flag false, so a caller of
    // the second must look at the flag before using the member.
    const struct
    {
        // Printed when a row fails, since the converter itself is an opaque std::function and
        // cannot be shown.
        const char* caso;
        Conversao converter;
        int esperado;
        // For the exata rows this means that nothing was raised; for the lista rows it is the
        // converter's own found flag. The flag is needed beside the ordinal because a default can
        // equal a real answer: StrToCRT gives crtRegimeNormal both for the empty text, found, and
        // for "5", not found.
        bool ok;
    } casos[] = {
        // table-indexed: exact, first match, raising
        {"CST 90", exata([] { return StrToCSTIcms(s("90")); }), ord(TCSTIcms::cst90), true},
        {"CST 91 é ICMS de outra UF", exata([] { return StrToCSTIcms(s("91")); }), ord(TCSTIcms::cstICMSOutraUF), true},
        {"CST 10part", exata([] { return StrToCSTIcms(s("10part")); }), ord(TCSTIcms::cstPart10), true},
        {"CST 60rep", exata([] { return StrToCSTIcms(s("60rep")); }), ord(TCSTIcms::cstRep60), true},
        {"CST SN", exata([] { return StrToCSTIcms(s("SN")); }), ord(TCSTIcms::cstICMSSN), true},
        {"CST sn distingue caixa", exata([] { return StrToCSTIcms(s("sn")); }), Levanta, false},
        {"CST 10PART distingue caixa", exata([] { return StrToCSTIcms(s("10PART")); }), Levanta, false},
        {"CST vazio", exata([] { return StrToCSTIcms(s("")); }), ord(TCSTIcms::cstVazio), true},
        {"CST com espaço", exata([] { return StrToCSTIcms(s(" 00")); }), Levanta, false},
        {"origem vazia", exata([] { return StrToOrigemMercadoria(s("")); }), ord(TOrigemMercadoria::oeVazio), true},
        {"origem 10", exata([] { return StrToOrigemMercadoria(s("10")); }), Levanta, false},
        {"CSOSN vazio", exata([] { return StrToCSOSNIcms(s("")); }), ord(TCSOSNIcms::csosnVazio), true},
        {"CST IBS/CBS vazio", exata([] { return StrToCSTIBSCBS(s("")); }), ord(TCSTIBSCBS::cstNenhum), true},
        {"CST IBS/CBS 830", exata([] { return StrToCSTIBSCBS(s("830")); }), ord(TCSTIBSCBS::cst830), true},
        {"PIS vazio", exata([] { return StrToCSTPis(s("")); }), Levanta, false},
        {"PIS 1", exata([] { return StrToCSTPis(s("1")); }), Levanta, false},
        {"PIS 49", exata([] { return StrToCSTPis(s("49")); }), ord(TCSTPis::pis49), true},
        {"COFINS 99", exata([] { return StrToCSTCofins(s("99")); }), ord(TCSTCofins::cof99), true},
        {"ambiente 3", exata([] { return StrToTipoAmbiente(s("3")); }), Levanta, false},
        {"crédito presumido 13", exata([] { return StrTocCredPres(s("13")); }), ord(TcCredPres::cp13), true},
        {"indPag vazio", exata([] { return StrToIndicadorPagamento(s("")); }), ord(TnfIndicadorPagamento::ipNenhum), true},
        {"indPag 3", exata([] { return StrToIndicadorPagamento(s("3")); }), Levanta, false},
        {"tpGuia com espaço", exata([] { return StrTotpGuia(s(" 1")); }), Levanta, false},
        {"CSTIS 000", exata([] { return StrToCSTIS(s("000")); }), ord(TCSTIS::cstis000), true},
        {"CSTIS vazio", exata([] { return StrToCSTIS(s("")); }), ord(TCSTIS::cstisNenhum), true},
        {"CSTIS 00", exata([] { return StrToCSTIS(s("00")); }), Levanta, false},

        // pair lists: ignore case, last match, first pair as default
        {"tpAmb 1", lista([](bool& ok) { return StrToTpAmb(ok, s("1")); }), ord(TFiscalTipoAmbiente::taProducao), true},
        {"tpAmb 3", lista([](bool& ok) { return StrToTpAmb(ok, s("3")); }), ord(TFiscalTipoAmbiente::taProducao), false},
        {"CST 10PART na lista", lista([](bool& ok) { return StrToCST(ok, s("10PART")); }), ord(TCSTIcms::cstPart10), true},
        {"CST 12 na lista", lista([](bool& ok) { return StrToCST(ok, s("12")); }), ord(TCSTIcms::cst12), true},
        {"orig vazia", lista([](bool& ok) { return StrToOrig(ok, s("")); }), ord(TOrigemMercadoria::oeVazio), true},
        {"cRegTrib 7", lista([](bool& ok) { return StrToRegTribISSQN(ok, s("7")); }), ord(TRegTribISSQN::RTISSNenhum), false},
        {"CRT vazio", lista([](bool& ok) { return StrToCRT(ok, s("")); }), ord(TnfCRT::crtRegimeNormal), true},
        {"CRT 5", lista([](bool& ok) { return StrToCRT(ok, s("5")); }), ord(TnfCRT::crtRegimeNormal), false},
        {"indTot 5", lista([](bool& ok) { return StrToindTot(ok, s("5")); }), ord(TnfIndicadorTotal::itNaoSomaTotalNFe), false},
        {"tpOp X", lista([](bool& ok) { return StrTotpOP(ok, s("X")); }), ord(TnfTipoOperacao::toVendaConcessionaria), false},
        {"indEscala n", lista([](bool& ok) { return StrToIndEscala(ok, s("n")); }), ord(TnfIndEscala::ieNaoRelevante), true},
        {"indEscala X", lista([](bool& ok) { return StrToIndEscala(ok, s("X")); }), ord(TnfIndEscala::ieRelevante), false},
        {"tpAutorizacao X", lista([](bool& ok) { return StrToAutorizacao(ok, s("X")); }), ord(TAutorizacao::taNaoPermite), false},
        {"indIntermed X", lista([](bool& ok) { return StrToindIntermed(ok, s("X")); }), ord(TindIntermed::iiSemOperacao), false},
        {"tpAto X", lista([](bool& ok) { return StrTotpAto(ok, s("X")); }), ord(TtpAto::taNenhum), false},
        {"refECF X", lista([](bool& ok) { return StrToECFModRef(ok, s("X")); }), ord(TnfECFModRef::ECFModRefVazio), false},
        {"refECF 2b", lista([](bool& ok) { return StrToECFModRef(ok, s("2b")); }), ord(TnfECFModRef::ECFModRef2B), true},
        {"cSitTrib X", lista([](bool& ok) { return StrToISSQNcSitTrib(ok, s("X")); }), ord(TnfISSQNcSitTrib::ISSQNcSitTribVazio), false},
        {"indPag 3 na lista", lista([](bool& ok) { return StrToIndpag(ok, s("3")); }), ord(TnfIndicadorPagamento::ipVista), false},
        {"tPag 20", lista([](bool& ok) { return StrToFormaPagamento(ok, s("20")); }), ord(TnfFormaPagamento::fpPagamentoInstantaneoEstatico), true},
        {"tPag 91", lista([](bool& ok) { return StrToFormaPagamento(ok, s("91")); }), ord(TnfFormaPagamento::fpPagamentoPosterior), true},
        {"tBand 99", lista([](bool& ok) { return StrToBandeiraCartao(ok, s("99")); }), ord(TnfBandeiraCartao::bcOutros), true},
        {"tBand 28", lista([](bool& ok) { return StrToBandeiraCartao(ok, s("28")); }), ord(TnfBandeiraCartao::bcVisa), false},
        {"motDesICMS 90", lista([](bool& ok) { return StrTomotDesICMS(ok, s("90")); }), ord(TnfMotivoDesoneracaoICMS::mdiSolicitadoFisco), true},
        {"motDesICMS 16", lista([](bool& ok) { return StrTomotDesICMS(ok, s("16")); }), ord(TnfMotivoDesoneracaoICMS::mdiOlimpiadaRio2016), true},
        {"motDesICMS 13", lista([](bool& ok) { return StrTomotDesICMS(ok, s("13")); }), ord(TnfMotivoDesoneracaoICMS::mdiTaxi), false},
        {"IPI 99", lista([](bool& ok) { return StrToCstIpi(ok, s("99")); }), ord(TnfCstIpi::ipi99), true},
        {"IPI 01", lista([](bool& ok) { return StrToCstIpi(ok, s("01")); }), ord(TnfCstIpi::ipi01), true},
        {"tpAutor 8", lista([](bool& ok) { return StrToTipoAutor(ok, s("8")); }), ord(TnfTipoAutor::taEmpresaSucessora), true},
        {"tpAutor 9", lista([](bool& ok) { return StrToTipoAutor(ok, s("9")); }), ord(TnfTipoAutor::taOutros), true},
        {"modelo 57", lista([](bool& ok) { return StrToModeloDF(ok, s("57")); }), ord(TnfModeloDF::moNFe), false},
        {"serviço RecepcaoEvento", lista([](bool& ok) { return ServicoToLayOut(ok, s("RecepcaoEvento")); }), ord(TLayOut::LayNFeEventoAN), true},
        {"serviço vazio", lista([](bool& ok) { return ServicoToLayOut(ok, s("")); }), ord(TLayOut::LayNfeRecepcao), false},
        {"serviço em minúsculas", lista([](bool& ok) { return ServicoToLayOut(ok, s("nfestatusservico")); }), ord(TLayOut::LayNfeStatusServico), true},

        // the not-informed marker: the empty code, found
        {"modBCST vazio", lista([](bool& ok) { return StrTomodBCST(ok, s("")); }), OrdinalNaoInformado, true},
        {"modBCST 9", lista([](bool& ok) { return StrTomodBCST(ok, s("9")); }), ord(TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado), false},
        {"motDesICMS vazio", lista([](bool& ok) { return StrTomotDesICMS(ok, s("")); }), OrdinalNaoInformado, true},
        {"tBand vazio", lista([](bool& ok) { return StrToBandeiraCartao(ok, s("")); }), OrdinalNaoInformado, true},

        // NF-e event codes
        {"evento 110111", lista([](bool& ok) { return StrToTpEventoNFe(ok, s("110111")); }), ord(TFiscalTipoEvento::teCancelamento), true},
        {"evento 110112 na NF-e", lista([](bool& ok) { return StrToTpEventoNFe(ok, s("110112")); }), ord(TFiscalTipoEvento::teCancSubst), true},
        {"evento -99999", lista([](bool& ok) { return StrToTpEventoNFe(ok, s("-99999")); }), ord(TFiscalTipoEvento::teNaoMapeado), true},
        {"evento 110113 fora da NF-e", lista([](bool& ok) { return StrToTpEventoNFe(ok, s("110113")); }), ord(TFiscalTipoEvento::teNaoMapeado), false},
    };
    for (const auto& c : casos) {
        // The flag starts at the opposite of what is expected, so a converter that never writes it
        // fails the check below instead of passing by luck.
        bool ok = !c.ok;
        // The conversion stays in a statement of its own, ahead of the flag check, because ok has
        // its final value only after the call returns.
        EXPECT_EQ(c.converter(ok), c.esperado) << c.caso;
        EXPECT_EQ(ok, c.ok) << c.caso;
    }
}

TEST(CodigosCasos, ConversoesParaTexto)
{
    // Writing loses information that reading cannot restore: cstICMSOutraUF and cstPart10 are
    // written as plain "90" and "10", not as their keys "91" and "10part". The CSOSN group writer
    // goes further and maps several members to the code of their group, so 400 gives "102" and 203
    // gives "202".
    const struct
    {
        const char* caso;
        // Holds the finished text, so the conversions run while the table is being built. If one
        // of them raised, the test would end there and none of the rows would be compared.
        QString obtido;
        // An empty expectation covers members without a text and unknown codes such as UF 99. Qt
        // compares a null QString equal to an empty one, so these rows do not tell which of the
        // two a converter returns.
        const char* esperado;
    } casos[] = {
        {"CST de outra UF", CSTIcmsToStr(TCSTIcms::cstICMSOutraUF), "90"},
        {"CST da partilha", CSTIcmsToStr(TCSTIcms::cstPart10), "10"},
        {"CST da lista", CSTToStr(TCSTIcms::cstRep41), "41"},
        {"cRegTrib nenhum", RegTribISSQNToStr(TRegTribISSQN::RTISSNenhum), "0"},
        {"grupo do CSOSN 400", CSOSNIcmsToStrGrupo(TCSOSNIcms::csosn400), "102"},
        {"grupo do CSOSN 203", CSOSNIcmsToStrGrupo(TCSOSNIcms::csosn203), "202"},
        {"grupo do CSOSN vazio", CSOSNIcmsToStrGrupo(TCSOSNIcms::csosnVazio), ""},
        {"CRT regime normal", CRTToStr(TnfCRT::crtRegimeNormal), "3"},
        {"indTot soma", indTotToStr(TnfIndicadorTotal::itSomaTotalNFe), "1"},
        {"PIX dinâmico", FormaPagamentoToStr(TnfFormaPagamento::fpPagamentoInstantaneo), "17"},
        {"marcador de modBCST", modBCSTToStr(dbisNaoInformado), ""},
        {"marcador de motDesICMS", motDesICMSToStr(mdiNaoInformado), ""},
        {"marcador de tBand", BandeiraCartaoToStr(bcNaoInformado), ""},
        {"UF 35", CUFToUF(35), "SP"},
        {"UF 53", CUFToUF(53), "DF"},
        {"UF 11", CUFToUF(11), "RO"},
        {"UF 99", CUFToUF(99), ""},
        {"evento cancelamento", TpEventoToStr(TFiscalTipoEvento::teCancelamento), "110111"},
        {"nome do cancelamento por substituição", TpEventoToNome(TFiscalTipoEvento::teCancSubst), "CancelamentoPorSubstituicao"},
        {"nome do insucesso de entrega", TpEventoToNome(TFiscalTipoEvento::teInsucessoEntregaNFe), ""},
        {"serviço de consulta", LayOutToServico(TLayOut::LayNfeConsulta), "NfeConsultaProtocolo"},
        {"serviço do QR-Code", LayOutToServico(TLayOut::LayNFeURLQRCode), ""},
        {"schema do status", SchemaNFeToStr(LayOutToSchema(TLayOut::LayNfeStatusServico)), "consStatServ"},
        {"schema dos eventos", SchemaNFeToStr(LayOutToSchema(TLayOut::LayNFeCCe)), "envEvento"},
        {"schema da distribuição", SchemaNFeToStr(LayOutToSchema(TLayOut::LayDistDFeInt)), "distDFeInt"},
        {"schema sem serviço", SchemaNFeToStr(LayOutToSchema(TLayOut::LayURLConsultaNFCe)), "Erro"},
        {"schema Nfe", SchemaNFeToStr(TSchemaNFe::schNfe), "Nfe"},
        {"schema do evento CC-e", SchemaEventoToStr(TSchemaNFe::schEnvCCe), "e110110"},
        {"schema do evento de cancelamento", SchemaEventoToStr(TSchemaNFe::schcancNFe), "e110111"},
        {"schema que não é de evento", SchemaEventoToStr(TSchemaNFe::schEnvEventoCancNFe), ""},
        {"prefixo NF-e", ModeloDFToPrefixo(TnfModeloDF::moNFe), "NFe"},
        {"prefixo NFC-e", ModeloDFToPrefixo(TnfModeloDF::moNFCe), "NFCe"},
        {"modelo NFC-e", ModeloDFToStr(TnfModeloDF::moNFCe), "65"},
        {"versão 3.10", VersaoDFToStr(TnfVersaoDF::ve310), "3.10"},
        {"versão do QR-Code 2", VersaoQrCodeToStr(TnfVersaoQrCode::veqr200), "2"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.caso;
}

TEST(CodigosCasos, MensagensDosConversoresQueLevantam)
{
    // The message quotes the input untouched: " 01" appears after two spaces, one from the message
    // and one from the text, which shows that nothing was trimmed. The type name is fixed text
    // that need not match the C++ spelling, as TCSTPIS for the enum TCSTPis, so it should not be
    // regenerated from the enum name.
    const struct
    {
        // A void signature lets converters with different result types share the column; the
        // result is of no interest, as the call is expected to raise.
        std::function<void()> converter;
        const char* mensagem;
    } casos[] = {
        {[] { StrToTipoAmbiente(s("3")); }, "Valor string inválido para TFiscalTipoAmbiente: 3"},
        {[] { StrToOrigemMercadoria(s("10")); }, "Valor string inválido para TOrigemMercadoria: 10"},
        {[] { StrToCSTIcms(s("sn")); }, "Valor string inválido para TCSTIcms: sn"},
        {[] { StrToCSTPis(s("1")); }, "Valor string inválido para TCSTPIS: 1"},
        {[] { StrToCSTCofins(s(" 01")); }, "Valor string inválido para TCSTCofins:  01"},
        {[] { StrToIndicadorPagamento(s("3")); }, "Valor string inválido para TnfIndicadorPagamento: 3"},
        {[] { StrToCSTIS(s("00")); }, "Valor string inválido para TCSTIS: 00"},
        {[] { StrToTpCredPresIBSZFM(s("5")); }, "Valor string inválido para TTpCredPresIBSZFM: 5"},
    };
    for (const auto& c : casos) {
        try {
            c.converter();
            // Reached when the call returned normally. Without this line a converter that stopped
            // raising would pass unnoticed, because the check of the message sits in the handler.
            // ADD_FAILURE does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "não levantou: " << c.mensagem;
        } catch (const EFiscalException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
}

TEST(CodigosCasos, ListasGenericas)
{
    // Indexes 0 and 2 differ only in case, so "EPSON" matches both. The DF-e lookup stops at the
    // first and gives 3; the pair list keeps the last and gives 7. Swapping one function for the
    // other would therefore change results wherever a list repeats a code.
    const QStringList codigos = {"epson", "BEMA", "Epson", "elgin"};
    const QList<int> valores = {3, 5, 7, 9};
    bool ok = false;

    // First match for the DF-e lookup, last match for the pair list; both ignore case.
    EXPECT_EQ(StrToValorEnumDFe(ok, "EPSON", codigos, valores), 3);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToValorEnum(ok, "EPSON", codigos, valores), 7);
    EXPECT_TRUE(ok);
    // With no match, both lookups fall back to the first value, 3 here. That is also the value for
    // a found "epson", so the flag alone separates the two outcomes.
    EXPECT_EQ(StrToValorEnumDFe(ok, "daruma", codigos, valores), 3);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToValorEnum(ok, "daruma", codigos, valores), 3);
    EXPECT_FALSE(ok);
    // Empty lists have no first value to fall back on, so the result is -1, again with the flag
    // false.
    EXPECT_EQ(StrToValorEnum(ok, "x", {}, {}), -1);
    EXPECT_FALSE(ok);

    EXPECT_EQ(ValorEnumToStr(5, codigos, valores), QStringLiteral("BEMA"));
    EXPECT_EQ(ValorEnumToStr(4, codigos, valores), QString());
    // The reverse lookup also keeps the last match: the value 1 stands at indexes 0 and 2, and the
    // text at index 2 wins.
    EXPECT_EQ(ValorEnumToStr(1, {"a", "b", "c"}, {1, 2, 1}), QStringLiteral("c"));

    // Lists of unequal length are a caller's mistake and raise ArgumentError. The wanted code "a"
    // has a value at the same index in this call and the next, so the lengths are compared even
    // when a lookup could have succeeded.
    EXPECT_THROW(StrToValorEnum(ok, "a", {"a", "b"}, {1}), tolv::core::ArgumentError);
    EXPECT_THROW(StrToValorEnumDFe(ok, "a", {"a"}, {1, 2}), tolv::core::ArgumentError);
    EXPECT_THROW(ValorEnumToStr(1, {"a"}, {}), tolv::core::ArgumentError);
}

TEST(CodigosCasos, SchemasDaDistribuicao)
{
    // The text is a schema file name or a bare name. The part from the version on is dropped and
    // "sch" is put in front when missing: "resNFe_v1.01.xsd" becomes "schresNFe". "schresEvento"
    // already has the prefix and does not get a second one. The comparison with the member names
    // then ignores ASCII case, so "RESEVENTO" is read too.
    const struct
    {
        const char* texto;
        TSchemaDFe esperado;
    } casos[] = {
        {"resNFe_v1.01.xsd", TSchemaDFe::schresNFe},
        {"procEventoNFe_v1.00.xsd", TSchemaDFe::schprocEventoNFe},
        {"schresEvento", TSchemaDFe::schresEvento},
        {"RESEVENTO", TSchemaDFe::schresEvento},
        {"procCTeSimp_v4.00.xsd", TSchemaDFe::schprocCTeSimp},
    };
    for (const auto& c : casos)
        EXPECT_EQ(StrToSchemaDFe(s(c.texto)), c.esperado) << c.texto;

    // The message shows the name after it was prepared, not the text passed in, so
    // "resXYZ_v1.00.xsd" is reported as "schresXYZ" and an empty text as the bare prefix. The long
    // s is there because full Unicode folding would equate it with "s" and accept the name.
    const struct
    {
        const char* texto;
        const char* mensagem;
    } erros[] = {
        {"resXYZ_v1.00.xsd", "\"schresXYZ\" não é um valor TSchemaDFe válido."},
        // only a lower-case "sch" counts as the prefix
        {"SCHresNFe_v1.01.xsd", "\"schSCHresNFe\" não é um valor TSchemaDFe válido."},
        // only ASCII letters are folded
        {"reſNFe", "\"schreſNFe\" não é um valor TSchemaDFe válido."},
        {"", "\"sch\" não é um valor TSchemaDFe válido."},
    };
    // This converter raises ConversionError, unlike those that raise EFiscalException, and code
    // that handles just the fiscal exception will not stop it. The fiscal handler stands first so
    // that such an exception is reported as a failure even if the two types are related.
    for (const auto& e : erros) {
        try {
            StrToSchemaDFe(s(e.texto));
            ADD_FAILURE() << "não levantou: " << e.texto;
        } catch (const EFiscalException&) {
            ADD_FAILURE() << "levantou a exceção fiscal: " << e.texto;
        } catch (const tolv::core::ConversionError& erro) {
            EXPECT_EQ(erro.message(), s(e.mensagem));
        }
    }
}

namespace {

// A deliberately wrong converter. Had it replaced the registered one, "110111" would come back as
// teCCe and "999999" as found, so the checks after the registration would fail.
TFiscalTipoEvento sempreCCe(bool& ok, const QString&)
{
    ok = true;
    return TFiscalTipoEvento::teCCe;
}

// Reads "110112" as teEncerramento, while the NF-e converter reads the same code as teCancSubst.
// This makes it visible which converter the registry picked for a kind. The flag follows the
// match, and an unknown code gives teNaoMapeado.
TFiscalTipoEvento eventosMDFe(bool& ok, const QString& texto)
{
    ok = texto == QLatin1StringView("110112");
    return ok ? TFiscalTipoEvento::teEncerramento : TFiscalTipoEvento::teNaoMapeado;
}

} // namespace

// The registrations made here are not undone when the test ends, and the first one for a kind
// wins. The added kind therefore has a name of its own, "MDFeTeste", so as not to occupy a name
// that other code might register. A new test should likewise choose an unused kind.
TEST(CodigosCasos, RegistroDeConversoresDeEvento)
{
    bool ok = false;
    // The NF-e converter answers before this test has registered anything, and the kind is matched
    // without regard to case, "nfe" here and "NFe" below.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "nfe"), TFiscalTipoEvento::teCancelamento);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "NFe"), TFiscalTipoEvento::teCancSubst);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoDFe(ok, "110113", "NFe"), TFiscalTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);

    // A second converter for a kind already registered changes nothing.
    RegisterStrToTpEventoDFe(&StrToTpEventoNFe, "NFe");
    // Two spellings are tried because a registry that compared the kind exactly would take "NFE"
    // and "nfe" as new kinds and let the wrong converter in.
    RegisterStrToTpEventoDFe(&sempreCCe, "NFE");
    RegisterStrToTpEventoDFe(&sempreCCe, "nfe");
    EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "NFE"), TFiscalTipoEvento::teCancelamento);
    EXPECT_EQ(StrToTpEventoDFe(ok, "999999", "NFE"), TFiscalTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);

    // A kind nobody registered.
    ok = true;
    // The flag was set to true just before, so finding it false afterwards proves that the lookup
    // clears it when no converter exists for the kind.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "CTeSemConversor"), TFiscalTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);

    // Another kind reads the shared code its own way.
    RegisterStrToTpEventoDFe(&eventosMDFe, "MDFeTeste");
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "mdfeteste"), TFiscalTipoEvento::teEncerramento);
    EXPECT_TRUE(ok);
    // Asks again for the NF-e kind after the other one was added, to show that the new converter
    // did not disturb the existing answer.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "NFe"), TFiscalTipoEvento::teCancSubst);
}

TEST(CodigosCasos, VersoesDoLeiaute)
{
    // The number selects the highest version that does not exceed it: 4.5 gives ve400, 3.99 gives
    // ve310 and 3.05 gives ve300. Values below the lowest step still give ve200, found, as 1 does.
    // NaN fails every ordered comparison, so it matches no step and comes back as ve310 with the
    // flag false.
    const struct
    {
        double numero;
        TnfVersaoDF esperada;
        bool ok;
    } casos[] = {
        {4, TnfVersaoDF::ve400, true},    {4.5, TnfVersaoDF::ve400, true}, {3.10, TnfVersaoDF::ve310, true},
        {3.99, TnfVersaoDF::ve310, true}, {3, TnfVersaoDF::ve300, true},   {3.05, TnfVersaoDF::ve300, true},
        {2, TnfVersaoDF::ve200, true},    {1, TnfVersaoDF::ve200, true},
        {std::numeric_limits<double>::quiet_NaN(), TnfVersaoDF::ve310, false},
    };
    for (const auto& c : casos) {
        // Primed with the opposite value, so an unwritten flag is noticed.
        bool ok = !c.ok;
        EXPECT_EQ(DblToVersaoDF(ok, c.numero), c.esperada) << c.numero;
        EXPECT_EQ(ok, c.ok) << c.numero;
    }
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(TnfVersaoDF::ve310), 3.1);
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(TnfVersaoDF::ve200), 2);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToDbl(TnfVersaoQrCode::veqr000), 0);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToDbl(TnfVersaoQrCode::veqr300), 3);
}

TEST(CodigosCasos, TextosImpressos)
{
    // Unknown codes are not handled alike. Most printed tables echo the code and join the notice
    // without a dash, as "5NÃO DEFINIDO"; VINToDescStr gives the notice without the code, and
    // CombDescricao gives just the code. Colours accept "7" as well as "07" and print "07-GRENÁ"
    // for both. The freight label depends on the layout version: mfContaDestinatario is "DEST/REM"
    // in 3.10 and "DESTINATARIO" in 4.00. These exact texts reach the printout, so spacing and
    // accents matter.
    const struct
    {
        const char* caso;
        // Filled while the table is built. The free description counts for fpOutro when it is not
        // empty; for fpDinheiro it is ignored.
        QString obtido;
        const char* esperado;
    } casos[] = {
        {"vale refeição", FormaPagamentoToDescricao(TnfFormaPagamento::fpValeRefeicao, {}), "Vale Refeição"},
        {"PIX estático", FormaPagamentoToDescricao(TnfFormaPagamento::fpPagamentoInstantaneoEstatico, {}), "PIX - Estático"},
        {"outro sem descrição", FormaPagamentoToDescricao(TnfFormaPagamento::fpOutro, {}), "Outro"},
        {"outro com descrição", FormaPagamentoToDescricao(TnfFormaPagamento::fpOutro, s("Permuta")), "Permuta"},
        {"dinheiro ignora a descrição", FormaPagamentoToDescricao(TnfFormaPagamento::fpDinheiro, s("Permuta")), "Dinheiro"},
        {"pagamento posterior", FormaPagamentoToDescricao(TnfFormaPagamento::fpPagamentoPosterior, {}), "Pagamento Posterior"},
        {"bandeira Diners", BandeiraCartaoToDescStr(TnfBandeiraCartao::bcDinersClub), "Diners Club"},
        {"bandeira outros", BandeiraCartaoToDescStr(TnfBandeiraCartao::bcOutros), "Outros"},
        {"bandeira não informada", BandeiraCartaoToDescStr(bcNaoInformado), ""},
        {"processo da justiça federal", IndProcToDescStr(TnfIndicadorProcesso::ipJusticaFederal), "JUSTIÇA FEDERAL"},
        {"processo outros", IndProcToDescStr(TnfIndicadorProcesso::ipOutros), "OUTROS"},
        {"frete 3.10", ModFreteToDesStr(TnfModalidadeFrete::mfContaDestinatario, TnfVersaoDF::ve310), "1 - DEST/REM"},
        {"frete 4.00", ModFreteToDesStr(TnfModalidadeFrete::mfContaDestinatario, TnfVersaoDF::ve400), "1 - DESTINATARIO"},
        {"frete 2.00 emitente", ModFreteToDesStr(TnfModalidadeFrete::mfContaEmitente, TnfVersaoDF::ve200), "0 - EMITENTE"},
        {"frete 4.00 remetente", ModFreteToDesStr(TnfModalidadeFrete::mfContaEmitente, TnfVersaoDF::ve400), "0 - REMETENTE"},
        {"sem frete", ModFreteToDesStr(TnfModalidadeFrete::mfSemFrete, TnfVersaoDF::ve400), "9 - SEM FRETE"},
        {"restrição 9", TpRestToDescStr(9), "9-OUTRAS"},
        {"restrição 0", TpRestToDescStr(0), "0-NÃO HÁ"},
        {"restrição 5", TpRestToDescStr(5), "5NÃO DEFINIDO"},
        {"cor 07", CorDENATRANToDescStr(s("07")), "07-GRENÁ"},
        {"cor 7", CorDENATRANToDescStr(s("7")), "07-GRENÁ"},
        {"cor AZ", CorDENATRANToDescStr(s("AZ")), "AZNÃO DEFINIDA"},
        {"cor 17", CorDENATRANToDescStr(s("17")), "17NÃO DEFINIDA"},
        {"condição", CondVeiculoToDescStr(TnfCondicaoVeiculo::cvSemiAcabado), "3-SEMI-ACABADO"},
        {"VIN R", VINToDescStr(s("R")), "R-REMARCADO"},
        {"VIN N", VINToDescStr(s("N")), "N-NORMAL"},
        {"VIN r", VINToDescStr(s("r")), "NÃO DEFINIDA"},
        {"espécie 5", EspVeiculoToDescStr(5), "05-TRAÇÃO"},
        {"espécie 8", EspVeiculoToDescStr(8), "8NÃO DEFINIDA"},
        {"tipo 14", TpVeiculoToDescStr(14), "14-CAMINHÃO"},
        {"tipo 27", TpVeiculoToDescStr(27), "27NÃO DEFINIDO"},
        {"combustível 27", TpCombToDescStr(s("27")), "27-ETANOL/ELÉTRICO"},
        {"combustível 02", TpCombToDescStr(s("02")), "02-GASOLINA"},
        {"combustível 99", TpCombToDescStr(s("99")), "99NÃO DEFINIDO"},
        {"combustível X", TpCombToDescStr(s("X")), "XNÃO DEFINIDO"},
        {"operação", TipoOperacaoToDescStr(TnfTipoOperacao::toOutros), "0-OUTROS"},
        {"arma", TipoArmaToDescStr(TnfTipoArma::taUsoRestrito), "1-USO RESTRITO"},
        {"descrição do combustível 03", CombDescricao(s("03")), "03 - DIESEL"},
        {"descrição do combustível 18", CombDescricao(s("18")), "18 - GASOLINA/ELETRICO"},
        {"descrição do combustível 99", CombDescricao(s("99")), "99"},
        {"descrição do combustível X", CombDescricao(s("X")), "X"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.caso;
}
