// The backup screen on the offscreen platform, on a copy of the program's database that the
// connection module holds, with an answering presenter.
#include "app/BackupTestSupport.h"
#include "app/LogTestSupport.h"
#include "app/SessaoTestSupport.h"

#include "app/backup/BackupArquivos.h"
#include "app/backup/BackupConfiguracoes.h"
#include "app/backup/DocumentosAposBackup.h"
#include "app/sessao/DmConexao.h"
#include "app/backup/FrmBackup.h"
#include "app/log/FrmAvisoSistema.h"
#include "platform/core/BasePath.h"
#include "platform/db/Query.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/ui/AutoPresenter.h"
#include "support/AppDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include "support/ModosPrivados.h"

#include <gtest/gtest.h>

using namespace tolv;
using namespace tolv::app;
using tolv::ui::AutoPresenter;

namespace {

// What the backup's and the restore's messages add about a move to another computer.
const QString kItensOutroComputador = QStringLiteral("a linha ChaveCriptografia do config.ini (a chave dos segredos da empresa), as linhas Host e Porta da seção [INTERNET] do config.ini (o endereço que a verificação de internet usa; sem elas o outro computador pode emitir tudo em contingência) e o arquivo FiscalNFeServicos.ini, quando houver, o certificado digital (pasta Certificados, ou o cartão ou token), as pastas NFe e NFCe inteiras (documentos, eventos e inutilizações) e a pasta ENTRADA (XML dos fornecedores).");
const QString kOutroComputador = QStringLiteral("Para levar a empresa a outro computador, leve junto com o backup, da pasta base deste: ") + kItensOutroComputador;
// What the restore adds: the files come from the old computer's base folder.
const QString kRestoreOutroComputador =
    QStringLiteral("\nSe o backup veio de outro computador, traga da pasta base do computador ANTIGO (o de onde o backup "
                   "veio) para a pasta base deste: ")
    + kItensOutroComputador
    + QStringLiteral(" Com as pastas NFe e NFCe trazidas depois do restore, restaure o backup de novo para que os documentos "
                     "emitidos depois dele sejam encontrados.");

const QRegularExpression Hora(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));

class FrmBackupTest : public test::AppDatabaseTest
{
protected:
    void SetUp() override
    {
        db::Transaction t(db());
        t.start();
        db().executeImmediate(QStringLiteral("CREATE TABLE BKP_TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
                              t);
        t.commit();
        inserir(db(), 1, QStringLiteral("Antes do backup"));
        db().disconnect(); // only the connection module stays attached
        dm.Conectar(params());
        test::EntrarComoAdministrador(dm.DBConexao()); // the screen opens for a user with its rights
        TfrmBackup::DefinirAbridorPasta([this](const QUrl& url) {
            pastasAbertas << url;
            return true;
        });
    }

    void TearDown() override
    {
        app::RedefinirSessaoUsuario();
        TfrmBackup::DefinirAbridorPasta(nullptr);
        AppDatabaseTest::TearDown();
    }

    static void inserir(db::Database& banco, int id, const QString& nome)
    {
        db::Transaction t(banco);
        t.start();
        db::Query q(banco, t, QStringLiteral("INSERT INTO BKP_TESTE VALUES (:ID, :NOME)"));
        q.setInt(QStringLiteral("ID"), id);
        q.setString(QStringLiteral("NOME"), nome);
        q.execute();
        t.commit();
    }

    static QStringList nomes(db::Database& banco)
    {
        db::Transaction t(banco);
        t.start();
        db::Query q(banco, t, QStringLiteral("SELECT NOME FROM BKP_TESTE ORDER BY ID"));
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    QStringList nomesEm(const QString& banco) const
    {
        db::ConnectionParams p = params();
        p.database = banco;
        auto b = db::Database::attach(p);
        return nomes(*b);
    }

    // The texts of the messages shown since the last call (the message dialog's third label).
    QStringList mensagens()
    {
        QStringList out;
        for (const AutoPresenter::Shown& s : respostas.shown(AutoPresenter::Kind::Dialog))
            out << s.labels.value(2).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        respostas.clear();
        return out;
    }

    static QStringList linhas(const QPlainTextEdit* memo)
    {
        return memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The log lines without their time stamps; fails when a line that should have one has none.
    static QStringList semHora(const QStringList& ALinhas)
    {
        QStringList out;
        for (QString l : ALinhas)
            out << l.remove(Hora);
        return out;
    }

    static bool esperar(const std::function<bool()>& condicao)
    {
        return QTest::qWaitFor(condicao, 120000);
    }

    test::LogAmbiente ambiente;
    AutoPresenter respostas;
    ui::ScopedPresenter escopo{respostas};
    TdmConexao dm;
    QList<QUrl> pastasAbertas;
};

// A user with the view right alone on "Backup" sees the screen, but making a backup asks for the
// right to include, restoring for the right to change and deleting a backup for the right to
// delete: each answers the registers' refusal and nothing is written.
TEST_F(FrmBackupTest, BackupRestoreAndDeletingFollowTheUsersRights)
{
    for (const QString& sql :
         {QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"),
          QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, ATIVO) VALUES (5, 'Caixa', "
                         "'caixa', 'x', 'USUARIO', 'SIM')"),
          QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR) "
                         "SELECT 5, 1, IDFORMULARIO, 'SIM' FROM FORMULARIO WHERE NOME_FORMULARIO = 'frmBackup'")}) {
        db::Transaction t(dm.DBConexao());
        t.start();
        db::Query(dm.DBConexao(), t, sql).execute();
        t.commit();
    }
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Caixa"), QStringLiteral("caixa"), 1);
    app::TSistemaMensagens::DefinirProvedorNomeUsuario({});

