#include "pos/pagamento/RecuperacaoPDV.h"

#include "pos/nfce/NFCeService.h"
#include "pos/pagamento/RegistraPgtPDV.h"
#include "pos/venda/VendaPDV.h"

namespace tolv::pos {

TRecuperacaoPDV::TResultado TRecuperacaoPDV::Executar(TVendaPDV& aVenda)
{
    TResultado resultado;
    if (aVenda.TipoVendaFiscal() && aVenda.NaturezaFiscal() == QLatin1String("NFCE")) {
        const QList<int> pendentes = TVendaPDV::VendasPendentes();
        if (!pendentes.isEmpty()) {
            TNFCeService servico(aVenda.Modulo());
            for (int codigo : pendentes)
                resultado.NFCeAutorizadas += servico.RecuperarNFCe(codigo) ? 1 : 0;
        }
    }
    TRegistraPgtPDV registro;
    registro.FNaturezaFiscal = aVenda.NaturezaFiscal();
    registro.FTipoVendaFiscal = aVenda.TipoVendaFiscal();
    registro.CarregarParametros();
    resultado.VendasRegistradas = registro.RegistrarVendasPendentes();
    return resultado;
}

} // namespace tolv::pos
