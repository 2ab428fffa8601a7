/*
 * Runs the purchase importer over supplier documents written into the test's folder and compares
 * the rows, message boxes, log lines and exceptions that result. There are two roads in:
 * ImportarXMLArquivo takes a path and returns the purchase code or 0, and ImportarXMLDistribuicao
 * takes a bare file name, finds it under ENTRADA and returns a bool. A business refusal shows a
 * box and returns 0 or false, while some failures are thrown as core::Error, so the tests tell the
 * two apart. A note counts as imported once per supplier, number and series, which is why tests
 * that import repeatedly change the series or empty the tables first.
 */
#include "EntradaTestSupport.h"

#include "invoices/entrada/ImportacaoCompraXML.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QList>
#include <QThread>
#include <chrono>
#include <thread>
#include <memory>

namespace tolv::test {
namespace {

using invoices::TImportacaoCompraXML;

// Expected entry and creation dates are compared as text, in the same dd/MM/yyyy form in which the
// rows come back.
const QString kHoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
// The access key of the substitution-tax fixture. By the NF-e key layout it carries the emitter's
// CNPJ 11222333000181, model 55, series 001 and number 000045871, and its last digit, 4, is the
// check digit. The bad-key case below keeps the first 43 digits and ends in 5.
const QString kChaveST = QStringLiteral("35250511222333000181550010000458711384756124");

class ImportacaoCompraXMLTest : public EntradaFixture
{
protected:
    void SetUp() override
    {
        EntradaFixture::SetUp();
        // Built after the base SetUp, which gives company 1 the recipient's CNPJ and registration
        // and makes it the active company; the importer compares documents with those values.
        importacao = std::make_unique<TImportacaoCompraXML>(banco());
    }
    std::unique_ptr<TImportacaoCompraXML> importacao;
};

TEST_F(ImportacaoCompraXMLTest, ArquivoGravaCabecalhoItensDuplicatasEATransportadoraPeloCNPJ)
{
    // The supplier and the carrier are registered beforehand, so the purchase must point to codes
    // 3 and 8, found by the CNPJs in the document.
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    transportadora(8, QStringLiteral("33.120.000/0001-84"));
    const int compra = importacao->ImportarXMLArquivo(nota(kNotaST));
    ASSERT_GT(compra, 0) << caixas().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(caixas().isEmpty());

    // The header figures agree with the items checked next: quantities 10 + 4 + 6 + 24 give 44,
    // and line values 549.00 + 167.52 + 69.00 + 150.00 give 935.52. The inner casts fix the number
    // of decimals, so the text comparison doesn't depend on how a column is declared.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, CFOP, FORNECEDOR, NOTAFISCAL, MODELO, SERIE, CHAVE_NFE, DATA, "
                                    "DATAENTRADA, TRANSPORTADORA, CAST(CAST(FRETE_VALOR AS NUMERIC(18,4)) AS VARCHAR(30)), ID_PLANO_CONTAS, "
                                    "CAST(CAST(QTDE_PRODUTOS AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(VALOR_PRODUTOS AS NUMERIC(18,4)) AS VARCHAR(30)), "
                                    "CAST(CAST(VLR_DESCONTO AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(TOTAL_NF AS NUMERIC(18,4)) AS VARCHAR(30)), ORIGEM, ATUALIZADO "
                                    "FROM COMPRAS WHERE CODIGO = :P0"),
                     {compra}),
              QStringList{QStringLiteral("1|1102|3|45871|55|1|35250511222333000181550010000458711384756124|14/05/2025|")
                          + kHoje + QStringLiteral("|8|12.5000|7|44.0000|935.5200|7.5200|1026.7100|XML|NAO")});

    // PFRETE_VALOR is the freight of one unit, shared out by line value: for item 1, 12.50 x
    // 549.00 / 935.52 is 7.3355, and over 10 units that is 0.7335. No product is registered, so
    // PRODUTO keeps the supplier's code and ASSOCIAR_AUTO stays NAO. The fixture also has a line
    // with CFOP 5403, and it too is stored as 5405, with 1403 as its entry CFOP.
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO, ASSOCIAR_AUTO, CFOP, IDCSOSNICMS, CFOP_ENTRADA, IDCSTICMS, IDCSTIPI, "
                                    "CAST(CAST(VL_TOTAL AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PFRETE_VALOR AS NUMERIC(18,4)) AS VARCHAR(30)) "
                                    "FROM COMPRAS_ITENS WHERE CODIGO = :P0 ORDER BY ID"),
                     {compra}),
              (QStringList{QStringLiteral("00123|NAO|5405|500|1403|10|50|549.0000|0.7335"),
                           QStringLiteral("00456|NAO|5405|500|1403|60|-1|167.5200|0.5596"),
                           QStringLiteral("00789|NAO|5405|500|1403|41|52|69.0000|0.1537"),
                           QStringLiteral("01010|NAO|5405|500|1403|70|-1|150.0000|0.0835")}));

    // One title per duplicate, in document order, each unpaid and with its balance equal to its
    // value. 342.24 + 342.24 + 342.23 makes 1026.71, the note's total, so the odd cent sits in the
    // last one. On this road DATA_CRIACAO is filled and DATA_CADASTRO is left null; the
    // distribution road leaves both null.
    EXPECT_EQ(linhas(QStringLiteral("SELECT FORNECEDOR, NOTAFISCAL, SERIENF, DATA, VENCIMENTO, DOCUMENTO, TIPO, "
                                    "CAST(VALOR AS NUMERIC(18,2)), CAST(VALOR_SALDO AS NUMERIC(18,2)), QUITADO, HISTORICO, "
                                    "ORIGEM, USUARIO_CRIACAO, CAST(DATA_CRIACAO AS DATE), DATA_CADASTRO "
                                    "FROM FIN_CTAPAGAR WHERE IDCOMPRA = :P0 ORDER BY CODIGO"),
                     {compra}),
              (QStringList{
                  QStringLiteral("3|45871|1|14/05/2025|13/06/2025|001|PAGAR|342.24|342.24|NAO|(NOTA FISCAL DE COMPRA: "
                                 "45871)|COMPRA|Usuário|")
                      + kHoje + QStringLiteral("|<null>"),
                  QStringLiteral("3|45871|1|14/05/2025|14/07/2025|002|PAGAR|342.24|342.24|NAO|(NOTA FISCAL DE COMPRA: "
                                 "45871)|COMPRA|Usuário|")
                      + kHoje + QStringLiteral("|<null>"),
                  QStringLiteral("3|45871|1|14/05/2025|13/08/2025|003|PAGAR|342.23|342.23|NAO|(NOTA FISCAL DE COMPRA: "
                                 "45871)|COMPRA|Usuário|")
                      + kHoje + QStringLiteral("|<null>")}));
    // After the import the importer still holds the supplier record, with the carrier's code
    // resolved into it.
    EXPECT_EQ(importacao->FornecedorRec().Transporta.IDTransp, 8);
}

