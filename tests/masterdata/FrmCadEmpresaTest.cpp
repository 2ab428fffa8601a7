// The first-run company register on the program's database under offscreen Qt: the new row's
// defaults, the document checked when it is left, the state registration checked when saving, the
// municipality completing the state, the fill by CNPJ and by postcode against loopback services,
// the logo, Enter moving on, and cancel posting nothing.
#include "app/SessaoTestSupport.h"
#include "app/ServidorHttpTeste.h"

#include "app/log/SistemaMensagens.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/LocalizadorMunicipios.h"
#include "platform/net/CEPService.h"
#include "platform/net/CNPJService.h"
#include "platform/net/LocalizadorMunicipio.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolv;
using tolv::test::RespostaHttp;
using tolv::test::ServidorHttpTeste;

namespace {

// Drives the registration form through its widgets and buttons, with a loopback HTTP server
// answering the postcode and CNPJ lookups. SetUp redirects the process-wide lookup services to
// that server and then creates the form; TearDown undoes both. Tests read results in three places:
// the pending row through coluna, the stored CONFIG_EMPRESAS through SQL, and the recorded dialogs
// through textos. The server builds its answers from respostaCNPJ, respostaCEP and statusCNPJ at
// request time, so editing one changes the next lookup. Field-exit checks fire by themselves only
// after mostrarAtivo; on the hidden form tests call the Exit methods.
class FrmCadEmpresaTest : public test::SessaoFixture
{
protected:
    // The form comes last, once the database, message settings, municipality lookup and service
    // addresses it may use are in place.
    void SetUp() override
    {
        SessaoFixture::SetUp();
        app::TConfigMensagem mensagens;
        mensagens.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(mensagens);
        masterdata::RegistrarLocalizadorMunicipios();
        net::TCEPService::GetInstance().FiscalCEP().SetUrlBase(servidor.url(QStringLiteral("/viacep")));
        net::TFiscalConsultaCNPJ& cnpj = net::TCNPJService::GetInstance().ConsultaCNPJ();
        // The three providers are redirected together, so that falling back from one to the next
        // stays on the loopback server instead of reaching a real service.
        cnpj.SetUrlBase(net::TProvedorConsultaCNPJ::cwsReceitaWS, servidor.url(QStringLiteral("/receitaws/")));
        cnpj.SetUrlBase(net::TProvedorConsultaCNPJ::cwsBrasilAPI, servidor.url(QStringLiteral("/brasilapi")));
        cnpj.SetUrlBase(net::TProvedorConsultaCNPJ::cwsMinhaReceita, servidor.url(QStringLiteral("/minhareceita")));
        frm.reset(masterdata::TFrmCadEmpresa::CriarParaInclusao());
    }

    // The form is destroyed before the services and the database session it works with. The
    // service instances are process-wide and hold addresses of this fixture's server, so they are
    // released along with it.
    void TearDown() override
    {
        frm.reset();
        net::DefinirLocalizadorMunicipio({});
        net::TCEPService::ReleaseInstance();
        net::TCNPJService::ReleaseInstance();
        SessaoFixture::TearDown();
    }

