#pragma once
// The program's lookup edit: an edit for a code (customer, city, account, ...), with a caption above
// it and a button beside it, usually bound to a field of a screen's data set.
//  - Typing runs a quick lookup (SQLdbSQL with one parameter) that shows the matching name in a
//    neighbouring edit (SQLdbFocusControl), or SQLdbRetornoVazio (" *** ") when nothing matches and
//    "***" when the lookup fails.
//  - The button, or its key (ButtonKeyClickBtn, F8 on most screens), opens the criteria search
//    dialog (TFrmEstSearchDialog) over SearchQuery; the chosen row's SQLdbCampoParametro column
//    goes into the bound field (the data set is put into edit mode) or into the edit's text.
//  - The screen then reads the chosen row with ResultFieldAsString / AsInteger / AsFloat /
//    AsDateTime. Execute() alone runs the dialog (an edit kept hidden as a search dialog).
// Every statement's values are bound; SQL texts come from the screen, never from what was typed.
//
// Screens place a TIDBEditDialog (IDBEditDialog.h), which runs the search on a transaction:
//
//   auto* cidade = new TIDBEditDialog(QryCadastro, "END_IDCIDADE", AreaCadastro());
//   cidade->setObjectName("edtCidade"); cidade->SetConnections(dmConexao().FDTransacao()); cidade->ButtonKeyClickBtn = Qt::Key_F8;
//   cidade->SetQuickLookup("SELECT NOME_MUNICIPIO FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO = :CODIGO_MUNICIPIO", "CODIGO_MUNICIPIO", "NOME_MUNICIPIO", edtNomeCidade);
//   cidade->SearchQuery = "SELECT CODIGO_MUNICIPIO, NOME_MUNICIPIO, UF_SIGLA FROM VIEW_MUNICIPIO_ESTADO WHERE %WHERE%";
//   cidade->AddSearchField("CODIGO_MUNICIPIO", "Código", TFieldType::ftInteger); cidade->AddSearchField("NOME_MUNICIPIO", "Municipio", TFieldType::ftString, TSearchComparison::scBeginsWith);
//
// The objectName keys the last search and the user's presets kept in the settings (with the
// program and the screen's class), so give each edit of a screen its own.
#include "masterdata/pesquisa/EstSearchDialogDefaults.h"
#include "masterdata/pesquisa/EstSearchDialogEvents.h"
#include "masterdata/pesquisa/EstSearchDialogTypes.h"
#include "masterdata/pesquisa/SearchCriteriaModel.h"

#include <QDateTime>
#include <QKeyCombination>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tolv::db {
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::ui {
class DataSet;
class DbEdit;
} // namespace tolv::ui

namespace tolv::masterdata {

class TFrmEstSearchDialog;

class TIDBEdit : public QWidget
{
    Q_OBJECT

public:
    // An edit of its own (its text is the code).
    explicit TIDBEdit(QWidget* parent = nullptr);
    // An edit bound to a field of the data set (the code is the field's value).
    TIDBEdit(ui::DataSet& DataSource, const QString& DataField, QWidget* parent = nullptr);
    ~TIDBEdit() override;

    // ---- the edit, its caption and its button ----
    QLineEdit* Edit() const { return edit_; } // a ui::DbEdit when bound
    QLabel* Label() const { return label_; }
    QToolButton* Button() const { return button_; }
    ui::DataSet* DataSource() const;
    const QString& DataField() const { return dataField_; }
    QString text() const;
    void setText(const QString& text);
    // The caption above the edit; none (hidden) when empty.
    void SetLabelCaption(const QString& caption);
    QString LabelCaption() const;
    // The grey hint of an empty edit ("Tecle F8").
    void SetEmptyText(const QString& text);
    void SetButtonCaption(const QString& caption);
    void SetButtonHint(const QString& hint);

    // ---- the button and its key ----
    TNotifyEvent OnClickBtn;       // after every button click
    bool ButtonSearchDialog = true; // the button opens the search dialog
    bool ButtonKeyActive = true;    // the key presses the button
    QKeyCombination ButtonKeyClickBtn = QKeyCombination::fromCombined(0); // none

