// The sale operations without a window: the new sale row by kind of terminal, the shift check,
// the pending sale restored or discarded, the cancellation rolled back whole, and the totals.
#include "pos/venda/VendaFixture.h"

#include "platform/ui/DataSet.h"

namespace tolv::test {
namespace {

using pos::TInicioVenda;

// Every test starts on a non-fiscal terminal with shift 7 open and products 100 and 200 holding 50
// and 10 in stock. A test usually prepares rows through one screen or direct SQL, opens another
// screen with abrirTela, then compares the database, the stock and the recorded notices with fixed
// values.
class VendaPDVTest : public VendaFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because definirTerminal updates the company and terminal rows and
        // reloads them. Clearing the presenter last drops notices raised during preparation, since
        // several tests compare the whole list or its size.
        VendaFixture::SetUp();
        definirTerminal(QStringLiteral("NAOFISCAL"));
        presenter.clear();
    }

    // Each call builds a new sale object over the same pdv, so a sale left open by an earlier
    // object is met as pending, as after a restart. The tests read the current rows through that
    // shared pdv.
    std::unique_ptr<pos::TVendaPDV> abrirTela()
    {
        auto venda = std::make_unique<pos::TVendaPDV>(*pdv);
        venda->GetInformacoes();
        return venda;
    }

    // Gives the sale's columns joined by "|", with "<null>" for a null and "<nenhuma>" when the
    // row does not exist, so a missing sale can't pass for one with null columns. The list is
    // pasted into the SELECT, which lets a caller pass expressions such as CASE.
    QString colunas(int venda, const char* lista)
    {
        return linhas(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :P0").arg(QLatin1String(lista)), {venda})
            .value(0, QStringLiteral("<nenhuma>"));
    }

    int contar(const char* tabela, int venda)
    {
        // VENDAS and VENDAS_ITENS hold the sale number in CODIGO, the financial tables in IDVENDA.
        // The names are wrapped in QByteArray because == on two const char* would compare
        // addresses, not text.
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :P0")
                         .arg(QLatin1String(tabela),
                              QLatin1String(QByteArray(tabela) == "VENDAS" || QByteArray(tabela) == "VENDAS_ITENS"
                                                ? "CODIGO"
                                                : "IDVENDA")),
                     {venda})
            .toInt();
    }

    // A sale of user 5 with two items, a customer, a card payment and a store-credit title; `pix`
    // confirmed as received.
    int vendaPendente(int pix = 1)
    {
        // The screen is local and goes away on return while the row stays ABERTO, which is what
        // makes the sale pending. The stock is then 50 - 2 = 48 and 10 - 3 = 7. User 5 must have
        // no other pending checkout sale at this point, or NovaVenda would not give ivNova.
        auto tela = abrirTela();
        EXPECT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
        const int codigo = tela->CodigoVenda();
        venderItem(codigo, 1, 100, "2");
        venderItem(codigo, 2, 200, "3");
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 1, CLIENTE_CPFCNPJ = '52998224725' WHERE CODIGO = :P0"),
                 {codigo});
        // With pix 0 the sale can be discarded; with a positive value it has to be kept. Tests
        // that expect a discard therefore pass 0.
        pagar(codigo, pix);
        presenter.clear();
        return codigo;
    }
};

