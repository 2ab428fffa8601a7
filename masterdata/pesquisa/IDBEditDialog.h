#pragma once
// The lookup edit that the screens place: TIDBEdit with its search and count run as data sets on a
// transaction (Connection). See IDBEdit.h for what it does and how a screen sets it up.
#include "masterdata/pesquisa/IDBEdit.h"
#include "platform/ui/DataSet.h"

namespace tolv::masterdata {

class TIDBEditDialog : public TIDBEdit
{
    Q_OBJECT

public:
    explicit TIDBEditDialog(QWidget* parent = nullptr);
    TIDBEditDialog(ui::DataSet& DataSource, const QString& DataField, QWidget* parent = nullptr);
    ~TIDBEditDialog() override;

    // The transaction the search and count run in; it must outlive the edit.
    void SetConnection(db::Transaction* transaction);
    db::Transaction* Connection() const { return connection_; }
    // The same transaction for the search and for the quick lookup (the usual set-up).
    void SetConnections(db::Transaction& transaction);

    void Assign(const TIDBEdit& source) override;

protected:
    ui::DataSet* SearchDataSet() override { return &search_; }
    ui::DataSet* CountDataSet() override { return &count_; }
    bool HasConnection() const override { return connection_ != nullptr; }
    void KeepSearchSql(QObject* sender, const TSearchSql& sql) override;
    void KeepCountSql(QObject* sender, const TSearchSql& sql) override;

private:
    static void putStatement(ui::DataSet& dataSet, const TSearchSql& sql);

    ui::DataSet search_;
    ui::DataSet count_;
    db::Transaction* connection_ = nullptr;
};

// A search whose statement also takes the company as the bound value :EMPRESA, next to the
// criteria's own.
class TIDBEditDialogEmpresa : public TIDBEditDialog
{
public:
    using TIDBEditDialog::TIDBEditDialog;
    int Empresa = 0;

protected:
    void KeepSearchSql(QObject* sender, const TSearchSql& sql) override
    {
        TIDBEditDialog::KeepSearchSql(sender, sql);
        SearchDataSet()->setParam(QStringLiteral("EMPRESA"), Empresa);
    }
};

} // namespace tolv::masterdata
