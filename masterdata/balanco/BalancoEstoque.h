#pragma once
// The rules of the inventory count (BALANCO_ESTOQUE and its items BALANCO_ESTOQUE_ITENS), without
// a window: the count on screen (the company's open one, else its last closed one, or one chosen
// in the search), a new count, the product search, a counted quantity added to the count, the
// closing of a basic or a complete count, the reversal and the deletion.
//
// Everything is for the company of the company session: its products are searched and counted,
// its counts listed. The user is the user session's.
//
// Closing and reversal post one stock movement per product whose counted quantity differs from
// the balance at counting time, through TEstoqueController, together with the count's new status
// in one transaction: all of it or, after an error, nothing. The status changes first, locking the
// count's row, and the items are read after it in that transaction: an entry typed on another
// terminal during a closing either went in before it (and is posted) or is refused once the count
// is closed, never kept and left out of the stock. A closing moves each product by the
// difference between what was counted and what the books held when it was first counted (an
// entry or an exit), so the sales, purchases and returns recorded after that moment stand; a
// reversal takes back exactly what the count's closing moved.
#include "platform/core/Errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace tolv::db {
class Database;
}

namespace tolv::masterdata {

struct TBalancoCabecalho
{
    int CODIGO = 0;
    int FK_EMPRESA = 0;
    int FK_USUARIO = 0;
    QString USUARIO; // the name of the user who opened it
    QString STATUS;  // "ABERTO" or "FECHADO"
    QString TIPO;    // "BASICO" or "COMPLETO"
    QDate DATA;
    QTime HORA;
    QDate DATA_FECHA; // null while open
    QTime HORA_FECHA;
};

// A row of the product search.
struct TProdutoBalanco
{
    int CODIGO = 0;
    QString DESCRICAO;
    QString REFERENCIA;
    QString CODIGO_BARRA;
    QString UNIDADE;
    QString LOCAL_ESTOQUE;
    double ESTOQUESALDO = 0;
};

// Progress of a long operation: done so far, of the total.
using TProgressoBalanco = std::function<void(int AFeitos, int ATotal)>;

// A failure of the stock posting of a count (its movements and status change); its message is the
// failure's own. The screen tells it from the other failures of closing and reversing.
class TErroPostagemBalanco : public core::Error
{
public:
    using core::Error::Error;
};

class TBalancoEstoque
{
public:
    // What an operation found instead of doing its work; the screen shows the fitting message.
    enum class TResultado {
        Ok,
        SemBalanco,         // no count on screen: nothing done
        BalancoEmAndamento, // a new count while one is open
        BalancoNaoAberto,   // entries, closing or deletion of a count that is not open
        BalancoNaoFechado,  // reversal of a count that is not closed
        SemItens,           // closing or reversal of a count without items
    };

    explicit TBalancoEstoque(db::Database& ABanco);

    // The company's open count (then BalancoAberto), else its closed count of the highest CODIGO
    // (IDBalanco 0 when it has none).
    void CarregarBalanco();
    // Puts a closed count of the company chosen in the search on screen.
    void SelecionarBalanco(int ACodigo, const QString& AStatus);
    bool BalancoAberto() const { return FBalancoAberto; }
    int IDBalanco() const { return FIDBalanco; }
    const QString& StatusBalanco() const { return FStatusBalanco; }
    // The count on screen, read again; none when there is no count on screen.
    std::optional<TBalancoCabecalho> Cabecalho() const;

    // A new open count of the company, of the type "BASICO" or "COMPLETO", opened today and now by
    // the logged user; then it is loaded. BalancoEmAndamento while the company has an open count.
    TResultado NovoBalanco(const QString& ATipo);

    // The search term: the trimmed text after the first "*" of the trimmed text (all of it without
    // one), at most 1000 characters.
    static QString TermoPesquisa(const QString& ATexto);
    // True when the text holds only the digits 0 to 9 (an empty text included).
    static bool SomenteNumeros(const QString& ATexto);
    // The search statement: active products of the company (:EMP) whose reference or barcode (a
    // term of digits) or description or reference (any other term) begins with :TERMO (the term
    // and "%"), in that letter case, by description. A product is listed once per barcode.
    static QString SqlPesquisaProduto(bool ATermoNumerico);
    QList<TProdutoBalanco> PesquisarProdutos(const QString& ATexto) const;

    // The counted quantity as entered, to four decimals (a weighed product's fraction counts as
    // typed); nothing or less counts as 1.
    static double QuantidadeContada(double AValor);
    // Adds the quantity (QuantidadeContada of it) to the product's item of the open count on
    // screen, creating the item with the product's balance now. BalancoNaoAberto when the count
    // on screen is not open. Raises when the product is not one of the company's.
    TResultado LancarContagem(int AProduto, double AQuantidade);

    // Closes the open count on screen: a complete one ("COMPLETO") first gets an item counted at 0
    // for every active product of the company without one; then every changed item is set to its
    // counted quantity and the count is closed with today's date and the time now.
    // SemItens leaves it open. Raises on any failure (nothing posted then).
    TResultado FinalizarBalanco(const TProgressoBalanco& AProgresso = {});
    // Posts the differences of the closed count on screen back and opens it again, its closing date
    // and time cleared. Raises on any failure (nothing posted then).
    TResultado EstornarBalanco(const TProgressoBalanco& AProgresso = {});
    // Deletes the open count on screen with its items; then the next count is loaded.
    TResultado ExcluirBalanco();

    // The stock posting of a count: "FECHAMENTO" moves each product by its counted quantity less
    // its figure at counting time and closes the count (today's closing date and time); any other
    // operation takes back what the count's closings moved and opens the count again (closing date
    // and time cleared). The status changes
    // in the movements' transaction, and only from the status the operation expects, so a count
    // closed or reversed meanwhile stops the whole posting. SemItens when the count has no item.
    // A failure of the posting raises TErroPostagemBalanco.
    TResultado AtualizarEstoqueBalanco(int AIDBalanco, const QString& AOperacao, const QString& ADescricao,
                                       const TProgressoBalanco& AProgresso = {});

private:
    int Empresa() const;

    db::Database& FBanco;
    bool FBalancoAberto = false;
    int FIDBalanco = 0;
    QString FStatusBalanco;
};

} // namespace tolv::masterdata
