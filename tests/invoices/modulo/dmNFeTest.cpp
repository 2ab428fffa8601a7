// The NF-e data module over a copy of the program's database: the company's settings on the NF-e
// component, the certificate of the store found by serial number, the DANFE set-up, the wait box
// of the component's status, and the company settings screen's hook.
#include "invoices/NotasFixture.h"
#include "support/TestPki.h"

#include "app/configuracao/Criptografia.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/printing/fpdf/FiscalNFeDANFeFPDF.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "invoices/modulo/FiscalValidador.h"
#include "invoices/modulo/dmNFe.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"
#include "platform/core/Errors.h"
#include "platform/net/DIVuZize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tolv;
using fiscal::TFiscalTipoAmbiente;
using invoices::TdmNFe;
using test::TestPki;
using ui::AutoPresenter;

namespace {

// Fixture that builds one TdmNFe per test over company 1. The tests share a path: write columns of
// the CONFIG_EMPRESAS row, reload the session's company, call a method of the module, then read
// the result back from the components the module owns. Skipping the reload would leave the module
// working from the company as it was loaded before.
class DmNFeTest : public test::NotasFixture
{
protected:
    // The row is written and the company reloaded before the module is built, so a test starts
    // with PR, OPENSSL and environment 1 whatever the copied database held.
    void SetUp() override
    {
        NotasFixture::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_UF = 'PR', NFE_SSL_TIPO = 'OPENSSL', "
                                "NFE_AMBIENTE = '1' WHERE EMPRESA = 1"));
        recarregar();
        dm = std::make_unique<TdmNFe>();
    }

    // The module goes first, while the base folder and database that NotasFixture provides are
    // still there. A test may already have destroyed it; resetting an empty pointer does nothing.
    void TearDown() override
    {
        dm.reset();
        NotasFixture::TearDown();
    }

    // Making company 1 the active one again is how a changed row reaches the session.
    void recarregar() { app::SessaoEmpresa().DefinirEmpresaAtiva(1); }

    // Changes one column and reloads. The column name is put into the SQL text because an
    // identifier cannot be a bound parameter; the value is bound as :P0.
    void definir(const QString& coluna, const QVariant& valor)
    {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :P0 WHERE EMPRESA = 1").arg(coluna), {valor});
        recarregar();
    }

    // A file of the base folder's certificate store.
    void guardarNoRepositorio(const QString& nome, const QByteArray& pfx)
    {
        // mkpath also succeeds when the folder exists, so a test can store several certificates.
        QDir().mkpath(home.file(QStringLiteral("Certificados")));
        QFile f(home.file(QStringLiteral("Certificados/") + nome));
        // A failed ASSERT leaves only this helper, not the calling test. The file is flushed and
        // closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pfx);
    }

    // Both shortcuts go through dm, so they must not be used after a test has reset it.
    fiscal::TFiscalNFe& nfe() { return dm->FiscalNFe1(); }
    fiscal::TConfiguracoesNFe& conf() { return nfe().Configuracoes(); }

    // Held by pointer so that a test can destroy the module halfway and check what remains.
    std::unique_ptr<TdmNFe> dm;
};

TEST_F(DmNFeTest, OneModuleWithItsFoldersUnderTheBaseFolder)
{
    // The same module is reached in two ways: Atual() gives a pointer, which can be null, and
    // dmNFe() a reference, which has to throw when there is no module.
    EXPECT_EQ(TdmNFe::Atual(), dm.get());
    EXPECT_EQ(&invoices::dmNFe(), dm.get());
    for (const QString& pasta : {TdmNFe::PastaGeradas(), TdmNFe::PastaInutilizadas(), TdmNFe::PastaEventos(),
                                 TdmNFe::PastaSalvar(), TdmNFe::PastaPDF(), TdmNFe::PastaSchemas()}) {
        EXPECT_TRUE(pasta.startsWith(home.path() + QLatin1Char('/'))) << pasta.toStdString();
        EXPECT_TRUE(QFileInfo(pasta).isDir()) << pasta.toStdString();
    }
    // Section -2 keeps the last two parts of the path. Upper-casing makes this check ignore the
    // case of the folder names, while the schemas folder below is compared exactly.
    EXPECT_EQ(TdmNFe::PastaGeradas().section(QLatin1Char('/'), -2).toUpper(), QStringLiteral("NFE/GERADAS"));
    EXPECT_EQ(TdmNFe::PastaSchemas().section(QLatin1Char('/'), -2), QStringLiteral("Schemas/NFe"));
    // The printouts as the module links them: the one A4 DANFE from the start, before any
    // composition, so a completion or an e-mail prints as the issue does.
    EXPECT_EQ(nfe().DANFE(), static_cast<fiscal::IDANFeNFe*>(&dm->FiscalNFeDANFeRL1()));
    EXPECT_EQ(nfe().MAIL(), &dm->DIVuZize1());
    EXPECT_DOUBLE_EQ(dm->FiscalNFeDANFeFPDF1().MargemDireita, 5.1);
    EXPECT_EQ(dm->FiscalNFeDANFeFPDF1().Sistema, QStringLiteral("Tolv"));

    // Destroying the module must also clear the registered instance, or Atual() would return a
    // dangling pointer.
    dm.reset();
    EXPECT_EQ(TdmNFe::Atual(), nullptr);
    EXPECT_THROW(invoices::dmNFe(), core::InvalidOperation);
}

