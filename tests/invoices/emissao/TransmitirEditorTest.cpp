// "F3 | Transmitir" of the NF-e editor over the installed issuing: an issued NF-e closes the editor,
// a missing referenced key opens its tab, a contingency NF-e opens with only "Transmitir", and every
// field typed in the editor comes out in the issued XML.
#include "EmissaoFixture.h"

#include "invoices/nfe/FaturamentoNFe.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/nfe/TransmissaoNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "support/SefazQueLembra.h"
#include "app/log/FrmStatus.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/modulo/dmNFe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QLabel>
#include <QApplication>

#include <functional>

namespace tolv::test {
namespace {

// Typing as the user does, and reading an element of the issued XML.
void digitar(QWidget* e, const QString& texto)
{
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, texto);
}
void digitarCodigo(masterdata::TIDBEditDialog* edit, const QString& codigo)
{
    edit->Edit()->setFocus();
    edit->Edit()->clear();
    QTest::keyClicks(edit->Edit(), codigo);
    edit->RunQuickLookup();
    emit edit->Edit()->editingFinished();
}
// A cell of the item grid opened as a double click opens it (F2 saves in this screen), typed
// and confirmed; the event loop then runs, as between a user's keystrokes, until the cell is saved
// and the grid refilled from the database (its cells are new ones then).
void digitarCelula(QTableWidget* grade, int linha, int coluna, const QString& texto)
{
    grade->setFocus();
    grade->setCurrentCell(linha, coluna);
    // The editor of a cell typed before goes first, so the one found is this cell's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grade->editItem(grade->item(linha, coluna));
    const QList<QLineEdit*> editores = grade->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(editores.size(), 1);
    QLineEdit* editor = editores.first();
    const QTableWidgetItem* antes = grade->item(linha, coluna);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
    for (int espera = 0; espera < 500 && grade->item(linha, coluna) == antes; ++espera)
        QTest::qWait(10);
    ASSERT_NE(grade->item(linha, coluna), antes);
}
// "a/b": the text of the first <b> inside the first <a>; "det1/b" looks inside item 1's det.
QString elemento(const QString& xml, const QString& caminho)
{
    QString resto = xml;
    QStringList partes = caminho.split(QLatin1Char('/'));
    static const QRegularExpression det(QStringLiteral("^det(\\d+)$"));
    if (const QRegularExpressionMatch m = det.match(partes.first()); m.hasMatch()) {
        const QRegularExpression er(QStringLiteral("<det nItem=\"%1\">(.*?)</det>").arg(m.captured(1)),
                                    QRegularExpression::DotMatchesEverythingOption);
        resto = er.match(resto).captured(1);
        partes.removeFirst();
    }
    for (const QString& parte : partes) {
        const QRegularExpression er(QStringLiteral("<%1(?: [^>]*)?>(.*?)</%1>").arg(parte),
                                    QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = er.match(resto);
        if (!m.hasMatch())
            return QStringLiteral("<ausente>");
        resto = m.captured(1);
    }
    return resto;
}

struct TCampoXml
{
    const char* campo;   // what was typed, and where
    const char* caminho; // where it is read back (elemento)
    QString esperado;
};

class TransmitirEditorTest : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        invoices::TEmissaoNFe::RegistrarTransmissao();
    }
    void TearDown() override
    {
        invoices::DefinirTransmissaoNFe({});
        EmissaoFixture::TearDown();
    }
    template <class T>
    static T* filho(QWidget& w, const char* nome)
    {
        T* f = w.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }
    static QString cnpjValido(const QString& base12)
    {
        for (int n = 0; n < 100; ++n) {
            const QString c = base12 + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            if (toolkit::CNPJValido(c))
                return c;
        }
        return {};
    }
    // The issued XML of a sale, as stored.
    QString xmlEmitido(int aVenda)
    {
        QFile arquivo(linhas(QStringLiteral("SELECT NFE_ARQUIVO FROM VENDAS WHERE CODIGO = %1").arg(aVenda)).value(0));
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << arquivo.fileName().toStdString();
        return QString::fromUtf8(arquivo.readAll());
    }
    // Another sale of the NF-e number and key code given, one item of the product, authorised
    // by the fake SEFAZ when it is sent.
    void outraVenda(int aVenda, int aNumero, int aCNF, int aProduto, double aQuantidade, double aUnitario)
    {
        criarVenda({{"NUMERO_NOTAFISCAL", aNumero}, {"NFE_CNF", aCNF}}, aVenda);
        item(1, aProduto, aQuantidade, aUnitario, aVenda);
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'P' || ID_PRODUTO"));
        autorizar(chave(aNumero, aCNF));
    }
    // F2, then F3 confirmed: true when the sale's NF-e was authorised.
    bool gravarETransmitir(invoices::TFrmCadNFe& frm, int aVenda)
    {
        QTest::keyClick(&frm, Qt::Key_F2);
        EXPECT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled()) << textos().join(QLatin1Char('\n')).toStdString();
        presenter.answer(true);
        QTest::keyClick(&frm, Qt::Key_F3);
        const QString situacao = linhas(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = %1").arg(aVenda)).value(0);
        EXPECT_EQ(situacao, QStringLiteral("100")) << textos().join(QLatin1Char('\n')).toStdString();
        return situacao == QLatin1String("100");
    }
    static void conferir(const QString& xml, const std::vector<TCampoXml>& campos)
    {
        for (const TCampoXml& c : campos)
            EXPECT_EQ(elemento(xml, QString::fromLatin1(c.caminho)), c.esperado) << c.campo << " (" << c.caminho << ")";
    }
    static QString inscricaoValida(const QString& base, const QString& uf)
    {
        for (int n = 0; n < 100; ++n) {
            const QString ie = base + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            if (toolkit::ValidarIE(ie, uf))
                return ie;
        }
        return {};
    }
    // Besides customer 20 (a contributor in São Paulo): 30 a contributor in Paraná, 31 a final
    // consumer in Paraná, 32 a final consumer in São Paulo.
    void clientesDeOutrosTipos()
    {
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, INSC_ESTADUAL, CONTRIBUINTE_ICMS, FONE, END_CEP, "
                                "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (30, "
                                "'COMPRADORA CURITIBANA LTDA', :P0, :P1, '1', '(41) 3333-2222', '80010-000', 'RUA XV', '10', "
                                "'CENTRO', 4106902, 'CURITIBA', 'PR')"),
                 {cnpjValido(QStringLiteral("445566770001")), inscricaoValida(QStringLiteral("90123456"), QStringLiteral("PR"))});
        const struct { int codigo; const char* nome; const char* cpf; int cidade; const char* municipio; const char* uf; } consumidores[] = {
            {31, "ANA CONSUMIDORA", "529.982.247-25", 4106902, "CURITIBA", "PR"},
            {32, "BRUNO CONSUMIDOR", "111.444.777-35", 3550308, "SAO PAULO", "SP"},
        };
        for (const auto& c : consumidores)
            executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, END_ENDERECO, "
                                    "END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (:P0, :P1, :P2, '9', "
                                    "'80010-000', 'RUA A', '1', 'CENTRO', :P3, :P4, :P5)"),
                     {c.codigo, QString::fromLatin1(c.nome), QString::fromLatin1(c.cpf), c.cidade, QString::fromLatin1(c.municipio),
                      QString::fromLatin1(c.uf)});
    }
    // A new NF-e of that code to the customer, not yet numbered, with no item: what the editor
    // writes when the user starts one.
    void vendaSemItens(int aVenda, int aCliente)
    {
        criarVenda({{"NUMERO_NOTAFISCAL", 0}, {"NFE_CNF", QVariant()}, {"ID_CLIENTE", aCliente}, {"TOTAL_NF", 0},
                    {"ICMS_BASECALCULO", 0}, {"ICMS_VALOR", 0}},
                   aVenda);
    }
    // The purpose DEVOLUÇÃO and the operation ENTRADA chosen on the first page.
    void devolucaoDeEntrada(invoices::TFrmCadNFe& frm)
    {
        auto* finalidade = filho<QComboBox>(frm, "cbxFinalidade");
        finalidade->setFocus();
        QTest::keyClick(finalidade, Qt::Key_End);
        auto* operacao = filho<QComboBox>(frm, "cbxOperacao");
        operacao->setFocus();
        QTest::keyClick(operacao, Qt::Key_Home);
    }
    // The referenced key typed in its tab of the last page.
    void digitarChaveReferenciada(invoices::TFrmCadNFe& frm, const QString& aChave)
    {
        filho<QTabWidget>(frm, "pgcFinal")->setCurrentWidget(filho<QWidget>(frm, "tsChave"));
        auto* chave = filho<QLineEdit>(frm, "edtChave");
        chave->setFocus();
        chave->home(false);
        QTest::keyClicks(chave, aChave);
    }
    // The product of that reference typed in the search box and taken with Enter.
    void adicionar(invoices::TFrmCadNFe& frm, const QString& referencia)
    {
        auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
        digitar(pesquisa, referencia);
        QTest::keyClick(pesquisa, Qt::Key_Return);
    }
    // A sale of that code to the customer, made in the editor (the product of that reference in
    // the quantity typed in its cell) and issued: true when it was authorised.
    bool venderNoEditor(int aVenda, int aCliente, const QString& aReferencia, const QString& aQuantidade)
    {
        vendaSemItens(aVenda, aCliente);
        invoices::TFrmCadNFe frm;
        if (!frm.Abrir(aVenda))
            return false;
        frm.show();
        if (!frm.Proximo1())
            return false;
        adicionar(frm, aReferencia);
        digitarCelula(filho<QTableWidget>(frm, "grdItens"), 0, 5, aQuantidade);
        return frm.Proximo2() && gravarETransmitir(frm, aVenda);
    }
    // A return of that code by the customer made in the editor: DEVOLUÇÃO, ENTRADA, CFOP 1202
    // (aNoCabecalho then looks at the header), the product of that reference (in the quantity typed
    // in its cell, when given), the referenced key typed on the last page; issued: true when it
    // was authorised.
    bool devolverNoEditor(int aDevolucao, int aCliente, const QString& aChave, const QString& aReferencia,
                          const QString& aQuantidade = {}, const std::function<void(invoices::TFrmCadNFe&)>& aNoCabecalho = {})
    {
        vendaSemItens(aDevolucao, aCliente);
        invoices::TFrmCadNFe frm;
        if (!frm.Abrir(aDevolucao))
            return false;
        frm.show();
        devolucaoDeEntrada(frm);
        digitarCodigo(frm.edtCFOP, QStringLiteral("1202"));
        if (aNoCabecalho)
            aNoCabecalho(frm);
        if (!frm.Proximo1())
            return false;
        adicionar(frm, aReferencia);
        if (!aQuantidade.isEmpty())
            digitarCelula(filho<QTableWidget>(frm, "grdItens"), 0, 5, aQuantidade);
        if (!frm.Proximo2())
            return false;
        digitarChaveReferenciada(frm, aChave);
        return gravarETransmitir(frm, aDevolucao);
    }
};

