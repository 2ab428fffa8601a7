#pragma once
// The delivery dialog ("Configuração de Entrega"): one new delivery of an order's customer, with
// the address prefilled from the customer, the route found by postcode or district, its price,
// the driver and whether it is immediate or scheduled. Over the rules of TEntregaConfig; the caller
// sets the customer (and the order), shows it and reads the public result fields.
#include "app/telas/FrmUniversal.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QTime>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace tolv::operations {

class TEntregaConfig;
struct TEntrega;

class TfrmEntregaConfig : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TfrmEntregaConfig(QWidget* parent = nullptr);
    ~TfrmEntregaConfig() override;

    int FCodigoCliente = 0;
    int FCodigoPedido = 0;
    int FRotaSelecionada = 0;
    core::Currency FValorEntrega;
    QString FTipoEntrega = QStringLiteral("IMEDIATA");
    QDate FDataAgendada;
    QTime FHoraAgendada;
    int FCodigoEntrega = 0; // the ENTREGAS row written on confirming

    // Starts the delivery row being edited (an empty one).
    void NovoRegistro();
    // Fills the row's address and contact from the customer FCodigoCliente.
    void CarregarDadosCliente();
    // The route search of the button and of leaving "CEP".
    void PesquisarRota();
    // The price of the route chosen in the list.
    void CalcularValor();
    void Confirmar();
    void Cancelar();

    QLineEdit* edtCep = nullptr;
    QLineEdit* edtEndereco = nullptr;
    QLineEdit* edtBairro = nullptr;
    QLineEdit* edtCidade = nullptr;
    QLineEdit* edtUF = nullptr;
    QLineEdit* edtReferencia = nullptr;
    QLineEdit* edtContato = nullptr;
    QLineEdit* edtTelefone = nullptr;
    QComboBox* cbxRota = nullptr;
    QPushButton* btnPesquisarRota = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtObservacao = nullptr;
    QRadioButton* rbImediata = nullptr;
    QRadioButton* rbAgendada = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblHora = nullptr;
    QDateEdit* dtpData = nullptr;
    QTimeEdit* dtpHora = nullptr;
    QComboBox* cbxEntregador = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CriarTela();
    void CarregarListas();
    void EntregaParaTela();
    void TelaParaEntrega();
    void TipoEntregaAlterado();
    void SelecionarRota(int ARota);

    std::unique_ptr<TEntregaConfig> FRegras;
    std::unique_ptr<TEntrega> FEntrega;
};

} // namespace tolv::operations
