/*
 * Checks the program's messages from three sides: what a window shows, what answer the caller gets
 * and what line reaches the daily message log. An AutoPresenter takes the place of the screen,
 * giving the answers queued in advance and recording each window, so no test waits for a user.
 * Answers must be queued before the call that opens the window. Settings go into
 * TSistemaMensagens, whose functions are static, and steer the calls that follow in the same test.
 * The fixture's fixed clock lets log lines be compared in full.
 */
#include "app/LogTestSupport.h"

#include "app/log/FrmAvisoSistema.h"
#include "app/log/FrmStatus.h"
#include "app/log/SistemaMensagens.h"
#include "platform/net/NetError.h"
#include "platform/core/Errors.h"
#include "platform/ui/AutoPresenter.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using tolv::app::TConfigMensagem;
using tolv::app::TFrmAvisoSistema;
using tolv::app::TSistemaMensagens;
using tolv::app::TTipoMensagem;
using tolv::ui::AutoPresenter;

namespace {

class SistemaMensagensTest : public tolv::test::LogFixture
{
protected:
    // Read without a flush, so the tests also expect a message's line to be on disk when its call
    // returns.
    QStringList log() const { return tolv::test::linhasDoArquivo(logDiario()); }
    // Holds the custom dialogs alone; standard boxes and the wait window are recorded under other
    // kinds.
    QList<AutoPresenter::Shown> dialogos() const { return respostas.shown(AutoPresenter::Kind::Dialog); }

    // Declared before escopo, which refers to it: members are destroyed in reverse order, so the
    // scope ends while the presenter still exists.
    AutoPresenter respostas;
    tolv::ui::ScopedPresenter escopo{respostas};
};

// What a shown TFrmAvisoSistema looked like: the labels are, in order, title, heading and message.
struct Dialogo
{
    QString titulo, cabecalho, mensagem;
};
// Uses EXPECT because ASSERT cannot be used in a function that returns a value. With too few
// labels, value() gives an empty text, so the test fails on a comparison instead of reading past
// the end of the list.
Dialogo lerDialogo(const AutoPresenter::Shown& s)
{
    EXPECT_EQ(s.className, "tolv::app::TFrmAvisoSistema");
    EXPECT_GE(s.labels.size(), 3);
    return {s.labels.value(0), s.labels.value(1), s.labels.value(2)};
}

TEST_F(SistemaMensagensTest, OneButtonNoticesShowTheirTitlesAndLogTheirPrefix)
{
    using Operacao = void (*)(const QString&, const QString&);
    // The functions share one signature, so a table of pointers runs the same checks on all five
    // kinds.
    const struct
    {
        Operacao operacao;
        const char* titulo;
        const char* linha;
    } casos[] = {
        {&TSistemaMensagens::Informar, "Informação", "[INFO] INFO: texto"},
        {&TSistemaMensagens::Avisar, "Aviso", "[AVISO] AVISO: texto"},
        {&TSistemaMensagens::Erro, "Erro", "[ERRO] ERRO: texto"},
        {&TSistemaMensagens::Atencao, "Atenção", "[ATENÇÃO] ATENÇÃO: texto"},
        {&TSistemaMensagens::Sucesso, "Sucesso", "[SUCESSO] SUCESSO: texto"},
    };
    for (const auto& caso : casos) {
        caso.operacao("texto", "");
        caso.operacao("texto", "Cabeçalho próprio");
    }
    const auto shown = dialogos();
    // Asserted because the loop below indexes the list by these positions.
    ASSERT_EQ(shown.size(), 2 * int(std::size(casos)));
    const QStringList linhas = log();
    ASSERT_EQ(linhas.size(), 2 * int(std::size(casos)));
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const QString titulo = QString::fromUtf8(casos[i].titulo);
        const Dialogo padrao = lerDialogo(shown[2 * i]);
        EXPECT_EQ(shown[2 * i].title, titulo);
        EXPECT_EQ(padrao.titulo, titulo);
        EXPECT_EQ(padrao.cabecalho, titulo) << "an empty title gives the kind's heading";
        EXPECT_EQ(padrao.mensagem, "texto");
        EXPECT_EQ(lerDialogo(shown[2 * i + 1]).cabecalho, "Cabeçalho próprio");
        EXPECT_EQ(linhas[2 * i], "[15/01/2026 10:20:30] " + QString::fromUtf8(casos[i].linha));
    }
}

