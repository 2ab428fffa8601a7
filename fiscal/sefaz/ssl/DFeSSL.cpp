/*
 * The facade through which the fiscal code signs, validates, hashes and sends. It holds the
 * settings and three exchangeable back ends, for cryptography, HTTP and XML signatures, and hands
 * calls on to them after checking arguments. A new certificate source or password unloads the
 * current certificate, so that a later load uses the new one. Enviar loads the certificate if
 * needed and then sends in one of three ways: directly, in a thread while the caller is called
 * back, or in a thread with a deadline. These sends share one lock, and those that miss their
 * deadline are kept until they can be released.
 */
#include "fiscal/sefaz/ssl/DFeSSL.h"

#include "fiscal/sefaz/ssl/SenhaMemoria.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeHttpOpenSSL.h"
#include "fiscal/sefaz/ssl/DFeOpenSSL.h"
#include "fiscal/sefaz/ssl/DFeSSLCryptClass.h"
#include "fiscal/sefaz/ssl/DFeSendThread.h"
#include "fiscal/sefaz/ssl/DFeSSLHttpClass.h"
#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"
#include "fiscal/sefaz/ssl/DFeSSLXmlSignLibXml2.h"
#include "fiscal/sefaz/ssl/DFeWinCrypt.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"

#include <exception>
#include <atomic>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <array>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Factories registered here are shared by every TDFeSSL in the process. Each array has one slot
// per library value, and trava guards both.
struct Fabricas
{
    std::mutex trava;
    std::array<TDFeSSL::TFabricaTransporte, kQuantidadeTSSLHttpLib> transportes;
    std::array<TDFeSSL::TFabricaAssinador, kQuantidadeTSSLXmlSignLib> assinadores;
};

Fabricas& fabricas()
{
    // A local static is created at first use and by one thread only, so a factory can be
    // registered even while other globals are still being set up.
    static Fabricas f;
    return f;
}


QByteArray Saida(const QByteArray& Binario, TSSLHashOutput ModoSaida)
{
    switch (ModoSaida) {
    case TSSLHashOutput::outHexa: return Binario.toHex().toUpper();
    case TSSLHashOutput::outBase64: return Binario.toBase64();
    case TSSLHashOutput::outBinary: break;
    }
    return Binario;
}

// The last line gets its CRLF too: "a" and "b" give six bytes. An empty list gives no bytes, which
// CalcHash refuses.
QByteArray Linhas(const QStringList& Lista)
{
    QByteArray bytes;
    for (const QString& linha : Lista)
        bytes += linha.toUtf8() + "\r\n";
    return bytes;
}

// The block size to which HMAC pads its key, not the digest's length: SHA-1 and SHA-256 use 64
// bytes, SHA-512 uses 128.
int TamanhoBloco(TSSLDgst Digest)
{
    switch (Digest) {
    case TSSLDgst::dgstMD2: return 16;
    case TSSLDgst::dgstSHA512: return 128;
    default: return 64;
    }
}

} // namespace

void TDFeSSL::DefinirFabricaTransporte(TSSLHttpLib Lib, TFabricaTransporte Fabrica)
{
    std::lock_guard trava(fabricas().trava);
    fabricas().transportes[static_cast<size_t>(Lib)] = std::move(Fabrica);
}

void TDFeSSL::DefinirFabricaAssinador(TSSLXmlSignLib Lib, TFabricaAssinador Fabrica)
{
    std::lock_guard trava(fabricas().trava);
    fabricas().assinadores[static_cast<size_t>(Lib)] = std::move(Fabrica);
}

TDFeSSL::TDFeSSL()
{
    Clear();
}

TDFeSSL::~TDFeSSL()
{
    for (const auto& envio : FEnviosAbandonados)
        envio->Abortar();
    FEnviosAbandonados.clear(); // the workers hold the send lock and read the settings
    if (FSSLCryptClass)
        FSSLCryptClass->DescarregarCertificado();
    // The back ends hold a reference to this facade, so they go while its settings still exist.
    FSSLCryptClass.reset();
    FSSLHttpClass.reset();
    FSSLXmlSignClass.reset();
}

