#pragma once
// The company chosen at login, for the whole process: its settings (DadosEmpresa), its terminals
// (TerminaisDisponiveis), this workstation's terminal (TerminalAtual), the scale settings and the
// card payment the point of sale is recording. Every subsystem reads the company and terminal
// settings from here instead of querying the tables again. GUI thread only.
//
// The loaders never raise: a failure is logged and shown (TTratamentoErros), and a company whose
// load fails is not selected.
#include "app/sessao/CartaoPagamento.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/configuracao/ParametrosBalanca.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolv::app {

class TSessaoEmpresa
{
public:
    TSessaoEmpresa();

    TParametrosBalanca& ParametrosBalanca() { return FParametrosBalanca; }
    TCartaoPagamento& CartaoPagamento() { return FCartaoPagamento; }
    const TDadosEmpresa& DadosEmpresa() const { return FDadosEmpresa; }
    const TDadosTerminal& TerminalAtual() const { return FTerminalAtual; }
    const QList<TDadosTerminal>& TerminaisDisponiveis() const { return FTerminaisDisponiveis; }
    // "EMPRESA|RAZAO_SOCIAL|NOME_FANTASIA|CNPJ", one line per company.
    const QStringList& EmpresasDisponiveis() const { return FEmpresasDisponiveis; }

    // Loads the company and its terminal list; TerminalAtual is left as it is. On failure the
    // company is cleared (not selected) and the error is logged and shown.
    void DefinirEmpresaAtiva(int AEmpresaID);
    // Copies the terminal of that name (case ignored) from the list into TerminalAtual; not found:
    // TerminalAtual stays cleared and the error is logged and shown.
    void DefinirTerminalAtivo(const QString& ANomeTerminal);
    // Reads the terminal list of the current company again. Raises InvalidOperation without a
    // company, and the database's error when the reading fails.
    void RecarregarTerminais();
    // The company's settings and this terminal's read again, as the database holds them now: the
    // fiscal roads call it before each document or SEFAZ operation, so a setting saved on another
    // terminal (the CSC id, the certificate, the SSL type...) holds here at once. Nothing without a
    // company; raises the database's error (the session is then left as it was).
    void RecarregarEmpresa();
    void LimparSessao();

    bool EmpresaSelecionada() const { return FDadosEmpresa.EstaPreenchido(); }
    bool TerminalSelecionado() const { return FTerminalAtual.EstaPreenchido(); }

    // Fills EmpresasDisponiveis (ordered by legal name); a single company is made active.
    void CarregarEmpresasDisponiveis();

    QString ObterResumoEmpresa() const;
    QString ObterResumoTerminal() const;
    // The first terminal of the list whose NOME / IP equals the argument ignoring case, or a
    // cleared record.
    TDadosTerminal ObterTerminalPorNome(const QString& ANome) const;
    TDadosTerminal ObterTerminalPorIP(const QString& AIP) const;
    QList<TDadosTerminal> ObterTerminaisCaixa() const;

private:
    QList<TDadosTerminal> LerTerminais(int AEmpresaID) const;

    TParametrosBalanca FParametrosBalanca;
    TCartaoPagamento FCartaoPagamento;
    TDadosEmpresa FDadosEmpresa;
    TDadosTerminal FTerminalAtual;
    QList<TDadosTerminal> FTerminaisDisponiveis;
    QStringList FEmpresasDisponiveis;
};

// The process-wide company session, created on first use.
TSessaoEmpresa& SessaoEmpresa();
// Replaces it with a new, empty one (tests).
void RedefinirSessaoEmpresa();

} // namespace tolv::app