    // ---- the quick lookup ----
    bool SQLdbFazBusca = false;        // look up on every text change
    QPointer<QWidget> SQLdbFocusControl; // the edit (QLineEdit) that shows the name found
    QString SQLdbCampoRetorno;          // column shown there
    QString SQLdbRetornoVazio = QStringLiteral(" *** "); // shown trimmed when nothing is found
    QString SQLdbCampoParametro; // parameter of SQLdbSQL; also the column written back after a search
    QString SQLdbSQL;            // the lookup statement, with the parameter ":<SQLdbCampoParametro>"
    int SQLdbMaxLenght = 10;     // leading characters of the text looked up
    // Sets the four lookup settings and turns the lookup on.
    void SetQuickLookup(const QString& sql, const QString& parameter, const QString& resultColumn,
                        QWidget* focusControl);
    // The transaction of the quick lookup (normally dmConexao().FDTransacao()); it must outlive the edit.
    void SetConnectionDialog(db::Transaction* transaction);
    db::Transaction* ConnectionDialog() const { return connectionDialog_; }
    bool HasConnectionDialog() const { return connectionDialog_ != nullptr; }
    // Runs the quick lookup for the current text now (text changes do it with SQLdbFazBusca).
    void RunQuickLookup();

    // ---- the search dialog ----
    TSearchStyle SearchStyle = TSearchStyle::ssModal;
    QString SearchQuery; // with "%WHERE%"
    QString CountQuery;  // with "%WHERE%"; needed when Max > 0
    int Max = 0;         // most rows listed (0: no count)
    bool ShowPresets = true;
    bool ShowPresetsCustomization = false;
    bool ShowHint = false;
    QString CaseFormatUpper; // e.g. "UPPER(%s)"
    QString CaseFormatLower;
    QString RegistryPath; // empty: "Software\Rerozuve\<program>\LastSearch\<screen class>\<name>"
    QString DialogCaption;
    int DialogWidth = 0; // 0: the dialog's own size
    int DialogHeight = 0;
    TEstSearchDialogStore Store = TEstSearchDialogStore::dsFields;
    int StoreVersion = 0;
    QString CompareFormatDate = QStringLiteral("DDMMYYYY");
    QString CompareFormatTime = QStringLiteral("HHMMSS");
    QString CompareFormatDateTime = QStringLiteral("DDMMYYYY");
    bool QuotedDateTime = true;
    QChar QuoteChar = QLatin1Char('\'');
    QChar DecimalChar = QLatin1Char('.');
    bool IgnoreEmptyValues = true;
    bool ClearValueOnFieldChange = true;
    QString TrueExpression = QStringLiteral("1=1");
    QString AdditionalWhere; // always added with AND
    bool StartOpen = false;
    int StartPreset = -1;
    TEstSearchDialogDefaultSet DefaultSet = TEstSearchDialogDefaultSet::all();

    // Lines at start (below 1 becomes 1; raises MaxCriteria) and most lines (below 1 becomes 1;
    // lowers CriteriaCount).
    void SetCriteriaCount(int count);
    int CriteriaCount() const { return criteriaCount_; }
    void SetMaxCriteria(int count);
    int MaxCriteria() const { return maxCriteria_; }

    TEstSearchDialogFieldList& SearchDialogFieldList() { return fields_; }
    const TEstSearchDialogFieldList& SearchDialogFieldList() const { return fields_; }
    void AssignFieldList(const TEstSearchDialogFieldList& fields) { fields_ = fields; }
    // A searchable, shown column whose condition uses the column itself.
    TEstSearchDialogField& AddSearchField(const QString& fieldName, const QString& label, TFieldType type,
                                          TSearchComparison comparison = TSearchComparison::scEqual,
                                          int displayWidth = 0);
    TEstSearchPresetList& SearchPresetList() { return presets_; }
    const TEstSearchPresetList& SearchPresetList() const { return presets_; }

    // Shared settings: the ones named in DefaultSet are copied at once (ApplyDefaults). The
    // reference is dropped when the component is destroyed.
    void SetDefaults(TEstSearchDialogDefaults* defaults);
    TEstSearchDialogDefaults* Defaults() const { return defaults_; }

    TEstSearchDialogFilterRecordEvent OnFilterRecord; // narrows the rows listed
    TEstSearchDialogBeforeExecuteQueryEvent OnBeforeExecuteSearchQuery;
    TEstSearchDialogBeforeExecuteQueryEvent OnBeforeExecuteCountQuery;
    TEstSearchDialogAfterExecuteQueryEvent OnAfterExecuteSearchQuery;
    TEstSearchDialogAfterExecuteQueryEvent OnAfterExecuteCountQuery;
    TEstSearchDialogInitControlsEvent OnInitControls;
    TNotifyEvent OnSelect; // a row was chosen in a non-modal dialog
    TNotifyEvent OnClose;  // the dialog closed

