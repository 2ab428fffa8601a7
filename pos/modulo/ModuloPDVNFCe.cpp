// The fiscal components of the point-of-sale module and their NFC-e set-up.
#include "pos/modulo/ComponentesNFCe.h"
#include "pos/modulo/DANFCeImpressora.h"
#include "pos/modulo/ModuloPDV.h"

#include "app/sessao/GeracaoEmpresa.h"

#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/CertificadoDigital.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"

#include <QFileInfo>

#include <algorithm>

namespace tolv::pos {

namespace {

// The DANFCe settings both printouts share: NFC-e layout, quantity and unit price with two
// decimals, taxes printed separately, the QR code beside the texts.
void ConfigurarDANFCe(fiscal::TFiscalNFeDANFCEClass& aDANFCe)
{
    aDANFCe.setTipoDANFE(fiscal::TFiscalTipoImpressao::tiNFCe);
    aDANFCe.CasasDecimais().setqCom(2);
    aDANFCe.CasasDecimais().setvUnCom(2);
    aDANFCe.CasasDecimais().MaskqCom = QStringLiteral(",0.00");
    aDANFCe.CasasDecimais().MaskvUnCom = QStringLiteral(",0.00");
    aDANFCe.ImprimeTributos = fiscal::TnfTributos::trbSeparadamente;
    aDANFCe.ImprimeQRCodeLateral = true;
}

} // namespace

TComponentesNFCe::TComponentesNFCe()
    : FiscalNFeDANFeESCPOS1(CriarDANFCeImpressora(FiscalPosPrinter1))
{
    FiscalNFe1.Configuracoes().Geral().setModeloDF(fiscal::TnfModeloDF::moNFCe);
    FiscalNFe1.Configuracoes().WebServices().setUF(QStringLiteral("SP"));

    fiscal::TFiscalNFeDANFCEClass& escpos = *FiscalNFeDANFeESCPOS1;
    ConfigurarDANFCe(escpos);
    escpos.MargemInferior = 0.8;
    escpos.MargemSuperior = 0.8;
    escpos.MargemEsquerda = 0.6;
    escpos.MargemDireita = 0.51;

    fiscal::TFiscalNFeDANFCeFortes& relatorio = FiscalNFeDANFCeFortes1;
    ConfigurarDANFCe(relatorio);
    relatorio.Sistema = QStringLiteral("Tolv - PDV | NFC-e 4.0");
    relatorio.Site.clear();
    relatorio.MargemInferior = 0.8;
    relatorio.MargemSuperior = 0.8;
    relatorio.MargemEsquerda = 1.0;
    relatorio.MargemDireita = 1.0;
    relatorio.LarguraBobina = 300;
    relatorio.MostraPreview = false;
    relatorio.FormularioContinuo = true; // the roll's page as long as its document, not a fixed 400 mm
    relatorio.FonteLinhaItem = report::font(QStringLiteral("Lucida Console"), 7);

    FiscalNFe1.setDANFE(&escpos);
    FiscalNFe1.setMAIL(&DIVuZize1);
}

TComponentesNFCe::~TComponentesNFCe() = default;

TComponentesNFCe& TModuloPDV::ComponentesNFCe() const
{
    if (!FNFCe)
        FNFCe = std::make_unique<TComponentesNFCe>();
    return *FNFCe;
}

fiscal::TFiscalNFe& TModuloPDV::FiscalNFe1() const { return ComponentesNFCe().FiscalNFe1; }
fiscal::TFiscalNFeDANFCEClass& TModuloPDV::FiscalNFeDANFeESCPOS1() const
{
    return *ComponentesNFCe().FiscalNFeDANFeESCPOS1;
}
fiscal::TFiscalNFeDANFCeFortes& TModuloPDV::FiscalNFeDANFCeFortes1() const
{
    return ComponentesNFCe().FiscalNFeDANFCeFortes1;
}
devices::TFiscalPosPrinter& TModuloPDV::FiscalPosPrinter1() const { return ComponentesNFCe().FiscalPosPrinter1; }

void TModuloPDV::AtualizarSegredos()
{
    ComponentesNFCe().GeracaoSegredos.reset();
    fiscal::TFiscalNFe& nfe = FiscalNFe1();
    nfe.Configuracoes().Geral().setCSC({});
    app::TSegredosEmpresa segredos;
    try {
        segredos = app::TSegredosEmpresa::Ler(app::SessaoEmpresa().DadosEmpresa());
    } catch (...) {
        nfe.SSL().setSenha({});
        throw;
    }
    // A new password unloads the certificate opened with the old one.
    nfe.SSL().setSenha(segredos.SenhaCertificado.toUtf8());
    nfe.Configuracoes().Geral().setCSC(segredos.CSC);
}

void TModuloPDV::SetCertificado()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
    fiscal::TFiscalNFe& nfe = FiscalNFe1();
    fiscal::TConfiguracoesNFe& cfg = nfe.Configuracoes();

