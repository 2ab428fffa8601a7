#pragma once
// Fixture of the stock report tests: the sales-operation database with a second company, groups,
// a sub-group and a supplier, helpers that write products and stock movements, and the capture of
// the previewed pages.
#include "operations/OperacoesFixture.h"

#include "platform/report/Document.h"
#include "platform/report/Preview.h"

#include <QDate>
#include <QDialog>
#include <QTemporaryDir>

namespace tolv::test {

class RelatoriosFixture : public OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Filial"));
        executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (1, 'BEBIDAS')"));
        executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (2, 'LIMPEZA')"));
        executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (3, 'SO DA FILIAL')"));
        executar(QStringLiteral("INSERT INTO CAD_SUBGRUPO (CODIGO, DESCRICAO) VALUES (1, 'REFRIGERANTES')"));
        executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (7, 'DISTRIBUIDORA SUL')"));
    }

    struct Produto
    {
        Produto(int codigo, const QString& descricao, double saldo = 0, double minimo = 0, int empresa = 1,
                const QVariant& grupo = {}, const QString& local = {}, const QString& ativo = QStringLiteral("SIM"),
                const QVariant& subgrupo = {}, const QVariant& fornecedor = {})
            : codigo(codigo), descricao(descricao), saldo(saldo), minimo(minimo), empresa(empresa), grupo(grupo),
              local(local), ativo(ativo), subgrupo(subgrupo), fornecedor(fornecedor)
        {
        }

        int codigo = 0;
        QString descricao;
        double saldo = 0;
        double minimo = 0;
        int empresa = 1;
        QVariant grupo;
        QString local;
        QString ativo = QStringLiteral("SIM");
        QVariant subgrupo;
        QVariant fornecedor;
    };

    // The product with its balance and minimum (written after any movement).
    void produto(const Produto& p)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO, "
                                "ESTOQUEMINIMO, GRUPO, SUBGRUPO, FORNECEDOR, LOCAL_ESTOQUE, ATIVO, PRC_CUSTO, PRC_VENDA, "
                                "ID_NCM) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, 2.5, 4, '22011000')"),
                 {p.codigo, p.empresa, QStringLiteral("REF%1").arg(p.codigo), p.descricao, p.saldo, p.minimo, p.grupo,
                  p.subgrupo, p.fornecedor, p.local.isEmpty() ? QVariant() : QVariant(p.local), p.ativo});
    }

    void saldo(int codigo, double saldo)
    {
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = :P0 WHERE CODIGO = :P1"), {saldo, codigo});
    }

    // A movement of the product's company, as the stock service writes it (the triggers move the balance).
    void movimento(int produto, const QDate& data, const QString& tipo, double quantidade, double unitario,
                   const QString& cancelado = QStringLiteral("NAO"), const QString& subtipo = QStringLiteral("VENDA"),
                   const QString& local = QString())
    {
        executar(QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, DATA_MOVIMENTO, TIPO_MOVIMENTO, "
                                "SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, "
                                "CANCELADO, LOCAL_ESTOQUE) VALUES ((SELECT EMPRESA FROM CAD_PRODUTOS WHERE CODIGO = :P0), "
                                ":P0, :P1, :P2, :P3, :P4, (SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P0), 0, "
                                ":P5, 1, :P6, :P7)"),
                 {produto, data, tipo, subtipo, quantidade, unitario, cancelado, local.isEmpty() ? QVariant() : QVariant(local)});
    }

    // A sale of one item of the product's company issued on the day, charged `total` for the
    // quantity; `colunas` sets more of the sale's columns ("STATUS = 'CANCELADO'", ...).
    void vendido(int produto, const QDate& data, double quantidade, double total, const QString& colunas = {})
    {
        const int venda = ++vendas;
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, FINALIDADE) VALUES "
                                "(:P0, (SELECT EMPRESA FROM CAD_PRODUTOS WHERE CODIGO = :P1), :P2, 'FECHADO', 'SAIDA', '0')"),
                 {venda, produto, data});
        if (!colunas.isEmpty())
            executar(QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :P0").arg(colunas), {venda});
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_TOTAL) "
                                "VALUES (:P0, 1, :P1, :P2, 99, :P3)"),
                 {venda, produto, quantidade, total});
    }
    int vendas = 9000;

    // Captures the document of the next preview shown.
    void capturarPrevia()
    {
        presenter.answerDialog([this](QDialog& d) {
            if (auto* p = qobject_cast<report::PreviewDialog*>(&d))
                previas.push_back(p->document());
            return int(QDialog::Rejected);
        });
    }

    // The texts drawn on every page of a document, in drawing order.
    static QStringList textos(const report::Document& documento)
    {
        QStringList r;
        for (const report::Page& p : documento.pages)
            for (const report::Primitive& item : p.items)
                if (const auto* t = std::get_if<report::draw::Text>(&item))
                    r << (t->pageText ? t->pageText(p.number, p.pageCount) : t->lines.join(QLatin1Char(' ')));
        return r;
    }

    int previasMostradas() const { return int(presenter.shown(ui::AutoPresenter::Kind::Dialog).size()); }

    static QDate hoje() { return QDate::currentDate(); }

    std::vector<report::Document> previas;
    QTemporaryDir pasta;
};

} // namespace tolv::test
