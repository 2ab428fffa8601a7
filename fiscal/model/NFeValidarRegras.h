#pragma once
// Local check of the business rules that SEFAZ applies when it receives an NF-e or NFC-e, so that
// the user sees the reason before sending instead of a rejection from the web service.
//
// Each rule carries the code of the rejection it anticipates and its message. The validator reads
// a filled TNFe, never changes it, runs every rule that applies to the document's model, layout
// version and purpose, and collects the messages of all failed rules in execution order: the
// general rules, then the NF-e (model 55) or NFC-e (model 65) rules, the common rules, the rules
// of each item in list order, the rules on the totals and the payment rules. A failed rule is
// data: nothing raises and no rule stops the others.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosServicos.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

class TNFe;

// The ICMS situations an NFC-e item cannot carry (rejections 766 and 383): CST 10, 30, 50, 51 and
// 70; CSOSN 101, 201, 202 and 203. The point of sale refuses such a product when it is entered.
bool CSTIndevidoNFCe(TCSTIcms aCST);
bool CSOSNIndevidoNFCe(TCSOSNIcms aCSOSN);

class TNFeValidarRegras
{
public:
    // Keeps the document (not owned; it must outlive the validator).
    explicit TNFeValidarRegras(const TNFe& AOwner);

    const TNFe& NFe() const { return *FNFe; }

    // Environment of the web service that will receive the document.
    TFiscalTipoAmbiente Ambiente = TFiscalTipoAmbiente::taProducao;
    // Code 1 to 9 of the configured emission form (the tpEmis code, not the enumeration ordinal).
    int tpEmis = 0;
    // IBGE code of the configured (authorising) UF.
    int CodigoUF = 0;
    // Configured layout version and UF; kept for the caller, no rule reads them (the rules read
    // the document's own version).
    TnfVersaoDF VersaoDF = TnfVersaoDF::ve200;
    QString UF;

    // Runs every rule with `Agora` as the receiving time. True when no rule failed (Erros is then
    // empty); otherwise false and Erros holds "Erro(s) nas Regras de negócios da NF-e: " + nNF,
    // CR LF, and each failed rule's message followed by CR LF. Each call starts afresh.
    bool Validar(const QDateTime& Agora);

    // The text of the last run.
    const QString& Erros() const { return FErros; }

private:
    const TNFe* FNFe;
    QDateTime FAgora;
    QString FErros;
};

} // namespace tolv::fiscal