// An empty nature is stored as null, and a fiscal terminal then behaves as with NFCE. The series 3
// comes from the company's NFCE_SERIE, while SAT leaves all three document columns null.
TEST_F(VendaPDVTest, NewSaleRowByKindOfTerminal)
{
    const struct
    {
        const char* tipo;
        const char* natureza;
        const char* documento; // TIPO_NF|MODELO|SERIE
        // True when the note number is the sale's own code, as on a non-fiscal terminal. The other
        // cases start with 0, both in the row and in NumeroNFCe.
        bool numeroEhCodigo;
        // Only the two NFC-e cases expect the missing certificate notice; the sale is opened all
        // the same.
        bool avisoCertificado;
    } casos[] = {
        {"NAOFISCAL", "", "PDV|PDV|PDV", true, false},
        {"FISCAL", "NFCE", "NFCE|65|3", false, true},
        {"FISCAL", "", "NFCE|65|3", false, true},
        {"FISCAL", "SAT", "<null>|<null>|<null>", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.natureza);
        // The case before left its sale open. Without this the next NovaVenda would find a pending
        // sale instead of starting one, and the final count of 1 would fail.
        executar(QStringLiteral("DELETE FROM VENDAS"));
        definirTerminal(QLatin1String(c.tipo), QLatin1String(c.natureza));
        presenter.clear();
        auto tela = abrirTela();
        ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
        const int codigo = tela->CodigoVenda();
        ASSERT_GT(codigo, 0);
        EXPECT_TRUE(tela->VendaIniciada());
        EXPECT_EQ(colunas(codigo, "TIPO_NF, MODELO, SERIE"), QLatin1String(c.documento));
        EXPECT_EQ(colunas(codigo, "NUMERO_NOTAFISCAL"), c.numeroEhCodigo ? QString::number(codigo) : QStringLiteral("0"));
        EXPECT_EQ(tela->NumeroNFCe(), c.numeroEhCodigo ? codigo : 0);
        // The 7, 5 and 12 are the shift, the user and the default sales account from the fixture.
        // HDDSERIE is checked by its length alone, and the issue date by a comparison in the
        // database that gives 1 for today.
        EXPECT_EQ(colunas(codigo, "STATUS, NFE_SITUACAOCODIGO, ID_CAIXA, OPERACAO, CUPOM, ID_USUARIO, NOME_TERMINAL, "
                                  "EMPRESA, ID_PLANO_CONTAS, CHAR_LENGTH(HDDSERIE), "
                                  "CASE WHEN EMISSAO = CURRENT_DATE THEN 1 ELSE 0 END"),
                  QStringLiteral("ABERTO|A|7|SAIDA|SIM|5|CAIXA01|1|12|8|1"));
        EXPECT_EQ(avisos().contains(QStringLiteral("Certificado Digital|Não há Certificado Digital configurado no Tolv "
                                                   "(retaguarda).\nNão será possível concluir a NFC-e. ")),
                  c.avisoCertificado)
            << avisos().join('\n').toStdString();
        // the sale is the screen's current row, with the default consumer
        EXPECT_EQ(pdv->QryVenda().value(QStringLiteral("CODIGO")).toInt(), codigo);
        EXPECT_EQ(tela->Cliente().IDCliente, 1);
        EXPECT_EQ(tela->Cliente().Nome, QStringLiteral("CONSUMIDOR FINAL"));
        // a second F3 with the sale open does nothing
        EXPECT_EQ(tela->NovaVenda(), TInicioVenda::ivNenhum);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("1"));
    }
}

