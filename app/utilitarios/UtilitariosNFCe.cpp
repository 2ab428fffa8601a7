// The toolbox's helpers of the fiscal chain and the receipt printer: NFC-e numbers, the last NSU of
// the distribution service, batch numbers, the internet check, the printer model of a name and
// the receipt preview.
#include "app/utilitarios/Utilitarios.h"

#include "app/log/ClassificacaoErros.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/NumerosGuardados.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "app/utilitarios/UtilitariosEscrita.h"
#include "platform/core/Errors.h"
#include "platform/core/Relogio.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <chrono>
#include <limits>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolv::app {

namespace {

constexpr int kTentativasNFCe = 5;
// How long a draw keeps going again while other terminals win the company row.
constexpr qint64 kPrazoConflitoNFCeMs = 30000;

using Relogio = std::chrono::steady_clock;

// One TCP connection attempt to each address of the host, until one opens or the deadline passes.
bool conectarAte(const QByteArray& host, const QByteArray& porta, Relogio::time_point prazo)
{
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    if (getaddrinfo(host.constData(), porta.constData(), &dicas, &enderecos) != 0)
        return false;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guarda(enderecos, &freeaddrinfo);

    for (addrinfo* e = enderecos; e; e = e->ai_next) {
        const int s = socket(e->ai_family, e->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, e->ai_protocol);
        if (s < 0)
            continue;
        bool aberta = connect(s, e->ai_addr, e->ai_addrlen) == 0;
        if (!aberta && errno == EINPROGRESS) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count();
            pollfd p{s, POLLOUT, 0};
            if (resta > 0 && poll(&p, 1, int(resta)) == 1) {
                int erro = 0;
                socklen_t tamanho = sizeof(erro);
                aberta = getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 && erro == 0;
            }
        }
        close(s);
        if (aberta)
            return true;
        if (Relogio::now() >= prazo)
            return false;
    }
    return false;
}

std::mutex& travaVisualizador()
{
    static std::mutex m;
    return m;
}

TVisualizadorPDV& visualizadorInstalado()
{
    static TVisualizadorPDV visualizador;
    return visualizador;
}

} // namespace

void DefinirVisualizadorPDV(TVisualizadorPDV AVisualizador)
{
    const std::lock_guard<std::mutex> guarda(travaVisualizador());
    visualizadorInstalado() = std::move(AVisualizador);
}

// ---- Numbers ----

namespace {

// The next number of one of the company's document sequences (the column is one of the two below,
// never a value from outside): one UPDATE ... RETURNING, so no two callers get the same number,
// then moved above every number a kept or voided document of the series holds.
int ProximoNumeroSequencia(db::Transaction& ATransacao, int aIDLoja, const QString& aColuna,
                           const QString& aColunaSerie, const QString& aTipoNF, const QString& aDocumento)
{
    int numero = 0;
    QString serie;
    QString ultimoErro;
    QElapsedTimer emConflito;
    for (int tentativa = 1;; ++tentativa) {
        try {
            // Increment and read are one statement: two terminals never get the same number. A
            // counter's move is no change of the settings: VERSAO_CONFIG = -1 keeps their version
            // (the company row's trigger), so no session reads them again for it.
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = %1 + 1, VERSAO_CONFIG = -1 "
                                       "WHERE EMPRESA = :EMPRESA RETURNING %1, %2")
                            .arg(aColuna, aColunaSerie));
            q.setInt(QStringLiteral("EMPRESA"), aIDLoja);
            if (q.execute() == 0)
                throw core::Error(
                    QStringLiteral("Empresa ID %1 não encontrada na tabela CONFIG_EMPRESAS").arg(aIDLoja));
            numero = q.field(0).asInt();
            serie = q.field(1).isNull() ? QString() : q.field(1).asString();
            break;
        } catch (const db::DatabaseError& e) {
            ultimoErro = MensagemDoErro(e);
            // Another terminal took the row and committed first: the statement was undone on its
            // own and a new one sees the number it left, so it goes again at once, as long as
            // terminals keep colliding (a busy shop's checkouts), within a bound.
            if (e.isLockConflict()) {
                if (!emConflito.isValid())
                    emConflito.start();
                if (emConflito.elapsed() < kPrazoConflitoNFCeMs) {
                    --tentativa;
                    QThread::msleep(QRandomGenerator::global()->bounded(1, 20));
                    continue;
                }
            }
        } catch (const std::exception& e) {
            ultimoErro = MensagemDoErro(e);
        }
        if (tentativa >= kTentativasNFCe)
            throw core::Error(QStringLiteral("Erro ao obter número %1 após %2 tentativas: %3")
                                  .arg(aDocumento, QString::number(kTentativasNFCe), ultimoErro));
        // Another terminal holds the company row: wait a little, by a different time each.
        QThread::msleep(200 + QRandomGenerator::global()->bounded(500));
    }
    if (numero <= 0)
        throw core::Error(QStringLiteral("Número %1 inválido gerado").arg(aDocumento));
    // Whatever the counter said (lowered in the settings, left low by an earlier version or a
    // restore), the number is above every number a kept or voided document of the series holds:
    // the counter is moved there, under the lock the increment took.
    if (const auto guardado = TNumerosGuardados::MaiorAcima(ATransacao, aIDLoja, aTipoNF, serie, numero - 1)) {
        numero = guardado->Numero + 1;
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :NUMERO, VERSAO_CONFIG = -1 WHERE EMPRESA = :EMPRESA")
                        .arg(aColuna));
        q.setInt(QStringLiteral("NUMERO"), numero);
        q.setInt(QStringLiteral("EMPRESA"), aIDLoja);
        q.execute();
    }
    return numero;
}

} // namespace