// The freight a supplier NF-e carries is inside its vNF, whoever contracts it: the supplier bills it
// in the duplicates (or at sight), so it is owed once, to the supplier, and never again as a title
// of its own.
TEST_F(ImportacaoCompraXMLTest, OFreteDaNotaEDevidoUmaVezAoFornecedor)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    transportadora(8, QStringLiteral("33.120.000/0001-84"));
    // This has to match the fixture byte for byte, line breaks and indentation included: it is the
    // search text that removes the billing block, and trocar() fails the test when the text isn't
    // found.
    const QByteArray cobranca = "<cobr>\n      <dup>\n        <nDup>001</nDup>\n        <dVenc>2025-07-10</dVenc>\n"
                                "        <vDup>165.00</vDup>\n      </dup>\n      <dup>\n        <nDup>002</nDup>\n"
                                "        <dVenc>2025-08-10</dVenc>\n        <vDup>165.00</vDup>\n      </dup>\n    </cobr>";
    for (const QByteArray modalidade : {"0", "1", "9"}) {
        for (const bool duplicatas : {true, false}) {
            const std::string caso = "modFrete " + modalidade.toStdString() + (duplicatas ? " with" : " without") + " dup";
            // The six rounds import the same supplier, number and series, so the previous round's
            // purchase has to go or the next import is refused as a duplicate. Titles and items
            // are deleted before the purchase they refer to.
            executar(QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
            executar(QStringLiteral("DELETE FROM COMPRAS_ITENS"));
            executar(QStringLiteral("DELETE FROM COMPRAS"));
            // For mode 0 this swaps the text for itself, which leaves the fixture as it is but
            // still checks that the tag is there.
            Trocas trocas{{"<modFrete>0</modFrete>", "<modFrete>" + modalidade + "</modFrete>"}};
            if (!duplicatas)
                trocas.emplace_back(cobranca, QByteArray());
            const int compra = importacao->ImportarXMLArquivo(nota(kNotaFrete, trocas));
            ASSERT_GT(compra, 0) << caso << caixas().join(QLatin1Char('\n')).toStdString();
            // The two duplicates of 165.00 make 330.00, which is products 300.00 plus freight
            // 30.00. A separate freight title would raise the sum to 360.00. Without duplicates no
            // title is created, so the sum is 0.00 in that round too, whatever the freight mode.
            EXPECT_EQ(valor(QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR), 0) AS NUMERIC(18,2)) FROM FIN_CTAPAGAR "
                                           "WHERE IDCOMPRA = :P0"),
                            {compra}),
                      duplicatas ? QStringLiteral("330.00") : QStringLiteral("0.00"))
                << caso;
            // The sum alone would not show who is owed. This counts titles made out to someone
            // other than supplier 4 or with another origin, over the whole table and not just this
            // purchase.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE FORNECEDOR <> 4 OR ORIGEM <> 'COMPRA'")),
                      QStringLiteral("0"))
                << caso;
            // The purchase still records the freight and its carrier.
            EXPECT_EQ(linhas(QStringLiteral("SELECT TRANSPORTADORA, CAST(FRETE_VALOR AS NUMERIC(18,2)) FROM COMPRAS "
                                            "WHERE CODIGO = :P0"),
                             {compra}),
                      QStringList{QStringLiteral("8|30.00")})
                << caso;
        }
    }
}

