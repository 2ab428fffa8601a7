/*
 * Converts the NF-e enumerations to and from their text codes, driven by one constant table per
 * enumeration. Each tabela<> specialisation returns a span over rows of member and code, and
 * static_asserts tie the rows to the enumeration at compile time. The converters further down hold
 * no logic of their own; they pass a table to one of four helpers. codigoDoUltimo and ultimoIgual
 * treat the rows as a pair list and report an unknown text through ok, while porOrdinal looks a
 * row up by its position and primeiroIgualOuErro has no ok flag and fails with an error instead.
 * Row order is therefore behaviour: the first row is the fallback of the list readers, and the
 * position of a row is what porOrdinal relies on.
 */
#include "fiscal/model/CodigosNFe.h"

#include "fiscal/model/TabelaCodigos.h"
#include "fiscal/model/TabelasFiscais.h"

namespace tolv::fiscal {
namespace tabelas {

// Declaration order; serves both the pair list and the table-indexed converters.
template <>
std::span<const Linha<TnfIndicadorPagamento>> tabela<TnfIndicadorPagamento>()
{
    using enum TnfIndicadorPagamento;
    // Static storage is what lets the function return a span: the rows outlive the call, so
    // callers may keep the view without copying it. The using enum above is local to this
    // function, which keeps the unprefixed member names of one enumeration from meeting those of
    // another that shares the same short prefix.
    static constexpr Linha<TnfIndicadorPagamento> t[] = {
        {ipVista, "0"}, {ipPrazo, "1"}, {ipOutras, "2"}, {ipNenhum, ""},
    };
    // Two conditions together: rows stand in ordinal order, and the final row is the member named
    // here. With ipNenhum as fourth row, its ordinal must be 3. The name is written out by hand,
    // so a member appended to the enumeration needs both a new row and its name in this assertion.
    // The same pattern recurs in most tables below.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ipNenhum));
    return t;
}

template <>
std::span<const Linha<TnfDeterminacaoBaseIcms>> tabela<TnfDeterminacaoBaseIcms>()
{
    using enum TnfDeterminacaoBaseIcms;
    // The empty code has its own row, so an empty text is a match: it gives dbiNenhum with ok
    // true. A text without a row, such as "7", falls back to the first row and gives
    // dbiMargemValorAgregado with ok false.
    static constexpr Linha<TnfDeterminacaoBaseIcms> t[] = {
        {dbiMargemValorAgregado, "0"}, {dbiPauta, "1"}, {dbiPrecoTabelado, "2"}, {dbiValorOperacao, "3"},
        {dbiNenhum, ""},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(dbiNenhum));
    return t;
}

// The last pair joins the empty code to the not-informed marker.
template <>
std::span<const Linha<TnfDeterminacaoBaseIcmsST>> tabela<TnfDeterminacaoBaseIcmsST>()
{
    using enum TnfDeterminacaoBaseIcmsST;
    static constexpr Linha<TnfDeterminacaoBaseIcmsST> t[] = {
        {dbisPrecoTabelado, "0"}, {dbisListaNegativa, "1"}, {dbisListaPositiva, "2"}, {dbisListaNeutra, "3"},
        {dbisMargemValorAgregado, "4"}, {dbisPauta, "5"}, {dbisValordaOperacao, "6"},
        {dbisNaoInformado, ""},
    };
    // Coverage is checked only for the members that have a code, up to dbisValordaOperacao; the
    // marker row lies outside that range, which is why the ordinal order check of the other tables
    // is not used here.
    static_assert(cobreMembros(t, ordinal(dbisValordaOperacao) + 1));
    // Pins the row count: the last coded ordinal is 6, so 6 + 2 = 8 rows, seven coded members and
    // the marker. Combined with the coverage check above, this leaves no room for a second row of
    // the same member.
    static_assert(std::size(t) == std::size_t(ordinal(dbisValordaOperacao) + 2));
    return t;
}

// The last pair joins the empty code to the not-informed marker.
template <>
std::span<const Linha<TnfMotivoDesoneracaoICMS>> tabela<TnfMotivoDesoneracaoICMS>()
{
    using enum TnfMotivoDesoneracaoICMS;
    // The codes are not contiguous: "12" is followed by "16", and then "90". A text in a gap, such
    // as "13", matches nothing and reads as mdiTaxi with ok false, whereas the empty text matches
    // the marker row and leaves ok true.
    static constexpr Linha<TnfMotivoDesoneracaoICMS> t[] = {
        {mdiTaxi, "1"}, {mdiDeficienteFisico, "2"}, {mdiProdutorAgropecuario, "3"}, {mdiFrotistaLocadora, "4"},
        {mdiDiplomaticoConsular, "5"}, {mdiAmazoniaLivreComercio, "6"}, {mdiSuframa, "7"},
        {mdiVendaOrgaosPublicos, "8"}, {mdiOutros, "9"}, {mdiDeficienteCondutor, "10"},
        {mdiDeficienteNaoCondutor, "11"}, {mdiOrgaoFomento, "12"}, {mdiOlimpiadaRio2016, "16"},
        {mdiSolicitadoFisco, "90"},
        {mdiNaoInformado, ""},
    };
    static_assert(cobreMembros(t, ordinal(mdiSolicitadoFisco) + 1));
    // Fifteen rows: mdiSolicitadoFisco has ordinal 13, and 13 + 2 counts the fourteen coded
    // members plus the marker. A new reason code must go in as a member and a row together, or the
    // build stops here.
    static_assert(std::size(t) == std::size_t(ordinal(mdiSolicitadoFisco) + 2));
    return t;
}

template <>
std::span<const Linha<TnfCstIpi>> tabela<TnfCstIpi>()
{
    using enum TnfCstIpi;
    // Rows follow the ordinals and not the codes: "49" is at position 1, "99" at 3 and "01" at 4.
    // Sorting them by code would break the order assertion below. An ordinal can't be taken for
    // the CST number either.
    static constexpr Linha<TnfCstIpi> t[] = {
        {ipi00, "00"}, {ipi49, "49"}, {ipi50, "50"}, {ipi99, "99"}, {ipi01, "01"}, {ipi02, "02"}, {ipi03, "03"},
        {ipi04, "04"}, {ipi05, "05"}, {ipi51, "51"}, {ipi52, "52"}, {ipi53, "53"}, {ipi54, "54"}, {ipi55, "55"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ipi55));
    return t;
}

template <>
std::span<const Linha<TnfIndicadorProcesso>> tabela<TnfIndicadorProcesso>()
{
    using enum TnfIndicadorProcesso;
    // The code equals the ordinal up to ipCONFAZ, but ipOutros has ordinal 5 and code "9". The
    // text "5" therefore has no row and reads as ipSEFAZ with ok false.
    static constexpr Linha<TnfIndicadorProcesso> t[] = {
        {ipSEFAZ, "0"}, {ipJusticaFederal, "1"}, {ipJusticaEstadual, "2"}, {ipSecexRFB, "3"}, {ipCONFAZ, "4"},
        {ipOutros, "9"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ipOutros));
    return t;
}

// List order: the empty code for crtRegimeNormal first (the default), then "1" to "4".
template <>
std::span<const Linha<TnfCRT>> tabela<TnfCRT>()
{
    using enum TnfCRT;
    // crtRegimeNormal appears twice on purpose of the two directions. Reading accepts both "" and
    // "3" for it, with ok true. Writing takes the last row of the member, so it gives "3" and not
    // the empty code. Moving the empty row below the "3" row would make the writer return an empty
    // text, and would also change the fallback for unknown codes.
    static constexpr Linha<TnfCRT> t[] = {
        {crtRegimeNormal, ""}, {crtSimplesNacional, "1"}, {crtSimplesExcessoReceita, "2"}, {crtRegimeNormal, "3"},
        {crtMEI, "4"},
    };
    // Only coverage can be asserted: with a member listed twice, row positions no longer equal
    // ordinals. For the same reason this table must not be handed to porOrdinal.
    static_assert(cobreMembros(t, ordinal(crtMEI) + 1));
    return t;
}

// List order: "0" first (the default).
template <>
std::span<const Linha<TnfIndicadorTotal>> tabela<TnfIndicadorTotal>()
{
    using enum TnfIndicadorTotal;
    // An unknown or empty text reads as itNaoSomaTotalNFe with ok false. The assertion below
    // checks coverage and not row order, so swapping the two rows would still compile while
    // turning the fallback into itSomaTotalNFe.
    static constexpr Linha<TnfIndicadorTotal> t[] = {
        {itNaoSomaTotalNFe, "0"}, {itSomaTotalNFe, "1"},
    };
    static_assert(cobreMembros(t, ordinal(itSomaTotalNFe) + 1));
    return t;
}

template <>
std::span<const Linha<TnfECFModRef>> tabela<TnfECFModRef>()
{
    using enum TnfECFModRef;
    // With the empty code first, an empty text and an unknown one both give ECFModRefVazio. Only
    // ok tells them apart: true for the empty text, false for something like "2A".
    static constexpr Linha<TnfECFModRef> t[] = {
        {ECFModRefVazio, ""}, {ECFModRef2B, "2B"}, {ECFModRef2C, "2C"}, {ECFModRef2D, "2D"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ECFModRef2D));
    return t;
}

template <>
std::span<const Linha<TnfISSQNcSitTrib>> tabela<TnfISSQNcSitTrib>()
{
    using enum TnfISSQNcSitTrib;
    // The empty row comes first here too, so an unrecognised letter never turns into a real tax
    // situation; it gives ISSQNcSitTribVazio with ok false.
    static constexpr Linha<TnfISSQNcSitTrib> t[] = {
        {ISSQNcSitTribVazio, ""}, {ISSQNcSitTribNORMAL, "N"}, {ISSQNcSitTribRETIDA, "R"},
        {ISSQNcSitTribSUBSTITUTA, "S"}, {ISSQNcSitTribISENTA, "I"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ISSQNcSitTribISENTA));
    return t;
}

template <>
std::span<const Linha<TnfDestinoOperacao>> tabela<TnfDestinoOperacao>()
{
    using enum TnfDestinoOperacao;
    // There is no row for the empty code. A missing value therefore reads as doInterna with ok
    // false, which looks like a valid destination to a caller that ignores ok.
    static constexpr Linha<TnfDestinoOperacao> t[] = {
        {doInterna, "1"}, {doInterestadual, "2"}, {doExterior, "3"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(doExterior));
    return t;
}

template <>
std::span<const Linha<TnfConsumidorFinal>> tabela<TnfConsumidorFinal>()
{
    using enum TnfConsumidorFinal;
    static constexpr Linha<TnfConsumidorFinal> t[] = {
        {cfNao, "0"}, {cfConsumidorFinal, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cfConsumidorFinal));
    return t;
}

template <>
std::span<const Linha<TnfPresencaComprador>> tabela<TnfPresencaComprador>()
{
    using enum TnfPresencaComprador;
    // Codes run from "0" to "5" and then jump to "9", so pcOutros has ordinal 6. The texts "6",
    // "7" and "8" have no row and read as pcNao with ok false.
    static constexpr Linha<TnfPresencaComprador> t[] = {
        {pcNao, "0"}, {pcPresencial, "1"}, {pcInternet, "2"}, {pcTeleatendimento, "3"},
        {pcEntregaDomicilio, "4"}, {pcPresencialForaEstabelecimento, "5"}, {pcOutros, "9"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(pcOutros));
    return t;
}

template <>
std::span<const Linha<TnfFormaPagamento>> tabela<TnfFormaPagamento>()
{
    using enum TnfFormaPagamento;
    // The later rows leave the numeric order: fpOutro, code "99", is at position 17, and "20",
    // "21", "22" and "91" follow at positions 18 to 21. New methods go at the end in the same way,
    // in step with the enumeration, because inserting a row by code would shift every ordinal
    // after it.
    static constexpr Linha<TnfFormaPagamento> t[] = {
        {fpDinheiro, "01"}, {fpCheque, "02"}, {fpCartaoCredito, "03"}, {fpCartaoDebito, "04"},
        {fpCreditoLoja, "05"}, {fpValeAlimentacao, "10"}, {fpValeRefeicao, "11"}, {fpValePresente, "12"},
        {fpValeCombustivel, "13"}, {fpDuplicataMercantil, "14"}, {fpBoletoBancario, "15"},
        {fpDepositoBancario, "16"}, {fpPagamentoInstantaneo, "17"}, {fpTransfBancario, "18"},
        {fpProgramaFidelidade, "19"}, {fpSemPagamento, "90"}, {fpRegimeEspecial, "98"}, {fpOutro, "99"},
        {fpPagamentoInstantaneoEstatico, "20"}, {fpCreditoEmLojaPorDevolucao, "21"}, {fpFalhaHardware, "22"},
        {fpPagamentoPosterior, "91"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(fpPagamentoPosterior));
    return t;
}

// The last pair joins the empty code to the not-informed marker.
template <>
std::span<const Linha<TnfBandeiraCartao>> tabela<TnfBandeiraCartao>()
{
    using enum TnfBandeiraCartao;
    // The first row is a real brand, so an unknown code such as "28" gives bcVisa with ok false.
    // An absent code is a different case: the empty text matches the last row and gives
    // bcNaoInformado with ok true.
    static constexpr Linha<TnfBandeiraCartao> t[] = {
        {bcVisa, "01"}, {bcMasterCard, "02"}, {bcAmericanExpress, "03"}, {bcSorocred, "04"},
        {bcDinersClub, "05"}, {bcElo, "06"}, {bcHipercard, "07"}, {bcAura, "08"}, {bcCabal, "09"},
        {bcAlelo, "10"}, {bcBanesCard, "11"}, {bcCalCard, "12"}, {bcCredz, "13"}, {bcDiscover, "14"},
        {bcGoodCard, "15"}, {bcGreenCard, "16"}, {bcHiper, "17"}, {bcJcB, "18"}, {bcMais, "19"},
        {bcMaxVan, "20"}, {bcPolicard, "21"}, {bcRedeCompras, "22"}, {bcSodexo, "23"}, {bcValeCard, "24"},
        {bcVerocheque, "25"}, {bcVR, "26"}, {bcTicket, "27"}, {bcOutros, "99"},
        {bcNaoInformado, ""},
    };
    static_assert(cobreMembros(t, ordinal(bcOutros) + 1));
    // bcOutros has ordinal 27, so the count must be 27 + 2 = 29: twenty-eight brands and the
    // marker row.
    static_assert(std::size(t) == std::size_t(ordinal(bcOutros) + 2));
    return t;
}

template <>
std::span<const Linha<TnfTipoViaTransp>> tabela<TnfTipoViaTransp>()
{
    using enum TnfTipoViaTransp;
    // These codes have no leading zero, unlike those of the payment methods and card brands. The
    // text "1" gives tvMaritima with ok true; "01" equals no row and gives the same member, but
    // with ok false.
    static constexpr Linha<TnfTipoViaTransp> t[] = {
        {tvMaritima, "1"}, {tvFluvial, "2"}, {tvLacustre, "3"}, {tvAerea, "4"}, {tvPostal, "5"},
        {tvFerroviaria, "6"}, {tvRodoviaria, "7"}, {tvConduto, "8"}, {tvMeiosProprios, "9"},
        {tvEntradaSaidaFicta, "10"}, {tvCourier, "11"}, {tvEmMaos, "12"}, {tvPorReboque, "13"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tvPorReboque));
    return t;
}

template <>
std::span<const Linha<TnfTipoIntermedio>> tabela<TnfTipoIntermedio>()
{
    using enum TnfTipoIntermedio;
    static constexpr Linha<TnfTipoIntermedio> t[] = {
        {tiContaPropria, "1"}, {tiContaOrdem, "2"}, {tiEncomenda, "3"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tiEncomenda));
    return t;
}

template <>
std::span<const Linha<TnfindISS>> tabela<TnfindISS>()
{
    using enum TnfindISS;
    // Each code is the ordinal plus one, from "1" at position 0 to "7" at position 6, so a member
    // cast to a number is not its code.
    static constexpr Linha<TnfindISS> t[] = {
        {iiExigivel, "1"}, {iiNaoIncidencia, "2"}, {iiIsencao, "3"}, {iiExportacao, "4"}, {iiImunidade, "5"},
        {iiExigSuspDecisaoJudicial, "6"}, {iiExigSuspProcessoAdm, "7"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(iiExigSuspProcessoAdm));
    return t;
}

template <>
std::span<const Linha<TnfTipoAutor>> tabela<TnfTipoAutor>()
{
    using enum TnfTipoAutor;
    // "8" stands after "9" because taEmpresaSucessora is the last member, with ordinal 6. Codes
    // "4" and "7" have no row; they read as taEmpresaEmitente with ok false.
    static constexpr Linha<TnfTipoAutor> t[] = {
        {taEmpresaEmitente, "1"}, {taEmpresaDestinataria, "2"}, {taEmpresa, "3"}, {taFisco, "5"}, {taRFB, "6"},
        {taOutros, "9"}, {taEmpresaSucessora, "8"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(taEmpresaSucessora));
    return t;
}

template <>
std::span<const Linha<TnfIndOperacao>> tabela<TnfIndOperacao>()
{
    using enum TnfIndOperacao;
    static constexpr Linha<TnfIndOperacao> t[] = {
        {ioConsultaCSC, "1"}, {ioNovoCSC, "2"}, {ioRevogaCSC, "3"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ioRevogaCSC));
    return t;
}

template <>
std::span<const Linha<TIndSomaPISST>> tabela<TIndSomaPISST>()
{
    using enum TIndSomaPISST;
    // The empty member takes ordinal 0 and pushes the codes one place down: ispPISSTNaoCompoe has
    // ordinal 1 but code "0", and ispPISSTCompoe has ordinal 2 but code "1". Go through the table
    // and not through a cast.
    static constexpr Linha<TIndSomaPISST> t[] = {
        {ispNenhum, ""}, {ispPISSTNaoCompoe, "0"}, {ispPISSTCompoe, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ispPISSTCompoe));
    return t;
}

template <>
std::span<const Linha<TIndSomaCOFINSST>> tabela<TIndSomaCOFINSST>()
{
    using enum TIndSomaCOFINSST;
    // Same layout as the PIS table above: the empty code is the fallback, so an unknown text never
    // claims that the value does or does not enter the total.
    static constexpr Linha<TIndSomaCOFINSST> t[] = {
        {iscNenhum, ""}, {iscCOFINSSTNaoCompoe, "0"}, {iscCOFINSSTCompoe, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(iscCOFINSSTCompoe));
    return t;
}

template <>
std::span<const Linha<TnfFinalidadeNFe>> tabela<TnfFinalidadeNFe>()
{
    using enum TnfFinalidadeNFe;
    // An unknown or empty text gives fnNormal with ok false, so a purpose that has no row looks
    // like an ordinary document unless ok is checked.
    static constexpr Linha<TnfFinalidadeNFe> t[] = {
        {fnNormal, "1"}, {fnComplementar, "2"}, {fnAjuste, "3"}, {fnDevolucao, "4"}, {fnCredito, "5"},
        {fnDebito, "6"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(fnDebito));
    return t;
}

template <>
std::span<const Linha<TnfTipoOperacao>> tabela<TnfTipoOperacao>()
{
    using enum TnfTipoOperacao;
    // "0" comes last because toOutros is the last member, with ordinal 3. The fallback is hence
    // toVendaConcessionaria and not toOutros: the text "4" gives toVendaConcessionaria with ok
    // false.
    static constexpr Linha<TnfTipoOperacao> t[] = {
        {toVendaConcessionaria, "1"}, {toFaturamentoDireto, "2"}, {toVendaDireta, "3"}, {toOutros, "0"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(toOutros));
    return t;
}

template <>
std::span<const Linha<TnfCondicaoVeiculo>> tabela<TnfCondicaoVeiculo>()
{
    using enum TnfCondicaoVeiculo;
    static constexpr Linha<TnfCondicaoVeiculo> t[] = {
        {cvAcabado, "1"}, {cvInacabado, "2"}, {cvSemiAcabado, "3"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cvSemiAcabado));
    return t;
}

template <>
std::span<const Linha<TnfTipoArma>> tabela<TnfTipoArma>()
{
    using enum TnfTipoArma;
    static constexpr Linha<TnfTipoArma> t[] = {
        {taUsoPermitido, "0"}, {taUsoRestrito, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(taUsoRestrito));
    return t;
}

template <>
std::span<const Linha<TnfIndEscala>> tabela<TnfIndEscala>()
{
    using enum TnfIndEscala;
    // Here the empty code is last, so absent and unknown part ways: "" gives ieNenhum with ok
    // true, while "X" gives ieRelevante with ok false.
    static constexpr Linha<TnfIndEscala> t[] = {
        {ieRelevante, "S"}, {ieNaoRelevante, "N"}, {ieNenhum, ""},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ieNenhum));
    return t;
}

template <>
std::span<const Linha<TnfModalidadeFrete>> tabela<TnfModalidadeFrete>()
{
    using enum TnfModalidadeFrete;
    // mfSemFrete has ordinal 5 and code "9". The texts "5" to "8" have no row and read as
    // mfContaEmitente with ok false.
    static constexpr Linha<TnfModalidadeFrete> t[] = {
        {mfContaEmitente, "0"}, {mfContaDestinatario, "1"}, {mfContaTerceiros, "2"}, {mfProprioRemetente, "3"},
        {mfProprioDestinatario, "4"}, {mfSemFrete, "9"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(mfSemFrete));
    return t;
}

template <>
std::span<const Linha<TAutorizacao>> tabela<TAutorizacao>()
{
    using enum TAutorizacao;
    // An empty text is a proper value, taNaoInformar with ok true. Anything else without a row
    // falls back to the refusal, taNaoPermite, with ok false.
    static constexpr Linha<TAutorizacao> t[] = {
        {taNaoPermite, "0"}, {taPermite, "1"}, {taNaoInformar, ""},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(taNaoInformar));
    return t;
}

template <>
std::span<const Linha<TindIntermed>> tabela<TindIntermed>()
{
    using enum TindIntermed;
    // The empty code separates "no such operation" from "0": "" gives iiSemOperacao, at ordinal 0,
    // and "0" gives iiOperacaoSemIntermediador, at ordinal 1.
    static constexpr Linha<TindIntermed> t[] = {
        {iiSemOperacao, ""}, {iiOperacaoSemIntermediador, "0"}, {iiOperacaoComIntermediador, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(iiOperacaoComIntermediador));
    return t;
}

template <>
std::span<const Linha<TtpAto>> tabela<TtpAto>()
{
    using enum TtpAto;
    // Codes keep two digits and skip numbers: "08", "10", "12", "14", "15". Both "8" and "09" fail
    // to match and give taNenhum with ok false.
    static constexpr Linha<TtpAto> t[] = {
        {taNenhum, ""}, {taTermoAcordo, "08"}, {taRegimeEspecial, "10"}, {taAutorizacaoEspecifica, "12"},
        {taAjusteSNIEF, "14"}, {taConvenioICMS, "15"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(taConvenioICMS));
    return t;
}

template <>
std::span<const Linha<TindImport>> tabela<TindImport>()
{
    using enum TindImport;
    static constexpr Linha<TindImport> t[] = {
        {iiNacional, "0"}, {iiImportado, "1"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(iiImportado));
    return t;
}

template <>
std::span<const Linha<TmotRedAdRem>> tabela<TmotRedAdRem>()
{
    using enum TmotRedAdRem;
    // Just "1" and "9" are accepted; every other text, the empty one included, gives
    // motTranspColetivo with ok false.
    static constexpr Linha<TmotRedAdRem> t[] = {
        {motTranspColetivo, "1"}, {motOutros, "9"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(motOutros));
    return t;
}

template <>
std::span<const Linha<TtpMotivo>> tabela<TtpMotivo>()
{
    using enum TtpMotivo;
    static constexpr Linha<TtpMotivo> t[] = {
        {tmNaoEncontrado, "1"}, {tmRecusa, "2"}, {tmInexistente, "3"}, {tmOutro, "4"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tmOutro));
    return t;
}

template <>
std::span<const Linha<TtpGuia>> tabela<TtpGuia>()
{
    using enum TtpGuia;
    // This table is read by position when writing: tpgNenhum is row 0 and yields the empty code,
    // tpgGTA is row 1 and yields "1". A row out of place would silently give the code of another
    // guide, which is what the order assertion below prevents.
    static constexpr Linha<TtpGuia> t[] = {
        {tpgNenhum, ""}, {tpgGTA, "1"}, {tpgTTA, "2"}, {tpgDTA, "3"}, {tpgATV, "4"}, {tpgPTV, "5"},
        {tpgGTV, "6"}, {tpgGuiaFlorestal, "7"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tpgGuiaFlorestal));
    return t;
}

template <>
std::span<const Linha<TtpNFDebito>> tabela<TtpNFDebito>()
{
    using enum TtpNFDebito;
    // The position happens to match the number in the code, "01" at row 1 up to "08" at row 8, but
    // the leading zero belongs to the code, so it must come from the table and not from formatting
    // the ordinal without padding.
    static constexpr Linha<TtpNFDebito> t[] = {
        {tdNenhum, ""}, {tdTransferenciaCreditoCooperativa, "01"}, {tdAnulacao, "02"},
        {tdDebitosNaoProcessadas, "03"}, {tdMultaJuros, "04"}, {tdTransferenciaCreditoSucessao, "05"},
        {tdPagamentoAntecipado, "06"}, {tdPerdaEmEstoque, "07"}, {tdDesenquadramentodoSN, "08"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tdDesenquadramentodoSN));
    return t;
}

template <>
std::span<const Linha<TtpNFCredito>> tabela<TtpNFCredito>()
{
    using enum TtpNFCredito;
    static constexpr Linha<TtpNFCredito> t[] = {
        {tcNenhum, ""}, {tcMultaJuros, "01"}, {tcApropriacaoCreditoPresumido, "02"}, {tcRetorno, "03"},
        {tcReducaoValores, "04"}, {tcTransferenciaCreditoSucessao, "05"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tcTransferenciaCreditoSucessao));
    return t;
}

template <>
std::span<const Linha<TCSTIS>> tabela<TCSTIS>()
{
    using enum TCSTIS;
    // Two texts are accepted, "" and "000"; any other goes down the error path of StrToCSTIS, as
    // that function has no ok flag.
    static constexpr Linha<TCSTIS> t[] = {
        {cstisNenhum, ""}, {cstis000, "000"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cstis000));
    return t;
}

template <>
std::span<const Linha<TTpCredPresIBSZFM>> tabela<TTpCredPresIBSZFM>()
{
    using enum TTpCredPresIBSZFM;
    // Code and position differ by one: row 1 holds "0" and row 5 holds "4". The distinction
    // matters because tcpNenhum, with the empty code, is not the same as tcpSemCredito, with code
    // "0".
    static constexpr Linha<TTpCredPresIBSZFM> t[] = {
        {tcpNenhum, ""}, {tcpSemCredito, "0"}, {tcpBensConsumoFinal, "1"}, {tcpBensCapital, "2"},
        {tcpBensIntermediarios, "3"}, {tcpBensInformaticaOutros, "4"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(tcpBensInformaticaOutros));
    return t;
}

} // namespace tabelas

using namespace tabelas;

// The converters come after all the specialisations for a reason: C++ requires an explicit
// specialisation to be declared before the first use that would otherwise instantiate the
// template.
QString IndpagToStr(TnfIndicadorPagamento valor)
{
    return codigoDoUltimo(tabela<TnfIndicadorPagamento>(), valor);
}

// The lenient reader of this enumeration: it returns a member in any case, so callers must test ok
// before trusting the result. StrToIndicadorPagamento reads the same table but reports an unknown
// text as an error.
TnfIndicadorPagamento StrToIndpag(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfIndicadorPagamento>(), texto);
}

QString modBCToStr(TnfDeterminacaoBaseIcms valor)
{
    return codigoDoUltimo(tabela<TnfDeterminacaoBaseIcms>(), valor);
}

TnfDeterminacaoBaseIcms StrTomodBC(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfDeterminacaoBaseIcms>(), texto);
}

// The not-informed marker has a row like the others, so it is written as the empty code.
QString modBCSTToStr(TnfDeterminacaoBaseIcmsST valor)
{
    return codigoDoUltimo(tabela<TnfDeterminacaoBaseIcmsST>(), valor);
}

TnfDeterminacaoBaseIcmsST StrTomodBCST(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfDeterminacaoBaseIcmsST>(), texto);
}

QString motDesICMSToStr(TnfMotivoDesoneracaoICMS valor)
{
    return codigoDoUltimo(tabela<TnfMotivoDesoneracaoICMS>(), valor);
}

TnfMotivoDesoneracaoICMS StrTomotDesICMS(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfMotivoDesoneracaoICMS>(), texto);
}

QString CstIpiToStr(TnfCstIpi valor) { return codigoDoUltimo(tabela<TnfCstIpi>(), valor); }
TnfCstIpi StrToCstIpi(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TnfCstIpi>(), texto); }
QString indProcToStr(TnfIndicadorProcesso valor)
{
    return codigoDoUltimo(tabela<TnfIndicadorProcesso>(), valor);
}

TnfIndicadorProcesso StrToindProc(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfIndicadorProcesso>(), texto);
}

// Writes crtRegimeNormal as "3", since the later of its two rows decides.
QString CRTToStr(TnfCRT valor) { return codigoDoUltimo(tabela<TnfCRT>(), valor); }
// A round trip is not exact for the empty text: "" is read as crtRegimeNormal, and writing that
// member back gives "3".
TnfCRT StrToCRT(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TnfCRT>(), texto); }
QString indTotToStr(TnfIndicadorTotal valor) { return codigoDoUltimo(tabela<TnfIndicadorTotal>(), valor); }
TnfIndicadorTotal StrToindTot(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfIndicadorTotal>(), texto);
}

QString ECFModRefToStr(TnfECFModRef valor) { return codigoDoUltimo(tabela<TnfECFModRef>(), valor); }
TnfECFModRef StrToECFModRef(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfECFModRef>(), texto);
}

QString ISSQNcSitTribToStr(TnfISSQNcSitTrib valor)
{
    return codigoDoUltimo(tabela<TnfISSQNcSitTrib>(), valor);
}

TnfISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfISSQNcSitTrib>(), texto);
}

QString DestinoOperacaoToStr(TnfDestinoOperacao valor)
{
    return codigoDoUltimo(tabela<TnfDestinoOperacao>(), valor);
}

TnfDestinoOperacao StrToDestinoOperacao(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfDestinoOperacao>(), texto);
}

QString ConsumidorFinalToStr(TnfConsumidorFinal valor)
{
    return codigoDoUltimo(tabela<TnfConsumidorFinal>(), valor);
}

TnfConsumidorFinal StrToConsumidorFinal(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfConsumidorFinal>(), texto);
}

QString PresencaCompradorToStr(TnfPresencaComprador valor)
{
    return codigoDoUltimo(tabela<TnfPresencaComprador>(), valor);
}

TnfPresencaComprador StrToPresencaComprador(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfPresencaComprador>(), texto);
}

QString FormaPagamentoToStr(TnfFormaPagamento valor)
{
    return codigoDoUltimo(tabela<TnfFormaPagamento>(), valor);
}

// Traced with "20": the row at position 18 matches, giving fpPagamentoInstantaneoEstatico with ok
// true. With "2" no row matches, so the result is fpDinheiro with ok false.
TnfFormaPagamento StrToFormaPagamento(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfFormaPagamento>(), texto);
}

