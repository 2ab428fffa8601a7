#pragma once
// What a supplier's NF-e must be before the purchase entry writes anything from it, on the file
// road and on both download roads, checked in this order:
// - the file no larger than the XML parser takes, its size known before anything is read;
// - an NF-e (its infNFe Id begins with "NFe");
// - signed, and the signature verifies over the very text the document was read from;
// - processed: its protocol names the document's own access key and is an authorisation;
// - not issued by the company itself;
// - addressed to the company: on the file road its recipient's CNPJ and state registration; on
//   the download roads its CNPJ, where a document of another recipient stays stored where the
//   download put it but is not taken as a purchase;
// - lines that make sense: each quantity above zero, no negative price, each line's value its
//   quantity times its unit price, and the lines adding up to the document's total (vNF), each
//   within a cent.
// The signature check covers integrity only: the certificate it carries is not traced to an
// authority.
#include "platform/ui/Presenter.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tolv::app { struct TDadosEmpresa; }
namespace tolv::fiscal { class NotaFiscal; }

namespace tolv::invoices {

enum class TRoteiroEntrada { Arquivo, Distribuicao };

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
};

} // namespace tolv::invoices
