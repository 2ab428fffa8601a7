// The terminal's list of issued sales ("NFCe Emitidas") driven through its buttons, offscreen: the
// rows of the operator's open shift, the transmission of an NFC-e issued offline against a fake
// SEFAZ on 127.0.0.1 over TLS (the accountant's mail on a loopback sink), its refusals, the XML
// check and the reprint of the DANFCe through the NF-e data module's shared component.
#include "pos/nfce/NFCeFixture.h"
#include "app/documentos/TextoGuardado.h"
#include "support/PdfTools.h"
#include "support/SefazQueLembra.h"
#include "support/SmtpSink.h"
#include "support/TextoDeFalhaFiscal.h"

#include "app/configuracao/Criptografia.h"
#include "app/log/SistemaMensagens.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/FrmManutencaoNFCe.h"
#include "invoices/nfce/FrmNFCeCancelar.h"
#include "invoices/nfce/ListaNFCe.h"
#include "platform/core/Errors.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Printing.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/nfce/ManutencaoNFCePDV.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "invoices/nfce/TributosVenda.h"
#include "pos/tela/FrmManutencaoNFCePDV.h"
#include "support/ConferenciaLivros.h"
#include "support/DocumentoForaDoLugar.h"
#include "support/EventosSefaz.h"
#include "support/TextoDeFalhaFiscal.h"

#include <QDirIterator>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cctype>

namespace tolv::test {
namespace {

using net::test::SmtpSink;

// An event batch answer (128) with the answer to one cancellation of the key.
QByteArray respostaEvento(int cStat, const QByteArray& xMotivo, const QString& chave, const QByteArray& nProt)
{
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><retEnvEvento " + kNsNFe +
        " versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
        "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento><tpAmb>2"
        "</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chNFe>" + chave.toLatin1() +
        "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento>"
        "<dhRegEvento>2026-03-12T10:00:05-03:00</dhRegEvento><nProt>" + nProt +
        "</nProt></infEvento></retEvento></retEnvEvento></nfeResultMsg>");
}
using net::test::SmtpSinkOptions;

// The offline NFC-e of the NFC-e fixture's sale (sale 1, number 321), issued while SEFAZ could not
// be reached and kept in the open shift 7 of user 5, with the NF-e data module set up from a
// company whose certificate is a PFX file, whose accountant gets the XML by mail, and whose SEFAZ
// services point at the fake SEFAZ.
class FrmManutencaoNFCePDVTest : public NFCeFixture
{
protected:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        if (HasFatalFailure())
            return;
        configAnterior = app::TSistemaMensagens::ObterConfig();
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));

        SmtpSinkOptions opcoes;
        opcoes.startTls = TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel);
        sink = std::make_unique<SmtpSink>(opcoes);
        const QString pfx = home.file(QStringLiteral("loja.pfx"));
        gravarArquivo(pfx, TestPki::get().pfx(TestPki::Titular::Empresa));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0, NFE_CERTIFICADO_SENHA = :P1, "
                                "EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P2, EMAIL_USUARIO = 'loja@exemplo.com.br', "
                                "EMAIL_SENHA = :P3, EMAIL_SSLTSL = 'NAO', EMAIL_ENVIA_XML = 'SIM', "
                                "EMAIL_ENVIA_XML_EMAIL = 'contador@exemplo.com.br', PLA_CONTAS_VENDACANCELADA = 44 "
                                "WHERE EMPRESA = 1"),
                 {pfx, app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1())), sink->port(),
                  app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
        recarregarSessao();
        dm = std::make_unique<invoices::TdmNFe>();

        emitir();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 7, OPERACAO = 'SAIDA', MODELO = '65' WHERE CODIGO = 1"));

        // The data module's component works with the NF-e model: it reads the event's version from
        // the NF-e section, and sends each document to the section of its own model.
        QByteArray servicos;
        for (const char* secao : {"NFCe_SP_H", "NFe_SP_H"}) {
            servicos += '[' + QByteArray(secao) + "]\n";
            for (const char* servico : {"NFeAutorizacao", "NFeRetAutorizacao", "NfeConsultaProtocolo", "RecepcaoEvento"})
                servicos += servico + QByteArray("_4.00=") + sefaz.url('/' + QByteArray(secao) + '/' + servico).toUtf8() + '\n';
            if (servicos.startsWith("[NFCe") && !servicos.contains("URL-QRCode"))
                servicos += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                            "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        }
        gravarArquivo(nfe().Configuracoes().Arquivos().IniServicos(), servicos);
        fiscal::InstalarSchemasNFe(invoices::TdmNFe::PastaSchemas());
    }

    // The sale's NFC-e issued offline.
    virtual void emitir()
    {
        conectado(false);
        ASSERT_TRUE(criarServico().NFCeEnviar(info()));
        chaveOffline = pdv->FiscalNFe1().NotasFiscais().Items(0).NumID();
        arquivoOffline = venda(QStringLiteral("NFE_ARQUIVO")).trimmed();
        ASSERT_TRUE(QFileInfo::exists(arquivoOffline)) << arquivoOffline.toStdString();
    }

    void TearDown() override
    {
        tela.reset();
        dm.reset();
        sink.reset();
        app::TSistemaMensagens::DefinirConfig(configAnterior);
        NFCeFixture::TearDown();
    }

    // The list of a terminal, shown (which applies the company's settings to the module's
    // component), on the sale aCodigo; the component then reads the fake SEFAZ's addresses.
    void abrir(bool fiscal = true, const QString& natureza = QStringLiteral("NFCE"), int aCodigo = kVenda)
    {
        confirmar();
        tela = std::make_unique<pos::TFrmManutencaoNFCePDV>(*pdv, fiscal, natureza);
        tela->show();
        nfe().LerParamsIni(false);
        nfe().WebServices().Aguardar = [](unsigned) {};
        lista().locate(QStringLiteral("CODIGO"), aCodigo);
        presenter.clear();
    }

    fiscal::TFiscalNFe& nfe() { return dm->FiscalNFe1(); }
    ui::DataSet& lista() { return tela->Manutencao().QryNFCe(); }

    QStringList codigosListados()
    {
        QStringList codigos;
        for (int i = 0; i < lista().rowCount(); ++i)
            codigos << lista().value(i, lista().fieldIndex(QStringLiteral("CODIGO"))).toString();
        return codigos;
    }

    // A sale row of the list's kind.
    void criarLinha(int codigo, const QString& tipo, int caixa = 7, int usuario = 5, const QString& status = QStringLiteral("FATURADO"),
                    const QString& transmitido = QStringLiteral("NAO"))
    {
        inserir(QStringLiteral("VENDAS"), {{"CODIGO", codigo},
                                           {"EMPRESA", 1},
                                           {"ID_USUARIO", usuario},
                                           {"ID_CAIXA", caixa},
                                           {"NOME_TERMINAL", QStringLiteral("CAIXA01")},
                                           {"TIPO_NF", tipo},
                                           {"STATUS", status},
                                           {"OPERACAO", QStringLiteral("SAIDA")},
                                           {"NUMERO_NOTAFISCAL", codigo},
                                           {"NFE_TRANSMITIDO", transmitido}});
    }

    // The fixture's offline NFC-e transmitted and authorised through the list.
    void transmitir()
    {
        responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                                 protNFe(chaveOffline, 100, "Autorizado o uso da NF-e", "135250000000099")));
        abrir();
        tela->ReenviarNFCe();
        ASSERT_EQ(venda(QStringLiteral("NFE_TRANSMITIDO, STATUS")), QStringLiteral("SIM|TRANSMITIDO"));
        presenter.clear();
    }

    // The justification dialog answered with a text and its confirmation with Yes.
    void justificar(const QString& texto)
    {
        presenter.answerDialog([texto](QDialog& d) {
            auto& dialogo = dynamic_cast<invoices::TFrmNFCeCancelar&>(d);
            dialogo.dbMemoJustificar->setPlainText(texto);
            dialogo.Confirmar();
            return dialogo.result();
        });
        presenter.answer(true);
    }

    // Stock returns of the sale, and its receivables / card rows.
    QString devolucoes(int codigo)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE DOCUMENTO = 'CANCEL-NFCE-' || :P0"), {codigo});
    }
    QString titulos(int codigo)
    {
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0) || '/' || "
                                    "(SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0) FROM RDB$DATABASE"),
                     {codigo});
    }
    void criarTitulos(int codigo)
    {
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, DOCUMENTO, VALOR) VALUES (1, :P0, 'A', 10)"),
                 {codigo});
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, :P0, 5)"), {codigo});
    }

    static QString aviso(const char* titulo, const QString& texto)
    {
        return QString::fromUtf8(titulo) + QLatin1Char('|') + ui::displayText(texto);
    }

    app::TConfigMensagem configAnterior;
    std::unique_ptr<SmtpSink> sink;
    std::unique_ptr<invoices::TdmNFe> dm;
    std::unique_ptr<pos::TFrmManutencaoNFCePDV> tela;
    QString chaveOffline;
    QString arquivoOffline;
};

