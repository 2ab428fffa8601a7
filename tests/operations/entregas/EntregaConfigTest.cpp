/*
 * Checks delivery set-up at two levels: the rules called directly, and the dialog driven through
 * its widgets down to the row in ENTREGAS. A delivery takes its address from the customer, its
 * route from postcode or district and its fee from the route, and it is validated before it is
 * written. The dialog tests follow that path: set the customer code, start a record, load the
 * address, find a route, confirm. The fixture tests share three routes, one of them inactive.
 */
#include "operations/OperacoesFixture.h"

#include "operations/entregas/EntregaConfig.h"
#include "operations/entregas/FrmEntregaConfig.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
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
    // Eight characters with the dash but seven digits without it, so counting before removing the
    // dash would wrongly accept it.
    EXPECT_FALSE(TEntregaConfig::CepCompleto(QStringLiteral("8001-000")));
    EXPECT_EQ(TEntregaConfig::CepSemTraco(QStringLiteral("80010-000")), QStringLiteral("80010000"));
}

TEST(EntregaConfigConferencia, ChecagensNaOrdem)
{
    // The current day is passed in, so the result does not depend on the clock.
    const QDate hoje(2026, 5, 10);
    TEntrega e;
    // An empty delivery breaks several rules at once, and the first one in order is reported. Each
    // step below mends just the field refused, so the next result shows which check follows.
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::SemEndereco);
    e.ENDERECO_ENTREGA = QStringLiteral("RUA A, 1");
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::SemBairro);
    e.BAIRRO_ENTREGA = QStringLiteral("CENTRO");
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::SemRota);
    e.ID_ROTA = 3;
    e.Agendada = true;
    e.DATA_AGENDADA = hoje.addDays(-1);
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::DataPassada);
    // Today is the earliest date accepted; the day before was refused.
    e.DATA_AGENDADA = hoje;
    EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::Ok);
    EXPECT_EQ(TEntregaConfig::TextoDoResultado(Resultado::DataPassada),
              QStringLiteral("A data agendada não pode ser anterior a hoje!"));
}

// Each text longer than its column is refused in words naming the field, after the other checks.
TEST(EntregaConfigConferencia, TextosMaioresQueAsColunasRecusadosPeloNome)
{
    const QDate hoje(2026, 5, 10);
    TEntrega valida;
    valida.ENDERECO_ENTREGA = QStringLiteral("RUA A, 1");
    valida.BAIRRO_ENTREGA = QStringLiteral("CENTRO");
    valida.ID_ROTA = 3;
    ASSERT_EQ(TEntregaConfig::Conferir(valida, hoje), Resultado::Ok);
    struct Caso
    {
        // A pointer to member lets one loop fill a different field for each case.
        QString TEntrega::*campo;
        int cabe;
        Resultado resultado;
        const char* texto;
    };
    const Caso casos[] = {
        {&TEntrega::TELEFONE_ENTREGA, 60, Resultado::TelefoneLongo, "O campo \"Telefone\" aceita até 60 caracteres (tem 61)."},
        {&TEntrega::CEP_ENTREGA, 60, Resultado::CepLongo, "O campo \"CEP\" aceita até 60 caracteres (tem 61)."},
        {&TEntrega::UF_ENTREGA, 60, Resultado::UFLonga, "O campo \"UF\" aceita até 60 caracteres (tem 61)."},
        {&TEntrega::CONTATO_ENTREGA, 250, Resultado::ContatoLongo, "O campo \"Contato\" aceita até 250 caracteres (tem 251)."},
        {&TEntrega::REFERENCIA_ENTREGA, 250, Resultado::ReferenciaLonga,
         "O campo \"Ponto de Referência\" aceita até 250 caracteres (tem 251)."},
        {&TEntrega::ENDERECO_ENTREGA, 250, Resultado::EnderecoLongo, "O campo \"Endereço\" aceita até 250 caracteres (tem 251)."},
        {&TEntrega::BAIRRO_ENTREGA, 250, Resultado::BairroLongo, "O campo \"Bairro\" aceita até 250 caracteres (tem 251)."},
        {&TEntrega::CIDADE_ENTREGA, 250, Resultado::CidadeLonga, "O campo \"Cidade\" aceita até 250 caracteres (tem 251)."},
    };
    for (const Caso& c : casos) {
        // Starts from the valid delivery each time, so only the field under test can be too long.
        TEntrega e = valida;
        // Fills the field to its exact limit, which must pass; one more character must fail. For
        // the phone, 60 is accepted and 61 refused.
        e.*c.campo = QString(c.cabe, QLatin1Char('9'));
        EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), Resultado::Ok) << c.texto;
        e.*c.campo += QLatin1Char('9');
        EXPECT_EQ(TEntregaConfig::Conferir(e, hoje), c.resultado) << c.texto;
        // The delivery is passed along because the message states the actual length, such as 61.
        EXPECT_EQ(TEntregaConfig::TextoDoResultado(c.resultado, e), QString::fromUtf8(c.texto));
    }
}

