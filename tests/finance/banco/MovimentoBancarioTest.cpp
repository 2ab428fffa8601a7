/*
 * Checks the bank movement service directly, without forms: reading amounts, checking entries and
 * transfers, booking them, and listing, totalling and describing the stored lines. The helpers
 * build valid input and a test then spoils one part of it, or they insert rows directly to set up
 * cases the service would not produce. Booking must store the movement lines and change the
 * balances together, so the failure tests look at both. Dates and times are passed in by the
 * tests, which keeps expected texts and document numbers fixed.
 */
#include "finance/FinanceiroFixture.h"

#include "finance/banco/MovimentoBancario.h"
#include "platform/core/Errors.h"

#include <functional>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TCampoBancario;
using finance::TCorTexto;
using finance::TDadosLancamento;
using finance::TDadosTransferencia;
using finance::TFiltroMovimentos;
using finance::TMovimentoBancario;

// A fixed "today". The default 30-day window therefore starts on 14/11/2026.
const QDate Hoje(2026, 12, 14);

class MovimentoBancarioTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        // Must run before the accounts are created, because the helpers below belong to the base
        // fixture.
        FinanceiroFixture::SetUp();
        criarBanco(3, "500");
        criarBanco(4, "100");
        executar("UPDATE CONTA_CORRENTE SET NOME_CORRENTISTA = 'CONTA PIX' WHERE CODIGO = 4");
    }

    // Builds a fresh service for each call, so results that carry over between calls come from the
    // database and not from the object. The context stands for company 1 and user 5, as the stored
    // lines show.
    TMovimentoBancario servico() { return TMovimentoBancario(banco(), contexto()); }

    // A valid entry for account 3, a settled credit unless told otherwise. The amount stays text,
    // as typed, because reading it is part of what is tested.
    TDadosLancamento lancamento(const char* valor, bool credito = true, bool efetivar = true)
    {
        TDadosLancamento d;
        d.Data = Hoje;
        d.Conta = 3;
        d.Credito = credito;
        d.Valor = QString::fromUtf8(valor);
        d.Documento = "DOC1";
        d.Historico = "Depósito";
        d.Observacoes = "obs";
        d.Efetivar = efetivar;
        return d;
    }

    TDadosTransferencia transferencia(const char* valor)
    {
        TDadosTransferencia d;
        d.Data = Hoje;
        d.Origem = 3;
        d.Destino = 4;
        d.Valor = QString::fromUtf8(valor);
        // The checks are static and cannot query the database, so the balance to compare with
        // travels in the data. It matches the 500 seeded for account 3.
        d.SaldoOrigem = Currency::parse("500");
        d.Historico = "Transferência entre contas";
        return d;
    }

    QString saldo(int conta) { return valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = %1").arg(conta)); }
    QStringList movimentos()
    {
        // Gives one text per line with the columns joined by "|", in order of code. The creation
        // time is reduced to whether it is filled, since its value is not predictable.
        return linhas("SELECT EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, "
                      "MES, ANO, ID_USUARIO, OBSERVACOES, SALDO_ANTERIOR, SALDO_ATUAL, DATA_CRIACAO IS NOT NULL "
                      "FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
    }

    // Makes every balance change of account `conta` fail.
    void falharSaldoDa(int conta)
    {
        // The trigger filters by account, so a transfer can succeed on one side and fail on the
        // other. The names are fixed, so this can be called once per test.
        executar("CREATE EXCEPTION E_TESTE_SALDO 'saldo bloqueado'");
        executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 9 AS "
                                "BEGIN IF (NEW.CODIGO = %1) THEN EXCEPTION E_TESTE_SALDO; END")
                     .arg(conta));
    }

    void movimento(int codigo, int empresa, int conta, const char* data, const char* dc, const char* credito,
                   const char* debito, const char* obs = "")
    {
        // Bypasses the service, which allows other companies, old dates and lines without amounts.
        // Amounts are written with a decimal point here, unlike the typed text given to the
        // service. The line is stored as settled.
        executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO, "
                 "DOCUMENTO, EFETIVADO, OBSERVACOES, HISTORICO) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, 'D', 'SIM', :P7, 'H')",
                 {codigo, empresa, conta, QDate::fromString(data, Qt::ISODate), dc, QString(credito).toDouble(),
                  QString(debito).toDouble(), QString::fromUtf8(obs)});
    }

    // Keeps the order of the service's result, so comparisons check the sorting as well as the
    // selection.
    QList<int> ids(const TFiltroMovimentos& f)
    {
        QList<int> r;
        for (const auto& l : servico().Movimentos(f))
            r << l.ID;
        return r;
    }
};

