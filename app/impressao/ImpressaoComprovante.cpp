/*
 * Builds the text of a cash withdrawal or supply voucher and opens it in the preview window.
 * ImprimirSangria and ImprimirSuprimento pack their arguments into one record and pass it to
 * Imprimir, which adds the company from the session, has Montar lay out the lines and asks
 * ImpressoraDoTerminal for the printer. Printing itself is left to the user in that window.
 */
#include "app/impressao/ImpressaoComprovante.h"

#include "app/impressao/FrmVisualizarImpressao.h"
#include "app/impressao/ImpressaoHelper.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"

namespace tolv::app {

namespace {

// Stands in when the terminal has no receipt port configured.
const QString kPortaPadrao = QStringLiteral("RAW:EPSON TM-T20 Receipt");

} // namespace

// Works from its arguments alone and reads neither session nor clock. Two times appear:
// ADados.DataHora, that of the operation, in the body, and AAgora, that of building the voucher,
// in the footer.
QStringList TImpressaoComprovante::Montar(TTipoComprovante ATipo, const TDadosComprovante& ADados,
                                          const QString& ARazaoSocial, const QString& ACNPJ, const QDateTime& AAgora)
{
    using H = TImpressaoHelper;
    // The two kinds share one layout and differ only in the title and the caption above the
    // amount.
    const bool sangria = ATipo == TTipoComprovante::Sangria;
    const QString igual = H::LinhaSeparadora(Colunas, QLatin1Char('='));
    const QString traco = H::LinhaSeparadora(Colunas, QLatin1Char('-'));
    auto centro = [](const QString& t) { return H::CentralizarTexto(t, Colunas); };

    QStringList l;
    l << QString() << igual
      << centro(sangria ? QStringLiteral("COMPROVANTE DE SANGRIA") : QStringLiteral("COMPROVANTE DE SUPRIMENTO"))
      << igual << QString();

    l << centro(ARazaoSocial);
    // A blank CNPJ leaves out the whole line, so no label is printed without a number.
    if (!ACNPJ.trimmed().isEmpty())
        l << centro(QStringLiteral("CNPJ: ") + ACNPJ);
    l << QString();

    l << traco << QString()
      << H::FormatarLinhaDupla(QStringLiteral("Nº Operacao:"), QString::number(ADados.NumeroOperacao), Colunas)
      << H::FormatarLinhaDupla(QStringLiteral("Data/Hora:"), ADados.DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                               Colunas)
      << QString() << H::FormatarLinhaDupla(QStringLiteral("Operador:"), QString::number(ADados.OperadorID), Colunas)
      << H::FormatarLinhaDupla(QStringLiteral("Nome:"), ADados.OperadorNome, Colunas) << QString();

    l << traco << QString() << QStringLiteral("Origem: ") + ADados.Origem << QStringLiteral("Destino: ") + ADados.Destino
      << QString();

    l << centro(sangria ? QStringLiteral("VALOR DA SANGRIA") : QStringLiteral("VALOR DO SUPRIMENTO"))
      << centro(H::FormatarMoeda(ADados.Valor)) << QString();

    // A reason made only of spaces counts as none, and the block goes together with its own rule.
    // The reason is one entry of the list and is not wrapped to Colunas here.
    if (!ADados.Motivo.trimmed().isEmpty())
        l << traco << QString() << QStringLiteral("Motivo:") << ADados.Motivo << QString();

    // The three blank lines after the rule leave room to sign above the signature line.
    l << traco << QString() << QString() << QString() << H::LinhaSeparadora(40, QLatin1Char('_'))
      << centro(QStringLiteral("Assinatura do Operador")) << QString();

    l << igual << centro(QStringLiteral("Sistema de Gestão"))
      << centro(AAgora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))) << igual << QString() << QString();
    return l;
}

// The port decides for both values: when it is blank the terminal's model is ignored too, so the
// default port is always paired with the Epson model.
std::pair<TPosPrinterModelo, QString> TImpressaoComprovante::ImpressoraDoTerminal()
{
    const TDadosTerminal& terminal = SessaoEmpresa().TerminalAtual();
    if (terminal.PORTAESCPOS.trimmed().isEmpty())
        return {TPosPrinterModelo::ppEscPosEpson, kPortaPadrao};
    return {TUtilitarios::StrToModeloPosPrinter(terminal.MODELOESCPOS), terminal.PORTAESCPOS};
}

void TImpressaoComprovante::Imprimir(TTipoComprovante ATipo, const TDadosComprovante& ADados)
{
    const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
    // The session supplies the company and the clock is read here, just before the lines are
    // built.
    const QStringList linhas =
        Montar(ATipo, ADados, empresa.RAZAO_SOCIAL, empresa.CNPJ, QDateTime::currentDateTime());
    const auto [modelo, porta] = ImpressoraDoTerminal();
    TFrmVisualizarImpressao::Visualizar(ATipo == TTipoComprovante::Sangria ? QStringLiteral("Comprovante de Sangria")
                                                                           : QStringLiteral("Comprovante de Suprimento"),
                                        linhas.join(QLatin1Char('\n')), modelo, porta);
}

void TImpressaoComprovante::ImprimirSangria(int ANumeroOperacao, const QDateTime& ADataHora, int AOperadorID,
                                            const QString& AOperadorNome, const core::Currency& AValor,
                                            const QString& ACaixaOrigem, const QString& ADestino, const QString& AMotivo)
{
    // The braces fill the record by position. Origin, destination and reason are all strings, so
    // swapping two of them would still compile and print under the wrong labels.
    Imprimir(TTipoComprovante::Sangria,
             {ANumeroOperacao, ADataHora, AOperadorID, AOperadorNome, AValor, ACaixaOrigem, ADestino, AMotivo});
}

void TImpressaoComprovante::ImprimirSuprimento(int ANumeroOperacao, const QDateTime& ADataHora, int AOperadorID,
                                               const QString& AOperadorNome, const core::Currency& AValor,
                                               const QString& AOrigem, const QString& ACaixaDestino,
                                               const QString& AMotivo)
{
    // Same positions as for a withdrawal, but here the cash register is the destination, so
    // ACaixaDestino comes after AOrigem.
    Imprimir(TTipoComprovante::Suprimento,
             {ANumeroOperacao, ADataHora, AOperadorID, AOperadorNome, AValor, AOrigem, ACaixaDestino, AMotivo});
}

} // namespace tolv::app
