#pragma once
// The exception hierarchy of the whole program. Every error the program raises derives from
// tolv::core::Error and carries a Portuguese message for the user. The error-text mapping of the
// screens tells the kinds apart by these classes.
#include <QString>
#include <stdexcept>

namespace tolv::core {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// A text that does not convert to the wanted type (number, date, ...).
class ConversionError : public Error { public: using Error::Error; };
// A file or folder that cannot be read, written or created.
class FileError : public Error { public: using Error::Error; };
// An operation called in a state that does not allow it.
class InvalidOperation : public Error { public: using Error::Error; };
// An argument out of range or otherwise invalid (index out of bounds included).
class ArgumentError : public Error { public: using Error::Error; };

// The text of any failure for the user: the message of the program's own errors, else what()
// read as UTF-8.
inline QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace tolv::core
