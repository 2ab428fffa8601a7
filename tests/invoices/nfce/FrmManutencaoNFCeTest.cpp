// The NFC-e management screen offscreen: the offline warning and tab on showing, what each tab
// lists, and the function keys driving the transmission, cancellation, disabling, recovery and the
// text receipt against the fake SEFAZ.
#include "NFCeNotasFixture.h"
#include "app/configuracao/InfFile.h"
#include "app/documentos/TextoGuardado.h"

#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "invoices/nfce/FrmInutilizarNFCe.h"
#include "invoices/nfce/FrmManutencaoNFCe.h"
#include "invoices/nfce/FrmNFCeCancelar.h"
#include "invoices/nfce/ListaNFCe.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "support/FusoDaMaquina.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include "invoices/modulo/dmNFe.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/Printing.h"
#include "support/PdfTools.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QAction>
#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

using namespace tolv;
using invoices::TFrmManutencaoNFCe;
using test::kChaveNFCe;

namespace {

// Builds the authorisation service's reply around a ready-made protocol. The outer cStat 104
// speaks of the lot alone; the result of the NFC-e itself is in `protocolo`, which is pasted in as
// raw XML and so must already be a complete fragment, such as the one test::protNeFNFCe returns.
QByteArray respostaAutorizacao(const QByteArray& protocolo)
{
    return test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"><retEnviNFe " + test::kNsNFe +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote "
        "processado</xMotivo><cUF>35</cUF><dhRecbto>2025-03-10T14:30:05-03:00</dhRecbto>" +
        protocolo + "</retEnviNFe></nfeResultMsg>");
}

// Only the status code varies in this reply. Year, CNPJ, series 2 and the range 500 to 501 are
// fixed text, so a test that uses it has to type that same series and range in the disabling
// dialog. The reason also stays "homologado" whatever code is passed.
QByteArray respostaInutilizacao(int cStat)
{
    return test::envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4\"><retInutNFe " + test::kNsNFe +
        " versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF>"
        "<ano>26</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>2</serie><nNFIni>500</nNFIni><nNFFin>501</nNFFin>"
        "<dhRecbto>2026-03-12T08:00:00-03:00</dhRecbto><nProt>135260000000200</nProt></infInut></retInutNFe>"
        "</nfeResultMsg>");
}

// Holds the one screen under test and the receipts it previews. A test usually inserts its sales,
// calls abrir(), picks a row and sends a key to the form, then checks three things: the database,
// the requests the fake SEFAZ got and the boxes the presenter recorded.
class FrmManutencaoNFCeTest : public test::NFCeNotasFixture
{
protected:
    // The base is set up first because terminal() already writes to its database. A fatal
    // assertion in the base leaves only the base's own function, hence the explicit check before
    // going on.
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        if (HasFatalFailure())
            return;
        terminal(QStringLiteral("FISCAL"));
        // Diverts the text preview into `recibos`. Each call adds one whole receipt as a list of
        // lines, so recibos.size() counts receipts and not lines.
        app::DefinirVisualizadorPDV([this](app::TPosPrinterModelo, const QString&, const QStringList& texto) {
            recibos << texto;
        });
    }

    // The order matters: the preview hook captures `this`, so it is taken out before the fixture
    // goes away, and the screen is destroyed before the base takes down what it worked on. Left to
    // its unique_ptr, the form would live until after the base's TearDown.
    void TearDown() override
    {
        app::DefinirVisualizadorPDV({});
        form.reset();
        NFCeNotasFixture::TearDown();
    }

    // Replaces the row of CAIXA01 with one of the given fiscal type, for company 1 and series 2.
    // The delete before the insert lets a test call it a second time: SetUp leaves a FISCAL
    // terminal, and the non-fiscal tests switch it to NAO FISCAL before they open the screen.
    void terminal(const QString& tipo)
    {
        executar(QStringLiteral("DELETE FROM CONFIG_TERMINAIS WHERE NOME = 'CAIXA01'"));
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL, SERIE) VALUES ('CAIXA01', 1, "
                                ":P0, '2')"),
                 {tipo});
        // The session is pointed at the company and terminal after the row is in place, so
        // whatever it reads of them from here on is the new type.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    }

    // Opens a new screen and shows it, since the warning and the choice of tab happen on showing.
    // A second call builds the new form before the old one is destroyed, and pointers into the old
    // one then dangle; tests therefore go through `form` again after each call.
    TFrmManutencaoNFCe& abrir()
    {
        form = std::make_unique<TFrmManutencaoNFCe>();
        form->show();
        return *form;
    }

    // Note numbers in the order the screen lists them, so comparing the result checks order as
    // well as content. Needs an open form.
    QStringList numeros() const
    {
        QStringList n;
        for (const auto& l : form->Linhas())
            n << l.NotaFiscal;
        return n;
    }

    // Sale 30: NFC-e 456 issued offline, its signed XML on file, one item.
    void vendaOffline()
    {
        // The XML is written first because the sale records its path in NFE_ARQUIVO. Situation 0
        // together with OFFLINE is what makes the sale appear in the offline tab when the screen
        // opens.
        const QString xml = gravarXMLNFCeOffline(QStringLiteral("offline-30.xml"));
        venda(30, {{"NUMERO_NOTAFISCAL", 456},
                   {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
                   {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")},
                   {"STATUS", QStringLiteral("CONTIGENCIA")},
                   {"NFE_ARQUIVO", xml}});
        // Item 1 of sale 30: two units at 1,50. Tests that add items to this sale start from item
        // 2.
        item(30, 1, 2, 1.5);
    }

    // Selects by note number. With no match the selection silently stays as it was, and with
    // duplicates the last one wins because the loop does not stop; tests that depend on the row
    // assert numeros() beforehand.
    void selecionar(const QString& numero)
    {
        for (int i = 0; i < form->Linhas().size(); ++i)
            if (form->Linhas()[i].NotaFiscal == numero)
                form->SelecionarLinha(i);
    }

    // Null until abrir() is called.
    std::unique_ptr<TFrmManutencaoNFCe> form;
    // Receipts in the order they were shown; tests clear it just before the key whose output they
    // check.
    QList<QStringList> recibos;
};

// Two openings over a growing table: with one authorised sale there is no warning and
// "Transmitidos" is in front; once a three-day-old offline sale joins it, the warning appears and
// the offline tab comes first.
TEST_F(FrmManutencaoNFCeTest, ShowingWarnsOfOfflineNFCeAndOpensTheirTab)
{
    // Boxes are recorded as title, a bar and the text. The list's contains() compares whole
    // entries, so the wording and line breaks here must match the message exactly.
    const QString aviso = QStringLiteral("NFC-e OFFline|Existem NFC-e OFFline emitidos em data anterior!\nSegundo "
                                         "normativa: É necessário transmiti-los\nem no máximo 24 horas após emissão.");
    venda(1, {{"NUMERO_NOTAFISCAL", 10}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}});
    abrir();
    EXPECT_FALSE(caixasNFCe().contains(aviso));
    EXPECT_EQ(form->tabSituacao->currentIndex(), int(invoices::TAbaNFCe::Transmitidos));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("10")});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("NFCe"));

    // Three days back is beyond 24 hours in whatever time zone the test runs, so the clock's zone
    // plays no part here.
    venda(2, {{"NUMERO_NOTAFISCAL", 11}, {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
              {"EMISSAO", QDate::currentDate().addDays(-3)}});
    // Without this the boxes of the first opening would still be in the record.
    presenter.clear();
    abrir();
    EXPECT_TRUE(caixasNFCe().contains(aviso)) << caixasNFCe().join('\n').toStdString();
    EXPECT_EQ(form->tabSituacao->currentIndex(), int(invoices::TAbaNFCe::OffLine));
}

