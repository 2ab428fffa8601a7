#pragma once
// How the purchase roads (a picked file, a key and the last NSU) tell their results: one box headed
// by the purchase screen's caption, every access key in it in groups of four (the fiscal messages'
// TMensagemSefaz::ChaveAgrupada), and the same words in the screen's log, where the user finds
// them again after the boxes are gone.
#include "platform/ui/Presenter.h"

#include <QString>

#include <functional>

namespace tolv::db {
class Transaction;
}

namespace tolv::invoices {

// The purchase screen's caption, the heading of its boxes.
QString TituloEntrada();

// The guard of the purchase roads' writes (app::ExigirUsuarioNaEscrita) on the purchase screen's
// permission code: the logged user in force with the right of that kind for the action, read in
// the transaction that writes.
void ExigirUsuarioNaEntrada(db::Transaction& ATransacao, const QString& ATipoPermissao, const QString& AAcao);

// The lines that name a document of a download among others: "\r\nNSU: ...\r\nChave: ..." (the key
// grouped; an empty NSU leaves its line out).
QString IdentificacaoDocumento(const QString& ANSU, const QString& AChave);

// One box of the purchase roads, its text also given to ALog (when set) line by line.
void MostrarEntrada(ui::MessageIcon AIcone, const QString& ATexto,
                    const std::function<void(const QString&)>& ALog = {});

} // namespace tolv::invoices