// Runs SetCertificados on a component left dirty on purpose, once per environment value. Only "0"
// selects production; "1", an empty value and an unknown one all end in homologation.
TEST_F(DmNFeTest, SetCertificadosAppliesTheCompany)
{
    const struct
    {
        const char* ambiente;
        TFiscalTipoAmbiente esperado;
    } casos[] = {
        {"0", TFiscalTipoAmbiente::taProducao},
        {"1", TFiscalTipoAmbiente::taHomologacao},
        {"", TFiscalTipoAmbiente::taHomologacao},
        {"X", TFiscalTipoAmbiente::taHomologacao}, // a mistyped setting never sends real documents
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ambiente);
        definir(QStringLiteral("NFE_AMBIENTE"), QString::fromLatin1(c.ambiente));
        // What a previous operation left behind.
        dm->FContigencia = true;
        // Contingency emission, a leftover note and the NFC-e model are set again in each pass, so
        // each pass proves that SetCertificados resets them rather than finding them already
        // reset.
        conf().Geral().setFormaEmissao(fiscal::TFiscalTipoEmissao::teContingencia);
        nfe().NotasFiscais().Add();
        conf().Geral().setModeloDF(fiscal::TnfModeloDF::moNFCe);

        dm->SetCertificados();

        EXPECT_EQ(conf().WebServices().Ambiente, c.esperado);
        EXPECT_FALSE(dm->FContigencia);
        EXPECT_EQ(conf().Geral().FormaEmissao(), fiscal::TFiscalTipoEmissao::teNormal);
        EXPECT_EQ(nfe().NotasFiscais().Count(), 0);
        EXPECT_EQ(conf().Geral().ModeloDF(), fiscal::TnfModeloDF::moNFe);
    }
    // These settings do not vary with the environment, so they are checked once, on what the last
    // pass left. The UF is the one SetUp wrote.
    EXPECT_EQ(conf().WebServices().UF(), QStringLiteral("PR"));
    EXPECT_EQ(conf().WebServices().TimeOut(), 18000);
    EXPECT_EQ(conf().WebServices().AguardarConsultaRet, 5000u);
    EXPECT_EQ(conf().WebServices().IntervaloTentativas(), 3000u);
    EXPECT_EQ(conf().WebServices().Tentativas(), 10);
    EXPECT_TRUE(conf().WebServices().AjustaAguardaConsultaRet);
    EXPECT_FALSE(conf().Geral().ExibirErroSchema);
    EXPECT_EQ(conf().Geral().FormatoAlerta(), QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%"));
    EXPECT_EQ(conf().Geral().VersaoQRCode, fiscal::TnfVersaoQrCode::veqr300);
    EXPECT_EQ(conf().Geral().ForcarGerarTagRejeicao938, fiscal::TForcarGeracaoTag::fgtSempre);
    EXPECT_EQ(conf().Arquivos().PathNFe, TdmNFe::PastaGeradas());
    EXPECT_EQ(conf().Arquivos().PathInu, TdmNFe::PastaInutilizadas());
    EXPECT_EQ(conf().Arquivos().PathEvento, TdmNFe::PastaEventos());
    // PathSalvar() and PathSchemas() give the folder back with a trailing slash, unlike the three
    // paths above, which compare equal to the module's folder as it is.
    EXPECT_EQ(conf().Arquivos().PathSalvar(), TdmNFe::PastaSalvar() + QLatin1Char('/'));
    EXPECT_EQ(conf().Arquivos().PathSchemas(), TdmNFe::PastaSchemas() + QLatin1Char('/'));
    EXPECT_EQ(nfe().SSL().SSLCryptLib(), fiscal::TSSLCryptLib::cryOpenSSL);
}