void TDFeSSL::Clear()
{
    if (FSSLCryptClass)
        FSSLCryptClass->DescarregarCertificado();
    FSSLCryptClass.reset();
    // The base classes stand in while no library is chosen, so that methods can use the pointers
    // without a null check.
    FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
    FSSLCryptLib = TSSLCryptLib::cryNone;
    FSSLHttpClass.reset();
    FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this);
    FSSLHttpLib = TSSLHttpLib::httpNone;
    FSSLXmlSignClass.reset();
    FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
    FSSLXmlSignLib = TSSLXmlSignLib::xsNone;

    FSSLType = TSSLType::LT_TLSv1_2;
    FSSLDgst = TSSLDgst::dgstSHA1;
    FStoreLocation = TSSLStoreLocation::slCurrentUser;
    FStoreName = QStringLiteral("My");
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    FSenha.clear();
    FK.clear();
    FProxyHost.clear();
    FProxyPort.clear();
    FProxyUser.clear();
    FProxyPass.clear();
    FTimeOut = 5000;
    FTimeOutPorThread = false;
    FNameSpaceURI.clear();
    FUseCertificateHTTP = true;
}

// ---- Back ends --------------------------------------------------------------------------------

void TDFeSSL::setSSLCryptLib(TSSLCryptLib Value)
{
    if (Value == FSSLCryptLib)
        return;
    if (Value == TSSLCryptLib::cryCapicom)
        throw EFiscalDFeException(QStringLiteral("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"));
    // The old back end goes, with its certificate, record and list, before the new one comes.
    FSSLCryptClass->DescarregarCertificado();
    FSSLCryptClass.reset();
    switch (Value) {
    case TSSLCryptLib::cryOpenSSL: FSSLCryptClass = std::make_unique<TDFeOpenSSL>(*this); break;
    case TSSLCryptLib::cryWinCrypt: FSSLCryptClass = std::make_unique<TDFeWinCrypt>(*this); break;
    default: FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this); break;
    }
    FSSLCryptLib = Value;
}

void TDFeSSL::setSSLHttpLib(TSSLHttpLib Value)
{
    if (Value == FSSLHttpLib)
        return;
    FSSLHttpClass.reset();
    FSSLHttpClass = NovoTransporte(Value);
    FSSLHttpLib = Value;
}

// Gives a new transport on each call, for setSSLHttpLib and for the sends of EnviarPorThread. A
// registered factory comes before the built-in choice.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::NovoTransporte(TSSLHttpLib Lib)
{
    TFabricaTransporte fabrica;
    {
        // The factory is copied under the lock and called outside it, so a factory may itself
        // register or create back ends without waiting for the same mutex.
        std::lock_guard trava(fabricas().trava);
        fabrica = fabricas().transportes[static_cast<size_t>(Lib)];
    }
    if (fabrica)
        return fabrica(*this);
    if (Lib == TSSLHttpLib::httpOpenSSL || Lib == TSSLHttpLib::httpWinHttp || Lib == TSSLHttpLib::httpWinINet)
        return std::make_unique<TDFeHttpOpenSSL>(*this); // the Windows engines are not here
    return std::make_unique<TDFeSSLHttpClass>(*this);
}

void TDFeSSL::setSSLXmlSignLib(TSSLXmlSignLib Value)
{
    if (Value == FSSLXmlSignLib)
        return;
    // These libraries are refused before the registry is looked at, so a factory registered for
    // them is not used, and the current signer stays.
    switch (Value) {
    case TSSLXmlSignLib::xsXmlSec:
        throw EFiscalDFeException(QStringLiteral(
            "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}"));
    case TSSLXmlSignLib::xsMsXml:
        throw EFiscalDFeException(QStringLiteral("Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"));
    case TSSLXmlSignLib::xsMsXmlCapicom:
        throw EFiscalDFeException(QStringLiteral(
            "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação {$DEFINE DFE_SEM_MSXML}"));
    default: break;
    }
    TFabricaAssinador fabrica;
    {
        std::lock_guard trava(fabricas().trava);
        fabrica = fabricas().assinadores[static_cast<size_t>(Value)];
    }
    FSSLXmlSignClass.reset();
    if (fabrica)
        FSSLXmlSignClass = fabrica(*this);
    else if (Value == TSSLXmlSignLib::xsLibXml2)
        FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
    else
        FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
    FSSLXmlSignLib = Value;
}