int TUtilitarios::GetNumeroNFCe(db::Transaction& ATransacao, int aIDLoja)
{
    return ProximoNumeroSequencia(ATransacao, aIDLoja, QStringLiteral("NFCE_SEQUENCIA"), QStringLiteral("NFCE_SERIE"),
                                  QStringLiteral("NFCE"), QStringLiteral("NFCe"));
}

bool TUtilitarios::DevolverNumeroNFCe(db::Transaction& ATransacao, int aIDLoja, int aNumero)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = NFCE_SEQUENCIA - 1, VERSAO_CONFIG = -1 "
                               "WHERE EMPRESA = :EMPRESA AND NFCE_SEQUENCIA = :NUMERO"));
    q.setInt(QStringLiteral("EMPRESA"), aIDLoja);
    q.setInt(QStringLiteral("NUMERO"), aNumero);
    return q.execute() > 0;
}

int TUtilitarios::GetNumeroNFe(db::Transaction& ATransacao, int aIDLoja)
{
    return ProximoNumeroSequencia(ATransacao, aIDLoja, QStringLiteral("NFE_SEQUENCIA"), QStringLiteral("NFE_SERIE"),
                                  QStringLiteral("NFE"), QStringLiteral("NFe"));
}

void TUtilitarios::GetNumeroultNSU(db::Transaction& ATransacao, const QString& ultNSU)
{
    try {
        const int empresa = escrita::empresaAtual();
        if (empresa <= 0)
            throw core::InvalidOperation(QStringLiteral("Empresa não selecionada"));
        {
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = :NSU WHERE EMPRESA = :EMPRESA"));
            q.setString(QStringLiteral("NSU"), ultNSU);
            q.setInt(QStringLiteral("EMPRESA"), empresa);
            q.execute();
        }
        // The company is loaded again in place: the session keeps this workstation's terminal.
        SessaoEmpresa().DefinirEmpresaAtiva(empresa);
    } catch (const std::exception& e) {
        TratarErroSQL(QStringLiteral("GetNumeroultNSU"), e);
    }
}

QString TUtilitarios::GerarLoteNFe()
{
    // The number names the lot's request and answer files (<lot>-env-lot.xml, -pro-lot.xml): a lot
    // of a second that already had one takes the next second after the last number given.
    static std::mutex guarda;
    static qulonglong ultimo = 0;
    const QString formato = QStringLiteral("yyyyMMddhhmmss");
    const std::lock_guard trava(guarda);
    QString lote = core::Agora().toString(formato);
    if (ultimo > 0 && lote.toULongLong() <= ultimo) {
        lote = QDateTime::fromString(QString::number(ultimo), formato).addSecs(1).toString(formato);
        if (lote.toULongLong() <= ultimo) // not a time of this clock: the next number all the same
            lote = QString::number(ultimo + 1);
    }
    ultimo = lote.toULongLong();
    return lote;
}

