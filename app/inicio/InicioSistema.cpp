#include "app/inicio/InicioSistema.h"

#include "app/backup/FrmBackup.h"
#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/CriadorBanco.h"
#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/configuracao/ParametrosConexao.h"
#include "app/inicio/FrmPrimeiroInicio.h"
#include "app/inicio/FrmSplash.h"
#include "app/inicio/PrimeiroInicio.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/SistemaMensagens.h"
#include "app/principal/AjudantesJanela.h"
#include "app/principal/AtualizacaoPrograma.h"
#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"
#include "app/principal/SinaisSistema.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/FrmCriarAdministrador.h"
#include "app/sessao/FrmLogin.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/ServicoAdministrador.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace tolv::app {

namespace {

// Start-up ended here: the cause was logged and shown, and the program was ended.
struct TFimInicializacao
{
};

using janela::Logar;
using janela::Mensagem;
using janela::TCursorEspera;
using janela::UsuarioLogado;

qint64 ContarEmpresas()
{
    return EmLeituraPropria(dmConexao().DBConexao(), [](db::Transaction& t) {
        db::Query q(t.database(), t, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CONFIG_EMPRESAS"));
        q.open();
        return q.field(QStringLiteral("TOTAL")).asInt64();
    });
}

} // namespace

TInicioSistema::TInicioSistema(TfrmPrincipal& AJanela) : FJanela(AJanela)
{
}

TInicioSistema::~TInicioSistema() = default;

void TInicioSistema::Etapa(const QString& AMensagem)
{
    if (TFrmSplash* splash = TFrmSplash::Instancia()) {
        splash->ProximaEtapa(AMensagem);
        splash->Esperar();
    }
    AtenderSinalPendente();
}

void TInicioSistema::AtenderSinalPendente()
{
    if (!FSinalPendente)
        return;
    FIniciando = false;
    FecharSplash();
    FJanela.EncerrarPorSinal(std::exchange(FSinalPendente, 0));
    throw TFimInicializacao{};
}

void TInicioSistema::ReceberSinal(int ASinal)
{
    if (!FIniciando) {
        FJanela.EncerrarPorSinal(ASinal);
        return;
    }
    FSinalPendente = ASinal;
    // A question of the start-up (no company registered yet) would keep the signal waiting for the
    // user: it is answered "no", and the start-up ends on the pending signal.
    if (auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialogo->reject();
}

void TInicioSistema::Encerrar(const QString& AAcao, const QString& ALog, const QString& AMensagem,
                              const QString& ATitulo)
{
    Logar(QStringLiteral("BANCO_DADOS"), AAcao, ALog, TNivelLog::nlCritico);
    FJanela.DefinirCodigoSaida(1);
    FecharSplash();
    TSistemaMensagens::Erro(AMensagem, ATitulo);
    FJanela.ForcarFechamento();
    throw TFimInicializacao{};
}

bool TInicioSistema::Executar()
{
    FIniciando = true;
    if (!FormCreate() || FJanela.Encerrado()) {
        FIniciando = false;
        FecharSplash();
        return false;
    }
    if (!FormShow() || FJanela.Encerrado()) {
        FecharSplash();
        return false;
    }
    // The whole screen also where no window manager maximizes.
    if (QScreen* tela = FJanela.screen())
        FJanela.setGeometry(tela->availableGeometry());
    FJanela.showMaximized();
    FJanela.PageControlChange();
    return !FJanela.Encerrado();
}

bool TInicioSistema::FormCreate()
{
    try {
        if (TFrmSplash* splash = TFrmSplash::Instancia())
            splash->IniciarCarregamento(9);
        Etapa(QStringLiteral("Configurando interface..."));
        FJanela.ConfigurarFormatos();
        TfrmPrincipal::ConfigurarSpeedButtons(&FJanela);
        FJanela.ConfigurarPageControl();
        CarregarConfiguracao();
        FJanela.AtualizarAcoes();

        Etapa(QStringLiteral("Conectando ao banco de dados..."));
        InicializarConexao();

        Etapa(QStringLiteral("Atualizando Banco de Dados..."));
        AtualizarBancoDados();

        Etapa(QStringLiteral("Verificando empresa cadastrada..."));
        if (!VerificarEmpresaCadastrada()) {
            AtenderSinalPendente(); // a signal that closed the question ends the program as a signal
            FJanela.ForcarFechamento();
            return false;
        }

        Etapa(QStringLiteral("Inicializando timers..."));
        FJanela.Timer3->setInterval(3600000);
        FJanela.Timer3->start();

        Etapa(QStringLiteral("Preparando módulos..."));
        FJanela.CriarAbaDashboard();

        Etapa(QStringLiteral("Aplicando configurações..."));
        FJanela.AtualizarStatusConexao();

        Etapa(QStringLiteral("Finalizando..."));
        return true;
    } catch (const TFimInicializacao&) {
        return false;
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("INICIALIZACAO"), QStringLiteral("ERRO_CRITICO"), Mensagem(erro), TNivelLog::nlCritico);
        FJanela.DefinirCodigoSaida(1);
        FecharSplash();
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro crítico na inicialização"), true);
        FJanela.ForcarFechamento();
        return false;
    }
}

namespace {

// config.ini readable and writable by its owner only when it allows more (a file written by
// hand); false when its mode could not be changed.
bool RestringirAoDono(const QString& AArquivo)
{
    const QFileInfo info(AArquivo);
    if (!info.isFile())
        return true;
    const QFileDevice::Permissions alheias = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!(info.permissions() & alheias))
        return true;
    return QFile::setPermissions(AArquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void GarantirChaveSegredos(const QString& AArquivoINI)
{
    if (!core::IniFile(AArquivoINI).readString(QStringLiteral("SEGURANCA"), QStringLiteral("ChaveCriptografia")).isEmpty())
        return;
    // config.ini has no key (a file written by hand): a random one of this installation's own is
    // written before any secret is sealed. Only a database whose secrets were already sealed with
    // the program's built-in key (this very terminal ran without a key before) keeps it, so they
    // still open; the log says so.
    db::Database& banco = dmConexao().DBConexao();
    const bool seladosComChaveInterna = EmLeituraPropria(banco, [](db::Transaction& t) {
        const TSituacaoChaveSegredos situacao = TChaveSegredos::Situacao(t);
        if (situacao == TSituacaoChaveSegredos::Confere)
            return true;
        if (situacao != TSituacaoChaveSegredos::SemVerificador)
            return false;
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE COALESCE(NFE_CERTIFICADO_SENHA, '') <> '' "
                                   "OR COALESCE(NFCE_CSC, '') <> '' OR COALESCE(EMAIL_SENHA, '') <> ''"));
        q.open();
        return q.field(0).asInt() > 0 && TChaveSegredos::LeSegredos(t);
    });
    if (seladosComChaveInterna) {
        Logar(QStringLiteral("BANCO_DADOS"), QStringLiteral("CHAVE_SEGREDOS"),
              QStringLiteral("%1 não tem a chave [SEGURANCA] ChaveCriptografia e os segredos deste banco de dados foram "
                             "guardados com a chave interna do programa: ela continua em uso até que a chave seja "
                             "copiada de outro terminal ou os segredos sejam digitados de novo.")
                  .arg(AArquivoINI),
              TNivelLog::nlWarn);
        return;
    }
    core::IniFile ini(AArquivoINI);
    const QString chave = TCriptografia::GerarChaveAleatoria();
    ini.writeString(QStringLiteral("SEGURANCA"), QStringLiteral("ChaveCriptografia"), chave);
    ini.savePrivate();
    TCriptografia::DefinirChavePadrao(chave);
    Logar(QStringLiteral("BANCO_DADOS"), QStringLiteral("CHAVE_SEGREDOS"),
          QStringLiteral("Uma chave aleatória foi gravada em %1 ([SEGURANCA] ChaveCriptografia).").arg(AArquivoINI),
          TNivelLog::nlInfo);
}

} // namespace

