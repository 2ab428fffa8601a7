/*
 * Reads a cash shift's figures, checks them against what the cashier counted and writes the
 * closing. The expected path is CaixaAberto for the shift, CarregarDados for its figures, Validar
 * on the difference, then Fechar with those same figures inside TDadosFechamento. Fechar locks the
 * shift, computes the figures again through the same LerLinhas and TSaldoCaixa::Calcular, and
 * writes only if they still match. The set-aside sales it found stay in FSeparadas for the caller
 * to read afterwards.
 */
#include "finance/caixa/FechamentoCaixa.h"

#include "app/banco/LeituraTravada.h"
#include "app/banco/TransacaoPropria.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "app/log/ClassificacaoErros.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/LogFinanceiro.h"
#include "finance/caixa/VendasCaixa.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>
#include <QTime>
#include <utility>

namespace tolv::finance {

using core::Currency;

// The base message is built from both summaries, but only the new one is kept, so whoever catches
// this can show it and send it back as the next TDadosFechamento::Resumo.
TCaixaAlterado::TCaixaAlterado(const TResumoCaixa& AAntes, const TResumoCaixa& AAgora)
    : core::Error(Texto(AAntes, AAgora)), Resumo(AAgora)
{
}

// Only the balance is quoted before and after; entries and exits are the current ones. With 500
// loaded and a sale of 120 booked since, the text says the balance went from 500 to 620.
QString TCaixaAlterado::Texto(const TResumoCaixa& AAntes, const TResumoCaixa& AAgora)
{
    return QStringLiteral("Houve lançamentos no caixa depois que os dados foram carregados: o saldo calculado passou "
                          "de R$ %1 para R$ %2 (entradas R$ %3, saídas R$ %4).\r\n\r\nO caixa não foi fechado. Confira "
                          "os valores atualizados e o dinheiro da gaveta e confirme o fechamento novamente.")
        .arg(AAntes.SaldoCalculado.formatBR(2), AAgora.SaldoCalculado.formatBR(2), AAgora.TotalEntradas.formatBR(2),
             AAgora.TotalSaidas.formatBR(2));
}

// Uses the static Diferenca so that the sign and rounding checked on screen and the ones stored by
// Fechar cannot drift apart.
Currency TDadosFechamento::Diferenca() const
{
    return TFechamentoCaixa::Diferenca(SaldoInformado, Resumo.SaldoCalculado);
}

// The database is held by reference and must outlive this object. The context is held by value, so
// company, user and terminal stay fixed for its whole life.
TFechamentoCaixa::TFechamentoCaixa(db::Database& ABanco, TContextoCaixa AContexto)
    : FBanco(ABanco), FContexto(std::move(AContexto))
{
}

// Finds the shift's ID and reads its details in the same transaction. An empty result means there
// is nothing to close on this terminal.
std::optional<TCaixaFechamento> TFechamentoCaixa::CaixaAberto() const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) -> std::optional<TCaixaFechamento> {
        const std::optional<int> id = FContexto.CaixaDoTerminal(t);
        if (!id)
            return std::nullopt;
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT C.ID, C.NOME_TERMINAL, C.DATA_ABRE_CAIXA, C.HORA_ABRE_CAIXA FROM CAIXA C "
                                   "WHERE C.ID = :ID"));
        q.setInt(QStringLiteral("ID"), *id);
        q.open();
        if (q.eof())
            return std::nullopt;
        TCaixaFechamento caixa;
        caixa.ID = q.field(0).asInt();
        caixa.NomeTerminal = q.field(1).asString();
        caixa.DataAbertura = q.field(2).asDate();
        caixa.Dados = QStringLiteral("CAIXA %1 - %2 (ABERTO EM %3 %4)")
                          .arg(QString::number(caixa.ID), caixa.NomeTerminal, core::formatDate(caixa.DataAbertura),
                               core::formatTime(q.field(3).asTime()));
        return caixa;
    });
}

