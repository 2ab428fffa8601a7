// The non-fiscal sale receipt: its text against a reference file, the optional blocks, the column
// widths, and a sale read from the database with its instalments.
#include "app/impressao/CupomNaoFiscal.h"
#include "ImpressaoTestSupport.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <gtest/gtest.h>

using tolv::app::TCupomNaoFiscal;
using tolv::app::TDadosCupomNaoFiscal;
using tolv::app::TItemCupomNaoFiscal;
using tolv::app::TParcelaCupomNaoFiscal;
using tolv::core::Currency;

namespace {

// Lets fractional amounts such as 18.9 or 345.3 be written as plain literals; the expected values
// of the tests go through it too.
Currency R(double v)
{
    return Currency::fromDouble(v);
}

// A file that cannot be opened gives a text naming it instead of an empty string, so the
// comparison in the test fails with the name of the file in its message.
QString referencia(const QString& nome)
{
    QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/impressao/") + nome);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<sem arquivo %1>").arg(nome);
}

// A sale of two items paid in cash, without customer, instalments or extras.
TDadosCupomNaoFiscal vendaSimples()
{
    TDadosCupomNaoFiscal d;
    d.Empresa = 1;
    d.RazaoSocial = QStringLiteral("Mercado Bom Preço Ltda");
    d.CNPJ = QStringLiteral("12.345.678/0001-95");
    d.InscEstadual = QStringLiteral("123456");
    d.Endereco = QStringLiteral("Rua A, 10");
    d.Bairro = QStringLiteral("Centro");
    d.Cidade = QStringLiteral("Curitiba");
    d.UF = QStringLiteral("PR");
    d.Numero = QStringLiteral("000042");
    // A fixed moment, because the text is compared with a stored file and a current time would
    // differ on each run.
    d.DataHora = QDateTime(QDate(2025, 3, 10), QTime(14, 6, 30));
    // The first item is sold by the unit and the second by weight, so one receipt covers both ways
    // of printing a quantity. Their totals are 2 x 18.90 = 37.80 and 1.5 x 3.00 = 4.50.
    d.Itens = {
        {1, QStringLiteral("7891000100103"), QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("UN"), 2, false, R(18.9),
         R(37.8)},
        {2, QStringLiteral("2000001"), QStringLiteral("BANANA PRATA"), QStringLiteral("KG"), 1.5, true, R(3.0), R(4.5)},
    };
    d.QtdeProdutos = 2;
    // The totals are typed in, not derived: 37.80 + 4.50 = 42.30. A change to the items has to be
    // carried here, to TotalNF and to the reference files.
    d.ValorProdutos = R(42.3);
    d.TotalNF = R(42.3);
    d.Dinheiro = R(42.3);
    // Dinheiro equals the sale total although there is change, so the two together make 50.00.
    d.Troco = R(7.7);
    d.IdCaixa = 7;
    d.Operador = QStringLiteral("Maria Caixa");
    return d;
}

QList<TParcelaCupomNaoFiscal> tresParcelas()
{
    // Together 300.50; vendaCompleta counts on that sum for its total.
    return {{QStringLiteral("42/1"), QDate(2025, 4, 10), R(100)},
            {QStringLiteral("42/2"), QDate(2025, 5, 10), R(100)},
            {QStringLiteral("42/3"), QDate(2025, 6, 10), R(100.5)}};
}

