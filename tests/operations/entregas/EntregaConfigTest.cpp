#include "operations/OperacoesFixture.h"

#include "operations/entregas/EntregaConfig.h"
#include "operations/entregas/FrmEntregaConfig.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace tolv;
using operations::TEntrega;
using operations::TEntregaConfig;
using Resultado = operations::TEntregaConfig::TResultado;

namespace {

TEST(EntregaConfigCep, TracoRetiradoAntesDeContar)
{
    EXPECT_TRUE(TEntregaConfig::CepCompleto(QStringLiteral("80010-000")));
    EXPECT_TRUE(TEntregaConfig::CepCompleto(QStringLiteral("80010000")));
    EXPECT_FALSE(TEntregaConfig::CepCompleto(QStringLiteral("8001-000")));
    EXPECT_EQ(TEntregaConfig::CepSemTraco(QStringLiteral("80010-000")), QStringLiteral("80010000"));
}

TEST(EntregaConfigConferencia, ChecagensNaOrdem)
{
    const QDate hoje(2026, 5, 10);
    TEntrega e;
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::SemEndereco);
    e.ENDERECO_ENTREGA = QStringLiteral("RUA A, 1");
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::SemBairro);
    e.BAIRRO_ENTREGA = QStringLiteral("CENTRO");
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::SemRota);
    e.ID_ROTA = 3;
    e.Agendada = true;
    e.DATA_AGENDADA = hoje.addDays(-1);
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::DataPassada);
    e.DATA_AGENDADA = hoje;
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::Ok);
    EXPECT_EQ(TEntregaConfig::TextoDoResultado(Resultado::DataPassada),
              QStringLiteral("A data agendada não pode ser anterior a hoje!"));
}

class EntregaConfigTest : public test::OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarRota(3, QStringLiteral("CENTRO"), 5.00, 2.50, 4, QStringLiteral("CENTRO"), QStringLiteral("80000000"),
                  QStringLiteral("80099999"));
        criarRota(4, QStringLiteral("BATEL"), 7.00, 1.00, 2, QStringLiteral("BATEL"), QStringLiteral("80400000"),
                  QStringLiteral("80499999"), QStringLiteral("NAO"));
        criarRota(5, QStringLiteral("AGUA VERDE"), 6.00, 1.00, 3, QStringLiteral("AGUA VERDE"), QStringLiteral("80600000"),
                  QStringLiteral("80699999"));
    }

    TEntregaConfig regras() { return TEntregaConfig(banco()); }
};

TEST_F(EntregaConfigTest, ValorBaseMaisDistanciaVezesValorPorKm)
{
    EXPECT_EQ(regras().CalcularValor(3), core::Currency::fromInteger(15));
    EXPECT_EQ(regras().CalcularValor(0), core::Currency{});
}

TEST_F(EntregaConfigTest, RotaPorCepOuBairroSoAtiva)
{
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("80010-000"), QString()), 3);
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("99999999"), QStringLiteral("agua verde")), 5);
    // The district of an inactive route, with a postcode outside every range.
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("99999999"), QStringLiteral("BATEL")), 0);
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("80410000"), QString()), 0);
}

TEST_F(EntregaConfigTest, EnderecoDoCliente)
{
    TEntrega e;
    regras().CarregarDadosCliente(e, 10);
    EXPECT_EQ(e.ENDERECO_ENTREGA, QStringLiteral("Rua das Flores, 100"));
    EXPECT_EQ(e.BAIRRO_ENTREGA, QStringLiteral("CENTRO"));
    EXPECT_EQ(e.CEP_ENTREGA, QStringLiteral("80010000"));
    EXPECT_EQ(e.TELEFONE_ENTREGA, QStringLiteral("41999990000"));
    EXPECT_EQ(e.CONTATO_ENTREGA, QStringLiteral("MARIA"));
}

TEST_F(EntregaConfigTest, DialogoGravaPedidoClienteRotaValorEAgenda)
{
    operations::TfrmEntregaConfig dialogo;
    dialogo.FCodigoCliente = 10;
    dialogo.FCodigoPedido = 77;
    dialogo.NovoRegistro();
    dialogo.CarregarDadosCliente();
    EXPECT_EQ(dialogo.edtEndereco->text(), QStringLiteral("RUA DAS FLORES, 100"));
    EXPECT_FALSE(dialogo.dtpData->isEnabled());

    dialogo.btnConfirmar->click(); // no route yet
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens().last(), QStringLiteral("Selecione uma rota de entrega!"));

    dialogo.edtCep->setText(QStringLiteral("80010-000"));
    dialogo.btnPesquisarRota->click();
    EXPECT_EQ(dialogo.cbxRota->currentData().toInt(), 3);
    EXPECT_EQ(dialogo.edtValor->text(), QStringLiteral("15,00"));

    dialogo.rbAgendada->setChecked(true);
    EXPECT_TRUE(dialogo.dtpData->isEnabled());
    dialogo.dtpData->setDate(QDate::currentDate().addDays(-1));
    dialogo.btnConfirmar->click();
    EXPECT_EQ(mensagens().last(), QStringLiteral("A data agendada não pode ser anterior a hoje!"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ENTREGAS")), QStringLiteral("0"));

    dialogo.dtpData->setDate(QDate::currentDate());
    dialogo.dtpHora->setTime(QTime(15, 30));
    dialogo.btnConfirmar->click();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.FRotaSelecionada, 3);
    EXPECT_EQ(dialogo.FValorEntrega, core::Currency::fromInteger(15));
    EXPECT_EQ(dialogo.FTipoEntrega, QStringLiteral("AGENDADA"));
    EXPECT_EQ(dialogo.FDataAgendada, QDate::currentDate());
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PEDIDO || ';' || ID_CLIENTE || ';' || ID_ROTA || ';' || STATUS || ';' || "
                                   "HORA_AGENDADA || ';' || TRIM(IIF(DATA_AGENDADA = CURRENT_DATE, 'HOJE', 'OUTRO')) FROM ENTREGAS")),
              QStringLiteral("77;10;3;AGENDADA;15:30:00.0000;HOJE"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT VALOR_ENTREGA FROM ENTREGAS")).toDouble(), 15.0);
}

TEST_F(EntregaConfigTest, EntregaImediataFicaPendenteEBairroSemRotaAvisa)
{
    operations::TfrmEntregaConfig dialogo;
    dialogo.FCodigoCliente = 10;
    dialogo.NovoRegistro();
    dialogo.CarregarDadosCliente();
    dialogo.edtCep->setText(QStringLiteral("99999999"));
    dialogo.edtBairro->setText(QStringLiteral("BATEL"));
    dialogo.btnPesquisarRota->click();
    EXPECT_EQ(mensagens().last(), QStringLiteral("Nenhuma rota encontrada para este CEP/Bairro."));

    dialogo.edtBairro->setText(QStringLiteral("AGUA VERDE"));
    dialogo.btnPesquisarRota->click();
    dialogo.btnConfirmar->click();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || ';' || ID_ROTA || ';' || COALESCE(CAST(DATA_AGENDADA AS VARCHAR(20)), 'NULA') FROM ENTREGAS")),
              QStringLiteral("PENDENTE;5;NULA"));
}

} // namespace