// Covers two separate guards: NovaVenda refuses a closed shift without inserting a row, and
// CheckOperador refuses a session without a user.
TEST_F(VendaPDVTest, ClosedShiftOrNoOperatorStartsNothing)
{
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    auto tela = abrirTela();
    EXPECT_EQ(tela->NovaVenda(), TInicioVenda::ivNenhum);
    EXPECT_TRUE(avisos().contains(QStringLiteral("Status do Caixa|Caixa está fechado: Abra o Caixa")));
    EXPECT_EQ(tela->SituacaoCaixa(), QStringLiteral("FECHADO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));

    // The same screen object is kept on purpose: CheckCaixaAberto has to read the shift again, so
    // its state follows the UPDATE without a new screen.
    tela->CheckCaixaAberto();
    EXPECT_EQ(tela->SituacaoCaixa(), QStringLiteral("FECHADO"));
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO'"));
    tela->CheckCaixaAberto();
    EXPECT_EQ(tela->SituacaoCaixa(), QStringLiteral("ABERTO"));

    app::RedefinirSessaoUsuario();
    // The closed shift notice is still recorded from above. It has to go, because the next check
    // compares the whole list with a single entry.
    presenter.clear();
    EXPECT_FALSE(tela->CheckOperador());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Status do Caixa|Caixa sem operador(a)... Informe operador(a) de caixa.")});
}

// A sale left open by a stopped terminal comes back with the payments typed before: its document,
// which may have reached SEFAZ, carries them, and the closing shows them again.
TEST_F(VendaPDVTest, PendingSaleRestoredComesBackWithItsPayments)
{
    const int codigo = vendaPendente();
    // another user's open sale on this terminal is neither offered nor touched
    criarUsuario(6, QStringLiteral("joao"), QStringLiteral("x"));
    // Sale 900 differs in its user and carries the same kinds of payment, so a query that filtered
    // by terminal alone would show up in the checks at the end.
    criarVenda(900, 6);
    pagar(900);

    auto tela = abrirTela();
    // The answer is queued before the call that asks. The check that no answer is left pending
    // proves that the question was really put.
    presenter.answer(true);
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivRestaurada);
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    EXPECT_EQ(tela->CodigoVenda(), codigo);
    EXPECT_TRUE(tela->VendaIniciada());
    EXPECT_TRUE(tela->PagamentoIniciado());
    // The item counter resumes at the last item of the restored sale, 2 here, and not at zero.
    EXPECT_EQ(tela->ItemID(), 2);
    EXPECT_EQ(tela->Cliente().IDCliente, 1);
    EXPECT_EQ(pdv->QryVenda().value(QStringLiteral("CODIGO")).toInt(), codigo);
    EXPECT_EQ(pdv->QryVendaItem().rowCount(), 2);
    EXPECT_EQ(contar("FIN_CTARECEBER", codigo), 1);
    EXPECT_EQ(contar("FIN_CARTAO", codigo), 1);
    EXPECT_EQ(colunas(codigo, "VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAODEBITO, VALORCARTAOCREDITO, "
                              "VALORPRAZO, VALORCHEQUE, VLR_PIX, CARTAO_NUMERO_AUTORIZACAO, ID_CLIENTE"),
              QStringLiteral("12|1|1|1|6|4|1|1|123|1"));
    EXPECT_EQ(saldos(), QStringLiteral("48,7")); // the stock stays sold
    // the other user's sale
    EXPECT_EQ(contar("FIN_CTARECEBER", 900), 1);
    EXPECT_EQ(contar("FIN_CARTAO", 900), 1);
    EXPECT_EQ(colunas(900, "VALORRECEBIDO"), QStringLiteral("12"));
}

// One "no" discards both pending sales of the user. The stock goes from 48 and 7 to 48 and 5 with
// the second sale, and returns to 48 + 2 = 50 and 5 + 3 + 2 = 10.
TEST_F(VendaPDVTest, PendingSalesDiscardedReturnTheirStockAndANewSaleOpens)
{
    const int codigo = vendaPendente(0);
    // a second open sale of the same user on the terminal, with one item
    criarVenda(800);
    venderItem(800, 1, 200, "2");
    pagar(800, 0);
    criarUsuario(6, QStringLiteral("joao"), QStringLiteral("x"));
    criarVenda(900, 6);
    pagar(900);
    EXPECT_EQ(saldos(), QStringLiteral("48,5"));

    auto tela = abrirTela();
    presenter.answer(false);
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
    EXPECT_EQ(saldos(), QStringLiteral("50,10"));
    for (int vendida : {codigo, 800}) {
        SCOPED_TRACE(vendida);
        EXPECT_EQ(contar("VENDAS", vendida), 0);
        EXPECT_EQ(contar("VENDAS_ITENS", vendida), 0);
        EXPECT_EQ(contar("FIN_CTARECEBER", vendida), 0);
        EXPECT_EQ(contar("FIN_CARTAO", vendida), 0);
    }
    // The new sale gets a higher code; the number of the discarded sale is not used again.
    EXPECT_GT(tela->CodigoVenda(), codigo);
    EXPECT_EQ(colunas(tela->CodigoVenda(), "STATUS"), QStringLiteral("ABERTO"));
    EXPECT_EQ(contar("VENDAS", 900), 1);
    EXPECT_EQ(contar("FIN_CTARECEBER", 900), 1);
    // The comparison with a one-entry list also proves that two pending sales raise one question,
    // not one each.
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Confirmação|Venda Pendente\nHá uma venda pendente...\n Deseja restaurar?")});
}

// A pending sale with a PIX confirmed as received keeps that money: "Não" to the restore question
// brings it back with the reason, an order import stops, and neither deletes a row or moves stock.
TEST_F(VendaPDVTest, APendingSaleWithAReceivedPixIsNeverDiscarded)
{
    // The false round is the F3 path, where the question is asked and answered with "no"; the true
    // round is the order import, which gets no answer queued because it must not ask.
    for (const bool pedido : {false, true}) {
        SCOPED_TRACE(pedido ? "order import" : "F3 answered Não");
        // The cleanup at the end of a round removes items and sales only, so titles and cards left
        // by the earlier round are removed here.
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        executar(QStringLiteral("DELETE FROM FIN_CARTAO"));
        const int codigo = vendaPendente(3);
        // The stock is read here rather than written as fixed numbers, because the cleanup deletes
        // rows by SQL without a stock return. The second round sells again from 48 and 7 and so
        // starts its check at 46 and 4.
        const QString estoque = saldos();
        auto tela = abrirTela();
        if (!pedido)
            presenter.answer(false);
        EXPECT_EQ(tela->IniciarVenda(pedido), pedido ? TInicioVenda::ivNenhum : TInicioVenda::ivRestaurada);
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        EXPECT_EQ(avisos().filter(QStringLiteral("R$ 3,00 já recebidos por PIX")).size(), 1)
            << avisos().join('\n').toStdString();
        // A refused import leaves the screen without a current sale, while the F3 path ends on the
        // pending one.
        EXPECT_EQ(tela->CodigoVenda(), pedido ? 0 : codigo);
        EXPECT_EQ(colunas(codigo, "STATUS, VLR_PIX"), QStringLiteral("ABERTO|3"));
        EXPECT_EQ(contar("VENDAS_ITENS", codigo), 2);
        EXPECT_EQ(contar("FIN_CTARECEBER", codigo), 1);
        EXPECT_EQ(saldos(), estoque);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("1"));
        presenter.clear();
        // The pending sale survived the check, as it should, so it is removed by hand. Otherwise
        // vendaPendente in the next round would meet it and not get ivNova.
        executar(QStringLiteral("DELETE FROM VENDAS_ITENS"));
        executar(QStringLiteral("DELETE FROM VENDAS"));
    }
}