void TInicioSistema::CarregarConfiguracao()
{
    FInfFile = std::make_unique<TInfFile>(TInfFile::CaminhoConfigIni());
    FPrimeiroInicio = !FInfFile->ArquivoINIExiste();
    if (FPrimeiroInicio) {
        FInfFile->GarantirConfigPadrao();
        FInfFile->GravarItemINI(QString::fromLatin1(SecaoAtualizacao), QString::fromLatin1(ChaveURLVersao),
                                UrlVersaoPadrao());
    }
    // A config.ini written by hand (to point at the server, say) holds the database's password:
    // the user's alone, as the program writes it.
    if (!RestringirAoDono(FInfFile->ArquivoINI()))
        Logar(QStringLiteral("CONFIGURACAO"), QStringLiteral("PERMISSOES"),
              QStringLiteral("Não foi possível deixar %1 legível só pelo seu dono.").arg(FInfFile->ArquivoINI()),
              TNivelLog::nlWarn);
    TCriptografia::DefinirChavePadrao(FInfFile->LerChaveCriptografia());
}


void TInicioSistema::InicializarConexao()
{
    try {
        FJanela.CriarDataModules();
        ConectarBancoDados();
        FJanela.AtualizarStatusConexao();
    } catch (const TFimInicializacao&) {
        throw;
    } catch (const std::exception& erro) {
        Encerrar(QStringLiteral("ERRO_CONEXAO"), QStringLiteral("Falha ao conectar ao banco: ") + Mensagem(erro),
                 QStringLiteral("Não foi possível conectar ao banco de dados.\r\nVerifique as configurações de "
                                "conexão.\r\n\r\nErro: ")
                     + Mensagem(erro),
                 QStringLiteral("Erro Crítico"));
    }
}

