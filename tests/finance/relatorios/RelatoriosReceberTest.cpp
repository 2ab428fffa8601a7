#include "finance/FinanceiroFixture.h"

#include "finance/relatorios/RelatorioCarne.h"
#include "finance/relatorios/RelatoriosReceber.h"
#include "platform/db/Rows.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "support/ExportedFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolv::finance {
namespace {

class RelatoriosReceberTest : public test::FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (11, 'ANA', 'NAO')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (12, 'D''ÁVILA', 'SIM')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO, CPF_CNPJ, END_ENDERECO, END_NUMERO, END_CIDADE, END_UF) "
                 "VALUES (13, 'CAIO', 'NAO', '123.456.789-09', 'RUA DAS FLORES', '10', 'CAMPINAS', 'SP')");
        // code, company, customer, issue, due, paid date, document, value, paid, state
        titulo(1, 1, 11, "2026-11-01", "2026-12-20", {}, "DUP-1", 100, 0, "NAO");
        titulo(2, 1, 12, "2026-11-02", "2026-12-10", {}, "DUP-2", 50, 0, "NAO");
        titulo(3, 1, 11, "2026-11-03", "2026-12-10", "2026-12-05", "DUP-3", 80, 80, "SIM");
        titulo(4, 1, 13, "2026-11-04", "2026-12-15", {}, "DUP-4", 30, 0, "CENCELADO");
        titulo(5, 2, 11, "2026-11-05", "2026-12-12", {}, "OUTRA", 999, 0, "NAO");
        titulo(6, 1, 13, "2026-06-01", "2026-07-01", {}, "FORA", 70, 0, "NAO"); // outside the period
    }

    void titulo(int codigo, int empresa, int cliente, const char* emissao, const char* vencimento, const QVariant& pagamento,
                const char* documento, double valor, double pago, const char* quitado)
    {
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DATA_PAGTO, DOCUMENTO, VALOR, "
                 "VALOR_PAGO, QUITADO, HISTORICO) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, 'VENDA')",
                 {codigo, empresa, cliente, QString::fromLatin1(emissao), QString::fromLatin1(vencimento), pagamento,
                  QString::fromLatin1(documento), valor, pago, QString::fromLatin1(quitado)});
    }

    static TFiltroRelReceber periodo()
    {
        TFiltroRelReceber f;
        f.FDataIni = QDate(2026, 12, 1);
        f.FDataFim = QDate(2026, 12, 31);
        return f;
    }

    // The report as a PDF read back, its words separated by single blanks.
    QString texto(const report::Document& documento)
    {
        const QString pdf = pasta.filePath(QStringLiteral("rel.pdf"));
        report::writePdf(documento, pdf);
        return test::pdfText(pdf).simplified();
    }

    QStringList documentos(const TConsultaRelReceber& consulta)
    {
        QStringList lista;
        for (const db::Row& r : db::readRows(banco(), consulta.Sql, consulta.Parametros))
            lista << r.value(QStringLiteral("DOCUMENTO")).toString().trimmed();
        return lista;
    }

    QTemporaryDir pasta;
};

TEST_F(RelatoriosReceberTest, ExtratoListaOPeriodoDaEmpresaPorDataECliente)
{
    TFrmRelReceb_Extrato extrato(banco(), 1, QStringLiteral("MERCADO BOM PRECO LTDA"), periodo());
    const QString t = texto(extrato.Preparar());
    EXPECT_TRUE(t.contains("Extrato de Contas a Receber")) << t.toStdString();
    // By due date, then customer name: ANA's paid DUP-3 and D'ÁVILA's DUP-2 on the 10th, then DUP-1.
    const qsizetype p3 = t.indexOf("DUP-3"), p2 = t.indexOf("DUP-2"), p1 = t.indexOf("DUP-1");
    ASSERT_TRUE(p3 >= 0 && p2 >= 0 && p1 >= 0) << t.toStdString();
    EXPECT_LT(p3, p2);
    EXPECT_LT(p2, p1);
    EXPECT_FALSE(t.contains("DUP-4")); // cancelled
    EXPECT_FALSE(t.contains("OUTRA")); // another company's
    EXPECT_FALSE(t.contains("FORA"));
    EXPECT_EQ(t.count("PAGO"), 1);
    EXPECT_EQ(t.count("RECEBER"), 2);
    EXPECT_TRUE(t.contains("A Receber 230,00")) << t.toStdString();
    EXPECT_TRUE(t.contains("Valor Pago: 80,00"));
    EXPECT_TRUE(t.contains("Saldo a Receber: 150,00"));
    EXPECT_TRUE(t.contains("MERCADO BOM PRECO LTDA"));
}

