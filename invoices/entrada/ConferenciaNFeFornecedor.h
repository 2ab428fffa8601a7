#pragma once
// What a supplier's NF-e must be before the purchase entry writes anything from it, on the file
// road and on both download roads, checked in this order:
// - the file no larger than the XML parser takes, its size known before anything is read;
// - an NF-e (its infNFe Id begins with "NFe") whose access key is valid (check digit, state,
//   month, emitter's number);
// - signed, and the signature verifies over the very text the document was read from;
// - signed by its emitter: the signing certificate's CNPJ (the ICP-Brasil e-CNPJ field, else the
//   CN's) has the emitter's CNPJ root (its first eight digits); an emitter that is a person, its CPF;
// - processed: its protocol names the document's own access key, carries the signature's digest
//   (digVal equal to the DigestValue), verifies when SEFAZ signed it, and is an authorisation;
// - not issued by the company itself;
// - a sale to the company: a note of entry its emitter issued (tpNF 0: goods it takes back from the
//   shop or buys from it) or a return (finNFe 4) is no purchase, on every road;
// - addressed to the company: on the file road its recipient's CNPJ and state registration; on
//   the download roads its CNPJ, where a document of another recipient stays stored where the
//   download put it but is not taken as a purchase;
// - lines that make sense: each quantity above zero, no negative price, each line's value its
//   quantity times its unit price, and the lines adding up to the document's total (vNF), each
//   within a cent.
// The signature's certificate is not traced to an authority here: a document changed and signed
// again by another holder fails the signer or the digest check, and one whose protocol was changed
// too fails SEFAZ's protocol query (ConsultarSefaz), where SEFAZ's digest is compared; every road
// into purchases (file, key and last NSU) asks it. Only when SEFAZ cannot be asked does the
// question to the user say whether the signer's certificate leads to a trusted authority.
#include "platform/core/Currency.h"
#include "platform/ui/Presenter.h"

#include <QList>

#include <QByteArray>
#include <QString>
#include <optional>

namespace tolv::app { struct TDadosEmpresa; }
namespace tolv::fiscal { class NotaFiscal; class TFiscalNFe; class TNFe; }

namespace tolv::fiscal { struct TDetCollectionItem; }

namespace tolv::invoices {

// What an item adds to its note's total (vNF): its value less its discount plus what the note
// bills for it (freight, insurance, other costs, IPI, ICMS-ST, FCP-ST, import tax), less an ICMS
// relief the item says to deduct.
core::Currency ValorDoItemNaNota(const fiscal::TDetCollectionItem& ADet);
// What each item of the note costs the shop, in the items' order, to the cent: its value in the
// note (ValorDoItemNaNota), what they leave apart from vNF shared by their values, so the items
// add up to vNF exactly.
QList<core::Currency> CustosDosItens(const fiscal::TNFe& ANFe);

enum class TRoteiroEntrada { Arquivo, Distribuicao };

// Why a note of entry its emitter issued (tpNF 0, AEntrada) or a return it sends back is no purchase
// of the shop: note ANota of AEmitente (CNPJ or CPF, digits).
QString TextoNotaSemCompra(int ANota, const QString& AEmitente, bool AEntrada);

// Why a document does not become a purchase, as the user is told.
struct TRecusaEntrada
{
    ui::MessageIcon Icone = ui::MessageIcon::Error;
    QString Mensagem;
};

class TConferenciaNFeFornecedor
{
public:
    // The file's bytes in ABytes, read once; a refusal, with nothing read, when the file is larger
    // than the parser's bound. A file that does not open raises core::FileError.
    static std::optional<TRecusaEntrada> LerArquivo(const QString& ACaminho, QByteArray& ABytes);

    // The first check the document read into ANota fails, or nothing when it may become a purchase
    // of AEmpresa. Reads nothing but its arguments, so it may run on any thread.
    static std::optional<TRecusaEntrada> Conferir(const fiscal::NotaFiscal& ANota, TRoteiroEntrada ARoteiro,
                                                  const app::TDadosEmpresa& AEmpresa);

    // What SEFAZ's protocol query said of a key.
    struct TConsultaSefaz
    {
        bool Respondeu = false; // false: SEFAZ could not be reached, Falha says why
        int cStat = 0;
        QString xMotivo;
        QString digVal; // of the authorisation protocol in the answer
        QString Falha;
    };
    // Asks SEFAZ the situation of AChave through the protocol query of AComponente, set up for the
    // company. A failed connection, an empty answer or a service out of operation (108, 109) is
    // an answer not had.
    static TConsultaSefaz ConsultarSefaz(fiscal::TFiscalNFe& AComponente, const QString& AChave);
    // The refusal an answer gives the document read into ANFe (already through Conferir): an answer
    // that is not an authorisation (cancelled, denied, unknown, ...) or whose digVal is not the
    // document's; nothing when SEFAZ confirms it. Only for an answer had.
    static std::optional<TRecusaEntrada> ConferirConsulta(const TConsultaSefaz& AConsulta, const fiscal::TNFe& ANFe);
    // The question of a document SEFAZ could not confirm (read into ANFe, through Conferir): why,
    // its key in groups of four, and whether the certificate that signed it leads to an authority
    // of the program's store (the system's and <base>/Certificados/CA), checked when it was issued.
    // Every road into purchases asks it with "Não" as the default.
    static QString PerguntaSemConfirmacao(const TConsultaSefaz& AConsulta, const fiscal::TNFe& ANFe);
};

} // namespace tolv::invoices