void TInicioSistema::ConectarBancoDados()
{
    if (!FInfFile)
        CarregarConfiguracao();
    const TDadosBancoDados dados = FInfFile->CarregarConfigBancoDados();
    const db::ConnectionParams parametros = ParametrosConexao(dados);
    TdmConexao& modulo = dmConexao();
    TGerenciadorLog::DefinirBanco(nullptr);
    modulo.Desconectar();
    const bool criar = parametros.isEmbedded() && !QFileInfo::exists(parametros.database);
    // A new database only on a first start with nothing configured. A configured database that is
    // not there (the base folder moved and it was not found under it, a disk not mounted, a file
    // renamed) is an error naming it: new books numbering from 1 beside the shop's real ones are
    // never started on a guess.
    const bool configurado = !FInfFile->LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Database"), QString())
                                  .toString()
                                  .trimmed()
                                  .isEmpty();
    if (criar && !FPrimeiroInicio && configurado) {
        QString texto =
            QStringLiteral("O banco de dados configurado não foi encontrado:\r\n") + dados.BancoDados.trimmed();
        if (QDir::cleanPath(QDir::fromNativeSeparators(dados.BancoDados.trimmed())) != parametros.database)
            texto += QStringLiteral("\r\n(procurado também em %1)").arg(parametros.database);
        texto += QStringLiteral("\r\n\r\nNenhum banco de dados novo foi criado. Confira o caminho do banco de dados "
                                "(Database) em %1 ou coloque o arquivo do banco de dados nesse lugar.")
                     .arg(FInfFile->ArquivoINI());
        Encerrar(QStringLiteral("ERRO_CONEXAO"), texto, texto, QStringLiteral("Erro Crítico"));
    }
    try {
        TCursorEspera cursor;
        if (criar) {
            // The first start on this machine: the embedded database with its whole schema.
            if (TFrmSplash* splash = TFrmSplash::Instancia())
                splash->AtualizarMensagem(QStringLiteral("Criando banco de dados..."));
            modulo.AssumirConexao(TCriadorBanco::CriarBanco(parametros));
        } else {
            modulo.Conectar(parametros);
        }
    } catch (const std::exception& erro) {
        Encerrar(QStringLiteral("ERRO_CONEXAO"), QStringLiteral("Erro ao conectar: ") + Mensagem(erro),
                 MensagemFalhaConexao(erro));
    }
    TGerenciadorLog::DefinirBanco(&modulo.DBConexao());
    // The engine, loaded by the first attachment, took SIGTERM and SIGINT for itself.
    TSinaisSistema::Reinstalar();
}

void TInicioSistema::AtualizarBancoDados()
{
    // Every pending numbered update; a failure reaches FormCreate, which reports it once.
    TAtualizacaoBanco(dmConexao().DBConexao()).ExecutarAtualizacoes();
    GarantirChaveSegredos(FInfFile->ArquivoINI());
    // The database takes this terminal's key when it has none yet and this key provably opens what
    // it keeps; a terminal with another key is told so where a secret is used, and uses none.
    if (!TChaveSegredos::Assumir(dmConexao().DBConexao())) {
        const bool le = EmLeituraPropria(dmConexao().DBConexao(),
                                         [](db::Transaction& t) { return TChaveSegredos::LeSegredos(t); });
        Logar(QStringLiteral("BANCO_DADOS"), QStringLiteral("CHAVE_SEGREDOS"),
              le ? TChaveSegredos::TextoChaveNaoComprovada() : TChaveSegredos::TextoChaveDivergente(), TNivelLog::nlWarn);
    }
}

