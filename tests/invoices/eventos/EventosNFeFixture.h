/*
 * Builds the XML answers a fake SEFAZ gives, and a database and base folder that agree on one
 * authorised sale. SetUp fills the company, starts the NF-e module, points its service addresses
 * at the fake and then stores the document and the sale's rows. A test queues an answer with
 * responder, runs an operation on nfe(), then reads what was sent with pedidosEm. The key and the
 * protocol are shared by the answers, the stored file and the sale's row, so changing one value
 * here means changing the others.
 */
#pragma once
// Fixture of the NF-e list and its SEFAZ operations: company 1 in São Paulo homologation with the
// test holder's certificate (the fake SEFAZ on 127.0.0.1 over TLS for the events, the protocol
// query and the disabling), the NF-e module set up from it, the user's open cash shift on this
// terminal, and an authorised NF-e (sale 1, number 123) stored as nfeProc under the base folder,
// with an order, an open receivable, two card instalments, one item whose exit took 2 units from
// the stock of product 10.
#include "invoices/NotasFixture.h"

#include "app/configuracao/Criptografia.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/db/Transaction.h"
#include "support/FakeSefaz.h"
#include "support/TestPki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <ostream>

// Declared outside the namespace, beside QString itself, so that GoogleTest finds it by
// argument-dependent lookup and shows a failed comparison as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolv::test {

// Its 44 digits agree with the rest of the fixture: CNPJ 11222333000181, model 55, series 001 and
// number 000000123, as in the company's row and in the call to nota in SetUp.
inline const QString kChaveNFe = QStringLiteral("35250311222333000181550010000001231102030406");
inline const QByteArray kNsNFeEventos = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// SEFAZ's answer to an event batch of one event.
inline QByteArray respostaEvento(int cStat, const QByteArray& xMotivo, const char* tpEvento, int nSeq,
                                 const QByteArray& nProt = "135250000000123")
{
    // Two statuses travel in this answer: the batch's is fixed at 128 (processed) and the event's
    // own is `cStat`. A refused event is therefore still a processed batch with another inner
    // code.
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><retEnvEvento " + kNsNFeEventos
        + " versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
          "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
          "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>"
        + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chNFe>" + kChaveNFe.toLatin1()
        + "</chNFe><tpEvento>" + tpEvento + "</tpEvento><xEvento>Registrado</xEvento><nSeqEvento>" + QByteArray::number(nSeq)
        + "</nSeqEvento><dhRegEvento>2025-03-12T10:00:05-03:00</dhRegEvento><nProt>" + nProt
        + "</nProt></infEvento></retEvento></retEnvEvento></nfeResultMsg>");
}

// A correction letter registered for the key, as the protocol query lists it.
inline QByteArray procCartaCorrecao(int nSeq)
{
    const QByteArray seq = QByteArray::number(nSeq);
    // The Id takes the sequence padded to two digits while nSeqEvento takes it bare: 1 gives
    // "...01" and "1". The protocol appends the bare sequence to 14 digits, so it keeps its 15
    // digits only for 1 to 9.
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110110" + kChaveNFe.toLatin1()
           + seq.rightJustified(2, '0') + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>"
           + kChaveNFe.toLatin1() + "</chNFe><dhEvento>2025-03-11T10:00:00-03:00</dhEvento><tpEvento>110110</tpEvento>"
             "<nSeqEvento>" + seq + "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
             "Carta de Correcao</descEvento><xCorrecao>Texto da correcao anterior</xCorrecao><xCondUso>A Carta de Correcao"
             "</xCondUso></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>"
             "SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e"
             "</xMotivo><chNFe>" + kChaveNFe.toLatin1() + "</chNFe><tpEvento>110110</tpEvento><xEvento>Carta de Correcao"
             "</xEvento><nSeqEvento>" + seq + "</nSeqEvento><dhRegEvento>2025-03-11T10:00:05-03:00</dhRegEvento><nProt>13525000000020"
           + seq + "</nProt></infEvento></retEvento></procEventoNFe>";
}

