#pragma once
// The program's one message dialog: borderless, 500 x 300, a top bar with the title, an accent line,
// the heading and the message, and one or two flat buttons at the bottom right. A long message
// grows the dialog up to what a screen of 768 pixels shows whole, then scrolls above the buttons. Enter confirms;
// Esc cancels (in a one-button dialog Esc confirms too). Accent colour, text colour, picture and
// sound follow the icon kind. A question whose default is No ("Não") answers No to Enter as to Esc,
// and Yes only to its button or the key S. The facade (TSistemaMensagens) fills the public fields
// and shows it modally.
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tolv::app {

class TFrmAvisoSistema : public QDialog
{
    Q_OBJECT

public:
    enum class TSomAviso { Erro, Aviso, Pergunta, Informacao };
    struct TEstiloAviso
    {
        QColor Destaque; // confirm button area and the line under the top bar
        QColor Texto;    // title, heading and message
        TSomAviso Som;
    };
    // By icon kind ("ERRO", "AVISO", "PERGUNTA", "INFO" and any other), ignoring case.
    static TEstiloAviso EstiloDoIcone(const QString& AIcone);
    // The picture of the kind: the style's information, warning, error or question icon.
    static QIcon FiguraDoIcone(const QString& AIcone);

    explicit TFrmAvisoSistema(QWidget* parent = nullptr);

    QString sTituloJanela;   // title in the top bar
    QString sTituloMensagem; // heading
    QString sMSG;            // message text
    QString sCaminhoIcone;   // icon kind text
    QString sTipo;           // button set: "OK" one button; "PERGUNTA"/"CONFIRMACAO" Sim/Não; else Confirmar/Cancelar
    bool bPadraoNao = false; // two buttons: Enter answers No
    bool bRespostaMSG = false;

    // Accepted (the confirm button) answers true, anything else false.
    void done(int r) override;

    QLabel* imgLogo;
    QLabel* lblTitulo;
    QWidget* pnlLinha;
    QLabel* imgIcone;
    QLabel* lblTituloMensagem;
    QScrollArea* scrMensagem; // the message's visible part
    QLabel* lblMensagem;      // inside scrMensagem
    QWidget* pnlRodape;
    QWidget* pnlBotoes;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Aplicar();
};

} // namespace tolv::app
