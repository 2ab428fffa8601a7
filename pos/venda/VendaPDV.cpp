// The checkout's sale: its start (a new row, or the pending one offered back), the shift and
// operator checks, its totals and rows reopened, its customer and seller, the boxes and the drawer.
// The other jobs of TVendaPDV live beside it: VendaPDVPendentes.cpp (a sale restored, given up or set
// aside), VendaPDVItens.cpp (item entry), VendaPDVDesconto.cpp, VendaPDVBalanca.cpp and
// VendaPDVPedido.cpp (the sales-order import).
#include "pos/venda/VendaPDV.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Formats.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/devices/Balanca.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/venda/DireitoPDV.h"
#include "pos/venda/VendaPDVComum.h"

#include <cmath>
#include <QDateTime>

namespace tolv::pos {

using namespace vendapdv;

namespace {

// "##0.##0": three decimals, no thousands separator.
QString quantidadeBalanca(double valor)
{
    // To the gram; a scale label's quantity of ten-thousandths keeps its fourth decimal.
    const bool gramas = std::abs(valor * 1000 - std::round(valor * 1000)) < 1e-6;
    // 1.25 gives 1250 whole grams and three decimals; 0.1234 gives 123.4 and so four. The
    // tolerance of 1e-6 absorbs the binary error of the double. The dot removed is the thousands
    // separator.
    return core::formatNumber(valor, gramas ? 3 : 4).remove(QLatin1Char('.'));
}

// "##0": whole units.
QString quantidadeInteira(double valor)
{
    return core::formatNumber(valor, 0).remove(QLatin1Char('.'));
}

} // namespace

TVendaPDV::TVendaPDV(TModuloPDV& aModulo)
    : FModulo(aModulo),
      FBalanca(std::make_unique<devices::TBalanca>())
{
    FCliente.Limpar();
}

TVendaPDV::~TVendaPDV() = default;

// Asks the dataset, not FVendaIniciada: the query must be open and stand on a row.
bool TVendaPDV::VendaCorrente() const
{
    const ui::DataSet& venda = FModulo.QryVenda();
    return venda.isOpen() && venda.currentRow() >= 0;
}

// Besides the labels it returns, this keeps the terminal's fiscal type and the company's fiscal
// nature in fields that AvisoCertificado and InserirVenda read, so it has to run before a sale is
// started.
TInformacoesPDV TVendaPDV::GetInformacoes()
{
    FTipoVendaFiscal = app::SessaoEmpresa().TerminalAtual().PDVTIPOFISCAL == QLatin1String("FISCAL");
    FNaturezaFiscal = app::SessaoEmpresa().DadosEmpresa().SATNFCE.trimmed();
    if (FNaturezaFiscal.isEmpty())
        FNaturezaFiscal = QStringLiteral("NFCE");

    TInformacoesPDV info;
    ConfigurarBalanca();
    info.TipoDFe = QStringLiteral("VENDA");
    const bool nfce = FTipoVendaFiscal && FNaturezaFiscal == QLatin1String("NFCE");
    // A fiscal terminal of a nature other than NFCE keeps "VENDA", gets no shift or user label,
    // and its shift is not opened here.
    if (nfce || !FTipoVendaFiscal) {
        info.TipoDFe = nfce ? QStringLiteral("NFC-e") : QStringLiteral("PDV");
        CheckTblMovimento();
        info.Caixa = QStringLiteral("Caixa: ") + FModulo.QryMovimento().value(QStringLiteral("DADOS")).toString();
        info.Usuario = QStringLiteral("Usuário: ") + app::SessaoUsuario().NomeUsuario();
    }
    return info;
}

void TVendaPDV::CheckTblMovimento()
{
    FModulo.AbrirMovimento();
}

// True means closed, and the cashier has then already been told. Any status other than Aberto
// counts as closed, an empty one included.
bool TVendaPDV::CheckCaixaFechado()
{
    CheckTblMovimento();
    if (FModulo.QryMovimento().value(QStringLiteral("STATUS")).toString() == Aberto)
        return false;
    TSistemaMensagens::Avisar(QStringLiteral("Caixa está fechado: Abra o Caixa"), QStringLiteral("Status do Caixa"));
    FSituacaoCaixa = Fechado;
    return true;
}

// The silent counterpart of CheckCaixaFechado: it records the state either way and shows nothing.
void TVendaPDV::CheckCaixaAberto()
{
    CheckTblMovimento();
    FSituacaoCaixa = FModulo.QryMovimento().value(QStringLiteral("STATUS")).toString() == Aberto ? Aberto : Fechado;
}

bool TVendaPDV::CheckOperador()
{
    if (app::SessaoUsuario().UsuarioID() != 0)
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("Caixa sem operador(a)... Informe operador(a) de caixa."),
                              QStringLiteral("Status do Caixa"));
    return false;
}