    // Runs the search dialog. Modal style: true when a row was chosen (then read it with the
    // ResultField functions). Other styles: shows the dialog and returns false (OnSelect tells).
    // Raises EEstSearchDialogException "Conexão Inválida", "No search fields are defined for the
    // search dialog", "No search query is defined for the search dialog", "No count query is
    // defined for the search dialog", and the dialog's refusals.
    virtual bool Execute();
    // Closes an open non-modal dialog.
    virtual void Close();
    // The open non-modal dialog, or nullptr.
    TFrmEstSearchDialog* Dialog() const;
    // The button's command: shows its failures instead of raising.
    virtual void ButtonClick();
    // The statement of the last search (its text).
    const QString& ResultQuery() const { return resultQuery_; }
    virtual QString FullRegistryPath() const;

    // ---- the chosen row ----
    // Raise "Field %s is not a searchdialog result field" for a column the row lacks.
    QString ResultFieldAsString(const QString& FieldName) const;
    int ResultFieldAsInteger(const QString& FieldName) const;    // ConversionError when no integer
    double ResultFieldAsFloat(const QString& FieldName) const;   // decimal comma
    QDateTime ResultFieldAsDateTime(const QString& FieldName) const; // "dd/mm/yyyy[ hh:mm:ss]"
    // The default for a null column or a column the row lacks.
    QString ResultFieldAsString(const QString& FieldName, const QString& Default) const;
    int ResultFieldAsInteger(const QString& FieldName, int Default) const;
    double ResultFieldAsFloat(const QString& FieldName, double Default) const;
    QDateTime ResultFieldAsDateTime(const QString& FieldName, const QDateTime& Default) const;
    bool ResultFieldExists(const QString& FieldName) const;
    bool ResultFieldIsNull(const QString& FieldName) const; // also true for a missing column
    const TEstSearchDialogResultRecord& ResultRecord() const { return result_; }

    // Copies the connection, every search setting, the statements, both lists and the events.
    virtual void Assign(const TIDBEdit& source);

protected:
    virtual ui::DataSet* SearchDataSet() = 0;
    virtual ui::DataSet* CountDataSet() = 0;
    virtual bool HasConnection() const = 0;
    virtual void SetupDialog(TFrmEstSearchDialog& dialog);
    // The dialog's statement becomes the search (count) data set's; the derived class sets it.
    virtual void KeepSearchSql(QObject* sender, const TSearchSql& sql);
    virtual void KeepCountSql(QObject* sender, const TSearchSql& sql);
    virtual void DoBeforeExecuteSearchQuery();
    virtual void DoAfterExecuteSearchQuery(ui::DataSet& dataSet);
    virtual void DoBeforeExecuteCountQuery();
    virtual void DoAfterExecuteCountQuery(ui::DataSet& dataSet);
    virtual void ApplyDefaults();
    virtual void DialogOK(TFrmEstSearchDialog& dialog);
    virtual void DialogCancel();
    virtual void DialogClosed();
    virtual void DoSelect();
    // Frees an open dialog (derived classes call it before their data sets go).
    void DestroyDialog();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QLineEdit* edit);
    const TEstSearchDialogResultField* resultField(const QString& name) const;
    const TEstSearchDialogResultField& requireResultField(const QString& name) const;
    void showInFocusControl(const QString& text);
    bool isButtonKey(const QKeyEvent* event) const;

    QLineEdit* edit_ = nullptr;
    ui::DbEdit* dbEdit_ = nullptr;
    QLabel* label_ = nullptr;
    QToolButton* button_ = nullptr;
    QPointer<ui::DataSet> dataSource_;
    QString dataField_;
    db::Transaction* connectionDialog_ = nullptr;
    std::unique_ptr<db::Query> lookupQuery_;
    int criteriaCount_ = 1;
    int maxCriteria_ = 1;
    TEstSearchDialogFieldList fields_;
    TEstSearchPresetList presets_;
    QPointer<TEstSearchDialogDefaults> defaults_;
    TEstSearchDialogResultRecord result_;
    QString resultQuery_;
    TSearchSql lastSearchSql_;
    TSearchSql lastCountSql_;
    QPointer<TFrmEstSearchDialog> dialog_;
};

} // namespace tolv::masterdata
