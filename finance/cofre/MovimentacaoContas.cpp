#include "finance/cofre/MovimentacaoContas.h"

#include "app/banco/LeituraTravada.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/ClassificacaoErros.h"
#include "app/utilitarios/MovimentoBanco.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/GavetaCaixa.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "platform/core/Errors.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QTime>
#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

QTime AgoraAoSegundo()
{
    const QTime agora = QTime::currentTime();
    return QTime(agora.hour(), agora.minute(), agora.second());
}

void Executar(db::Transaction& t, const QString& ASql, int AId)
{
    db::Query q(t.database(), t, ASql);
    q.setInt(QStringLiteral("ID"), AId);
    q.execute();
}

// The safe's and the shift's withdrawal and supply totals and counters, recomputed from the lines,
// with the meaning every writer gives them as it adds to them (app::TUtilitarios::AtualizarSaldoCofre):
// - the safe's entries and exits are the lines that moved its balance: every line but a shift's
//   conference line, which moves it only once confirmed and only by its counted cash (a count
//   being typed, or the cards and cheques a shift handed over, moved nothing);
// - each of its withdrawal and supply totals holds one direction of its withdrawal and supply
//   lines: the withdrawals are the money that came into the safe (a shift's withdrawal received,
//   money a shift or a bank account sent it), the supplies the money that left it (a shift's
//   supply given, money sent to a shift or a bank account). A transfer to a shift is the supply
//   it is, never a withdrawal of the safe.
void RecalcularCofre(db::Transaction& t, int ACofre)
{
    const QString moveuOSaldo = QStringLiteral(
        "NOT (COALESCE(TIPO_MOVIMENTO, '') = '' AND COALESCE(ID_CAIXA, 0) > 0 "
        "AND NOT (CONFERIDO = 'SIM' AND ESPECIE = 'DINHEIRO'))");
    Executar(t,
             QStringLiteral(
                 "UPDATE COFRE SET "
                 "TOTAL_ENTRADAS = (SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO WHERE ID_COFRE = :ID "
                 "AND %1), "
                 "TOTAL_SAIDAS = (SELECT COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO WHERE ID_COFRE = :ID "
                 "AND %1), "
                 "TOTAL_SANGRIAS = (SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO "
                 "WHERE ID_COFRE = :ID AND %2 AND DC = 'CREDITO'), "
                 "TOTAL_SUPRIMENTOS = (SELECT COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO "
                 "WHERE ID_COFRE = :ID AND %2 AND DC = 'DEBITO'), "
                 "QTD_SANGRIAS = (SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_COFRE = :ID AND %2 "
                 "AND DC = 'CREDITO'), "
                 "QTD_SUPRIMENTOS = (SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_COFRE = :ID AND %2 "
                 "AND DC = 'DEBITO') WHERE CODIGO = :ID")
                 .arg(moveuOSaldo, QStringLiteral("TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO')")),
             ACofre);
}

void RecalcularCaixa(db::Transaction& t, int ACaixa)
{
    Executar(t,
             QStringLiteral(
                 "UPDATE CAIXA SET "
                 "VLR_SANGRIA = (SELECT COALESCE(SUM(VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID "
                 "AND TIPO_MOVIMENTO = 'SANGRIA'), "
                 "VLR_SUPRIMENTO = (SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID "
                 "AND TIPO_MOVIMENTO = 'SUPRIMENTO'), "
                 "QTD_SANGRIAS = (SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID AND TIPO_MOVIMENTO = 'SANGRIA'), "
                 "QTD_SUPRIMENTOS = (SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID "
                 "AND TIPO_MOVIMENTO = 'SUPRIMENTO') WHERE ID = :ID"),
             ACaixa);
}

} // namespace

TMovimentacaoContas::TMovimentacaoContas(db::Database& ABanco, TContextoCaixa AContexto)
    : FBanco(ABanco), FContexto(std::move(AContexto))
{
}

