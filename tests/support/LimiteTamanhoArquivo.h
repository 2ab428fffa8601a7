#pragma once
// A disk that fills up on the way, for the tests of files written whole or not at all: while a
// LimiteTamanhoArquivo lives, no file of this process grows past the given size; the write that
// would pass it fails (EFBIG, the SIGXFSZ signal ignored) after writing what fits, as on a full
// disk. The limit is the process's: keep its scope to the one write under test.
#include <signal.h>
#include <sys/resource.h>

namespace tolv::test {

class LimiteTamanhoArquivo
{
public:
    explicit LimiteTamanhoArquivo(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &anterior_);
        sinalAnterior_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{bytes, anterior_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteTamanhoArquivo()
    {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        ::signal(SIGXFSZ, sinalAnterior_);
    }
    LimiteTamanhoArquivo(const LimiteTamanhoArquivo&) = delete;
    LimiteTamanhoArquivo& operator=(const LimiteTamanhoArquivo&) = delete;

private:
    rlimit anterior_{};
    sighandler_t sinalAnterior_ = SIG_DFL;
};

} // namespace tolv::test