// ---- Certificate sources ----------------------------------------------------------------------

void TDFeSSL::setArquivoPFX(const QString& Value)
{
    // The same path again changes nothing, so a loaded certificate stays. An empty path is only
    // stored; the other sources and the certificate are left alone.
    if (Value == FArquivoPFX)
        return;
    FArquivoPFX = Value;
    if (Value.isEmpty())
        return;
    // The serial number and bytes of an earlier source are dropped so that they cannot stand for
    // the new file. The URL stays, and setURLPFX likewise leaves the path.
    FNumeroSerie.clear();
    FDadosPFX.clear();
    DescarregarCertificado();
}

void TDFeSSL::setURLPFX(const QString& Value)
{
    if (Value == FURLPFX)
        return;
    FURLPFX = Value;
    if (Value.isEmpty())
        return;
    FNumeroSerie.clear();
    FDadosPFX.clear();
    DescarregarCertificado();
}

void TDFeSSL::setDadosPFX(const QByteArray& Value)
{
    if (Value == FDadosPFX)
        return;
    FDadosPFX = Value;
    if (Value.isEmpty())
        return;
    FArquivoPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    DescarregarCertificado();
}

void TDFeSSL::setNumeroSerie(const QString& Value)
{
    if (Value == FNumeroSerie)
        return;
    // Spaces go and letters are raised, so "0a 1b 2c" is stored as "0A1B2C", the same form that
    // openssl::NumeroSerie gives.
    QString normalizado = Value;
    normalizado.remove(QLatin1Char(' '));
    FNumeroSerie = normalizado.toUpper().trimmed();
    if (FNumeroSerie.isEmpty())
        return;
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    DescarregarCertificado();
}

void TDFeSSL::RestaurarFontes(const QString& URL, const QString& Arquivo, const QByteArray& Dados)
{
    // Writes the fields without the setters, which would clear each other's values and unload the
    // certificate.
    FURLPFX = URL;
    FArquivoPFX = Arquivo;
    FDadosPFX = Dados;
}

QByteArray TDFeSSL::Senha() const
{
    // The same function with the same key turns the stored bytes back, so FK and FSenha must
    // change together.
    return EmbaralharSenhaMemoria(FSenha, FK.toLatin1());
}

void TDFeSSL::setSenha(const QByteArray& Value)
{
    // Setting the password already in use keeps the certificate loaded. After Clear, FK is empty
    // and the comparison is skipped.
    if (!FK.isEmpty() && EmbaralharSenhaMemoria(Value, FK.toLatin1()) == FSenha)
        return;
    // A new password gets a key from the time of day, such as 143005123 for 14:30:05.123. It is
    // stored because Senha needs it to turn the bytes back.
    FK = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    FSenha = EmbaralharSenhaMemoria(Value, FK.toLatin1());
    DescarregarCertificado();
}

// ---- Certificate ------------------------------------------------------------------------------

bool TDFeSSL::CertificadoLido() const
{
    return FSSLCryptClass && FSSLCryptClass->CertificadoLido();
}

void* TDFeSSL::CertContextWinApi()
{
    FSSLCryptClass->CarregarCertificadoSeNecessario();
    return FSSLCryptClass->CertContextWinApi();
}

QString TDFeSSL::CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
QDateTime TDFeSSL::CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
QString TDFeSSL::CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
QString TDFeSSL::CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
QString TDFeSSL::CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
QString TDFeSSL::CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
QString TDFeSSL::CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
TSSLTipoCertificado TDFeSSL::CertTipo() { return FSSLCryptClass->CertTipo(); }
TDadosCertificado& TDFeSSL::DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
TListaCertificados& TDFeSSL::ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }

void TDFeSSL::CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
void TDFeSSL::CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }

void TDFeSSL::DescarregarCertificado()
{
    if (FSSLCryptClass)
        FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }

