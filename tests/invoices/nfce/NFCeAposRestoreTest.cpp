// A backup restored over books that went on after it, as the NFC-e and event folders tell: a
// contingency NFC-e issued after the backup found in the NFC-e folder, brought back as a sale,
// transmitted byte for byte against the SEFAZ double that remembers what it authorised, and its
// number never drawn again; one transmitted after the backup, or cancelled after it, recorded once
// (never sent again, never given back twice); a number SEFAZ refused for another key never named.
// A cancellation the restore could not see, met again as SEFAZ's duplicate, is booked once and not
// given back twice either.
#include "NFCeNotasFixture.h"

#include "app/backup/DocumentosAposBackup.h"
#include "app/configuracao/InfFile.h"
#include "app/utilitarios/Utilitarios.h"
#include "app/backup/SituacoesAposBackup.h"
#include "finance/caixa/AberturaCaixa.h"
#include "finance/caixa/GavetaCaixa.h"
#include "invoices/nfce/CancelamentoAposRestore.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/ComponenteNFCe.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "support/RestauracoesDoCancelamento.h"
#include "support/ModosPrivados.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "support/ConferenciaLivros.h"
#include "support/EventosSefaz.h"
#include "support/NFeAutorizada.h"
#include "support/SefazQueLembra.h"

#include <QRegularExpression>

using namespace tolv;

namespace {

class NFCeAposRestoreTest : public test::NFCeNotasFixture
{
protected:
    void SetUp() override
    {
        NFCeNotasFixture::SetUp();
        if (HasFatalFailure())
            return;
        invoices::ConfigurarComponenteNFCe(nfe());
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '2', NFCE_SEQUENCIA = 455 WHERE EMPRESA = 1"));
    }

