/*
 * Runs two recoveries in a fixed order and gathers both in one TResultado. On a fiscal NFC-e
 * terminal, one TNFCeService goes through the pending sales one by one. TRegistraPgtPDV then books
 * outstanding payments on any kind of terminal, so a sale the loop has just concluded can be
 * booked in the same run.
 */
#include "pos/pagamento/RecuperacaoPDV.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "pos/nfce/NFCeService.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "pos/venda/VendaPDV.h"

namespace tolv::pos {

TRecuperacaoPDV::TResultado TRecuperacaoPDV::Executar(TVendaPDV& aVenda)
{
    TResultado resultado;
    if (aVenda.TipoVendaFiscal() && aVenda.NaturezaFiscal() == QLatin1String("NFCE")) {
        // The sales left open by this user, and the ones set aside on this terminal.
        QList<int> pendentes = TVendaPDV::VendasPendentes();
        // A sale found in both lists is looked up once: open 5, 7 and set aside 7, 9 gives 5, 7,
        // 9.
        for (int separada : TVendaPDV::VendasSeparadas())
            if (!pendentes.contains(separada))
                pendentes << separada;
        if (!pendentes.isEmpty()) {
            TNFCeService servico(aVenda.Modulo());
            for (int codigo : pendentes) {
                if (!servico.RecuperarNFCe(codigo)) {
                    // A sale that was not recovered and has no message leaves no trace in the
                    // result.
                    if (!servico.MensagemParada().isEmpty())
                        resultado.Pendentes << servico.MensagemParada();
                    continue;
                }
                ++resultado.NFCeAutorizadas;
                if (const QString texto = servico.RegistradaSemDocumento(); !texto.isEmpty()) {
                    resultado.Concluidas << QStringLiteral("Venda %1: ").arg(codigo) + texto;
                    continue;
                }
                const int cStat = servico.CodigoStatus();
                // Denial is tested first, so a denied document is never announced as issued
                // offline or authorised.
                const QString situacao = fiscal::SituacaoDenegada(cStat) ? QStringLiteral("denegada pela SEFAZ")
                                         : servico.Contingencia()        ? QStringLiteral("emitida em contingência")
                                                                         : QStringLiteral("autorizada pela SEFAZ");
                resultado.Concluidas << QStringLiteral("Venda %1: NFC-e nº %2 %3.").arg(codigo).arg(servico.NumeroAtual()).arg(situacao);
            }
        }
    }
    finance::TRegistraPgtPDV registro;
    registro.FNaturezaFiscal = aVenda.NaturezaFiscal();
    registro.FTipoVendaFiscal = aVenda.TipoVendaFiscal();
    registro.CarregarParametros();
    resultado.VendasRegistradas = registro.RegistrarVendasPendentes();
    // Read after the booking call, whose outcome these lines describe.
    resultado.Pagamentos = registro.Registros();
    return resultado;
}

} // namespace tolv::pos