    // The dialog shown and active, so that leaving a field moves the focus for real.
    void mostrarAtivo()
    {
        // Focus events and QApplication::focusWidget need an active window, which show alone does
        // not ensure.
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    // Types into a field as the user does and leaves it for the next field.
    void digitar(QLineEdit* campo, const QString& texto, QWidget* proximo)
    {
        // Key clicks pass through the widget's own key handling, which setText would bypass.
        // Selecting everything makes the first key replace the old content; an empty texto types
        // nothing and leaves that content in place.
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        proximo->setFocus();
    }

    // Reads the form's row, posted or not. NULL and empty text both come back as an empty string,
    // so tests that must tell them apart use isNull.
    QString coluna(const QString& nome) const { return frm->QryCadEmpresa.value(nome).toString(); }

    // Every message dialog's text, and the plain message boxes' texts.
    QStringList textos() const
    {
        QStringList lista;
        // For a dialog the last label is taken as the message; other entries become title|text. No
        // kind is filtered out, so an empty list means that nothing has been recorded since the
        // last clear.
        for (const auto& d : presenter.shown())
            lista << (d.kind == ui::AutoPresenter::Kind::Dialog ? (d.labels.isEmpty() ? QString() : d.labels.last())
                                                                 : d.title + QLatin1Char('|') + d.text);
        return lista;
    }

    // The city comes by name and state, with no municipality code, and the postcode has a dot that
    // must not reach the row: 80.010-000 becomes 80010-000.
    QByteArray respostaCNPJ = R"({"status":"OK","nome":"EMPRESA MODELO LTDA","fantasia":"MODELO",
        "logradouro":"R DAS FLORES","numero":"100","complemento":"SALA 2","municipio":"CURITIBA","bairro":"CENTRO",
        "uf":"PR","cep":"80.010-000","email":"contato@modelo.com.br","telefone":"(41) 3222-3333",
        "cnpj":"11.222.333/0001-81","abertura":"15/03/2010","situacao":"ATIVA",
        "atividade_principal":[{"code":"47.51-2-01","text":"Comércio"}],"atividades_secundarias":[]})";
    QByteArray respostaCEP = R"({"cep":"80010-000","logradouro":"Rua XV de Novembro","complemento":"",
        "bairro":"Centro","localidade":"Curitiba","uf":"PR","ibge":"4106902"})";
    int statusCNPJ = 200;
    // The lambda reads the members above on each request; being declared before the server, they
    // outlive it. A path outside /viacep and /receitaws gets status 500, which makes the other two
    // CNPJ providers fail throughout.
    ServidorHttpTeste servidor{[this](const QByteArray& caminho) {
        if (caminho.startsWith("/viacep"))
            return RespostaHttp{200, respostaCEP, "application/json"};
        if (caminho.startsWith("/receitaws"))
            return RespostaHttp{statusCNPJ, respostaCNPJ, "application/json"};
        return RespostaHttp{500, "{}", "application/json"};
    }};
    std::unique_ptr<masterdata::TFrmCadEmpresa> frm;
};

