// A new shop's first fiscal sale, walked as its owner walks it, offscreen, through the program's
// own screens and keys: the program started on an empty database registers the company and its
// administrator, the settings take the certificate from the store, the environment, the CSC and
// this terminal's NFC-e CFOP, an NCM and a product without CFOP (with a valid EAN-13) are
// registered, and at the point of sale the shift is opened and the product scanned and sold; the
// NFC-e goes to the fake SEFAZ on 127.0.0.1, which authorises it (100). The authorised XML then
// carries the terminal's CFOP, the product's GTIN and the sale's date and time in São Paulo's zone.
#include "app/InicioTestSupport.h"
#include "app/LogTestSupport.h"
#include "support/AppDatabase.h"
#include "support/FakeSefaz.h"
#include "support/RespostasSefaz.h"
#include "support/TestPki.h"
#include "support/VerificacaoInternet.h"

#include "app/inicio/InicioSistema.h"
#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/FrmCriarAdministrador.h"
#include "app/sessao/FrmLogin.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/estoque/MovimentadorEstoque.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/caixa/FrmAberturaCaixa.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "invoices/RegistroTelasNotas.h"
#include "invoices/ncm/FrmCadTabelaNCM.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/LocalizadorMunicipios.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "masterdata/empresa/FrmConfigEmpresa.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/produtos/FrmCadProdutos.h"
#include "platform/core/BasePath.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/ui/AutoPresenter.h"
#include "platform/ui/DataControls.h"
#include "pos/RegistroTelasPDV.h"
#include "pos/pagamento/FrmRecebimento.h"
#include "pos/tela/FrmPDV.h"
#include "pos/venda/VendaPDV.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <map>

namespace tolv::test {
namespace {

constexpr char kGTIN[] = "7891000100103";
constexpr char kNCM[] = "04069000";

class LojaNovaTest : public LogFixture
{
protected:
    void SetUp() override
    {
        PrepararInicioPrograma();
        // What the program's entry installs before its main window.
        app::RegistrarTelasSistema(app::RegistroTelas());
        masterdata::RegistrarTelasCadastros(app::RegistroTelas());
        finance::RegistrarTelasFinanceiro(app::RegistroTelas());
        invoices::RegistrarTelasNotas(app::RegistroTelas());
        pos::RegistrarTelasPDV(app::RegistroTelas());
        masterdata::RegistrarLocalizadorMunicipios();
        masterdata::RegistrarMovimentadorEstoque();
        fiscal::InstalarSchemasNFe();

        // The machine: config.ini with its defaults (no update check reaches out), the internet
        // reachable, the test CA among the shop's trusted roots, the holder's certificate in the
        // store, and the São Paulo homologation services at the fake SEFAZ.
        EscreverConfigPadrao();
        ASSERT_TRUE(internet.listen(QHostAddress::LocalHost, 0));
        ApontarVerificacaoInternet(internet, true);
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
        gravar(home.file(QStringLiteral("Certificados/loja.pfx")), TestPki::get().pfx(TestPki::Titular::Empresa));
        QByteArray servicos = "[NFCe_SP_H]\n";
        for (const char* servico : {"NFeAutorizacao", "NfeConsultaProtocolo"})
            servicos += servico + QByteArray("_4.00=") + sefaz.url(QByteArray("/NFCe_SP_H/") + servico).toUtf8() + '\n';
        servicos += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                    "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        gravar(core::pathUnderBase(QStringLiteral("FiscalNFeServicos.ini")), servicos);
        // SEFAZ authorises the document it is sent, by its key.
        sefaz.responder("/NFCe_SP_H/NFeAutorizacao", autorizarOEnviado("135260000000001"));

        // The database as the program makes it at its first start (its own creation routine made
        // the template): schema and seeds, no company, no user.
        openAppDatabaseCopy(home.file(QStringLiteral("DB/TOLV.FDB")));
        janela = std::make_unique<app::TfrmPrincipal>();
        atender();
    }

    void TearDown() override
    {
        janela.reset();
        app::DefinirMovimentadorEstoque(nullptr);
        app::RegistroTelas().Limpar();
        app::RedefinirSessaoUsuario();
        app::RedefinirSessaoEmpresa();
    }