// Two terminals importing one supplier NF-e: the other terminal's purchase is written but not yet
// committed when this one checks for a duplicate (and finds none). The database holds one purchase
// per note (supplier, number, series): this insert waits for the other and is refused by the key,
// told as a duplicate, nothing of it written.
TEST_F(ImportacaoCompraXMLTest, DuasImportacoesDaMesmaNotaAoMesmoTempoGravamUmaCompra)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    const QString arquivo = nota(kNotaFrete);
    // A second attachment with the same parameters acts as the other terminal: its uncommitted row
    // is invisible to the importer's own reads, but still conflicts with its insert.
    auto outroTerminal = db::Database::attach(banco().params());
    db::Transaction outra(*outroTerminal);
    outra.start();
    {
        // Supplier 4, number 1234 and series 2 are those of the freight fixture, which is what
        // makes the two purchases collide. The block ends the query's life before another thread
        // commits its transaction.
        db::Query q(*outroTerminal, outra,
                    QStringLiteral("INSERT INTO COMPRAS (EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE, MODELO, ORIGEM) "
                                   "VALUES (1, 4, '1234', '2', '55', 'XML')"));
        q.execute();
    }
    // The commit has to come from another thread, because this one is held inside the import while
    // its insert waits on the open transaction. The 300 ms let the import get past its duplicate
    // check first.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra.commit();
    });
    const int compra = importacao->ImportarXMLArquivo(arquivo);
    // Joined before any expectation, so that the thread no longer uses the transaction when the
    // results are read and the locals go out of scope.
    confirma.join();
    EXPECT_EQ(compra, 0);
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Nota Fiscal já foi importada. Clique no botão \"Procurar\"")});
    EXPECT_EQ(contagem(), QStringLiteral("1/0/0"));

    // A purchase deleted frees its note for a new import.
    executar(QStringLiteral("DELETE FROM COMPRAS"));
    // Only COMPRAS was deleted, so an empty COMPRAS_NOTA shows that the database removes the
    // note's row together with its purchase.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS_NOTA")), QStringLiteral("0"));
    presenter.clear();
    EXPECT_GT(importacao->ImportarXMLArquivo(arquivo), 0) << caixas().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ImportacaoCompraXMLTest, TransportadoraNaoCadastradaDaChaveZeroESemTituloDeFrete)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    // A carrier exists, but with a CNPJ other than the document's. The import must neither fall
    // back on it nor stop: the purchase is written with no carrier.
    transportadora(8, QStringLiteral("44.555.666/0001-99"));
    const int compra = importacao->ImportarXMLArquivo(nota(kNotaST));
    ASSERT_GT(compra, 0);
    // The missing carrier is stored as null and not as code 0.
    EXPECT_EQ(valor(QStringLiteral("SELECT TRANSPORTADORA FROM COMPRAS WHERE CODIGO = :P0"), {compra}),
              QStringLiteral("<null>"));
    // The note carries 12.50 of freight, yet it brings no title of its own; the three titles
    // counted next are the supplier's duplicates.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE ORIGEM = 'FRETE'")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE ORIGEM = 'COMPRA'")), QStringLiteral("3"));
}

TEST_F(ImportacaoCompraXMLTest, ValoresDoItemLoteEVinculoAutomatico)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    // The link needs both supplier 4 and CODIGO_FABRICANTE equal to the code in the XML, and only
    // the second item has RC-20. That item then takes the product's reference RAC-1 in both code
    // columns, while the first keeps the supplier's BZ-01 and has null product, margin, price and
    // fraction.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, CODIGO_FABRICANTE, "
                            "FORNECEDOR, MG_LUCRO, PRC_VENDA, QTD_FRACAO) VALUES (30, 1, 'RACAO', 'RAC-1', 'RC-20', 4, "
                            "40, 25.9, 20)"));
    const int compra = importacao->ImportarXMLArquivo(nota(kNotaFrete));
    ASSERT_GT(compra, 0) << caixas().join(QLatin1Char('\n')).toStdString();
    // Freight is 30.00 on 300.00 of products, so PFRETE is 10 percent, and the unit share is 12.00
    // / 10 for the first item and 18.00 / 15 for the second, both 1.2000. For the linked item,
    // 180.00 plus 18.00 of freight is spread over 15 x 20 units, and a price of 25.90 on a cost of
    // 0.66 is a margin of (25.90 - 0.66) / 0.66, or 3824.2424 percent. The registered margin of 40
    // is not copied.
    EXPECT_EQ(linhas(QStringLiteral(
                         "SELECT IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, CODPRODFOR, CAST(CAST(MG_LUCRO AS NUMERIC(18,4)) AS VARCHAR(30)), "
                         "CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(QTDE_FRACIONADO AS NUMERIC(18,4)) AS VARCHAR(30)), DESCRICAO, UND, "
                         "CAST(CAST(QUANTIDADE AS NUMERIC(18,4)) AS VARCHAR(30)), CEAN, CAST(CAST(VL_UNITARIO AS NUMERIC(18,4)) AS VARCHAR(30)), "
                         "CAST(CAST(VL_TOTAL AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(PFRETE_VALOR AS NUMERIC(18,4)) AS VARCHAR(30)), "
                         "CAST(CAST(PFRETE AS NUMERIC(18,4)) AS VARCHAR(30)), LOTE, CAST(LOTE_QTD AS NUMERIC(18,3)), VALIDADE, LOT_FAB, IDNCM, "
                         "CFOP, IDCSOSNICMS, CFOP_ENTRADA, IDCSTORIGEM, IDCSTICMS, IDCSTPIS, IDANP, IDCSTIPI "
                         "FROM COMPRAS_ITENS WHERE CODIGO = :P0 ORDER BY ID"),
                     {compra}),
              (QStringList{
                  QStringLiteral("<null>|NAO|BZ-01|BZ-01|<null>|<null>|<null>|BEZERRO NELORE|UN|10.0000|SEM GTIN|12.0000|"
                                 "120.0000|1.2000|10.0000|LT-77|10.000|15/01/2026|15/01/2025|01012100|5102|102|2102|0|0|7|0|-1"),
                  // The product's price and the margin it makes on this purchase's cost (198,00 over
                  // 300 units: 0,66 a unit), as the posting leaves it.
                  QStringLiteral("30|SIM|RAC-1|RAC-1|3824.2424|25.9000|20.0000|RACAO BOVINA 20KG|SC|15.0000|7890000000017|"
                                 "12.0000|180.0000|1.2000|10.0000|<null>|<null>|<null>|<null>|23099090|5102|102|2102|0|0|7|0|-1")}));
}