// The NF-e editor's draft (model 55) of the same user at the same terminal is no sale of the
// checkout: F3 never offers it, never restores it, never discards it with its titles, whatever is
// answered about the checkout's own pending sale beside it.
TEST_F(VendaPDVTest, TheRestoreQuestionNeverOffersAnNFeDraft)
{
    // The draft is present in every case. What varies is whether a checkout sale stands beside it
    // and how the question about that sale is answered.
    const struct
    {
        const char* caso;
        bool vendaDoCaixa;   // a pending sale of the checkout beside the draft
        bool resposta;       // the answer to "Deseja restaurar?"
        TInicioVenda inicio;
    } casos[] = {
        {"only the NF-e draft", false, false, TInicioVenda::ivNova},
        {"checkout sale restored", true, true, TInicioVenda::ivRestaurada},
        {"checkout sale discarded", true, false, TInicioVenda::ivNova},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        executar(QStringLiteral("DELETE FROM FIN_CARTAO"));
        executar(QStringLiteral("DELETE FROM VENDAS_ITENS"));
        executar(QStringLiteral("DELETE FROM VENDAS"));
        // The notice count below must cover this case alone, so what the case before recorded is
        // dropped.
        presenter.clear();
        // The editor's draft: its row, one item and its store-credit title.
        inserir(QStringLiteral("VENDAS"), {{"CODIGO", 700},
                                           {"EMPRESA", 1},
                                           {"ID_USUARIO", 5},
                                           {"NOME_TERMINAL", "CAIXA01"},
                                           {"STATUS", "ABERTO"},
                                           {"TIPO_NF", "NFE"},
                                           {"MODELO", "55"},
                                           {"CUPOM", "NAO"},
                                           {"TOTAL_NF", 10.0}});
        // The item takes stock like a sold one, and together with the title gives the draft
        // something to lose if a discard reached it.
        venderItem(700, 1, 200, "2");
        inserir(QStringLiteral("FIN_CTARECEBER"), {{"EMPRESA", 1}, {"IDVENDA", 700}, {"ESPECIE", "CREDITOLOJA"},
                                                   {"VALOR", 10.0}});
        // This already tests part of the rule: vendaPendente opens a sale with the draft in place,
        // has no answer queued, and still expects ivNova. It passes 0 as PIX so that the third
        // case can discard the sale.
        const int doCaixa = c.vendaDoCaixa ? vendaPendente(0) : 0;

        auto tela = abrirTela();
        if (c.vendaDoCaixa)
            presenter.answer(c.resposta);
        ASSERT_EQ(tela->NovaVenda(), c.inicio);
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        // One notice, the question, when a checkout sale is pending; none when only the draft
        // exists.
        EXPECT_EQ(avisos().size(), c.vendaDoCaixa ? 1 : 0) << avisos().join('\n').toStdString();
        EXPECT_NE(tela->CodigoVenda(), 700);
        if (c.inicio == TInicioVenda::ivRestaurada)
            EXPECT_EQ(tela->CodigoVenda(), doCaixa);
        else if (doCaixa > 0)
            EXPECT_EQ(contar("VENDAS", doCaixa), 0);
        // the screen's list of open sales never holds the draft
        for (int linha = 0; linha < pdv->QryVenda().rowCount(); ++linha)
            EXPECT_NE(pdv->QryVenda().value(linha, pdv->QryVenda().fieldIndex(QStringLiteral("CODIGO"))).toInt(), 700);
        // the draft is whole: its row, its item and its title
        EXPECT_EQ(colunas(700, "STATUS, TIPO_NF"), QStringLiteral("ABERTO|NFE"));
        EXPECT_EQ(contar("VENDAS_ITENS", 700), 1);
        EXPECT_EQ(contar("FIN_CTARECEBER", 700), 1);
    }
}

