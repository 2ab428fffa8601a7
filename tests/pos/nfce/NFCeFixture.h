#pragma once
// Fixture of the NFC-e tests: the point-of-sale fixture with a São Paulo company whose CNPJ is the
// test certificate holder's, a fiscal terminal printing on a file port, customer 1, a product, an
// open sale of two items paid in cash, the module's NF-e component set up (SetCertificado, then the
// test certificate, the CSC and the NFC-e folders under the base folder, with the schemas
// installed), the services of São Paulo homologation pointed at a fake SEFAZ on 127.0.0.1 and the
// internet check pointed at an open or a closed loopback port.
#include "pos/PDVFixture.h"
#include "pos/venda/VendaPDV.h"

#include "app/configuracao/InfFile.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/PastasNFCe.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/devices/DeviceError.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "pos/nfce/NFCeService.h"
#include "pos/nfce/TerminalNFCe.h"
#include "support/RespostasSefaz.h"
#include "support/SegredosTeste.h"
#include "support/VerificacaoInternet.h"
#include "support/TestPki.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QTcpServer>

namespace tolv::test {

// A DANFCe that counts what it prints; with falhar it raises as a printer that cannot be reached.
class DANFCeContador : public fiscal::TFiscalNFeDANFCEClass
{
public:
    void ImprimirDANFE(const fiscal::TNFe* ANFe) override
    {
        ++impressos;
        if (ANFe) {
            tpEmis.append(static_cast<int>(ANFe->Ide.tpEmis));
            xJust.append(ANFe->Ide.xJust);
            qrCodes.append(ANFe->infNFeSupl.qrCode);
        }
        vias.append(ViaConsumidor);
        if (falhar)
            throw devices::DeviceError(QStringLiteral("Impressora sem papel."));
    }
    int impressos = 0;
    bool falhar = false;
    QList<int> tpEmis;
    QStringList xJust;
    QStringList qrCodes;
    QList<bool> vias;
};

class NFCeFixture : public PDVFixture
{
public:
    static constexpr int kVenda = 1;
    static constexpr int kNumero = 321;
    static constexpr int kCNF = 58273914;

