/*
 * Builds the about dialog in code and fills it in two stages. The constructor lays out the widgets
 * and ends in FormCreate, which reads the schema version once into FVersaoBanco. A show by the
 * program then runs FormShow, which writes the texts from that stored value, from the engine
 * version queried at that moment and from the company of the session. Both database reads swallow
 * their failures, so the dialog still opens without a usable connection and just shows less.
 */
#include "app/principal/FrmAboutBox.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSysInfo>
#include <QVBoxLayout>

namespace tolv::app {

namespace {

// The text can be selected with the mouse, so versions and the CNPJ can be copied from the dialog.
// The colour sits in the label's own style sheet and does not depend on the parent.
QLabel* rotulo(QWidget* pai, const QString& nome, int pontos, bool negrito, const QString& cor)
{
    auto* label = new QLabel(pai);
    label->setObjectName(nome);
    QFont f = label->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TFrmAboutBox::TFrmAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmAboutBox"));
    setModal(true);
    // Only the width is fixed. The height follows the texts through adjustSize in FormShow.
    setFixedWidth(520);

    auto* moldura = new QFrame(this);
    moldura->setObjectName(QStringLiteral("pnlMoldura"));
    // A QLabel is a QFrame too, so a rule without the object name would also draw this border
    // round the labels.
    moldura->setStyleSheet(QStringLiteral("QFrame#pnlMoldura { background: white; border: 1px solid #1E3A5F; }"));
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(moldura);

    // The dialog has no window frame, so this bar stands in for the title bar.
    auto* barra = new QFrame(moldura);
    barra->setObjectName(QStringLiteral("pnlTitulo"));
    barra->setStyleSheet(QStringLiteral("QFrame#pnlTitulo { background: #1E3A5F; border: none; }"));
    lblTitulo = rotulo(barra, QStringLiteral("lblTitulo"), 11, true, QStringLiteral("white"));
    lblTitulo->setText(QStringLiteral("Sobre o Sistema"));
    setWindowTitle(lblTitulo->text()); // what a refusal to open it is headed by
    auto* linhaBarra = new QHBoxLayout(barra);
    linhaBarra->setContentsMargins(16, 10, 16, 10);
    linhaBarra->addWidget(lblTitulo);

    imgLogo = rotulo(moldura, QStringLiteral("imgLogo"), 26, true, QStringLiteral("#1E3A5F"));
    imgLogo->setText(QStringLiteral("Tolv"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFixedWidth(120);

    lblVersaoSistema = rotulo(moldura, QStringLiteral("lblVersaoSistema"), 12, true, QStringLiteral("#1E3A5F"));
    lbVercaoBanco = rotulo(moldura, QStringLiteral("lbVercaoBanco"), 10, false, QStringLiteral("#33404D"));
    lbGerenciadoBanco = rotulo(moldura, QStringLiteral("lbGerenciadoBanco"), 10, false, QStringLiteral("#33404D"));
    lbRazaoSocial = rotulo(moldura, QStringLiteral("lbRazaoSocial"), 10, true, QStringLiteral("#33404D"));
    lbCNPJ = rotulo(moldura, QStringLiteral("lbCNPJ"), 10, false, QStringLiteral("#33404D"));
    lbRazaoSocial->setWordWrap(true);

    auto* textos = new QVBoxLayout();
    textos->setSpacing(6);
    textos->addWidget(lblVersaoSistema);
    textos->addSpacing(6);
    textos->addWidget(lbVercaoBanco);
    textos->addWidget(lbGerenciadoBanco);
    textos->addSpacing(10);
    textos->addWidget(lbRazaoSocial);
    textos->addWidget(lbCNPJ);
    auto* corpo = new QHBoxLayout();
    corpo->setContentsMargins(16, 16, 20, 8);
    corpo->addWidget(imgLogo);
    corpo->addLayout(textos, 1);

    btnOk = new QPushButton(QStringLiteral("Ok"), moldura);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setMinimumSize(100, 32);
    auto* rodape = new QHBoxLayout();
    rodape->setContentsMargins(16, 8, 16, 16);
    rodape->addStretch();
    rodape->addWidget(btnOk);

    auto* coluna = new QVBoxLayout(moldura);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(barra);
    coluna->addLayout(corpo);
    coluna->addLayout(rodape);

    connect(btnOk, &QPushButton::clicked, this, &TFrmAboutBox::btnOkClick);
    FormCreate();
}

QString TFrmAboutBox::DescricaoMotorBanco()
{
    try {
        const QString versao = EmLeituraPropria(dmConexao().DBConexao(), [](db::Transaction& t) {
            // RDB$DATABASE holds one row, so the query gives a single value. An empty result ends
            // up as an empty description, the same as a failed read.
            db::Query q(t.database(), t,
                        QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"));
            q.open();
            return q.eof() ? QString() : q.field(0).asString().trimmed();
        });
        if (versao.isEmpty())
            return {};
        // The bits come from QSysInfo::WordSize, the word size this program was built with, and
        // not from the query.
        return QStringLiteral("Firebird %1 (%2 bits)").arg(versao).arg(QSysInfo::WordSize);
    } catch (...) {
        return {};
    }
}

void TFrmAboutBox::FormCreate()
{
    // The caption stays the screen's name ("Sobre o Sistema"): a refusal to open it names it so.
    FVersaoBanco.clear();
    try {
        // If several rows are active, the one with the lowest CODIGO counts. No active row gives
        // an empty string, which looks the same on screen as a failed read.
        FVersaoBanco = EmLeituraPropria(dmConexao().DBConexao(), [](db::Transaction& t) {
            db::Query q(t.database(), t,
                        QStringLiteral("SELECT * FROM CONFIG_VERSAO WHERE ATIVO = 'SIM' ORDER BY CODIGO"));
            q.open();
            return q.eof() ? QString() : q.field(QStringLiteral("VERSAO_BANCO")).asString().trimmed();
        });
    } catch (...) {
        // Shown without a version.
    }
}

void TFrmAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for instance when the window is restored.
    // Texts and position are then left as they are.
    if (event->spontaneous())
        return;
    FormShow();
    // Comes after FormShow, whose adjustSize settles the size used here. On an available area of
    // 1920x1040 at the origin, a dialog of 520x300 goes to (959-259, 519-149) = (700, 370).
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

void TFrmAboutBox::FormShow()
{
    lblVersaoSistema->setText(TUtilitarios::GetVersao(QCoreApplication::applicationFilePath())
                              + QStringLiteral(" (v. 2026)"));
    lbVercaoBanco->setText(QStringLiteral("Veção do  banco de dados: ") + FVersaoBanco);
    const QString motor = DescricaoMotorBanco();
    // Without a readable engine version the bare engine name is shown.
    lbGerenciadoBanco->setText(QStringLiteral("Gerenciado banco de dados:: ")
                               + (motor.isEmpty() ? QStringLiteral("Firebird") : motor));
    const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
    lbRazaoSocial->setText(empresa.RAZAO_SOCIAL);
    lbCNPJ->setText(QStringLiteral("CNPJ: ") + empresa.CNPJ);
    adjustSize();
}

void TFrmAboutBox::keyPressEvent(QKeyEvent* event)
{
    // QDialog itself would reject on Esc. Accepting here gives the same result as the Ok button.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tolv::app