// An NFC-e issued offline minutes ago, today on the clock of the company's UF, is within its 24
// hours: its tab opens without a warning, whatever the machine's zone; one of the day before warns.
TEST_F(FrmManutencaoNFCeTest, OfflineNFCeOfTodayWarnsNobody)
{
    // Opens the screen: whether it warned of offline NFC-e, and its tab is the offline one.
    const auto abrirEAvisou = [this] {
        // Cleared at each opening, so the returned answer concerns that opening alone.
        presenter.clear();
        abrir();
        EXPECT_EQ(form->tabSituacao->currentIndex(), int(invoices::TAbaNFCe::OffLine));
        const QStringList caixas = caixasNFCe();
        // Matching on the title is enough; the full wording is checked in the test above.
        return std::any_of(caixas.begin(), caixas.end(),
                           [](const QString& c) { return c.startsWith(QStringLiteral("NFC-e OFFline|")); });
    };
    // The block runs under more than one machine time zone, which is why it begins by emptying
    // VENDAS: sales 1 and 2 of the preceding run would otherwise still be there.
    tolv::test::NosFusosDaMaquina([&] {
        // The date has to be the one in the company's state and not the machine's. At 22:00 in a
        // UTC-3 state a machine on UTC already reads 01:00 of the next day, and a sale dated by
        // that clock would carry tomorrow's date.
        const QDate hojeNaUF =
            toolkit::DataHoraFiscalUF(QDateTime::currentDateTime(), app::SessaoEmpresa().DadosEmpresa().END_UF).date();
        executar(QStringLiteral("DELETE FROM VENDAS"));
        venda(1, {{"NUMERO_NOTAFISCAL", 10}, {"NFE_SITUACAOCODIGO", QStringLiteral("0")}, {"EMISSAO", hojeNaUF}});
        EXPECT_FALSE(abrirEAvisou());
        // Yesterday's sale is added beside today's, so one late NFC-e among timely ones is enough
        // for the warning.
        venda(2, {{"NUMERO_NOTAFISCAL", 11}, {"NFE_SITUACAOCODIGO", QStringLiteral("0")}, {"EMISSAO", hojeNaUF.addDays(-1)}});
        EXPECT_TRUE(abrirEAvisou());
    });
}

