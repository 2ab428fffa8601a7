#include "invoices/nfce/ComponenteNFCe.h"

#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"

namespace tolv::invoices {

void ConfigurarComponenteNFCe(fiscal::TFiscalNFe& AFiscalNFe)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    fiscal::TConfiguracoesNFe& cfg = AFiscalNFe.Configuracoes();
    cfg.Geral().setModeloDF(fiscal::TnfModeloDF::moNFCe);
    cfg.Geral().setIdCSC(empresa.NFCE_IDCSC.trimmed());
    cfg.Geral().setCSC(app::TSegredosEmpresa::Ler(empresa).CSC);
}

} // namespace tolv::invoices
