/*
 * Builds the form that registers banks in CAD_BANCOS and tells the base register how to work on
 * that table. The constructor prepares the list query, lays the controls out on AreaCadastro and
 * ties them to fields of QryCadastro, so what is typed travels through that data set.
 * ConfigurarCamposTabela names the table and its key, ValidarCampos refuses a record without a
 * usable number, and the help button shows a fixed text.
 */
#include "masterdata/financeiro/FrmCadBancos.h"

#include "platform/core/Errors.h"
#include "platform/ui/DataControls.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QToolButton>

namespace tolv::masterdata {

TfrmCadBancos::TfrmCadBancos(QWidget* parent) : TfrmBaseCadastro(parent)
{
    setWindowTitle(QStringLiteral("Cadastro Bancos"));
    resize(640, 420);
    QryCadastro.setSql(QStringLiteral("SELECT * FROM CAD_BANCOS WHERE UPPER(NOME) LIKE UPPER(:Procurar) /*where*/"));
    QryCadastro.field(QStringLiteral("CODIGO")).setLabel(QStringLiteral("Nº do Banco"));
    QryCadastro.field(QStringLiteral("NOME")).setLabel(QStringLiteral("Nome"));
    QryCadastro.field(QStringLiteral("ATIVO")).setLabel(QStringLiteral("Ativo"));
    QryCadastro.field(QStringLiteral("DATA")).setLabel(QStringLiteral("Data"));

    auto* campos = new QFormLayout(AreaCadastro());
    EditCodigo = new ui::DbEdit(QryCadastro, QStringLiteral("CODIGO"), AreaCadastro());
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    // Limits typing to digits from 0 to 99999. An empty box and 0 can still be left in the field,
    // which is why ValidarCampos tests the number again.
    EditCodigo->setValidator(new QIntValidator(0, 99999, EditCodigo));
    EditCodigo->setMaximumWidth(100);
    btnAjuda = new QToolButton(AreaCadastro());
    btnAjuda->setObjectName(QStringLiteral("btnAjuda"));
    btnAjuda->setText(QStringLiteral("?"));
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(EditCodigo);
    linhaCodigo->addWidget(btnAjuda);
    linhaCodigo->addStretch();
    EditNome = new ui::DbEdit(QryCadastro, QStringLiteral("NOME"), AreaCadastro());
    EditNome->setObjectName(QStringLiteral("EditNome"));
    campos->addRow(QStringLiteral("Nº do Banco"), linhaCodigo);
    campos->addRow(QStringLiteral("Nome do Banco"), EditNome);
    // The user sees "Sim" and "Não" while the field holds SIM or NAO, without the accent; the
    // default set for a new record must be one of these stored values.
    campos->addRow(new ui::DbRadioGroup(QryCadastro, QStringLiteral("ATIVO"), QStringLiteral("Cadastro Ativo"),
                                        {{QStringLiteral("Sim"), QStringLiteral("SIM")},
                                         {QStringLiteral("Não"), QStringLiteral("NAO")}},
                                        AreaCadastro(), 2));

    connect(btnAjuda, &QToolButton::clicked, this, [this] { btnAjudaClick(); });
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] {
        QryCadastro.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
        QryCadastro.setValue(QStringLiteral("DATA"), QDate::currentDate());
    });
}

void TfrmCadBancos::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_BANCOS");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

bool TfrmCadBancos::ValidarCampos()
{
    // A null or non-numeric value converts to 0, so an empty number is refused by the same test as
    // 0 or a negative one, while 1 passes. The focus moves before the throw, since nothing after
    // it runs.
    if (QryCadastro.value(QStringLiteral("CODIGO")).toInt() <= 0) {
        EditCodigo->setFocus();
        throw core::ArgumentError(QStringLiteral("Necessário informar o Nº do Banco."));
    }
    return true;
}

QString TfrmCadBancos::TextoAjuda()
{
    return QStringList{QStringLiteral(" Nº do Banco se refere a identificação do banco. "), QString(),
                       QStringLiteral("Exemplos: "), QStringLiteral("001 - BANCO DO BRASIL  "),
                       QStringLiteral("341 - ITAU   "), QStringLiteral("e assim por diante...  ")}
        .join(QStringLiteral("\r\n"));
}

void TfrmCadBancos::btnAjudaClick()
{
    ExibirMensagem(TextoAjuda(), QStringLiteral("INFORMACAO"));
}

} // namespace tolv::masterdata
