// Every money write asks the user's state and right itself, in the transaction that writes: a user
// blocked, deactivated or stripped of the right on another terminal while a dialog or a "Sim/Não"
// question is open here passes the screen's early check and is still refused at the write, in
// words, with nothing written.
#include "finance/cofre/ConferenciaFixture.h"

#include "app/telas/DireitosTela.h"
#include "app/telas/GuardaUsuario.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/banco/MovimentoBancario.h"
#include "finance/cartao/BaixaCartao.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/cofre/MovimentacaoContas.h"
#include "finance/titulos/BaixaTitulo.h"
#include "finance/titulos/CalculoTitulo.h"
#include "support/ConferenciaLivros.h"

#include <functional>
#include <ostream>
#include <tuple>

namespace tolv::test {
namespace {

using core::Currency;
using finance::TTelaFinanceiro;
namespace Tela = finance::TelaFinanceiro;

// The money writes under test. A value takes effect through two places: a row in Casos makes it
// run, and a branch in cena builds its scene and its write. A value without a row is silently
// never run; a row without a branch gets an empty function from cena and fails at the test's first
// assertion.
enum class TOperacao {
    AbrirCofre,
    FecharCofre,
    ConferirCaixa,
    ConfirmarConferencia,
    TransferirValores,
    AbrirCaixa,
    FecharCaixa,
    Sangria,
    Suprimento,
    LancamentoBancario,
    TransferenciaBancaria,
    BaixarTitulo,
    EstornarTitulo,
    BaixarCartao,
    EstornarCartao,
};

// One operation with what the test needs to take its right away and to recognise the refusal. Tela
// serves twice: its Codigo finds the screen in the early check and in FORMULARIO, its Nome appears
// in the expected message.
struct TCaso
{
    TOperacao Operacao;
    // Becomes part of the test's name, so it must be unique in the table and hold only ASCII
    // letters, digits and underscores, as GoogleTest demands.
    const char* Nome;
    TTelaFinanceiro Tela;
    const char* Tipo;   // the right the screen's check and the write ask
    // Must match Tipo although the words differ: ALTERAR goes with PERMISSAO_EDITAR. With the
    // wrong column the case would withdraw a right the write does not ask, and the write would go
    // through.
    const char* Coluna; // that right's column in PERMISSAO_USUARIO
    // Compared letter for letter as part of the whole message in the SemDireito cases, accents
    // included, so it changes together with the text the write passes.
    const char* Acao;   // the action as the refusal names it
};

// Each row is crossed with the three changes of TMudanca, so 15 rows give 45 tests. The right
// differs even within a screen: settling a title asks ALTERAR, reversing the settlement asks
// EXCLUIR.
const TCaso Casos[] = {
    {TOperacao::AbrirCofre, "AbrirCofre", Tela::Cofre, "INCLUIR", "PERMISSAO_INCLUIR", "abrir o cofre"},
    {TOperacao::FecharCofre, "FecharCofre", Tela::Cofre, "ALTERAR", "PERMISSAO_EDITAR", "fechar o cofre"},
    {TOperacao::ConferirCaixa, "ConferirCaixa", Tela::Cofre, "ALTERAR", "PERMISSAO_EDITAR", "conferir o caixa"},
    {TOperacao::ConfirmarConferencia, "ConfirmarConferencia", Tela::Cofre, "ALTERAR", "PERMISSAO_EDITAR",
     "confirmar a conferência do caixa"},
    {TOperacao::TransferirValores, "TransferirValores", Tela::Cofre, "INCLUIR", "PERMISSAO_INCLUIR", "transferir valores"},
    {TOperacao::AbrirCaixa, "AbrirCaixa", Tela::Caixa, "INCLUIR", "PERMISSAO_INCLUIR", "abrir o caixa"},
    {TOperacao::FecharCaixa, "FecharCaixa", Tela::Caixa, "ALTERAR", "PERMISSAO_EDITAR", "fechar o caixa"},
    {TOperacao::Sangria, "Sangria", Tela::Caixa, "INCLUIR", "PERMISSAO_INCLUIR", "fazer uma sangria"},
    {TOperacao::Suprimento, "Suprimento", Tela::Caixa, "INCLUIR", "PERMISSAO_INCLUIR", "fazer um suprimento"},
    {TOperacao::LancamentoBancario, "LancamentoBancario", Tela::Banco, "INCLUIR", "PERMISSAO_INCLUIR",
     "fazer um lançamento bancário"},
    {TOperacao::TransferenciaBancaria, "TransferenciaBancaria", Tela::Banco, "INCLUIR", "PERMISSAO_INCLUIR",
     "transferir entre contas bancárias"},
    {TOperacao::BaixarTitulo, "BaixarTitulo", Tela::ContaPagar, "ALTERAR", "PERMISSAO_EDITAR", "baixar o título"},
    {TOperacao::EstornarTitulo, "EstornarTitulo", Tela::ContaPagar, "EXCLUIR", "PERMISSAO_EXCLUIR",
     "estornar a baixa do título"},
    {TOperacao::BaixarCartao, "BaixarCartao", Tela::Cartao, "ALTERAR", "PERMISSAO_EDITAR", "baixar a parcela do cartão"},
    {TOperacao::EstornarCartao, "EstornarCartao", Tela::Cartao, "EXCLUIR", "PERMISSAO_EXCLUIR",
     "estornar a baixa do cartão"},
};

// What another terminal does to user 5 while the dialog is open here.
enum class TMudanca { Bloqueado, Desativado, SemDireito };
// Indexed by the numeric value of TMudanca, so the order here must follow the enum's.
const char* const NomesMudanca[] = {"Bloqueado", "Desativado", "SemDireito"};

// GoogleTest finds these overloads through the argument's namespace and prints the short name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const TCaso& ACaso, std::ostream* AOs) { *AOs << ACaso.Nome; }
void PrintTo(TMudanca AMudanca, std::ostream* AOs) { *AOs << NomesMudanca[int(AMudanca)]; }

using TParametro = std::tuple<TCaso, TMudanca>;

// The write as its screen makes it once its dialog is confirmed; AMudar runs where the dialog or
// question stands. The refusal's words, empty when it wrote.
using TEscrita = std::function<QString(const std::function<void()>& AMudar)>;

// The refusal of the write, in its words (app::EUsuarioRecusado); empty when it went through.
QString Recusa(const std::function<QString()>& AEscrever)
{
    // Catches the user's refusal alone. Any other exception leaves the helper and fails the test,
    // so a write stopped for another reason, such as a database error, does not count as refused.
    try {
        // Some services report a refusal through their result instead of throwing; their scene
        // returns those words, and they pass through here unchanged. The test therefore sees one
        // form for both ways.
        return AEscrever();
    } catch (const app::EUsuarioRecusado& recusa) {
        return recusa.message();
    }
}

// Each parameter pair gets its own fixture object. A test calls cena to build the data, livros to
// photograph it, and then runs the returned write twice: once with mudar in the middle, once after
// restaurar.
class UsuarioNaEscritaTest : public ConferenciaFixture, public testing::WithParamInterface<TParametro>
{
protected:
    // Everything a money write changes: shifts, the safe, bank accounts, titles, card instalments.
    QStringList livros()
    {
        // The snapshot is compared by position, hence the ORDER BY in each query; the literal in
        // the first column tells which table a differing line came from. Balances and states are
        // listed beside the keys, so an UPDATE that adds no row is noticed too. An operation that
        // touches none of these columns would fail the test's final comparison, so a new one may
        // need its table added here.
        QStringList l;
        l << linhas("SELECT 'CAIXA', ID, STATUS, VLR_SANGRIA, VLR_SUPRIMENTO, VLR_CAIXA_DINHEIRO, VLR_TOTAL_RECEBIDO, "
                    "DATA_FECHA_CAIXA FROM CAIXA ORDER BY ID");
        l << linhas("SELECT 'CAIXA_MOV', CODIGO, ID_CAIXA, TIPO_MOVIMENTO, DC, VLR_CREDITO, VLR_DEBITO FROM "
                    "CAIXA_MOVIMENTO ORDER BY CODIGO");
        l << linhas("SELECT 'COFRE', CODIGO, STATUS, SALDO_FINAL, VALOR_DINHEIRO FROM COFRE ORDER BY CODIGO");
        l << linhas("SELECT 'COFRE_MOV', CODIGO, ID_COFRE, ID_CAIXA, CONFERIDO, VL_CREDITO, VL_DEBITO, VALOR_CAIXA FROM "
                    "COFRE_MOVIMENTO ORDER BY CODIGO");
        l << linhas("SELECT 'BANCO', CODIGO, SALDO FROM CONTA_CORRENTE ORDER BY CODIGO");
        l << linhas("SELECT 'BANCO_MOV', CODIGO, CTA_CORRENTE, DC, VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO "
                    "ORDER BY CODIGO");
        l << linhas("SELECT 'PAGAR', CODIGO, QUITADO, VALOR_PAGO, VALOR_SALDO FROM FIN_CTAPAGAR ORDER BY CODIGO");
        l << linhas("SELECT 'RECEBER', CODIGO, QUITADO, VALOR_PAGO, VALOR_SALDO FROM FIN_CTARECEBER ORDER BY CODIGO");
        l << linhas("SELECT 'CARTAO', CODIGO, QUITADO, VALOR_PAGO, CONTACAIXA FROM FIN_CARTAO ORDER BY CODIGO");
        return l;
    }

