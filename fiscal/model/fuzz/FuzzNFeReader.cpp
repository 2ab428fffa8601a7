// libFuzzer entry for the NF-e reader: the input is read as a document (as text, or as bytes
// through a stream, by the first byte), twice into the same model, and the model is copied.
// Errors raised for broken or unknown input are expected; crashes, hangs, leaks and memory
// errors are not.
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

using namespace tolv::fiscal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 12 * 1024 * 1024) // past the parser's 10 MB limit
        return 0;
    const uint8_t escolha = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    if (escolha & 1) {
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        leitor.CarregarArquivo(stream);
    } else {
        leitor.SetArquivo(QString::fromUtf8(bytes));
    }
    for (int vez = 0; vez < ((escolha & 2) ? 2 : 1); ++vez) {
        try {
            leitor.LerXml();
        } catch (const tolv::core::Error&) {
        }
    }
    TNFe copia;
    copia.Assign(nfe);
    (void)copia.Det.Count();
    return 0;
}
