#pragma once
// Fixture of the finance tests: the program's database behind the connection module, company 1
// selected, user 5 ("Maria Caixa") logged in on terminal CAIXA01 (the toolbox fixture), and helpers
// that make bank accounts, safe periods and cash shifts.
#include "app/UtilitariosTestSupport.h"

#include "app/log/GerenciadorLog.h"
#include "finance/caixa/ContextoCaixa.h"

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolv::test {

class FinanceiroFixture : public UtilitariosFixture
{
protected:
    finance::TContextoCaixa contexto(const QString& terminal = QStringLiteral("CAIXA01")) const
    {
        finance::TContextoCaixa c = finance::TContextoCaixa::DaSessao();
        c.Terminal = terminal;
        return c;
    }

    void criarBanco(int codigo, const QString& saldo)
    {
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (:P0, 'BANCO DO BRASIL') MATCHING (CODIGO)"), {codigo});
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, "
                                "CTA_CORRENTE_DIG, NOME_CORRENTISTA, SALDO) VALUES (:P0, 1, :P0, '1234', '56789', "
                                "'0', 'MERCADO BOM PRECO', :P1)"),
                 {codigo, saldo.toDouble()});
    }

    void criarCofre(int codigo, const QString& saldo, const QString& status = QStringLiteral("ABERTO"))
    {
        executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL, "
                                "VALOR_DINHEIRO) VALUES (:P0, 1, :P1, '2026-12-01', :P2, :P2, :P2)"),
                 {codigo, status, saldo.toDouble()});
    }

    // The system log's lines of the money dialogs, from the level on ("[INFO] User:5 Modulo:FINANCEIRO ...").
    QStringList logFinanceiro() const
    {
        app::TGerenciadorLog::FlushLogs();
        QStringList resultado;
        for (const QString& linha : linhasDoArquivo(app::TGerenciadorLog::ArquivoSistema(*ambiente.agora)))
            if (linha.contains(QLatin1String("Modulo:FINANCEIRO")))
                resultado << linha.mid(linha.indexOf(QLatin1String("] ")) + 2);
        return resultado;
    }

    // An open shift of user 5 in company 1, as the opening writes it.
    void criarCaixa(int id, const QString& terminal, const QDate& data, const QString& valor)
    {
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, DATA_ABRE_CAIXA, "
                                "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA, STATUS) VALUES (:P0, 1, 5, 5, :P1, :P2, '08:00:00', :P3, "
                                "'ABERTO')"),
                 {id, terminal, data, valor.toDouble()});
    }
};

} // namespace tolv::test
