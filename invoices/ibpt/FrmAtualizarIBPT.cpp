/*
 * Builds the import screen in code and drives two flows over the CAD_IBPT table: searching it and
 * replacing it from a CSV file. An import checks the permission and the path, lets the toolkit
 * reader parse the file, shows the file's details, has TImportacaoIBPT store the rows and then
 * searches again to refresh the grid. Lines refused by the reader and lines refused while storing
 * reach the same error page through one callback. The window keeps handling events during the
 * import, so the import button stays disabled until it ends.
 */
#include "invoices/ibpt/FrmAtualizarIBPT.h"

#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "invoices/ibpt/ImportacaoIBPT.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/FiscalIBPTax.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolv::invoices {

namespace {

// Returns the widget with its own type, so creating, naming and assigning to a member fit in one
// expression. The object name is what findChild and style sheets look up.
template <typename T>
T* nomeado(T* AWidget, const char* ANome)
{
    AWidget->setObjectName(QLatin1String(ANome));
    return AWidget;
}

} // namespace

TFrmAtualizarIBPT::TFrmAtualizarIBPT(QWidget* parent) : TfrmUniversal(parent)
{
    setObjectName(QStringLiteral("FrmAtualizarIBPT"));
    setWindowTitle(QStringLiteral("Atualizar IBPT"));
    resize(900, 600);
    FTipoFormulario = app::TTipoFormulario::tfProcesso;

    auto* principal = new QVBoxLayout(this);
    auto* arquivo = new QGroupBox(QStringLiteral("Caminho do Arquivo"), this);
    auto* linhaArquivo = new QHBoxLayout(arquivo);
    edtCaminho = nomeado(new QLineEdit(arquivo), "edtCaminho");
    btnAbrir = nomeado(new QPushButton(QStringLiteral("..."), arquivo), "btnAbrir");
    btnAtualizar = nomeado(new QPushButton(QStringLiteral("Atualizar"), arquivo), "btnAtualizar");
    linhaArquivo->addWidget(edtCaminho, 1);
    linhaArquivo->addWidget(btnAbrir);
    linhaArquivo->addWidget(btnAtualizar);
    principal->addWidget(arquivo);

    auto* dados = new QGridLayout();
    // These labels start as bare captions; an import rewrites the whole text, caption included, so
    // nothing is appended to an older value.
    lblVersao = nomeado(new QLabel(QStringLiteral("Versão:"), this), "lblVersao");
    lblQuantidade = nomeado(new QLabel(QStringLiteral("Quantidade de itens: "), this), "lblQuantidade");
    lblVigencia = nomeado(new QLabel(QStringLiteral("Vigência: "), this), "lblVigencia");
    lblChave = nomeado(new QLabel(QStringLiteral("Chave: "), this), "lblChave");
    lblFonte = nomeado(new QLabel(QStringLiteral("Fonte:"), this), "lblFonte");
    dados->addWidget(lblVersao, 0, 0);
    dados->addWidget(lblQuantidade, 0, 1);
    dados->addWidget(lblVigencia, 1, 0);
    dados->addWidget(lblChave, 1, 1);
    dados->addWidget(lblFonte, 2, 0, 1, 2);
    principal->addLayout(dados);

    pgcPrincipal = nomeado(new QTabWidget(this), "pgcPrincipal");
    auto* paginaDados = new QWidget(pgcPrincipal);
    auto* layoutDados = new QVBoxLayout(paginaDados);
    auto* linhaPesquisa = new QHBoxLayout();
    edtPesquisa = nomeado(new QLineEdit(paginaDados), "edtPesquisa");
    edtPesquisa->setPlaceholderText(QStringLiteral("Digite aqui o NCM"));
    btnPesquisar = nomeado(new QPushButton(QStringLiteral("Pesquisar"), paginaDados), "btnPesquisar");
    linhaPesquisa->addWidget(edtPesquisa, 1);
    linhaPesquisa->addWidget(btnPesquisar);
    layoutDados->addLayout(linhaPesquisa);
    grdDados = nomeado(new ui::DataGrid(paginaDados), "grdDados");
    layoutDados->addWidget(grdDados, 1);
    pgcPrincipal->addTab(paginaDados, QStringLiteral("Dados importados"));
    mmErros = nomeado(new QPlainTextEdit(pgcPrincipal), "mmErros");
    mmErros->setReadOnly(true);
    pgcPrincipal->addTab(mmErros, QStringLiteral("Erros"));
    pgcPrincipal->setCurrentIndex(0);
    // The stretch of 1 gives the pages the spare height, while the file box, the labels and the
    // footer keep theirs.
    principal->addWidget(pgcPrincipal, 1);

    btnSair = nomeado(new QPushButton(QStringLiteral("Esc | Sair"), this), "btnSair");
    auto* rodape = new QHBoxLayout();
    rodape->addStretch();
    rodape->addWidget(btnSair);
    principal->addLayout(rodape);

    // Both sides are upper-cased, so letter case does not matter. The wildcards are not here but
    // in the value that Pesquisar binds to Procurar.
    QryIBPT.setSql(QStringLiteral("select * from CAD_IBPT where UPPER(id) LIKE UPPER(:Procurar) order by 1"));
    // Pairs of column name and grid title. One loop sets the titles and collects the names in the
    // same order for the grid, so a column is added or moved here alone.
    const std::pair<const char*, const char*> colunas[] = {
        {"ID", "NCM"},           {"EXTIPI", "EX"},           {"TIPO", "Tipo"},
        {"DESCRICAO", "Descrição"}, {"ALIQ_NACIONAL", "Nacional"}, {"ALIQ_IMPORTADO", "Importado"},
        {"ALIQ_ESTADUAL", "Estadual"}, {"ALIQ_MUNICIPAL", "Municipal"}};
    QStringList nomes;
    for (const auto& [campo, titulo] : colunas) {
        // The titles carry accents and are decoded as UTF-8; the column names are plain ASCII, for
        // which Latin-1 is enough.
        QryIBPT.field(QLatin1String(campo)).setLabel(QString::fromUtf8(titulo)).setReadOnly();
        nomes << QLatin1String(campo);
    }
    grdDados->setDataSet(QryIBPT, nomes);
    grdDados->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(btnAbrir, &QPushButton::clicked, this, &TFrmAtualizarIBPT::btnAbrirClick);
    connect(btnAtualizar, &QPushButton::clicked, this, &TFrmAtualizarIBPT::btnAtualizarClick);
    connect(btnPesquisar, &QPushButton::clicked, this, &TFrmAtualizarIBPT::Pesquisar);
    // The query runs again at each change of the text, so the list narrows while the user types;
    // Enter and the button repeat the same search.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TFrmAtualizarIBPT::Pesquisar);
    connect(edtPesquisa, &QLineEdit::returnPressed, this, &TFrmAtualizarIBPT::Pesquisar);
    connect(btnSair, &QPushButton::clicked, this, &TFrmAtualizarIBPT::Sair);
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmAtualizarIBPT"));
    // Ties the button to the same "ALTERAR" permission that btnAtualizarClick demands again when
    // it runs.
    PermissaoDoControle(btnAtualizar, QStringLiteral("ALTERAR"));
}