TEST_F(ImportacaoCompraXMLTest, FornecedorNovoInseridoComoJuridicoComCNPJFormatado)
{
    // This carrier is stored as bare digits, where the other tests store it with punctuation. It
    // must be found either way.
    transportadora(8, QStringLiteral("33120000000184"));
    const int compra = importacao->ImportarXMLArquivo(nota(kNotaFrete));
    ASSERT_GT(compra, 0);
    const QStringList novo = linhas(QStringLiteral("SELECT CODIGO, TIPO, CPF_CNPJ, NOME, RG_IE, END_CEP, END_IDCIDADE, "
                                                   "END_IDUF, END_UF, IDTRANSPORTADORA FROM CAD_FORNECEDOR"));
    // No supplier was registered, so the one row here is the importer's. Its generated code can't
    // be predicted: the first column is cut off for the comparison and then used to check that the
    // purchase points to it.
    ASSERT_EQ(novo.size(), 1);
    EXPECT_EQ(novo.first().section(QLatin1Char('|'), 1),
              QStringLiteral("J|22.333.444/0001-81|AGROPECUARIA CAMPO VERDE LTDA|9012345678|80010000|4106902|41|PR|8"));
    EXPECT_EQ(valor(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :P0"), {compra}),
              novo.first().section(QLatin1Char('|'), 0, 0));
    EXPECT_EQ(valor(QStringLiteral("SELECT TRANSPORTADORA FROM COMPRAS WHERE CODIGO = :P0"), {compra}), QStringLiteral("8"));
}

TEST_F(ImportacaoCompraXMLTest, RecusasNaoGravamNada)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    struct Caso
    {
        const char* nome;
        std::vector<std::pair<QByteArray, QByteArray>> trocas;
        QString mensagem;
    };
    const Caso casos[] = {
        {"not an NF-e", {{"Id=\"NFe3525", "Id=\"CTe3525"}}, kCaixa + QStringLiteral("Arquivo não é uma NF-e. Processo cancelado.")},
        {"another recipient",
         {{"<CNPJ>09876543000141</CNPJ>\n        <xNome>MERCADINHO BOA VISTA LTDA</xNome>\n        <enderDest>",
           "<CNPJ>01234567000195</CNPJ>\n        <xNome>MERCADINHO BOA VISTA LTDA</xNome>\n        <enderDest>"}},
         kCaixa + QStringLiteral("CNPJ do destinatário no XML não corresponde ao CNPJ da empresa!\r\nCNPJ Empresa: 09876543000141\r\n"
                        "CNPJ XML: 01234567000195\r\nProcesso cancelado.")},
        {"another registration",
         {{"<IE>244123456119</IE>", "<IE>244.123.456.000</IE>"}},
         kCaixa + QStringLiteral("Inscrição Estadual do destinatário no XML não corresponde à IE da empresa!\r\nIE Empresa: "
                        "244123456119\r\nIE XML: 244123456000\r\nProcesso cancelado.")},
        // The shop is not the buyer: the supplier's note of entry (goods it takes back, CFOP 2202,
        // or buys from the shop) and a return the supplier sends.
        {"the supplier's note of entry",
         {{"<tpNF>1</tpNF>", "<tpNF>0</tpNF>"}, {"<CFOP>5403</CFOP>\n          <uCom>FD</uCom>", "<CFOP>1202</CFOP>\n          <uCom>FD</uCom>"}},
         kCaixa + QStringLiteral("A NF-e nº 45871 de CNPJ 11.222.333/0001-81 é uma nota de ENTRADA do próprio emitente (tpNF 0): "
                                 "nela a empresa não é a compradora das mercadorias, e a nota não é lançada como compra (nem "
                                 "estoque, nem contas a pagar).\r\nProcesso cancelado.")},
        {"a return the supplier sends",
         {{"<finNFe>1</finNFe>", "<finNFe>4</finNFe>"}},
         kCaixa + QStringLiteral("A NF-e nº 45871 de CNPJ 11.222.333/0001-81 é uma nota de DEVOLUÇÃO (finNFe 4): nela a empresa "
                                 "não é a compradora das mercadorias, e a nota não é lançada como compra (nem estoque, nem "
                                 "contas a pagar).\r\nProcesso cancelado.")},
        {"third item CFOP not a number",
         {{"<CFOP>5405</CFOP>\n          <uCom>UN</uCom>", "<CFOP>54O5</CFOP>\n          <uCom>UN</uCom>"}},
         kCaixa + QStringLiteral("Erro geral na importação Produto: AGUA MINERAL 20L RETORNAVEL'54O5' não é um número inteiro "
                        "válido")},
    };
    for (const Caso& c : casos) {
        // The boxes pile up in the presenter, and each case expects exactly one, its own.
        presenter.clear();
        EXPECT_EQ(importacao->ImportarXMLArquivo(nota(kNotaST, c.trocas)), 0) << c.nome;
        EXPECT_EQ(caixas(), QStringList{c.mensagem}) << c.nome;
        // For the CFOP case this proves a rollback and not just an early exit: nothing remains of
        // the header or the first two items.
        EXPECT_EQ(contagem(), QStringLiteral("0/0/0")) << c.nome;
    }
}