    void mudar(TMudanca AMudanca, const TCaso& ACaso)
    {
        // Changes only the user's rows in the database and tells the running session nothing, just
        // as a change made on another terminal would arrive. A write that relied on what was
        // checked earlier would miss it.
        switch (AMudanca) {
        case TMudanca::Bloqueado:
            executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
            break;
        case TMudanca::Desativado:
            executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5"));
            break;
        case TMudanca::SemDireito:
            // The column name is put into the text because SQL parameters can stand only for
            // values; the screen's code is bound as :P0. Just one right on one screen goes: for
            // BaixarTitulo, PERMISSAO_EDITAR of the payables screen becomes NAO while
            // PERMISSAO_EXCLUIR there keeps its value.
            executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
                                    "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :P0)")
                         .arg(QLatin1String(ACaso.Coluna)),
                     {QString::fromUtf8(ACaso.Tela.Codigo)});
            break;
        }
    }

    void restaurar()
    {
        // Undoes whichever of the three changes was made, so the caller need not say which one.
        // The rights come back on all of user 5's screens, not just on the one the case used.
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM', PERMISSAO_EDITAR = 'SIM', "
                                "PERMISSAO_EXCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    }

    // Payable 10 of 100,00 and card instalment 1 of 100,00 (fee 2,50); bank account 3 with 500,00.
    void titulos()
    {
        criarBanco(3, QStringLiteral("500"));
        executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, "
                 "VALOR, PLANO_CONTAS, FORMA_PAGTO) VALUES (10, 1, 3, '2026-12-01', '2026-12-31', '123', 'DUP-1', 100, "
                 "'2.01', 1)");
        executar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, DATA, VENCIMENTO, VALOR, DESPESAS_CARTAO_VALOR, "
                 "ESPECIE, QUITADO) VALUES (1, 1, '123/001', '2026-12-01', '2027-01-01', 100, 2.5, 'CARTAO CREDITO', 'NAO')");
    }

    // Payable 10 as the settlement dialog leaves it: paid in full today from bank account 3.
    finance::TTituloBaixa pagarPeloBanco()
    {
        // Reads the title afresh on each call, so the second run starts from what the database
        // holds then and not from an object the refused run has already used.
        finance::TTituloBaixa t = pagar().Ler(10);
        t.DataPagto = QDate::currentDate();
        t.BancoCaixa = QStringLiteral("BANCO");
        t.ContaCredito = 3;
        finance::CalcularValores(t.Valores);
        // Set after CalcularValores so that the 100 typed by the user stands, whatever the
        // calculation left in the field.
        t.Valores.ValorPago = Currency::parse("100");
        return t;
    }
    finance::TBaixaTitulo pagar() { return finance::TBaixaTitulo(banco(), finance::TTipoTitulo::Pagar, contexto()); }

    // Card instalment 1 as its dialog leaves it: credited today into account 3.
    finance::TParcelaCartao parcela()
    {
        // Also read afresh for each run. The date and account are what the user fills in; the
        // remaining values come from the stored row and the calculation.
        finance::TParcelaCartao p = finance::TBaixaCartao(banco(), contexto()).Ler(1);
        finance::TBaixaCartao::CalcularLiquido(p);
        p.DataPagto = QDate::currentDate();
        p.Conta = 3;
        return p;
    }

    // The withdrawal or supply of 30,00 between shift ACaixa and safe period ACofre, as the dialog
    // runs it (its refusal shown as a warning).
    QString operacaoCaixa(finance::TOperacaoCaixa AOperacao, int ACaixa, int ACofre)
    {
        finance::TDadosOperacaoCaixa d;
        d.IdCaixa = ACaixa;
        d.Valor = Currency::parse("30");
        d.TipoConta = finance::TTipoOrigem::Cofre;
        d.IdConta = ACofre;
        d.Conta = QStringLiteral("COFRE %1").arg(ACofre);
        // The write runs twice in one test. Without this, a second refusal that gave no warning
        // would return the words left by the first.
        presenter.clear();
        // The receipt callback does nothing, since the test looks at the books and not at the
        // printed slip.
        finance::TSangriaSuprimento servico(banco(), contexto(), [](app::TTipoComprovante, const app::TDadosComprovante&) {});
        if (servico.Executar(AOperacao, d))
            return {};
        const QStringList a = avisos();
        // Drops the text before the first bar and keeps the rest, further bars included: "a|b|c"
        // gives "b|c". A refusal without a warning gets a non-empty placeholder, because an empty
        // text means that the money was written.
        return a.isEmpty() ? QStringLiteral("<recusada sem palavras>") : a.last().section(QLatin1Char('|'), 1, -1);
    }

    // The scene of the operation, built while the user is in force, and its write.
    TEscrita cena(TOperacao AOperacao)
    {
        // Code before each return runs at once and prepares the data while user 5 still has the
        // right, which matters because the preparation itself uses checked writes. The returned
        // function holds only the write under test. It captures ids by value, as the locals are
        // gone when it runs, and must be repeatable: the test calls it again after the refusal, on
        // the same data.
        switch (AOperacao) {
        case TOperacao::AbrirCofre:
            return [this](const auto& AMudar) {
                AMudar(); // the dialog asks the password again, then writes
                // No safe is prepared for this case, as opening one is the write itself. Abrir
                // hands back a message when it does not succeed, and that message is returned as
                // the refusal's words.
                const auto r = finance::TCofre(banco(), contexto()).Abrir(5, QStringLiteral("segredo"), Currency::parse("100"));
                return r.Ok() ? QString() : r.Mensagem;
            };
        case TOperacao::FecharCofre: {
            const int cofre = abrirCofre();
            return [this, cofre](const auto& AMudar) {
                AMudar(); // "Deseja realmente encerrar esse COFRE?"
                finance::TCofre(banco(), contexto()).Fechar(cofre);
                return QString();
            };
        }
        case TOperacao::ConferirCaixa: {
            const int caixa = caixaFechado(abrirCofre(), false);
            return [this, caixa](const auto& AMudar) {
                AMudar();
                // A false result is not the user's refusal. Turned into words of its own, it fails
                // both the check of the refusal and the later check that the write succeeded.
                return finance::TConferenciaCaixa(banco(), contexto()).Iniciar(caixa) ? QString() : QStringLiteral("cofre fechado");
            };
        }
        case TOperacao::ConfirmarConferencia: {
            const int caixa = caixaFechado(abrirCofre(), false);
            // The conference is started here, by a user still in force, so that only the
            // confirmation is left to be refused.
            EXPECT_TRUE(finance::TConferenciaCaixa(banco(), contexto()).Iniciar(caixa));
            // The counted value is tied to its line by CODIGO, so the shift's cash line is looked
            // up once the conference has begun.
            const int linha = valor("SELECT CODIGO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :P0 AND ESPECIE = 'DINHEIRO' "
                                    "AND TIPO_MOVIMENTO IS NULL",
                                    {caixa})
                                  .toInt();
            return [this, caixa, linha](const auto& AMudar) {
                AMudar(); // the counted value typed, then the confirmation's question
                finance::TValorConferido contado;
                contado.Codigo = linha;
                contado.Conferido = Currency::parse("100");
                finance::TConferenciaCaixa(banco(), contexto()).Confirmar(caixa, {contado});
                return QString();
            };
        }
        case TOperacao::TransferirValores: {
            const int cofre = abrirCofre();
            const int caixa = caixaAberto(cofre);
            return [this, cofre, caixa](const auto& AMudar) {
                // The form is filled before AMudar runs, as the dialog already holds its data when
                // the question appears. The safe is passed to Movimentar separately; Destino names
                // the shift on the other side.
                finance::TMovimentacaoContas::TDados d;
                d.Sangria = true;
                d.Destino = {finance::TMovimentacaoContas::TTipoOrigem::toCaixa, caixa, QStringLiteral("Caixa: CAIXA01")};
                d.Valor = QStringLiteral("30,00");
                d.Especie = QStringLiteral("DINHEIRO");
                d.Data = QDate::currentDate();
                d.Documento = QStringLiteral("TV-1");
                AMudar(); // "Confirma a movimentação?"
                finance::TMovimentacaoContas(banco(), contexto()).Movimentar(cofre, d);
                return QString();
            };
        }
        case TOperacao::AbrirCaixa: {
            const int cofre = abrirCofre();
            return [this, cofre](const auto& AMudar) {
                AMudar(); // "Confirma a abertura do caixa com saldo inicial de R$ 100,00?"
                // Here caixaAberto is the write under test; in the withdrawal, transfer and
                // closing scenes the same helper only prepares the shift.
                caixaAberto(cofre);
                return QString();
            };
        }
        case TOperacao::FecharCaixa: {
            const int caixa = caixaAberto(abrirCofre());
            return [this, caixa](const auto& AMudar) {
                AMudar(); // "Confirma o fechamento do caixa com saldo de R$ 100,00?"
                fechar(caixa);
                return QString();
            };
        }
        case TOperacao::Sangria:
        case TOperacao::Suprimento: {
            const int cofre = abrirCofre();
            const int caixa = caixaAberto(cofre);
            // The two operations share scene, amount and accounts and differ in this value alone.
            const auto operacao =
                AOperacao == TOperacao::Sangria ? finance::TOperacaoCaixa::Sangria : finance::TOperacaoCaixa::Suprimento;
            return [this, operacao, caixa, cofre](const auto& AMudar) {
                AMudar(); // the password checked, the dialog confirmed
                // Executar answers with a bool and shows its refusal as a warning, so the words
                // come from operacaoCaixa and not from an exception.
                return operacaoCaixa(operacao, caixa, cofre);
            };
        }
        case TOperacao::LancamentoBancario:
            criarBanco(3, QStringLiteral("500"));
            return [this](const auto& AMudar) {
                finance::TDadosLancamento d;
                d.Data = QDate::currentDate();
                d.Conta = 3;
                // A debit of 50,00, well within the 500,00 the account was created with, so the
                // balance gives no other reason to refuse it.
                d.Credito = false;
                d.Valor = QStringLiteral("50,00");
                d.Documento = QStringLiteral("DOC1");
                d.Historico = QStringLiteral("TARIFA");
                AMudar();
                finance::TMovimentoBancario(banco(), contexto()).Lancar(d, QDate::currentDate());
                return QString();
            };
        case TOperacao::TransferenciaBancaria:
            criarBanco(3, QStringLiteral("500"));
            criarBanco(4, QStringLiteral("0"));
            return [this](const auto& AMudar) {
                finance::TDadosTransferencia d;
                d.Data = QDate::currentDate();
                d.Origem = 3;
                d.Destino = 4;
                d.Valor = QStringLiteral("30,00");
                // The origin's balance as the dialog would have read it, equal to the 500
                // criarBanco stored. It still holds on the second run because the refused one must
                // leave the account untouched.
                d.SaldoOrigem = Currency::parse("500");
                d.Historico = QStringLiteral("REFORCO");
                AMudar();
                finance::TMovimentoBancario(banco(), contexto()).Transferir(d, QDateTime::currentDateTime());
                return QString();
            };
        case TOperacao::BaixarTitulo:
            titulos();
            return [this](const auto& AMudar) {
                // The service asks the question itself, so the change is made inside the call,
                // between the question and the write. The title is an argument and is therefore
                // read before the change. Were the question never asked, the user would stay in
                // force, the settlement would go through and the test would fail for lack of a
                // refusal.
                const auto r = pagar().Baixar(pagarPeloBanco(), finance::TDestinoBaixa::Banco, 0, {}, [&](const QString&) {
                    AMudar(); // "Deseja realmente BAIXAR essa parcela?" → Sim
                    return true;
                });
                // An unfinished settlement must not look like a success, hence the non-empty text;
                // it matches none of the expected refusals either.
                return r.Concluida ? QString() : QStringLiteral("<não concluída>");
            };
        case TOperacao::EstornarTitulo:
            titulos();
            // The reversal needs a settled title, so the payment is made first, answering yes and
            // with the right still in place. It is part of the scene, and the snapshot taken
            // afterwards already contains it.
            EXPECT_TRUE(pagar().Baixar(pagarPeloBanco(), finance::TDestinoBaixa::Banco, 0, {}, [](const QString&) {
                return true;
            }).Concluida);
            return [this](const auto& AMudar) {
                // The title is read again at each run, now in its settled state, and before the
                // question that triggers the change.
                const auto r = pagar().Estornar(pagar().Ler(10), 0, {}, [&](const QString&) {
                    AMudar(); // "Confirma estorno do documento?" → Sim
                    return true;
                });
                return r.Concluida ? QString() : QStringLiteral("<não concluída>");
            };
        case TOperacao::BaixarCartao:
            titulos();
            return [this](const auto& AMudar) {
                // Loaded before the change, like an instalment already shown in its dialog; only
                // Baixar runs after the user has lost the right.
                const finance::TParcelaCartao p = parcela();
                AMudar();
                finance::TBaixaCartao(banco(), contexto()).Baixar(p);
                return QString();
            };
        case TOperacao::EstornarCartao:
            titulos();
            // Settles the instalment while the user may still do so; the case then reverses it by
            // its code, 1.
            finance::TBaixaCartao(banco(), contexto()).Baixar(parcela());
            return [this](const auto& AMudar) {
                AMudar(); // "Confirma estorno do documento?" → Sim
                finance::TBaixaCartao(banco(), contexto()).Estornar(1);
                return QString();
            };
        }
        // Reached only by a value without a branch above. The empty function is caught by
        // ASSERT_TRUE before anything is called.
        return {};
    }
};

