#pragma once
// The rules of the sales-order list: the statement over VIEW_PEDIDOSVENDAS for a company, a
// period, a status tab, a search text and a sort column (every value a bound parameter; the sort
// column and direction only from the fixed list of four), the title clicks that change the order,
// the running total (of the orders' net totals), and the cancellation of an order that is still
// open and held by no live document.
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::operations {

enum class TAbaPedidos { Aberto, Faturado, Cancelado };
enum class TColunaPedidos { Codigo = 0, Data = 1, Cliente = 2, Total = 3 };

struct TFiltroPedidos
{
    int Empresa = 0;
    QDate Inicio;
    QDate Fim;
    TAbaPedidos Aba = TAbaPedidos::Aberto;
    QString Busca; // by the sort column: order code, customer name prefix, least total ("1500,5")
};

// The sort column and direction (" ASC" at start, by order code).
class TOrdemPedidos
{
public:
    TColunaPedidos Coluna() const { return FColuna; }
    bool Descendente() const { return FDescendente; }
    // A title click: the current column while ascending turns descending; anything else ascending.
    void Clicar(TColunaPedidos AColuna);
    // The column's title, with ">> " in front for the sort column.
    QString Titulo(TColunaPedidos AColuna) const;
    static QString TituloBase(TColunaPedidos AColuna);

private:
    TColunaPedidos FColuna = TColunaPedidos::Codigo;
    bool FDescendente = false;
};

struct TConsultaPedidos
{
    QString Sql;
    QList<std::pair<QString, QVariant>> Parametros;
};

enum class TResultadoCancelamento { Cancelado, Faturado, JaCancelado, NaoEncontrado, OutroStatus, EmDocumento };

class TListaPedidos
{
public:
    // The list's statement. Sorted by date the search text is not used.
    static TConsultaPedidos Consulta(const TFiltroPedidos& AFiltro, const TOrdemPedidos& AOrdem);

    // What "F4 | Cancelar" says for an order read with that status before asking (Cancelado: it may ask).
    static TResultadoCancelamento ConferirCancelamento(const QString& AStatus);
    // Cancels the order in the transaction only while it is still 'ABERTO' and no live document
    // holds it (an NF-e draft or one that may be at SEFAZ, a checkout sale: EmDocumento, its name
    // in ADocumento); otherwise changes nothing and tells why. The order's row is locked first, so
    // an import taking the order and its cancellation take turns.
    static TResultadoCancelamento Cancelar(db::Transaction& ATransacao, int ACodigo, QString* ADocumento = nullptr);
    // The message of a result ("Pedido Cancelado Com Sucesso!", the refusals; EmDocumento names
    // ADocumento).
    static QString Texto(TResultadoCancelamento AResultado, const QString& ADocumento = {});
};

} // namespace tolv::operations