// A sale is owed when it was set aside in this shift, took money, has one of the listed statuses
// and has no line in CAIXA_MOVIMENTO. The NOT EXISTS looks at every shift, not just this one, so a
// sale already booked into a later shift drops out. A null PDV_SEPARADA counts as 'NAO'.
QList<TVendaSeparadaDevida> TFechamentoCaixa::VendasSeparadasDevidas(db::Transaction& t, int AIdCaixa)
{
    db::Query q(t.database(), t,
                QStringLiteral("SELECT V.CODIGO, V.NUMERO_NOTAFISCAL, V.VALORRECEBIDO, V.STATUS FROM VENDAS V "
                               "WHERE V.ID_CAIXA = :ID_CAIXA AND COALESCE(V.PDV_SEPARADA, 'NAO') = 'SIM' "
                               "AND V.VALORRECEBIDO > 0 AND V.STATUS IN ('ABERTO', 'TRANSMITIDO', 'CONTIGENCIA', "
                               "'FATURADO', 'DENEGADO') "
                               "AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO) "
                               "ORDER BY V.CODIGO"));
    q.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
    QList<TVendaSeparadaDevida> vendas;
    // The braces fill TVendaSeparadaDevida by position, so the SELECT, these indexes and the
    // struct's field order must change together. A null invoice number becomes 0, which
    // TextoSeparadas takes as no number. Every accepted status other than 'ABERTO' counts as
    // concluded: a 'FATURADO' sale gives Concluida true.
    for (q.open(); !q.eof(); q.next())
        vendas << TVendaSeparadaDevida{q.field(0).asInt(), q.field(1).isNull() ? 0 : q.field(1).asInt(),
                                       q.field(2).asCurrency().rounded(2),
                                       q.field(3).asString().trimmed() != QLatin1String("ABERTO")};
    return vendas;
}

// Joins one entry per sale with "; " inside a single notice. Sale 120 with number 45 starts "venda
// 120, NFC-e nº 45"; with number 0 it is just "venda 120". The empty result for no sales is what
// Fechar tests before touching the observations.
QString TFechamentoCaixa::TextoSeparadas(const QList<TVendaSeparadaDevida>& AVendas)
{
    if (AVendas.isEmpty())
        return {};
    QStringList nomes;
    for (const TVendaSeparadaDevida& v : AVendas)
        nomes << QStringLiteral("venda %1%2 (R$ %3, %4)")
                     .arg(v.Venda)
                     .arg(v.Numero > 0 ? QStringLiteral(", NFC-e nº %1").arg(v.Numero) : QString())
                     .arg(v.Recebido.formatBR(2))
                     .arg(v.Concluida ? QStringLiteral("concluída, pagamentos ainda não registrados")
                                      : QStringLiteral("separada, aguardando conclusão"));
    return QStringLiteral("Vendas separadas deste caixa cujos pagamentos não estão nos números do fechamento: %1. O que "
                          "elas receberam não está no saldo calculado: será registrado no caixa aberto no terminal "
                          "quando cada uma for concluída (ou no próximo caixa aberto nele).")
        .arg(nomes.join(QStringLiteral("; ")));
}

// Reads outside the closing's lock, so this list may differ from the one Fechar records if a sale
// is concluded in between.
QList<TVendaSeparadaDevida> TFechamentoCaixa::VendasSeparadasDevidas(int AIdCaixa) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) { return VendasSeparadasDevidas(t, AIdCaixa); });
}

// Runs two reads in the caller's transaction, which lets Fechar use it under its lock and
// CarregarDados without one. An ID with no row in CAIXA raises nothing: the initial balance keeps
// its default and the list simply holds whatever lines match.
TLinhasCaixa TFechamentoCaixa::LerLinhas(db::Transaction& t, int AIdCaixa, int AEmpresa)
{
    db::Database& banco = t.database();
    TLinhasCaixa caixa;
    {
        db::Query q(banco, t, QStringLiteral("SELECT VLR_ABRE_CAIXA FROM CAIXA WHERE ID = :ID_CAIXA"));
        q.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
        q.open();
        if (!q.eof())
            caixa.SaldoInicial = q.field(0).asCurrency();
    }
    // ESTORNADO and STATUS_MOVIMENTO are fetched rather than filtered on, since the choice of
    // lines belongs to TSaldoCaixa::Calcular; a filter here would hide lines from those rules.
    // Fields are read by index in this column order.
    db::Query q(banco, t,
                QStringLiteral("SELECT DC, TIPO_MOVIMENTO, ESPECIE, VLR_CREDITO, VLR_DEBITO, ESTORNADO, STATUS_MOVIMENTO "
                               "FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA AND EMPRESA = :ID_EMPRESA"));
    q.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
    q.setInt(QStringLiteral("ID_EMPRESA"), AEmpresa);
    for (q.open(); !q.eof(); q.next()) {
        TLinhaCaixa linha;
        linha.DC = q.field(0).asString();
        linha.TipoMovimento = q.field(1).asString();
        linha.Especie = q.field(2).asString();
        linha.VlrCredito = q.field(3).asCurrency();
        linha.VlrDebito = q.field(4).asCurrency();
        linha.Estornado = q.field(5).asString();
        linha.StatusMovimento = q.field(6).asString();
        caixa.Linhas.append(linha);
    }
    return caixa;
}

