// The NF-e list on a real database, offscreen: the rows of each tab and their total, the search
// box on "Total", "Alterar" and its refusals, the cash-shift precondition, the stored-XML check,
// and an authorised NF-e listed, reprinted, e-mailed and cancelled against the fake SEFAZ.
#include "invoices/eventos/EventosNFeFixture.h"

#include "invoices/eventos/FrmNFeCC.h"
#include "invoices/eventos/FrmNFeCancelar.h"
#include "invoices/eventos/FrmNFeInutilizar.h"
#include "invoices/lista/FrmNotaFiscal.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "app/log/LogComum.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "support/SmtpSink.h"
#include "support/FusoDaMaquina.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeZone>

#include <cstdlib>

using namespace tolv;
using invoices::TAbaNFe;
using invoices::TFrmNotaFiscal;
using ui::AutoPresenter;

namespace {

class FrmNotaFiscalTest : public test::EventosNFeFixture
{
protected:
    void SetUp() override
    {
        EventosNFeFixture::SetUp();
        // One NF-e in every code, the authorised one (sale 1, code '100') included.
        const QStringList codigos = {QStringLiteral("1"),   QStringLiteral("150"), QStringLiteral("3"),
                                     QStringLiteral("4"),   QStringLiteral("5"),   QStringLiteral("110"),
                                     QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("7"),
                                     QStringLiteral("0"),   QStringLiteral("204")};
        for (int i = 0; i < codigos.size(); ++i)
            nota(2 + i, 124 + i, codigos[i], QString());
    }

    std::unique_ptr<TFrmNotaFiscal> abrir()
    {
        auto frm = std::make_unique<TFrmNotaFiscal>();
        frm->show();
        return frm;
    }

    static QList<int> codigos(const TFrmNotaFiscal& frm)
    {
        QList<int> r;
        for (const auto& l : frm.Linhas())
            r << l.Codigo;
        return r;
    }

    // The titles of the previews after the DANFE's own, which comes first and bears the key.
    QStringList eventosImpressos() const
    {
        QStringList titulos;
        for (const auto& d : presenter.shown(AutoPresenter::Kind::Dialog))
            if (d.className == QLatin1String("tolv::report::PreviewDialog"))
                titulos << d.title;
        EXPECT_FALSE(titulos.isEmpty());
        if (titulos.isEmpty())
            return {};
        EXPECT_TRUE(titulos.first().contains(test::kChaveNFe)) << titulos.first().toStdString();
        return titulos.mid(1);
    }

    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(AutoPresenter::Kind::Message))
            textos << m.text;
        return textos;
    }
};

} // namespace

TEST_F(FrmNotaFiscalTest, EachTabListsItsCodesWithTheirTotal)
{
    auto frm = abrir();
    const struct
    {
        TAbaNFe aba;
        QList<int> codigos;
    } casos[] = {
        {TAbaNFe::Aberta, {2}},     {TAbaNFe::Transmitida, {1, 3}}, {TAbaNFe::Cancelada, {4}},
        {TAbaNFe::Duplicidade, {5}}, {TAbaNFe::Inutilizada, {6}},   {TAbaNFe::Denegada, {7, 8, 9}},
        {TAbaNFe::Contingencia, {10}}, {TAbaNFe::SemValorFiscal, {11}},
    };
    for (const auto& c : casos) {
        frm->SelecionarAba(c.aba);
        EXPECT_EQ(codigos(*frm), c.codigos) << int(c.aba);
    }
    frm->SelecionarAba(TAbaNFe::Transmitida);
    EXPECT_EQ(frm->Total(), core::Currency::fromDouble(3 + 9)); // TOTAL_NF is 3 × the sale's code
    EXPECT_EQ(frm->lblTotal->text(), QStringLiteral("TOTAL DE NF-E  |  12,00"));
    EXPECT_TRUE(frm->btnCancelar->isVisibleTo(frm.get()));
    EXPECT_FALSE(frm->btnAlterar->isVisibleTo(frm.get()));

    // "Total" typed as a Brazilian number; a text that is none keeps the list.
    frm->ClicarTitulo(int(invoices::TColunaNFe::Total));
    frm->edtLocalizar->setText(QStringLiteral("5,5"));
    EXPECT_EQ(codigos(*frm), QList<int>{3});
    presenter.clear();
    frm->edtLocalizar->setText(QStringLiteral("abc"));
    EXPECT_EQ(codigos(*frm), QList<int>{3});
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Valor inválido para pesquisa no Total: \"abc\".\r\n"
                                                      "Informe um número, por exemplo 1.234,56.")});
}

