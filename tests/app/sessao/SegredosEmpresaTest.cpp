// The company's secrets read alike by every terminal of one database that carries the database's
// key, refused in words on a terminal that does not, read fresh at every use, sealed so that one
// known secret tells nothing of another, and values of the older scrambled form still read.
#include "app/SessaoTestSupport.h"

#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/SegredosEmpresa.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "platform/core/Errors.h"
#include "platform/db/Transaction.h"
#include "support/TestPki.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace tolv;
using app::TChaveSegredos;
using app::TCriptografia;
using app::TSegredosEmpresa;

namespace {

const QString kCSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");
const QString kSenhaCertificado = QStringLiteral("s3nh@ do A1");
const QString kSenhaEmail = QStringLiteral("Senha Do E-mail");

class SegredosEmpresaTest : public test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        // Two workstations whose config.ini the program made at their first start: each drew its
        // own random key.
        chaveA = chaveDoConfigIni(QStringLiteral("terminal-a/config.ini"));
        chaveB = chaveDoConfigIni(QStringLiteral("terminal-b/config.ini"));
        ASSERT_NE(chaveA, chaveB);
    }

    void TearDown() override
    {
        TCriptografia::DefinirChavePadrao(QString());
        SessaoFixture::TearDown();
    }

    QString chaveDoConfigIni(const QString& relativo)
    {
        app::TInfFile ini(home.file(relativo));
        ini.GarantirConfigPadrao();
        return ini.LerChaveCriptografia();
    }

    // The company's A1 certificate file, opened by `senha`.
    void certificadoDaEmpresa(const QString& senha)
    {
        const QString arquivo = home.file(QStringLiteral("certificados-loja/empresa.pfx"));
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(test::TestPki::get().pfx(test::TestPki::Titular::Empresa, senha.toUtf8()));
        f.close();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0 WHERE EMPRESA = 1"), {arquivo});
    }

    // This process acts as the terminal whose config.ini holds that key.
    void terminal(const QString& chave) { TCriptografia::DefinirChavePadrao(chave); }

    // What the settings screen does on a save: the value sealed for its column, then written.
    void salvar(const char* coluna, const QString& claro)
    {
        const QString guardado = TChaveSegredos::Guardar(banco(), claro);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :P0 WHERE EMPRESA = 1").arg(QLatin1String(coluna)),
                 {guardado});
    }

    QString guardado(const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA = 1").arg(QLatin1String(coluna)));
    }

    template <typename F>
    QString erroDe(F&& f)
    {
        try {
            f();
        } catch (const core::Error& erro) {
            return erro.message();
        }
        return QString();
    }

    // The hash of an NFC-e's QR code (version 2.00, online) as a terminal composes it with the CSC it
    // reads now.
    QString hashQRCode()
    {
        fiscal::TFiscalNFe nfe;
        nfe.Configuracoes().Geral().VersaoQRCode = fiscal::TnfVersaoQrCode::veqr200;
        nfe.Configuracoes().Geral().setIdCSC(QStringLiteral("1"));
        nfe.Configuracoes().Geral().setCSC(TSegredosEmpresa::Ler(banco(), 1).CSC);
        const QString url = nfe.GetURLQRCode(35, fiscal::TFiscalTipoAmbiente::taHomologacao, kChave, QString(),
                                             QDateTime(QDate(2026, 12, 16), QTime(10, 0)), 10.0, 0.0,
                                             QStringLiteral("abc="), 4.0);
        return url.section(QLatin1Char('|'), -1);
    }

    const QString kChave = QStringLiteral("35261211222333000181650010000000011000000011");
    QString chaveA;
    QString chaveB;
};