// Only warns; the sale goes on. A certificate given by file or by serial number is enough to keep
// it quiet.
void TVendaPDV::AvisoCertificado() const
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    if (FTipoVendaFiscal && FNaturezaFiscal == QLatin1String("NFCE") && empresa.NFE_CERTIFICADO_LOCAL.trimmed().isEmpty()
        && empresa.NFE_CERTIFICADO_NUMSERIE.trimmed().isEmpty())
        TSistemaMensagens::Avisar(QStringLiteral("Não há Certificado Digital configurado no Tolv (retaguarda).\r"
                                                 "Não será possível concluir a NFC-e. "),
                                  QStringLiteral("Certificado Digital"));
}

// The shift check does more than guard: it opens QryMovimento, whose ID InserirVenda writes into
// the new sale. Both checks show their own message, while a sale already started returns without
// one.
TInicioVenda TVendaPDV::NovaVenda()
{
    AvisoCertificado();
    if (CheckCaixaFechado() || !CheckOperador())
        return TInicioVenda::ivNenhum;
    if (FVendaIniciada)
        return TInicioVenda::ivNenhum;
    if (FPagamentoIniciado) {
        TSistemaMensagens::Avisar(
            QStringLiteral("Pagamento já foi iniciado.\rConclua essa venda primeiro e depois faça outra."));
        return TInicioVenda::ivNenhum;
    }
    return IniciarVenda(false);
}

// Settles what earlier sales left pending before a new row is written. ivNenhum means nothing was
// started, ivRestaurada that a pending sale is back on the screen, ivNova that a row was inserted.
// With aPedidoVenda the restore question is skipped, and pending sales that may be given up are
// discarded without asking.
TInicioVenda TVendaPDV::IniciarVenda(bool aPedidoVenda)
{
    if (FVendaIniciada)
        return TInicioVenda::ivNenhum;
    FItemID = 0;
    const QList<int> pendentes = VendasPendentes();
    if (!pendentes.isEmpty()) {
        if (!aPedidoVenda
            && TSistemaMensagens::Confirmar(QStringLiteral("Venda Pendente\rHá uma venda pendente...\r Deseja restaurar?"),
                                            QStringLiteral("Confirmação"))) {
            // Only the first of the list is restored; this road discards none of the others.
            RestaurarVenda(pendentes.first());
            return TInicioVenda::ivRestaurada;
        }
        // A sale whose NFC-e may be at SEFAZ is never given up: the cashier's start restores it, to
        // be concluded; an order import stops.
        for (int pendente : pendentes)
            if (const QString motivo = MotivoSemDescarte(pendente); !motivo.isEmpty()) {
                if (aPedidoVenda) {
                    TSistemaMensagens::Avisar(motivo, QStringLiteral("Venda Pendente"));
                    return TInicioVenda::ivNenhum;
                }
                TSistemaMensagens::Avisar(motivo + QStringLiteral("\rA venda não pode ser descartada e foi restaurada."),
                                          QStringLiteral("Venda Pendente"));
                // The loop ends before anything is discarded. With 120 free to go and 121 held,
                // 121 is restored and 120 is not given up.
                RestaurarVenda(pendente);
                return TInicioVenda::ivRestaurada;
            }
        try {
            // Asked after the question: a user stopped while it was open gives up nothing.
            emTransacao([](db::Transaction& t) {
                ExigirDireitoPDV(t, DireitoIniciarVenda);
                DescartarVendasAbertas(t);
            });
        } catch (const app::EUsuarioRecusado&) {
            // A refused right goes up to the caller with its own words; any other failure is shown
            // here and ends the start, so no new sale is inserted beside the pending ones.
            throw;
        } catch (const std::exception& erro) {
            TSistemaMensagens::Erro(QStringLiteral("Erro ao cancelar venda: ") + app::MensagemDoErro(erro),
                                    QStringLiteral("Erro"));
            return TInicioVenda::ivNenhum;
        }
        EncerrarVenda(aPedidoVenda);
    }
    // Must follow EncerrarVenda, which empties FCliente. Each new sale begins with the customer
    // record of ID 1.
    FCliente.GetByID(1);
    InserirVenda();
    return TInicioVenda::ivNova;
}

