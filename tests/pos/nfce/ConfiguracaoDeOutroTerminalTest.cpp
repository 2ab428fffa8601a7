// The shop's terminals on one server: a setting they share saved on another terminal while this
// checkout runs holds at this checkout's next NFC-e, against a SEFAZ that checks the QR code's
// hash with the CSC tokens it holds for the company. A document already handed to SEFAZ is still
// completed as it was signed.
#include "NFCeDoisTerminais.h"

#include "app/sessao/SegredosEmpresa.h"
#include "app/documentos/RegistroVenda.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "support/SegredosTeste.h"

#include <functional>

namespace tolv::test {
namespace {

const QString kNovoCSC = QStringLiteral("NOVOCSC0123456789ABCDEF012345678");

class ConfiguracaoDeOutroTerminal : public NFCeDoisTerminais
{
public:
    // The other terminal's settings screen saves: its statement committed on its own attachment.
    void salvarNoOutroTerminal(const QString& sql, const QVariantList& valores = {})
    {
        db::Transaction t(*outro);
        t.start();
        db::Query q(*outro, t, sql);
        for (int i = 0; i < valores.size(); ++i)
            q.setParam(QStringLiteral("P%1").arg(i), valores.at(i));
        q.execute();
        t.commit();
    }
    // The CSC id 3 and its new token saved on the other terminal, the token sealed as its
    // settings screen seals it.
    void novoCSCNoOutroTerminal()
    {
        salvarNoOutroTerminal(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '000003', NFCE_CSC = :P0 "
                                             "WHERE EMPRESA = 1"),
                              {app::TChaveSegredos::Guardar(*outro, kNovoCSC)});
    }

protected:
    bool fechar() { return criarServico().NFCeEnviar(info()); }
    // The QR code as the DANFCe printed it last.
    QString qrCodeImpresso() const { return impressora.qrCodes.isEmpty() ? QString() : impressora.qrCodes.last(); }
};

struct CasoOutroTerminal
{
    const char* nome;
    std::function<void(ConfiguracaoDeOutroTerminal&)> mudar; // what the other terminal saves
    QMap<int, QString> tokensNaSefaz;                        // the CSC tokens SEFAZ holds afterwards
    const char* qrCode;                                      // the QR code's parameter after the key
};

void PrintTo(const CasoOutroTerminal& caso, std::ostream* os) { *os << caso.nome; }

class ConfiguracaoDeOutroTerminalTest : public ConfiguracaoDeOutroTerminal,
                                        public ::testing::WithParamInterface<CasoOutroTerminal>
{
};

// This checkout was set up (at its opening) with the CSC id 1; the other terminal saves its change;
// the next NFC-e here is hashed and written with what was saved, and SEFAZ authorises it.
TEST_P(ConfiguracaoDeOutroTerminalTest, ProximaNFCeUsaOQueOutroTerminalSalvou)
{
    const CasoOutroTerminal& caso = GetParam();
    caso.mudar(*this);
    lembra->exigirCSC(caso.tokensNaSefaz);

    ASSERT_TRUE(fechar()) << erros.join('\n').toStdString();
    ASSERT_EQ(lembra->documentos().size(), 1);
    EXPECT_EQ(lembra->documentos().first().cStat, 100);
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_SITUACAOCODIGO")), QStringLiteral("TRANSMITIDO|100"));
    const QString chave = lembra->documentos().first().chave;
    const QString qrCode = qrCodeImpresso();
    const qsizetype p = qrCode.indexOf(QStringLiteral("p=") + chave);
    ASSERT_GE(p, 0) << qrCode.toStdString();
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(caso.qrCode)).match(qrCode.mid(p + 2 + chave.size())).hasMatch())
        << qrCode.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ConfiguracaoDeOutroTerminalTest,
    ::testing::Values(
        // The CSC replaced: id 3 and its token (SEFAZ no longer takes id 1).
        CasoOutroTerminal{"NovoCSC", [](ConfiguracaoDeOutroTerminal& t) { t.novoCSCNoOutroTerminal(); },
                          {{3, kNovoCSC}}, "^\\|2\\|2\\|3\\|[0-9A-F]{40}$"},
        // This terminal's QR-code version changed from the other terminal's settings screen.
        CasoOutroTerminal{"VersaoDoQRCodeDoTerminal",
                          [](ConfiguracaoDeOutroTerminal& t) {
                              t.salvarNoOutroTerminal(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = 3 "
                                                                     "WHERE NOME = 'CAIXA01'"));
                          },
                          {{1, kCSCTeste}}, "^\\|3\\|2$"}),
    [](const ::testing::TestParamInfo<CasoOutroTerminal>& i) { return std::string(i.param.nome); });