    TfrmBackup frm;
    frm.show();
    ASSERT_TRUE(frm.isVisible());
    for (const QPushButton* b : {frm.btnExecutarBackup, frm.btnExecutarRestore, frm.btnExcluirBackup})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    mensagens();
    frm.btnExecutarBackupClick();
    frm.btnExecutarRestoreClick();
    frm.btnExcluirBackupClick();
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Você não tem permissão para incluir registros."),
                                        QStringLiteral("Você não tem permissão para alterar registros."),
                                        QStringLiteral("Você não tem permissão para excluir registros.")}));
    EXPECT_TRUE(QDir(frm.PastaBackupAtual()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(nomes(dm.DBConexao()), QStringList{QStringLiteral("Antes do backup")});
    frm.close();
}

TEST_F(FrmBackupTest, OpeningProposesANewBackupFileAndShowsTheDatabase)
{
    TConfiguracoesBackup ini;
    ini.Compactar = false;
    ini.IgnoreChecksums = true;
    ini.Metadata = true;
    ASSERT_TRUE(ini.Salvar());

    const QDateTime antes = QDateTime::currentDateTime().addMSecs(-999);
    TfrmBackup frm;
    frm.show();
    const QDateTime depois = QDateTime::currentDateTime();

    EXPECT_EQ(frm.windowTitle(), "Sistema de Backup e Restore");
    EXPECT_EQ(frm.lblTitulo->text(), "Sistema de Backup e Restore");
    EXPECT_EQ(frm.lblSubtitulo->text(), "Gerenciamento Profissional de Backups - Firebird");
    EXPECT_EQ(frm.PastaBackupAtual(), home.file(QStringLiteral("DB/Backups")));
    EXPECT_TRUE(QDir(frm.PastaBackupAtual()).exists()) << "created when missing";

    const QString proposto = frm.edtCaminhoBackup->text();
    const QRegularExpression nome(QStringLiteral("^(.*)/Backup_(\\d{8}_\\d{6})\\.fbk$"));
    const auto m = nome.match(proposto);
    ASSERT_TRUE(m.hasMatch()) << proposto.toStdString();
    EXPECT_EQ(m.captured(1), frm.PastaBackupAtual());
    const QDateTime momento = QDateTime::fromString(m.captured(2), QStringLiteral("yyyyMMdd_HHmmss"));
    EXPECT_TRUE(momento >= antes && momento <= depois) << m.captured(2).toStdString();

    EXPECT_EQ(frm.CaminhoBanco(), params().database) << "the database of config.ini";
    EXPECT_EQ(frm.lblValorBanco->text(), params().database);
    EXPECT_TRUE(frm.lblValorTamanho->text().endsWith(QStringLiteral(" MB"))) << frm.lblValorTamanho->text().toStdString();
    EXPECT_EQ(frm.lblValorUltimoBackup->text(), "Nenhum backup encontrado");
    EXPECT_EQ(frm.lstHistorico->count(), 0);

    // backup.ini: the options, and the checksum option shown ticked but out of reach.
    EXPECT_FALSE(frm.chkCompactar->isChecked());
    // A backup without data is asked for each time: the box never comes back ticked.
    EXPECT_FALSE(frm.chkBackupMetadata->isChecked());
    EXPECT_TRUE(frm.chkIgnoreChecksums->isChecked());
    EXPECT_FALSE(frm.chkIgnoreChecksums->isEnabled());
    EXPECT_EQ(frm.chkIgnoreChecksums->toolTip(), "Opção não disponível no FireDAC");

    // Browsing: a name without extension gets ".fbk"; one with an extension keeps it.
    respostas.answerPath(home.file(QStringLiteral("outra/MeuBackup")));
    frm.btnProcurarBackupClick();
    EXPECT_EQ(frm.edtCaminhoBackup->text(), home.file(QStringLiteral("outra/MeuBackup.fbk")));
    respostas.answerPath(home.file(QStringLiteral("outra/copia.gbk")));
    frm.btnProcurarBackupClick();
    EXPECT_EQ(frm.edtCaminhoBackup->text(), home.file(QStringLiteral("outra/copia.gbk")));
    frm.btnProcurarBackupClick(); // cancelled: unchanged
    EXPECT_EQ(frm.edtCaminhoBackup->text(), home.file(QStringLiteral("outra/copia.gbk")));

    frm.chkVerificar->setChecked(true);
    frm.close();
}

TEST_F(FrmBackupTest, TheOptionsAreSavedWhenTheScreenGoes)
{
    {
        TfrmBackup frm;
        frm.show();
        frm.chkCompactar->setChecked(false);
        frm.chkVerificar->setChecked(true);
        frm.chkIgnoreLimbo->setChecked(true);
        frm.edtCaminhoBackup->setText(home.file(QStringLiteral("x/Último.fbk")));
    }
    const TConfiguracoesBackup lido = TConfiguracoesBackup::Carregar();
    EXPECT_FALSE(lido.Compactar);
    EXPECT_TRUE(lido.Verificar);
    EXPECT_FALSE(lido.Metadata);
    EXPECT_TRUE(lido.IgnoreLimbo);
    QFile f(TConfiguracoesBackup::CaminhoArquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("UltimoCaminho=") + home.file(QStringLiteral("x/Último.fbk"))));
}

