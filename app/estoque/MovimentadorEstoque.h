#pragma once
// What the toolbox asks of the stock movement service, without depending on it.
//
// The stock service (masterdata's TEstoqueController) lives above the application core, while the
// toolbox's sale helpers (TUtilitarios::MovimentarEstoqueVenda and EstornarEstoque) belong to it
// and are called by the point of sale and the invoices. So the core declares this port: one
// stock movement of a sale, as the toolbox fills it, and the one operation that records it. The
// master-data layer implements it over its stock service and installs it at start-up
// (masterdata::RegistrarMovimentadorEstoque); until then the toolbox's stock helpers fail with
// "Serviço de estoque não registrado".
//
// The movement is recorded inside the caller's transaction (a sale item and its stock exit commit
// together or not at all); the caller commits or rolls back.
#include <QString>

#include <memory>
#include <optional>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::app {

// The two stock movements of a sale that go through the stock service.
enum class TMovimentoVenda {
    mvSaidaVenda,  // a sold item leaves the stock: exit, subtype sale, origin sale
    mvEstornoItem  // a cancelled item comes back: entry, subtype return, origin sale
};

struct TMovimentoEstoqueVenda
{
    TMovimentoVenda Movimento = TMovimentoVenda::mvSaidaVenda;
    int ProdutoID = 0;
    double Quantidade = 0;
    double ValorUnitario = 0;
    QString Documento;
    QString NumeroDocumento;
    QString Observacao;
    int UsuarioID = 0;
    QString LocalEstoque;
    int ReferenciaID = 0; // 0: none
    // Empty: the service reads the selected company's negative-stock setting itself. A value: the
    // service allows negative stock as given. The movement is validated in both cases.
    std::optional<bool> PermiteEstoqueNegativo;
};

class IMovimentadorEstoque
{
public:
    virtual ~IMovimentadorEstoque() = default;
    // Validates and records the movement in ATransacao (started), locking the product row until
    // the caller ends it; raises (core::Error and its kinds) when it is refused or fails, and
    // nothing of the movement is written then.
    virtual void Movimentar(db::Transaction& ATransacao, const TMovimentoEstoqueVenda& AMovimento) = 0;
};

// Installs the process-wide implementation (nullptr removes it).
void DefinirMovimentadorEstoque(std::shared_ptr<IMovimentadorEstoque> AMovimentador);
// The installed implementation, or nullptr.
std::shared_ptr<IMovimentadorEstoque> MovimentadorEstoque();

} // namespace tolv::app