QString BandeiraCartaoToStr(TnfBandeiraCartao valor)
{
    return codigoDoUltimo(tabela<TnfBandeiraCartao>(), valor);
}

TnfBandeiraCartao StrToBandeiraCartao(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfBandeiraCartao>(), texto);
}

QString TipoViaTranspToStr(TnfTipoViaTransp valor)
{
    return codigoDoUltimo(tabela<TnfTipoViaTransp>(), valor);
}

TnfTipoViaTransp StrToTipoViaTransp(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfTipoViaTransp>(), texto);
}

QString TipoIntermedioToStr(TnfTipoIntermedio valor)
{
    return codigoDoUltimo(tabela<TnfTipoIntermedio>(), valor);
}

TnfTipoIntermedio StrToTipoIntermedio(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfTipoIntermedio>(), texto);
}

QString indISSToStr(TnfindISS valor) { return codigoDoUltimo(tabela<TnfindISS>(), valor); }
TnfindISS StrToindISS(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TnfindISS>(), texto); }
QString TipoAutorToStr(TnfTipoAutor valor) { return codigoDoUltimo(tabela<TnfTipoAutor>(), valor); }
TnfTipoAutor StrToTipoAutor(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfTipoAutor>(), texto);
}

QString IndOperacaoToStr(TnfIndOperacao valor) { return codigoDoUltimo(tabela<TnfIndOperacao>(), valor); }
TnfIndOperacao StrToIndOperacao(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfIndOperacao>(), texto);
}

