#pragma once
// Fixture of the price-table tests: the product register's fixture with two groups, two subgroups,
// products of both companies (one without a reference, one with an empty one) and a table.
#include "../produtos/ProdutosFixture.h"

namespace tolv::test {

class TabelaPrecoFixture : public ProdutosFixture
{
protected:
    void SetUp() override
    {
        ProdutosFixture::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (1, 'TINTAS')"));
        executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (2, 'FERRAGENS')"));
        executar(QStringLiteral("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (1, 'LATAS')"));
        executar(QStringLiteral("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (2, 'GALOES')"));
        produto(1, 1, "A1", "TINTA BRANCA", 1, 1, 10);
        produto(2, 1, "A2", "TINTA AZUL", 1, 2, 0);
        produto(3, 1, "B1", "PARAFUSO", 2, 1, 20);
        produto(4, 1, QVariant(), "SEM REFERENCIA", 1, 1, 5);
        produto(5, 1, "", "REFERENCIA VAZIA", 1, 1, 5);
        produto(6, 2, "C1", "PREGO DA LOJA DOIS", 2, 2, 7);
    }

    void produto(int codigo, int empresa, const QVariant& referencia, const QString& descricao, int grupo, int subGrupo,
                 double preco)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, GRUPO, SUBGRUPO, PRC_VENDA, "
                                "UNIDADE, ATIVO) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, 'UN', 'SIM')"),
                 {codigo, empresa, referencia, descricao, grupo, subGrupo, preco});
    }

    // A table written directly; returns its code.
    int tabela(const QString& nome, const QString& ajuste = QStringLiteral("NAO"), double percentual = 0)
    {
        executar(QStringLiteral("INSERT INTO TPRECO (NOME, AJUSTE_TIPO, AJUSTE_VALOR) VALUES (:P0, :P1, :P2)"),
                 {nome, ajuste, percentual});
        return valor(QStringLiteral("SELECT MAX(CODIGO) FROM TPRECO")).toInt();
    }

    // The table's rows as "REFERENCIA|DESCRICAO|PRC_VENDA", in reference order.
    QStringList linhasDaTabela(int codigo)
    {
        return linhas(QStringLiteral("SELECT REFERENCIA, DESCRICAO, CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)) FROM TPRECO_REFERENCIAS "
                                     "WHERE CODIGO = :P0 ORDER BY REFERENCIA"),
                      {codigo});
    }

    // A trigger that refuses the row of one reference, as a failing write half-way through a run.
    void recusarReferencia(const QString& referencia)
    {
        executar(QStringLiteral("CREATE EXCEPTION E_TESTE_RECUSA 'linha recusada pelo teste'"));
        executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_RECUSA FOR TPRECO_REFERENCIAS ACTIVE BEFORE INSERT OR UPDATE "
                                "AS BEGIN IF (NEW.REFERENCIA = '%1') THEN EXCEPTION E_TESTE_RECUSA; END")
                     .arg(referencia));
    }
};

} // namespace tolv::test