TEST_F(SistemaMensagensTest, TheUserNameIsShownButNotLogged)
{
    // With neither a provider nor a configured name, the text is shown as it was given.
    TSistemaMensagens::Informar("Antes do login");
    TSistemaMensagens::DefinirProvedorNomeUsuario([] { return QStringLiteral("Maria"); });
    TSistemaMensagens::Informar("Venda gravada");
    TSistemaMensagens::Confirmar("Fechar o caixa?");

    TConfigMensagem config;
    // The provider is still set at this point, so the last dialog shows that a name in the
    // settings takes precedence over it.
    config.NomeUsuario = "Operador 2";
    TSistemaMensagens::DefinirConfig(config);
    TSistemaMensagens::Avisar("Sem troco");

    const auto shown = dialogos();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(lerDialogo(shown[0]).mensagem, "Antes do login");
    EXPECT_EQ(lerDialogo(shown[1]).mensagem, "Maria, \nVenda gravada");
    EXPECT_EQ(lerDialogo(shown[2]).mensagem, "Maria, \nFechar o caixa?");
    EXPECT_EQ(lerDialogo(shown[3]).mensagem, "Operador 2, \nSem troco");
    // This function joins name and text with "\r\n", while the dialogs above show a plain "\n"
    // between them.
    EXPECT_EQ(TSistemaMensagens::TextoComNomeUsuario("x"), "Operador 2, \r\nx");
    // Goes through all lines, those of the question and its answer included: the log gets the text
    // from before the name was added.
    for (const QString& linha : log()) {
        EXPECT_FALSE(linha.contains("Maria")) << linha.toStdString();
        EXPECT_FALSE(linha.contains("Operador 2")) << linha.toStdString();
    }
}

TEST_F(SistemaMensagensTest, ConfirmarLogsTheQuestionAndTheAnswer)
{
    // One answer for two questions: the second finds none waiting and comes back as a no, which
    // covers both results.
    respostas.answer(true);
    EXPECT_TRUE(TSistemaMensagens::Confirmar("Deseja sair?", ""));
    EXPECT_FALSE(TSistemaMensagens::Confirmar("Outra?", "Confirmação"));

    const auto shown = dialogos();
    ASSERT_EQ(shown.size(), 2);
    const Dialogo primeiro = lerDialogo(shown[0]);
    // The first call passed an empty title, so window title and heading both fall back to
    // "Confirmação".
    EXPECT_EQ(primeiro.titulo, "Confirmação");
    EXPECT_EQ(primeiro.cabecalho, "Confirmação"); // never the form's own placeholder
    EXPECT_EQ(lerDialogo(shown[1]).cabecalho, "Confirmação");
    // Each question leaves two lines, the question itself and then the answer with the question
    // quoted, so an answer can be read without the line before it.
    EXPECT_EQ(log(), (QStringList{
                         "[15/01/2026 10:20:30] [PERGUNTA] CONFIRMAÇÃO: Deseja sair?",
                         "[15/01/2026 10:20:30] [INFO] Resposta da confirmação \"Deseja sair?\": True",
                         "[15/01/2026 10:20:30] [PERGUNTA] CONFIRMAÇÃO: Outra?",
                         "[15/01/2026 10:20:30] [INFO] Resposta da confirmação \"Outra?\": False",
                     }));
}

