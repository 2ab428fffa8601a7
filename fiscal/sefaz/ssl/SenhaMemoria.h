#pragma once
// The in-memory scrambling of a certificate password: XOR with the key taken cyclically, a byte equal
// to its key character left as it is. Applying it twice gives the value back.
#include <QByteArray>

namespace tolv::fiscal {

inline QByteArray EmbaralharSenhaMemoria(const QByteArray& Valor, const QByteArray& Chave)
{
    QByteArray saida = Valor;
    if (Chave.isEmpty())
        return saida;
    for (qsizetype i = 0; i < saida.size(); ++i) {
        const char k = Chave.at(i % Chave.size());
        if (saida.at(i) != k)
            saida[i] = static_cast<char>(saida.at(i) ^ k);
    }
    return saida;
}

} // namespace tolv::fiscal
