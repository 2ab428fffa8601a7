#pragma once
// What a SEFAZ status code says of a document: authorised (in time or late) or denied. The
// NF-e and NFC-e lists, the issuing services and the point of sale judge answers by these sets.
#include <QStringList>

namespace tolv::fiscal {

inline bool SituacaoAutorizada(int aCStat) { return aCStat == 100 || aCStat == 150; }
inline bool SituacaoDenegada(int aCStat) { return aCStat == 110 || aCStat == 301 || aCStat == 302; }

// The same sets as the texts kept in the sales rows' situation code column.
inline QStringList CodigosAutorizada() { return {QStringLiteral("100"), QStringLiteral("150")}; }
inline QStringList CodigosDenegada()
{
    return {QStringLiteral("110"), QStringLiteral("301"), QStringLiteral("302")};
}

} // namespace tolv::fiscal