// A confirmed deletion leaves one warning line that names the record; a refused one leaves no
// line, not even for the question.
TEST_F(SistemaMensagensTest, ConfirmarExclusaoLogsOnlyAYes)
{
    respostas.answer(true);
    EXPECT_TRUE(TSistemaMensagens::ConfirmarExclusao("Cliente 12"));
    respostas.answer(false);
    EXPECT_FALSE(TSistemaMensagens::ConfirmarExclusao(""));

    const auto shown = dialogos();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "Confirmar Exclusão");
    const Dialogo sim = lerDialogo(shown[0]);
    EXPECT_EQ(sim.cabecalho, "Excluir Registro");
    EXPECT_EQ(sim.mensagem, "Deseja realmente excluir o registro \"Cliente 12\"?\nEsta ação não poderá ser desfeita!");
    // With an empty name the text speaks of "este registro" instead of showing empty quotation
    // marks.
    EXPECT_EQ(lerDialogo(shown[1]).mensagem,
              "Deseja realmente excluir este registro?\nEsta ação não poderá ser desfeita!");
    EXPECT_EQ(log(), QStringList{"[15/01/2026 10:20:30] [AVISO] EXCLUSÃO CONFIRMADA: Cliente 12"});
}

TEST_F(SistemaMensagensTest, ButtonSetsOfTheQuestionAndCustomCalls)
{
    // The handler looks at the live dialog.
    QStringList botoes;
    // Set anew by each dialog, so it is checked after each call, while botoes collects the buttons
    // of all three.
    QString icone;
    const auto olhar = [&](QDialog& d) {
        // The cast is unchecked and holds because each call that uses this handler opens a
        // TFrmAvisoSistema.
        auto& frm = static_cast<TFrmAvisoSistema&>(d);
        // A cancel button counts as visible only while its dialog is on screen, so it has to be
        // looked at here and not after the call.
        botoes << frm.btnConfirmar->text() + (frm.btnCancelar->isVisible() ? " / " + frm.btnCancelar->text() : "");
        icone = frm.sCaminhoIcone;
        return int(QDialog::Accepted);
    };
    // One queued handler serves one dialog, so it is queued again before each call.
    respostas.answerDialog(olhar);
    EXPECT_TRUE(TSistemaMensagens::Perguntar("Imprimir?", "Impressão", TTipoMensagem::tmAtencao));
    EXPECT_EQ(icone, "AVISO");
    respostas.answerDialog(olhar);
    // With its last two arguments given, the call shows a Confirmar and Cancelar pair; without
    // them, further down, a single OK button.
    TSistemaMensagens::MensagemPersonalizada("Janela", "Cabeça", "Corpo", "ERRO", "OUTRO");
    EXPECT_EQ(icone, "INFO") << "the icon argument is not used";
    respostas.answerDialog(olhar);
    TSistemaMensagens::MensagemPersonalizada("Janela", "Cabeça", "Corpo");
    EXPECT_EQ(botoes, (QStringList{"Sim (ENTER) / Não (ESC)", "Confirmar (ENTER) / Cancelar (ESC)", "OK (ENTER)"}));
    EXPECT_EQ(dialogos()[0].title, "Pergunta");
    EXPECT_TRUE(log().isEmpty()) << "questions and custom messages are not logged";
}

// Turning message logging off silences Informar's line but not its dialog. Errors, and lines
// logged with the last argument true, are written regardless.
TEST_F(SistemaMensagensTest, TratarErroWithoutDialogOnlyWritesTheForcedLine)
{
    TConfigMensagem config;
    config.LogarMensagens = false;
    TSistemaMensagens::DefinirConfig(config);

    // The false keeps the dialog away. The line is built as operation, ">>", exception type in
    // brackets and the exception's own text.
    TSistemaMensagens::TratarErro(tolv::core::FileError("disco cheio"), "Gerar XML", false);
    TSistemaMensagens::Informar("não vai para o log");
    TSistemaMensagens::Logar("forçada", TTipoMensagem::tmAviso, true);

    EXPECT_EQ(log(), (QStringList{"[15/01/2026 10:20:30] [ERRO] Gerar XML >> [tolv::core::FileError] disco cheio",
                                  "[15/01/2026 10:20:30] [AVISO] forçada"}));
    EXPECT_EQ(dialogos().size(), 1); // only Informar's
}

