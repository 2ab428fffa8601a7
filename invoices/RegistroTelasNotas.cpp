/*
 * Connects the invoice screens and services to the rest of the application. Forms and the data
 * module go into the registry under text names, while the remaining calls install behaviour that
 * is triggered later. The purchase query given to the finance side captures nothing and builds its
 * objects anew at each call, so it stays valid after the registration returns.
 */
#include "invoices/RegistroTelasNotas.h"

#include "app/log/EsperaSefaz.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/DmConexao.h"
#include "finance/titulos/CompraDoTitulo.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/emissao/EmissaoNFe.h"
#include "invoices/entrada/DistribuicaoEntrada.h"
#include "invoices/entrada/FrmNfeEntrada.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/SituacaoCompra.h"
#include "invoices/ibpt/FrmAtualizarIBPT.h"
#include "invoices/lista/FrmNotaFiscal.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/ncm/FrmCadTabelaNCM.h"
#include "invoices/ncm/FrmICMSUF.h"
#include "invoices/nfce/CancelamentoAposRestore.h"
#include "invoices/nfce/FrmManutencaoNFCe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/reforma/FrmReformaTributariaNCM.h"
#include "invoices/reforma/FrmcClassTrib.h"

namespace tolv::invoices {

void RegistrarTelasNotas(app::TRegistroTelas& ARegistro)
{
    // The text is the key the screen is opened by, so renaming a class means changing it too; the
    // compiler does not notice a mismatch.
    ARegistro.Registrar<TFrmNfeEntrada>(QStringLiteral("TFrmNfeEntrada"));
    ARegistro.Registrar<TFrmAtualizarIBPT>(QStringLiteral("TFrmAtualizarIBPT"));
    ARegistro.Registrar<TFrmCadTabelaNCM>(QStringLiteral("TFrmCadTabelaNCM"));
    ARegistro.Registrar<TFrmcClassTrib>(QStringLiteral("TFrmcClassTrib"));
    ARegistro.Registrar<TFrmICMSUF>(QStringLiteral("TFrmICMSUF"));
    ARegistro.Registrar<TFrmReformaTributariaNCM>(QStringLiteral("TFrmReformaTributariaNCM"));
    ARegistro.Registrar<TFrmCadNFe>(QStringLiteral("TFrmCadNFe"));
    ARegistro.Registrar<TFrmManutencaoNFCe>(QStringLiteral("TFrmManutencaoNFCe"));
    ARegistro.Registrar<TFrmNotaFiscal>(QStringLiteral("TFrmNotaFiscal"));
    ARegistro.RegistrarModulo(QStringLiteral("TdmNFe"), [] { return std::make_unique<TdmNFe>(); });
    TEmissaoNFe::RegistrarTransmissao();
    // A restore books, by the cancellation roads, the cancellations SEFAZ registered after its backup.
    DefinirCancelamentoAposRestore();
    // A payable of a purchase asks SEFAZ the situation of the purchase's NF-e before it is paid.
    finance::TCompraDoTitulo::DefinirConsulta([](int ACompra) {
        // The connection is fetched when the query runs, not at registration.
        db::Database& banco = app::dmConexao().DBConexao();
        fiscal::TFiscalNFe nfe;
        TImportacaoCompraXML importacao(banco);
        const TDistribuicaoEntrada distribuicao(banco, nfe, importacao); // gives the import its query
        // Not used by name again, but held until Consultar has returned. Locals are destroyed in
        // reverse order, so this wait goes before the nfe it was given.
        const app::TEsperaSefaz aguardar(nfe, nullptr, QStringLiteral("Situação da NF-e na SEFAZ"));
        // Only Falha goes back to the finance side; the rest of the result is dropped.
        return TSituacaoCompra(banco).Consultar(ACompra, importacao.ConsultarSefaz).Falha;
    });
}

} // namespace tolv::invoices
