#pragma once
// "Configurar Etiqueta": the label-layout editor over the rules of TConfigEtiqueta. Page "Lista"
// lists the layouts; "Novo" and "Alterar" open page "Configurações" with the layout's size, barcode
// and printer settings, its fields (grid and the editors below it), the preview and the menu
// "Ferramentas" (templates, wizard, automatic arrangement, INI export and import). The page tabs are
// hidden; the buttons move between them. Opened modally by the label print screen; layout in
// FrmConfigEtiqueta.ui.
#include "app/telas/FrmUniversal.h"

#include <memory>

class QAction;

namespace Ui { class FrmConfigEtiqueta; }

namespace tolv::devices { class TFiscalETQ; }

namespace tolv::operations {

class TConfigEtiqueta;

class TFrmConfigEtiqueta : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmConfigEtiqueta(QWidget* parent = nullptr);
    ~TFrmConfigEtiqueta() override;

    TConfigEtiqueta& Config() { return *FConfig; }
    // The label-printer component of the test print.
    devices::TFiscalETQ& Etq() { return *FEtq; }

    // The buttons.
    void btnNovoClick();
    void btnAlterarClick();
    void btnSairClick();
    void btnVisualizarClick();
    void btnGravarClick();
    void btnCancelarClick();
    // The test print of the sample labels shown by the preview.
    void btnImprimirClick();
    void btnAdicionarCampoClick();
    void btnExcluirCampoClick();

    // The public operations (menu "Ferramentas").
    void AplicarTemplate(const QString& ATemplate);
    void ExecutarAssistente();
    void AjustarCamposAutomaticamente();
    void ExportarConfiguracaoEtiqueta();
    void ImportarConfiguracaoEtiqueta();

    bool NaLista() const;

    std::unique_ptr<Ui::FrmConfigEtiqueta> FUi;
    QAction* actTemplatePadrao = nullptr;
    QAction* actTemplateCompacto = nullptr;
    QAction* actAssistente = nullptr;
    QAction* actAjustar = nullptr;
    QAction* actExportar = nullptr;
    QAction* actImportar = nullptr;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreencherListas();
    void MostrarLista();
    void MostrarConfiguracoes();
    void MostrarPorta();
    void AtualizarBotoes();
    void Previa();
    // Runs an action of the screen: a failure is logged and shown with the prefix.
    bool Executar(const QString& AAcao, const QString& APrefixo, const std::function<void()>& AAcaoTela);
    void Aviso(const QString& ATexto);

    std::unique_ptr<TConfigEtiqueta> FConfig;
    std::unique_ptr<devices::TFiscalETQ> FEtq;
    bool FMostrandoPorta = false;
    QObject* FGradeCampos = nullptr; // the field grid and its viewport, once built
    QObject* FVistaCampos = nullptr;
};

} // namespace tolv::operations
