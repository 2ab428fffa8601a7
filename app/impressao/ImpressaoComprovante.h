#pragma once
// The cash shift's withdrawal (sangria) and supply (suprimento) vouchers: 48 columns, shown in the
// voucher preview with the current terminal's receipt printer.
#include "app/utilitarios/ModeloPosPrinter.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

namespace tolv::app {

enum class TTipoComprovante { Sangria, Suprimento };

struct TDadosComprovante
{
    int NumeroOperacao = 0;
    QDateTime DataHora;
    int OperadorID = 0;
    QString OperadorNome;
    core::Currency Valor;
    QString Origem;  // the withdrawal's cash register, the supply's source
    QString Destino; // the withdrawal's destination, the supply's cash register
    QString Motivo;
};

class TImpressaoComprovante
{
public:
    static constexpr int Colunas = 48;

    // The voucher's lines for that company; AAgora is the time printed in the footer.
    static QStringList Montar(TTipoComprovante ATipo, const TDadosComprovante& ADados, const QString& ARazaoSocial,
                              const QString& ACNPJ, const QDateTime& AAgora);

    // The printer the vouchers go to: the current terminal's MODELOESCPOS and PORTAESCPOS; a
    // terminal without a port falls back to Epson ESC/POS on "RAW:EPSON TM-T20 Receipt".
    static std::pair<TPosPrinterModelo, QString> ImpressoraDoTerminal();

    // Build the voucher for the current company and show it in the voucher preview (modal).
    static void ImprimirSangria(int ANumeroOperacao, const QDateTime& ADataHora, int AOperadorID,
                                const QString& AOperadorNome, const core::Currency& AValor, const QString& ACaixaOrigem,
                                const QString& ADestino, const QString& AMotivo);
    static void ImprimirSuprimento(int ANumeroOperacao, const QDateTime& ADataHora, int AOperadorID,
                                   const QString& AOperadorNome, const core::Currency& AValor, const QString& AOrigem,
                                   const QString& ACaixaDestino, const QString& AMotivo);

private:
    static void Imprimir(TTipoComprovante ATipo, const TDadosComprovante& ADados);
};

} // namespace tolv::app
