/*
 * Turns a blank test environment into a configured São Paulo company that talks only to local
 * fakes. SetUp fills the database first, then builds dm from those settings, and last points the
 * component's service addresses at the fake SEFAZ. A test then writes its sale with venda, item
 * and receber, queues a SOAP body made by the free functions through responder, and runs the code
 * under test. It checks the outcome with coluna, pedidosEm, caixasNFCe and destinatarios. The row
 * helpers insert by plain SQL, so a test writes each related row itself; nothing here derives a
 * title from a sale.
 */
#pragma once
// Fixture of the NFC-e management tests: a São Paulo company whose CNPJ is the test certificate
// holder's, with its PFX file, password and CSC stored as the settings screen stores them; the
// NF-e module's component set up from it (SetCertificados) with the schemas installed and every
// NF-e and NFC-e service of São Paulo homologation answering at a fake SEFAZ on 127.0.0.1; a
// product with stock; and helpers that write sale rows of several terminals with their XML files
// under the base folder.
#include "app/QtTextoTeste.h"
#include "invoices/NotasFixture.h"
#include "support/FakeSefaz.h"
#include "support/SmtpSink.h"
#include "support/TestPki.h"

#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/modulo/dmNFe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <memory>
#include <utility>

namespace tolv::test {

using ColunasVenda = std::initializer_list<std::pair<const char*, QVariant>>;

// The access key of the writer fixture of an NFC-e (series 2, number 456).
inline const QString kChaveNFCe = QStringLiteral("35250311222333000181650020000004561506070805");
// Carries no blank at either end, so whoever joins it to a tag name must write the blank before
// it, as in "<nfeProc versao=\"4.00\" " + kNsNFe.
inline const QByteArray kNsNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// An event batch answer (128) with one answer for a cancellation of the key.
inline QByteArray respostaEventoNFCe(int cStat, const QByteArray& xMotivo, const QString& chave = kChaveNFCe,
                                     const QByteArray& nProt = "135250000000999")
{
    // Two levels of status: the outer 128 is fixed and speaks of the batch, while cStat and
    // xMotivo go into the inner infEvento. With cStat 135 the answer reads 128 for the batch and
    // 135 for the event, so a refused event is simulated without touching the batch. xMotivo is
    // pasted in unescaped and must already be valid XML text.
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><retEnvEvento " + kNsNFe +
        " versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
        "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento><tpAmb>2"
        "</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>" +
        QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chNFe>" + chave.toLatin1() +
        "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento>"
        "<dhRegEvento>2025-03-12T10:00:05-03:00</dhRegEvento><nProt>" + nProt +
        "</nProt></infEvento></retEvento></retEnvEvento></nfeResultMsg>");
}

// Gives a bare fragment with neither envelope nor namespace; it takes the namespace of the element
// it is placed in. gravarXMLNFCe puts it inside nfeProc, and it can also serve as the conteudo of
// respostaConsultaNFCe.
inline QByteArray protNFeNFCe(const QString& chave, int cStat, const QByteArray& xMotivo, const QByteArray& nProt)
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" +
           chave.toLatin1() + "</chNFe><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto><nProt>" + nProt +
           "</nProt><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo +
           "</xMotivo></infProt></protNFe>";
}

// Here cStat is the situation of the note itself, for instance 101 for one already cancelled.
// conteudo is raw XML placed after chNFe, the last element otherwise written; left empty, the
// answer has no protocol or event.
inline QByteArray respostaConsultaNFCe(int cStat, const QByteArray& xMotivo, const QString& chave = kChaveNFCe,
                                       const QByteArray& conteudo = {})
{
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\"><retConsSitNFe " + kNsNFe +
        " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStat) +
        "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><chNFe>" +
        chave.toLatin1() + "</chNFe>" + conteudo + "</retConsSitNFe></nfeResultMsg>");
}