    void configurarEmpresa() override
    {
        PDVFixture::configurarEmpresa();
        executar(QStringLiteral(
            "UPDATE CONFIG_EMPRESAS SET CNPJ = '11222333000181', INSC_ESTADUAL = '110042490114', "
            "NOME_FANTASIA = 'LOJA TESTE', END_UF = 'SP', END_IDUF = 35, END_IDCIDADE = 3550308, "
            "END_CIDADE = 'SAO PAULO', END_ENDERECO = 'RUA DAS FLORES', END_NUMERO = '100', END_BAIRRO = 'CENTRO', "
            "END_CEP = '01001-000', TELEFONE = '1133334444', NFCE_SERIE = '1', NFCE_SEQUENCIA = 700, "
            "NFE_AMBIENTE = '1', NFCE_IDCSC = '000001', NFE_SSL_TIPO = 'OPENSSL' WHERE EMPRESA = 1"));
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL', NFCE_DANFE = 'PDV', NFCE_QRCODE = 2, "
                                "MODELOESCPOS = 'ppEscPosEpson', PORTAESCPOS = :P0 WHERE NOME = 'CAIXA01'"),
                 {portaImpressora()});
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (1, 'CONSUMIDOR FINAL')"));
        executar(QStringLiteral(
            "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_CST_ICMS, ID_CSOSN_ICMS, "
            "ID_CST_PIS, ID_CST_COFINS, ID_CST_ORIGEM, CODIGO_BARRA, ID_NCM) VALUES (10, 1, 'ARROZ', 'ARROZ TIPO 1 5KG', "
            "21.15, 0, 102, 7, 7, 0, '7891000100103', '10063021')"));
    }

    void SetUp() override
    {
        PDVFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The sale: two units at 21.15, 42.30 with ICMS 18 %, paid with 50.00 in cash.
        inserir(QStringLiteral("VENDAS"), {{"CODIGO", kVenda},
                                           {"EMPRESA", 1},
                                           {"ID_USUARIO", 5},
                                           {"NOME_TERMINAL", QStringLiteral("CAIXA01")},
                                           {"STATUS", QStringLiteral("ABERTO")},
                                           {"TIPO_NF", QStringLiteral("NFCE")},
                                           {"CFOP", 5102},
                                           {"NUMERO_NOTAFISCAL", kNumero},
                                           {"NFE_CNF", kCNF},
                                           {"VALORDINHEIRO", 42.30},
                                           {"TROCO", 7.70},
                                           {"TOTAL_NF", 42.30}});
        inserirItem(1, 10, 2, 21.15);

        gravarArquivo(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
        pdv->SetCertificado();
        fiscal::TFiscalNFe& nfe = pdv->FiscalNFe1();
        fiscal::TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Certificados().setDadosPFX(TestPki::get().pfx(TestPki::Titular::Empresa));
        // The secrets are read from the books before every signature, as the settings keep them.
        GuardarSegredosEmpresa(banco(), QString::fromLatin1(TestPki::senhaA1()));
        pdv->AtualizarSegredos();
        app::CriarPastasNFCe(nfe);
        fiscal::InstalarSchemasNFe(cfg.Arquivos().PathSchemas());
        QByteArray servicos = "[NFCe_SP_H]\n";
        for (const char* servico : {"NFeAutorizacao", "NFeRetAutorizacao", "NfeConsultaProtocolo"})
            servicos += servico + QByteArray("_4.00=") + sefaz.url(QByteArray("/NFCe_SP_H/") + servico).toUtf8() + '\n';
        servicos += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                    "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        gravarArquivo(cfg.Arquivos().IniServicos(), servicos);
        nfe.LerParamsIni(false);
        nfe.WebServices().Aguardar = [](unsigned) {};

        ASSERT_TRUE(internet.listen(QHostAddress::LocalHost, 0));
        conectado(true);
    }

    void TearDown() override
    {
        servico.reset();
        PDVFixture::TearDown();
    }

    // The company and the terminal read again into the session after their rows changed.
    void recarregarSessao()
    {
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    }

    QString portaImpressora() const { return home.file(QStringLiteral("impressora.prn")); }

    static void gravarArquivo(const QString& caminho, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void inserirItem(int item, int produto, double quantidade, double unitario, Colunas extras = {})
    {
        QList<std::pair<const char*, QVariant>> colunas = {{"CODIGO", kVenda},
                                                           {"ITEM", item},
                                                           {"EMPRESA", 1},
                                                           {"STATUS", QStringLiteral("A")},
                                                           {"ID_PRODUTO", produto},
                                                           {"DESCRICAO", QStringLiteral("ARROZ TIPO 1 5KG")},
                                                           {"NCM", QStringLiteral("10063021")},
                                                           {"CFOP", 5102},
                                                           {"UND", QStringLiteral("UN")},
                                                           {"QUANTIDADE", quantidade},
                                                           {"VLR_UNIT", unitario},
                                                           {"VLR_DESCONTO", 0},
                                                           {"ICMS", 18},
                                                           {"BASE_ICMS", quantidade * unitario},
                                                           {"VLR_ICMS", quantidade * unitario * 0.18}};
        for (const auto& e : extras)
            colunas.append(e);
        QStringList nomes, marcas;
        for (const auto& [nome, _] : colunas) {
            nomes << QLatin1String(nome);
            marcas << QLatin1Char(':') + QLatin1String(nome);
        }
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t,
                    QStringLiteral("INSERT INTO VENDAS_ITENS (%1) VALUES (%2)").arg(nomes.join(','), marcas.join(',')));
        for (const auto& [nome, valor] : colunas)
            q.setParam(QLatin1String(nome), valor);
        q.execute();
        t.commit();
    }

    // The internet check's port: the open loopback listener or a closed one.
    void conectado(bool sim) { ApontarVerificacaoInternet(internet, sim); }

    // The key of the sale's document for a number and code (emitted now, normal emission).
    static QString chave(int numero = kNumero, int cnf = kCNF, int tpEmis = 1)
    {
        QString c = toolkit::MontarChaveAcesso(35, QDateTime::currentDateTime(), u"11222333000181", 65, 1, numero, tpEmis, cnf);
        c.remove(QRegularExpression(QStringLiteral("\\D")));
        return c;
    }

    void responderAutorizacao(const QByteArray& corpo) { sefaz.responder("/NFCe_SP_H/NFeAutorizacao", {200, corpo}); }
    void responderConsulta(const QByteArray& corpo) { sefaz.responder("/NFCe_SP_H/NfeConsultaProtocolo", {200, corpo}); }

    int pedidosEm(const QByteArray& caminho) const
    {
        int n = 0;
        for (const auto& p : sefaz.pedidos())
            n += p.target == caminho;
        return n;
    }

    // A service printing through counting DANFCe, its error events recorded.
    pos::TNFCeService& criarServico()
    {
        servico = std::make_unique<pos::TNFCeService>(*pdv);
        servico->SubstituirDANFCe(&impressora, &relatorio);
        servico->OnNFCeError = [this](pos::TNFCeService&, const QString& texto) { erros << texto; };
        return *servico;
    }

    pos::TVendaFiscalInfo info() const
    {
        pos::TVendaFiscalInfo i;
        i.IDVenda = kVenda;
        i.NumeroNotaFiscal = kNumero;
        i.TipoVendaFiscal = true;
        i.NaturezaFiscal = QStringLiteral("NFCE");
        return i;
    }

    // The checkout taking sale 1 up again as its pending sale ("restaurar?" answered yes), fiscal,
    // into aVenda.
    void retomarVendaPendente(std::unique_ptr<pos::TVendaPDV>& aVenda)
    {
        aVenda = std::make_unique<pos::TVendaPDV>(*pdv);
        aVenda->GetInformacoes();
        ASSERT_TRUE(aVenda->TipoVendaFiscal());
        presenter.answer(true);
        ASSERT_EQ(aVenda->IniciarVenda(false), pos::TInicioVenda::ivRestaurada);
        presenter.clear();
    }

    // Columns of the sale row as committed.
    QString venda(const QString& colunas)
    {
        confirmar();
        return lerUm(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = 1").arg(colunas));
    }

    FakeSefaz sefaz;
    QTcpServer internet;
    DANFCeContador impressora;
    DANFCeContador relatorio;
    QStringList erros;
    std::unique_ptr<pos::TNFCeService> servico;
};

} // namespace tolv::test
