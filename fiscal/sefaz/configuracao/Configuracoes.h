#pragma once
// The settings tree of the fiscal-document component: the groups Geral, WebServices,
// Certificados, Arquivos and RespTec. Setters that concern the certificate, the proxy, the time-out
// and the back ends also push the value into the component's SSL facade, so the facade mirrors the
// tree. The tree also computes the folders where XML files are saved.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"
#include "fiscal/sefaz/ssl/SSLTipos.h"
#include "platform/toolkit/FusoHorario.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace tolv::core {
class IniFile;
}

namespace tolv::fiscal {

class TConfiguracoes;
class TDFeSSL;
class TFiscalDFe;

// The three back ends together.
enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomIndy, libWinCrypt, libCustom };

class TGeralConf
{
public:
    explicit TGeralConf(TConfiguracoes& Raiz) : FRaiz(Raiz) {}
    virtual ~TGeralConf();
    virtual void Assign(const TGeralConf& De);
    virtual void GravarIni(core::IniFile& AIni);
    virtual void LerIni(const core::IniFile& AIni);

    TSSLLib SSLLib() const { return FSSLLib; }
    // Sets the three back ends of its row; libCustom changes none.
    void setSSLLib(TSSLLib Value);
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void setSSLCryptLib(TSSLCryptLib Value);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void setSSLHttpLib(TSSLHttpLib Value);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib Value);

    TFiscalTipoEmissao FormaEmissao() const { return FFormaEmissao; }
    void setFormaEmissao(TFiscalTipoEmissao Value) { FFormaEmissao = Value; }
    // The tpEmis code (teNormal 1 ... teOffLine 9).
    int FormaEmissaoCodigo() const { return static_cast<int>(FFormaEmissao) + 1; }
    bool Salvar = true;
    bool ExibirErroSchema = true;
    // The default template whenever the stored one is empty or has none of the markers.
    QString FormatoAlerta() const;
    void setFormatoAlerta(const QString& Value) { FFormatoAlerta = Value; }
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

protected:
    TConfiguracoes& FRaiz;

private:
    void RecalcularSSLLib();

    TSSLLib FSSLLib = TSSLLib::libNone;
    TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    bool FAjustandoSSLLib = false;
    TFiscalTipoEmissao FFormaEmissao = TFiscalTipoEmissao::teNormal;
    QString FFormatoAlerta;
};

class TGeralConfNFe : public TGeralConf
{
public:
    using TGeralConf::TGeralConf;
    void Assign(const TGeralConf& De) override;
    void GravarIni(core::IniFile& AIni) override;
    void LerIni(const core::IniFile& AIni) override;

    TnfModeloDF ModeloDF() const { return FModeloDF; }
    void setModeloDF(TnfModeloDF Value) { FModeloDF = Value; }
    int ModeloDFCodigo() const { return FModeloDF == TnfModeloDF::moNFCe ? 65 : 55; }
    TnfVersaoDF VersaoDF = TnfVersaoDF::ve400;
    bool AtualizarXMLCancelado = false;
    QString IdCSC() const { return FIdCSC; }
    // The value as an integer written with six digits ("1" -> "000001"; not a number -> "000000").
    void setIdCSC(const QString& Value);
    QString CSC() const { return FCSC; }
    void setCSC(const QString& Value) { FCSC = Value.trimmed(); }
    TnfVersaoQrCode VersaoQRCode = TnfVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;

private:
    TnfModeloDF FModeloDF = TnfModeloDF::moNFe;
    QString FIdCSC;
    QString FCSC;
};

class TWebServicesConf
{
public:
    explicit TWebServicesConf(TConfiguracoes& Raiz) : FRaiz(Raiz) {}
    void Assign(const TWebServicesConf& De);
    void GravarIni(core::IniFile& AIni);
    void LerIni(const core::IniFile& AIni);

