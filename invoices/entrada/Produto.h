#pragma once
// A product of the company as the purchase entry sees it: a row of CAD_PRODUTOS with its tax
// settings, the sale prices the purchase gives it and its approximate tax burden (IBPT).
#include "app/impostos/IBPT.h"
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::db { class Transaction; }

namespace tolv::invoices {

struct TProduto
{
    int IDProduto = 0;
    QString CodProprio;      // REFERENCIA, the company's own code
    QString CodPropFornec;   // CODIGO_FABRICANTE, the supplier's code for the product
    int IDFornec = 0;
    QString CNPJFabForn;
    QString Descricao;
    QString Unidade;
    QString GTIN;
    QString cBenef;
    QString EXTIPI;
    core::Currency VlrCusto;
    core::Currency VlrVenda;
    QString NCM;
    QString CEST;
    int Origem = 0;
    int CST_ICSM = 0;
    int CSOSN = 0;
    QString ANP;
    QString IndEscala;
    int CST_IPI = 0, CST_PIS = 0, CST_COFINS = 0;
    core::Currency ALIQ_ICMS, ALIQ_IPI, ALIQ_PIS, ALIQ_COFINS;
    QString xPed;
    int nItemPed = 0;
    app::TIBPT IBPT;
    int CFOPEntInt = 0, CFOPEntExt = 0;
    int CFOPSaiInt = 0;
    int CFOPSaiExt = 0;
    int CFOPExterior = 0;
    int CFOPSaiIntNaoContr = 0;
    int CFOPSaiExtNaoContr = 0;
    core::Currency MG_LUCRO;
    core::Currency MG_CUSTO;
    core::Currency PRC_VENDA;
    core::Currency QtdFracao; // sale units in one purchase unit

    // Every field 0 or empty, the IBPT rates too.
    void Limpar();
    // False without reading when aIDFornecedor is 0. Else the product of that supplier whose
    // CODIGO_FABRICANTE is aCodPropFornec: true and loaded (cleared first, IBPT by NCM, EX-TIPI and
    // origin); false and the record untouched when there is none.
    bool GetByCodFornecedor(db::Transaction& ATransacao, int aIDFornecedor, const QString& aCodPropFornec);
};

} // namespace tolv::invoices
