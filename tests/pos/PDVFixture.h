/*
 * Gives each test a fresh point-of-sale data module on top of the toolbox fixture: the base is set
 * up first and torn down last, so the module lives only inside that span. Rows go in through one
 * helper that builds a parameterised INSERT and commits it in its own transaction, so code reading
 * in another transaction can see them. The sale helper only fills in defaults and passes through
 * it.
 */
#pragma once
// Fixture of the point-of-sale tests: the toolbox fixture (company 1 under the normal regime,
// terminal CAIXA01, user 5 logged in) with a point-of-sale data module and helpers that make
// sales, items and products.
#include "app/UtilitariosTestSupport.h"

#include "pos/modulo/ModuloPDV.h"

#include <QVariant>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace,
// where QString lives.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolv::test {

using Colunas = std::initializer_list<std::pair<const char*, QVariant>>;

class PDVFixture : public UtilitariosFixture
{
protected:
    void SetUp() override
    {
        UtilitariosFixture::SetUp();
        pdv = std::make_unique<pos::TModuloPDV>();
    }

    void TearDown() override
    {
        pdv.reset();
        UtilitariosFixture::TearDown();
    }

    void configurarEmpresa() override
    {
        // Company 1 must already have its row: an UPDATE that matches nothing changes nothing and
        // raises no error.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 3, GERA_REFORMA_TRIBUTARIA = 'NAO', "
                                "CONF_ESTOQUENEGATIVO = 'SIM' WHERE EMPRESA = 1"));
    }

    // Inserts a row with the given columns, committed.
    void inserir(const QString& tabela, Colunas colunas)
    {
        QStringList nomes, marcas;
        for (const auto& [nome, _] : colunas) {
            nomes << QLatin1String(nome);
            marcas << QLatin1Char(':') + QLatin1String(nome);
        }
        db::Transaction t(banco());
        t.start();
        // Names are pasted into the SQL and values are bound: CODIGO and NOME give (CODIGO,NOME)
        // VALUES (:CODIGO,:NOME).
        db::Query q(banco(), t,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(','), marcas.join(',')));
        for (const auto& [nome, valor] : colunas)
            q.setParam(QLatin1String(nome), valor);
        q.execute();
        t.commit();
    }

    void criarVenda(int codigo, int usuario = 5, const QString& terminal = QStringLiteral("CAIXA01"),
                    const QString& status = QStringLiteral("ABERTO"))
    {
        inserir(QStringLiteral("VENDAS"), {{"CODIGO", codigo},
                                           {"EMPRESA", 1},
                                           {"ID_USUARIO", usuario},
                                           {"NOME_TERMINAL", terminal},
                                           {"STATUS", status}});
    }

    std::unique_ptr<pos::TModuloPDV> pdv;
};

} // namespace tolv::test
