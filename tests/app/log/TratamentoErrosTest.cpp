/*
 * Checks how TTratamentoErros and TSistemaMensagens turn an exception into a text for the user,
 * and how the first of them writes events to a daily log file. The reporters are called as static
 * functions, so the fixture stands around them: it supplies a temporary home folder, a clock the
 * test sets and a presenter that records each box instead of opening it. A test queues the user's
 * answers, calls the reporter, then compares the log lines and the recorded boxes. Answers have to
 * be queued before the call that asks, and the clock set before the call that logs.
 */
#include "app/LogTestSupport.h"

#include "app/log/SistemaMensagens.h"
#include "app/log/TratamentoErros.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/AutoPresenter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using tolv::app::TSistemaMensagens;
using tolv::app::TTipoErro;
using tolv::app::TTratamentoErros;
using tolv::ui::AutoPresenter;

namespace {

class TratamentoErrosTest : public tolv::test::LogFixture
{
protected:
    // Declared before escopo, which holds a reference to it: members are built in this order and
    // destroyed in reverse, so the presenter outlives the scope that installs it.
    AutoPresenter respostas;
    tolv::ui::ScopedPresenter escopo{respostas};
};

// Each exception with the texts both reporters show for it. Class rules come before message rules.
TEST_F(TratamentoErrosTest, ExceptionsMapToTheirTexts)
{
    using Fabrica = std::function<std::unique_ptr<std::exception>()>;
    // The first row pins the precedence: its message contains "timeout", yet the expected text is
    // the one for database errors, because the class decides first. The rows in capitals and mixed
    // case ("FALHA DE CONEXÃO", "TIMEOUT", "Permissão") show that message rules ignore case,
    // accented letters included.
    const struct
    {
        const char* caso;
        // Built behind a base pointer so that the exception keeps its own class. Stored by value
        // as std::exception it would be sliced and the class rules would find nothing to match.
        Fabrica erro;
        QString antigo; // TTratamentoErros
        QString novo;   // TSistemaMensagens
    } casos[] = {
        {"database error mentioning timeout",
         [] { return std::make_unique<tolv::db::DatabaseError>("lock timeout on wait transaction"); },
         "Erro de conexão com o banco de dados. Verifique a conexão.",
         "Erro de comunicação com o banco de dados.\r\nVerifique sua conexão e tente novamente."},
        {"conversion", [] { return std::make_unique<tolv::core::ConversionError>("'abc' não é número"); },
         "Erro de conversão de dados. Verifique os valores informados.",
         "Erro de conversão de dados.\r\nVerifique se os valores informados estão corretos."},
        {"file", [] { return std::make_unique<tolv::core::FileError>("permission denied"); },
         "Erro de entrada/saída. Verifique permissões de arquivo.",
         "Erro de leitura/gravação de arquivo.\r\nVerifique as permissões e espaço em disco."},
        {"filesystem",
         [] {
             return std::make_unique<std::filesystem::filesystem_error>(
                 "x", std::make_error_code(std::errc::no_space_on_device));
         },
         "Erro de entrada/saída. Verifique permissões de arquivo.",
         "Erro de leitura/gravação de arquivo.\r\nVerifique as permissões e espaço em disco."},
        {"memory", [] { return std::make_unique<std::bad_alloc>(); },
         "Memória insuficiente. Feche outros programas e tente novamente.",
         "Memória insuficiente para concluir a operação.\r\nFeche outros programas e tente novamente."},
        {"invalid operation", [] { return std::make_unique<tolv::core::InvalidOperation>("tabela fechada"); },
         "Operação inválida. Verifique os dados informados.",
         "Operação inválida.\r\nVerifique se todos os dados necessários foram preenchidos."},
        {"argument", [] { return std::make_unique<tolv::core::ArgumentError>("índice fora da faixa"); },
         "Parâmetro inválido. Verifique os dados informados.",
         "Parâmetros inválidos.\r\nVerifique os dados informados e tente novamente."},
        {"conexão in capitals", [] { return std::make_unique<tolv::core::Error>("FALHA DE CONEXÃO COM O SERVIDOR"); },
         "Erro de conexão com o banco de dados. Verifique a rede.",
         "Falha na conexão com o servidor.\r\nVerifique sua conexão de rede."},
        {"connection", [] { return std::make_unique<std::runtime_error>("Connection refused"); },
         "Erro de conexão com o banco de dados. Verifique a rede.",
         "Falha na conexão com o servidor.\r\nVerifique sua conexão de rede."},
        {"timeout", [] { return std::make_unique<std::runtime_error>("operation TIMEOUT"); },
         "Tempo limite excedido. Tente novamente.",
         "Tempo limite de operação excedido.\r\nO servidor pode estar sobrecarregado. Tente novamente."},
        {"permissão", [] { return std::make_unique<tolv::core::Error>("Usuário sem Permissão"); },
         "Sem permissão para executar esta operação.",
         "Você não tem permissão para executar esta operação.\r\nContate o administrador do sistema."},
        {"anything else", [] { return std::make_unique<tolv::core::Error>("Nota já transmitida"); },
         "Erro: Nota já transmitida", "Ocorreu um erro:\r\nNota já transmitida"},
    };
    for (const auto& caso : casos) {
        // One object serves both reporters, so a difference between the two texts can come from
        // the rules alone.
        const auto erro = caso.erro();
        EXPECT_EQ(TTratamentoErros::TextoDoErro(*erro), caso.antigo) << caso.caso;
        EXPECT_EQ(TSistemaMensagens::TextoDoErro(*erro), caso.novo) << caso.caso;
    }
}

// The log keeps the exception's own message, while the box shows the text mapped from it. A
// context goes in front with a colon, "Erro ao iniciar sessão: valor inválido"; without one the
// message stands alone.
TEST_F(TratamentoErrosTest, TratarErroLogsWithContextAndShowsTheTextWithoutTitle)
{
    TTratamentoErros::TratarErro(tolv::core::ConversionError("valor inválido"), "Erro ao iniciar sessão");
    TTratamentoErros::TratarErro(tolv::core::Error("sem contexto"));

    EXPECT_EQ(logDiario(), home.file("Logs/2026-01-15_sistema.log"));
    // The whole list is compared, so an extra or missing line fails as well as a wrong one.
    EXPECT_EQ(tolv::test::linhasDoArquivo(logDiario()),
              (QStringList{"[15/01/2026 10:20:30] [ERRO] Erro ao iniciar sessão: valor inválido",
                           "[15/01/2026 10:20:30] [ERRO] sem contexto"}));
    const auto shown = respostas.shown();
    // Stops the test here when a box is missing, since the lines below index into the list.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, AutoPresenter::Kind::Message);
    EXPECT_EQ(shown[0].icon, tolv::ui::MessageIcon::Information);
    EXPECT_EQ(shown[0].title, QString());
    EXPECT_EQ(shown[0].text, "Erro de conversão de dados. Verifique os valores informados.");
    EXPECT_EQ(shown[1].text, "Erro: sem contexto");
}

TEST_F(TratamentoErrosTest, DailyLogAppendsPerDayAndStartsANewFileAfterMidnight)
{
    // Two seconds before midnight; the second setting, 00:00:01 on the next day, has to send the
    // following line to another file.
    relogio(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 58)));
    TTratamentoErros::LogarErro("primeira", TTipoErro::teInfo);
    TTratamentoErros::LogarErro("segunda", TTipoErro::teCritico);
    // The path is kept before the clock moves, because logDiario() gives the file of the current
    // day and would name the new one afterwards.
    const QString ontem = logDiario();
    relogio(QDateTime(QDate(2026, 3, 10), QTime(0, 0, 1)));
    TTratamentoErros::TratarErroPersonalizado("Estoque insuficiente", "", TTipoErro::teAviso);

    EXPECT_EQ(tolv::test::linhasDoArquivo(ontem),
              (QStringList{"[09/03/2026 23:59:58] [INFO] primeira", "[09/03/2026 23:59:58] [CRÍTICO] segunda"}));
    EXPECT_EQ(tolv::test::linhasDoArquivo(logDiario()),
              QStringList{"[10/03/2026 00:00:01] [AVISO] Estoque insuficiente"});
    // Three events were logged but one box was shown: LogarErro writes without telling the user,
    // TratarErroPersonalizado does both.
    ASSERT_EQ(respostas.shown().size(), 1);
    EXPECT_EQ(respostas.shown()[0].icon, tolv::ui::MessageIcon::Warning);
}

