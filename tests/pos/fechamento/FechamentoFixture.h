#pragma once
// Fixture of the sale-closing tests: the item fixture (non-fiscal terminal, shift 7 of user 5 on
// CAIXA01) with a rice at 21,15, a customer with e-mail, debit and store-credit payment forms, the
// sale screen shown with its receipts caught instead of the preview window, and keys for the
// screen and its payment screen.
#include "pos/tela/TelaPDVFixture.h"

#include "app/log/SistemaMensagens.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "pos/pagamento/FrmGeraParcelasPDV.h"
#include "pos/pagamento/FrmGerarParcelaCartao.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/FrmRecebimento.h"
#include "pos/tela/FrmPDV.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace tolv::test {

class FechamentoFixture : public TelaPDVFixture
{
protected:
    static constexpr int FormaDebito = 20;
    static constexpr int FormaCrediario = 10;

    void configurarEmpresa() override
    {
        TelaPDVFixture::configurarEmpresa();
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                "ESTOQUESALDO, ID_NCM, CODIGO_BARRA, ALIQ_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS) "
                                "VALUES (400, 1, 'ARROZ', 'Arroz tipo 1 5kg', 21.15, 30, '04069000', '7891000100400', "
                                "18, 0, 1, 1)"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '12.345.678/0001-95', INSC_ESTADUAL = '123456', "
                                "END_ENDERECO = 'Rua A, 10', END_BAIRRO = 'Centro', END_CIDADE = 'Curitiba', "
                                "END_UF = 'PR' WHERE EMPRESA = 1"));
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET MODELOESCPOS = 'ppEscPosEpson', PORTAESCPOS = :P0, "
                                "ABRIRGAVETA = 'SIM' WHERE NOME = 'CAIXA01'"),
                 {portaImpressora()});
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, EMAIL, ATIVO) "
                                "VALUES (40, 'Ana Souza', '52998224725', 'ana@cliente.test', 'SIM')"));
        forma(FormaCrediario, "CREDIARIO 3X", "FPCREDITOLOJA", {30, 60, 90});
        forma(FormaDebito, "DEBITO", "FPCARTAODEBITO", {1});
        // The fixture's own brand register in place of the brands a new database has.
        executar(QStringLiteral("DELETE FROM CAD_BANDEIRACARTAO"));
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (1, 'VISA', 1)"));
    }

    void SetUp() override
    {
        TelaPDVFixture::SetUp();
        app::DefinirVisualizadorPDV([this](app::TPosPrinterModelo, const QString& porta, const QStringList& texto) {
            recibos << texto.join(QLatin1Char('\n'));
            portasRecibos << porta;
            if (falharVisualizacao)
                throw core::Error(QStringLiteral("Impressora de cupom indisponível."));
        });
    }

    void TearDown() override
    {
        tela.reset(); // before the receipts stop being caught
        app::DefinirVisualizadorPDV({});
        TelaPDVFixture::TearDown();
    }

    void forma(int codigo, const char* nome, const char* tipo, QList<int> dias)
    {
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (:P0, :P1, :P2)"),
                 {codigo, QString::fromUtf8(nome), QLatin1String(tipo)});
        for (int d : dias)
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:P0, :P1)"), {codigo, d});
    }

    QString portaImpressora() const { return home.file(QStringLiteral("impressora.prn")); }

    QByteArray bytesDaPorta() const
    {
        QFile f(portaImpressora());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The next payment screen: AAcoes works it while it is shown; it ends as the screen left it.
    void naTelaDePagamento(std::function<void(pos::TFrmPgtoPDV&)> aAcoes)
    {
        presenter.answerDialog([aAcoes](QDialog& d) {
            auto& tela = dynamic_cast<pos::TFrmPgtoPDV&>(d);
            aAcoes(tela);
            return tela.isVisible() ? int(QDialog::Rejected) : tela.result();
        });
    }

    // On the payment screen: an amount typed in the dialog that F1 (cash) or F2 (debit) opens.
    static void receber(pos::TFrmPgtoPDV& tela, ui::AutoPresenter& p, int key, const QString& valor)
    {
        p.answerDialog([valor](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
            dialogo.edtValor->clear();
            QTest::keyClicks(dialogo.edtValor, valor);
            QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
            return dialogo.result();
        });
        QTest::keyClick(&tela, Qt::Key(key));
    }

    // Sale columns as "a|b|...".
    QString venda(const QString& colunas)
    {
        return valor(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :P0").arg(colunas), {codigo});
    }
    QString vendaLinha(const QString& colunas)
    {
        return linhas(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :P0").arg(colunas), {codigo}).value(0);
    }

    // The shift lines of the sale as "ESPECIE|VLR_CREDITO".
    QStringList linhasCaixa()
    {
        return linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 "
                                     "ORDER BY CODIGO"),
                      {codigo});
    }

    QStringList recibos;
    QStringList portasRecibos;
    bool falharVisualizacao = false;
};

} // namespace tolv::test
