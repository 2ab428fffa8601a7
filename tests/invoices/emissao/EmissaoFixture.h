/*
 * Builds a full issuing scene on loopback, lets a test script the answers of the tax service,
 * issues a sale and reads back what was written. SetUp writes the company, customer, products and
 * sale before it creates the data module, then points that module's service catalogue at the fake
 * server. A test queues an answer or cuts the connection, calls transmitir and compares rows,
 * files and shown messages. The server, the database and the data module last the whole test, so a
 * second transmitir continues from what the first one left.
 */
#pragma once
// Fixture of the NF-e issuing tests: the NF-e editor's company (Paraná, homologation) with the
// test certificate holder's CNPJ and its PFX file, a customer in São Paulo, two products with stock,
// the user's open cash shift, payment forms by kind, a PIX bank account; the NF-e data module with
// the schemas installed and the Paraná homologation services pointed at a fake SEFAZ on 127.0.0.1;
// the internet check pointed at an open or a closed loopback port; and sale 1 of 150.00 in cash
// (one unit at 100.00 and two at 25.00), numbered 57 with its key's random code, not yet issued.
#include "invoices/nfe/NFeTestSupport.h"

#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/estoque/MovimentadorEstoque.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/emissao/EmissaoNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "support/RespostasSefaz.h"
#include "support/VerificacaoInternet.h"
#include "support/TestPki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>

namespace tolv::test {

class EmissaoFixture : public NFeFixture
{
public:
    // Public, like the helpers below, because the case tables of the tests call them from lambdas
    // outside the class. The number 57 stands apart from the company's sequence of 200, so a
    // number drawn by mistake would show as 201.
    static constexpr int kVenda = 1;
    static constexpr int kNumero = 57;
    static constexpr int kCNF = 48213957;
    static constexpr int kContaPIX = 3;

protected:
    void SetUp() override
    {
        NFeFixture::SetUp();
        masterdata::RegistrarMovimentadorEstoque();
        // Tries the last two digits from 00 to 99 and keeps the first registration the validator
        // accepts: n = 7 gives 1234567807. If none passed, the text would stay empty and go into
        // the company row like that.
        QString iePR;
        for (int n = 0; n < 100 && iePR.isEmpty(); ++n) {
            const QString ie = QStringLiteral("12345678%1").arg(n, 2, 10, QLatin1Char('0'));
            if (toolkit::ValidarIE(ie, QStringLiteral("PR")))
                iePR = ie;
        }
        QString ieSP;
        for (int n = 0; n < 100 && ieSP.isEmpty(); ++n) {
            const QString ie = QStringLiteral("1100424901%1").arg(n, 2, 10, QLatin1Char('0'));
            if (toolkit::ValidarIE(ie, QStringLiteral("SP")))
                ieSP = ie;
        }
        // The files come first because the company row below records the path of the PFX and its
        // encrypted password.
        const QString pfx = home.file(QStringLiteral("Certificados/loja.pfx"));
        gravar(pfx, TestPki::get().pfx(TestPki::Titular::Empresa));
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
        // The CNPJ here is the literal that chave() puts in the access key, so both must change
        // together. Mail is switched off, and a test that wants it sets the SMTP columns itself.
        executar(QStringLiteral(
                     "UPDATE CONFIG_EMPRESAS SET CNPJ = '11222333000181', INSC_ESTADUAL = :P0, RAZAO_SOCIAL = 'LOJA TESTE LTDA', "
                     "NOME_FANTASIA = 'LOJA TESTE', INSC_MUNICIPAL = '', TELEFONE = '4133334444', END_CEP = '80010-000', "
                     "END_ENDERECO = 'RUA XV DE NOVEMBRO', END_NUMERO = '100', END_COMPLEMENTO = '', END_BAIRRO = 'CENTRO', "
                     "END_IDCIDADE = 4106902, END_CIDADE = 'CURITIBA', END_IDUF = 41, END_IDPAIS = 1058, "
                     "END_NOMEPAIS = 'BRASIL', NFE_AMBIENTE = '1', FK_CONTADOR = 0, NFE_SEQUENCIA = 200, "
                     "NFE_SSL_TIPO = 'OPENSSL', NFE_CERTIFICADO_LOCAL = :P1, NFE_CERTIFICADO_SENHA = :P2, "
                     "PLA_CONTAS_VENDASPADRAO = 11, PIX_IDBANCO = :P3, EMAIL_NFE_ENVIA = 'NAO', "
                     "EMAIL_ENVIA_XML = 'NAO' WHERE EMPRESA = 1"),
                 {iePR, pfx, app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1())), kContaPIX});
        // The customer is in another state than the company, which is why the sale and its items
        // carry the interstate CFOP 6102.
        executar(QStringLiteral(
                     "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, INSC_ESTADUAL, CONTRIBUINTE_ICMS, FONE, END_CEP, "
                     "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (20, 'CLIENTE PAULISTA LTDA', "
                     "'11.444.777/0001-61', :P0, '1', '(11) 3333-2222', '01001-000', 'PRACA DA SE', '1', 'SE', 3550308, "
                     "'SAO PAULO', 'SP')"),
                 {ieSP});
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (:P0, 1, 0)"), {kContaPIX});
        produto(1, QStringLiteral("P1"), QStringLiteral("PRODUTO 1"), 100, 5);
        produto(2, QStringLiteral("P2"), QStringLiteral("PRODUTO 2"), 25, 5);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ORIGEM = 0, ID_CSOSN_ICMS = 102, ID_CST_IPI = 99"));
        // Tests choose a payment form by these codes in ID_FORMAPAGTO. Codes 5 and 6 are left free
        // for the test that adds debit card and cheque.
        forma(2, QStringLiteral("FPCREDITOLOJA"), {30});
        forma(3, QStringLiteral("FPCARTAOCREDITO"), {0});
        forma(4, QStringLiteral("FPINSTANTANEO"), {0});
        // Comes after the company row is written; tests that alter that row call it again before
        // issuing.
        empresa();