// Every supplier-document check, on the road it belongs to: the refused document leaves no
// supplier, purchase, item, payable or stock behind, and on the download road its file stays.
TEST_F(ImportacaoCompraXMLTest, DocumentoDeFornecedorConferidoAntesDeQualquerGravacao)
{
    // Which entry point a case goes through: a path handed to ImportarXMLArquivo, or a file left
    // under ENTRADA and requested by name.
    enum Roteiro { Arquivo, Distribuicao };
    const QByteArray chave = kChaveST.toUtf8();
    const QByteArray destinatario = "<CNPJ>09876543000141</CNPJ>\n        <xNome>MERCADINHO BOA VISTA LTDA</xNome>\n        <enderDest>";
    // Cuts from the first occurrence of the opening text through the end of the closing text that
    // follows it. It works on its own copy and is applied to a document already signed, so what
    // remains is the genuine document minus that piece.
    auto semTrecho = [](QByteArray texto, const QByteArray& inicio, const QByteArray& fim) {
        const qsizetype de = texto.indexOf(inicio);
        EXPECT_GE(de, 0) << inicio.constData();
        return texto.remove(de, texto.indexOf(fim, de) + fim.size() - de);
    };
    struct Caso
    {
        const char* nome;
        Roteiro roteiro;
        QByteArray texto;
        QString mensagem;
    };
    // Ends nearly every message below. The exception is the downloaded document for another
    // recipient, whose text says the XML is kept but not imported.
    const QString cancelado = QStringLiteral("\r\nProcesso cancelado.");
    // Item 1 from 10 x 54,90 to 20 x 27,45 (the totals still add up), signed again by another
    // holder with the protocol the document had.
    const TestPki& pki = TestPki::get();
    // Signing again changes the digest while the protocol still holds the old one, so such a
    // document breaks two rules. With a signer of another CNPJ the signer message is expected,
    // which fixes the order: signer first, then the protocol's digest.
    auto forjada = [](const QByteArray& pfx, const QByteArray& original = documento(kNotaST)) {
        return ReassinadaMantendoProtocolo(original, pfx, [](QByteArray& nfe) {
            nfe.replace("<qCom>10.0000</qCom>", "<qCom>20.0000</qCom>")
                .replace("<vUnCom>54.9000000000</vUnCom>", "<vUnCom>27.4500000000</vUnCom>");
        });
    };
    auto assinadaPor = [](const QString& assinante, const QString& emitente) {
        return QStringLiteral("A NF-e foi assinada com o certificado de ") + assinante
               + QStringLiteral(", e não pelo emitente (") + emitente + QStringLiteral(").\r\nProcesso cancelado.");
    };
    const QString emitente = QStringLiteral("CNPJ 11.222.333/0001-81");
    // 11222333000262 is another branch under the emitter's root 11222333, so the signer check lets
    // it through and the digest comparison has to refuse it. It is kept in a variable because the
    // expected message quotes the DigestValue of this very text.
    const QByteArray daRaizDoEmitente = forjada(pki.pfxDoTitular("11222333000262", TestPki::Emissor::AcDesconhecida));
    // Puts a CPF where the emitter had its CNPJ. The same text serves a refused case, signed with
    // a company's certificate, and the accepted document at the end.
    const QByteArray pessoa = "<emit>\n        <CPF>12345678909</CPF>";
    // In documento() the first list is applied before signing and the second after it. A quantity
    // of -4.0000 is therefore properly signed and refused for its content, while 100.0000 written
    // in afterwards breaks the signature. Several cases also fix the order of the item checks.
    // Quantity 0.0000 no longer yields the line's 69.00, yet the quantity is what gets reported. A
    // vProd of 549.02 also upsets the note's sum, yet the line is reported first.
    const Caso casos[] = {
        {"changed and signed again by a self-signed certificate of another CNPJ", Arquivo,
         forjada(pki.pfxDoTitular("99888777000100", TestPki::Emissor::AutoAssinado)),
         assinadaPor(QStringLiteral("CNPJ 99.888.777/0001-00"), emitente)},
        {"changed and signed again by the test authority's certificate of another CNPJ, downloaded", Distribuicao,
         forjada(pki.pfxDoTitular("99888777000100")), assinadaPor(QStringLiteral("CNPJ 99.888.777/0001-00"), emitente)},
        {"changed and signed again by an unknown authority's certificate of the company's CNPJ", Arquivo,
         forjada(pki.pfxDoTitular("09876543000141", TestPki::Emissor::AcDesconhecida)),
         assinadaPor(QStringLiteral("CNPJ 09.876.543/0001-41"), emitente)},
        {"changed and signed again by a certificate of the emitter's CNPJ root, keeping the protocol", Distribuicao,
         daRaizDoEmitente,
         QStringLiteral("O protocolo de autorização não é deste conteúdo da NF-e: o resumo digital autorizado (digVal) é \"")
             + QString::fromUtf8(NFeAutorizadas::digVal(kChaveST)) + QStringLiteral("\" e o da assinatura (DigestValue) é \"")
             + QString::fromUtf8(TextoDaTag(daRaizDoEmitente, "DigestValue")) + QStringLiteral("\".") + cancelado},
        {"a person's document signed by a company's certificate", Arquivo,
         ReassinadaMantendoProtocolo(documento(kNotaST, {{"<emit>\n        <CNPJ>11222333000181</CNPJ>", pessoa}}),
                                     pki.pfxDoTitular("11222333000181"), [](QByteArray&) {}),
         assinadaPor(QStringLiteral("CNPJ 11.222.333/0001-81"), QStringLiteral("CPF 123.456.789-09"))},
        {"an access key whose check digit fails", Arquivo,
         documento(kNotaST, {{kChaveST.toUtf8(), kChaveST.left(43).toUtf8() + "5"}}),
         QStringLiteral("A chave de acesso da NF-e não é válida: ") + kChaveST.left(43) + QStringLiteral("5") + cancelado},
        {"a protocol SEFAZ signed, changed after", Arquivo,
         ComProtocoloAssinado(documento(kNotaST)).replace("<nProt>135251234567890</nProt>", "<nProt>135251234567899</nProt>"),
         QStringLiteral("A assinatura da SEFAZ no protocolo de autorização não confere: o protocolo foi alterado depois "
                        "de assinado.") + cancelado},
        {"a value changed after signing", Arquivo, documento(kNotaST, {}, {{"<qCom>10.0000</qCom>", "<qCom>100.0000</qCom>"}}),
         QStringLiteral("A assinatura digital da NF-e não confere: o conteúdo da nota foi alterado depois de assinado.") + cancelado},
        {"a value changed after signing, downloaded", Distribuicao,
         documento(kNotaST, {}, {{"<xNome>DISTRIBUIDORA", "<xNome>OUTRA DISTRIBUIDORA"}}),
         QStringLiteral("A assinatura digital da NF-e não confere: o conteúdo da nota foi alterado depois de assinado.") + cancelado},
        {"no signature", Arquivo, semTrecho(documento(kNotaST), "<Signature", "</Signature>"),
         QStringLiteral("A NF-e não tem assinatura digital.") + cancelado},
        {"a signature value of another document", Arquivo,
         semTrecho(documento(kNotaST), "<SignatureValue>", "</SignatureValue>")
             .replace("</SignedInfo>", "</SignedInfo><SignatureValue>" + QByteArray(256, 'A').toBase64() + "</SignatureValue>"),
         QStringLiteral("A assinatura digital da NF-e não confere: a assinatura não corresponde ao certificado que a "
                        "acompanha.") + cancelado},
        {"no protocol", Arquivo, semTrecho(documento(kNotaST), "<protNFe", "</protNFe>"),
         QStringLiteral("A NF-e não traz o protocolo de autorização da SEFAZ.") + cancelado},
        {"the protocol of another key", Arquivo,
         documento(kNotaST, {}, {{"<chNFe>" + chave, "<chNFe>" + chave.left(34) + "9999999999"}}),
         QStringLiteral("O protocolo de autorização não é desta NF-e.\r\nChave da NF-e: ") + kChaveST
             + QStringLiteral("\r\nChave do protocolo: ") + kChaveST.left(34) + QStringLiteral("9999999999") + cancelado},
        {"a denied document", Distribuicao,
         documento(kNotaST, {}, {{"<cStat>100</cStat>", "<cStat>302</cStat>"}, {"Autorizado o uso da NF-e", "Uso Denegado"}}),
         QStringLiteral("A NF-e não foi autorizada pela SEFAZ: 302 - Uso Denegado") + cancelado},
        {"issued by the company itself", Arquivo,
         documento(kNotaST, {{"<CNPJ>11222333000181</CNPJ>", "<CNPJ>09876543000141</CNPJ>"}}),
         QStringLiteral("A NF-e foi emitida pela própria empresa (CNPJ 09.876.543/0001-41) e não é uma compra.") + cancelado},
        {"issued by the company itself, downloaded", Distribuicao,
         documento(kNotaST, {{"<CNPJ>11222333000181</CNPJ>", "<CNPJ>09.876.543/0001-41</CNPJ>"}}),
         QStringLiteral("A NF-e foi emitida pela própria empresa (CNPJ 09.876.543/0001-41) e não é uma compra.") + cancelado},
        {"another recipient, downloaded", Distribuicao,
         documento(kNotaST, {{destinatario, QByteArray(destinatario).replace("09876543000141", "01234567000195")}}),
         QStringLiteral("A NF-e é destinada a outro CNPJ/CPF (01.234.567/0001-95), não à empresa (09.876.543/0001-41).\r\n"
                        "O XML fica guardado, mas não é importado como compra.")},
        {"a negative quantity", Arquivo,
         documento(kNotaST, {{"<qCom>4.0000</qCom>", "<qCom>-4.0000</qCom>"}}),
         QStringLiteral("Item 2 (CERVEJA PILSEN LATA 350ML CX C/12): quantidade zero ou negativa (-4,0000).") + cancelado},
        {"a zero quantity, downloaded", Distribuicao, documento(kNotaST, {{"<qCom>6.0000</qCom>", "<qCom>0.0000</qCom>"}}),
         QStringLiteral("Item 3 (AGUA MINERAL 20L RETORNAVEL): quantidade zero ou negativa (0,0000).") + cancelado},
        {"a negative price", Arquivo,
         documento(kNotaST, {{"<vUnCom>6.2500000000</vUnCom>", "<vUnCom>-6.2500000000</vUnCom>"}}),
         QStringLiteral("Item 4 (ENERGETICO LATA 473ML): preço negativo (unitário -6,2500, valor R$ 150,00).") + cancelado},
        {"a line value that is not quantity times price", Arquivo,
         documento(kNotaST, {{"<vProd>549.00</vProd>", "<vProd>549.02</vProd>"}}),
         QStringLiteral("Item 1 (REFRIGERANTE COLA 2L FARDO C/6): o valor R$ 549,02 não é a quantidade vezes o preço "
                        "unitário (R$ 549,00).") + cancelado},
        {"lines that do not add up to the total", Arquivo,
         documento(kNotaST, {{"<vNF>1026.71</vNF>", "<vNF>1026.73</vNF>"}}),
         QStringLiteral("Os itens da NF-e somam R$ 1.026,71, mas o total da nota (vNF) é R$ 1.026,73.") + cancelado},
        {"a file past the parser's bound", Arquivo, documento(kNotaST) + "<!--" + QByteArray(11 * 1024 * 1024, ' ') + "-->",
         QStringLiteral("O arquivo XML tem 11,0 MB, acima do limite de 10 MB.") + cancelado},
    };
    // Taken before the loop, since the fixture's products may already hold stock; the cases must
    // leave it unchanged, whatever it is.
    const QString estoqueAntes = estoque();
    const QString nome = kChaveST + QStringLiteral("-nfe.xml");
    for (const Caso& c : casos) {
        presenter.clear();
        if (c.roteiro == Arquivo) {
            EXPECT_EQ(importacao->ImportarXMLArquivo(gravarNota(c.texto)), 0) << c.nome;
        } else {
            // The same name is reused in each case and the file overwritten, so the importer can
            // find only the current case's text.
            const QString arquivo = gravarNota(c.texto, QStringLiteral("ENTRADA/") + nome);
            EXPECT_FALSE(importacao->ImportarXMLDistribuicao(nome)) << c.nome;
            EXPECT_TRUE(QFileInfo::exists(arquivo)) << c.nome;
        }
        EXPECT_EQ(caixas(), QStringList{kCaixa + c.mensagem}) << c.nome;
        EXPECT_EQ(contagem(), QStringLiteral("0/0/0")) << c.nome;
        // No supplier is registered in this test, so a supplier row would mean the importer
        // created one before finishing its checks.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")), QStringLiteral("0")) << c.nome;
        EXPECT_EQ(estoque(), estoqueAntes) << c.nome;
    }

    // The document they were all made from is a purchase on either road, with a protocol SEFAZ
    // signed too, and so is a person's document signed with the person's certificate.
    presenter.clear();
    EXPECT_GT(importacao->ImportarXMLArquivo(gravarNota(documento(kNotaST))), 0) << caixas().join('\n').toStdString();
    // The series goes to 2 here and to 3 in the next import, because the supplier's note 45871 of
    // series 1 has just been recorded and would be refused as a duplicate.
    gravarNota(ComProtocoloAssinado(documento(kNotaST, {{"<serie>1</serie>", "<serie>2</serie>"}})),
               QStringLiteral("ENTRADA/") + nome);
    EXPECT_TRUE(importacao->ImportarXMLDistribuicao(nome)) << caixas().join('\n').toStdString();
    EXPECT_GT(importacao->ImportarXMLArquivo(gravarNota(documento(
                  kNotaST, {{"<emit>\n        <CNPJ>11222333000181</CNPJ>", pessoa}, {"<serie>1</serie>", "<serie>3</serie>"}}))),
              0)
        << caixas().join('\n').toStdString();
    EXPECT_TRUE(caixas().isEmpty());
    // Three purchases, each with the fixture's four items and three duplicates: 3, 12 and 9.
    EXPECT_EQ(contagem(), QStringLiteral("3/12/9"));
}

