// The fiscal code tables as data: their sizes, and that every code read back gives its member, in both
// converter families and across the tables that must agree.
#include "fiscal/model/TabelasFiscais.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

using namespace tolv::fiscal;
using namespace tolv::fiscal::tabelas;

namespace {

// Builds the member from a row index. This holds for enums whose ordinals run from 0 without gaps
// and whose table has its rows in that order; a table that repeats a member or holds one outside
// the run must be walked by its rows instead.
template <typename E>
E membro(std::size_t i)
{
    return static_cast<E>(static_cast<int>(i));
}

// StrTo(ToStr(m)) == m for every member 0..n-1 but the listed ones.
template <typename E>
void idaEVolta(const char* nome, std::size_t n, QString (*toStr)(E), E (*strTo)(const QString&),
               const std::set<int>& excecoes = {})
{
    // Many enums go through this one function, so the trace adds the enum name to each failure;
    // the ordinal alone would not tell which table is wrong.
    SCOPED_TRACE(nome);
    for (std::size_t i = 0; i < n; ++i) {
        // Skips members whose written code belongs to another member, for which the round trip
        // cannot hold.
        if (excecoes.count(static_cast<int>(i)))
            continue;
        const E m = membro<E>(i);
        const QString codigo = toStr(m);
        // Value-initialised so that the comparison below has a defined operand even when the
        // converter raises. The raise is recorded by EXPECT_NO_THROW and the loop goes on to the
        // next member.
        E lido{};
        EXPECT_NO_THROW(lido = strTo(codigo)) << "ordinal " << i << " código " << codigo.toStdString();
        EXPECT_EQ(ordinal(lido), static_cast<int>(i)) << "código " << codigo.toStdString();
    }
}

// The same through a pair-list converter: the member comes back with the found flag.
template <typename E>
void idaEVoltaLista(const char* nome, std::span<const E> membros, QString (*toStr)(E), E (*strTo)(bool&, const QString&),
                    const std::set<int>& excecoes = {})
{
    // Here the members come as a list instead of a count, so they need not have consecutive
    // ordinals.
    SCOPED_TRACE(nome);
    for (const E m : membros) {
        if (excecoes.count(ordinal(m)))
            continue;
        const QString codigo = toStr(m);
        // Reset for each member, so a true left by the previous one cannot hide a code that was
        // not found. The flag matters beside the value because an unknown code gives a default
        // member, which would pass the value check when the default happens to be the member under
        // test.
        bool ok = false;
        const E lido = strTo(ok, codigo);
        EXPECT_TRUE(ok) << "ordinal " << ordinal(m) << " código " << codigo.toStdString();
        EXPECT_EQ(ordinal(lido), ordinal(m)) << "código " << codigo.toStdString();
    }
}

// The distinct members of a table, in table order.
template <typename R>
auto membrosDe(std::span<const R> t)
{
    using E = decltype(R::membro);
    // Repeated members are taken once, at their first row. A linear search keeps the table order,
    // which a sorted set would lose, and costs little on tables of a few dozen rows.
    std::vector<E> membros;
    for (const R& linha : t)
        if (std::find(membros.begin(), membros.end(), linha.membro) == membros.end())
            membros.push_back(linha.membro);
    return membros;
}

// Shorter form for enums whose pair list is the table found by their type; it takes the members
// from that table and hands over to the overload above.
template <typename E>
void idaEVoltaLista(const char* nome, QString (*toStr)(E), E (*strTo)(bool&, const QString&),
                    const std::set<int>& excecoes = {})
{
    // The vector needs a name of its own because the span passed below merely points into it and
    // must not outlive it.
    const auto membros = membrosDe(tabela<E>());
    idaEVoltaLista<E>(nome, std::span<const E>(membros), toStr, strTo, excecoes);
}

} // namespace