TEST_F(FrmBackupTest, ABackupRunsWithTheConnectionClosedAndTheScreenStaysOpenMeanwhile)
{
    TConfiguracoesBackup ini;
    ini.Verificar = true;
    ini.IgnoreChecksums = true;
    ini.Metadata = true;
    ASSERT_TRUE(ini.Salvar());
    TfrmBackup frm;
    frm.show();
    const QString arquivo = frm.edtCaminhoBackup->text();

    QTest::mouseClick(frm.btnExecutarBackup, Qt::LeftButton);
    ASSERT_TRUE(frm.BackupEmAndamento());
    EXPECT_FALSE(dm.EstaConectado());
    for (QWidget* w : std::initializer_list<QWidget*>{frm.edtCaminhoBackup, frm.chkCompactar, frm.chkVerificar,
                                                      frm.chkBackupMetadata, frm.chkIgnoreLimbo, frm.btnExecutarBackup})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(frm.progressBackup->maximum(), 0) << "marquee";
    EXPECT_EQ(frm.lblProgressBackup->text(), "Executando backup...");

    // Neither closing nor Esc ends the screen while the job runs.
    EXPECT_FALSE(frm.close());
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_TRUE(frm.isVisible());
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));

    EXPECT_EQ(mensagens(), (QStringList{
                               "Aguarde o término do backup ou restore em andamento antes de fechar a tela.",
                               "Aguarde o término do backup ou restore em andamento antes de fechar a tela.",
                               "Já existe um backup em andamento!",
                               "Backup realizado com sucesso!\nArquivo: " + arquivo + "\n" + kOutroComputador,
                           }));
    const QStringList log = linhas(frm.memoBackupLog);
    EXPECT_EQ(semHora(log), (QStringList{
                                "=== INICIANDO PROCESSO DE BACKUP ===",
                                "Banco: " + params().database,
                                "Destino: " + arquivo,
                                "Opção: Compactação ativada",
                                "Opção: Verificação ativada",
                                "Aviso: Opção \"Ignorar Checksums\" não disponível no FireDAC",
                                "Desconectando banco de dados...",
                                "Integridade verificada: nenhum erro encontrado",
                                "Compactação (sweep) concluída",
                                "Backup executado com sucesso",
                                "=== BACKUP CONCLUÍDO COM SUCESSO ===",
                                "Reconectando banco de dados...",
                            }));
    for (int i : {1, 2, 3, 7, 9, 11})
        EXPECT_TRUE(Hora.match(log.value(i)).hasMatch()) << log.value(i).toStdString();

    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(nomes(dm.DBConexao()), QStringList{"Antes do backup"});
    EXPECT_TRUE(frm.btnExecutarBackup->isEnabled());
    EXPECT_EQ(frm.progressBackup->maximum(), 100);
    EXPECT_EQ(frm.progressBackup->value(), 100);
    EXPECT_EQ(frm.lblProgressBackup->text(), "Backup concluído com sucesso!");
    ASSERT_EQ(frm.lstHistorico->count(), 1);
    EXPECT_TRUE(frm.lstHistorico->item(0)->text().contains(QFileInfo(arquivo).fileName()));
    EXPECT_NE(frm.lblValorUltimoBackup->text(), "Nenhum backup encontrado");

    EXPECT_TRUE(frm.close());
}

TEST_F(FrmBackupTest, AFailedBackupIsReportedAndTheConnectionComesBack)
{
    TfrmBackup frm;
    frm.show();
    frm.edtCaminhoBackup->setText(home.file(QStringLiteral("nao_existe/pasta/x.fbk")));
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    const QStringList msg = mensagens();
    ASSERT_EQ(msg.size(), 1);
    EXPECT_TRUE(msg[0].startsWith(QStringLiteral("Erro ao executar backup:\n"))) << msg[0].toStdString();
    EXPECT_EQ(frm.lblProgressBackup->text(), "Backup falhou!");
    // The engine's text may run over several lines.
    const QString log = frm.memoBackupLog->toPlainText();
    const QString motivo = msg[0].mid(int(qstrlen("Erro ao executar backup:\n")));
    EXPECT_TRUE(motivo.contains(QStringLiteral("x.fbk"))) << motivo.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\n[ERRO] ") + motivo + QStringLiteral("\n[ERRO] Backup falhou: ") + motivo
                             + QStringLiteral("\n")))
        << log.toStdString();
    EXPECT_TRUE(semHora(linhas(frm.memoBackupLog)).endsWith(QStringLiteral("Reconectando banco de dados...")));
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_TRUE(frm.btnExecutarBackup->isEnabled());
}

TEST_F(FrmBackupTest, ChecksBeforeAJobStarts)
{
    TfrmBackup frm;
    frm.show();
    const QString existente = frm.PastaBackupAtual() + QStringLiteral("/existente.fbk");
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }

    frm.edtCaminhoBackup->setText(QStringLiteral("   "));
    frm.btnExecutarBackupClick();
    frm.edtCaminhoBackup->setText(existente);
    respostas.answer(false); // not replaced
    frm.btnExecutarBackupClick();
    EXPECT_FALSE(frm.BackupEmAndamento());
    dm.Desconectar();
    frm.edtCaminhoBackup->setText(frm.PastaBackupAtual() + QStringLiteral("/novo.fbk"));
    frm.btnExecutarBackupClick();
    EXPECT_FALSE(frm.BackupEmAndamento());
    dm.DBConexao().reconnect();

    frm.edtArquivoBackup->clear();
    frm.btnExecutarRestoreClick();
    frm.edtArquivoBackup->setText(frm.PastaBackupAtual() + QStringLiteral("/nao_existe.fbk"));
    frm.btnExecutarRestoreClick();
    EXPECT_FALSE(frm.RestoreEmAndamento());

    EXPECT_EQ(mensagens(), (QStringList{
                               "Informe o caminho para salvar o backup!",
                               "O arquivo já existe. Deseja substituí-lo?",
                               "Banco de dados não está conectado!",
                               "Selecione um arquivo de backup!",
                               "Arquivo de backup não encontrado!",
                           }));
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "antigo");
    EXPECT_TRUE(frm.memoBackupLog->toPlainText().isEmpty());
    EXPECT_TRUE(frm.memoRestoreLog->toPlainText().isEmpty());
}

