#pragma once
// A list of HTTP header lines, each "Name: Value", as the fiscal transports keep the headers of a
// request and of its answer. Names are compared without regard to letter case, as HTTP does.
#include <QString>
#include <QStringList>

namespace tolv::toolkit {

class THttpHeader : public QStringList
{
public:
    // Writes "Name: Value" over the first line of that name, or appends it.
    void AddHeader(const QString& Name, const QString& Value);
    // The trimmed text after the ':' of the first line of that name; empty when there is none.
    QString GetHeaderValue(const QString& Name) const;

private:
    qsizetype IndiceDe(const QString& Name) const;
};

} // namespace tolv::toolkit
