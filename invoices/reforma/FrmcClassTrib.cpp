/*
 * Builds a search window over CAD_CST_IBS_CBS in code, without a .ui layout. Showing the form
 * lists the whole table; after that, each change of the search text runs Pesquisar, which picks
 * the SQL from the text and the chosen radio button. Both ways end in Abrir, which reloads the one
 * QryClassificacao dataset bound to the grid and turns a failure into a message. Closing the
 * window closes the dataset.
 */
#include "invoices/reforma/FrmcClassTrib.h"

#include "app/sessao/DmConexao.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmcClassTrib::TFrmcClassTrib(QWidget* parent) : TfrmUniversal(parent)
{
    setObjectName(QStringLiteral("FrmcClassTrib"));
    setWindowTitle(QStringLiteral("Tabela de Classificação Tributaria IBS e CBS"));
    resize(980, 560);
    FTipoFormulario = app::TTipoFormulario::tfConsulta;

    auto* principal = new QVBoxLayout(this);
    auto* busca = new QGroupBox(QStringLiteral("Buscar por"), this);
    auto* linhaBusca = new QHBoxLayout(busca);
    rbCClassTrib = new QRadioButton(QStringLiteral("cClassTrib"), busca);
    rbCClassTrib->setObjectName(QStringLiteral("rbCClassTrib"));
    rbCClassTrib->setChecked(true);
    rbDescricao = new QRadioButton(QStringLiteral("Descrição cClassTrib"), busca);
    rbDescricao->setObjectName(QStringLiteral("rbDescricao"));
    edtPesquisa = new QLineEdit(busca);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    linhaBusca->addWidget(rbCClassTrib);
    linhaBusca->addWidget(rbDescricao);
    linhaBusca->addWidget(edtPesquisa, 1);
    principal->addWidget(busca);

    auto* lista = new QGroupBox(QStringLiteral("Redução conforme cClass Trib"), this);
    auto* layoutLista = new QVBoxLayout(lista);
    grdClassificacao = new ui::DataGrid(lista);
    grdClassificacao->setObjectName(QStringLiteral("grdClassificacao"));
    grdClassificacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layoutLista->addWidget(grdClassificacao);
    principal->addWidget(lista, 1);

    // Field name and caption of each grid column, in display order. The captions hold accented
    // letters and so are read as UTF-8, while the field names are plain ASCII.
    const std::pair<const char*, const char*> colunas[] = {
        {"CCLASSTRIB", "cClassTrib"}, {"DESCRICAO_CCLASSTRIB", "Descrição cClassTrib"}, {"CST_CODIGO", "CST"},
        {"DESCRICAO_DETALHADA", "Descrição CST"}, {"PRED_IBS", "% Redução IBS"}, {"PRED_CBS", "% Redução CBS"}};
    QStringList nomes;
    for (const auto& [campo, titulo] : colunas) {
        QryClassificacao.field(QLatin1String(campo)).setLabel(QString::fromUtf8(titulo)).setReadOnly();
        nomes << QLatin1String(campo);
    }
    grdClassificacao->setDataSet(QryClassificacao, nomes);

    connect(edtPesquisa, &QLineEdit::textChanged, this, &TFrmcClassTrib::Pesquisar);
    // The clicked signal comes from the user's clicks, not from setChecked, so the initial
    // selection above starts no search. With no text typed, both choices list the same rows, so
    // the search is repeated only when there is some.
    for (QRadioButton* escolha : {rbCClassTrib, rbDescricao})
        connect(escolha, &QRadioButton::clicked, this, [this] {
            edtPesquisa->setFocus();
            if (!edtPesquisa->text().isEmpty())
                Pesquisar();
        });
}

void TFrmcClassTrib::FormShow()
{
    Abrir(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS"), QString());
    edtPesquisa->setFocus();
}

void TFrmcClassTrib::closeEvent(QCloseEvent* event)
{
    QryClassificacao.close();
    TfrmUniversal::closeEvent(event);
}

// The text is trimmed and bound between two % signs, so " 200 " searches for "%200%". Descriptions
// are compared in upper case on both sides; the code is compared as typed.
void TFrmcClassTrib::Pesquisar()
{
    const QString texto = edtPesquisa->text().trimmed();
    if (texto.isEmpty())
        Abrir(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS ORDER BY CCLASSTRIB"), QString());
    else if (rbCClassTrib->isChecked())
        Abrir(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB LIKE :Pesquisa ORDER BY CCLASSTRIB"), texto);
    else
        Abrir(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS WHERE UPPER(DESCRICAO_CCLASSTRIB) LIKE UPPER(:Pesquisa) "
                             "ORDER BY CCLASSTRIB"),
              texto);
}

void TFrmcClassTrib::Abrir(const QString& ASql, const QString& APesquisa)
{
    try {
        QryClassificacao.close();
        QryClassificacao.setTransaction(app::dmConexao().FDTransacao());
        QryClassificacao.setSql(ASql);
        // The parameter is set only for a non-empty text, so callers must pass one exactly when
        // their SQL names :Pesquisa.
        if (!APesquisa.isEmpty())
            QryClassificacao.setParam(QStringLiteral("Pesquisa"), QStringLiteral("%") + APesquisa + QStringLiteral("%"));
        QryClassificacao.open();
        app::TUtilitarios::FormataCampo(&QryClassificacao);
    } catch (const std::exception& erro) {
        // The error ends here, logged and shown, because this runs from Qt signal handlers, which
        // must not let exceptions out.
        const QString texto = core::messageOf(erro);
        RegistrarErro(QStringLiteral("ERRO_PESQUISAR_CCLASSTRIB"), texto);
        ExibirMensagem(QStringLiteral("Erro ao pesquisar: ") + texto, QStringLiteral("ERRO"));
    }
}

} // namespace tolv::invoices
