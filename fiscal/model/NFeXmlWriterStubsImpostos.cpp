// TEMPORARY placeholders of the NF-e writer's item tax builders, not written yet.
// Each returns "nothing to write" so the writer compiles and runs meanwhile. Whoever implements a
// builder (in its own source file) DELETES its placeholder here in the same commit; when the last
// one is gone, delete this file.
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

} // namespace tolv::fiscal