TEST_F(TransmitirEditorTest, F3IssuesAndClosesTheEditor)
{
    autorizar();
    presenter.answer(true);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    filho<QPushButton>(frm, "btnTransmitir")->setEnabled(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("FECHADO|100"))
        << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(frm.isVisible());
}

// While SEFAZ processes the lot, the editor stays painted with the wait window above it (a window
// of the editor), saying what it waits for: the lot of this NF-e, by its receipt. The test's timer,
// run only by the events the wait processes, looks at it during the receipt's polls.
TEST_F(TransmitirEditorTest, TheReceiptPollsAreWordedAboveTheEditor)
{
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    lembra.receberLotes(1, 2); // received (103), then processing twice (105), then authorised
    invoices::dmNFe().FiscalNFe1().WebServices().Aguardar = [](unsigned) { QThread::msleep(2); };
    presenter.setShowWindows(true);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    QApplication::setActiveWindow(&frm);
    filho<QPushButton>(frm, "btnTransmitir")->setEnabled(true);
    QStringList vistos;
    bool daTela = true;
    QTimer relogio;
    relogio.setInterval(5);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        const app::TFrmStatus* espera = app::TFrmStatus::InstanciaExistente();
        if (!espera || !espera->isVisible() || lembra.recibos() == 0)
            return;
        if (!vistos.contains(espera->lblStatus->text()))
            vistos << espera->lblStatus->text();
        daTela = daTela && espera->isWindow() && espera->parentWidget() == &frm;
    });
    relogio.start();
    presenter.answer(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    relogio.stop();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("FECHADO|100"))
        << textos().join(QLatin1Char('\n')).toStdString();
    const QString recibo = vistos.filter(QStringLiteral("recibo")).value(0);
    EXPECT_TRUE(recibo.startsWith(QStringLiteral("A SEFAZ recebeu o lote da NF-e nº %1 (recibo ").arg(kNumero)))
        << vistos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(recibo.endsWith(QStringLiteral("): aguardando o resultado do processamento..."))) << recibo.toStdString();
    EXPECT_TRUE(daTela) << "a window of the editor";
}

