#pragma once
// The published NF-e schema set travels inside the program and is installed into
// <base>/Schemas/NFe, where the signer's validation and the version lookups read it.
#include <QString>
#include <QStringList>

namespace tolv::fiscal {

// The name of the set the program carries ("PL_010_V1.30").
QString ConjuntoSchemasNFe();

// Copies the files of the set that are missing in the folder (default <base>/Schemas/NFe), or all
// of them when the folder's marker names an older set; files the shop put there stay. Gives the
// names of the files written. tolv::core::FileError when the folder cannot be written.
QStringList InstalarSchemasNFe(const QString& Pasta = {});

} // namespace tolv::fiscal