// The item grid of the selected NF-e, its "Código" the product's code as the DANFE prints it.
TEST_F(FrmNotaFiscalTest, TheItemGridShowsEachItemWithItsProductCode)
{
    auto frm = abrir();
    frm->SelecionarAba(TAbaNFe::Transmitida);
    ASSERT_EQ(codigos(*frm).value(0), 1);
    ASSERT_EQ(frm->grdItens->rowCount(), 1);
    QStringList celulas;
    for (int c = 0; c < frm->grdItens->columnCount(); ++c)
        celulas << frm->grdItens->item(0, c)->text();
    EXPECT_EQ(celulas, QStringList({"1", "10", "CANETA AZUL", "2,000", "UN", "1,50", "3,00"}));
}

TEST_F(FrmNotaFiscalTest, AlterarChecksTheListTheShiftAndTheCode)
{
    auto frm = abrir();
    // An empty list: nothing at all.
    frm->SelecionarAba(TAbaNFe::Transmitida);
    frm->edtLocalizar->setText(QStringLiteral("999"));
    ASSERT_TRUE(frm->Linhas().isEmpty());
    presenter.clear();
    frm->btnAlterarClick();
    EXPECT_TRUE(presenter.shown().isEmpty());
    frm->edtLocalizar->clear();

    frm->SelecionarAba(TAbaNFe::SemValorFiscal);
    ASSERT_EQ(codigos(*frm), QList<int>{11});
    presenter.clear();
    frm->btnAlterarClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não é possível alterar NFe Transmitida!")});
    // A denied or cancelled NF-e is refused by what it is, not as a transmitted one.
    frm->SelecionarAba(TAbaNFe::Denegada);
    ASSERT_FALSE(frm->Linhas().isEmpty());
    presenter.clear();
    frm->btnAlterarClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não é possível alterar NF-e denegada pela SEFAZ: o número fica "
                                                      "registrado como denegado.")});
    frm->SelecionarAba(TAbaNFe::Cancelada);
    ASSERT_FALSE(frm->Linhas().isEmpty());
    presenter.clear();
    frm->btnAlterarClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não é possível alterar NF-e cancelada!")});
    frm->SelecionarAba(TAbaNFe::SemValorFiscal);

    // With the shift on another terminal, then without an open shift: each refusal headed by the list.
    executar(QStringLiteral("UPDATE CAIXA SET NOME_TERMINAL = 'OUTRO-TERMINAL' WHERE ID = 7"));
    presenter.clear();
    frm->btnAlterarClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Usuário com caixa aberto em outro terminal: impossível vender "
                                                      "neste terminal.")});
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 7"));
    presenter.clear();
    frm->btnNovoClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Usuário não é operador de caixa ou não possui um caixa aberto.\r"
                                                      "Para poder fazer uma venda, abra o caixa primeiro.")});
    ASSERT_FALSE(presenter.shown(AutoPresenter::Kind::Message).isEmpty());
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::Message).first().title, QStringLiteral("Nota Fiscal Eletrônica - NFe"));
}

// With no shift open here, a pending contingency NF-e (closed and booked when it was issued) still
// opens to be sent, while an open one, which the issue books into a drawer, asks for the shift.
TEST_F(FrmNotaFiscalTest, APendingContingencyNFeIsSentWithOrWithoutAShift)
{
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 7"));
    auto frm = abrir();
    const struct
    {
        TAbaNFe aba;
        bool abre;
    } casos[] = {{TAbaNFe::Contingencia, true}, {TAbaNFe::Aberta, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.aba));
        EXPECT_EQ(invoices::AlterarExigeCaixa(c.abre ? QStringLiteral("7") : QStringLiteral("1")), !c.abre);
        frm->SelecionarAba(c.aba);
        ASSERT_EQ(frm->Linhas().size(), 1);
        presenter.clear();
        bool aberto = false;
        presenter.answerDialog([&](QDialog&) {
            aberto = true;
            return int(QDialog::Rejected);
        });
        frm->btnAlterarClick();
        EXPECT_EQ(aberto, c.abre);
        EXPECT_EQ(mensagens(), c.abre ? QStringList()
                                      : QStringList{QStringLiteral("Usuário não é operador de caixa ou não possui um caixa "
                                                                   "aberto.\rPara poder fazer uma venda, abra o caixa primeiro.")});
    }
}