    // Sale 50, NFC-e nº 456 authorised, its 3,00 in cash taken in shift 9 of CAIXA01 (aStatus:
    // 'ABERTO' or 'FECHADO'), and its cancellation registered after the backup in the event folder;
    // the restore's cancellation road registered.
    void vendaCanceladaDepoisDoBackup(const QString& aStatus)
    {
        invoices::DefinirCancelamentoAposRestore();
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                "DATA_ABRE_CAIXA) VALUES (9, 1, 1, :P0, 'CAIXA01', 0, CURRENT_DATE)"),
                 {aStatus});
        vendaAutorizada(50, gravarXMLNFCe(QStringLiteral("nfce-456.xml")));
        eventoCancelamento(test::kChaveNFCe);
    }

    // Sale aCodigo, NFC-e nº 456 authorised (its document aXml), its 3,00 in cash taken in shift 9.
    void vendaAutorizada(int aCodigo, const QString& aXml)
    {
        venda(aCodigo, {{"NUMERO_NOTAFISCAL", 456},
                        {"NFE_TRANSMITIDO", QStringLiteral("SIM")},
                        {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
                        {"STATUS", QStringLiteral("TRANSMITIDO")},
                        {"NFE_CHAVEACESSO", test::kChaveNFCe},
                        {"NFE_PROTOCOLOUSO", QStringLiteral("135250000000017")},
                        {"NFE_ARQUIVO", aXml}});
        item(aCodigo, 1, 2, 1.5);
        executar(QStringLiteral("UPDATE VENDAS SET CUPOM = 'SIM', VALORDINHEIRO = 3, ID_CAIXA = 9 WHERE CODIGO = :P0"),
                 {aCodigo});
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, HORA_MOVIMENTO, TIPO_MOVIMENTO, DC, "
                                "VLR_CREDITO, ESPECIE, ID_VENDA, DOCUMENTO) VALUES (9, 1, CURRENT_DATE, CURRENT_TIME, "
                                "'A VISTA', 'CREDITO', 3, 'DINHEIRO', :P0, :P0)"),
                 {aCodigo});
    }

    // The fixture's NFC-e as the checkout issues one offline: emission type 9 with its moment and
    // reason, the key of that type, signed, in the NFC-e folder under its key's name.
    QString contingencia(QString& aChave)
    {
        aChave = toolkit::MontarChaveAcesso(35, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), u"11222333000181", 65, 2,
                                            456, 9, 50607080);
        aChave.remove(QRegularExpression(QStringLiteral("\\D")));
        QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfce65-minima.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        xml.replace(test::kChaveNFCe.toLatin1(), aChave.toLatin1());
        xml.replace("<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>");
        xml.replace("<cDV>5</cDV>", "<cDV>" + aChave.right(1).toLatin1() + "</cDV>");
        xml.replace("</verProc>", "</verProc><dhCont>2025-03-10T14:29:00-03:00</dhCont>"
                                  "<xJust>SEM CONEXAO COM A INTERNET NO MOMENTO DA VENDA</xJust>");
        const QString caminho = app::CaminhosNFCe().value(2) + QStringLiteral("/") + aChave + QStringLiteral("-nfe.xml");
        gravarArquivo(caminho, xml);
        fiscal::TNotasFiscais& notas = nfe().NotasFiscais();
        notas.Clear();
        notas.LoadFromFile(caminho);
        notas.Items(0).Assinar();
        gravarArquivo(caminho, notas.Items(0).XMLAssinado().toUtf8());
        notas.Clear();
        return caminho;
    }

    QByteArray ler(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The fixture's NFC-e number 456 under another key (its random code), signed as a normal
    // emission and never authorised, in the NFC-e folder: what a send SEFAZ refused for its number
    // leaves.
    QString recusada(QString& aChave)
    {
        aChave = toolkit::MontarChaveAcesso(35, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), u"11222333000181", 65, 2,
                                            456, 1, 11111111);
        aChave.remove(QRegularExpression(QStringLiteral("\\D")));
        QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfce65-minima.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        xml.replace(test::kChaveNFCe.toLatin1(), aChave.toLatin1());
        xml.replace("<cNF>50607080</cNF>", "<cNF>11111111</cNF>");
        xml.replace("<cDV>5</cDV>", "<cDV>" + aChave.right(1).toLatin1() + "</cDV>");
        const QString caminho = app::CaminhosNFCe().value(2) + QStringLiteral("/") + aChave + QStringLiteral("-nfe.xml");
        gravarArquivo(caminho, xml);
        return caminho;
    }

    // The NFC-e's cancellation SEFAZ registered (135), as the cancellation road keeps it in the
    // NFC-e events folder.
    QString eventoCancelamento(const QString& aChave)
    {
        const QByteArray chave = aChave.toLatin1();
        const QByteArray xml =
            "<procEventoNFe versao=\"1.00\" " + test::kNsNFe + "><evento versao=\"1.00\"><infEvento Id=\"ID110111" + chave +
            "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + chave +
            "</chNFe><dhEvento>2025-03-12T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
            "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>"
            "135250000000017</nProt><xJust>Cliente desistiu da compra no caixa</xJust></detEvento></infEvento></evento>"
            "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35"
            "</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NFC-e</xMotivo><chNFe>" + chave +
            "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2025-03-12T10:00:05-03:00"
            "</dhRegEvento><nProt>135250000000999</nProt></infEvento></retEvento></procEventoNFe>";
        const QString caminho = app::CaminhosNFCe().value(3) + QStringLiteral("/110111") + aChave + QStringLiteral("01-procEventoNFe.xml");
        // Signed by SEFAZ, as SEFAZ's registration comes.
        gravarArquivo(caminho, test::ComRegistroAssinado(xml));
        return caminho;
    }
};

