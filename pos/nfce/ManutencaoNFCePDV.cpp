/*
 * Keeps the query of one operator's sales in one cash shift and runs the list's commands on its
 * current row. Abrir binds the shift and user and opens the query; a command then takes the row's
 * CODIGO, finds the sale's XML and works through the NF-e component shared with the invoice
 * screens. Because that component outlives the command, local guard objects put back its printout
 * or empty its list on every exit, exceptions included. After a resend, a situation query or a
 * completed cancellation, Reabrir reads the rows again. Abrir must run first: until then there is
 * no current sale, and commands stop with a message.
 */
#include "pos/nfce/ManutencaoNFCePDV.h"
#include "pos/nfce/NFCeService.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/printing/danfe/FiscalNFeDANFeRL.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/eventos/EventoSefazNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "invoices/nfce/FrmInformacaoNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"
#include "platform/ui/DataSet.h"
#include "pos/modulo/ModuloPDV.h"
#include "invoices/nfce/TributosVenda.h"

#include <QFileInfo>

#include <optional>

namespace tolv::pos {

using app::TSistemaMensagens;

namespace {

// Heads the messages about the document itself; those about choosing a sale carry the command's
// own title.
const QString TituloDocumento = QStringLiteral("Documento Fiscal");

// The component's list emptied and holding the one document of the file.
void CarregarXML(fiscal::TFiscalNFe& aNFe, const QString& aArquivo)
{
    // Emptied before loading, so that the Items(0) Reimprimir reads afterwards is this file's
    // document and not one left by an earlier command.
    aNFe.NotasFiscais().Clear();
    // A load that succeeds but yields no document counts as a failure too, so callers may take
    // Items(0) without testing.
    if (!aNFe.NotasFiscais().LoadFromFile(aArquivo) || aNFe.NotasFiscais().Count() == 0)
        throw core::Error(QStringLiteral("Arquivo XML inválido: ") + aArquivo);
}

} // namespace

// FTipoNF is built from the already trimmed FNaturezaFiscal, which works because the header
// declares FNaturezaFiscal first; keep that order. A fiscal terminal with " NFCE " lists as
// "NFCE"; a non-fiscal one lists as "PDV" whatever nature it was given.
TManutencaoNFCePDV::TManutencaoNFCePDV(TModuloPDV& aModulo, bool aTipoVendaFiscal, const QString& aNaturezaFiscal)
    : FModulo(aModulo),
      FTipoVendaFiscal(aTipoVendaFiscal),
      FNaturezaFiscal(aNaturezaFiscal.trimmed()),
      FTipoNF(aTipoVendaFiscal ? FNaturezaFiscal : QStringLiteral("PDV")),
      FQryNFCe(std::make_unique<ui::DataSet>())
{
    FQryNFCe->setTransaction(app::dmConexao().FDTransacao());
    // FTipoNF does not change after construction, so the statement is set once and Abrir just
    // binds its parameters.
    FQryNFCe->setSql(SqlNFCe(FTipoNF));
}

// Defined here, where DataSet is a complete type: the header merely forward-declares it, and
// unique_ptr could not delete it there.
TManutencaoNFCePDV::~TManutencaoNFCePDV() = default;

// The comparison is exact and case-sensitive. A fiscal terminal of another nature, such as "SAT",
// still has a list, but Reimprimir and Reenviar end without printing or sending.
bool TManutencaoNFCePDV::TerminalNFCe() const
{
    return FTipoVendaFiscal && FNaturezaFiscal == QLatin1String("NFCE");
}

// The parameter names here are a contract with Abrir, which must bind the same set for the same
// aTipoNF. Cancellation is tested first in the CASE, so a row with OPERACAO 'CANCELADO' and
// situation code 110 shows as CANCELADA, not DENEGADA.
QString TManutencaoNFCePDV::SqlNFCe(const QString& aTipoNF)
{
    // SITUACAO marks a cancelled or denied sale, which must not look like a live one.
    QString sql = QStringLiteral("SELECT VENDAS.*, CASE WHEN OPERACAO = :CANCELADO OR STATUS = :CANCELADO "
                                 "THEN CAST(:MARCA_CANCELADA AS VARCHAR(30)) WHEN STATUS = :DENEGADO OR "
                                 "TRIM(NFE_SITUACAOCODIGO) IN (:DENEGADA_110, :DENEGADA_301, :DENEGADA_302) "
                                 "THEN CAST(:MARCA_DENEGADA AS VARCHAR(30)) ELSE CAST(STATUS AS VARCHAR(30)) END "
                                 "AS SITUACAO FROM VENDAS WHERE ");
    // Anything other than exactly "PDV" takes the two-type branch, so an "NFCE" terminal also
    // lists SAT rows and the reverse.
    if (aTipoNF != QLatin1String("PDV"))
        sql += QStringLiteral("TIPO_NF IN (:TIPO_NFCE, :TIPO_SAT) ");
    else
        sql += QStringLiteral("TIPO_NF = :TIPO_NF ");
    // A NULL STATUS fails the <> test in SQL, so such a row is not listed. EMISSAO and
    // NUMERO_NOTAFISCAL matter to the order just between rows with the same CODIGO.
    sql += QStringLiteral("AND NFE_TRANSMITIDO <> :VAZIO "
                          "AND STATUS <> :STATUS "
                          "AND ID_CAIXA = :IDTERMINAL "
                          "AND ID_USUARIO = :IDOPERADOR "
                          "ORDER BY CODIGO DESC, EMISSAO DESC, NUMERO_NOTAFISCAL DESC ");
    return sql;
}

void TManutencaoNFCePDV::Abrir()
{
    // The module's movement query must be opened before it is read below for the shift's ID.
    FModulo.AbrirMovimento();
    const ui::DataSet& caixa = FModulo.QryMovimento();
    // Without an open shift the list is still opened, asking for ID_CAIXA = 0.
    FIDTerminal = caixa.isOpen() && !caixa.isEmpty() ? caixa.value(QStringLiteral("ID")).toInt() : 0;
    FIDOperador = app::SessaoUsuario().UsuarioID();

    ui::DataSet& q = *FQryNFCe;
    // Closed before the parameters change, so that a second Abrir runs the statement with the new
    // shift and user.
    q.close();
    // The same test as in SqlNFCe: the statement holds either TIPO_NFCE and TIPO_SAT or TIPO_NF,
    // and binding must follow the branch that wrote it.
    if (FTipoNF != QLatin1String("PDV")) {
        q.setParam(QStringLiteral("TIPO_NFCE"), QStringLiteral("NFCE"));
        q.setParam(QStringLiteral("TIPO_SAT"), QStringLiteral("SAT"));
    } else {
        q.setParam(QStringLiteral("TIPO_NF"), FTipoNF);
    }
    q.setParam(QStringLiteral("CANCELADO"), QStringLiteral("CANCELADO"));
    q.setParam(QStringLiteral("MARCA_CANCELADA"), QStringLiteral("CANCELADA"));
    q.setParam(QStringLiteral("DENEGADO"), QStringLiteral("DENEGADO"));
    q.setParam(QStringLiteral("DENEGADA_110"), QStringLiteral("110"));
    q.setParam(QStringLiteral("DENEGADA_301"), QStringLiteral("301"));
    q.setParam(QStringLiteral("DENEGADA_302"), QStringLiteral("302"));
    q.setParam(QStringLiteral("MARCA_DENEGADA"), QStringLiteral("DENEGADA"));
    q.setParam(QStringLiteral("VAZIO"), QString());
    q.setParam(QStringLiteral("STATUS"), QStringLiteral("ABERTO"));
    q.setParam(QStringLiteral("IDTERMINAL"), FIDTerminal);
    q.setParam(QStringLiteral("IDOPERADOR"), FIDOperador);
    q.open();
    app::TUtilitarios::FormataCampo(&q);
}

// Nothing is bound anew, so the list keeps the shift and user Abrir took; a change of either needs
// Abrir. The result of locate is not checked, so callers must not assume that aCodigo is the
// current row afterwards.
void TManutencaoNFCePDV::Reabrir(int aCodigo)
{
    FQryNFCe->refresh();
    app::TUtilitarios::FormataCampo(FQryNFCe.get());
    FQryNFCe->locate(QStringLiteral("CODIGO"), aCodigo);
}

// Tests the path alone, not the content: a directory fails, while a damaged file passes here and
// is rejected when loaded. The message has been shown when this returns false, so callers just
// stop.
bool TManutencaoNFCePDV::ChecarXML(const QString& aArquivo)
{
    const QString arquivo = aArquivo.trimmed();
    if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile())
        return true;
    TSistemaMensagens::Informar(QStringLiteral("Arquivo XML não foi encontrado.\r\n") + arquivo, TituloDocumento);
    return false;
}