    static void gravar(const QString& caminho, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The folder TOLV_CAPTURAS names, where the walk leaves a picture of each screen it passes
    // through for a person to look at; none when unset. The screen a shop has is given to the
    // offscreen platform: QT_QPA_PLATFORM=offscreen:configfile=<file> whose "screens" hold one
    // 1366x768 screen.
    static QString pastaCapturas() { return qEnvironmentVariable("TOLV_CAPTURAS"); }

    // The window that holds a screen, as it shows now, saved in that folder under the next
    // number and a name.
    void capturar(QWidget& tela, const QString& nome)
    {
        const QString pasta = pastaCapturas();
        if (pasta.isEmpty())
            return;
        QDir().mkpath(pasta);
        // The layouts caught up with the texts set since the screen showed, as the event loop
        // would have done before the person sees it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString arquivo = QStringLiteral("%1/%2-%3.png").arg(pasta).arg(++capturas, 2, 10, QLatin1Char('0')).arg(nome);
        EXPECT_TRUE(tela.window()->grab().save(arquivo)) << arquivo.toStdString();
    }

    // Every dialog the walk meets is answered here, by its class: a screen by what the step does
    // there, any other (messages and questions) with yes, as an eager new owner answers. The
    // presenter records them all.
    void atender()
    {
        presenter.answerDialog([this](QDialog& dialogo) {
            atender(); // the next dialog, also one this one opens
            const QString classe = QString::fromLatin1(dialogo.metaObject()->className()).section(QStringLiteral("::"), -1);
            const auto passo = passos.find(classe);
            capturar(dialogo, classe);
            if (passo == passos.end())
                return int(QDialog::Accepted);
            QApplication::setActiveWindow(&dialogo);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogo)) << classe.toStdString();
            const int resultado = passo->second(dialogo);
            capturar(dialogo, classe + QStringLiteral("-preenchida"));
            return resultado;
        });
    }

    template <typename T>
    static T* w(QWidget& dono, const char* nome)
    {
        T* achado = dono.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }

    // Brings the pages that hold a control to the front, as the owner clicks their tabs.
    static void mostrarPagina(QWidget* controle)
    {
        for (QWidget* p = controle; p && p->parentWidget(); p = p->parentWidget())
            if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget())) {
                if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()))
                    abas->setCurrentWidget(p);
                else
                    pilha->setCurrentWidget(p);
            }
    }

    // Types into a field as the owner does: its page shown, the focus, the old text selected, the
    // keys.
    static void digitar(QWidget* campo, const QString& texto)
    {
        ASSERT_NE(campo, nullptr);
        mostrarPagina(campo);
        if (auto* lista = qobject_cast<QComboBox*>(campo); lista && lista->isEditable())
            campo = lista->lineEdit();
        campo->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(campo))
            edit->selectAll();
        QTest::keyClicks(campo, texto);
    }

    // Picks the choice of a list whose text starts so, with the keyboard (Home, then Down until it
    // shows).
    static void escolher(QComboBox* lista, const QString& texto)
    {
        ASSERT_NE(lista, nullptr);
        mostrarPagina(lista);
        const int alvo = lista->findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(alvo, 0) << texto.toStdString();
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_Home);
        for (int i = 0; i < lista->count() && lista->currentIndex() != alvo; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        ASSERT_EQ(lista->currentIndex(), alvo) << texto.toStdString();
    }

    // A window active again after a dialog over it closed.
    static void ativar(QWidget& janela)
    {
        QApplication::setActiveWindow(&janela);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
    }

    void acionar(const char* acao)
    {
        QAction* a = janela->Acao(QLatin1String(acao));
        ASSERT_NE(a, nullptr) << acao;
        a->trigger();
    }

    QStringList linhas(const QString& sql) { return LinhasDoBanco(app::dmConexao().DBConexao(), sql); }
    QString valor(const QString& sql) { return linhas(sql).value(0); }

    // The messages shown so far, "title|text".
    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (d.className.endsWith(QLatin1String("TFrmAvisoSistema")))
                textos << d.labels.value(1) + QLatin1Char('|') + d.labels.value(2);
        return textos;
    }
    QString todas() const { return mensagens().join(QLatin1Char('\n')); }

    // The register screen the main window shows in its current tab.
    template <typename T>
    T* abaAtual()
    {
        auto* tela = qobject_cast<T*>(janela->PageControl->currentWidget());
        if (!tela && janela->PageControl->currentWidget())
            tela = janela->PageControl->currentWidget()->findChild<T*>();
        return tela;
    }

    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    std::map<QString, std::function<int(QDialog&)>> passos;
    FakeSefaz sefaz;
    QTcpServer internet;
    std::unique_ptr<app::TfrmPrincipal> janela;
    int capturas = 0;
};

