#include "app/log/FrmAvisoSistema.h"

#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>

namespace tolv::app {

namespace {

constexpr int Largura = 500;
constexpr int AlturaMinima = 300;
constexpr int AlturaTopo = 38;
constexpr int AlturaRodape = 40;
constexpr int LarguraAreaBotoes = 273;
constexpr int LarguraCancelar = 130;
constexpr int XCorpo = 93;
constexpr int YMensagem = 91;
constexpr int LarguraMensagem = Largura - XCorpo - 24; // a margin at the right as the icon has at the left
// The tallest the dialog grows: whole, its buttons in sight, on a screen 768 pixels high with a
// task bar. A longer message scrolls inside it.
constexpr int AlturaMaxima = 700;
// The system's application-workspace grey.
const QColor CinzaAreaTrabalho(171, 171, 171);

QFont fonte(int pixels, bool negrito)
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

// A heading longer than its line is written smaller, down to 11 pixels, so that it is read whole;
// a shorter one keeps its size.
void CaberNaLinha(QLabel* rotulo, int pixels)
{
    QFont f = rotulo->font();
    for (int tamanho = pixels; tamanho >= 11; --tamanho) {
        f.setPixelSize(tamanho);
        if (QFontMetrics(f).horizontalAdvance(rotulo->text()) <= rotulo->width())
            break;
    }
    rotulo->setFont(f);
    rotulo->setToolTip(rotulo->text());
}

void pintarFundo(QWidget* widget, const QColor& cor)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, cor);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void pintarTexto(QLabel* label, const QColor& cor)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, cor);
    label->setPalette(p);
}

// The answer Enter gives stands on the bar's colour (transparent over it); the other is grey.
void pintarBotao(QPushButton* botao, bool padrao)
{
    // White text, navy while the mouse is over it (the main window's toolbar hover colours).
    botao->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; color: white; }"
                                        "QPushButton:hover { color: navy; }")
                             .arg(padrao ? QStringLiteral("transparent") : CinzaAreaTrabalho.name()));
}

QPushButton* botaoPlano(QWidget* pai, const QString& nome)
{
    auto* botao = new QPushButton(pai);
    botao->setObjectName(nome);
    botao->setFlat(true);
    botao->setFocusPolicy(Qt::NoFocus); // keys go to the dialog
    botao->setCursor(Qt::PointingHandCursor);
    botao->setFont(fonte(13, false));
    return botao;
}

// An access key (44 digits in a row) in groups of four, as printed on the DANFE: the message wraps
// between the groups instead of cutting an unbroken run of digits at the dialog's edge.
QString chavesAgrupadas(QString texto)
{
    static const QRegularExpression chave(QStringLiteral("(?<![\\d/\\\\])\\d{44}(?![\\d\\-_]|\\.\\w)"));
    QRegularExpressionMatch m;
    qsizetype inicio = 0;
    while ((m = chave.match(texto, inicio)).hasMatch()) {
        QString grupos = m.captured();
        for (qsizetype i = 40; i > 0; i -= 4)
            grupos.insert(i, QLatin1Char(' '));
        texto.replace(m.capturedStart(), m.capturedLength(), grupos);
        inicio = m.capturedStart() + grupos.size();
    }
    return texto;
}

// A word wider than the message (a file's path, a long name) may break where a path does, after
// its separators, and, where a piece is still too wide, just before it would run past the edge:
// zero-width spaces mark those places, so the line breaks there and the whole name is seen
// instead of being cut at the dialog's edge.
QString PalavrasQueCabem(const QString& texto, const QFontMetrics& medida, int largura)
{
    static const QRegularExpression palavra(QStringLiteral("\\S+"));
    static const QChar quebra(0x200B);
    QString resultado;
    qsizetype depois = 0;
    for (auto it = palavra.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        resultado += texto.mid(depois, m.capturedStart() - depois);
        depois = m.capturedEnd();
        const QString inteira = m.captured();
        if (medida.horizontalAdvance(inteira) <= largura) {
            resultado += inteira;
            continue;
        }
        QString linha;
        for (const QChar c : inteira) {
            if (!linha.isEmpty() && medida.horizontalAdvance(linha + c) > largura) {
                resultado += linha + quebra;
                linha.clear();
            }
            linha += c;
            if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
                resultado += linha + quebra;
                linha.clear();
            }
        }
        resultado += linha;
    }
    return resultado + texto.mid(depois);
}

} // namespace