TEST(CodigosTabelas, TamanhosDasTabelas)
{
    // The sizes are written as plain numbers on purpose: a row lost or added by accident changes
    // no round trip, but it changes a count here. Whoever adds a code has to raise the number as
    // well. The two card brand rows differ by one, 29 against 28, since the marker for a brand not
    // informed has a code row but no printed name.
    const struct
    {
        const char* tabela;
        std::size_t tamanho;
        std::size_t esperado;
    } casos[] = {
        {"tipos de evento", tabelaTipoEvento().size(), 94},
        {"códigos de evento da NF-e", listaEventosNFe().size(), 51},
        {"schemas da NF-e", tabela<TSchemaNFe>().size(), 50},
        {"schemas de evento", listaSchemasEvento().size(), 34},
        {"CST do PIS", tabela<TCSTPis>().size(), 33},
        {"CST da COFINS", tabela<TCSTCofins>().size(), 33},
        {"CST do ICMS", tabelaCSTIcms().size(), 33},
        {"CST do IBS/CBS", tabela<TCSTIBSCBS>().size(), 19},
        {"crédito presumido", tabela<TcCredPres>().size(), 14},
        {"descrições de combustível do item", descricoesComb().size(), 18},
        {"textos de combustível do DANFE", descricoesTpComb().size(), 27},
        {"estados", tabelaUF().size(), 27},
        {"serviços", tabelaLayOut().size(), 20},
        {"schemas da distribuição", tabela<TSchemaDFe>().size(), 16},
        {"formas de pagamento", tabela<TnfFormaPagamento>().size(), 22},
        {"bandeiras (com o marcador)", tabela<TnfBandeiraCartao>().size(), 29},
        {"nomes de bandeira", descricoes<TnfBandeiraCartao>().size(), 28},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.tamanho, c.esperado) << c.tabela;

    int semNome = 0;
    // fromLatin1 turns a null pointer into an empty string, so a row with no name counts here
    // whether the field is null or "".
    for (const LinhaEvento& linha : tabelaTipoEvento())
        semNome += QString::fromLatin1(linha.nome).isEmpty() ? 1 : 0;
    EXPECT_EQ(semNome, 11);

    int servicos = 0;
    // This count looks at the pointer, not at the text: a row without a service must hold null,
    // and an empty literal would be counted as a service. Of the 20 rows, 17 have one.
    for (const LinhaLayOut& linha : tabelaLayOut())
        servicos += linha.texto ? 1 : 0;
    EXPECT_EQ(servicos, 17);
}