QString indSomaPISSTToStr(TIndSomaPISST valor) { return codigoDoUltimo(tabela<TIndSomaPISST>(), valor); }
TIndSomaPISST StrToindSomaPISST(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TIndSomaPISST>(), texto);
}

QString indSomaCOFINSSTToStr(TIndSomaCOFINSST valor)
{
    return codigoDoUltimo(tabela<TIndSomaCOFINSST>(), valor);
}

TIndSomaCOFINSST StrToindSomaCOFINSST(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TIndSomaCOFINSST>(), texto);
}

QString FinNFeToStr(TnfFinalidadeNFe valor) { return codigoDoUltimo(tabela<TnfFinalidadeNFe>(), valor); }
TnfFinalidadeNFe StrToFinNFe(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfFinalidadeNFe>(), texto);
}

QString tpOPToStr(TnfTipoOperacao valor) { return codigoDoUltimo(tabela<TnfTipoOperacao>(), valor); }
TnfTipoOperacao StrTotpOP(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfTipoOperacao>(), texto);
}

QString condVeicToStr(TnfCondicaoVeiculo valor)
{
    return codigoDoUltimo(tabela<TnfCondicaoVeiculo>(), valor);
}

TnfCondicaoVeiculo StrTocondVeic(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfCondicaoVeiculo>(), texto);
}