TEST_F(LojaNovaTest, AFirstSaleByBarcodeIsAuthorisedWithTheTerminalsCfopTheGtinAndTheShopsClock)
{
    // ---- 1. the first start: the company, its administrator, the login ----
    passos["TFrmCadEmpresa"] = [](QDialog& d) {
        auto& f = dynamic_cast<masterdata::TFrmCadEmpresa&>(d);
        digitar(f.edtRazaoSocial, QStringLiteral("Loja Teste Ltda"));
        digitar(f.edtNomeFantasia, QStringLiteral("Loja Teste"));
        digitar(f.EditCNPJ, QStringLiteral("11222333000181"));
        digitar(f.edtIE, QStringLiteral("110042490114"));
        digitar(f.edtEndereco, QStringLiteral("Rua das Flores"));
        digitar(f.edtNumero, QStringLiteral("100"));
        digitar(f.edtBairro, QStringLiteral("Centro"));
        digitar(f.edtCEP, QStringLiteral("01001000"));
        digitar(f.IDBEditDialog1->Edit(), QStringLiteral("3550308"));
        digitar(f.edtFone, QStringLiteral("1133334444"));
        EXPECT_EQ(f.edtUF->text(), QStringLiteral("SP")) << "the municipality brings its state";
        f.btnGravar->click();
        return f.result();
    };
    passos["TfrmCriarAdministrador"] = [](QDialog& d) {
        auto& f = dynamic_cast<app::TfrmCriarAdministrador&>(d);
        digitar(f.edtUsuario, QStringLiteral("dono"));
        digitar(f.edtSenha, QStringLiteral("segredo123"));
        digitar(f.edtConfirmacao, QStringLiteral("segredo123"));
        f.btnGravar->click();
        return f.result();
    };
    passos["TfrmLogin"] = [](QDialog& d) {
        auto& f = dynamic_cast<app::TfrmLogin&>(d);
        digitar(f.edtUsuario, QStringLiteral("dono"));
        digitar(f.edtSenha, QStringLiteral("segredo123"));
        QTest::keyClick(f.edtSenha, Qt::Key_Return);
        return f.result();
    };
    ASSERT_TRUE(app::TInicioSistema(*janela).Executar()) << todas().toStdString();
    QApplication::setActiveWindow(janela.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    capturar(*janela, QStringLiteral("Principal"));
    ASSERT_EQ(linhas(QStringLiteral("SELECT EMPRESA, CNPJ, END_UF, END_IDCIDADE FROM CONFIG_EMPRESAS")),
              QStringList{QStringLiteral("1|11.222.333/0001-81|SP|3550308")});
    const QString terminal = app::SessaoEmpresa().TerminalAtual().NOME;
    ASSERT_FALSE(terminal.isEmpty());

    // ---- 2. the settings: the store certificate, homologation, the CSC, this terminal ----
    const QString impressora = home.file(QStringLiteral("impressora.prn"));
    const QString serie = TestPki::get().serie(TestPki::Titular::Empresa);
    passos["TFrmSelecionarCertificado"] = [serie](QDialog& d) {
        auto* grade = w<QTableWidget>(d, "GradeCertificados");
        for (int i = 0; grade && i < grade->rowCount(); ++i)
            if (grade->item(i, 2)->text() == serie)
                grade->selectRow(i);
        return int(QDialog::Accepted);
    };
    passos["TFrmConfigEmpresa"] = [this, impressora](QDialog& d) {
        auto& f = dynamic_cast<masterdata::TFrmConfigEmpresa&>(d);
        escolher(w<QComboBox>(f, "cbSSLTipo"), QStringLiteral("WinCrypt"));
        digitar(f.EditSenhaA1, QString::fromLatin1(TestPki::senhaA1()));
        w<QAbstractButton>(f, "Button3")->click(); // the store's certificates
        capturar(f, QStringLiteral("TFrmConfigEmpresa-certificado"));
        escolher(w<QComboBox>(f, "cbAmbiente"), QStringLiteral("Homologação (Teste)"));
        digitar(w<QLineEdit>(f, "edtNFCeSerie"), QStringLiteral("1"));
        digitar(w<QLineEdit>(f, "edtIDCSC"), QStringLiteral("000001"));
        digitar(f.EditCSC, QStringLiteral("CSCTESTE0123456789ABCDEF01234567"));
        // This terminal: fiscal, the DANFCe on the receipt printer (a file here), NFC-e CFOP 5101 (its own production; a new terminal starts at 5102).
        escolher(w<QComboBox>(f, "cbTipoFiscal"), QStringLiteral("Fiscal"));
        escolher(w<QComboBox>(f, "cbFormatoImpressao"), QStringLiteral("Bobina (40 Colunas)"));
        for (auto* busca : f.findChildren<masterdata::TIDBEditDialog*>())
            if (busca->DataField() == QLatin1String("NFCE_CFOP"))
                digitar(busca->Edit(), QStringLiteral("5101"));
        escolher(w<QComboBox>(f, "cbModeloEscPos"), QStringLiteral("ppEscPosEpson"));
        digitar(w<QComboBox>(f, "cbPortaEscPos"), impressora);
        w<QPushButton>(f, "btnGravar")->setFocus();
        w<QPushButton>(f, "btnGravar")->click();
        return f.result();
    };
    acionar("AcEmpresa");
    EXPECT_EQ(linhas(QStringLiteral("SELECT NFE_SSL_TIPO, NFE_CERTIFICADO_NUMSERIE, NFE_AMBIENTE, NFCE_SERIE, NFCE_IDCSC "
                                    "FROM CONFIG_EMPRESAS")),
              QStringList{QStringLiteral("WINCRYPT|%1|1|1|000001").arg(serie)})
        << todas().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT PDVTIPOFISCAL, NFCE_DANFE, NFCE_CFOP, PORTAESCPOS FROM CONFIG_TERMINAIS")),
              QStringList{QStringLiteral("FISCAL|PDV|5101|") + impressora});

    // ---- 3. an NCM typed in ----
    acionar("AcNCM_CST");
    auto* ncm = abaAtual<invoices::TFrmCadTabelaNCM>();
    ASSERT_NE(ncm, nullptr);
    capturar(*janela, QStringLiteral("NCM"));
    QTest::keyClick(ncm, Qt::Key_F2);
    digitar(ncm->EditCodigo, QString::fromLatin1(kNCM));
    digitar(ncm->MemoDescricao, QStringLiteral("Queijos"));
    capturar(*janela, QStringLiteral("NCM-preenchido"));
    QTest::keyClick(ncm->MemoDescricao, Qt::Key_F5);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO FROM CAD_NCM")), QStringList{QString::fromLatin1(kNCM)}) << todas().toStdString();

    // ---- 4. a product without CFOP, with its EAN-13 ----
    acionar("AcProduto");
    auto* produto = abaAtual<masterdata::TFrmCadProdutos>();
    ASSERT_NE(produto, nullptr);
    capturar(*janela, QStringLiteral("Produto"));
    QTest::keyClick(produto, Qt::Key_F2);
    digitar(produto->EditGTIN, QString::fromLatin1(kGTIN));
    digitar(produto->EditDescricao, QStringLiteral("Queijo minas 500g"));
    digitar(produto->IDBEditDialog3->Edit(), QString::fromLatin1(kNCM));
    digitar(produto->EditPrecVenda, QStringLiteral("21,15"));
    // Its taxes as a Simples Nacional shop sells it: CSOSN 102, PIS and COFINS 49.
    escolher(w<QComboBox>(*produto, "cbCsosnIcms"), QStringLiteral("102 |"));
    escolher(w<QComboBox>(*produto, "cbCstPis"), QStringLiteral("49 |"));
    escolher(w<QComboBox>(*produto, "cbCstCofins"), QStringLiteral("49 |"));
    produto->EditDescricao->setFocus();
    capturar(*janela, QStringLiteral("Produto-preenchido"));
    QTest::keyClick(produto->EditDescricao, Qt::Key_F5);
    EXPECT_EQ(linhas(QStringLiteral("SELECT P.ID_NCM, P.PRC_VENDA, COALESCE(P.CFOP_DENTRO_ESTADO, 0), B.COD_BARRAS "
                                    "FROM CAD_PRODUTOS P JOIN CAD_PRODUTOS_CODBARRAS B ON B.ID_PRODUTO = P.CODIGO")),
              QStringList{QStringLiteral("%1|21.15|0|%2").arg(QLatin1String(kNCM), QLatin1String(kGTIN))})
        << todas().toStdString();

    // ---- 5. the point of sale: the shift, the barcode, the cash, the NFC-e ----
    QDateTime autorizadaEm;
    passos["TfrmAberturaCaixa"] = [](QDialog& d) {
        auto& f = dynamic_cast<finance::TfrmAberturaCaixa&>(d);
        QTest::keyClick(&f, Qt::Key_F2);
        return f.result();
    };
    passos["TFrmRecebimento"] = [](QDialog& d) {
        auto& f = dynamic_cast<pos::TFrmRecebimento&>(d);
        f.edtValor->clear();
        QTest::keyClicks(f.edtValor, QStringLiteral("50,00"));
        QTest::keyClick(f.edtValor, Qt::Key_Return);
        return f.result();
    };
    passos["TFrmPgtoPDV"] = [](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_F1); // cash
        QTest::keyClick(&d, Qt::Key_F5);
        return d.result();
    };
    int venda = 0;
    passos["TFrmPDV"] = [&](QDialog& d) {
        auto& pdv = dynamic_cast<pos::TFrmPDV&>(d);
        auto* produtoP = w<QLineEdit>(pdv, "EdtProdutoP");
        const auto tecla = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(produtoP->isEnabled() ? static_cast<QWidget*>(produtoP) : static_cast<QWidget*>(&pdv),
                            Qt::Key(k), m);
        };
        tecla(Qt::Key_A, Qt::ShiftModifier); // the shift
        ativar(pdv);                         // back from the shift's dialog, as the window manager does
        tecla(Qt::Key_F3);                   // a sale
        EXPECT_TRUE(produtoP->hasFocus()) << "the sale waits for the first code";
        venda = pdv.Venda().CodigoVenda();
        QTest::keyClicks(produtoP, QString::fromLatin1(kGTIN));
        tecla(Qt::Key_Return);
        capturar(pdv, QStringLiteral("TFrmPDV-item"));
        tecla(Qt::Key_F5);
        autorizadaEm = QDateTime::currentDateTime();
        return int(QDialog::Accepted);
    };
    QTest::keyClick(janela.get(), Qt::Key_F5);
    ASSERT_GT(venda, 0) << todas().toStdString();

    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || '|' || NFE_SITUACAOCODIGO || '|' || NUMERO_NOTAFISCAL FROM VENDAS")),
              QStringLiteral("TRANSMITIDO|100|1"))
        << todas().toStdString();
    for (const QString& m : mensagens())
        EXPECT_FALSE(m.startsWith(QLatin1String("Erro")) || m.startsWith(QLatin1String("Venda Não Concluída")))
            << m.toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA IS NOT NULL")),
              QStringList{QStringLiteral("DINHEIRO|21.15")});

    // ---- 6. the authorised document ----
    QFile arquivo(valor(QStringLiteral("SELECT NFE_ARQUIVO FROM VENDAS")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << arquivo.fileName().toStdString();
    const QString xml = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<cStat>100</cStat>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<CFOP>5101</CFOP>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cEAN>%1</cEAN>").arg(QLatin1String(kGTIN)))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cEANTrib>%1</cEANTrib>").arg(QLatin1String(kGTIN))));

    // dhEmi: the sale's date and time on São Paulo's clock, with its offset.
    const QRegularExpressionMatch dhEmi =
        QRegularExpression(QStringLiteral("<dhEmi>([^<]+)</dhEmi>")).match(xml);
    ASSERT_TRUE(dhEmi.hasMatch());
    const QString texto = dhEmi.captured(1);
    EXPECT_TRUE(texto.endsWith(QLatin1String("-03:00"))) << texto.toStdString(); // whatever this machine's zone
    const QDateTime emitida = QDateTime::fromString(texto, Qt::ISODate);
    ASSERT_TRUE(emitida.isValid()) << texto.toStdString();
    QDateTime daVenda;
    {
        db::Database& banco = app::dmConexao().DBConexao();
        db::Transaction t(banco);
        t.start();
        db::Query q(banco, t, QStringLiteral("SELECT DATA_ENTRADASAIDA, HORA FROM VENDAS"));
        q.open();
        daVenda = QDateTime(q.field(0).asDate(), q.field(1).asTime());
        t.commit();
    }
    const QDateTime relogioDaLoja = toolkit::DataHoraFiscalUF(daVenda, u"SP");
    EXPECT_EQ(emitida.toString(QStringLiteral("yyyy-MM-dd")), relogioDaLoja.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_LE(std::abs(emitida.secsTo(relogioDaLoja)), 120) << texto.toStdString() << " / "
                                                            << relogioDaLoja.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LE(emitida.toSecsSinceEpoch(), autorizadaEm.toSecsSinceEpoch());
}

} // namespace
} // namespace tolv::test