TEST_F(ImportacaoCompraXMLTest, InscricaoIsentaOuVaziaPassa)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    // The exemption word is accepted in any of these letter cases, and an empty tag counts as
    // nothing to compare. The company does have a registration, so a different number would be
    // refused.
    const QByteArray ies[] = {"<IE>isento</IE>", "<IE>Isento</IE>", "<IE></IE>"};
    int serie = 1;
    for (const QByteArray& ie : ies) {
        // Raised before use, so the notes go in as series 2, 3 and 4 and none is taken for a
        // repeat of the one before.
        ++serie;
        const int compra = importacao->ImportarXMLArquivo(
            nota(kNotaST, {{"<IE>244123456119</IE>", ie}, {"<serie>1</serie>", "<serie>" + QByteArray::number(serie) + "</serie>"}}));
        EXPECT_GT(compra, 0) << ie.constData() << caixas().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ImportacaoCompraXMLTest, NotaJaImportadaTambemPorOutraEmpresaEAvisada)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    // The earlier purchase belongs to company 2 and has no access key, so the match can rest only
    // on supplier, number and series, across companies.
    executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE, ATUALIZADO) VALUES "
                            "(2, 3, '45871', '1', 'SIM')"));
    EXPECT_EQ(importacao->ImportarXMLArquivo(nota(kNotaST)), 0);
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Nota Fiscal já foi importada. Clique no botão \"Procurar\"")});
    EXPECT_EQ(contagem(), QStringLiteral("1/0/0"));
}

