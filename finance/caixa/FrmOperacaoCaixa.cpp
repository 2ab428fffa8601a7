/*
 * Runs one dialog for both directions of a cash transfer, told apart by FOperacao, which picks the
 * titles, the messages and the operation handed to the service. The constructor binds the widgets,
 * FormCreate fills in the session's user and the first account list, and FormShow looks up that
 * user's open shift and keeps its id in FIDCaixa, or cancels the dialog. btnOkClick then passes
 * that id, the typed value and the chosen account to TSangriaSuprimento. FormShow has to succeed
 * first, as FIDCaixa stays 0 until it does.
 */
#include "finance/caixa/FrmOperacaoCaixa.h"
#include "ui_FrmOperacaoCaixa.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "finance/DireitosFinanceiro.h"
#include "finance/caixa/LogFinanceiro.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace tolv::finance {

using app::TSistemaMensagens;
using core::Currency;

TFrmOperacaoCaixa::TFrmOperacaoCaixa(TOperacaoCaixa AOperacao, QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FOperacao(AOperacao), FUi(std::make_unique<Ui::FrmOperacaoCaixa>()),
      FServico(std::make_unique<TSangriaSuprimento>(app::dmConexao().DBConexao(), TContextoCaixa::DaSessao()))
{
    // The public widget pointers are null until setupUi has built the widgets; FormCreate and the
    // handlers go through them, so they are bound before anything else runs.
    FUi->setupUi(this);
    edtOperadorID = FUi->edtOperadorID;
    edtOperadorNome = FUi->edtOperadorNome;
    edtValor = FUi->edtValor;
    edtSenha = FUi->edtSenha;
    rbBanco = FUi->rbBanco;
    rbCofre = FUi->rbCofre;
    cbxConta = FUi->cbxConta;
    btnOk = FUi->btnOk;
    btnCancelar = FUi->btnCancelar;

    // The pattern also lets an empty text through, and digits too many for an int, so FormShow
    // still checks the conversion.
    edtOperadorID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edtOperadorID));
    // The password shows in upper case, as it is checked.
    connect(edtSenha, &QLineEdit::textEdited, this, [this](const QString& ATexto) {
        // setText does not emit textEdited, so this does not call itself again. It does move the
        // cursor to the end, which is why the position is put back.
        if (ATexto != ATexto.toUpper()) {
            const int cursor = edtSenha->cursorPosition();
            edtSenha->setText(ATexto.toUpper());
            edtSenha->setCursorPosition(cursor);
        }
    });
    // clicked is not emitted by setChecked, so the choice FormCreate makes in code loads no
    // accounts; FormCreate calls RadioGroup1Click itself.
    connect(rbBanco, &QRadioButton::clicked, this, &TFrmOperacaoCaixa::RadioGroup1Click);
    connect(rbCofre, &QRadioButton::clicked, this, &TFrmOperacaoCaixa::RadioGroup1Click);
    connect(btnOk, &QPushButton::clicked, this, &TFrmOperacaoCaixa::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmOperacaoCaixa::btnCancelarClick);

    if (FOperacao == TOperacaoCaixa::Suprimento) {
        setWindowTitle(QStringLiteral("Suprimento de Caixa"));
        FUi->lblSubtitulo->setText(QStringLiteral("Suprimento de Caixa"));
        // The supply takes the money out of the safe or the bank account into the drawer.
        FUi->RadioGroup1->setTitle(QStringLiteral("Retirar de"));
    }
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("fcFinCaixa"));
}

TFrmOperacaoCaixa::~TFrmOperacaoCaixa() = default;

void TFrmOperacaoCaixa::FormCreate()
{
    app::TfrmUniversal::FormCreate();
    const TContextoCaixa contexto = TContextoCaixa::DaSessao();
    rbCofre->setChecked(true);
    edtOperadorID->setText(QString::number(contexto.UsuarioID));
    edtOperadorNome->setText(contexto.NomeUsuario);
    RadioGroup1Click();
}

TTipoOrigem TFrmOperacaoCaixa::TipoConta() const
{
    return rbBanco->isChecked() ? TTipoOrigem::Banco : TTipoOrigem::Cofre;
}

void TFrmOperacaoCaixa::RadioGroup1Click()
{
    // Cleared before the load: if the load fails, the accounts of the other kind must not stay on
    // offer under the new choice.
    cbxConta->clear();
    try {
        for (const TOrigemSaldo& conta : FServico->Contas(TipoConta()))
            cbxConta->addItem(conta.Dados, conta.ID);
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao carregar contas"));
    }
    // The kind shown as chosen comes with its first account chosen, so that the dialog that looks
    // ready is; another account of the kind is picked in the list.
    cbxConta->setCurrentIndex(cbxConta->count() > 0 ? 0 : -1);
}