TEST_F(FrmNotaFiscalTest, AlterarSetsTheEditorsControlsByTheCode)
{
    auto frm = abrir();
    struct Caso
    {
        TAbaNFe aba;
        bool gravar, transmitir, sair, numero, itens;
        bool botaoAlterar; // "F3 | Alterar" shown on the tab
    } casos[] = {
        {TAbaNFe::Aberta, true, false, true, true, true, true},
        {TAbaNFe::Duplicidade, true, false, true, true, false, false},
        // Opened to be transmitted: the tab names its key, and the editor can be left.
        {TAbaNFe::Contingencia, false, true, true, true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.aba));
        frm->SelecionarAba(c.aba);
        ASSERT_EQ(frm->Linhas().size(), 1);
        auto* alterar = frm->findChild<QPushButton*>(QStringLiteral("btnAlterar"));
        ASSERT_NE(alterar, nullptr);
        EXPECT_EQ(alterar->isVisibleTo(frm.get()), c.botaoAlterar);
        EXPECT_EQ(alterar->text(), QStringLiteral("F3 | Alterar"));
        presenter.clear();
        bool visto = false;
        presenter.answerDialog([&](QDialog& editor) {
            visto = true;
            auto habilitado = [&](const char* nome) {
                auto* w = editor.findChild<QWidget*>(QString::fromLatin1(nome));
                EXPECT_NE(w, nullptr) << nome;
                return w && w->isEnabled();
            };
            EXPECT_EQ(habilitado("btnGravar"), c.gravar);
            EXPECT_EQ(habilitado("btnTransmitir"), c.transmitir);
            EXPECT_EQ(habilitado("btnSair"), c.sair);
            EXPECT_EQ(habilitado("edtNumero"), c.numero);
            EXPECT_EQ(habilitado("tsItens"), c.itens);
            return int(QDialog::Rejected);
        });
        // The key works on every tab, whatever buttons the tab shows.
        frm->btnAlterarClick();
        EXPECT_TRUE(visto);
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
    }
}

// An open NF-e whose signed document was sent (its answer lost, say) may be at SEFAZ: "Alterar"
// opens it read-only with only "Transmitir", as a contingency one, so the books stay the document
// issued, also once its file is gone (removed by hand: the record still names the key); once its
// document is given up (refused by SEFAZ: the record forgotten) it is edited again.
TEST_F(FrmNotaFiscalTest, AlterarOpensAnNFeThatMayBeAtSefazReadOnly)
{
    QString chave = toolkit::MontarChaveAcesso(35, QDateTime::currentDateTime(), u"11222333000181", 55, 1, 124, 1, 12345678);
    chave.remove(QRegularExpression(QStringLiteral("\\D")));
    const QString registro = gravar(home.file(QStringLiteral("NFe/%1-nfe.xml").arg(chave)), "<NFe/>");
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO', MODELO = '55', NFE_CNF = 12345678, "
                            "NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 2"),
             {registro});
    auto frm = abrir();
    frm->SelecionarAba(TAbaNFe::Aberta);
    ASSERT_EQ(codigos(*frm), QList<int>{2});
    for (const char* passo : {"arquivo", "arquivo removido", "descartado"}) {
        SCOPED_TRACE(passo);
        const bool naSefaz = qstrcmp(passo, "descartado") != 0;
        if (qstrcmp(passo, "arquivo removido") == 0)
            QFile::remove(registro);
        if (!naSefaz)
            executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = NULL WHERE CODIGO = 2"));
        presenter.clear();
        bool visto = false;
        presenter.answerDialog([&](QDialog& d) {
            visto = true;
            auto& editor = dynamic_cast<invoices::TFrmCadNFe&>(d);
            EXPECT_EQ(editor.SomenteLeitura(), naSefaz);
            EXPECT_EQ(editor.findChild<QWidget*>(QStringLiteral("btnGravar"))->isEnabled(), !naSefaz);
            EXPECT_EQ(editor.findChild<QWidget*>(QStringLiteral("btnTransmitir"))->isEnabled(), naSefaz);
            if (naSefaz) {
                editor.Gravar();
                QStringList textos;
                for (const auto& m : presenter.shown(AutoPresenter::Kind::Dialog))
                    textos << m.labels.join(QLatin1Char('\n'));
                EXPECT_TRUE(textos.join(QLatin1Char('\n')).contains(QStringLiteral("não pode ser alterada nem gravada")))
                    << textos.join(QLatin1Char('\n')).toStdString();
            }
            return int(QDialog::Rejected);
        });
        frm->btnAlterarClick();
        EXPECT_TRUE(visto);
    }
}

