#include "app/sessao/SegredosEmpresa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/crypto/SecretSeal.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"
#include "fiscal/sefaz/ssl/FonteCertificados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QStringDecoder>

namespace tolv::app {

namespace {

// "lida" or "lido", as the secret's name asks ("A senha ...", "O Token ...").
QString Lido(const QString& ANome)
{
    return ANome.startsWith(QLatin1String("A ")) ? QStringLiteral("lida") : QStringLiteral("lido");
}

struct Coluna
{
    const char* nome;
    const char* descricao;
};

constexpr Coluna kColunas[] = {
    {"NFE_CERTIFICADO_SENHA", "A senha do certificado digital"},
    {"NFCE_CSC", "O Token CSC da NFC-e"},
    {"EMAIL_SENHA", "A senha do e-mail"},
};

QString verificadorGuardado(db::Transaction& ATransacao)
{
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT VERIFICADOR FROM SEGREDOS_CHAVE WHERE ID = 1"));
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

void registrarVerificador(db::Transaction& ATransacao)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("INSERT INTO SEGREDOS_CHAVE (ID, VERIFICADOR) SELECT 1, :VERIFICADOR FROM "
                               "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM SEGREDOS_CHAVE WHERE ID = 1)"));
    q.setString(QStringLiteral("VERIFICADOR"), crypto::keyCheckValue(TCriptografia::ChavePadrao()));
    q.execute();
}

void gravarVerificador(db::Database& ABanco)
{
    try {
        EmTransacaoPropria(ABanco, [](db::Transaction& t) { registrarVerificador(t); });
    } catch (const db::DatabaseError&) {
        // Another terminal recorded its key at the same moment: its row stays, and the caller reads
        // which key the database now has.
    }
}

// A value of the older form read with another key gives bytes, not the text that was typed: it is
// taken only when it reads as text (UTF-8 with no control characters).
bool pareceTexto(const QByteArray& ABytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador.decode(ABytes);
    if (decodificador.hasError())
        return false;
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString abrir(const QString& AGuardado)
{
    const QByteArray guardado = AGuardado.trimmed().toUtf8();
    if (crypto::isSealed(guardado))
        return QString::fromUtf8(crypto::openSealed(guardado, TCriptografia::ChavePadrao()));
    const QString claro = TCriptografia::Descriptografar(AGuardado.trimmed());
    if (!pareceTexto(claro.toUtf8()) || claro.contains(QChar::ReplacementCharacter))
        throw core::ConversionError(QStringLiteral("Erro ao descriptografar: o valor não foi gravado com a chave deste "
                                                   "computador."));
    return claro;
}

// What a certificate password read in clear says of the key that read it, against the company's
// certificate: its A1 file (NFE_CERTIFICADO_LOCAL) or, in the program's store, the file of its
// serial (NFE_CERTIFICADO_NUMSERIE). A PKCS#12 file's integrity check makes a wrong password fail
// for certain; a file that opens without any password proves nothing.
enum class TProvaCertificado { Abre, NaoAbre, SemCertificado };

bool abrePFX(const QByteArray& ADados, const QByteArray& ASenha, const QString& ASerie)
{
    X509* certificado = nullptr;
    EVP_PKEY* chave = nullptr;
    const bool abriu = fiscal::openssl::LerPFX(ADados, ASenha, certificado, chave);
    ERR_clear_error();
    bool confere = abriu;
    if (abriu && !ASerie.trimmed().isEmpty())
        confere = fiscal::openssl::NumeroSerie(certificado).compare(ASerie.trimmed(), Qt::CaseInsensitive) == 0;
    X509_free(certificado);
    EVP_PKEY_free(chave);
    return confere;
}

TProvaCertificado provaCertificado(const QString& ASenha, const QString& ALocal, const QString& ASerie)
{
    QStringList arquivos;
    if (!ALocal.trimmed().isEmpty() && QFileInfo(ALocal.trimmed()).isFile())
        arquivos << ALocal.trimmed();
    else if (!ASerie.trimmed().isEmpty()) {
        const QDir pasta(fiscal::TFontePastaCertificados().Pasta());
        for (const QFileInfo& f : pasta.entryInfoList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"),
                                                       QStringLiteral("*.PFX"), QStringLiteral("*.P12")},
                                                      QDir::Files, QDir::Name))
            arquivos << f.absoluteFilePath();
    }
    bool algum = false;
    for (const QString& caminho : arquivos) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray dados = f.readAll();
        const QString serie = ALocal.trimmed().isEmpty() ? ASerie : QString();
        // A file this password would not be needed for, or of another certificate, proves nothing.
        if (abrePFX(dados, QByteArray(), QString()))
            continue;
        if (!serie.isEmpty()) {
            // Only the file of the company's serial counts; which one it is needs the password.
            if (abrePFX(dados, ASenha.toUtf8(), serie))
                return TProvaCertificado::Abre;
            continue;
        }
        algum = true;
        if (abrePFX(dados, ASenha.toUtf8(), QString()))
            return TProvaCertificado::Abre;
    }
    return algum ? TProvaCertificado::NaoAbre : TProvaCertificado::SemCertificado;
}