// Used both inside nfeProc and as content of the query's answer, so the stored document and SEFAZ
// carry the same protocol, 135250000000017, which nota also writes to NFE_PROTOCOLOUSO.
inline QByteArray protNFeAutorizada()
{
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + kChaveNFe.toLatin1()
           + "</chNFe><dhRecbto>2025-03-10T14:30:07-03:00</dhRecbto><nProt>135250000000017</nProt><digVal>"
             "q83UQkfR9F6B4bsWx8TfzEQfuO0=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
             "</protNFe>";
}

// `conteudo` goes in unescaped right after the key, so it must be well-formed XML. Several pieces
// may be joined, such as protNFeAutorizada() + procCartaCorrecao(1) for an NF-e that already has
// one letter; left empty, the answer has only the status.
inline QByteArray respostaConsulta(int cStat, const QByteArray& xMotivo, const QByteArray& conteudo = {})
{
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\"><retConsSitNFe " + kNsNFeEventos
        + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStat)
        + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-12T08:00:00-03:00</dhRecbto><chNFe>"
        + kChaveNFe.toLatin1() + "</chNFe>" + conteudo + "</retConsSitNFe></nfeResultMsg>");
}

// Only the status and its reason vary. The year 26, series 1 and range 200 to 210 are fixed,
// whatever range the request asked for.
inline QByteArray respostaInutilizacao(int cStat, const QByteArray& xMotivo)
{
    return envelopeResposta(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4\"><retInutNFe " + kNsNFeEventos
        + " versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray::number(cStat)
        + "</cStat><xMotivo>" + xMotivo
        + "</xMotivo><cUF>35</cUF><ano>26</ano><CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie><nNFIni>200</nNFIni>"
          "<nNFFin>210</nNFFin><dhRecbto>2026-03-12T08:00:00-03:00</dhRecbto><nProt>135260000000200</nProt></infInut>"
          "</retInutNFe></nfeResultMsg>");
}