QString tpArmaToStr(TnfTipoArma valor) { return codigoDoUltimo(tabela<TnfTipoArma>(), valor); }
TnfTipoArma StrTotpArma(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfTipoArma>(), texto);
}

QString IndEscalaToStr(TnfIndEscala valor) { return codigoDoUltimo(tabela<TnfIndEscala>(), valor); }
TnfIndEscala StrToIndEscala(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfIndEscala>(), texto);
}

QString modFreteToStr(TnfModalidadeFrete valor)
{
    return codigoDoUltimo(tabela<TnfModalidadeFrete>(), valor);
}

TnfModalidadeFrete StrTomodFrete(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TnfModalidadeFrete>(), texto);
}

QString AutorizacaoToStr(TAutorizacao valor) { return codigoDoUltimo(tabela<TAutorizacao>(), valor); }
TAutorizacao StrToAutorizacao(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TAutorizacao>(), texto);
}

QString indIntermedToStr(TindIntermed valor) { return codigoDoUltimo(tabela<TindIntermed>(), valor); }
TindIntermed StrToindIntermed(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TindIntermed>(), texto);
}

QString tpAtoToStr(TtpAto valor) { return codigoDoUltimo(tabela<TtpAto>(), valor); }
TtpAto StrTotpAto(bool& ok, const QString& texto) { return ultimoIgual(ok, tabela<TtpAto>(), texto); }
QString indImportToStr(TindImport valor) { return codigoDoUltimo(tabela<TindImport>(), valor); }
TindImport StrToindImport(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TindImport>(), texto);
}

