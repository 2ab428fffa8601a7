#include "app/principal/AtualizacaoPrograma.h"

#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tolv::app {

namespace {

const QString NomeUpdater = QStringLiteral("Updater.exe");
const QString NomeArquivoVersao = QStringLiteral("config_temp.dat");
const QString VersaoSemRecurso = QStringLiteral("5.0.0");

// Plain "http" only to this machine; anything else must be https.
bool EnderecoPermitido(const QString& AURL)
{
    const QUrl url(AURL, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("https"))
        return true;
    if (esquema != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

void ApagarSemErro(const QString& AArquivo)
{
    try {
        if (QFileInfo::exists(AArquivo))
            QFile::remove(AArquivo);
    } catch (...) {
    }
}

const QString TituloAtualizacao = QStringLiteral("Atualização do Sistema");

// The check's boxes are headed by what asks; the wait window of the check goes first, so nothing
// of it stays drawn behind the box.
void FecharEspera()
{
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
}

void MensagemSimples(const QString& ATexto)
{
    FecharEspera();
    ui::presenter().message(ui::MessageIcon::Information, TituloAtualizacao, ATexto);
}

} // namespace

QString UrlVersaoPadrao()
{
    return QStringLiteral("https://raw.githubusercontent.com/tolv-tech/tolv-erp-fiscal/main/versao.txt");
}

TConfigAtualizacao TConfigAtualizacao::Padrao()
{
    TConfigAtualizacao config;
    const TInfFile ini(TInfFile::CaminhoConfigIni());
    config.URLVersao = ini.LerItemINI(QString::fromLatin1(SecaoAtualizacao), QString::fromLatin1(ChaveURLVersao),
                                      UrlVersaoPadrao())
                           .toString()
                           .trimmed();
    config.PastaApp = QCoreApplication::applicationDirPath();
    config.ArquivoVersao = core::basePath() + QLatin1Char('/') + NomeArquivoVersao;
    return config;
}

QString TConfigAtualizacao::CaminhoUpdater() const
{
    return PastaApp + QLatin1Char('/') + NomeUpdater;
}

bool BaixarArquivo(const QString& AURL, const QString& AArquivo)
{
    if (QFileInfo::exists(AArquivo) && !QFile::remove(AArquivo))
        return false;
    try {
        if (!EnderecoPermitido(AURL))
            return false;
        net::HttpSettings ajustes;
        ajustes.connectTimeoutMs = 10000;
        ajustes.totalTimeoutMs = 30000;
        ajustes.maxResponseBytes = 1024 * 1024;
        const net::HttpResponse resposta = net::HttpClient(ajustes).get(AURL);
        if (!resposta.isSuccess())
            return false;
        if (QString::fromUtf8(resposta.body).trimmed().isEmpty())
            return false;
        QFile arquivo(AArquivo);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool gravado = arquivo.write(resposta.body) == resposta.body.size();
        arquivo.close();
        if (!gravado) {
            ApagarSemErro(AArquivo);
            return false;
        }
        return true;
    } catch (...) {
        ApagarSemErro(AArquivo);
        return false;
    }
}

QString ObterVersaoArquivo(const QString& AExecutavel)
{
    const QStringList partes = TUtilitarios::GetVersao(AExecutavel).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (partes.size() < 3)
        return VersaoSemRecurso;
    return QStringLiteral("%1.%2.%3").arg(partes[0].toInt()).arg(partes[1].toInt()).arg(partes[2].toInt());
}

QString ObterVersaoAtual()
{
    const QString versao = ObterVersaoArquivo(QCoreApplication::applicationFilePath());
    return versao == VersaoSemRecurso ? QStringLiteral("6.0.1.0") : versao;
}

bool VersaoMaisNova(const QString& ACandidata, const QString& AAtual)
{
    try {
        const QStringList a = ACandidata.split(QLatin1Char('.'));
        const QStringList b = AAtual.split(QLatin1Char('.'));
        for (int i = 0; i < a.size(); ++i) {
            if (i >= b.size())
                return true;
            const int pa = a[i].trimmed().toInt(); // not a number: 0
            const int pb = b[i].trimmed().toInt();
            if (pa > pb)
                return true;
            if (pa < pb)
                return false;
        }
        return false;
    } catch (...) {
        return false;
    }
}

TArquivoVersao LerArquivoVersao(const QString& AArquivo)
{
    TArquivoVersao resultado;
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::FileError(QStringLiteral("Não foi possível ler o arquivo de versão \"%1\".").arg(AArquivo));
    QString texto = QString::fromUtf8(arquivo.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast(); // the line break that ends the last line
    if (linhas.size() < 2)
        return resultado;
    resultado.Valido = true;
    resultado.Versao = linhas[0].trimmed();
    resultado.Pacote = linhas[1].trimmed();
    return resultado;
}

void ApagarArquivoVersao(const QString& AArquivo)
{
    ApagarSemErro(AArquivo);
}

bool IniciarUpdater(const TConfigAtualizacao& AConfig, const QString& APacote)
{
    // The package location is one argument of the list: no shell ever reads it.
    return QProcess::startDetached(AConfig.CaminhoUpdater(), {APacote}, AConfig.PastaApp);
}

void VerificarAtualizacao(const TConfigAtualizacao& AConfig, const std::function<void()>& AEncerrar)
{
    const QString copia = AConfig.ArquivoVersao;
    if (!BaixarArquivo(AConfig.URLVersao, copia)) {
        // A shop without internet, or whose network blocks the address, starts every day: the
        // check says so once in the log, never in a box at every start ("Atualizar" tells it).
        FecharEspera();
        TSistemaMensagens::Logar(QStringLiteral("Erro ao verificar atualizações (%1): o servidor não respondeu. "
                                                "Verifique sua conexão.")
                                     .arg(AConfig.URLVersao),
                                 TTipoMensagem::tmAviso, true);
        return;
    }
    try {
        const TArquivoVersao versao = LerArquivoVersao(copia);
        if (versao.Valido) {
            const QString atual = ObterVersaoAtual();
            const bool maisNova = VersaoMaisNova(versao.Versao, atual);
            if (maisNova)
                FecharEspera();
            if (maisNova
                && TSistemaMensagens::Confirmar(QStringLiteral("Atualização do Sistema disponível!\r\n\r\nVersão atual: ")
                                                    + atual + QStringLiteral("\r\n") + QStringLiteral("Nova versão:  ")
                                                    + versao.Versao + QStringLiteral("\r\n") + QStringLiteral("\r\n")
                                                    + QStringLiteral("Deseja atualizar agora?"),
                                                TituloAtualizacao)) {
                if (QFileInfo::exists(AConfig.CaminhoUpdater())) {
                    if (!IniciarUpdater(AConfig, versao.Pacote))
                        throw core::Error(QStringLiteral("não foi possível iniciar o Updater.exe."));
                    ApagarSemErro(copia);
                    if (AEncerrar)
                        AEncerrar();
                    return;
                }
                TSistemaMensagens::Avisar(QStringLiteral("Updater.exe não encontrado!"), TituloAtualizacao);
            }
        }
    } catch (const std::exception& erro) {
        MensagemSimples(QStringLiteral("Erro ao verificar atualizações: ") + core::messageOf(erro));
    }
    ApagarSemErro(copia);
}

} // namespace tolv::app