// aAcao has to be an infinitive that fits both sentences: "reimprimir" gives "Selecione na lista a
// venda que deseja reimprimir."
QString TManutencaoNFCePDV::TextoSemVenda(bool aListaVazia, const QString& aAcao)
{
    if (aListaVazia)
        return QStringLiteral("Não há venda para %1: a lista mostra as vendas que você concluiu no caixa aberto, e "
                              "ainda não há nenhuma.")
            .arg(aAcao);
    return QStringLiteral("Selecione na lista a venda que deseja %1.").arg(aAcao);
}

int TManutencaoNFCePDV::VendaDoComando(const QString& aTitulo, const QString& aAcao) const
{
    const int codigo = Codigo();
    // A query not yet opened is told as an empty list, and this test also keeps isEmpty from being
    // asked of a closed query.
    if (codigo <= 0)
        TSistemaMensagens::Informar(TextoSemVenda(!FQryNFCe->isOpen() || FQryNFCe->isEmpty(), aAcao), aTitulo);
    return codigo;
}

// Returns 0 for a closed query or when no row is current, which callers read as no sale.
int TManutencaoNFCePDV::Codigo() const
{
    return FQryNFCe->isOpen() && FQryNFCe->currentRow() >= 0 ? FQryNFCe->value(QStringLiteral("CODIGO")).toInt() : 0;
}