int TUtilitarios::GetLoteInteger()
{
    // Seconds since the start of 2000: positive and within 32 bits until 2068.
    static const QDateTime inicio(QDate(2000, 1, 1), QTime(0, 0));
    const qint64 segundos = inicio.secsTo(QDateTime::currentDateTime());
    return segundos > 0 && segundos <= std::numeric_limits<int>::max() ? int(segundos) : 1;
}

// ---- Internet check ----

bool TUtilitarios::CheckInternet()
{
    try {
        const TDadosVerificacaoInternet alvo = TInfFile(TInfFile::CaminhoConfigIni()).CarregarConfigInternet();
        if (alvo.Porta <= 0 || alvo.Porta > 65535)
            return false;
        const Relogio::time_point prazo = Relogio::now() + std::chrono::milliseconds(1000);
        // The attempt runs on a thread of its own, so a name lookup that hangs cannot hold the
        // caller past the second: the thread is left to end by itself.
        auto resultado = std::make_shared<std::promise<bool>>();
        std::future<bool> futuro = resultado->get_future();
        std::thread([resultado, host = alvo.Host.toUtf8(), porta = QByteArray::number(alvo.Porta), prazo] {
            bool aberta = false;
            try {
                aberta = conectarAte(host, porta, prazo);
            } catch (...) {
            }
            resultado->set_value(aberta);
        }).detach();
        return futuro.wait_until(prazo + std::chrono::milliseconds(50)) == std::future_status::ready && futuro.get();
    } catch (...) {
        return false;
    }
}

// ---- Receipt printer ----

TPosPrinterModelo TUtilitarios::StrToModeloPosPrinter(const QString& aModelo)
{
    static const struct
    {
        const char* nome;
        TPosPrinterModelo modelo;
    } modelos[] = {
        {"pptexto", TPosPrinterModelo::ppTexto},
        {"ppescposepson", TPosPrinterModelo::ppEscPosEpson},
        {"ppescbematech", TPosPrinterModelo::ppEscBematech},
        {"ppescdaruma", TPosPrinterModelo::ppEscDaruma},
        {"ppescvox", TPosPrinterModelo::ppEscVox},
        {"ppescdiebold", TPosPrinterModelo::ppEscDiebold},
        {"ppescepsonp2", TPosPrinterModelo::ppEscEpsonP2},
        {"ppcustompos", TPosPrinterModelo::ppCustomPos},
    };
    const QString nome = aModelo.toLower();
    for (const auto& m : modelos)
        if (nome == QLatin1String(m.nome))
            return m.modelo;
    return TPosPrinterModelo::ppTexto;
}

void TUtilitarios::PDVVisualizar(const QStringList& aTexto)
{
    TVisualizadorPDV visualizador;
    {
        const std::lock_guard<std::mutex> guarda(travaVisualizador());
        visualizador = visualizadorInstalado();
    }
    if (!visualizador)
        throw core::InvalidOperation(QStringLiteral("Visualização do cupom não disponível"));
    const TDadosTerminal& terminal = SessaoEmpresa().TerminalAtual();
    visualizador(StrToModeloPosPrinter(terminal.MODELOESCPOS), terminal.PORTAESCPOS, aTexto);
}

void TUtilitarios::ImprimirDiversos(const QString& aTitulo, const QString& aTexto)
{
    const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
    const QStringList linhas{
        QString(),
        empresa.RAZAO_SOCIAL,
        QStringLiteral("CNPJ: ") + empresa.CNPJ + QStringLiteral(" - IE: ") + empresa.INSC_ESTADUAL,
        empresa.END_ENDERECO + QStringLiteral(" - ") + empresa.END_BAIRRO + QStringLiteral(" - ") + empresa.END_CIDADE
            + QStringLiteral(" - ") + empresa.END_UF,
        QString(),
        aTitulo,
        QString(),
        QString(),
        aTexto,
        QStringLiteral(" "),
        QStringLiteral(" "),
    };
    PDVVisualizar(linhas);
}

} // namespace tolv::app
