/*
 * Checks whether a newer program version is published and hands its package to the separate
 * updater. VerificarAtualizacao drives the automatic check: right to install, download of the
 * version file, parsing, comparison, the user's consent, preparation of the package, start of the
 * updater, end of the program. Steps that fail with words for the user throw
 * core::UserMessageError, which the driver logs and shows; the download and the start of the
 * updater report failure as false. The local copy of the version file lives only during a check,
 * and a package reaches the disk only after its digest matched.
 */
#include "app/principal/AtualizacaoPrograma.h"

#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/telas/DireitosTela.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace tolv::app {

namespace {

const QString NomeUpdater = QStringLiteral("Updater.exe");
const QString NomeArquivoVersao = QStringLiteral("config_temp.dat");
const QString NomePastaPacote = QStringLiteral("Atualizacao");
const QString NadaInstalado = QStringLiteral("Nada foi instalado.");
// Doubles as a marker: ObterVersaoArquivo returns it when no version can be read, and
// ObterVersaoAtual recognises it by equality, so both must use this same constant.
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
    // The host is compared whole, so a longer name that merely begins with "localhost" is refused.
    // QUrl gives an IPv6 host without its brackets, hence "::1".
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

QString HostDe(const QString& AURL)
{
    return QUrl(AURL, QUrl::StrictMode).host().toLower();
}

// The file name a checked package is kept under: the last name of its address when it is made of
// plain characters, otherwise a fixed one (nothing of the address reaches the path otherwise).
QString NomeDoPacote(const QString& APacote)
{
    const QString nome = QUrl(APacote, QUrl::StrictMode).fileName();
    // The first character must be a letter or digit, which rules out "..", hidden names and an
    // empty name; the length is at most 100. "setup_6.1.0.exe" is kept, while an address ending in
    // "/" has no file name and gets the fixed one.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$"));
    return simples.match(nome).hasMatch() ? nome : QStringLiteral("pacote-atualizacao");
}

// Used for clean-up on paths that already have a result or an error to report, so a failed delete
// must not replace it.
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
    // Commas, semicolons and blanks all separate hosts, and empty pieces are dropped: "A; B,C"
    // gives a, b and c. Without the key the list stays empty and only the version file's own host
    // is accepted.
    for (const QString& host : ini.LerItemINI(QString::fromLatin1(SecaoAtualizacao), QString::fromLatin1(ChaveHostsPacote),
                                              QString())
                                   .toString()
                                   .split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
        config.HostsPacote << host.trimmed().toLower();
    config.PastaApp = QCoreApplication::applicationDirPath();
    config.ArquivoVersao = core::basePath() + QLatin1Char('/') + NomeArquivoVersao;
    config.PastaPacote = core::basePath() + QLatin1Char('/') + NomePastaPacote;
    return config;
}

QString TConfigAtualizacao::CaminhoUpdater() const
{
    return PastaApp + QLatin1Char('/') + NomeUpdater;
}

QString TConfigAtualizacao::PastaDoPacote() const
{
    // A configuration filled in by hand may leave PastaPacote empty; the package then goes beside
    // the version file's copy.
    if (!PastaPacote.isEmpty())
        return PastaPacote;
    return QFileInfo(ArquivoVersao).absolutePath() + QLatin1Char('/') + NomePastaPacote;
}

bool BaixarArquivo(const QString& AURL, const QString& AArquivo)
{
    // The old copy goes before anything else, even the address check, so after a failure no
    // earlier version file can be read as if it were the new one.
    if (QFileInfo::exists(AArquivo) && !QFile::remove(AArquivo))
        return false;
    try {
        if (!EnderecoPermitido(AURL))
            return false;
        net::HttpSettings ajustes;
        // The version file is a few lines of text, so the wait is kept short (10 s to connect, 30
        // s in all) and the answer is limited to 1 MiB.
        ajustes.connectTimeoutMs = 10000;
        ajustes.totalTimeoutMs = 30000;
        ajustes.maxResponseBytes = 1024 * 1024;
        const net::HttpResponse resposta = net::HttpClient(ajustes).get(AURL);
        if (!resposta.isSuccess())
            return false;
        // Tested on the answer in memory, before the file is opened, so a blank answer leaves no
        // file behind.
        if (QString::fromUtf8(resposta.body).trimmed().isEmpty())
            return false;
        QFile arquivo(AArquivo);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // A short write, as on a full disk, counts as a failure. The file is closed before it is
        // deleted because Windows does not remove an open file.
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
    // The pairs must be replaced before the lone "\r": in the other order each "\r\n" would become
    // two line breaks and the package would be looked for on an empty second line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast(); // the line break that ends the last line
    // Too few lines is no error: the result goes back with Valido false and VerificarAtualizacao
    // ends quietly. Only a file that cannot be opened throws.
    if (linhas.size() < 2)
        return resultado;
    resultado.Valido = true;
    resultado.Versao = linhas[0].trimmed();
    resultado.Pacote = linhas[1].trimmed();
    if (linhas.size() >= 3) {
        // The package's digest, when the publisher names it; a third line of another kind is one of
        // the lines older files may carry, and is ignored as they were.
        QString terceira = linhas[2].trimmed();
        // Accepts "sha256:", "SHA-256 =" or the name followed by blanks alone; what remains after
        // it must be exactly 64 hexadecimal digits.
        static const QRegularExpression prefixo(QStringLiteral("^sha-?256\\s*[:=]?\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression digesto(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        const QRegularExpressionMatch inicio = prefixo.match(terceira);
        const bool nomeado = inicio.hasMatch();
        if (nomeado)
            terceira = terceira.mid(inicio.capturedLength()).trimmed();
        if (digesto.match(terceira).hasMatch())
            resultado.SHA256 = terceira.toLower();
        else if (nomeado)
            resultado.SHA256Invalido = true;
    }
    return resultado;
}

// An empty result means accepted; callers test the text itself. The tests go from the address's
// form to its host, so the refusal names the first thing that is wrong.
QString RecusaDoPacote(const TConfigAtualizacao& AConfig, const QString& APacote)
{
    if (APacote.trimmed().isEmpty())
        return QStringLiteral("O arquivo de versão não informa o endereço do pacote de atualização. ") + NadaInstalado;
    const QString texto = QStringLiteral("O endereço do pacote de atualização não é aceito: %1\r\n").arg(APacote);
    const QUrl url(APacote, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !EnderecoPermitido(APacote))
        return texto + QStringLiteral("Só um endereço https do servidor de atualizações é aceito. ") + NadaInstalado;
    // Hosts are compared whole and in lower case, so a subdomain of an accepted host needs its own
    // entry in HostsPacote. An unreadable URLVersao adds an empty name here, which matches nothing
    // because a package address without a host was already refused.
    QStringList hosts{HostDe(AConfig.URLVersao)};
    for (const QString& host : AConfig.HostsPacote)
        hosts << host.trimmed().toLower();
    const QString host = url.host().toLower();
    if (!hosts.contains(host))
        return texto + QStringLiteral("O servidor %1 não é um servidor de atualizações aceito. ").arg(host) + NadaInstalado;
    return {};
}

QString PrepararPacote(const TConfigAtualizacao& AConfig, const TArquivoVersao& AVersao)
{
    // Checked again although VerificarAtualizacao did so before asking the user: this function can
    // be called on its own and must not depend on its caller for it.
    const QString recusa = RecusaDoPacote(AConfig, AVersao.Pacote);
    if (!recusa.isEmpty())
        throw core::UserMessageError(recusa);
    if (AVersao.SHA256Invalido)
        throw core::UserMessageError(QStringLiteral("O arquivo de versão traz um SHA-256 do pacote que não é válido "
                                                    "(64 dígitos hexadecimais). ")
                                     + NadaInstalado);
    // Without a digest nothing is downloaded here; the updater receives the address itself. With
    // one, it receives the path of a local file, so the returned text may be either.
    if (AVersao.SHA256.isEmpty())
        return AVersao.Pacote;

    // The package checked before anything of it reaches the disk where the updater reads it.
    net::HttpSettings ajustes;
    ajustes.connectTimeoutMs = 15000;
    // Up to 30 minutes and 1 GiB. The whole package is held in memory until its digest is known,
    // so raising the limit raises the memory the check may need.
    ajustes.totalTimeoutMs = 30 * 60 * 1000;
    ajustes.maxResponseBytes = qint64(1) << 30;
    net::HttpResponse resposta;
    try {
        resposta = net::HttpClient(ajustes).get(AVersao.Pacote);
    } catch (const std::exception& erro) {
        // Rethrown as a UserMessageError so the driver logs it and shows it as a warning, with the
        // address and the cause.
        throw core::UserMessageError(QStringLiteral("Não foi possível baixar o pacote de atualização de %1: %2. ")
                                         .arg(AVersao.Pacote, core::messageOf(erro))
                                     + NadaInstalado);
    }
    if (!resposta.isSuccess())
        throw core::UserMessageError(QStringLiteral("Não foi possível baixar o pacote de atualização de %1: o servidor "
                                                    "respondeu %2. ")
                                         .arg(AVersao.Pacote)
                                         .arg(resposta.status)
                                     + NadaInstalado);
    // toHex writes lower-case digits and LerArquivoVersao stores the digest in lower case, so
    // plain text equality is enough; a digest from elsewhere must be lowered first.
    const QString resumo = QString::fromLatin1(QCryptographicHash::hash(resposta.body, QCryptographicHash::Sha256).toHex());
    if (resumo != AVersao.SHA256)
        throw core::UserMessageError(QStringLiteral("O pacote de atualização baixado de %1 não confere com o SHA-256 "
                                                    "informado no arquivo de versão. ")
                                         .arg(AVersao.Pacote)
                                     + NadaInstalado);

    const QString pasta = AConfig.PastaDoPacote();
    if (!QDir().mkpath(pasta))
        throw core::FileError(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    // Set on every run, since mkpath also succeeds on a folder that already exists, and before the
    // package is written into it.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString arquivo = pasta + QLatin1Char('/') + NomeDoPacote(AVersao.Pacote);
    core::GravarArquivoPrivado(arquivo, resposta.body);
    return arquivo;
}

bool PodeInstalarAtualizacao()
{
    return TemPermissaoTela(QStringLiteral("FrmAtualiza"), QStringLiteral("ALTERAR"));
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

// Apart from the early exits, every path that does not start the updater falls through to the
// final delete, so declining the offer leaves nothing behind and the next check asks again.
void VerificarAtualizacao(const TConfigAtualizacao& AConfig, const std::function<void()>& AEncerrar)
{
    // An update is offered only to whoever may install it.
    if (!PodeInstalarAtualizacao()) {
        FecharEspera();
        return;
    }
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
            // Judged before the offer, so the user is not asked to accept an update that would
            // then be refused.
            const QString recusa = maisNova ? RecusaDoPacote(AConfig, versao.Pacote) : QString();
            if (!recusa.isEmpty()) {
                const QString texto = QStringLiteral("Há uma nova versão do sistema (%1), mas ela não pode ser "
                                                     "instalada:\r\n\r\n")
                                          .arg(versao.Versao)
                                      + recusa;
                // replace changes the string it is called on, so the log line is made from a copy;
                // the box below still needs the line breaks.
                TSistemaMensagens::Logar(QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral(" ")),
                                         TTipoMensagem::tmAviso, true);
                TSistemaMensagens::Avisar(texto, TituloAtualizacao);
            } else if (maisNova
                && TSistemaMensagens::Confirmar(QStringLiteral("Atualização do Sistema disponível!\r\n\r\nVersão atual: ")
                                                    + atual + QStringLiteral("\r\n") + QStringLiteral("Nova versão:  ")
                                                    + versao.Versao + QStringLiteral("\r\n") + QStringLiteral("\r\n")
                                                    + QStringLiteral("Deseja atualizar agora?"),
                                                TituloAtualizacao)) {
                // Looked for before PrepararPacote, which may download for many minutes to no use
                // if there is no updater to receive the package.
                if (QFileInfo::exists(AConfig.CaminhoUpdater())) {
                    const QString pacote = PrepararPacote(AConfig, versao);
                    if (!IniciarUpdater(AConfig, pacote))
                        throw core::Error(QStringLiteral("não foi possível iniciar o Updater.exe."));
                    // Deleted here because AEncerrar may end the process and the return skips the
                    // delete at the end. With an empty AEncerrar the updater starts and the
                    // program goes on running.
                    ApagarSemErro(copia);
                    if (AEncerrar)
                        AEncerrar();
                    return;
                }
                TSistemaMensagens::Avisar(QStringLiteral("Updater.exe não encontrado!"), TituloAtualizacao);
            }
        }
    } catch (const core::UserMessageError& recusa) {
        FecharEspera();
        TSistemaMensagens::Logar(QString(recusa.message()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")),
                                 TTipoMensagem::tmAviso, true);
        TSistemaMensagens::Avisar(recusa.message(), TituloAtualizacao);
    } catch (const std::exception& erro) {
        MensagemSimples(QStringLiteral("Erro ao verificar atualizações: ") + core::messageOf(erro));
    }
    ApagarSemErro(copia);
}

} // namespace tolv::app