TEST_F(FrmManutencaoNFCePDVTest, AFiscalTerminalListsTheNFCeOfItsOpenShiftAndUser)
{
    criarLinha(20, QStringLiteral("SAT"));
    criarLinha(21, QStringLiteral("PDV"));                       // not this terminal's kind
    criarLinha(22, QStringLiteral("NFCE"), 8);                   // another shift
    criarLinha(23, QStringLiteral("NFCE"), 7, 6);                // another user
    criarLinha(24, QStringLiteral("NFCE"), 7, 5, QStringLiteral("ABERTO"));
    criarLinha(25, QStringLiteral("NFCE"), 7, 5, QStringLiteral("FATURADO"), QString());
    abrir();

    EXPECT_EQ(codigosListados(), (QStringList{QStringLiteral("20"), QStringLiteral("1")}));
    EXPECT_EQ(tela->lblTitulo->text(), QStringLiteral("Vendas Emitidas (NFC-e)"));
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("NFCe Emitidas"));
    EXPECT_TRUE(tela->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(tela->btnSituacao->isHidden());
    EXPECT_FALSE(tela->btnReenviar->isHidden());
    QStringList titulos;
    for (int c = 0; c < tela->grdNFCe->model()->columnCount(); ++c)
        titulos << tela->grdNFCe->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Data", "Nota Fiscal", "Modelo", "Tipo", "Qtd Produtos", "Valor Total", "Enviado",
                                    "Chave de Acesso", "Situação"}));
    EXPECT_EQ(tela->Manutencao().IDTerminal(), 7);
    EXPECT_EQ(tela->Manutencao().IDOperador(), 5);

    QTest::keyClick(tela->grdNFCe, Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(FrmManutencaoNFCePDVTest, ANonFiscalTerminalListsOnlyItsPdvSales)
{
    criarLinha(123, QStringLiteral("PDV"));
    criarLinha(124, QStringLiteral("PDV"), 8);
    criarLinha(125, QStringLiteral("PDV"), 7, 6);
    criarLinha(126, QStringLiteral("PDV"), 7, 5, QStringLiteral("ABERTO"));
    abrir(false, QString(), 123);

    EXPECT_EQ(codigosListados(), QStringList{QStringLiteral("123")});
    EXPECT_EQ(tela->lblTitulo->text(), QStringLiteral("Vendas Emitidas (PDV)"));
    EXPECT_TRUE(tela->btnSituacao->isHidden());
    EXPECT_TRUE(tela->btnReenviar->isHidden());
    QStringList titulos;
    for (int c = 0; c < tela->grdNFCe->model()->columnCount(); ++c)
        titulos << tela->grdNFCe->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Data", "Venda", "Tipo", "Qtd Produtos", "Valor Total", "Situação"}));
}

TEST_F(FrmManutencaoNFCePDVTest, TheListsStatementBindsEveryValue)
{
    for (const QString& tipo : {QStringLiteral("NFCE"), QStringLiteral("PDV")}) {
        const QString sql = pos::TManutencaoNFCePDV::SqlNFCe(tipo);
        EXPECT_FALSE(sql.contains(QLatin1Char('\''))) << sql.toStdString();
        EXPECT_TRUE(sql.contains(QStringLiteral(":IDTERMINAL"))) << sql.toStdString();
    }
}

struct CasoReenvio
{
    const char* nome;
    int cStat;
    const char* motivo;
    const char* linha;    // STATUS, NFE_TRANSMITIDO, NFE_VALIDADO, NFE_SITUACAOCODIGO, NFE_SITUACAOSEFAZ,
                          // NFE_PROTOCOLOUSO, NFE_RECIBO, NFE_CHAVEACESSO (<chave>: the document's key)
    bool erroMostrado;    // the refusal shown as an error
};

void PrintTo(const CasoReenvio& caso, std::ostream* os) { *os << caso.nome; }

class ReenvioTest : public FrmManutencaoNFCePDVTest, public ::testing::WithParamInterface<CasoReenvio>
{
};

TEST_P(ReenvioTest, TheAnswerIsWrittenAndTheAccountantGetsTheXml)
{
    const CasoReenvio& caso = GetParam();
    ASSERT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO")), QStringLiteral("CONTIGENCIA|OFFLINE|0"));
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chaveOffline, caso.cStat, caso.motivo, "135250000000099")));
    abrir();

    tela->ReenviarNFCe();
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, COALESCE(NFE_VALIDADO, ''), NFE_SITUACAOCODIGO, "
                                   "NFE_SITUACAOSEFAZ, COALESCE(NFE_PROTOCOLOUSO, ''), COALESCE(NFE_RECIBO, ''), "
                                   "COALESCE(NFE_CHAVEACESSO, '')")),
              QString::fromUtf8(caso.linha).replace(QStringLiteral("<chave>"), chaveOffline));
    // The row names the document's XML, with its protocol once authorised.
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")).trimmed());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    EXPECT_EQ(xml.readAll().contains("<nProt>135250000000099</nProt>"), caso.cStat == 100);
    // The list shows the row as written.
    EXPECT_EQ(lista().value(QStringLiteral("CODIGO")).toInt(), kVenda);
    EXPECT_EQ(lista().value(QStringLiteral("NFE_SITUACAOCODIGO")).toString(), QString::number(caso.cStat));
    if (caso.erroMostrado) {
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos()[0].contains(QString::fromUtf8(caso.motivo))) << avisos()[0].toStdString();
    } else {
        // The cashier is told it went, as the management's F5 tells it, and where the sale's payments went.
        EXPECT_EQ(avisos(), QStringList{aviso("Documento Fiscal", QStringLiteral("NFC-e nº 000321 autorizada pela SEFAZ.\r\n"
                                                                                 "Protocolo: 135250000000099\r\n"
                                                                                 "Os pagamentos da venda foram registrados no "
                                                                                 "caixa nº 7 (terminal CAIXA01)."))});
    }
    // Concluded by the send, its payments are booked once in its shift; refused, nothing is booked.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              caso.cStat == 100 ? QStringList{QStringLiteral("7|DINHEIRO|42.3")} : QStringList{});

    const auto mails = sink->mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipients, QList<QByteArray>{"<contador@exemplo.com.br>"});
    EXPECT_FALSE(presenter.shown(ui::AutoPresenter::Kind::ShowWindow).isEmpty()); // the wait box
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ReenvioTest,
    ::testing::Values(CasoReenvio{"Autorizada", 100, "Autorizado o uso da NF-e",
                                  "TRANSMITIDO|SIM|SIM|100|Autorizado o uso da NF-e|135250000000099|135250000000099|<chave>",
                                  false},
                      CasoReenvio{"Rejeitada", 704, "Rejeicao: NFC-e com Data-Hora de emissao atrasada",
                                  "CONTIGENCIA|NAO|SIM|704|Rejeicao: NFC-e com Data-Hora de emissao atrasada|||<chave>",
                                  true}),
    [](const ::testing::TestParamInfo<CasoReenvio>& i) { return std::string(i.param.nome); });

// The <NFe>...</NFe> element of a text, byte for byte.
QByteArray elementoNFe(const QByteArray& texto)
{
    const qsizetype inicio = texto.indexOf("<NFe ");
    const qsizetype fim = texto.indexOf("</NFe>", inicio);
    return inicio < 0 || fim < 0 ? QByteArray() : texto.mid(inicio, fim + 6 - inicio);
}

QByteArray lerBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The offline NFC-e goes to SEFAZ as it was signed and printed: the document of the request is
// the stored one byte for byte, carrying the QR code of the consumer's receipt; the file kept
// holds that same document with its protocol.
TEST_F(FrmManutencaoNFCePDVTest, TheOfflineNFCeIsSentAsItWasSignedAndPrinted)
{
    const QByteArray guardada = elementoNFe(lerBytes(arquivoOffline));
    ASSERT_FALSE(guardada.isEmpty());
    ASSERT_EQ(impressora.qrCodes.size(), 1);
    ASSERT_FALSE(impressora.qrCodes[0].isEmpty());

    transmitir();

    QByteArray enviada;
    for (const auto& p : sefaz.pedidos())
        if (p.target == "/NFCe_SP_H/NFeAutorizacao")
            enviada = elementoNFe(p.body);
    EXPECT_EQ(enviada, guardada);
    EXPECT_TRUE(enviada.contains("<qrCode>" + impressora.qrCodes[0].toUtf8() + "</qrCode>"))
        << impressora.qrCodes[0].toStdString();
    const QByteArray processada = lerBytes(venda(QStringLiteral("NFE_ARQUIVO")).trimmed());
    EXPECT_EQ(elementoNFe(processada), guardada);
    EXPECT_TRUE(processada.contains("<nProt>135250000000099</nProt>"));
}

// A stored document whose content no longer matches its signature, and no text kept beside the
// sale (an earlier version's), is not signed again: nothing is sent, the file stays as it is and
// the operator is told why.
TEST_F(FrmManutencaoNFCePDVTest, AnOfflineNFCeChangedAfterSigningIsNotSent)
{
    QByteArray bytes = lerBytes(arquivoOffline);
    ASSERT_TRUE(bytes.contains("<xBairro>CENTRO</xBairro>"));
    bytes.replace("<xBairro>CENTRO</xBairro>", "<xBairro>CENTRO VELHO</xBairro>");
    gravarArquivo(arquivoOffline, bytes);
    executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
    abrir();

    tela->ReenviarNFCe();

    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), 0);
    EXPECT_EQ(lerBytes(arquivoOffline), bytes);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO")), QStringLiteral("CONTIGENCIA|OFFLINE|0"));
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("A NFC-e nº 321 não pode ser transmitida como foi emitida e impressa")))
        << avisos()[0].toStdString();
}

// With the signed text kept beside the sale, the changed file is not the sale's document: it is
// set aside beside itself, and the document sent is the one signed and printed.
TEST_F(FrmManutencaoNFCePDVTest, AnOfflineNFCeChangedAfterSigningIsSentAsKept)
{
    const QByteArray assinado = lerBytes(arquivoOffline);
    QByteArray bytes = assinado;
    bytes.replace("<xBairro>CENTRO</xBairro>", "<xBairro>CENTRO VELHO</xBairro>");
    gravarArquivo(arquivoOffline, bytes);
    responderAutorizacao(respostaAutorizacao(104, "Lote processado",
                                             protNFe(chaveOffline, 100, "Autorizado o uso da NF-e", "135250000000099")));
    abrir();

    tela->ReenviarNFCe();

    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), 1);
    for (const auto& pedido : sefaz.pedidos())
        EXPECT_FALSE(pedido.body.contains("CENTRO VELHO"));
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO")), QStringLiteral("TRANSMITIDO|SIM"));
    EXPECT_EQ(lerBytes(arquivoOffline + QStringLiteral(".divergente")), bytes);
    EXPECT_TRUE(lerBytes(venda(QStringLiteral("NFE_ARQUIVO")).trimmed()).contains("<xBairro>CENTRO</xBairro>"));
}