TEST_F(FrmBackupTest, RestoreFromTheHistoryBesideTheLiveDatabase)
{
    TfrmBackup frm;
    frm.show();
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    const QString arquivo = frm.UltimoArquivoBackup();
    inserir(dm.DBConexao(), 2, QStringLiteral("Depois do backup"));
    mensagens();

    ASSERT_EQ(frm.lstHistorico->count(), 1);
    frm.pgcPrincipal->setCurrentIndex(1);
    frm.lstHistorico->setCurrentRow(0);
    frm.lstHistoricoClick();
    EXPECT_EQ(frm.edtArquivoBackup->text(), arquivo);

    QTest::mouseClick(frm.btnExecutarRestore, Qt::LeftButton);
    ASSERT_TRUE(frm.RestoreEmAndamento());
    EXPECT_FALSE(frm.btnExecutarRestore->isEnabled());
    EXPECT_FALSE(frm.close());
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));

    const QString destino = home.file(QStringLiteral("DB/TOLV_restore.FDB"));
    EXPECT_EQ(frm.UltimoBancoRestore(), destino);
    // Nothing the program uses changed, and the box says so (never "Restore realizado com sucesso!").
    EXPECT_EQ(mensagens(), (QStringList{
                               "Aguarde o término do backup ou restore em andamento antes de fechar a tela.",
                               "Nada mudou no sistema: o banco em uso (" + params().database
                                   + ") NÃO foi alterado.\nO backup foi restaurado em um banco à parte, ao lado dele: "
                                   + destino
                                   + "\nPara colocar o backup em uso, restaure-o de novo com \"Substituir banco "
                                     "existente\" marcado.",
                           }));
    EXPECT_EQ(semHora(linhas(frm.memoRestoreLog)), (QStringList{
                                                       "=== INICIANDO PROCESSO DE RESTORE ===",
                                                       "Backup: " + arquivo,
                                                       "Destino: " + destino,
                                                       "Desconectando banco de dados...",
                                                       "Restore executado com sucesso",
                                                       "=== RESTORE CONCLUÍDO: BANCO EM USO NÃO ALTERADO ===",
                                                       "Reconectando banco de dados...",
                                                       "O banco atual não foi alterado; o backup foi restaurado ao "
                                                       "lado dele, em " + destino,
                                                   }));
    EXPECT_EQ(frm.lblProgressRestore->text(), "Backup restaurado à parte: o banco em uso não foi alterado.");
    EXPECT_EQ(nomesEm(destino), QStringList{"Antes do backup"});
    ASSERT_TRUE(dm.EstaConectado());
    EXPECT_EQ(nomes(dm.DBConexao()), (QStringList{"Antes do backup", "Depois do backup"}));
}

TEST_F(FrmBackupTest, ReplacingTheLiveDatabaseWaitsUntilNobodyElseUsesIt)
{
    TfrmBackup frm;
    frm.show();
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    inserir(dm.DBConexao(), 2, QStringLiteral("Depois do backup"));
    mensagens();

    frm.edtArquivoBackup->setText(frm.UltimoArquivoBackup());
    frm.chkSubstituir->setChecked(true);
    {
        auto outroTerminal = db::Database::attach(params());
        frm.btnExecutarRestoreClick();
        EXPECT_FALSE(frm.RestoreEmAndamento());
        EXPECT_EQ(mensagens(), QStringList{"Não é possível substituir o banco de dados enquanto houver outras conexões "
                                           "ativas (1).\nFeche o sistema nos outros terminais e aguarde o término de "
                                           "outros processos antes de continuar."});
        EXPECT_TRUE(dm.EstaConectado());

        // A terminal that comes while the backup is being read is found before anything is replaced.
        respostas.answer(true);
        outroTerminal->disconnect();
        frm.btnExecutarRestoreClick();
        ASSERT_TRUE(frm.RestoreEmAndamento());
        outroTerminal->reconnect();
        ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
        const QStringList msg = mensagens();
        ASSERT_EQ(msg.size(), 2);
        EXPECT_TRUE(msg[0].startsWith("ATENÇÃO!\n\nO banco de dados atual será SUBSTITUÍDO")) << msg[0].toStdString();
        EXPECT_TRUE(msg[1].startsWith("Não é possível substituir o banco de dados enquanto houver outras conexões"));
        EXPECT_TRUE(dm.EstaConectado());
        EXPECT_FALSE(QFile::exists(TServicoRestore::ArquivoTemporario(params().database)));
    }
    EXPECT_EQ(nomes(dm.DBConexao()).size(), 2);

    respostas.answer(true);
    frm.btnExecutarRestoreClick();
    ASSERT_TRUE(frm.RestoreEmAndamento());
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
    EXPECT_EQ(frm.UltimoBancoRestore(), params().database);
    EXPECT_EQ(semHora(linhas(frm.memoRestoreLog)).value(2), "Opção: Substituir banco existente");
    const QStringList msg = mensagens();
    ASSERT_EQ(msg.size(), 2);
    EXPECT_EQ(msg[1], "Restore realizado com sucesso!\nBanco: " + params().database + kRestoreOutroComputador);
    ASSERT_TRUE(dm.EstaConectado());
    EXPECT_EQ(nomes(dm.DBConexao()), QStringList{"Antes do backup"});
}

