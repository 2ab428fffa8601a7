#include "app/sessao/SessaoEmpresa.h"

#include "app/sessao/GeracaoEmpresa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/TratamentoErros.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"

#include <memory>
#include <optional>
#include <utility>

namespace tolv::app {

namespace {

std::unique_ptr<TSessaoEmpresa>& instancia()
{
    static std::unique_ptr<TSessaoEmpresa> sessao;
    return sessao;
}

void logar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes,
           TNivelLog ANivel = TNivelLog::nlInfo)
{
    TGerenciadorLog::LogarSistema(SessaoUsuario().UsuarioID(), QStringLiteral("SESSAO"), AFormulario, AAcao,
                                  ADetalhes, ANivel);
}

// The value of a column of the current row with the reader of the field's kind: NULL gives empty
// text, 0, no date, False; a flag is True only for the exact text 'SIM'. A column the row does not
// have gives an invalid QVariant, so the field keeps its cleared value.
QVariant lerColuna(const db::Query& AQuery, const QString& AColuna, TTipoCampo ATipo)
{
    if (!AQuery.hasField(AColuna))
        return {};
    const db::Field campo = AQuery.field(AColuna);
    switch (ATipo) {
    case TTipoCampo::Texto: return campo.asString();
    case TTipoCampo::Inteiro: return campo.asInt();
    case TTipoCampo::DataHora: return QVariant::fromValue(campo.isNull() ? QDateTime() : campo.asDateTime());
    case TTipoCampo::Logico: return campo.asString() == QLatin1String("SIM");
    case TTipoCampo::Real: return campo.asDouble();
    case TTipoCampo::Bytes: return campo.asBytes();
    }
    return {};
}

template <typename R>
void lerRegistro(R& ARegistro, const db::Query& AQuery)
{
    CarregarRegistro(ARegistro, R::Campos(), [&AQuery](const QString& coluna, TTipoCampo tipo) {
        return lerColuna(AQuery, coluna, tipo);
    });
}

TDadosEmpresa lerEmpresa(db::Transaction& transacao, int AEmpresaID)
{
    db::Query q(transacao.database(), transacao, QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    q.setInt(QStringLiteral("EMPRESA"), AEmpresaID);
    q.open();
    if (q.eof())
        throw core::Error(QStringLiteral("Empresa não encontrada!"));
    TDadosEmpresa dados;
    lerRegistro(dados, q);
    dados.GeradorDANFE = QStringLiteral("FORTESREPORT");
    return dados;
}

TDadosEmpresa lerEmpresa(int AEmpresaID)
{
    return EmLeituraPropria(dmConexao().DBConexao(),
                            [&](db::Transaction& transacao) { return lerEmpresa(transacao, AEmpresaID); });
}

QList<TDadosTerminal> lerTerminais(db::Transaction& transacao, int AEmpresaID)
{
    db::Query q(transacao.database(), transacao,
                QStringLiteral("SELECT * FROM CONFIG_TERMINAIS WHERE EMPRESA = :EMPRESA ORDER BY NOME"));
    q.setInt(QStringLiteral("EMPRESA"), AEmpresaID);
    QList<TDadosTerminal> terminais;
    for (q.open(); !q.eof(); q.next()) {
        TDadosTerminal terminal;
        lerRegistro(terminal, q);
        terminais.append(terminal);
    }
    return terminais;
}

QList<TDadosTerminal> lerTerminais(int AEmpresaID)
{
    return EmLeituraPropria(dmConexao().DBConexao(),
                            [&](db::Transaction& transacao) { return lerTerminais(transacao, AEmpresaID); });
}

// What RecarregarEmpresa compares: where the rows were read and their record versions.
struct TMarcaConfiguracao
{
    const void* Sessao = nullptr; // the session that holds the rows
    const void* Banco = nullptr;  // the connection's object
    QString NomeBanco;            // the database file as the engine names it
    qint64 Conexao = 0;           // the attachment
    qint64 Empresa = 0;           // the company row's record version
    qint64 Terminais = 0;         // how many terminals the company has
    qint64 SomaTerminais = 0;     // their rows' record versions, summed
    qint64 MaiorTerminal = 0;     // and the newest of them
    bool operator==(const TMarcaConfiguracao&) const = default;
};

// The mark of what the session holds; none: the next reading is in full. (One session per
// process; the session it belongs to is part of it.)
std::optional<TMarcaConfiguracao>& marcaAtual()
{
    static std::optional<TMarcaConfiguracao> marca;
    return marca;
}

// Moved each time the session's company rows are read anew or cleared (TSessaoEmpresa::GeracaoDados).
quint64& geracao()
{
    static quint64 g = 0;
    return g;
}

} // namespace

TSessaoEmpresa& SessaoEmpresa()
{
    auto& sessao = instancia();
    if (!sessao)
        sessao = std::make_unique<TSessaoEmpresa>();
    return *sessao;
}

void RedefinirSessaoEmpresa()
{
    marcaAtual().reset();
    ++geracao();
    instancia() = std::make_unique<TSessaoEmpresa>();
}

TSessaoEmpresa::TSessaoEmpresa() = default;

QList<TDadosTerminal> TSessaoEmpresa::LerTerminais(int AEmpresaID) const
{
    QList<TDadosTerminal> terminais = lerTerminais(AEmpresaID);
    logar(QStringLiteral("TERMINAIS"), QStringLiteral("TERMINAIS_CARREGADOS"),
          QStringLiteral("Total: %1 terminais carregados para empresa %2")
              .arg(QString::number(terminais.size()), QString::number(AEmpresaID)));
    return terminais;
}

void TSessaoEmpresa::DefinirEmpresaAtiva(int AEmpresaID)
{
    try {
        const TDadosEmpresa dados = lerEmpresa(AEmpresaID);
        logar(QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA_CARREGADA"),
              QStringLiteral("Empresa: %1 - %2").arg(QString::number(dados.EMPRESA), dados.RAZAO_SOCIAL));
        const QList<TDadosTerminal> terminais = LerTerminais(AEmpresaID);
        // Only a company read in full becomes the session's company.
        FDadosEmpresa = dados;
        FTerminaisDisponiveis = terminais;
        marcaAtual().reset();
        ++geracao();
        logar(QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA_ATIVA_DEFINIDA"),
              QStringLiteral("Empresa: %1 (%2)").arg(QString::number(dados.EMPRESA), dados.RAZAO_SOCIAL));
    } catch (const std::exception& erro) {
        FDadosEmpresa.Limpar();
        FTerminaisDisponiveis.clear();
        marcaAtual().reset();
        ++geracao();
        logar(QStringLiteral("EMPRESA"), QStringLiteral("ERRO_DEFINIR_EMPRESA"), MensagemDoErro(erro),
              TNivelLog::nlError);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao definir empresa ativa"));
    }
}

void TSessaoEmpresa::DefinirTerminalAtivo(const QString& ANomeTerminal)
{
    FTerminalAtual.Limpar();
    try {
        for (const TDadosTerminal& terminal : FTerminaisDisponiveis) {
            if (terminal.NOME.compare(ANomeTerminal, Qt::CaseInsensitive) == 0) {
                FTerminalAtual = terminal;
                logar(QStringLiteral("TERMINAL"), QStringLiteral("TERMINAL_ATIVO_DEFINIDO"),
                      QStringLiteral("Terminal: %1 (%2)").arg(terminal.NOME, terminal.IP));
                return;
            }
        }
        throw core::Error(QStringLiteral("Terminal \"%1\" não encontrado!").arg(ANomeTerminal));
    } catch (const std::exception& erro) {
        logar(QStringLiteral("TERMINAL"), QStringLiteral("ERRO_DEFINIR_TERMINAL"), MensagemDoErro(erro),
              TNivelLog::nlError);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao definir terminal ativo"));
    }
}

void TSessaoEmpresa::RecarregarTerminais()
{
    if (!EmpresaSelecionada())
        throw core::InvalidOperation(QStringLiteral("Não é possível recarregar terminais sem empresa selecionada"));
    FTerminaisDisponiveis = LerTerminais(FDadosEmpresa.EMPRESA);
    marcaAtual().reset();
    logar(QStringLiteral("TERMINAIS"), QStringLiteral("TERMINAIS_RECARREGADOS"),
          QStringLiteral("Lista de terminais recarregada para empresa %1. Total: %2 terminais")
              .arg(QString::number(FDadosEmpresa.EMPRESA), QString::number(FTerminaisDisponiveis.size())));
}

// One cheap read in one read transaction tells whether the company's settings or its terminals'
// rows changed since the session read them (the settings' version, VERSAO_CONFIG, that every change
// of the company's row moves but a number's draw; the record versions the engine keeps for the
// terminals' rows, their count; and which database and attachment they come from); only then are
// they read again, in that same transaction. The number counters the session holds are not kept
// current by this: the draws read them from the row.
void TSessaoEmpresa::RecarregarEmpresa()
{
    if (!EmpresaSelecionada())
        return;
    db::Database& banco = dmConexao().DBConexao();
    const int empresa = FDadosEmpresa.EMPRESA;
    EmLeituraPropria(banco, [&](db::Transaction& transacao) {
        // The mark first, then the rows: a change saved between the two is read again next time.
        db::Query q(banco, transacao,
                    QStringLiteral("SELECT COALESCE(E.VERSAO_CONFIG, 0), CURRENT_CONNECTION, RDB$GET_CONTEXT('SYSTEM', 'DB_NAME'), "
                                   "(SELECT COUNT(*) FROM CONFIG_TERMINAIS T WHERE T.EMPRESA = E.EMPRESA), "
                                   "(SELECT SUM(T.RDB$RECORD_VERSION) FROM CONFIG_TERMINAIS T WHERE T.EMPRESA = E.EMPRESA), "
                                   "(SELECT MAX(T.RDB$RECORD_VERSION) FROM CONFIG_TERMINAIS T WHERE T.EMPRESA = E.EMPRESA) "
                                   "FROM CONFIG_EMPRESAS E WHERE E.EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), empresa);
        q.open();
        if (q.eof())
            throw core::Error(QStringLiteral("Empresa não encontrada!"));
        TMarcaConfiguracao marca;
        marca.Sessao = this;
        marca.Banco = &banco;
        marca.Empresa = q.field(0).asInt64();
        marca.Conexao = q.field(1).asInt64();
        marca.NomeBanco = q.field(2).asString();
        marca.Terminais = q.field(3).asInt64();
        marca.SomaTerminais = q.field(4).isNull() ? 0 : q.field(4).asInt64();
        marca.MaiorTerminal = q.field(5).isNull() ? 0 : q.field(5).asInt64();
        q.close();
        if (marcaAtual() && *marcaAtual() == marca)
            return;
        TDadosEmpresa dados = lerEmpresa(transacao, empresa);
        const QList<TDadosTerminal> terminais = lerTerminais(transacao, empresa);
        FDadosEmpresa = std::move(dados);
        FTerminaisDisponiveis = terminais;
        marcaAtual() = marca;
        ++geracao();
        if (!TerminalSelecionado())
            return;
        for (const TDadosTerminal& terminal : terminais)
            if (terminal.NOME.compare(FTerminalAtual.NOME, Qt::CaseInsensitive) == 0) {
                FTerminalAtual = terminal;
                return;
            }
    });
}

quint64 GeracaoDadosEmpresa()
{
    return geracao();
}

void TSessaoEmpresa::LimparSessao()
{
    marcaAtual().reset();
    ++geracao();
    FDadosEmpresa.Limpar();
    FTerminalAtual.Limpar();
    FTerminaisDisponiveis.clear();
    FEmpresasDisponiveis.clear();
    logar(QStringLiteral("EMPRESA"), QStringLiteral("SESSAO_EMPRESA_LIMPA"),
          QStringLiteral("Sessão de empresa encerrada"));
}

void TSessaoEmpresa::CarregarEmpresasDisponiveis()
{
    try {
        FEmpresasDisponiveis.clear();
        QList<int> codigos;
        EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        QStringLiteral("SELECT EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ FROM CONFIG_EMPRESAS "
                                       "ORDER BY RAZAO_SOCIAL"));
            for (q.open(); !q.eof(); q.next()) {
                const int codigo = q.field(0).asInt();
                codigos.append(codigo);
                FEmpresasDisponiveis.append(QStringLiteral("%1|%2|%3|%4").arg(
                    QString::number(codigo), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()));
            }
        });
        logar(QStringLiteral("EMPRESAS"), QStringLiteral("EMPRESAS_CARREGADAS"),
              QStringLiteral("Total: %1 empresas disponíveis").arg(FEmpresasDisponiveis.size()));
        if (codigos.size() == 1)
            DefinirEmpresaAtiva(codigos.first());
    } catch (const std::exception& erro) {
        logar(QStringLiteral("EMPRESAS"), QStringLiteral("ERRO_CARREGAR_EMPRESAS"), MensagemDoErro(erro),
              TNivelLog::nlError);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao carregar empresas disponíveis"));
    }
}

