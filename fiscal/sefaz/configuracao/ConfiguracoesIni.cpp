// The settings tree stored in and read from an INI file.
#include "fiscal/sefaz/configuracao/Configuracoes.h"

#include "fiscal/sefaz/ssl/SenhaMemoria.h"
#include "platform/core/IniFile.h"
#include "platform/crypto/Scrambling.h"

namespace tolv::fiscal {

namespace {

// Saves and loads the settings tree as INI text. Each settings class pairs GravarIni with LerIni,
// and the two must use the same section, key name and encoding. Machine-level values live in the
// fixed sections DFe and Proxy, while component-level values live in the section named by the
// root's SessaoIni and are skipped when that name is empty. Loading offers the current value as
// the default, so a missing key changes nothing. The root TConfiguracoes calls the branches in
// turn, and its SessaoIni and ChaveCryptINI must be set before either direction runs, because both
// steer what happens here.
const QString kDFe = QStringLiteral("DFe");
// Shared by the proxy keys in TWebServicesConf; like DFe, it does not depend on SessaoIni.
const QString kProxy = QStringLiteral("Proxy");

// Stores an enum by its number, not its name. Renaming an enumerator is harmless, but reordering
// or inserting one changes the meaning of files already written.
template <typename E>
void GravarEnum(core::IniFile& ini, const QString& secao, const QString& chave, E valor)
{
    // The cast is needed for scoped enums, which do not convert to int by themselves.
    ini.writeInteger(secao, chave, static_cast<int>(valor));
}

// The stored ordinal, or the current value when it is missing or not one of the list (0..Ultimo).
template <typename E>
E LerEnum(const core::IniFile& ini, const QString& secao, const QString& chave, E atual, E ultimo)
{
    // Passing the current value as the default folds the missing-key case into the range test
    // below.
    const int valor = ini.readInteger(secao, chave, static_cast<int>(atual));
    // With a last ordinal of 3, a stored 2 is accepted, while 7 or -1 yields the current value. A
    // new enumerator added at the end of an enum is rejected on load until the callers pass it as
    // the last one.
    return valor < 0 || valor > static_cast<int>(ultimo) ? atual : static_cast<E>(valor);
}

// Turns secret bytes into text that fits one INI value. A line break inside the text would end the
// value early, hence the one-line form.
QString Embaralhado(const QByteArray& valor)
{
    // The scrambled result is treated as Latin-1 so that each byte maps to one character and
    // Desembaralhado can map it back.
    return QString::fromLatin1(crypto::scramble(valor, {}, crypto::ScrambledLines::OneLine));
}

// Inverse of Embaralhado; returns raw bytes, so callers holding text must decode them from UTF-8
// themselves.
QByteArray Desembaralhado(const QString& texto)
{
    // Latin-1 again, to recover the same bytes that Embaralhado turned into characters.
    return crypto::unscramble(texto.toLatin1());
}

// A password: the cyclic XOR with ChaveCryptINI in Base64 when that key is set, else the program's
// scrambling.
QString SenhaParaIni(const QByteArray& senha, const QByteArray& chaveCryptIni)
{
    // A key made only of blanks counts as not set. The trimming serves this test alone: a key with
    // blanks around it is used whole. SenhaDoIni must apply the identical test, or a password
    // would be decoded by the wrong method.
    if (chaveCryptIni.trimmed().isEmpty())
        return Embaralhado(senha);
    // The XOR can produce any byte value, including zero and line breaks, so the result is wrapped
    // in Base64 before it becomes INI text.
    return QString::fromLatin1(EmbaralharSenhaMemoria(senha, chaveCryptIni).toBase64());
}

// Inverse of SenhaParaIni. The text carries no mark of the method used, so the file must be read
// under the same ChaveCryptINI it was written with.
QByteArray SenhaDoIni(const QString& texto, const QByteArray& chaveCryptIni)
{
    if (chaveCryptIni.trimmed().isEmpty())
        return Desembaralhado(texto);
    // Base64 comes off first, then the same XOR runs again, which undoes itself: 0x41 with key
    // byte 0x2B gives 0x6A, and 0x6A with 0x2B gives 0x41.
    return EmbaralharSenhaMemoria(QByteArray::fromBase64(texto.toLatin1()), chaveCryptIni);
}

// A secret key that is present is read back; a missing one keeps the current value.
bool TemChave(const core::IniFile& ini, const QString& secao, const QString& chave)
{
    // Secrets need this test because the usual trick of passing the current value as default does
    // not work for them: the plain value would then be put through the decoding step and come out
    // altered.
    return ini.valueExists(secao, chave);
}

} // namespace

// ---- Geral ------------------------------------------------------------------------------------

void TGeralConf::GravarIni(core::IniFile& AIni)
{
    // The three library choices go to the DFe section ahead of the session test, so they are saved
    // even when SessaoIni is empty.
    GravarEnum(AIni, kDFe, QStringLiteral("SSLCryptLib"), SSLCryptLib());
    GravarEnum(AIni, kDFe, QStringLiteral("SSLHttpLib"), SSLHttpLib());
    GravarEnum(AIni, kDFe, QStringLiteral("SSLXmlSignLib"), SSLXmlSignLib());
    const QString& sessao = FRaiz.SessaoIni;
    // Without a section name there is nowhere to put the component-level values; the shared ones
    // above are already written.
    if (sessao.isEmpty())
        return;
    GravarEnum(AIni, sessao, QStringLiteral("FormaEmissao"), FormaEmissao());
    // The web service and file branches keep a Salvar of their own in this same section, so the
    // key carries a suffix: SalvarGer here, SalvarWS and SalvarArq there. Equal names would
    // overwrite each other.
    AIni.writeBool(sessao, QStringLiteral("SalvarGer"), Salvar);
    AIni.writeBool(sessao, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    AIni.writeString(sessao, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    AIni.writeBool(sessao, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    AIni.writeBool(sessao, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    AIni.writeBool(sessao, QStringLiteral("IdentarXML"), IdentarXML);
    AIni.writeBool(sessao, QStringLiteral("ValidarDigest"), ValidarDigest);
}

void TGeralConf::LerIni(const core::IniFile& AIni)
{
    // The last argument is the highest enumerator accepted; anything beyond it in the file leaves
    // the present library choice in place.
    setSSLCryptLib(LerEnum(AIni, kDFe, QStringLiteral("SSLCryptLib"), SSLCryptLib(), TSSLCryptLib::cryWinCrypt));
    setSSLHttpLib(LerEnum(AIni, kDFe, QStringLiteral("SSLHttpLib"), SSLHttpLib(), TSSLHttpLib::httpIndy));
    setSSLXmlSignLib(LerEnum(AIni, kDFe, QStringLiteral("SSLXmlSignLib"), SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2));
    const QString& sessao = FRaiz.SessaoIni;
    // Same cut as in GravarIni: only the library choices are loaded when no section is named.
    if (sessao.isEmpty())
        return;
    setFormaEmissao(LerEnum(AIni, sessao, QStringLiteral("FormaEmissao"), FormaEmissao(), TFiscalTipoEmissao::teOffLine));
    Salvar = AIni.readBool(sessao, QStringLiteral("SalvarGer"), Salvar);
    ExibirErroSchema = AIni.readBool(sessao, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    // Read with the current text as default, so only a key that exists in the file replaces the
    // alert format.
    setFormatoAlerta(AIni.readString(sessao, QStringLiteral("FormatoAlerta"), FormatoAlerta()));
    RetirarAcentos = AIni.readBool(sessao, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    RetirarEspacos = AIni.readBool(sessao, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    IdentarXML = AIni.readBool(sessao, QStringLiteral("IdentarXML"), IdentarXML);
    ValidarDigest = AIni.readBool(sessao, QStringLiteral("ValidarDigest"), ValidarDigest);
}

void TGeralConfNFe::GravarIni(core::IniFile& AIni)
{
    // The base part goes first and adds the common keys; the ones below extend the same section.
    TGeralConf::GravarIni(AIni);
    const QString& sessao = FRaiz.SessaoIni;
    // The base method has its own early return, but that only leaves the base method, so the test
    // must be repeated here.
    if (sessao.isEmpty())
        return;
    AIni.writeString(sessao, QStringLiteral("IdCSC"), IdCSC());
    // Encoded with the program's scrambling whether or not ChaveCryptINI is set; that key affects
    // only the proxy and certificate passwords. UTF-8 keeps non-ASCII characters intact.
    AIni.writeString(sessao, QStringLiteral("CSC"), Embaralhado(CSC().toUtf8()));
    GravarEnum(AIni, sessao, QStringLiteral("ModeloDF"), ModeloDF());
    GravarEnum(AIni, sessao, QStringLiteral("VersaoDF"), VersaoDF);
    AIni.writeBool(sessao, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    GravarEnum(AIni, sessao, QStringLiteral("VersaoQRCode"), VersaoQRCode);
    AIni.writeBool(sessao, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    // The key name differs from the field name. LerIni looks for the same TagNT2018005, so
    // renaming one side alone would silently lose the setting.
    GravarEnum(AIni, sessao, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938);
    GravarEnum(AIni, sessao, QStringLiteral("ForcarGerarTagRejeicao906"), ForcarGerarTagRejeicao906);
}

void TGeralConfNFe::LerIni(const core::IniFile& AIni)
{
    TGeralConf::LerIni(AIni);
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    setIdCSC(AIni.readString(sessao, QStringLiteral("IdCSC"), IdCSC()));
    // Steps of GravarIni in reverse: unscramble to bytes, then decode as UTF-8. When the key is
    // missing the present CSC stays.
    if (TemChave(AIni, sessao, QStringLiteral("CSC")))
        setCSC(QString::fromUtf8(Desembaralhado(AIni.readString(sessao, QStringLiteral("CSC")))));
    setModeloDF(LerEnum(AIni, sessao, QStringLiteral("ModeloDF"), ModeloDF(), TnfModeloDF::moNFCe));
    VersaoDF = LerEnum(AIni, sessao, QStringLiteral("VersaoDF"), VersaoDF, TnfVersaoDF::ve400);
    AtualizarXMLCancelado = AIni.readBool(sessao, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    VersaoQRCode = LerEnum(AIni, sessao, QStringLiteral("VersaoQRCode"), VersaoQRCode, TnfVersaoQrCode::veqr300);
    CamposFatObrigatorios = AIni.readBool(sessao, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    // Reads the differently named key TagNT2018005 that GravarIni writes.
    ForcarGerarTagRejeicao938 =
        LerEnum(AIni, sessao, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtSempre);
    ForcarGerarTagRejeicao906 = LerEnum(AIni, sessao, QStringLiteral("ForcarGerarTagRejeicao906"),
                                        ForcarGerarTagRejeicao906, TForcarGeracaoTag::fgtSempre);
}

// ---- WebServices ------------------------------------------------------------------------------

void TWebServicesConf::GravarIni(core::IniFile& AIni)
{
    // State, time zone and proxy are shared values, so they are written before the session test
    // and do not depend on SessaoIni.
    AIni.writeString(kDFe, QStringLiteral("UF"), UF());
    GravarEnum(AIni, kDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.Modo);
    AIni.writeString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr);
    AIni.writeString(kProxy, QStringLiteral("Servidor"), ProxyHost());
    AIni.writeString(kProxy, QStringLiteral("Porta"), ProxyPort());
    AIni.writeString(kProxy, QStringLiteral("Usuario"), ProxyUser());
    // This password follows ChaveCryptINI, unlike CSC and CSRT, which use the program's scrambling
    // in every case.
    AIni.writeString(kProxy, QStringLiteral("Senha"), SenhaParaIni(ProxyPass().toUtf8(), FRaiz.ChaveCryptINI));
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    GravarEnum(AIni, sessao, QStringLiteral("Ambiente"), Ambiente);
    AIni.writeBool(sessao, QStringLiteral("SalvarWS"), Salvar);
    AIni.writeInteger(sessao, QStringLiteral("Timeout"), TimeOut());
    AIni.writeBool(sessao, QStringLiteral("TimeoutPorThread"), TimeOutPorThread());
    AIni.writeBool(sessao, QStringLiteral("Visualizar"), Visualizar);
    AIni.writeBool(sessao, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    AIni.writeInteger(sessao, QStringLiteral("AguardarConsultaRet"), AguardarConsultaRet);
    AIni.writeInteger(sessao, QStringLiteral("IntervaloTentativas"), IntervaloTentativas());
    AIni.writeInteger(sessao, QStringLiteral("Tentativas"), Tentativas());
    GravarEnum(AIni, sessao, QStringLiteral("SSLType"), SSLType());
    AIni.writeString(sessao, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

void TWebServicesConf::LerIni(const core::IniFile& AIni)
{
    setUF(AIni.readString(kDFe, QStringLiteral("UF"), UF()));
    // Mode and text of the time zone are stored under two dotted keys, because an INI section
    // cannot hold a nested group.
    TimeZoneConf.Modo =
        LerEnum(AIni, kDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.Modo, toolkit::ModoFusoHorario::tzManual);
    TimeZoneConf.TimeZoneStr = AIni.readString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr);
    setProxyHost(AIni.readString(kProxy, QStringLiteral("Servidor"), ProxyHost()));
    setProxyPort(AIni.readString(kProxy, QStringLiteral("Porta"), ProxyPort()));
    setProxyUser(AIni.readString(kProxy, QStringLiteral("Usuario"), ProxyUser()));
    // ChaveCryptINI must already hold the value used when saving; it is taken from the root and is
    // not itself read from the file.
    if (TemChave(AIni, kProxy, QStringLiteral("Senha")))
        setProxyPass(QString::fromUtf8(SenhaDoIni(AIni.readString(kProxy, QStringLiteral("Senha")), FRaiz.ChaveCryptINI)));
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    Ambiente = LerEnum(AIni, sessao, QStringLiteral("Ambiente"), Ambiente, TFiscalTipoAmbiente::taHomologacao);
    Salvar = AIni.readBool(sessao, QStringLiteral("SalvarWS"), Salvar);
    setTimeOut(AIni.readInteger(sessao, QStringLiteral("Timeout"), TimeOut()));
    setTimeOutPorThread(AIni.readBool(sessao, QStringLiteral("TimeoutPorThread"), TimeOutPorThread()));
    Visualizar = AIni.readBool(sessao, QStringLiteral("Visualizar"), Visualizar);
    AjustaAguardaConsultaRet = AIni.readBool(sessao, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    // Read as 64 bits and raised to at least 0 before the cast. A stored -5 becomes 0; cast
    // directly, it would wrap to 4294967291 and turn into an enormous wait.
    AguardarConsultaRet = unsigned(qMax<qint64>(0, AIni.readInt64(sessao, QStringLiteral("AguardarConsultaRet"), AguardarConsultaRet)));
    // Same floor at zero as for the wait above, for the pause between attempts.
    setIntervaloTentativas(
        unsigned(qMax<qint64>(0, AIni.readInt64(sessao, QStringLiteral("IntervaloTentativas"), IntervaloTentativas()))));
    setTentativas(AIni.readInteger(sessao, QStringLiteral("Tentativas"), Tentativas()));
    setSSLType(LerEnum(AIni, sessao, QStringLiteral("SSLType"), SSLType(), TSSLType::LT_SSHv2));
    QuebradeLinha = AIni.readString(sessao, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

// ---- Certificados -----------------------------------------------------------------------------

void TCertificadosConf::GravarIni(core::IniFile& AIni)
{
    // The certificate belongs to the shared DFe section as a whole, so there is no session test in
    // this class and it is saved even with an empty SessaoIni.
    AIni.writeString(kDFe, QStringLiteral("URLPFX"), URLPFX());
    AIni.writeString(kDFe, QStringLiteral("ArquivoPFX"), ArquivoPFX());
    // The PFX content is binary, so it is scrambled directly as bytes, with no UTF-8 step.
    // ChaveCryptINI plays no part here; it governs only the password in the next line.
    AIni.writeString(kDFe, QStringLiteral("DadosPFX"), Embaralhado(DadosPFX()));
    AIni.writeString(kDFe, QStringLiteral("Senha"), SenhaParaIni(Senha(), FRaiz.ChaveCryptINI));
    AIni.writeString(kDFe, QStringLiteral("NumeroSerie"), NumeroSerie());
    AIni.writeBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

void TCertificadosConf::LerIni(const core::IniFile& AIni)
{
    setURLPFX(AIni.readString(kDFe, QStringLiteral("URLPFX"), URLPFX()));
    setArquivoPFX(AIni.readString(kDFe, QStringLiteral("ArquivoPFX"), ArquivoPFX()));
    // The present certificate content is replaced only if the file has the key.
    if (TemChave(AIni, kDFe, QStringLiteral("DadosPFX")))
        setDadosPFX(Desembaralhado(AIni.readString(kDFe, QStringLiteral("DadosPFX"))));
    // Decoded with ChaveCryptINI when that is set, matching the choice made in GravarIni.
    if (TemChave(AIni, kDFe, QStringLiteral("Senha")))
        setSenha(SenhaDoIni(AIni.readString(kDFe, QStringLiteral("Senha")), FRaiz.ChaveCryptINI));
    setNumeroSerie(AIni.readString(kDFe, QStringLiteral("NumeroSerie"), NumeroSerie()));
    VerificarValidade = AIni.readBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

// ---- Arquivos ---------------------------------------------------------------------------------

void TArquivosConf::GravarIni(core::IniFile& AIni)
{
    // Every value of this class is component-level, so with an empty SessaoIni nothing at all is
    // written.
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    AIni.writeString(sessao, QStringLiteral("PathSalvar"), PathSalvar());
    AIni.writeString(sessao, QStringLiteral("PathSchemas"), PathSchemas());
    AIni.writeString(sessao, QStringLiteral("IniServicos"), IniServicos());
    AIni.writeBool(sessao, QStringLiteral("SalvarArq"), Salvar);
    AIni.writeBool(sessao, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    AIni.writeBool(sessao, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    AIni.writeBool(sessao, QStringLiteral("SepararPorIE"), SepararPorIE);
    AIni.writeBool(sessao, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    AIni.writeBool(sessao, QStringLiteral("SepararPorAno"), SepararPorAno);
    AIni.writeBool(sessao, QStringLiteral("SepararPorMes"), SepararPorMes());
    AIni.writeBool(sessao, QStringLiteral("SepararPorDia"), SepararPorDia());
    // Settings of the nested download object share the section and are told apart by the Download.
    // prefix.
    AIni.writeString(sessao, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    AIni.writeBool(sessao, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const core::IniFile& AIni)
{
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    setPathSalvar(AIni.readString(sessao, QStringLiteral("PathSalvar"), PathSalvar()));
    setPathSchemas(AIni.readString(sessao, QStringLiteral("PathSchemas"), PathSchemas()));
    setIniServicos(AIni.readString(sessao, QStringLiteral("IniServicos"), IniServicos()));
    Salvar = AIni.readBool(sessao, QStringLiteral("SalvarArq"), Salvar);
    AdicionarLiteral = AIni.readBool(sessao, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    SepararPorCNPJ = AIni.readBool(sessao, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    SepararPorIE = AIni.readBool(sessao, QStringLiteral("SepararPorIE"), SepararPorIE);
    SepararPorModelo = AIni.readBool(sessao, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    SepararPorAno = AIni.readBool(sessao, QStringLiteral("SepararPorAno"), SepararPorAno);
    // The month and day flags go through accessors, unlike the neighbouring flags, which are plain
    // fields.
    setSepararPorMes(AIni.readBool(sessao, QStringLiteral("SepararPorMes"), SepararPorMes()));
    setSepararPorDia(AIni.readBool(sessao, QStringLiteral("SepararPorDia"), SepararPorDia()));
    DownloadDFe.PathDownload = AIni.readString(sessao, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome = AIni.readBool(sessao, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

void TArquivosConfNFe::GravarIni(core::IniFile& AIni)
{
    // Writes the common folders and flags first; the NF-e keys below go to the same section, so
    // their names must not clash with those of the base.
    TArquivosConf::GravarIni(AIni);
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    AIni.writeBool(sessao, QStringLiteral("SalvarEvento"), SalvarEvento);
    AIni.writeBool(sessao, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    AIni.writeBool(sessao, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    AIni.writeBool(sessao, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    AIni.writeString(sessao, QStringLiteral("PathNFe"), PathNFe);
    AIni.writeString(sessao, QStringLiteral("PathInu"), PathInu);
    AIni.writeString(sessao, QStringLiteral("PathEvento"), PathEvento);
    AIni.writeString(sessao, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const core::IniFile& AIni)
{
    // Loads the common part first and then needs its own session test, as the base's early return
    // does not end this method.
    TArquivosConf::LerIni(AIni);
    const QString& sessao = FRaiz.SessaoIni;
    if (sessao.isEmpty())
        return;
    SalvarEvento = AIni.readBool(sessao, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas =
        AIni.readBool(sessao, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    EmissaoPathNFe = AIni.readBool(sessao, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios = AIni.readBool(sessao, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathNFe = AIni.readString(sessao, QStringLiteral("PathNFe"), PathNFe);
    PathInu = AIni.readString(sessao, QStringLiteral("PathInu"), PathInu);
    PathEvento = AIni.readString(sessao, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = AIni.readString(sessao, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

// ---- RespTec and the root ---------------------------------------------------------------------

void TRespTecConf::GravarIni(core::IniFile& AIni, const QString& Sessao) const
{
    // This class has no link to the root, so the caller hands in the section name, and the
    // empty-name rule is applied to that argument.
    if (Sessao.isEmpty())
        return;
    AIni.writeInteger(Sessao, QStringLiteral("IdCSRT"), IdCSRT);
    // Scrambled without ChaveCryptINI, and from UTF-8 bytes, so LerIni has to decode in the
    // opposite order.
    AIni.writeString(Sessao, QStringLiteral("CSRT"), Embaralhado(CSRT.toUtf8()));
}

void TRespTecConf::LerIni(const core::IniFile& AIni, const QString& Sessao)
{
    if (Sessao.isEmpty())
        return;
    IdCSRT = AIni.readInteger(Sessao, QStringLiteral("IdCSRT"), IdCSRT);
    // A file without the CSRT key leaves the present secret alone, while IdCSRT above falls back
    // to its current value through the default.
    if (TemChave(AIni, Sessao, QStringLiteral("CSRT")))
        CSRT = QString::fromUtf8(Desembaralhado(AIni.readString(Sessao, QStringLiteral("CSRT"))));
}

void TConfiguracoes::GravarIni(core::IniFile& AIni)
{
    // Each branch picks its own sections, and no key is written by two branches, so the result
    // does not hinge on the order of these calls.
    FPGeral->GravarIni(AIni);
    FPWebServices->GravarIni(AIni);
    FPCertificados->GravarIni(AIni);
    FPArquivos->GravarIni(AIni);
    // Receives SessaoIni as an argument, where the other branches fetch it through FRaiz.
    FPRespTec.GravarIni(AIni, SessaoIni);
}

void TConfiguracoes::LerIni(const core::IniFile& AIni)
{
    // Nothing is reset beforehand: keys missing from the file keep what the tree holds, so reading
    // a second file lays its values over the first.
    FPGeral->LerIni(AIni);
    FPWebServices->LerIni(AIni);
    FPCertificados->LerIni(AIni);
    FPArquivos->LerIni(AIni);
    FPRespTec.LerIni(AIni, SessaoIni);
}

} // namespace tolv::fiscal
