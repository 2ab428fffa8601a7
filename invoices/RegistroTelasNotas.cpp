#include "invoices/RegistroTelasNotas.h"

#include "app/principal/RegistroTelas.h"
#include "invoices/emissao/EmissaoNFe.h"
#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/ibpt/FrmAtualizarIBPT.h"
#include "invoices/lista/FrmNotaFiscal.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/ncm/FrmCadTabelaNCM.h"
#include "invoices/ncm/FrmICMSUF.h"
#include "invoices/nfce/FrmManutencaoNFCe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/reforma/FrmReformaTributariaNCM.h"
#include "invoices/reforma/FrmcClassTrib.h"

namespace tolv::invoices {

void RegistrarTelasNotas(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar<TFrmNfeEntrada>(QStringLiteral("TFrmNfeEntrada"));
    ARegistro.Registrar<TFrmAtualizarIBPT>(QStringLiteral("TFrmAtualizarIBPT"));
    ARegistro.Registrar<TFrmCadTabelaNCM>(QStringLiteral("TFrmCadTabelaNCM"));
    ARegistro.Registrar<TFrmcClassTrib>(QStringLiteral("TFrmcClassTrib"));
    ARegistro.Registrar<TFrmICMSUF>(QStringLiteral("TFrmICMSUF"));
    ARegistro.Registrar<TFrmReformaTributariaNCM>(QStringLiteral("TFrmReformaTributariaNCM"));
    ARegistro.Registrar<TFrmCadNFe>(QStringLiteral("TFrmCadNFe"));
    ARegistro.Registrar<TFrmManutencaoNFCe>(QStringLiteral("TFrmManutencaoNFCe"));
    ARegistro.Registrar<TFrmNotaFiscal>(QStringLiteral("TFrmNotaFiscal"));
    ARegistro.RegistrarModulo(QStringLiteral("TdmNFe"), [] { return std::make_unique<TdmNFe>(); });
    TEmissaoNFe::RegistrarTransmissao();
}

} // namespace tolv::invoices