// Unlike F3, an import doesn't ask about the pending sale, so no answer is queued. The discard
// gives back 2 and 3 units, which takes the stock from 48 and 7 to 50 and 10.
TEST_F(VendaPDVTest, OrderImportDiscardsThePendingSaleWithItsStockWithoutAsking)
{
    const int codigo = vendaPendente(0);
    auto tela = abrirTela();
    ASSERT_EQ(tela->IniciarVenda(true), TInicioVenda::ivNova);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 0);
    EXPECT_EQ(contar("VENDAS", codigo), 0);
    EXPECT_EQ(saldos(), QStringLiteral("50,10"));
}

TEST_F(VendaPDVTest, CancelReturnsStockAndDeletesTitlesCardsAndTheSale)
{
    auto tela = abrirTela();
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
    const int codigo = tela->CodigoVenda();
    venderItem(codigo, 1, 100, "2");
    // The PIX is 0 because a received PIX would keep the sale from being given up.
    pagar(codigo, 0);
    ASSERT_TRUE(tela->CancelarVenda());
    EXPECT_FALSE(tela->VendaIniciada());
    EXPECT_EQ(tela->CodigoVenda(), 0);
    EXPECT_EQ(contar("VENDAS", codigo), 0);
    EXPECT_EQ(contar("FIN_CTARECEBER", codigo), 0);
    EXPECT_EQ(contar("FIN_CARTAO", codigo), 0);
    EXPECT_EQ(saldos(), QStringLiteral("50,10"));

    // a sale without items goes without stock movements
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
    // The first cancellation already left movements behind, so the count is taken after the second
    // sale opens and compared with itself, not with zero.
    const QString movimentos = valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE"));
    ASSERT_TRUE(tela->CancelarVenda());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), movimentos);
}