// "Manutenção NFC-e" opened again from the main window while its tab is open (after a sale
// elsewhere) lists the new sale at once, without "Filtrar".
TEST_F(FrmManutencaoNFCeTest, OpenedAgainFromTheMenuListsTheNewSales)
{
    // One sale is on file before the screen first opens; the second is inserted while its tab is
    // already there.
    venda(1, {{"NUMERO_NOTAFISCAL", 10}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}});
    // The main window creates the screen from its registered class name, so the registration has
    // to come before the menu action is triggered.
    app::RegistroTelas().Registrar<TFrmManutencaoNFCe>(QStringLiteral("TFrmManutencaoNFCe"));
    // Empties the registry even when an ASSERT leaves the test early. It is declared before the
    // window, and locals are destroyed in reverse order, so the window goes first and the registry
    // after it.
    struct TLimparRegistro
    {
        ~TLimparRegistro() { app::RegistroTelas().Limpar(); }
    } limpar;
    app::TfrmPrincipal janela;
    janela.CriarAbaDashboard();
    janela.show();
    QAction* manutencao = janela.Acao(QStringLiteral("AcManutNFCe"));
    manutencao->trigger();
    // The cast gives null if the current tab holds some other screen, which the assertion below
    // catches before the pointer is used.
    auto* tela = dynamic_cast<TFrmManutencaoNFCe*>(app::TfrmPrincipal::TelaDaAba(janela.PageControl->currentWidget()));
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->Linhas().size(), 1);

    venda(2, {{"NUMERO_NOTAFISCAL", 11}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}});
    // Moves to the first tab so that the second trigger has to bring the open screen back to the
    // front as well as refresh it.
    janela.PageControl->setCurrentIndex(0);
    manutencao->trigger();
    // The same pointer proves that the open tab was reused and no second screen was created.
    EXPECT_EQ(app::TfrmPrincipal::TelaDaAba(janela.PageControl->currentWidget()), tela);
    QStringList listados;
    for (const auto& l : tela->Linhas())
        listados << l.NotaFiscal;
    EXPECT_EQ(listados, (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
}

// Each sale differs from the first in what decides where it is listed. Sale 2 is from another
// terminal with situation 150 and is still listed; sale 3 belongs to another company, sale 4 is an
// NF-e, sale 5 is denied, sale 6 is a cancelled non-fiscal sale and sale 7 is two months old.
TEST_F(FrmManutencaoNFCeTest, TabsListTheCompanysNFCeAndNonFiscalSalesOfEveryTerminal)
{
    const QDate hoje = QDate::currentDate();
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (2, 'OUTRA')"));
    venda(1, {{"NUMERO_NOTAFISCAL", 10}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}, {"TOTAL_NF", 10.0}});
    venda(2, {{"NUMERO_NOTAFISCAL", 11}, {"NFE_SITUACAOCODIGO", QStringLiteral("150")}, {"TOTAL_NF", 5.5},
              {"NOME_TERMINAL", QStringLiteral("CAIXA02")}});
    venda(3, {{"NUMERO_NOTAFISCAL", 12}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}, {"EMPRESA", 2}});
    venda(4, {{"NUMERO_NOTAFISCAL", 13}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")}, {"TIPO_NF", QStringLiteral("NFE")}});
    venda(5, {{"NUMERO_NOTAFISCAL", 14}, {"NFE_SITUACAOCODIGO", QStringLiteral("302")}});
    venda(6, {{"NUMERO_NOTAFISCAL", 15}, {"NFE_SITUACAOCODIGO", QStringLiteral("3")}, {"TIPO_NF", QStringLiteral("PDV")}});
    // Authorised like the first, but issued before the period the screen opens with, so its date
    // alone keeps it off the list.
    venda(7, {{"NUMERO_NOTAFISCAL", 16}, {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
              {"EMISSAO", hoje.addMonths(-2)}});
    abrir();

    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    // 10,00 + 5,50: the total covers the listed rows only, without the other company's sale or the
    // old one.
    EXPECT_EQ(form->Total(), core::Currency::fromDouble(15.5));
    EXPECT_EQ(form->lblTotal->text(), QStringLiteral("TOTAL DE NF-E  |15,50"));
    form->SelecionarAba(int(invoices::TAbaNFCe::Denegado));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("14")});
    form->SelecionarAba(int(invoices::TAbaNFCe::Cancelados));
    // Note 15 is a PDV sale with situation 3, so this tab shows cancelled non-fiscal sales too.
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("15")});

    // Ordering by "Total", descending on a second click; the search box filters by it.
    form->SelecionarAba(int(invoices::TAbaNFCe::Transmitidos));
    // The first click sorts by total ascending (5,50 then 10,00), the second turns it round, which
    // puts note 10 ahead of note 11. The clicked column also becomes the one the search box works
    // on, as the group's title shows.
    form->TituloClick(int(invoices::TColunaNFCe::Total));
    form->TituloClick(int(invoices::TColunaNFCe::Total));
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(form->grpLocalizar->title(), QStringLiteral("F5 | Localizar <<Total>> "));
    // With 6,00 typed, the sale of 10,00 stays and the one of 5,50 goes.
    form->edtLocalizar->setText(QStringLiteral("6,00"));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("10")});
    // A text that is no amount leaves the list as it was, with the message.
    presenter.clear();
    // The list still holds the result of the last valid text, 6,00, and not the unfiltered two
    // rows.
    form->edtLocalizar->setText(QStringLiteral("abc"));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("10")});
    EXPECT_FALSE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty());
}

// The item grid shows each quantity as sold: 0,750 kg typed at the checkout for a product not set
// up for the scale is not shown as "1" (a kilo at 2,70 totalling 2,02), a weighed one keeps its
// grams, a unit count has no decimals.
TEST_F(FrmManutencaoNFCeTest, ItemGridShowsTheQuantitySold)
{
    vendaOffline();
    // Not marked as a scale item, so its decimals must come from the quantity itself.
    item(30, 2, 0.75, 2.7);
    // "SIM" marks the item as weighed; the rows without it are sold by unit as far as the register
    // knows.
    item(30, 3, 0.875, 10, QStringLiteral("SIM"), QStringLiteral("QUEIJO MINAS KG"));
    // A quantity this small would read as zero at three decimals, so the grid has to show the
    // fourth.
    item(30, 4, 0.0002, 10);
    abrir();
    selecionar(QStringLiteral("456"));
    QStringList quantidades;
    // Column 3 holds the quantity; the cell's text is read, so the formatting is checked and not
    // just the value.
    for (int r = 0; r < form->grdItens->rowCount(); ++r)
        quantidades << form->grdItens->item(r, 3)->text();
    EXPECT_EQ(quantidades, (QStringList{"2", "0,750", "0,875", "0,0002"}));
    // The second argument says the item is weighed: a whole 3 then keeps its three decimals,
    // whereas the unweighed 2 above shows none.
    EXPECT_EQ(TFrmManutencaoNFCe::TextoQuantidadeItem(3, true), QStringLiteral("3,000"));
}

// At 1366×768 two items whose long names differ only near their end read apart in the item grid:
// a name is cut in its middle to the column.
TEST_F(FrmManutencaoNFCeTest, TwoLongNamesThatDifferAtTheEndReadApartAt1366x768)
{
    // The shared beginning, long enough on its own to overflow the column. Only the words added
    // after it, the colour, tell the two products apart.
    const QString comeco = QStringLiteral("CAMISETA MANGA LONGA ALGODAO PENTEADO FIO 30.1 GOLA CARECA REFORCADA "
                                          "TAMANHO GG MODELAGEM TRADICIONAL COR ");
    vendaOffline();
    item(30, 2, 1, 50, QStringLiteral("NAO"), comeco + QStringLiteral("AZUL MARINHO"));
    item(30, 3, 1, 50, QStringLiteral("NAO"), comeco + QStringLiteral("BRANCA"));
    abrir();
    // The size is set before the sale is selected, and pending events are processed before the
    // column is measured, so the width read below belongs to this window size.
    form->resize(1366, 768);
    selecionar(QStringLiteral("456"));
    QApplication::processEvents();
    QTableWidget* grade = form->grdItens;
    ASSERT_EQ(grade->rowCount(), 3);
    // Slightly less than the full column, so the names are cut here at least as hard as by the
    // column's full width.
    const int largura = grade->columnWidth(2) - 8;
    // Guards the test's premise: if the shared beginning fitted, both names could differ without
    // the cut mattering.
    ASSERT_LT(largura, grade->fontMetrics().horizontalAdvance(comeco)) << "the names are longer than the column";
    // Repeats the cut with the grid's own font and elide mode. Cut at the right, both names would
    // end up as the same beginning plus an ellipsis; cut in the middle, the ends "AZUL MARINHO"
    // and "BRANCA" survive.
    const QString primeiro =
        grade->fontMetrics().elidedText(grade->item(1, 2)->text(), grade->textElideMode(), largura);
    const QString segundo = grade->fontMetrics().elidedText(grade->item(2, 2)->text(), grade->textElideMode(), largura);
    EXPECT_NE(primeiro, segundo) << primeiro.toStdString() << " | " << segundo.toStdString();
}

