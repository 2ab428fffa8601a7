#pragma once
// Users and rights on the program's database: company 1 selected, a second company, the
// administrator (1) and user 5 ("joao"), and helpers that read PERMISSAO_USUARIO.
#include "app/FormTestSupport.h"

#include "app/sessao/SessaoEmpresa.h"

namespace tolv::test {

class PermissoesFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Dois"), QStringLiteral("Londrina"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    }

    int formulario(const QString& nome)
    {
        return valor(QStringLiteral("SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :P0"), {nome}).toInt();
    }

    // The rights of a user's rows, "SCREEN|company|V|I|E|X", by screen name and company.
    QStringList direitos(int usuario = 5)
    {
        return linhas(QStringLiteral("SELECT F.NOME_FORMULARIO, P.IDEMPRESA, P.PERMISSAO_VISUALIZAR, "
                                     "P.PERMISSAO_INCLUIR, P.PERMISSAO_EDITAR, P.PERMISSAO_EXCLUIR "
                                     "FROM PERMISSAO_USUARIO P JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO "
                                     "WHERE P.IDUSUARIO = :P0 ORDER BY F.NOME_FORMULARIO, P.IDEMPRESA"),
                      {usuario});
    }

    int contar(const QString& sql, std::initializer_list<QVariant> valores = {})
    {
        return valor(sql, valores).toInt();
    }

    // A row of rights, every right as given.
    void inserirDireito(int usuario, int empresa, const QString& nomeFormulario, const QString& simNao)
    {
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, "
                                "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) "
                                "VALUES (:P0, :P1, :P2, :P3, :P3, :P3, :P3)"),
                 {usuario, empresa, formulario(nomeFormulario), simNao});
    }

    // The questions asked, "title|text".
    QStringList perguntas() const
    {
        QStringList textos;
        for (const auto& q : presenter.shown(ui::AutoPresenter::Kind::Question))
            textos << q.title + QLatin1Char('|') + q.text;
        return textos;
    }
};

} // namespace tolv::test
