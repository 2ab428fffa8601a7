#pragma once
// Fixture of the toolbox's writer tests: the program's database behind the connection module, a
// selected company 1 (with a second company 2), a logged-in user, a current terminal, and the
// caller's transaction the writers run in.
#include "SessaoTestSupport.h"
#include "support/TextoCampo.h"

#include "app/log/LogComum.h"
#include "platform/ui/AutoPresenter.h"

#include <QStringList>
#include <memory>

namespace tolv::test {

class UtilitariosFixture : public SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Mercado Bom Preço Ltda"));
        criarEmpresa(2, QStringLiteral("Filial"));
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 1)"));
        criarUsuario(5, QStringLiteral("maria"), QStringLiteral("segredo"));
        liberarTudo(5, 1); // the screens of these tests are worked with every right
        configurarEmpresa();
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        ASSERT_TRUE(app::SessaoEmpresa().EmpresaSelecionada());
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Maria Caixa"), QStringLiteral("maria"), 1);
        ASSERT_EQ(app::SessaoUsuario().UsuarioID(), 5);
        presenter.clear();
        transacao_ = std::make_unique<db::Transaction>(banco());
        tr().start();
    }

    void TearDown() override
    {
        if (transacao_ && transacao_->isActive())
            transacao_->rollback();
        transacao_.reset();
        SessaoFixture::TearDown();
    }

    // Settings of company 1 before it is loaded into the session.
    virtual void configurarEmpresa() {}

    // The caller's transaction.
    db::Transaction& tr() { return *transacao_; }

    // Commits the caller's work and starts a new transaction.
    void confirmar()
    {
        tr().commit();
        tr().start();
    }

    // The messages shown, each as "heading|text" (the text without the user's name in front).
    QStringList avisos() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog)) {
            QString texto = d.labels.value(2);
            const QString prefixo = QStringLiteral("Maria Caixa, \n");
            if (texto.startsWith(prefixo))
                texto = texto.mid(prefixo.size());
            textos << d.labels.value(1) + QLatin1Char('|') + texto;
        }
        return textos;
    }

    // "SQL_ERRO: " lines in the daily message log.
    QStringList errosSql() const
    {
        QStringList erros;
        for (const QString& linha : linhasDoArquivo(app::TLogComum::ArquivoLogDiario(*ambiente.agora)))
            if (linha.contains(QLatin1String("SQL_ERRO: ")))
                erros << linha.mid(linha.indexOf(QLatin1String("SQL_ERRO: ")) + 10);
        return erros;
    }

    // Rows of a query in the caller's transaction, columns joined with "|" ("<null>" for NULL).
    QStringList ler(const QString& sql)
    {
        db::Query q(banco(), tr(), sql);
        QStringList resultado;
        for (q.open(); !q.eof(); q.next()) {
            QStringList colunas;
            for (int c = 0; c < q.fieldCount(); ++c)
                colunas << (q.field(c).isNull() ? QStringLiteral("<null>") : tolv::test::TextoDoCampo(q.field(c)));
            resultado << colunas.join(QLatin1Char('|'));
        }
        return resultado;
    }

    QString lerUm(const QString& sql)
    {
        const QStringList linhas = ler(sql);
        return linhas.isEmpty() ? QStringLiteral("<nenhuma>") : linhas.first();
    }

    void gravar(const QString& sql)
    {
        db::Query q(banco(), tr(), sql);
        q.execute();
    }

    std::unique_ptr<db::Transaction> transacao_;
};

} // namespace tolv::test