class NFCeNotasFixture : public NotasFixture
{
protected:
    void SetUp() override
    {
        // The home folder and the database used from here on are inherited, so the base set-up has
        // to run before anything else.
        NotasFixture::SetUp();
        const TestPki& pki = TestPki::get();
        gravarArquivo(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), pki.caPem());
        gravarArquivo(home.file(QStringLiteral("Certificados/loja.pfx")), pki.pfx(TestPki::Titular::Empresa));
        // An UPDATE, so the row of company 1 must already exist; with no such row nothing would be
        // stored. The CNPJ is also the one inside kChaveNFCe (35 2503 11222333000181 65 002
        // 000000456 ...), so the two have to change together. The certificate password and the CSC
        // go in encrypted, the PFX path in plain text.
        executar(QStringLiteral(
                     "UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = 'LOJA EXEMPLO LTDA', CNPJ = '11222333000181', "
                     "INSC_ESTADUAL = '110042490114', NOME_FANTASIA = 'LOJA EXEMPLO', END_UF = 'SP', END_IDUF = 35, "
                     "END_IDCIDADE = 3550308, END_CIDADE = 'SAO PAULO', END_ENDERECO = 'RUA DAS FLORES', "
                     "END_NUMERO = '100', END_BAIRRO = 'CENTRO', NFE_AMBIENTE = '1', NFE_SSL_TIPO = 'OPENSSL', "
                     "NFE_CERTIFICADO_LOCAL = :P0, NFE_CERTIFICADO_SENHA = :P1, NFCE_IDCSC = '000001', NFCE_CSC = :P2, "
                     "SATNFCE = 'NFCE', PLA_CONTAS_VENDACANCELADA = 212 WHERE EMPRESA = 1"),
                 {home.file(QStringLiteral("Certificados/loja.pfx")),
                  app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1())),
                  app::TCriptografia::Criptografar(QStringLiteral("CSCTESTE0123456789ABCDEF01234567"))});
        // The accountant receives the XML of every NFC-e transmitted or cancelled, at the loopback sink.
        net::test::SmtpSinkOptions opcoes;
        // The options are read when the sink is built, so the TLS context is set before that; the
        // port is known only afterwards, which is why the mail settings need a second UPDATE.
        opcoes.startTls = pki.novoContextoServidor(TestPki::Servidor::Confiavel);
        sink = std::make_unique<net::test::SmtpSink>(opcoes);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P0, "
                                "EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, EMAIL_SSLTSL = 'NAO', "
                                "EMAIL_ENVIA_XML = 'SIM', EMAIL_ENVIA_XML_EMAIL = 'contador@exemplo.com.br' "
                                "WHERE EMPRESA = 1"),
                 {sink->port(), app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (7, 'MARIA DA SILVA', "
                                "'12345678909')"));
        // item() writes this product's code, 10, into each line it inserts, so the code must stay
        // the same in both places.
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                "ESTOQUESALDO) VALUES (10, 1, 'CANETA', 'CANETA AZUL', 1.50, 20)"));
        // The company row is complete and active before dm is made, because SetCertificados sets
        // the component up from those stored settings.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);

        dm = std::make_unique<invoices::TdmNFe>();
        dm->SetCertificados();
        // The schema folder is asked of the component's own configuration, so this step, like
        // apontarServicos, can only come once dm exists.
        fiscal::InstalarSchemasNFe(nfe().Configuracoes().Arquivos().PathSchemas());
        apontarServicos();
        // Replaces the component's pause with one that returns at once, so tests don't spend real
        // time waiting.
        nfe().WebServices().Aguardar = [](unsigned) {};
        // Port 0 lets the system pick a free port, which is then written to the configuration. No
        // handler is attached: a listening socket is enough for a connection to succeed. A failed
        // assertion leaves only this SetUp, so a derived SetUp must check HasFatalFailure before
        // going on.
        ASSERT_TRUE(internet.listen(QHostAddress::LocalHost, 0));
        app::TInfFile config(app::TInfFile::CaminhoConfigIni());
        config.GarantirConfigPadrao();
        config.GravarItemINI("INTERNET", "Host", QStringLiteral("127.0.0.1"));
        config.GravarItemINI("INTERNET", "Porta", int(internet.serverPort()));
    }

    void TearDown() override
    {
        // GoogleTest destroys the fixture object after TearDown, so without these resets dm and
        // the sink would outlive the environment that the base tears down.
        dm.reset();
        sink.reset();
        NotasFixture::TearDown();
    }

    // Refers into dm, so it may be used only between the creation of dm in SetUp and its reset in
    // TearDown.
    fiscal::TFiscalNFe& nfe() { return dm->FiscalNFe1(); }

    // The program's message windows shown, as "title|text" (no title: "|text"), line breaks as "\n".
    QStringList caixasNFCe() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Dialog)) {
            // A dialog without labels is left out of the list. With three or more labels the
            // second is the title and the last the text; with one or two the title stays empty,
            // giving "|text".
            if (m.labels.isEmpty())
                continue;
            textos << (m.labels.size() > 2 ? m.labels[1] : QString()) + QLatin1Char('|') + m.labels.last();
        }
        return textos;
    }

    // Every NF-e and NFC-e section of São Paulo homologation answers at the fake, path
    // "/<section>/<service>"; the file is the one the component reads at every set-up.
    void apontarServicos()
    {
        QByteArray texto;
        for (const char* secao : {"NFe_SP_H", "NFCe_SP_H"}) {
            texto += QByteArray("[") + secao + "]\n";
            // The key keeps the version but the path drops it from the underscore on:
            // "NFeAutorizacao_4.00" is answered at "/NFeAutorizacao". Both sections get the same
            // paths, so one responder call serves NF-e and NFC-e alike, and pedidosEm counts them
            // together.
            for (const char* servico : {"NFeAutorizacao_4.00", "NFeRetAutorizacao_4.00", "NfeConsultaProtocolo_4.00",
                                        "NfeInutilizacao_4.00", "RecepcaoEvento_1.00"})
                texto += QByteArray(servico) + '=' +
                         sefaz.url("/" + QByteArray(servico).left(QByteArray(servico).indexOf('_'))).toUtf8() + '\n';
            if (QByteArray(secao) == "NFCe_SP_H")
                texto += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                         "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        }
        // The file must be written before LerParamsIni, which makes the component read it; in the
        // opposite order it would keep the addresses loaded earlier.
        gravarArquivo(nfe().Configuracoes().Arquivos().IniServicos(), texto);
        nfe().LerParamsIni(false);
    }

    // servico is the name without version, such as "RecepcaoEvento". The HTTP status is 200 even
    // for a refusal, which SEFAZ expresses by the cStat in the body.
    void responder(const char* servico, const QByteArray& corpo) { sefaz.responder(QByteArray("/") + servico, {200, corpo}); }
    int pedidosEm(const char* servico) const
    {
        int n = 0;
        // The comparison binds tighter than the addition, so each request adds 1 or 0. The target
        // must match exactly.
        for (const auto& p : sefaz.pedidos())
            n += p.target == QByteArray("/") + servico;
        return n;
    }

    static void gravarArquivo(const QString& caminho, const QByteArray& bytes)
    {
        // Creates the missing parent folders, since opening a file for writing does not. An
        // existing file is truncated, which gravarXMLNFCeOffline relies on to replace its unsigned
        // draft. If opening fails, the assertion ends only this helper and the caller carries on.
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The writer fixture of an NFC-e (number 456, series 2) as stored by the point of sale: in
    // homologation, inside an nfeProc with the authorisation protocol when nProt is given.
    QString gravarXMLNFCe(const QString& nome, const QByteArray& nProt = "135250000000017")
    {
        QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfce65-minima.xml"));
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void and this one
        // returns the path.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray nfe = f.readAll();
        // An XML declaration is allowed only at the very start of a document, so it must go before
        // the note is nested inside nfeProc.
        if (nfe.startsWith("<?xml"))
            nfe = nfe.mid(nfe.indexOf("?>") + 2);
        QByteArray xml = nfe;
        if (!nProt.isEmpty())
            xml = "<nfeProc versao=\"4.00\" " + kNsNFe + ">" + nfe.trimmed() +
                  protNFeNFCe(kChaveNFCe, 100, "Autorizado o uso da NF-e", nProt) + "</nfeProc>";
        const QString caminho = home.file(QStringLiteral("NFCe/") + nome);
        gravarArquivo(caminho, xml);
        return caminho;
    }

    // The fixture's NFC-e without protocol, signed with the company's certificate, as the point of
    // sale keeps one issued in offline contingency.
    QString gravarXMLNFCeOffline(const QString& nome)
    {
        const QString caminho = gravarXMLNFCe(nome, {});
        // This is the component's own list, shared with the code under test. It is cleared first
        // so that Items(0) is surely this note, and again at the end so that the note does not
        // linger there. Signing uses the certificate configured in SetUp.
        fiscal::TNotasFiscais& notas = nfe().NotasFiscais();
        notas.Clear();
        notas.LoadFromFile(caminho);
        notas.Items(0).Assinar();
        gravarArquivo(caminho, notas.Items(0).XMLAssinado().toUtf8());
        notas.Clear();
        return caminho;
    }

    // A sale row of company 1 with the given columns over these defaults: type 'NFCE', model
    // '65', series 2, terminal CAIXA01, issued today, concluded, total 3.00.
    void venda(int codigo, ColunasVenda colunas)
    {
        QList<std::pair<QString, QVariant>> todas = {{"CODIGO", codigo},
                                                     {"EMPRESA", 1},
                                                     {"TIPO_NF", QStringLiteral("NFCE")},
                                                     {"MODELO", QStringLiteral("65")},
                                                     {"SERIE", QStringLiteral("2")},
                                                     {"NOME_TERMINAL", QStringLiteral("CAIXA01")},
                                                     {"ID_USUARIO", 1},
                                                     {"ID_CAIXA", 3},
                                                     {"EMISSAO", QDate::currentDate()},
                                                     {"DATA_ENTRADASAIDA", QDate::currentDate()},
                                                     {"STATUS", QStringLiteral("CONCLUIDO")},
                                                     {"TOTAL_NF", 3.0}};
        // A given column replaces its default in place and any other is appended, so that no
        // column is named twice in the INSERT. {"STATUS", "TRANSMITIDO"} takes the place of
        // 'CONCLUIDO', while NUMERO_NOTAFISCAL is added at the end. The comparison is
        // case-sensitive, so names must be in capitals like the defaults. An empty QVariant clears
        // a default.
        for (const auto& [nome, valor] : colunas) {
            bool trocado = false;
            for (auto& par : todas)
                if (par.first == QLatin1String(nome)) {
                    par.second = valor;
                    trocado = true;
                }
            if (!trocado)
                todas.append({QString::fromLatin1(nome), valor});
        }
        // Each placeholder is named after its column, STATUS becoming :STATUS, so the values can
        // be bound by column name whatever their order.
        QStringList nomes, marcas;
        for (const auto& par : todas) {
            nomes << par.first;
            marcas << QLatin1Char(':') + par.first;
        }
        // Committed in a transaction of its own, so that the code under test can see the row from
        // its other transactions.
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, QStringLiteral("INSERT INTO VENDAS (%1) VALUES (%2)").arg(nomes.join(','), marcas.join(',')));
        for (const auto& par : todas)
            q.setParam(par.first, par.second);
        q.execute();
        t.commit();
    }

    // The line total is quantity times unit price, unrounded: 2 at 1.50 gives 3.00, which equals
    // venda's default TOTAL_NF. The sale's total is not adjusted here, so other amounts need a
    // matching TOTAL_NF passed to venda.
    void item(int venda, int item, double quantidade, double unitario, const QString& balanca = QStringLiteral("NAO"),
              const QString& descricao = QStringLiteral("CANETA AZUL"), const QString& barras = QStringLiteral("7891000100103"))
    {
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, CODIGOBARRA, UND, "
                                "QUANTIDADE, VLR_UNIT, VLR_TOTAL, BALANCA) VALUES (:P0, :P1, 1, 10, :P2, :P3, 'UN', :P4, :P5, "
                                ":P6, :P7)"),
                 {venda, item, descricao, barras, quantidade, unitario, quantidade * unitario, balanca});
    }

    // The sale's code goes into both IDVENDA and NOTAFISCAL, the latter as text; it is not the
    // fiscal number of the note. No customer is set on the title.
    void receber(int venda, const QString& especie, const QString& documento, const QDate& vencimento, double valor)
    {
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, NOTAFISCAL, ESPECIE, DOCUMENTO, "
                                "VENCIMENTO, VALOR) VALUES (1, :P0, :P1, :P2, :P3, :P4, :P5)"),
                 {venda, QString::number(venda), especie, documento, vencimento, valor});
    }

    void cartao(int venda, double valor)
    {
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, :P0, :P1)"), {venda, valor});
    }

    // One row's expression (columns may be joined with '|' in SQL).
    QString coluna(int venda, const QString& nome)
    {
        // nome is pasted into the SELECT as SQL, which is what allows expressions as well as
        // column names; only the sale's code is bound.
        const QStringList todas = linhas(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :P0").arg(nome), {venda});
        // The marker tells a sale that does not exist apart from one whose column is empty.
        return todas.isEmpty() ? QStringLiteral("<nenhuma>") : todas.first();
    }

    // The recipients of the mails the sink received.
    QStringList destinatarios() const
    {
        // One entry per recipient per mail, in the order received, so repeated deliveries show up
        // as duplicates. The angle brackets of the SMTP envelope are stripped to leave the plain
        // address.
        QStringList todos;
        for (const auto& m : sink->mails())
            for (const auto& r : m.recipients)
                todos << QString::fromUtf8(r).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        return todos;
    }

    std::unique_ptr<invoices::TdmNFe> dm;
    std::unique_ptr<net::test::SmtpSink> sink;
    // Held by value, so it exists before SetUp runs, when apontarServicos needs its addresses, and
    // is still there while TearDown releases dm.
    FakeSefaz sefaz;
    QTcpServer internet;
};

} // namespace tolv::test
