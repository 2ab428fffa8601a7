/*
 * Builds the database state in a fixed order: the base fixture, the company's row, the registers,
 * payment form 1, and last the selection of company 1, so that it is selected after its row is
 * written. A test then adds products, forms or orders by SQL and drives a TEdicaoNFe over the same
 * banco(). The helpers rely on keys written in SetUp, namely company 1, customer 10, form 1 and
 * the default NCM, so a change to one of these has to reach both places. A test that alters the
 * company's row itself calls empresa() again afterwards.
 */
#pragma once
// Fixture of the NF-e editor tests: the invoice fixture with company 1 in Paraná (regime 3, no tax
// reform, negative stock allowed, model 55 series 1), a valid NCM, customers (10 in Paraná, 11
// blocked), payment forms made per test, a card brand, the user's open cash shift on this
// terminal, and helpers that make products and sales orders.
#include "invoices/NotasFixture.h"

#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FaturamentoNFe.h"

#include <QDate>
#include <QList>
#include <memory>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one; inside tolv::test it would not be found that way. Failed comparisons
// then show readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolv::test {

// Defaults describe a taxed product that needs only codigo, referencia and descricao; a test
// overrides just the figures it is about.
struct TProdutoTeste
{
    int codigo = 0;
    QString referencia;
    QString descricao;
    double preco = 10;
    // Has to match a CAD_NCM row; SetUp inserts this one.
    QString ncm = QStringLiteral("22011000");
    double estoque = 5;
    // A QVariant because 0 is a real code here (CST 00), so "no CST" must be told apart from zero.
    QVariant cst = 0;        // ID_CST_ICMS
    double aliqIcms = 18;
    double reducao = 0;      // REDBC_ICMS
    double margem = 0;       // ALIQ_ICMS1, the ST margin
    // One value for both taxes: the insert binds it to the PIS and the COFINS column alike.
    QVariant cstPis = 1;     // ID_CST_PIS / ID_CST_COFINS
    double aliqPis = 1.65;
    double aliqCofins = 7.6;
    double aliqIpi = 0;
    // Invalid unless a test sets it, so a plain product carries no IBS/CBS classification.
    QVariant cstIbsCbs;      // CUSTOM_ID_CST_IBS_CBS
    double aliqIbsUf = 0, aliqIbsMun = 0, aliqCbs = 0, aliqIs = 0;
};

