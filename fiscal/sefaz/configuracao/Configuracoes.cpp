/*
 * Keeps a settings tree in step with an SSL facade and works out the folders where documents are
 * saved. Each group holds a reference to its root; setters that concern the connection or the
 * certificate store the value and, if the root has an owner, pass it on through
 * TConfiguracoes::SSL(). Groups also read one another through the root: the default IniServicos
 * path comes from WebServices().ResourceName, and TWebServicesConf::LerParams then reads that
 * path. Path getters resolve blank values lazily and store the result, so they are not const and
 * Assign casts constness away. The folder methods end in GetPath, which appends levels to a base
 * and tries to create the folder.
 */
#include "fiscal/sefaz/configuracao/Configuracoes.h"

#include "fiscal/sefaz/ssl/SenhaMemoria.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/componente/CatalogoServicos.h"
#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/TabelasReferencia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace tolv::fiscal {

namespace {

// Fallback of FormatoAlerta(); it contains all five markers that method looks for.
const QString kFormatoAlertaPadrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

// One named library choice and the three back ends it stands for.
struct LinhaSSLLib
{
    TSSLLib Lib;
    TSSLCryptLib Crypt;
    TSSLHttpLib Http;
    TSSLXmlSignLib XmlSign;
};

// Read in both directions: setSSLLib looks up by Lib, RecalcularSSLLib by the three back ends.
// Each combination must therefore stay unique, or the first matching row would win. libCustom has
// no row because it means "none of these".
constexpr LinhaSSLLib kLinhas[] = {
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomIndy, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
};


// Blank input stays empty instead of becoming "/", which would point at the root. " D:/xml " gives
// "D:/xml/", and a path already ending in '/' gets no second one.
QString ComBarra(QString caminho)
{
    caminho = caminho.trimmed();
    if (!caminho.isEmpty() && !caminho.endsWith(QLatin1Char('/')))
        caminho += QLatin1Char('/');
    return caminho;
}

QString PastaDaBase(const QString& nome)
{
    return ComBarra(tolv::core::pathUnderBase(nome));
}

// Returns the path even when creation fails, so a returned path is no proof that the folder
// exists. Only FileError is absorbed; other exceptions still reach the caller.
QString Criar(const QString& pasta)
{
    try {
        tolv::core::ensureDataFolder(pasta);
    } catch (const tolv::core::FileError&) {
        // Reported by the write into it, as before.
    }
    return pasta;
}

// Drops separators along with spaces and punctuation, so a name always yields a single folder
// level: "Loja 12/Sul" becomes "Loja12Sul". The test is Unicode-aware, so accented letters stay.
QString SomenteLetrasENumeros(const QString& texto)
{
    QString saida;
    for (const QChar c : texto)
        if (c.isLetterOrNumber())
            saida += c;
    return saida;
}

} // namespace

// ---- Geral ------------------------------------------------------------------------------------

TGeralConf::~TGeralConf() = default;

// SSLLib is not copied: each back end setter derives it again. Copying the OpenSSL row onto a
// fresh object gives libCustom after the first two setters and libOpenSSL after the third.
void TGeralConf::Assign(const TGeralConf& De)
{
    setSSLCryptLib(De.SSLCryptLib());
    setSSLHttpLib(De.SSLHttpLib());
    setSSLXmlSignLib(De.SSLXmlSignLib());
    setFormaEmissao(De.FormaEmissao());
    Salvar = De.Salvar;
    ExibirErroSchema = De.ExibirErroSchema;
    // The getter already substitutes the default template, so the target stores that text
    // explicitly when the source has no usable one.
    setFormatoAlerta(De.FormatoAlerta());
    RetirarAcentos = De.RetirarAcentos;
    RetirarEspacos = De.RetirarEspacos;
    IdentarXML = De.IdentarXML;
    ValidarDigest = De.ValidarDigest;
}