TEST_F(FrmManutencaoNFCePDVTest, RowsAlreadySentCancelledOrDeniedAreNotSentAgain)
{
    struct Caso
    {
        const char* update;
        const char* mensagem;
    };
    for (const Caso& caso : {Caso{"UPDATE VENDAS SET NFE_TRANSMITIDO = 'SIM' WHERE CODIGO = 1",
                                  "Documento já foi enviado para a SEFAZ."},
                             Caso{"UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO' WHERE CODIGO = 1",
                                  "Documento fiscal já foi cancelado e não pode ser reenviado."},
                             // A denied number stays SEFAZ's denied one: sending it again cannot authorise it.
                             Caso{"UPDATE VENDAS SET STATUS = 'DENEGADO', NFE_TRANSMITIDO = 'NAO', "
                                  "NFE_SITUACAOCODIGO = '302' WHERE CODIGO = 1",
                                  "Documento fiscal foi denegado pela SEFAZ e não pode ser reenviado."}}) {
        SCOPED_TRACE(caso.mensagem);
        executar(QStringLiteral("UPDATE VENDAS SET NFE_TRANSMITIDO = 'OFFLINE', OPERACAO = 'SAIDA', "
                                "STATUS = 'CONTIGENCIA' WHERE CODIGO = 1"));
        executar(QString::fromUtf8(caso.update));
        abrir();
        tela->ReenviarNFCe();
        EXPECT_EQ(avisos(), QStringList{aviso("Documento Fiscal", QString::fromUtf8(caso.mensagem))});
        EXPECT_TRUE(sefaz.pedidos().isEmpty());
        EXPECT_TRUE(sink->mails().isEmpty());
    }
}

TEST_F(FrmManutencaoNFCePDVTest, AMissingXmlFileStopsEveryOperation)
{
    // Missing wherever it is looked for: the file the row names, the file recorded at signing and
    // the text kept beside the sale.
    const QString ausente = home.file(QStringLiteral("NFCe/nao-existe-nfe.xml"));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0, NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 1"),
             {QStringLiteral("  ") + ausente});
    executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
    abrir();
    int impressos = 0;
    report::ScopedPrinterHook gancho([&](const report::Document&, const report::PrintOptions&) { ++impressos; });
    dm->FiscalNFeDANFCeFortes1().MostraPreview = false;

    for (auto operacao : {&pos::TFrmManutencaoNFCePDV::ReenviarNFCe, &pos::TFrmManutencaoNFCePDV::ReimprimirVenda,
                          &pos::TFrmManutencaoNFCePDV::SituacaoNFCe, &pos::TFrmManutencaoNFCePDV::CancelarVenda}) {
        presenter.clear();
        (tela.get()->*operacao)();
        EXPECT_EQ(avisos(),
                  QStringList{aviso("Documento Fiscal", QStringLiteral("Arquivo XML não foi encontrado.\r\n") + ausente)});
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(sink->mails().isEmpty());
    EXPECT_EQ(impressos, 0);
}

TEST_F(FrmManutencaoNFCePDVTest, TheReprintPrintsTheDanfceAndLinksTheA4DanfeAgain)
{
    abrir();
    dm->FiscalNFeDANFCeFortes1().MostraPreview = false;
    const QString pdf = home.file(QStringLiteral("reimpressao.pdf"));
    int impressos = 0;
    bool falhar = false;
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) {
        ++impressos;
        report::writePdf(d, pdf);
        if (falhar)
            throw core::Error(QStringLiteral("Impressora indisponível"));
    });

    // The terminal prints on its receipt printer: the reprint goes there, as the closing printed.
    QFile::remove(portaImpressora());
    tela->ReimprimirVenda();
    EXPECT_EQ(impressos, 0);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
    QFile porta(portaImpressora());
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    const QByteArray bytes = porta.readAll();
    QString chaveAgrupada;
    for (int i = 0; i < chaveOffline.size(); i += 4)
        chaveAgrupada += chaveOffline.mid(i, 4) + QLatin1Char(' ');
    // the key's first nine groups, on the receipt's first line of it
    EXPECT_TRUE(bytes.contains(chaveAgrupada.left(9 * 5 - 1).toLatin1())) << bytes.toStdString();
    EXPECT_EQ(nfe().DANFE(), &dm->FiscalNFeDANFeRL1());

    // Without a receipt printer the DANFCe report is printed.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'A4' WHERE NOME = 'CAIXA01'"));
    recarregarSessao();
    tela->ReimprimirVenda();
    EXPECT_EQ(impressos, 1);
    QString texto;
    for (const auto& palavra : report::test::pdfWords(pdf))
        texto += palavra.text;
    EXPECT_TRUE(texto.contains(chaveOffline)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("DOCUMENTOCANCELADO"))) << texto.toStdString();
    EXPECT_EQ(nfe().DANFE(), &dm->FiscalNFeDANFeRL1());

    // A cancelled sale prints the cancelled DANFCe.
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'CANCELADO', OPERACAO = 'CANCELADO' WHERE CODIGO = 1"));
    tela->Manutencao().Reabrir(kVenda);
    tela->ReimprimirVenda();
    EXPECT_EQ(impressos, 2);
    texto.clear();
    for (const auto& palavra : report::test::pdfWords(pdf))
        texto += palavra.text;
    EXPECT_TRUE(texto.contains(QStringLiteral("DOCUMENTOCANCELADO"))) << texto.toStdString();

    // A printer that fails: the error is shown and the A4 DANFE is linked again all the same, the
    // invoice screens' one once they made it.
    falhar = true;
    dm->PrepararDANFEFortes();
    ASSERT_NE(dm->DANFE_FortesReport(), nullptr);
    tela->ReimprimirVenda();
    EXPECT_EQ(impressos, 3);
    EXPECT_EQ(avisos().size(), 1);
    EXPECT_EQ(nfe().DANFE(), dm->DANFE_FortesReport());
}

// The fixture's NFC-e with the approximate taxes of its item (federal 9,85 and state 13,20).
class ReimpressaoTributosTest : public FrmManutencaoNFCePDVTest
{
protected:
    void emitir() override
    {
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET IN_VL_FEDERAL = 9.85, IN_VL_ESTADUAL = 13.2, "
                                "IN_VL_MUNICIPAL = 0 WHERE CODIGO = 1"));
        FrmManutencaoNFCePDVTest::emitir();
    }

    // The receipt printer's bytes of a reprint of the listed sale.
    QByteArray reimprimir()
    {
        QFile::remove(portaImpressora());
        tela->ReimprimirVenda();
        QFile porta(portaImpressora());
        EXPECT_TRUE(porta.open(QIODevice::ReadOnly));
        return porta.readAll().replace("\r\n", " ").replace('\n', ' ');
    }
};

// The reprint of an older NFC-e after a newer sale closed on the terminal (the printouts then hold
// that sale's tax line) states the taxes of its own document, on the receipt printer and on the
// DANFCe report.
TEST_F(ReimpressaoTributosTest, TheReprintStatesItsOwnDocumentsTaxes)
{
    // a newer sale's closing left its line on the terminal's printouts
    for (fiscal::TFiscalNFeDANFCEClass* danfce : {&pdv->FiscalNFeDANFeESCPOS1(),
                                                   static_cast<fiscal::TFiscalNFeDANFCEClass*>(&pdv->FiscalNFeDANFCeFortes1())})
        invoices::DefinirTributos(*danfce, {core::Currency::parse(QStringLiteral("3,36")),
                                       core::Currency::parse(QStringLiteral("4,50")), core::Currency()});
    abrir();
    const QByteArray bytes = reimprimir();
    const QRegularExpression linha(QStringLiteral(
        "Total\\s+R\\$\\s+([\\d.,]+)\\s+Federal\\s+R\\$\\s+([\\d.,]+)\\s+Estadual\\s+R\\$\\s+([\\d.,]+)"));
    const QRegularExpressionMatch m = linha.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(m.hasMatch()) << bytes.toStdString();
    EXPECT_EQ(m.capturedTexts().mid(1), QStringList({"23,05", "9,85", "13,20"}));
    // the document's own total of taxes is that line's
    QFile documento(arquivoOffline);
    ASSERT_TRUE(documento.open(QIODevice::ReadOnly));
    EXPECT_TRUE(documento.readAll().contains("<vTotTrib>23.05</vTotTrib>"));

    // the DANFCe report of the data module, where the terminal prints no receipt
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'A4' WHERE NOME = 'CAIXA01'"));
    recarregarSessao();
    dm->FiscalNFeDANFCeFortes1().MostraPreview = false;
    invoices::DefinirTributos(dm->FiscalNFeDANFCeFortes1(), {core::Currency::parse(QStringLiteral("3,36")),
                                                         core::Currency::parse(QStringLiteral("4,50")), core::Currency()});
    const QString pdf = home.file(QStringLiteral("reimpressao.pdf"));
    report::ScopedPrinterHook gancho(
        [&](const report::Document& d, const report::PrintOptions&) { report::writePdf(d, pdf); });
    tela->ReimprimirVenda();
    QString texto;
    for (const auto& palavra : report::test::pdfWords(pdf))
        texto += palavra.text;
    EXPECT_TRUE(texto.contains(QStringLiteral("9,85"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("13,20"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("3,36"))) << texto.toStdString();
}

struct CasoCancelamento
{
    const char* nome;
    int cStat;
    const char* motivo;
    const char* linha;       // OPERACAO, STATUS, NFE_SITUACAOSEFAZ, CANCELAMENTO_MOTIVO, CANCELAMENTO_CODIGORETORNO,
                             // CANCELAMENTO_PROTOCOLO, ID_PLANO_CONTAS, a cancellation date written
    const char* devolucoes;  // stock returns of the sale
    const char* titulos;     // its receivables / card rows left
    const char* mensagem;    // "title|text" shown last
};

void PrintTo(const CasoCancelamento& caso, std::ostream* os) { *os << caso.nome; }

class CancelamentoTest : public FrmManutencaoNFCePDVTest, public ::testing::WithParamInterface<CasoCancelamento>
{
};

// The offline NFC-e transmitted, then cancelled, against the fake SEFAZ.
TEST_P(CancelamentoTest, TheEventsAnswerDecidesWhatIsReversed)
{
    const CasoCancelamento& caso = GetParam();
    criarTitulos(kVenda);
    executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ID_VENDA, DC, VLR_CREDITO, ESPECIE, "
                            "TIPO_MOVIMENTO) VALUES (7, 1, 1, 'CREDITO', 42.30, 'DINHEIRO', 'A VISTA')"));
    transmitir();
    sefaz.responder("/NFCe_SP_H/RecepcaoEvento", {200, respostaEvento(caso.cStat, caso.motivo, chaveOffline, "135260000000555")});
    responderConsulta(respostaConsulta(101, "Cancelamento de NF-e homologado", chaveOffline));
    justificar(QStringLiteral("Cliente desistiu da compra no caixa"));

    tela->CancelarVenda();
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/RecepcaoEvento"), 1);
    // The event names the protocol of the authorised XML, without asking SEFAZ for it.
    for (const auto& pedido : sefaz.pedidos()) {
        if (pedido.target == "/NFCe_SP_H/RecepcaoEvento") {
            EXPECT_TRUE(pedido.body.contains("<nProt>135250000000099</nProt>")) << pedido.body.toStdString();
        }
    }
    EXPECT_EQ(venda(QStringLiteral("OPERACAO, STATUS, NFE_SITUACAOSEFAZ, COALESCE(CANCELAMENTO_MOTIVO, ''), "
                                   "COALESCE(CANCELAMENTO_CODIGORETORNO, ''), COALESCE(CANCELAMENTO_PROTOCOLO, ''), "
                                   "COALESCE(ID_PLANO_CONTAS, 0), IIF(CANCELAMENTO_DATA IS NULL, 'N', 'S')")),
              QString::fromUtf8(caso.linha));
    EXPECT_EQ(devolucoes(kVenda), QString::fromUtf8(caso.devolucoes));
    EXPECT_EQ(titulos(kVenda), QString::fromUtf8(caso.titulos));
    // The shift's money line of the sale is not reversed here.
    EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*), SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringLiteral("1|42.3"));
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(),
              ui::displayText(QString::fromUtf8(caso.mensagem).replace(QStringLiteral("<chave>"), ChaveEmGrupos(chaveOffline))))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(lista().value(QStringLiteral("CODIGO")).toInt(), kVenda);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, CancelamentoTest,
    ::testing::Values(
        CasoCancelamento{"Registrado", 135, "Evento registrado e vinculado a NF-e",
                         "CANCELADO|CANCELADO|CANCELADO|Evento registrado e vinculado a NF-e|135|135260000000555|44|S", "1",
                         "0/0",
                         "Cancelamento|Venda cancelada com sucesso.\r\n\r\nDevolva ao cliente R$ 42,30 em dinheiro, "
                         "tirados da gaveta do caixa 7."},
        CasoCancelamento{"Rejeitado501", 501, "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao",
                         "SAIDA|TRANSMITIDO|Autorizado o uso da NF-e||||0|N", "0", "1/1",
                         "Cancelamento|O cancelamento da NFC-e nº 321 (chave <chave>) foi recusado pela SEFAZ: 501 - "
                         "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao\rNada foi registrado."}),
    [](const ::testing::TestParamInfo<CasoCancelamento>& i) { return std::string(i.param.nome); });