// What the XML check says when there is no file to print or mail: a draft not transmitted yet, an
// NF-e with no file recorded, a recorded file that is gone; always headed by the list.
TEST_F(FrmNotaFiscalTest, AMissingXMLIsToldForWhatItIs)
{
    const QString ausente = home.file(QStringLiteral("NFe/sumiu-nfe.xml"));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0 WHERE CODIGO = 3"), {ausente});
    auto frm = abrir();
    const struct
    {
        TAbaNFe aba;
        int codigo, numero;
        bool email; // F9, else F7
        QString texto;
    } casos[] = {
        {TAbaNFe::Aberta, 2, 124, true,
         QStringLiteral("A NF-e nº 000124 ainda não foi transmitida: ela não tem arquivo XML.\r\n"
                        "Transmita-a antes (F3 | Alterar e depois Transmitir).")},
        {TAbaNFe::Cancelada, 4, 126, false, QStringLiteral("A NF-e nº 000126 não tem arquivo XML registrado.")},
        {TAbaNFe::Transmitida, 3, 125, false, QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: ") + ausente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        frm->SelecionarAba(c.aba);
        frm->SelecionarLinha(int(codigos(*frm).indexOf(c.codigo)));
        presenter.clear();
        if (c.email)
            frm->btnEmailClick();
        else
            frm->btnImprimirClick();
        EXPECT_EQ(mensagens(), QStringList{c.texto});
        ASSERT_FALSE(presenter.shown(AutoPresenter::Kind::Message).isEmpty());
        EXPECT_EQ(presenter.shown(AutoPresenter::Kind::Message).first().title, QStringLiteral("Nota Fiscal Eletrônica - NFe"));
        EXPECT_EQ(frm->NumeroNotaFiscalAtual(), c.numero);
    }
}

// F9 tells how the e-mail went, in the words the shop can act on: what went to whom once the server
// accepted it (and the log keeps it), else the cause the program knows - the SMTP user that cannot
// be the sender, SSL/TLS asked of a server that waits for STARTTLS, the recipient the server refused.
TEST_F(FrmNotaFiscalTest, F9TellsWhatHappenedToTheEmail)
{
    const struct
    {
        const char* caso;
        const char* usuario;     // EMAIL_USUARIO
        const char* ssl;         // EMAIL_SSLTSL
        QByteArray recusar;      // the recipient the server refuses
        int enviados;
        QStringList trechos;     // what the box says; %1 is the server's port
    } casos[] = {
        {"accepted", "loja@exemplo.com.br", "NAO", {}, 1,
         {QStringLiteral("E-mail enviado para maria@exemplo.com com o XML e o DANFE da Nota Fiscal nº 000123.")}},
        {"a user that is not an address", "loja", "NAO", {}, 0,
         {QStringLiteral("O e-mail com o XML e o DANFE da Nota Fiscal nº 000123 para maria@exemplo.com não foi enviado."),
          QStringLiteral("O usuário do e-mail \"loja\" não é um endereço de e-mail: ele é o remetente das mensagens."),
          QStringLiteral("no campo \"Usuário\" das configurações de e-mail da empresa")}},
        {"SSL/TLS against a STARTTLS server", "loja@exemplo.com.br", "SIM", {}, 0,
         {QStringLiteral("para maria@exemplo.com não foi enviado."),
          QStringLiteral("O servidor smtps://127.0.0.1:%1 não respondeu em SSL/TLS; tente STARTTLS")}},
        {"the recipient refused", "loja@exemplo.com.br", "NAO", "maria@", 0,
         {QStringLiteral("para maria@exemplo.com não foi enviado."),
          QStringLiteral("O servidor de e-mail smtp://127.0.0.1:%1 recusou o destinatário \"maria@exemplo.com\" "
                         "(550 5.1.1 caixa inexistente).")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        net::test::SmtpSinkOptions opcoes;
        opcoes.startTls = test::TestPki::get().novoContextoServidor(test::TestPki::Servidor::Confiavel);
        opcoes.refuseRecipient = c.recusar;
        net::test::SmtpSink sink(opcoes);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P0, "
                                "EMAIL_USUARIO = :P1, EMAIL_SENHA = :P2, EMAIL_SSLTSL = :P3 WHERE EMPRESA = 1"),
                 {sink.port(), QString::fromLatin1(c.usuario),
                  app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail")), QString::fromLatin1(c.ssl)});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        auto frm = abrir();
        frm->SelecionarAba(TAbaNFe::Transmitida);
        frm->SelecionarLinha(0);
        presenter.clear();
        frm->btnEmailClick();

        EXPECT_EQ(sink.mails().size(), c.enviados);
        QStringList mostrado = mensagens();
        for (const auto& d : presenter.shown(AutoPresenter::Kind::Dialog))
            mostrado << d.labels;
        const QString texto = mostrado.join(QLatin1Char('\n')).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& trecho : c.trechos) {
            const QString esperado = trecho.contains(QLatin1String("%1")) ? trecho.arg(sink.port()) : trecho;
            EXPECT_TRUE(texto.contains(esperado)) << texto.toStdString() << "\n-- sem: " << esperado.toStdString();
        }
        EXPECT_FALSE(texto.contains(QStringLiteral("senha do e-mail")));
        QFile arquivoLog(app::TLogComum::ArquivoLogDiario(app::TLogComum::Agora()));
        ASSERT_TRUE(arquivoLog.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(arquivoLog.readAll());
        EXPECT_TRUE(log.contains(c.trechos.first().contains(QLatin1String("%1")) ? c.trechos.first().arg(sink.port())
                                                                                   : c.trechos.first()))
            << log.right(600).toStdString();
    }
}

TEST_F(FrmNotaFiscalTest, AnAuthorisedNFeIsListedReprintedMailedAndCancelled)
{
    net::test::SmtpSinkOptions opcoes;
    opcoes.startTls = test::TestPki::get().novoContextoServidor(test::TestPki::Servidor::Confiavel);
    net::test::SmtpSink sink(opcoes);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NOME_FANTASIA = 'Loja Fantasia', EMAIL_SMTPHOST = '127.0.0.1', "
                            "EMAIL_SMTPPORTA = :P0, EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, "
                            "EMAIL_SSLTSL = 'NAO', EMAIL_NFE_ENVIA = 'SIM' WHERE EMPRESA = 1"),
             {sink.port(), app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);

    auto frm = abrir();
    frm->SelecionarAba(TAbaNFe::Transmitida);
    ASSERT_EQ(codigos(*frm), (QList<int>{1, 3}));
    frm->SelecionarLinha(0);
    EXPECT_EQ(frm->lblChave->text(), QStringLiteral("CHAVE NF-e: ") + test::kChaveNFe);

    // Reprint: the DANFE's preview, no error.
    presenter.clear();
    frm->btnImprimirClick();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(presenter.shown(AutoPresenter::Kind::Dialog).size(), 1);
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::Dialog).first().className, QStringLiteral("tolv::report::PreviewDialog"));

    // E-mail to the customer.
    frm->btnEmailClick();
    ASSERT_EQ(sink.mails().size(), 1);
    EXPECT_EQ(sink.mails().first().recipients, (QList<QByteArray>{"<maria@exemplo.com>"}));

    // Cancellation: the justification typed, the confirmation, SEFAZ's answer and the status window.
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(101, "Cancelamento de NF-e homologado"));
    presenter.clear();
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = static_cast<invoices::TFrmNFeCancelar&>(d);
        dialogo.memMotivo->setPlainText(QStringLiteral(" 12345678901234 ")); // 14 once trimmed: refused
        dialogo.btnOk->click();
        EXPECT_TRUE(dialogo.isVisible());
        dialogo.memMotivo->setPlainText(QStringLiteral("venda desfeita pelo cliente"));
        dialogo.btnOk->click();
        return dialogo.result();
    });
    presenter.answer(true);
    frm->btnCancelarClick();

    const QStringList textos = mensagens();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Escreva uma justificativa válida para o cancelamento da Nota Fiscal.\r\n\r\n"
                                                  "O mínimo é de 15 caracteres."),
                                   QStringLiteral("Nota Fiscal 000123 cancelada com sucesso.")}));
    // The short justification is refused in a box headed by the dialog that asks for it, success
    // in an information box headed by the screen's caption.
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::Message).first().title, QStringLiteral("Nota Fiscal: 123 | Cancelar"));
    const auto sucesso = presenter.shown(AutoPresenter::Kind::Message).last();
    EXPECT_EQ(sucesso.icon, ui::MessageIcon::Information);
    EXPECT_EQ(sucesso.title, QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    const auto dialogos = presenter.shown(AutoPresenter::Kind::Dialog);
    ASSERT_EQ(dialogos.size(), 2);
    EXPECT_EQ(dialogos[0].title, QStringLiteral("Nota Fiscal: 123 | Cancelar "));
    EXPECT_EQ(dialogos[1].title, QStringLiteral("Situação da Nota Fiscal na SEFAZ"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("3"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELAMENTO_MOTIVO FROM VENDAS WHERE CODIGO = 1")),
              QStringLiteral("venda desfeita pelo cliente"));
    EXPECT_EQ(codigos(*frm), QList<int>{3});
    frm->SelecionarAba(TAbaNFe::Cancelada);
    EXPECT_EQ(codigos(*frm), (QList<int>{1, 4}));
    const auto janelas = presenter.shown(AutoPresenter::Kind::ShowWindow);
    ASSERT_FALSE(janelas.isEmpty());
    EXPECT_TRUE(janelas.first().labels.contains(QStringLiteral("Cancelar NF-e: 000123")));

    // Reprinted on "Cancelada": the cancelled DANFE, then the cancellation as its file keeps it.
    presenter.clear();
    frm->SelecionarLinha(0);
    ASSERT_EQ(frm->LinhaAtual()->Codigo, 1);
    frm->btnImprimirClick();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(eventosImpressos(), QStringList{QStringLiteral("CANCELAMENTO DE NF-e")});

    // A second cancellation is refused before any dialog.
    presenter.clear();
    frm->SelecionarLinha(0);
    frm->btnCancelarClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Essa Nota Fiscal já foi cancelada.")});
}

// After a move to another computer the books keep the user's shift open on the old computer's
// terminal, which the restore did not bring. A fiscal event sells nothing: the NF-e is cancelled
// here (its cash leaves the old shift it came into), while a new NF-e, which sells, still asks for
// a shift on this terminal.
TEST_F(FrmNotaFiscalTest, AfterAMoveAnNFeIsCancelledWithTheOldTerminalsShiftOpenInTheBooks)
{
    executar(QStringLiteral("UPDATE CAIXA SET NOME_TERMINAL = 'COMPUTADOR-ANTIGO' WHERE ID = 7"));
    test::dinheiroNoCaixa(banco(), QStringLiteral("COMPUTADOR-ANTIGO"), kVenda, 3);
    auto frm = abrir();
    frm->SelecionarAba(TAbaNFe::Transmitida);
    frm->SelecionarLinha(0);
    ASSERT_EQ(frm->LinhaAtual()->Codigo, kVenda);

    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(101, "Cancelamento de NF-e homologado"));
    presenter.clear();
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = static_cast<invoices::TFrmNFeCancelar&>(d);
        dialogo.memMotivo->setPlainText(QStringLiteral("venda desfeita pelo cliente"));
        dialogo.btnOk->click();
        return dialogo.result();
    });
    presenter.answer(true);
    frm->btnCancelarClick();
    const QStringList textos = mensagens();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.last().startsWith(QStringLiteral("Nota Fiscal 000123 cancelada com sucesso."))) << textos.join('\n').toStdString();
    for (const QString& t : textos)
        EXPECT_FALSE(t.contains(QStringLiteral("outro terminal"))) << t.toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("CANCELADO|3")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESTORNADO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringList{QStringLiteral("7|SIM")});
    EXPECT_EQ(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 10")).toDouble(), 10.0);

    // A new NF-e sells: the old terminal's shift still stops it here.
    presenter.clear();
    frm->btnNovoClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Usuário com caixa aberto em outro terminal: impossível vender "
                                                      "neste terminal.")});
}

