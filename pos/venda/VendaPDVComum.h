#pragma once
// Shared by the files of the checkout's sale (VendaPDV*.cpp); not for other code: the names they
// use, the states of a sale row and the scale's status lines, the readers of a data set's columns,
// the transactions the sale's operations run in, and the rules more than one of those files asks.
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"

#include <QString>
#include <utility>

namespace tolv::pos {

namespace vendapdv {

using app::TSistemaMensagens;
using app::TUtilitarios;
using core::Currency;

inline const QString Aberto = QStringLiteral("ABERTO");
inline const QString Fechado = QStringLiteral("FECHADO");
inline const QString AguardandoBalanca = QStringLiteral("Aguardando leitura da balança...");
inline const QString ColoqueNaBalanca = QStringLiteral("Coloque produto na balança. E pressione / ");

inline QString terminal() { return app::SessaoEmpresa().TerminalAtual().NOME; }

inline double numero(const ui::DataSet& q, const char* campo) { return q.value(QLatin1String(campo)).toDouble(); }

inline Currency moeda(const ui::DataSet& q, const char* campo)
{
    return Currency::fromDouble(numero(q, campo)).rounded(2);
}

inline bool ehBalanca(const QVariant& valor)
{
    const QString texto = valor.toString().trimmed().toUpper();
    return texto == QLatin1String("S") || texto == QLatin1String("SIM");
}

// Starts the transaction and runs the work in it: committed when the work returns (unless the
// work rolled it back itself), rolled back on any error.
template <typename F>
void executarEm(db::Transaction& t, F&& trabalho)
{
    t.start();
    try {
        trabalho(t);
        if (t.isActive())
            t.commit();
    } catch (...) {
        if (t.isActive())
            t.rollback();
        throw;
    }
}

// Runs the work in a transaction of its own.
template <typename F>
void emTransacao(F&& trabalho)
{
    db::Transaction t(app::dmConexao().DBConexao());
    executarEm(t, std::forward<F>(trabalho));
}

// The same in the module's transaction for the item operations, so the statements the module
// keeps prepared in it serve again; in a transaction of its own when that one is running.
template <typename F>
void emTransacaoItens(TModuloPDV& modulo, F&& trabalho)
{
    db::Transaction& t = modulo.TransacaoItens();
    if (t.isActive())
        emTransacao(std::forward<F>(trabalho));
    else
        executarEm(t, std::forward<F>(trabalho));
}

// Why the sale is held (app::TRegistroVenda::Guarda), in the cashier's words; empty when it is not.
QString motivoGuarda(int aVenda);

// Returns the sale's stock (once), deletes its titles, card rows and the sale. A sale held by its
// record (its document at SEFAZ, or the sale concluded by another road) is never deleted, nor one
// that keeps a confirmed PIX.
void descartarVenda(db::Transaction& t, int venda);

// The item's taxes calculated in the caller's transaction; the error's text when they could not be
// (the item stays, and the caller shows it after the commit), empty otherwise.
QString ImpostosDoItem(TModuloPDV& AModulo, db::Transaction& t, int ACodigoVenda, int AItem);

} // namespace vendapdv

} // namespace tolv::pos
