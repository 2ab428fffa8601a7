#pragma once
// The company's secrets that the fiscal chain and the mail need in clear, read in one place and
// fresh from the database at every use (a secret changed on another terminal is used at once): the
// A1 certificate's password (NFE_CERTIFICADO_SENHA), the NFC-e CSC (NFCE_CSC) and the SMTP password
// (EMAIL_SENHA). Keep the clear texts no longer than the call that needs them.
//
// One key opens them on every terminal of a database: the key of config.ini ([SEGURANCA]
// ChaveCriptografia, set with TCriptografia::DefinirChavePadrao), which every terminal of the shop
// carries. The database keeps a check value of that key (SEGREDOS_CHAVE); a terminal whose key is
// not the database's says so in words and uses no secret, so nothing is ever signed, hashed or
// mailed with a wrong one. Secrets are written sealed (platform/crypto/SecretSeal.h: an
// authenticated cipher, a random nonce per value); values of the older scrambled form still read,
// and the settings screen rewrites them sealed when it saves.
#include <QString>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::app {

struct TDadosEmpresa;

// How this terminal's key stands against the database's check value.
enum class TSituacaoChaveSegredos { Confere, Diverge, SemVerificador };

class TChaveSegredos
{
public:
    TChaveSegredos() = delete;

    static TSituacaoChaveSegredos Situacao(db::Transaction& ATransacao);
    // Whether this terminal's key reads the company's secrets: it is the database's, or the database
    // has no check value yet (one updated from an earlier version), every secret it stores opens
    // with it, and no certificate password it reads fails to open the company's certificate.
    static bool LeSegredos(db::Transaction& ATransacao);
    // Whether this terminal's key provably opens the company's secrets: it is the database's; or,
    // with no check value yet, the database keeps no secret, or every one opens with it and they
    // prove it: sealed values (their authenticated cipher), and for values of the older scrambled
    // form a certificate password that opens the company's certificate (its A1 file, or the file
    // of its serial in the program's store). Looking like text is never a proof.
    static bool Comprovada(db::Transaction& ATransacao);
    // At the start: a database with no check value yet takes this terminal's key only when the key
    // provably opens what it keeps (Comprovada); otherwise nothing is recorded, and the terminal
    // that wrote the secrets keeps reading them. Returns whether this terminal's key is the
    // database's now.
    static bool Assumir(db::Database& ABanco);
    // The text refused when this terminal cannot read the company's secrets (names config.ini).
    static QString TextoChaveDivergente();
    // The text told when a database without a check value could not take this terminal's key:
    // copy the key of the terminal that wrote the secrets, or type them again there.
    static QString TextoChaveNaoComprovada();

    // The clear text sealed for a column, after checking this terminal's key against the database's
    // (recording it when the database has none and the key provably opens every stored secret;
    // sealing without recording when it reads them but cannot prove it). Raises
    // core::UserMessageError with TextoChaveDivergente when this terminal cannot read the secrets.
    // An empty text gives an empty value. In its own transaction.
    static QString Guardar(db::Database& ABanco, const QString& AClaro);
    // The same within the caller's transaction (a save that writes the sealed value in it): the
    // check value, when recorded, is committed or dropped with the save.
    static QString Guardar(db::Transaction& ATransacao, const QString& AClaro);
    // A stored value in clear: sealed, or of the older scrambled form when it reads as text.
    // Raises core::UserMessageError naming ANome when it does not open with this terminal's key.
    static QString Abrir(const QString& AGuardado, const QString& ANome);
    // Whether a stored value is of the older scrambled form (rewritten when saved).
    static bool FormaAntiga(const QString& AGuardado);

private:
    static QString Selar(const QString& AClaro);
};

struct TSegredosEmpresa
{
    QString SenhaCertificado;
    QString CSC;
    QString SenhaEmail;

    // The secrets of the company of that code as the database holds them now, read with this
    // terminal's key; an empty column gives an empty text. Raises core::UserMessageError, in the
    // words the operator reads, when this terminal's key is not the database's or a setting's value
    // does not open with it (naming the setting): in both cases no secret is given.
    static TSegredosEmpresa Ler(db::Database& ABanco, int AEmpresa);
    // The same for a company record of the session, on the program's connection.
    static TSegredosEmpresa Ler(const TDadosEmpresa& AEmpresa);
};

} // namespace tolv::app