class EntregaConfigTest : public test::OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        // Route 3 costs 5.00 + 2.50 x 4 = 15.00, the fee expected in the tests below.
        criarRota(3, QStringLiteral("CENTRO"), 5.00, 2.50, 4, QStringLiteral("CENTRO"), QStringLiteral("80000000"),
                  QStringLiteral("80099999"));
        // Inactive, yet with a district and postcode range of its own, so a search that ignored
        // ATIVA would find it.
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
    // Code 0 means no route and gives a zero fee.
    EXPECT_EQ(regras().CalcularValor(0), core::Currency{});
}

TEST_F(EntregaConfigTest, RotaPorCepOuBairroSoAtiva)
{
    // 80010000 lies between 80000000 and 80099999, so the postcode is enough without a district.
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("80010-000"), QString()), 3);
    // The postcode is outside every range, so the district decides, whatever its letter case.
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("99999999"), QStringLiteral("agua verde")), 5);
    // The district of an inactive route, with a postcode outside every range.
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("99999999"), QStringLiteral("BATEL")), 0);
    // The postcode falls inside the range of route 4, but that route is inactive, so the answer is
    // 0.
    EXPECT_EQ(regras().PesquisarRota(QStringLiteral("80410000"), QString()), 0);
}

TEST_F(EntregaConfigTest, EnderecoDoCliente)
{
    TEntrega e;
    regras().CarregarDadosCliente(e, 10);
    // The street is stored with a trailing space, which must go before the number is joined on
    // with a comma.
    EXPECT_EQ(e.ENDERECO_ENTREGA, QStringLiteral("Rua das Flores, 100"));
    EXPECT_EQ(e.BAIRRO_ENTREGA, QStringLiteral("CENTRO"));
    EXPECT_EQ(e.CEP_ENTREGA, QStringLiteral("80010000"));
    EXPECT_EQ(e.TELEFONE_ENTREGA, QStringLiteral("41999990000"));
    EXPECT_EQ(e.CONTATO_ENTREGA, QStringLiteral("MARIA"));
}

TEST_F(EntregaConfigTest, DialogoGravaPedidoClienteRotaValorEAgenda)
{
    operations::TfrmEntregaConfig dialogo;
    // The customer code has to be set before CarregarDadosCliente, which takes no argument.
    dialogo.FCodigoCliente = 10;
    dialogo.FCodigoPedido = 77;
    dialogo.NovoRegistro();
    dialogo.CarregarDadosCliente();
    // The dialog shows the address in capitals, while the rules alone return it as stored.
    EXPECT_EQ(dialogo.edtEndereco->text(), QStringLiteral("RUA DAS FLORES, 100"));
    EXPECT_FALSE(dialogo.dtpData->isEnabled());

    // The customer has already supplied address and district, so the route is the first check to
    // fail.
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
    // Neither refused confirmation has written a row.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ENTREGAS")), QStringLiteral("0"));

    dialogo.dtpData->setDate(QDate::currentDate());
    dialogo.dtpHora->setTime(QTime(15, 30));
    dialogo.btnConfirmar->click();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.FRotaSelecionada, 3);
    EXPECT_EQ(dialogo.FValorEntrega, core::Currency::fromInteger(15));
    EXPECT_EQ(dialogo.FTipoEntrega, QStringLiteral("AGENDADA"));
    EXPECT_EQ(dialogo.FDataAgendada, QDate::currentDate());
    // The date is turned into a word inside the query, so the expected text stays the same
    // whatever day the test runs.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PEDIDO || ';' || ID_CLIENTE || ';' || ID_ROTA || ';' || STATUS || ';' || "
                                   "HORA_AGENDADA || ';' || TRIM(IIF(DATA_AGENDADA = CURRENT_DATE, 'HOJE', 'OUTRO')) FROM ENTREGAS")),
              QStringLiteral("77;10;3;AGENDADA;15:30:00.0000;HOJE"));
    // Read on its own and compared as a number, which keeps the decimal format out of the text
    // above.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT VALOR_ENTREGA FROM ENTREGAS")).toDouble(), 15.0);
}