// The result is what the cashier counts against. It must reach Fechar unchanged in ADados.Resumo,
// because Fechar repeats this same calculation and compares the two.
TResumoCaixa TFechamentoCaixa::CarregarDados(int AIdCaixa) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        const TLinhasCaixa caixa = LerLinhas(t, AIdCaixa, FContexto.Empresa);
        return TSaldoCaixa::Calcular(caixa.SaldoInicial, caixa.Linhas);
    });
}

Currency TFechamentoCaixa::Diferenca(Currency ASaldoInformado, Currency ASaldoCalculado)
{
    // Negative means money is missing, positive means there is too much: 480 counted against 500
    // calculated gives -20.
    return (ASaldoInformado - ASaldoCalculado).rounded(2);
}

// Works only on its arguments and stops at the first failure. A difference of -20 with a
// justification of blanks is refused, while a difference of zero passes with none. Fechar does not
// repeat these checks, so the caller has to run them first.
QString TFechamentoCaixa::Validar(int AIdCaixa, Currency ADiferenca, const QString& AJustificativa)
{
    if (AIdCaixa == 0)
        return QStringLiteral("Nenhum caixa carregado!");
    if (!ADiferenca.isZero() && AJustificativa.trimmed().isEmpty())
        return QStringLiteral("Há diferença no caixa! Informe a justificativa.");
    return {};
}

QString TFechamentoCaixa::TextoConfirmacao(Currency ASaldoInformado)
{
    return QStringLiteral("Confirma o fechamento do caixa com saldo de R$ %1?").arg(ASaldoInformado.formatBR(2));
}

