#pragma once
// The program's base folder and the mapping of the Windows program-folder paths under it.
//
// Everything the program keeps in files (config.ini, Binarios/Tolv.ini, Logs, NFe/NFCe folders, DB,
// Schemas, ...) lives under one base folder: the environment variable TOLV_HOME, else
// ~/.local/share/Tolv. Paths are built with '/'. Folder and file names are matched without regard
// to case, as on Windows: when a folder already exists in another spelling ("NFCE" for "NFCe"),
// that spelling is used; otherwise the canonical spelling of the program's folders ("NFCe", "NFe")
// or the spelling given.
#include <QString>

namespace tolv::core {

// The base folder, absolute and without a trailing '/'. Not created here.
QString basePath();

// A path under the base folder: relative uses '/' or '\' between names. Empty names and "." are
// skipped; "..", drive letters and absolute paths raise ArgumentError (nothing escapes the base).
QString pathUnderBase(const QString& relative);

// "C:\Tolv\NFCE\GERADAS" -> "<base>/NFCe/GERADAS". The prefix "C:\Tolv" is matched without regard to
// case, '\' and '/' both separate names. A path outside "C:\Tolv" raises ArgumentError.
QString mapProgramPath(const QString& windowsPath);

// Creates the folder with its missing parents; FileError when that fails or a file is in the way.
void ensureFolder(const QString& path);
// As ensureFolder, for folders of private files (logs, backups): every folder it creates, and the
// folder itself, is readable by its owner only (0700).
void ensurePrivateFolder(const QString& path);
// A folder for the shop's files (its documents, their PDFs, the settings): under the base folder
// (the base folder itself included) as ensurePrivateFolder, since those files name customers;
// elsewhere (a folder the user chose) as ensureFolder, its mode left to the user.
void ensureDataFolder(const QString& path);

} // namespace tolv::core