        // The items must add up to the header's total: 1 x 100 + 2 x 25 = 150.
        criarVenda({});
        item(1, 1, 1, 100);
        item(2, 2, 2, 25);

        dm = std::make_unique<invoices::TdmNFe>();
        fiscal::InstalarSchemasNFe(invoices::TdmNFe::PastaSchemas());
        dm->SetCertificados();
        fiscal::TFiscalNFe& nfe = dm->FiscalNFe1();
        // Each service becomes one line of the section, its name with the suffix _4.00 and a URL
        // ending in /NFe_PR_H/ and the same name. The responder helpers below answer on those
        // paths, so the two must agree.
        QByteArray servicos = "[NFe_PR_H]\n";
        for (const char* servico : {"NFeAutorizacao", "NFeRetAutorizacao", "NfeConsultaProtocolo"})
            servicos += servico + QByteArray("_4.00=") + sefaz.url(QByteArray("/NFe_PR_H/") + servico).toUtf8() + '\n';
        gravar(nfe.Configuracoes().Arquivos().IniServicos(), servicos);
        // Read only after the file is written, or the module would not see the loopback addresses.
        nfe.LerParamsIni(false);
        // The wait hook does nothing, so code that pauses through it between queries goes on at
        // once.
        nfe.WebServices().Aguardar = [](unsigned) {};

        // Port 0 lets the system pick a free port, so parallel runs do not collide. The listener
        // must be open before conectado(true) points the check at it.
        ASSERT_TRUE(internet.listen(QHostAddress::LocalHost, 0));
        conectado(true);
    }

    void TearDown() override
    {
        // The data module goes before the base fixture is torn down, and the stock mover
        // registered in SetUp is cleared so that it does not outlive the test.
        dm.reset();
        app::DefinirMovimentadorEstoque(nullptr);
        NFeFixture::TearDown();
    }

