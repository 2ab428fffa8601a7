/*
 * Declares where each fiscal code table is obtained, as a read-only span of rows that the lookup
 * templates of TabelaCodigos.h search. Tables of plain member and text rows are specializations of
 * tabela or descricoes, chosen by the enumeration alone. Tables with extra columns, and further
 * lists for an enumeration, have functions with names of their own. Spans do not own their rows
 * and the rows hold bare character pointers, so the arrays and strings behind them must outlive
 * every use.
 */
#pragma once
// The fiscal code tables themselves, for the code-table sources and the tests. Callers use the named
// converters of CodigosDFe.h, CodigosGerais.h, CodigosNFe.h, CodigosServicos.h and TextosNFe.h.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/model/TabelaCodigos.h"
#include "fiscal/model/TextosNFe.h"

#include <span>

namespace tolv::fiscal::tabelas {

// ICMS CST: the XML code (texto) and the key read back from text (chave).
struct LinhaCSTIcms
{
    // The member name membro is part of the contract: the generic lookups read it from whatever
    // row type they are given.
    TCSTIcms membro;
    const char* texto;
    // Kept apart from texto because reading and writing may use different strings. Passing
    // &LinhaCSTIcms::chave or &LinhaCSTIcms::texto to a lookup selects the column.
    const char* chave;
};

// Event type: event code (texto) and short name (nome).
struct LinhaEvento
{
    TFiscalTipoEvento membro;
    const char* texto;
    // A second text column for the same member: the lookups return or compare nome instead of
    // texto when given &LinhaEvento::nome.
    const char* nome;
};

// Links a number to a text without an enumeration member, so the templates that read membro cannot
// be used on these rows.
struct LinhaUF
{
    int codigo;
    const char* uf;
};

// NF-e service: service name (texto, null for the members without one) and schema of its messages.
struct LinhaLayOut
{
    TLayOut membro;
    // A null here makes porOrdinal return the empty text, and the searches by text skip the row,
    // so such a member is never found by name.
    const char* texto;
    // Stands in the same row as the service, so a new service gets its name and its schema in one
    // place.
    TSchemaNFe schema;
};

// Gives each version both as text and as a number. The column argument of the lookups accepts text
// columns only, so numero has to be read from the row directly.
struct LinhaVersaoDF
{
    TnfVersaoDF membro;
    const char* texto;
    double numero;
};

// Freight text for versions 2.00 to 3.10 (texto) and for 4.00 (texto400).
struct LinhaModFrete
{
    TnfModalidadeFrete membro;
    const char* texto;
    // Both texts belong to one member, so the caller picks the column by layout version before the
    // lookup.
    const char* texto400;
};

// Printed text of a numeric code.
struct TextoNumero
{
    // The plain number is the key here, with no enumeration behind it; a search compares numero
    // itself instead of using a member's ordinal.
    int numero;
    const char* texto;
};

// Tables shared by every document kind
template <> std::span<const Linha<TFiscalTipoImpressao>> tabela<TFiscalTipoImpressao>();
// These specializations have to be declared before their first use. The general template has no
// body, so an enumeration without a specialization compiles but fails at link time, and each one
// declared here needs exactly one definition.
template <> std::span<const Linha<TFiscalTipoAmbiente>> tabela<TFiscalTipoAmbiente>();
template <> std::span<const Linha<TFiscalProcessoEmissao>> tabela<TFiscalProcessoEmissao>();
template <> std::span<const Linha<TIndicadorEx>> tabela<TIndicadorEx>();
template <> std::span<const Linha<TTipoNFe>> tabela<TTipoNFe>();
template <> std::span<const Linha<TOrigemMercadoria>> tabela<TOrigemMercadoria>();
template <> std::span<const Linha<TCSOSNIcms>> tabela<TCSOSNIcms>();
template <> std::span<const Linha<TCSTPis>> tabela<TCSTPis>();
template <> std::span<const Linha<TCSTCofins>> tabela<TCSTCofins>();
template <> std::span<const Linha<TtpIntegra>> tabela<TtpIntegra>();
template <> std::span<const Linha<TindIEDest>> tabela<TindIEDest>();
template <> std::span<const Linha<TRegTribISSQN>> tabela<TRegTribISSQN>();
template <> std::span<const Linha<TindIncentivo>> tabela<TindIncentivo>();
template <> std::span<const Linha<TtpEnteGov>> tabela<TtpEnteGov>();
template <> std::span<const Linha<TtpOperGov>> tabela<TtpOperGov>();
template <> std::span<const Linha<TCSTIBSCBS>> tabela<TCSTIBSCBS>();
template <> std::span<const Linha<TcCredPres>> tabela<TcCredPres>();
template <> std::span<const Linha<TIndAceitacao>> tabela<TIndAceitacao>();
// Cannot be a specialization of tabela, whose return type is fixed to rows of Linha; the
// additional chave column needs a row type of its own.
std::span<const LinhaCSTIcms> tabelaCSTIcms();
// A further list for an enumeration that already has its tabela. The type can select only one
// table, so the second is reached by name.
std::span<const Linha<TCSOSNIcms>> gruposCSOSN();

// General tables
template <> std::span<const Linha<TFiscalTipoEmissao>> tabela<TFiscalTipoEmissao>();
template <> std::span<const Linha<TSituacaoDFe>> tabela<TSituacaoDFe>();
template <> std::span<const Linha<TModal>> tabela<TModal>();
template <> std::span<const Linha<TSchemaDFe>> tabela<TSchemaDFe>();
// Rows carry both the event code and the short name, hence the separate function. Lookups on it
// must name the column, as the short overloads accept Linha rows only.
std::span<const LinhaEvento> tabelaTipoEvento();
// Same enumeration and row type as tabela<TRegTribISSQN>, but a separate list; exchanging the two
// can change which row a lookup picks.
std::span<const Linha<TRegTribISSQN>> listaRegTribISSQN();
std::span<const LinhaUF> tabelaUF();

// NF-e tables
template <> std::span<const Linha<TnfIndicadorPagamento>> tabela<TnfIndicadorPagamento>();
template <> std::span<const Linha<TnfDeterminacaoBaseIcms>> tabela<TnfDeterminacaoBaseIcms>();
template <> std::span<const Linha<TnfDeterminacaoBaseIcmsST>> tabela<TnfDeterminacaoBaseIcmsST>();
template <> std::span<const Linha<TnfMotivoDesoneracaoICMS>> tabela<TnfMotivoDesoneracaoICMS>();
template <> std::span<const Linha<TnfCstIpi>> tabela<TnfCstIpi>();
template <> std::span<const Linha<TnfIndicadorProcesso>> tabela<TnfIndicadorProcesso>();
template <> std::span<const Linha<TnfCRT>> tabela<TnfCRT>();
template <> std::span<const Linha<TnfIndicadorTotal>> tabela<TnfIndicadorTotal>();
template <> std::span<const Linha<TnfECFModRef>> tabela<TnfECFModRef>();
template <> std::span<const Linha<TnfISSQNcSitTrib>> tabela<TnfISSQNcSitTrib>();
template <> std::span<const Linha<TnfDestinoOperacao>> tabela<TnfDestinoOperacao>();
template <> std::span<const Linha<TnfConsumidorFinal>> tabela<TnfConsumidorFinal>();
template <> std::span<const Linha<TnfPresencaComprador>> tabela<TnfPresencaComprador>();
template <> std::span<const Linha<TnfFormaPagamento>> tabela<TnfFormaPagamento>();
template <> std::span<const Linha<TnfBandeiraCartao>> tabela<TnfBandeiraCartao>();
template <> std::span<const Linha<TnfTipoViaTransp>> tabela<TnfTipoViaTransp>();
template <> std::span<const Linha<TnfTipoIntermedio>> tabela<TnfTipoIntermedio>();
template <> std::span<const Linha<TnfindISS>> tabela<TnfindISS>();
template <> std::span<const Linha<TnfTipoAutor>> tabela<TnfTipoAutor>();
template <> std::span<const Linha<TnfIndOperacao>> tabela<TnfIndOperacao>();
template <> std::span<const Linha<TIndSomaPISST>> tabela<TIndSomaPISST>();
template <> std::span<const Linha<TIndSomaCOFINSST>> tabela<TIndSomaCOFINSST>();
template <> std::span<const Linha<TnfFinalidadeNFe>> tabela<TnfFinalidadeNFe>();
template <> std::span<const Linha<TnfTipoOperacao>> tabela<TnfTipoOperacao>();
template <> std::span<const Linha<TnfCondicaoVeiculo>> tabela<TnfCondicaoVeiculo>();
template <> std::span<const Linha<TnfTipoArma>> tabela<TnfTipoArma>();
template <> std::span<const Linha<TnfIndEscala>> tabela<TnfIndEscala>();
// Supplies the codes of the freight modes; their printed texts come from descricoesModFrete, which
// has one column per layout group.
template <> std::span<const Linha<TnfModalidadeFrete>> tabela<TnfModalidadeFrete>();
template <> std::span<const Linha<TAutorizacao>> tabela<TAutorizacao>();
template <> std::span<const Linha<TindIntermed>> tabela<TindIntermed>();
template <> std::span<const Linha<TtpAto>> tabela<TtpAto>();
template <> std::span<const Linha<TindImport>> tabela<TindImport>();
template <> std::span<const Linha<TmotRedAdRem>> tabela<TmotRedAdRem>();
template <> std::span<const Linha<TtpMotivo>> tabela<TtpMotivo>();
template <> std::span<const Linha<TtpGuia>> tabela<TtpGuia>();
template <> std::span<const Linha<TtpNFDebito>> tabela<TtpNFDebito>();
template <> std::span<const Linha<TtpNFCredito>> tabela<TtpNFCredito>();
template <> std::span<const Linha<TCSTIS>> tabela<TCSTIS>();
template <> std::span<const Linha<TTpCredPresIBSZFM>> tabela<TTpCredPresIBSZFM>();

// NF-e services, schemas and versions
template <> std::span<const Linha<TSchemaNFe>> tabela<TSchemaNFe>();
template <> std::span<const Linha<TnfModeloDF>> tabela<TnfModeloDF>();
template <> std::span<const Linha<TnfVersaoQrCode>> tabela<TnfVersaoQrCode>();
// Searching by service name and finding the schema of a service both use these rows.
std::span<const LinhaLayOut> tabelaLayOut();
std::span<const Linha<TSchemaNFe>> listaSchemasEvento();
// Uses plain code rows, unlike tabelaTipoEvento, so the overloads without a column argument work
// on it.
std::span<const Linha<TFiscalTipoEvento>> listaEventosNFe();
std::span<const LinhaVersaoDF> tabelaVersaoDF();

// Printed texts
template <> std::span<const Linha<TnfFormaPagamento>> descricoes<TnfFormaPagamento>();
// The same enumeration also has a tabela specialization: that one gives the code written to or
// read from documents, this one the text for printing. A new member needs a row in both.
template <> std::span<const Linha<TnfBandeiraCartao>> descricoes<TnfBandeiraCartao>();
template <> std::span<const Linha<TnfIndicadorProcesso>> descricoes<TnfIndicadorProcesso>();
template <> std::span<const Linha<TnfCondicaoVeiculo>> descricoes<TnfCondicaoVeiculo>();
template <> std::span<const Linha<TnfTipoOperacao>> descricoes<TnfTipoOperacao>();
template <> std::span<const Linha<TnfTipoArma>> descricoes<TnfTipoArma>();
std::span<const LinhaModFrete> descricoesModFrete();
// This and the following tables are keyed by number, so the row position says nothing about the
// code.
std::span<const TextoNumero> descricoesTpRest();
std::span<const TextoNumero> descricoesCorDENATRAN();
std::span<const TextoNumero> descricoesEspVeiculo();
std::span<const TextoNumero> descricoesTpVeiculo();
std::span<const TextoNumero> descricoesTpComb();
std::span<const TextoNumero> descricoesComb();

} // namespace tolv::fiscal::tabelas