// Follows one module through three certificate choices, so that each SetCertificados has to
// replace what the previous one loaded.
TEST_F(DmNFeTest, TheCompanysCertificateIsTheOneLoaded)
{
    const TestPki& pki = TestPki::get();
    // Two certificates lie in the store, and the test asks for each in turn, so taking whichever
    // file comes first would fail one of the two checks.
    guardarNoRepositorio(QStringLiteral("loja.pfx"), pki.pfx(TestPki::Titular::Empresa));
    guardarNoRepositorio(QStringLiteral("outra.pfx"), pki.pfx(TestPki::Titular::OutraEmpresa));
    // The password is stored scrambled, as SetCertificados expects to find it. Type, password and
    // serial number change in one statement, so a single reload is enough.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SSL_TIPO = 'WINCRYPT', NFE_CERTIFICADO_SENHA = :P0, "
                            "NFE_CERTIFICADO_NUMSERIE = :P1 WHERE EMPRESA = 1"),
             {app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1())),
              pki.serie(TestPki::Titular::Empresa)});
    recarregar();
    dm->SetCertificados();
    nfe().SSL().CarregarCertificado();
    EXPECT_EQ(nfe().SSL().CertNumeroSerie(), pki.serie(TestPki::Titular::Empresa));

    // The company now names the other certificate of the store.
    definir(QStringLiteral("NFE_CERTIFICADO_NUMSERIE"), pki.serie(TestPki::Titular::OutraEmpresa));
    dm->SetCertificados();
    // Applying the settings must drop the certificate loaded earlier. Otherwise
    // CarregarCertificadoSeNecessario would find one already loaded and keep the wrong company's.
    EXPECT_FALSE(nfe().SSL().CertificadoLido());
    nfe().SSL().CarregarCertificadoSeNecessario();
    EXPECT_EQ(nfe().SSL().CertNumeroSerie(), pki.serie(TestPki::Titular::OutraEmpresa));

    // OpenSSL reads the company's PFX file instead, whatever serial number is stored.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SSL_TIPO = 'OPENSSL', NFE_CERTIFICADO_LOCAL = :P0 "
                            "WHERE EMPRESA = 1"),
             {home.file(QStringLiteral("Certificados/loja.pfx"))});
    recarregar();
    dm->SetCertificados();
    nfe().SSL().CarregarCertificadoSeNecessario();
    // The stored serial number is still OutraEmpresa's at this point, so getting Empresa's proves
    // that the file decided.
    EXPECT_EQ(nfe().SSL().CertNumeroSerie(), pki.serie(TestPki::Titular::Empresa));
}

// The books restored on another computer: the certificate's password was scrambled with the first
// computer's key, so here it does not open. The certificate is set up with no password at all and
// the user is told which setting does not read and that the first computer's key is needed here
// (not that the certificate is missing).
TEST_F(DmNFeTest, APasswordScrambledOnAnotherComputerIsToldAsThat)
{
    const TestPki& pki = TestPki::get();
    guardarNoRepositorio(QStringLiteral("loja.pfx"), pki.pfx(TestPki::Titular::Empresa));
    // A random key stands for the first computer's. It is passed to Criptografar explicitly; the
    // other calls leave it out and use this computer's own.
    const QString outraChave = app::TCriptografia::GerarChaveAleatoria();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SSL_TIPO = 'WINCRYPT', NFE_CERTIFICADO_SENHA = :P0, "
                            "NFE_CERTIFICADO_NUMSERIE = :P1 WHERE EMPRESA = 1"),
             {app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1()), outraChave),
              pki.serie(TestPki::Titular::Empresa)});
    recarregar();
    QString mensagem;
    // The error may come from either call, and the test accepts both. If neither throws, mensagem
    // stays empty and the contains checks below fail.
    try {
        dm->SetCertificados();
        nfe().SSL().CarregarCertificado();
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    }
    EXPECT_FALSE(nfe().SSL().CertificadoLido());
    EXPECT_TRUE(mensagem.contains(QStringLiteral("senha do certificado"))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("não pôde ser lida com a chave deste computador"))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("ChaveCriptografia"))) << mensagem.toStdString();
    // The PFX is in the store and its serial number matches, so a "not found" message would send
    // the user looking for the wrong problem.
    EXPECT_FALSE(mensagem.contains(QStringLiteral("não encontrado"))) << mensagem.toStdString();

    // Typed again (scrambled with this computer's key), the same file opens.
    definir(QStringLiteral("NFE_CERTIFICADO_SENHA"), app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1())));
    dm->SetCertificados();
    nfe().SSL().CarregarCertificado();
    EXPECT_EQ(nfe().SSL().CertNumeroSerie(), pki.serie(TestPki::Titular::Empresa));
}

