#pragma once
// How the texts a sale keeps beside it (VENDAS_DOCUMENTO_REGISTRO) are stored: each one compressed
// (zlib), and the signed document, once SEFAZ's processed document holds it, as what surrounds its
// NFe element only (the element itself is read from the processed text, which holds it byte for
// byte). So a sale keeps its document once, and every reader gets the very bytes that were kept.
// Rows written by earlier versions (the plain texts) are read as they are.
#include <QByteArray>

namespace tolv::app {

class TTextoGuardado
{
public:
    // The text as stored: compressed, marked so it is never taken for a plain text. Empty stays empty.
    static QByteArray Compactar(const QByteArray& aTexto);
    // The text of a stored value (compressed, or plain as earlier versions kept it). A stored value
    // that cannot be read raises core::Error.
    static QByteArray Expandir(const QByteArray& aGuardado);

    // The signed document aAssinado as stored beside its processed document aProcessado (the plain
    // texts): what surrounds its NFe element, when aProcessado holds that element byte for byte;
    // else aAssinado compressed whole.
    static QByteArray CompactarAssinado(const QByteArray& aAssinado, const QByteArray& aProcessado);
    // The signed document of a stored value, its NFe element taken from the processed document
    // (aProcessado, plain) when it was stored without it. Raises core::Error when it cannot be
    // read back (stored without its element and no processed document holding one).
    static QByteArray ExpandirAssinado(const QByteArray& aGuardado, const QByteArray& aProcessado);
    // Whether the stored signed document leans on the processed one (stored without its NFe element).
    static bool DependeDoProcessado(const QByteArray& aGuardado);

    // The NFe element of a document's text (signed, or inside its nfeProc); empty when it has none.
    static QByteArray ElementoNFe(const QByteArray& aTexto);
};

} // namespace tolv::app