// Trimmed so that padding in a column does not defeat comparisons such as STATUS with "CANCELADO".
// No current row gives an empty text.
QString TManutencaoNFCePDV::Texto(const QString& aCampo) const
{
    return FQryNFCe->isOpen() && FQryNFCe->currentRow() >= 0 ? FQryNFCe->value(aCampo).toString().trimmed() : QString();
}

// Needs a current row, unlike Codigo and Texto, which answer without one. Number 42 gives
// "000042".
QString TManutencaoNFCePDV::NumeroFormatado() const
{
    const int numero = FQryNFCe->value(QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    return app::TUtilitarios::ZeroEsquerda(QString::number(numero), 6);
}

// The method is const, yet the reference allows changes to the shared component; whatever a
// command leaves in it is seen by the component's next user.
fiscal::TFiscalNFe& TManutencaoNFCePDV::NFe() const
{
    return invoices::dmNFe().FiscalNFe1();
}

void TManutencaoNFCePDV::Reimprimir()
{
    if (VendaDoComando(QStringLiteral("Reimprimir Venda"), QStringLiteral("reimprimir")) <= 0)
        return;
    if (!FTipoVendaFiscal) {
        // The callback is optional, and calling an empty std::function would throw.
        if (CupomNaoFiscal)
            CupomNaoFiscal(Codigo());
        return;
    }
    if (!TerminalNFCe())
        return;

    // Wherever this computer keeps it, or the text kept beside the sale.
    const QString arquivo = app::TRegistroVenda::Documento(app::dmConexao().DBConexao(), NFe(), Codigo());
    if (!ChecarXML(arquivo))
        return;
    // A terminal that prints on its receipt printer reprints there, as its closing printed.
    if (Texto(QStringLiteral("STATUS")) != QLatin1String("CANCELADO")) {
        // Cancelled sales skip this road and go to the report below, where the cancellation event
        // is loaded before printing.
        TNFCeService servico(FModulo);
        if (servico.ImprimeNaImpressoraDeCupom()) {
            servico.Reimprimir(Codigo(), arquivo, Texto(QStringLiteral("NFE_PROTOCOLOUSO")));
            return;
        }
    }

    invoices::TdmNFe& dm = invoices::dmNFe();
    fiscal::TFiscalNFe& nfe = dm.FiscalNFe1();
    // The A4 DANFE is the component's printout again whatever happens while printing: the one the
    // invoice screens linked (DANFE_FortesReport), else the module's A4 report.
    struct TRestaurarDANFE
    {
        invoices::TdmNFe& dm;
        ~TRestaurarDANFE()
        {
            // Looked up when the guard ends rather than when it is created, so the A4 report
            // linked is the one that exists at that moment.
            fiscal::TFiscalNFeDANFeRL* a4 = dm.DANFE_FortesReport();
            dm.FiscalNFe1().setDANFE(a4 ? a4 : &dm.FiscalNFeDANFeRL1());
        }
    } restaurar{dm};

    fiscal::TFiscalNFeDANFCeFortes& danfce = dm.FiscalNFeDANFCeFortes1();
    // The switch comes after the guard is in place, so a failure while reading taxes, loading the
    // XML or printing still brings the A4 printout back.
    nfe.setDANFE(&danfce);
    // The tax amounts come from the sale's records in a read transaction of their own, not from
    // the XML. The report object is shared, so they must be set for this sale before it prints.
    invoices::DefinirTributos(danfce, app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
                        return invoices::LerTributosVenda(t, Codigo());
                    }));
    CarregarXML(nfe, arquivo);

    const fiscal::TNFe& documento = nfe.NotasFiscais().Items(0).NFe();
    // The row's protocol is a fallback for a document that carries none. Otherwise the field is
    // emptied, so a value set by an earlier reprint does not stay in the report.
    danfce.Protocolo = documento.procNFe.nProt.trimmed().isEmpty() ? Texto(QStringLiteral("NFE_PROTOCOLOUSO")) : QString();
    fiscal::TNFeRetRecepcao& retorno = nfe.WebServices().Retorno();
    if (retorno.Recibo().isEmpty())
        retorno.setRecibo(Texto(QStringLiteral("NFE_RECIBO")));

    // The event is looked up by the access key, which is the document's Id without its letters:
    // "NFe" plus 44 digits leaves the 44 digits. It has to be in the component before
    // ImprimirCancelado runs.
    if (Texto(QStringLiteral("STATUS")) == QLatin1String("CANCELADO")) {
        // The printout names the cancellation: its event, kept beside the sale, read into the component.
        invoices::eventonfe::CarregarEventosArmazenados(app::dmConexao().DBConexao(), Codigo(), nfe,
                                                        toolkit::SomenteNumeros(documento.infNFe.ID));
        nfe.NotasFiscais().ImprimirCancelado();
    }
    else
        nfe.NotasFiscais().Imprimir();
}