TEST_F(NFCeAposRestoreTest, AContingencyNFCeAfterTheBackupIsSentOnceAndItsNumberIsNeverDrawnAgain)
{
    test::SefazQueLembra lembra(sefaz, "");
    QString chave;
    const QString arquivo = contingencia(chave);
    const QByteArray impresso = ler(arquivo);

    // The restored books hold no sale of it: it is found and brought back.
    QList<app::TDocumentoSemVenda> documentos =
        app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    ASSERT_EQ(documentos.size(), 1);
    EXPECT_TRUE(documentos[0].Contingencia);
    app::TDocumentosAposBackup::Manter(banco(), documentos);
    const int venda = documentos[0].Venda;
    ASSERT_GT(venda, 0);
    EXPECT_EQ(coluna(venda, QStringLiteral("STATUS || '|' || NFE_TRANSMITIDO || '|' || NUMERO_NOTAFISCAL || '|' || "
                                           "NFE_CHAVEACESSO")),
              QStringLiteral("CONTIGENCIA|OFFLINE|456|") + chave);
    EXPECT_TRUE(app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0))).isEmpty());

    // Transmitted as it was printed, authorised once.
    invoices::TTransmissaoNFCe transmissao(banco(), nfe());
    EXPECT_TRUE(transmissao.Transmitir(venda, true));
    ASSERT_EQ(lembra.documentos().size(), 1);
    const test::SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(autorizado.chave, chave);
    EXPECT_TRUE(impresso.contains(autorizado.nfe)) << "the document sent is the one printed";
    EXPECT_EQ(coluna(venda, QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || NFE_PROTOCOLOUSO")),
              QStringLiteral("100|SIM|") + autorizado.nProt);
    EXPECT_FALSE(transmissao.Transmitir(venda, true));
    EXPECT_EQ(lembra.envios(), 1);

    // The next NFC-e takes the number after it.
    db::Transaction t(banco());
    t.start();
    EXPECT_EQ(app::TUtilitarios::GetNumeroNFCe(t, 1), 457);
    t.rollback();
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// SEFAZ's query of a document it authorised and then cancelled says so: 101 with the cancellation
// listed, as the remembering double answers when its event service tells it (the standalone double
// a person tries the program against is wired so). The situation window after the cancellation
// shows it cancelled, never "Autorizado o uso".
TEST_F(NFCeAposRestoreTest, TheQueryOfAnAuthorisedNFCeCancelledAfterwardsSaysItIsCancelled)
{
    test::SefazQueLembra lembra(sefaz, "");
    test::EventosSefaz eventos;
    sefaz.responder("/RecepcaoEvento", eventos.recepcao());
    lembra.consultarEventos([&eventos](const QString& chave) {
        const auto [procEventos, cancelada] = eventos.eventosDa(chave);
        return test::SefazQueLembra::EventosDaChave{procEventos, cancelada};
    });
    QString chave;
    contingencia(chave);
    QList<app::TDocumentoSemVenda> documentos =
        app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    ASSERT_EQ(documentos.size(), 1);
    app::TDocumentosAposBackup::Manter(banco(), documentos);
    const int venda = documentos[0].Venda;
    invoices::TTransmissaoNFCe transmissao(banco(), nfe());
    ASSERT_TRUE(transmissao.Transmitir(venda, true));
    ASSERT_EQ(lembra.documentos().size(), 1);

    invoices::TCancelamentoNFCe cancelamento(banco(), nfe());
    cancelamento.PedirJustificativa = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
    };
    QStringList situacao;
    cancelamento.MostrarSituacao = [&](const QString& arquivo) {
        situacao = invoices::TFrmInformacaoNFCe::Linhas(nfe(), QStringLiteral("STATUSNF"), arquivo);
    };
    presenter.answer(true);
    ASSERT_TRUE(cancelamento.Cancelar(venda));
    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_TRUE(situacao.contains(QStringLiteral("Código Retorno...: 101"))) << situacao.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(situacao.contains(QStringLiteral("Situação.........: Cancelamento de NF-e homologado")))
        << situacao.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(coluna(venda, QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// The books restored over a cancellation made after the backup: the restored NFC-e is authorised
// with its 3,00 in the drawer, while SEFAZ holds it cancelled and its event lies in the events
// folder. The restore records the cancellation once (the sale undone, its cash out of the drawer
// once), says the customer was already paid back, and a later cancellation is refused before
// anything is sent.
TEST_F(NFCeAposRestoreTest, ACancellationAfterTheBackupIsRecordedOnceAndNeverPaidBackAgain)
{
    vendaCanceladaDepoisDoBackup(QStringLiteral("ABERTO"));
    // The restore chosen at the first start: nobody logged in.
    app::SessaoUsuario().EncerrarSessao();
    const QString saldo = QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 9 "
                                         "AND COALESCE(ESTORNADO, 'NAO') = 'NAO'");
    ASSERT_EQ(valor(saldo), QStringLiteral("3"));

    QList<app::TSituacaoAposBackup> canceladas = app::TSituacoesAposBackup::Canceladas(banco());
    ASSERT_EQ(canceladas.size(), 1);
    EXPECT_EQ(canceladas[0].Venda, 50);
    app::TSituacoesAposBackup::RegistrarCanceladas(banco(), canceladas);
    ASSERT_TRUE(canceladas[0].Registrada) << canceladas[0].Falha.toStdString();
    EXPECT_TRUE(caixasNFCe().isEmpty()) << caixasNFCe().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sefaz.pedidos().isEmpty()) << "SEFAZ is not asked what its event says";

    EXPECT_EQ(coluna(50, QStringLiteral("OPERACAO || '|' || STATUS || '|' || NFE_SITUACAOCODIGO || '|' || "
                                        "CANCELAMENTO_CODIGORETORNO || '|' || CANCELAMENTO_PROTOCOLO")),
              QStringLiteral("CANCELADO|CANCELADO|3|135|135250000000999"));
    EXPECT_EQ(valor(saldo), QStringLiteral("0")) << "the sale's cash left the drawer once";
    // Its stock back in the restore's name, booked to the books' administrator.
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*), MIN(USUARIO_ID) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 50 AND "
                                    "DOCUMENTO = 'CANCEL-NFCE-50'")),
              QStringList{QStringLiteral("1|1")});
    const QString texto = app::TSituacoesAposBackup::Mensagem({}, canceladas);
    EXPECT_TRUE(texto.contains(QStringLiteral("NFC-e nº 456, chave %1: cancelada na SEFAZ em 12/03/2025")
                                   .arg(toolkit::FormatarChaveAcesso(test::kChaveNFCe))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("NÃO devolva de novo"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Devolva ao cliente"))) << texto.toStdString();

    // Once: the folders read again find nothing to record, and a cancellation is refused unsent.
    EXPECT_TRUE(app::TSituacoesAposBackup::Canceladas(banco()).isEmpty());
    entrar(1);
    invoices::TCancelamentoNFCe cancelamento(banco(), nfe());
    cancelamento.PedirJustificativa = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
    };
    EXPECT_FALSE(cancelamento.Cancelar(50));
    EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Documento fiscal já foi cancelado.")});
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// Restored on a new computer without the old one's document folders: the restore cannot look for
// what SEFAZ answered since about the documents the backup holds open (an NFC-e authorised the day
// of the backup, which may have been cancelled since; one issued offline and not transmitted, which
// may have been authorised since), and says which, and what to do; a document whose file is here
// was looked at, and is not named.
TEST_F(NFCeAposRestoreTest, ARestoreWithoutTheDocumentFoldersSaysWhichLaterEventsItCouldNotCheck)
{
    vendaAutorizada(50, gravarXMLNFCe(QStringLiteral("nfce-456.xml")));
    QString chave;
    contingencia(chave);
    QList<app::TDocumentoSemVenda> documentos =
        app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    app::TDocumentosAposBackup::Manter(banco(), documentos);
    ASSERT_EQ(documentos.size(), 1);
    const int offline = documentos[0].Venda;
    // The folders not brought: nothing of either document here.
    for (const QString& pasta : app::TDocumentosAposBackup::PastasDocumentos())
        QDir(pasta).removeRecursively();

    QList<app::TSituacaoAposBackup> naoConferidas = app::TSituacoesAposBackup::NaoConferidas(
        banco(), QDateTime::currentDateTime(), app::TDocumentosAposBackup::PastasDocumentos());
    ASSERT_EQ(naoConferidas.size(), 2);
    EXPECT_EQ(naoConferidas[0].Venda, 50);
    EXPECT_TRUE(naoConferidas[0].Autorizada);
    EXPECT_EQ(naoConferidas[1].Venda, offline);
    EXPECT_FALSE(naoConferidas[1].Autorizada);
    const QString texto = app::TSituacoesAposBackup::Mensagem({}, {}, naoConferidas);
    EXPECT_TRUE(texto.contains(QStringLiteral("o restore NÃO pôde conferir o que a SEFAZ respondeu sobre eles depois do backup")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("NFC-e nº 456, chave %1: autorizada; pode ter sido cancelada depois do backup.")
                                   .arg(toolkit::FormatarChaveAcesso(test::kChaveNFCe))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("chave %1: emitida em contingência; pode ter sido transmitida e autorizada")
                                   .arg(toolkit::FormatarChaveAcesso(chave))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Traga as pastas NFe e NFCe do computador antigo"))) << texto.toStdString();

    // The authorised one's file brought back: it was looked at, and only the other is named.
    gravarArquivo(app::CaminhosNFCe().value(2) + QStringLiteral("/") + test::kChaveNFCe + QStringLiteral("-nfe.xml"),
                  ler(gravarXMLNFCe(QStringLiteral("nfce-456.xml"))));
    naoConferidas = app::TSituacoesAposBackup::NaoConferidas(banco(), QDateTime::currentDateTime(),
                                                             app::TDocumentosAposBackup::PastasDocumentos());
    ASSERT_EQ(naoConferidas.size(), 1);
    EXPECT_EQ(naoConferidas[0].Venda, offline);
    // A backup made days after the authorised one: its cancellation time had passed.
    executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = :P0"), {offline});
    QDir(app::CaminhosNFCe().value(2)).removeRecursively();
    EXPECT_TRUE(app::TSituacoesAposBackup::NaoConferidas(banco(), QDateTime::currentDateTime().addDays(5),
                                                         app::TDocumentosAposBackup::PastasDocumentos())
                    .isEmpty());
}

// SEFAZ registered the NFC-e's cancellation (its answer lost here, its event file nowhere: as when
// it was cancelled on another computer) and the books are then restored, or not. Cancelled again
// (F2), SEFAZ answers 573 and its query lists the registration of 12/03/2025: the sale is
// cancelled once, its 3,00 out of the drawer once, and the cashier is told to hand the money back
// only when no restore came after that registration.
TEST_F(NFCeAposRestoreTest, ADuplicateRegisteredBeforeTheLastRestoreIsBookedOnceAndNotPaidBackAgain)
{
    const auto casos = test::RestauracoesDoCancelamento();
    const QString xml = gravarXMLNFCe(QStringLiteral("nfce-456.xml"));
    nfe().Configuracoes().WebServices().setTimeOut(1000);
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                            "DATA_ABRE_CAIXA) VALUES (9, 1, 1, 'ABERTO', 'CAIXA01', 0, CURRENT_DATE)"));
    int codigo = 50;
    for (const test::RestauracaoDoCancelamento& c : casos) {
        SCOPED_TRACE(c.caso);
        ++codigo;
        vendaAutorizada(codigo, xml);
        executar(QStringLiteral("DELETE FROM RESTAURACOES"));
        QDir(app::CaminhosNFCe().value(3)).removeRecursively();
        test::EventosSefaz eventos;
        eventos.perderRespostas(1);
        sefaz.responder("/RecepcaoEvento", eventos.recepcao());
        sefaz.responder("/NfeConsultaProtocolo", eventos.consulta());
        invoices::TCancelamentoNFCe cancelamento(banco(), nfe());
        cancelamento.PedirJustificativa = [](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("Cliente desistiu da compra no caixa"));
        };
        cancelamento.MostrarSituacao = nullptr;

        EXPECT_FALSE(cancelamento.Cancelar(codigo));
        ASSERT_EQ(eventos.registrados().size(), 1);
        ASSERT_EQ(coluna(codigo, QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
        if (c.restauracao.isValid())
            app::TSituacoesAposBackup::RegistrarRestauracao(banco(), {}, QStringLiteral("backup.fbk"), c.restauracao);

        presenter.clear();
        EXPECT_TRUE(cancelamento.Cancelar(codigo));
        EXPECT_EQ(eventos.recebidos(), 2);
        EXPECT_EQ(coluna(codigo, QStringLiteral("OPERACAO || '|' || NFE_SITUACAOCODIGO || '|' || "
                                                "CANCELAMENTO_CODIGORETORNO")),
                  QStringLiteral("CANCELADO|3|135"));
        // Booked once: its stock back, its 3,00 out of the drawer.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :P0 AND "
                                       "DOCUMENTO = 'CANCEL-NFCE-' || :P0"),
                        {codigo}),
                  QStringLiteral("1"));
        EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESTORNADO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0"), {codigo}),
                  QStringList{QStringLiteral("9|SIM")});
        const QStringList caixas = caixasNFCe();
        ASSERT_EQ(caixas.size(), 1) << caixas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Cancelamento|Venda cancelada com sucesso.\n\n")))
            << caixas[0].toStdString();
        if (c.jaDevolvido) {
            EXPECT_TRUE(caixas[0].contains(QStringLiteral("A SEFAZ registrou o cancelamento desta venda em 12/03/2025")))
                << caixas[0].toStdString();
            EXPECT_TRUE(caixas[0].contains(QStringLiteral("NÃO devolva de novo"))) << caixas[0].toStdString();
            EXPECT_FALSE(caixas[0].contains(QStringLiteral("Devolva ao cliente"))) << caixas[0].toStdString();
        } else {
            EXPECT_TRUE(caixas[0].endsWith(QStringLiteral("Devolva ao cliente R$ 3,00 em dinheiro, tirados da gaveta do "
                                                          "caixa 9.")))
                << caixas[0].toStdString();
        }

        // Once: a further try is refused before anything is sent.
        presenter.clear();
        EXPECT_FALSE(cancelamento.Cancelar(codigo));
        EXPECT_EQ(caixasNFCe(), QStringList{QStringLiteral("Cancelamento|Documento fiscal já foi cancelado.")});
        EXPECT_EQ(eventos.recebidos(), 2);
        EXPECT_TRUE(test::LivrosEmOrdem(banco()));
        // The next case's sale takes the number again.
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = NULL, NFE_CHAVEACESSO = NULL WHERE CODIGO = :P0"),
                 {codigo});
    }
}