// The user sees a translated explanation, while the log keeps the raw "timeout" with its type. No
// operation was named, so that line has no ">>".
TEST_F(SistemaMensagensTest, TratarErroShowsTheTextUnderErroNaOperacao)
{
    TSistemaMensagens::TratarErro(std::runtime_error("timeout"));
    const auto shown = dialogos();
    ASSERT_EQ(shown.size(), 1);
    const Dialogo d = lerDialogo(shown[0]);
    EXPECT_EQ(d.titulo, "Erro");
    EXPECT_EQ(d.cabecalho, "Erro na Operação");
    EXPECT_EQ(d.mensagem, "Tempo limite de operação excedido.\nO servidor pode estar sobrecarregado. Tente novamente.");
    const QStringList linhas = log();
    // The message's own line break stays in the file.
    EXPECT_EQ(linhas, (QStringList{"[15/01/2026 10:20:30] [ERRO] [std::runtime_error] timeout",
                                   "[15/01/2026 10:20:30] [ERRO] ERRO: Tempo limite de operação excedido.",
                                   "O servidor pode estar sobrecarregado. Tente novamente."}));
}

// A mail or web server that answered and refused is told by what it refused, never as a network
// down; a connection that did fail keeps the network's text.
TEST_F(SistemaMensagensTest, AServerThatRefusedIsToldByWhatItRefused)
{
    using tolv::net::NetError;
    using tolv::net::NetErrorKind;
    // The hint added after the server's own message when the server answered but refused. In the
    // table the first two cases end with it.
    const QString configuracoes = QStringLiteral("\r\nConfira o servidor, a porta, a segurança e o usuário nas configurações.");
    const struct
    {
        const char* caso;
        NetErrorKind tipo;
        QString mensagem;
        QString texto;
    } casos[] = {
        {"no STARTTLS", NetErrorKind::TlsUnavailable,
         QStringLiteral("O servidor smtp.exemplo.com.br:25 não oferece conexão segura (STARTTLS)."),
         QStringLiteral("O servidor smtp.exemplo.com.br:25 não oferece conexão segura (STARTTLS).") + configuracoes},
        {"login refused", NetErrorKind::LoginDenied,
         QStringLiteral("Usuário ou senha recusados pelo servidor smtp.exemplo.com.br:587."),
         QStringLiteral("Usuário ou senha recusados pelo servidor smtp.exemplo.com.br:587.") + configuracoes},
        {"connection refused", NetErrorKind::ConnectionRefused,
         QStringLiteral("Não foi possível conectar a smtp.exemplo.com.br:587: conexão recusada ou servidor inacessível."),
         QStringLiteral("Falha na conexão com o servidor.\r\nVerifique sua conexão de rede.")},
    };
    // In the third case the message with the server's name is replaced as a whole by the general
    // network text, and the hint about the settings is not added.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(TSistemaMensagens::TextoDoErro(NetError(c.tipo, c.mensagem)), c.texto);
    }
}

// The critical kind leaves two lines, its own with the context "Produto 7: " in front and then
// that of the error dialog it opens, which lacks the context. The question kind is just logged,
// and an empty context adds no prefix.
TEST_F(SistemaMensagensTest, TratarErroPersonalizadoLogsThenShowsByKind)
{
    TSistemaMensagens::TratarErroPersonalizado("NCM inválido", "Produto 7", TTipoMensagem::tmCritico);
    TSistemaMensagens::TratarErroPersonalizado("Só anotado", "", TTipoMensagem::tmPergunta);
    EXPECT_EQ(log(), (QStringList{"[15/01/2026 10:20:30] [CRÍTICO] Produto 7: NCM inválido",
                                  "[15/01/2026 10:20:30] [ERRO] ERRO: NCM inválido",
                                  "[15/01/2026 10:20:30] [PERGUNTA] Só anotado"}));
    const auto shown = dialogos();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(lerDialogo(shown[0]).cabecalho, "Erro");
}