// The checks run in order: document found, row fit to be sent, terminal of the NFC-e nature. The
// first two explain themselves; the last returns false without a message.
bool TManutencaoNFCePDV::Reenviar()
{
    const int codigo = VendaDoComando(QStringLiteral("Reenviar NFCe"), QStringLiteral("reenviar"));
    if (codigo <= 0)
        return false;
    // The document through the closing's finder (the recorded file, the same file under this
    // computer's folders, the text kept beside the sale), not only the path the row names.
    invoices::TTransmissaoNFCe transmissao(app::dmConexao().DBConexao(), NFe());
    const invoices::TLinhaNFCe linha = transmissao.LerLinha(codigo);
    // When the document is not found, ChecarXML is called for its message alone, with the path
    // VerificarDocumento put in esperado.
    if (QString esperado; !transmissao.VerificarDocumento(linha, &esperado)) {
        ChecarXML(esperado);
        return false;
    }
    // An empty reason means the row may be sent.
    if (const QString motivo = invoices::MotivoSemReenvio(Texto(QStringLiteral("NFE_TRANSMITIDO")),
                                                          Texto(QStringLiteral("OPERACAO")), Texto(QStringLiteral("STATUS")));
        !motivo.isEmpty()) {
        TSistemaMensagens::Informar(motivo, TituloDocumento);
        return false;
    }
    if (!TerminalNFCe())
        return false;

    // The NFC-e management's road: the kept receipt first, then the document as it is stored, a
    // duplicate followed by the query of its key; the accountant gets the XML whatever SEFAZ
    // answered. The list shows the row as written, also after a refusal.
    transmissao.ContadorAposRecusa = true;
    // Created after the refusals above, which change nothing and so need no new reading. From here
    // on a return or an exception both reload the list.
    struct TReabrir
    {
        TManutencaoNFCePDV& m;
        int codigo;
        ~TReabrir() { m.Reabrir(codigo); }
    } reabrir{*this, codigo};
    transmissao.TransmitirDeNovo = QStringLiteral("reenvie-a de novo (\"Reenviar NFCe\")");
    if (!transmissao.TransmitirNFCe(linha))
        return false;
    // Shown before the list is reloaded, since the guard acts when the function is left.
    transmissao.InformarAutorizada(linha);
    return true;
}

