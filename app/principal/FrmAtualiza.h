#pragma once
// "Atualizador Automático": the update check on demand (Sistema > Atualizações). On show it checks
// at once; the one button then offers the next step: "Baixar e Instalar" when a newer version
// exists (starts the updater and ends the program), "Verificar Novamente" when the program is up to
// date, "Tentar Novamente" after a failed check. "Atualizar Depois" closes the screen.
#include "app/principal/AtualizacaoPrograma.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolv::app {

class TFrmAtualiza : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmAtualiza(QWidget* parent = nullptr, const TConfigAtualizacao& AConfig = TConfigAtualizacao::Padrao());

    // What ends the program once the updater has started (the main window's forced end by default).
    void DefinirEncerramento(std::function<void()> AEncerrar) { FEncerrar = std::move(AEncerrar); }

    enum class TResultadoVerificacao { Erro, ComAtualizacao, SemAtualizacao };
    TResultadoVerificacao VerificarAtualizacoes();
    void ExibirEstadoAtualizacao();
    void ExecutarAtualizacao();
    void btnAtualizacaoClick();
    void btnSairClick();

    const QString& VersaoAtual() const { return FVersaoAtual; }
    const QString& VersaoServidor() const { return FVersaoServidor; }
    const QString& URLDownload() const { return FURLDownload; }
    bool TemAtualizacao() const { return FTemAtualizacao; }

    QLabel* imgAtualiza;
    QLabel* lblBaixando;
    QLabel* lbStatus;
    QProgressBar* pbDownload;
    QPushButton* btnAtualizacao;
    QPushButton* btnSair;

protected:
    void showEvent(QShowEvent* event) override;
    // However the screen closes, the local copy of the version file goes.
    void done(int r) override;

private:
    void FormCreate();
    void FormShow();
    void Status(const QString& ATexto);
    void Botao(const QString& ATexto);

    TConfigAtualizacao FConfig;
    QString FVersaoAtual;
    QString FVersaoServidor;
    QString FURLDownload;
    TArquivoVersao FArquivo; // the version file of the last check
    QString FPastaApp;
    QString FArquivoVersao;
    bool FTemAtualizacao = false;
    bool FExibido = false;
    std::function<void()> FEncerrar;
};

} // namespace tolv::app