TEST_F(ImportacaoCompraXMLTest, DoctypeRecusadoComoArquivoInvalido)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    // Inserted after signing, ahead of the root element. The entity is declared but not used
    // anywhere: the DOCTYPE alone is enough for refusal.
    const QString arquivo = gravarNota(documento(kNotaST, {}, {{"<nfeProc ", "<!DOCTYPE nfeProc [<!ENTITY x \"y\">]>\n<nfeProc "}}));
    // On this road the other refusals show a box and return 0, but an unreadable document is
    // thrown, and the caller has to catch it.
    try {
        importacao->ImportarXMLArquivo(arquivo);
        FAIL() << "a DOCTYPE must be refused";
    } catch (const core::Error& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Arquivo XML Inválido"));
    }
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
}

TEST_F(ImportacaoCompraXMLTest, DistribuicaoAchaOArquivoNaPastaDeEntradaEGravaNumaTransacao)
{
    fornecedor(4, QStringLiteral("22.333.444/0001-81"));
    transportadora(8, QStringLiteral("33.120.000/0001-84"));
    const QString nome = QStringLiteral("41250622333444000181550020000012341000012342-nfe.xml");
    // The file lies three folders below ENTRADA, by CNPJ, year and month, while the importer gets
    // only the bare name and must search for it.
    nota(kNotaFrete, {}, QStringLiteral("ENTRADA/22333444000181/2025/06/") + nome);
    QStringList log;
    importacao->OnLog = [&log](const QString& linha) { log << linha; };
    // The downloaded file is read away from this thread, as a picked one is.
    QThread* linhaDaLeitura = nullptr;
    QList<bool> leituras;
    // The replacement reader notes the thread it runs on and then hands over to the normal one, so
    // the import carries on with the real bytes.
    importacao->LerArquivo = [&linhaDaLeitura](const QString& caminho, QByteArray& bytes) {
        linhaDaLeitura = QThread::currentThread();
        return invoices::TConferenciaNFeFornecedor::LerArquivo(caminho, bytes);
    };
    importacao->OnLeituraArquivo = [&leituras](bool lendo) { leituras << lendo; };

    ASSERT_TRUE(importacao->ImportarXMLDistribuicao(nome));
    // Without this check, a reader that was never called would leave the pointer null and still
    // pass the comparison with the current thread.
    EXPECT_NE(linhaDaLeitura, nullptr);
    EXPECT_NE(linhaDaLeitura, QThread::currentThread());
    // The hook is told once when reading begins and once when it ends, so a screen can show and
    // hide its notice.
    EXPECT_EQ(leituras, (QList<bool>{true, false}));
    EXPECT_EQ(log, (QStringList{QStringLiteral("Caminho do Arquivo: ") + home.file(QStringLiteral("ENTRADA/22333444000181/2025/06/") + nome),
                                QStringLiteral("Transação confirmada com sucesso")}));
    EXPECT_EQ(contagem(), QStringLiteral("1/2/2"));
    // Both dates stay null here, whereas importing a picked file fills DATA_CRIACAO with today.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ORIGEM, USUARIO_CRIACAO, DATA_CRIACAO, CAST(DATA_CADASTRO AS DATE) FROM FIN_CTAPAGAR "
                                    "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("COMPRA|Usuário|<null>|<null>"), QStringLiteral("COMPRA|Usuário|<null>|<null>")}));

    presenter.clear();
    // The file is still in place and is found again; the duplicate is refused with a shorter
    // message, with no hint about the search button.
    EXPECT_FALSE(importacao->ImportarXMLDistribuicao(nome));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Nota Fiscal já foi importada.")});
    EXPECT_EQ(contagem(), QStringLiteral("1/2/2"));
}

