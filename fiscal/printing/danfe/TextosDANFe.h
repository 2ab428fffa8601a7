#pragma once
// The texts and decisions of the A4 DANFE that need no report: addresses, numbers, the stub
// summary, the document status, the item column widths and headings, the cutting of the
// complementary information, the continuation texts of instalments and payments beyond their
// grids, and the PDF file name and document information. Plain functions over the document and
// the component's settings, so the form only places what they return.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace tolv::fiscal {

class TNFe;
class TFiscalNFeDANFeRL;
struct TCobr;
class TpagCollection;

// Cells of the instalment and payment grids.
constexpr int kCelulasDuplicatas = 60;
constexpr int kCelulasPagamentos = 16;

// "99999-999"; empty for 0.
QString FormatarCEPDANFe(int CEP);
// CNPJ for 14 digits, CPF for 11, otherwise as stored.
QString FormatarCNPJCPFDANFe(const QString& CNPJCPF);
// "Nº 000.000.123" with FormatarNumeroDocumento, else "Nº 123".
QString NumeroDANFe(int nNF, bool AFormatar);
// "SÉRIE 001".
QString SerieDANFe(int serie);

// Street, number unless it is "0" (an empty number keeps ", "), and the complement after
// `ASeparadorCpl` when not empty.
QString LogradouroDANFe(const QString& xLgr, const QString& nro, const QString& xCpl, const QString& ASeparadorCpl);
// The issuer's address box, line by line (standard layout).
QStringList EnderecoEmitenteDANFe(const TNFe& ANFe, const QString& ASite, const QString& AEmail);
// The issuer's address in one line (sized-logo layout).
QString EnderecoEmitenteLinhaDANFe(const TNFe& ANFe, const QString& ASite, const QString& AEmail);

// The stub's summary line: TextoResumoCanhoto when set, else emission, recipient and total.
QString ResumoCanhotoDANFe(const TNFe& ANFe, const QString& ATextoResumo);

// What the document status prints: the status text in the key box (empty: hidden), the grey
// banner (empty: hidden), whether the protocol caption and field are hidden, and the notice in
// the additional-data box that replaces the homologation one (empty: none).
struct TStatusDANFe
{
    QString Status;
    QString Faixa;
    bool OcultaProtocolo = false;
    QString Aviso;
};
TStatusDANFe StatusDANFe(const TNFe& ANFe, bool ACancelada);

// The protocol caption and field, the consultation lines, the contingency band and the second
// barcode, by tpEmis.
struct TProtocoloDANFe
{
    QString Legenda = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    QString Valor;
    bool Consulta1 = false, Consulta2 = false, Consulta3 = false;
    bool FaixaContingencia = false;
    QString TextoFaixa = QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
    QString LinhaContingencia =
        QStringLiteral("Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: ");
    QString CodigoContingencia; // digits of the second barcode; empty: no barcode
};
// AChaveContingencia: the 36 digits of the contingency key (used only for teContingencia/teFSDA).
TProtocoloDANFe ProtocoloDANFe(const TNFe& ANFe, const QString& AProtocolo, const QString& AChaveContingencia);

// Item table columns: x of each divider and heading texts, in form pixels of a 740 px box.
struct TColunasItensDANFe
{
    int LarguraCodigo = 54;
    QString TituloCodigo;     // with "\n" where it breaks into two lines
    QString TituloDescricao;
    int XDescricao = 0;       // left edge of the description column
    bool ComDesconto = true;
    // Left edges and widths of quantity, unit value, total value and discount; the columns that
    // follow (base, ICMS, IPI, rates) have fixed places.
    int XQuant = 359, LQuant = 45;
    int XVUnit = 404, LVUnit = 51;
    int XVTotal = 455, LVTotal = 53;
    int XDesc = 508, LDesc = 46;
    QString TituloQuant = QStringLiteral("QUANT.");
    QString TituloVUnit = QStringLiteral("VALOR\nUNITÁRIO");
    QString TituloVTotal = QStringLiteral("VALOR\nTOTAL");
};
TColunasItensDANFe ColunasItensDANFe(int ALarguraCodProd, bool AComDesconto);

// The instalments beyond the grid (from position AInicio): "DUPLICATAS (CONTINUAÇÃO): " +
// "nº venc. dd/mm/aaaa valor" joined by "; "; empty when all fit.
QString DuplicatasContinuacaoDANFe(const TCobr& ACobr, int AInicio = kCelulasDuplicatas);
// The payments beyond the grid: "PAGAMENTOS (CONTINUAÇÃO): " + "descrição valor" joined by "; ".
QString PagamentosContinuacaoDANFe(const TpagCollection& APag);

// Cuts the text at its last blank, CR or LF, again and again, until `ACabe` accepts the first
// part; returns that part and the rest after the last cut. A text with nothing to cut at goes
// whole into the rest. The loop always ends.
std::pair<QString, QString> DividirTextoDANFe(const QString& ATexto, const std::function<bool(const QString&)>& ACabe);

// The PDF file of a document: PathPDF + NomeDocumento, or the key digits + "-nfe.pdf".
QString ArquivoPDFDANFe(const QString& APathPDF, const QString& ANomeDocumento, const TNFe& ANFe);
// PDF document information.
QString TituloPDFDANFe(const TNFe& ANFe, bool AFormatar);
QString PalavrasChavePDFDANFe(const TNFe& ANFe, bool AFormatar);

} // namespace tolv::fiscal