Currency TMovimentacaoContas::SaldoCofre(int ACofre) const
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        // The running balance: the opening line is an entry too, so the opening balance plus the
        // entries would count it twice.
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT COALESCE(SALDO_FINAL, 0) FROM COFRE WHERE CODIGO = :CODIGO "
                                   "AND ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO'"));
        q.setInt(QStringLiteral("CODIGO"), ACofre);
        q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
        q.open();
        if (q.eof())
            throw core::Error(QStringLiteral("Cofre não encontrado ou não está aberto!"));
        return q.field(0).asCurrency().rounded(2);
    });
}

QStringList TMovimentacaoContas::Especies()
{
    return {QStringLiteral("DINHEIRO"), QStringLiteral("PIX"),           QStringLiteral("TED"),
            QStringLiteral("DOC"),      QStringLiteral("CHEQUE"),        QStringLiteral("TRANSFERENCIA"),
            QStringLiteral("VALE"),     QStringLiteral("OUTROS")};
}

QList<TMovimentacaoContas::TDestinoInfo> TMovimentacaoContas::Destinos() const
{
    QList<TDestinoInfo> destinos = app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        QList<TDestinoInfo> lista;
        {
            db::Query q(FBanco, t,
                        QStringLiteral("SELECT ID, NOME_TERMINAL FROM CAIXA WHERE STATUS = 'ABERTO' AND EMPRESA = :EMPRESA "
                                       "ORDER BY NOME_TERMINAL"));
            q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
            for (q.open(); !q.eof(); q.next())
                lista.append({TTipoOrigem::toCaixa, q.field(0).asInt(), QStringLiteral("Caixa: ") + q.field(1).asString()});
        }
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO, NOME_CORRENTISTA, AGENCIA, CTA_CORRENTE FROM CONTA_CORRENTE "
                                   "WHERE ATIVO = 'SIM' AND EMPRESA = :EMPRESA ORDER BY NOME_CORRENTISTA"));
        q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
        for (q.open(); !q.eof(); q.next())
            lista.append({TTipoOrigem::toBanco, q.field(0).asInt(),
                          QStringLiteral("%1 - Ag: %2 Cc: %3")
                              .arg(q.field(1).asString(), q.field(2).asString(), q.field(3).asString())});
        return lista;
    });
    if (destinos.isEmpty())
        throw core::Error(QStringLiteral("Nenhum destino disponível para movimentação!"));
    return destinos;
}

QString TMovimentacaoContas::Historico(bool ASangria, int ACofre, const TDestinoInfo& ADestino)
{
    // The way the money went: out of the safe for a withdrawal, into it for a supply.
    if (ASangria)
        return QStringLiteral("SANGRIA DE COFRE #%1 PARA %2").arg(ACofre).arg(ADestino.NomeDestino);
    return QStringLiteral("SUPRIMENTO DE %1 PARA COFRE #%2").arg(ADestino.NomeDestino).arg(ACofre);
}

QString TMovimentacaoContas::Conferir(const TDados& ADados, Currency& AValor)
{
    const QString texto = ADados.Valor.trimmed();
    if (texto.isEmpty())
        return QStringLiteral("Informe o valor da movimentação!");
    if (!Currency::tryParse(texto, AValor))
        return QStringLiteral("Valor inválido!");
    AValor = AValor.rounded(2); // the safe, the shift and the bank keep whole cents
    if (AValor <= Currency())
        return QStringLiteral("O valor deve ser maior que zero!");
    if (ADados.Especie.trimmed().isEmpty())
        return QStringLiteral("Selecione a espécie da movimentação!");
    if (ADados.Destino.TipoDestino == TTipoOrigem::toNaoDefinido)
        return QStringLiteral("Selecione o destino da movimentação!");
    if (ADados.Documento.trimmed().isEmpty())
        return QStringLiteral("Informe o número do documento!");
    // Money moves on the day it moves: a day still to come would change the balances before the
    // statements of their period list it.
    if (ADados.Data > QDate::currentDate())
        return QStringLiteral("A data não pode ser superior à data atual.");
    return {};
}

