#pragma once
// The dialog "Detalhes da Movimentação": one bank movement, read only. "Editar" and "Imprimir"
// only say they are not available yet; "Fechar" and Esc close it.
#include "app/telas/FrmUniversal.h"

#include <memory>

class QLabel;
class QPushButton;

namespace tolv::finance {

class TMovimentoBancario;

class TFormDetalheMovimentacao : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFormDetalheMovimentacao(QWidget* AOwner = nullptr);
    ~TFormDetalheMovimentacao() override;

    // Loads the movement and shows the dialog modally; a missing one or a failure only says so.
    void ExibirDetalhes(int AIdMovimento);
    // Loads the movement into the labels; false (after the message) when it cannot be shown.
    bool CarregarDetalhes(int AIdMovimento);

    QLabel* lblID = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblTipo = nullptr;
    QLabel* lblValor = nullptr;
    QLabel* lblConta = nullptr;
    QLabel* lblDocumento = nullptr;
    QLabel* lblHistorico = nullptr;
    QLabel* lblObservacoes = nullptr;
    QLabel* lblEfetivado = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lblTerminal = nullptr;
    QLabel* lblDataCriacao = nullptr;
    QLabel* lblDataAtualizacao = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;

protected:
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CriarTela();
    void Limpar();

    std::unique_ptr<TMovimentoBancario> FServico;
    int FIdMovimento = 0;
};

} // namespace tolv::finance
