/*
 * Turns a sale's stock movement into the stock service's own record and posts it. Movimentar
 * copies the fields across, marks the origin as a sale and runs the service inside the caller's
 * transaction, which it neither commits nor rolls back. RegistrarMovimentadorEstoque hands one
 * shared instance to the application core, through which the calls arrive.
 */
#include "masterdata/MovimentadorEstoqueControlador.h"

#include "masterdata/EstoqueController.h"
#include "platform/db/Transaction.h"

#include <memory>

namespace tolv::masterdata {

void TMovimentadorEstoqueControlador::Movimentar(db::Transaction& ATransacao,
                                                 const app::TMovimentoEstoqueVenda& AMovimento)
{
    const bool saida = AMovimento.Movimento == app::TMovimentoVenda::mvSaidaVenda;
    TMovimentacaoEstoque m;
    m.ProdutoID = AMovimento.ProdutoID;
    m.Quantidade = AMovimento.Quantidade;
    m.TipoMovimento = saida ? TTipoMovimento::tmSaida : TTipoMovimento::tmEntrada;
    m.SubtipoMovimento = saida ? TSubtipoMovimento::stVenda : TSubtipoMovimento::stDevolucao;
    m.ValorUnitario = AMovimento.ValorUnitario;
    m.Documento = AMovimento.Documento;
    m.NumeroDocumento = AMovimento.NumeroDocumento;
    m.Observacao = AMovimento.Observacao;
    m.UsuarioID = AMovimento.UsuarioID;
    m.LocalEstoque = AMovimento.LocalEstoque;
    m.OrigemMovimento = TOrigemMovimento::omVenda;
    m.ReferenciaID = AMovimento.ReferenciaID;

    // This tests whether the setting is present, not its value: a movement saying false still
    // takes the first constructor, with false.
    const std::unique_ptr<TEstoqueController> servico =
        AMovimento.PermiteEstoqueNegativo
            ? std::make_unique<TEstoqueController>(ATransacao.database(), *AMovimento.PermiteEstoqueNegativo, true)
            : std::make_unique<TEstoqueController>(ATransacao.database());
    servico->MovimentarEstoque(m, ATransacao);
}

void RegistrarMovimentadorEstoque()
{
    app::DefinirMovimentadorEstoque(std::make_shared<TMovimentadorEstoqueControlador>());
}

} // namespace tolv::masterdata
