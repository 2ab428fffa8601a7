/*
 * Checks a range of NF-e numbers, has SEFAZ void it and books the voided numbers. Validar judges
 * the fields first and then, through ConferirFaixa, whether kept documents already hold a number
 * of the range. Inutilizar asks for the user's permission and checks the range again before the
 * request, and books the numbers only after SEFAZ's answer. Refusals of the checks travel as texts
 * and results, while Inutilizar raises its own as exceptions.
 */
#include "invoices/eventos/InutilizacaoNFe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/NumerosGuardados.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/toolkit/Documentos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace tolv::invoices {

namespace {

// Pads with zeros to six digits: 42 gives 000042, while 1234567 stays whole.
QString Seis(int ANumero)
{
    return QStringLiteral("%1").arg(ANumero, 6, 10, QLatin1Char('0'));
}

} // namespace

TInutilizacaoNFe::TInutilizacaoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe) : FBanco(ABanco), FNFe(ANFe) {}

// Counts the trimmed text, the same length ValidarCampos measures.
QString TInutilizacaoNFe::Contador(const QString& AJustificativa)
{
    return QStringLiteral(" Caracteres: %1 / mínimo: 15").arg(AJustificativa.trimmed().size());
}

// Judges the values alone, without the database. The first failure is the one returned, so the
// order decides which message and field the user gets; only the justification's is marked as an
// error, the others as warnings.
TValidacaoInutilizacao TInutilizacaoNFe::ValidarCampos(const TDadosInutilizacao& d)
{
    const int tamanho = int(d.Justificativa.trimmed().size());
    if (tamanho < Minimo)
        return {QStringLiteral("JUSTIFICATIVA INVÁLIDA!\r\n\r\nA justificativa deve ter no mínimo 15 caracteres.\r\n\r\n"
                               "Caracteres informados: %1\r\nCaracteres necessários: 15")
                    .arg(tamanho),
                true, TCampoInutilizacao::Justificativa};
    if (d.NumeroInicial <= 0)
        return {QStringLiteral("Número inicial deve ser maior que zero!"), false, TCampoInutilizacao::NumeroInicial};
    if (d.NumeroFinal <= 0)
        return {QStringLiteral("Número final deve ser maior que zero!"), false, TCampoInutilizacao::NumeroFinal};
    // Both numbers are above zero by now. Equal ones pass, as 5 to 5 voids a single number; 10 to
    // 5 is refused.
    if (d.NumeroFinal < d.NumeroInicial)
        return {QStringLiteral("NUMERAÇÃO INVÁLIDA!\r\n\r\nNúmero inicial não pode ser maior que o número final!\r\n\r\n"
                               "Número inicial: %1\r\nNúmero final: %2")
                    .arg(d.NumeroInicial)
                    .arg(d.NumeroFinal),
                false, TCampoInutilizacao::NumeroInicial};
    if (d.Serie <= 0)
        return {QStringLiteral("Série deve ser maior que zero!"), false, TCampoInutilizacao::Serie};
    // The form's spin box has the same limits, but values can also come from elsewhere.
    if (d.Ano < 2010 || d.Ano > 2050)
        return {QStringLiteral("Ano deve estar entre 2010 e 2050!"), false, TCampoInutilizacao::Ano};
    // A result left at its defaults is the accepted one.
    return {};
}

TValidacaoInutilizacao TInutilizacaoNFe::Validar(int AEmpresa, const TDadosInutilizacao& ADados)
{
    TValidacaoInutilizacao v = ValidarCampos(ADados);
    // Stopping here keeps an inverted or zero range away from the database search.
    if (!v.Aceita())
        return v;
    const QString faixa = ConferirFaixa(AEmpresa, ADados.Serie, ADados.NumeroInicial, ADados.NumeroFinal);
    // Whatever text ConferirFaixa returns refuses the range, be it a list of numbers in use or a
    // failed search.
    if (!faixa.isEmpty())
        return {faixa, true, TCampoInutilizacao::NumeroInicial};
    return {};
}

