/*
 * Sets up the NF-e components once at construction, then brings FFiscalNFe1 in line with the
 * selected company each time SetCertificados runs. That component's document list and linked
 * printout are shared state: SetCertificados and ImprimirDANFE both empty the list, so a document
 * loaded earlier does not survive them. GerarNFe therefore prepares the printout, applies the
 * settings and only then composes the sale into the list. Stored events are found by file name
 * alone, without a database. While the component works, its status changes drive the wait box.
 */
#include "invoices/modulo/dmNFe.h"

#include "app/configuracao/InfFile.h"
#include "app/configuracao/Criptografia.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/CertificadoDigital.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/printing/fpdf/FiscalNFeDANFeFPDF.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "invoices/composicao/ComposicaoNFe.h"
#include "invoices/modulo/EmailNFe.h"
#include "invoices/modulo/FiscalValidador.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/net/DIVuZize.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace tolv::invoices {

namespace {

// Does not own the module: the constructor sets it and the destructor clears it, so it is null
// before the first module and after the last.
TdmNFe* GModulo = nullptr;

// Set on both components at construction; SetCertificados later replaces it with kFormatoAlerta on
// FFiscalNFe1 only.
const QString kFormatoAlertaProjeto = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
const QString kFormatoAlerta = QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%");
const QString kMascaraQuatroCasas = QStringLiteral("###,###,###,##0.0000");

void MargensA4(fiscal::TFiscalDFeReport& ARelatorio)
{
    ARelatorio.MargemSuperior = 8;
    ARelatorio.MargemInferior = 8;
    ARelatorio.MargemEsquerda = 6;
    ARelatorio.MargemDireita = 5.1;
}

// A base of two decimals for quantity, unit price and rate. ConfigurarDANFE calls it first and
// then raises the first two to four, so the rate keeps what is set here.
void DuasCasas(fiscal::TCasasDecimais& ACasas)
{
    ACasas.setqCom(2);
    ACasas.setvUnCom(2);
    ACasas.setAliquota(2);
    ACasas.MaskqCom = QStringLiteral(",0.00");
    ACasas.MaskvUnCom = QStringLiteral(",0.00");
    ACasas.MaskAliquota = QStringLiteral(",0.00");
}

} // namespace

const QString TdmNFe::TituloEspera = QStringLiteral("Enviando NF-e");