// The question comes once the backup has been read beside the live books, naming its company and
// date and what would be lost, with "Não" as the answer Enter gives: one Enter overwrites nothing
// and drops the copy read. "Sim" takes its own key.
TEST_F(FrmBackupTest, ReplacingIsAskedWithNoAsTheDefault)
{
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        dm.DBConexao().executeImmediate(
            QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, CNPJ, RAZAO_SOCIAL) "
                           "VALUES (1, '11222333000181', 'LOJA EXEMPLO LTDA') MATCHING (EMPRESA)"),
            t);
        dm.DBConexao().executeImmediate(
            QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, HORA) VALUES (100, 1, '2026-03-02', '17:40:00')"),
            t);
        t.commit();
    }
    TfrmBackup frm;
    frm.show();
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    inserir(dm.DBConexao(), 2, QStringLiteral("Depois do backup"));
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        dm.DBConexao().executeImmediate(
            QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NFE_TRANSMITIDO, STATUS) VALUES (101, 1, 'SIM', "
                           "'TRANSMITIDO')"),
            t);
        dm.DBConexao().executeImmediate(
            QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NFE_TRANSMITIDO, STATUS) VALUES (102, 1, 'OFFLINE', "
                           "'CONTIGENCIA')"),
            t);
        t.commit();
    }
    mensagens();
    frm.edtArquivoBackup->setText(frm.UltimoArquivoBackup());
    frm.chkSubstituir->setChecked(true);

    QString sim, nao, pergunta;
    respostas.answerDialog([&](QDialog& d) {
        auto& janela = static_cast<TFrmAvisoSistema&>(d);
        sim = janela.btnConfirmar->text();
        nao = janela.btnCancelar->text();
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    frm.btnExecutarRestoreClick();
    ASSERT_TRUE(frm.RestoreEmAndamento());
    EXPECT_TRUE(dm.EstaConectado()); // the live books stay open while the backup is read
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
    EXPECT_EQ(sim, "Sim (S)");
    EXPECT_EQ(nao, "Não (ENTER)");
    const QStringList msg = mensagens();
    ASSERT_EQ(msg.size(), 1);
    EXPECT_EQ(msg[0], QStringLiteral("ATENÇÃO!\n\nO banco de dados atual será SUBSTITUÍDO pelo backup da empresa LOJA EXEMPLO LTDA "
                      "(CNPJ 11.222.333/0001-81), com movimento até 02/03/2026 17:40.\n\n"
                      "Serão PERDIDAS 2 venda(s) registrada(s) depois do backup, 1 com documento fiscal que a SEFAZ já "
                      "tem e 1 emitida(s) em contingência e ainda não transmitida(s).\n"
                      "Os documentos fiscais delas guardados nas pastas do sistema serão trazidos de volta depois do "
                      "restore; o caixa e o estoque delas, não.\n\nDeseja realmente continuar?"));
    EXPECT_EQ(nomes(dm.DBConexao()), (QStringList{"Antes do backup", "Depois do backup"}));
    EXPECT_FALSE(QFile::exists(TServicoRestore::ArquivoTemporario(params().database)));
    EXPECT_EQ(semHora(linhas(frm.memoRestoreLog)).last(), "Restore cancelado pelo usuário: o banco atual não foi alterado.");

    respostas.answerDialog([](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_S);
        return d.result();
    });
    frm.btnExecutarRestoreClick();
    ASSERT_TRUE(frm.RestoreEmAndamento());
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
    ASSERT_TRUE(dm.EstaConectado());
    EXPECT_EQ(nomes(dm.DBConexao()), QStringList{"Antes do backup"});
}

// Over live books of a company, a backup of another company and one of the structure alone are
// refused in words once read, and nothing is replaced; a file that is no backup is told in words.
TEST_F(FrmBackupTest, AnotherCompanysBackupOrOneWithoutDataNeverReplacesTheBooks)
{
    const auto cnpj = [&](const QString& numero) {
        db::Transaction t(dm.DBConexao());
        t.start();
        db::Query q(dm.DBConexao(), t,
                    QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, CNPJ, RAZAO_SOCIAL) "
                                   "VALUES (1, :CNPJ, 'LOJA') MATCHING (EMPRESA)"));
        q.setString(QStringLiteral("CNPJ"), numero);
        q.execute();
        t.commit();
    };
    cnpj(QStringLiteral("99888777000166"));
    TfrmBackup frm;
    frm.show();
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    const QString outraEmpresa = frm.UltimoArquivoBackup();
    mensagens();
    cnpj(QStringLiteral("11222333000181"));
    frm.chkBackupMetadata->setChecked(true);
    frm.edtCaminhoBackup->setText(home.file(QStringLiteral("DB/Backups/estrutura.fbk")));
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    const QStringList feito = mensagens();
    ASSERT_EQ(feito.size(), 1);
    EXPECT_TRUE(feito[0].endsWith("ATENÇÃO: backup APENAS DOS METADADOS (a estrutura do banco): ele não contém nenhum "
                                  "dado e não serve para recuperar a empresa."));
    inserir(dm.DBConexao(), 2, QStringLiteral("Depois do backup"));

    frm.chkSubstituir->setChecked(true);
    const struct
    {
        QString arquivo;
        QString recusa;
    } casos[] = {
        {outraEmpresa, "Este backup é de outra empresa: LOJA (CNPJ 99.888.777/0001-66).\nO banco atual é da empresa LOJA "
                       "(CNPJ 11.222.333/0001-81) e não pode ser substituído por ele: os documentos fiscais que a SEFAZ "
                       "tem desta empresa ficariam sem registro.\nO banco atual não foi alterado."},
        {home.file(QStringLiteral("DB/Backups/estrutura.fbk")),
         "Este backup contém apenas a estrutura do banco de dados (apenas metadados), sem nenhum dado: restaurado no "
         "lugar do banco atual, apagaria todos os dados da empresa LOJA (CNPJ 11.222.333/0001-81).\nO banco atual não "
         "foi alterado."},
    };
    // The refusal alone is shown: the question that replaces the books never comes.
    for (const auto& c : casos) {
        frm.edtArquivoBackup->setText(c.arquivo);
        frm.btnExecutarRestoreClick();
        ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
        EXPECT_EQ(mensagens(), QStringList{c.recusa});
        EXPECT_EQ(nomes(dm.DBConexao()), (QStringList{"Antes do backup", "Depois do backup"}));
        EXPECT_FALSE(QFile::exists(TServicoRestore::ArquivoTemporario(params().database)));
    }

    // Random bytes offered as a backup: told in words, nothing replaced, not in the history.
    const QString lixo = home.file(QStringLiteral("DB/Backups/lixo.fbk"));
    {
        QFile f(lixo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }
    test::SemEntradaPadrao semEntrada;
    frm.edtArquivoBackup->setText(lixo);
    frm.btnExecutarRestoreClick();
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
    const QStringList erro = mensagens();
    ASSERT_EQ(erro.size(), 1);
    EXPECT_EQ(erro[0], "Erro ao executar restore:\nO arquivo " + lixo + " não é um backup do banco de dados do sistema, "
                       "ou está incompleto ou danificado.\nO banco atual não foi alterado.");
    EXPECT_EQ(nomes(dm.DBConexao()), (QStringList{"Antes do backup", "Depois do backup"}));
    frm.CarregarHistorico();
    QStringList historico;
    for (int i = 0; i < frm.lstHistorico->count(); ++i)
        historico << frm.lstHistorico->item(i)->text();
    EXPECT_EQ(historico.size(), 2) << historico.join("\n").toStdString();
    EXPECT_EQ(historico.filter(QStringLiteral("estrutura.fbk")).value(0).section(QStringLiteral(") - "), 1),
              "APENAS METADADOS, SEM DADOS");
    EXPECT_TRUE(historico.filter(QStringLiteral("lixo.fbk")).isEmpty());
}

