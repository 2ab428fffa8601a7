// TEMPORARY placeholders of the NF-e writer's group builders that are not written yet.
//
// Each function below returns "nothing to write" (null, or an empty list) so that the writer
// compiles and runs while these builders are being built in their own source files:
//   - item taxes (ICMS, IPI, II, PIS, PISST, COFINS, COFINSST, ISSQN, ICMSUFDest, impostoDevol,
//     gCred, obsItem): e.g. NFeXmlWriterIcms.cpp, NFeXmlWriterImpostos.cpp;
//   - totals, transport, billing, payment, closing groups, protNFe and the tax-reform groups
//     (IBSCBS, gCompraGov, gPagAntecipado, DFeReferenciado): e.g. NFeXmlWriterTotais.cpp,
//     NFeXmlWriterReforma.cpp.
// Whoever implements a builder DELETES its placeholder here in the same commit. When the last one
// is gone, delete this file.
#include "fiscal/model/NFeXmlWriter.h"

namespace tolv::fiscal {

// ---- item taxes ---------------------------------------------------------------------------------
TNoXml TNFeXmlWriter::GerarDetImpostoICMS(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoIPI(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoII(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoPIS(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoPISST(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoCOFINS(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoCOFINSST(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoISSQN(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoICMSUFDest(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetImpostoDevol(int) { return nullptr; }
TListaNoXml TNFeXmlWriter::GerarDetProdgCred(int) { return {}; }
TNoXml TNFeXmlWriter::GerarDetObsItem(int) { return nullptr; }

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
