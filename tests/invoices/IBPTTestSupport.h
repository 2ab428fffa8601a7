#pragma once
// Small IBPT table files for the invoice tests: a header and the given data lines.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tolv::test {

inline const QByteArray kCabecalhoIBPT =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;"
    "versao;fonte\n";

// One data line of the table with the file's usual validity, key, version and source.
inline QByteArray linhaIBPT(const QByteArray& codigo, const QByteArray& ex, const QByteArray& tipo,
                            const QByteArray& descricao, const QByteArray& taxas = "13.45;20.10;18.00;0.50")
{
    return codigo + ';' + ex + ';' + tipo + ';' + descricao + ';' + taxas + ";01/01/2026;31/03/2026;A1B2C3;26.1.A;IBPT\n";
}

inline QString gravarArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write(conteudo);
    return caminho;
}

} // namespace tolv::test