// The trigger makes the delete of the sale row fail, so whatever the cancellation did before it
// has to be undone as well. The stock must stay at 50 - 2 = 48 and 10 - 1 = 9, and the screen must
// keep the sale open.
TEST_F(VendaPDVTest, FailedCancelRollsBackEverything)
{
    auto tela = abrirTela();
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
    const int codigo = tela->CodigoVenda();
    venderItem(codigo, 1, 100, "2");
    venderItem(codigo, 2, 200, "1");
    pagar(codigo, 0);
    // Stock balances alone could match if a return were booked and then reversed. An unchanged
    // movement count shows that no such rows remain.
    const QString movimentos = valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE"));
    // The exception has to exist before the trigger, whose body names it.
    executar(QStringLiteral("CREATE EXCEPTION E_TESTE_VENDA 'Venda protegida'"));
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_VENDAS_BD FOR VENDAS BEFORE DELETE AS BEGIN "
                            "EXCEPTION E_TESTE_VENDA; END"));
    presenter.clear();

    EXPECT_FALSE(tela->CancelarVenda());
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().startsWith(QStringLiteral("Erro|Erro ao cancelar venda: "))) << avisos().first().toStdString();
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("Venda protegida"))) << avisos().first().toStdString();
    EXPECT_TRUE(tela->VendaIniciada());
    EXPECT_EQ(contar("VENDAS", codigo), 1);
    EXPECT_EQ(contar("VENDAS_ITENS", codigo), 2);
    EXPECT_EQ(contar("FIN_CTARECEBER", codigo), 1);
    EXPECT_EQ(contar("FIN_CARTAO", codigo), 1);
    EXPECT_EQ(saldos(), QStringLiteral("48,9"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), movimentos);
}

// Each item is rounded before the sum: 0.535 x 9.99 = 5.34465 becomes 5.34, and two of them make
// 10.68. Rounding only the sum, 10.6893, would give 10.69. QTDE_PRODUTOS is 2, the number of items
// and not the 1.07 kg, and both count as scale items because product 100 has BALANCA 'SIM'.
TEST_F(VendaPDVTest, TotalsAreTheDocumentsAndTheDiscountIsTheItems)
{
    auto tela = abrirTela();
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
    const int codigo = tela->CodigoVenda();
    venderItem(codigo, 1, 100, "0.535");
    venderItem(codigo, 2, 100, "0.535");
    // Plants a discount in the sale that no item carries. The recomputation must replace both
    // columns with 0 instead of taking 3 off the total.
    executar(QStringLiteral("UPDATE VENDAS SET ALIQ_DESCONTO = 5, VLR_DESCONTO = 3 WHERE CODIGO = :P0"), {codigo});
    // The UPDATE went round the screen, so its rows are read again before the totals are computed.
    // The same step follows the other direct changes below.
    tela->ReabrirTabela();
    tela->CalcularTotaisVenda();
    EXPECT_EQ(colunas(codigo, "QTDE_PRODUTOS, VALOR_PRODUTOS, TOTAL_NF, ALIQ_DESCONTO, VLR_DESCONTO, QTDITENSBALANCA"),
              QStringLiteral("2|10.68|10.68|0|0|2"));
    // The boxes show text in Brazilian format, with a decimal comma: the sale's total beside the
    // quantity, price and total of a single item.
    const pos::TCaixasVenda caixas = tela->Caixas();
    EXPECT_EQ(caixas.Total, QStringLiteral("R$ 10,68"));
    EXPECT_EQ(caixas.Qtde, QStringLiteral("0,535"));
    EXPECT_EQ(caixas.Preco, QStringLiteral("9,99"));
    EXPECT_EQ(caixas.TotalItem, QStringLiteral("5,34"));
    // a scale label's quantity of ten-thousandths shows them all
    for (const auto& [quantidade, mostrada] : {std::pair{"1.3732", "1,3732"}, std::pair{"0.0002", "0,0002"}}) {
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET QUANTIDADE = %1 WHERE CODIGO = :P0").arg(QLatin1String(quantidade)),
                 {codigo});
        tela->ReabrirTabela();
        EXPECT_EQ(tela->Caixas().Qtde, QString::fromLatin1(mostrada));
    }
    // Puts the quantity back to 0.535 so that the discount check works on the amounts known from
    // above.
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET QUANTIDADE = 0.535 WHERE CODIGO = :P0"), {codigo});
    tela->ReabrirTabela();

    // an item discount: the sale's discount is the items' sum at every recomputation, never added up
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET VLR_DESCONTO = 0.5, VLR_TOTAL = 4.84 WHERE CODIGO = :P0 AND ITEM = 1"),
             {codigo});
    executar(QStringLiteral("UPDATE VENDAS SET ALIQ_DESCONTO = 5 WHERE CODIGO = :P0"), {codigo});
    tela->ReabrirTabela();
    // The second call is deliberate: a discount added up at each call would reach 1.00. The
    // products stay at the gross 10.68 and the total is 10.68 - 0.50 = 10.18, so the planted rate
    // of 5 percent has no effect either.
    tela->CalcularTotaisVenda();
    tela->CalcularTotaisVenda();
    EXPECT_EQ(colunas(codigo, "VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF"), QStringLiteral("10.68|0.5|10.18"));
}

