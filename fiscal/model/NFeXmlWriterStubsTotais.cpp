// TEMPORARY placeholders of the NF-e writer's totals, transport, billing, payment, closing and tax-reform builders, not written yet.
// Each returns "nothing to write" so the writer compiles and runs meanwhile. Whoever implements a
// builder (in its own source file) DELETES its placeholder here in the same commit; when the last
// one is gone, delete this file.
#include "fiscal/model/NFeXmlWriter.h"

namespace tolv::fiscal {

// ---- tax reform ---------------------------------------------------------------------------------
TNoXml TNFeXmlWriter::GerarDetImpostoIBSCBS(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarIdegCompraGov() { return nullptr; }
TNoXml TNFeXmlWriter::GerarIdegPagAntecipado() { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetDFeReferenciado(int) { return nullptr; }

// ---- totals, transport, billing, payment and closing groups --------------------------------------
TNoXml TNFeXmlWriter::GerarTotal() { return nullptr; }
TNoXml TNFeXmlWriter::GerarTransp() { return nullptr; }
TNoXml TNFeXmlWriter::GerarCobr() { return nullptr; }
TListaNoXml TNFeXmlWriter::GerarPag() { return {}; }
TNoXml TNFeXmlWriter::GerarInfIntermed() { return nullptr; }
TNoXml TNFeXmlWriter::GerarInfAdic() { return nullptr; }
TNoXml TNFeXmlWriter::GerarExporta() { return nullptr; }
TNoXml TNFeXmlWriter::GerarCompra() { return nullptr; }
TNoXml TNFeXmlWriter::GerarCana() { return nullptr; }
TNoXml TNFeXmlWriter::GerarInfRespTec() { return nullptr; }
TNoXml TNFeXmlWriter::GerarProtNFe() { return nullptr; }

} // namespace tolv::fiscal
