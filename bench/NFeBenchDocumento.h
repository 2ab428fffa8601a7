/*
 * Fills a caller-owned NFC-e in place with fixed header and emitter data, then appends numbered
 * items, so the item count alone sets the document's size. Items are added to whatever Det already
 * holds, so a second call on the same object would repeat the numbers from 1.
 */
#pragma once
// The NFC-e the fiscal XML benchmarks write and read: a sale of `itens` items at a small shop in
// São Paulo, items with GTIN, discount and the Simples Nacional emitter's defaults.
#include "fiscal/model/NFe.h"

#include <QDateTime>
#include <QTimeZone>

namespace tolv::bench {

inline void PreencherNFCe(tolv::fiscal::TNFe& nfe, int itens)
{
    using namespace tolv::fiscal;
    nfe.infNFe.Versao = 4.0;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 10203040;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = 65;
    ide.serie = 1;
    ide.nNF = 123;
    // A fixed moment with an explicit offset of -10800 seconds (-03:00) keeps the document
    // independent of the machine's clock and time zone.
    ide.dEmi = QDateTime(QDate(2025, 3, 10), QTime(14, 30), QTimeZone(-3 * 3600));
    ide.tpNF = TTipoNFe::tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = TFiscalTipoImpressao::tiNFCe;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.verProc = QStringLiteral("Tolv 1.0");

    nfe.Emit.CNPJCPF = QStringLiteral("11222333000181");
    nfe.Emit.xNome = QStringLiteral("LOJA EXEMPLO LTDA");
    nfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    nfe.Emit.EnderEmit.nro = QStringLiteral("100");
    nfe.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    nfe.Emit.EnderEmit.cMun = 3550308;
    nfe.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    nfe.Emit.EnderEmit.UF = QStringLiteral("SP");
    // An integer drops the leading zero of 01001000; writing that zero here would make the literal
    // octal.
    nfe.Emit.EnderEmit.CEP = 1001000;
    nfe.Emit.IE = QStringLiteral("110042490114");
    nfe.Emit.CRT = TnfCRT::crtSimplesNacional;

    // With itens at zero or below, no item is added.
    for (int i = 1; i <= itens; ++i) {
        TProd& p = nfe.Det.New().Prod;
        p.nItem = i;
        p.cProd = QString::number(1000 + i);
        p.cEAN = QStringLiteral("7891000315507");
        p.cEANTrib = p.cEAN;
        p.xProd = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i);
        p.NCM = QStringLiteral("96081000");
        p.CFOP = QStringLiteral("5102");
        p.uCom = QStringLiteral("UN");
        p.qCom = 2;
        p.vUnCom = 1.5;
        // Must stay quantity times unit price: 2 x 1.5 = 3, before the discount.
        p.vProd = 3;
        p.uTrib = QStringLiteral("UN");
        p.qTrib = 2;
        p.vUnTrib = 1.5;
        p.vDesc = tolv::core::Currency::fromDouble(0.1);
    }
}

} // namespace tolv::bench