QStringList TManutencaoNFCePDV::Situacao()
{
    const int codigo = VendaDoComando(QStringLiteral("Situação NFC-e"), QStringLiteral("consultar na SEFAZ"));
    // The path found serves just as a gate; the query below works from the sale's row. Stopping
    // here leaves the component and the list untouched, because the guard does not exist yet.
    if (codigo <= 0 || !ChecarXML(app::TRegistroVenda::Documento(app::dmConexao().DBConexao(), NFe(), codigo)))
        return {};
    fiscal::TFiscalNFe& nfe = NFe();
    struct TAoFim
    {
        TManutencaoNFCePDV& m;
        fiscal::TFiscalNFe& nfe;
        int codigo;
        // Runs after the returned lines are built, so the protocol can still be read from the
        // component's document before the list is emptied.
        ~TAoFim()
        {
            nfe.NotasFiscais().Clear();
            m.Reabrir(codigo);
        }
    } aoFim{*this, nfe, codigo};
    invoices::TTransmissaoNFCe transmissao(app::dmConexao().DBConexao(), nfe);
    const fiscal::TResultadoRegistro r =
        transmissao.Consultar(transmissao.LerLinha(codigo), QStringLiteral("consulte de novo (\"Situação NFC-e\")"));
    const fiscal::TNFeConsulta& consulta = nfe.WebServices().Consulta();
    // The document's own protocol is preferred and the query's answer fills in when it is missing.
    // Count is tested first because the list may hold no document at this point.
    QString protocolo = nfe.NotasFiscais().Count() > 0 ? nfe.NotasFiscais().Items(0).NFe().procNFe.nProt : QString();
    if (protocolo.isEmpty())
        protocolo = consulta.Protocolo();
    return invoices::TFrmInformacaoNFCe::LinhasSituacao(r.Chave, protocolo, r.cStat, r.Motivo);
}

bool TManutencaoNFCePDV::CancelarVenda(invoices::TCancelamentoNFCe& aCancelamento)
{
    const QString titulo = QStringLiteral("Cancelamento");
    const int codigo = Codigo();
    if (codigo <= 0) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione uma venda válida"), titulo);
        return false;
    }
    // The decisions below use this fresh reading of the sale, not the list's row, which may have
    // been read before another change.
    const std::optional<invoices::TVendaCancelamento> venda = aCancelamento.LerVenda(codigo);
    if (!venda) {
        TSistemaMensagens::Informar(QStringLiteral("Venda não encontrada para cancelamento"), titulo);
        Reabrir(codigo);
        return false;
    }
    // The code is captured by value, so the same sale is sought even if the current row moves
    // meanwhile. The callback also holds this object and stays set in aCancelamento after the
    // return, so this object must outlive any use of it.
    aCancelamento.Atualizar = [this, codigo] { Reabrir(codigo); };

    bool feito = false;
    const bool nfce = venda->TipoNF == QLatin1String("NFCE");
    if (nfce) {
        // A sale recorded from SEFAZ's answer, its document found nowhere, is cancelled by its key
        // and protocol.
        if (!venda->SemArquivo() && !ChecarXML(venda->Arquivo))
            return false;
        // A denied one is refused by the cancellation, saying so.
        if (!venda->Denegada() && venda->Transmitido != QLatin1String("SIM")) {
            TSistemaMensagens::Informar(QStringLiteral("Documento fiscal ainda não foi transmitido."), TituloDocumento);
            return false;
        }
        feito = aCancelamento.CancelarNFCe(*venda);
    } else if (venda->TipoNF == QLatin1String("PDV")) {
        feito = aCancelamento.CancelarNaoFiscal(*venda);
    } else {
        // A SAT sale, which fiscal terminals do list, ends here.
        TSistemaMensagens::Informar(QStringLiteral("Tipo de documento não suportado para cancelamento"), titulo);
        return false;
    }
    // No further message is given here, and the list is not reloaded by this function on this
    // path.
    if (!feito)
        return false;
    // Either road undid the sale, its stock and its money together with its row.
    TSistemaMensagens::Informar(aCancelamento.TextoCancelada(), titulo);
    Reabrir(codigo);
    return true;
}

} // namespace tolv::pos
