/*
 * Runs the customer form on top of the shared person form: overrides supply what differs in
 * showing, validating and switching type, while data set signals drive the rest. The used credit
 * lives in FUtilizado, read from the receivables when the current row changes; the figures on
 * screen and those stored at post are both worked out from it. Leaving a document field checks,
 * formats and stores the number, and ValidarCampos has the last word before a save.
 */
#include "masterdata/pessoas/FrmCadClientes.h"
#include "ui_FrmCadClientes.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/pessoas/ConsumidorFinal.h"
#include "masterdata/pessoas/CreditoCliente.h"
#include "masterdata/pessoas/CamposFiscaisPessoa.h"
#include "masterdata/pessoas/EnderecoPessoa.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "masterdata/pessoas/PainelHistoricoCliente.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DataControls.h"

#include <QDate>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace tolv::masterdata {

namespace {

const QString Fisica = QStringLiteral("FISICA");
const QString Juridica = QStringLiteral("JURIDICA");

QString mensagemDe(const std::exception& AErro)
{
    return QString::fromUtf8(AErro.what());
}

} // namespace

TFrmCadClientes::TFrmCadClientes(QWidget* parent)
    : TfrmCadPessoa(QStringLiteral("CAD_CLIENTES"), Juridica, Fisica, parent)
{
    setObjectName(QStringLiteral("FrmCadClientes"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    QryCadastro.setSql(QStringLiteral(
        "SELECT * FROM CAD_CLIENTES WHERE (UPPER(NOME) LIKE UPPER(:Procurar) OR UPPER(COALESCE(NOME_FANTASIA, '')) "
        "LIKE UPPER(:Procurar) OR UPPER(COALESCE(FONE, '')) LIKE UPPER(:Procurar) OR UPPER(COALESCE(CELULAR, '')) "
        "LIKE UPPER(:Procurar) OR UPPER(COALESCE(CPF_CNPJ, '')) LIKE UPPER(:Procurar) OR UPPER(COALESCE(EMAIL, '')) "
        "LIKE UPPER(:Procurar)) /*where*/"));
    JvDBGrid1->dataModel()->setColumns({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CPF_CNPJ"),
                                        QStringLiteral("CELULAR"), QStringLiteral("END_ENDERECO"),
                                        QStringLiteral("END_CIDADE"), QStringLiteral("END_UF")});
    connect(&QryCadastro, &ui::DataSet::newRecord, this, [this] { NovoRegistro(); });
    // The identity blocks and the register's tabs: FrmCadClientes.ui.
    Ui::FrmCadClientes u;
    auto* proprios = new QWidget;
    u.setupUi(proprios);
    // The Ui object is local to the constructor, so the widget pointers the other methods use are
    // copied into the class before it goes.
    pgcTipo = u.pgcTipo;
    EditCPF = u.EditCPF;
    EditRG = u.EditRG;
    EditSSP = u.EditSSP;
    EditCNPJ = u.EditCNPJ;
    EditFantasia = u.EditFantasia;
    EditInscEstadual = u.EditInscEstadual;
    rgContribuinte = u.rgContribuinte;
    edtDataInclusao = u.edtDataInclusao;
    edtLimite = u.edtLimite;
    edtUtilizado = u.edtUtilizado;
    edtDisponivel = u.edtDisponivel;
    rgBloqueado = u.rgBloqueado;
    rgProtesto = u.rgProtesto;
    mmObservacoes = u.mmObservacoes;
    TabHistoricos = u.TabHistoricos;
    TabObservacoes = u.TabObservacoes;
    LigarBotaoCNPJ(u.btnCNPJ);
    EmCaixa({EditRG, EditSSP, EditFantasia, EditInscEstadual});
    MontarProprios(proprios, u.pnIdentificacao, u.pgcProprias);

    // The history is read when its tab is opened, which spares moving from row to row its queries.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this] {
        if (pgcDados->currentWidget() == TabHistoricos)
            AtualizarHistorico();
    });
    connect(&QryCadastro, &ui::DataSet::currentChanged, this, [this] { LerCredito(); });
    connect(&QryCadastro, &ui::DataSet::reset, this, [this] { LerCredito(); });
    // Worked out just before the row is saved, so the stored figures match the limit being saved
    // and not an earlier one.
    connect(&QryCadastro, &ui::DataSet::beforePost, this, [this] { GravarCredito(); });
    // textChanged also fires when code sets the text, so the available credit follows both typing
    // and a move to another customer.
    connect(edtLimite, &QLineEdit::textChanged, this, [this] { MostrarCredito(); });
    AoSair(EditCPF, [this] { EditCPFExit(); });
    AoSair(EditCNPJ, [this] { EditCNPJExit(); });
}

TFrmCadClientes::~TFrmCadClientes() = default;

void TFrmCadClientes::FormShow()
{
    TfrmCadPessoa::FormShow();
    CriarConsumidorFinal();
    // Shown again (its tab chosen after a settlement in another tab): the credit follows the titles
    // as they are now, not as they were when the customer was read.
    LerCredito();
}

