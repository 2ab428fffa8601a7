#pragma once
// The card payment the point of sale is recording, kept by the company session. Filled and read by
// the point of sale; cleared when the session is created.
#include "fiscal/model/CodigosNFe.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>
#include <QTime>

namespace tolv::app {

struct TCartaoPagamento
{
    int IDVenda = 0;
    int IDCaixa = 0;
    int IDOperador = 0;
    QDateTime Data;
    QTime Hora;
    int IDBandeiraCartao = 0;
    QString BandeiraNome;
    fiscal::TnfBandeiraCartao BandeiraCartao = fiscal::TnfBandeiraCartao::bcOutros;
    QString BandeiraCNPJ;
    QString TipoPagto;
    core::Currency ValorTransacao;
    QString Enviado;
    QString Documento_NSU;
    QString CodigoCartao;
    QString Autorizacao;
    QString DebitoCredito;
    fiscal::TnfFormaPagamento FormaPagamento = fiscal::TnfFormaPagamento::fpOutro;
    QString EnviadaServidor;
    QString TEF;
    QString POS;
    QString Conferido;

    int DebitoIDBandeiraCartao = 0;
    core::Currency DebitoValor;
    QString DebitoBandeiraNome;
    fiscal::TnfBandeiraCartao DebitoBandeiraCartao = fiscal::TnfBandeiraCartao::bcOutros;
    QString DebitoBandeiraCNPJ;
    QString DebitoDocumento_NSU;
    fiscal::TnfFormaPagamento DebitoFormaPagamento = fiscal::TnfFormaPagamento::fpOutro;
    QString DebitoAutorizacao;

    core::Currency CreditoValor;
    int CreditoIDBandeiraCartao = 0;
    QString CreditoBandeiraNome;
    fiscal::TnfBandeiraCartao CreditoBandeiraCartao = fiscal::TnfBandeiraCartao::bcOutros;
    QString CreditoBandeiraCNPJ;
    QString CreditoDocumento_NSU;
    fiscal::TnfFormaPagamento CreditoFormaPagamento = fiscal::TnfFormaPagamento::fpOutro;
    QString CreditoAutorizacao;

    // Numbers 0, texts empty, no date or time, brands bcOutros, payment forms fpOutro.
    // (the member initialisers above are the cleared state)
    void LimparCampos() { *this = TCartaoPagamento(); }
};

} // namespace tolv::app