// Three fields are typed, so the rest of the stored row shows the form's defaults. Typed text is
// normalised per field: the company name ends in capitals, the site in lower case, the trade name
// as typed.
TEST_F(FrmCadEmpresaTest, NovaEmpresaGravadaComOsPadroesDoCadastro)
{
    mostrarAtivo();
    EXPECT_EQ(QApplication::focusWidget(), frm->edtRazaoSocial);
    EXPECT_EQ(frm->lblCNPJ->text(), QStringLiteral("CNPJ"));
    digitar(frm->edtRazaoSocial, QStringLiteral("Loja do Ze Ltda"), frm->edtNomeFantasia);
    digitar(frm->edtNomeFantasia, QStringLiteral("Ze Materiais"), frm->edtSite);
    digitar(frm->edtSite, QStringLiteral("WWW.Loja.COM.BR"), frm->edtEmail);
    frm->btnGravar->click();
    ASSERT_EQ(frm->result(), QDialog::Accepted) << textos().join(QLatin1Char('\n')).toStdString();

    // linhas joins the columns with '|', so the expected text follows the SELECT order: the last
    // ten numbers run from 283 for PLA_CONTAS_COMISSAO to 331 for PLA_CONTAS_DESC_CONCEDIDO.
    const QStringList linha = linhas(QStringLiteral(
        "SELECT EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, SITE, TIPO, CONF_ESTOQUENEGATIVO, END_IDPAIS, END_NOMEPAIS, "
        "NFCE_QRCODE, REGIME_TRIB, PLA_CONTAS_COMISSAO, PLA_CONTAS_VENDASPADRAO, PLA_CONTAS_FORNECEDOR, "
        "PLA_CONTAS_VENDACANCELADA, PLA_CONTAS_RECEBJUROS, PLA_CONTAS_RECEBEMULTA, PLA_CONTAS_PGTOJUROS, "
        "PLA_CONTAS_PGTOMULTA, PLA_CONTAS_DESC_RECEBIDO, PLA_CONTAS_DESC_CONCEDIDO FROM CONFIG_EMPRESAS"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha.first(), QStringLiteral("1|LOJA DO ZE LTDA|Ze Materiais|www.loja.com.br|JURIDICA|SIM|1058|BRASIL|2|1|"
                                            "283|205|229|212|335|333|330|377|334|331"));
}

TEST_F(FrmCadEmpresaTest, DocumentoConferidoAoSairDoCampo)
{
    struct Caso
    {
        const char* nome;
        const char* tipo;
        const char* digitado;
        const char* gravado; // the field's text afterwards
        const char* aviso;   // nullptr: accepted
    };
    // 11222333000181 is valid: its first twelve digits give the weighted sum 102, remainder 3 by
    // 11, check digit 8; then 120, remainder 10, digit 1. Ending in 80 breaks just the last digit.
    // The fourth case reuses the valid CNPJ, so the row's type alone causes the refusal. Refused
    // text stays as typed.
    const Caso casos[] = {
        {"valid CNPJ", "JURIDICA", "11222333000181", "11.222.333/0001-81", nullptr},
        {"wrong check digit", "JURIDICA", "11222333000180", "11222333000180", "CNPJ inválido ou não informado!"},
        {"valid CPF", "FISICA", "52998224725", "529.982.247-25", nullptr},
        {"CNPJ as a CPF", "FISICA", "11222333000181", "11222333000181", "CPF inválido ou não informado!"},
    };
    for (const Caso& c : casos) {
        presenter.clear();
        frm->QryCadEmpresa.setValue(QStringLiteral("TIPO"), QString::fromLatin1(c.tipo));
        EXPECT_EQ(frm->lblCNPJ->text(), QString::fromLatin1(c.tipo) == QLatin1String("FISICA") ? QStringLiteral("CPF")
                                                                                               : QStringLiteral("CNPJ"))
            << c.nome;
        frm->QryCadEmpresa.setValue(QStringLiteral("CNPJ"), QVariant());
        frm->EditCNPJ->setText(QString::fromLatin1(c.digitado));
        // The focus is moved away first, so that finding it on EditCNPJ proves the check brought
        // it back. The form is still hidden, hence the direct call to EditCNPJExit and the form's
        // own focusWidget rather than the application's.
        frm->edtIE->setFocus();
        frm->EditCNPJExit();
        EXPECT_EQ(frm->EditCNPJ->text(), QString::fromLatin1(c.gravado)) << c.nome;
        EXPECT_EQ(textos(), c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList()) << c.nome;
        if (c.aviso) {
            EXPECT_EQ(frm->focusWidget(), frm->EditCNPJ) << c.nome << ": the focus goes back to the field";
        }
    }

    // Leaving the field for real runs the same check.
    frm->QryCadEmpresa.setValue(QStringLiteral("TIPO"), QStringLiteral("JURIDICA"));
    mostrarAtivo();
    presenter.clear();
    digitar(frm->EditCNPJ, QStringLiteral("11222333000181"), frm->edtIE);
    EXPECT_EQ(frm->EditCNPJ->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(textos().isEmpty());
}

// The same ten digits are refused without a state and accepted under PR, so the check depends on
// the row's state at the time of saving.
TEST_F(FrmCadEmpresaTest, InscricaoEstadualConferidaAoGravarPelaUFDoMunicipio)
{
    frm->QryCadEmpresa.setValue(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("LOJA"));

    // Filled, and no state chosen yet: refused, the dialog stays open.
    QTest::keyClicks(frm->edtIE, QStringLiteral("1234567850"));
    frm->btnGravar->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Isncrição Estadua Invalida!")});
    EXPECT_EQ(frm->focusWidget(), frm->edtIE);
    // The row must remain in edit mode and unposted, since the second half corrects and saves it
    // through the same form.
    EXPECT_TRUE(frm->QryCadEmpresa.isEditing());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")), QStringLiteral("0"));

    // The municipality brings the state; the registration is then valid and kept formatted.
    frm->IDBEditDialog1->setText(QStringLiteral("4106902"));
    EXPECT_EQ(frm->edtNomeCidade->text(), QStringLiteral("Curitiba"));
    frm->IDBEditDialog1Exit();
    EXPECT_EQ(coluna(QStringLiteral("END_UF")), QStringLiteral("PR"));
    EXPECT_EQ(coluna(QStringLiteral("END_IDUF")), QStringLiteral("41"));
    EXPECT_EQ(coluna(QStringLiteral("END_CIDADE")), QStringLiteral("Curitiba"));
    presenter.clear();
    frm->btnGravar->click();
    EXPECT_EQ(frm->result(), QDialog::Accepted) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT INSC_ESTADUAL, END_UF, END_IDCIDADE, END_IDUF FROM CONFIG_EMPRESAS")),
              QStringList{QStringLiteral("12345678-50|PR|4106902|41")});
}

// A known city is entered first, so the NULLs at the end prove that old values were cleared, not
// that they were never filled.
TEST_F(FrmCadEmpresaTest, MunicipioDesconhecidoLimpaOEstado)
{
    frm->IDBEditDialog1->setText(QStringLiteral("4106902"));
    frm->IDBEditDialog1Exit();
    ASSERT_EQ(coluna(QStringLiteral("END_UF")), QStringLiteral("PR"));
    frm->IDBEditDialog1->setText(QStringLiteral("9999999"));
    EXPECT_EQ(frm->edtNomeCidade->text(), QStringLiteral("***"));
    frm->IDBEditDialog1Exit();
    EXPECT_TRUE(frm->QryCadEmpresa.isNull(QStringLiteral("END_UF")));
    EXPECT_TRUE(frm->QryCadEmpresa.isNull(QStringLiteral("END_IDUF")));
}

TEST_F(FrmCadEmpresaTest, MunicipioEscolhidoNaPesquisaCompletaOEstado)
{
    QString titulo;
    // -1 tells a search that never ran from one that found no rows.
    int linhasAchadas = -1;
    // The callback acts as the user while the click further down is still in progress, so the
    // locals captured by reference are alive.
    presenter.answerDialog([&](QDialog& mostrado) {
        auto* pesquisa = qobject_cast<masterdata::TFrmEstSearchDialog*>(&mostrado);
        if (!pesquisa)
            return int(QDialog::Rejected);
        titulo = pesquisa->windowTitle();
        QComboBox* campos = pesquisa->FieldBox(0);
        campos->setCurrentIndex(campos->findText(QStringLiteral("Municipio")));
        QComboBox* comparacoes = pesquisa->ComparisonBox(0);
        comparacoes->setCurrentIndex(comparacoes->findText(masterdata::EstSearchDialogIntl().ComparisonBeginsWith));
        pesquisa->ValueEdit(0)->clear();
        // The prefix matches Curitiba and Curitibanos. No row is picked before OK, so the result
        // relies on Curitiba being the current row after the search.
        QTest::keyClicks(pesquisa->ValueEdit(0), QStringLiteral("Curitib"));
        QTest::keyClick(pesquisa->ValueEdit(0), Qt::Key_Return); // search
        linhasAchadas = pesquisa->SearchDataSet->rowCount();
        pesquisa->btnOK->click();
        return pesquisa->result();
    });
    frm->IDBEditDialog1->Button()->click();
    EXPECT_EQ(titulo, QStringLiteral("Pesquisa"));
    EXPECT_EQ(linhasAchadas, 2); // Curitiba and Curitibanos
    EXPECT_EQ(coluna(QStringLiteral("END_IDCIDADE")), QStringLiteral("4106902"));
    EXPECT_EQ(frm->edtNomeCidade->text(), QStringLiteral("Curitiba"));
    EXPECT_EQ(coluna(QStringLiteral("END_UF")), QStringLiteral("PR"));
    EXPECT_EQ(coluna(QStringLiteral("END_IDUF")), QStringLiteral("41"));
}

// isEditing proves that the pending row was dropped; an empty table alone would also fit a row
// still waiting to be posted.
TEST_F(FrmCadEmpresaTest, CancelarNaoGravaNada)
{
    frm->edtRazaoSocial->setText(QStringLiteral("LOJA DIGITADA"));
    frm->EditCNPJ->setText(QStringLiteral("11222333000181"));
    frm->btnCancelar->click();
    EXPECT_EQ(frm->result(), QDialog::Rejected);
    EXPECT_FALSE(frm->QryCadEmpresa.isEditing());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")), QStringLiteral("0"));
}

// The first two clicks are not separated by a clear, so both refusals appear in one list, and the
// server's empty path list proves that neither led to a request.
TEST_F(FrmCadEmpresaTest, PreencherPorCNPJ)
{
    // Checks before asking anybody.
    frm->btnCNPJ->click();
    frm->EditCNPJ->setText(QStringLiteral("11222333000180"));
    frm->btnCNPJ->click();
    EXPECT_EQ(textos(), (QStringList{"Informe o CNPJ para consultar.", "CNPJ inválido!"}));
    EXPECT_TRUE(servidor.caminhos().isEmpty());

    presenter.clear();
    frm->EditCNPJ->setText(QStringLiteral("11222333000181"));
    frm->btnCNPJ->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CNPJ consultado com sucesso!")});
    EXPECT_EQ(coluna(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("EMPRESA MODELO LTDA"));
    EXPECT_EQ(coluna(QStringLiteral("NOME_FANTASIA")), QStringLiteral("MODELO"));
    EXPECT_EQ(coluna(QStringLiteral("END_ENDERECO")), QStringLiteral("R DAS FLORES"));
    EXPECT_EQ(coluna(QStringLiteral("END_NUMERO")), QStringLiteral("100"));
    EXPECT_EQ(coluna(QStringLiteral("END_CEP")), QStringLiteral("80010-000"));
    EXPECT_EQ(coluna(QStringLiteral("END_IDCIDADE")), QStringLiteral("4106902"));
    EXPECT_EQ(coluna(QStringLiteral("END_IDUF")), QStringLiteral("41")) << "the state's code comes with the city";
    EXPECT_EQ(coluna(QStringLiteral("TELEFONE")), QStringLiteral("(41) 3222-3333"));
    EXPECT_EQ(frm->edtNomeCidade->text(), QStringLiteral("Curitiba"));

    // A city that the municipality table lacks: the other fields are still filled.
    presenter.clear();
    // The company name changes together with the city, so that a new RAZAO_SOCIAL shows the answer
    // was applied despite the unknown city.
    respostaCNPJ.replace("CURITIBA", "CIDADE FANTASMA").replace("EMPRESA MODELO", "OUTRA EMPRESA");
    frm->btnCNPJ->click();
    EXPECT_EQ(textos(), (QStringList{"Cidade não encontrada: CIDADE FANTASMA/PR", "CNPJ consultado com sucesso!"}));
    EXPECT_EQ(coluna(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("OUTRA EMPRESA LTDA"));

    // Every provider failing: a warning box with the service's text, the row as it was.
    presenter.clear();
    // The other two providers answer 500 at all times; with this one failing too, no fallback is
    // left.
    statusCNPJ = 500;
    frm->btnCNPJ->click();
    const auto caixas = presenter.shown(ui::AutoPresenter::Kind::Message);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas.first().title, QStringLiteral("Atenção"));
    EXPECT_EQ(caixas.first().icon, ui::MessageIcon::Warning);
    EXPECT_EQ(coluna(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("OUTRA EMPRESA LTDA"));
}

TEST_F(FrmCadEmpresaTest, PreencherPorCEP)
{
    frm->btnBuscarCEP->click(); // no postcode typed: nothing asked
    EXPECT_TRUE(servidor.caminhos().isEmpty());

    frm->edtCEP->setText(QStringLiteral("80010000"));
    frm->btnBuscarCEP->click();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(coluna(QStringLiteral("END_ENDERECO")), QStringLiteral("Rua XV de Novembro"));
    EXPECT_EQ(coluna(QStringLiteral("END_BAIRRO")), QStringLiteral("Centro"));
    EXPECT_EQ(coluna(QStringLiteral("END_CEP")), QStringLiteral("80010-000"));
    EXPECT_EQ(coluna(QStringLiteral("END_UF")), QStringLiteral("PR"));
    EXPECT_EQ(coluna(QStringLiteral("END_IDCIDADE")), QStringLiteral("4106902"));
    EXPECT_EQ(coluna(QStringLiteral("END_IDUF")), QStringLiteral("41"));
    // The lookup gives the street but no house number, so the focus lands where typing must go on.
    EXPECT_EQ(frm->focusWidget(), frm->edtNumero);

    // Code and name are both replaced, so that neither can lead to a known municipality.
    respostaCEP.replace("4106902", "9999999").replace("Curitiba", "Vila Nova");
    frm->btnBuscarCEP->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Cidade não encontrada no cadastro: Vila Nova/PR")});
}

TEST_F(FrmCadEmpresaTest, CEPFormatadoAoSairELogoGuardado)
{
    frm->edtCEP->setText(QStringLiteral("80010000"));
    frm->edtCEPExit();
    EXPECT_EQ(coluna(QStringLiteral("END_CEP")), QStringLiteral("80010-000"));

    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    const QString arquivo = home.file(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(imagem.save(arquivo, "BMP"));
    presenter.answerPath(arquivo);
    frm->BtnLogoRelatorios->click();
    EXPECT_FALSE(frm->imgLogo->pixmap().isNull());
    frm->QryCadEmpresa.setValue(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("LOJA"));
    frm->btnGravar->click();
    ASSERT_EQ(frm->result(), QDialog::Accepted);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // The column must hold the file's exact bytes, not the picture encoded again. A transaction
    // begun after the save sees what the form committed.
    db::Transaction t(banco());
    t.start();
    db::Query q(banco(), t, QStringLiteral("SELECT IMG_LOGO FROM CONFIG_EMPRESAS"));
    q.open();
    EXPECT_EQ(q.field(0).asBytes(), lido.readAll());
    t.commit();
}

// Qt::Key_Return and Qt::Key_Enter are different keys, main and keypad, so each gets a step.
TEST_F(FrmCadEmpresaTest, EnterPassaParaOProximoCampo)
{
    mostrarAtivo();
    frm->edtRazaoSocial->setFocus();
    QTest::keyClick(frm->edtRazaoSocial, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), frm->edtNomeFantasia);
    QTest::keyClick(frm->edtNomeFantasia, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), frm->EditCNPJ);
    EXPECT_TRUE(frm->isVisible()) << "Enter never saves nor closes";
}

} // namespace
