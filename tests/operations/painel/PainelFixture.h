/*
 * Writes the rows the dashboard tests count on, directly by SQL and one per call, with values
 * bound to numbered parameters. The helpers do not link rows by themselves: the caller passes the
 * codes that tie an item to its sale or a movement to its cash shift. A sale must be written with
 * venda before pagamentos can fill in its payment columns. Default arguments describe the ordinary
 * case, such as an invoiced sale or an open title, so a test names only what it changes.
 */
#pragma once
// Fixture of the dashboard tests: the sales-operation database with a second company, and helpers
// that write sales, items, purchases, cash shifts and their movements, and titles.
#include "operations/OperacoesFixture.h"

#include <QDate>

namespace tolv::test {

class PainelFixture : public OperacoesFixture
{
protected:
    // The base prepares the database, so the second company can only be added after it.
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Filial"));
    }

    // The texts of every message shown (message boxes and the program's message dialogs).
    QStringList avisos() const
    {
        // Grouped by kind, not by the moment shown: message boxes first, then dialogs. A dialog
        // gives its last label, or an empty text if it has none, so that it still counts as a
        // message.
        QStringList textos = mensagens();
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            textos << (d.labels.isEmpty() ? QString() : d.labels.last());
        return textos;
    }

    static QDate hoje() { return QDate::currentDate(); }
    // The 4th of the previous month: on 31 March, 1 March goes back to 1 February, and three days
    // more give 4 February. Starting from day 1 avoids days the shorter month lacks.
    static QDate mesAnterior() { return QDate(hoje().year(), hoje().month(), 1).addMonths(-1).addDays(3); }

    void produto(int codigo, int empresa, const QString& descricao, double estoque = 5,
                 const QString& ativo = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, "
                                "ID_NCM, ATIVO) VALUES (:P0, :P1, :P2, :P3, 10, :P4, '22011000', :P5)"),
                 {codigo, empresa, QString::number(codigo), descricao, estoque, ativo});
    }

    void venda(int codigo, int empresa, const QDate& emissao, double total, const QString& status = QStringLiteral("FATURADO"),
               const QString& operacao = QStringLiteral("SAIDA"))
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5)"),
                 {codigo, empresa, emissao, status, operacao, total});
    }

    // What a sale was paid with: cash (net of change), credit card, debit card, store credit,
    // cheque and PIX.
    void pagamentos(int venda, double dinheiro, double credito = 0, double debito = 0, double prazo = 0,
                    double cheque = 0, double pix = 0)
    {
        // An UPDATE, so a sale that does not exist is left unpaid without an error. The values go
        // in the order of their numbers, which is why the sale comes first although :P0 closes the
        // statement.
        executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = :P1, VALORCARTAOCREDITO = :P2, VALORCARTAODEBITO = :P3, "
                                "VALORPRAZO = :P4, VALORCHEQUE = :P5, VLR_PIX = :P6 WHERE CODIGO = :P0"),
                 {venda, dinheiro, credito, debito, prazo, cheque, pix});
    }

    void item(int venda, int item, int produto, double quantidade)
    {
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE) VALUES (:P0, :P1, :P2, :P3)"),
                 {venda, item, produto, quantidade});
    }

    void compra(int codigo, int empresa, const QDate& data, double total, const QString& atualizado = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, TOTAL_NF, ATUALIZADO) VALUES (:P0, :P1, :P2, :P3, :P4)"),
                 {codigo, empresa, data, total, atualizado});
    }

    void caixa(int id, int empresa, const QString& status = QStringLiteral("ABERTO"))
    {
        // The opening date is the database's own current date, while movimento takes the
        // program's.
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, STATUS, DATA_ABRE_CAIXA) VALUES (:P0, :P1, :P2, CURRENT_DATE)"),
                 {id, empresa, status});
    }

    void movimento(int codigo, int idCaixa, const QString& especie, double credito, double debito = 0,
                   const QDate& data = QDate::currentDate())
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (CODIGO, ID_CAIXA, DATA, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5)"),
                 {codigo, idCaixa, data, especie, credito, debito});
    }

    void titulo(const QString& tabela, int codigo, int empresa, const QDate& vencimento, double saldo,
                const QString& quitado = QStringLiteral("NAO"))
    {
        // The table name is put into the text because SQL does not bind identifiers. :P3 fills
        // both VALOR and VALOR_SALDO, so the title starts with nothing paid off.
        executar(QStringLiteral("INSERT INTO %1 (CODIGO, EMPRESA, VENCIMENTO, VALOR, VALOR_SALDO, QUITADO) "
                                "VALUES (:P0, :P1, :P2, :P3, :P3, :P4)")
                     .arg(tabela),
                 {codigo, empresa, vencimento, saldo, quitado});
    }
};

} // namespace tolv::test
