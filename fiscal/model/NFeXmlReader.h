#pragma once
// Reads the XML of an NF-e or NFC-e (layout 4.00, and the version-dependent groups of 2.00 to 3.10)
// into one TNFe: the signed document alone (root NFe) or the processed document with its
// authorisation protocol (root nfeProc, or the older procNFe). The inverse of the NF-e writer, and
// the reader of the documents suppliers send and the distribution service returns.
//
// Elements are looked up by local name among the direct children of their group. A missing element
// gives the empty value of its type; codes go through the code tables (a code a table does not hold
// gives the table's first member, except for the tables of the newest layout groups, which reject
// it with "Valor string inválido para <tipo>: <texto>" and stop the reading).
#include "fiscal/model/FiscalXmlReader.h"

namespace tolv::fiscal {

class TNFe;
struct TDetCollectionItem;
struct TProd;
struct TImposto;
struct TICMS;
struct TComb;
struct TIBSCBS;
struct TpagCollectionItem;

namespace leitura {
class Grupo;
}

class TNFeXmlReader : public TFiscalXmlReader
{
public:
    // The reader fills AOwner, which it does not own.
    explicit TNFeXmlReader(TNFe* AOwner);
    ~TNFeXmlReader() override;

    TNFe* Owner() const { return FNFe; }

    // Reads Arquivo into the owner, cleared first, and returns true. Failures raise
    // tolv::core::Error: no owner ("Destino não informado, informe a classe [TNFe] de destino."),
    // an empty text ("Arquivo xml da Nfe não carregado."), a text that is no XML (the parser's
    // message), no NFe element or no infNFe ("Arquivo xml incorreto."), no Id or versao
    // ("Não encontrei o atributo: Id" / "...: versao"); a code a rejecting table does not hold
    // raises EFiscalException and leaves the owner half filled.
    bool LerXml() override;

private:
    double Versao() const;

    void LerProtNFe(const leitura::Grupo& protNFe);
    void LerInfNFe(const leitura::Grupo& infNFe);
    void LerIde(const leitura::Grupo& ide);
    void LerNFref(const leitura::Grupo& nfref);
    void LerEmit(const leitura::Grupo& emitente);
    void LerAvulsa(const leitura::Grupo& avulsa);
    void LerDest(const leitura::Grupo& dest);
    void LerRetirada(const leitura::Grupo& retirada);
    void LerEntrega(const leitura::Grupo& entrega);
    void LerAgropecuario(const leitura::Grupo& agropecuario);
    void LerTotal(const leitura::Grupo& total);
    void LerTransp(const leitura::Grupo& transp);
    void LerCobr(const leitura::Grupo& cobr);
    void LerPagamentos(const leitura::Grupo& infNFe);
    void LerPagamento(const leitura::Grupo& detPag, TpagCollectionItem& pagamento);
    void LerInfAdic(const leitura::Grupo& infAdic);
    void LerCana(const leitura::Grupo& cana);
    void LerInfNFeSupl(const leitura::Grupo& infNFeSupl);

    // The item readers (NFeXmlReaderItens.cpp).
    void LerDet(const leitura::Grupo& det, TDetCollectionItem& item);
    void LerProd(const leitura::Grupo& prod, TProd& Prod);
    void LerProdEspecificos(const leitura::Grupo& prod, TProd& Prod);
    void LerComb(const leitura::Grupo& comb, TComb& Comb);
    void LerImposto(const leitura::Grupo& imposto, TImposto& Imposto);
    void LerICMS(const leitura::Grupo& icms, TICMS& ICMS);
    void LerIBSCBS(const leitura::Grupo& ibscbs, TIBSCBS& IBSCBS);

    TNFe* FNFe;
};

} // namespace tolv::fiscal
