#pragma once
// The document folder of an NF-e/NFC-e component as a shop's years of issuing leave it: n small
// files named as kept documents ("<44 digits>-nfe.xml", numbers no benchmark sale uses) in month
// folders under a CNPJ folder of their own. Made again only when the count asked changes.
#include "bench/Tamanho.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <map>

namespace tolv::bench {

inline void guardarDocumentos(const QString& pasta, int n)
{
    static std::map<QString, int> feitos;
    const QString raiz = QDir(pasta).filePath(QStringLiteral("99888777000166"));
    auto feito = feitos.find(pasta);
    if (feito != feitos.end() && feito->second == n)
        return;
    QDir(raiz).removeRecursively();
    constexpr int kPorPasta = 9000; // a month of a shop issuing 300 a day
    for (int i = 0; i < n; ++i) {
        const QString mes = QDir(raiz).filePath(QStringLiteral("%1").arg(200001 + i / kPorPasta));
        if (i % kPorPasta == 0)
            QDir().mkpath(mes);
        // cUF AAMM CNPJ mod serie | nNF | tpEmis cNF cDV
        const QString chave = QStringLiteral("3525019988877700016655001") + QString::number(900000000 + i)
                              + QStringLiteral("1000000000");
        QFile f(QDir(mes).filePath(chave + QStringLiteral("-nfe.xml")));
        if (f.open(QIODevice::WriteOnly))
            f.write("<nfeProc/>");
    }
    feitos[pasta] = n;
}

} // namespace tolv::bench