TEST_F(ImportacaoCompraXMLTest, DistribuicaoComFalhaNoTerceiroItemNaoGravaNada)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    const QString nome = QStringLiteral("35250511222333000181550010000458711384756124-nfe.xml");
    // With the letter X as CFOP the failure comes at an item, after the header and earlier items
    // have been handled, so the final count shows whether the single transaction was undone as a
    // whole.
    nota(kNotaST, {{"<CFOP>5405</CFOP>\n          <uCom>UN</uCom>", "<CFOP>X</CFOP>\n          <uCom>UN</uCom>"}},
         QStringLiteral("ENTRADA/") + nome);
    QStringList log;
    importacao->OnLog = [&log](const QString& linha) { log << linha; };
    // Unlike the same fault in a picked file, which ends in a box and 0, this one is thrown with a
    // prefix. The log gets the bare cause as its last line.
    try {
        importacao->ImportarXMLDistribuicao(nome);
        FAIL() << "the failure must reach the caller";
    } catch (const core::Error& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Erro ao importar XML: 'X' não é um número inteiro válido"));
    }
    EXPECT_EQ(log.last(), QStringLiteral("Transação cancelada devido ao erro: 'X' não é um número inteiro válido"));
    EXPECT_EQ(contagem(), QStringLiteral("0/0/0"));
}

TEST_F(ImportacaoCompraXMLTest, DistribuicaoSoAceitaNomeDeChaveEArquivoExistente)
{
    // A path, a key one digit short (43) and a valid name with more text after it. The whole name
    // must be 44 digits plus the suffix, and the error shows it is refused for its form and not
    // looked up as a missing file.
    for (const QString& nome : {QStringLiteral("../../etc/passwd"), QStringLiteral("3525051122233300018155001000045871138475612-nfe.xml"),
                                QStringLiteral("35250511222333000181550010000458711384756124-nfe.xml/../x")}) {
        try {
            importacao->ImportarXMLDistribuicao(nome);
            ADD_FAILURE() << nome.toStdString();
        } catch (const core::Error& erro) {
            EXPECT_EQ(erro.message(), QStringLiteral("Arquivo NF-e Inválido"));
        }
    }
    const QString nome = QStringLiteral("35250511222333000181550010000458711384756124-nfe.xml");
    // A well-formed name with no file behind it is an ordinary outcome: a box and false, with
    // nothing thrown.
    EXPECT_FALSE(importacao->ImportarXMLDistribuicao(nome));
    EXPECT_EQ(caixas(), QStringList{kCaixa + QStringLiteral("Arquivo XML não encontrado: ") + nome});
}

} // namespace
} // namespace tolv::test