// FFiscalNFe1 and FFiscalNFe2 are declared last in the class, so they are destroyed before the
// mail component and printouts whose raw pointers they receive below. Keep that order when adding
// members.
TdmNFe::TdmNFe(QObject* parent)
    : QObject(parent),
      FDIVuZize1(std::make_unique<net::TDIVuZize>()),
      FFiscalNFeDANFCeFortes1(std::make_unique<fiscal::TFiscalNFeDANFCeFortes>()),
      FFiscalNFeDANFeFPDF1(std::make_unique<fiscal::TFiscalNFeDANFeFPDF>()),
      FFiscalNFeDANFeRL1(std::make_unique<fiscal::TFiscalNFeDANFeRL>()),
      FFiscalValidador1(std::make_unique<TFiscalValidador>()),
      FFiscalNFe1(std::make_unique<fiscal::TFiscalNFe>()),
      FFiscalNFe2(std::make_unique<fiscal::TFiscalNFe>())
{
    setObjectName(QStringLiteral("dmNFe"));
    FDIVuZize1->setObjectName(QStringLiteral("DIVuZize1"));

    // The mail component before any company is applied: the local server, port 25, three
    // attempts. Its security stays the program's rule (STARTTLS): no mail goes out in clear text.
    FDIVuZize1->Configuracao.host = QStringLiteral("127.0.0.1");
    FDIVuZize1->Configuracao.port = 25;
    FDIVuZize1->Tentativas = 3;

    FFiscalNFeDANFeFPDF1->MostraStatus = false;
    MargensA4(*FFiscalNFeDANFeFPDF1);
    DuasCasas(FFiscalNFeDANFeFPDF1->CasasDecimais());
    FFiscalNFeDANFeFPDF1->Sistema = QStringLiteral("Tolv");

    // Works with no company selected yet: LogoDaEmpresa then gives an empty logo instead of
    // raising.
    ConfigurarDANFE(*FFiscalNFeDANFeRL1);

    // The DANFCe takes a tenth of the values in MargensA4 (0.8 for 8, 0.51 for 5.1), so the two
    // set-ups cannot share that function.
    FFiscalNFeDANFCeFortes1->MargemSuperior = 0.8;
    FFiscalNFeDANFCeFortes1->MargemInferior = 0.8;
    FFiscalNFeDANFCeFortes1->MargemEsquerda = 0.6;
    FFiscalNFeDANFCeFortes1->MargemDireita = 0.51;
    FFiscalNFeDANFCeFortes1->ImprimeQRCodeLateral = true;
    FFiscalNFeDANFCeFortes1->FormularioContinuo = true;
    FFiscalNFeDANFCeFortes1->ExibeTotalTributosItem = true;
    FFiscalNFeDANFCeFortes1->FonteLinhaItem = report::font(QStringLiteral("Lucida Console"), 7);
    FFiscalNFeDANFCeFortes1->Sistema = QStringLiteral("Tolv");

    ConfigurarComponente(*FFiscalNFe1);
    ConfigurarComponente(*FFiscalNFe2);
    FFiscalNFe1->setMAIL(FDIVuZize1.get());
    FFiscalNFe1->setDANFE(FFiscalNFeDANFeRL1.get());
    FFiscalNFe2->setDANFE(FFiscalNFeDANFCeFortes1.get());

    try {
        DefinirPastas();
    } catch (const std::exception& erro) {
        // SetCertificados tries again and then reports it.
        app::TSistemaMensagens::LogarExcecao(erro, QStringLiteral("Pastas da NF-e"));
    }

    // Done last, so a constructor that raises earlier leaves neither a pointer nor a hook to a
    // half-built module. The hook captures this, which is why the destructor has to remove it.
    GModulo = this;
    masterdata::TConfiguracaoEmpresa::DefinirReaplicacaoNFe([this] { SetCertificados(); });
}

TdmNFe::~TdmNFe()
{
    // With module A created and then B, both the pointer and the hook belong to B; destroying A
    // must leave them alone.
    if (GModulo == this) {
        GModulo = nullptr;
        masterdata::TConfiguracaoEmpresa::DefinirReaplicacaoNFe({});
    }
}

TdmNFe* TdmNFe::Atual()
{
    // Null when there is no module, for callers that can do without one; dmNFe() raises instead.
    return GModulo;
}

TdmNFe& dmNFe()
{
    if (!GModulo)
        throw core::InvalidOperation(QStringLiteral("O módulo da NF-e não foi criado."));
    return *GModulo;
}

void TdmNFe::ConfigurarComponente(fiscal::TFiscalNFe& ANFe)
{
    // Values that need no company. On FFiscalNFe1 the state "MA" and the zero wait last only until
    // SetCertificados puts in END_UF and 5000; FFiscalNFe2 keeps them.
    fiscal::TConfiguracoesNFe& c = ANFe.Configuracoes();
    c.Geral().setSSLLib(fiscal::TSSLLib::libOpenSSL);
    c.Geral().ForcarGerarTagRejeicao938 = fiscal::TForcarGeracaoTag::fgtSempre;
    c.Geral().setFormatoAlerta(kFormatoAlertaProjeto);
    c.Arquivos().SepararPorCNPJ = true;
    c.Arquivos().SepararPorAno = true;
    c.Arquivos().setSepararPorMes(true);
    c.WebServices().QuebradeLinha = QStringLiteral("|");
    c.WebServices().setUF(QStringLiteral("MA"));
    c.WebServices().AguardarConsultaRet = 0;
    c.RespTec().IdCSRT = 0;
    ANFe.OnStatusChange = [this](fiscal::TFiscalDFe&) { FiscalNFe1StatusChange(); };
}

