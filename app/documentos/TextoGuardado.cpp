#include "app/documentos/TextoGuardado.h"

#include "platform/core/Errors.h"

#include <QString>

namespace tolv::app {

namespace {

// A stored value starts with one of these bytes, which no XML text starts with (a plain text is one
// an earlier version kept). Then comes the zlib stream of qCompress.
constexpr char kCompactado = '\x01';
// The signed document without its NFe element: what comes before it, a NUL byte (never in XML), and
// what comes after it, compressed.
constexpr char kSemElemento = '\x02';

QByteArray Descompactar(const QByteArray& aGuardado)
{
    const QByteArray texto = qUncompress(aGuardado.mid(1));
    if (texto.isEmpty())
        throw core::Error(QStringLiteral("O documento guardado com a venda não pôde ser lido (dados compactados "
                                         "danificados)."));
    return texto;
}

} // namespace

QByteArray TTextoGuardado::ElementoNFe(const QByteArray& aTexto)
{
    const qsizetype inicio = aTexto.indexOf("<NFe");
    const qsizetype fim = aTexto.indexOf("</NFe>");
    return inicio < 0 || fim < inicio ? QByteArray() : aTexto.mid(inicio, fim + 6 - inicio);
}

QByteArray TTextoGuardado::Compactar(const QByteArray& aTexto)
{
    if (aTexto.isEmpty())
        return {};
    return kCompactado + qCompress(aTexto, 9);
}

QByteArray TTextoGuardado::Expandir(const QByteArray& aGuardado)
{
    if (aGuardado.isEmpty())
        return {};
    if (aGuardado.front() == kCompactado)
        return Descompactar(aGuardado);
    if (aGuardado.front() == kSemElemento)
        throw core::Error(QStringLiteral("O documento assinado guardado com a venda depende do documento autorizado, "
                                         "que não foi encontrado."));
    return aGuardado;
}

QByteArray TTextoGuardado::CompactarAssinado(const QByteArray& aAssinado, const QByteArray& aProcessado)
{
    const QByteArray elemento = ElementoNFe(aAssinado);
    if (elemento.isEmpty() || ElementoNFe(aProcessado) != elemento || aAssinado.contains('\0'))
        return Compactar(aAssinado);
    const qsizetype inicio = aAssinado.indexOf(elemento);
    const QByteArray resto = aAssinado.left(inicio) + '\0' + aAssinado.mid(inicio + elemento.size());
    return kSemElemento + qCompress(resto, 9);
}

QByteArray TTextoGuardado::ExpandirAssinado(const QByteArray& aGuardado, const QByteArray& aProcessado)
{
    if (!DependeDoProcessado(aGuardado))
        return Expandir(aGuardado);
    const QByteArray resto = Descompactar(aGuardado);
    const QByteArray elemento = ElementoNFe(aProcessado);
    const qsizetype marca = resto.indexOf('\0');
    if (elemento.isEmpty() || marca < 0)
        throw core::Error(QStringLiteral("O documento assinado guardado com a venda depende do documento autorizado, "
                                         "que não foi encontrado."));
    return resto.left(marca) + elemento + resto.mid(marca + 1);
}

bool TTextoGuardado::DependeDoProcessado(const QByteArray& aGuardado)
{
    return !aGuardado.isEmpty() && aGuardado.front() == kSemElemento;
}

} // namespace tolv::app