// An 80-character phone typed in the dialog: F2 refuses it in words, with the focus on it, and
// records nothing; a database failure on writing is told, and the dialog stays open.
TEST_F(EntregaConfigTest, DialogoRecusaOQueAsColunasNaoCabemEFalhaDoBancoEDita)
{
    operations::TfrmEntregaConfig dialogo;
    dialogo.FCodigoCliente = 10;
    dialogo.NovoRegistro();
    dialogo.CarregarDadosCliente();
    // The dialog is shown here because the test sends it a key and then checks which field holds
    // the focus.
    dialogo.show();
    dialogo.edtCep->setText(QStringLiteral("80010-000"));
    dialogo.btnPesquisarRota->click();
    dialogo.edtTelefone->setText(QString(80, QLatin1Char('4')));
    QTest::keyClick(&dialogo, Qt::Key_F2);
    EXPECT_EQ(mensagens().value(0), QStringLiteral("O campo \"Telefone\" aceita até 60 caracteres (tem 80)."));
    EXPECT_EQ(dialogo.focusWidget(), dialogo.edtTelefone);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ENTREGAS")), QStringLiteral("0"));
    EXPECT_NE(dialogo.result(), QDialog::Accepted);

    // The phone has to pass the length check, or the confirmation would stop before reaching the
    // database.
    dialogo.edtTelefone->setText(QStringLiteral("41 3333-0000"));
    // This constraint rejects a delivery that has a phone, which forces the insert to fail. It can
    // be added because ENTREGAS is still empty.
    executar(QStringLiteral("ALTER TABLE ENTREGAS ADD CONSTRAINT CHK_ENTREGAS_TESTE CHECK (TELEFONE_ENTREGA IS NULL)"));
    // Drops the earlier messages, so the single box counted below is the one for the failed write.
    presenter.clear();
    dialogo.btnConfirmar->click();
    // Told in the program's error box.
    const auto caixas = presenter.shown(ui::AutoPresenter::Kind::Dialog);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas.first().className, QStringLiteral("tolv::app::TFrmAvisoSistema"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ENTREGAS")), QStringLiteral("0"));
    EXPECT_NE(dialogo.result(), QDialog::Accepted);
}

TEST_F(EntregaConfigTest, EntregaImediataFicaPendenteEBairroSemRotaAvisa)
{
    operations::TfrmEntregaConfig dialogo;
    dialogo.FCodigoCliente = 10;
    dialogo.NovoRegistro();
    dialogo.CarregarDadosCliente();
    // This postcode matches no range and BATEL belongs only to the inactive route, so both ways of
    // finding a route fail.
    dialogo.edtCep->setText(QStringLiteral("99999999"));
    dialogo.edtBairro->setText(QStringLiteral("BATEL"));
    dialogo.btnPesquisarRota->click();
    EXPECT_EQ(mensagens().last(), QStringLiteral("Nenhuma rota encontrada para este CEP/Bairro."));

    dialogo.edtBairro->setText(QStringLiteral("AGUA VERDE"));
    dialogo.btnPesquisarRota->click();
    // The scheduled option is never checked here, so the delivery is saved as immediate: status
    // PENDENTE and no date.
    dialogo.btnConfirmar->click();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    // Joining text with NULL gives NULL in SQL, so the missing date is replaced by a word to keep
    // the rest of the row readable.
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || ';' || ID_ROTA || ';' || COALESCE(CAST(DATA_AGENDADA AS VARCHAR(20)), 'NULA') FROM ENTREGAS")),
              QStringLiteral("PENDENTE;5;NULA"));
}

} // namespace