void TFrmOperacaoCaixa::Cancelar()
{
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TFrmOperacaoCaixa::FormShow()
{
    // Each way out but the last cancels the dialog and leaves FIDCaixa at 0: no valid operator
    // number, an unknown operator, no open shift, or an exception.
    try {
        bool ok = false;
        const int operador = edtOperadorID->text().toInt(&ok);
        if (!ok || operador <= 0) {
            Cancelar();
            return;
        }
        if (!FServico->OperadorExiste()) {
            TSistemaMensagens::Atencao(QStringLiteral("Operador(a) de caixa não encontrado."));
            Cancelar();
            return;
        }
        const std::optional<int> caixa = FServico->CaixaDoOperador();
        if (!caixa) {
            TSistemaMensagens::Atencao(QStringLiteral("Não há caixa aberto para este operador."));
            Cancelar();
            return;
        }
        FIDCaixa = *caixa;
        edtSenha->setFocus();
    } catch (const std::exception& erro) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao consultar operador: ") + app::MensagemDoErro(erro));
        Cancelar();
    }
}

void TFrmOperacaoCaixa::btnOkClick()
{
    const bool sangria = FOperacao == TOperacaoCaixa::Sangria;
    // Named: which right of which screen of the rights editor is missing. The write asks it again.
    if (!ExigirDireitoNaTela(TelaFinanceiro::Caixa, "INCLUIR", sangria ? "fazer uma sangria" : "fazer um suprimento"))
        return;
    try {
        // The value is read first but judged after the empty password, so with no password and a
        // value of 0 the operator is asked for the password.
        const Currency valor = TSangriaSuprimento::LerValor(edtValor->text());
        if (edtSenha->text().trimmed().isEmpty()) {
            TSistemaMensagens::Atencao(QStringLiteral("Informe o campo Senha"));
            edtSenha->setFocus();
            return;
        }
        if (valor <= 0) {
            TSistemaMensagens::Atencao(QStringLiteral("Informe o campo Valor"));
            edtValor->setFocus();
            return;
        }
        // RecusaSenha answers with the text to show when it refuses, and with nothing when the
        // password passes.
        if (const std::optional<QString> recusa = FServico->RecusaSenha(edtSenha->text())) {
            TSistemaMensagens::Atencao(*recusa);
            edtSenha->setFocus();
            return;
        }
        // The index is -1 when the chosen kind has no account or its list failed to load.
        if (cbxConta->currentIndex() < 0 || !cbxConta->currentData().isValid()) {
            TSistemaMensagens::Atencao(QStringLiteral("Selecione o BANCO ou COFRE."), QStringLiteral("Atenção"));
            cbxConta->setFocus();
            return;
        }
        TDadosOperacaoCaixa dados;
        dados.IdCaixa = FIDCaixa;
        dados.Valor = valor;
        dados.TipoConta = TipoConta();
        // The id is the item data stored by RadioGroup1Click, and TipoConta reads the same radio
        // buttons that filled the list, so kind and id belong together.
        dados.IdConta = cbxConta->currentData().toInt();
        dados.Conta = cbxConta->currentText();
        // On false the dialog stays open with what was typed, and nothing is said here.
        if (!FServico->Executar(FOperacao, dados))
            return;
        TSistemaMensagens::Sucesso(sangria ? QStringLiteral("Sangria realizada com sucesso!")
                                           : QStringLiteral("Suprimento realizado com sucesso!"));
        accept();
    } catch (const std::exception& erro) {
        // accept() is not reached after an exception, so the operator can correct the entries and
        // try again.
        TSistemaMensagens::Erro((sangria ? QStringLiteral("Erro ao realizar sangria: \r")
                                         : QStringLiteral("Erro ao realizar suprimento: \r"))
                                + app::MensagemDoErro(erro));
    }
}

void TFrmOperacaoCaixa::btnCancelarClick()
{
    reject();
}

app::TfrmUniversal::TAcaoTecla TFrmOperacaoCaixa::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // Only the keypad modifier is ignored; F2 or Esc with Shift, Ctrl or Alt goes to the base
    // class. click() does nothing on a disabled button, so the keys obey the buttons' state.
    if ((AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ATecla == Qt::Key_F2)
            return [this] { btnOk->click(); };
        if (ATecla == Qt::Key_Escape)
            return [this] { btnCancelar->click(); };
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
