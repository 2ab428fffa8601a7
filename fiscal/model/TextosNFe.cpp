/*
 * Turns NF-e codes into the Portuguese texts printed for them. Each table is a constexpr array
 * inside its function, handed out as a span. Codes held as enums go through porOrdinal over tables
 * whose row order is checked at compile time; codes held as numbers are searched row by row in
 * textoDoNumero, so those tables may have gaps. The converters at the end pick a table and decide
 * what an unknown code yields. Nothing here keeps state between calls.
 */
#include "fiscal/model/TextosNFe.h"

#include "fiscal/model/TabelaCodigos.h"
#include "fiscal/model/TabelasFiscais.h"

namespace tolv::fiscal {
namespace tabelas {

template <>
std::span<const Linha<TnfFormaPagamento>> descricoes<TnfFormaPagamento>()
{
    using enum TnfFormaPagamento;
    // Static storage is what lets the function return a span: the rows outlive the call. A plain
    // local array would leave the caller with a dangling view.
    static constexpr Linha<TnfFormaPagamento> t[] = {
        {fpDinheiro, "Dinheiro"},
        {fpCheque, "Cheque"},
        {fpCartaoCredito, "Cartão de Crédito"},
        {fpCartaoDebito, "Cartão de Débito"},
        {fpCreditoLoja, "Cartão da Loja (Private Label)"},
        {fpValeAlimentacao, "Vale Alimentação"},
        {fpValeRefeicao, "Vale Refeição"},
        {fpValePresente, "Vale Presente"},
        {fpValeCombustivel, "Vale Combustível"},
        {fpDuplicataMercantil, "Duplicata Mercantil"},
        {fpBoletoBancario, "Boleto Bancário"},
        {fpDepositoBancario, "Deposito Bancário"},
        {fpPagamentoInstantaneo, "PIX - Dinâmico"},
        {fpTransfBancario, "Transferência Bancária"},
        {fpProgramaFidelidade, "Programa Fidelidade"},
        {fpSemPagamento, "Sem Pagamento"},
        {fpRegimeEspecial, "Regime Especial NFF"},
        {fpOutro, "Outro"},
        {fpPagamentoInstantaneoEstatico, "PIX - Estático"},
        {fpCreditoEmLojaPorDevolucao, "Crédito em Loja"},
        {fpFalhaHardware, "Falha de hardware do sistema emissor"},
        {fpPagamentoPosterior, "Pagamento Posterior"},
    };
    // Ties the table to the enum at compile time: besides porOrdem, the last row must be
    // fpPagamentoPosterior, so dropping that row or adding one after it stops the build. A payment
    // form appended to the enum needs both its row and its name in this assertion.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(fpPagamentoPosterior));
    return t;
}

template <>
std::span<const Linha<TnfBandeiraCartao>> descricoes<TnfBandeiraCartao>()
{
    using enum TnfBandeiraCartao;
    static constexpr Linha<TnfBandeiraCartao> t[] = {
        {bcVisa, "Visa"}, {bcMasterCard, "MasterCard"}, {bcAmericanExpress, "AmericanExpress"},
        {bcSorocred, "Sorocred"}, {bcDinersClub, "Diners Club"}, {bcElo, "Elo"}, {bcHipercard, "Hipercard"},
        {bcAura, "Aura"}, {bcCabal, "Cabal"}, {bcAlelo, "Alelo"}, {bcBanesCard, "BanesCard"},
        {bcCalCard, "CalCard"}, {bcCredz, "Credz"}, {bcDiscover, "Discover"}, {bcGoodCard, "GoodCard"},
        {bcGreenCard, "GreenCard"}, {bcHiper, "Hiper"}, {bcJcB, "JcB"}, {bcMais, "Mais"}, {bcMaxVan, "MaxVan"},
        {bcPolicard, "Policard"}, {bcRedeCompras, "RedeCompras"}, {bcSodexo, "Sodexo"},
        {bcValeCard, "ValeCard"}, {bcVerocheque, "Verocheque"}, {bcVR, "VR"}, {bcTicket, "Ticket"},
        {bcOutros, "Outros"},
    };
    // bcOutros has to stay the last row; a new card brand goes before it, in the table as in the
    // enum.
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(bcOutros));
    return t;
}

template <>
std::span<const Linha<TnfIndicadorProcesso>> descricoes<TnfIndicadorProcesso>()
{
    using enum TnfIndicadorProcesso;
    static constexpr Linha<TnfIndicadorProcesso> t[] = {
        {ipSEFAZ, "SEFAZ"}, {ipJusticaFederal, "JUSTIÇA FEDERAL"}, {ipJusticaEstadual, "JUSTIÇA ESTADUAL"},
        {ipSecexRFB, "SECEX / RFB"}, {ipCONFAZ, "CONFAZ"}, {ipOutros, "OUTROS"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(ipOutros));
    return t;
}

template <>
std::span<const Linha<TnfCondicaoVeiculo>> descricoes<TnfCondicaoVeiculo>()
{
    using enum TnfCondicaoVeiculo;
    static constexpr Linha<TnfCondicaoVeiculo> t[] = {
        {cvAcabado, "1-ACABADO"}, {cvInacabado, "2-INACABADO"}, {cvSemiAcabado, "3-SEMI-ACABADO"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(cvSemiAcabado));
    return t;
}

template <>
std::span<const Linha<TnfTipoOperacao>> descricoes<TnfTipoOperacao>()
{
    using enum TnfTipoOperacao;
    // The digit is only wording, not the row's position: toOutros reads "0-OUTROS" yet closes the
    // table. Sorting the rows by their digit would put toVendaDireta last and fail the assertion
    // below.
    static constexpr Linha<TnfTipoOperacao> t[] = {
        {toVendaConcessionaria, "1-VENDA CONCESSIONÁRIA"}, {toFaturamentoDireto, "2-FAT. DIRETO CONS. FINAL"},
        {toVendaDireta, "3-VENDA DIRETA"}, {toOutros, "0-OUTROS"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(toOutros));
    return t;
}

template <>
std::span<const Linha<TnfTipoArma>> descricoes<TnfTipoArma>()
{
    using enum TnfTipoArma;
    static constexpr Linha<TnfTipoArma> t[] = {
        {taUsoPermitido, "0-USO PERMITIDO"}, {taUsoRestrito, "1-USO RESTRITO"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(taUsoRestrito));
    return t;
}

// member, versions 2.00 to 3.10, version 4.00
std::span<const LinhaModFrete> descricoesModFrete()
{
    using enum TnfModalidadeFrete;
    // Each row carries two texts, and ModFreteToDesStr picks the column by version. The printed
    // digit is again no index: mfSemFrete shows 9 but is the sixth row.
    static constexpr LinhaModFrete t[] = {
        {mfContaEmitente, "0 - EMITENTE", "0 - REMETENTE"},
        {mfContaDestinatario, "1 - DEST/REM", "1 - DESTINATARIO"},
        {mfContaTerceiros, "2 - TERCEIROS", "2 - TERCEIROS"},
        {mfProprioRemetente, "3 - PROP/REMT", "3 - PROP/REMT"},
        {mfProprioDestinatario, "4 - PROP/DEST", "4 - PROP/DEST"},
        {mfSemFrete, "9 - SEM FRETE", "9 - SEM FRETE"},
    };
    static_assert(porOrdem(t) && ordinal(t[std::size(t) - 1].membro) == ordinal(mfSemFrete));
    return t;
}

std::span<const TextoNumero> descricoesTpRest()
{
    // Codes jump from 4 to 9, so a row is found by its number and not by its position. Zero is a
    // real code here, with a text of its own.
    static constexpr TextoNumero t[] = {
        {0, "0-NÃO HÁ"}, {1, "1-ALIENAÇÃO FIDUCIÁRIA"}, {2, "2-RESERVA DE DOMICÍLIO"},
        {3, "3-RESERVA DE DOMÍNIO"}, {4, "4-PENHOR DE VEÍCULOS"}, {9, "9-OUTRAS"},
    };
    return t;
}

std::span<const TextoNumero> descricoesCorDENATRAN()
{
    // Keys are plain integers while the texts show two digits, so "1" and "01" both lead to
    // "01-AMARELO". There must be no row for 0, because numeroOuZero gives 0 for a colour that is
    // not a number, and such a colour has to count as unknown.
    static constexpr TextoNumero t[] = {
        {1, "01-AMARELO"}, {2, "02-AZUL"}, {3, "03-BEGE"}, {4, "04-BRANCA"}, {5, "05-CINZA"}, {6, "06-DOURADA"},
        {7, "07-GRENÁ"}, {8, "08-LARANJA"}, {9, "09-MARROM"}, {10, "10-PRATA"}, {11, "11-PRETA"},
        {12, "12-ROSA"}, {13, "13-ROXA"}, {14, "14-VERDE"}, {15, "15-VERMELHA"}, {16, "16-FANTASIA"},
    };
    return t;
}

std::span<const TextoNumero> descricoesEspVeiculo()
{
    static constexpr TextoNumero t[] = {
        {1, "01-PASSAGEIRO"}, {2, "02-CARGA"}, {3, "03-MISTO"}, {4, "04-CORRIDA"}, {5, "05-TRAÇÃO"},
        {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"},
    };
    return t;
}

std::span<const TextoNumero> descricoesTpVeiculo()
{
    static constexpr TextoNumero t[] = {
        {1, "01-BICICLETA"}, {2, "02-CICLOMOTOR"}, {3, "03-MOTONETA"}, {4, "04-MOTOCICLETA"},
        {5, "05-TRICICLO"}, {6, "06-AUTOMÓVEL"}, {7, "07-MICROONIBUS"}, {8, "08-ONIBUS"}, {9, "09-BONDE"},
        {10, "10-REBOQUE"}, {11, "11-SEMI-REBOQUE"}, {12, "12-CHARRETE"}, {13, "13-CAMIONETA"},
        {14, "14-CAMINHÃO"}, {15, "15-CARROÇA"}, {16, "16-CARRO DE MÃO"}, {17, "17-CAMINHÃO TRATOR"},
        {18, "18-TRATOR DE RODAS"}, {19, "19-TRATOR DE ESTEIRAS"}, {20, "20-TRATOR MISTO"},
        {21, "21-QUADRICICLO"}, {22, "22-CHASSI/PLATAFORMA"}, {23, "23-CAMINHONETE"}, {24, "24-SIDE-CAR"},
        {25, "25-UTILITÁRIO"}, {26, "26-MOTOR-CASA"},
    };
    return t;
}

std::span<const TextoNumero> descricoesTpComb()
{
    // Used by TpCombToDescStr only. CombDescricao has a separate table with other wording and
    // fewer codes, so a change here does not reach it.
    static constexpr TextoNumero t[] = {
        {1, "01-ÁLCOOL"}, {2, "02-GASOLINA"}, {3, "03-DIESEL"}, {4, "04-GASOGÊNIO"}, {5, "05-GÁS METANO"},
        {6, "06-ELETRICO/F INTERNA"}, {7, "07-ELETRICO/F EXTERNA"}, {8, "08-GASOLINA/GNC"},
        {9, "09-ÁLCOOL/GNC"}, {10, "10-DIESEL / GNC"}, {11, "11-VIDE CAMPO OBSERVAÇÃO"}, {12, "12-ÁLCOOL/GNV"},
        {13, "13-GASOLINA/GNV"}, {14, "14-DIESEL/GNV"}, {15, "15-GÁS NATURAL VEICULAR"},
        {16, "16-ÁLCOOL/GASOLINA"}, {17, "17-GASOLINA/ÁLCOOL/GNV"}, {18, "18-GASOLINA/ELÉTRICO"},
        {19, "19-GASOLINA/ÁLCOOL/ELÉTRICO"}, {20, "20-GÁS/NATURAL/LIQUEFEITO"}, {21, "21-DIESEL/ELÉTRICO"},
        {22, "22-HÍBRIDO"}, {23, "23-HÍBRIDO PLUG-IN"}, {24, "24-ELÉTRICO"}, {25, "25-CÉLULA COMBUSTÍVEL"},
        {26, "26-HÍBRIDO/GÁS NATURAL VEICULAR"}, {27, "27-ETANOL/ELÉTRICO"},
    };
    return t;
}

std::span<const TextoNumero> descricoesComb()
{
    // Stops at 18, where descricoesTpComb goes on to 27. Code 19 therefore has a text in
    // TpCombToDescStr, while CombDescricao returns "19" itself.
    static constexpr TextoNumero t[] = {
        {1, "01 - ALCOOL"}, {2, "02 - GASOLINA"}, {3, "03 - DIESEL"}, {4, "04 - GASOGENIO"},
        {5, "05 - GAS METANO"}, {6, "06 - ELETRICO/FONTE INTERNA"}, {7, "07 - ELETRICO/FONTE EXTERNA"},
        {8, "08 - GASOL/GAS NATURAL COMBUSTIVEL"}, {9, "09 - ALCOOL/GAS NATURAL COMBUSTIVEL"},
        {10, "10 - DIESEL/GAS NATURAL COMBUSTIVEL"}, {11, "11 - VIDE/CAMPO/OBSERVACAO"},
        {12, "12 - ALCOOL/GAS NATURAL VEICULAR"}, {13, "13 - GASOLINA/GAS NATURAL VEICULAR"},
        {14, "14 - DIESEL/GAS NATURAL VEICULAR"}, {15, "15 - GAS NATURAL VEICULAR"},
        {16, "16 - ALCOOL/GASOLINA"}, {17, "17 - GASOLINA/ALCOOL/GAS NATURAL"}, {18, "18 - GASOLINA/ELETRICO"},
    };
    return t;
}

} // namespace tabelas

using namespace tabelas;

namespace {

// Linear search in which the first matching row wins, so a duplicate number further down would
// never be seen. A null result means that no row matches; callers test for it before building a
// QString.
const char* textoDoNumero(std::span<const TextoNumero> t, int numero)
{
    for (const TextoNumero& linha : t)
        if (linha.numero == numero)
            return linha.texto;
    return nullptr;
}

int numeroOuZero(const QString& texto)
{
    // Leading zeros are accepted, so "03" gives 3. Empty text, letters and values beyond the int
    // range all clear ok and give 0.
    bool ok = false;
    const int numero = texto.toInt(&ok);
    return ok ? numero : 0;
}

// The text of a numeric code, or the code followed by the "not defined" suffix.
QString porNumero(std::span<const TextoNumero> t, int numero, const QString& codigo, const char* naoDefinido)
{
    // The number serves for the search and codigo for the answer, so an unknown code comes back as
    // it was written.
    if (const char* texto = textoDoNumero(t, numero))
        return QString::fromUtf8(texto);
    // Joined without a space: 9 in the species table gives "9NÃO DEFINIDA", and an empty colour
    // gives just "NÃO DEFINIDA".
    return codigo + QString::fromUtf8(naoDefinido);
}

constexpr const char* naoDefinido = "NÃO DEFINIDO";
// Stored as UTF-8 bytes like the table texts, so it has to pass through fromUtf8 to keep its
// accents.
constexpr const char* naoDefinida = "NÃO DEFINIDA";

} // namespace

QString FormaPagamentoToDescricao(TnfFormaPagamento forma, const QString& descricao)
{
    // Only fpOutro lets the caller's text through. With fpCheque the description is ignored and
    // "Cheque" returned; fpOutro with an empty description falls back to "Outro" from the table.
    if (forma == TnfFormaPagamento::fpOutro && !descricao.isEmpty())
        return descricao;
    return porOrdinal(descricoes<TnfFormaPagamento>(), forma);
}

QString BandeiraCartaoToDescStr(TnfBandeiraCartao bandeira)
{
    return porOrdinal(descricoes<TnfBandeiraCartao>(), bandeira);
}

QString IndProcToDescStr(TnfIndicadorProcesso origem)
{
    return porOrdinal(descricoes<TnfIndicadorProcesso>(), origem);
}

QString ModFreteToDesStr(TnfModalidadeFrete modalidade, TnfVersaoDF versao)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a layout version is added.
    switch (versao) {
    case TnfVersaoDF::ve200:
    case TnfVersaoDF::ve300:
    case TnfVersaoDF::ve310:
        // The member pointer selects the column: mfContaEmitente reads "0 - EMITENTE" here and "0
        // - REMETENTE" under ve400.
        return porOrdinal(descricoesModFrete(), modalidade, &LinhaModFrete::texto);
    case TnfVersaoDF::ve400:
        return porOrdinal(descricoesModFrete(), modalidade, &LinhaModFrete::texto400);
    }
    // Reached only by a version outside the cases above, which yields an empty text.
    return {};
}

QString TpRestToDescStr(int restricao)
{
    // Restriction 0 is found and gives "0-NÃO HÁ", while 5 has no row and gives "5NÃO DEFINIDO".
    return porNumero(descricoesTpRest(), restricao, QString::number(restricao), naoDefinido);
}

QString CorDENATRANToDescStr(const QString& cor)
{
    // The original text travels beside its number, so "099" is answered as "099NÃO DEFINIDA" with
    // its zero kept.
    return porNumero(descricoesCorDENATRAN(), numeroOuZero(cor), cor, naoDefinida);
}

QString CondVeiculoToDescStr(TnfCondicaoVeiculo condicao)
{
    return porOrdinal(descricoes<TnfCondicaoVeiculo>(), condicao);
}

QString VINToDescStr(const QString& vin)
{
    // The comparison is exact, so "r" or " R" is not recognised. Unlike the numeric converters,
    // the fallback leaves the received code out of the text.
    if (vin == QLatin1StringView("R"))
        return QStringLiteral("R-REMARCADO");
    if (vin == QLatin1StringView("N"))
        return QStringLiteral("N-NORMAL");
    return QString::fromUtf8(naoDefinida);
}

QString EspVeiculoToDescStr(int especie)
{
    return porNumero(descricoesEspVeiculo(), especie, QString::number(especie), naoDefinida);
}

QString TpVeiculoToDescStr(int tipo)
{
    return porNumero(descricoesTpVeiculo(), tipo, QString::number(tipo), naoDefinido);
}

QString TpCombToDescStr(const QString& combustivel)
{
    // "3" and "03" both give "03-DIESEL"; "30" has no row and gives "30NÃO DEFINIDO".
    return porNumero(descricoesTpComb(), numeroOuZero(combustivel), combustivel, naoDefinido);
}

QString TipoOperacaoToDescStr(TnfTipoOperacao operacao)
{
    return porOrdinal(descricoes<TnfTipoOperacao>(), operacao);
}

QString TipoArmaToDescStr(TnfTipoArma arma) { return porOrdinal(descricoes<TnfTipoArma>(), arma); }

QString CombDescricao(const QString& tpComb)
{
    // Searches directly instead of through porNumero because an unknown code must come back bare,
    // without the suffix.
    if (const char* texto = textoDoNumero(descricoesComb(), numeroOuZero(tpComb)))
        return QString::fromUtf8(texto);
    return tpComb;
}

} // namespace tolv::fiscal