TEST_F(TratamentoErrosTest, ConfirmarAcaoLogsTheAnswer)
{
    // One answer is queued for the first question. The second finds the queue empty and comes back
    // as No.
    respostas.answer(true);
    EXPECT_TRUE(TTratamentoErros::ConfirmarAcao("Excluir?", "Título ignorado"));
    EXPECT_FALSE(TTratamentoErros::ConfirmarAcao("Sair?", ""));
    // A dialog that fails answers No.
    respostas.answerPath("/tmp");
    // The queued path is no answer to a yes/no question, so the dialog fails. The failure is
    // caught and logged as [ERRO] in place of the usual confirmation line.
    EXPECT_FALSE(TTratamentoErros::ConfirmarAcao("Quebrar?", ""));

    const QStringList linhas = tolv::test::linhasDoArquivo(logDiario());
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], "[15/01/2026 10:20:30] [INFO] Confirmação solicitada: Excluir? - Resposta: True");
    EXPECT_EQ(linhas[1], "[15/01/2026 10:20:30] [INFO] Confirmação solicitada: Sair? - Resposta: False");
    // Compared by its beginning, since the rest is the text of the failure itself.
    EXPECT_TRUE(linhas[2].startsWith("[15/01/2026 10:20:30] [ERRO] Erro ao mostrar confirmação: "));
    EXPECT_NE(respostas.shown()[0].title, "Título ignorado");
}

TEST_F(TratamentoErrosTest, AnUnwritableLogFolderLosesTheLineSilently)
{
    // A plain file takes the name of the log folder, so the folder cannot be created and no log
    // file can be opened inside it. Unlike removed permissions, this also holds for a superuser.
    QFile bloqueio(home.file("Logs"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // Logging runs while another error is being handled, so a failure to write must not raise a
    // second one.
    EXPECT_NO_THROW(TTratamentoErros::LogarErro("perdida", TTipoErro::teErro));
    EXPECT_NO_THROW(TSistemaMensagens::Logar("perdida também"));
}

} // namespace
