#pragma once
// Fixture of the stock movement tests: a copy of the program's database held by the connection
// module, companies 1 and 2 (company 2 selected in the company session), and helpers that make
// products and read movements back.
#include "app/SessaoTestSupport.h"
#include "support/TextoCampo.h"

#include "masterdata/EstoqueController.h"
#include "platform/core/Errors.h"

#include <QMap>
#include <QStringList>

#include <ostream>

// Readable texts in failure messages (the same printer as the search tests').
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << '}';
}

namespace tolv::test {

using masterdata::TEstoqueController;
using masterdata::TMovimentacaoEstoque;
using masterdata::TOrigemMovimento;
using masterdata::TSubtipoMovimento;
using masterdata::TTipoMovimento;

class EstoqueFixture : public SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Matriz"));
        criarEmpresa(2, QStringLiteral("Loja Filial"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(2);
        ASSERT_EQ(app::SessaoEmpresa().DadosEmpresa().EMPRESA, 2);
    }

    // A product with a balance set directly (as a product from before the movement control).
    void criarProduto(int codigo, double saldo = 0, const QString& permiteNegativo = QStringLiteral("SIM"),
                      double minimo = 0, const QString& ativo = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, ESTOQUESALDO, "
                                "PERMITE_ESTOQUE_NEGATIVO, ESTOQUEMINIMO, ATIVO) VALUES (:P0, 2, :P1, :P2, :P3, :P4, :P5, :P6)"),
                 {codigo, QStringLiteral("Produto %1").arg(codigo), QStringLiteral("REF%1").arg(codigo), saldo,
                  permiteNegativo, minimo, ativo});
    }

    static TMovimentacaoEstoque movimento(int produto, TTipoMovimento tipo, TSubtipoMovimento subtipo,
                                          double quantidade, double valorUnitario = 0)
    {
        TMovimentacaoEstoque m;
        m.ProdutoID = produto;
        m.TipoMovimento = tipo;
        m.SubtipoMovimento = subtipo;
        m.Quantidade = quantidade;
        m.ValorUnitario = valorUnitario;
        m.UsuarioID = 7;
        return m;
    }

    double saldo(int produto)
    {
        return valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P0"), {produto}).toDouble();
    }

    int movimentos(int produto)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :P0"), {produto}).toInt();
    }

    // The product's last movement, column name to text ("<null>" for NULL).
    QMap<QString, QString> ultimoMovimento(int produto)
    {
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t,
                    QStringLiteral("SELECT FIRST 1 * FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :P ORDER BY ID DESC"));
        q.setInt(QStringLiteral("P"), produto);
        QMap<QString, QString> linha;
        q.open();
        if (!q.eof())
            for (int c = 0; c < q.fieldCount(); ++c)
                linha.insert(q.field(c).name(), q.field(c).isNull() ? QStringLiteral("<null>") : tolv::test::TextoDoCampo(q.field(c)));
        t.commit();
        return linha;
    }

    // Message of the exception a call raises; empty when it raises none.
    template <typename F>
    static QString erroDe(F&& chamada)
    {
        try {
            chamada();
        } catch (const core::Error& e) {
            return e.message().isEmpty() ? QStringLiteral("<erro sem texto>") : e.message();
        }
        return {};
    }
};

} // namespace tolv::test