TEST_F(SegredosEmpresaTest, EveryTerminalWithTheDatabasesKeyReadsWhatAnyOfThemSaved)
{
    struct Caso
    {
        const char* coluna;
        QString claro;
        QString TSegredosEmpresa::*campo;
    };
    const Caso casos[] = {{"NFCE_CSC", kCSC, &TSegredosEmpresa::CSC},
                          {"NFE_CERTIFICADO_SENHA", kSenhaCertificado, &TSegredosEmpresa::SenhaCertificado},
                          {"EMAIL_SENHA", kSenhaEmail, &TSegredosEmpresa::SenhaEmail}};
    // The first terminal's start gives the new database its key.
    terminal(chaveA);
    ASSERT_TRUE(TChaveSegredos::Assumir(banco()));

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        // The second terminal, set up without the shop's key: told in words, nothing read, nothing
        // written over what the first one saved.
        terminal(chaveA);
        salvar(c.coluna, c.claro);
        const QString gravado = guardado(c.coluna);
        terminal(chaveB);
        EXPECT_FALSE(TChaveSegredos::Assumir(banco()));
        const QString recusa = erroDe([&] { TSegredosEmpresa::Ler(banco(), 1); });
        EXPECT_TRUE(recusa.contains(QStringLiteral("ChaveCriptografia"))) << recusa.toStdString();
        EXPECT_TRUE(recusa.contains(QStringLiteral("nenhum deles será usado"))) << recusa.toStdString();
        EXPECT_FALSE(erroDe([&] { salvar(c.coluna, QStringLiteral("outro valor")); }).isEmpty());
        EXPECT_EQ(guardado(c.coluna), gravado);

        // With the key carried into its config.ini, either terminal reads what the other saved.
        const QString chaveCompartilhada = chaveA;
        for (int lado = 0; lado < 2; ++lado) {
            terminal(chaveCompartilhada);
            salvar(c.coluna, c.claro + QString::number(lado));
            terminal(chaveA);
            EXPECT_EQ(TSegredosEmpresa::Ler(banco(), 1).*(c.campo), c.claro + QString::number(lado));
            terminal(chaveCompartilhada);
            EXPECT_EQ(TSegredosEmpresa::Ler(banco(), 1).*(c.campo), c.claro + QString::number(lado));
        }
        salvar(c.coluna, c.claro);
    }
}

TEST_F(SegredosEmpresaTest, TheQRCodeHashIsTheCompanysOnEveryTerminal)
{
    terminal(chaveA);
    ASSERT_TRUE(TChaveSegredos::Assumir(banco()));
    salvar("NFCE_CSC", kCSC);
    const QString primeiro = hashQRCode();

    terminal(chaveA); // the second terminal, with the key carried as the README says
    const QString segundo = hashQRCode();
    const QByteArray texto = (kChave + QStringLiteral("|2|2|1") + kCSC).toUtf8();
    const QString esperado =
        QString::fromLatin1(QCryptographicHash::hash(texto, QCryptographicHash::Sha1).toHex()).toUpper();
    EXPECT_EQ(primeiro.toUpper(), esperado);
    EXPECT_EQ(segundo, primeiro);

    // A terminal with another key composes no QR code at all.
    terminal(chaveB);
    EXPECT_FALSE(erroDe([&] { hashQRCode(); }).isEmpty());
}

TEST_F(SegredosEmpresaTest, ASecretChangedOnAnotherTerminalIsUsedWithoutARestart)
{
    terminal(chaveA);
    ASSERT_TRUE(TChaveSegredos::Assumir(banco()));
    salvar("NFE_CERTIFICADO_SENHA", QStringLiteral("senha errada"));
    EXPECT_EQ(TSegredosEmpresa::Ler(banco(), 1).SenhaCertificado, QStringLiteral("senha errada"));
    salvar("NFE_CERTIFICADO_SENHA", kSenhaCertificado); // typed again on the other terminal
    EXPECT_EQ(TSegredosEmpresa::Ler(banco(), 1).SenhaCertificado, kSenhaCertificado);
}