TEST_F(FrmNotaFiscalTest, TheLetterAndTheDisablingRunFromTheList)
{
    auto frm = abrir();
    frm->SelecionarAba(TAbaNFe::Transmitida);
    frm->SelecionarLinha(0);
    ASSERT_EQ(frm->LinhaAtual()->Codigo, 1);

    responder("NfeConsultaProtocolo_4.00",
              test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada() + test::procCartaCorrecao(1)));
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110110", 2));
    presenter.clear();
    // The machine on Tokyo's clock: the letter's time shown is the one of the key's UF (SP, -03:00).
    tolv::test::FusoDaMaquina tokyo("Asia/Tokyo");
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = static_cast<invoices::TFrmNFeCC&>(d);
        EXPECT_EQ(dialogo.Usuario(), app::SessaoUsuario().NomeUsuario());
        const QDateTime mostrada =
            QDateTime(QDateTime::fromString(dialogo.DataEvento(), QStringLiteral("dd/MM/yyyy hh:mm:ss")).date(),
                      QDateTime::fromString(dialogo.DataEvento(), QStringLiteral("dd/MM/yyyy hh:mm:ss")).time(),
                      QTimeZone(-3 * 3600));
        EXPECT_LT(std::abs(mostrada.secsTo(QDateTime::currentDateTime())), 600) << dialogo.DataEvento().toStdString();
        dialogo.memMotivo->setPlainText(QStringLiteral("linha um\nlinha dois"));
        dialogo.btnConfirmar->click();
        return dialogo.result();
    });
    presenter.answer(true);
    frm->btnCCeClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Nota Fiscal 000123 Carta de Correção enviada com sucesso.")});
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::Message).last().icon, ui::MessageIcon::Information);
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::Message).last().title, QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    const QStringList cartas = pedidosEm("RecepcaoEvento_1.00");
    ASSERT_EQ(cartas.size(), 1);
    EXPECT_TRUE(cartas[0].contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_TRUE(cartas[0].contains(QStringLiteral("<xCorrecao>linha um linha dois</xCorrecao>")));

    // Reprinted, the DANFE comes with both letters as their files keep them: the first as
    // SEFAZ's query listed it, the second as it was registered. An earlier letter whose file is
    // gone is not printed; the last one, kept beside the sale, comes back into its file.
    const QString carta = QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    presenter.clear();
    frm->SelecionarLinha(0);
    frm->btnImprimirClick();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(eventosImpressos(), (QStringList{carta, carta}));
    const QString primeiraCarta = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 1);
    const QString arquivoCarta = invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 2);
    ASSERT_FALSE(primeiraCarta.isEmpty());
    ASSERT_FALSE(arquivoCarta.isEmpty());
    ASSERT_TRUE(QFile::remove(primeiraCarta));
    presenter.clear();
    frm->btnImprimirClick();
    EXPECT_EQ(eventosImpressos(), QStringList{carta});
    const QByteArray segundaCarta = [&] {
        QFile f(arquivoCarta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(QFile::remove(arquivoCarta));
    presenter.clear();
    frm->btnImprimirClick();
    EXPECT_EQ(eventosImpressos(), QStringList{carta});
    QFile devolvida(invoices::TdmNFe::ArquivoEvento(test::kChaveNFe, 110110, 2));
    ASSERT_TRUE(devolvida.open(QIODevice::ReadOnly));
    EXPECT_EQ(devolvida.readAll(), segundaCarta);

    // The disabling: 10 to 5 is refused in the dialog, 200 to 210 goes out after the confirmation.
    responder("NfeInutilizacao_4.00", test::respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    presenter.clear();
    presenter.answerDialog([this](QDialog& d) {
        auto& dialogo = static_cast<invoices::TFrmNFeInutilizar&>(d);
        // No number is proposed (one may hold an authorised NF-e).
        EXPECT_EQ(dialogo.edtNumeroInicial->value(), 0);
        EXPECT_EQ(dialogo.edtNumeroFinal->value(), 0);
        dialogo.memJustificativa->setPlainText(QStringLiteral("numeracao pulada no sistema"));
        dialogo.edtNumeroInicial->setValue(10);
        dialogo.edtNumeroFinal->setValue(5);
        dialogo.btnInutilizar->click();
        EXPECT_TRUE(dialogo.isVisible());
        EXPECT_TRUE(mensagens().value(0).startsWith(QStringLiteral("NUMERAÇÃO INVÁLIDA!")));
        dialogo.edtNumeroInicial->setValue(200);
        dialogo.edtNumeroFinal->setValue(210);
        dialogo.btnInutilizar->click();
        return dialogo.result();
    });
    presenter.answer(true);
    frm->btnInutilizarClick();
    const QStringList textos = mensagens();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_EQ(textos[1], QStringLiteral("INUTILIZAÇÃO REALIZADA COM SUCESSO!\r\n\r\nProtocolo: 135260000000200\r\n\r\nAno: %1\r\n"
                                        "Série: 1\r\nNumeração: 200 a 210")
                             .arg(QDate::currentDate().year()));
    const auto perguntas = presenter.shown(AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].text.contains(QStringLiteral("Justificativa: NUMERACAO PULADA NO SISTEMA")));

    // Another answer: the error box.
    responder("NfeInutilizacao_4.00", test::respostaInutilizacao(241, "Rejeicao: Um numero da faixa ja foi utilizado"));
    presenter.clear();
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = static_cast<invoices::TFrmNFeInutilizar&>(d);
        dialogo.memJustificativa->setPlainText(QStringLiteral("numeracao pulada no sistema"));
        dialogo.edtNumeroInicial->setValue(300);
        dialogo.edtNumeroFinal->setValue(301);
        dialogo.btnInutilizar->click();
        return dialogo.result();
    });
    presenter.answer(true);
    frm->btnInutilizarClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("ERRO AO INUTILIZAR\r\n\r\nCódigo: 241\r\n"
                                                      "Motivo: Rejeicao: Um numero da faixa ja foi utilizado")});
}

