// Disabling a range of NFC-e numbers against the fake SEFAZ and recording the disabled numbers as
// sale rows of the company's NFC-e of that series.
#include "NFCeNotasFixture.h"

#include "app/log/FrmStatus.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/telas/GuardaUsuario.h"
#include "invoices/nfce/ComponenteNFCe.h"
#include "invoices/nfce/FrmInutilizarNFCe.h"
#include "invoices/nfce/InutilizacaoNFCe.h"
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"

#include <QDate>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

using namespace tolv;
using invoices::TFrmInutilizarNFCe;
using invoices::TInutilizacaoNFCe;
using invoices::TPedidoInutilizacao;

namespace {

// Only the status code and reason vary; the echoed series 2, range 101 to 103, year 26 and
// protocol are the same whatever was asked and even in a rejection. xMotivo goes in unescaped, so
// it must not contain XML characters such as & or <.
QByteArray respostaInutilizacao(int cStat, const QByteArray& xMotivo)
{
    return test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4\"><retInutNFe " + test::kNsNFe +
        " versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
        "</xMotivo><cUF>35</cUF><ano>26</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>2</serie><nNFIni>101"
        "</nNFIni><nNFFin>103</nNFFin><dhRecbto>2026-03-12T08:00:00-03:00</dhRecbto><nProt>135260000000200</nProt>"
        "</infInut></retInutNFe></nfeResultMsg>");
}

class InutilizacaoNFCeTest : public test::NFCeNotasFixture
{
protected:
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // lines below would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // The tests read the folder settings and the last web service ID from this same component,
        // so the service under test has to be built on it and not on one of its own.
        invoices::ConfigurarComponenteNFCe(nfe());
        inutilizacao = std::make_unique<TInutilizacaoNFCe>(banco(), nfe());
    }

    // Builds a request that passes the field checks by itself, so a test changes just the value it
    // is about. Every field is text, as typed into the form, and the year is taken from today so
    // that it does not age. The justification has 32 characters, above the 15 the service asks to
    // be exceeded.
    TPedidoInutilizacao pedido(const QString& inicial = QStringLiteral("101"), const QString& final_ = QStringLiteral("103"))
    {
        return {QString::number(QDate::currentDate().year()), QStringLiteral("65"), QStringLiteral("2"), inicial, final_,
                QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")};
    }

    // Gives each row as its columns joined by '|', in number order, so a whole row can be compared
    // with one string. The filter is situation 'I' alone: a row of another model or series wrongly
    // marked would show up here too.
    QStringList inutilizadas()
    {
        return linhas(QStringLiteral("SELECT NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, NFE_SITUACAOCODIGO, "
                                     "NFE_CHAVEACESSO, STATUS, TOTAL_NF, EMISSAO FROM VENDAS "
                                     "WHERE NFE_SITUACAOCODIGO = 'I' ORDER BY NUMERO_NOTAFISCAL"));
    }

    // The test framework creates a fresh fixture for each test, so no service object is carried
    // from one test to the next.
    std::unique_ptr<TInutilizacaoNFCe> inutilizacao;
};