TEST_F(SistemaMensagensTest, AFailingDialogFallsBackToTheStandardBoxes)
{
    // A path where a dialog answer is due makes showing the dialog fail.
    respostas.answerPath("/x");
    // The queued path is the wrong sort of answer for a dialog, so showing it fails and the text
    // must reach the user through the standard box instead.
    TSistemaMensagens::Avisar("Aviso importante");
    // The first path was used up by Avisar. The second makes the confirmation dialog fail, and the
    // true after it is left for the standard question box.
    respostas.answerPath("/x");
    respostas.answer(true);
    EXPECT_TRUE(TSistemaMensagens::Confirmar("Continuar?"));

    const auto mensagens = respostas.shown(AutoPresenter::Kind::Message);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].text, "Aviso importante");
    const auto perguntas = respostas.shown(AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0].text, "Continuar?");

    // In order: the warning, the failure to show it, the question, the failure to show that, and
    // the answer. The answer given in the standard box is logged like any other.
    const QStringList linhas = log();
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_TRUE(linhas[1].startsWith("[15/01/2026 10:20:30] [ERRO] Erro ao exibir mensagem personalizada >> "
                                     "[tolv::core::InvalidOperation] "));
    EXPECT_TRUE(linhas[3].startsWith("[15/01/2026 10:20:30] [ERRO] Erro ao exibir confirmação >> "));
    EXPECT_EQ(linhas[4], "[15/01/2026 10:20:30] [INFO] Resposta da confirmação \"Continuar?\": True");
}

// With the custom form off, notices and questions go straight to the standard boxes and no dialog
// is recorded. The answer still returns to the caller.
TEST_F(SistemaMensagensTest, StandardBoxesWhenTheCustomDialogIsOff)
{
    TConfigMensagem config;
    config.UsarFormPersonalizado = false;
    config.NomeUsuario = "Ana";
    TSistemaMensagens::DefinirConfig(config);
    TSistemaMensagens::Atencao("Cuidado");
    respostas.answer(true);
    EXPECT_TRUE(TSistemaMensagens::Confirmar("Seguir?"));

    EXPECT_TRUE(dialogos().isEmpty());
    const auto mensagens = respostas.shown(AutoPresenter::Kind::Message);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].icon, tolv::ui::MessageIcon::Warning);
    // The name is joined with "\r\n" here, unlike the "\n" that the custom dialog shows.
    EXPECT_EQ(mensagens[0].text, "Ana, \r\nCuidado");
    ASSERT_EQ(respostas.shown(AutoPresenter::Kind::Question).size(), 1);
}

TEST_F(SistemaMensagensTest, WaitWindowIsOneInstanceShownAndHiddenThroughThePresenter)
{
    // The window is a single instance that can be left over from an earlier test, so it is removed
    // to start from none. Deleting a null pointer does nothing.
    delete tolv::app::TFrmStatus::InstanciaExistente();
    TSistemaMensagens::MsgEsperar("", "", false);
    EXPECT_EQ(tolv::app::TFrmStatus::InstanciaExistente(), nullptr) << "hiding creates nothing";
    EXPECT_TRUE(respostas.shown().isEmpty());

    TSistemaMensagens::MsgEsperar("ATUALIZAÇÃO...", "Verificando se tem alguma Atualização...", true);
    auto* frm = tolv::app::TFrmStatus::InstanciaExistente();
    ASSERT_NE(frm, nullptr);
    // Plays the part of an operation that left its progress bar showing. The next wait message
    // must reuse the window but hide the bar again.
    frm->pgbStatus->show(); // a long operation used it
    TSistemaMensagens::MsgEsperar("Enviando", "Aguarde", true);
    EXPECT_EQ(tolv::app::TFrmStatus::InstanciaExistente(), frm);
    // isHidden() looks at the bar's own state, whereas a test for not being visible would also
    // pass if just the window around it were hidden.
    EXPECT_TRUE(frm->pgbStatus->isHidden());
    TSistemaMensagens::MsgEsperar("", "", false);

    const auto shown = respostas.shown();
    // Two shows and one hide. The first MsgEsperar call, made with no window in existence, left no
    // record.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].kind, AutoPresenter::Kind::ShowWindow);
    EXPECT_EQ(shown[0].labels, (QStringList{"ATUALIZAÇÃO...", "Verificando se tem alguma Atualização..."}));
    EXPECT_EQ(shown[1].labels, (QStringList{"Enviando", "Aguarde"}));
    EXPECT_EQ(shown[2].kind, AutoPresenter::Kind::HideWindow);
}

} // namespace
