#include "fiscal/model/NFe.h"

namespace tolv::fiscal {

TNFe::TNFe()
{
    Emit.EnderEmit.cPais = 1058;
    Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    Dest.EnderDest.cPais = 1058;
    Dest.EnderDest.xPais = QStringLiteral("BRASIL");
}

TNFe::TNFe(const TNFe& source) : TNFe()
{
    Assign(source);
}

TNFe& TNFe::operator=(const TNFe& source)
{
    Assign(source);
    return *this;
}

TNFe::~TNFe() = default;

void TNFe::Assign(const TNFe& source)
{
    if (&source == this)
        return;
    infNFe = source.infNFe;
    Ide = source.Ide;
    Emit = source.Emit;
    Avulsa = source.Avulsa;
    Dest = source.Dest;
    Retirada = source.Retirada;
    Entrega = source.Entrega;
    autXML = source.autXML;
    Det = source.Det;
    Total = source.Total;
    Transp = source.Transp;
    Cobr = source.Cobr;
    pag = source.pag;
    infIntermed = source.infIntermed;
    InfAdic = source.InfAdic;
    exporta = source.exporta;
    compra = source.compra;
    cana = source.cana;
    infNFeSupl = source.infNFeSupl;
    infRespTec = source.infRespTec;
    agropecuario = source.agropecuario;
}

} // namespace tolv::fiscal