// One sale goes through the stages in sequence, each relying on what the previous one left:
// offline, authorised by F5, cancelled by F2 and finally reprinted as cancelled. The disabling by
// F3 comes when the list is empty, which is what makes its dialog propose the company's series.
// Moving a stage breaks the ones after it.
TEST_F(FrmManutencaoNFCeTest, KeysTransmitCancelAndDisableAgainstSefaz)
{
    vendaOffline();
    abrir();
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("456")});

    // F5: transmitted and authorised; the row moves to "Transmitidos".
    responder("NFeAutorizacao", respostaAutorizacao(test::protNFeNFCe(kChaveNFCe, 100, "Autorizado o uso da NF-e",
                                                                      "135250000000555")));
    // The key is handled synchronously: once keyClick returns, the request has been sent, the
    // answer recorded and the list reloaded. Replies and dialog answers must therefore be queued
    // beforehand.
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(pedidosEm("NFeAutorizacao"), 1);
    EXPECT_TRUE(form->Linhas().isEmpty());
    // The two columns are joined in SQL so that a single read compares both.
    EXPECT_EQ(coluna(30, QStringLiteral("NFE_SITUACAOCODIGO || '|' || STATUS")), QStringLiteral("100|TRANSMITIDO"));
    form->SelecionarAba(int(invoices::TAbaNFCe::Transmitidos));
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("456")});
    form->SelecionarLinha(0);
    EXPECT_EQ(form->lblChave->text(), QStringLiteral("CHAVE NF-e: ") + kChaveNFCe);

    // F2: the justification dialog, the event answered 135, the situation window.
    responder("RecepcaoEvento", test::respostaEventoNFCe(135, "Evento registrado e vinculado a NFC-e"));
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(101, "Cancelamento de NF-e homologado"));
    // Answers are used in the order they are queued: this one serves the justification dialog, the
    // next one the situation window. The text is set directly and Accepted returned, without
    // pressing the dialog's button.
    presenter.answerDialog([](QDialog& d) {
        auto& f = dynamic_cast<invoices::TFrmNFCeCancelar&>(d);
        f.show();
        f.dbMemoJustificar->setPlainText(QStringLiteral("Cliente desistiu da compra no caixa"));
        return int(QDialog::Accepted);
    });
    // Checks by object name that the second dialog really is the situation window; another dialog
    // would get a different result from the 0 that closes this one.
    presenter.answerDialog([](QDialog& d) { return d.objectName() == QLatin1String("FrmInformacaoNFCe") ? 0 : -1; });
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_EQ(pedidosEm("RecepcaoEvento"), 1);
    // Situation 3 is the code that the "Cancelados" tab lists, as sale 6 shows in the tabs test.
    EXPECT_EQ(coluna(30, QStringLiteral("NFE_SITUACAOCODIGO || '|' || OPERACAO")), QStringLiteral("3|CANCELADO"));
    EXPECT_TRUE(caixasNFCe().contains(QStringLiteral("Cancelamento|Venda cancelada com sucesso.")))
        << caixasNFCe().join('\n').toStdString();
    EXPECT_TRUE(form->Linhas().isEmpty());

    // F3: 500 to 501 disabled after the confirmation, listed under "Inutilizados".
    responder("NfeInutilizacao", respostaInutilizacao(102));
    // Here the dialog's own OkClick runs, so its checks and its confirmation take part. Returning
    // f.result() passes on what the dialog decided instead of forcing an acceptance.
    presenter.answerDialog([](QDialog& d) {
        auto& f = dynamic_cast<invoices::TFrmInutilizarNFCe&>(d);
        EXPECT_EQ(f.edtSerie->text(), QStringLiteral("1")); // an empty list: the company's NFC-e series
        f.edtSerie->setText(QStringLiteral("2"));
        f.edtNumInicial->setText(QStringLiteral("500"));
        f.edtNumFinal->setText(QStringLiteral("501"));
        f.OkClick();
        return f.result();
    });
    presenter.answer(true); // the confirmation asked by "Ok"
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(pedidosEm("NfeInutilizacao"), 1);
    form->SelecionarAba(int(invoices::TAbaNFCe::Inutilizados));
    // The range is inclusive and is listed as one row per number, not as one row per request.
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("500"), QStringLiteral("501")}));

    // The cancelled NFC-e's reprint from "Cancelados" names its cancellation: protocol, time, justification.
    invoices::dmNFe().FiscalNFeDANFCeFortes1().MostraPreview = false;
    const QString pdf = home.file(QStringLiteral("cancelada.pdf"));
    {
        // Printing inside this block writes the document to the PDF instead of reaching a printer.
        // The hook holds until the block closes, so the click has to happen within it.
        report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) { report::writePdf(d, pdf); });
        form->SelecionarAba(int(invoices::TAbaNFCe::Cancelados));
        selecionar(QStringLiteral("456"));
        QTest::mouseClick(form->btnImprimir, Qt::LeftButton);
    }
    QStringList palavras;
    for (const auto& palavra : report::test::pdfWords(pdf))
        palavras << palavra.text;
    // The PDF gives up its text word by word; joined with single spaces, a phrase can be found
    // even where it wraps to another line.
    const QString impresso = palavras.join(QLatin1Char(' '));
    // The justification looked for is the very text typed in the F2 dialog, so it has to survive
    // the cancellation, its storage and the reprint.
    for (const char* parte : {"DOCUMENTO CANCELADO", "Protocolo de Cancelamento: 135250000000999 12/03/2025 10:00:05",
                              "Justificativa: Cliente desistiu da compra no caixa"})
        EXPECT_TRUE(impresso.contains(QString::fromUtf8(parte))) << parte << "\n" << impresso.toStdString();

    // Every file the screen wrote of the NFC-e (its processed document, the lot's copies, its
    // cancellation event, the disabling) lies in the NFC-e folders, none among the NF-e's; the
    // event where the reprint read it.
    QStringList entreNFe;
    // The search starts one level above the folder of generated documents and goes down through
    // its subfolders, so files left in the neighbouring NF-e folders are found too.
    QDirIterator nfe(QFileInfo(invoices::TdmNFe::PastaGeradas()).path(), QDir::Files, QDirIterator::Subdirectories);
    while (nfe.hasNext())
        entreNFe << nfe.next();
    EXPECT_TRUE(entreNFe.isEmpty()) << entreNFe.join('\n').toStdString();
    // The path is compared by prefix and without regard to case, after cleanPath has evened out
    // the separators.
    EXPECT_TRUE(invoices::TdmNFe::ArquivoEvento(kChaveNFCe, 110111, 1)
                    .startsWith(QDir::cleanPath(app::CaminhosNFCe().value(3)), Qt::CaseInsensitive));
    // After the transmission and cancellation, the path kept in the sale must still lead to an
    // existing file.
    EXPECT_TRUE(QFileInfo(coluna(30, QStringLiteral("NFE_ARQUIVO"))).isFile());
}

