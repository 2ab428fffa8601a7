// An NF-e whose signed document may be at SEFAZ (its answer lost, against a SEFAZ that remembers):
// the editor neither changes nor saves it, whether it was opened before or after the send, and
// "F3 | Transmitir" completes it with the document SEFAZ holds, so the books end as the document
// issued. The NF-e list opens it read-only with only "Transmitir".
#include "EmissaoFixture.h"

#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "invoices/nfe/TransmissaoNFe.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "support/DocumentoForaDoLugar.h"
#include "support/SefazQueLembra.h"
#include "support/TextoDeFalhaFiscal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace tolv::test {
namespace {

using R = invoices::TEmissaoNFe::TResultado;

class NFeNaSefazTest : public EmissaoFixture
{
protected:
    void SetUp() override
    {
        EmissaoFixture::SetUp();
        invoices::TEmissaoNFe::RegistrarTransmissao();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFe_PR_H");
    }
    void TearDown() override
    {
        invoices::DefinirTransmissaoNFe({});
        EmissaoFixture::TearDown();
    }
    template <class T>
    static T* filho(QWidget& w, const char* nome)
    {
        T* f = w.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }
    static void digitar(QWidget* e, const QString& texto)
    {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, texto);
    }
    static void digitarCodigo(masterdata::TIDBEditDialog* edit, const QString& codigo)
    {
        edit->Edit()->setFocus();
        edit->Edit()->clear();
        QTest::keyClicks(edit->Edit(), codigo);
        edit->RunQuickLookup();
        emit edit->Edit()->editingFinished();
    }
    // F3 whose answer is lost: the NF-e stays open with its signed document at SEFAZ.
    void enviarSemResposta()
    {
        lembra->perderRespostas(1);
        presenter.answer(true);
        EXPECT_ANY_THROW(transmitir());
        ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        ASSERT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("ABERTO|1"));
    }
    // The value of an element of the authorised document SEFAZ holds.
    QString naSefaz(const char* elemento) const
    {
        const QByteArray nfe = lembra->documentos().value(0).nfe;
        return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(elemento)))
            .match(QString::fromUtf8(nfe))
            .captured(1);
    }
    std::unique_ptr<SefazQueLembra> lembra;
};