// Empty means that no kept document holds a number of the range. A search that fails returns its
// error as text instead of raising, so a range that could not be checked is refused and not taken
// as free.
QString TInutilizacaoNFe::ConferirFaixa(int AEmpresa, int ASerie, int AInicial, int AFinal)
{
    try {
        db::TransactionOptions opcoes;
        // The check only reads; the numbers are booked later, in a transaction of its own.
        opcoes.readOnly = true;
        db::Transaction t(FBanco, opcoes);
        t.start();
        // The one rule of the numbers kept documents hold: authorised, cancelled, denied, issued in
        // contingency, or sent and not answered (it may be at SEFAZ).
        QStringList linhas;
        for (const app::TNumeroGuardado& g :
             app::TNumerosGuardados::NaFaixa(t, AEmpresa, QStringLiteral("NFE"), QString::number(ASerie), AInicial, AFinal))
            linhas << QStringLiteral("  • NFe %1 | Venda: %2 | Data: %3 | Situação: %4")
                          .arg(Seis(g.Numero), QString::number(g.Venda),
                               g.Emissao.toString(QStringLiteral("dd/MM/yyyy")), g.Situacao);
        t.commit();
        if (linhas.isEmpty())
            return {};
        QString texto = QStringLiteral("⚠️ NUMERAÇÃO JÁ UTILIZADA!\r\n\r\nNão é possível inutilizar esta faixa de numeração!\r\n\r\n"
                                       "Série: %1\r\nFaixa solicitada: %2 a %3\r\n\r\n"
                                       "Foram encontradas %4 nota(s) fiscal(is) emitida(s):\r\n\r\n")
                            .arg(ASerie)
                            .arg(Seis(AInicial), Seis(AFinal))
                            .arg(linhas.size());
        // The lines are appended after the placeholders are filled, so a % in a situation's text
        // is not taken for one.
        for (const QString& linha : linhas)
            texto += linha + QStringLiteral("\r\n");
        texto += QStringLiteral("\r\n📌 AÇÃO NECESSÁRIA:\r\n1. Revise a numeração informada\r\n"
                                "2. Verifique se as notas listadas foram realmente emitidas\r\n"
                                "3. Inutilize apenas números que NÃO foram utilizados");
        return texto;
    } catch (const std::exception& erro) {
        return QStringLiteral("❌ ERRO AO VALIDAR NUMERAÇÃO\r\n\r\nNão foi possível verificar se a numeração está disponível.\r\n\r\n"
                              "Erro: ")
               + core::messageOf(erro) + QStringLiteral("\r\n\r\nVerifique a conexão com o banco de dados.");
    }
}

// The justification goes in with the numbers in one arg call: a "%1" typed by the user stays as
// typed, where a later chained arg would replace it. Numbers 7 to 12 read "000007 a 000012".
QString TInutilizacaoNFe::TextoConfirmacao(const TDadosInutilizacao& d)
{
    return QStringLiteral("INUTILIZAR NUMERAÇÃO DE NFe\r\n\r\nTem certeza que deseja inutilizar?\r\n\r\nAno: %1\r\nSérie: %2\r\n"
                          "Numeração: %3 a %4\r\n\r\nJustificativa: %5\r\n\r\n⚠️ Esta ação NÃO pode ser desfeita!")
        .arg(d.Ano)
        .arg(d.Serie)
        .arg(Seis(d.NumeroInicial), Seis(d.NumeroFinal), d.Justificativa);
}

// Expects data that already passed Validar, since only the range is checked again here. Returns
// the success text for status 102 alone; every other outcome raises.
QString TInutilizacaoNFe::Inutilizar(const QString& ACNPJ, const TDadosInutilizacao& d)
{
    // After the dialog and the question: a user stopped while they were open voids nothing.
    app::ExigirUsuarioAntesDoPasso(FBanco, QStringLiteral("FrmNotaFiscal"), QStringLiteral("EXCLUIR"),
                              QStringLiteral("inutilizar números de NF-e"), QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    // Asked again right before the request: another terminal may have issued a number of the range
    // since the form checked it. A kept document's number is never voided.
    const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    // The range is checked and booked for the session's company; ACNPJ serves only the request. A
    // failed search also stops the request, as its error text is not empty.
    const QString emUso = ConferirFaixa(empresa, d.Serie, d.NumeroInicial, d.NumeroFinal);
    if (!emUso.isEmpty())
        throw core::UserMessageError(emUso);
    const QString digitos = toolkit::SomenteNumeros(ACNPJ);
    // Held outside the try because the status and reason are read from it after a refusal has
    // raised as well.
    fiscal::TNFeInutilizacao& inut = FNFe.WebServices().Inutilizacao();
    try {
        FNFe.WebServices().Inutiliza(digitos, d.Justificativa, d.Ano, 55, d.Serie, d.NumeroInicial, d.NumeroFinal);
    } catch (const std::exception&) {
        // SEFAZ answered with a refusal: its code and reason tell the user; a failure without an
        // answer goes on as it came.
        if (inut.cStat() == 0 || inut.cStat() == 102)
            throw;
    }
    // Voided at SEFAZ (now, or already before: 563): booked as NF-e rows of the series, and the
    // counter moved past them, so no later NF-e is drawn on a voided number.
    if (inut.cStat() == 102 || inut.cStat() == 563)
        app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
            // Runs after SEFAZ has answered, so an error here leaves numbers voided there and not
            // booked. Sending the same range again gets 563, which comes through here and books
            // them.
            app::TNumerosGuardados::RegistrarInutilizados(t, empresa, 55, QString::number(d.Serie), d.NumeroInicial,
                                                          d.NumeroFinal);
        });
    // A 563 ends here too: the user sees SEFAZ's code and reason, though the booking above has
    // already run.
    if (inut.cStat() != 102)
        throw core::Error(QStringLiteral("ERRO AO INUTILIZAR\r\n\r\nCódigo: %1\r\nMotivo: %2").arg(inut.cStat()).arg(inut.xMotivo()));
    return QStringLiteral("INUTILIZAÇÃO REALIZADA COM SUCESSO!\r\n\r\nProtocolo: %1\r\n\r\nAno: %2\r\nSérie: %3\r\nNumeração: %4 a %5")
        .arg(inut.Protocolo())
        .arg(d.Ano)
        .arg(d.Serie)
        .arg(d.NumeroInicial)
        .arg(d.NumeroFinal);
}

} // namespace tolv::invoices