// After a restore over the live books the documents of the document folders issued after the
// backup's last movement that no sale of the restored books holds are named by number and key; the
// contingency NFC-e among them comes back as a sale to transmit, and the company's numbering moves
// past every number they hold. The backup file's own time counts for nothing (a copy gets a new
// one). One issued before, one whose sale the backup holds, a file whose name is not its key and
// a file that is no document are not named.
TEST_F(FrmBackupTest, TheRestoreKeepsTheDocumentsIssuedAfterTheBackup)
{
    const auto chave = [](int modelo, int numero, int tpEmis = 1) {
        return QString(toolkit::MontarChaveAcesso(41, QDateTime::currentDateTime(), u"11222333000181", modelo, 1, numero,
                                                  tpEmis, 12345678))
            .remove(QRegularExpression(QStringLiteral("\\D")));
    };
    const auto texto = [](const QString& aChave, int modelo, int numero, const QDateTime& emissao, int cStat,
                          int tpEmis) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide>"
                              "<cNF>12345678</cNF><mod>%2</mod><serie>1</serie><nNF>%3</nNF><dhEmi>%4</dhEmi>"
                              "<tpEmis>%6</tpEmis></ide><total><ICMSTot><vNF>12.34</vNF></ICMSTot></total></infNFe>"
                              "</NFe>%5</nfeProc>")
            .arg(aChave)
            .arg(modelo)
            .arg(numero)
            .arg(emissao.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate),
                 cStat ? QStringLiteral("<protNFe versao=\"4.00\"><infProt><cStat>%1</cStat></infProt></protNFe>").arg(cStat)
                       : QString())
            .arg(tpEmis)
            .toUtf8();
    };
    const auto documento = [&](const QString& pasta, const QString& nomeArquivo, const QString& aChave, int modelo,
                               int numero, const QDateTime& emissao, int cStat, int tpEmis = 1) {
        const QString caminho = core::mapProgramPath(pasta) + QStringLiteral("/11222333000181/202603/") + nomeArquivo;
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto(aChave, modelo, numero, emissao, cStat, tpEmis));
    };
    const QString comVenda = chave(55, 57);
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        db::Query q(dm.DBConexao(), t,
                    QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NFE_CHAVEACESSO, EMISSAO, HORA) "
                                   "VALUES (900, 1, :CHAVE, CURRENT_DATE, CURRENT_TIME)"));
        q.setString(QStringLiteral("CHAVE"), comVenda);
        q.execute();
        dm.DBConexao().executeImmediate(
            QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, CNPJ, NFE_SERIE, NFCE_SERIE, NFE_SEQUENCIA, "
                           "NFCE_SEQUENCIA) VALUES (1, '11222333000181', 1, '1', 57, 6) MATCHING (EMPRESA)"),
            t);
        t.commit();
    }
    TfrmBackup frm;
    frm.show();
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    mensagens();
    // The backup copied from a pen drive: a file time of its own.
    {
        QFile copia(frm.UltimoArquivoBackup());
        ASSERT_TRUE(copia.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copia.setFileTime(QDateTime::currentDateTime().addDays(2), QFileDevice::FileModificationTime));
    }

    const QDateTime depois = QDateTime::currentDateTime().addSecs(3600);
    const QString nfe = chave(55, 58), nfce = chave(65, 7), contingencia = chave(65, 8, 9), antes = chave(55, 56),
                  semNome = chave(55, 59), outroTerminal = chave(65, 9);
    // Another terminal's NFC-e, authorised after the backup: its file is on that terminal, its
    // document kept beside its sale in the live books, which also drew the numbers up to it.
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        db::Query v(dm.DBConexao(), t,
                    QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, MODELO, SERIE, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, "
                                   "NFE_TRANSMITIDO, STATUS) VALUES (950, 1, '65', '1', 9, :CHAVE, 'SIM', 'TRANSMITIDO')"));
        v.setString(QStringLiteral("CHAVE"), outroTerminal);
        v.execute();
        db::Query d(dm.DBConexao(), t,
                    QStringLiteral("INSERT INTO VENDAS_DOCUMENTO_REGISTRO (VENDA, CHAVE, DOCUMENTO, PROCESSADO) "
                                   "VALUES (950, :CHAVE, :ASSINADO, :PROCESSADO)"));
        d.setString(QStringLiteral("CHAVE"), outroTerminal);
        d.setBytes(QStringLiteral("ASSINADO"), texto(outroTerminal, 65, 9, depois.addSecs(180), 0, 1));
        d.setBytes(QStringLiteral("PROCESSADO"), texto(outroTerminal, 65, 9, depois.addSecs(180), 100, 1));
        d.execute();
        dm.DBConexao().executeImmediate(
            QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = 60, NFCE_SEQUENCIA = 9 WHERE EMPRESA = 1"), t);
        t.commit();
    }
    ASSERT_NO_FATAL_FAILURE(documento("C:\\Tolv\\NFE\\GERADAS", nfe + "-nfe.xml", nfe, 55, 58, depois, 0));
    ASSERT_NO_FATAL_FAILURE(documento("C:\\Tolv\\NFCe\\GERADAS", nfce + "-nfe.xml", nfce, 65, 7, depois.addSecs(60), 100));
    ASSERT_NO_FATAL_FAILURE(documento("C:\\Tolv\\NFCe\\GERADAS", contingencia + "-nfe.xml", contingencia, 65, 8,
                                      depois.addSecs(120), 0, 9));
    ASSERT_NO_FATAL_FAILURE(documento("C:\\Tolv\\NFE\\GERADAS", comVenda + "-nfe.xml", comVenda, 55, 57, depois, 100));
    ASSERT_NO_FATAL_FAILURE(documento("C:\\Tolv\\NFE\\GERADAS", antes + "-nfe.xml", antes, 55, 56,
                                      QDateTime::currentDateTime().addDays(-1), 100));
    ASSERT_NO_FATAL_FAILURE(documento("C:\\Tolv\\NFE\\GERADAS", "copia-nfe.xml", semNome, 55, 59, depois, 100));
    {
        QFile lixo(core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\GERADAS")) + "/" + chave(55, 60) + "-nfe.xml");
        ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
        lixo.write("isto não é XML");
    }

    frm.edtArquivoBackup->setText(frm.UltimoArquivoBackup());
    frm.chkSubstituir->setChecked(true);
    respostas.answer(true);
    frm.btnExecutarRestoreClick();
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
    const QStringList msg = mensagens();
    ASSERT_EQ(msg.size(), 3) << msg.join("\n").toStdString();
    ASSERT_TRUE(dm.EstaConectado());
    int venda = 0;
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        db::Query q(dm.DBConexao(), t,
                    QStringLiteral("SELECT V.CODIGO, V.STATUS || '|' || V.NFE_TRANSMITIDO || '|' || V.MODELO || '|' || "
                                   "V.SERIE || '|' || V.NUMERO_NOTAFISCAL || '|' || V.NFE_CNF || '|' || V.TOTAL_NF, "
                                   "D.CHAVE FROM VENDAS V JOIN VENDAS_DOCUMENTO_REGISTRO D ON D.VENDA = V.CODIGO "
                                   "WHERE V.NFE_CHAVEACESSO = :CHAVE"));
        q.setString(QStringLiteral("CHAVE"), contingencia);
        q.open();
        ASSERT_FALSE(q.eof());
        venda = q.field(0).asInt();
        EXPECT_EQ(q.field(1).asString(), "CONTIGENCIA|OFFLINE|65|1|8|12345678|12.34000000000000");
        EXPECT_EQ(q.field(2).asString(), contingencia);
        db::Query n(dm.DBConexao(), t,
                    QStringLiteral("SELECT NFE_SEQUENCIA || '|' || NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
        n.open();
        EXPECT_EQ(n.field(0).asString(), "60|9");
        t.commit();
    }
    // The restore is recorded in the books it put in place: its file and the copy's time.
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        db::Query q(dm.DBConexao(), t, QStringLiteral("SELECT COUNT(*), MAX(DATA_HORA), MAX(DATA_COPIA), MAX(ARQUIVO) "
                                                      "FROM RESTAURACOES"));
        q.open();
        EXPECT_EQ(q.field(0).asInt(), 1);
        EXPECT_LE(qAbs(q.field(1).asDateTime().secsTo(QDateTime::currentDateTime())), 120);
        EXPECT_EQ(q.field(2).asDateTime().toSecsSinceEpoch(),
                  QFileInfo(frm.UltimoArquivoBackup()).lastModified().toSecsSinceEpoch());
        EXPECT_EQ(q.field(3).asString(), frm.UltimoArquivoBackup());
        t.commit();
    }
    const auto emissao = [](const QDateTime& d) { return d.toOffsetFromUtc(-3 * 3600).toString("dd/MM/yyyy hh:mm"); };
    EXPECT_EQ(msg[2], "Documentos fiscais emitidos depois do backup que nenhuma venda do banco restaurado registrava:\n"
                      "NF-e nº 58 de " + emissao(depois) + ", chave " + toolkit::FormatarChaveAcesso(nfe) + "\n"
                      "NFC-e nº 7 de " + emissao(depois.addSecs(60)) + ", chave " + toolkit::FormatarChaveAcesso(nfce)
                          + " (autorizada pela SEFAZ)\n"
                      "NFC-e nº 8 de " + emissao(depois.addSecs(120)) + ", chave "
                          + toolkit::FormatarChaveAcesso(contingencia)
                          + QStringLiteral(" (emitida em contingência e ainda NÃO TRANSMITIDA: trazida de volta como a "
                                           "venda %1, que deve ser transmitida à SEFAZ)\n").arg(venda)
                          + "NFC-e nº 9 de " + emissao(depois.addSecs(180)) + ", chave "
                          + toolkit::FormatarChaveAcesso(outroTerminal) + " (autorizada pela SEFAZ)\n"
                          + "Transmita as NFC-e em contingência trazidas de volta (NFCe, F5): o consumidor já tem o "
                            "documento impresso.\n"
                            "Os números desses documentos não serão usados de novo. A SEFAZ pode ter esses documentos, "
                            "mas o caixa e o estoque deles não estão neste banco: confira-os antes de voltar a vender.");
    const QStringList log = semHora(linhas(frm.memoRestoreLog));
    EXPECT_EQ(log.filter(QStringLiteral("Documento fiscal sem venda")).size(), 3);
    EXPECT_EQ(log.filter(QStringLiteral("Documentos fiscais guardados no banco atual gravados nas pastas do sistema: 1"))
                  .size(),
              1);
    EXPECT_EQ(log.filter(QStringLiteral("NFC-e em contingência trazida de volta como a venda")).size(), 1);
    // The document the restore wrote from the live books names a consumer: the user's alone, in a
    // folder of the user's alone.
    const QString pastaNFCe = core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFCe\\GERADAS"));
    EXPECT_EQ(test::ModoDe(pastaNFCe + "/" + outroTerminal + "-nfe.xml"), 0600);
    EXPECT_EQ(test::ModoDe(pastaNFCe), 0700);

    // From an earlier moment the document of the day before counts too; the sales' stay out.
    QStringList chaves;
    for (const TDocumentoSemVenda& d : TDocumentosAposBackup::SemVenda(dm.DBConexao(), QDateTime::currentDateTime().addDays(-2)))
        chaves << d.Chave;
    EXPECT_EQ(chaves, (QStringList{antes, nfe, nfce, outroTerminal}));
}

