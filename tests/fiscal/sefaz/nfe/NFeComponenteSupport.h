#pragma once
// Shared bits of the NF-e component tests: a component set up with the test holder's certificate,
// the libxml2 signer, the schemas installed in the test's base folder, São Paulo homologation and a
// test CSC; documents read from the writer's fixtures; a printout that records its calls.
#include "fiscal/sefaz/AssinaturaXmlSupport.h"

#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"

#include <QIODevice>

namespace tolv::fiscal::test {

inline const QString kCSCTeste = QStringLiteral("CSCTESTE0123456789ABCDEF01234567");
inline const QString kChaveNFCe = QStringLiteral("35250311222333000181650020000004561506070805");

// A printout that records what it was asked to print.
class DANFeTeste : public IDANFeNFe
{
public:
    TFiscalTipoImpressao TipoDANFE() const override { return TFiscalTipoImpressao::tiNFCe; }
    QString ArquivoPDF() const override { return arquivoPDF; }
    void ImprimirDANFE(const TNFe* ANFe) override { registrar("DANFE", ANFe); }
    void ImprimirDANFECancelado(const TNFe* ANFe) override { registrar("Cancelado", ANFe); }
    void ImprimirDANFEResumido(const TNFe* ANFe) override { registrar("Resumido", ANFe); }
    void ImprimirDANFEPDF(const TNFe* ANFe) override { registrar("PDF", ANFe); }
    void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe) override
    {
        AStream.write("%PDF");
        registrar("PDFStream", ANFe);
    }
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe) override { registrar("ResumidoPDF", ANFe); }
    void ImprimirDANFEResumidoPDF(QIODevice&, const TNFe* ANFe) override { registrar("ResumidoPDFStream", ANFe); }
    void ImprimirEVENTO(const TNFe* ANFe) override { registrar("Evento", ANFe); }
    void ImprimirEVENTOPDF(const TNFe* ANFe) override { registrar("EventoPDF", ANFe); }
    void ImprimirINUTILIZACAO(const TNFe* ANFe) override { registrar("Inutilizacao", ANFe); }
    void ImprimirINUTILIZACAOPDF(const TNFe* ANFe) override { registrar("InutilizacaoPDF", ANFe); }

    QStringList chamadas;
    QList<const TNFe*> documentos;
    QString arquivoPDF;

private:
    void registrar(const char* nome, const TNFe* ANFe)
    {
        chamadas << QString::fromLatin1(nome);
        documentos << ANFe;
    }
};

class NFeComponenteTest : public AssinaturaXmlTest
{
protected:
    // The certificate of the test holder, the libxml2 signer, SP homologation, fixed offset -03:00,
    // the test CSC, schemas from the base folder (installed by instalarSchemas).
    void preparar(TFiscalNFe& nfe, TnfModeloDF modelo = TnfModeloDF::moNFe)
    {
        TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Geral().setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        cfg.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        cfg.Certificados().setDadosPFX(pki().pfx(Titular::Empresa));
        cfg.Certificados().setSenha(TestPki::senhaA1());
        cfg.Geral().setModeloDF(modelo);
        cfg.Geral().setIdCSC(QStringLiteral("000001"));
        cfg.Geral().setCSC(kCSCTeste);
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = TFiscalTipoAmbiente::taHomologacao;
        cfg.WebServices().TimeZoneConf = {tolv::toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
        cfg.Arquivos().setPathSchemas(home.file(QStringLiteral("Schemas/NFe")));
    }

    void instalarSchemas() { InstalarSchemasNFe(home.file(QStringLiteral("Schemas/NFe"))); }

    // A new document of the list read from a writer fixture.
    NotaFiscal& carregar(TFiscalNFe& nfe, const char* fixture)
    {
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        nota.LerXML(documentoEscritor(fixture));
        return nota;
    }
};

} // namespace tolv::fiscal::test