// An NFC-e handed to SEFAZ with the CSC id 1 (its answer lost) is completed as it was signed after
// the other terminal replaced the CSC: asked for by its key, never composed again with the new one.
// The next sale's NFC-e carries the new id.
TEST_F(ConfiguracaoDeOutroTerminal, DocumentoJaEntregueNaoECompostoDeNovo)
{
    lembra->exigirCSC({{1, kCSCTeste}});
    lembra->perderRespostas(1);
    EXPECT_FALSE(fechar());
    ASSERT_EQ(lembra->documentos().size(), 1);
    const SefazQueLembra::Documento entregue = lembra->documentos().first();

    novoCSCNoOutroTerminal();
    lembra->exigirCSC({{3, kNovoCSC}});
    ASSERT_TRUE(fechar()) << erros.join('\n').toStdString();
    EXPECT_EQ(lembra->envios(), 1) << "the document was composed again";
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_CHAVEACESSO")), QStringLiteral("TRANSMITIDO|") + entregue.chave);
    EXPECT_TRUE(GuardaODocumento(app::TRegistroVenda::Documento(banco(), pdv->FiscalNFe1(), kVenda), entregue));
    EXPECT_TRUE(qrCodeImpresso().contains(QStringLiteral("|2|2|1|"))) << qrCodeImpresso().toStdString();

    // The next sale, on the same running checkout.
    constexpr int kProxima = 2;
    inserir(QStringLiteral("VENDAS"), {{"CODIGO", kProxima},
                                       {"EMPRESA", 1},
                                       {"ID_USUARIO", 5},
                                       {"NOME_TERMINAL", QStringLiteral("CAIXA01")},
                                       {"STATUS", QStringLiteral("ABERTO")},
                                       {"TIPO_NF", QStringLiteral("NFCE")},
                                       {"CFOP", 5102},
                                       {"NUMERO_NOTAFISCAL", kNumero + 1},
                                       {"VALORDINHEIRO", 42.30},
                                       {"TOTAL_NF", 42.30}});
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, STATUS, ID_PRODUTO, DESCRICAO, NCM, CFOP, UND, "
                            "QUANTIDADE, VLR_UNIT, VLR_DESCONTO, ICMS, BASE_ICMS, VLR_ICMS) SELECT :P0, ITEM, EMPRESA, "
                            "STATUS, ID_PRODUTO, DESCRICAO, NCM, CFOP, UND, QUANTIDADE, VLR_UNIT, VLR_DESCONTO, ICMS, "
                            "BASE_ICMS, VLR_ICMS FROM VENDAS_ITENS WHERE CODIGO = :P1"),
             {kProxima, kVenda});
    confirmar();
    pos::TVendaFiscalInfo proxima = info();
    proxima.IDVenda = kProxima;
    proxima.NumeroNotaFiscal = kNumero + 1;
    ASSERT_TRUE(criarServico().NFCeEnviar(proxima)) << erros.join('\n').toStdString();
    ASSERT_EQ(lembra->documentos().size(), 2);
    EXPECT_TRUE(qrCodeImpresso().contains(QStringLiteral("|2|2|3|"))) << qrCodeImpresso().toStdString();
}

} // namespace
} // namespace tolv::test