TEST_F(NFeNaSefazTest, TheEditorNeitherChangesNorSavesItAndF3CompletesIt)
{
    // Opened before the send: its first save after it is refused, and the editor turns read-only.
    invoices::TFrmCadNFe antes;
    ASSERT_TRUE(antes.Abrir(kVenda));
    antes.show();
    ASSERT_FALSE(antes.SomenteLeitura());
    digitarCodigo(antes.edtForma, QStringLiteral("1")); // cash
    ASSERT_TRUE(antes.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(antes.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
    const QString itens = linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")).value(0);
    enviarSemResposta();
    const QString total = venda(QStringLiteral("VLR_FRETE, TOTAL_NF"));
    const QString chave = ChaveEmGrupos(lembra->documentos().first().chave);
    const auto recusado = [&] {
        return mostrou(QStringLiteral("A NF-e nº 57 (chave %1) já foi assinada e enviada à SEFAZ").arg(chave))
               && mostrou(QStringLiteral("não pode ser alterada nem gravada"))
               && mostrou(QStringLiteral("Transmita-a (F3 | Transmitir)"));
    };
    digitar(filho<QLineEdit>(antes, "edtFrete"), QStringLiteral("5,00"));
    presenter.clear();
    EXPECT_FALSE(antes.Gravar());
    EXPECT_TRUE(recusado()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("Nota fiscal salva com sucesso!")));
    EXPECT_TRUE(antes.SomenteLeitura());
    EXPECT_TRUE(filho<QPushButton>(antes, "btnTransmitir")->isEnabled());
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE, TOTAL_NF")), total);

    // Opened after it: read-only with only "Transmitir"; F2 says why.
    invoices::TFrmCadNFe depois;
    ASSERT_TRUE(depois.Abrir(kVenda));
    depois.show();
    EXPECT_TRUE(depois.SomenteLeitura());
    EXPECT_FALSE(filho<QPushButton>(depois, "btnGravar")->isEnabled());
    EXPECT_TRUE(filho<QPushButton>(depois, "btnTransmitir")->isEnabled());
    ASSERT_TRUE(depois.Proximo1());
    ASSERT_TRUE(depois.Proximo2());
    auto* frete = filho<QLineEdit>(depois, "edtFrete");
    const QString freteAntes = frete->text();
    digitar(frete, QStringLiteral("5,00"));
    EXPECT_EQ(frete->text(), freteAntes);
    presenter.clear();
    QTest::keyClick(&depois, Qt::Key_F2);
    EXPECT_TRUE(recusado()) << textos().join(QLatin1Char('\n')).toStdString();

    // The rules refuse every write of it, whatever the screen lets through.
    invoices::TEdicaoNFe edicao(banco());
    edicao.Carregar(kVenda);
    EXPECT_FALSE(edicao.MotivoSomenteLeitura().isEmpty());
    edicao.Venda().insert(QStringLiteral("VLR_FRETE"), 5.0);
    EXPECT_THROW(edicao.Salvar(), invoices::ENFeNaSefaz);
    EXPECT_THROW(edicao.GravarVenda(), invoices::ENFeNaSefaz);
    EXPECT_THROW(edicao.ExcluirItem(1), invoices::ENFeNaSefaz);
    EXPECT_THROW(edicao.RecalcularTotais(), invoices::ENFeNaSefaz);
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE, TOTAL_NF")), total);
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")).value(0), itens);

    // F3 completes it from the document sent: the books are the document SEFAZ holds.
    presenter.clear();
    presenter.answer(true);
    EXPECT_TRUE(depois.Transmitir()) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(lembra->documentos().size(), 1);
    EXPECT_EQ(lembra->envios(), 1);
    const SefazQueLembra::Documento autorizado = lembra->documentos().first();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO")),
              QStringLiteral("FECHADO|100|%1").arg(autorizado.chave));
    EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
    EXPECT_EQ(venda(QStringLiteral("TOTAL_NF")).toDouble(), naSefaz("vNF").toDouble());
    EXPECT_EQ(venda(QStringLiteral("VLR_FRETE")).toDouble(), naSefaz("vFrete").toDouble());
    EXPECT_EQ(linhasCaixa().size(), 1);

    // Authorised, it is no longer "may be at SEFAZ": nothing reads it as such.
    edicao.Carregar(kVenda);
    EXPECT_TRUE(edicao.MotivoSomenteLeitura().isEmpty());
}

// The editor's own F3 whose answer is lost: the box says what happened and that F3 asks SEFAZ; the
// editor turns read-only, and the next F3 does that at once, with no warning pointing at F3 itself.
TEST_F(NFeNaSefazTest, AfterALostAnswerTheNextF3AsksSefazInsteadOfWarning)
{
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    digitarCodigo(frm.edtForma, QStringLiteral("1")); // cash
    ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(frm.Proximo2()) << textos().join(QLatin1Char('\n')).toStdString();
    QTest::keyClick(&frm, Qt::Key_F2);
    ASSERT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled()) << textos().join(QLatin1Char('\n')).toStdString();
    lembra->perderRespostas(1);
    presenter.clear();
    presenter.answer(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("ABERTO|1"));
    EXPECT_TRUE(mostrou(QStringLiteral("foi enviada, mas a resposta da SEFAZ não chegou")))
        << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("Transmita a NF-e de novo (F3) para consultar a sua situação")));
    EXPECT_TRUE(frm.SomenteLeitura());
    EXPECT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
    EXPECT_TRUE(filho<QPushButton>(frm, "btnTransmitir")->isEnabled());

    presenter.clear();
    presenter.answer(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    EXPECT_FALSE(mostrou(QStringLiteral("Transmita-a (F3 | Transmitir)"))) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lembra->envios(), 1);
    ASSERT_EQ(lembra->documentos().size(), 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO")),
              QStringLiteral("FECHADO|100|%1").arg(lembra->documentos().first().chave));
    EXPECT_FALSE(frm.isVisible());
}