// The restore meets a cancellation after the backup whose sale's 3,00 was taken in a shift closed
// since, and no shift is open on this terminal: the refund stays owed until the terminal's next
// opening, which books it and says it was handed back when the sale was cancelled, nothing to
// hand over nor to put in the drawer.
TEST_F(NFCeAposRestoreTest, ARefundOwedOfACancellationBeforeTheRestoreIsBookedAtTheOpeningAndNotHandedAgain)
{
    vendaCanceladaDepoisDoBackup(QStringLiteral("FECHADO"));

    QList<app::TSituacaoAposBackup> canceladas = app::TSituacoesAposBackup::Canceladas(banco());
    ASSERT_EQ(canceladas.size(), 1);
    app::TSituacoesAposBackup::RegistrarCanceladas(banco(), canceladas);
    ASSERT_TRUE(canceladas[0].Registrada) << canceladas[0].Falha.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT DEVOLVIDA_ANTES FROM CAIXA_DEVOLUCAO_PENDENTE WHERE ID_VENDA = 50")),
              QStringLiteral("SIM"));

    // The next opening here books the 3,00 and says it is not to be handed over.
    finance::TAberturaCaixa abertura(banco(), finance::TContextoCaixa::DaSessao());
    finance::TDadosAbertura dados;
    dados.Data = QDate::currentDate();
    dados.TipoOrigem = finance::TTipoOrigem::Banco;
    const int aberto = abertura.Abrir(dados);
    ASSERT_EQ(abertura.DevolucoesPendentes().size(), 1);
    EXPECT_TRUE(abertura.DevolucoesPendentes().first().DevolvidaAntes);
    const QString dito = finance::TGavetaCaixa::TextoPendentes(abertura.DevolucoesPendentes());
    EXPECT_FALSE(dito.contains(QStringLiteral("Entregue"))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("coloque"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("NÃO devolva de novo"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("Venda 50 (cancelada): R$ 3,00 em dinheiro"))) << dito.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :P0 AND ID_VENDA = 50 AND "
                                   "DC = 'DEBITO'"),
                    {aberto}),
              QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_DEVOLUCAO_PENDENTE")), QStringLiteral("0"));
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// A contingency NFC-e of the backup transmitted after it: its authorised document is in the NFC-e
// folder (written over the signed one of its name) while the restored row is offline. The restore
// records the authorisation; and a row the restore did not learn of (the folder brought later) is
// completed by the transmission through the key's query: authorised, never a refusal "100".
TEST_F(NFCeAposRestoreTest, AContingencyNFCeTransmittedAfterTheBackupIsRecordedAuthorised)
{
    test::SefazQueLembra lembra(sefaz, "");
    QString chave;
    const QString arquivo = contingencia(chave);
    QList<app::TDocumentoSemVenda> documentos =
        app::TDocumentosAposBackup::SemVenda(banco(), QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
    app::TDocumentosAposBackup::Manter(banco(), documentos);
    ASSERT_EQ(documentos.size(), 1);
    const int venda = documentos[0].Venda;
    // The backup: the offline row as it is now.
    const QString offline = QStringLiteral("UPDATE VENDAS SET STATUS = 'CONTIGENCIA', NFE_TRANSMITIDO = 'OFFLINE', "
                                           "NFE_SITUACAOCODIGO = '0', NFE_SITUACAOSEFAZ = NULL, NFE_PROTOCOLOUSO = NULL, "
                                           "NFE_RECIBO = NULL, NFE_ARQUIVO = :P0 WHERE CODIGO = :P1");
    const QString semProcessado = QStringLiteral("UPDATE VENDAS_DOCUMENTO_REGISTRO SET PROCESSADO = NULL WHERE VENDA = :P0");

    invoices::TTransmissaoNFCe transmissao(banco(), nfe());
    ASSERT_TRUE(transmissao.Transmitir(venda, true));
    ASSERT_EQ(lembra.documentos().size(), 1);
    const QString nProt = lembra.documentos().first().nProt;
    const QString autorizada = QStringLiteral("100|SIM|TRANSMITIDO|") + nProt;
    const QString situacao = QStringLiteral("NFE_SITUACAOCODIGO || '|' || NFE_TRANSMITIDO || '|' || STATUS || '|' || "
                                            "NFE_PROTOCOLOUSO");
    ASSERT_EQ(coluna(venda, situacao), autorizada);
    const QString processado = coluna(venda, QStringLiteral("NFE_ARQUIVO"));
    ASSERT_TRUE(ler(processado).contains("<nProt>" + nProt.toLatin1() + "</nProt>"));

    // Restored at the first start, nobody logged in: the restore reads the authorised document and
    // records it once.
    executar(offline, {arquivo, venda});
    executar(semProcessado, {venda});
    app::SessaoUsuario().EncerrarSessao();
    QList<app::TSituacaoAposBackup> autorizadas =
        app::TSituacoesAposBackup::Autorizadas(banco(), app::TDocumentosAposBackup::PastasDocumentos());
    ASSERT_EQ(autorizadas.size(), 1);
    app::TSituacoesAposBackup::RegistrarAutorizadas(banco(), autorizadas);
    EXPECT_EQ(coluna(venda, situacao), autorizada);
    entrar(1);
    EXPECT_TRUE(app::TSituacoesAposBackup::Autorizadas(banco(), app::TDocumentosAposBackup::PastasDocumentos()).isEmpty());
    EXPECT_TRUE(app::TSituacoesAposBackup::Mensagem(autorizadas, {}).contains(QStringLiteral("registrada como transmitida")));
    presenter.clear();
    EXPECT_FALSE(transmissao.Transmitir(venda, true));
    EXPECT_EQ(lembra.envios(), 1);

    // Restored again, the folder not read: F5 asks SEFAZ, which holds it, and records it.
    executar(offline, {arquivo, venda});
    executar(semProcessado, {venda});
    presenter.clear();
    EXPECT_TRUE(transmissao.Transmitir(venda, true));
    EXPECT_EQ(coluna(venda, situacao), autorizada);
    EXPECT_EQ(lembra.documentos().size(), 1);
    for (const QString& caixa : caixasNFCe())
        EXPECT_FALSE(caixa.contains(QStringLiteral("Erro"))) << caixa.toStdString();
    EXPECT_TRUE(test::LivrosEmOrdem(banco()));
}

// A send SEFAZ refused for its number (539: the number is another key's) leaves nothing a restore
// names: the box lists the document SEFAZ holds, never the refused one.
TEST_F(NFCeAposRestoreTest, ANumberSefazRefusedForAnotherKeyIsNotNamedAfterTheRestore)
{
    QString outra;
    recusada(outra);
    const QString autorizada = gravarXMLNFCe(QStringLiteral("GERADAS/") + test::kChaveNFCe + QStringLiteral("-nfe.xml"));
    ASSERT_EQ(QFileInfo(autorizada).path(), app::CaminhosNFCe().value(2));
    const QDateTime desde(QDate(2025, 3, 10), QTime(8, 0));
    QList<app::TDocumentoSemVenda> documentos = app::TDocumentosAposBackup::SemVenda(banco(), desde);
    ASSERT_EQ(documentos.size(), 1);
    EXPECT_EQ(documentos[0].Chave, test::kChaveNFCe);
    EXPECT_FALSE(app::TDocumentosAposBackup::Mensagem(documentos).contains(toolkit::FormatarChaveAcesso(outra)));

    // The restored books hold the number's authorised key: nothing is named.
    QFile::remove(autorizada);
    venda(60, {{"NUMERO_NOTAFISCAL", 456},
               {"NFE_TRANSMITIDO", QStringLiteral("SIM")},
               {"NFE_SITUACAOCODIGO", QStringLiteral("100")},
               {"NFE_CHAVEACESSO", test::kChaveNFCe},
               {"NFE_PROTOCOLOUSO", QStringLiteral("135250000000017")}});
    EXPECT_TRUE(app::TDocumentosAposBackup::SemVenda(banco(), desde).isEmpty());
}

} // namespace