// Freight and insurance typed after the instalment plan was generated change the total: the save
// says the instalments no longer match it and leaves the NF-e not ready to issue; F3 anyway is
// refused the same way before the confirmation, the stock and any request to SEFAZ. Generated again,
// the plan follows the new total and the NF-e is issued.
TEST_F(TransmitirEditorTest, InstalmentsThatNoLongerMatchTheTotalAreRefusedBeforeTheIssue)
{
    autorizar();
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    digitarCodigo(frm.edtForma, QStringLiteral("2")); // store credit, one instalment at 30 days
    ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
    filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
    filho<QPushButton>(frm, "btnGerar")->click();
    ASSERT_EQ(linhas(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringList{"150"});
    ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
    digitar(filho<QLineEdit>(frm, "edtFrete"), QStringLiteral("7,06"));
    digitar(filho<QLineEdit>(frm, "edtSeguro"), QStringLiteral("3,00"));
    presenter.clear();
    QTest::keyClick(&frm, Qt::Key_F5);
    EXPECT_FALSE(mostrou(QStringLiteral("Nota fiscal salva com sucesso!"))) << textos().join(QLatin1Char('\n')).toStdString();
    for (const char* trecho : {"Divergência nos valores:", "Total Parcelas: R$ 150,00", "Total NFe: R$ 160,06"})
        EXPECT_TRUE(mostrou(QString::fromUtf8(trecho))) << trecho << "\n" << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mostrou(invoices::TFaturamentoNFe::ParcelasDivergentes));
    EXPECT_FALSE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());
    EXPECT_EQ(filho<QTabWidget>(frm, "pgcItens")->currentWidget()->objectName(), "tsPagamento");
    EXPECT_EQ(venda(QStringLiteral("TOTAL_NF")), QStringLiteral("160.06"));

    // F3 regardless (the issue of the NF-e list): refused before anything of the issue happens.
    presenter.clear();
    presenter.answer(true);
    filho<QPushButton>(frm, "btnTransmitir")->setEnabled(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    EXPECT_TRUE(mostrou(invoices::TFaturamentoNFe::ParcelasDivergentes)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(venda(QStringLiteral("NFE_SITUACAOCODIGO, STATUS")), QStringLiteral("1|ABERTO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("200"));
    EXPECT_TRUE(saidasEstoque().isEmpty());

    // Deleted and generated again, the plan takes the new total.
    presenter.answer(true);
    filho<QPushButton>(frm, "btnExcluirReceber")->click();
    filho<QPushButton>(frm, "btnGerar")->click();
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringList{"160.06"});
    ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(gravarETransmitir(frm, kVenda));
}

// Freight typed after the first save: "F5 | Gravar" is needed again and "F3 | Transmitir" waits for
// it; F3 regardless saves what the screen shows before it issues, so the NF-e goes out with the
// freight the user sees (paid in cash), or, when a store-credit plan no longer follows the new
// total, is refused by the save's instalment check before anything is sent.
TEST_F(TransmitirEditorTest, FreightTypedAfterTheFirstSaveIsSavedBeforeTheIssue)
{
    const struct
    {
        const char* caso;
        int forma;        // 1 cash, 2 store credit in one instalment at 30 days
        bool emitida;
    } casos[] = {
        {"crediario com o plano de antes", 2, false},
        {"dinheiro", 1, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        presenter.clear();
        autorizar();
        const qsizetype pedidos = sefaz.pedidos().size();
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kVenda));
        frm.show();
        digitarCodigo(frm.edtForma, QString::number(c.forma));
        ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
        if (c.forma == 2) {
            filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
            filho<QPushButton>(frm, "btnGerar")->click();
            ASSERT_EQ(linhas(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE IDVENDA = 1")), QStringList{"150"});
        }
        ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
        QTest::keyClick(&frm, Qt::Key_F2);
        ASSERT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled()) << textos().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());

        digitar(filho<QLineEdit>(frm, "edtFrete"), QStringLiteral("10,00"));
        EXPECT_TRUE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
        EXPECT_FALSE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());
        presenter.answer(true);
        QTest::keyClick(&frm, Qt::Key_F3);
        EXPECT_EQ(sefaz.pedidos().size(), pedidos) << "F3 waits for the save";

        presenter.clear();
        presenter.answer(true);
        EXPECT_EQ(frm.Transmitir(), c.emitida) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(venda(QStringLiteral("VLR_FRETE, TOTAL_NF")), QStringLiteral("10|160"));
        if (c.emitida) {
            EXPECT_EQ(venda(QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("100"));
            conferir(xmlEmitido(kVenda), {{"frete", "ICMSTot/vFrete", QStringLiteral("10.00")},
                                          {"total com o frete", "ICMSTot/vNF", QStringLiteral("160.00")},
                                          {"valor pago", "detPag/vPag", QStringLiteral("160.00")}});
        } else {
            EXPECT_TRUE(mostrou(QStringLiteral("Total NFe: R$ 160,00"))) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(sefaz.pedidos().size(), pedidos);
            EXPECT_EQ(venda(QStringLiteral("NFE_SITUACAOCODIGO, STATUS")), QStringLiteral("1|ABERTO"));
            EXPECT_EQ(filho<QTabWidget>(frm, "pgcItens")->currentWidget()->objectName(), "tsPagamento");
        }
        // The next case starts from the sale as it was.
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        executar(QStringLiteral("UPDATE VENDAS SET VLR_FRETE = 0, TOTAL_NF = 150, NFE_SITUACAOCODIGO = '1', STATUS = 'ABERTO' "
                                "WHERE CODIGO = 1"));
    }
}

// A card NF-e (its one instalment of 150,00 generated) whose header form becomes cash, PIX or store
// credit, saved (F5) and issued (F3) from the header, the items or the last page: its card
// instalment goes with the save, and the issue writes the one payment record of the new form (the
// drawer's cash line, the bank's PIX credit, the store-credit title), nothing the card settlement
// would still expect from the acquirer.
TEST_F(TransmitirEditorTest, ACardNFeWhoseFormChangesKeepsNoCardInstalmentFromAnyPage)
{
    const struct
    {
        int forma; // 1 cash, 4 PIX, 2 store credit (one instalment at 30 days)
        const char* caixa; // the sale's drawer line (species|credit), empty: none
        int banco;         // the sale's bank credits
        int titulos;       // its receivables
    } formas[] = {{1, "DINHEIRO|150", 0, 0}, {4, "", 1, 0}, {2, "PRAZO|150", 0, 1}};
    int codigo = 10;
    for (const auto& f : formas)
        for (int pagina = 0; pagina < 3; ++pagina) {
            SCOPED_TRACE(QStringLiteral("forma %1, página %2").arg(f.forma).arg(pagina).toStdString());
            ++codigo;
            criarVenda({{"ID_FORMAPAGTO", 3}, {"NUMERO_NOTAFISCAL", codigo}, {"CARTAO_TPBANDEIRA", 1},
                        {"CARTAO_NUMERO_AUTORIZACAO", "AUT1"}},
                       codigo);
            item(1, 1, 1, 100, codigo);
            item(2, 2, 2, 25, codigo);
            executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'P' || ID_PRODUTO"));
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, PARCELA, ESPECIE, TIPO, QUITADO, "
                                    "CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO) VALUES (1, :P0, 150, 1, 'CARTAO CREDITO', "
                                    "'RECEBER', 'NAO', 'AUT1', 1, :P0 || '/001')"),
                     {codigo});
            autorizar(chave(codigo));
            presenter.clear();
            invoices::TFrmCadNFe frm;
            ASSERT_TRUE(frm.Abrir(codigo));
            frm.show();
            digitarCodigo(frm.edtForma, QString::number(f.forma));
            if (pagina >= 1)
                ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
            if (pagina >= 2 && f.forma == 2) {
                filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
                filho<QPushButton>(frm, "btnGerar")->click();
            }
            if (pagina >= 2)
                ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
            QTest::keyClick(&frm, Qt::Key_F5);
            EXPECT_TRUE(mostrou(QStringLiteral("Nota fiscal salva com sucesso!"))) << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}), QStringLiteral("0"));
            // Store credit is billed before it is issued (the issue asks for its instalments).
            if (f.forma == 2 && pagina < 2) {
                const db::Row linha =
                    db::readRows(banco(), QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(codigo)).value(0);
                ASSERT_TRUE(invoices::TFaturamentoNFe(banco()).GerarParcelasReceber(linha).ok());
            }
            presenter.answer(true);
            QTest::keyClick(&frm, Qt::Key_F3);
            ASSERT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = :P0"), {codigo}),
                      QStringLiteral("100"))
                << textos().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}), QStringLiteral("0"));
            EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0"), {codigo}),
                      *f.caixa ? QStringList{QString::fromLatin1(f.caixa)} : QStringList());
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE ID_VENDA = :P0"), {codigo}),
                      QString::number(f.banco));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}),
                      QString::number(f.titulos));
        }
}