// The reprint of an NFC-e cancelled at SEFAZ names its cancellation: the event's protocol, the time
// SEFAZ registered it and the justification typed, read from the cancellation kept beside the sale
// (also when its file is gone from the events folder).
TEST_F(FrmManutencaoNFCePDVTest, TheReprintOfACancelledNFCeNamesItsCancellation)
{
    criarTitulos(kVenda);
    transmitir();
    sefaz.responder("/NFCe_SP_H/RecepcaoEvento",
                    {200, respostaEvento(135, "Evento registrado e vinculado a NF-e", chaveOffline, "135260000000555")});
    responderConsulta(respostaConsulta(101, "Cancelamento de NF-e homologado", chaveOffline));
    justificar(QStringLiteral("Cliente desistiu da compra no caixa"));
    tela->CancelarVenda();
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("CANCELADO"));
    QDirIterator arquivos(invoices::TdmNFe::PastaEventos(), {QStringLiteral("*-procEventoNFe.xml")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (arquivos.hasNext())
        QFile::remove(arquivos.next());

    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'A4' WHERE NOME = 'CAIXA01'"));
    recarregarSessao();
    dm->FiscalNFeDANFCeFortes1().MostraPreview = false;
    const QString pdf = home.file(QStringLiteral("cancelada.pdf"));
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) { report::writePdf(d, pdf); });
    tela->Manutencao().Reabrir(kVenda);
    tela->ReimprimirVenda();
    QStringList palavras;
    for (const auto& palavra : report::test::pdfWords(pdf))
        palavras << palavra.text;
    const QString texto = palavras.join(QLatin1Char(' '));
    for (const char* parte : {"DOCUMENTO CANCELADO", "Protocolo de Cancelamento: 135260000000555 12/03/2026 10:00:05",
                              "Justificativa: Cliente desistiu da compra no caixa"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
}

TEST_F(FrmManutencaoNFCePDVTest, AnNFCeNotTransmittedIsNotCancelled)
{
    criarTitulos(kVenda);
    abrir();
    tela->CancelarVenda();
    EXPECT_EQ(avisos(), QStringList{aviso("Documento Fiscal", QStringLiteral("Documento fiscal ainda não foi transmitido."))});
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_EQ(venda(QStringLiteral("OPERACAO, STATUS")), QStringLiteral("SAIDA|CONTIGENCIA"));
    EXPECT_EQ(titulos(kVenda), QStringLiteral("1/1"));
}

TEST_F(FrmManutencaoNFCePDVTest, ANonFiscalSaleIsCancelledInTheDatabaseAfterItsQuestion)
{
    criarLinha(123, QStringLiteral("PDV"));
    inserir(QStringLiteral("VENDAS_ITENS"), {{"CODIGO", 123},
                                             {"ITEM", 1},
                                             {"EMPRESA", 1},
                                             {"STATUS", QStringLiteral("A")},
                                             {"ID_PRODUTO", 10},
                                             {"DESCRICAO", QStringLiteral("ARROZ TIPO 1 5KG")},
                                             {"QUANTIDADE", 3},
                                             {"VLR_UNIT", 21.15}});
    criarTitulos(123);
    abrir(false, QString(), 123);

    presenter.answer(false);
    tela->CancelarVenda();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(ui::displayText(QStringLiteral("Deseja cancelar a venda 000123 ?"))))
        << avisos()[0].toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 123")), QStringLiteral("SAIDA"));

    presenter.clear();
    presenter.answer(true);
    tela->CancelarVenda();
    confirmar();
    EXPECT_EQ(lerUm(QStringLiteral("SELECT OPERACAO, NFE_SITUACAOSEFAZ, ID_PLANO_CONTAS FROM VENDAS WHERE CODIGO = 123")),
              QStringLiteral("CANCELADO|CANCELADO|44"));
    EXPECT_EQ(devolucoes(123), QStringLiteral("1"));
    EXPECT_EQ(titulos(123), QStringLiteral("0/0"));
    EXPECT_EQ(avisos().last(), QStringLiteral("Cancelamento|Venda cancelada com sucesso."));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

TEST_F(FrmManutencaoNFCePDVTest, AFailingReversalIsRolledBackWhole)
{
    criarLinha(123, QStringLiteral("PDV"));
    inserir(QStringLiteral("VENDAS_ITENS"), {{"CODIGO", 123},
                                             {"ITEM", 1},
                                             {"EMPRESA", 1},
                                             {"STATUS", QStringLiteral("A")},
                                             {"ID_PRODUTO", 10},
                                             {"DESCRICAO", QStringLiteral("ARROZ TIPO 1 5KG")},
                                             {"QUANTIDADE", 3},
                                             {"VLR_UNIT", 21.15}});
    criarTitulos(123);
    // The card rows cannot be deleted: the last step of the reversal fails.
    executar(QStringLiteral("CREATE EXCEPTION E_CARTAO_PRESO 'cartao preso'"));
    executar(QStringLiteral("CREATE TRIGGER T_CARTAO_PRESO FOR FIN_CARTAO BEFORE DELETE AS BEGIN "
                            "EXCEPTION E_CARTAO_PRESO; END"));
    abrir(false, QString(), 123);

    // A non-fiscal sale's row is cancelled in the same transaction: it stays as it was too.
    presenter.answer(true);
    tela->CancelarVenda();
    confirmar();
    EXPECT_EQ(lerUm(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 123")), QStringLiteral("SAIDA"));
    EXPECT_EQ(devolucoes(123), QStringLiteral("0"));
    EXPECT_EQ(titulos(123), QStringLiteral("1/1"));
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().last().startsWith(QStringLiteral("Cancelamento|Erro ao cancelar venda: ")))
        << avisos().last().toStdString();
    for (const QString& aviso : avisos())
        EXPECT_FALSE(aviso.contains(QStringLiteral("Venda cancelada"))) << aviso.toStdString();
}

// A contingency NFC-e sent again from the list goes the NFC-e management's road: a lot SEFAZ only
// received (103) keeps its receipt and is no refusal; while the receipt answers 105 the cashier is
// warned, as the closing warns, that SEFAZ is still processing it (number, key, receipt) and
// nothing is written or sent again;
// the next "Reenviar NFCe" asks the receipt, which brings the authorisation: one document at SEFAZ,
// recorded in the row with its protocol and its authorised XML.
TEST_F(FrmManutencaoNFCePDVTest, AReceivedLotIsAskedByItsReceiptUntilItIsAuthorised)
{
    SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    abrir();
    // Every poll of the send answers 105; the next request of the receipt answers 104.
    lembra.receberLotes(1, nfe().Configuracoes().WebServices().Tentativas() + 1);

    tela->ReenviarNFCe();
    ASSERT_EQ(avisos().size(), 1);
    const QString parada = avisos()[0];
    const QString recibo = venda(QStringLiteral("COALESCE(NFE_RECIBO_LOTE, '')"));
    EXPECT_FALSE(recibo.isEmpty());
    for (const QString& trecho : {QStringLiteral("A NFC-e nº 321 (chave %1)").arg(ChaveEmGrupos(chaveOffline)),
                                  QStringLiteral("lote de recibo %1").arg(recibo),
                                  QStringLiteral("a SEFAZ ainda está processando o lote")})
        EXPECT_TRUE(parada.contains(trecho)) << trecho.toStdString() << " in " << parada.toStdString();
    EXPECT_FALSE(parada.contains(QStringLiteral("Lote em processamento"))) << parada.toStdString();
    // Nothing failed: the same warning as the sale's closing gives, not an error box.
    EXPECT_TRUE(parada.startsWith(QStringLiteral("NFC-e em processamento|"))) << parada.toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO")), QStringLiteral("CONTIGENCIA|OFFLINE|0"));
    EXPECT_TRUE(lembra.documentos().isEmpty());

    presenter.clear();
    tela->ReenviarNFCe();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("autorizada pela SEFAZ"))) << avisos()[0].toStdString();
    EXPECT_EQ(lembra.envios(), 1);
    ASSERT_EQ(lembra.documentos().size(), 1);
    const SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(autorizado.chave, chaveOffline);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO, NFE_CHAVEACESSO")),
              QStringLiteral("TRANSMITIDO|SIM|100|%1|%2").arg(autorizado.nProt, chaveOffline));
    EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")).trimmed(), autorizado));
    EXPECT_EQ(lista().value(QStringLiteral("NFE_TRANSMITIDO")).toString(), QStringLiteral("SIM"));
}