TEST_P(UsuarioNaEscritaTest, RecusadoNaEscritaNadaGravado)
{
    const auto& [caso, mudanca] = GetParam();
    // The scene comes before the snapshot because it writes to the books itself; in the opposite
    // order its own rows would count as a change made by the refused write.
    const TEscrita escrever = cena(caso.Operacao);
    ASSERT_TRUE(escrever);
    const QStringList antes = livros();

    // The screen's check when its key is pressed passes: the user is in force and has the right.
    ASSERT_TRUE(app::TemPermissaoTela(QString::fromUtf8(caso.Tela.Codigo), QString::fromUtf8(caso.Tipo)));
    // The change is handed over as a callback, so each scene decides the moment at which it
    // strikes: after the early check above and before the write.
    const QString palavras = Recusa([&] { return escrever([&] { mudar(mudanca, caso); }); });
    switch (mudanca) {
    case TMudanca::Bloqueado:
        // Only the telling word is checked for a blocked or deactivated user. The lost right is
        // compared as a whole message, since it must name the action, the right and the screen.
        EXPECT_TRUE(palavras.contains(QStringLiteral("bloqueado"))) << palavras.toStdString();
        break;
    case TMudanca::Desativado:
        EXPECT_TRUE(palavras.contains(QStringLiteral("desativado")) || palavras.contains(QStringLiteral("inativo")))
            << palavras.toStdString();
        break;
    case TMudanca::SemDireito: {
        // The action, the right and the screen as the rights editor lists them (a message box shows
        // "\r\n" as "\n").
        const QString esperadas = app::MensagemSemPermissaoAcao(QString::fromUtf8(caso.Tipo), QString::fromUtf8(caso.Acao),
                                                                QString::fromUtf8(caso.Tela.Nome));
        EXPECT_EQ(QString(palavras).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QString(esperadas).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    }
    }
    // The words alone would not prove the refusal: a write that changed a balance and then refused
    // without rolling back would pass the checks above and fail here.
    EXPECT_EQ(livros(), antes);
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    // In force again, the same write goes through: what stopped it was the user's state or right.
    restaurar();
    // The same function as before, with a callback that changes nothing. It shows that the scene
    // was valid all along and that the refusal did not come from bad data.
    EXPECT_EQ(Recusa([&] { return escrever([] {}); }), QString());
    // An empty text could also come from a write that did nothing, so the books must really differ
    // now.
    EXPECT_NE(livros(), antes);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

std::string NomeDoCaso(const testing::TestParamInfo<TParametro>& AInfo)
{
    // Joins both parameters, for example AbrirCofre_Bloqueado, so a failing or filtered test shows
    // operation and change instead of a running number.
    return std::string(std::get<0>(AInfo.param).Nome) + "_" + NomesMudanca[int(std::get<1>(AInfo.param))];
}

// The changes are listed by hand: a new value of TMudanca runs only once it is added here, and it
// also needs its name in NomesMudanca and its branches in mudar and in the test.
INSTANTIATE_TEST_SUITE_P(DinheiroDoUsuario, UsuarioNaEscritaTest,
                         testing::Combine(testing::ValuesIn(Casos), testing::Values(TMudanca::Bloqueado,
                                                                                    TMudanca::Desativado,
                                                                                    TMudanca::SemDireito)),
                         NomeDoCaso);

} // namespace
} // namespace tolv::test