// A card NF-e whose card instalments were deleted (F11 on the payment tab) is not saved for the issue
// nor issued: both say what moving on from the items says, and nothing reaches SEFAZ, the drawer or
// the stock. Generated again (F3 on the card box), it is issued with its instalment.
TEST_F(TransmitirEditorTest, ACardNFeWithoutItsCardInstalmentsIsNotIssued)
{
    const int codigo = 30;
    criarVenda({{"ID_FORMAPAGTO", 3}, {"NUMERO_NOTAFISCAL", codigo}, {"CARTAO_TPBANDEIRA", 1},
                {"CARTAO_NUMERO_AUTORIZACAO", "AUT1"}},
               codigo);
    item(1, 1, 1, 100, codigo);
    item(2, 2, 2, 25, codigo);
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'P' || ID_PRODUTO"));
    executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, PARCELA, ESPECIE, TIPO, QUITADO, CARTAO_NSU, "
                            "CARTAO_BANDEIRA, DOCUMENTO) VALUES (1, :P0, 150, 1, 'CARTAO CREDITO', 'RECEBER', 'NAO', 'AUT1', "
                            "1, '30/001')"),
             {codigo});
    autorizar(chave(codigo));
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(codigo));
    frm.show();
    ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
    filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
    presenter.answer(true);
    QTest::keyClick(&frm, Qt::Key_F11);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}), QStringLiteral("0"));

    presenter.clear();
    QTest::keyClick(&frm, Qt::Key_F5);
    EXPECT_TRUE(mostrou(invoices::TFaturamentoNFe::SemTransacaoCartao)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("Nota fiscal salva com sucesso!")));
    EXPECT_FALSE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());

    // "Transmitir" regardless: refused in the same words before anything of the issue happens.
    presenter.clear();
    presenter.answer(true);
    filho<QPushButton>(frm, "btnTransmitir")->setEnabled(true);
    filho<QPushButton>(frm, "btnTransmitir")->click();
    EXPECT_TRUE(mostrou(invoices::TFaturamentoNFe::SemTransacaoCartao)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = :P0"), {codigo}), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0"), {codigo}), QStringLiteral("0"));
    EXPECT_TRUE(saidasEstoque().isEmpty());

    // The issue's own check, for every road that issues it (the NF-e list too).
    presenter.clear();
    presenter.answer(true);
    EXPECT_EQ(transmitir(codigo), invoices::TEmissaoNFe::TResultado::ParcelasDivergentes);
    EXPECT_TRUE(mostrou(invoices::TFaturamentoNFe::SemTransacaoCartao)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

// An order of a weight line and a discounted line, imported into the editor and issued at SEFAZ:
// the NF-e carries the order's discount, its total and its cash line are the
// order's net, and the order is billed that day.
TEST_F(TransmitirEditorTest, AnImportedOrderIsIssuedAtItsNetTotal)
{
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, FORMAPAGTO, DATA, STATUS) "
                            "VALUES (70, 1, 20, 1, CURRENT_DATE, 'ABERTO')"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO, REFERENCIA, DESCRICAO, QTDE, "
                            "VLR_UNIT, DESCONTO) VALUES (1, 70, 1, 1, 'P1', 'PRODUTO 1', 2.75, 8.49, 0)"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO, REFERENCIA, DESCRICAO, QTDE, "
                            "VLR_UNIT, DESCONTO) VALUES (1, 70, 2, 2, 'P2', 'PRODUTO 2', 3, 13.45, 5.26)"));
    executar(QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 70)"));
    ASSERT_EQ(valor(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS WHERE CODIGO = 70")), QStringLiteral("61.58"));

    invoices::TEdicaoNFe edicao(banco());
    ASSERT_EQ(edicao.ImportarPedido(70), invoices::TEdicaoNFe::TResultado::Ok);
    const int venda = edicao.Codigo();
    presenter.answer(true);
    ASSERT_EQ(transmitir(venda), invoices::TEmissaoNFe::TResultado::Autorizada) << textos().join(QLatin1Char('\n')).toStdString();
    conferir(xmlEmitido(venda), {{"total", "ICMSTot/vNF", QStringLiteral("61.58")},
                                 {"desconto", "ICMSTot/vDesc", QStringLiteral("2.12")},
                                 {"desconto da linha", "det2/vDesc", QStringLiteral("2.12")},
                                 {"quantidade pesada", "det1/qCom", QStringLiteral("2.7500")},
                                 {"pago", "detPag/vPag", QStringLiteral("61.58")}});
    EXPECT_EQ(linhas(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = %1").arg(venda)), QStringList{"61.58"});
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = %1").arg(venda)),
              QStringList{"61.58"});
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, IIF(DATA_FATURAMENTO = CURRENT_DATE, 'HOJE', 'OUTRO') FROM PEDIDOS "
                                    "WHERE CODIGO = 70")),
              QStringList{"FATURADO|HOJE"});
}