// An answer lost on the way back: the next "Reenviar NFCe" meets the duplicate (204), asks the key
// and records the document SEFAZ holds; "Situação NFC-e" records it as well when it finds it
// authorised (the parameter: completed by the situation query).
class RespostaPerdidaTest : public FrmManutencaoNFCePDVTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(RespostaPerdidaTest, TheDocumentSefazHoldsIsRecorded)
{
    const bool situacao = GetParam();
    SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    abrir();
    lembra.perderRespostas(1);
    tela->ReenviarNFCe();
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("a resposta da SEFAZ não chegou"))) << avisos()[0].toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO")), QStringLiteral("CONTIGENCIA|OFFLINE"));

    presenter.clear();
    QString memo;
    presenter.answerDialog([&memo](QDialog& d) {
        memo = dynamic_cast<invoices::TFrmInformacaoNFCe&>(d).Memo->toPlainText();
        return int(QDialog::Rejected);
    });
    if (situacao)
        tela->SituacaoNFCe();
    else
        tela->ReenviarNFCe();
    // Nothing shown but the situation window, or the word that the NFC-e sent again was authorised.
    ASSERT_EQ(avisos().size(), 1) << avisos().join(QLatin1Char('\n')).toStdString();
    if (!situacao)
        EXPECT_TRUE(avisos()[0].contains(QStringLiteral("autorizada pela SEFAZ"))) << avisos()[0].toStdString();
    EXPECT_EQ(lembra.envios(), situacao ? 1 : 2);
    ASSERT_EQ(lembra.documentos().size(), 1);
    const SefazQueLembra::Documento autorizado = lembra.documentos().first();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO")),
              QStringLiteral("TRANSMITIDO|SIM|100|%1").arg(autorizado.nProt));
    EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")).trimmed(), autorizado));
    EXPECT_EQ(lista().value(QStringLiteral("STATUS")).toString(), QStringLiteral("TRANSMITIDO"));
    if (situacao) {
        EXPECT_TRUE(memo.contains(autorizado.nProt)) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("Código Retorno...: 100"))) << memo.toStdString();
        // The key as the DANFCe prints it, in groups of four.
        EXPECT_TRUE(memo.contains(QStringLiteral("Chave............: ") + ChaveEmGrupos(autorizado.chave)))
            << memo.toStdString();
        EXPECT_EQ(nfe().NotasFiscais().Count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Caminhos, RespostaPerdidaTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "SituacaoNFCe" : "ReenviarNFCe");
                         });

// The offline NFC-e transmitted and paid 10,00 in cash into shift 7, for the cancellation tests.
class CancelamentoPDVTest : public FrmManutencaoNFCePDVTest
{
protected:
    void venderEmDinheiro()
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ID_VENDA, DC, VLR_CREDITO, VLR_DEBITO, "
                                "ESPECIE, TIPO_MOVIMENTO, ESTORNADO, STATUS_MOVIMENTO) VALUES (7, 1, 1, 'CREDITO', 10, 0, "
                                "'DINHEIRO', 'A VISTA', 'NAO', 'ATIVO')"));
        transmitir();
    }

    // The messages headed "Cancelamento" shown, as "title|text".
    QStringList mensagensDoCancelamento() const
    {
        QStringList mensagens;
        for (const QString& a : avisos())
            if (a.startsWith(QStringLiteral("Cancelamento|")))
                mensagens << a;
        return mensagens;
    }

    // What a refused cancellation must leave as it was.
    QStringList estado()
    {
        return linhas(QStringLiteral("SELECT OPERACAO, STATUS, NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 1"))
               + linhas(QStringLiteral("SELECT ESTORNADO, VLR_CREDITO FROM CAIXA_MOVIMENTO ORDER BY CODIGO"))
               + linhas(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE"));
    }
};

class CancelamentoIncompletoPDVTest : public CancelamentoPDVTest,
                                      public ::testing::WithParamInterface<CancelamentoIncompleto>
{
};

// One road of the cancellation roads' table (the checkout's list, "Cancelar Venda"; the NF-e list
// and the NFC-e management have theirs): a cancellation SEFAZ registered while its answer was lost
// is completed before anything else is judged, whatever the drawer holds. Each ends recorded
// once, the stock back once, the books in order, and every failed attempt told by one message in
// words.
TEST_P(CancelamentoIncompletoPDVTest, IsCompletedOnceWhateverTheDrawerHolds)
{
    const CancelamentoIncompleto& c = GetParam();
    venderEmDinheiro();
    EventosSefaz eventos;
    c.preparar(eventos);
    eventos.protocoloDoDocumento(protNFe(chaveOffline, 100, "Autorizado o uso da NF-e", "135250000000099"));
    sefaz.responder("/NFCe_SP_H/RecepcaoEvento", eventos.recepcao());
    sefaz.responder("/NFCe_SP_H/NfeConsultaProtocolo", eventos.consulta());
    nfe().Configuracoes().WebServices().setTimeOut(3000);
    const QString chave = ChaveEmGrupos(chaveOffline);

    justificar(QStringLiteral("Cliente desistiu da compra no caixa"));
    tela->CancelarVenda();
    QStringList mensagens = mensagensDoCancelamento();
    ASSERT_EQ(mensagens.size(), 1) << avisos().join('\n').toStdString();
    EXPECT_TRUE(TextoDeFalhaFiscal(mensagens[0]));
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("(chave %1) foi enviado, mas a resposta da SEFAZ não chegou").arg(chave)))
        << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("O cancelamento pode ter sido registrado pela SEFAZ. Cancele de novo "
                                                     "(\"Cancelar Venda\")")))
        << mensagens[0].toStdString();
    EXPECT_TRUE(tela->isVisible());

    if (c.gavetaEsvaziada) {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DC, VLR_CREDITO, VLR_DEBITO, ESPECIE, "
                                "TIPO_MOVIMENTO, ESTORNADO, STATUS_MOVIMENTO) VALUES (7, 1, 'DEBITO', 0, 10, 'DINHEIRO', "
                                "'SANGRIA', 'NAO', 'ATIVO')"));
        executar(QStringLiteral("UPDATE CAIXA SET VLR_SANGRIA = 10, QTD_SANGRIAS = 1 WHERE ID = 7"));
        confirmar();
    }
    c.antesDoRetorno(eventos);
    if (c.consultaFalha) {
        presenter.clear();
        justificar(QStringLiteral("Cliente desistiu da compra no caixa"));
        tela->CancelarVenda();
        mensagens = mensagensDoCancelamento();
        ASSERT_EQ(mensagens.size(), 1) << avisos().join('\n').toStdString();
        EXPECT_TRUE(TextoDeFalhaFiscal(mensagens[0]));
        EXPECT_TRUE(mensagens[0].contains(QStringLiteral("não foi possível confirmar o seu registro: %1")
                                              .arg(QLatin1String(c.falhaDoRetorno()))))
            << mensagens[0].toStdString();
        EXPECT_EQ(venda(QStringLiteral("OPERACAO")), QStringLiteral("SAIDA"));
    }
    presenter.clear();
    if (!c.gavetaEsvaziada)
        justificar(QStringLiteral("Cliente desistiu da compra no caixa"));
    tela->CancelarVenda();
    mensagens = mensagensDoCancelamento();
    ASSERT_EQ(mensagens.size(), 1) << avisos().join('\n').toStdString();
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Cancelamento|Venda cancelada com sucesso."))) << mensagens[0].toStdString();
    EXPECT_EQ(mensagens[0].contains(QStringLiteral("faltaram R$ 10,00")), c.gavetaEsvaziada) << mensagens[0].toStdString();

    ASSERT_EQ(eventos.registrados().size(), 1);
    EXPECT_EQ(eventos.recebidos(), c.gavetaEsvaziada ? 1 : c.tentativas());
    EXPECT_EQ(venda(QStringLiteral("OPERACAO, CANCELAMENTO_CODIGORETORNO")),
              QStringLiteral("CANCELADO|%1").arg(c.codigoGravado()));
    EXPECT_EQ(devolucoes(kVenda), QStringLiteral("1"));
    EXPECT_EQ(lista().value(QStringLiteral("SITUACAO")).toString(), QStringLiteral("CANCELADA"));
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(Tabela, CancelamentoIncompletoPDVTest, ::testing::ValuesIn(kCancelamentosIncompletos),
                         [](const ::testing::TestParamInfo<CancelamentoIncompleto>& i) {
                             std::string nome;
                             for (const char ch : std::string(i.param.caso))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     nome += ch;
                             return nome;
                         });

// A cashier whose rights forbid cancelling NFC-e (the NFC-e management's "Excluir") cannot cancel
// a sale from the checkout's list either: the button is hidden, the command refused saying why,
// nothing sent nor written, the list left open.
TEST_F(CancelamentoPDVTest, AUserWithoutTheCancellationRightIsRefusedAndNothingIsWritten)
{
    venderEmDinheiro();
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
                            "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmManutencaoNFCe')"));
    confirmar();
    app::SessaoUsuario().CarregarPermissoes();
    abrir();
    EXPECT_TRUE(tela->btnCancelar->isHidden());
    EXPECT_FALSE(tela->btnReimprimir->isHidden());
    const QStringList antes = estado();

    tela->CancelarVenda();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("NFCe Emitidas|") +
                                    ui::displayText(pos::TFrmManutencaoNFCePDV::TextoSemPermissaoCancelar())});
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/RecepcaoEvento"), 0);
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(tela->isVisible());
}

