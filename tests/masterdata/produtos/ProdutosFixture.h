#pragma once
// Fixture of the product register tests: the program's database held by the connection module,
// companies 1 and 2 (company 1 selected), the administrator logged in, the operation log on the
// database, an NCM with an official tax-reform row and one without.
#include "app/FormTestSupport.h"

#include "app/log/GerenciadorLog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tolv::test {

class ProdutosFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Dois"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        entrar(1);
        app::TGerenciadorLog::DefinirBanco(&banco());
        executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (9001, '73181500', 'Parafusos')"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (9002, '84715010', 'Computadores')"));
        executar(QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ALIQUOTA_IBS_UF, ALIQUOTA_IBS_MUN, "
                                "ALIQUOTA_CBS, ALIQUOTA_IS) VALUES (9001, 1, 0.25, 0.05, 0.75, 0.5)"));
    }

    void TearDown() override
    {
        app::TGerenciadorLog::DefinirBanco(nullptr);
        FormFixture::TearDown();
    }

    // A product written directly (company, reference, description, balance).
    void criarProduto(int codigo, int empresa, const QString& referencia, const QString& descricao, double saldo = 0)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO, UNIDADE, "
                                "ID_NCM, ATIVO) VALUES (:P0, :P1, :P2, :P3, :P4, 'UN', '73181500', 'SIM')"),
                 {codigo, empresa, referencia, descricao, saldo});
    }

    // The texts of the message dialogs (without their titles).
    QStringList textosAvisos() const
    {
        QStringList textos;
        for (const QString& aviso : avisos())
            textos << aviso.section(QLatin1Char('|'), 1);
        return textos;
    }

    int contar(const QString& tabela)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }
};

} // namespace tolv::test