// A document issued in contingency is sent as it was stored: nothing of it can be typed.
TEST_F(TransmitirEditorTest, NothingOfAContingencyNFeCanBeTyped)
{
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '7', STATUS = 'FECHADO' WHERE CODIGO = 1"));
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    EXPECT_TRUE(frm.SomenteLeitura());
    ASSERT_TRUE(frm.Proximo1());
    ASSERT_TRUE(frm.Proximo2());
    auto* frete = filho<QLineEdit>(frm, "edtFrete");
    const QString antes = frete->text();
    digitar(frete, QStringLiteral("10,00"));
    EXPECT_EQ(frete->text(), antes);
    EXPECT_FALSE(frm.edtForma->isEnabled());
    EXPECT_FALSE(filho<QComboBox>(frm, "cbxFrete")->isEnabled());
    EXPECT_FALSE(frm.Gravar());
    EXPECT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE, TOTAL_NF")), QStringLiteral("0|150"));
}

// A document that cannot be composed (an item's CSOSN outside the code table) stops the issue with
// the composition's one message; the sale stays open and the editor with it.
TEST_F(TransmitirEditorTest, CompositionErrorIsShownOnceAndKeepsTheSaleOpen)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = 0"));
    presenter.answer(true);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    EXPECT_FALSE(frm.Transmitir());
    const QStringList mostrados = textos();
    const QStringList doErro = mostrados.filter(QStringLiteral("TCSOSNIcms"));
    ASSERT_EQ(doErro.size(), 1) << mostrados.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(doErro[0].contains(QStringLiteral("Erro ao gerar NFe: Valor string inválido para TCSOSNIcms: 0")));
    EXPECT_TRUE(mostrados.filter(QStringLiteral("Operação abortada")).isEmpty());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
}

TEST_F(TransmitirEditorTest, MissingReferencedKeyOpensItsTab)
{
    executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = '3' WHERE CODIGO = 1"));
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    EXPECT_FALSE(frm.Transmitir());
    EXPECT_TRUE(mostrou(QStringLiteral("Informe a chave referenciada")));
    EXPECT_EQ(filho<QTabWidget>(frm, "pgcFinal")->currentWidget(), filho<QWidget>(frm, "tsChave"));
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
}

TEST_F(TransmitirEditorTest, ContingencyNFeOpensWithOnlyTransmit)
{
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '7', STATUS = 'FECHADO' WHERE CODIGO = 1"));
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    EXPECT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
}

