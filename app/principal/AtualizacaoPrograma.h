#pragma once
// The program-update check: a small version file is downloaded from a web address, the version it
// names is compared with the running program's, and when the user agrees the separate updater
// program is started with the package location and the program ends. The automatic check runs
// once after start-up (VerificarAtualizacao); the screen TFrmAtualiza runs the same steps on demand.
//
// The version file has at least two lines: the newest version (dotted numbers) and the location of
// the update package, each with blanks around it ignored. An optional third line names the
// package's SHA-256 (64 hexadecimal digits, bare or after "sha256:"); any other third line, and
// every further line, is ignored, so the files published before it still read.
//
// The download always goes over verified TLS (platform/net); a plain "http" address is refused
// unless it names this machine (127.0.0.1, ::1 or localhost). The package location passes the same
// check and must name an allowed host (the version file's own, or one listed in config.ini
// [ATUALIZACAO] HostsPacote); a location that fails is refused in words and nothing runs. Where the
// version file names the package's SHA-256, the package is downloaded into the base folder
// (readable by its owner only), checked against it, and the updater is handed that checked file;
// a package that does not match is deleted and nothing runs. Only a user with the right to install
// (the "Atualizações" screen's change right) is offered an update. The updater is started directly,
// with the package as its one argument, never through a shell.
#include <QString>
#include <QStringList>
#include <functional>

namespace tolv::app {

// Where the check looks and what it starts.
struct TConfigAtualizacao
{
    QString URLVersao;     // the version file's address (config.ini [ATUALIZACAO] URLVersao)
    QString PastaApp;      // the updater's folder, also its working folder: the executable's folder
    QString ArquivoVersao; // the local copy of the version file during a check
    QString PastaPacote;   // where a package checked against its digest is kept for the updater
    QStringList HostsPacote; // hosts a package may come from besides the version file's own

    // URLVersao and HostsPacote from config.ini (default UrlVersaoPadrao, none), PastaApp the
    // executable's folder, ArquivoVersao "config_temp.dat" and PastaPacote "Atualizacao" in the
    // base folder.
    static TConfigAtualizacao Padrao();
    // PastaApp + "/Updater.exe".
    QString CaminhoUpdater() const;
    // PastaPacote, or "Atualizacao" beside ArquivoVersao when it is not set.
    QString PastaDoPacote() const;
};

// The address used when config.ini has none.
QString UrlVersaoPadrao();
// config.ini's section and key of the address.
inline constexpr const char* SecaoAtualizacao = "ATUALIZACAO";
inline constexpr const char* ChaveURLVersao = "URLVersao";
inline constexpr const char* ChaveHostsPacote = "HostsPacote";

// Downloads the address into the file: an existing file is deleted first (false when that fails);
// true when the download succeeded and the file holds more than blanks. A failed or empty download
// leaves no file.
bool BaixarArquivo(const QString& AURL, const QString& AArquivo);

// "major.minor.release" of an executable's version, or "5.0.0" when it has none that can be read.
QString ObterVersaoArquivo(const QString& AExecutavel);
// The running program's version; "6.0.1.0" in place of "5.0.0".
QString ObterVersaoAtual();
// True when the candidate version is newer than the current one: the dotted parts compared as
// numbers from the first (a part that is not a number counts as 0); a candidate with more parts
// than the current one is newer once the common parts are equal.
bool VersaoMaisNova(const QString& ACandidata, const QString& AAtual);

// The lines of a downloaded version file.
struct TArquivoVersao
{
    bool Valido = false; // at least two lines
    QString Versao;      // line 1, trimmed
    QString Pacote;      // line 2, trimmed
    QString SHA256;      // line 3 when it names the package's SHA-256: 64 lower-case hex digits
    bool SHA256Invalido = false; // line 3 starts with "sha256" but holds no digest
};
TArquivoVersao LerArquivoVersao(const QString& AArquivo);

// Deletes the local copy when it exists; errors ignored.
void ApagarArquivoVersao(const QString& AArquivo);

// Whether the package location may be handed on: the version file's address check (https, or
// http to this machine only) and a host of AConfig (the version file's own or HostsPacote). Empty
// when it may; otherwise the refusal in words.
QString RecusaDoPacote(const TConfigAtualizacao& AConfig, const QString& APacote);

// What the updater is handed for a version file: its package location once it passes
// RecusaDoPacote; where the file names a SHA-256, the package downloaded into PastaDoPacote
// (folder 0700, file 0600) and checked against it, and the path of that checked file. Raises
// core::UserMessageError in words when the location is refused, the digest is malformed, the
// download fails or the package does not match (a package that does not match is deleted).
QString PrepararPacote(const TConfigAtualizacao& AConfig, const TArquivoVersao& AVersao);

// Whether the logged user may install an update (the "Atualizações" screen's change right).
bool PodeInstalarAtualizacao();

// Starts the updater of AConfig with the package location as its only argument, in the program
// folder. False when it could not be started.
bool IniciarUpdater(const TConfigAtualizacao& AConfig, const QString& APacote);

// The automatic check (the main window's update timer runs it once, inside the wait window).
// Nothing is checked nor offered to a user without the right to install. When the user accepts a
// newer version and the updater starts, AEncerrar ends the program.
void VerificarAtualizacao(const TConfigAtualizacao& AConfig, const std::function<void()>& AEncerrar);

} // namespace tolv::app