// A user with the view right alone lists and prints, but F5 (transmit), F2 (cancel), F3 (disable)
// and F4 (recover) each answer the registers' refusal of their right, and SEFAZ hears nothing.
TEST_F(FrmManutencaoNFCeTest, ViewRightAloneNeitherTransmitsNorCancelsNorDisables)
{
    vendaOffline();
    permitir(QStringLiteral("FrmManutencaoNFCe"), {QStringLiteral("PERMISSAO_VISUALIZAR")});
    // The session is ended and user 5 logged in before the screen is created, so the screen opens
    // under the reduced rights.
    app::SessaoUsuario().EncerrarSessao();
    entrar(5);
    abrir();
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("456")});
    form->SelecionarLinha(0);
    presenter.clear();
    // The order of the keys is the order of the messages expected below: transmit, cancel,
    // disable, recover.
    for (const Qt::Key tecla : {Qt::Key_F5, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
        QTest::keyClick(form.get(), tecla);
    // Checks all services at once, not just the one each key would call.
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    // a cancellation and a voiding are named, with the screen and the right they ask for
    const QString pede = QStringLiteral(" na tela \"NFCe\".\nEssa ação pede o direito \"Excluir\" da tela: peça-o a um "
                                        "administrador no Cadastro de Usuário.");
    EXPECT_EQ(avisos(), QStringList({"Erro|Você não tem permissão para alterar registros.",
                                     "Erro|Você não tem permissão para cancelar uma NFC-e" + pede,
                                     "Erro|Você não tem permissão para inutilizar números de NFC-e" + pede,
                                     "Erro|Você não tem permissão para alterar registros."}));
    EXPECT_EQ(coluna(30, QStringLiteral("STATUS")), QStringLiteral("CONTIGENCIA"));
    // The buttons are hidden, yet the keys still reach their actions; this is why each action has
    // to check the right itself and not rely on its button being out of sight.
    for (const QPushButton* b : {form->btnTransmitir, form->btnCancelar, form->btnInutilizar, form->btnRecuperar})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_FALSE(form->btnImprimir->isHidden());
}

// Answering no to "recover all?" queries the selected row alone, yes queries the whole tab. The
// counts are cumulative: 1 after the first F4, then 1 + 2 = 3 after the second.
TEST_F(FrmManutencaoNFCeTest, RecoveryAnsweredNoQueriesOnlyTheSelectedRow)
{
    // Two offline sales, since with a single row both answers would send one query and look the
    // same.
    for (int codigo : {40, 41}) {
        const QString xml = gravarXMLNFCe(QStringLiteral("offline-%1.xml").arg(codigo), {});
        venda(codigo, {{"NUMERO_NOTAFISCAL", codigo},
                       {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
                       {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")},
                       {"STATUS", QStringLiteral("CONTIGENCIA")},
                       {"NFE_ARQUIVO", xml}});
    }
    // The reply says SEFAZ does not know the note, so no authorisation is recorded and both rows
    // are still in the tab for the second round.
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(217, "Rejeicao: NF-e nao consta na base de dados"));
    abrir();
    ASSERT_EQ(numeros(), (QStringList{QStringLiteral("40"), QStringLiteral("41")}));
    selecionar(QStringLiteral("41"));
    presenter.clear();

    presenter.answer(false);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 1);
    // The button must be usable again after a recovery, even one that found nothing.
    EXPECT_TRUE(form->btnRecuperar->isEnabled());

    presenter.answer(true);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 3);
}

