#pragma once
// The fiscal toolkit's PIX component: the receiver (name, postal code, city, state), the bank PSP
// that only holds the company's PIX key, the environment and the receiving time-out, and the
// static BR Code built from them. No payment service is called: the code is built here.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::pix {

enum class TAmbientePIX { Producao, Homologacao };

struct TRecebedorPIX
{
    QString Nome;   // up to 25 characters in the code
    QString CEP;    // digits only in the code
    QString Cidade; // up to 15 characters in the code
    QString UF;
};

// The bank PSP of the component: the key payments go to.
struct TPSPBancario
{
    QString ChavePIX;
};

class TFiscalPIX
{
public:
    TRecebedorPIX Recebedor;
    TPSPBancario PSP;
    TAmbientePIX Ambiente = TAmbientePIX::Producao;
    int TimeoutRecebimento = 90000; // milliseconds

    // The static BR Code: payload format "01"; the merchant account (26) with the GUI
    // "br.gov.bcb.pix", the key (01) and the additional information (02, cut so that field 26
    // stays within 99 characters, left out when nothing fits); category "0000"; currency "986";
    // the amount (54, "." and two decimals, left out when not above 0); country "BR"; the
    // receiver's name and city (upper case, no accents); the postal code's digits (61, when any);
    // the transaction id (62/05: letters and digits, up to 25, "***" when empty); the CRC (63).
    // Raises core::ArgumentError when the key, the name or the city is empty, or the key is too
    // long for field 26.
    QString GerarQRCodeEstatico(core::Currency AValor, const QString& AInfoAdicional, const QString& ATxID) const;
};

} // namespace tolv::pix
