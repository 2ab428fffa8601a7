#pragma once
// A Windows-style INI file: "[Section]" headers and "Key=Value" lines, read as UTF-8 (a BOM is
// skipped; a file that is not valid UTF-8 is read as Latin-1) with CR LF or LF line ends.
// Section and key names are compared without regard to case; the first occurrence counts.
// Values are read trimmed, and a value enclosed in a pair of matching quotes loses them, as the
// Windows reader does; writeString adds the quotes back when a value needs them to read back intact.
//
// The whole file is held in memory: comments (';' and '#'), blank lines, unknown sections and keys
// and their order survive a write. Changes reach the disk only through save(), which replaces the
// file atomically. The typed readers return the default when the key is missing or its value does
// not convert ("12abc" read as an integer gives the default).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace tolv::core {

class IniFile
{
public:
    // Reads the file when it exists (a missing file is an empty INI); FileError when it exists but
    // cannot be read.
    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;                   // in file order
    QStringList keys(const QString& section) const; // in file order

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal with optional sign, or hexadecimal as "0x1F" / "$1F"; out of range gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    qint64 readInt64(const QString& section, const QString& key, qint64 defaultValue) const;
    // Decimal comma or point, optional exponent ("1,5", "1.5", "2,5E3").
    double readDouble(const QString& section, const QString& key, double defaultValue) const;
    // As the Windows reader: the value read as an integer, true when not zero.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm" or "dd/MM/yyyy".
    QDateTime readDateTime(const QString& section, const QString& key, const QDateTime& defaultValue) const;

    // Names must be non-empty and single-line; keys must not hold '=' nor start with '[', ';' or '#';
    // values must be single-line. ArgumentError otherwise.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint64 value);
    void writeDouble(const QString& section, const QString& key, double value); // "1,5"
    void writeBool(const QString& section, const QString& key, bool value);     // "1" / "0"
    void writeDateTime(const QString& section, const QString& key, const QDateTime& value);

    void eraseKey(const QString& section, const QString& key);

    // Writes the file atomically (temporary file and rename), keeping its line-end style and BOM;
    // a new file gets LF line ends. FileError when it cannot be written.
    void save();
    // The same, the file readable and writable by its owner only from its first byte (its
    // temporary file is created 0600 and renamed over the old one), for a file that holds secrets.
    void savePrivate();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace tolv::core