TEST_F(InutilizacaoNFCeTest, DisabledRangeMarksOrInsertsTheCompanysNFCeRowsOfTheSeries)
{
    // Sale 20 already holds number 102 of the range and is still open, so it has to be marked in
    // place. The two sales below share a number with the range but not its identity: 21 is number
    // 102 of model 55, and 22 is number 103 of series 9.
    venda(20, {{"NUMERO_NOTAFISCAL", 102}, {"NFE_SITUACAOCODIGO", QStringLiteral("A")}, {"STATUS", QStringLiteral("ABERTO")}});
    venda(21, {{"NUMERO_NOTAFISCAL", 102}, {"TIPO_NF", QStringLiteral("NFE")}, {"MODELO", QStringLiteral("55")},
               {"SERIE", QStringLiteral("2")}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}});
    venda(22, {{"NUMERO_NOTAFISCAL", 103}, {"SERIE", QStringLiteral("9")}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}});
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    // "ID" + UF, year, CNPJ, model, series and the two numbers: 41 digits.
    const QString id = QStringLiteral("35") + QString::number(QDate::currentDate().year() % 100).rightJustified(2, '0') +
                       QStringLiteral("1122233300018165002000000101000000103");
    const QString pasta = nfe().Configuracoes().Arquivos().GetPathInu(QStringLiteral("11222333000181"));
    // Planted under the name derived from the request's ID, so that its absence after the call
    // shows that a successful voiding removes it.
    gravarArquivo(QDir(pasta).filePath(id + QStringLiteral("-inu.xml")), "<inutNFe/>");

    // Answers are queued before the call, because Inutilizar asks its question and finishes before
    // it returns.
    presenter.answer(true); // the confirmation
    // The form that asked waits for SEFAZ, the wait window above it while the exchange lasts.
    presenter.setShowWindows(true);
    QWidget tela;
    tela.show();
    // Passing the widget makes it the parent of the wait window, which is checked below.
    EXPECT_TRUE(inutilizacao->Inutilizar(pedido(), &tela));
    ASSERT_FALSE(presenter.shown(ui::AutoPresenter::Kind::ShowWindow).isEmpty());
    // Must be a fatal check: the next two lines dereference the instance.
    ASSERT_NE(app::TFrmStatus::InstanciaExistente(), nullptr);
    EXPECT_EQ(app::TFrmStatus::InstanciaExistente()->parentWidget(), &tela);
    // The wait window still exists after the exchange but must be hidden again, or it would stay
    // above the form.
    EXPECT_FALSE(app::TFrmStatus::InstanciaExistente()->isVisible());

    // The whole range goes in a single request, not one for each number.
    EXPECT_EQ(pedidosEm("NfeInutilizacao"), 1);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Numbers 101 and 103 had no sale, so they are inserted as CANCELADO with total 0. Number 102
    // reuses sale 20, which keeps its status ABERTO and its total 3 and takes the situation 'I'.
    EXPECT_EQ(inutilizadas(), (QStringList{
                                  QStringLiteral("101|NFCE|65|2|I|CHAVE NÃO GERADA|CANCELADO|0|") + hoje,
                                  QStringLiteral("102|NFCE|65|2|I|CHAVE NÃO GERADA|ABERTO|3|") + hoje,
                                  QStringLiteral("103|NFCE|65|2|I|CHAVE NÃO GERADA|CANCELADO|0|") + hoje,
                              }))
        << inutilizadas().join('\n').toStdString();
    EXPECT_EQ(coluna(20, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("I"));
    // Matching by number alone would have overwritten sales 21 and 22, both authorised with
    // situation 100.
    EXPECT_EQ(coluna(21, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("100"));
    EXPECT_EQ(coluna(22, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("100"));
    // Three sales seeded plus the two inserted for 101 and 103; a sixth row would mean that 102
    // was inserted again instead of reused.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("5"));
    EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(id + QStringLiteral("-inu.xml"))))
        << nfe().WebServices().Inutilizacao().ID().toStdString() << ' ' << pasta.toStdString();
    // The last box is the one to check, since the confirmation was shown before it. Boxes are
    // recorded as title, '|' and text.
    EXPECT_EQ(caixasNFCe().last(),
              QStringLiteral("Inutilizar NFC-e|Números 101 a 103 da série 2 das NFC-e inutilizados na SEFAZ."));
}