TEST_F(SegredosEmpresaTest, OneKnownSecretAndTheStoredColumnsGiveNoOther)
{
    // What a backup holds: the stored columns. Whoever set up the NFC-e knows the CSC.
    const auto bytes = [](const QString& armazenado, bool selado) {
        return QByteArray::fromBase64(selado ? armazenado.mid(3).toLatin1() : armazenado.toLatin1());
    };
    const auto deduzir = [](const QByteArray& cscGuardado, const QByteArray& cscClaro, const QByteArray& outroGuardado,
                            int inicio) {
        QByteArray resultado;
        for (int i = 0; i + inicio < outroGuardado.size() && i < cscClaro.size(); ++i)
            resultado += char(outroGuardado[i + inicio] ^ cscGuardado[i + inicio] ^ cscClaro[i]);
        return resultado;
    };

    // The older form: the same key stream under every value, so the CSC gives the password away.
    terminal(chaveA);
    const QByteArray antigoCSC = bytes(TCriptografia::Criptografar(kCSC), false);
    const QByteArray antigaSenha = bytes(TCriptografia::Criptografar(kSenhaCertificado), false);
    EXPECT_EQ(deduzir(antigoCSC, kCSC.toUtf8(), antigaSenha, 0), kSenhaCertificado.toUtf8());

    // What the program writes now.
    ASSERT_TRUE(TChaveSegredos::Assumir(banco()));
    salvar("NFCE_CSC", kCSC);
    salvar("NFE_CERTIFICADO_SENHA", kSenhaCertificado);
    salvar("EMAIL_SENHA", kSenhaEmail);
    const QString csc = guardado("NFCE_CSC");
    for (const char* coluna : {"NFE_CERTIFICADO_SENHA", "EMAIL_SENHA"}) {
        SCOPED_TRACE(coluna);
        const QString outro = guardado(coluna);
        ASSERT_TRUE(outro.startsWith(QStringLiteral("G1:")));
        // Past the nonce, at every alignment the attack could try.
        for (int inicio = 0; inicio <= 12; ++inicio) {
            const QByteArray deduzido = deduzir(bytes(csc, true), kCSC.toUtf8(), bytes(outro, true), inicio);
            EXPECT_FALSE(deduzido.contains(kSenhaCertificado.left(4).toUtf8()));
            EXPECT_FALSE(deduzido.contains(kSenhaEmail.left(4).toUtf8()));
        }
    }
    // The same value sealed twice is stored differently.
    salvar("NFCE_CSC", kCSC);
    EXPECT_NE(guardado("NFCE_CSC"), csc);
    EXPECT_EQ(TSegredosEmpresa::Ler(banco(), 1).CSC, kCSC);
}

TEST_F(SegredosEmpresaTest, ValuesOfTheOlderFormReadOnlyWithTheKeyThatWroteThem)
{
    // A database of a version before the check value: the terminal that wrote its secrets reads them
    // and gives the database its key; another terminal starting first reads none and takes nothing.
    certificadoDaEmpresa(kSenhaCertificado);
    terminal(chaveA);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CSC = :P0, NFE_CERTIFICADO_SENHA = :P1 WHERE EMPRESA = 1"),
             {TCriptografia::Criptografar(kCSC), TCriptografia::Criptografar(kSenhaCertificado)});

    terminal(chaveB);
    const QString recusa = erroDe([&] { TSegredosEmpresa::Ler(banco(), 1); });
    EXPECT_TRUE(recusa.contains(QStringLiteral("A senha do certificado digital (Configurações da Empresa) não pôde ser lida com a chave deste computador"))) << recusa.toStdString();
    EXPECT_FALSE(TChaveSegredos::Assumir(banco()));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SEGREDOS_CHAVE")), QStringLiteral("0"));

    terminal(chaveA);
    const TSegredosEmpresa segredos = TSegredosEmpresa::Ler(banco(), 1);
    EXPECT_EQ(segredos.CSC, kCSC);
    EXPECT_EQ(segredos.SenhaCertificado, kSenhaCertificado);
    EXPECT_TRUE(TChaveSegredos::FormaAntiga(guardado("NFCE_CSC")));
    EXPECT_TRUE(TChaveSegredos::Assumir(banco()));
    terminal(chaveB);
    EXPECT_TRUE(erroDe([&] { TSegredosEmpresa::Ler(banco(), 1); }).contains(QStringLiteral("ChaveCriptografia")));
}

