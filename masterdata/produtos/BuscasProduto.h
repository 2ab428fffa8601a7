#pragma once
// The lookup edits of a product's classification and fiscal codes, set up once for every screen
// that places them (the product register, the price tables): the search dialog "Pesquisa" over
// "Código" and "Descrição", the quick lookup of the typed code (at most 10 characters) showing the
// description in the box beside (" *** " when nothing is found), and the opening of the group and
// subgroup registers from their buttons.
#include <QVariant>

class QAbstractButton;
class QLineEdit;

namespace tolv::app { class TfrmBaseCadastro; }

namespace tolv::masterdata {

class TIDBEditDialog;

void ConfigurarBuscaGrupo(TIDBEditDialog& AEdit, QLineEdit* ADescricao);
void ConfigurarBuscaSubGrupo(TIDBEditDialog& AEdit, QLineEdit* ADescricao);
void ConfigurarBuscaNcm(TIDBEditDialog& AEdit, QLineEdit* ADescricao);
// The CEST has no quick lookup: the description shown is the one of the row chosen in the search.
void ConfigurarBuscaCest(TIDBEditDialog& AEdit, QLineEdit* ADescricao);
// Sales CFOPs only (OPERACAO 'S'); "Tecle F8" on the empty edit, F8 opens the search.
void ConfigurarBuscaCfopSaida(TIDBEditDialog& AEdit, QLineEdit* ADescricao);

// Shows a register (group or subgroup) modally with the button that opened it disabled, and
// returns the CODIGO of the row current in its list when it closes (null when the list is empty).
// The button is enabled again and the register freed afterwards, also when showing it fails.
QVariant EscolherNoCadastro(app::TfrmBaseCadastro* ACadastro, QAbstractButton* ABotao);

} // namespace tolv::masterdata
