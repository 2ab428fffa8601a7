// What a backup holds, read from the books it restores into, the refusal or the question before it
// replaces the live books, and the engine's failures of a backup or restore told in words.
#include "app/BackupTestSupport.h"

#include "app/backup/BackupServicos.h"
#include "app/backup/ConteudoBackup.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <gtest/gtest.h>

using namespace tolv;
using namespace tolv::app;

namespace {

class ConteudoBackupTest : public test::AppDatabaseTest
{
protected:
    void executar(const QString& sql)
    {
        db::Transaction t(db());
        t.start();
        db().executeImmediate(sql, t);
        t.commit();
    }
};

// The company, the last sale and its moment (the later of its issue and its last change), and
// what the live books hold beyond them: every sale of a higher code, those SEFAZ holds and the
// contingency ones still to send.
TEST_F(ConteudoBackupTest, ReadsTheCompanyTheLastSaleAndWhatCameAfter)
{
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, CNPJ, RAZAO_SOCIAL) "
                            "VALUES (1, '11.222.333/0001-81', 'LOJA EXEMPLO LTDA')"));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, HORA) VALUES (10, 1, '2026-03-01', '09:15:00')"));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, HORA) VALUES (11, 1, '2026-03-02', '17:40:00')"));
    const TConteudoBackup backup = TConteudoBackup::Ler(db());
    EXPECT_EQ(backup.CNPJs, QStringList{"11222333000181"});
    EXPECT_EQ(backup.Empresa, "LOJA EXEMPLO LTDA");
    EXPECT_TRUE(backup.ComDados);
    EXPECT_EQ(backup.Vendas, 2);
    EXPECT_EQ(backup.UltimaVenda, 11);
    EXPECT_EQ(backup.DescricaoEmpresa(), "LOJA EXEMPLO LTDA (CNPJ 11.222.333/0001-81)");
    EXPECT_EQ(backup.DescricaoData(), "02/03/2026 17:40");
    EXPECT_EQ(TAlemDoBackup::Ler(db(), backup).Vendas, 0);

    const struct
    {
        int codigo;
        const char* colunas;
        const char* valores;
    } depois[] = {
        {12, "NFE_TRANSMITIDO, STATUS, NFE_SITUACAOCODIGO", "'SIM', 'TRANSMITIDO', '100'"},
        {13, "NFE_TRANSMITIDO, STATUS, NFE_SITUACAOCODIGO", "'OFFLINE', 'CONTIGENCIA', '0'"},
        {14, "NFE_TRANSMITIDO, STATUS, NFE_SITUACAOCODIGO", "'NAO', 'DENEGADO', '301'"},
        {15, "NFE_TRANSMITIDO, STATUS", "'NAO', 'ABERTO'"},
    };
    for (const auto& v : depois)
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, %1) VALUES (%2, 1, %3)")
                     .arg(QString::fromLatin1(v.colunas))
                     .arg(v.codigo)
                     .arg(QString::fromLatin1(v.valores)));
    const TAlemDoBackup alem = TAlemDoBackup::Ler(db(), backup);
    EXPECT_EQ(alem.Vendas, 4);
    EXPECT_EQ(alem.DocumentosNaSefaz, 2);
    EXPECT_EQ(alem.ContingenciaAEnviar, 1);
    // A later change of a sale moves the last movement.
    executar(QStringLiteral("UPDATE VENDAS SET DATA_ATUALIZACAO = '2099-03-05 08:00:00' WHERE CODIGO = 10"));
    EXPECT_EQ(TConteudoBackup::Ler(db()).DescricaoData(), "05/03/2099 08:00");
}

