#pragma once
// The program-update check: a small version file is downloaded from a web address, the version it
// names is compared with the running program's, and when the user agrees the separate updater
// program is started with the package location and the program ends. The automatic check runs
// once after start-up (VerificarAtualizacao); the screen TFrmAtualiza runs the same steps on demand.
//
// The version file has at least two lines: the newest version (dotted numbers) and the location of
// the update package, each with blanks around it ignored; further lines are ignored.
//
// The download always goes over verified TLS (platform/net); a plain "http" address is refused
// unless it names this machine (127.0.0.1, ::1 or localhost). The updater is started directly,
// with the package location as its one argument, never through a shell.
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

    // URLVersao from config.ini (default UrlVersaoPadrao), PastaApp the executable's folder,
    // ArquivoVersao "config_temp.dat" in the base folder.
    static TConfigAtualizacao Padrao();
    // PastaApp + "/Updater.exe".
    QString CaminhoUpdater() const;
};

// The address used when config.ini has none.
QString UrlVersaoPadrao();
// config.ini's section and key of the address.
inline constexpr const char* SecaoAtualizacao = "ATUALIZACAO";
inline constexpr const char* ChaveURLVersao = "URLVersao";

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

// The two lines of a downloaded version file.
struct TArquivoVersao
{
    bool Valido = false; // at least two lines
    QString Versao;      // line 1, trimmed
    QString Pacote;      // line 2, trimmed
};
TArquivoVersao LerArquivoVersao(const QString& AArquivo);

// Deletes the local copy when it exists; errors ignored.
void ApagarArquivoVersao(const QString& AArquivo);

// Starts the updater of AConfig with the package location as its only argument, in the program
// folder. False when it could not be started.
bool IniciarUpdater(const TConfigAtualizacao& AConfig, const QString& APacote);

// The automatic check (the main window's update timer runs it once, inside the wait window).
// When the user accepts a newer version and the updater starts, AEncerrar ends the program.
void VerificarAtualizacao(const TConfigAtualizacao& AConfig, const std::function<void()>& AEncerrar);

} // namespace tolv::app