// The cashier blocked, deactivated or stripped of the cancellation's right on another terminal
// while the justification is being typed: its confirmation sends nothing to SEFAZ and writes
// nothing, the refusal says why, and the list stays open. A non-fiscal sale's cancellation, stopped
// at its question, likewise writes nothing.
TEST_F(CancelamentoPDVTest, TheUserStoppedWhileTheJustificationIsTypedCancelsNothing)
{
    venderEmDinheiro();
    sefaz.responder("/NFCe_SP_H/RecepcaoEvento",
                    {200, respostaEvento(135, "Evento registrado e vinculado a NF-e", chaveOffline, "135260000000555")});
    responderConsulta(respostaConsulta(101, "Cancelamento de NF-e homologado", chaveOffline));
    const struct
    {
        const char* nome;
        const char* mudanca;
        const char* palavras;
    } casos[] = {
        {"bloqueado", "UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "está bloqueado"},
        {"desativado", "UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5", "foi desativado"},
        {"sem o direito",
         "UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = (SELECT "
         "IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmManutencaoNFCe')",
         "Você não tem permissão para cancelar uma NFC-e"},
    };
    const auto liberar = [this] {
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', ATIVO = 'SIM' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    };
    const QStringList antes = estado();
    const qsizetype pedidos = sefaz.pedidos().size();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        liberar();
        presenter.clear();
        presenter.answerDialog([this, &c](QDialog& d) {
            auto& dialogo = dynamic_cast<invoices::TFrmNFCeCancelar&>(d);
            dialogo.dbMemoJustificar->setPlainText(QStringLiteral("Cliente desistiu da compra no caixa"));
            executar(QString::fromUtf8(c.mudanca));
            dialogo.Confirmar();
            return dialogo.result();
        });
        presenter.answer(true);
        tela->CancelarVenda();
        EXPECT_EQ(sefaz.pedidos().size(), pedidos) << "SEFAZ heard nothing";
        EXPECT_EQ(estado(), antes);
        const QStringList mensagens = mensagensDoCancelamento();
        ASSERT_EQ(mensagens.size(), 1) << avisos().join('\n').toStdString();
        EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8(c.palavras))) << mensagens[0].toStdString();
        EXPECT_TRUE(tela->isVisible());
    }

    // In force again, the same cancellation goes through.
    liberar();
    presenter.clear();
    justificar(QStringLiteral("Cliente desistiu da compra no caixa"));
    tela->CancelarVenda();
    EXPECT_EQ(venda(QStringLiteral("OPERACAO")), QStringLiteral("CANCELADO"));

    // A non-fiscal sale: the change lands at its question.
    criarLinha(123, QStringLiteral("PDV"));
    abrir(false, QString(), 123);
    const QString linha = QStringLiteral("SELECT OPERACAO, NFE_SITUACAOSEFAZ FROM VENDAS WHERE CODIGO = 123");
    const QString antesPDV = lerUm(linha);
    presenter.clear();
    presenter.answerQuestion([this] {
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
        return true;
    });
    tela->CancelarVenda();
    EXPECT_EQ(lerUm(linha), antesPDV);
    ASSERT_FALSE(mensagensDoCancelamento().isEmpty()) << avisos().join('\n').toStdString();
    EXPECT_TRUE(mensagensDoCancelamento().last().contains(QStringLiteral("está bloqueado")))
        << mensagensDoCancelamento().last().toStdString();
}

// The list marks a cancelled and a denied sale, refuses to cancel them saying why, and a command
// on an empty list says so instead of doing nothing.
TEST_F(CancelamentoPDVTest, CancelledAndDeniedSalesAreMarkedAndEveryRefusalSaysWhy)
{
    criarLinha(30, QStringLiteral("NFCE"), 7, 5, QStringLiteral("CANCELADO"), QStringLiteral("SIM"));
    executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'CANCELADO', NFE_ARQUIVO = :P0 WHERE CODIGO = 30"), {arquivoOffline});
    criarLinha(31, QStringLiteral("NFCE"), 7, 5, QStringLiteral("DENEGADO"), QStringLiteral("SIM"));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '302', NFE_ARQUIVO = :P0 WHERE CODIGO = 31"),
             {arquivoOffline});
    abrir(true, QStringLiteral("NFCE"), 30);
    const auto situacao = [&](int codigo) {
        lista().locate(QStringLiteral("CODIGO"), codigo);
        return lista().value(QStringLiteral("SITUACAO")).toString();
    };
    EXPECT_EQ(situacao(30), QStringLiteral("CANCELADA"));
    EXPECT_EQ(situacao(31), QStringLiteral("DENEGADA"));
    EXPECT_EQ(situacao(kVenda), QStringLiteral("CONTIGENCIA"));

    const struct
    {
        int codigo;
        QString mensagem;
    } casos[] = {{30, QStringLiteral("Cancelamento|Documento fiscal já foi cancelado.")},
                 {31, QStringLiteral("Cancelamento|Documento fiscal foi denegado pela SEFAZ: não há cancelamento a fazer.")}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        lista().locate(QStringLiteral("CODIGO"), caso.codigo);
        presenter.clear();
        tela->CancelarVenda();
        EXPECT_EQ(avisos(), QStringList{caso.mensagem});
        EXPECT_TRUE(tela->isVisible());
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());

    // No sale selected.
    executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO IN (1, 30, 31)"));
    confirmar();
    tela->Manutencao().Reabrir(0);
    presenter.clear();
    tela->CancelarVenda();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Cancelamento|Selecione uma venda válida")});
    EXPECT_TRUE(tela->isVisible());

    // The other commands on the empty list say why nothing happens, each headed by its command.
    const struct
    {
        void (pos::TFrmManutencaoNFCePDV::*comando)();
        const char* aviso;
    } vazia[] = {
        {&pos::TFrmManutencaoNFCePDV::ReimprimirVenda,
         "Reimprimir Venda|Não há venda para reimprimir: a lista mostra as vendas que você concluiu no caixa aberto, e "
         "ainda não há nenhuma."},
        {&pos::TFrmManutencaoNFCePDV::SituacaoNFCe,
         "Situação NFC-e|Não há venda para consultar na SEFAZ: a lista mostra as vendas que você concluiu no caixa "
         "aberto, e ainda não há nenhuma."},
        {&pos::TFrmManutencaoNFCePDV::ReenviarNFCe,
         "Reenviar NFCe|Não há venda para reenviar: a lista mostra as vendas que você concluiu no caixa aberto, e ainda "
         "não há nenhuma."},
    };
    for (const auto& caso : vazia) {
        SCOPED_TRACE(caso.aviso);
        presenter.clear();
        (tela.get()->*caso.comando)();
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(caso.aviso)});
        EXPECT_TRUE(tela->isVisible());
    }
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

TEST_F(FrmManutencaoNFCePDVTest, TheSituationWindowQueriesTheDocumentAndEmptiesTheList)
{
    responderConsulta(respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", chaveOffline));
    abrir();
    QString memo;
    presenter.answerDialog([&memo](QDialog& d) {
        memo = dynamic_cast<invoices::TFrmInformacaoNFCe&>(d).Memo->toPlainText();
        return int(QDialog::Rejected);
    });
    tela->SituacaoNFCe();
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NfeConsultaProtocolo"), 1);
    EXPECT_TRUE(memo.contains(QStringLiteral("Chave............: ") + ChaveEmGrupos(chaveOffline))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("217"))) << memo.toStdString();
    EXPECT_EQ(nfe().NotasFiscais().Count(), 0);
}

// A re-send from the checkout's list whose answer is lost names the command that completes it on
// this screen ("Reenviar NFCe"), not the NFC-e management's key.
TEST_F(FrmManutencaoNFCePDVTest, ALostAnswerOfAResendNamesThisScreensCommand)
{
    SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    lembra.perderRespostas(1);
    abrir();
    presenter.clear();
    tela->ReenviarNFCe();
    ASSERT_EQ(avisos().size(), 1) << avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("e-a de novo (\"Reenviar NFCe\")"))) << avisos()[0].toUtf8().constData();
    EXPECT_FALSE(avisos()[0].contains(QStringLiteral("(F5)"))) << avisos()[0].toStdString();
}

// "Situação NFC-e" on an NFC-e issued offline while SEFAZ cannot be asked: told as what it is (issued
// in contingency, not yet answered for), never as a document already sent that SEFAZ may have
// authorised; nothing changes.
TEST_F(FrmManutencaoNFCePDVTest, AnOfflineNFCeWhoseSituationCannotBeAskedIsNotSaidToHaveBeenSent)
{
    SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    lembra.recusarConsultas(1);
    abrir();
    const QString antes = venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO"));
    presenter.clear();
    tela->SituacaoNFCe();
    ASSERT_EQ(avisos().size(), 1) << avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("emitida em contingência"))) << avisos()[0].toStdString();
    EXPECT_TRUE(avisos()[0].contains(ChaveEmGrupos(chaveOffline))) << avisos()[0].toStdString();
    EXPECT_FALSE(avisos()[0].contains(QStringLiteral("já foi enviada"))) << avisos()[0].toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO")), antes);
    EXPECT_EQ(lembra.envios(), 0);
}

// Where the sale's document is when it is completed later: the base folder moved with its
// documents, the books restored on another computer without the document folders (only the text
// kept beside the sale), another terminal without the file, or a record written with a Windows
// computer's paths (the files here).
enum class Onde { BaseMudada, RestauradoEmOutraMaquina, OutroTerminal, CaminhoWindows };
// The road that completes it: for the contingency NFC-e, the checkout's list ("Reenviar NFCe") and
// the NFC-e management's F5; for an NFC-e whose answer was lost at the closing (the terminal
// stopped), another terminal's NFC-e management, F4 (recover) or F5 (transmit).
enum class Estrada { ReenviarNFCe, TransmitirGerenciamento, PerdidaRecuperar, PerdidaTransmitir };

std::string NomeForaDoLugar(const ::testing::TestParamInfo<std::tuple<Onde, Estrada>>& i)
{
    static const char* ondes[] = {"BaseMudada", "RestauradoEmOutraMaquina", "OutroTerminal", "CaminhoWindows"};
    static const char* estradas[] = {"ReenviarNFCe", "TransmitirGerenciamento", "PerdidaRecuperar", "PerdidaTransmitir"};
    return std::string(ondes[int(std::get<0>(i.param))]) + estradas[int(std::get<1>(i.param))];
}