class NFeFixture : public NotasFixture
{
protected:
    void SetUp() override
    {
        NotasFixture::SetUp();
        // An UPDATE, so the row of company 1 must already be there from the base SetUp; without it
        // nothing would be changed.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_UF = 'PR', REGIME_TRIB = 3, GERA_REFORMA_TRIBUTARIA = 'NAO', "
                                "CONF_ESTOQUENEGATIVO = 'SIM', NFE_MODELO = 55, NFE_SERIE = 1, NFE_FRETEPADRAO = 9, "
                                "NFE_CFOP_DENTRO_ET = 5102, NFE_CFOP_FORA_ET = 6102 WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22011000', 'AGUA MINERAL')"));
        // Same state as the company, so a sale to this customer stays inside the state and takes
        // the 51xx/54xx kind of CFOP.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, CFOP, BLOQUEADO) "
                                "VALUES (10, 'MARIA DA SILVA', '123.456.789-09', 'PR', 5102, 'NAO')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO) "
                                "VALUES (11, 'JOAO DEVEDOR', '987.654.321-00', 'SP', 'SIM')"));
        // The fixture's own brand register in place of the brands a new database has: Visa, the
        // first place of the layout's brand table (IDFISCAL 0, tBand "01").
        executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'VISA', 0)"));
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
                                "VALUES (7, 1, 1, '', CURRENT_DATE, 'ABERTO')"));
        // A single term of 0 days. novaNFe uses this form unless told otherwise.
        forma(1, QStringLiteral("FPDINHEIRO"), {0});
        empresa();
    }

    // Company 1 selected again after a change of its row.
    void empresa(int regime = 3, const QString& reforma = QStringLiteral("NAO"), const QString& estoqueNegativo = QStringLiteral("SIM"))
    {
        // Touches these three columns only: a CFOP or series changed by a test survives the call,
        // but a regime, reform or stock setting left out of the arguments returns to its default.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = :P0, GERA_REFORMA_TRIBUTARIA = :P1, "
                                "CONF_ESTOQUENEGATIVO = :P2 WHERE EMPRESA = 1"),
                 {regime, reforma, estoqueNegativo});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    }

    // Each entry of dias becomes one row of terms: {30, 60} writes two, an empty list writes a
    // form without terms. The text in tipo serves as the form's name too.
    void forma(int codigo, const QString& tipo, const QList<int>& dias, double acrescimo = 0, double minima = 0,
               int vencimentoDia = 0, double desconto = 0)
    {
        // The binding order differs from the parameter order: desconto comes last in the signature
        // but is bound before minima. Keep both in step when adding a column.
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO, PARCELAMINIMA, "
                                "VENCIMENTO_DIA) VALUES (:P0, :P1, :P1, :P2, :P3, :P4, :P5)"),
                 {codigo, tipo, acrescimo, desconto, minima, vencimentoDia});
        // The ID is worked out anew for each row, so terms of several forms never clash; on an
        // empty table COALESCE makes the first ID 1.
        for (int dia : dias)
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (ID, CODIGO, DIAS) VALUES "
                                    "((SELECT COALESCE(MAX(ID), 0) + 1 FROM CAD_FORMAPAGTODIAS), :P0, :P1)"),
                     {codigo, dia});
    }

    void produto(const TProdutoTeste& p)
    {
        // Company, cost 4 and the CFOPs 5102/6102 are fixed here; a test needing others updates
        // the row afterwards. The placeholders follow the value list, with :P9 used twice and
        // margem, for ALIQ_ICMS1, at the end as :P18.
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, PRC_CUSTO, "
                                "ESTOQUESALDO, ID_NCM, CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO, ATIVO, UNIDADE, ID_CST_ICMS, "
                                "ALIQ_ICMS, REDBC_ICMS, ID_CST_PIS, ID_CST_COFINS, ALIQ_PIS, ALIQ_COFINS, ALIQ_IPI, "
                                "CUSTOM_ID_CST_IBS_CBS, CUSTOM_ALIQ_IBS_UF, CUSTOM_ALIQ_IBS_MUN, CUSTOM_ALIQ_CBS, CUSTOM_ALIQ_IS, ALIQ_ICMS1) "
                                "VALUES (:P0, 1, :P1, :P2, :P3, 4, :P4, :P5, 5102, 6102, 'SIM', 'UN', :P6, :P7, :P8, :P9, :P9, "
                                ":P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18)"),
                 {p.codigo, p.referencia, p.descricao, p.preco, p.estoque, p.ncm, p.cst, p.aliqIcms, p.reducao, p.cstPis,
                  p.aliqPis, p.aliqCofins, p.aliqIpi, p.cstIbsCbs, p.aliqIbsUf, p.aliqIbsMun, p.aliqCbs, p.aliqIs, p.margem});
    }

    // A simple product: CST 00 at 18 %, PIS/COFINS CST 01.
    void produto(int codigo, const QString& referencia, const QString& descricao, double preco, double estoque = 5)
    {
        TProdutoTeste p;
        p.codigo = codigo;
        p.referencia = referencia;
        p.descricao = descricao;
        p.preco = preco;
        p.estoque = estoque;
        produto(p);
    }

    // An open order of customer aCliente with lines (reference, quantity, unit price).
    int pedido(int codigo, int cliente, int forma, const QList<std::tuple<QString, double, double>>& linhas,
               double total = 0)
    {
        // Seller and carrier keys derive from the order's number, so order 1 brings seller 101 and
        // carrier 201, and orders with different numbers can live in one test.
        executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME) VALUES (:P0, 'VENDEDOR') "), {codigo + 100});
        executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME) VALUES (:P0, 'TRANSP')"), {codigo + 200});
        // The total is stored as passed and not summed from the lines; left out, it is 0 whatever
        // the lines hold.
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, VENDEDOR, FORMAPAGTO, TRANSPORTADORA, DATA, "
                                "STATUS, VLR_TOTAL) VALUES (:P0, 1, :P1, :P2, :P3, :P4, '2026-03-25', 'ABERTO', :P5)"),
                 {codigo, cliente, codigo + 100, forma, codigo + 200, total});
        // Lines are numbered from 1 in the order of the list, since the increment comes before the
        // binding.
        int item = 0;
        for (const auto& [referencia, quantidade, preco] : linhas)
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT) "
                                    "VALUES (1, :P0, :P1, :P2, 'LINHA', :P3, :P4)"),
                     {codigo, ++item, referencia, quantidade, preco});
        return codigo;
    }

    // A new NF-e of customer 10 with form aForma, its header written.
    std::unique_ptr<invoices::TEdicaoNFe> novaNFe(int aForma = 1)
    {
        auto nfe = std::make_unique<invoices::TEdicaoNFe>(banco());
        // Customer and form go into the sale before SairCliente and GravarVenda run. Any form
        // other than 1 has to be made with forma() first.
        nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), 10);
        nfe->Venda().insert(QStringLiteral("ID_FORMAPAGTO"), aForma);
        nfe->SairCliente();
        nfe->GravarVenda();
        return nfe;
    }

    // A null converts to 0, so an expected 0 does not prove that the column was written.
    static double numero(const db::Row& linha, const char* coluna) { return linha.value(QLatin1String(coluna)).toDouble(); }
};

} // namespace tolv::test
