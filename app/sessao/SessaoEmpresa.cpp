#include "app/sessao/SessaoEmpresa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/TratamentoErros.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"

#include <memory>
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

TDadosEmpresa lerEmpresa(int AEmpresaID)
{
    return EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) {
        db::Query q(transacao.database(), transacao,
                    QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), AEmpresaID);
        q.open();
        if (q.eof())
            throw core::Error(QStringLiteral("Empresa não encontrada!"));
        TDadosEmpresa dados;
        lerRegistro(dados, q);
        dados.GeradorDANFE = QStringLiteral("FORTESREPORT");
        return dados;
    });
}

QList<TDadosTerminal> lerTerminais(int AEmpresaID)
{
    return EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) {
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
    });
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
        logar(QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA_ATIVA_DEFINIDA"),
              QStringLiteral("Empresa: %1 (%2)").arg(QString::number(dados.EMPRESA), dados.RAZAO_SOCIAL));
    } catch (const std::exception& erro) {
        FDadosEmpresa.Limpar();
        FTerminaisDisponiveis.clear();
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
    logar(QStringLiteral("TERMINAIS"), QStringLiteral("TERMINAIS_RECARREGADOS"),
          QStringLiteral("Lista de terminais recarregada para empresa %1. Total: %2 terminais")
              .arg(QString::number(FDadosEmpresa.EMPRESA), QString::number(FTerminaisDisponiveis.size())));
}

void TSessaoEmpresa::RecarregarEmpresa()
{
    if (!EmpresaSelecionada())
        return;
    TDadosEmpresa dados = lerEmpresa(FDadosEmpresa.EMPRESA);
    const QList<TDadosTerminal> terminais = lerTerminais(FDadosEmpresa.EMPRESA);
    FDadosEmpresa = std::move(dados);
    FTerminaisDisponiveis = terminais;
    if (!TerminalSelecionado())
        return;
    for (const TDadosTerminal& terminal : terminais)
        if (terminal.NOME.compare(FTerminalAtual.NOME, Qt::CaseInsensitive) == 0) {
            FTerminalAtual = terminal;
            return;
        }
}

void TSessaoEmpresa::LimparSessao()
{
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