void TFrmAtualizarIBPT::FormShow()
{
    // The search box is still empty on first showing, so the pattern is "%%" and the whole table
    // is listed.
    Pesquisar();
}

void TFrmAtualizarIBPT::Pesquisar()
{
    try {
        // The previous result is closed before the transaction and the parameter change, and the
        // query is then opened afresh. This also makes the method fit for refreshing after an
        // import.
        QryIBPT.close();
        QryIBPT.setTransaction(app::dmConexao().FDTransacao());
        // The code may match at any position: "8471" becomes "%8471%" and finds 84713012 as well
        // as 22847100.
        QryIBPT.setParam(QStringLiteral("Procurar"), QStringLiteral("%") + edtPesquisa->text().trimmed() + QStringLiteral("%"));
        QryIBPT.open();
        app::TUtilitarios::FormataCampo(&QryIBPT);
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_PESQUISAR_IBPT"), core::messageOf(erro));
        ExibirMensagem(QStringLiteral("Erro ao pesquisar: ") + core::messageOf(erro), QStringLiteral("ERRO"));
    }
}

void TFrmAtualizarIBPT::btnAbrirClick()
{
    const QString arquivo = ui::presenter().openFileName(QStringLiteral("Abrir arquivo"), QString(),
                                                         QStringLiteral("Tabela IBPTax (*.csv)"));
    // An empty name is also what a cancelled dialog gives, so cancelling shows this warning and
    // leaves the path typed earlier untouched.
    if (arquivo.isEmpty()) {
        ExibirMensagem(QStringLiteral("Arquivo Inválido!"), QStringLiteral("AVISO"));
        return;
    }
    // Only a name without a suffix gets one: "tabela" becomes "tabela.csv", while "tabela.txt"
    // stays and is refused later by ValidarArquivoIBPT.
    edtCaminho->setText(QFileInfo(arquivo).suffix().isEmpty() ? arquivo + QStringLiteral(".csv") : arquivo);
}