// The user blocked, deactivated or stripped of the right to change on another terminal while "Deseja
// recuperar todas?" is on screen: SEFAZ is asked nothing and nothing is recorded; the refusal says why.
TEST_F(FrmManutencaoNFCeTest, TheUserStoppedAtTheRecoverysQuestionRecoversNothing)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("offline-40.xml"), {});
    venda(40, {{"NUMERO_NOTAFISCAL", 40},
               {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
               {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")},
               {"STATUS", QStringLiteral("CONTIGENCIA")},
               {"NFE_ARQUIVO", xml}});
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(217, "Rejeicao: NF-e nao consta na base de dados"));
    // User 5 starts with full rights, so F4 gets as far as the question; what stops it is the
    // change made while the question is open.
    liberarTudo(5, 1);
    app::SessaoUsuario().EncerrarSessao();
    entrar(5);
    abrir();
    selecionar(QStringLiteral("40"));
    // Each case pairs the change made on the other terminal with words that the refusal must
    // contain, so a refusal for the wrong reason does not pass.
    const struct
    {
        const char* mudanca;
        const char* palavras;
    } casos[] = {
        {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "está bloqueado"},
        {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5", "foi desativado"},
        {"UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'NAO' WHERE IDUSUARIO = 5",
         "Você não tem permissão para recuperar NFC-e"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mudanca);
        // Restores the user before each case; otherwise the block of the first case would still be
        // in force and explain the refusal of the next ones.
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', ATIVO = 'SIM' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'SIM' WHERE IDUSUARIO = 5"));
        presenter.clear();
        // The change is made while the question is on screen and the answer is then yes. It falls
        // after the checks made on pressing F4, so the refusal can only come from reading the
        // user's state again once the question is answered.
        presenter.answerQuestion([&] {
            executar(QString::fromUtf8(c.mudanca));
            return true;
        });
        QTest::keyClick(form.get(), Qt::Key_F4);
        // Shows that the question was really asked. Had F4 stopped earlier, the change would not
        // have been made and the case would prove nothing.
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        // The requests are not cleared between cases, so this covers the earlier ones as well.
        EXPECT_TRUE(sefaz.pedidos().isEmpty());
        EXPECT_EQ(coluna(40, QStringLiteral("STATUS")), QStringLiteral("CONTIGENCIA"));
        EXPECT_TRUE(avisos().join('\n').contains(QString::fromUtf8(c.palavras))) << avisos().join('\n').toStdString();
        EXPECT_TRUE(form->btnRecuperar->isEnabled());
    }
}

// F4 on a denied row sends nothing and says why.
TEST_F(FrmManutencaoNFCeTest, RecoveryIsRefusedOnADeniedRow)
{
    const QString xml = gravarXMLNFCe(QStringLiteral("denegada-42.xml"), {});
    venda(42, {{"NUMERO_NOTAFISCAL", 42},
               {"NFE_SITUACAOCODIGO", QStringLiteral("302")},
               {"NFE_TRANSMITIDO", QStringLiteral("NAO")},
               {"STATUS", QStringLiteral("DENEGADO")},
               {"NFE_ARQUIVO", xml}});
    // A reply is made ready although none should be fetched, so that a count of zero comes from
    // the refusal and not from a lack of answer.
    responder("NfeConsultaProtocolo", test::respostaConsultaNFCe(302, "Uso Denegado"));
    abrir();
    form->SelecionarAba(int(invoices::TAbaNFCe::Denegado));
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("42")});
    selecionar(QStringLiteral("42"));
    presenter.clear();

    // Answering no takes the path of the selected row, which must refuse a denied note with a
    // message.
    presenter.answer(false);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 0);
    EXPECT_TRUE(caixasNFCe().contains(
        QStringLiteral("Documento Fiscal|Documento fiscal foi denegado pela SEFAZ e não pode ser reenviado.")))
        << caixasNFCe().join('\n').toStdString();

    // Answering yes takes the path of the whole tab, where the denied row must be passed over too.
    presenter.answer(true);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(pedidosEm("NfeConsultaProtocolo"), 0) << "the only row of the tab is denied";
}

// An NFC-e issued offline for a customer with an e-mail, which SEFAZ authorised: the management
// open with it, ready for its recovery (F4).
class FrmManutencaoNFCeRecuperacaoTest : public FrmManutencaoNFCeTest
{
protected:
    // Prepares the sale, its customer's e-mail and SEFAZ's answer before opening the screen, so
    // that the tests only have to press F4.
    void SetUp() override
    {
        FrmManutencaoNFCeTest::SetUp();
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'maria@exemplo.com.br' WHERE CODIGO = 7"));
        const QString xml = gravarXMLNFCe(QStringLiteral("offline-45.xml"), {});
        venda(45, {{"NUMERO_NOTAFISCAL", 456},
                   {"ID_CLIENTE", 7},
                   {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
                   {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")},
                   {"STATUS", QStringLiteral("CONTIGENCIA")},
                   {"NFE_ARQUIVO", xml}});
        item(45, 1, 2, 1.5);
        // The reply carries the full protocol besides the status: the number 135250000000777 is
        // what the tests later look for in the recovered document.
        responder("NfeConsultaProtocolo",
                  test::respostaConsultaNFCe(100, "Autorizado o uso da NF-e", kChaveNFCe,
                                             test::protNFeNFCe(kChaveNFCe, 100, "Autorizado o uso da NF-e", "135250000000777")));
        abrir();
    }
};

// Follows the recovered sale to the end: F4 records the authorisation and leaves one PDF, and F7
// from "Transmitidos" sends the mail to the customer's address.
TEST_F(FrmManutencaoNFCeRecuperacaoTest, RecoveredAuthorisationLeavesItsDanfcePdfAndMailsTheCustomer)
{
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("456")});

