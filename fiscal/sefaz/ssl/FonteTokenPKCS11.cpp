/*
 * Lists and loads certificates held on cards and tokens through libp11, one PKCS#11 module at a
 * time. A process-wide registry shares each module by path through weak pointers, and the module's
 * own lock guards its slots, its login state and its count of loaded certificates. Loading finds
 * the serial, logs in if the token is not yet logged in, then ties the key to a session object
 * that keeps the module alive. Sessions count per token, and the last one to go logs it out. The
 * registry lock covers loading and unloading of modules.
 */
#include "fiscal/sefaz/ssl/FonteTokenPKCS11.h"

#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"
#include "platform/core/BasePath.h"
#include "platform/core/IniFile.h"

#include <QFileInfo>

#include <libp11.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <map>
#include <mutex>

namespace tolv::fiscal {

EFiscalDFePINCertificado::~EFiscalDFePINCertificado() = default;

namespace {

// PKCS#11 return values the PIN handling tells apart.
constexpr unsigned long kCkrPinIncorreto = 0xA0;
constexpr unsigned long kCkrPinBloqueado = 0xA4;
// Carregar takes this answer to a login as success, since the token is then usable.
constexpr unsigned long kCkrUsuarioJaConectado = 0x100;

const QString kCRLF = QStringLiteral("\r\n");

// The one PIN request of the process, with the lock that guards replacing and copying it.
struct Pedido
{
    std::mutex trava;
    TFonteTokenPKCS11::TPedidoPIN funcao;
};

Pedido& pedido()
{
    static Pedido p;
    return p;
}

// Eight upper-case hexadecimal digits.
QString Hexa(unsigned long codigo)
{
    // The zero padding keeps the width fixed: 0xA0 becomes "000000A0".
    return QStringLiteral("%1").arg(codigo, 8, 16, QLatin1Char('0')).toUpper();
}

// The PKCS#11 code of the error libp11 queued last (0 when it queued none of its own), the queue
// emptied.
unsigned long CodigoPKCS11()
{
    unsigned long codigo = 0;
    // An error from another OpenSSL library carries a different library number and gives 0, so its
    // reason is not mistaken for a PKCS#11 code.
    const unsigned long erro = ERR_peek_last_error();
    if (erro != 0 && ERR_GET_LIB(erro) == ERR_get_CKR_code())
        codigo = static_cast<unsigned long>(ERR_GET_REASON(erro));
    ERR_clear_error();
    return codigo;
}

// One module loaded into the process: its context and its slot list. Every call into it goes under its
// lock; the count of loaded certificates per token decides when the token is logged out.
class ModuloPKCS11
{
public:
    explicit ModuloPKCS11(const QString& Caminho) : caminho(Caminho) {}
    ~ModuloPKCS11()
    {
        // Teardown runs in the reverse order of loading: slots, then the module, then the context.
        // The checks let it also clean up a module whose loading stopped halfway, as when Abrir
        // throws.
        if (leitoras)
            PKCS11_release_all_slots(ctx, leitoras, quantidade);
        if (ctx) {
            if (carregado)
                PKCS11_CTX_unload(ctx);
            PKCS11_CTX_free(ctx);
        }
        ERR_clear_error();
    }
    ModuloPKCS11(const ModuloPKCS11&) = delete;
    ModuloPKCS11& operator=(const ModuloPKCS11&) = delete;

    // The module of that path, loaded when nobody holds it yet.
    static std::shared_ptr<ModuloPKCS11> Abrir(const QString& Caminho);