// What the row recorded says the NF-e may be at SEFAZ, whatever is found here: its document read
// where it was written, its file and kept text gone, or its record written on another computer
// ("C:\\..."). The editor opens it read-only naming its key: an item added or deleted is refused in
// words, the payment tab shows the titles or the card instalments it was issued with, and F3
// transmits from that tab too (on a card payment F3 there made the card's instalments).
enum class Registro { Achado, Sumido, CaminhoDeOutroSistema };
enum class Pagamento { Crediario, Cartao };

struct CasoEditor
{
    Registro registro;
    Pagamento pagamento;
};

std::string NomeDoCaso(const CasoEditor& c)
{
    static const char* registros[] = {"Achado", "Sumido", "CaminhoDeOutroSistema"};
    static const char* pagamentos[] = {"Crediario", "Cartao"};
    return std::string(registros[int(c.registro)]) + pagamentos[int(c.pagamento)];
}

void PrintTo(const CasoEditor& c, std::ostream* os) { *os << NomeDoCaso(c); }

class EditorSomenteLeituraTest : public NFeNaSefazTest, public ::testing::WithParamInterface<CasoEditor>
{
protected:
    // The payment made in the editor before the send: store credit at 30 days with its titles, or
    // a credit card with its instalments (its form, brand and authorisation typed, F3 on the tab).
    void pagar(invoices::TFrmCadNFe& frm, Pagamento aPagamento)
    {
        digitarCodigo(frm.edtForma, aPagamento == Pagamento::Crediario ? QStringLiteral("2") : QStringLiteral("3"));
        ASSERT_TRUE(frm.Proximo1()) << textos().join(QLatin1Char('\n')).toStdString();
        filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
        if (aPagamento == Pagamento::Crediario) {
            filho<QPushButton>(frm, "btnGerar")->click();
        } else {
            for (const char* combo : {"cbxFormaCartao", "cbxBandeira"}) {
                auto* c = filho<QComboBox>(frm, combo);
                c->setFocus();
                QTest::keyClick(c, Qt::Key_Home);
            }
            digitar(filho<QLineEdit>(frm, "edtNSU"), QStringLiteral("AUT123456"));
            QTest::keyClick(&frm, Qt::Key_F3);
        }
        ASSERT_GT(parcelasNaTela(frm, aPagamento), 0) << textos().join(QLatin1Char('\n')).toStdString();
    }
    int parcelasNaTela(invoices::TFrmCadNFe& frm, Pagamento aPagamento)
    {
        return filho<QTableWidget>(frm, aPagamento == Pagamento::Crediario ? "grdReceber" : "grdParcelasCartao")->rowCount();
    }
    int parcelasGravadas(Pagamento aPagamento)
    {
        return linhas(aPagamento == Pagamento::Crediario
                          ? QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = 1 AND ESPECIE = 'CREDITOLOJA'")
                          : QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = 1"))
            .value(0)
            .toInt();
    }
};

TEST_P(EditorSomenteLeituraTest, AbreSomenteLeituraDizPorQueEF3Transmite)
{
    const CasoEditor& caso = GetParam();
    {
        invoices::TFrmCadNFe antes;
        ASSERT_TRUE(antes.Abrir(kVenda));
        antes.show();
        pagar(antes, caso.pagamento);
        ASSERT_FALSE(HasFatalFailure());
    }
    const int parcelas = parcelasGravadas(caso.pagamento);
    ASSERT_GT(parcelas, 0);
    enviarSemResposta();
    ASSERT_FALSE(HasFatalFailure());
    const QString registrado = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"));
    ASSERT_TRUE(QFileInfo(registrado).isFile()) << registrado.toStdString();
    const QString chave = lembra->documentos().first().chave;
    switch (caso.registro) {
    case Registro::Achado:
        break;
    case Registro::Sumido:
        ASSERT_TRUE(QFile::rename(registrado, home.file(QStringLiteral("copia.xml"))));
        executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
        break;
    case Registro::CaminhoDeOutroSistema:
        executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 1"),
                 {RegistroAlhures(Lugar::RestauradoEmOutraMaquina, registrado)});
        break;
    }

    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    frm.show();
    ASSERT_TRUE(frm.SomenteLeitura());
    EXPECT_FALSE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
    ASSERT_TRUE(frm.Proximo1());
    const QString itens = linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")).value(0);
    const QString porQue = QStringLiteral("A NF-e nº 57 (chave %1) já foi assinada e enviada à SEFAZ").arg(ChaveEmGrupos(chave));