QString texto(const TDadosCupomNaoFiscal& d)
{
    // Montar gives lines without line ends. The join puts one between each pair and the last one
    // is added here, so a reference file has to end with a line break.
    return TCupomNaoFiscal::Montar(d).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TEST(CupomNaoFiscal, CashSaleMatchesReference)
{
    // The whole text is compared, blanks included, so a change of layout needs a new reference
    // file.
    EXPECT_EQ(texto(vendaSimples()), referencia("cupom_nao_fiscal_dinheiro.txt"));
}

// Customer, extra charge, discount, every species, instalments and cheques.
TDadosCupomNaoFiscal vendaCompleta()
{
    // Company, items and date come from the simple sale; only what differs is set below, so a
    // change there also alters this receipt and its reference file.
    TDadosCupomNaoFiscal d = vendaSimples();
    d.ComCliente = true;
    d.ClienteDocumento = QStringLiteral("123.456.789-09");
    d.ClienteNome = QStringLiteral("JOSE DA SILVA");
    d.ValorAcrescimo = R(5);
    // These are 53 characters. With the label and brackets seen in OptionalBlocks they would take
    // 69, more than the 64 of an item line, which is what gives the width check in
    // EverySectionMatchesReference something to catch.
    d.NaturezaAcrescimo = QStringLiteral("TAXA DE ENTREGA NO BAIRRO VIZINHO AO CENTRO DA CIDADE");
    d.VlrDesconto = R(2);
    // The payments below add up to this: 10 + 5 + 4.80 + 15 at sight, 300.50 in instalments and a
    // cheque of 10 make 345.30.
    d.TotalNF = R(345.3);
    d.Dinheiro = R(10);
    // Removes the 7.70 inherited from the simple sale.
    d.Troco = {};
    d.PIX = R(5);
    d.CartaoDebito = R(4.8);
    d.CartaoCredito = R(15);
    d.FormaPagamento = QStringLiteral("CREDIARIO 3X");
    d.Parcelas = tresParcelas();
    d.Cheques = {{QStringLiteral("000123"), QDate(2025, 4, 20), R(10)}};
    return d;
}

TEST(CupomNaoFiscal, EverySectionMatchesReference)
{
    const QString t = texto(vendaCompleta());
    EXPECT_EQ(t, referencia("cupom_nao_fiscal_completo.txt"));
    // Checked apart from the reference, since a line that is too wide could have been stored in
    // that file as well.
    for (const QString& linha : t.split('\n'))
        EXPECT_LE(linha.size(), TCupomNaoFiscal::Colunas) << linha.toStdString();
}

// What a line of the receipt starts with, or "" when no line does.
QString linhaQueComeca(const QStringList& linhas, const QString& inicio)
{
    // The first match wins and is returned whole. The prefixes have to carry the leading blank of
    // the printed line, as in " PIX". An empty result stands for no match, so this cannot be used
    // to look for an empty line.
    for (const QString& l : linhas)
        if (l.startsWith(inicio))
            return l;
    return {};
}

TEST(CupomNaoFiscal, OptionalBlocks)
{
    struct Caso
    {
        const char* nome;
        // A plain function pointer, so the lambdas of the table cannot capture anything; whatever
        // a row needs is set on the sale it receives.
        void (*ajustar)(TDadosCupomNaoFiscal&);
        QStringList presentes;
        QStringList ausentes;
    };
    // Each row names line beginnings that must or must not appear after its change to the simple
    // sale. The colon matters in " PARCELA:": without it the prefix would also match "
    // PARCELAMENTO:", and the row with cheques only, which expects the second and not the first,
    // would fail.
    const Caso casos[] = {
        {"paid by PIX only",
         [](TDadosCupomNaoFiscal& d) {
             // The simple sale is paid in cash, so cash and change have to be cleared before PIX
             // is the only payment left.
             d.Dinheiro = {};
             d.Troco = {};
             d.PIX = R(42.3);
         },
         {" FORMA PAGAMENTO:", " PIX"},
         {" Dinheiro", " Troco R$:", " PARCELAMENTO:", " ASSINATURA DO CLIENTE:"}},
        {"nothing paid at sight", [](TDadosCupomNaoFiscal& d) { d.Dinheiro = d.Troco = {}; }, {}, {" FORMA PAGAMENTO:"}},
        {"store credit of three titles",
         [](TDadosCupomNaoFiscal& d) {
             // The name of the payment form is expected at the very start of its line, without the
             // leading blank that the titles have.
             d.FormaPagamento = QStringLiteral("CREDIARIO 3X");
             d.Parcelas = tresParcelas();
         },
         {" PARCELAMENTO:", "CREDIARIO 3X", " PARCELA:", " 42/1", " 42/2", " 42/3", " ASSINATURA DO CLIENTE:"},
         {" Nº Cheque:", "Cheque "}},
        {"cheques only",
         [](TDadosCupomNaoFiscal& d) { d.Cheques = {{QStringLiteral("000123"), QDate(2025, 4, 20), R(10)}}; },
         {" PARCELAMENTO:", "Cheque ", " Nº Cheque:", " 000123", " ASSINATURA DO CLIENTE:"},
         {" PARCELA:"}},
        {"no titles", [](TDadosCupomNaoFiscal&) {}, {}, {" PARCELAMENTO:", " ASSINATURA DO CLIENTE:"}},
        {"no customer", [](TDadosCupomNaoFiscal&) {}, {}, {"CNPJ/CPF:"}},
        {"discount and extra charge",
         [](TDadosCupomNaoFiscal& d) {
             d.VlrDesconto = R(1);
             d.ValorAcrescimo = R(2);
             // The reason is expected inside the brackets of the label, as " ACRÉSCIMOS (FRETE):
             // ".
             d.NaturezaAcrescimo = QStringLiteral("FRETE");
         },
         {" DESCONTOS:", " ACRÉSCIMOS (FRETE): "},
         {}},
    };
    for (const Caso& c : casos) {
        // Adds the name of the row to a failure, which otherwise would show just the prefix.
        SCOPED_TRACE(c.nome);
        // A new sale for each row, so that no adjustment is carried into the next one.
        TDadosCupomNaoFiscal d = vendaSimples();
        c.ajustar(d);
        const QStringList linhas = TCupomNaoFiscal::Montar(d);
        for (const QString& p : c.presentes)
            EXPECT_FALSE(linhaQueComeca(linhas, p).isEmpty()) << p.toStdString();
        for (const QString& a : c.ausentes)
            EXPECT_TRUE(linhaQueComeca(linhas, a).isEmpty()) << a.toStdString();
    }
}

TEST(CupomNaoFiscal, CustomerLineCentredWithNameOnlyWhenThereIsOne)
{
    TDadosCupomNaoFiscal d = vendaSimples();
    d.ComCliente = true;
    d.ClienteDocumento = QStringLiteral("12345678909");
    QStringList linhas = TCupomNaoFiscal::Montar(d);
    // The line is filled with blanks on both sides up to 64 characters. The 21 of the text leave
    // 43, split as 21 before and 22 after: the odd blank goes to the right.
    ASSERT_TRUE(linhas.contains(QStringLiteral("                     CNPJ/CPF: 12345678909                      ")));
    d.ClienteNome = QStringLiteral("ANA");
    linhas = TCupomNaoFiscal::Montar(d);
    // The text now has 33 characters, which leaves 31: 15 blanks before and 16 after.
    EXPECT_TRUE(linhas.contains(QStringLiteral("               CNPJ/CPF: 12345678909 - Nome: ANA                ")));
}

TEST(CupomNaoFiscal, ItemLineWidthsAndQuantities)
{
    struct Caso
    {
        const char* nome;
        QString descricao;
        double quantidade;
        bool balanca;
        QString descricaoImpressa;
        QString quantidadeImpressa;
    };
    // The description column holds 16 characters, filled with blanks or cut. The quantity column
    // holds five, aligned to the right: a scale item prints 0.25 as "0,250", while another item
    // prints 12 without decimals.
    const Caso casos[] = {
        {"16 characters printed whole", "ABCDEFGHIJKLMNOP", 3, false, "ABCDEFGHIJKLMNOP", "    3"},
        {"17 characters cut to 16", "ABCDEFGHIJKLMNOPQ", 3, false, "ABCDEFGHIJKLMNOP", "    3"},
        {"scale item with three decimals", "QUEIJO", 0.25, true, "QUEIJO          ", "0,250"},
        {"other item without decimals", "QUEIJO", 12, false, "QUEIJO          ", "   12"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TDadosCupomNaoFiscal d = vendaSimples();
        // The total stays at 4.50 in each row, even for 0.25 x 1.50, so the test also shows that
        // the receipt prints the total it is given and does not multiply.
        d.Itens = {{3, QStringLiteral("789"), c.descricao, QStringLiteral("UN"), c.quantidade, c.balanca, R(1.5), R(4.5)}};
        // The widths add up to the full line: 19 for number and barcode, 16 for the description, 4
        // for the unit between blanks, 5 for the quantity and 10 for each of the two amounts, 64
        // in all.
        const QString esperada = QStringLiteral("0003 789           ") + c.descricaoImpressa + QStringLiteral(" UN ")
                                 + c.quantidadeImpressa + QStringLiteral("      1,50      4,50");
        // Item number 3 is printed with four digits, which makes it a prefix to find the line by.
        const QString linha = linhaQueComeca(TCupomNaoFiscal::Montar(d), QStringLiteral("0003"));
        EXPECT_EQ(linha.trimmed(), esperada);
        // The comparison above ignores blanks at the ends of the line, so the width is checked on
        // the untrimmed text.
        EXPECT_EQ(linha.size(), TCupomNaoFiscal::Colunas);
    }
}

// A sale in the database read for the receipt.
class CupomNaoFiscalBanco : public tolv::test::ImpressaoFixture
{
};

TEST_F(CupomNaoFiscalBanco, ReadsTheSaleItsItemsAndItsTitlesBySale)
{
    // The sale below holds just the codes 3 and 9; the names expected from LerVenda come from
    // these two rows.
    executar("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (3, 'CREDIARIO 3X')");
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (9, 'JOSE DA SILVA', '12345678909')");
    // The four payment columns have different values, 10, 5, 4 and 3, so that a mix-up between
    // them shows in the checks below.
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, ID_CLIENTE, ID_FORMAPAGTO, QTDE_PRODUTOS, VALOR_PRODUTOS, "
             "TOTAL_NF, VALORDINHEIRO, VLR_PIX, VALORCARTAODEBITO, VALORCARTAOCREDITO, TROCO, VLR_DESCONTO, "
             "VALORACRESCIMO, NATUREZAACRESCIMO) VALUES (42, 1, 7, 9, 3, 3, 350, 350, 10, 5, 4, 3, 1, 2, 1, 'FRETE')");
    // Item 2 is inserted before item 1, so the order expected below has to come from the reading
    // and not from the insertion.
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, CODIGOBARRA, DESCRICAO, UND, QUANTIDADE, BALANCA, "
             "VLR_UNIT, VLR_TOTAL) VALUES (42, 2, 1, '2000001', 'BANANA', 'KG', 1.5, 'SIM', 2, 3)");
    executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, CODIGOBARRA, DESCRICAO, UND, QUANTIDADE, BALANCA, "
             "VLR_UNIT, VLR_TOTAL) VALUES (42, 1, 1, '789', 'ARROZ', 'UN', 2, 'NAO', 10, 20)");
    // The titles carry the plain sale code in NOTAFISCAL; a title of another sale stays out.
    const char* titulo = "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, NOTAFISCAL, DOCUMENTO, VENCIMENTO, "
                         "ESPECIE, VALOR) VALUES (:P0, 1, :P1, :P2, :P3, :P4, :P5, :P6)";
    // The later instalment goes in first, for the same reason as the items.
    executar(titulo, {1, 42, "42", "42/2", QDate(2025, 5, 10), "CREDITOLOJA", 100.0});
    executar(titulo, {2, 42, "42", "42/1", QDate(2025, 4, 10), "CREDITOLOJA", 100.0});
    // The species decides the list: a CHEQUE title is expected in Cheques, the CREDITOLOJA ones in
    // Parcelas.
    executar(titulo, {3, 42, "42", "CH1", QDate(2025, 4, 20), "CHEQUE", 50.0});
    executar(titulo, {4, 43, "43", "43/1", QDate(2025, 4, 10), "CREDITOLOJA", 70.0});

    const TDadosCupomNaoFiscal d = TCupomNaoFiscal::LerVenda(tr(), 42);
    // The plain code, without leading zeros.
    EXPECT_EQ(d.Numero, "42");
    EXPECT_TRUE(d.ComCliente);
    EXPECT_EQ(d.ClienteDocumento, "12345678909");
    EXPECT_EQ(d.ClienteNome, "JOSE DA SILVA");
    EXPECT_EQ(d.FormaPagamento, "CREDIARIO 3X");
    EXPECT_EQ(d.IdCaixa, 7);
    EXPECT_EQ(d.TotalNF, R(350));
    EXPECT_EQ(d.Dinheiro, R(10));
    EXPECT_EQ(d.PIX, R(5));
    EXPECT_EQ(d.CartaoDebito, R(4));
    EXPECT_EQ(d.CartaoCredito, R(3));
    EXPECT_EQ(d.Troco, R(1));
    EXPECT_EQ(d.VlrDesconto, R(2));
    EXPECT_EQ(d.ValorAcrescimo, R(1));
    EXPECT_EQ(d.NaturezaAcrescimo, "FRETE");
    // Stops the test when the count is wrong, because the lines below index the list.
    ASSERT_EQ(d.Itens.size(), 2);
    EXPECT_EQ(d.Itens[0].Descricao, "ARROZ");
    EXPECT_FALSE(d.Itens[0].Balanca);
    EXPECT_TRUE(d.Itens[1].Balanca);
    EXPECT_EQ(d.Itens[1].Quantidade, 1.5);
    ASSERT_EQ(d.Parcelas.size(), 2);
    EXPECT_EQ(d.Parcelas[0].Documento, "42/1");
    EXPECT_EQ(d.Parcelas[1].Documento, "42/2");
    ASSERT_EQ(d.Cheques.size(), 1);
    EXPECT_EQ(d.Cheques[0].Valor, R(50));

    // LerVenda is followed by a separate step that fills the company from the session; it works on
    // a copy, leaving the sale as it was read.
    TDadosCupomNaoFiscal comEmpresa = d;
    TCupomNaoFiscal::PreencherEmpresa(comEmpresa, tolv::app::SessaoEmpresa().DadosEmpresa());
    EXPECT_EQ(comEmpresa.Empresa, 1);
    EXPECT_EQ(comEmpresa.RazaoSocial, "Mercado Bom Preço Ltda");
    EXPECT_EQ(comEmpresa.UF, "PR");
}

TEST_F(CupomNaoFiscalBanco, SaleWithoutCustomerOrThatDoesNotExist)
{
    // ID_CLIENTE is left out, which has to give ComCliente false and not an error.
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, TOTAL_NF) VALUES (50, 1, 10)");
    EXPECT_FALSE(TCupomNaoFiscal::LerVenda(tr(), 50).ComCliente);
    // An unknown sale code throws, so a caller never gets an empty receipt to print.
    EXPECT_THROW(TCupomNaoFiscal::LerVenda(tr(), 51), tolv::core::Error);
}

} // namespace