    // Name of the built-in catalogue and stem of the default IniServicos file.
    QString ResourceName = QStringLiteral("FiscalServicos");
    bool Visualizar = false;
    QString UF() const { return FUF; }
    // Only one of the 27 UF abbreviations in upper case; anything else is ignored.
    void setUF(const QString& Value);
    int UFCodigo() const { return FUFCodigo; }
    TFiscalTipoAmbiente Ambiente = TFiscalTipoAmbiente::taHomologacao;
    int AmbienteCodigo() const { return Ambiente == TFiscalTipoAmbiente::taProducao ? 1 : 2; }
    QString ProxyHost() const { return FProxyHost; }
    void setProxyHost(const QString& Value);
    QString ProxyPort() const { return FProxyPort; }
    void setProxyPort(const QString& Value);
    QString ProxyUser() const { return FProxyUser; }
    void setProxyUser(const QString& Value);
    QString ProxyPass() const { return FProxyPass; }
    void setProxyPass(const QString& Value);
    unsigned AguardarConsultaRet = 0;
    int Tentativas() const { return FTentativas; }
    void setTentativas(int Value) { FTentativas = Value <= 0 ? 5 : Value; }
    unsigned IntervaloTentativas() const { return FIntervaloTentativas; }
    void setIntervaloTentativas(unsigned Value) { FIntervaloTentativas = Value < 1000 ? 1000 : Value; }
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    // The services catalogue text.
    QString Params;
    // Params := the IniServicos file when it exists and is not empty, else the built-in catalogue.
    void LerParams();
    int TimeOut() const { return FTimeOut; }
    void setTimeOut(int Value);
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void setTimeOutPorThread(bool Value);
    QString QuebradeLinha = QStringLiteral("|");
    tolv::toolkit::ConfiguracaoFusoHorario TimeZoneConf;
    TSSLType SSLType() const { return FSSLType; }
    void setSSLType(TSSLType Value);

private:
    TConfiguracoes& FRaiz;
    QString FUF = QStringLiteral("SP");
    int FUFCodigo = 35;
    QString FProxyHost, FProxyPort, FProxyUser, FProxyPass;
    int FTentativas = 5;
    unsigned FIntervaloTentativas = 1000;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    TSSLType FSSLType = TSSLType::LT_TLSv1_2;
};

class TCertificadosConf
{
public:
    explicit TCertificadosConf(TConfiguracoes& Raiz) : FRaiz(Raiz) {}
    void Assign(const TCertificadosConf& De);
    void GravarIni(core::IniFile& AIni);
    void LerIni(const core::IniFile& AIni);

    QString URLPFX() const { return FURLPFX; }
    void setURLPFX(const QString& Value);
    QString ArquivoPFX() const { return FArquivoPFX; }
    void setArquivoPFX(const QString& Value);
    QByteArray DadosPFX() const { return FDadosPFX; }
    void setDadosPFX(const QByteArray& Value);
    QString NumeroSerie() const { return FNumeroSerie; }
    // Blanks removed, upper-cased.
    void setNumeroSerie(const QString& Value);
    // Kept scrambled in memory with a key drawn at each change.
    QByteArray Senha() const;
    void setSenha(const QByteArray& Value);
    bool VerificarValidade = true;

private:
    TConfiguracoes& FRaiz;
    QString FURLPFX, FArquivoPFX, FNumeroSerie;
    QByteArray FDadosPFX;
    QByteArray FSenha;
    QByteArray FK;
};

// Order of the folder levels of saved files.
enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

struct TDownloadConf
{
    QString PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf
{
public:
    explicit TArquivosConf(TConfiguracoes& Raiz) : FRaiz(Raiz) {}
    virtual ~TArquivosConf();
    virtual void Assign(const TArquivosConf& De);
    virtual void GravarIni(core::IniFile& AIni);
    virtual void LerIni(const core::IniFile& AIni);

    // <base>/Docs/ unless set; always with a trailing '/'.
    QString PathSalvar();
    void setPathSalvar(const QString& Value) { FPathSalvar = Value; }
    // <base>/Schemas/ unless set; always with a trailing '/'.
    QString PathSchemas();
    void setPathSchemas(const QString& Value) { FPathSchemas = Value; }
    // <base>/<ResourceName>.ini unless set.
    QString IniServicos();
    void setIniServicos(const QString& Value) { FIniServicos = Value; }
    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return FSepararPorMes; }
    // Clearing it also clears SepararPorDia.
    void setSepararPorMes(bool Value);
    bool SepararPorDia() const { return FSepararPorDia; }
    // Setting it also sets SepararPorMes.
    void setSepararPorDia(bool Value);
    QList<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

