#pragma once
// The component set up for the NF-e services against the fake SEFAZ: the test holder's
// certificate, the libxml2 signer, São Paulo homologation, the section of the model pointing the
// given services at the fake, and what the tests look at (bodies received, files written, schemas).
#include "fiscal/sefaz/FakeSefazFixture.h"

#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"

#include <QDirIterator>

namespace tolv::fiscal::test {

inline const QByteArray kNsNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

class ServicosNFeTest : public FakeSefazTest
{
protected:
    void preparar(TnfModeloDF modelo, const QStringList& servicos)
    {
        TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
        cfg.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        cfg.Certificados().setDadosPFX(pki().pfx(Titular::Empresa));
        cfg.Certificados().setSenha(TestPki::senhaA1());
        cfg.Geral().setModeloDF(modelo);
        cfg.Geral().setIdCSC(QStringLiteral("000001"));
        cfg.Geral().setCSC(QStringLiteral("CSCTESTE0123456789ABCDEF01234567"));
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;
        cfg.WebServices().TimeZoneConf = {tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
        cfg.WebServices().setTimeOut(10000);
        cfg.Arquivos().setPathSchemas(home.file(QStringLiteral("Schemas/NFe")));
        secao = modelo == TnfModeloDF::moNFCe ? QStringLiteral("NFCe_SP_H") : QStringLiteral("NFe_SP_H");
        QByteArray texto = '[' + secao.toUtf8() + "]\n";
        for (const QString& servico : servicos)
            texto += servico.toUtf8() + "_4.00=" + sefaz.url(caminho(secao, servico)).toUtf8() + '\n';
        if (modelo == TnfModeloDF::moNFCe)
            texto += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                     "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
        gravar(cfg.Arquivos().IniServicos(), texto);
        nfe.LerParamsIni(false);
    }

    // A document of the list read from a writer fixture, in homologation, signed.
    NotaFiscal& carregar(const char* fixture)
    {
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        nota.LerXML(QString::fromUtf8(ler(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + QString::fromLatin1(fixture))));
        nota.NFe().Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
        nota.Assinar();
        return nota;
    }

    void responder(const char* servico, const QByteArray& corpo)
    {
        sefaz.responder(caminho(secao, QString::fromLatin1(servico)), {200, corpo});
    }

    // The request messages (nfeDadosMsg) the fake received on a service's path.
    QStringList pedidosEm(const char* servico) const
    {
        QStringList mensagens;
        for (const auto& pedido : sefaz.pedidos())
            if (pedido.target == caminho(secao, QString::fromLatin1(servico)))
                mensagens << ExtrairRetornoWS({QStringLiteral("nfeDadosMsg")}, QString::fromUtf8(pedido.body));
        return mensagens;
    }

    // The files under the base folder whose full names end so.
    QStringList arquivos(const QString& final) const
    {
        QStringList achados;
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString nome = it.next();
            if (nome.endsWith(final))
                achados << nome;
        }
        return achados;
    }

    ::testing::AssertionResult validoNoSchema(const QString& xml, const char* arquivo)
    {
        QString erro;
        if (nfe.SSL().Validar(xml, tolv::test::referenciaDir() + QStringLiteral("/schemas/PL_010_V1.30/") +
                                       QString::fromLatin1(arquivo),
                              erro))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << erro.toStdString();
    }

    // The log handler marks every error handled.
    void tratarErros()
    {
        nfe.OnGerarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = linha.startsWith(QLatin1String("ERRO: "));
        };
    }

    TFiscalNFe nfe;
    QString secao;
    QStringList log;
};

} // namespace tolv::fiscal::test