// An unknown SSL type has no fallback, unlike an unknown environment, which becomes homologation:
// SetCertificados raises an ArgumentError.
TEST_F(DmNFeTest, UnknownSslTypeRaises)
{
    definir(QStringLiteral("NFE_SSL_TIPO"), QStringLiteral("PKCS11"));
    EXPECT_THROW(dm->SetCertificados(), core::ArgumentError);
}

TEST_F(DmNFeTest, EmailSettingsOfTheCompany)
{
    // The spaces around the host are deliberate: the module has to trim them before the name is
    // used for a connection.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = ' smtp.loja.com.br ', EMAIL_SMTPPORTA = 465, "
                            "EMAIL_USUARIO = 'nfe@loja.com.br', EMAIL_SENHA = :P0, EMAIL_SSLTSL = 'SIM', "
                            "EMAIL_NOME = 'Loja Um' WHERE EMPRESA = 1"),
             {app::TCriptografia::Criptografar(QStringLiteral("segredo"))});
    recarregar();
    // SetCertificados applies the e-mail settings too; further down SetEmailConfig is called
    // alone, to reapply only those.
    dm->SetCertificados();
    // A reference to the module's own component, so the later checks see each new configuration
    // without fetching it again.
    const net::TDIVuZize& mail = dm->DIVuZize1();
    EXPECT_EQ(mail.Configuracao.host, QStringLiteral("smtp.loja.com.br"));
    EXPECT_EQ(mail.Configuracao.port, 465);
    EXPECT_EQ(mail.Configuracao.security, net::SmtpSecurity::ImplicitTls);
    EXPECT_EQ(mail.Configuracao.user, QStringLiteral("nfe@loja.com.br"));
    EXPECT_EQ(mail.Configuracao.password, QStringLiteral("segredo")); // unscrambled
    // EMAIL_USUARIO serves twice, as the login and as the sender's address.
    EXPECT_EQ(mail.DeEmail, QStringLiteral("nfe@loja.com.br"));
    EXPECT_EQ(mail.DeNome, QStringLiteral("Loja Um"));

    definir(QStringLiteral("EMAIL_SSLTSL"), QStringLiteral("NAO"));
    dm->SetEmailConfig();
    // NAO does not mean an unencrypted connection: it selects StartTls, where SIM selects
    // ImplicitTls.
    EXPECT_EQ(mail.Configuracao.security, net::SmtpSecurity::StartTls);

    // An emptied setting must replace the earlier host, not leave smtp.loja.com.br in use.
    definir(QStringLiteral("EMAIL_SMTPHOST"), QString());
    dm->SetEmailConfig();
    EXPECT_TRUE(mail.Configuracao.host.isEmpty());
}

TEST_F(DmNFeTest, LogoOfTheCompanyWhenTheFileExists)
{
    const QString logo = home.file(QStringLiteral("logo.png"));
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is not a real image: prcDANFELogo takes the path because the file exists.
    f.write("png");
    f.close();
    definir(QStringLiteral("NFE_IMG_LOGO"), logo);
    dm->prcDANFELogo();
    EXPECT_EQ(dm->FiscalNFeDANFeRL1().Logo(), logo);

    definir(QStringLiteral("NFE_IMG_LOGO"), home.file(QStringLiteral("nao-existe.png")));
    // The logo set above is still on the DANFE, so a missing file has to clear it, not merely be
    // passed over.
    dm->prcDANFELogo();
    EXPECT_TRUE(dm->FiscalNFeDANFeRL1().Logo().isEmpty());
}

TEST_F(DmNFeTest, OneA4DanfeHowOftenItIsPrepared)
{
    fiscal::TFiscalNFeDANFeRL* danfe = dm->DANFE_FortesReport();
    ASSERT_EQ(danfe, &dm->FiscalNFeDANFeRL1());
    // Another printout that took its place is replaced again.
    nfe().setDANFE(&dm->FiscalNFeDANFeFPDF1());
    // The first call puts the A4 DANFE back in place of the FPDF one; the second must change
    // nothing and return the same object.
    EXPECT_EQ(&dm->PrepararDANFEFortes(), danfe);
    EXPECT_EQ(&dm->PrepararDANFEFortes(), danfe);
    EXPECT_EQ(nfe().DANFE(), static_cast<fiscal::IDANFeNFe*>(danfe));
    EXPECT_EQ(danfe->PathPDF(), TdmNFe::PastaPDF() + QLatin1Char('/'));
    EXPECT_EQ(danfe->PosCanhoto, fiscal::TPosRecibo::prRodape);
    EXPECT_EQ(danfe->CasasDecimais().qCom(), 4);
    // The four zeros after the point go with the four decimals of qCom.
    EXPECT_EQ(danfe->CasasDecimais().MaskqCom, QStringLiteral("###,###,###,##0.0000"));
    EXPECT_EQ(danfe->CasasDecimais().MaskvUnCom, QStringLiteral("###,###,###,##0.0000"));
    EXPECT_TRUE(danfe->ExibeTotalTributosItem);
    EXPECT_DOUBLE_EQ(danfe->MargemDireita, 5.1);
}