QIcon TFrmAvisoSistema::FiguraDoIcone(const QString& AIcone)
{
    const QString icone = AIcone.trimmed().toUpper();
    QStyle::StandardPixmap figura = QStyle::SP_MessageBoxInformation;
    if (icone == QLatin1String("ERRO"))
        figura = QStyle::SP_MessageBoxCritical;
    else if (icone == QLatin1String("AVISO"))
        figura = QStyle::SP_MessageBoxWarning;
    else if (icone == QLatin1String("PERGUNTA"))
        figura = QStyle::SP_MessageBoxQuestion;
    return QApplication::style()->standardIcon(figura);
}

TFrmAvisoSistema::TEstiloAviso TFrmAvisoSistema::EstiloDoIcone(const QString& AIcone)
{
    const QString icone = AIcone.trimmed().toUpper();
    if (icone == QLatin1String("ERRO"))
        return {QColor(204, 32, 32), QColor(170, 0, 0), TSomAviso::Erro};
    if (icone == QLatin1String("AVISO"))
        return {QColor(255, 170, 0), QColor(204, 102, 0), TSomAviso::Aviso};
    if (icone == QLatin1String("PERGUNTA"))
        return {QColor(98, 166, 244), QColor(32, 64, 122), TSomAviso::Pergunta};
    return {QColor(98, 166, 244), QColor(32, 64, 122), TSomAviso::Informacao};
}

TFrmAvisoSistema::TFrmAvisoSistema(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmAvisoSistema"));
    setFont(fonte(13, false));
    pintarFundo(this, Qt::white);
    resize(Largura, AlturaMinima);

    const QIcon iconePrograma = QApplication::windowIcon();

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(0, 0, AlturaTopo, AlturaTopo);
    if (!iconePrograma.isNull())
        imgLogo->setPixmap(iconePrograma.pixmap(AlturaTopo, AlturaTopo));

    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setFont(fonte(16, true));
    lblTitulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTitulo->setGeometry(AlturaTopo + 10, 0, Largura - AlturaTopo - 20, AlturaTopo);

    pnlLinha = new QWidget(this);
    pnlLinha->setObjectName(QStringLiteral("pnlLinha"));
    pnlLinha->setGeometry(0, AlturaTopo, Largura, 2);

    imgIcone = new QLabel(this);
    imgIcone->setObjectName(QStringLiteral("imgIcone"));
    imgIcone->setGeometry(32, 64, 50, 50);

    lblTituloMensagem = new QLabel(this);
    lblTituloMensagem->setObjectName(QStringLiteral("lblTituloMensagem"));
    lblTituloMensagem->setFont(fonte(16, true));
    lblTituloMensagem->setGeometry(XCorpo, 64, Largura - XCorpo - 10, 24);

    scrMensagem = new QScrollArea(this);
    scrMensagem->setObjectName(QStringLiteral("scrMensagem"));
    scrMensagem->setFrameShape(QFrame::NoFrame);
    scrMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrMensagem->setWidgetResizable(false);
    pintarFundo(scrMensagem->viewport(), Qt::white);
    scrMensagem->setGeometry(XCorpo, YMensagem, LarguraMensagem, 20);

    lblMensagem = new QLabel;
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setFont(fonte(15, false));
    lblMensagem->setWordWrap(true);
    lblMensagem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMensagem->setTextFormat(Qt::PlainText);
    lblMensagem->setGeometry(0, 0, LarguraMensagem, 20);
    scrMensagem->setWidget(lblMensagem);

    pnlRodape = new QWidget(this);
    pnlRodape->setObjectName(QStringLiteral("pnlRodape"));
    pnlRodape->setGeometry(0, AlturaMinima - AlturaRodape, Largura, AlturaRodape);

    pnlBotoes = new QWidget(pnlRodape);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    pnlBotoes->setGeometry(Largura - LarguraAreaBotoes, 0, LarguraAreaBotoes, AlturaRodape);

    btnConfirmar = botaoPlano(pnlBotoes, QStringLiteral("btnConfirmar"));
    btnCancelar = botaoPlano(pnlBotoes, QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] {
        bRespostaMSG = true;
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        bRespostaMSG = false;
        reject();
    });

    for (QLabel* label : {lblTitulo, lblTituloMensagem, lblMensagem})
        label->setTextFormat(Qt::PlainText);
}

void TFrmAvisoSistema::done(int r)
{
    bRespostaMSG = (r == QDialog::Accepted);
    QDialog::done(r);
}