    // The folder of a document file (created): the base (APath, else PathSalvar), then one level
    // per item of OrdenacaoPath, which the first call fills from the flags when it is empty.
    QString GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ = {},
                    const QString& IE = {}, const QDateTime& Data = {}, const QString& ModeloDescr = {});
    QString GetPathDownload(const QString& xNome = {}, const QString& CNPJ = {}, const QString& IE = {},
                            const QDateTime& Data = {});
    QString GetPathDownloadEvento(TFiscalTipoEvento tipoEvento, const QString& xNome = {}, const QString& CNPJ = {},
                                  const QString& IE = {}, const QDateTime& Data = {});

protected:
    TConfiguracoes& FRaiz;

private:
    QString FPathSalvar, FPathSchemas, FIniServicos;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
};

class TArquivosConfNFe : public TArquivosConf
{
public:
    using TArquivosConf::TArquivosConf;
    void Assign(const TArquivosConf& De) override;
    void GravarIni(core::IniFile& AIni) override;
    void LerIni(const core::IniFile& AIni) override;

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;

    // Modelo 55 "NFe", 65 "NFCe", 0 the component's model; the literal is also the model level.
    QString GetPathNFe(const QDateTime& Data = {}, const QString& CNPJ = {}, const QString& IE = {}, int Modelo = 0);
    QString GetPathInu(const QString& CNPJ = {}, const QString& IE = {}, int AModelo = 0);
    QString GetPathEvento(TFiscalTipoEvento tipoEvento, const QString& CNPJ = {}, const QString& IE = {},
                          const QDateTime& Data = {});
};

struct TRespTecConf
{
    int IdCSRT = 0;
    QString CSRT;
    void GravarIni(core::IniFile& AIni, const QString& Sessao) const;
    void LerIni(const core::IniFile& AIni, const QString& Sessao);
};

class TConfiguracoes
{
public:
    // Owner: the component whose SSL facade the settings reach (none: they reach nothing).
    explicit TConfiguracoes(TFiscalDFe* AOwner = nullptr, const QString& aSessaoIni = {});
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    // Every setting of the other tree through the setters (the password in plain).
    virtual void Assign(const TConfiguracoes& De);
    // WebServices.Params := the file's lines; "Arquivo de Parâmetro não encontrado: " when missing.
    void LerParams(const QString& NomeArqParams);

    // The settings into an INI (sections "DFe", "Proxy" and SessaoIni; SessaoIni's keys only when
    // it is set; enumerations as ordinals; SSLLib and OrdenacaoPath not stored), saved by the
    // caller. No secret is written in the clear: the certificate and proxy passwords are the
    // cyclic XOR with ChaveCryptINI in Base64 when that key is set, otherwise they are scrambled
    // with the program's key (platform/crypto/Scrambling.h), as the PFX bytes, the CSC and the CSRT
    // always are.
    void GravarIni(core::IniFile& AIni);
    // The same keys back, through the setters, the current values as defaults (an ordinal out of
    // range keeps the current value). Raises tolv::core::ConversionError when a secret does not
    // unscramble.
    void LerIni(const core::IniFile& AIni);

    TGeralConf& Geral() { return *FPGeral; }
    TWebServicesConf& WebServices() { return *FPWebServices; }
    TCertificadosConf& Certificados() { return *FPCertificados; }
    TArquivosConf& Arquivos() { return *FPArquivos; }
    TRespTecConf& RespTec() { return FPRespTec; }

    QString SessaoIni;
    QByteArray ChaveCryptINI;

    TFiscalDFe* Owner() const { return FOwner; }
    // The owner's SSL facade, or none.
    TDFeSSL* SSL() const;

protected:
    // Builds the groups; subclasses substitute their own.
    void CriarGrupos(std::unique_ptr<TGeralConf> Geral, std::unique_ptr<TArquivosConf> Arquivos);

private:
    TFiscalDFe* FOwner;
    std::unique_ptr<TGeralConf> FPGeral;
    std::unique_ptr<TWebServicesConf> FPWebServices;
    std::unique_ptr<TCertificadosConf> FPCertificados;
    std::unique_ptr<TArquivosConf> FPArquivos;
    TRespTecConf FPRespTec;
};

class TConfiguracoesNFe : public TConfiguracoes
{
public:
    explicit TConfiguracoesNFe(TFiscalDFe* AOwner = nullptr);
    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
};

} // namespace tolv::fiscal