// How this terminal's key stands against every secret the database stores, of every company, when
// there is no check value yet.
struct TAvaliacaoSegredos
{
    bool Legiveis = true;    // every value opens (sealed), or reads as text (older form)
    bool Refutada = false;   // a certificate password read does not open the company's certificate
    bool Comprovada = false; // the key provably opens them (or there is nothing to open)
};

TAvaliacaoSegredos avaliar(db::Transaction& ATransacao)
{
    TAvaliacaoSegredos a;
    bool algum = false, antigo = false, selado = false, provado = false;
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT NFE_CERTIFICADO_SENHA, NFCE_CSC, EMAIL_SENHA, "
                               "COALESCE(NFE_CERTIFICADO_LOCAL, ''), COALESCE(NFE_CERTIFICADO_NUMSERIE, '') "
                               "FROM CONFIG_EMPRESAS"));
    for (q.open(); !q.eof(); q.next()) {
        for (int i = 0; i < 3; ++i) {
            const QString valor = q.field(i).asString();
            if (valor.trimmed().isEmpty())
                continue;
            algum = true;
            const bool sealed = crypto::isSealed(valor.trimmed().toUtf8());
            (sealed ? selado : antigo) = true;
            QString claro;
            try {
                claro = abrir(valor);
            } catch (const core::Error&) {
                a.Legiveis = false;
                continue;
            }
            if (i != 0)
                continue;
            switch (provaCertificado(claro, q.field(3).asString(), q.field(4).asString())) {
            case TProvaCertificado::Abre:
                // The password of the older form opening the certificate proves the key; a sealed
                // one proves only itself (its cipher already did).
                provado = provado || !sealed;
                break;
            case TProvaCertificado::NaoAbre: a.Refutada = true; break;
            case TProvaCertificado::SemCertificado: break;
            }
        }
    }
    if (!algum)
        a.Comprovada = true; // nothing to take over: a new database
    else if (a.Legiveis && !a.Refutada)
        // Sealed values open only with their key; a value of the older form read with another key
        // may still look like text, so at least one of them must prove itself.
        a.Comprovada = antigo ? provado : selado;
    return a;
}

} // namespace

TSituacaoChaveSegredos TChaveSegredos::Situacao(db::Transaction& ATransacao)
{
    const QString guardado = verificadorGuardado(ATransacao);
    if (guardado.isEmpty())
        return TSituacaoChaveSegredos::SemVerificador;
    return guardado == crypto::keyCheckValue(TCriptografia::ChavePadrao()) ? TSituacaoChaveSegredos::Confere
                                                                            : TSituacaoChaveSegredos::Diverge;
}

bool TChaveSegredos::LeSegredos(db::Transaction& ATransacao)
{
    switch (Situacao(ATransacao)) {
    case TSituacaoChaveSegredos::Confere: return true;
    case TSituacaoChaveSegredos::Diverge: return false;
    case TSituacaoChaveSegredos::SemVerificador: break;
    }
    const TAvaliacaoSegredos a = avaliar(ATransacao);
    return a.Legiveis && !a.Refutada;
}

bool TChaveSegredos::Comprovada(db::Transaction& ATransacao)
{
    switch (Situacao(ATransacao)) {
    case TSituacaoChaveSegredos::Confere: return true;
    case TSituacaoChaveSegredos::Diverge: return false;
    case TSituacaoChaveSegredos::SemVerificador: break;
    }
    return avaliar(ATransacao).Comprovada;
}

bool TChaveSegredos::Assumir(db::Database& ABanco)
{
    const auto [situacao, comprovada] = EmLeituraPropria(ABanco, [](db::Transaction& t) {
        const TSituacaoChaveSegredos s = Situacao(t);
        return std::pair{s, s == TSituacaoChaveSegredos::SemVerificador && avaliar(t).Comprovada};
    });
    if (situacao != TSituacaoChaveSegredos::SemVerificador)
        return situacao == TSituacaoChaveSegredos::Confere;
    // Only a key that provably opens what the database keeps becomes the database's: taking it on
    // a guess would lock the terminal that wrote the secrets out of them.
    if (!comprovada)
        return false;
    gravarVerificador(ABanco);
    return EmLeituraPropria(ABanco, [](db::Transaction& t) { return Situacao(t) == TSituacaoChaveSegredos::Confere; });
}

QString TChaveSegredos::TextoChaveDivergente()
{
    return QStringLiteral("Este computador não consegue ler os segredos da empresa: a senha do certificado digital, o "
                          "Token CSC da NFC-e e a senha do e-mail foram gravados com a chave de criptografia de outro "
                          "terminal, e nenhum deles será usado nem gravado aqui.\r\nCopie a linha ChaveCriptografia da "
                          "seção [SEGURANCA] do config.ini de um terminal que já emite para o config.ini deste "
                          "computador (%1) e abra o programa de novo.")
        .arg(TInfFile::CaminhoConfigIni());
}

