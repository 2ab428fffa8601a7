#pragma once
// Fixture of the financial registers' tests: the program's database held by the connection
// module, companies 1 (CNPJ 11222333000181, selected) and 2, the administrator logged in, the
// operation log, and the banks 1 and 341.
#include "app/FormTestSupport.h"

#include "app/log/GerenciadorLog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tolv::test {

class FinanceiroFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Dois"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '11222333000181' WHERE EMPRESA = 1"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        entrar(1);
        app::TGerenciadorLog::DefinirBanco(&banco());
        executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (1, 'BANCO DO BRASIL')"));
        executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (341, 'ITAU')"));
    }

    void TearDown() override
    {
        app::TGerenciadorLog::DefinirBanco(nullptr);
        FormFixture::TearDown();
    }

    // The texts of the message dialogs (without their titles).
    QStringList textosAvisos() const
    {
        QStringList textos;
        for (const QString& aviso : avisos())
            textos << aviso.section(QLatin1Char('|'), 1);
        return textos;
    }

    // The operation log's lines, each as "Tabela:<table> Op:<operation> ID:<key>".
    QStringList operacoes() const
    {
        app::TGerenciadorLog::FlushLogs();
        QStringList resumo;
        for (const QString& linha : linhasDoArquivo(app::TGerenciadorLog::ArquivoOperacoes(*ambiente.agora)))
            resumo << linha.section(QStringLiteral(" Tabela:"), 1).section(QStringLiteral(" Critico"), 0, 0).prepend(
                QStringLiteral("Tabela:"));
        return resumo;
    }

    int contar(const QString& tabela)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }
};

} // namespace tolv::test