TEST_F(DmNFeTest, StatusTextsInTheWaitBox)
{
    using fiscal::TStatusFiscalNFe;
    // Entry i is the text of status i + 1, so the order must follow the numbering of
    // TStatusFiscalNFe. For example, status 4 reads textos[3], "Consultando NFe...".
    const char* textos[] = {
        "Verificando Status do servico...",       "Enviando dados da NFe...",
        "Aguardando a SEFAZ processar o lote...", "Consultando NFe...",
        "Enviando cancelamento de NFe...",        "Enviando pedido de inutilização...",
        "Consultando recibo de lote...",          "Consultando cadastro...",
        "Enviando nota eletrônica por e-mail...", "Enviando carta de correção eletrônica...",
        "Enviando evento...",
    };
    for (int status = 1; status <= 11; ++status) {
        SCOPED_TRACE(status);
        // Cleared in each pass, so exactly one window is expected and it belongs to this status.
        presenter.clear();
        nfe().SetStatus(static_cast<TStatusFiscalNFe>(status));
        const auto janelas = presenter.shown(AutoPresenter::Kind::ShowWindow);
        ASSERT_EQ(janelas.size(), 1);
        EXPECT_TRUE(janelas.first().labels.contains(TdmNFe::TituloEspera));
        EXPECT_TRUE(janelas.first().labels.contains(QString::fromUtf8(textos[status - 1])));
        EXPECT_EQ(TdmNFe::TextoStatus(status), QString::fromUtf8(textos[status - 1]));
    }
    // Statuses without a text close the wait box instead of showing an empty one.
    for (TStatusFiscalNFe semTexto : {TStatusFiscalNFe::stIdle, TStatusFiscalNFe::stConsNFeDest}) {
        // A status with a text opens the box first, so there is something to hide. The presenter
        // is cleared after it, so that this opening is not counted.
        nfe().SetStatus(TStatusFiscalNFe::stNFeConsulta);
        presenter.clear();
        nfe().SetStatus(semTexto);
        EXPECT_TRUE(presenter.shown(AutoPresenter::Kind::ShowWindow).isEmpty());
        EXPECT_EQ(presenter.shown(AutoPresenter::Kind::HideWindow).size(), 1);
    }
    // The second component's event shows the first one's status.
    nfe().SetStatus(TStatusFiscalNFe::stIdle);
    presenter.clear();
    // The second component is consulting, but the first is idle, so no box may appear.
    dm->FiscalNFe2().SetStatus(TStatusFiscalNFe::stNFeConsulta);
    EXPECT_TRUE(presenter.shown(AutoPresenter::Kind::ShowWindow).isEmpty());
}

TEST_F(DmNFeTest, TheCompanySettingsScreenReappliesThroughTheModule)
{
    definir(QStringLiteral("END_UF"), QStringLiteral("SC"));
    // A static call that knows nothing of dm: the new UF reaches the component only through the
    // hook the module installs.
    masterdata::TConfiguracaoEmpresa::ReaplicarNFe();
    EXPECT_EQ(conf().WebServices().UF(), QStringLiteral("SC"));
    // After the module is destroyed the same call must do nothing, not reach into the dead object.
    dm.reset();
    definir(QStringLiteral("END_UF"), QStringLiteral("RS"));
    EXPECT_NO_THROW(masterdata::TConfiguracaoEmpresa::ReaplicarNFe()); // nothing installed any more
}

TEST(FiscalValidadorTest, IgnoredCharactersBeforeTheGtinCheck)
{
    invoices::TFiscalValidador validador;
    // The point and the hyphen are dropped, leaving 7891000315507. Its first twelve digits weigh
    // 22 + 3 x 17 = 73, so the check digit is 80 - 73 = 7.
    EXPECT_TRUE(validador.GTINValido(QStringLiteral("7891000.315-507")));
    // The same number with 8 as its last digit, so the check digit fails.
    EXPECT_FALSE(validador.GTINValido(QStringLiteral("7891000315508")));
    // A space is not among the ignored characters, so an otherwise valid number is refused.
    EXPECT_FALSE(validador.GTINValido(QStringLiteral("7891000 315507")));
}

} // namespace