// The correction letter refused for want of its right names the action, the screen and the right
// (not only "alterar registros"), and nothing is sent.
TEST_F(FrmNotaFiscalTest, TheLetterRefusedNamesTheScreenAndTheRight)
{
    liberarTudo(5, 1);
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'NAO' WHERE IDUSUARIO = 5"));
    entrar(5);
    auto frm = abrir();
    frm->SelecionarAba(TAbaNFe::Transmitida);
    frm->SelecionarLinha(0);
    presenter.clear();
    frm->btnCCeClick();
    const QStringList vistos = avisos();
    ASSERT_EQ(vistos.size(), 1) << vistos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(vistos.first().contains(QStringLiteral("Você não tem permissão para emitir uma carta de correção na tela \"")))
        << vistos.first().toStdString();
    EXPECT_TRUE(vistos.first().contains(QStringLiteral("Essa ação pede o direito \"Alterar\" da tela")))
        << vistos.first().toStdString();
    EXPECT_TRUE(pedidosEm("RecepcaoEvento_1.00").isEmpty());
}

// The user blocked, deactivated or stripped of the list's right on another terminal while the
// event's question is on screen (the justification or the range already typed): "Sim" sends
// nothing to SEFAZ and writes nothing, and the refusal says why. The correction letter, the
// cancellation and the voiding alike.
TEST_F(FrmNotaFiscalTest, TheUserStoppedAtTheQuestionSendsNothing)
{
    enum class Evento { Carta, Cancelamento, Inutilizacao };
    const struct
    {
        const char* nome;
        Evento evento;
        const char* direito;
        const char* palavras;
    } eventos[] = {
        {"carta", Evento::Carta, "PERMISSAO_EDITAR", "emitir uma carta de correção"},
        {"cancelamento", Evento::Cancelamento, "PERMISSAO_EXCLUIR", "cancelar uma NF-e"},
        {"inutilização", Evento::Inutilizacao, "PERMISSAO_EXCLUIR", "inutilizar números de NF-e"},
    };
    const struct
    {
        const char* nome;
        QString mudanca;
        QString palavras; // empty: the right's refusal
    } mudancas[] = {
        {"bloqueado", QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"),
         QStringLiteral("está bloqueado")},
        {"desativado", QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5"),
         QStringLiteral("foi desativado")},
        {"sem o direito", QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = 'NAO' WHERE IDUSUARIO = 5"), {}},
    };
    liberarTudo(5, 1);
    entrar(5);
    executar(QStringLiteral("UPDATE CAIXA SET ID_USUARIO = 5 WHERE ID = 7")); // the user's shift here
    responder("NfeConsultaProtocolo_4.00", test::respostaConsulta(100, "Autorizado o uso da NF-e", test::protNFeAutorizada()));
    responder("RecepcaoEvento_1.00", test::respostaEvento(135, "Evento registrado e vinculado a NF-e", "110111", 1));
    responder("NfeInutilizacao_4.00", test::respostaInutilizacao(102, "Inutilizacao de numero homologado"));
    const auto livros = [this] {
        return linhas(QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, STATUS, OPERACAO, NFE_SITUACAOCODIGO, "
                                     "NFE_SITUACAOSEFAZ, NFE_NFECANCELADA FROM VENDAS ORDER BY CODIGO"))
               + linhas(QStringLiteral("SELECT (SELECT COUNT(*) FROM MOV_ESTOQUE), (SELECT COUNT(*) FROM CAIXA_MOVIMENTO), "
                                       "(SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1) FROM RDB$DATABASE"));
    };
    const QStringList antes = livros();
    auto frm = abrir();
    for (const auto& e : eventos)
        for (const auto& m : mudancas) {
            SCOPED_TRACE(std::string(e.nome) + ", " + m.nome);
            executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
            executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'SIM', PERMISSAO_EXCLUIR = 'SIM' "
                                    "WHERE IDUSUARIO = 5"));
            frm->SelecionarAba(TAbaNFe::Transmitida);
            frm->SelecionarLinha(0);
            ASSERT_EQ(frm->LinhaAtual()->Codigo, 1);
            presenter.clear();
            switch (e.evento) {
            case Evento::Carta:
                presenter.answerDialog([](QDialog& d) {
                    auto& dialogo = static_cast<invoices::TFrmNFeCC&>(d);
                    dialogo.memMotivo->setPlainText(QStringLiteral("endereco de entrega corrigido"));
                    dialogo.btnConfirmar->click();
                    return dialogo.result();
                });
                break;
            case Evento::Cancelamento:
                presenter.answerDialog([](QDialog& d) {
                    auto& dialogo = static_cast<invoices::TFrmNFeCancelar&>(d);
                    dialogo.memMotivo->setPlainText(QStringLiteral("venda desfeita pelo cliente"));
                    dialogo.btnOk->click();
                    return dialogo.result();
                });
                break;
            case Evento::Inutilizacao:
                presenter.answerDialog([](QDialog& d) {
                    auto& dialogo = static_cast<invoices::TFrmNFeInutilizar&>(d);
                    dialogo.memJustificativa->setPlainText(QStringLiteral("numeracao pulada no sistema"));
                    dialogo.edtNumeroInicial->setValue(200);
                    dialogo.edtNumeroFinal->setValue(210);
                    dialogo.btnInutilizar->click();
                    return dialogo.result();
                });
                break;
            }
            bool perguntou = false;
            presenter.answerQuestion([&] {
                perguntou = true;
                executar(m.mudanca.arg(QLatin1String(e.direito)));
                return true;
            });
            switch (e.evento) {
            case Evento::Carta: frm->btnCCeClick(); break;
            case Evento::Cancelamento: frm->btnCancelarClick(); break;
            case Evento::Inutilizacao: frm->btnInutilizarClick(); break;
            }
            EXPECT_TRUE(perguntou);
            EXPECT_EQ(presenter.pendingAnswers(), 0);
            EXPECT_TRUE(sefaz.pedidos().isEmpty()) << "SEFAZ heard nothing";
            EXPECT_EQ(livros(), antes);
            QStringList vistos;
            for (const auto& s : presenter.shown())
                if (s.kind != AutoPresenter::Kind::Question)
                    vistos << s.text;
            const QString palavras = m.palavras.isEmpty()
                                         ? QStringLiteral("Você não tem permissão para %1").arg(QString::fromUtf8(e.palavras))
                                         : m.palavras;
            EXPECT_TRUE(vistos.join(QLatin1Char('\n')).contains(palavras)) << vistos.join(QLatin1Char('\n')).toStdString();
        }
    EXPECT_TRUE(frm->isVisible());
}