QString TChaveSegredos::TextoChaveNaoComprovada()
{
    return QStringLiteral("Os segredos da empresa foram gravados por uma versão anterior do programa, sem a verificação "
                          "da chave de criptografia, e não foi possível comprovar que a chave deste computador os abre "
                          "(a senha do certificado lida aqui precisa abrir o certificado da empresa): a chave deste "
                          "computador não foi registrada no banco de dados.\r\nCopie a linha ChaveCriptografia da seção "
                          "[SEGURANCA] do config.ini do terminal que gravou os segredos para o config.ini deste "
                          "computador (%1), ou digite de novo a senha do certificado, o Token CSC e a senha do e-mail "
                          "nas Configurações da Empresa desse terminal.")
        .arg(TInfFile::CaminhoConfigIni());
}

QString TChaveSegredos::Guardar(db::Database& ABanco, const QString& AClaro)
{
    return EmTransacaoPropria(ABanco, [&](db::Transaction& t) { return Guardar(t, AClaro); });
}

QString TChaveSegredos::Guardar(db::Transaction& ATransacao, const QString& AClaro)
{
    if (!LeSegredos(ATransacao))
        throw core::UserMessageError(TextoChaveDivergente());
    // The check value is recorded only for a key that provably opens what is kept; until then the
    // typed value is sealed with this key and nothing else changes (the terminal that wrote the
    // others keeps reading them).
    if (Situacao(ATransacao) == TSituacaoChaveSegredos::SemVerificador && avaliar(ATransacao).Comprovada)
        registrarVerificador(ATransacao);
    return Selar(AClaro);
}

QString TChaveSegredos::Selar(const QString& AClaro)
{
    if (AClaro.isEmpty())
        return {};
    return QString::fromLatin1(crypto::seal(AClaro.toUtf8(), TCriptografia::ChavePadrao()));
}

QString TChaveSegredos::Abrir(const QString& AGuardado, const QString& ANome)
{
    if (AGuardado.trimmed().isEmpty())
        return {};
    try {
        return abrir(AGuardado);
    } catch (const core::Error& erro) {
        throw core::UserMessageError(
            QStringLiteral("%1 (Configurações da Empresa) não pôde ser %2 com a chave deste computador: %3\r\n"
                           "Digite o valor de novo nas Configurações da Empresa.")
                .arg(ANome, Lido(ANome), QString::fromUtf8(erro.what())));
    }
}

bool TChaveSegredos::FormaAntiga(const QString& AGuardado)
{
    return !AGuardado.trimmed().isEmpty() && !crypto::isSealed(AGuardado.trimmed().toUtf8());
}

TSegredosEmpresa TSegredosEmpresa::Ler(db::Database& ABanco, int AEmpresa)
{
    QString guardados[3];
    bool refutada = false;
    const TSituacaoChaveSegredos situacao = EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT NFE_CERTIFICADO_SENHA, NFCE_CSC, EMAIL_SENHA FROM CONFIG_EMPRESAS "
                                   "WHERE EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        q.open();
        if (!q.eof())
            for (int i = 0; i < 3; ++i)
                guardados[i] = q.field(i).asString();
        q.close();
        const TSituacaoChaveSegredos s = TChaveSegredos::Situacao(t);
        // Without a check value a wrong key may read the older form as text: a certificate password
        // that does not open the company's certificate shows it is not this terminal's.
        if (s == TSituacaoChaveSegredos::SemVerificador && !guardados[0].trimmed().isEmpty())
            refutada = avaliar(t).Refutada;
        return s;
    });
    const bool algum = !guardados[0].trimmed().isEmpty() || !guardados[1].trimmed().isEmpty()
                       || !guardados[2].trimmed().isEmpty();
    if (algum && (situacao == TSituacaoChaveSegredos::Diverge || refutada))
        throw core::UserMessageError(TChaveSegredos::TextoChaveDivergente());
    TSegredosEmpresa segredos;
    QString* destinos[3] = {&segredos.SenhaCertificado, &segredos.CSC, &segredos.SenhaEmail};
    for (int i = 0; i < 3; ++i) {
        const QString nome = QString::fromUtf8(kColunas[i].descricao);
        if (situacao != TSituacaoChaveSegredos::SemVerificador) {
            *destinos[i] = TChaveSegredos::Abrir(guardados[i], nome);
            continue;
        }
        // No check value yet (a database of an earlier version): a value that does not open was
        // written with another terminal's key, and typing it again here would take the secrets
        // from that terminal.
        try {
            *destinos[i] = guardados[i].trimmed().isEmpty() ? QString() : abrir(guardados[i]);
        } catch (const core::Error&) {
            throw core::UserMessageError(
                QStringLiteral("%1 (Configurações da Empresa) não pôde ser %2 com a chave deste computador.\r\n%3")
                    .arg(nome, Lido(nome), TChaveSegredos::TextoChaveDivergente()));
        }
    }
    return segredos;
}

TSegredosEmpresa TSegredosEmpresa::Ler(const TDadosEmpresa& AEmpresa)
{
    return Ler(dmConexao().DBConexao(), AEmpresa.EMPRESA);
}

} // namespace tolv::app
