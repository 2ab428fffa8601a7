// The checkout's scale: the weight an item still waits for, a scale label read as its item, the
// scale set up from the settings, and an item weighed again.
#include "pos/venda/VendaPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "platform/core/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/devices/Balanca.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/venda/EtiquetaBalanca.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/venda/VendaPDVComum.h"

namespace tolv::pos {

using namespace vendapdv;

bool TVendaPDV::PesoPendente()
{
    const ui::DataSet& itens = FModulo.QryVendaItem();
    // The order of the tests matters: the row is read only once the query is open and stands on an
    // item. A quantity above 0 counts as weighed.
    if (!itens.isOpen() || itens.currentRow() < 0 || !ehBalanca(itens.value(QStringLiteral("BALANCA")))
        || numero(itens, "QUANTIDADE") > 0)
        return false;
    Status(AguardandoBalanca);
    Status(ColoqueNaBalanca);
    TSistemaMensagens::Avisar(QStringLiteral("Produto [") + itens.value(QStringLiteral("DESCRICAO")).toString()
                                  + QStringLiteral("] ainda não foi pesado na balança"),
                              QStringLiteral("Balança"));
    return true;
}

bool TVendaPDV::AdicionarCodigo(const QString& aCodigo)
{
    const QString codigo = aCodigo.trimmed();
    if (codigo.isEmpty())
        return false;
    // A code the mask does not read as a label ends in the not-found message below; a blank one
    // has already been turned away in silence.
    const std::optional<TEtiquetaBalanca> etiqueta =
        LerEtiquetaBalanca(app::TInfFile::GetConfigBalanca().BalancaMascara, codigo);
    if (!etiqueta) {
        TSistemaMensagens::Avisar(QStringLiteral("Produto \"%1\" informado não existe.").arg(codigo));
        return false;
    }
    struct TProdutoEtiqueta
    {
        QString Referencia;
        Currency Preco;
    };
    // The label gives a product code, while AdicionarItem works by reference, so the code is
    // translated here, within the current company. The read ends before AdicionarItem begins its
    // own writes.
    const std::optional<TProdutoEtiqueta> produto = app::EmLeituraPropria(
        app::dmConexao().DBConexao(), [&](db::Transaction& t) -> std::optional<TProdutoEtiqueta> {
            db::Query q(t.database(), t,
                        QStringLiteral("SELECT REFERENCIA, PRC_VENDA FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO "
                                       "AND EMPRESA = :EMPRESA"));
            q.setInt(QStringLiteral("CODIGO"), etiqueta->Produto);
            q.setInt(QStringLiteral("EMPRESA"), app::SessaoEmpresa().DadosEmpresa().EMPRESA);
            q.open();
            // A product without a reference counts as missing, since AdicionarItem would have
            // nothing to find it by.
            if (q.eof() || q.field(0).asString().trimmed().isEmpty())
                return std::nullopt;
            return TProdutoEtiqueta{q.field(0).asString().trimmed(), q.field(1).asCurrency().rounded(2)};
        });
    if (!produto) {
        TSistemaMensagens::Avisar(QStringLiteral("Etiqueta de balança \"%1\": o produto de código %2 não existe.")
                                      .arg(codigo)
                                      .arg(etiqueta->Produto));
        return false;
    }
    const TQuantidadeEtiqueta vendido = QuantidadeEtiqueta(*etiqueta, produto->Preco);
    // Stops here because AdicionarItem takes a quantity not above 0 as 1, which would sell one
    // whole unit for an unusable label.
    if (vendido.Quantidade <= 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Etiqueta de balança \"%1\": o produto não tem preço de venda.")
                                      .arg(codigo));
        return false;
    }
    // the label carries the weight: no weight dialog
    FLeituraPeso = true;
    // Clears the flag on every way out, a refusal or an exception in AdicionarItem included.
    struct Fim { bool& f; ~Fim() { f = false; } } fim{FLeituraPeso};
    // The thousands dots go and the decimal comma stays, as AdicionarItem reads it: 1.234,5000
    // becomes 1234,5000. The empty price selects the register's, and the label's total goes along
    // as the amount to charge.
    return AdicionarItem(produto->Referencia, vendido.Quantidade.formatBR(4).remove(QLatin1Char('.')), QString(),
                         vendido.Total);
}

