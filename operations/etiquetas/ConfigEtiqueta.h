#pragma once
// The rules of the label layouts (ETIQUETAS) and their fields (ETIQUETA_CAMPOS), without a window:
// the layout list and its field list as two data sets that the editor's grids and controls show,
// a new layout and its values, adding fields (at most six; the field's print column from its name),
// the templates and the wizard's presets, validation, the automatic arrangement, the exchange with
// an INI file and the preview's geometry.
//
// The layout being worked on stays in edit from Novo or Alterar until Gravar or Cancelar: whatever
// has to post it first (adding a field, the preview) puts it back in edit afterwards, as a screen
// whose controls edit the row as soon as the user types. Field rows are posted as soon as they are
// added; they stay when the layout's own edits are cancelled.
//
// Statements run in the given transaction (the screens' default one: each write commits at once).
// Database errors reach the caller.
#include "operations/etiquetas/PreviaEtiqueta.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tolv::db { class Transaction; }
namespace tolv::ui { class DataSet; }

namespace tolv::operations {

class TConfigEtiqueta
{
public:
    // What stopped an operation; the screen shows TextoDoResultado.
    enum class TResultado {
        Ok,
        SemEtiqueta,          // no layout to work on
        MaximoCampos,         // "Máximo de 6 campos por etiqueta!"
        TemplateInexistente,  // "Template não encontrado! Use: PADRAO ou COMPACTO"
        TipoInvalido,         // "Tipo de etiqueta inválido! Use: PRODUTO, PRECO ou PROMOCAO"
        DimensoesInvalidas,   // "Dimensões da etiqueta devem ser maiores que zero."
        SemCampos,            // "Configure pelo menos um campo para a etiqueta."
        PosicaoNegativa,      // "Posições dos campos devem ser positivas."
    };
    static QString TextoDoResultado(TResultado AResultado);

    static constexpr int MaximoCampos = 6;

    explicit TConfigEtiqueta(db::Transaction& ATransacao);
    ~TConfigEtiqueta();
    TConfigEtiqueta(const TConfigEtiqueta&) = delete;
    TConfigEtiqueta& operator=(const TConfigEtiqueta&) = delete;

    // The layouts by code; the fields of the current layout, in query order.
    ui::DataSet& QryEtiquetas() { return *FEtiquetas; }
    ui::DataSet& QryCampos() { return *FCampos; }

    // Opens the layout list (and the current layout's fields).
    void Abrir();
    // Closes both queries.
    void Fechar();

    // A new layout in insert: the whole column of new values first, then the sizes "Novo" shows
    // (50 × 30, margins 0, 1 column, spacing 0, barcode 8/2/1).
    void Novo();
    // The current layout in edit; SemEtiqueta when there is none.
    TResultado Alterar();
    bool EmEdicao() const { return FEmEdicao; }

    // A new field row of the current layout (the layout posted first so it has its code): refused
    // with MaximoCampos when it has six already. The row stays in insert for the caller to fill.
    TResultado NovoCampo();
    // Posts the field being added or edited, its print column (CAMPO) taken from its name.
    void GravarCampo();
    // Adds a field with these values and posts it.
    TResultado AdicionarCampo(const QString& ADescricao, int ALinha, int AColuna, const QString& AFonte);
    // Deletes the current field.
    void ExcluirCampo();
    // The print-queue column a field name prints; empty for a name that has none.
    static QString CampoDaDescricao(const QString& ADescricao);
    // The names the field list offers, in the editor's order.
    static QStringList NomesDosCampos();

    // "PADRAO" or "COMPACTO" (any case): the layout's size and columns, then its fields added to
    // those there are.
    TResultado AplicarTemplate(const QString& ATemplate);
    // The wizard's presets "PRODUTO", "PRECO" and "PROMOCAO" (any case, blanks around ignored):
    // every field deleted, the layout's size, columns (and barcode for PRODUTO), then its fields.
    TResultado AplicarPreset(const QString& ATipo);
    // Every field at column 2, the lines spread over the label's height.
    void AjustarCamposAutomaticamente();

    // The layout's size and its fields (the pending edits included): the first failure.
    TResultado Validar();

    // Writes the layout's size, columns, barcode and fields to the INI file (the printer settings,
    // port and name are not written). Raises on a file error.
    void Exportar(const QString& AArquivo);
    // Reads a layout from the INI file into the current one: its size, columns and barcode, then its
    // fields in place of every field there is. The printer settings, port and name stay. Stops
    // (MaximoCampos) at a seventh field; the fields added before stay. Raises on a file error.
    TResultado Importar(const QString& AArquivo);

    // Posts the layout (back in edit afterwards) and computes its sample labels.
    TPreviaEtiqueta Previa();

    // Validates, posts the layout and a pending field, commits the transaction and ends the edit.
    TResultado Gravar();
    // Drops the pending layout and field edits (posted fields stay), commits and ends the edit. A
    // layout "Novo" began is not kept: posted meanwhile (by a field, a template, the preview), it
    // is deleted with its fields.
    void Cancelar();

private:
    // A write of the layouts under the guard of the logged user (app::EscreverComGuarda: in force,
    // with the label screen's right "Alterar"), in the given transaction.
    void Escrever(const std::function<void()>& AEscrita);
    void AbrirCampos();
    void GravarEtiquetaPendente();
    void VoltarAEdicao();
    void EscreverNumero(const QString& AColuna, double AValor);
    void ExcluirTodosCampos();
    void Confirmar();
    int CodigoEtiqueta() const;

    db::Transaction& FTransacao;
    std::unique_ptr<ui::DataSet> FEtiquetas;
    std::unique_ptr<ui::DataSet> FCampos;
    bool FEmEdicao = false;
    bool FNova = false;    // the layout in edit is the one Novo began, not saved yet
    int FCodigoNova = 0;   // its code once posted
};

} // namespace tolv::operations