// Books restored into a second base folder on the same computer: the document paths the first one
// recorded are moved under this base folder, so no document of these books is read from or
// written into the other shop's folders; Windows paths and paths of this base stay as they are.
TEST_F(FrmBackupTest, RestoredDocumentPathsOfAnotherBaseFolderComeUnderThisOne)
{
    const QString base = core::basePath();
    const struct
    {
        QString gravado;
        QString esperado;
    } casos[] = {
        {"/srv/loja1/Tolv/NFCE/GERADAS/x/1-nfe.xml", core::mapProgramPath("C:\\Tolv\\NFCE\\GERADAS") + "/x/1-nfe.xml"},
        {"/srv/loja1/Tolv/NFe/GERADAS/2-nfe.xml", core::mapProgramPath("C:\\Tolv\\NFe\\GERADAS") + "/2-nfe.xml"},
        {base + "/NFCe/GERADAS/3-nfe.xml", base + "/NFCe/GERADAS/3-nfe.xml"},
        {"C:\\Tolv\\NFCE\\GERADAS\\4-nfe.xml", "C:\\Tolv\\NFCE\\GERADAS\\4-nfe.xml"},
        {"/srv/outra/coisa/5-nfe.xml", "/srv/outra/coisa/5-nfe.xml"},
        {"*", "*"},
    };
    {
        db::Transaction t(dm.DBConexao());
        t.start();
        int codigo = 700;
        for (const auto& c : casos) {
            db::Query q(dm.DBConexao(), t,
                        QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NFE_ARQUIVO, NFE_ARQUIVO_REGISTRO) "
                                       "VALUES (:CODIGO, 1, :ARQUIVO, :ARQUIVO)"));
            q.setInt(QStringLiteral("CODIGO"), codigo++);
            q.setString(QStringLiteral("ARQUIVO"), c.gravado);
            q.execute();
        }
        t.commit();
    }
    EXPECT_EQ(TDocumentosAposBackup::AjustarCaminhos(dm.DBConexao()), 2);
    db::Transaction t(dm.DBConexao());
    t.start();
    int codigo = 700;
    for (const auto& c : casos) {
        db::Query q(dm.DBConexao(), t,
                    QStringLiteral("SELECT NFE_ARQUIVO, NFE_ARQUIVO_REGISTRO FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), codigo++);
        q.open();
        EXPECT_EQ(q.field(0).asString(), c.esperado) << c.gravado.toStdString();
        EXPECT_EQ(q.field(1).asString(), c.esperado) << c.gravado.toStdString();
    }
    t.commit();
}

TEST_F(FrmBackupTest, HistoryEntriesAreDeletedAndTheFolderOpened)
{
    TfrmBackup frm;
    frm.show();
    const QString pasta = frm.PastaBackupAtual();
    for (const char* nome : {"Backup_20260105_090807.fbk", "Backup (2).fbk"}) {
        QFile f(pasta + QLatin1Char('/') + QString::fromUtf8(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray conteudo(1536, 'x');
        conteudo.replace(0, 3, QByteArray("\x00\x02\x04", 3)); // begins as the engine's backups do
        f.write(conteudo);
    }
    frm.btnAtualizarInfoClick();
    ASSERT_EQ(frm.lstHistorico->count(), 2);

    frm.lstHistorico->clearSelection();
    frm.lstHistorico->setCurrentItem(nullptr);
    frm.btnExcluirBackupClick();

    const int linha = frm.lstHistorico->item(0)->text().contains(QStringLiteral("Backup (2).fbk")) ? 0 : 1;
    frm.lstHistorico->setCurrentRow(linha);
    frm.btnExcluirBackupClick(); // answered no
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("/Backup (2).fbk")));
    respostas.answer(true);
    frm.btnExcluirBackupClick();
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/Backup (2).fbk")));
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("/Backup_20260105_090807.fbk")));
    ASSERT_EQ(frm.lstHistorico->count(), 1);

    frm.btnAbrirPastaClick();
    ASSERT_EQ(pastasAbertas.size(), 1);
    EXPECT_EQ(pastasAbertas[0].toLocalFile(), pasta);

    QDir(pasta).removeRecursively();
    frm.btnAbrirPastaClick();
    EXPECT_EQ(pastasAbertas.size(), 1);
    frm.lstHistorico->setCurrentRow(0);
    respostas.answer(true);
    frm.btnExcluirBackupClick();

    EXPECT_EQ(mensagens(), (QStringList{
                               "Informações atualizadas com sucesso!",
                               "Selecione um backup para excluir!",
                               "Deseja realmente excluir este backup?\nBackup (2).fbk",
                               "Deseja realmente excluir este backup?\nBackup (2).fbk",
                               "Backup excluído com sucesso!",
                               "Pasta de backups não encontrada!",
                               "Deseja realmente excluir este backup?\nBackup_20260105_090807.fbk",
                               "Arquivo não encontrado!",
                           }));
}

} // namespace