// A range over a number a kept NFC-e of the series holds (issued in contingency and printed, not
// yet sent; authorised; cancelled; sent and unanswered) is refused in words naming it, before
// anything is sent, and no row changes; so is the NF-e model typed into the form.
TEST_F(InutilizacaoNFCeTest, ARangeOverAKeptNFCeOrOfTheOtherModelIsRefusedAndNothingChanges)
{
    // The key agrees with the seeded sale: after the CNPJ come model 65, series 002 and number
    // 000000102.
    const QString chave = QStringLiteral("35260311222333000181650020000001021000001020");
    // Each case stores its row through a function because the table is emptied at the start of
    // every pass; rows written up front would be lost, and all four use sale 30.
    const struct
    {
        const char* caso;
        std::function<void()> gravar;
        QString situacao;
    } casos[] = {
        {"contingência",
         [&] {
             venda(30, {{"NUMERO_NOTAFISCAL", 102}, {"NFE_CHAVEACESSO", chave}, {"NFE_SITUACAOCODIGO", QStringLiteral("7")},
                        {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")}, {"STATUS", QStringLiteral("CONTIGENCIA")}});
         },
         QStringLiteral("emitida em contingência e ainda não transmitida")},
        {"autorizada",
         [&] {
             venda(30, {{"NUMERO_NOTAFISCAL", 102}, {"NFE_CHAVEACESSO", chave}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                        {"NFE_TRANSMITIDO", QStringLiteral("SIM")}});
         },
         QStringLiteral("autorizada pela SEFAZ")},
        {"cancelada",
         [&] {
             venda(30, {{"NUMERO_NOTAFISCAL", 102}, {"NFE_CHAVEACESSO", chave}, {"NFE_SITUACAOCODIGO", QStringLiteral("3")},
                        {"NFE_NFECANCELADA", QStringLiteral("SIM")}});
         },
         QStringLiteral("cancelada")},
        {"enviada sem resposta",
         [&] {
             // This row has situation 1 and a recorded file but sets no NFE_TRANSMITIDO, unlike
             // the contingency and authorised cases. The number may already be in use at SEFAZ, so
             // it counts as kept.
             venda(30, {{"NUMERO_NOTAFISCAL", 102}, {"NFE_CHAVEACESSO", chave}, {"NFE_SITUACAOCODIGO", QStringLiteral("1")},
                        {"NFE_ARQUIVO_REGISTRO", QStringLiteral("/tmp/registro-nfe.xml")}});
         },
         QStringLiteral("enviada à SEFAZ e ainda sem resposta")},
    };
    // A successful reply stands ready on purpose: if a request slipped through, the call would
    // succeed and the checks below would fail.
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("DELETE FROM VENDAS"));
        c.gravar();
        // Every column is captured, so a change to any field of the kept sale is noticed, not just
        // one to its situation.
        const QString antes = linhas(QStringLiteral("SELECT * FROM VENDAS")).join('\n');
        presenter.clear();
        // With a "yes" waiting, the false result cannot come from the user declining.
        presenter.answer(true);
        EXPECT_FALSE(inutilizacao->Inutilizar(pedido()));
        ASSERT_FALSE(caixasNFCe().isEmpty());
        const QString aviso = caixasNFCe().first();
        EXPECT_TRUE(aviso.contains(QStringLiteral("não podem ser inutilizados"))) << aviso.toStdString();
        // The message has to give both the invoice number and the sale's code, so that the user
        // can find the row that blocks the range.
        EXPECT_TRUE(aviso.contains(QStringLiteral("NFC-e nº 102 (venda 30"))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(c.situacao)) << aviso.toStdString();
        EXPECT_EQ(linhas(QStringLiteral("SELECT * FROM VENDAS")).join('\n'), antes);
    }
    // Counted after the loop, so it covers all four cases at once.
    EXPECT_EQ(pedidosEm("NfeInutilizacao"), 0);

    // Model 55 typed: NF-e numbers are voided on the NF-e list, under its own checks.
    executar(QStringLiteral("DELETE FROM VENDAS"));
    // From here on this local hides the fixture's nfe() accessor in the rest of the test body.
    TPedidoInutilizacao nfe = pedido();
    nfe.Modelo = QStringLiteral("55");
    presenter.clear();
    presenter.answer(true);
    EXPECT_FALSE(inutilizacao->Inutilizar(nfe));
    // Exactly one box means the refusal came without the confirmation being asked. The table is
    // empty at this point, so a kept number cannot be the cause.
    ASSERT_EQ(caixasNFCe().size(), 1);
    EXPECT_TRUE(caixasNFCe().first().contains(QStringLiteral("somente números de NFC-e (modelo 65)")))
        << caixasNFCe().first().toStdString();
    EXPECT_EQ(pedidosEm("NfeInutilizacao"), 0);
    EXPECT_TRUE(inutilizadas().isEmpty());
}

// SEFAZ's refusal is told with its code and reason; nothing is booked. A voided range moves the
// NFC-e counter of the company's series past it.
TEST_F(InutilizacaoNFCeTest, ARefusalIsToldInWordsAndAVoidedRangeMovesTheCounterPast)
{
    responder("NfeInutilizacao", respostaInutilizacao(241, "Rejeicao: Um numero da faixa ja foi utilizado"));
    presenter.answer(true);
    QString erro;
    // If nothing is thrown, erro stays empty and the two text checks below fail, so no separate
    // failure call is needed.
    try {
        inutilizacao->Inutilizar(pedido());
    } catch (const core::UserMessageError& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.contains(QStringLiteral("A SEFAZ recusou a inutilização dos números 101 a 103 da série 2 das NFC-e")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("241 - Rejeicao: Um numero da faixa ja foi utilizado"))) << erro.toStdString();
    EXPECT_TRUE(inutilizadas().isEmpty());

    // The counter stands right before the range and on the same series, so the voided numbers are
    // the next ones that would have been issued.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '2', NFCE_SEQUENCIA = 100 WHERE EMPRESA = 1"));
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    presenter.answer(true);
    // The same service object is used again after the exception, so a refusal must not leave it
    // unable to send the next request.
    EXPECT_TRUE(inutilizacao->Inutilizar(pedido()));
    // The counter goes from 100 to 103, the last voided number, and not to 104: it holds the last
    // number used.
    EXPECT_EQ(valor(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("103"));
}

// Code 563 says the range is already void at SEFAZ, so the local rows must be written although the
// call ends in an exception. Raising first would leave those numbers unrecorded here.
TEST_F(InutilizacaoNFCeTest, AlreadyDisabledAtSefazRecordsTheNumbersThenRaises)
{
    responder("NfeInutilizacao",
              respostaInutilizacao(563, "Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa"));

    presenter.answer(true);
    try {
        // The range asked is 101 to 102 while the fake reply echoes 101 to 103; the two rows
        // expected below show that the recorded numbers follow the request.
        inutilizacao->Inutilizar(pedido(QStringLiteral("101"), QStringLiteral("102")));
        ADD_FAILURE() << "sem exceção";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ja existe pedido de inutilizacao"))) << e.message().toStdString();
    }
    EXPECT_EQ(inutilizadas().size(), 2);
}

TEST_F(InutilizacaoNFCeTest, NothingIsSentUnlessTheUserConfirms)
{
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    // The successful reply above is available, so the declined question is the one thing that
    // stops the request.
    presenter.answer(false);

    EXPECT_FALSE(inutilizacao->Inutilizar(pedido()));

    const QString perguntas = caixasNFCe().join('\n');
    EXPECT_TRUE(perguntas.contains(QStringLiteral("Tem certeza que deseja INUTILIZAR a numeração 101 a 103 da série 2?")))
        << perguntas.toStdString();
    // Looks at requests to every service, not just the voiding one, so a "no" must cause no
    // traffic at all.
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(inutilizadas().isEmpty());
}

TEST_F(InutilizacaoNFCeTest, BlankOrShortFieldsAreRefusedBeforeAnythingIsSent)
{
    // Each case breaks one field: an empty end, a blank series, a letter O inside "1O1" and a
    // short justification. The last is 16 characters long with its outer spaces but 11 without
    // them, so it is refused only if the text is trimmed before being measured against 15.
    const struct
    {
        TPedidoInutilizacao pedido;
        QString aviso;
    } casos[] = {
        {{QStringLiteral("2026"), QStringLiteral("65"), QStringLiteral("2"), QStringLiteral("101"), QString(),
          QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")},
         QStringLiteral("Inutilizar NFC-e|Informe o campo \"Numeração Final:\" somente com números.")},
        {{QStringLiteral("2026"), QStringLiteral("65"), QStringLiteral(" "), QStringLiteral("101"), QStringLiteral("101"),
          QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")},
         QStringLiteral("Inutilizar NFC-e|Informe o campo \"Série:\" somente com números.")},
        {{QStringLiteral("2026"), QStringLiteral("65"), QStringLiteral("2"), QStringLiteral("1O1"), QStringLiteral("101"),
          QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")},
         QStringLiteral("Inutilizar NFC-e|Informe o campo \"Numeração Inicial:\" somente com números.")},
        {{QStringLiteral("2026"), QStringLiteral("65"), QStringLiteral("2"), QStringLiteral("101"), QStringLiteral("101"),
          QStringLiteral("  QUEBRA SEQ.   ")},
         QStringLiteral("Atenção|Justificativa de Inutilização deve ter mais de 15 caracteres!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aviso.toStdString());
        presenter.clear();
        // No answer is queued here, because the field checks must refuse before the confirmation
        // is reached.
        EXPECT_FALSE(inutilizacao->Inutilizar(c.pedido));
        ASSERT_EQ(caixasNFCe().size(), 1);
        // Only the text after the first '|' is compared, so the title written in the table does
        // not affect the result.
        EXPECT_TRUE(caixasNFCe().first().endsWith(c.aviso.section('|', 1))) << caixasNFCe().first().toStdString();
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(inutilizadas().isEmpty());
}

// A range whose start is above its end is refused on this computer, in words, before the
// kept-number check (which would find nothing in it) and before SEFAZ.
TEST_F(InutilizacaoNFCeTest, AReversedRangeIsRefusedLocally)
{
    // This authorised 102 lies between the two ends. A search from 103 up to 101 would match
    // nothing, so the kept-number check would let the reversed range pass.
    venda(30, {{"NUMERO_NOTAFISCAL", 102}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
               {"NFE_TRANSMITIDO", QStringLiteral("SIM")}});
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    presenter.answer(true);
    EXPECT_FALSE(inutilizacao->Inutilizar(pedido(QStringLiteral("103"), QStringLiteral("101"))));
    // A single box carrying the order message shows that neither the kept-number refusal nor the
    // confirmation was displayed.
    ASSERT_EQ(caixasNFCe().size(), 1);
    EXPECT_TRUE(caixasNFCe().first().contains(QStringLiteral("A numeração inicial (103) é maior que a final (101).")))
        << caixasNFCe().first().toStdString();
    EXPECT_EQ(pedidosEm("NfeInutilizacao"), 0);
    EXPECT_TRUE(inutilizadas().isEmpty());
}

// A range ahead of the company's counter: the confirmation names the numbers it leaves unused and
// unvoided; one that starts right after the counter, or of another series, says nothing of it.
TEST_F(InutilizacaoNFCeTest, ARangeAheadOfTheCounterNamesTheNumbersLeftBehind)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '2', NFCE_SEQUENCIA = 95 WHERE EMPRESA = 1"));
    // With the counter at 95, a start of 101 leaves 96 to 100 behind and a start of 97 leaves just
    // 96, worded in the singular. A start of 96 is 95 + 1 and leaves no gap. Series 3 is not the
    // one the counter belongs to, so its range is not compared with it.
    const struct
    {
        const char* serie;
        const char* inicial;
        QString aviso;
    } casos[] = {
        {"2", "101",
         QStringLiteral("A última NFC-e numerada da série 2 é a nº 95: os números 96 a 100 ficará(ão) sem uso e sem "
                        "inutilização, pois a numeração passará para depois desta faixa. Para inutilizá-los também, "
                        "comece a faixa em 96.")},
        {"2", "97",
         QStringLiteral("A última NFC-e numerada da série 2 é a nº 95: o número 96 ficará(ão) sem uso e sem "
                        "inutilização, pois a numeração passará para depois desta faixa. Para inutilizá-los também, "
                        "comece a faixa em 96.")},
        {"2", "96", QString()},
        {"3", "101", QString()},
    };
    for (const auto& c : casos) {
        // The std::string is needed because two C strings cannot be joined with +.
        SCOPED_TRACE(std::string(c.serie) + "/" + c.inicial);
        TPedidoInutilizacao p = pedido(QString::fromLatin1(c.inicial), QStringLiteral("103"));
        p.Serie = QString::fromLatin1(c.serie);
        presenter.clear();
        // Declining keeps the counter at 95 for the next case; a voided range would move it and
        // change the expected gap.
        presenter.answer(false);
        EXPECT_FALSE(inutilizacao->Inutilizar(p));
        const QString pergunta = caixasNFCe().join('\n');
        EXPECT_TRUE(pergunta.contains(QStringLiteral("Tem certeza que deseja INUTILIZAR"))) << pergunta.toStdString();
        // An empty aviso stands for "no warning": the question must still appear, but without the
        // words about unused numbers.
        if (c.aviso.isEmpty())
            EXPECT_FALSE(pergunta.contains(QStringLiteral("sem uso"))) << pergunta.toStdString();
        else
            EXPECT_TRUE(pergunta.contains(c.aviso)) << pergunta.toStdString();
    }
    EXPECT_EQ(pedidosEm("NfeInutilizacao"), 0);
}

TEST_F(InutilizacaoNFCeTest, TheFormProposesTheRangeAndClosesOnSuccess)
{
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    TFrmInutilizarNFCe form(*inutilizacao);
    // The spaces around the series are deliberate: the field below must hold it trimmed.
    form.Propor(QStringLiteral(" 2 "));
    EXPECT_EQ(form.edtModelo->text(), QStringLiteral("65"));
    EXPECT_EQ(form.edtSerie->text(), QStringLiteral("2"));
    EXPECT_EQ(form.edtAno->text(), QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(form.edtAno->isReadOnly());
    EXPECT_EQ(form.edtJustificativa->text(), QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    EXPECT_TRUE(form.edtNumInicial->text().isEmpty());
    // validate() takes its text and position by non-const reference, so both need to be named
    // variables. Invalid, rather than Intermediate, is what makes a line edit reject the letter as
    // it is typed.
    QString letras = QStringLiteral("10a");
    int pos = 0;
    EXPECT_EQ(form.edtNumInicial->validator()->validate(letras, pos), QValidator::Invalid);

    form.show();
    form.edtNumInicial->setText(QStringLiteral("101"));
    // Equal ends are a valid range of one number, hence the single row expected after the click.
    form.edtNumFinal->setText(QStringLiteral("101"));
    presenter.answer(true);
    form.btnOk->click();
    // A dialog's result starts as Rejected, so Accepted proves that the form closed itself after
    // the successful voiding.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(inutilizadas().size(), 1);

    // An empty list gives no series: the company's NFC-e series is proposed.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '7' WHERE EMPRESA = 1"));
    // Set again after the update so that the session's active company is established with series 7
    // already stored.
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    TFrmInutilizarNFCe vazia(*inutilizacao);
    vazia.Propor(QString());
    EXPECT_EQ(vazia.edtSerie->text(), QStringLiteral("7"));
}

} // namespace

// The user blocked, deactivated or stripped of the NFC-e management's right on another terminal
// while the confirmation is on screen: "Sim" sends nothing to SEFAZ and books nothing; the refusal
// says why.
TEST_F(InutilizacaoNFCeTest, TheUserStoppedAtTheQuestionVoidsNothing)
{
    responder("NfeInutilizacao", respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    // The user starts with full rights in company 1 and is then logged in, so each refusal below
    // can come only from the change made during the question.
    liberarTudo(5, 1);
    entrar(5);
    const struct
    {
        const char* mudanca;
        const char* palavras;
    } casos[] = {
        {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "está bloqueado"},
        {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5", "foi desativado"},
        {"UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5",
         "Você não tem permissão para inutilizar números de NFC-e"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mudanca);
        // Both resets undo the previous case. Otherwise the user blocked in the first pass would
        // still be blocked in the second, and the refusal would give the wrong reason.
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', ATIVO = 'SIM' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
        // The callback runs when the question is asked, so the change lands after any check made
        // on entry. Only a second check, made after the "yes" and before sending, can notice it.
        presenter.answerQuestion([&] {
            executar(QString::fromUtf8(c.mudanca));
            return true;
        });
        try {
            inutilizacao->Inutilizar(pedido());
            ADD_FAILURE() << "not refused";
        } catch (const app::EUsuarioRecusado& recusa) {
            // The expected words hold accented letters in plain C strings, so they are decoded as
            // UTF-8 before the comparison.
            EXPECT_TRUE(recusa.message().contains(QString::fromUtf8(c.palavras))) << recusa.message().toStdString();
        }
        // No answer left over proves that the question was really shown and the change made; a
        // refusal on entry would leave the callback waiting.
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        EXPECT_TRUE(sefaz.pedidos().isEmpty());
        EXPECT_TRUE(inutilizadas().isEmpty());
    }
}
