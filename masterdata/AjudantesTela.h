#pragma once
// Small helpers the register screens share.
#include <QApplication>
#include <QValidator>

namespace tolv::masterdata {

// Typed text in upper (or lower) case, as the user types it.
class TValidadorCaixa : public QValidator
{
public:
    TValidadorCaixa(bool AMaiusculas, QObject* parent) : QValidator(parent), FMaiusculas(AMaiusculas) {}
    State validate(QString& input, int&) const override
    {
        input = FMaiusculas ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool FMaiusculas;
};

// The wait cursor for a lookup, restored in every case.
class TCursorEspera
{
public:
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace tolv::masterdata
