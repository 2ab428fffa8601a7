#pragma once
// Fixture of the payment tests: the point-of-sale fixture with a customer, the payment forms of
// each kind (store credit over days 0, 30 and 60; debit on day 1; credit over 30 and 60 days), a
// card brand and an open sale of 100,00 of user 5 on this terminal.
#include "pos/PDVFixture.h"

#include "platform/ui/DataSet.h"

#include <QDate>

namespace tolv::test {

class PagamentoFixture : public PDVFixture
{
protected:
    static constexpr int Venda = 500;
    static constexpr int FormaCrediario = 10;
    static constexpr int FormaDebito = 20;
    static constexpr int FormaCredito = 21;

    void SetUp() override
    {
        PDVFixture::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, ATIVO) "
                                "VALUES (1, 'ANA CLIENTE', '52998224725', 'SIM')"));
        forma(FormaCrediario, "CREDIARIO 3X", "FPCREDITOLOJA", {0, 30, 60});
        forma(FormaDebito, "DEBITO", "FPCARTAODEBITO", {1});
        forma(FormaCredito, "CREDITO 2X", "FPCARTAOCREDITO", {30, 60});
        // The fixture's own brand register in place of the brands a new database has.
        executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'VISA', 1)"));
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (2, 'MASTERCARD', 2)"));
        criarVenda(Venda);
        executar(QStringLiteral("UPDATE VENDAS SET EMISSAO = :P0, TOTAL_NF = 100, VALOR_PRODUTOS = 100, "
                                "ID_VENDEDOR = 3, NUMERO_NOTAFISCAL = 77 WHERE CODIGO = :P1"),
                 {emissao, Venda});
    }

    void forma(int codigo, const char* nome, const char* tipo, QList<int> dias, int acrescimo = 0,
               int vencimentoDia = 0, int minima = 0)
    {
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, VENCIMENTO_DIA, "
                                "PARCELAMINIMA) VALUES (:P0, :P1, :P2, :P3, :P4, :P5)"),
                 {codigo, QString::fromUtf8(nome), QLatin1String(tipo), acrescimo, vencimentoDia, minima});
        for (int d : dias)
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:P0, :P1)"), {codigo, d});
    }

    void definirVenda(int cliente, int formaPagto)
    {
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = :P0, ID_FORMAPAGTO = :P1 WHERE CODIGO = :P2"),
                 {cliente > 0 ? QVariant(cliente) : QVariant(), formaPagto > 0 ? QVariant(formaPagto) : QVariant(),
                  Venda});
        pdv->AbrirVenda(); // the module's sale row read again
    }

    QStringList titulos(const char* colunas = "VALOR, VENCIMENTO, DOCUMENTO, QUITADO")
    {
        return linhas(QStringLiteral("SELECT %1 FROM FIN_CTARECEBER WHERE IDVENDA = :P0 ORDER BY PARCELA")
                          .arg(QLatin1String(colunas)),
                      {Venda});
    }

    QStringList cartoes(const char* colunas = "ESPECIE, VALOR")
    {
        return linhas(QStringLiteral("SELECT %1 FROM FIN_CARTAO WHERE IDVENDA = :P0 ORDER BY CODIGO")
                          .arg(QLatin1String(colunas)),
                      {Venda});
    }

    // A cheque of the sale; cliente 0: typed without a customer.
    void cheque(double valor, int cliente = 1)
    {
        inserir(QStringLiteral("FIN_CTARECEBER"), {{"EMPRESA", 1},
                                                   {"IDVENDA", Venda},
                                                   {"ESPECIE", "CHEQUE"},
                                                   {"CLIENTE", cliente > 0 ? QVariant(cliente) : QVariant()},
                                                   {"QUITADO", "NAO"},
                                                   {"VALOR", valor}});
    }

    const QDate emissao{2026, 3, 25};
};

} // namespace tolv::test