void TFrmAvisoSistema::Aplicar()
{
    if (sTituloMensagem.trimmed().isEmpty())
        sTituloMensagem = QStringLiteral("Título da Pergunta");
    if (sMSG.trimmed().isEmpty())
        sMSG = QStringLiteral("Digite aqui o texto da pergunta ou a pergunta detalhada");

    setWindowTitle(sTituloJanela);
    lblTitulo->setText(sTituloJanela);
    lblTituloMensagem->setText(sTituloMensagem);
    CaberNaLinha(lblTitulo, 16);
    CaberNaLinha(lblTituloMensagem, 16);
    lblMensagem->setText(
        PalavrasQueCabem(chavesAgrupadas(ui::displayText(sMSG)), QFontMetrics(lblMensagem->font()), LarguraMensagem));

    // The message grows downwards; the dialog grows with it so that no line hides behind the
    // buttons, up to what a screen of 768 pixels (or this one, when smaller) shows whole: a longer
    // message scrolls above the buttons, which stay in sight.
    const int alturaMensagem = qMax(20, lblMensagem->heightForWidth(LarguraMensagem));
    lblMensagem->setFixedSize(LarguraMensagem, alturaMensagem);
    int alturaMaxima = AlturaMaxima;
    if (const QScreen* tela = screen(); tela && tela->availableGeometry().height() > AlturaMinima)
        alturaMaxima = qMin(alturaMaxima, tela->availableGeometry().height() - 20);
    const int visivel = qMin(alturaMensagem, alturaMaxima - YMensagem - 12 - AlturaRodape);
    const bool rola = visivel < alturaMensagem;
    const int barra = rola ? scrMensagem->verticalScrollBar()->sizeHint().width() : 0;
    scrMensagem->setVerticalScrollBarPolicy(rola ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scrMensagem->setFocusPolicy(rola ? Qt::StrongFocus : Qt::NoFocus); // the arrows scroll; Enter and Esc still answer
    scrMensagem->setGeometry(XCorpo, YMensagem, LarguraMensagem + barra, visivel);
    const int altura = qMax(AlturaMinima, YMensagem + visivel + 12 + AlturaRodape);
    setFixedSize(Largura, altura);
    pnlRodape->move(0, altura - AlturaRodape);

    if (sTipo == QLatin1String("OK")) {
        btnCancelar->hide();
        btnConfirmar->setText(QStringLiteral("OK (ENTER)"));
        btnConfirmar->setGeometry(0, 0, LarguraAreaBotoes - 6, AlturaRodape);
    } else {
        const bool pergunta = sTipo == QLatin1String("PERGUNTA") || sTipo == QLatin1String("CONFIRMACAO");
        if (bPadraoNao) {
            btnConfirmar->setText(pergunta ? QStringLiteral("Sim (S)") : QStringLiteral("Confirmar (S)"));
            btnCancelar->setText(pergunta ? QStringLiteral("Não (ENTER)") : QStringLiteral("Cancelar (ENTER)"));
        } else {
            btnConfirmar->setText(pergunta ? QStringLiteral("Sim (ENTER)") : QStringLiteral("Confirmar (ENTER)"));
            btnCancelar->setText(pergunta ? QStringLiteral("Não (ESC)") : QStringLiteral("Cancelar (ESC)"));
        }
        btnConfirmar->setGeometry(0, 0, LarguraAreaBotoes - LarguraCancelar, AlturaRodape);
        btnCancelar->setGeometry(LarguraAreaBotoes - LarguraCancelar, 0, LarguraCancelar, AlturaRodape);
        btnCancelar->show();
    }
    // The answer Enter gives is the one that looks it.
    const bool padraoNao = bPadraoNao && sTipo != QLatin1String("OK");
    pintarBotao(btnConfirmar, !padraoNao);
    pintarBotao(btnCancelar, padraoNao);

    imgIcone->setPixmap(FiguraDoIcone(sCaminhoIcone).pixmap(50, 50));
    const TEstiloAviso estilo = EstiloDoIcone(sCaminhoIcone);
    pintarFundo(pnlLinha, estilo.Destaque);
    pintarFundo(pnlBotoes, estilo.Destaque);
    for (QLabel* label : {lblTitulo, lblTituloMensagem, lblMensagem})
        pintarTexto(label, estilo.Texto);
    // Linux offers one system sound for every kind.
    QApplication::beep();
}

void TFrmAvisoSistema::showEvent(QShowEvent* event)
{
    Aplicar();
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TFrmAvisoSistema::keyPressEvent(QKeyEvent* event)
{
    const bool padraoNao = bPadraoNao && sTipo != QLatin1String("OK");
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (padraoNao ? btnCancelar : btnConfirmar)->click();
        return;
    case Qt::Key_S:
        if (padraoNao)
            btnConfirmar->click();
        else
            QDialog::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        if (sTipo == QLatin1String("OK"))
            btnConfirmar->click();
        else
            btnCancelar->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tolv::app