// A terminal that cannot read the company's secrets, whether its key is not the database's or the
// database (updated from an earlier version) has no check value and its secrets were written with
// another key: every road that needs them (the checkout's opening, the NF-e, the e-mail, the
// settings' save) shows the reason in words as the operator reads errors, never the general
// "Operação inválida"; its save, on its own or within the settings' transaction, writes nothing and
// never records its key; the terminal that wrote them still reads them.
TEST_F(SegredosEmpresaTest, ATerminalThatCannotReadTheSecretsSaysWhyAndRecordsNoKey)
{
    const auto textoDoErro = [](auto&& f) {
        try {
            f();
        } catch (const std::exception& erro) {
            return app::TSistemaMensagens::TextoDoErro(erro);
        }
        return QString();
    };
    certificadoDaEmpresa(kSenhaCertificado);
    for (const bool comVerificador : {false, true}) {
        SCOPED_TRACE(comVerificador ? "check value of the other key" : "no check value");
        executar(QStringLiteral("DELETE FROM SEGREDOS_CHAVE"));
        terminal(chaveA);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CSC = :P0, NFE_CERTIFICADO_SENHA = :P1 WHERE EMPRESA = 1"),
                 {TCriptografia::Criptografar(kCSC), TCriptografia::Criptografar(kSenhaCertificado)});
        if (comVerificador)
            ASSERT_TRUE(TChaveSegredos::Assumir(banco()));
        const QString csc = guardado("NFCE_CSC");

        terminal(chaveB);
        const QString leitura = textoDoErro([&] { TSegredosEmpresa::Ler(banco(), 1); });
        const QString gravacao = textoDoErro([&] { salvar("NFCE_CSC", QStringLiteral("digitado em B")); });
        for (const QString& texto : {leitura, gravacao}) {
            EXPECT_TRUE(texto.contains(QStringLiteral("não consegue ler os segredos da empresa"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("ChaveCriptografia"))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("Operação inválida"))) << texto.toStdString();
        }
        {
            db::Transaction t(banco());
            t.start();
            EXPECT_FALSE(TChaveSegredos::LeSegredos(t));
            EXPECT_TRUE(textoDoErro([&] { TChaveSegredos::Guardar(t, QStringLiteral("digitado em B")); })
                            .contains(QStringLiteral("não consegue ler os segredos da empresa")));
            t.commit();
        }
        EXPECT_EQ(guardado("NFCE_CSC"), csc);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SEGREDOS_CHAVE")), comVerificador ? QStringLiteral("1") : QStringLiteral("0"));

        terminal(chaveA);
        const TSegredosEmpresa segredos = TSegredosEmpresa::Ler(banco(), 1);
        EXPECT_EQ(segredos.CSC, kCSC);
        EXPECT_EQ(segredos.SenhaCertificado, kSenhaCertificado);
    }
}

