#pragma once
// The restore's road for a cancellation SEFAZ registered after the backup (its event found in this
// computer's event folders): the restored sale is cancelled by its model's own cancellation road,
// as that road records a cancellation SEFAZ already holds (TCancelamentoRegistrado): the row, the
// sale undone and its cash out of the drawer, once. Registered with the restore
// (app::TSituacoesAposBackup::DefinirRegistroCancelamento), which lies below the invoices.
namespace tolv::db {
class Database;
}
namespace tolv::app {
struct TSituacaoAposBackup;
}

namespace tolv::invoices {

// Books it; raises core::Error, in words, when it cannot (nothing written then).
void RegistrarCancelamentoAposRestore(db::Database& ABanco, const app::TSituacaoAposBackup& ACancelada);

// Gives the restore that road.
void DefinirCancelamentoAposRestore();

} // namespace tolv::invoices