    presenter.answer(false);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(coluna(45, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO")), QStringLiteral("100|SIM"));
    QStringList pdfs;
    // The whole home folder is searched, so the check covers where the PDF went as well as how
    // many there are: a second copy in another folder would fail it.
    QDirIterator it(home.path(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pdfs << it.next();
    EXPECT_EQ(pdfs.size(), 1) << pdfs.join('\n').toStdString() << caixasNFCe().join('\n').toStdString();

    // The recovery moved the sale out of the offline tab, so it has to be selected again under its
    // new one.
    form->SelecionarAba(int(invoices::TAbaNFCe::Transmitidos));
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("456")});
    form->SelecionarLinha(0);
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_TRUE(destinatarios().contains(QStringLiteral("maria@exemplo.com.br")))
        << destinatarios().join(' ').toStdString() << caixasNFCe().join('\n').toStdString();
}

// The authorisation the recovery records is kept beside the sale as its file holds it: another
// terminal, without the file, e-mails that very document (written back into its folder), and the
// first terminal's file is left as it was.
TEST_F(FrmManutencaoNFCeRecuperacaoTest, TheRecoveredAuthorisationIsMailedFromAnotherTerminal)
{
    presenter.answer(false);
    QTest::keyClick(form.get(), Qt::Key_F4);
    ASSERT_EQ(coluna(45, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO")), QStringLiteral("100|SIM"));
    // The path is read after the recovery, since the recovery may have recorded a different file
    // from the one the sale began with.
    const QString autorizado = coluna(45, QStringLiteral("NFE_ARQUIVO"));
    QFile arquivo(autorizado);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << autorizado.toStdString();
    const QByteArray documento = arquivo.readAll();
    arquivo.close();
    // Makes sure the file already holds the recovered protocol; comparing later copies with an
    // unauthorised document would prove nothing.
    ASSERT_TRUE(documento.contains("135250000000777"));
    {
        // The inner block ends the query and its transaction before the screen works on the sale
        // again.
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, QStringLiteral("SELECT PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = 45"));
        q.open();
        ASSERT_FALSE(q.eof());
        // The column holds the document in a stored form, so it is expanded before being compared
        // byte by byte with the file.
        EXPECT_EQ(app::TTextoGuardado::Expandir(q.field(0).asBytes()), documento);
    }

    // Another terminal: the first one keeps its file elsewhere.
    const QString primeiro = home.file(QStringLiteral("primeiro-terminal.xml"));
    // Renaming leaves the path recorded in the sale pointing at nothing, which is the situation of
    // a terminal that never had the file. The content is kept to be compared at the end.
    ASSERT_TRUE(QFile::rename(autorizado, primeiro));
    form->SelecionarAba(int(invoices::TAbaNFCe::Transmitidos));
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("456")});
    form->SelecionarLinha(0);
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_TRUE(destinatarios().contains(QStringLiteral("maria@exemplo.com.br")))
        << destinatarios().join(' ').toStdString() << caixasNFCe().join('\n').toStdString();
    // Read again and not assumed equal to `autorizado`, because writing the document back may give
    // the sale a new path.
    const QString escrito = coluna(45, QStringLiteral("NFE_ARQUIVO"));
    QFile devolvido(escrito);
    ASSERT_TRUE(devolvido.open(QIODevice::ReadOnly)) << escrito.toStdString();
    EXPECT_EQ(devolvido.readAll(), documento);
    // Written back among the NFC-e documents, not the NF-e's.
    const QString pastaNFCe = QDir::cleanPath(app::CaminhosNFCe().value(2)) + QLatin1Char('/');
    EXPECT_TRUE(QDir::cleanPath(escrito).startsWith(pastaNFCe, Qt::CaseInsensitive))
        << escrito.toStdString() << " outside " << pastaNFCe.toStdString();
    // The renamed file must be unchanged: the second terminal works from the stored copy and
    // writes its own file.
    QFile outro(primeiro);
    ASSERT_TRUE(outro.open(QIODevice::ReadOnly));
    EXPECT_EQ(outro.readAll(), documento);
}

// On a non-fiscal terminal F5 leaves the offline NFC-e where it was and sends nothing, while the
// text receipt is still available for a sale that no tab lists.
TEST_F(FrmManutencaoNFCeTest, NonFiscalTerminalSendsNothingAndShowsTheTextReceipt)
{
    // Replaces the FISCAL row from SetUp; it must come before abrir() so that the screen opens on
    // the new type.
    terminal(QStringLiteral("NAO FISCAL"));
    const QString xml = gravarXMLNFCe(QStringLiteral("offline-50.xml"), {});
    venda(50, {{"NUMERO_NOTAFISCAL", 456}, {"NFE_SITUACAOCODIGO", QStringLiteral("0")},
               {"NFE_TRANSMITIDO", QStringLiteral("OFFLINE")}, {"NFE_ARQUIVO", xml}});
    // Situation "A" with number 0 and no model keeps this sale out of the list, so numeros() below
    // still shows note 456 alone.
    venda(51, {{"TIPO_NF", QStringLiteral("PDV")}, {"NUMERO_NOTAFISCAL", 0}, {"NFE_SITUACAOCODIGO", QStringLiteral("A")},
               {"MODELO", QVariant()}});
    item(51, 1, 2, 1.5);
    abrir();
    EXPECT_FALSE(form->TerminalFiscal());

    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("456")});

    // The non-fiscal sale, under no tab, printed as text through the point of sale's preview.
    recibos.clear();
    // The text is built from the sale's code, without a selected row, which is how a sale outside
    // the tabs can be printed here. The lines may have at most 64 characters.
    const QStringList texto = TFrmManutencaoNFCe::TextoCupom(51);
    EXPECT_TRUE(texto.contains(QStringLiteral("COMPROVANTE DE VENDA: 51"))) << texto.join('\n').toStdString();
    for (const QString& linha : texto)
        EXPECT_LE(linha.size(), 64) << linha.toStdString();
}

} // namespace

