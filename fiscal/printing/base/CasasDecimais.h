#pragma once
// Number formats of a printout: quantities, unit values and rates, either by a count of decimals
// or by a mask (platform/core formatMask).
#include <QString>

namespace tolv::fiscal {

enum class TDetFormato { tdetInteger, tdetMascara };

class TCasasDecimais
{
public:
    TDetFormato Formato = TDetFormato::tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");
    QString MaskAliquota = QStringLiteral(",0.00");

    // Decimals of quantities, clamped to 0..4.
    int qCom() const { return FqCom; }
    void setqCom(int Value);
    // Decimals of unit values, clamped to 0..10.
    int vUnCom() const { return FvUnCom; }
    void setvUnCom(int Value);
    // Decimals of rates, clamped to 0..4.
    int Aliquota() const { return FAliquota; }
    void setAliquota(int Value);

    // The mask of n decimals: "0" for none, else ",0." and n zeros (",0.00" for 2).
    static QString MascaraDecimais(int ACasas);
    // The decimals a quantity really has (0..4, the decimals of qCom in the document): 0.456 -> 3.
    static int CasasSignificativas(double AValor);

private:
    int FqCom = 2;
    int FvUnCom = 2;
    int FAliquota = 2;
};

} // namespace tolv::fiscal