TEST_F(MovimentoBancarioTest, SaldoDaContaNovaComecaNoSaldoInicial)
{
    // Four ways to create an account: balance left out, explicitly null, given, and no initial
    // balance at all. A given balance wins over the initial one (75, not 40), and with neither the
    // account starts at 0.
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL) VALUES (7, 1, 'NOVA', 250.5)");
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO) VALUES (8, 1, 'NULA', 40, NULL)");
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO) VALUES (9, 1, 'DADA', 40, 75)");
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA) VALUES (10, 1, 'SEM INICIAL')");
    EXPECT_EQ(saldo(7), "250.5");
    EXPECT_EQ(saldo(8), "40");
    EXPECT_EQ(saldo(9), "75");
    EXPECT_EQ(saldo(10), "0");
    // Only the insert: a later change of the initial balance leaves the running balance alone.
    executar("UPDATE CONTA_CORRENTE SET SALDOINICIAL = 999 WHERE CODIGO = 7");
    EXPECT_EQ(saldo(7), "250.5");
}

TEST_F(MovimentoBancarioTest, ContasAtivasDaEmpresa)
{
    // Account 5 is inactive and account 6 belongs to company 2, so just 3 and 4 remain.
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, ATIVO) VALUES (5, 1, 'INATIVA', 'NAO')");
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA) VALUES (6, 2, 'FILIAL')");
    const auto contas = servico().ContasAtivas();
    ASSERT_EQ(contas.size(), 2);
    // Account 4 comes before 3: CONTA PIX sorts ahead of MERCADO BOM PRECO, so the order is not by
    // code.
    EXPECT_EQ(contas[0].ID, 4);
    EXPECT_EQ(contas[0].Descricao, "CONTA PIX");
    EXPECT_EQ(contas[1].Saldo, Currency::parse("500"));
    // Passing true adds agency and account number to the description.
    EXPECT_EQ(servico().ContasAtivas(true)[1].Descricao, "MERCADO BOM PRECO - Ag: 1234 Cc: 56789");
}

TEST_F(MovimentoBancarioTest, DocumentoProposto)
{
    const QDateTime agora(Hoje, QTime(9, 5, 7));
    EXPECT_EQ(servico().DocumentoProposto(agora), "DOC1");
    // Code 41 belongs to company 2 and still moves the proposal to 42, so the numbering runs
    // across companies.
    movimento(41, 2, 3, "2026-12-01", "CREDITO", "1", "0");
    EXPECT_EQ(servico().DocumentoProposto(agora), "DOC42");
}

TEST_F(MovimentoBancarioTest, LerValor)
{
    // The dot is a thousands separator and is dropped; the comma marks the decimals.
    EXPECT_EQ(TMovimentoBancario::LerValor("1.234,56"), Currency::parse("1234,56"));
    EXPECT_EQ(TMovimentoBancario::LerValor("80"), Currency::parse("80"));
    EXPECT_EQ(TMovimentoBancario::LerValor("0,5"), Currency::parse("0,50"));
    // Unreadable text gives an empty result instead of zero, which lets the checks tell "Valor
    // inválido." from an amount of zero. A lone comma has no digits, and a second comma is
    // refused.
    EXPECT_FALSE(TMovimentoBancario::LerValor("12a"));
    EXPECT_FALSE(TMovimentoBancario::LerValor(","));
    EXPECT_FALSE(TMovimentoBancario::LerValor("1,2,3"));
}