void TFrmAtualizarIBPT::btnAtualizarClick()
{
    // Asked here as well as on the button, since this method is public and can be called without a
    // click.
    if (!ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    const QString recusa = TImportacaoIBPT::ValidarArquivoIBPT(edtCaminho->text());
    if (!recusa.isEmpty()) {
        ExibirMensagem(recusa, QStringLiteral("AVISO"));
        return;
    }
    mmErros->clear();
    // Repainting is held back while error lines pour in; it must be switched on again at the end,
    // or the page would stay frozen.
    mmErros->setUpdatesEnabled(false);
    // Gravar lets pending events run during the import, so a second click would otherwise start
    // another import inside this one.
    btnAtualizar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        toolkit::TFiscalIBPTax tabela;
        // Three paragraphs for each refusal: the line as read, the reason, and a blank one as
        // separator.
        const auto nomear = [this](const QString& ALinha, const QString& AErro) {
            mmErros->appendPlainText(ALinha);
            mmErros->appendPlainText(AErro);
            mmErros->appendPlainText(QString());
        };
        // Set before the file is opened, so that refusals during the reading are already listed.
        tabela.OnErroImportacao = nomear;
        tabela.AbrirTabela(edtCaminho->text().trimmed());
        // With no item read, the labels and the stored table stay as they were.
        if (!tabela.Itens().isEmpty()) {
            lblVersao->setText(QStringLiteral("Versão: ") + tabela.VersaoArquivo());
            lblVigencia->setText(QStringLiteral("Vigência: ") + tabela.VigenciaInicio().toString(QStringLiteral("dd/MM/yyyy")) +
                                 QStringLiteral(" a ") + tabela.VigenciaFim().toString(QStringLiteral("dd/MM/yyyy")));
            lblChave->setText(QStringLiteral("Chave: ") + tabela.ChaveArquivo());
            lblFonte->setText(QStringLiteral("Fonte: ") + tabela.Fonte());
            const int gravados = TImportacaoIBPT::Gravar(app::dmConexao().DBConexao(), tabela,
                                                         [] { QApplication::processEvents(); }, nomear);
            // Zero means that every line was refused and the old table was kept, so neither the
            // count nor the success message appears. A positive count includes the "DIVERSOS" row
            // that Gravar adds: three stored lines show as 4.
            if (gravados > 0) {
                lblQuantidade->setText(QStringLiteral("Quantidade de itens: ") + QString::number(gravados));
                ExibirMensagem(QStringLiteral("Importação realizada com sucesso!"), QStringLiteral("SUCESSO"));
                Pesquisar();
            }
        }
    } catch (const std::exception& erro) {
        RegistrarErro(QStringLiteral("ERRO_IMPORTAR_IBPT"), core::messageOf(erro));
        ExibirMensagem(QStringLiteral("Erro na importação: ") + core::messageOf(erro), QStringLiteral("ERRO"));
        mmErros->appendPlainText(QStringLiteral("ERRO GERAL: ") + core::messageOf(erro));
    }
    // Reached after success and after a caught error alike, undoing the three changes made before
    // the try. Each override cursor set needs one restore.
    btnAtualizar->setEnabled(true);
    mmErros->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

} // namespace tolv::invoices