bool TInicioSistema::VerificarEmpresaCadastrada()
{
    try {
        if (ContarEmpresas() > 0)
            return true;
        FecharSplash(); // the questions and the screens must not hide behind it
        TPrimeiroInicio::TPassos passos;
        passos.HaEmpresa = [] { return ContarEmpresas() > 0; };
        passos.Perguntar = [] {
            TFrmPrimeiroInicio pergunta;
            return TFrmPrimeiroInicio::EscolhaDoResultado(ui::presenter().execDialog(pergunta));
        };
        passos.Cadastrar = [this] { return CadastrarEmpresa(); };
        passos.Restaurar = [this] { return RestaurarBackup(); };
        passos.Avisar = [](const QString& texto) { TSistemaMensagens::Avisar(texto); };
        return TPrimeiroInicio::Resolver(passos);
    } catch (const TFimInicializacao&) {
        throw;
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("PRINCIPAL"), QStringLiteral("ERRO_VERIFICAR_EMPRESA"), Mensagem(erro),
              TNivelLog::nlError);
        FJanela.DefinirCodigoSaida(1);
        FecharSplash();
        TSistemaMensagens::Erro(QStringLiteral("Erro ao verificar empresa: ") + Mensagem(erro));
        return false;
    }
}

bool TInicioSistema::CadastrarEmpresa()
{
    std::unique_ptr<QWidget> tela(RegistroTelas().Criar(QStringLiteral("TFrmCadEmpresa"), nullptr));
    auto* dialogo = qobject_cast<QDialog*>(tela.get());
    if (!dialogo)
        throw core::InvalidOperation(QStringLiteral("Cadastro de empresa indisponível."));
    return ui::presenter().execDialog(*dialogo) == QDialog::Accepted;
}

bool TInicioSistema::RestaurarBackup()
{
    bool restaurado = false;
    {
        TfrmBackup restore(nullptr, TfrmBackup::TModo::PrimeiroInicio);
        restaurado = ui::presenter().execDialog(restore) == QDialog::Accepted;
    }
    if (restaurado && dmConexao().EstaConectado())
        AtualizarBancoDados(); // a backup of an older version of the program
    return restaurado;
}

void TInicioSistema::FecharSplash()
{
    TFrmSplash* splash = TFrmSplash::Instancia();
    if (!splash)
        return;
    try {
        // Off the screen before the next window shows, whatever the window manager does.
        splash->Sair();
        delete splash;
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("SPLASH"), QStringLiteral("ERRO_FECHAR"),
              QStringLiteral("Erro ao fechar splash: ") + Mensagem(erro), TNivelLog::nlWarn);
    }
}

bool TInicioSistema::FormShow()
{
    try {
        if (TFrmSplash* splash = TFrmSplash::Instancia()) {
            splash->ProximaEtapa(QStringLiteral("Finalizando carregamento..."));
            splash->FinalizarCarregamento(QStringLiteral("Sistema pronto!"));
            splash->Esperar();
            FecharSplash();
        }
        AtenderSinalPendente();
        FIniciando = false;
        if (!SessaoUsuario().EstaLogado()) {
            if (!GarantirAdministrador() || !ExecutarLogin()) {
                FJanela.ForcarFechamento();
                return false;
            }
        }
        dmConexao().InicializarTerminal();
        SessaoEmpresa().ParametrosBalanca() = TInfFile::GetConfigBalanca();
        FJanela.Timer2->setInterval(1000);
        FJanela.Timer2->start();
        if (auto* painel = dynamic_cast<IDashboard*>(FJanela.Dashboard()))
            painel->AtualizarGrafico();
        return true;
    } catch (const TFimInicializacao&) {
        return false;
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("PRINCIPAL"), QStringLiteral("ERRO_INICIALIZACAO"), Mensagem(erro), TNivelLog::nlError,
              UsuarioLogado());
        FJanela.DefinirCodigoSaida(1);
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro na inicialização"), true);
        FJanela.ForcarFechamento();
        return false;
    }
}

bool TInicioSistema::GarantirAdministrador()
{
    db::Database& banco = dmConexao().DBConexao();
    if (TServicoAdministrador(banco).ExisteUsuario())
        return true;
    TfrmCriarAdministrador frm(banco);
    return ui::presenter().execDialog(frm) == QDialog::Accepted;
}

bool TInicioSistema::ExecutarLogin()
{
    TfrmLogin frm;
    if (ui::presenter().execDialog(frm) != QDialog::Accepted)
        return false; // a cancelled login ends the program without a word
    if (SessaoEmpresa().EmpresaSelecionada()) {
        FJanela.AtualizarInfoSistema();
        return true;
    }
    TSistemaMensagens::Erro(QStringLiteral("Nenhuma empresa foi selecionada!"));
    SessaoUsuario().EncerrarSessao();
    SessaoEmpresa().LimparSessao();
    FJanela.DefinirCodigoSaida(1);
    return false;
}

} // namespace tolv::app