TEST_F(MovimentoBancarioTest, ConferenciasDoLancamentoEmOrdem)
{
    // Each case spoils a valid entry and names the field and message expected.
    struct Caso
    {
        const char* nome;
        std::function<void(TDadosLancamento&)> mudar;
        TCampoBancario campo;
        const char* mensagem;
    };
    // The first three cases also break a field that is checked later: "amanha" has no account
    // either, yet the date is reported. This pins the order date, account, amount, history;
    // swapping two checks would change the message.
    const Caso casos[] = {
        {"amanha", [](TDadosLancamento& d) { d.Data = Hoje.addDays(1); d.Conta = 0; }, TCampoBancario::Data,
         "A data não pode ser superior à data atual."},
        {"sem conta", [](TDadosLancamento& d) { d.Conta = 0; d.Valor.clear(); }, TCampoBancario::Conta,
         "Selecione uma conta bancária."},
        {"sem valor", [](TDadosLancamento& d) { d.Valor = "  "; d.Historico.clear(); }, TCampoBancario::Valor,
         "Informe o valor da movimentação."},
        {"valor ilegivel", [](TDadosLancamento& d) { d.Valor = "1,2,3"; }, TCampoBancario::Valor, "Valor inválido."},
        {"valor zero", [](TDadosLancamento& d) { d.Valor = "0,00"; }, TCampoBancario::Valor,
         "O valor deve ser maior que zero."},
        {"sem historico", [](TDadosLancamento& d) { d.Historico = "   "; }, TCampoBancario::Historico,
         "Informe o histórico da movimentação."},
    };
    for (const Caso& c : casos) {
        // Starts again from a valid entry, so one case cannot affect the next.
        TDadosLancamento d = lancamento("10");
        c.mudar(d);
        const auto r = TMovimentoBancario::ConferirLancamento(d, Hoje);
        EXPECT_EQ(r.Campo, c.campo) << c.nome;
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
    }
    EXPECT_TRUE(TMovimentoBancario::ConferirLancamento(lancamento("1.234,56"), Hoje).Ok());
    // The service refuses what the checks refuse, and stores nothing.
    TDadosLancamento amanha = lancamento("10");
    amanha.Data = Hoje.addDays(1);
    EXPECT_THROW(servico().Lancar(amanha, Hoje), core::Error);
    EXPECT_TRUE(movimentos().isEmpty());
}

