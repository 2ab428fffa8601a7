/*
 * Points the NF-e module's shared component at NFC-e work by overwriting its model, CSC and
 * folders in place; callers get a reference to that same object, not a copy, so the settings stay
 * until something configures it again.
 */
#include "invoices/nfce/ComponenteNFCe.h"

#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/PastasNFCe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/modulo/dmNFe.h"

namespace tolv::invoices {

void ConfigurarComponenteNFCe(fiscal::TFiscalNFe& AFiscalNFe)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    fiscal::TConfiguracoesNFe& cfg = AFiscalNFe.Configuracoes();
    cfg.Geral().setModeloDF(fiscal::TnfModeloDF::moNFCe);
    cfg.Geral().setIdCSC(empresa.NFCE_IDCSC.trimmed());
    cfg.Geral().setCSC(app::TSegredosEmpresa::Ler(empresa).CSC);
    app::CriarPastasNFCe(AFiscalNFe);
}

fiscal::TFiscalNFe& ComponenteNFCeAtual()
{
    TdmNFe& dm = dmNFe();
    // Has to run first: it resets the model and folders that the next call sets.
    dm.SetCertificados();
    ConfigurarComponenteNFCe(dm.FiscalNFe1());
    return dm.FiscalNFe1();
}

} // namespace tolv::invoices