class DocumentoForaDoLugarTest : public FrmManutencaoNFCePDVTest,
                                 public ::testing::WithParamInterface<std::tuple<Onde, Estrada>>
{
protected:
    Onde onde() const { return std::get<0>(GetParam()); }
    Estrada estrada() const { return std::get<1>(GetParam()); }
    bool perdida() const { return estrada() == Estrada::PerdidaRecuperar || estrada() == Estrada::PerdidaTransmitir; }

    // The contingency NFC-e of the fixture; or the sale's NFC-e sent while SEFAZ could be reached,
    // authorised there, its answer lost: the sale stays open with its signed document recorded.
    void emitir() override
    {
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFCe_SP_H");
        // As the checkout starts and pays a sale.
        executar(QStringLiteral("UPDATE VENDAS SET EMISSAO = CURRENT_DATE, NFE_SITUACAOCODIGO = 'A', CUPOM = 'SIM', "
                                "VALORRECEBIDO = 50 WHERE CODIGO = 1"));
        if (!perdida()) {
            FrmManutencaoNFCePDVTest::emitir();
            chaveDocumento = chaveOffline;
            return;
        }
        lembra->perderRespostas(1);
        conectado(true);
        ASSERT_FALSE(criarServico().NFCeEnviar(info()));
        ASSERT_EQ(lembra->documentos().size(), 1);
        chaveDocumento = chave();
        ASSERT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("ABERTO|A"));
    }

    // The recorded place no longer holds the document as it did where it was written.
    void tirarDoLugar()
    {
        const QString registrado = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO")).trimmed();
        ASSERT_TRUE(QFileInfo(registrado).isFile()) << registrado.toStdString();
        QFile original(registrado);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        bytesGuardados = original.readAll();
        original.close();
        QString alhures = registrado;
        switch (onde()) {
        case Onde::BaseMudada:
            alhures = RegistroAlhures(Lugar::BaseMudada, registrado);
            break;
        case Onde::CaminhoWindows:
            alhures = RegistroAlhures(Lugar::RestauradoEmOutraMaquina, registrado);
            break;
        case Onde::RestauradoEmOutraMaquina:
            alhures = QStringLiteral("/srv/loja-antiga/Tolv/") + QDir(core::basePath()).relativeFilePath(registrado);
            [[fallthrough]];
        case Onde::OutroTerminal:
            guardado = home.file(QStringLiteral("fora-da-base/documento.xml"));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(guardado).path()));
            ASSERT_TRUE(QFile::rename(registrado, guardado));
            ASSERT_TRUE(ArquivosDaChave(chaveDocumento).isEmpty());
            break;
        }
        // The row names the document where it was written, wherever it names it.
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :P0, NFE_ARQUIVO = CASE WHEN NFE_ARQUIVO IS NULL "
                                "OR TRIM(NFE_ARQUIVO) = '' THEN NULL ELSE :P0 END WHERE CODIGO = 1"),
                 {alhures});
        confirmar();
    }

    // The NFC-e management of another terminal, open on its tab "OFF Line" with the sale listed.
    invoices::TFrmManutencaoNFCe& gerenciamento()
    {
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL) VALUES ('CAIXA02', 1, 'FISCAL')"));
        // A sale still being typed on the first terminal (nothing signed) is no NFC-e to complete.
        inserir(QStringLiteral("VENDAS"), {{"CODIGO", 2},
                                           {"EMPRESA", 1},
                                           {"ID_USUARIO", 5},
                                           {"ID_CAIXA", 7},
                                           {"NOME_TERMINAL", QStringLiteral("CAIXA01")},
                                           {"TIPO_NF", QStringLiteral("NFCE")},
                                           {"STATUS", QStringLiteral("ABERTO")},
                                           {"NFE_SITUACAOCODIGO", QStringLiteral("A")},
                                           {"NUMERO_NOTAFISCAL", kNumero + 1},
                                           {"EMISSAO", QDate::currentDate()}});
        confirmar();
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA02"));
        gerencia = std::make_unique<invoices::TFrmManutencaoNFCe>();
        gerencia->show();
        nfe().LerParamsIni(false);
        nfe().WebServices().Aguardar = [](unsigned) {};
        presenter.clear();
        return *gerencia;
    }

    // SEFAZ holds one document of the number, the sale's, and the sale is concluded with it: its
    // file under this base folder holds what SEFAZ received joined to its protocol; every other
    // file of its key is that document or the signed one as it was, and the file put aside is
    // untouched.
    void conferirAutorizada()
    {
        EXPECT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        ASSERT_EQ(lembra->documentos().size(), 1);
        const SefazQueLembra::Documento autorizado = lembra->documentos().first();
        EXPECT_EQ(autorizado.chave, chaveDocumento);
        EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
                  QStringLiteral("TRANSMITIDO|SIM|100|%1|%2").arg(autorizado.chave, autorizado.nProt));
        const QString arquivo = venda(QStringLiteral("NFE_ARQUIVO")).trimmed();
        EXPECT_TRUE(arquivo.startsWith(core::basePath() + QLatin1Char('/'))) << arquivo.toStdString();
        EXPECT_TRUE(GuardaODocumento(arquivo, autorizado));
        for (const QString& a : ArquivosDaChave(autorizado.chave)) {
            QFile f(a);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.toStdString();
            EXPECT_TRUE(f.readAll() == bytesGuardados || GuardaODocumento(a, autorizado)) << a.toStdString();
        }
        if (!guardado.isEmpty()) {
            QFile f(guardado);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the file put aside was removed";
            EXPECT_EQ(f.readAll(), bytesGuardados) << "the file put aside was overwritten";
        }
    }

    std::unique_ptr<SefazQueLembra> lembra;
    std::unique_ptr<invoices::TFrmManutencaoNFCe> gerencia;
    QString chaveDocumento;
    QString guardado;
    QByteArray bytesGuardados;
};

TEST_P(DocumentoForaDoLugarTest, CompletedOnceThroughTheFinder)
{
    tirarDoLugar();
    ASSERT_FALSE(HasFatalFailure());
    conectado(true);
    switch (estrada()) {
    case Estrada::ReenviarNFCe:
        abrir();
        tela->ReenviarNFCe();
        break;
    case Estrada::TransmitirGerenciamento:
    case Estrada::PerdidaRecuperar:
    case Estrada::PerdidaTransmitir: {
        invoices::TFrmManutencaoNFCe& tela = gerenciamento();
        // Waiting under "OFF Line", the tab the screen opens on, whatever terminal sold it.
        EXPECT_EQ(tela.tabSituacao->currentIndex(), int(invoices::TAbaNFCe::OffLine));
        ASSERT_EQ(tela.Linhas().size(), 1);
        EXPECT_EQ(tela.Linhas().first().Codigo, kVenda);
        tela.SelecionarLinha(0);
        if (estrada() == Estrada::PerdidaRecuperar) {
            presenter.answer(false); // "Deseja recuperar todas?": only this one
            QTest::keyClick(&tela, Qt::Key_F4);
        } else {
            QTest::keyClick(&tela, Qt::Key_F5);
        }
        break;
    }
    }
    // Nothing but the management's word that it went through.
    for (const QString& aviso : avisos())
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("Documento Fiscal|NFC-e nº 000321 autorizada pela SEFAZ.")))
            << aviso.toStdString();
    // Sent once: the contingency NFC-e now; the one whose answer was lost, at its closing only
    // (SEFAZ asked about its key before anything went again).
    EXPECT_EQ(lembra->envios(), 1);
    conferirAutorizada();
    if (perdida()) {
        // The management that concluded the sale booked its payments there and then, once, in the
        // sale's own shift, and said so; the first terminal, back, finds nothing left to book, and
        // the books hold.
        EXPECT_TRUE(avisos().join(QLatin1Char('\n')).contains(
            QStringLiteral("Os pagamentos da venda foram registrados no caixa nº 7 (terminal CAIXA01).")))
            << avisos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
                  QStringList{QStringLiteral("7|DINHEIRO|42.3")});
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        finance::TRegistraPgtPDV registro;
        registro.FNaturezaFiscal = QStringLiteral("NFCE");
        registro.FTipoVendaFiscal = true;
        registro.CarregarParametros();
        EXPECT_EQ(registro.RegistrarVendasPendentes(), 0);
        EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
                  QStringList{QStringLiteral("7|DINHEIRO|42.3")});
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
}

INSTANTIATE_TEST_SUITE_P(Tabela, DocumentoForaDoLugarTest,
                         ::testing::Combine(::testing::Values(Onde::BaseMudada, Onde::RestauradoEmOutraMaquina,
                                                              Onde::OutroTerminal, Onde::CaminhoWindows),
                                            ::testing::Values(Estrada::ReenviarNFCe, Estrada::TransmitirGerenciamento,
                                                              Estrada::PerdidaRecuperar, Estrada::PerdidaTransmitir)),
                         NomeForaDoLugar);

// The checkout list's roads after the send (the cancellation, "Situação NFC-e" and the reprint) on
// an NFC-e SEFAZ authorised, while the place its sale recorded no longer holds the document: the
// base folder moved, the books restored on another computer (its folders not copied), another
// terminal without the file, a record written with Windows paths. Each reads the document through
// the one finder (the same file under this computer's folders, else the authorised text kept
// beside the sale, written back) and works at once; SEFAZ holds one document of the number, every
// file of its key holds what SEFAZ received, and nothing is overwritten or deleted.
enum class LugarNFCe { BaseMudada, RestauradoEmOutraMaquina, OutroTerminal, RegistroWindows };
enum class CaminhoNFCe { Cancelamento, Situacao, Reimpressao };

struct CasoDepoisDoEnvio
{
    LugarNFCe lugar;
    CaminhoNFCe caminho;
};

std::string NomeDoCaso(const CasoDepoisDoEnvio& c)
{
    static const char* lugares[] = {"BaseMudada", "RestauradoEmOutraMaquina", "OutroTerminal", "RegistroWindows"};
    static const char* caminhos[] = {"Cancelamento", "Situacao", "Reimpressao"};
    return std::string(lugares[int(c.lugar)]) + caminhos[int(c.caminho)];
}

void PrintTo(const CasoDepoisDoEnvio& c, std::ostream* os) { *os << NomeDoCaso(c); }