    // An item added or deleted: refused, and said why.
    presenter.clear();
    auto* pesquisa = filho<QLineEdit>(frm, "edtPesquisa");
    pesquisa->setFocus();
    QTest::keyClick(pesquisa, Qt::Key_Return);
    EXPECT_TRUE(mostrou(porQue)) << textos().join(QLatin1Char('\n')).toStdString();
    presenter.clear();
    auto* grade = filho<QTableWidget>(frm, "grdItens");
    grade->setFocus();
    grade->setCurrentCell(0, 0);
    QTest::keyClick(grade, Qt::Key_Delete);
    EXPECT_TRUE(mostrou(porQue)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 1")).value(0), itens);

    // The payment tab shows what the NF-e was issued with.
    filho<QTabWidget>(frm, "pgcItens")->setCurrentWidget(filho<QWidget>(frm, "tsPagamento"));
    EXPECT_EQ(parcelasNaTela(frm, caso.pagamento), parcelas);

    // F3 there transmits: the document sent is completed (found nowhere: the key is named).
    presenter.clear();
    presenter.answer(true);
    QTest::keyClick(&frm, Qt::Key_F3);
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_EQ(parcelasGravadas(caso.pagamento), parcelas);
    if (caso.registro == Registro::Sumido) {
        EXPECT_TRUE(mostrou(QStringLiteral("consta na SEFAZ"))) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(mostrou(ChaveEmGrupos(chave))) << textos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
        return;
    }
    ASSERT_EQ(lembra->documentos().size(), 1) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO")), QStringLiteral("FECHADO|100|%1").arg(chave));
}

std::vector<CasoEditor> CasosDoEditor()
{
    std::vector<CasoEditor> casos;
    for (Registro r : {Registro::Achado, Registro::Sumido, Registro::CaminhoDeOutroSistema})
        for (Pagamento p : {Pagamento::Crediario, Pagamento::Cartao})
            casos.push_back({r, p});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Tabela, EditorSomenteLeituraTest, ::testing::ValuesIn(CasosDoEditor()),
                         [](const ::testing::TestParamInfo<CasoEditor>& i) { return NomeDoCaso(i.param); });

// A refusal discards the signed document: the NF-e is corrected in the editor as before.
TEST_F(NFeNaSefazTest, ARefusedNFeIsEditedAgain)
{
    lembra->decidir(225, "Rejeicao: Falha no Schema XML da NFe");
    presenter.answer(true);
    EXPECT_EQ(transmitir(), R::Rejeitada);
    invoices::TFrmCadNFe frm;
    ASSERT_TRUE(frm.Abrir(kVenda));
    EXPECT_FALSE(frm.SomenteLeitura());
    EXPECT_TRUE(filho<QPushButton>(frm, "btnGravar")->isEnabled());
    invoices::TEdicaoNFe edicao(banco());
    edicao.Carregar(kVenda);
    EXPECT_TRUE(edicao.MotivoSomenteLeitura().isEmpty());
    EXPECT_NO_THROW(edicao.RecalcularTotais());
}

} // namespace
} // namespace tolv::test