TEST_F(RelatoriosReceberTest, ListaDeAbertosComRestricaoDeCreditoECodigos)
{
    TFrmRelReceb_Receber aberto(banco(), 1, QStringLiteral("MERCADO BOM PRECO LTDA"), periodo());
    const QString t = texto(aberto.Preparar());
    EXPECT_TRUE(t.contains("DUP-1") && t.contains("DUP-2")) << t.toStdString();
    EXPECT_FALSE(t.contains("DUP-3")); // settled
    EXPECT_FALSE(t.contains("DUP-4"));
    EXPECT_TRUE(t.contains("Totais => 150,00")) << t.toStdString();

    // The restriction and the codes are bound: a quote in a name changes nothing.
    TFiltroRelReceber f = periodo();
    f.FRestricaoCredito = QStringLiteral("SIM");
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, true)), QStringList{"DUP-2"});
    f.FRestricaoCredito = QStringLiteral("NAO");
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, true)), QStringList{"DUP-1"});

    f = periodo();
    f.FChkClientes = false;
    f.FCliente = QStringLiteral(" 11 ");
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, false)), (QStringList{"DUP-3", "DUP-1"}));
    f.FCliente = QStringLiteral("1a"); // not a number: code 0
    EXPECT_TRUE(documentos(MontarConsultaRelReceber(f, 1, false)).isEmpty());
    f.FChkClientes = true; // the box wins over the code
    EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, false)).size(), 3);
    const TConsultaRelReceber c = MontarConsultaRelReceber(f, 1, true);
    EXPECT_FALSE(c.Sql.contains('\'')) << c.Sql.toStdString();
}

TEST_F(RelatoriosReceberTest, OrdemEscolheAColunaDoPeriodoEDaOrdenacao)
{
    struct Caso
    {
        int indice;
        QDate de, ate;
        QStringList esperados;
    };
    const Caso casos[] = {
        {0, QDate(2026, 12, 1), QDate(2026, 12, 31), {"DUP-3", "DUP-2", "DUP-1"}},
        {1, QDate(2026, 11, 2), QDate(2026, 11, 3), {"DUP-2", "DUP-3"}},
        {2, QDate(2026, 12, 1), QDate(2026, 12, 31), {"DUP-3"}},
        {7, QDate(2026, 12, 1), QDate(2026, 12, 31), {"DUP-3"}}, // out of range: the last
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.indice);
        TFiltroRelReceber f;
        f.FAgruparIndex = c.indice;
        f.FDataIni = c.de;
        f.FDataFim = c.ate;
        EXPECT_EQ(documentos(MontarConsultaRelReceber(f, 1, false)), c.esperados);
    }
}

TEST_F(RelatoriosReceberTest, CarneDeCincoParcelasEmDuasPaginasSoDaEmpresa)
{
    for (int i = 1; i <= 5; ++i)
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, NOTAFISCAL, PARCELA, "
                 "VALOR, ESPECIE, QUITADO) VALUES (:P0, 1, 13, '2026-12-01', :P1, :P2, '555', :P3, 40, 'CREDITOLOJA', 'NAO')",
                 {100 + i, QDate(2026, 12, 1).addMonths(i), QStringLiteral("555-%1").arg(i), i});
    executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, NOTAFISCAL, PARCELA, VALOR, "
             "ESPECIE, QUITADO) VALUES (200, 2, 11, '2026-12-01', '2027-01-01', 'X-1', '555', 1, 77, 'CREDITOLOJA', 'NAO')");
    const QList<db::Row> parcelas =
        db::readRows(banco(), SqlListaCarne(), {{QStringLiteral("NOTAFISCAL"), QStringLiteral("555")}, {QStringLiteral("EMPRESA"), 1}});
    ASSERT_EQ(parcelas.size(), 5);

    const report::Document doc = TFrmRelatorioCarne(QStringLiteral("MERCADO BOM PRECO LTDA")).Preparar(parcelas);
    EXPECT_EQ(doc.pageCount(), 2);
    const QString t = texto(doc);
    EXPECT_EQ(t.count("Numero do Documento"), 5);
    EXPECT_EQ(t.count("MERCADO BOM PRECO LTDA"), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(t.contains(QStringLiteral("%1/5").arg(i))) << i;
    EXPECT_TRUE(t.contains("40,00"));
    EXPECT_TRUE(t.contains("01/05/2027")); // the last due date
    EXPECT_TRUE(t.contains("CPF | CNPJ: 123.456.789-09"));
    EXPECT_TRUE(t.contains("RUA DAS FLORES, 10 - CAMPINAS/SP"));
    EXPECT_FALSE(t.contains("X-1"));
    EXPECT_FALSE(t.contains("77,00"));
}

} // namespace
} // namespace tolv::finance