// Sale `venda` paid `valor` in cash into shift 7, as the NF-e's issue writes it.
inline void dinheiroNoCaixa(db::Database& banco, const QString& terminal, int venda, double valor)
{
    // Committed here so that the code under test, working in its own transactions, sees the entry.
    // SetUp must have run first, as it opens the shift 7 this refers to.
    db::Transaction t(banco);
    t.start();
    app::TUtilitarios::SQLInserirControleCaixa(t, venda, 123, 10, terminal, 1, QDate::currentDate(), 0,
                                               valor, QStringLiteral("NFE"), QStringLiteral("DINHEIRO"),
                                               QStringLiteral("SIM"), 11, QStringLiteral("A VISTA"),
                                               QStringLiteral("CREDITO"),
                                               QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: %1").arg(venda), 0, 7, 1);
    t.commit();
}

// A derived fixture that overrides SetUp must call this one first, because the module, the sale
// and `xml` do not exist before it; its TearDown should release its own things and then call this
// one.
class EventosNFeFixture : public NotasFixture
{
protected:
    static constexpr int kVenda = 1;

    // NF-e 1 authorised again with its stock out (8 of product 10 left, its exit not cancelled, a
    // cancellation's entry gone): where each case of a table of cancellations starts.
    void nfeAutorizadaDeNovo()
    {
        // Only the sale's status, the stock and its movements are put back. The receivable, the
        // card instalments, the order and the file on disk stay as the previous case left them.
        executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'SAIDA', STATUS = 'FATURADO', NFE_SITUACAOCODIGO = '100', "
                                "NFE_NFECANCELADA = 'NAO', CANCELAMENTO_PROTOCOLO = NULL, CANCELAMENTO_CODIGORETORNO = NULL "
                                "WHERE CODIGO = 1"));
        // 8 is the 10 units before the sale less the 2 it took, the same balance SetUp starts
        // from.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 8 WHERE CODIGO = 10"));
        executar(QStringLiteral("DELETE FROM MOV_ESTOQUE WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'E'"));
        executar(QStringLiteral("UPDATE MOV_ESTOQUE SET CANCELADO = 'NAO' WHERE REFERENCIA_ID = 1 AND TIPO_MOVIMENTO = 'S'"));
    }

    void SetUp() override
    {
        NotasFixture::SetUp();
        // Set before the certificate's password is encrypted below, so that encryption and later
        // reading work with the same key.
        app::TCriptografia::DefinirChavePadrao(QStringLiteral("chave-da-loja-0123456789abcdefgh"));
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
        const QString pfx = gravar(home.file(QStringLiteral("certificados-loja/empresa.pfx")),
                                   TestPki::get().pfx(TestPki::Titular::Empresa));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '11.222.333/0001-81', RAZAO_SOCIAL = 'LOJA EXEMPLO LTDA', "
                                "NFE_CERTIFICADO_LOCAL = :P0, NFE_SSL_TIPO = 'OPENSSL', NFE_CERTIFICADO_SENHA = :P1, "
                                "END_UF = 'SP', END_IDUF = 35, NFE_AMBIENTE = '1', NFE_SERIE = 1, "
                                "PLA_CONTAS_VENDACANCELADA = NULL WHERE EMPRESA = 1"),
                 {pfx, app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1()))});
        // Called once the company's row is complete. DocumentoDepoisDoEnvio calls it again after
        // changing the e-mail columns of that row.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);

        fiscal::InstalarSchemasNFe();
        dm = std::make_unique<invoices::TdmNFe>();
        QByteArray servicos = "[NFe_SP_H]\n";
        // Each line maps a service to the fake's address, such as RecepcaoEvento_1.00 to the path
        // /NFe_SP_H/RecepcaoEvento. A service left out of this list gets no address in the file,
        // so a test of a new one must add it here.
        for (const char* s : {"RecepcaoEvento_1.00", "NfeConsultaProtocolo_4.00", "NfeInutilizacao_4.00"})
            servicos += QByteArray(s) + '=' + sefaz.url(caminho(s)).toUtf8() + '\n';
        // The path of the services file comes from the module's own configuration, so `dm` must
        // already exist.
        gravar(nfe().Configuracoes().Arquivos().IniServicos(), servicos);
        dm->SetCertificados();
        nfe().LerParamsIni(false);

        // The shift belongs to this terminal's name and has ID 7, the one dinheiroNoCaixa pays
        // into.
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
                                "VALUES (7, 1, 1, :P0, CURRENT_DATE, 'ABERTO')"),
                 {terminal()});
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, EMAIL, ATIVO) VALUES (10, 'MARIA DA SILVA', "
                                "'maria@exemplo.com', 'SIM')"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO) "
                                "VALUES (10, 1, 'CANETA AZUL', '001', 8)"));
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS, APROVADO) VALUES (50, 1, 'FATURADO', 'SIM')"));

        // The same path is written to disk and recorded in NFE_ARQUIVO, so the sale starts with
        // its document in place.
        xml = gravar(home.file(QStringLiteral("NFe/GERADAS/") + kChaveNFe + QStringLiteral("-nfe.xml")), nfeProc());
        nota(kVenda, 123, QStringLiteral("100"), xml);
        // nota does not fill the order's column, so the link to order 50 is added once the row
        // exists.
        executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = 50 WHERE CODIGO = 1"));
        // The amounts agree across the tables: 2 units at 1.5 make 3, which is the sale's total,
        // the open receivable and the sum of the two card instalments of 1.5.
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, UND, QUANTIDADE, "
                                "VLR_UNIT, VLR_TOTAL) VALUES (1, 1, 1, 10, 'CANETA AZUL', 'UN', 2, 1.5, 3)"));
        executar(QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, "
                                "QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, USUARIO_ID, REFERENCIA_ID, DOCUMENTO) VALUES (1, 10, 'S', 'VENDA', 2, 10, 8, 1, 1, 'VENDA-NFE')"));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, IDVENDA, DOCUMENTO, VALOR, VALOR_SALDO, QUITADO) "
                                "VALUES (1, 10, 1, '123-1', 3, 3, 'NAO')"));
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, VALOR) VALUES (1, 1, 1, 1.5)"));
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, VALOR) VALUES (2, 1, 1, 1.5)"));
    }

    void TearDown() override
    {
        // The module was built on top of what NotasFixture set up, so it goes first; nfe() must
        // not be called after this.
        dm.reset();
        app::TCriptografia::DefinirChavePadrao(QString());
        NotasFixture::TearDown();
    }

    // Drops the version from the service's name: "NfeConsultaProtocolo_4.00" becomes
    // /NFe_SP_H/NfeConsultaProtocolo. The services file, responder and pedidosEm all use it, which
    // keeps the address called and the answer given in step.
    static QByteArray caminho(const char* servico)
    {
        const QByteArray nome(servico);
        return "/NFe_SP_H/" + nome.left(nome.indexOf('_'));
    }

    // Empty when no connection module is current.
    static QString terminal()
    {
        const app::TdmConexao* modulo = app::TdmConexao::Atual();
        return modulo ? modulo->NomeTerminal() : QString();
    }

    // The authorised NF-e as the issue stores it: the signed document with its protocol.
    static QByteArray nfeProc()
    {
        // Read and assembled anew on each call with the same result, so tests can compare files
        // byte by byte against it.
        QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfe55-minima.xml"));
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value; after a failure the code goes on with empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Issued in homologation, as the company is.
        const QByteArray nfe = f.readAll().trimmed().replace("<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>");
        return "<nfeProc versao=\"4.00\" " + kNsNFeEventos + ">" + nfe + protNFeAutorizada() + "</nfeProc>";
    }

    void nota(int codigo, int numero, const QString& situacao, const QString& arquivo, const QDate& emissao = QDate::currentDate(),
              const QString& serie = QStringLiteral("1"))
    {
        // Codes 100 and 150 count as authorised and get the sent flag, the SEFAZ text and a
        // protocol; with another code the row says NAO and the other two are null strings.
        const bool autorizada = situacao == u"100" || situacao == u"150";
        // :P3 fills both the issue and the exit date. Sales other than kVenda get a 25-digit
        // prefix plus the number padded to 19, again 44 digits and distinct for each number. The
        // total is 3 times the code, so sale 1 is worth 3.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, ID_CLIENTE, NUMERO_NOTAFISCAL, SERIE, EMISSAO, "
                                "DATA_ENTRADASAIDA, NFE_ARQUIVO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_SITUACAOSEFAZ, "
                                "NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, STATUS, TOTAL_NF) "
                                "VALUES (:P0, 1, 'NFE', 10, :P1, :P2, :P3, :P3, :P4, :P5, :P6, :P7, :P8, :P9, 'FATURADO', :P10)"),
                 {codigo, numero, serie, emissao, arquivo, autorizada ? QStringLiteral("SIM") : QStringLiteral("NAO"), situacao,
                  autorizada ? QStringLiteral("Autorizado o uso da NF-e") : QString(),
                  codigo == kVenda ? kChaveNFe : QStringLiteral("3525031122233300018155001%1").arg(numero, 19, 10, QLatin1Char('0')),
                  autorizada ? QStringLiteral("135250000000017") : QString(), 3.0 * codigo});
    }

    static QString gravar(const QString& arquivo, const QByteArray& bytes)
    {
        // Missing folders are created first, as opening a file for writing does not create them.
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        // Opened without text mode, so line endings are kept and the bytes on disk are exactly
        // those given. An existing file is replaced whole, and the path is returned even when the
        // write fails.
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        return arquivo;
    }

    void responder(const char* servico, const QByteArray& corpo) { sefaz.responder(caminho(servico), {200, corpo}); }

    // The request messages (nfeDadosMsg) the fake received on a service.
    QStringList pedidosEm(const char* servico) const
    {
        // Goes through the requests in the order the fake holds them, keeping those whose target
        // is exactly the service's path. The list covers the whole test, so a second operation on
        // the same service adds to the first one's requests.
        QStringList mensagens;
        for (const auto& pedido : sefaz.pedidos())
            if (pedido.target == caminho(servico))
                mensagens << fiscal::ExtrairRetornoWS({QStringLiteral("nfeDadosMsg")}, QString::fromUtf8(pedido.body));
        return mensagens;
    }

    fiscal::TFiscalNFe& nfe() { return dm->FiscalNFe1(); }

    // Declared before `dm`, so it outlives the module that calls it even without TearDown.
    FakeSefaz sefaz;
    std::unique_ptr<invoices::TdmNFe> dm;
    // Path of the authorised document as SetUp wrote it. Tests move, change or delete the file,
    // but this keeps naming the original place.
    QString xml;
};

} // namespace tolv::test