// Every field the editor offers, typed on its pages as the user goes through them, saved with F2,
// issued with F3 against the fake SEFAZ and read back from the issued XML. The first NF-e is a
// sale billed in store-credit instalments with a carrier; the second a return of goods coming in,
// with its referenced key (its freight and insurance typed give way to the referenced NF-e's); the third a credit card sale. (The seller is
// kept with the sale but goes into no field of the document.)
TEST_F(TransmitirEditorTest, EveryFieldTypedInTheEditorIsInTheIssuedXml)
{
    const QString cnpjCliente = cnpjValido(QStringLiteral("343536370001"));
    const QString cnpjTransportadora = cnpjValido(QStringLiteral("606462880001"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, INSC_ESTADUAL, CONTRIBUINTE_ICMS, FONE, END_CEP, "
                            "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (21, "
                            "'COMPRADORA CAMPINEIRA LTDA', :P0, :P1, '1', '(11) 3333-2222', '01001-000', 'AVENIDA BRASIL', "
                            "'250', 'SE', 3550308, 'SAO PAULO', 'SP')"),
             {cnpjCliente, valor(QStringLiteral("SELECT INSC_ESTADUAL FROM CAD_CLIENTES WHERE CODIGO = 20"))});
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, CPF_CNPJ, RG_IE, END_ENDERECO, END_CIDADE, END_UF) "
                            "VALUES (5, 'TRANSPORTES TESTE', :P0, '', 'RUA A', 'CURITIBA', 'PR')"),
             {cnpjTransportadora});
    // A product without a CFOP of its own: its item takes the NF-e's.
    produto(3, QStringLiteral("P3"), QStringLiteral("PRODUTO SEM CFOP"), 10, 5);
    // Its GTIN is kept among its further codes only.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (3, '7891000315507')"));
    // Items written by the editor carry their product's reference.
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'P' || ID_PRODUTO"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ORIGEM = 0, ID_CSOSN_ICMS = 102, ID_CST_IPI = 99, "
                            "CFOP_DENTRO_ESTADO = NULL, CFOP_FORA_ESTADO = NULL WHERE CODIGO = 3"));

    {
        autorizar();
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kVenda));
        frm.show();
        // Header: customer, payment form, CFOP (the codes the fixture's CFOP table holds).
        digitarCodigo(frm.edtCliente, QStringLiteral("21"));
        digitarCodigo(frm.edtForma, QStringLiteral("2"));
        digitarCodigo(frm.edtCFOP, QStringLiteral("6101"));
        ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
        // Items: a product by its reference, its quantity and discount typed, item 1's CFOP typed.
        auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
        digitar(pesquisa, QStringLiteral("P3"));
        QTest::keyClick(pesquisa, Qt::Key_Return);
        auto* itens = filho<QTableWidget>(frm, "grdItens");
        ASSERT_EQ(itens->rowCount(), 3) << textos().join(QLatin1Char('\n')).toStdString();
        digitarCelula(itens, 2, 5, QStringLiteral("3"));
        digitarCelula(itens, 2, 7, QStringLiteral("10"));
        digitarCelula(itens, 0, 3, QStringLiteral("6403"));
        // Billing: the form's instalments.
        filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
        filho<QPushButton>(frm, "btnGerar")->click();
        ASSERT_EQ(filho<QTableWidget>(frm, "grdReceber")->rowCount(), 1);
        ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
        // Transport and additional information.
        auto* modalidade = filho<QComboBox>(frm, "cbxFrete");
        modalidade->setFocus();
        QTest::keyClick(modalidade, Qt::Key_Home);
        QTest::keyClick(modalidade, Qt::Key_Down); // "1": by the recipient
        digitarCodigo(frm.edtTransportadora, QStringLiteral("5"));
        digitar(filho<QLineEdit>(frm, "edtFreteQuantidade"), QStringLiteral("2"));
        digitar(filho<QLineEdit>(frm, "edtFreteEspecie"), QStringLiteral("FARDO"));
        digitar(filho<QLineEdit>(frm, "edtFreteMarca"), QStringLiteral("TOLV"));
        digitar(filho<QLineEdit>(frm, "edtFreteNumero"), QStringLiteral("7"));
        digitar(filho<QLineEdit>(frm, "edtFretePBruto"), QStringLiteral("12,5"));
        digitar(filho<QLineEdit>(frm, "edtFretePLiquido"), QStringLiteral("11,25"));
        digitar(filho<QPlainTextEdit>(frm, "mmOBS1"), QStringLiteral("ENTREGAR PELA MANHA"));
        digitar(filho<QPlainTextEdit>(frm, "mmOBS2"), QStringLiteral("DOCUMENTO EMITIDO EM TESTE"));
        ASSERT_TRUE(gravarETransmitir(frm, kVenda));
    }
    conferir(xmlEmitido(kVenda),
             {
                 {"cliente (o nome, em homologacao, e o da SEFAZ)", "dest/CNPJ", cnpjCliente},
                 {"endereco do cliente", "enderDest/xLgr", QStringLiteral("AVENIDA BRASIL")},
                 {"CFOP da nota (descricao como cadastrada)", "ide/natOp", QStringLiteral("VENDA DE PRODUÇÃO DO ESTABELECIMENTO")},
                 {"finalidade normal", "ide/finNFe", QStringLiteral("1")},
                 {"operacao de saida", "ide/tpNF", QStringLiteral("1")},
                 {"CFOP digitado no item 1", "det1/CFOP", QStringLiteral("6403")},
                 {"item 2 com o seu CFOP", "det2/CFOP", QStringLiteral("6102")},
                 {"item sem CFOP do produto", "det3/CFOP", QStringLiteral("6101")},
                 {"produto pesquisado", "det3/xProd", QStringLiteral("PRODUTO SEM CFOP")},
                 {"GTIN do produto", "det3/cEAN", QStringLiteral("7891000315507")},
                 {"GTIN tributavel", "det3/cEANTrib", QStringLiteral("7891000315507")},
                 {"produto sem GTIN", "det2/cEAN", QStringLiteral("SEM GTIN")},
                 {"quantidade digitada", "det3/qCom", QStringLiteral("3.0000")},
                 {"desconto digitado (10 %)", "det3/vDesc", QStringLiteral("3.00")},
                 {"total da nota", "ICMSTot/vNF", QStringLiteral("177.00")},
                 {"forma de pagamento", "detPag/tPag", QStringLiteral("05")},
                 {"valor pago", "detPag/vPag", QStringLiteral("177.00")},
                 {"parcela", "dup/nDup", QStringLiteral("001")},
                 {"vencimento", "dup/dVenc", QDate::currentDate().addDays(30).toString(Qt::ISODate)},
                 {"valor da parcela", "dup/vDup", QStringLiteral("177.00")},
                 {"modalidade do frete", "transp/modFrete", QStringLiteral("1")},
                 {"transportadora", "transporta/xNome", QStringLiteral("TRANSPORTES TESTE")},
                 {"CNPJ da transportadora", "transporta/CNPJ", cnpjTransportadora},
                 {"volumes", "vol/qVol", QStringLiteral("2")},
                 {"especie", "vol/esp", QStringLiteral("FARDO")},
                 {"marca", "vol/marca", QStringLiteral("TOLV")},
                 {"numeracao", "vol/nVol", QStringLiteral("7")},
                 {"peso liquido", "vol/pesoL", QStringLiteral("11.250")},
                 {"peso bruto", "vol/pesoB", QStringLiteral("12.500")},
                 {"informacoes complementares", "infAdic/infCpl", QStringLiteral("ENTREGAR PELA MANHA")},
                 {"informacoes ao fisco", "infAdic/infAdFisco", QStringLiteral("DOCUMENTO EMITIDO EM TESTE")},
             });

    // The return: a second sale with its own number and code.
    constexpr int kDevolucao = 2;
    outraVenda(kDevolucao, 58, 37125846, 2, 2, 25);
    const QString referenciada = chave();
    {
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kDevolucao));
        frm.show();
        devolucaoDeEntrada(frm);
        // the buyer of the referenced NF-e returns it
        digitarCodigo(frm.edtCliente, QStringLiteral("21"));
        // an entrance carries a CFOP of entrance: the return's, typed over the sale's (the item
        // takes it for the customer's other state)
        digitarCodigo(frm.edtCFOP, QStringLiteral("1202"));
        ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
        digitarChaveReferenciada(frm, referenciada);
        filho<QTabWidget>(frm, "pgcFinal")->setCurrentWidget(filho<QWidget>(frm, "tsCalculoImposto"));
        digitar(filho<QLineEdit>(frm, "edtFrete"), QStringLiteral("10,00"));
        digitar(filho<QLineEdit>(frm, "edtSeguro"), QStringLiteral("0,04"));
        ASSERT_TRUE(gravarETransmitir(frm, kDevolucao));
        EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_FRETE, VLR_SEGURO, TOTAL_NF FROM VENDAS WHERE CODIGO = :P0"), {kDevolucao}),
                  QStringList{QStringLiteral("0|0|50")});
    }
    conferir(xmlEmitido(kDevolucao),
             {
                 {"finalidade devolucao", "ide/finNFe", QStringLiteral("4")},
                 {"operacao de entrada", "ide/tpNF", QStringLiteral("0")},
                 {"CFOP de devolucao", "det1/CFOP", QStringLiteral("2202")},
                 {"chave referenciada", "NFref/refNFe", referenciada},
                 // the return of an NF-e kept here carries the freight and insurance its items held in
                 // it (none), whatever was typed
                 {"frete da nota referenciada", "ICMSTot/vFrete", QStringLiteral("0.00")},
                 {"seguro da nota referenciada", "ICMSTot/vSeg", QStringLiteral("0.00")},
                 {"item sem frete", "det1/vFrete", QStringLiteral("<ausente>")},
                 {"total dos itens", "ICMSTot/vNF", QStringLiteral("50.00")},
                 {"devolucao sem pagamento", "detPag/tPag", QStringLiteral("90")},
                 {"valor sem pagamento", "detPag/vPag", QStringLiteral("0.00")},
             });

    // A credit card sale: the card's form, brand and authorisation typed on the payment tab.
    constexpr int kCartao = 3;
    outraVenda(kCartao, 59, 52718364, 1, 1, 100);
    {
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kCartao));
        frm.show();
        digitarCodigo(frm.edtForma, QStringLiteral("3"));
        ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
        filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
        ASSERT_TRUE(filho<QWidget>(frm, "grpCartao")->isVisible());
        auto* forma = filho<QComboBox>(frm, "cbxFormaCartao");
        forma->setFocus();
        QTest::keyClick(forma, Qt::Key_Home);
        auto* bandeira = filho<QComboBox>(frm, "cbxBandeira");
        bandeira->setFocus();
        QTest::keyClick(bandeira, Qt::Key_Home); // VISA
        digitar(filho<QLineEdit>(frm, "edtNSU"), QStringLiteral("AUT123456"));
        QTest::keyClick(&frm, Qt::Key_F3); // on the card group: the card's instalments
        ASSERT_EQ(filho<QTableWidget>(frm, "grdGruposCartao")->rowCount(), 1) << textos().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(gravarETransmitir(frm, kCartao));
    }
    conferir(xmlEmitido(kCartao),
             {
                 {"cartao de credito", "detPag/tPag", QStringLiteral("03")},
                 {"valor no cartao", "detPag/vPag", QStringLiteral("100.00")},
                 {"cartao sem integracao", "card/tpIntegra", QStringLiteral("2")},
                 {"bandeira", "card/tBand", QStringLiteral("01")},
                 {"autorizacao", "card/cAut", QStringLiteral("AUT123456")},
             });
}