namespace {

// A non-fiscal sale of customer 7 with a scale item, paid in cash and PIX, with two store-credit
// instalments and a cheque; printed with F6 on a non-fiscal terminal.
class CupomManutencaoNFCeTest : public FrmManutencaoNFCeTest
{
protected:
    // Adds to the base what the receipt prints from other tables. The payment form 4 must exist
    // because vendaPDV refers to it.
    void SetUp() override
    {
        FrmManutencaoNFCeTest::SetUp();
        if (HasFatalFailure())
            return;
        terminal(QStringLiteral("NAO FISCAL"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (4, 'CREDIARIO 30/60')"));
        executar(QStringLiteral("UPDATE CAD_USUARIO SET NOME = 'ANA CAIXA' WHERE CODIGO = 1"));
        // The session starts after the name is changed in the register, so both hold the same name
        // for user 1.
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("ANA CAIXA"), QStringLiteral("admin"), 1);
    }

    // Both items add up to the sale's total: 0,875 × 10,00 = 8,75, plus 1 × 4,50, makes 13,25.
    // Situation 100 puts this PDV sale in the tab the screen opens with, so row 0 can be selected
    // at once. Client 0 stands for a sale without a customer.
    void vendaPDV(int codigo, int cliente)
    {
        venda(codigo, {{"TIPO_NF", QStringLiteral("PDV")},
                       {"MODELO", QVariant()},
                       {"NUMERO_NOTAFISCAL", 0},
                       {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                       {"ID_CLIENTE", cliente},
                       {"ID_FORMAPAGTO", 4},
                       {"QTDE_PRODUTOS", 2},
                       {"VALOR_PRODUTOS", 13.25},
                       {"TOTAL_NF", 13.25},
                       {"VALORDINHEIRO", 3.25},
                       {"VLR_PIX", 2.0}, // the management's receipt has no PIX line
                       {"ID_CAIXA", 3}});
        item(codigo, 1, 0.875, 10, QStringLiteral("SIM"), QStringLiteral("QUEIJO MINAS KG"), QStringLiteral("2000001000005"));
        item(codigo, 2, 1, 4.5);
        // The due dates are fixed and not relative to today because the expected receipt is a file
        // with fixed text.
        receber(codigo, QStringLiteral("CREDITOLOJA"), QStringLiteral("60-1/2"), QDate(2026, 1, 15), 3);
        receber(codigo, QStringLiteral("CREDITOLOJA"), QStringLiteral("60-2/2"), QDate(2026, 2, 15), 3);
        receber(codigo, QStringLiteral("CHEQUE"), QStringLiteral("000123"), QDate(2026, 1, 20), 4);
    }

    // The receipt F6 shows, its date line (the moment of printing) taken out.
    QStringList imprimir()
    {
        abrir();
        form->SelecionarLinha(0);
        recibos.clear();
        QTest::keyClick(form.get(), Qt::Key_F6);
        EXPECT_EQ(recibos.size(), 1);
        // value(0) gives an empty list when nothing was printed, so a failed count above is
        // reported without reading past the end.
        QStringList texto = recibos.value(0);
        // The date line is replaced by a constant one, the same as in the expected file, so that
        // the comparison does not depend on when the sale was made.
        for (QString& linha : texto)
            if (linha.startsWith(QLatin1String(" Data: ")))
                linha = QStringLiteral(" Data: <data> - Hora: <hora>");
        return texto;
    }
};

// Compares the receipt line by line with a stored text, so a change of wording, spacing or order
// in the receipt needs that file updated as well.
TEST_F(CupomManutencaoNFCeTest, SaleWithCustomerScaleItemCreditAndCheques)
{
    vendaPDV(60, 7);
    const QStringList texto = imprimir();
    QFile esperado(QStringLiteral(TOLV_FIXTURES_DIR "/invoices/cupom_manutencao_nfce.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    // A file ending in a line break splits into one empty string too many: "a\nb\n" gives a, b and
    // an empty entry. The last entry is dropped below, so the expected file must keep its final
    // line break or its last line goes unchecked.
    const QStringList linhas = QString::fromUtf8(esperado.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(texto, linhas.mid(0, linhas.size() - 1)) << texto.join('\n').toStdString();
    for (const QString& linha : texto)
        EXPECT_LE(linha.size(), 64) << linha.toStdString();
}

// The management prints a sale again as it was: with its own day and time, not the reprint's, and
// a cancelled sale's receipt marked above and below its payments.
TEST_F(CupomManutencaoNFCeTest, ReprintKeepsTheSalesDateAndMarksACancelledSale)
{
    // How many times the cancellation mark must appear for each operation: none for an ordinary
    // sale, two for a cancelled one.
    const struct
    {
        const char* operacao;
        int marcas;
    } casos[] = {{"SAIDA", 0}, {"CANCELADO", 2}};
    // Compared as a whole line, so the spaces on both sides count.
    const QString marca = QStringLiteral("                    *** VENDA CANCELADA ***                     ");
    // The first day of the month, the list's first day: the earliest a sale it shows can be.
    const QDate dia(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        // Receivables and items are removed before the sales they belong to, and sale 62 can then
        // be created afresh for the next case.
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        executar(QStringLiteral("DELETE FROM VENDAS_ITENS"));
        executar(QStringLiteral("DELETE FROM VENDAS"));
        vendaPDV(62, 7);
        // Overrides the date and time the sale was created with. On most days of the month this
        // date differs from today's, so a receipt that printed the current moment would be
        // noticed.
        executar(QStringLiteral("UPDATE VENDAS SET EMISSAO = :P0, HORA = '09:15:07', OPERACAO = :P1, STATUS = :P2 "
                                "WHERE CODIGO = 62"),
                 {dia, QLatin1String(c.operacao),
                  QLatin1String(c.operacao) == QLatin1String("CANCELADO") ? QStringLiteral("CANCELADO") : QStringLiteral("CONCLUIDO")});
        abrir();
        form->SelecionarLinha(0);
        recibos.clear();
        QTest::keyClick(form.get(), Qt::Key_F6);
        ASSERT_EQ(recibos.size(), 1);
        const QStringList texto = recibos.first();
        // The title line is the anchor for the positions checked below; the assertion stops the
        // case if it is missing, since the offsets would be meaningless.
        const qsizetype titulo = texto.indexOf(QStringLiteral("COMPROVANTE DE VENDA: 62"));
        ASSERT_GE(titulo, 0) << texto.join('\n').toStdString();
        // An ordinary sale has its date right under the title, at titulo + 1. On a cancelled one
        // the first mark takes that place and the date moves to titulo + 2.
        EXPECT_EQ(texto.value(titulo + 1 + (c.marcas ? 1 : 0)), QStringLiteral(" Data: ") + dia.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Hora: 09:15:07"))
            << texto.join('\n').toStdString();
        // The count is of whole lines equal to the mark, so an ordinary sale must have none at
        // all.
        EXPECT_EQ(texto.count(marca), c.marcas) << texto.join('\n').toStdString();
        if (c.marcas) {
            EXPECT_EQ(texto.value(titulo + 1), marca);
        }
    }
}

// Client 0 must leave the customer's line out altogether, not print it empty.
TEST_F(CupomManutencaoNFCeTest, SaleWithoutCustomerHasNoCustomerLine)
{
    vendaPDV(61, 0);
    const QStringList texto = imprimir();
    // Without this check an empty receipt would pass, as the loop would have no line to look at.
    ASSERT_FALSE(texto.isEmpty());
    for (const QString& linha : texto)
        EXPECT_FALSE(linha.contains(QLatin1String("CNPJ/CPF:"))) << linha.toStdString();
}

} // namespace