QString TDFeSSL::SelecionarCertificado()
{
    const QString serie = FSSLCryptClass->SelecionarCertificado();
    if (!serie.isEmpty())
        CarregarCertificado();
    return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const QByteArray& DadosX509Base64)
{
    // The old certificate goes in any case, so after empty input none is loaded.
    DescarregarCertificado();
    if (DadosX509Base64.isEmpty())
        return false;
    return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const QString& CNPJDocumento)
{
    const QString documento = tolv::toolkit::SomenteNumeros(CNPJDocumento);
    if (documento.size() != 14)
        return; // a CPF issuer passes unchecked
    const QString certificado = tolv::toolkit::SomenteNumeros(CertCNPJ());
    // Without a 14-digit number in the certificate there is nothing to compare, and the method
    // returns before ValidarCNPJ is asked about the document.
    if (certificado.size() != 14)
        return;
    const QString erro = tolv::toolkit::ValidarCNPJ(documento);
    if (!erro.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Erro CNPJ Documento: ") + erro);
    // Only the first eight digits, the company's root, are compared, so a branch may use the head
    // office's certificate: 11222333000181 matches 11222333000262.
    if (documento.left(8) != certificado.left(8))
        throw EFiscalDFeException(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

// ---- Signing and validation -------------------------------------------------------------------

QString TDFeSSL::Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                         const QString& SignatureNode, const QString& SelectionNamespaces,
                         const QString& IdSignature, const QString& IdAttr, const QString& IdSignatureValue)
{
    QString declaracao;
    // The declaration is remembered only if it names UTF-8 within the first 50 characters. The
    // search runs on a lower-case copy, but the text kept comes from the original with its letter
    // case.
    const QString inicio = ConteudoXML.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"));
    if (encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding) >= 0) {
        const qsizetype abre = ConteudoXML.indexOf(QLatin1String("<?"));
        const qsizetype fecha = abre >= 0 ? ConteudoXML.indexOf(QLatin1String("?>"), abre) : -1;
        if (fecha >= 0)
            declaracao = ConteudoXML.mid(abre, fecha + 2 - abre);
    }

    // The handler gets a copy. If it changes the text, that counts as the signed document and is
    // returned as it is, without calling the back end or restoring the declaration.
    if (FAntesDeAssinar) {
        QString texto = ConteudoXML;
        FAntesDeAssinar(texto, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
        if (texto != ConteudoXML)
            return texto;
    }

    QString assinado = FSSLXmlSignClass->Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                                 SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue);
    // The signer may drop or rewrite the declaration, so the original one is put back. This does
    // not disturb the signature, since XML canonicalisation leaves the declaration out.
    if (!declaracao.isEmpty()) {
        const qsizetype abre = assinado.indexOf(QLatin1String("<?xml"));
        if (abre < 0) {
            assinado.prepend(declaracao);
        } else {
            const qsizetype fecha = assinado.indexOf(QLatin1String("?>"), abre);
            if (fecha >= 0 && assinado.mid(abre, fecha + 2 - abre) != declaracao)
                assinado.replace(abre, fecha + 2 - abre, declaracao);
        }
    }
    return assinado;
}

bool TDFeSSL::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    MsgErro.clear();
    if (ArqSchema.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFileInfo::exists(ArqSchema))
        throw EFiscalDFeException(QStringLiteral("Arquivo ") + kCRLF + ArqSchema + kCRLF + QStringLiteral("Não encontrado"));
    return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                                  const QString& SignatureNode, const QString& SelectionNamespaces,
                                  const QString& IdSignature, const QString& IdAttr)
{
    MsgErro.clear();
    return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode,
                                                 SelectionNamespaces, IdSignature, IdAttr);
}

// ---- Digests ----------------------------------------------------------------------------------

QByteArray TDFeSSL::CalcHash(QIODevice* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    if (!AStream)
        throw EFiscalDFeException(QStringLiteral("Stream inválido"));
    // Empty input throws and does not give the digest of nothing; the overloads below end here and
    // behave the same.
    if (AStream->size() == 0)
        throw EFiscalDFeException(QStringLiteral("Stream vazio"));
    return Saida(FSSLCryptClass->CalcHash(*AStream, Digest, Assina), ModoSaida);
}