// A document whose item fails the layout's check names that item and the field to fix in the text
// the user sees, with no placeholder of the alert format left in it: through the alert when the
// writer raised one, else through the schema check's first error.
TEST_F(TransmitirEditorTest, ACheckFailedInsideAnItemNamesTheItem)
{
    const struct
    {
        const char* caso;
        QVariant cfop;
        const char* nomeado;
    } casos[] = {
        {"CFOP vazio: o alerta", QVariant(), "[ Item 2 - CFOP ]"},
        {"CFOP 0: o schema", 0, "item 2, campo CFOP - "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET CFOP = :P0 WHERE CODIGO = 1 AND ITEM = 2"), {c.cfop});
        presenter.clear();
        presenter.answer(true);
        invoices::TFrmCadNFe frm;
        ASSERT_TRUE(frm.Abrir(kVenda));
        frm.show();
        EXPECT_FALSE(frm.Transmitir());
        const QString todos = textos().join(QLatin1Char('\n'));
        EXPECT_TRUE(todos.contains(QStringLiteral("Erro ao transmitir a NF-e: Falha na validação dos dados da nota: 57")))
            << todos.toStdString();
        EXPECT_TRUE(todos.contains(QLatin1String(c.nomeado))) << todos.toStdString();
        EXPECT_FALSE(todos.contains(QLatin1String("Item 1 - ")) || todos.contains(QLatin1String("item 1,"))) << todos.toStdString();
        EXPECT_FALSE(todos.contains(QLatin1Char('%'))) << todos.toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    }
}

// A customer changed on the first page after the items were typed ("Voltar" back to it, then
// "Próximo" again) computes every item again as saving the item does: the CFOP and the rate of
// the new customer's state, the freight's share in the base at that rate, the IPI in the base of a
// final consumer (and out of a contributor's), the destination's share and the non-contributor's
// CFOP (6108) only for a consumer in another state. Each NF-e is issued and read back from the XML
// SEFAZ received.
TEST_F(TransmitirEditorTest, ACustomerChangedAfterTheItemsRecomputesEveryItem)
{
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    clientesDeOutrosTipos();
    const struct
    {
        const char* caso;
        int de, para;
        const char* frete; // typed on the last page before going back
        double ipi;        // the product's IPI rate
        const char *cfop, *pICMS, *vBC, *vICMS, *pICMSInter;
    } casos[] = {
        {"contribuinte de SP para contribuinte do PR", 20, 30, "", 0, "5102", "18.0000", "100.00", "18.00", "<ausente>"},
        {"contribuinte do PR para contribuinte de SP", 30, 20, "", 0, "6102", "12.0000", "100.00", "12.00", "<ausente>"},
        {"SP para PR com frete", 20, 30, "10,00", 0, "5102", "18.0000", "110.00", "19.80", "<ausente>"},
        {"PR para SP com frete", 30, 20, "10,00", 0, "6102", "12.0000", "110.00", "13.20", "<ausente>"},
        {"contribuinte para consumidor, com IPI", 30, 31, "", 10, "5102", "18.0000", "110.00", "19.80", "<ausente>"},
        {"consumidor para contribuinte, com IPI", 31, 30, "", 10, "5102", "18.0000", "100.00", "18.00", "<ausente>"},
        {"consumidor de SP para consumidor do PR", 32, 31, "", 0, "5102", "18.0000", "100.00", "18.00", "<ausente>"},
        {"consumidor do PR para consumidor de SP", 31, 32, "", 0, "6108", "12.0000", "100.00", "12.00", "12.00"},
    };
    int venda = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        presenter.clear();
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = :P0 WHERE CODIGO = 1"), {c.ipi});
        vendaSemItens(++venda, c.de);
        {
            invoices::TFrmCadNFe frm;
            ASSERT_TRUE(frm.Abrir(venda));
            frm.show();
            digitarCodigo(frm.edtCliente, QString::number(c.de));
            ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
            adicionar(frm, QStringLiteral("P1"));
            ASSERT_EQ(filho<QTableWidget>(frm, "grdItens")->rowCount(), 1) << textos().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
            if (*c.frete) {
                digitar(filho<QLineEdit>(frm, "edtFrete"), QString::fromLatin1(c.frete));
                QTest::keyClick(&frm, Qt::Key_F2);
            }
            filho<QPushButton>(frm, "btnVoltar3")->click();
            filho<QPushButton>(frm, "btnVoltar2")->click();
            digitarCodigo(frm.edtCliente, QString::number(c.para));
            ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(gravarETransmitir(frm, venda));
        }
        ASSERT_FALSE(lembra.documentos().isEmpty());
        const QString xml = QString::fromUtf8(lembra.documentos().last().nfe);
        conferir(xml, {{"CFOP", "det1/CFOP", QString::fromLatin1(c.cfop)},
                       {"aliquota", "det1/ICMS/pICMS", QString::fromLatin1(c.pICMS)},
                       {"base", "det1/ICMS/vBC", QString::fromLatin1(c.vBC)},
                       {"ICMS", "det1/ICMS/vICMS", QString::fromLatin1(c.vICMS)},
                       {"total do ICMS", "ICMSTot/vICMS", QString::fromLatin1(c.vICMS)},
                       {"partilha do destino", "det1/ICMSUFDest/pICMSInter", QString::fromLatin1(c.pICMSInter)}});
    }
}