void TGeralConf::setSSLLib(TSSLLib Value)
{
    // Holds back RecalcularSSLLib while the back ends change one by one; otherwise each setter
    // would derive a library from a half-changed combination.
    FAjustandoSSLLib = true;
    try {
        for (const LinhaSSLLib& linha : kLinhas) {
            if (linha.Lib != Value)
                continue;
            setSSLCryptLib(linha.Crypt);
            setSSLHttpLib(linha.Http);
            setSSLXmlSignLib(linha.XmlSign);
        }
    } catch (...) {
        // The flag must be cleared first, because RecalcularSSLLib returns at once while it is
        // set. The library is then derived from the back ends that were actually stored before the
        // exception.
        FAjustandoSSLLib = false;
        RecalcularSSLLib();
        throw;
    }
    FAjustandoSSLLib = false;
    // Stored directly, not derived, so libCustom, which matches no row, is recorded while the back
    // ends keep their values.
    FSSLLib = Value;
}

// The facade is told before the field changes, so an exception from it leaves the old value here.
// The HTTP and XML signature setters follow the same order.
void TGeralConf::setSSLCryptLib(TSSLCryptLib Value)
{
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setSSLCryptLib(Value);
    FSSLCryptLib = Value;
    RecalcularSSLLib();
}

void TGeralConf::setSSLHttpLib(TSSLHttpLib Value)
{
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setSSLHttpLib(Value);
    FSSLHttpLib = Value;
    RecalcularSSLLib();
}

void TGeralConf::setSSLXmlSignLib(TSSLXmlSignLib Value)
{
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setSSLXmlSignLib(Value);
    FSSLXmlSignLib = Value;
    RecalcularSSLLib();
}

void TGeralConf::RecalcularSSLLib()
{
    if (FAjustandoSSLLib)
        return;
    // Assumed until a row matches on all three values. For example, cryOpenSSL with httpWinHttp
    // and xsLibXml2 fits no row and stays libCustom.
    FSSLLib = TSSLLib::libCustom;
    for (const LinhaSSLLib& linha : kLinhas)
        if (linha.Crypt == FSSLCryptLib && linha.Http == FSSLHttpLib && linha.XmlSign == FSSLXmlSignLib) {
            FSSLLib = linha.Lib;
            return;
        }
}

// One marker is enough, and the search is case-sensitive: "Erro: %MSG%" is returned unchanged,
// while "Erro: %msg%" gives the default. The stored text itself is never altered.
QString TGeralConf::FormatoAlerta() const
{
    static const char* const marcadores[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
    for (const char* marcador : marcadores)
        if (FFormatoAlerta.contains(QLatin1String(marcador)))
            return FFormatoAlerta;
    return kFormatoAlertaPadrao;
}

void TGeralConfNFe::Assign(const TGeralConf& De)
{
    TGeralConf::Assign(De);
    // The source may be a plain TGeralConf; then only the common settings are copied and the NFe
    // ones here keep their values.
    if (const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&De)) {
        setModeloDF(nfe->ModeloDF());
        VersaoDF = nfe->VersaoDF;
        AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
        setIdCSC(nfe->IdCSC());
        setCSC(nfe->CSC());
        VersaoQRCode = nfe->VersaoQRCode;
        CamposFatObrigatorios = nfe->CamposFatObrigatorios;
        ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
        ForcarGerarTagRejeicao906 = nfe->ForcarGerarTagRejeicao906;
    }
}

void TGeralConfNFe::setIdCSC(const QString& Value)
{
    // Also lets an unset identifier stay empty when it is given an empty value; over an existing
    // one, empty text becomes "000000".
    if (Value == FIdCSC)
        return;
    bool ok = false;
    const int numero = Value.trimmed().toInt(&ok);
    // Six is a minimum width, not a limit: " 42 " becomes "000042", while "1234567" keeps its
    // seven digits.
    FIdCSC = QStringLiteral("%1").arg(ok ? numero : 0, 6, 10, QLatin1Char('0'));
}