void TFrmCadClientes::NovoRegistro()
{
    // A new record starts as a person and as a non-contributor ('9'), so RecusaContribuinte, which
    // bears on '1', does not ask a state registration of it.
    const std::pair<const char*, QVariant> padroes[] = {
        {"DATACADASTRO", QDate::currentDate()}, {"ATIVO", QStringLiteral("SIM")}, {"BLOQUEADO", QStringLiteral("NAO")},
        {"CONTRIBUINTE_ICMS", QStringLiteral("9")}, {"PROTESTO", QStringLiteral("NAO")}, {"CREDITO_LIMITE", 0},
        {"CREDITO_DISPONIVEL", 0}, {"CREDITO_UTILIZADO", 0}, {"TIPO", Fisica}};
    for (const auto& [campo, valor] : padroes)
        QryCadastro.setValue(QString::fromLatin1(campo), valor);
}

void TFrmCadClientes::LerCredito()
{
    // Emptied first, so that a new record, a closed data set or a failed read does not show the
    // previous customer's debt.
    FUtilizado = {};
    const int cliente = QryCadastro.isOpen() ? QryCadastro.value(QStringLiteral("CODIGO")).toInt() : 0;
    if (cliente > 0) {
        try {
            FUtilizado = app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
                return TCreditoCliente::LerUtilizado(t, cliente);
            });
        } catch (const std::exception& erro) {
            RegistrarErro(QStringLiteral("ERRO_CREDITO"), mensagemDe(erro));
        }
    }
    MostrarCredito();
}

void TFrmCadClientes::MostrarCredito()
{
    TCreditoCliente credito;
    // Taken from the edit's text, not the row, so the figure moves while the limit is being typed:
    // a limit of 1000 with 1250 used gives -250.
    credito.Limite = core::Currency::fromDouble(app::TUtilitarios::StringParaFloat(edtLimite->text())).rounded(2);
    credito.Utilizado = FUtilizado;
    edtUtilizado->setText(credito.Utilizado.formatBR(2));
    edtDisponivel->setText(credito.Disponivel().formatBR(2));
}

void TFrmCadClientes::GravarCredito()
{
    TCreditoCliente credito;
    // The row's limit is used here, since that is what is about to be saved; the used figure is
    // the one last read, not a new query.
    credito.Limite = core::Currency::fromDouble(QryCadastro.value(QStringLiteral("CREDITO_LIMITE")).toDouble()).rounded(2);
    credito.Utilizado = FUtilizado;
    QryCadastro.setValue(QStringLiteral("CREDITO_UTILIZADO"), credito.Utilizado.toDouble());
    QryCadastro.setValue(QStringLiteral("CREDITO_DISPONIVEL"), credito.Disponivel().toDouble());
}

