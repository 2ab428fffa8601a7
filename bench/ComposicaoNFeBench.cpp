// The NF-e of a 500-item sale on the embedded engine (a new database with the program's schema,
// 500 products with their last purchase and the sale with one item per product):
//  - the composition alone: the sale, its items, each product row and last purchase read, the
//    document filled;
//  - the three steps of issuing before sending: composition, writing the XML and signing it.
#include "BancoBench.h"
#include "PfxBench.h"

#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "invoices/composicao/ComposicaoNFe.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/FusoHorario.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using bench::executar;

// Sets the number of products, purchase lines and sale items alike, and the sale's total is
// derived from it.
const int ItensVenda = bench::tamanho(500);

// A company, a customer and one sale in a new database, together with the NF-e component that
// receives the composed document. The directory comes first among the members, so it outlives the
// connection and the component.
struct VendaNFe
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    fiscal::TFiscalNFe nfe;

    VendaNFe()
    {
        // The variable holds for the whole process, so it is set before the database and the
        // configuration are touched; code that reads it then finds the temporary directory.
        qputenv("TOLV_HOME", dir.path().toUtf8());
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("NFE.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral(
                             "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, INSC_ESTADUAL, REGIME_TRIB, END_UF, "
                             "END_IDCIDADE, END_CIDADE, END_CEP, END_IDPAIS, END_NOMEPAIS, NFE_MODELO, NFE_SERIE, NFE_AMBIENTE) "
                             "VALUES (1, 'LOJA BENCH LTDA', '11222333000181', '1234567850', 3, 'PR', 4106902, 'CURITIBA', "
                             "'80010000', 1058, 'BRASIL', 55, 1, '1')"));
        // Customer and company are both in PR, which agrees with the in-state CFOP 5102 on the
        // sale and its items.
        executar(*banco, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_UF, "
                                        "END_IDCIDADE, END_CIDADE) VALUES (1, 'CLIENTE', '11444777000161', '9', 'PR', "
                                        "4106902, 'CURITIBA')"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'DINHEIRO', 'FPDINHEIRO')"));
        // The total has to match the items written below: one unit at 10 per item plus 50 of
        // freight, so 500 items give 5,050.
        executar(*banco, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, CFOP, FINALIDADE, "
                                        "ID_CLIENTE, ID_FORMAPAGTO, FRETE, VLR_FRETE, TOTAL_NF, NFE_CNF) VALUES (1, 1, 'NFE', "
                                        "57, 5102, '0', 1, 1, '9', 50, %1, 48213957)")
                                            .arg(ItensVenda * 10 + 50));
        // Header of the single purchase that the COMPRAS_ITENS rows below belong to through CODIGO
        // 1.
        executar(*banco, QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR) VALUES (1, 1, 0)"));
        // Each turn writes a product, its purchase line and its sale item under the same number,
        // so a sale item finds exactly one product and one purchase. Even products get ICMS CST 0
        // and odd ones 60: with 500 items, 250 of each, so the composition meets both cases in one
        // document.
        executar(*banco,
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ID_CST_ORIGEM, ID_CST_ICMS, "
                     "ID_CSOSN_ICMS, ID_CST_IPI, CODIGO_BARRA, CODIGO_FABRICANTE, ATIVO) VALUES (:I, 1, 'R' || :I, "
                     "'PRODUTO ' || :I, 0, IIF(MOD(:I, 2) = 0, 0, 60), 102, 99, '7891000315507', 'F' || :I, 'SIM'); "
                     "INSERT INTO COMPRAS_ITENS (ID, CODIGO, IDPRODUTO, PRODUTO, DESCRICAO, QUANTIDADE, VBCST, VICMSSTRET) "
                     "VALUES (:I, 1, :I, 'R' || :I, 'COMPRA', 10, 100, 18); "
                     "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, NCM, CFOP, UND, QUANTIDADE, "
                     "VLR_UNIT, IDCSTPIS, IDCSTCOFINS) VALUES (1, :I, 1, :I, 'PRODUTO ' || :I, '22011000', 5102, 'UN', 1, 10, "
                     "7, 7); I = I + 1; END END")
                     .arg(ItensVenda));
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
        // The company is selected by number alone, with no connection passed, so this comes after
        // the module has taken the database over and been made current.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);

        fiscal::TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Geral().setSSLCryptLib(fiscal::TSSLCryptLib::cryOpenSSL);
        cfg.Geral().setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
        // The certificate and its password belong together; they are loaded once here, so signing
        // in the loop starts from a configured component.
        cfg.Certificados().setDadosPFX(PfxDeBench());
        cfg.Certificados().setSenha("bench");
        cfg.Geral().setModeloDF(fiscal::TnfModeloDF::moNFe);
        // A fixed offset keeps the document's times independent of the time zone set on the
        // machine that runs the benchmark.
        cfg.WebServices().TimeZoneConf = {toolkit::ModoFusoHorario::tzManual, QStringLiteral("-03:00")};
        cfg.Arquivos().Salvar = false;
    }

    // Composes sale 1 into the component's list of documents, in a transaction of its own.
    // Starting and committing that transaction is part of the measured time in both benchmarks.
    void compor()
    {
        db::Transaction t(modulo.DBConexao());
        t.start();
        invoices::TComposicaoNFe(t, app::SessaoEmpresa().DadosEmpresa()).GerarNFe(nfe.NotasFiscais(), 1, QStringLiteral("SAIDA"));
        t.commit();
    }
};

// Both benchmarks share one fixture, built on the first call. Calling this before the loop keeps
// database creation and filling out of the measurement.
VendaNFe& venda()
{
    static VendaNFe v;
    return v;
}

void BM_ComporNFe(benchmark::State& state)
{
    VendaNFe& v = venda();
    for (auto _ : state)
        v.compor();
    // Read after the loop from the first document; it shows that the timing covers a document with
    // the expected number of items.
    state.counters["itens"] = v.nfe.NotasFiscais().Items(0).NFe().Det.Count();
}
BENCHMARK(BM_ComporNFe)->Unit(benchmark::kMillisecond);

// Does the work of BM_ComporNFe and then signs, so the difference between the two results is the
// cost of writing the XML and signing it.
void BM_ComporGerarAssinarNFe(benchmark::State& state)
{
    VendaNFe& v = venda();
    for (auto _ : state) {
        v.compor();
        // Assinar acts on the first document in the list. The fixture's constructor composes none,
        // so compor has to run before it.
        v.nfe.NotasFiscais().Items(0).Assinar();
    }
    // Size of the XML the first document holds once the loop has ended.
    state.counters["bytes"] = static_cast<double>(v.nfe.NotasFiscais().Items(0).XMLOriginal().size());
}
BENCHMARK(BM_ComporGerarAssinarNFe)->Unit(benchmark::kMillisecond);

} // namespace