// The row count of each table serves as the number of members, which works because these tables
// have one row per member in ordinal order. A row in the wrong place makes the writer give the
// code of another member, or the reader return another ordinal.
TEST(CodigosTabelas, TabelasIndexadasVoltamAoMembro)
{
    using enum TCSTIcms;
    // The group members write the plain CST, which reads back as the ordinary member.
    const std::set<int> cstCompartilhados = {ordinal(cstICMSOutraUF), ordinal(cstPart10), ordinal(cstPart90),
                                             ordinal(cstRep41), ordinal(cstRep60)};
    idaEVolta<TFiscalTipoAmbiente>("TFiscalTipoAmbiente", tabela<TFiscalTipoAmbiente>().size(), TipoAmbienteToStr,
                                   StrToTipoAmbiente);
    idaEVolta<TOrigemMercadoria>("TOrigemMercadoria", tabela<TOrigemMercadoria>().size(), OrigemMercadoriaToStr,
                                 StrToOrigemMercadoria);
    idaEVolta<TCSTIcms>("TCSTIcms", tabelaCSTIcms().size(), CSTIcmsToStr, StrToCSTIcms, cstCompartilhados);
    idaEVolta<TCSOSNIcms>("TCSOSNIcms", tabela<TCSOSNIcms>().size(), CSOSNIcmsToStr, StrToCSOSNIcms);
    idaEVolta<TCSTPis>("TCSTPis", tabela<TCSTPis>().size(), CSTPisToStr, StrToCSTPis);
    idaEVolta<TCSTCofins>("TCSTCofins", tabela<TCSTCofins>().size(), CSTCofinsToStr, StrToCSTCofins);
    idaEVolta<TtpEnteGov>("TtpEnteGov", tabela<TtpEnteGov>().size(), tpEnteGovToStr, StrTotpEnteGov);
    idaEVolta<TtpOperGov>("TtpOperGov", tabela<TtpOperGov>().size(), tpOperGovToStr, StrTotpOperGov);
    idaEVolta<TCSTIBSCBS>("TCSTIBSCBS", tabela<TCSTIBSCBS>().size(), CSTIBSCBSToStr, StrToCSTIBSCBS);
    idaEVolta<TcCredPres>("TcCredPres", tabela<TcCredPres>().size(), cCredPresToStr, StrTocCredPres);
    idaEVolta<TIndAceitacao>("TIndAceitacao", tabela<TIndAceitacao>().size(), IndAceitacaoToStr, StrToIndAceitacao);
    idaEVolta<TnfIndicadorPagamento>("TnfIndicadorPagamento", tabela<TnfIndicadorPagamento>().size(),
                                     IndicadorPagamentoToStr, StrToIndicadorPagamento);
    idaEVolta<TtpGuia>("TtpGuia", tabela<TtpGuia>().size(), tpGuiaToStr, StrTotpGuia);
    idaEVolta<TtpNFDebito>("TtpNFDebito", tabela<TtpNFDebito>().size(), tpNFDebitoToStr, StrTotpNFDebito);
    idaEVolta<TtpNFCredito>("TtpNFCredito", tabela<TtpNFCredito>().size(), tpNFCreditoToStr, StrTotpNFCredito);
    idaEVolta<TTpCredPresIBSZFM>("TTpCredPresIBSZFM", tabela<TTpCredPresIBSZFM>().size(), TpCredPresIBSZFMToStr,
                                 StrToTpCredPresIBSZFM);
    // Walks the rows and reads their codes directly, so this checks the reader alone and no writer
    // takes part.
    for (const auto& linha : tabela<TCSTIS>())
        EXPECT_EQ(StrToCSTIS(QString::fromLatin1(linha.texto)), linha.membro);

    // The silent form agrees with the raising one, on codes and on a text that is none.
    for (std::size_t i = 0; i < tabelaCSTIcms().size(); ++i) {
        TCSTIcms lido{};
        // Reads the key, not the written code. Keys are distinct even for the group members,
        // "10part" against "10", so this loop needs none of the exclusions used above. ASSERT
        // stops at a failed read, as lido would then have no meaning.
        ASSERT_TRUE(TryStrToCSTIcms(QString::fromLatin1(tabelaCSTIcms()[i].chave), lido));
        EXPECT_EQ(lido, membro<TCSTIcms>(i));
    }
    TCSTPis pis{};
    // "1" lacks the leading zero and is no PIS code. StrToCSTPis raises on it, whereas this form
    // answers false and lets nothing escape.
    EXPECT_FALSE(TryStrToCSTPis(QStringLiteral("1"), pis));
}