QByteArray TDFeSSL::CalcHash(const QByteArray& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    // QBuffer is given an array it may change, so a local copy is used. It is declared first and
    // therefore outlives the buffer.
    QByteArray dados = BinaryString;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::ReadOnly);
    return CalcHash(&buffer, Digest, ModoSaida, Assina);
}

QByteArray TDFeSSL::CalcHash(const QStringList& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    return CalcHash(Linhas(AStringList), Digest, ModoSaida, Assina);
}

QByteArray TDFeSSL::CalcHashArquivo(const QString& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    QFile arquivo(NomeArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw tolv::core::FileError(QStringLiteral("Não foi possível abrir o arquivo: ") + NomeArquivo);
    return CalcHash(&arquivo, Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(QIODevice* AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    if (!AStream)
        throw EFiscalDFeException(QStringLiteral("Stream inválido"));
    if (AStream->size() == 0)
        throw EFiscalDFeException(QStringLiteral("Stream vazio"));
    if (Hash.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Hash vazio"));
    return FSSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QByteArray& SourceString, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    QByteArray dados = SourceString;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::ReadOnly);
    return ValidarHash(&buffer, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QStringList& AStringList, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    return ValidarHash(Linhas(AStringList), Digest, Hash, Assinado);
}

QByteArray TDFeSSL::CalcHMAC(const QByteArray& BinaryString, const QByteArray& AKey, TSSLDgst Digest)
{
    const int bloco = TamanhoBloco(Digest);
    QByteArray chave = AKey;
    // A key longer than the block is replaced by its digest: with SHA-1 an 80-byte key becomes 20
    // bytes and is padded with 44 zeros to 64. A key of exactly 64 bytes is used as it is.
    if (chave.size() > bloco)
        chave = CalcHash(chave, Digest, TSSLHashOutput::outBinary, false);
    chave.append(QByteArray(bloco - chave.size(), '\0'));
    QByteArray interna(bloco, '\0');
    QByteArray externa(bloco, '\0');
    for (int i = 0; i < bloco; ++i) {
        // 0x36 and 0x5c are the inner and outer pad bytes that HMAC prescribes; with other values
        // the result would not match other implementations.
        interna[i] = static_cast<char>(chave.at(i) ^ 0x36);
        externa[i] = static_cast<char>(chave.at(i) ^ 0x5c);
    }
    // The pad block makes the input non-empty, so an empty message or key does not run into
    // CalcHash's error for an empty stream.
    const QByteArray resumo = CalcHash(interna + BinaryString, Digest, TSSLHashOutput::outBinary, false);
    return CalcHash(externa + resumo, Digest, TSSLHashOutput::outBinary, false);
}

// ---- HTTP -------------------------------------------------------------------------------------

QString TDFeSSL::Enviar(QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                        const QString& AMimeType, const QString& AAuthorizationHeader, bool AValidateReturnCode)
{
    // The load happens in the caller's thread, before any lock or worker, so a failure is thrown
    // straight to the caller.
    if (FUseCertificateHTTP)
        CarregarCertificadoSeNecessario();
    const QString mimeType = AMimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : AMimeType;
    if (FTimeOutPorThread)
        return EnviarPorThread(ConteudoXML, AURL, ASoapAction, mimeType);
    if (AoAguardar)
        return EnviarAguardando(ConteudoXML, AURL, ASoapAction, mimeType, AAuthorizationHeader, AValidateReturnCode);
    // One send at a time, because the back end keeps the request and the answer in its own fields.
    std::lock_guard trava(FHttpSendCriticalSection);
    return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mimeType, AAuthorizationHeader, AValidateReturnCode);
}

QString TDFeSSL::EnviarAguardando(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                                  const QString& AMimeType, const QString& AAuthorizationHeader, bool AValidateReturnCode)
{
    QString resposta;
    std::exception_ptr erro;
    std::mutex guarda;
    std::condition_variable fim;
    bool terminado = false;
    // The worker writes to locals of this function by reference, so join has to come before the
    // return.
    std::thread envio([&] {
        try {
            // This lock is released at the end of the try block, before terminado is set, so
            // another waiting send can go on at once.
            std::lock_guard trava(FHttpSendCriticalSection);
            resposta = FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, AMimeType, AAuthorizationHeader,
                                             AValidateReturnCode);
        } catch (...) {
            // An exception leaving a thread function would end the program, so it is kept here and
            // thrown again in the caller's thread.
            erro = std::current_exception();
        }
        std::lock_guard trava(guarda);
        terminado = true;
        fim.notify_one();
    });
    // The caller is called back at least every 20 ms to keep itself painted, and wakes the moment
    // the worker ends.
    for (;;) {
        // Called without guarda held, so the worker can report its end meanwhile. The predicate
        // below then sees terminado even if the notification came before the wait.
        AoAguardar();
        std::unique_lock trava(guarda);
        if (fim.wait_for(trava, std::chrono::milliseconds(20), [&] { return terminado; }))
            break;
    }
    envio.join();
    if (erro)
        std::rethrow_exception(erro);
    return resposta;
}

QString TDFeSSL::EnviarPorThread(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                                 const QString& AMimeType)
{
    std::erase_if(FEnviosAbandonados, [](const auto& envio) { return envio->Terminado(); });

    using Relogio = std::chrono::steady_clock;
    // The division keeps whole seconds: 5000 ms gives 5, and 5900 ms gives 5 too.
    const auto prazo = Relogio::now() + std::chrono::seconds(FTimeOut / 1000);
    // The worker gets a transport of its own, so a send given up on does not write to
    // FSSLHttpClass afterwards.
    auto envio = std::make_unique<TDFeSendThread>(FHttpSendCriticalSection, NovoTransporte(FSSLHttpLib), AMimeType,
                                                  ASoapAction, AURL, ConteudoXML);
    while (!envio->Terminado() && Relogio::now() < prazo) {
        if (AoAguardar)
            AoAguardar();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Read once: the worker may end at any moment, and asking again could mix the codes of a
    // finished send with an empty answer.
    const bool terminado = envio->Terminado();
    const QString resposta = terminado ? envio->Resposta() : QString();
    const QString erro = terminado ? envio->MensagemErro() : QString();
    // The worker's codes are this facade's last request's (a worker given up has none).
    FSSLHttpClass->DefinirCodigos(terminado ? envio->CodigoHTTP() : 0, terminado ? envio->CodigoInterno() : 0);
    if (!terminado) {
        // Destroying the object here could make the caller wait for the worker, so it is only told
        // to stop and is kept until a later call or the destructor releases it.
        envio->Abortar();
        FEnviosAbandonados.push_back(std::move(envio));
    }
    if (!erro.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Erro na thread de envio: ") + erro);
    // A send that ended without an error but with an empty answer is reported in the same way as a
    // missed deadline.
    if (resposta.isEmpty())
        throw EFiscalDFeException(QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    return resposta;
}

void TDFeSSL::HTTPMethod(const QString& AMethod, const QString& AURL)
{
    FSSLHttpClass->HTTPMethod(AMethod, AURL);
}

QByteArray TDFeSSL::HTTPGet(const QString& AURL)
{
    FSSLHttpClass->Clear();
    FSSLHttpClass->HTTPMethod(QStringLiteral("GET"), AURL);
    return FSSLHttpClass->DataResp();
}

QByteArray TDFeSSL::HTTPPost(const QByteArray& ADataToSend, const QString& AURL)
{
    FSSLHttpClass->Clear();
    // The data goes in after Clear and before HTTPMethod, which sends it.
    FSSLHttpClass->DataReq() = ADataToSend;
    FSSLHttpClass->HTTPMethod(QStringLiteral("POST"), AURL);
    return FSSLHttpClass->DataResp();
}

// After EnviarPorThread these are the codes copied from its worker, since DefinirCodigos puts them
// into this same back end.
int TDFeSSL::HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode(); }
int TDFeSSL::InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode(); }

} // namespace tolv::fiscal