QString TSessaoEmpresa::ObterResumoEmpresa() const
{
    if (!EmpresaSelecionada())
        return QStringLiteral("Nenhuma empresa selecionada");
    return QStringLiteral("Empresa: %1 - CNPJ: %2").arg(FDadosEmpresa.RAZAO_SOCIAL, FDadosEmpresa.CNPJFormatado());
}

QString TSessaoEmpresa::ObterResumoTerminal() const
{
    if (!TerminalSelecionado())
        return QStringLiteral("Nenhum terminal selecionado");
    return QStringLiteral("Terminal: %1 - IP: %2 - Tipo: %3")
        .arg(FTerminalAtual.NOME, FTerminalAtual.IP, FTerminalAtual.TIPO_PDV);
}

TDadosTerminal TSessaoEmpresa::ObterTerminalPorNome(const QString& ANome) const
{
    for (const TDadosTerminal& terminal : FTerminaisDisponiveis)
        if (terminal.NOME.compare(ANome, Qt::CaseInsensitive) == 0)
            return terminal;
    return TDadosTerminal();
}

TDadosTerminal TSessaoEmpresa::ObterTerminalPorIP(const QString& AIP) const
{
    for (const TDadosTerminal& terminal : FTerminaisDisponiveis)
        if (terminal.IP.compare(AIP, Qt::CaseInsensitive) == 0)
            return terminal;
    return TDadosTerminal();
}

QList<TDadosTerminal> TSessaoEmpresa::ObterTerminaisCaixa() const
{
    QList<TDadosTerminal> caixas;
    for (const TDadosTerminal& terminal : FTerminaisDisponiveis)
        if (terminal.EhCaixa())
            caixas.append(terminal);
    return caixas;
}

} // namespace tolv::app