// ---- folders -------------------------------------------------------------------------------

QString TdmNFe::PastaGeradas() { return core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\GERADAS")); }
QString TdmNFe::PastaInutilizadas() { return core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\INUTILIZADAS")); }
QString TdmNFe::PastaEventos() { return core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\EVENTOS")); }
QString TdmNFe::PastaSalvar() { return core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\SALVAR")); }
QString TdmNFe::PastaPDF() { return core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\PDF")); }
QString TdmNFe::PastaSchemas() { return core::mapProgramPath(QStringLiteral("C:\\Tolv\\Schemas\\NFe")); }

QString TdmNFe::ArquivoEvento(const QString& AChave, int ATipoEvento, int ASequencia)
{
    // The file name holds the sequence in two digits, so 100 could not be stored. An event that is
    // absent from the map also gives an empty path. Each call walks the folders again, so a caller
    // that wants several events of one key does better with a single ArquivosEventos.
    if (ATipoEvento <= 0 || ASequencia <= 0 || ASequencia > 99)
        return {};
    return ArquivosEventos(AChave).value({ATipoEvento, ASequencia});
}

QMap<std::pair<int, int>, QString> TdmNFe::ArquivosEventos(const QString& AChave)
{
    QMap<std::pair<int, int>, QString> arquivos;
    // The key becomes part of a file-name pattern below; a wildcard such as "*" in it would match
    // the events of other documents.
    static const QRegularExpression chave(QStringLiteral("^[0-9]{44}$"));
    if (!chave.match(AChave).hasMatch())
        return arquivos;
    // The three groups are event type, key and sequence: a name starting with 110111, then the
    // key, then 01 is stored under {110111, 1}.
    static const QRegularExpression nome(QStringLiteral("^([0-9]{6})([0-9]{44})([0-9]{2})-procEventoNFe\\.xml$"));
    // An NFC-e's events in the NFC-e events folder first; one an earlier version kept among the
    // NF-e's is still found there.
    QStringList pastas{PastaEventos(AChave)};
    // For any key that is not an NFC-e's both calls give the same folder, which is then walked
    // only once.
    if (pastas.first() != PastaEventos())
        pastas << PastaEventos();
    for (const QString& pasta : pastas) {
        QDirIterator it(pasta, {QStringLiteral("*") + AChave + QStringLiteral("\?\?-procEventoNFe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QRegularExpressionMatch m = nome.match(it.fileName());
            // The pattern lets any text stand before the key and any two characters after it, so
            // the name is checked again digit by digit before its numbers are used.
            if (!m.hasMatch() || m.captured(2) != AChave)
                continue;
            const std::pair<int, int> evento{m.captured(1).toInt(), m.captured(3).toInt()};
            // The first file found wins, so for an NFC-e its own folder takes precedence over the
            // NF-e one when both hold the same event.
            if (!arquivos.contains(evento))
                arquivos.insert(evento, caminho);
        }
    }
    return arquivos;
}

QString TdmNFe::PastaEventos(const QString& AChave)
{
    // The model's two digits of the key (positions 21-22): 65 is an NFC-e.
    return AChave.mid(20, 2) == QLatin1String("65") ? app::CaminhosNFCe().value(3) : PastaEventos();
}

void TdmNFe::DefinirPastas()
{
    // All six folders are made before any path is handed over. The PDF folder is only created
    // here; its path goes to the printout in ConfigurarDANFE. FFiscalNFe2 receives no paths.
    const std::array<QString, 6> pastas{PastaGeradas(), PastaInutilizadas(), PastaEventos(),
                                        PastaSalvar(),  PastaPDF(),          PastaSchemas()};
    for (const QString& pasta : pastas)
        core::ensureDataFolder(pasta);

    fiscal::TArquivosConfNFe& arquivos = FFiscalNFe1->Configuracoes().Arquivos();
    arquivos.PathNFe = PastaGeradas();
    arquivos.PathInu = PastaInutilizadas();
    arquivos.PathEvento = PastaEventos();
    // Each registered event keeps its procEventoNFe there, in a file of its own (ArquivoEvento).
    arquivos.SalvarEvento = true;
    arquivos.setPathSalvar(PastaSalvar());
    arquivos.setPathSchemas(PastaSchemas());
}

// ---- company settings ----------------------------------------------------------------------

void TdmNFe::SetCertificados()
{
    // As the database holds them now: a setting saved on another terminal holds here at once.
    app::SessaoEmpresa().RecarregarEmpresa();
    // Taken after the reload, so everything below reads the fresh values.
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    fiscal::TFiscalNFe& nfe = *FFiscalNFe1;
    fiscal::TConfiguracoesNFe& c = nfe.Configuracoes();

    FContigencia = false;
    nfe.SSL().DescarregarCertificado();
    // Whatever documents were loaded are lost here; load or compose them after this call, not
    // before.
    nfe.NotasFiscais().Clear();
    // The linked printout may be absent or of another kind; the cast then gives null and the
    // orientation is left alone.
    if (auto* danfe = dynamic_cast<fiscal::TFiscalDFeDANFeReport*>(nfe.DANFE()))
        danfe->setTipoDANFE(fiscal::TFiscalTipoImpressao::tiRetrato);
    c.Geral().setModeloDF(fiscal::TnfModeloDF::moNFe);
    c.Geral().VersaoDF = fiscal::TnfVersaoDF::ve400;
    c.Geral().VersaoQRCode = fiscal::TnfVersaoQrCode::veqr300;

    // The certificate: the PFX file for OpenSSL, otherwise the store's certificate of that serial.
    // One source at a time reaches the SSL layer, so the one the back end reads is set last; the
    // sources are emptied first so that the bytes of a certificate loaded before are not reused.
    fiscal::TCertificadosConf& certificados = c.Certificados();
    certificados.setArquivoPFX({});
    certificados.setNumeroSerie({});
    certificados.setDadosPFX({});
    nfe.SSL().setDadosPFX({});
    // A password that cannot be unscrambled raises here, when the sources are already empty, so
    // the previous company's certificate is not left configured.
    certificados.setSenha(app::TSegredosEmpresa::Ler(empresa).SenhaCertificado.toUtf8());
    // Spaces and case do not count: " openssl " selects the file too. Any other value, even an
    // empty one, takes the serial number as the source set last.
    const bool arquivoPFX = empresa.NFE_SSL_TIPO.trimmed().toUpper() == QLatin1String("OPENSSL");
    if (arquivoPFX) {
        certificados.setNumeroSerie(empresa.NFE_CERTIFICADO_NUMSERIE);
        certificados.setArquivoPFX(empresa.NFE_CERTIFICADO_LOCAL.trimmed());
    } else {
        certificados.setArquivoPFX(empresa.NFE_CERTIFICADO_LOCAL.trimmed());
        certificados.setNumeroSerie(empresa.NFE_CERTIFICADO_NUMSERIE);
    }

    fiscal::TWebServicesConf& servicos = c.WebServices();
    servicos.setUF(empresa.END_UF.trimmed().toUpper());
    servicos.setTimeOut(18000);
    servicos.AguardarConsultaRet = 5000;
    servicos.setIntervaloTentativas(3000);
    servicos.setTentativas(10);
    servicos.AjustaAguardaConsultaRet = true;
    servicos.Visualizar = false;
    c.Geral().ExibirErroSchema = false;
    c.Geral().setFormatoAlerta(kFormatoAlerta);
    // The document keeps the company's and the customer's texts as they were typed, accents
    // included (the layout holds them): the stored document is what every DANFE reads, so it must
    // say "São Paulo" where the register does.
    c.Geral().RetirarAcentos = false;
    // Date-times of documents and events in the issuing UF's zone, whatever this computer's zone.
    servicos.TimeZoneConf = {toolkit::ModoFusoHorario::tzUF, {}};
    // Repeated on each application so that a folder removed since then is made again. Unlike in
    // the constructor, a failure here reaches the caller.
    DefinirPastas();
    servicos.Ambiente = app::TUtilitariosCertificado::AmbienteEmpresa(empresa.NFE_AMBIENTE);
    c.Geral().setFormaEmissao(fiscal::TFiscalTipoEmissao::teNormal);
    c.Geral().ForcarGerarTagRejeicao938 = fiscal::TForcarGeracaoTag::fgtSempre;
    // An unknown NFE_SSL_TIPO raises at this step: the settings above are already in place, but
    // the TLS choice and the e-mail account are not applied.
    app::TUtilitariosCertificado::SetCertificadoDigital(nfe, empresa.NFE_SSL_TIPO);
    app::TUtilitariosCertificado::SetCertificadoSeguranca(nfe, empresa.NFE_TSL_TIPO);
    SetEmailConfig();
}

void TdmNFe::GerarNFe(int CodigoVenda, const QString& aTipoOperacao)
{
    GerarNFe(app::dmConexao().DBConexao(), CodigoVenda, aTipoOperacao);
}

void TdmNFe::GerarNFe(db::Database& ABanco, int CodigoVenda, const QString& aTipoOperacao)
{
    // The A4 DANFE is linked first because SetCertificados sets portrait on whichever printout is
    // linked at that moment. SetCertificados in turn comes before the composition because it
    // empties the list the new document goes into.
    PrepararDANFEFortes();
    SetCertificados();
    db::Transaction t(ABanco);
    t.start();
    TComposicaoNFe composicao(t, app::SessaoEmpresa().DadosEmpresa());
    composicao.GerarNFe(FFiscalNFe1->NotasFiscais(), CodigoVenda, aTipoOperacao);
    t.commit();
    // Copied only after the commit, so a failed composition leaves these fields with the values of
    // the previous sale. An empty QTime beside a valid date gives midnight.
    CodCFOPVenda = composicao.CodCFOPVenda;
    DataEmissao = QDateTime(composicao.DataEmissao, QTime());
    DataSaida = QDateTime(composicao.DataSaida, QTime());
    FinalidadeNFe = composicao.FinalidadeNFe;
    UsarContingencia = composicao.UsarContingencia;
}

void TdmNFe::SetEmailConfig()
{
    TEmailNFe::ConfigurarEmail(*FDIVuZize1);
}

// ---- printouts -----------------------------------------------------------------------------

namespace {

// The company's NFE_IMG_LOGO when the file exists, else none (also with no company selected).
QString LogoDaEmpresa()
{
    // Reading the company raises when none is selected; a missing logo must not stop a printout,
    // so every standard exception ends as no logo.
    try {
        const QString logo = app::SessaoEmpresa().DadosEmpresa().NFE_IMG_LOGO.trimmed();
        return !logo.isEmpty() && QFileInfo(logo).isFile() ? logo : QString();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void TdmNFe::prcDANFELogo()
{
    // Acts on the printout linked now, which need not be FFiscalNFeDANFeRL1; ConfigurarDANFE sets
    // the logo on the one it is given.
    if (auto* danfe = dynamic_cast<fiscal::TFiscalDFeDANFeReport*>(FFiscalNFe1->DANFE()))
        danfe->setLogo(LogoDaEmpresa());
}

void TdmNFe::ConfigurarDANFE(fiscal::TFiscalNFeDANFeRL& ADANFe)
{
    MargensA4(ADANFe);
    fiscal::TCasasDecimais& casas = ADANFe.CasasDecimais();
    // Must come before the four-decimal settings below, since it writes two decimals to the same
    // fields.
    DuasCasas(casas);
    casas.Formato = fiscal::TDetFormato::tdetMascara;
    casas.setqCom(4);
    casas.setvUnCom(4);
    casas.MaskqCom = kMascaraQuatroCasas;
    casas.MaskvUnCom = kMascaraQuatroCasas;
    ADANFe.setPathPDF(PastaPDF());
    ADANFe.PosCanhoto = fiscal::TPosRecibo::prRodape;
    ADANFe.ImprimeTotalLiquido = true;
    ADANFe.ExibeTotalTributosItem = true;
    ADANFe.setLogo(LogoDaEmpresa());
}

fiscal::TFiscalNFeDANFeRL& TdmNFe::PrepararDANFEFortes()
{
    fiscal::TFiscalNFeDANFeRL& danfe = *FFiscalNFeDANFeRL1;
    ConfigurarDANFE(danfe);
    FFiscalNFe1->setDANFE(&danfe);
    DefinirPastas();
    return danfe;
}

void TdmNFe::ImprimirDANFE(const QString& AArquivoXML, bool ACancelada, const QString& AProtocolo)
{
    // Checked before anything is touched, so a wrong path leaves the loaded documents and the
    // linked printout as they were.
    if (!QFileInfo(AArquivoXML).isFile())
        throw core::Error(QStringLiteral("Arquivo XML não encontrado: ") + AArquivoXML);
    PrepararDANFEFortes();
    fiscal::TNotasFiscais& notas = FFiscalNFe1->NotasFiscais();
    // Emptied first so that the count and Items(0) below speak of this file and not of a document
    // loaded earlier.
    notas.Clear();
    notas.LoadFromFile(AArquivoXML);
    if (notas.Count() == 0)
        throw core::Error(QStringLiteral("Erro ao carregar o arquivo XML da NFe!"));
    // Fills the protocol in memory only, for the first document; one already in the file is kept,
    // and nothing is written back to the file here.
    if (!AProtocolo.isEmpty() && notas.Items(0).NFe().procNFe.nProt.trimmed().isEmpty())
        notas.Items(0).NFe().procNFe.nProt = AProtocolo;
    if (ACancelada)
        notas.ImprimirCancelado();
    else
        notas.Imprimir();
}

// ---- status --------------------------------------------------------------------------------

QString TdmNFe::TextoStatus(int AStatus)
{
    // The position is the status number, so the order matters: 6 gives the voiding text and 11 the
    // event text. A null entry keeps the place of a status without a text of its own.
    static const std::array<const char*, 12> textos{
        nullptr,
        "Verificando Status do servico...",
        "Enviando dados da NFe...",
        nullptr, // the result of a lot SEFAZ received: TMensagemSefaz::AguardandoLote
        "Consultando NFe...",
        "Enviando cancelamento de NFe...",
        "Enviando pedido de inutilização...",
        "Consultando recibo de lote...",
        "Consultando cadastro...",
        "Enviando nota eletrônica por e-mail...",
        "Enviando carta de correção eletrônica...",
        "Enviando evento...",
    };
    // Tested before the table, whose entry for this status is null and would give an empty text.
    if (AStatus == int(fiscal::TStatusFiscalNFe::stNFeRetRecepcao))
        return fiscal::TMensagemSefaz::AguardandoLote();
    // Numbers outside the table, such as -1 or 12, give an empty text, which in turn hides the
    // wait box.
    if (AStatus < 0 || AStatus >= int(textos.size()) || !textos[size_t(AStatus)])
        return {};
    return QString::fromUtf8(textos[size_t(AStatus)]);
}

void TdmNFe::FiscalNFe1StatusChange()
{
    // Reads FFiscalNFe1 whichever component raised the event. The last argument of the call below
    // is false for an empty text, which closes the box.
    const QString texto = TextoStatus(static_cast<int>(FFiscalNFe1->Status()));
    app::TSistemaMensagens::MsgEsperar(TituloEspera, texto, !texto.isEmpty());
}

} // namespace tolv::invoices