// ---- WebServices ------------------------------------------------------------------------------

void TWebServicesConf::Assign(const TWebServicesConf& De)
{
    ResourceName = De.ResourceName;
    Visualizar = De.Visualizar;
    // The setter also restores the numeric code that goes with the UF.
    setUF(De.UF());
    Ambiente = De.Ambiente;
    setProxyHost(De.ProxyHost());
    setProxyPort(De.ProxyPort());
    setProxyUser(De.ProxyUser());
    setProxyPass(De.ProxyPass());
    AguardarConsultaRet = De.AguardarConsultaRet;
    setTentativas(De.Tentativas());
    setIntervaloTentativas(De.IntervaloTentativas());
    AjustaAguardaConsultaRet = De.AjustaAguardaConsultaRet;
    Salvar = De.Salvar;
    Params = De.Params;
    setTimeOut(De.TimeOut());
    setTimeOutPorThread(De.TimeOutPorThread());
    QuebradeLinha = De.QuebradeLinha;
    TimeZoneConf = De.TimeZoneConf;
    setSSLType(De.SSLType());
}

void TWebServicesConf::setUF(const QString& Value)
{
    // "sp" is refused here, before the lookup; it is not converted.
    if (Value != Value.toUpper())
        return;
    const auto* uf = tolv::toolkit::BuscarUFPorSigla(Value);
    if (!uf)
        return;
    // The abbreviation and its code change together or not at all, so UFCodigo() always matches
    // UF().
    FUF = Value;
    FUFCodigo = uf->Codigo;
}