// Money moves in whole cents: an amount typed below the cent is rounded once (ABNT) and booked
// as rounded on the line and in the balance; one that rounds to nothing is refused.
TEST_F(MovimentoBancarioTest, ValoresEmCentavos)
{
    // A tie goes to the even cent: 107,005 becomes 107,00 while 107,015 becomes 107,02.
    EXPECT_EQ(TMovimentoBancario::ConferirLancamento(lancamento("107,005"), Hoje).Valor, Currency::parse("107,00"));
    EXPECT_EQ(TMovimentoBancario::ConferirLancamento(lancamento("107,015"), Hoje).Valor, Currency::parse("107,02"));
    // 0,004 rounds to 0,00, so the zero check has to look at the rounded amount and not at the
    // typed one.
    EXPECT_EQ(TMovimentoBancario::ConferirLancamento(lancamento("0,004"), Hoje).Mensagem, "O valor deve ser maior que zero.");
    // 300,005 is booked as 300,00 on both lines, leaving 200 of the 500; unrounded, the balance
    // would keep a fraction of a cent.
    servico().Transferir(transferencia("300,005"), QDateTime(Hoje, QTime(10, 0)));
    EXPECT_EQ(linhas("SELECT CTA_CORRENTE, VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"3|0|300", "4|300|0"}));
    EXPECT_EQ(saldo(3), "200");
}

TEST_F(MovimentoBancarioTest, LancamentoMoveOSaldoQuandoEfetivado)
{
    auto s = servico();
    // Credit: 500 + 80 = 580. The debit that follows takes 50 and leaves 530.
    s.Lancar(lancamento("80,00"), Hoje);
    EXPECT_EQ(saldo(3), "580");
    s.Lancar(lancamento("50,00", false), Hoje);
    EXPECT_EQ(saldo(3), "530");
    // Not settled, so the line is stored but the balance stays at 530.
    s.Lancar(lancamento("1.234,56", false, false), Hoje);
    EXPECT_EQ(saldo(3), "530");
    // The two balance columns chain from line to line, 500 to 580 and 580 to 530. The pending line
    // has nulls there because it moved nothing. Month and year are stored apart from the date.
    EXPECT_EQ(movimentos(), QStringList({
                                "1|3|14/12/2026|CREDITO|80|0|DOC1|Depósito|SIM|12|2026|5|obs|500|580|True",
                                "1|3|14/12/2026|DEBITO|0|50|DOC1|Depósito|SIM|12|2026|5|obs|580|530|True",
                                "1|3|14/12/2026|DEBITO|0|1234.56|DOC1|Depósito|NAO|12|2026|5|obs|<null>|<null>|True",
                            }));
}

TEST_F(MovimentoBancarioTest, LancamentoCujoSaldoFalhaNaoGuardaNada)
{
    // The balance update of account 3 now fails, so the movement line must be undone with it.
    falharSaldoDa(3);
    try {
        servico().Lancar(lancamento("80"), Hoje);
        FAIL() << "o lançamento devia falhar";
    } catch (const core::Error& e) {
        // The database's own text must survive in the error, so that the user sees the cause.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("saldo bloqueado")) << e.what();
    }
    EXPECT_TRUE(movimentos().isEmpty());
    EXPECT_EQ(saldo(3), "500");
    // An account of another company is not this company's account.
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA) VALUES (6, 2, 'FILIAL')");
    TDadosLancamento outra = lancamento("10");
    outra.Conta = 6;
    EXPECT_THROW(servico().Lancar(outra, Hoje), core::Error);
    EXPECT_TRUE(movimentos().isEmpty());
}

TEST_F(MovimentoBancarioTest, ConferenciasDaTransferenciaEmOrdem)
{
    // Same scheme as for the entries: a valid transfer, one change, and the first failure
    // expected.
    struct Caso
    {
        const char* nome;
        std::function<void(TDadosTransferencia&)> mudar;
        TCampoBancario campo;
        const char* mensagem;
    };
    // Several cases break a later field too, which pins the order: date, origin, destination,
    // different accounts, amount, balance, history. "um centavo a mais" clears the history as
    // well, yet the balance is reported.
    const Caso casos[] = {
        {"amanha", [](TDadosTransferencia& d) { d.Data = Hoje.addDays(1); d.Origem = 0; }, TCampoBancario::Data,
         "A data não pode ser superior à data atual."},
        {"sem origem", [](TDadosTransferencia& d) { d.Origem = 0; d.Destino = 0; }, TCampoBancario::Origem,
         "Selecione a conta de origem."},
        {"sem destino", [](TDadosTransferencia& d) { d.Destino = 0; }, TCampoBancario::Destino, "Selecione a conta de destino."},
        {"mesma conta", [](TDadosTransferencia& d) { d.Destino = 3; d.Valor.clear(); }, TCampoBancario::Destino,
         "A conta de origem e destino devem ser diferentes."},
        {"sem valor", [](TDadosTransferencia& d) { d.Valor.clear(); }, TCampoBancario::Valor, "Informe o valor da transferência."},
        {"ilegivel", [](TDadosTransferencia& d) { d.Valor = "x"; }, TCampoBancario::Valor, "Valor inválido."},
        {"zero", [](TDadosTransferencia& d) { d.Valor = "0"; }, TCampoBancario::Valor, "O valor deve ser maior que zero."},
        {"um centavo a mais", [](TDadosTransferencia& d) { d.Valor = "500,01"; d.Historico.clear(); }, TCampoBancario::Valor,
         "Saldo insuficiente na conta de origem."},
        {"sem historico", [](TDadosTransferencia& d) { d.Historico = " "; }, TCampoBancario::Historico,
         "Informe o histórico da transferência."},
    };
    for (const Caso& c : casos) {
        // The base amount equals the whole balance, so the "sem historico" case gets past the
        // balance check only because using all of it is allowed.
        TDadosTransferencia d = transferencia("500,00");
        c.mudar(d);
        const auto r = TMovimentoBancario::ConferirTransferencia(d, Hoje);
        EXPECT_EQ(r.Campo, c.campo) << c.nome;
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
    }
}

TEST_F(MovimentoBancarioTest, TransferenciaDeTodoOSaldo)
{
    try {
        // One cent over the balance. The service must throw with the bare check message, since a
        // form can show it as it is.
        servico().Transferir(transferencia("500,01"), QDateTime(Hoje, QTime(10, 0)));
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Saldo insuficiente na conta de origem.");
    }
    TDadosTransferencia d = transferencia("500,00");
    d.Observacoes = "nota";
    // The document number is TRANSF plus the given date and time: 14/12/2026 at 10:02:03 gives
    // 20261214100203. Both lines carry it, which ties them together.
    EXPECT_EQ(servico().Transferir(d, QDateTime(Hoje, QTime(10, 2, 3))), "TRANSF20261214100203");
    EXPECT_EQ(saldo(3), "0");
    EXPECT_EQ(saldo(4), "600");
    // The debit is stored first. Each line's history names the other account, followed by the
    // typed text, and the balances go from 500 to 0 and from 100 to 600, so the sum of 600 is
    // kept.
    EXPECT_EQ(movimentos(),
              QStringList({
                  "1|3|14/12/2026|DEBITO|0|500|TRANSF20261214100203|TRANSFERÊNCIA PARA: CONTA PIX - Transferência entre "
                  "contas|SIM|12|2026|5|nota|500|0|True",
                  "1|4|14/12/2026|CREDITO|500|0|TRANSF20261214100203|TRANSFERÊNCIA DE: MERCADO BOM PRECO - Transferência "
                  "entre contas|SIM|12|2026|5|nota|100|600|True",
              }));
}

TEST_F(MovimentoBancarioTest, TransferenciaQueFalhaNoDestinoNaoDeixaNada)
{
    // Blocks the destination alone, so the origin's debit is not what fails. It must still be
    // undone, or 200 would leave account 3 and arrive nowhere.
    falharSaldoDa(4);
    EXPECT_THROW(servico().Transferir(transferencia("200"), QDateTime(Hoje, QTime(10, 0))), core::Error);
    EXPECT_TRUE(movimentos().isEmpty());
    EXPECT_EQ(saldo(3), "500");
    EXPECT_EQ(saldo(4), "100");
}

TEST_F(MovimentoBancarioTest, ListaComFiltrosETotais)
{
    auto s = servico();
    // These two entries get codes 1 and 2; the rows inserted by hand use codes from 100 up to stay
    // clear of them.
    s.Lancar(lancamento("80,00"), Hoje);
    s.Lancar(lancamento("50,00", false), Hoje);
    movimento(100, 2, 3, "2026-12-14", "CREDITO", "999", "0");                 // another company
    movimento(101, 1, 4, "2026-11-13", "CREDITO", "7", "0");                   // 31 days ago
    TFiltroMovimentos f = TFiltroMovimentos::Padrao(Hoje);
    EXPECT_EQ(f.DataInicial, QDate(2026, 11, 14));
    EXPECT_EQ(f.DataFinal, Hoje);
    const auto linhas = s.Movimentos(f);
    // Neither inserted row may appear: 100 is another company's, and 101 is dated 13/11, one day
    // before the window starts.
    ASSERT_EQ(linhas.size(), 2);
    // The newest comes first, and on the same date the higher code does. The operation text and
    // the unsigned amount are derived for display.
    EXPECT_EQ(linhas[0].TipoMovimentacao, "DEBITO");
    EXPECT_EQ(linhas[0].TipoOperacao, "SAÍDA");
    EXPECT_EQ(linhas[0].Valor, Currency::parse("50"));
    EXPECT_EQ(linhas[0].Conta, "MERCADO BOM PRECO");
    EXPECT_EQ(linhas[1].TipoOperacao, "ENTRADA");
    const auto totais = TMovimentoBancario::Totalizar(linhas);
    EXPECT_EQ(finance::TTotaisMovimentos::Formatar(totais.Entradas), "R$ 80,00");
    EXPECT_EQ(finance::TTotaisMovimentos::Formatar(totais.Saidas), "R$ 50,00");
    // 80,00 in minus 50,00 out.
    EXPECT_EQ(finance::TTotaisMovimentos::Formatar(totais.Saldo()), "R$ 30,00");
    EXPECT_EQ(totais.CorSaldo(), TCorTexto::Azul);
    // Filled by hand with just 1 out, so the balance is -1 and the colour must be red.
    finance::TTotaisMovimentos negativo;
    negativo.Saidas = Currency::parse("1");
    EXPECT_EQ(negativo.CorSaldo(), TCorTexto::Vermelho);

    // Has neither a credit nor a debit amount, and its note says ESTORNADO. Both properties are
    // used by the filters below.
    movimento(102, 1, 4, "2026-12-10", "CREDITO", "0", "0", "ESTORNADO em 10/12");
    movimento(103, 1, 4, "2026-12-09", "DEBITO", "0", "3");
    f.TipoOperacao = "TRANSFERÊNCIA";
    // Row 102 is listed as a transfer although its DC is CREDITO, and the ENTRADA filter further
    // down leaves it out. The operation therefore does not follow DC alone.
    EXPECT_EQ(ids(f), QList<int>({102}));
    // Starts from the default filter again, because conditions add up and the previous one would
    // stay in force.
    f = TFiltroMovimentos::Padrao(Hoje);
    f.ApenasEstornados = true;
    EXPECT_EQ(ids(f), QList<int>({102}));
    f = TFiltroMovimentos::Padrao(Hoje);
    f.Conta = 4;
    // Account 4 also owns row 101, but the date window still applies. The later date, 10/12, comes
    // before 09/12.
    EXPECT_EQ(ids(f), QList<int>({102, 103}));
    // The account filter is kept on purpose, so both conditions must hold.
    f.TipoMovimentacao = "DEBITO";
    EXPECT_EQ(ids(f), QList<int>({103}));
    f = TFiltroMovimentos::Padrao(Hoje);
    f.TipoOperacao = "ENTRADA";
    EXPECT_EQ(ids(f), QList<int>({1}));
    // A chosen text is a value, never part of the query.
    f = TFiltroMovimentos::Padrao(Hoje);
    f.TipoMovimentacao = "CREDITO' OR '1'='1";
    EXPECT_TRUE(ids(f).isEmpty());
}

TEST_F(MovimentoBancarioTest, TextosDoDetalhe)
{
    // Lancar returns the code of the new line, which is what Detalhe looks up.
    const int id = servico().Lancar(lancamento("80"), Hoje);
    const auto d = servico().Detalhe(id);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Tipo, "ENTRADA (Crédito)");
    EXPECT_EQ(d->CorTipo, TCorTexto::Verde);
    EXPECT_EQ(d->Valor, "R$ 80,00");
    EXPECT_EQ(d->Data, "14/12/2026");
    // The bank code is shown as it is here, without the padding to three digits used in the
    // transfer form.
    EXPECT_EQ(d->Conta, "MERCADO BOM PRECO - Banco: 3 | Ag: 1234 | CC: 56789");
    EXPECT_EQ(d->Efetivado, "SIM (Conciliado)");
    EXPECT_EQ(d->Usuario, "Usuário ID: 5");
    EXPECT_EQ(d->Terminal, "-");
    EXPECT_EQ(d->Observacoes, "obs");

    // A line with hardly any data: no account, amount, document or user. The detail must fill the
    // gaps with "-", zero or a fixed text instead of failing, and the type still comes from DC.
    executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (CODIGO, EMPRESA, DC, EFETIVADO) VALUES (50, 1, 'DEBITO', 'NAO')");
    const auto vazio = servico().Detalhe(50);
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Tipo, "SAÍDA (Débito)");
    EXPECT_EQ(vazio->CorTipo, TCorTexto::Vermelho);
    EXPECT_EQ(vazio->Valor, "R$ 0,00");
    EXPECT_EQ(vazio->Observacoes, "Sem observações");
    EXPECT_EQ(vazio->Efetivado, "NÃO (Pendente)");
    EXPECT_EQ(vazio->Documento, "-");
    EXPECT_EQ(vazio->Conta, "-");
    EXPECT_EQ(vazio->Usuario, "-");
    // An unknown code gives an empty result, not an error.
    EXPECT_FALSE(servico().Detalhe(999));
    movimento(60, 2, 3, "2026-12-14", "CREDITO", "1", "0");
    // The line exists but belongs to company 2, so it is treated just like an unknown code.
    EXPECT_FALSE(servico().Detalhe(60));
}

} // namespace
} // namespace tolv::test