class DocumentoDepoisDoEnvioNFCeTest : public FrmManutencaoNFCePDVTest,
                                       public ::testing::WithParamInterface<CasoDepoisDoEnvio>
{
protected:
    static QByteArray ler(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file under the base folder named by the key (a document set aside included), with its bytes.
    static QMap<QString, QByteArray> arquivosDaChave(const QString& chave)
    {
        QMap<QString, QByteArray> arquivos;
        QDirIterator it(core::basePath(), {chave + QStringLiteral("-nfe.xml*")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString arquivo = it.next();
            arquivos.insert(arquivo, ler(arquivo));
        }
        return arquivos;
    }
};

TEST_P(DocumentoDepoisDoEnvioNFCeTest, CadaCaminhoLeODocumentoAutorizado)
{
    const CasoDepoisDoEnvio& caso = GetParam();
    SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    abrir();
    tela->ReenviarNFCe();
    ASSERT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO")), QStringLiteral("TRANSMITIDO|SIM"));
    ASSERT_EQ(lembra.documentos().size(), 1);
    const SefazQueLembra::Documento autorizado = lembra.documentos().first();
    const QString arquivo = venda(QStringLiteral("NFE_ARQUIVO")).trimmed();
    ASSERT_TRUE(GuardaODocumento(arquivo, autorizado));
    const QByteArray documento = ler(arquivo);

    QString outro;
    switch (caso.lugar) {
    case LugarNFCe::BaseMudada:
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0 WHERE CODIGO = 1"),
                 {RegistroAlhures(Lugar::BaseMudada, arquivo)});
        break;
    case LugarNFCe::RegistroWindows:
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0 WHERE CODIGO = 1"),
                 {RegistroAlhures(Lugar::RestauradoEmOutraMaquina, arquivo)});
        break;
    case LugarNFCe::RestauradoEmOutraMaquina:
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0, NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 1"),
                 {QStringLiteral("/srv/loja-antiga/Tolv/NFCe/") + QFileInfo(arquivo).fileName()});
        ASSERT_TRUE(QFile::remove(arquivo));
        break;
    case LugarNFCe::OutroTerminal:
        outro = home.file(QStringLiteral("primeiro-terminal.xml"));
        ASSERT_TRUE(QFile::rename(arquivo, outro));
        break;
    }
    const QMap<QString, QByteArray> antes = arquivosDaChave(autorizado.chave);
    tela->Manutencao().Reabrir(kVenda);
    presenter.clear();

    switch (caso.caminho) {
    case CaminhoNFCe::Cancelamento: {
        sefaz.responder("/NFCe_SP_H/RecepcaoEvento",
                        {200, respostaEvento(135, "Evento registrado e vinculado a NF-e", autorizado.chave, "135260000000555")});
        justificar(QStringLiteral("Cliente desistiu da compra no caixa"));
        tela->CancelarVenda();
        EXPECT_EQ(pedidosEm("/NFCe_SP_H/RecepcaoEvento"), 1);
        for (const auto& pedido : sefaz.pedidos())
            if (pedido.target == "/NFCe_SP_H/RecepcaoEvento")
                EXPECT_TRUE(pedido.body.contains("<nProt>" + autorizado.nProt.toLatin1() + "</nProt>"));
        EXPECT_EQ(venda(QStringLiteral("OPERACAO, STATUS")), QStringLiteral("CANCELADO|CANCELADO"));
        EXPECT_TRUE(LivrosEmOrdem(banco()));
        {
            // The cancellation's event kept beside the sale as its file holds it.
            db::Transaction t(banco());
            t.start();
            db::Query q(banco(), t, QStringLiteral("SELECT CANCELAMENTO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = 1"));
            q.open();
            ASSERT_FALSE(q.eof());
            const QByteArray evento = app::TTextoGuardado::Expandir(q.field(0).asBytes());
            EXPECT_TRUE(evento.contains("<procEventoNFe")) << evento.toStdString();
            EXPECT_TRUE(evento.contains("135260000000555"));
            QDirIterator it(core::basePath(), {QStringLiteral("110111") + autorizado.chave + QStringLiteral("01-procEventoNFe.xml")},
                            QDir::Files, QDirIterator::Subdirectories);
            ASSERT_TRUE(it.hasNext());
            EXPECT_EQ(ler(it.next()), evento);
        }
        break;
    }
    case CaminhoNFCe::Situacao: {
        QString memo;
        presenter.answerDialog([&memo](QDialog& d) {
            memo = dynamic_cast<invoices::TFrmInformacaoNFCe&>(d).Memo->toPlainText();
            return int(QDialog::Rejected);
        });
        tela->SituacaoNFCe();
        // Nothing shown but the situation window.
        EXPECT_EQ(avisos().size(), 1) << avisos().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(memo.contains(autorizado.nProt)) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("Código Retorno...: 100"))) << memo.toStdString();
        EXPECT_GE(lembra.consultas(), 1);
        break;
    }
    case CaminhoNFCe::Reimpressao: {
        // the DANFCe report, whose words the test reads (a receipt printer would get the reprint)
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'A4' WHERE NOME = 'CAIXA01'"));
        recarregarSessao();
        dm->FiscalNFeDANFCeFortes1().MostraPreview = false;
        const QString pdf = home.file(QStringLiteral("reimpressao.pdf"));
        int impressos = 0;
        report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) {
            ++impressos;
            report::writePdf(d, pdf);
        });
        tela->ReimprimirVenda();
        EXPECT_EQ(impressos, 1);
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
        QString texto;
        for (const auto& palavra : report::test::pdfWords(pdf))
            texto += palavra.text;
        EXPECT_TRUE(texto.contains(autorizado.chave)) << texto.toStdString();
        break;
    }
    }

    EXPECT_EQ(lembra.envios(), 1) << "the document was sent again";
    EXPECT_EQ(lembra.documentos().size(), 1);
    EXPECT_EQ(lembra.autorizadosDoNumero(kNumero), 1);
    const QString agora = venda(QStringLiteral("NFE_ARQUIVO")).trimmed();
    EXPECT_TRUE(agora.startsWith(core::basePath())) << agora.toStdString();
    EXPECT_EQ(ler(agora), documento);
    const QMap<QString, QByteArray> depois = arquivosDaChave(autorizado.chave);
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        EXPECT_EQ(depois.value(it.key()), it.value()) << "changed or deleted: " << it.key().toStdString();
    for (auto it = depois.cbegin(); it != depois.cend(); ++it)
        EXPECT_TRUE(GuardaODocumento(it.key(), autorizado)) << it.key().toStdString();
    if (!outro.isEmpty())
        EXPECT_EQ(ler(outro), documento);
}

INSTANTIATE_TEST_SUITE_P(Tabela, DocumentoDepoisDoEnvioNFCeTest,
                         ::testing::ValuesIn([] {
                             std::vector<CasoDepoisDoEnvio> casos;
                             for (LugarNFCe l : {LugarNFCe::BaseMudada, LugarNFCe::RestauradoEmOutraMaquina,
                                                 LugarNFCe::OutroTerminal, LugarNFCe::RegistroWindows})
                                 for (CaminhoNFCe c : {CaminhoNFCe::Cancelamento, CaminhoNFCe::Situacao, CaminhoNFCe::Reimpressao})
                                     casos.push_back({l, c});
                             return casos;
                         }()),
                         [](const ::testing::TestParamInfo<CasoDepoisDoEnvio>& i) { return NomeDoCaso(i.param); });

// A sale authorised before its authorised document was kept beside it keeps only the signed one:
// its authorised file (that very document with SEFAZ's protocol) is the sale's document and is
// left as it is; on a terminal without the file the signed text is written back and printed.
TEST_F(DocumentoDepoisDoEnvioNFCeTest, UmaVendaQueGuardouSoOAssinado)
{
    SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    abrir();
    tela->ReenviarNFCe();
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
    presenter.clear(); // the word of its authorisation
    {
        // The row as an earlier version wrote it: the signed text whole, no authorised one.
        QByteArray assinado;
        {
            db::Transaction t(banco());
            t.start();
            db::Query q(banco(), t, QStringLiteral("SELECT DOCUMENTO, PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO"));
            q.open();
            ASSERT_FALSE(q.eof());
            assinado = app::TTextoGuardado::ExpandirAssinado(q.field(0).asBytes(),
                                                             app::TTextoGuardado::Expandir(q.field(1).asBytes()));
        }
        ASSERT_TRUE(assinado.startsWith("<")) << assinado.left(80).toStdString();
        executar(QStringLiteral("UPDATE VENDAS_DOCUMENTO_REGISTRO SET PROCESSADO = NULL, DOCUMENTO = :P0"), {assinado});
    }
    const SefazQueLembra::Documento autorizado = lembra.documentos().first();
    const QString arquivo = venda(QStringLiteral("NFE_ARQUIVO")).trimmed();
    const QByteArray documento = ler(arquivo);

    // the DANFCe report, whose words the test reads (a receipt printer would get the reprint)
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'A4' WHERE NOME = 'CAIXA01'"));
    recarregarSessao();
    dm->FiscalNFeDANFCeFortes1().MostraPreview = false;
    const QString pdf = home.file(QStringLiteral("reimpressao.pdf"));
    int impressos = 0;
    report::ScopedPrinterHook gancho([&](const report::Document& d, const report::PrintOptions&) {
        ++impressos;
        report::writePdf(d, pdf);
    });
    const auto texto = [&] {
        QString t;
        for (const auto& palavra : report::test::pdfWords(pdf))
            t += palavra.text;
        return t;
    };
    tela->ReimprimirVenda();
    EXPECT_EQ(impressos, 1);
    EXPECT_EQ(ler(arquivo), documento);
    EXPECT_FALSE(QFileInfo::exists(arquivo + QStringLiteral(".divergente")));
    EXPECT_TRUE(texto().contains(autorizado.nProt)) << texto().toStdString();

    // Another terminal.
    ASSERT_TRUE(QFile::rename(arquivo, home.file(QStringLiteral("primeiro-terminal.xml"))));
    tela->Manutencao().Reabrir(kVenda);
    tela->ReimprimirVenda();
    EXPECT_EQ(impressos, 2);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texto().contains(autorizado.chave)) << texto().toStdString();
    const QString escrito = venda(QStringLiteral("NFE_ARQUIVO")).trimmed();
    EXPECT_TRUE(ler(escrito).contains(autorizado.nfe)) << escrito.toStdString();
    EXPECT_EQ(ler(home.file(QStringLiteral("primeiro-terminal.xml"))), documento);
    EXPECT_EQ(lembra.envios(), 1);
}

} // namespace
} // namespace tolv::test
