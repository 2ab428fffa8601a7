/*
 * Shows the ICMS and FCP rates of each state in a read-only list and edits those of the selected
 * one. Moving in the list raises currentChanged, and MostrarEstado copies the row into plain text
 * fields that are not bound to the dataset. Gravar parses those fields, writes them in a
 * transaction of its own and reopens the list to show what was stored. The text of lblUF links the
 * two halves: it names the state that Gravar writes.
 */
#include "invoices/ncm/FrmICMSUF.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/impostos/AliquotaUF.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::invoices {

using core::Currency;

TFrmICMSUF::TFrmICMSUF(QWidget* parent) : TfrmUniversal(parent)
{
    setObjectName(QStringLiteral("FrmICMSUF"));
    setWindowTitle(QStringLiteral("ICMS por UF"));
    resize(520, 620);

    auto* principal = new QVBoxLayout(this);
    grdEstados = new ui::DataGrid(this);
    grdEstados->setObjectName(QStringLiteral("grdEstados"));
    // Rates are changed only through the fields below, where Gravar checks them.
    grdEstados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principal->addWidget(grdEstados, 1);
    grdEstados->setColumns(QryEstados, {{"UF", "UF"}, {"ALIQ_ICMS", "Alíquota interna (%)"}, {"ALIQ_FCP", "FCP (%)"}});

    auto* grupo = new QGroupBox(QStringLiteral("Estado selecionado"), this);
    auto* campos = new QFormLayout(grupo);
    lblUF = new QLabel(grupo);
    lblUF->setObjectName(QStringLiteral("lblUF"));
    edtAliquota = new QLineEdit(grupo);
    edtAliquota->setObjectName(QStringLiteral("edtAliquota"));
    edtFCP = new QLineEdit(grupo);
    edtFCP->setObjectName(QStringLiteral("edtFCP"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), grupo);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    campos->addRow(QStringLiteral("UF"), lblUF);
    campos->addRow(QStringLiteral("Alíquota interna (%)"), edtAliquota);
    campos->addRow(QStringLiteral("FCP (%)"), edtFCP);
    campos->addRow(btnGravar);
    principal->addWidget(grupo);

    // Every move to another row refills the fields, so figures typed but not yet saved are
    // replaced.
    connect(&QryEstados, &ui::DataSet::currentChanged, this, [this] { MostrarEstado(); });
    connect(btnGravar, &QPushButton::clicked, this, &TFrmICMSUF::Gravar);
    Inicializar(app::TTipoFormulario::tfCadastro, QStringLiteral("FrmICMSUF"));
}

void TFrmICMSUF::FormShow()
{
    Abrir();
    grdEstados->setFocus();
}

// Releases the list's query with the window; FormShow opens it again.
void TFrmICMSUF::closeEvent(QCloseEvent* event)
{
    QryEstados.close();
    TfrmUniversal::closeEvent(event);
}

// Serves both the first load and the reload after a save. Its failures are logged and shown here
// and do not reach the caller.
void TFrmICMSUF::Abrir()
{
    try {
        // After a save the query is still open, and it has to be closed before it is set up again.
        QryEstados.close();
        QryEstados.setTransaction(app::dmConexao().FDTransacao());
        QryEstados.setSql(QStringLiteral("SELECT UF, ALIQ_ICMS, ALIQ_FCP FROM CAD_ICMS_UF ORDER BY UF"));
        QryEstados.open();
        app::TUtilitarios::FormataCampo(&QryEstados);
        // Called directly so that the fields are right whether or not opening raised
        // currentChanged, as with an empty table.
        MostrarEstado();
    } catch (const std::exception& erro) {
        const QString texto = core::messageOf(erro);
        RegistrarErro(QStringLiteral("ERRO_ABRIR_ICMS_UF"), texto);
        ExibirMensagem(QStringLiteral("Erro ao abrir a tabela: ") + texto, QStringLiteral("ERRO"));
    }
}

// With no row the fields are blanked and the button disabled; the empty lblUF also stops Gravar at
// its first test.
void TFrmICMSUF::MostrarEstado()
{
    const bool linha = QryEstados.isOpen() && !QryEstados.isEmpty();
    lblUF->setText(linha ? QryEstados.value(QStringLiteral("UF")).toString() : QString());
    // Called only when there is a row. A null rate reads as 0, and 20.5 is shown as 20,50.
    auto valor = [&](const char* coluna) {
        return Currency::fromDouble(QryEstados.value(QLatin1String(coluna)).toDouble()).formatBR(2);
    };
    edtAliquota->setText(linha ? valor("ALIQ_ICMS") : QString());
    edtFCP->setText(linha ? valor("ALIQ_FCP") : QString());
    btnGravar->setEnabled(linha);
}

void TFrmICMSUF::Gravar()
{
    // A copy, because reopening the list rewrites the label before the state is located again.
    const QString uf = lblUF->text();
    if (uf.isEmpty() || !ExigirPermissao(QStringLiteral("ALTERAR")))
        return;
    try {
        // A figure that is no number is named by its field.
        const auto percentual = [&uf](const QLineEdit* campo, const QString& nome) {
            const QString texto = campo->text().trimmed();
            // Only the FCP may be left blank, and then counts as zero. The field is recognised by
            // its object name, so renaming that in the constructor would end the exception.
            if (texto.isEmpty() && campo->objectName() == QLatin1String("edtFCP"))
                return Currency();
            try {
                return Currency::parse(texto);
            } catch (const core::ConversionError&) {
                // Typing abc as the FCP of SP gives: FCP (%) de SP: "abc" não é um número. The
                // three values are filled in a single pass, so a percent sign in the typed text is
                // not taken for a placeholder.
                throw core::ConversionError(QStringLiteral("%1 de %2: \"%3\" não é um número. Digite o percentual, "
                                                           "por exemplo 18 ou 20,5.")
                                                .arg(nome, uf, texto));
            }
        };
        // Both figures are parsed before the transaction starts, so a mistyped one writes nothing.
        const Currency aliquota = percentual(edtAliquota, QStringLiteral("Alíquota interna (%)"));
        const Currency fcp = percentual(edtFCP, QStringLiteral("FCP (%)"));
        {
            // The block ends the transaction object before Abrir reads the table again.
            app::TTransacaoIniciada t(app::dmConexao().DBConexao());
            app::GravarAliquotaUF(*t, uf, aliquota, fcp);
            t.Confirmar();
        }
        Abrir();
        // Reopening loses the position; this returns the user to the state just saved.
        QryEstados.locate(QStringLiteral("UF"), uf);
        ExibirMensagem(QStringLiteral("Alíquotas de %1 gravadas.").arg(uf), QStringLiteral("SUCESSO"));
    } catch (const std::exception& erro) {
        const QString texto = core::messageOf(erro);
        RegistrarErro(QStringLiteral("ERRO_GRAVAR_ICMS_UF"), texto);
        ExibirMensagem(texto, QStringLiteral("ERRO"));
    }
}

} // namespace tolv::invoices