QString motRedAdRemToStr(TmotRedAdRem valor) { return codigoDoUltimo(tabela<TmotRedAdRem>(), valor); }
TmotRedAdRem StrTomotRedAdRem(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TmotRedAdRem>(), texto);
}

QString tpMotivoToStr(TtpMotivo valor) { return codigoDoUltimo(tabela<TtpMotivo>(), valor); }
TtpMotivo StrToTpMotivo(bool& ok, const QString& texto)
{
    return ultimoIgual(ok, tabela<TtpMotivo>(), texto);
}

// Picks the row at the ordinal of the member without comparing members, which is correct only
// while the table stays in declaration order. As no member repeats there, it agrees with
// IndpagToStr: ipPrazo, ordinal 1, gives "1" either way.
QString IndicadorPagamentoToStr(TnfIndicadorPagamento valor)
{
    return porOrdinal(tabela<TnfIndicadorPagamento>(), valor);
}

// Without an ok parameter an unmatched text can't be returned as a fallback member, so it ends in
// an error; the last argument supplies the enumeration name for it. The empty text is still
// accepted and gives ipNenhum.
TnfIndicadorPagamento StrToIndicadorPagamento(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TnfIndicadorPagamento>(), texto, "TnfIndicadorPagamento");
}

QString tpGuiaToStr(TtpGuia valor) { return porOrdinal(tabela<TtpGuia>(), valor); }
// An empty text is valid and gives tpgNenhum; a text such as "8", which has no row, ends in an
// error instead of falling back to the first row.
TtpGuia StrTotpGuia(const QString& texto) { return primeiroIgualOuErro(tabela<TtpGuia>(), texto, "TtpGuia"); }
QString tpNFDebitoToStr(TtpNFDebito valor) { return porOrdinal(tabela<TtpNFDebito>(), valor); }
// Callers reading optional data may pass the empty text, which gives tdNenhum, but must be ready
// for an error on any code without a row, "1" without its zero included.
TtpNFDebito StrTotpNFDebito(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TtpNFDebito>(), texto, "TtpNFDebito");
}

QString tpNFCreditoToStr(TtpNFCredito valor) { return porOrdinal(tabela<TtpNFCredito>(), valor); }
TtpNFCredito StrTotpNFCredito(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TtpNFCredito>(), texto, "TtpNFCredito");
}

TCSTIS StrToCSTIS(const QString& texto) { return primeiroIgualOuErro(tabela<TCSTIS>(), texto, "TCSTIS"); }
// For tcpBensCapital, ordinal 3, row 3 gives "2"; the shift comes from the empty row at position
// 0.
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM valor)
{
    return porOrdinal(tabela<TTpCredPresIBSZFM>(), valor);
}

// The inverse of the lookup above: "2" is found in row 3 and gives tcpBensCapital, "" gives
// tcpNenhum, and "5" ends in an error.
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString& texto)
{
    return primeiroIgualOuErro(tabela<TTpCredPresIBSZFM>(), texto, "TTpCredPresIBSZFM");
}

} // namespace tolv::fiscal
