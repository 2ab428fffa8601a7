/*
 * Collects what a sale's receipt needs, shows it in the preview and then marks the sale billed.
 * Both public printing methods end in Mostrar and differ in the date they pass on. Mostrar has
 * Dados build the record, lays it out, previews it and runs the update last, so an exception on
 * the way leaves the sale unmarked. Reading and marking use separate transactions, neither of them
 * spanning the preview.
 */
#include "pos/fechamento/CupomNaoFiscalPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "pos/cliente/ClienteRecord.h"

namespace tolv::pos {

using app::TUtilitarios;

namespace {

int clienteDaVenda(db::Transaction& t, int aVenda)
{
    db::Query q(t.database(), t, QStringLiteral("SELECT ID_CLIENTE FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aVenda);
    q.open();
    // 0 covers a sale number with no row; Dados then leaves the customer as it came.
    return q.eof() ? 0 : q.field(0).asInt();
}

} // namespace

app::TDadosCupomNaoFiscal TCupomNaoFiscalPDV::Dados(int aNumeroNota, TClienteRecord& aCliente, int aIDCaixa,
                                                    const QDateTime& aAgora)
{
    db::Database& banco = app::dmConexao().DBConexao();
    int idCliente = 0;
    // The lambda returns the receipt data alone, so the customer id comes out through the captured
    // idCliente, read in the same transaction.
    app::TDadosCupomNaoFiscal d = app::EmLeituraPropria(banco, [&](db::Transaction& t) {
        idCliente = clienteDaVenda(t, aNumeroNota);
        return app::TCupomNaoFiscal::LerVenda(t, aNumeroNota);
    });

    bool ok = false;
    // 1234 reads as an integer and keeps the screen's customer; 12345678909 exceeds 2147483647, so
    // toInt fails and the sale's customer is looked up.
    const int documento = aCliente.Documento.toInt(&ok);
    if (!(ok && documento != 0) && idCliente > 0)
        aCliente.GetByID(idCliente);
    // Tested after the lookup, which may have changed the record.
    d.ComCliente = aCliente.IDCliente > 0;
    d.ClienteDocumento = d.ComCliente ? aCliente.Documento : QString();
    d.ClienteNome = d.ComCliente ? aCliente.Nome : QString();

    app::TCupomNaoFiscal::PreencherEmpresa(d, app::SessaoEmpresa().DadosEmpresa());
    // Sale 123 is printed as 000123.
    d.Numero = TUtilitarios::ZeroEsquerda(QString::number(aNumeroNota), 6);
    if (aAgora.isValid())
        d.DataHora = aAgora;
    d.IdCaixa = aIDCaixa;
    d.Operador = app::SessaoUsuario().NomeUsuario();
    return d;
}

void TCupomNaoFiscalPDV::CupomNaoFiscal(int aNumeroNota, const TClienteRecord& aCliente, int aIDCaixa)
{
    Mostrar(aNumeroNota, aCliente, aIDCaixa, QDateTime::currentDateTime());
}

void TCupomNaoFiscalPDV::Reimprimir(int aNumeroNota, const TClienteRecord& aCliente, int aIDCaixa)
{
    Mostrar(aNumeroNota, aCliente, aIDCaixa, QDateTime());
}

void TCupomNaoFiscalPDV::Mostrar(int aNumeroNota, const TClienteRecord& aCliente, int aIDCaixa, const QDateTime& aAgora)
{
    // Dados may load another customer into its argument, so it works on a copy.
    TClienteRecord cliente = aCliente;
    const QStringList texto = app::TCupomNaoFiscal::Montar(Dados(aNumeroNota, cliente, aIDCaixa, aAgora));
    TUtilitarios::PDVVisualizar(texto);
    app::EmTransacaoPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        // Without COALESCE a NULL OPERACAO would make the comparison unknown, and the sale would
        // not be updated.
        db::Query q(t.database(), t,
                    QStringLiteral("UPDATE VENDAS SET STATUS = 'FATURADO', NFE_TRANSMITIDO = 'NAO' WHERE CODIGO = :CODIGO "
                                   "AND COALESCE(OPERACAO, '') <> 'CANCELADO'"));
        q.setInt(QStringLiteral("CODIGO"), aNumeroNota);
        q.execute();
    });
}

} // namespace tolv::pos