// Takes one sale through three states in order: a registered document links the customer, an
// unknown one keeps the number but clears the link, and an empty one clears both. Each step starts
// from what the one before left, so the nulls prove that old values are removed.
TEST_F(VendaPDVTest, CustomerByDocumentAndSeller)
{
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (40, 'Ana Souza', '52998224725')"));
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, CLASSIFICACAO) VALUES (3, 'PEDRO', 'VENDEDOR')"));
    auto tela = abrirTela();
    ASSERT_EQ(tela->NovaVenda(), TInicioVenda::ivNova);
    const int codigo = tela->CodigoVenda();
    EXPECT_EQ(tela->InformarCliente(QStringLiteral("52998224725")), QStringLiteral("CLIENTE: Ana Souza"));
    EXPECT_EQ(colunas(codigo, "ID_CLIENTE, CLIENTE_CPFCNPJ"), QStringLiteral("40|52998224725"));
    EXPECT_EQ(tela->InformarCliente(QStringLiteral("11144477735")), QStringLiteral("[CPF foi informado pelo Cliente]"));
    EXPECT_EQ(colunas(codigo, "ID_CLIENTE, CLIENTE_CPFCNPJ"), QStringLiteral("<null>|11144477735"));
    EXPECT_EQ(tela->InformarCliente(QString()), QString());
    EXPECT_EQ(colunas(codigo, "ID_CLIENTE, CLIENTE_CPFCNPJ"), QStringLiteral("<null>|<null>"));
    // Changing the customer must not move the screen to another row.
    EXPECT_EQ(pdv->QryVenda().value(QStringLiteral("CODIGO")).toInt(), codigo);

    tela->DefinirVendedor(3);
    EXPECT_EQ(colunas(codigo, "ID_VENDEDOR"), QStringLiteral("3"));
}

// The printer port is pointed at a file, so the bytes sent to the drawer can be read back. Only a
// fiscal terminal with ABRIRGAVETA 'SIM' may send them; in the other two cases the file must not
// even be created.
TEST_F(VendaPDVTest, DrawerOpensOnAFiscalTerminalThatUsesIt)
{
    const QString arquivo = home.file(QStringLiteral("gaveta.bin"));
    const struct
    {
        const char* tipo;
        const char* abrir;
        bool pulso;
    } casos[] = {{"FISCAL", "SIM", true}, {"FISCAL", "NAO", false}, {"NAOFISCAL", "SIM", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.abrir);
        // The first case writes the file, and a leftover would make the next two fail.
        QFile::remove(arquivo);
        // These columns are written before definirTerminal because that call loads the terminal
        // again; set afterwards, they might not reach the screen.
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET MODELOESCPOS = 'ppEscPosEpson', PORTAESCPOS = :P0, "
                                "ABRIRGAVETA = :P1 WHERE NOME = 'CAIXA01'"),
                 {arquivo, QLatin1String(c.abrir)});
        definirTerminal(QLatin1String(c.tipo));
        auto tela = abrirTela();
        tela->AbrirGaveta();
        QFile saida(arquivo);
        if (c.pulso) {
            ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
            // ESC p 0 is the start of the ESC/POS drawer pulse. The explicit length of 3 is needed
            // because the last byte is zero and would otherwise end the string.
            EXPECT_TRUE(saida.readAll().contains(QByteArray("\x1bp\x00", 3)));
        } else {
            EXPECT_FALSE(saida.exists());
        }
    }
}

} // namespace
} // namespace tolv::test