// A database of an earlier version keeps its secrets scrambled with the key of the terminal that
// wrote them and no check value. A 4-character certificate password read with a wrong key looks
// like text now and then: no wrong key of a long series ever becomes the database's (the password
// it reads does not open the company's certificate), nor reads the secrets; the writer reads them
// all along, and becomes the database's key once its password opens the certificate. Without a
// certificate to prove it, no key is recorded at all, and the writer still reads them.
TEST_F(SegredosEmpresaTest, AnEarlierVersionsSecretsAreTakenOverOnlyByAKeyThatProvablyOpensThem)
{
    const QString senha = QStringLiteral("1234");
    const QString email = QStringLiteral("abcd");
    terminal(chaveA);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CSC = :P0, NFE_CERTIFICADO_SENHA = :P1, EMAIL_SENHA = :P2 "
                            "WHERE EMPRESA = 1"),
             {TCriptografia::Criptografar(kCSC), TCriptografia::Criptografar(senha), TCriptografia::Criptografar(email)});
    const auto semVerificador = [&] { return valor(QStringLiteral("SELECT COUNT(*) FROM SEGREDOS_CHAVE")) == u"0"; };
    const auto escritorLe = [&] {
        terminal(chaveA);
        const TSegredosEmpresa segredos = TSegredosEmpresa::Ler(banco(), 1);
        return segredos.SenhaCertificado == senha && segredos.CSC == kCSC && segredos.SenhaEmail == email;
    };

    for (const bool comCertificado : {false, true}) {
        SCOPED_TRACE(comCertificado ? "with the company's certificate" : "no certificate");
        if (comCertificado)
            certificadoDaEmpresa(senha);
        int pareciamTexto = 0;
        for (int i = 0; i < 400; ++i) {
            terminal(TCriptografia::GerarChaveAleatoria());
            // How often the older scrambling alone would have let this key in.
            try {
                const QString lida = TCriptografia::Descriptografar(guardado("NFE_CERTIFICADO_SENHA"));
                bool texto = !lida.contains(QChar::ReplacementCharacter);
                for (const QChar c : lida)
                    texto = texto && c.unicode() >= 0x20 && c.unicode() != 0x7F;
                pareciamTexto += texto ? 1 : 0;
            } catch (...) {
            }
            ASSERT_FALSE(TChaveSegredos::Assumir(banco())) << "key " << i;
            ASSERT_TRUE(semVerificador());
            if (comCertificado) {
                db::Transaction t(banco());
                t.start();
                EXPECT_FALSE(TChaveSegredos::LeSegredos(t) && TChaveSegredos::Comprovada(t));
                t.commit();
            }
        }
        RecordProperty(comCertificado ? "pareciam_texto_com_certificado" : "pareciam_texto", pareciamTexto);
        EXPECT_TRUE(escritorLe());
        // The writer itself proves its key only through the certificate.
        EXPECT_EQ(TChaveSegredos::Assumir(banco()), comCertificado);
        EXPECT_EQ(semVerificador(), !comCertificado);
        EXPECT_TRUE(escritorLe());
    }
    // From then on another key is told so, and the writer goes on reading.
    terminal(chaveB);
    EXPECT_TRUE(erroDe([&] { TSegredosEmpresa::Ler(banco(), 1); }).contains(QStringLiteral("ChaveCriptografia")));
    EXPECT_TRUE(escritorLe());
}

TEST_F(SegredosEmpresaTest, EmptyColumnsGiveEmptyTextsAndAnUnreadableOneNamesItsSetting)
{
    terminal(chaveA);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CSC = '  ', NFE_CERTIFICADO_SENHA = NULL WHERE EMPRESA = 1"));
    const TSegredosEmpresa vazios = TSegredosEmpresa::Ler(banco(), 1);
    EXPECT_TRUE(vazios.SenhaCertificado.isEmpty());
    EXPECT_TRUE(vazios.CSC.isEmpty());
    EXPECT_TRUE(vazios.SenhaEmail.isEmpty());

    const struct
    {
        QString guardado;
    } ilegiveis[] = {{QStringLiteral("CSC-EM-CLARO!")}, {QStringLiteral("G1:AAAA")},
                     {QString::fromLatin1(QByteArray("G1:") + QByteArray(40, 'A').toBase64())}};
    for (const auto& c : ilegiveis) {
        SCOPED_TRACE(c.guardado.toStdString());
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CSC = :P0 WHERE EMPRESA = 1"), {c.guardado});
        EXPECT_TRUE(erroDe([&] { TSegredosEmpresa::Ler(banco(), 1); }).startsWith(QStringLiteral("O Token CSC da NFC-e")));
    }
}

} // namespace