    const QString arquivo = empresa.NFE_CERTIFICADO_LOCAL.trimmed();
    if (!arquivo.isEmpty() && terminal.PDVTIPOFISCAL.trimmed() == QLatin1String("FISCAL") && !QFileInfo::exists(arquivo))
        app::TSistemaMensagens::Atencao(
            QStringLiteral("Atenção: Certificado digital não encontrado. \r\nInforme Certificado e senha no sistema "
                           "Tolv\r\n1. Menu Configurações.\r\n2. Certificado e Email.\r\n--Certificado Digital--"),
            QStringLiteral("Certificado digital"));

    nfe.SSL().DescarregarCertificado();
    nfe.NotasFiscais().Clear();
    if (auto* danfe = dynamic_cast<fiscal::TFiscalDFeDANFeReport*>(nfe.DANFE()))
        danfe->setTipoDANFE(fiscal::TFiscalTipoImpressao::tiRetrato);
    cfg.Geral().setModeloDF(fiscal::TnfModeloDF::moNFCe);
    cfg.Geral().VersaoDF = fiscal::TnfVersaoDF::ve400;
    FFonteCertificado.clear();
    AplicarConfiguracaoFiscal();
    cfg.Geral().ExibirErroSchema = false;
    cfg.Geral().RetirarAcentos = false;
    cfg.Geral().setFormaEmissao(fiscal::TFiscalTipoEmissao::teNormal);
    cfg.Geral().setFormatoAlerta(QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%"));

    // Date-times of documents and events in the issuing UF's zone, whatever this computer's zone.
    cfg.WebServices().TimeZoneConf = {toolkit::ModoFusoHorario::tzUF, {}};
    cfg.WebServices().AguardarConsultaRet = 5000;
    cfg.WebServices().setTimeOut(18000);
    cfg.WebServices().setIntervaloTentativas(3000);
    cfg.WebServices().setTentativas(10);
    cfg.WebServices().AjustaAguardaConsultaRet = true;
    cfg.WebServices().Visualizar = false;

    const QString pastaPDF = app::CaminhosNFCe().value(5);
    FiscalNFeDANFeESCPOS1().setPathPDF(pastaPDF);
    FiscalNFeDANFCeFortes1().setPathPDF(pastaPDF);
}

void TModuloPDV::AtualizarConfiguracaoFiscal()
{
    app::SessaoEmpresa().RecarregarEmpresa();
    AplicarConfiguracaoFiscal();
}

void TModuloPDV::AplicarConfiguracaoFiscal()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
    fiscal::TFiscalNFe& nfe = FiscalNFe1();
    fiscal::TConfiguracoesNFe& cfg = nfe.Configuracoes();

    // The back end first: it decides how the file, the serial number and the password are read.
    // The file as it stands now too: a certificate renewed into the same file is taken at the next
    // document, not signed with the old one until the checkout is opened again.
    QStringList fonte = {empresa.NFE_SSL_TIPO.trimmed(), empresa.NFE_CERTIFICADO_NUMSERIE.trimmed(),
                         empresa.NFE_CERTIFICADO_LOCAL.trimmed()};
    if (const QFileInfo arquivo(fonte.at(2)); !fonte.at(2).isEmpty() && arquivo.exists())
        fonte << QString::number(arquivo.lastModified().toMSecsSinceEpoch()) << QString::number(arquivo.size());
    if (fonte != FFonteCertificado) {
        ComponentesNFCe().GeracaoSegredos.reset(); // a certificate set up again takes its password again
        nfe.SSL().DescarregarCertificado();
        app::TUtilitariosCertificado::SetCertificadoDigital(nfe, fonte.at(0));
        nfe.SSL().setNumeroSerie(fonte.at(1));
        nfe.SSL().setArquivoPFX(fonte.at(2));
        FFonteCertificado = fonte;
    }
    cfg.Geral().VersaoQRCode = static_cast<fiscal::TnfVersaoQrCode>(std::clamp(terminal.NFCE_QRCODE, 0, 3));
    cfg.Geral().setIdCSC(empresa.NFCE_IDCSC.trimmed());
    cfg.WebServices().Ambiente = app::TUtilitariosCertificado::AmbienteEmpresa(empresa.NFE_AMBIENTE);
    cfg.WebServices().setUF(empresa.END_UF.trimmed());
    app::TUtilitariosCertificado::SetCertificadoSeguranca(nfe, empresa.NFE_TSL_TIPO.trimmed());
    // The secrets are columns of the company's row: read again only when the session read that
    // row anew since they were last read.
    const quint64 geracao = app::GeracaoDadosEmpresa();
    if (ComponentesNFCe().GeracaoSegredos == geracao)
        return;
    AtualizarSegredos();
    ComponentesNFCe().GeracaoSegredos = geracao;
}

} // namespace tolv::pos