// Taking the members from the table rows, not from a count, brings in the markers for values not
// informed. For the card brand the marker is written as an empty text, and the empty text must
// read back as that marker with the flag true.
TEST(CodigosTabelas, ListasDePares)
{
    // Members with a code of their own in the pair list come back from it, found.
    idaEVoltaLista<TFiscalTipoEmissao>("TFiscalTipoEmissao", TpEmisToStr, StrToTpEmis);
    idaEVoltaLista<TFiscalTipoAmbiente>("TFiscalTipoAmbiente", TpAmbToStr, StrToTpAmb);
    idaEVoltaLista<TOrigemMercadoria>("TOrigemMercadoria", OrigToStr, StrToOrig);
    idaEVoltaLista<TCSOSNIcms>("TCSOSNIcms", CSOSNToStr, StrToCSOSN);
    idaEVoltaLista<TTipoNFe>("TTipoNFe", TpNFToStr, StrToTpNF);
    idaEVoltaLista<TnfIndicadorPagamento>("TnfIndicadorPagamento", IndpagToStr, StrToIndpag);
    idaEVoltaLista<TnfDeterminacaoBaseIcms>("TnfDeterminacaoBaseIcms", modBCToStr, StrTomodBC);
    idaEVoltaLista<TnfDeterminacaoBaseIcmsST>("TnfDeterminacaoBaseIcmsST", modBCSTToStr, StrTomodBCST);
    idaEVoltaLista<TnfMotivoDesoneracaoICMS>("TnfMotivoDesoneracaoICMS", motDesICMSToStr, StrTomotDesICMS);
    idaEVoltaLista<TnfCstIpi>("TnfCstIpi", CstIpiToStr, StrToCstIpi);
    idaEVoltaLista<TnfIndicadorProcesso>("TnfIndicadorProcesso", indProcToStr, StrToindProc);
    idaEVoltaLista<TnfCRT>("TnfCRT", CRTToStr, StrToCRT);
    idaEVoltaLista<TnfIndicadorTotal>("TnfIndicadorTotal", indTotToStr, StrToindTot);
    idaEVoltaLista<TnfECFModRef>("TnfECFModRef", ECFModRefToStr, StrToECFModRef);
    idaEVoltaLista<TnfISSQNcSitTrib>("TnfISSQNcSitTrib", ISSQNcSitTribToStr, StrToISSQNcSitTrib);
    idaEVoltaLista<TnfDestinoOperacao>("TnfDestinoOperacao", DestinoOperacaoToStr, StrToDestinoOperacao);
    idaEVoltaLista<TnfConsumidorFinal>("TnfConsumidorFinal", ConsumidorFinalToStr, StrToConsumidorFinal);
    idaEVoltaLista<TnfPresencaComprador>("TnfPresencaComprador", PresencaCompradorToStr, StrToPresencaComprador);
    idaEVoltaLista<TnfFormaPagamento>("TnfFormaPagamento", FormaPagamentoToStr, StrToFormaPagamento);
    idaEVoltaLista<TnfBandeiraCartao>("TnfBandeiraCartao", BandeiraCartaoToStr, StrToBandeiraCartao);
    idaEVoltaLista<TnfTipoViaTransp>("TnfTipoViaTransp", TipoViaTranspToStr, StrToTipoViaTransp);
    idaEVoltaLista<TnfTipoIntermedio>("TnfTipoIntermedio", TipoIntermedioToStr, StrToTipoIntermedio);
    idaEVoltaLista<TnfindISS>("TnfindISS", indISSToStr, StrToindISS);
    idaEVoltaLista<TnfTipoAutor>("TnfTipoAutor", TipoAutorToStr, StrToTipoAutor);
    idaEVoltaLista<TnfIndOperacao>("TnfIndOperacao", IndOperacaoToStr, StrToIndOperacao);
    idaEVoltaLista<TIndSomaPISST>("TIndSomaPISST", indSomaPISSTToStr, StrToindSomaPISST);
    idaEVoltaLista<TIndSomaCOFINSST>("TIndSomaCOFINSST", indSomaCOFINSSTToStr, StrToindSomaCOFINSST);
    idaEVoltaLista<TnfFinalidadeNFe>("TnfFinalidadeNFe", FinNFeToStr, StrToFinNFe);
    idaEVoltaLista<TnfTipoOperacao>("TnfTipoOperacao", tpOPToStr, StrTotpOP);
    idaEVoltaLista<TnfCondicaoVeiculo>("TnfCondicaoVeiculo", condVeicToStr, StrTocondVeic);
    idaEVoltaLista<TnfTipoArma>("TnfTipoArma", tpArmaToStr, StrTotpArma);
    idaEVoltaLista<TnfIndEscala>("TnfIndEscala", IndEscalaToStr, StrToIndEscala);
    idaEVoltaLista<TnfModalidadeFrete>("TnfModalidadeFrete", modFreteToStr, StrTomodFrete);
    idaEVoltaLista<TAutorizacao>("TAutorizacao", AutorizacaoToStr, StrToAutorizacao);
    idaEVoltaLista<TindIntermed>("TindIntermed", indIntermedToStr, StrToindIntermed);
    idaEVoltaLista<TtpAto>("TtpAto", tpAtoToStr, StrTotpAto);
    idaEVoltaLista<TindImport>("TindImport", indImportToStr, StrToindImport);
    idaEVoltaLista<TmotRedAdRem>("TmotRedAdRem", motRedAdRemToStr, StrTomotRedAdRem);
    idaEVoltaLista<TtpMotivo>("TtpMotivo", tpMotivoToStr, StrToTpMotivo);
    idaEVoltaLista<TnfModeloDF>("TnfModeloDF", ModeloDFToStr, StrToModeloDF);

    // The ICMS pair list reads the keys; the group members write the plain CST.
    using enum TCSTIcms;
    // The ICMS table has a row type and accessor of its own, so its members are collected here and
    // passed to the overload that takes a span. The five exclusions are the same as in the
    // table-indexed test: cstPart10, for instance, is written "10", which does not lead back to
    // it.
    const auto cst = membrosDe(tabelaCSTIcms());
    idaEVoltaLista<TCSTIcms>("TCSTIcms", std::span<const TCSTIcms>(cst), CSTToStr, StrToCST,
                             {ordinal(cstICMSOutraUF), ordinal(cstPart10), ordinal(cstPart90), ordinal(cstRep41),
                              ordinal(cstRep60)});
}

