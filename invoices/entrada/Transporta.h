#pragma once
// The carrier of a purchase entry, with the field names of the NF-e layout so that the import can
// copy the document's carrier group into it. IDTransp is the CAD_TRANSPORTADORA key, 0 when none.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::invoices {

struct TTransporta
{
    int IDTransp = 0;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int cUF = 0;
    QString UF;
    int CEP = 0;
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
    int indIEDest = 0;
    QString IE, ISUF, IM;
    QString email;
    int qVol = 0;
    core::Currency pesoL;

    // Every number 0 and every text empty, then the country 1058 "BRASIL".
    void Limpar();
};

// A CPF (11 digits) or CNPJ (14 digits) with its usual punctuation; any other length unchanged.
QString FormatarCPFCNPJ(const QString& ATexto);
// The digits of a text, in order.
QString SoDigitos(const QString& ATexto);

} // namespace tolv::invoices
