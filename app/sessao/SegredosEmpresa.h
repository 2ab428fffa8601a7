#pragma once
// The company's secrets that the fiscal chain needs in clear, read in one place: the A1
// certificate's password (NFE_CERTIFICADO_SENHA) and the NFC-e CSC (NFCE_CSC). Both columns hold
// the text scrambled with TCriptografia and the config.ini key; only the company settings screen
// writes them. Keep the clear texts no longer than the call that needs them.
#include <QString>

namespace tolv::app {

struct TDadosEmpresa;

struct TSegredosEmpresa
{
    QString SenhaCertificado;
    QString CSC;

    // The secrets of a company record (e.g. SessaoEmpresa().DadosEmpresa()); an empty column gives
    // an empty text. A column that is not scrambled text raises core::ConversionError naming the
    // setting. (A text scrambled with another key reads as other text: type it again.)
    static TSegredosEmpresa Ler(const TDadosEmpresa& AEmpresa);
};

} // namespace tolv::app