    // The tokens present, with the holders' certificates of each (no certificate of an authority).
    template <typename Visitar>
    void PercorrerCertificados(Visitar&& visitar)
    {
        for (unsigned i = 0; i < quantidade; ++i) {
            PKCS11_SLOT* slot = &leitoras[i];
            // An empty reader has no token, and an uninitialized token has no certificates to
            // offer.
            if (!slot->token || !slot->token->initialized)
                continue;
            PKCS11_CERT* certificados = nullptr;
            unsigned n = 0;
            // A token that cannot be read is skipped, so that the other tokens are still visited.
            if (PKCS11_enumerate_certs(slot->token, &certificados, &n) != 0) {
                ERR_clear_error();
                continue;
            }
            for (unsigned c = 0; c < n; ++c) {
                X509* x509 = certificados[c].x509;
                // A nonzero result marks a certificate that is, or may be, an authority's;
                // holders' certificates give 0.
                if (!x509 || X509_check_ca(x509) != 0)
                    continue;
                // The pointers passed belong to libp11 and stay usable while the module is held,
                // so the visitor must not free them.
                if (!visitar(slot, &certificados[c]))
                    return;
            }
        }
    }

    QString caminho;
    std::mutex trava;
    PKCS11_CTX* ctx = nullptr;
    PKCS11_SLOT* leitoras = nullptr;
    unsigned quantidade = 0;
    bool carregado = false;
    std::map<PKCS11_SLOT*, int> carregados; // loaded certificates per token
};

// Modules by path; a module lives while a listing or a loaded certificate holds it. The lock is
// recursive: a module released while the registry is read unloads under it.
std::recursive_mutex& travaRegistro()
{
    static std::recursive_mutex trava;
    return trava;
}

std::map<QString, std::weak_ptr<ModuloPKCS11>>& registro()
{
    static std::map<QString, std::weak_ptr<ModuloPKCS11>> modulos;
    return modulos;
}

std::shared_ptr<ModuloPKCS11> ModuloPKCS11::Abrir(const QString& Caminho)
{
    // Held through the whole load, so two threads asking for the same new path do not both load
    // it.
    std::lock_guard trava(travaRegistro());
    auto& modulos = registro();
    // An unknown path gets an empty entry here and an unloaded module leaves an expired one; both
    // give null and fall through to a fresh load.
    if (auto existente = modulos[Caminho].lock())
        return existente;

    if (!QFileInfo(Caminho).isFile())
        throw EFiscalDFeException(QStringLiteral("Módulo PKCS#11 do certificado A3 não encontrado: ") + Caminho);
    // The deleter takes the registry lock, so an unload does not run in the middle of another
    // module's load. When a throw below drops modulo, this thread already holds that lock, which
    // is why it is recursive.
    auto modulo = std::shared_ptr<ModuloPKCS11>(new ModuloPKCS11(Caminho), [](ModuloPKCS11* m) {
        std::lock_guard trava(travaRegistro());
        delete m;
    });
    ERR_clear_error();
    modulo->ctx = PKCS11_CTX_new();
    if (!modulo->ctx)
        throw EFiscalDFeException(QStringLiteral("Não foi possível iniciar o módulo PKCS#11: ") + Caminho);
    const QByteArray nativo = QFileInfo(Caminho).absoluteFilePath().toLocal8Bit();
    if (PKCS11_CTX_load(modulo->ctx, nativo.constData()) != 0) {
        ERR_clear_error();
        throw EFiscalDFeException(QStringLiteral("Não foi possível carregar o módulo PKCS#11 do certificado A3: ") + Caminho +
                                  kCRLF + QStringLiteral("Verifique se o arquivo é a biblioteca PKCS#11 do cartão ou token."));
    }
    // Set only after a successful load, because the destructor must not unload a context that
    // loaded nothing.
    modulo->carregado = true;
    if (PKCS11_enumerate_slots(modulo->ctx, &modulo->leitoras, &modulo->quantidade) != 0) {
        // Reset so that the destructor has no slot list to release.
        modulo->leitoras = nullptr;
        modulo->quantidade = 0;
        // The code must be read before the throw, since destroying the module empties the error
        // queue.
        const unsigned long codigo = CodigoPKCS11();
        throw EFiscalDFeException(QStringLiteral("Não foi possível ler as leitoras do módulo PKCS#11: %1. Erro: %2")
                                      .arg(Caminho, Hexa(codigo)));
    }
    // Registered only once the slots are read, so a failed load is not shared. The weak pointer
    // does not keep the module loaded.
    modulos[Caminho] = modulo;
    return modulo;
}

// A token logged in for one loaded certificate: keeps the module loaded, and logs the token out
// when the last certificate loaded from it goes.
class SessaoToken
{
public:
    SessaoToken(std::shared_ptr<ModuloPKCS11> Modulo, PKCS11_SLOT* Slot) : modulo_(std::move(Modulo)), slot_(Slot)
    {
        // Takes no lock itself: whoever creates the session must already hold the module's lock.
        ++modulo_->carregados[slot_];
    }
    ~SessaoToken()
    {
        // This mutex is not recursive, so a session must not be destroyed by a thread that holds
        // it. The guard is released before modulo_, whose end may destroy the mutex.
        std::lock_guard trava(modulo_->trava);
        // With two certificates loaded from a token, the first to go leaves 1 and returns; the
        // second reaches 0 and logs out.
        if (--modulo_->carregados[slot_] > 0)
            return;
        modulo_->carregados.erase(slot_);
        PKCS11_logout(slot_);
        ERR_clear_error();
    }
    SessaoToken(const SessaoToken&) = delete;
    SessaoToken& operator=(const SessaoToken&) = delete;

private:
    std::shared_ptr<ModuloPKCS11> modulo_;
    PKCS11_SLOT* slot_;
};

bool Conectado(PKCS11_SLOT* slot)
{
    int conectado = 0;
    // A failed query counts as not logged in, which leads the caller to try a login.
    if (PKCS11_is_logged_in(slot, 0, &conectado) != 0) {
        ERR_clear_error();
        return false;
    }
    return conectado != 0;
}

[[noreturn]] void ErroPIN(unsigned long codigo)
{
    if (codigo == kCkrPinIncorreto)
        throw EFiscalDFePINCertificado(QStringLiteral("O cartão não pode ser acessado porque o PIN errado foi apresentado."));
    if (codigo == kCkrPinBloqueado)
        throw EFiscalDFePINCertificado(QStringLiteral(
            "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido"));
    // Other codes are shown in hexadecimal, including 0 when libp11 queued no PKCS#11 code.
    throw EFiscalDFePINCertificado(QStringLiteral("Falha ao Definir PIN do Certificado. Erro: ") + Hexa(codigo));
}

QString Texto(const char* texto)
{
    return texto ? QString::fromUtf8(texto).trimmed() : QString();
}

} // namespace

void TFonteTokenPKCS11::DefinirPedidoPIN(TPedidoPIN Funcao)
{
    std::lock_guard trava(pedido().trava);
    pedido().funcao = std::move(Funcao);
}

QStringList TFonteTokenPKCS11::ModulosConfigurados()
{
    const tolv::core::IniFile ini(tolv::core::pathUnderBase(QStringLiteral("config.ini")));
    QStringList modulos;
    const QStringList partes =
        ini.readString(QStringLiteral("Certificados"), QStringLiteral("ModulosPKCS11")).split(QLatin1Char(';'));
    // Blank pieces are dropped: "a.so; ;b.so" gives two paths.
    for (const QString& parte : partes)
        if (!parte.trimmed().isEmpty())
            modulos << parte.trimmed();
    return modulos;
}

void TFonteTokenPKCS11::Listar(const QByteArray&, TListaCertificados& Lista)
{
    const std::shared_ptr<ModuloPKCS11> modulo = ModuloPKCS11::Abrir(FModulo);
    std::lock_guard trava(modulo->trava);
    modulo->PercorrerCertificados([&](PKCS11_SLOT*, PKCS11_CERT* certificado) {
        TDadosCertificado& dados = Lista.New();
        openssl::PreencherDadosCertificado(dados, certificado->x509);
        // Set after the fill, so that A3 is the final value.
        dados.setTipo(TSSLTipoCertificado::tpcA3);
        return true;
    });
}

QString TFonteTokenPKCS11::Onde() const
{
    return QStringLiteral("os cartões e tokens do módulo %1").arg(FModulo);
}

bool TFonteTokenPKCS11::Carregar(const QString& NumeroSerie, const QByteArray& Senha, TCertificadoDaFonte& Saida)
{
    // Declared before the lock so that it outlives it: the mutex lives inside the module.
    const std::shared_ptr<ModuloPKCS11> modulo = ModuloPKCS11::Abrir(FModulo);
    std::unique_lock trava(modulo->trava);
    PKCS11_SLOT* slot = nullptr;
    PKCS11_CERT* certificado = nullptr;
    // The walk stops at the first match and leaves slot and certificado pointing into the module's
    // lists, which modulo keeps alive.
    modulo->PercorrerCertificados([&](PKCS11_SLOT* s, PKCS11_CERT* c) {
        if (openssl::NumeroSerie(c->x509) != NumeroSerie)
            return true;
        slot = s;
        certificado = c;
        return false;
    });
    if (!certificado)
        return false;

    // A token already logged in by another component needs no PIN, so neither Senha nor the user
    // is consulted.
    if (!Conectado(slot)) {
        QByteArray pin;
        const bool teclado = slot->token->secureLogin != 0; // the reader's own keypad asks for it
        if (!teclado) {
            pin = Senha;
            if (pin.isEmpty()) {
                TPedidoPIN funcao;
                {
                    std::lock_guard travaPedido(pedido().trava);
                    // Works on a copy, so the request can be replaced by another thread while the
                    // user is still answering.
                    funcao = pedido().funcao;
                }
                TDadosCertificado dados;
                openssl::PreencherDadosCertificado(dados, certificado->x509);
                const QString token = Texto(slot->token->label);
                // The user answers without the module held: other components may use it meanwhile.
                trava.unlock();
                // With no request installed the answer is empty, which ends in the same exception
                // as a cancelled dialog.
                std::optional<QByteArray> resposta = funcao ? funcao(dados.RazaoSocial(), token) : std::nullopt;
                trava.lock();
                if (!resposta || resposta->isEmpty())
                    throw EFiscalDFePINCertificado(QStringLiteral("PIN do certificado não informado."));
                pin = *resposta;
                // QByteArray shares its bytes on copy, but the non-const data() first gives
                // resposta a buffer of its own, so wiping it leaves pin intact for the login.
                OPENSSL_cleanse(resposta->data(), static_cast<size_t>(resposta->size()));
            }
        }
        // Asked again because the lock was released during the dialog: another component may have
        // logged in meanwhile, and the PIN is then not presented.
        if (!Conectado(slot)) {
            // Emptied first so that the code read after the login comes from the login itself.
            ERR_clear_error();
            // A null PIN leaves its entry to the reader's keypad.
            const int resultado = PKCS11_login(slot, 0, teclado ? nullptr : pin.constData());
            const unsigned long codigo = resultado == 0 ? 0 : CodigoPKCS11();
            if (!pin.isEmpty())
                OPENSSL_cleanse(pin.data(), static_cast<size_t>(pin.size()));
            if (resultado != 0 && codigo != kCkrUsuarioJaConectado)
                ErroPIN(codigo);
        }
    }

    // Created under the lock, as its constructor requires, and before the key search, so that a
    // failed search also gives back the login.
    auto sessao = std::make_shared<SessaoToken>(modulo, slot);
    PKCS11_KEY* chave = PKCS11_find_key(certificado);
    EVP_PKEY* privada = chave ? PKCS11_get_private_key(chave) : nullptr;
    ERR_clear_error();
    if (!privada) {
        trava.unlock(); // the session's end takes the lock
        sessao.reset();
        throw EFiscalDFeExceptionNoPrivateKey(
            QStringLiteral("A chave privada do certificado não foi encontrada no cartão ou token."));
    }
    // The certificate belongs to the module's list; the extra reference is the one the receiver
    // frees.
    X509_up_ref(certificado->x509);
    Saida.Certificado = certificado->x509;
    Saida.Chave = privada;
    Saida.DadosPFX.clear();
    Saida.Tipo = TSSLTipoCertificado::tpcA3;
    // Moving the session out keeps the token counted, and so logged in, until the receiver lets it
    // go.
    Saida.Sessao = std::move(sessao);
    return true;
}

} // namespace tolv::fiscal