TEST(ConferenciaRestoreTest, AnotherCompanysOrAnEmptyBackupIsRefusedOverLiveBooks)
{
    const auto conteudo = [](QStringList cnpjs, bool comDados, const char* empresa = "LOJA") {
        TConteudoBackup c;
        c.CNPJs = cnpjs;
        c.Empresa = QString::fromLatin1(empresa);
        c.ComDados = comDados;
        return c;
    };
    const TConteudoBackup loja = conteudo({"11222333000181"}, true);
    const TConteudoBackup filial = conteudo({"11222333000181", "11222333000262"}, true);
    const TConteudoBackup outra = conteudo({"99888777000166"}, true, "OUTRA");
    const TConteudoBackup estrutura = conteudo({}, false, "");
    const TConteudoBackup vazio = conteudo({}, true, "");
    const struct
    {
        const char* caso;
        TConteudoBackup backup, livros;
        const char* recusa; // a piece of the refusal; nullptr: allowed
    } casos[] = {
        {"the same company", loja, loja, nullptr},
        {"the company among its branches", filial, loja, nullptr},
        {"books without a company (first start)", outra, vazio, nullptr},
        {"the structure alone over books without a company", estrutura, vazio, nullptr},
        {"another company", outra, loja, "Este backup é de outra empresa: OUTRA (CNPJ 99.888.777/0001-66)."},
        {"the structure alone", estrutura, loja, "contém apenas a estrutura do banco de dados (apenas metadados)"},
    };
    for (const auto& c : casos) {
        const QString recusa = TConferenciaRestore::Recusa(c.backup, c.livros);
        if (!c.recusa)
            EXPECT_TRUE(recusa.isEmpty()) << c.caso << ": " << recusa.toStdString();
        else {
            EXPECT_TRUE(recusa.contains(QString::fromUtf8(c.recusa))) << c.caso << ": " << recusa.toStdString();
            EXPECT_TRUE(recusa.endsWith(QStringLiteral("O banco atual não foi alterado."))) << c.caso;
        }
    }
}

TEST(ConferenciaRestoreTest, TheQuestionNamesTheBackupAndWhatWillBeLost)
{
    TConteudoBackup backup;
    backup.CNPJs = {"11222333000181"};
    backup.Empresa = QStringLiteral("LOJA EXEMPLO LTDA");
    backup.ComDados = true;
    backup.UltimoMovimento = QDateTime(QDate(2026, 3, 2), QTime(17, 40));
    TAlemDoBackup perdas;
    perdas.Vendas = 5;
    perdas.DocumentosNaSefaz = 3;
    perdas.ContingenciaAEnviar = 1;
    EXPECT_EQ(TConferenciaRestore::Pergunta(backup, perdas),
              QStringLiteral("ATENÇÃO!\r\n\r\nO banco de dados atual será SUBSTITUÍDO pelo backup da empresa LOJA EXEMPLO LTDA "
              "(CNPJ 11.222.333/0001-81), com movimento até 02/03/2026 17:40.\r\n\r\n"
              "Serão PERDIDAS 5 venda(s) registrada(s) depois do backup, 3 com documento fiscal que a SEFAZ já tem e 1 "
              "emitida(s) em contingência e ainda não transmitida(s).\r\n"
              "Os documentos fiscais delas guardados nas pastas do sistema serão trazidos de volta depois do restore; o "
              "caixa e o estoque delas, não.\r\n\r\nDeseja realmente continuar?"));
    EXPECT_TRUE(TConferenciaRestore::Pergunta(backup, {}).contains(
        QStringLiteral("O banco atual não tem vendas registradas depois desse backup")));
}

// The engine's texts never reach the user: each failure is told in words naming the file.
TEST(MensagemFalhaServicoTest, EngineFailuresAreToldInPortuguese)
{
    const QString arquivo = QStringLiteral("/b/Backup.fbk");
    const struct
    {
        const char* motor;
        const char* mensagem;
    } casos[] = {
        {"gbak: ERROR:expected backup description record\ngbak:Exiting before completion due to errors",
         "O arquivo /b/Backup.fbk não é um backup do banco de dados do sistema, ou está incompleto ou danificado."},
        {"gbak: ERROR:free disk space exhausted",
         "Não há espaço livre no disco para gravar o arquivo /b/Backup.fbk. Libere espaço ou escolha outra pasta."},
        {"gbak: ERROR:cannot open backup file /b/Backup.fbk",
         "Não foi possível abrir o arquivo /b/Backup.fbk. Verifique se ele e a sua pasta existem."},
        {"I/O error during \"open O_CREAT\" operation for file \"/b/Backup.fbk\"\nError while trying to create file\n"
         "Permission denied",
         "Sem permissão para gravar ou ler o arquivo /b/Backup.fbk. Verifique a pasta escolhida."},
        {"I/O error during \"write\" operation", "Erro de leitura ou gravação no arquivo /b/Backup.fbk."},
        {"something the program does not know",
         "O servidor do banco de dados não concluiu a operação com o arquivo /b/Backup.fbk (o detalhe está no log de "
         "operações)."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MensagemFalhaServico(QString::fromUtf8(c.motor), arquivo), QString::fromUtf8(c.mensagem)) << c.motor;
}

} // namespace