// Generates the four proxy setters, pasting the suffix into the setter, the field and the facade
// call. An unchanged value returns early and does not reach the facade.
#define TOLV_PROXY_SETTER(Nome)                                   \
    void TWebServicesConf::setProxy##Nome(const QString& Value)   \
    {                                                             \
        if (Value == FProxy##Nome)                                \
            return;                                               \
        FProxy##Nome = Value;                                     \
        if (TDFeSSL* ssl = FRaiz.SSL())                           \
            ssl->setProxy##Nome(Value);                           \
    }
TOLV_PROXY_SETTER(Host)
TOLV_PROXY_SETTER(Port)
TOLV_PROXY_SETTER(User)
TOLV_PROXY_SETTER(Pass)
#undef TOLV_PROXY_SETTER

void TWebServicesConf::setTimeOut(int Value)
{
    // Compared with the stored value, so setting the initial 5000 on a fresh tree makes no facade
    // call.
    if (Value == FTimeOut)
        return;
    FTimeOut = Value;
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setTimeOut(Value);
}

void TWebServicesConf::setTimeOutPorThread(bool Value)
{
    if (Value == FTimeOutPorThread)
        return;
    FTimeOutPorThread = Value;
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setTimeOutPorThread(Value);
}

void TWebServicesConf::setSSLType(TSSLType Value)
{
    if (Value == FSSLType)
        return;
    FSSLType = Value;
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setSSLType(Value);
}

void TWebServicesConf::LerParams()
{
    // IniServicos() fills in its default path when none was set, so this call may also fix that
    // path.
    QFile arquivo(FRaiz.Arquivos().IniServicos().trimmed());
    // A missing, empty or unopenable file falls through to the built-in catalogue. A readable one
    // replaces the catalogue entirely; the two are not merged.
    if (arquivo.exists() && arquivo.size() > 0 && arquivo.open(QIODevice::ReadOnly)) {
        Params = QString::fromUtf8(arquivo.readAll());
        return;
    }
    Params = CatalogoEmbutido(ResourceName);
    // Params has already been overwritten at this point, so after this exception it is empty.
    if (Params.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Recurso não encontrado: ") + ResourceName);
}

// ---- Certificados -----------------------------------------------------------------------------

void TCertificadosConf::Assign(const TCertificadosConf& De)
{
    setURLPFX(De.URLPFX());
    setArquivoPFX(De.ArquivoPFX());
    setDadosPFX(De.DadosPFX());
    setNumeroSerie(De.NumeroSerie());
    // Senha() returns the plain bytes and setSenha scrambles them again with this object's own
    // key. Copying FSenha alone would not work, since it is readable only with the source's FK.
    setSenha(De.Senha());
    VerificarValidade = De.VerificarValidade;
}

void TCertificadosConf::setURLPFX(const QString& Value)
{
    if (Value == FURLPFX)
        return;
    FURLPFX = Value;
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setURLPFX(Value);
}

void TCertificadosConf::setArquivoPFX(const QString& Value)
{
    if (Value == FArquivoPFX)
        return;
    FArquivoPFX = Value;
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setArquivoPFX(Value);
}

void TCertificadosConf::setDadosPFX(const QByteArray& Value)
{
    if (Value == FDadosPFX)
        return;
    FDadosPFX = Value;
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setDadosPFX(Value);
}

void TCertificadosConf::setNumeroSerie(const QString& Value)
{
    if (Value == FNumeroSerie)
        return;
    // Inner spaces go too, so "12 ab 34" is stored as "12AB34". The facade receives this
    // normalized form, not the text passed in.
    QString normalizado = Value;
    normalizado.remove(QLatin1Char(' '));
    FNumeroSerie = normalizado.toUpper().trimmed();
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setNumeroSerie(FNumeroSerie);
}

QByteArray TCertificadosConf::Senha() const
{
    // The same call scrambles and unscrambles, so this relies on the function undoing itself when
    // given the same key.
    return EmbaralharSenhaMemoria(FSenha, FK);
}

void TCertificadosConf::setSenha(const QByteArray& Value)
{
    // Compares in scrambled form, using the current key. FK is empty until the first call, so that
    // first value is always stored and pushed, even an empty one.
    if (!FK.isEmpty() && EmbaralharSenhaMemoria(Value, FK) == FSenha)
        return;
    // FK and FSenha form a pair: the new key must be in place before the value is scrambled, or
    // Senha() could not recover it.
    FK = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    FSenha = EmbaralharSenhaMemoria(Value, FK);
    if (TDFeSSL* ssl = FRaiz.SSL())
        ssl->setSenha(Value);
}

// ---- Arquivos ---------------------------------------------------------------------------------

TArquivosConf::~TArquivosConf() = default;

void TArquivosConf::Assign(const TArquivosConf& De)
{
    // The path getters below are not const because they store defaults, so copying can fill blank
    // paths in the source. The target receives the resolved paths, not the blanks.
    auto& de = const_cast<TArquivosConf&>(De);
    FPathSalvar = de.PathSalvar();
    FPathSchemas = de.PathSchemas();
    FIniServicos = de.IniServicos();
    Salvar = De.Salvar;
    AdicionarLiteral = De.AdicionarLiteral;
    SepararPorCNPJ = De.SepararPorCNPJ;
    SepararPorIE = De.SepararPorIE;
    SepararPorModelo = De.SepararPorModelo;
    SepararPorAno = De.SepararPorAno;
    setSepararPorMes(De.SepararPorMes());
    setSepararPorDia(De.SepararPorDia());
    OrdenacaoPath = De.OrdenacaoPath;
    DownloadDFe = De.DownloadDFe;
}

QString TArquivosConf::PathSalvar()
{
    // Blank text counts as unset. The default is stored, so later calls return the same folder.
    if (FPathSalvar.trimmed().isEmpty())
        FPathSalvar = PastaDaBase(QStringLiteral("Docs"));
    FPathSalvar = ComBarra(FPathSalvar);
    return FPathSalvar;
}

QString TArquivosConf::PathSchemas()
{
    if (FPathSchemas.trimmed().isEmpty())
        FPathSchemas = PastaDaBase(QStringLiteral("Schemas"));
    FPathSchemas = ComBarra(FPathSchemas);
    return FPathSchemas;
}

QString TArquivosConf::IniServicos()
{
    // The default is fixed on the first call, so ResourceName must be set before then; a later
    // change does not move the path. Being a file, it gets no trailing '/'.
    if (FIniServicos.isEmpty())
        FIniServicos = tolv::core::pathUnderBase(FRaiz.WebServices().ResourceName + QStringLiteral(".ini"));
    return FIniServicos;
}

// Together with setSepararPorDia this keeps one rule: a day level never exists without a month
// level above it. GetPath relies on it by testing the day only inside the month branch.
void TArquivosConf::setSepararPorMes(bool Value)
{
    FSepararPorMes = Value;
    if (!Value)
        FSepararPorDia = false;
}

void TArquivosConf::setSepararPorDia(bool Value)
{
    FSepararPorDia = Value;
    if (Value)
        FSepararPorMes = true;
}

// Walks OrdenacaoPath and appends one level per item that has a value. With base "D:/xml", the
// order opModelo, opData, opLiteral, year and month on, model and literal "NFe" and a date in
// March 2024, the result is "D:/xml/NFe/2024/03/NFe".
QString TArquivosConf::GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const QString& IE,
                               const QDateTime& Data, const QString& ModeloDescr)
{
    QString pasta = APath.trimmed().isEmpty() ? PathSalvar() : APath.trimmed();
    // A list set by the caller takes precedence over these flags. Once filled it is kept, so a
    // later change to a flag such as SepararPorCNPJ has no effect until the list is emptied; the
    // year, month and day flags are still read on every call.
    if (OrdenacaoPath.isEmpty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath << TTagOrdenacaoPath::opCNPJ;
        if (SepararPorIE)
            OrdenacaoPath << TTagOrdenacaoPath::opIE;
        if (SepararPorModelo)
            OrdenacaoPath << TTagOrdenacaoPath::opModelo;
        if (SepararPorAno || FSepararPorMes || FSepararPorDia)
            OrdenacaoPath << TTagOrdenacaoPath::opData;
        if (AdicionarLiteral)
            OrdenacaoPath << TTagOrdenacaoPath::opLiteral;
    }
    // Captures the path by reference and adds a separator only if one is missing, so bases with
    // and without a trailing '/' both work.
    const auto acrescentar = [&pasta](const QString& nivel) {
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        pasta += nivel;
    };
    for (const TTagOrdenacaoPath item : OrdenacaoPath) {
        switch (item) {
        case TTagOrdenacaoPath::opCNPJ: {
            QString documento = tolv::toolkit::SomenteNumeros(CNPJ);
            // Without a CNPJ argument the certificate's number is used; if that gives no digits
            // either, the level is left out.
            if (documento.isEmpty())
                if (TDFeSSL* ssl = FRaiz.SSL())
                    documento = tolv::toolkit::SomenteNumeros(ssl->CertCNPJ());
            if (!documento.isEmpty())
                acrescentar(documento);
            break;
        }
        case TTagOrdenacaoPath::opIE: {
            // Unlike the CNPJ there is no fallback: without digits the level is skipped.
            const QString ie = tolv::toolkit::SomenteNumeros(IE);
            if (!ie.isEmpty())
                acrescentar(ie);
            break;
        }
        case TTagOrdenacaoPath::opModelo: {
            QString modelo = ModeloDescr;
            if (modelo.isEmpty() && FRaiz.Owner())
                modelo = FRaiz.Owner()->GetNomeModeloDFe();
            acrescentar(modelo);
            break;
        }
        case TTagOrdenacaoPath::opData: {
            // An omitted date arrives as an invalid QDateTime and means today.
            const QDate data = (Data.isValid() ? Data : QDateTime::currentDateTime()).date();
            if (SepararPorAno)
                acrescentar(data.toString(QStringLiteral("yyyy")));
            if (FSepararPorMes) {
                // Without a year level the month carries the year, so that the same month of
                // different years stays apart. For 7 March 2024, year, month and day give
                // "2024/03/07"; month and day alone give "202403/07".
                acrescentar(data.toString(SepararPorAno ? QStringLiteral("MM") : QStringLiteral("yyyyMM")));
                if (FSepararPorDia)
                    acrescentar(data.toString(QStringLiteral("dd")));
            }
            break;
        }
        case TTagOrdenacaoPath::opLiteral:
            // Avoids a doubled level when the path already ends in the literal: a base of
            // "D:/xml/NFe" with no other levels does not become "D:/xml/NFe/NFe".
            if (!ALiteral.isEmpty() && !pasta.endsWith(ALiteral))
                acrescentar(ALiteral);
            break;
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }
    return Criar(pasta);
}

QString TArquivosConf::GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE,
                                       const QDateTime& Data)
{
    // The default is stored in DownloadDFe, so later changes to PathSalvar do not move the
    // download folder.
    if (DownloadDFe.PathDownload.trimmed().isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = ComBarra(DownloadDFe.PathDownload);
    // The name becomes the first level below the download folder, ahead of those GetPath adds:
    // "D:/down" and "Loja 12" give "D:/down/Loja12".
    if (DownloadDFe.SepararPorNome && !xNome.trimmed().isEmpty())
        base += SomenteLetrasENumeros(xNome);
    return GetPath(base, QStringLiteral("Down"), CNPJ, IE, Data);
}

// Uses the same base as GetPathDownload, but with the literal "Evento" and, optionally, a last
// level for the event type.
QString TArquivosConf::GetPathDownloadEvento(TFiscalTipoEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                             const QString& IE, const QDateTime& Data)
{
    if (DownloadDFe.PathDownload.trimmed().isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = ComBarra(DownloadDFe.PathDownload);
    if (DownloadDFe.SepararPorNome && !xNome.trimmed().isEmpty())
        base += SomenteLetrasENumeros(xNome);
    QString pasta = GetPath(base, QStringLiteral("Evento"), CNPJ, IE, Data);
    // GetPath has already created the parent; the deeper folder needs its own creation. This level
    // depends on the AdicionarLiteral flag alone, not on opLiteral being in OrdenacaoPath.
    if (AdicionarLiteral)
        pasta = Criar(ComBarra(pasta) + TpEventoToNome(tipoEvento));
    return pasta;
}

void TArquivosConfNFe::Assign(const TArquivosConf& De)
{
    TArquivosConf::Assign(De);
    // As in TGeralConfNFe::Assign, a plain source leaves the NFe fields as they are.
    if (const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&De)) {
        EmissaoPathNFe = nfe->EmissaoPathNFe;
        SalvarEvento = nfe->SalvarEvento;
        SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
        NormatizarMunicipios = nfe->NormatizarMunicipios;
        PathNFe = nfe->PathNFe;
        PathInu = nfe->PathInu;
        PathEvento = nfe->PathEvento;
        PathArquivoMunicipios = nfe->PathArquivoMunicipios;
    }
}

QString TArquivosConfNFe::GetPathNFe(const QDateTime& Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    // Stays empty for any model other than 55, 65 or 0. GetPath then adds no literal level, and
    // its model level falls back to the owner's model name.
    QString literal;
    if (Modelo == 55)
        literal = QStringLiteral("NFe");
    else if (Modelo == 65)
        literal = QStringLiteral("NFCe");
    else if (Modelo == 0)
        literal = FRaiz.Owner() ? FRaiz.Owner()->GetNomeModeloDFe() : QStringLiteral("NFe");
    return GetPath(PathNFe, literal, CNPJ, IE, Data, literal);
}

QString TArquivosConfNFe::GetPathInu(const QString& CNPJ, const QString& IE, int AModelo)
{
    // A given model appears as its number, so 65 yields a "65" level here, whereas GetPathNFe
    // yields "NFCe". Zero leaves the text empty and GetPath asks the owner for the name.
    const QString modelo = AModelo == 0 ? QString() : QString::number(AModelo);
    return GetPath(PathInu, QStringLiteral("Inu"), CNPJ, IE, QDateTime::currentDateTime(), modelo);
}

QString TArquivosConfNFe::GetPathEvento(TFiscalTipoEvento tipoEvento, const QString& CNPJ, const QString& IE,
                                        const QDateTime& Data)
{
    // A blank PathEvento makes GetPath start from PathSalvar().
    QString pasta = GetPath(PathEvento, QStringLiteral("Evento"), CNPJ, IE, Data);
    if (AdicionarLiteral)
        pasta = Criar(ComBarra(pasta) + TpEventoToNome(tipoEvento));
    return pasta;
}

// ---- Root -------------------------------------------------------------------------------------

TConfiguracoes::TConfiguracoes(TFiscalDFe* AOwner, const QString& aSessaoIni)
    : SessaoIni(aSessaoIni)
    , FOwner(AOwner)
{
    // The groups receive a root that is still under construction; this works because their
    // constructors only keep the reference.
    CriarGrupos(std::make_unique<TGeralConf>(*this), std::make_unique<TArquivosConf>(*this));
}

TConfiguracoes::~TConfiguracoes() = default;

// Can run more than once: the base constructor calls it, then a subclass constructor calls it with
// its own types. Geral and Arquivos are replaced each time, which invalidates references taken
// earlier; the other two groups are created once and kept.
void TConfiguracoes::CriarGrupos(std::unique_ptr<TGeralConf> Geral, std::unique_ptr<TArquivosConf> Arquivos)
{
    FPGeral = std::move(Geral);
    if (!FPWebServices)
        FPWebServices = std::make_unique<TWebServicesConf>(*this);
    if (!FPCertificados)
        FPCertificados = std::make_unique<TCertificadosConf>(*this);
    FPArquivos = std::move(Arquivos);
}

TDFeSSL* TConfiguracoes::SSL() const
{
    // Without an owner the setters only store their values.
    return FOwner ? &FOwner->SSL() : nullptr;
}

void TConfiguracoes::Assign(const TConfiguracoes& De)
{
    // The group accessors are not const, although the groups are only passed on as sources here.
    auto& de = const_cast<TConfiguracoes&>(De);
    // Assign is virtual for Geral and Arquivos, so this tree's group type decides which extra
    // fields are considered. The owner, SessaoIni and ChaveCryptINI are not copied.
    FPGeral->Assign(de.Geral());
    FPWebServices->Assign(de.WebServices());
    FPCertificados->Assign(de.Certificados());
    FPArquivos->Assign(de.Arquivos());
    FPRespTec = de.RespTec();
}

void TConfiguracoes::LerParams(const QString& NomeArqParams)
{
    QFile arquivo(NomeArqParams);
    // Unlike TWebServicesConf::LerParams there is no fallback to the built-in catalogue. The
    // exception leaves Params untouched, while an existing empty file is accepted and empties it.
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly))
        throw EFiscalDFeException(QStringLiteral("Arquivo de Parâmetro não encontrado: ") + NomeArqParams);
    FPWebServices->Params = QString::fromUtf8(arquivo.readAll());
}

TConfiguracoesNFe::TConfiguracoesNFe(TFiscalDFe* AOwner)
    : TConfiguracoes(AOwner, QStringLiteral("NFe"))
{
    // Replaces the plain groups made by the base constructor. The static_casts in this class's
    // Geral() and Arquivos() depend on these exact types; without this call they would be
    // undefined behaviour.
    CriarGrupos(std::make_unique<TGeralConfNFe>(*this), std::make_unique<TArquivosConfNFe>(*this));
    // Set during construction, before IniServicos() can derive its default file name from it.
    WebServices().ResourceName = QStringLiteral("FiscalNFeServicos");
}

} // namespace tolv::fiscal