void TFechamentoCaixa::Fechar(const TDadosFechamento& ADados)
{
    // Emptied first, so a closing refused before the list is read does not leave the previous
    // closing's sales in Separadas.
    FSeparadas.clear();
    try {
        // A money operation (finance/caixa/TransacaoDinheiro.h): a sale being booked into the shift
        // from another screen is waited for in words.
        EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            // Checked inside the transaction and before the lock, so a user without the right
            // never holds the shift's row.
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Caixa, "ALTERAR", "fechar o caixa");
            // The shift's row locked first: every line booked before is read, and none is booked
            // into it until the closing is written.
            {
                db::Query trava(FBanco, t, QStringLiteral("SELECT ID FROM CAIXA WHERE ID = :ID_CAIXA WITH LOCK"));
                trava.setInt(QStringLiteral("ID_CAIXA"), ADados.IdCaixa);
                app::AbrirTravando(trava);
            }
            // Must stay after the lock and in the same transaction. Read earlier, the figures
            // could miss a line booked between the reading and the lock.
            const TLinhasCaixa caixa = LerLinhas(t, ADados.IdCaixa, FContexto.Empresa);
            const TResumoCaixa resumo = TSaldoCaixa::Calcular(caixa.SaldoInicial, caixa.Linhas);
            // Throwing here leaves the lambda before the UPDATE is even prepared. The exception
            // carries both summaries, the one the cashier saw and the one just read.
            if (!(resumo == ADados.Resumo))
                throw TCaixaAlterado(ADados.Resumo, resumo);
            const TTotaisEspecie& especies = resumo.Especies;
            const QTime agora = QTime::currentTime();
            // The STATUS test in the WHERE makes the UPDATE match no row when the shift is already
            // closed, and the row count checked after execute turns that into an error.
            db::Query q(FBanco, t,
                        QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', DATA_FECHA_CAIXA = :DATA_FECHA, "
                                       "HORA_FECHA_CAIXA = :HORA_FECHA, VLR_CAIXA_DINHEIRO = :VLR_DINHEIRO, "
                                       "VLR_CAIXA_CHEQUE = :VLR_CHEQUE, VLR_CAIXA_DEBITO = :VLR_DEBITO, "
                                       "VLR_CAIXA_CREDITO = :VLR_CREDITO, VLR_CAIXA_PIX = :VLR_PIX, "
                                       "VLR_CAIXA_OUTROS = :VLR_OUTROS, VLR_CAIXA_CARTAO = :VLR_CARTAO, "
                                       "VLR_CAIXA_PRAZO = :VLR_PRAZO, VLR_VENDA_BRUTA = :VLR_VENDA_BRUTA, "
                                       "VLR_TOTAL_RECEBIDO = :VLR_TOTAL_RECEBIDO, VLR_DIFERENCA = :VLR_DIFERENCA, "
                                       "OBS_FECHAMENTO = :OBS_FECHAMENTO, MOTIVO_DIFERENCA = :MOTIVO_DIFERENCA, "
                                       "DATA_ALTERACAO = CURRENT_DATE, USUARIO_ALTERACAO = :USUARIO_ALTERACAO "
                                       "WHERE ID = :ID_CAIXA AND STATUS = 'ABERTO'"));
            q.setDate(QStringLiteral("DATA_FECHA"), ADados.DataFechamento);
            // The time is rebuilt from hour, minute and second to drop the milliseconds. It is the
            // real clock time while the date is the one in ADados, so a shift with business day
            // the 10th, closed at 01:15 on the 11th, stores the 10th and 01:15.
            q.setTime(QStringLiteral("HORA_FECHA"), QTime(agora.hour(), agora.minute(), agora.second()));
            q.setCurrency(QStringLiteral("VLR_DINHEIRO"), especies.Dinheiro);
            q.setCurrency(QStringLiteral("VLR_CHEQUE"), especies.Cheques);
            q.setCurrency(QStringLiteral("VLR_DEBITO"), especies.Debito);
            q.setCurrency(QStringLiteral("VLR_CREDITO"), especies.Credito);
            q.setCurrency(QStringLiteral("VLR_PIX"), especies.Pix);
            q.setCurrency(QStringLiteral("VLR_OUTROS"), especies.Outros);
            q.setCurrency(QStringLiteral("VLR_CARTAO"), especies.Cartao());
            q.setCurrency(QStringLiteral("VLR_PRAZO"), especies.Prazo);
            q.setCurrency(QStringLiteral("VLR_TOTAL_RECEBIDO"), especies.TotalRecebido());
            // The shift's gross sales as F7 shows them: money a denied sale took is received, not sold.
            q.setCurrency(QStringLiteral("VLR_VENDA_BRUTA"), TVendasCaixa::Ler(t, ADados.IdCaixa).Bruta());
            // Computed from ADados.Resumo, which at this point is known to equal the summary read
            // under the lock.
            q.setCurrency(QStringLiteral("VLR_DIFERENCA"), ADados.Diferenca());
            // The closing names the set-aside sales still owed to it, read under the shift's lock.
            FSeparadas = VendasSeparadasDevidas(t, ADados.IdCaixa);
            const QString separadas = TextoSeparadas(FSeparadas);
            // Three cases: no owed sales stores the observations untouched; owed sales with blank
            // observations stores only the notice; both present puts the notice on a new line
            // after the cashier's text.
            q.setString(QStringLiteral("OBS_FECHAMENTO"),
                        separadas.isEmpty() ? ADados.Observacoes
                        : ADados.Observacoes.trimmed().isEmpty()
                            ? separadas
                            : ADados.Observacoes + QStringLiteral("\r\n") + separadas);
            q.setString(QStringLiteral("MOTIVO_DIFERENCA"), ADados.Justificativa);
            q.setString(QStringLiteral("USUARIO_ALTERACAO"), FContexto.NomeUsuario);
            q.setInt(QStringLiteral("ID_CAIXA"), ADados.IdCaixa);
            // A shift closed meanwhile (from another terminal) keeps the totals of its first closing.
            if (q.execute() != 1)
                throw core::Error(QStringLiteral("O caixa %1 já foi fechado.").arg(ADados.IdCaixa));
        });
    } catch (const TCaixaAlterado&) {
        // Handlers are tried in order, so these two come before the general one: a changed shift
        // and a refused user are passed on without an "ERRO_FECHAR" entry. The bare throw keeps
        // the exception's type, and with it the Resumo the caller needs.
        throw;
    } catch (const app::EUsuarioRecusado&) {
        throw;
    } catch (const std::exception& erro) {
        TLogFinanceiro::Erro(FormularioLog::FechamentoCaixa, QStringLiteral("ERRO_FECHAR"),
                             QStringLiteral("Erro ao fechar caixa: ") + app::MensagemDoErro(erro));
        throw;
    }
    // Reached only once the money transaction has returned without raising, so a refused closing
    // never logs "CAIXA_FECHADO". Being outside the try, a problem here is not recorded as a
    // failed closing either.
    TLogFinanceiro::Sucesso(FormularioLog::FechamentoCaixa, QStringLiteral("CAIXA_FECHADO"),
                            QStringLiteral("Caixa %1 fechado com saldo R$ %2")
                                .arg(ADados.IdCaixa)
                                .arg(ADados.SaldoInformado.formatBR(2)));
}

} // namespace tolv::finance