public:
    // Replaces the whole content of an existing file. A failed open ends only this helper: the
    // test is marked as failed, but the caller goes on.
    static void gravar(const QString& caminho, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Sale 1 of 150.00 to customer 20 in cash, numbered; the columns of `extra` override.
    void criarVenda(const QList<std::pair<QString, QVariant>>& extra, int codigo = kVenda)
    {
        // Defaults that `extra` replaces by exact column name; a name not found here is appended
        // as a new column. So ID_FORMAPAGTO = 3 takes the place of 1, while CARTAO_TPBANDEIRA is
        // added. Items are not created here, and a second sale should override NUMERO_NOTAFISCAL
        // or it repeats 57.
        QList<std::pair<QString, QVariant>> colunas = {
            {"CODIGO", codigo}, {"EMPRESA", 1}, {"TIPO_NF", "NFE"}, {"NUMERO_NOTAFISCAL", kNumero}, {"NFE_CNF", kCNF},
            {"CFOP", 6102}, {"EMISSAO", QDate::currentDate()}, {"DATA_ENTRADASAIDA", QDate::currentDate()},
            {"FINALIDADE", "0"}, {"OPERACAO", "SAIDA"}, {"STATUS", "ABERTO"}, {"ID_CLIENTE", 20},
            {"ID_TRANSPORTADORA", 0}, {"ID_FORMAPAGTO", 1}, {"ID_CAIXA", 7}, {"FRETE", "9"}, {"TOTAL_NF", 150},
            {"ICMS_BASECALCULO", 150}, {"ICMS_VALOR", 18}, {"NFE_SITUACAOCODIGO", "1"},
            {"NFE_VALIDADO", "NAO"}, {"ID_USUARIO", 1}};
        for (const auto& [nome, valor] : extra) {
            bool trocou = false;
            for (auto& c : colunas)
                if (c.first == nome) {
                    c.second = valor;
                    trocou = true;
                }
            if (!trocou)
                colunas.append({nome, valor});
        }
        inserir(QStringLiteral("VENDAS"), colunas);
    }

    void item(int numero, int produto, double quantidade, double unitario, int codigo = kVenda)
    {
        // With the 12% rate the two default items give 12.00 and 6.00 of ICMS, the 18 that the
        // sale's header declares.
        const double total = quantidade * unitario;
        inserir(QStringLiteral("VENDAS_ITENS"),
                {{"CODIGO", codigo}, {"ITEM", numero}, {"EMPRESA", 1}, {"ID_PRODUTO", produto},
                 {"DESCRICAO", QStringLiteral("PRODUTO %1").arg(produto)}, {"NCM", "2201.10.00"}, {"CFOP", 6102},
                 {"UND", "UN"}, {"QUANTIDADE", quantidade}, {"VLR_UNIT", unitario}, {"VLR_TOTAL", total},
                 {"ICMS", 12}, {"BASE_ICMS", total}, {"VLR_ICMS", total * 0.12}, {"IDCSTPIS", 1}, {"IDCSTCOFINS", 1}});
    }

    // Each column name doubles as its parameter name, so a name may appear only once in the list.
    // The row is committed in a transaction of its own, which lets the code under test see it from
    // another one.
    void inserir(const QString& tabela, const QList<std::pair<QString, QVariant>>& colunas)
    {
        QStringList nomes, marcas;
        for (const auto& [nome, _] : colunas) {
            nomes << nome;
            marcas << QLatin1Char(':') + nome;
        }
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(','), marcas.join(',')));
        for (const auto& [nome, valor] : colunas)
            q.setParam(nome, valor);
        q.execute();
        t.commit();
    }

    // The internet check's port: the open loopback listener or a closed one.
    void conectado(bool sim) { ApontarVerificacaoInternet(internet, sim); }

    // The sending service pointed at a closed port: SEFAZ cannot be reached.
    void sefazForaDoAr()
    {
        // Listening and closing again yields a port number that was free a moment ago, so a
        // connection to it is refused instead of timing out.
        QTcpServer fechado;
        fechado.listen(QHostAddress::LocalHost, 0);
        const quint16 porta = fechado.serverPort();
        fechado.close();
        fiscal::TFiscalNFe& nfe = dm->FiscalNFe1();
        // This overwrites the catalogue, so the entries for the receipt and the key query
        // disappear from the file too.
        gravar(nfe.Configuracoes().Arquivos().IniServicos(),
               "[NFe_PR_H]\nNFeAutorizacao_4.00=https://127.0.0.1:" + QByteArray::number(porta) + "/x\n");
        // The catalogue read before is read again from the file.
        nfe.Configuracoes().WebServices().Params.clear();
        nfe.LerParamsIni(false);
    }

    // The key of a sale's document (emitted today).
    static QString chave(int numero = kNumero, int cnf = kCNF, int tpEmis = 1)
    {
        // The key carries the year and month of issue, hence the current date. Whatever is not a
        // digit is stripped, to compare with the bare key stored on the sale. Passing tpEmis 2
        // gives the contingency key of the same number, which is a different key.
        QString c = toolkit::MontarChaveAcesso(41, QDateTime::currentDateTime(), u"11222333000181", 55, 1, numero, tpEmis, cnf);
        c.remove(QRegularExpression(QStringLiteral("\\D")));
        return c;
    }

    // The batch is answered as processed (104) whatever the outcome, and cStat goes in the
    // protocol of the document: 302 is a denial with a protocol number. A rejection such as 225
    // has no protocol and is scripted through responderAutorizacao.
    void autorizar(const QString& aChave = chave(), int cStat = 100, const QByteArray& motivo = "Autorizado o uso da NF-e")
    {
        responderAutorizacao(respostaAutorizacao(104, "Lote processado", protNFe(aChave, cStat, motivo, "141250000000017")));
    }
    // The 200 is the HTTP status; a fiscal rejection also travels in a successful HTTP reply.
    void responderAutorizacao(const QByteArray& corpo) { sefaz.responder("/NFe_PR_H/NFeAutorizacao", {200, corpo}); }
    void responderConsulta(const QByteArray& corpo) { sefaz.responder("/NFe_PR_H/NfeConsultaProtocolo", {200, corpo}); }

    // A new issuer is made for each call, so nothing kept inside it reaches the next attempt.
    // Printing is off; a test about the DANFE builds its own issuer.
    invoices::TEmissaoNFe::TResultado transmitir(int aVenda = kVenda)
    {
        invoices::TEmissaoNFe emissao(banco(), *dm);
        emissao.ImprimirDANFE = false;
        return emissao.Transmitir(aVenda);
    }

    // Reads sale 1 only, its columns joined by a vertical bar, and gives an empty text if the row
    // does not exist.
    QString venda(const QString& colunas) { return linhas(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = 1").arg(colunas)).value(0); }
    QStringList linhasCaixa()
    {
        return linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO, HISTORICO, DC, EFETIVADO FROM CAIXA_MOVIMENTO ORDER BY 1"));
    }
    QStringList saidasEstoque()
    {
        return linhas(QStringLiteral("SELECT PRODUTO_CODIGO, QUANTIDADE, DOCUMENTO FROM MOV_ESTOQUE WHERE TIPO_MOVIMENTO = 'S' "
                                     "ORDER BY PRODUTO_CODIGO"));
    }
    // Every message shown, as its text.
    QStringList textos() const
    {
        // Plain messages come first and notices after them, so the order is not that of display. A
        // notice loses what precedes its first bar and keeps any later bars: "a|b|c" becomes
        // "b|c".
        QStringList t = mensagens();
        for (const QString& a : avisos())
            t << a.section(QLatin1Char('|'), 1);
        return t;
    }
    // The wait box was shown and is hidden again: the last of its shows and hides is a hide.
    bool esperaFechada() const
    {
        using K = ui::AutoPresenter::Kind;
        const auto todos = presenter.shown();
        // Without this flag a run that showed no wait box would pass, since the last event starts
        // as a hide. Show then hide gives true; a show alone, or neither, gives false.
        bool mostrada = false;
        K ultima = K::HideWindow;
        for (const auto& s : todos)
            if (s.kind == K::ShowWindow || s.kind == K::HideWindow) {
                mostrada = mostrada || s.kind == K::ShowWindow;
                ultima = s.kind;
            }
        return mostrada && ultima == K::HideWindow;
    }
    bool mostrou(const QString& trecho) const
    {
        for (const QString& t : textos())
            if (t.contains(trecho))
                return true;
        return false;
    }

    // Created late in SetUp and released by hand in TearDown, while the fake server and the
    // listener below still exist.
    std::unique_ptr<invoices::TdmNFe> dm;
    FakeSefaz sefaz;
    QTcpServer internet;
};

} // namespace tolv::test