void TFrmCadClientes::CriarConsumidorFinal()
{
    bool existe = false;
    try {
        existe = TConsumidorFinal::ExisteCliente(app::dmConexao().DBConexao());
    } catch (const std::exception& erro) {
        // Without a sure answer nothing is inserted, since the table may already hold customers.
        ExibirMensagem(QStringLiteral("Erro ao verificar existência de clientes: ") + mensagemDe(erro), QStringLiteral("ERRO"));
        return;
    }
    if (existe)
        return;
    try {
        TConsumidorFinal::Inserir(app::dmConexao().DBConexao(), app::SessaoEmpresa().DadosEmpresa());
        // The insert went by its own SQL, not through the data set, so the search is run again to
        // bring the new row in.
        Pesquisar();
    } catch (const std::exception& erro) {
        ExibirMensagem(QStringLiteral("Erro ao criar cliente Consumidor Final: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

ui::DbEdit* TFrmCadClientes::EditDocumento() const
{
    return DocumentoFisica() ? EditCPF : EditCNPJ;
}

bool TFrmCadClientes::DocumentoFisica() const
{
    // A closed data set or a TIPO other than 'FISICA' counts as a company, so EditDocumento then
    // answers EditCNPJ.
    return QryCadastro.isOpen() && QryCadastro.value(QStringLiteral("TIPO")).toString().trimmed() == Fisica;
}

void TFrmCadClientes::TipoAlterado()
{
    if (!QryCadastro.isOpen())
        return;
    const QString tipo = QryCadastro.value(QStringLiteral("TIPO")).toString().trimmed();
    // Without this test each call would throw the user back to the first tab, even when the type
    // stayed the same.
    if (tipo != FTipoMostrado) {
        // The page of the type, from its first tab.
        FTipoMostrado = tipo;
        pgcTipo->setCurrentIndex(tipo == Fisica ? 0 : 1);
        pgcDados->setTabVisible(pgcDados->indexOf(TabObservacoes), tipo != Fisica);
        pgcDados->setCurrentIndex(0);
        pgcEndereco->setCurrentIndex(0);
    }
    // Type and document are fixed once the customer is saved.
    const bool fixo = QryCadastro.state() == ui::DataSetState::Edit;
    // Editing a saved customer locks both fields, and inserting a new one opens them again. The
    // lock is set on the fields, not on the widgets, so the controls are refreshed to show it.
    if (fixo != FDocumentoFixo) {
        FDocumentoFixo = fixo;
        QryCadastro.field(QStringLiteral("TIPO")).setReadOnly(fixo);
        QryCadastro.field(QStringLiteral("CPF_CNPJ")).setReadOnly(fixo);
        rgTipo->refresh();
        EditCPF->refresh();
        EditCNPJ->refresh();
    }
}

void TFrmCadClientes::SairDocumento(ui::DbEdit* AEdit, bool AFisica)
{
    // A locked document needs no check, and the edit of the other type is ignored: a person's
    // record must not be tested as a CNPJ.
    if (AEdit->isReadOnly() || DocumentoFisica() != AFisica)
        return;
    const QString texto = AEdit->text().trimmed();
    // An empty document may be left for now; ValidarCampos refuses it at the save.
    if (texto.isEmpty())
        return;
    const std::optional<QString> formatado = TEnderecoPessoa::DocumentoFormatado(texto, AFisica);
    if (!formatado) {
        AEdit->setText(texto);
        ExibirMensagem(AFisica ? QStringLiteral("CPF inválido ou não informado!")
                               : QStringLiteral("CNPJ inválido ou não informado!"),
                       QStringLiteral("AVISO"));
        AEdit->setFocus();
        return;
    }
    // The typed text is flushed first and then replaced by the formatted one; the other way round,
    // the raw text could be written last. The duplicate check comes after both, as documents are
    // compared as text.
    AEdit->writePending();
    QryCadastro.setValue(QStringLiteral("CPF_CNPJ"), *formatado);
    VerificarDocumentoDuplicado();
}

void TFrmCadClientes::EditCPFExit()
{
    SairDocumento(EditCPF, true);
}

void TFrmCadClientes::EditCNPJExit()
{
    SairDocumento(EditCNPJ, false);
}

bool TFrmCadClientes::VerificarInscricaoEstadual()
{
    // The edit may still hold text not yet in the row, and the check reads the row.
    EditInscEstadual->writePending();
    const QString ie = QryCadastro.value(QStringLiteral("INSC_ESTADUAL")).toString().trimmed();
    if (ie.isEmpty())
        return true;
    const int municipio = QryCadastro.value(QStringLiteral("END_IDCIDADE")).toInt();
    const QString uf = QryCadastro.value(QStringLiteral("END_UF")).toString();
    const QString recusa = app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        return TCamposFiscaisPessoa::RecusaInscricao(t, ie, municipio, uf);
    });
    if (recusa.isEmpty())
        return true;
    ExibirMensagem(recusa, QStringLiteral("ERRO"));
    // Without a UF the municipality is what to fix.
    if (uf.trimmed().isEmpty())
        IDBEditDialog1->Edit()->setFocus();
    else
        EditInscEstadual->setFocus();
    return false;
}

bool TFrmCadClientes::ValidarCampos()
{
    const QString tipo = QryCadastro.value(QStringLiteral("TIPO")).toString().trimmed();
    // The registration's validity is tested for companies only, and before the other fields. The
    // first refusal ends the chain, so the user gets one message at a time; the address rules come
    // last.
    if (tipo == Juridica && !VerificarInscricaoEstadual())
        return false;
    const auto recusar = [this](const QString& AMensagem, QWidget* AEdit) {
        ExibirMensagem(AMensagem, QStringLiteral("AVISO"));
        AEdit->setFocus();
        return false;
    };
    if (QryCadastro.value(QStringLiteral("NOME")).toString().trimmed().isEmpty())
        return recusar(QStringLiteral("O campo NOME é obrigatório!"), EditNome);
    const bool semDocumento = QryCadastro.value(QStringLiteral("CPF_CNPJ")).toString().trimmed().isEmpty();
    if (tipo == Fisica && semDocumento)
        return recusar(QStringLiteral("O CPF é obrigatório para Pessoa Física!"), EditCPF);
    if (tipo == Juridica && semDocumento)
        return recusar(QStringLiteral("O CNPJ é obrigatório para Pessoa Jurídica!"), EditCNPJ);
    // Unlike the validity test above, this one runs for people too: '1' without a registration, or
    // with "ISENTO", is refused.
    const QString contribuinte = TCamposFiscaisPessoa::RecusaContribuinte(
        QryCadastro.value(QStringLiteral("INSC_ESTADUAL")).toString(), QryCadastro.value(QStringLiteral("CONTRIBUINTE_ICMS")).toString());
    if (!contribuinte.isEmpty())
        return recusar(contribuinte, EditInscEstadual);
    return ValidarEnderecoFiscal();
}

void TFrmCadClientes::AtualizarHistorico()
{
    // This is called from a tab signal, and an exception must not leave a Qt slot, so it is logged
    // and shown here.
    try {
        TabHistoricos->Atualizar(app::SessaoEmpresa().DadosEmpresa().EMPRESA,
                                 QryCadastro.value(QStringLiteral("CODIGO")).toInt());
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_HISTORICO"), mensagemDe(erro));
        ExibirMensagem(QStringLiteral("Erro ao atualizar o histórico: ") + mensagemDe(erro), QStringLiteral("ERRO"));
    }
}

} // namespace tolv::masterdata