// The return of one of the two units an authorised NF-e sold, from a new database: the return's
// CFOP is found in the seeded table, and its item is what the sale wrote in half, not today's
// price and taxes: the product value and ICMS of one unit as sold, its IPI given back in its own
// group (vIPIDevol) with the share returned (pDevol 50), no billing on a document without payment.
// The document SEFAZ received passes the schema and the rule table.
TEST_F(TransmitirEditorTest, APartReturnOfAnAuthorisedNFeIsValuedAsItWasSold)
{
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    clientesDeOutrosTipos();
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_IPI = 10 WHERE CODIGO = 1"));
    constexpr int kVendida = 11;
    ASSERT_TRUE(venderNoEditor(kVendida, 30, QStringLiteral("P1"), QStringLiteral("2"))) << textos().join(QLatin1Char('\n')).toStdString();
    const QString vendida = valor(QStringLiteral("SELECT NFE_CHAVEACESSO FROM VENDAS WHERE CODIGO = %1").arg(kVendida));
    ASSERT_EQ(vendida.size(), 44);
    conferir(QString::fromUtf8(lembra.documentos().last().nfe),
             {{"IPI vendido", "det1/IPI/vIPI", QStringLiteral("20.00")}, {"ICMS vendido", "det1/ICMS/vICMS", QStringLiteral("36.00")}});
    // Prices and rates change after the sale.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 90, ALIQ_ICMS = 12, ALIQ_IPI = 5 WHERE CODIGO = 1"));

    constexpr int kDevolucao = 12;
    ASSERT_TRUE(devolverNoEditor(kDevolucao, 30, vendida, QStringLiteral("P1"), {}, [this](invoices::TFrmCadNFe& frm) {
        EXPECT_EQ(filho<QLineEdit>(frm, "edtNomeCFOP")->text().toUpper(),
                  QStringLiteral("DEVOLUÇÃO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS"));
    })) << textos().join(QLatin1Char('\n')).toStdString();
    const QString xml = QString::fromUtf8(lembra.documentos().last().nfe);
    conferir(xml, {
                      {"devolucao", "ide/finNFe", QStringLiteral("4")},
                      {"entrada", "ide/tpNF", QStringLiteral("0")},
                      {"nota devolvida", "NFref/refNFe", vendida},
                      {"CFOP da devolucao", "det1/CFOP", QStringLiteral("1202")},
                      {"quantidade devolvida", "det1/qCom", QStringLiteral("1.0000")},
                      {"valor de uma unidade como vendida", "det1/vProd", QStringLiteral("100.00")},
                      {"base do ICMS vendido", "det1/ICMS/vBC", QStringLiteral("100.00")},
                      {"aliquota vendida", "det1/ICMS/pICMS", QStringLiteral("18.0000")},
                      {"metade do ICMS vendido", "det1/ICMS/vICMS", QStringLiteral("18.00")},
                      {"parte devolvida", "det1/impostoDevol/pDevol", QStringLiteral("50.00")},
                      {"metade do IPI vendido", "det1/impostoDevol/IPI/vIPIDevol", QStringLiteral("10.00")},
                      {"IPI devolvido no total", "ICMSTot/vIPIDevol", QStringLiteral("10.00")},
                      {"total", "ICMSTot/vNF", QStringLiteral("110.00")},
                      {"sem pagamento", "detPag/tPag", QStringLiteral("90")},
                      {"sem cobranca", "cobr", QStringLiteral("<ausente>")},
                  });
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = %1").arg(kDevolucao)), QStringLiteral("110"));

    // The document as SEFAZ received it passes the schema and the rule table.
    fiscal::TNotasFiscais& notas = dm->FiscalNFe1().NotasFiscais();
    notas.Clear();
    ASSERT_TRUE(notas.LoadFromString(xml));
    EXPECT_NO_THROW(notas.Validar());
    QString erros;
    EXPECT_TRUE(notas.ValidarRegrasdeNegocios(erros)) << erros.toStdString();
}

// A weighed line returned in three pieces through the editor, each issued: the returns SEFAZ
// receives carry 1,25, 1,25 and 1,24 as their vProd (the 3,74 that 0,750 kg at 4,99 sold, each
// within a cent of its price times its quantity) and pass the rule table; their vNF add up to the
// sale's.
TEST_F(TransmitirEditorTest, AWeighedLineReturnedInPiecesGivesBackWhatItSold)
{
    SefazQueLembra lembra(sefaz, "/NFe_PR_H");
    clientesDeOutrosTipos();
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 4.99, UNIDADE = 'KG' WHERE CODIGO = 1"));
    constexpr int kVendida = 41;
    ASSERT_TRUE(venderNoEditor(kVendida, 30, QStringLiteral("P1"), QStringLiteral("0,750"))) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(elemento(QString::fromUtf8(lembra.documentos().last().nfe), QStringLiteral("ICMSTot/vNF")), QStringLiteral("3.74"));
    const QString vendida = valor(QStringLiteral("SELECT NFE_CHAVEACESSO FROM VENDAS WHERE CODIGO = %1").arg(kVendida));
    ASSERT_EQ(vendida.size(), 44);

    QStringList produtos, totais;
    for (int parte = 0; parte < 3; ++parte) {
        SCOPED_TRACE(parte);
        ASSERT_TRUE(devolverNoEditor(kVendida + 1 + parte, 30, vendida, QStringLiteral("P1"), QStringLiteral("0,250")))
            << textos().join(QLatin1Char('\n')).toStdString();
        const QString xml = QString::fromUtf8(lembra.documentos().last().nfe);
        EXPECT_EQ(elemento(xml, QStringLiteral("det1/qCom")), QStringLiteral("0.2500"));
        produtos << elemento(xml, QStringLiteral("det1/vProd"));
        totais << elemento(xml, QStringLiteral("ICMSTot/vNF"));
        fiscal::TNotasFiscais& notas = dm->FiscalNFe1().NotasFiscais();
        notas.Clear();
        ASSERT_TRUE(notas.LoadFromString(xml));
        QString erros;
        EXPECT_TRUE(notas.ValidarRegrasdeNegocios(erros)) << erros.toStdString();
    }
    EXPECT_EQ(produtos, (QStringList{"1.25", "1.25", "1.24"}));
    EXPECT_EQ(totais, (QStringList{"1.25", "1.25", "1.24"}));
}

} // namespace
} // namespace tolv::test