TEST(CodigosTabelas, AsDuasFamiliasConcordam)
{
    // Every code written by a table-indexed converter reads back, found, through the pair list, and the
    // two converters to text give the same code.
    const auto confere = [](const char* nome, std::size_t n, auto toStrTabela, auto strToLista, auto toStrLista) {
        SCOPED_TRACE(nome);
        for (std::size_t i = 0; i < n; ++i) {
            using E = std::decay_t<decltype(strToLista(std::declval<bool&>(), QString()))>;
            const E m = membro<E>(i);
            // Starts false for each member, so the flag check below depends on this call alone.
            bool ok = false;
            EXPECT_EQ(strToLista(ok, toStrTabela(m)), m) << "ordinal " << i;
            EXPECT_TRUE(ok) << "ordinal " << i;
            // A null second writer means there is nothing to compare for that enum; the reading
            // above is still checked.
            if (toStrLista) {
                EXPECT_EQ(toStrLista(m), toStrTabela(m)) << "ordinal " << i;
            }
        }
    };
    // The cast gives the null a function pointer type. A bare nullptr would be deduced as
    // std::nullptr_t, and the call toStrLista(m) would not compile, even though the branch is not
    // entered at run time.
    confere("TFiscalTipoImpressao", tabela<TFiscalTipoImpressao>().size(), TipoImpressaoToStr, StrToTpImp,
            static_cast<QString (*)(TFiscalTipoImpressao)>(nullptr));
    confere("TFiscalTipoAmbiente", tabela<TFiscalTipoAmbiente>().size(), TipoAmbienteToStr, StrToTpAmb, TpAmbToStr);
    confere("TFiscalProcessoEmissao", tabela<TFiscalProcessoEmissao>().size(), ProcessoEmissaoToStr, StrToProcEmi,
            static_cast<QString (*)(TFiscalProcessoEmissao)>(nullptr));
    confere("TIndicadorEx", tabela<TIndicadorEx>().size(), IndicadorExToStr, StrToIndicadorEx,
            static_cast<QString (*)(TIndicadorEx)>(nullptr));
    confere("TTipoNFe", tabela<TTipoNFe>().size(), TipoNFeToStr, StrToTpNF, TpNFToStr);
    confere("TOrigemMercadoria", tabela<TOrigemMercadoria>().size(), OrigemMercadoriaToStr, StrToOrig, OrigToStr);
    confere("TCSOSNIcms", tabela<TCSOSNIcms>().size(), CSOSNIcmsToStr, StrToCSOSN, CSOSNToStr);
    confere("TCSTPis", tabela<TCSTPis>().size(), CSTPisToStr, StrToCSTPIS, static_cast<QString (*)(TCSTPis)>(nullptr));
    confere("TCSTCofins", tabela<TCSTCofins>().size(), CSTCofinsToStr, StrToCSTCOFINS,
            static_cast<QString (*)(TCSTCofins)>(nullptr));
    confere("TtpIntegra", tabela<TtpIntegra>().size(), tpIntegraToStr, StrTotpIntegra,
            static_cast<QString (*)(TtpIntegra)>(nullptr));
    confere("TindIEDest", tabela<TindIEDest>().size(), indIEDestToStr, StrToindIEDest,
            static_cast<QString (*)(TindIEDest)>(nullptr));
    confere("TRegTribISSQN", tabela<TRegTribISSQN>().size(), RegTribISSQNToStr, StrToRegTribISSQN,
            static_cast<QString (*)(TRegTribISSQN)>(nullptr));
    confere("TindIncentivo", tabela<TindIncentivo>().size(), indIncentivoToStr, StrToindIncentivo,
            static_cast<QString (*)(TindIncentivo)>(nullptr));
    confere("TnfIndicadorPagamento", tabela<TnfIndicadorPagamento>().size(), IndicadorPagamentoToStr, StrToIndpag,
            IndpagToStr);

    // Compares the two ICMS writers over the full table, including the five group members that the
    // round trips leave out, which both must write in the plain form.
    for (std::size_t i = 0; i < tabelaCSTIcms().size(); ++i)
        EXPECT_EQ(CSTToStr(membro<TCSTIcms>(i)), CSTIcmsToStr(membro<TCSTIcms>(i))) << "ordinal " << i;
}