void TMovimentacaoContas::Movimentar(int ACofre, const TDados& ADados)
{
    Currency valor;
    const QString falha = Conferir(ADados, valor);
    if (!falha.isEmpty())
        throw core::Error(falha);
    const bool sangria = ADados.Sangria;
    const QString direcao = sangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
    const QString credito = QStringLiteral("CREDITO");
    const QString debito = QStringLiteral("DEBITO");
    const QTime hora = AgoraAoSegundo();
    const TDestinoInfo& destino = ADados.Destino;
    try {
        // The rows in the one order of every money road (finance/caixa/TransacaoDinheiro.h): the
        // shift first, then the safe, then the bank account; a checkout's withdrawal or supply on the
        // same shift takes its turn instead of holding the safe while it waits for the shift.
        EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            ExigirDireitoNaEscrita(t, TelaFinanceiro::Cofre, "INCLUIR", "transferir valores");
            core::PontoDeControle("dinheiro.cofre.inicio");
            if (destino.TipoDestino == TTipoOrigem::toCaixa) {
                db::Query q(FBanco, t,
                            QStringLiteral("SELECT ID FROM CAIXA WHERE ID = :ID AND EMPRESA = :EMPRESA "
                                           "AND STATUS = 'ABERTO' WITH LOCK"));
                q.setInt(QStringLiteral("ID"), destino.IdDestino);
                q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
                app::AbrirTravando(q);
                if (q.eof())
                    throw core::Error(QStringLiteral("O caixa de destino não está aberto!"));
                // Cash the safe receives from the shift leaves its drawer.
                if (!sangria && ADados.Especie == Especie::Dinheiro)
                    TGavetaCaixa::ConferirSaida(t, destino.IdDestino, valor);
            }
            // The safe's running balance follows the movement; only an open period of the company moves.
            app::TUtilitarios::AtualizarSaldoCofre(t, ACofre, sangria ? valor : Currency(), sangria ? Currency() : valor,
                                                   ADados.Especie, direcao, FContexto.Empresa);
            {
                db::Query q(FBanco, t,
                            QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HISTORICO, "
                                           "DC, ID_EMPRESA, ESPECIE, VL_CREDITO, VL_DEBITO, HORA_MOVIMENTO, TIPO_MOVIMENTO, "
                                           "DOCUMENTO_ORIGEM, CONFERIDO, NOME_TERMINAL) VALUES (:ID_COFRE, :ID_USUARIO, "
                                           ":DATA_LANCAMENTO, :HISTORICO, :DC, :ID_EMPRESA, :ESPECIE, :VL_CREDITO, "
                                           ":VL_DEBITO, :HORA_MOVIMENTO, :TIPO_MOVIMENTO, :DOCUMENTO_ORIGEM, 'SIM', "
                                           ":NOME_TERMINAL)"));
                q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
                q.setInt(QStringLiteral("ID_COFRE"), ACofre);
                q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
                q.setDate(QStringLiteral("DATA_LANCAMENTO"), ADados.Data);
                q.setString(QStringLiteral("HISTORICO"), Historico(sangria, ACofre, destino));
                q.setString(QStringLiteral("DC"), sangria ? debito : credito);
                q.setInt(QStringLiteral("ID_EMPRESA"), FContexto.Empresa);
                q.setString(QStringLiteral("ESPECIE"), ADados.Especie);
                q.setCurrency(QStringLiteral("VL_CREDITO"), sangria ? Currency() : valor);
                q.setCurrency(QStringLiteral("VL_DEBITO"), sangria ? valor : Currency());
                q.setTime(QStringLiteral("HORA_MOVIMENTO"), hora);
                q.setString(QStringLiteral("TIPO_MOVIMENTO"), direcao);
                q.setString(QStringLiteral("DOCUMENTO_ORIGEM"), ADados.Documento);
                q.execute();
            }

            // The destination gives what the safe receives and receives what the safe gives.
            const QString historico = (sangria ? QStringLiteral("TRANSFERENCIA DE COFRE #%1")
                                               : QStringLiteral("TRANSFERENCIA PARA COFRE #%1"))
                                          .arg(ACofre);
            if (destino.TipoDestino == TTipoOrigem::toCaixa) {
                db::Query q(FBanco, t,
                            QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (EMPRESA, DATA, ID_CAIXA, TIPO_MOVIMENTO, DC, "
                                           "HISTORICO, VLR_DEBITO, VLR_CREDITO, ESPECIE, DOCUMENTO, ID_USUARIO, "
                                           "HORA_MOVIMENTO, EFETIVADO, NOME_TERMINAL) VALUES (:EMPRESA, :DATA, :ID_CAIXA, "
                                           ":TIPO_MOVIMENTO, :DC, :HISTORICO, :VLR_DEBITO, :VLR_CREDITO, :ESPECIE, :DOCUMENTO, "
                                           ":ID_USUARIO, :HORA_MOVIMENTO, 'SIM', :NOME_TERMINAL)"));
                // The terminal that moved the money, as on the sales' and the shift's own lines.
                q.setString(QStringLiteral("NOME_TERMINAL"), FContexto.Terminal);
                q.setInt(QStringLiteral("EMPRESA"), FContexto.Empresa);
                q.setDate(QStringLiteral("DATA"), ADados.Data);
                q.setInt(QStringLiteral("ID_CAIXA"), destino.IdDestino);
                q.setString(QStringLiteral("TIPO_MOVIMENTO"), sangria ? QStringLiteral("SUPRIMENTO") : QStringLiteral("SANGRIA"));
                q.setString(QStringLiteral("DC"), sangria ? credito : debito);
                q.setString(QStringLiteral("HISTORICO"), historico);
                q.setCurrency(QStringLiteral("VLR_DEBITO"), sangria ? Currency() : valor);
                q.setCurrency(QStringLiteral("VLR_CREDITO"), sangria ? valor : Currency());
                q.setString(QStringLiteral("ESPECIE"), ADados.Especie);
                q.setString(QStringLiteral("DOCUMENTO"), ADados.Documento);
                q.setInt(QStringLiteral("ID_USUARIO"), FContexto.UsuarioID);
                q.setTime(QStringLiteral("HORA_MOVIMENTO"), hora);
                q.execute();
            } else if (destino.TipoDestino == TTipoOrigem::toBanco) {
                app::TMovimentoBanco m;
                m.Empresa = FContexto.Empresa;
                m.Conta = destino.IdDestino;
                m.Data = ADados.Data;
                m.Credito = sangria ? valor : Currency();
                m.Debito = sangria ? Currency() : valor;
                m.DC = sangria ? credito : debito;
                m.Documento = ADados.Documento;
                m.Historico = historico;
                m.Usuario = FContexto.UsuarioID;
                app::GravarMovimentoBanco(t, m);
            } else {
                throw core::Error(QStringLiteral("Selecione o destino da movimentação!"));
            }

            RecalcularCofre(t, ACofre);
            if (destino.TipoDestino == TTipoOrigem::toCaixa)
                RecalcularCaixa(t, destino.IdDestino);
        });
    } catch (const TMovimentoConcorrente&) {
        throw; // told as it is: nothing written, confirm again
    } catch (const app::EUsuarioRecusado&) {
        throw; // the user's own words
    } catch (const std::exception& erro) {
        throw core::Error(QStringLiteral("Erro ao executar movimentação: ") + app::MensagemDoErro(erro));
    }
}

} // namespace tolv::finance