// Writes the sale's header row and makes it the open sale. It relies on QryMovimento standing on
// the open shift and on the fiscal fields set by GetInformacoes.
void TVendaPDV::InserirVenda()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    ui::DataSet& venda = FModulo.QryVenda();
    FModulo.AbrirVenda();
    venda.append();
    // The clock is read once, so the date and time columns agree even when the sale starts at
    // midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    venda.setValue(QStringLiteral("EMPRESA"), empresa.EMPRESA);
    if (empresa.NFCE_CFOP_DENTRO_ET > 0)
        venda.setValue(QStringLiteral("CFOP"), empresa.NFCE_CFOP_DENTRO_ET);
    venda.setValue(QStringLiteral("EMISSAO"), agora.date());
    venda.setValue(QStringLiteral("DATA_ENTRADASAIDA"), agora.date());
    venda.setValue(QStringLiteral("HORA"), agora.time());
    venda.setValue(QStringLiteral("NOME_TERMINAL"), terminal());
    venda.setValue(QStringLiteral("ID_USUARIO"), app::SessaoUsuario().UsuarioID());
    venda.setValue(QStringLiteral("HDDSERIE"), TUtilitarios::HDDSerie(QStringLiteral("C")));
    venda.setValue(QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"));
    venda.setValue(QStringLiteral("CUPOM"), QStringLiteral("SIM"));
    venda.setValue(QStringLiteral("STATUS"), Aberto);
    venda.setValue(QStringLiteral("ID_CAIXA"), FModulo.QryMovimento().value(QStringLiteral("ID")));
    venda.setValue(QStringLiteral("NUMERO_NOTAFISCAL"), 0);
    venda.setValue(QStringLiteral("ID_PLANO_CONTAS"), empresa.PLA_CONTAS_VENDASPADRAO);
    venda.setValue(QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("A"));
    venda.setValue(QStringLiteral("DATA_CRIACAO"), agora);
    venda.setValue(QStringLiteral("DATA_ATUALIZACAO"), agora);
    // A non-fiscal sale carries "PDV" in all three columns; a fiscal one of a nature other than
    // NFCE leaves them unset.
    if (!FTipoVendaFiscal) {
        for (const char* campo : {"TIPO_NF", "MODELO", "SERIE"})
            venda.setValue(QLatin1String(campo), QStringLiteral("PDV"));
    } else if (FNaturezaFiscal == QLatin1String("NFCE")) {
        venda.setValue(QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"));
        venda.setValue(QStringLiteral("MODELO"), QStringLiteral("65"));
        venda.setValue(QStringLiteral("SERIE"), empresa.NFCE_SERIE);
    }
    // The post returns the new row's CODIGO, by which the rest of the class finds the sale.
    const int codigo = venda.post().toInt();

    FCodigoVenda = codigo;
    // Reopens the query and stands on the new row, which the second edit below needs.
    PosicionarVenda(codigo);
    FVendaIniciada = true;
    FNumeroNFCe = 0;
    // A non-fiscal sale is numbered by its own code, known only after the first post, hence the
    // second write: sale 512 gets number 512. A fiscal one stays at 0 here.
    if (!FTipoVendaFiscal) {
        FNumeroNFCe = codigo;
        venda.edit();
        venda.setValue(QStringLiteral("NUMERO_NOTAFISCAL"), codigo);
        venda.post();
    }
    FPagamentoIniciado = false;
}

// Finds the sale in the reopened query and opens its items on the last one. On false the items
// dataset is left as it was, so the caller has to deal with rows of an earlier sale.
bool TVendaPDV::PosicionarVenda(int aCodigo)
{
    FModulo.AbrirVenda();
    if (aCodigo > 0 && FModulo.QryVenda().locate(QStringLiteral("CODIGO"), aCodigo)) {
        FModulo.AbrirVendaItem(aCodigo);
        ui::DataSet& itens = FModulo.QryVendaItem();
        if (itens.rowCount() > 0)
            itens.setCurrentRow(itens.rowCount() - 1);
        return true;
    }
    return false;
}

void TVendaPDV::CalcularTotaisVenda()
{
    if (!FVendaIniciada || FCodigoVenda <= 0)
        return;
    try {
        ui::DataSet& venda = FModulo.QryVenda();
        // A pending edit is posted first, before the totals are written and the query is reopened
        // over it.
        if (venda.isEditing())
            venda.post();
        emTransacao([this](db::Transaction& t) { TModuloPDV::GravarTotaisVenda(t, FCodigoVenda); });
    } catch (...) {
        // Reopened on failure too, so the screen shows what the database holds and not a half-done
        // change.
        ReabrirTabela();
        throw;
    }
    ReabrirTabela();
}

bool TVendaPDV::ReabrirTabela()
{
    ui::DataSet& itens = FModulo.QryVendaItem();
    // Remembered because PosicionarVenda moves to the last item: with item 2 of 5 current, the
    // reopening lands on 5 and the locate below goes back to 2.
    const int item = itens.isOpen() ? itens.value(QStringLiteral("ITEM")).toInt() : 0;
    // Having no open sale is no error: the items are opened under -1, a code PosicionarVenda would
    // not accept as a sale.
    if (FCodigoVenda <= 0) {
        FModulo.AbrirVenda();
        FModulo.AbrirVendaItem(-1);
        return true;
    }
    if (!PosicionarVenda(FCodigoVenda)) {
        // Closed so that no items stay on show without their sale.
        itens.close();
        TSistemaMensagens::Erro(QStringLiteral("Venda não encontrada após reabrir tabela"), QStringLiteral("Erro"));
        return false;
    }
    if (item > 0)
        itens.locate(QStringLiteral("ITEM"), item);
    return true;
}

// Resets only the datasets and the state in memory; the sale's row is not touched, so it must be
// concluded or cancelled beforehand. Clearing FVendaIniciada is what lets NovaVenda start again,
// and the session's card data is emptied so that it does not reach the next sale.
void TVendaPDV::EncerrarVenda(bool)
{
    FModulo.QryVenda().close();
    FModulo.QryVendaItem().close();
    app::SessaoEmpresa().CartaoPagamento().LimparCampos();
    FCliente.Limpar();
    FVendaIniciada = false;
    FPagamentoIniciado = false;
    FItemID = 0;
    FCodigoVenda = 0;
    FNumeroNFCe = 0;
}

QString TVendaPDV::InformarCliente(const QString& aDocumento)
{
    // GetCliente overwrites the record before the write is known to succeed, so a copy is kept for
    // the way back.
    const TClienteRecord anterior = FCliente;
    FCliente.GetCliente(aDocumento);
    QString status;
    if (!FCliente.Documento.isEmpty())
        status = QStringLiteral("[CPF foi informado pelo Cliente]");
    // A registered customer's name replaces the text about the document; with neither, the status
    // returned is empty.
    if (FCliente.IDCliente > 0)
        status = QStringLiteral("CLIENTE: ") + FCliente.Nome;
    try {
        emTransacao([this](db::Transaction& t) {
            ExigirDireitoPDV(t, DireitoCliente);
            TUtilitarios::SQLUpdateVendaIDCliente(t, FCodigoVenda, FCliente.IDCliente, FCliente.Documento);
        });
    } catch (...) {
        FCliente = anterior; // the sale keeps the customer it had
        ReabrirTabela();
        throw;
    }
    ReabrirTabela();
    return status;
}

// Zero or less removes the seller: the column is set to NULL. The rights check shares the update's
// transaction, so a refusal leaves the old seller.
void TVendaPDV::DefinirVendedor(int aIDVendedor)
{
    ui::DataSet& venda = FModulo.QryVenda();
    if (venda.isEditing())
        venda.post();
    try {
        emTransacao([&](db::Transaction& t) {
            ExigirDireitoPDV(t, DireitoVendedor);
            db::Query q(t.database(), t, QStringLiteral("UPDATE VENDAS SET ID_VENDEDOR = :VENDEDOR WHERE CODIGO = :VENDA"));
            if (aIDVendedor > 0)
                q.setInt(QStringLiteral("VENDEDOR"), aIDVendedor);
            else
                q.setNull(QStringLiteral("VENDEDOR"));
            q.setInt(QStringLiteral("VENDA"), FCodigoVenda);
            q.execute();
        });
    } catch (...) {
        ReabrirTabela();
        throw;
    }
    ReabrirTabela();
}

// The first three boxes describe the current item, the last the whole sale. Without a started sale
// or a current item all stay empty.
TCaixasVenda TVendaPDV::Caixas() const
{
    TCaixasVenda caixas;
    const ui::DataSet& venda = FModulo.QryVenda();
    const ui::DataSet& itens = FModulo.QryVendaItem();
    if (!FVendaIniciada || !venda.isOpen() || venda.currentRow() < 0 || !itens.isOpen() || itens.currentRow() < 0)
        return caixas;
    // A cancelled item ("C") or a sale whose products add up to nothing also leaves them empty.
    if (numero(venda, "VALOR_PRODUTOS") > 0 && itens.value(QStringLiteral("STATUS")).toString() != QLatin1String("C")) {
        const double quantidade = numero(itens, "QUANTIDADE");
        // A weighed 0.35 shows with three decimals, three units as a plain 3.
        caixas.Qtde = ehBalanca(itens.value(QStringLiteral("BALANCA"))) ? quantidadeBalanca(quantidade)
                                                                        : quantidadeInteira(quantidade);
        caixas.Preco = core::formatNumber(numero(itens, "VLR_UNIT"));
        caixas.TotalItem = core::formatNumber(numero(itens, "VLR_TOTAL"));
        caixas.Total = QStringLiteral("R$ ") + core::formatNumber(numero(venda, "TOTAL_NF"));
    }
    return caixas;
}

void TVendaPDV::AbrirGaveta()
{
    const app::TDadosTerminal& terminalAtual = app::SessaoEmpresa().TerminalAtual();
    // Only "NAO" turns the drawer off, so an empty setting still opens it. A non-fiscal terminal
    // returns silently.
    if (terminalAtual.PDVTIPOFISCAL != QLatin1String("FISCAL") || terminalAtual.ABRIRGAVETA == QLatin1String("NAO"))
        return;
    devices::TFiscalPosPrinter impressora;
    impressora.SetModelo(TUtilitarios::StrToModeloPosPrinter(terminalAtual.MODELOESCPOS));
    impressora.SetPorta(terminalAtual.PORTAESCPOS);
    try {
        impressora.Ativar();
        impressora.AbrirGaveta(1);
    } catch (...) {
        // The printer is deactivated on both roads; here before the error goes on to the caller.
        impressora.Desativar();
        throw;
    }
    impressora.Desativar();
}

} // namespace tolv::pos
