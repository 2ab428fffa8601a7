#pragma once
// Helpers of the backup tests: readable QString failures, and stdin closed for the engine's
// prompt for a next backup volume (asked when a restore reads a file that ends too early).
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolv::test {

class SemEntradaPadrao
{
public:
    SemEntradaPadrao() : FAnterior(::dup(STDIN_FILENO))
    {
        const int nulo = ::open("/dev/null", O_RDONLY);
        if (nulo >= 0) {
            ::dup2(nulo, STDIN_FILENO);
            ::close(nulo);
        }
    }
    ~SemEntradaPadrao()
    {
        if (FAnterior >= 0) {
            ::dup2(FAnterior, STDIN_FILENO);
            ::close(FAnterior);
        }
    }
    SemEntradaPadrao(const SemEntradaPadrao&) = delete;
    SemEntradaPadrao& operator=(const SemEntradaPadrao&) = delete;

private:
    int FAnterior;
};

} // namespace tolv::test