void TVendaPDV::ConfigurarBalanca()
{
    // A reference into the company session: the settings stay there even when a check below
    // raises.
    app::TParametrosBalanca& p = app::SessaoEmpresa().ParametrosBalanca();
    p = app::TInfFile::GetConfigBalanca();
    // An unknown model raises before FBalanca is touched, so the scale keeps its previous setup.
    const auto modelo = devices::TBalanca::ModeloPorNome(p.BalancaModelo);
    if (!modelo)
        throw TErroBalanca(QStringLiteral("Modelo de balança não reconhecido: \"%1\".").arg(p.BalancaModelo));
    FBalanca->Desativar();
    FBalanca->SetModelo(*modelo);
    FBalanca->SetPorta(p.BalancaPorta);
    FBalanca->SetVelocidade(p.BalancaVelocidade);
    FBalanca->SetTimeOut(p.BalancaTimeOut);
    // Without a scale, port and speed are not required; Repesar then asks for the weight by
    // dialog.
    if (*modelo == devices::TModeloBalanca::balNenhum)
        return;
    if (p.BalancaPorta.isEmpty())
        throw TErroBalanca(QStringLiteral("Porta de conexão a balança não foi configurada!"));
    if (p.BalancaVelocidade <= 0)
        throw TErroBalanca(QStringLiteral("Velocidade de conexão a balança não foi configurada!"));
}

bool TVendaPDV::SubstituirItemPesado(double aPeso)
{
    // Copied before the cancellation, which deletes the row it is read from.
    const QString referencia = FModulo.QryVendaItem().value(QStringLiteral("REFERENCIA")).toString();
    if (!CancelarItemCorrente(DireitoIncluirItem)) // weighed again: the item entered anew
        return false;
    // Three decimals with a comma, as AdicionarItem expects: 1.25 becomes "1,250". No price is
    // passed, so the register's applies.
    const bool adicionado = AdicionarItem(referencia, QString::number(aPeso, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
    Status(QString());
    return adicionado;
}

bool TVendaPDV::Repesar()
{
    if (!TemItens() || DocumentoBloqueiaVenda())
        return false;
    if (!ehBalanca(FModulo.QryVendaItem().value(QStringLiteral("BALANCA")))) {
        TSistemaMensagens::Avisar(QStringLiteral("Peso não se aplica a esse produto."), QStringLiteral("Balança"));
        return false;
    }
    // Set up again at each weighing. A TErroBalanca leaves from here to the caller with the item
    // untouched and the reading flag not yet set.
    ConfigurarBalanca();
    devices::TBalanca& balanca = *FBalanca;
    if (balanca.Modelo() == devices::TModeloBalanca::balNenhum) {
        FLeituraPeso = true;
        // The flag stays set through the replacement too, because the return expression is
        // evaluated before this object is destroyed; the item is thus added without a second
        // weight dialog.
        struct Fim { bool& f; ~Fim() { f = false; } } fim{FLeituraPeso};
        // A missing callback counts as a dialog that was left: weight 0, and the item stays as it
        // was.
        const double peso = FInteracao.PedirPeso ? FInteracao.PedirPeso() : 0;
        return peso > 0 && SubstituirItemPesado(peso);
    }
    // Declared before the scale is activated, so an exception in the activation, the reading or
    // the replacement still clears the flag, deactivates the scale and ends the monitoring.
    struct Encerrar
    {
        devices::TBalanca& b;
        bool& leitura;
        ~Encerrar()
        {
            leitura = false;
            b.Desativar();
            b.SetMonitorarBalanca(false);
        }
    } encerrar{balanca, FLeituraPeso};
    balanca.SetMonitorarBalanca(true);
    balanca.Ativar();
    FLeituraPeso = true;
    Status(AguardandoBalanca);
    const double peso = balanca.LePeso(10000);
    if (peso > 0)
        return SubstituirItemPesado(peso);
    Status(QString());
    QString mensagem;
    // Weights above 0 have already returned, so the cast sees only 0 and the negative result
    // codes; a weight of 0.250 would otherwise truncate to 0 and be told as a timeout. A code not
    // listed ends without a message.
    switch (int(peso)) {
    case 0: mensagem = QStringLiteral("TimeOut (coloque o produto sobre a Balança)\r\nTente nova leitura do peso."); break;
    case -1: mensagem = QStringLiteral("Peso Instável.\r\nTente nova leitura do peso."); break;
    case -2: mensagem = QStringLiteral("Peso Negativo."); break;
    case -9: mensagem = QStringLiteral("Peso não foi recebido."); break;
    case -10: mensagem = QStringLiteral("Sobrecarga de Peso."); break;
    default: break;
    }
    if (!mensagem.isEmpty())
        TSistemaMensagens::Avisar(mensagem, QStringLiteral("Balança"));
    return false;
}

} // namespace tolv::pos