// The NF-e list and the general event table hold the same codes separately, so a code changed in
// one of them must be changed in the other. Writing uses the general table and reading uses the
// NF-e converter, which ties the two together for each listed event.
TEST(CodigosTabelas, EventosDaNFeConcordamComATabelaGeral)
{
    // Each NF-e event code is the general code of its member, and reads back as that member.
    for (const auto& linha : listaEventosNFe()) {
        const QString codigo = QString::fromLatin1(linha.texto);
        EXPECT_EQ(TpEventoToStr(linha.membro), codigo);
        bool ok = false;
        EXPECT_EQ(StrToTpEventoNFe(ok, codigo), linha.membro) << codigo.toStdString();
        EXPECT_TRUE(ok);
    }
    // Short names: the member name without "te", but for the three renamed and the eleven without one.
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teCCe), QStringLiteral("CCe"));
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teManifDestConfirmacao), QStringLiteral("ManifDestConfirmacao"));
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teEPECNFe), QStringLiteral("EPECNFe"));
    // The member begins with a small letter after "te", but the short name begins with a capital,
    // so the name cannot be derived by cutting the prefix alone. The next line is the same case,
    // and teCancSubst has a longer name altogether.
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teautorizadoRedespIntermed), QStringLiteral("AutorizadoRedespIntermed"));
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teautorizadoServMultimodal), QStringLiteral("AutorizadoServMultimodal"));
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teCancSubst), QStringLiteral("CancelamentoPorSubstituicao"));
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teAtualizacaoDataPrevisaoEntrega),
              QStringLiteral("AtualizacaoDataPrevisaoEntrega"));
    // A member without a short name gives an empty text, not an error.
    EXPECT_EQ(TpEventoToNome(TFiscalTipoEvento::teConfirmaServMDFe), QString());
}

TEST(CodigosTabelas, ServicosEsquemas)
{
    using enum TLayOut;
    // A service name can return just one member, and "RecepcaoEvento" returns LayNFeEventoAN, so
    // the other two event layouts are left out. The three URL entries are left out as well;
    // LayNFeURLQRCode, for one, is written as an empty text, which reads back as not found.
    const std::set<int> semVolta = {ordinal(LayNFeCCe), ordinal(LayNFeEvento), ordinal(LayNFeURLQRCode),
                                    ordinal(LayURLConsultaNFe), ordinal(LayURLConsultaNFCe)};
    for (const LinhaLayOut& linha : tabelaLayOut()) {
        if (semVolta.count(ordinal(linha.membro)))
            continue;
        bool ok = false;
        EXPECT_EQ(ServicoToLayOut(ok, LayOutToServico(linha.membro)), linha.membro);
        EXPECT_TRUE(ok);
    }
    // Every schema name is its member name without "sch"; the event schemas are "e" + a known event code.
    for (const auto& linha : tabela<TSchemaNFe>())
        EXPECT_EQ(QStringLiteral("sch") + SchemaNFeToStr(linha.membro), QString::fromLatin1(linha.texto));
    // Collected once as a set, so each event schema below needs a single lookup instead of a walk
    // through the list.
    std::set<QString> codigosNFe;
    for (const auto& linha : listaEventosNFe())
        codigosNFe.insert(QString::fromLatin1(linha.texto));
    for (const auto& linha : listaSchemasEvento()) {
        const QString nome = SchemaEventoToStr(linha.membro);
        // ASSERT guards the next step, which cuts off the first character: "e110110" becomes
        // "110110". If the name did not start with "e", the lookup would search for a mutilated
        // code and give a misleading failure.
        ASSERT_TRUE(nome.startsWith(QLatin1Char('e')));
        EXPECT_TRUE(codigosNFe.count(nome.mid(1))) << nome.toStdString();
    }
}
