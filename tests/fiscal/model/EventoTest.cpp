/*
 * Exercises the fiscal event model in memory, from the fields and setters a caller writes to the
 * values the getters give back. TInfEvento answers with an issuing body, a code and descriptions
 * that depend on its event type, its access key or both, while its detEvento part holds the
 * correction-letter text and the nested lists. The last tests fill an object, Assign it to another
 * and change the copy, so a list shared between the two would show up in the source.
 */
#include "fiscal/model/Evento.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace tolv::fiscal;
using namespace tolv::fiscal::evento;
using tolv::core::Currency;

TEST(EventoModelo, OrgaoVemDaChaveEnquantoNaoInformado)
{
    using E = TFiscalTipoEvento;
    // The first two digits of the access key are the state code, so 35 is the body expected when
    // none was given.
    const char* const kChave = "35250112345678000199550010000000011000000019";
    const struct
    {
        // Zero stands for "not given"; a nonzero value wins over the key, as the row with 91
        // shows.
        int cOrgao;
        // The key gives a body only when it starts with two ASCII digits: "5" is too short and
        // "3X" has one digit, so both leave 0.
        const char* chNFe;
        E tipo;
        int esperado;
    } casos[] = {
        {0, kChave, E::teNaoMapeado, 35},
        {0, kChave, E::teCancelamento, 35},
        {0, kChave, E::teCCe, 35},
        {91, kChave, E::teCancelamento, 91},
        {0, "5", E::teNaoMapeado, 0},
        {0, "", E::teNaoMapeado, 0},
        {0, "X5250112345678000199550010000000011000000019", E::teNaoMapeado, 0},
        {0, "3X", E::teNaoMapeado, 0},
        {0, "\u0663\u0665", E::teNaoMapeado, 0}, // digits, but not ASCII ones
        // The recipient's manifestations go to the Ambiente Nacional, whatever the key's state.
        {0, kChave, E::teManifDestConfirmacao, 91},
        {0, kChave, E::teManifDestCiencia, 91},
        {0, kChave, E::teManifDestDesconhecimento, 91},
        {0, kChave, E::teManifDestOperNaoRealizada, 91},
        {0, "", E::teManifDestCiencia, 91},
        // Events of the national service that are not manifestations keep the key's state.
        {0, kChave, E::teEPECNFe, 35},
        {0, kChave, E::teComprEntregaNFe, 35},
    };
    for (const auto& caso : casos) {
        // The body is set before the key and the type, so cOrgao() has to work out its answer when
        // read; a value fixed inside SetcOrgao would miss both.
        TInfEvento evento;
        evento.SetcOrgao(caso.cOrgao);
        // Decoding as UTF-8 keeps each Arabic-Indic digit a single character, which a Unicode-wide
        // digit test would accept; byte-wise decoding would lose that case.
        evento.chNFe = QString::fromUtf8(caso.chNFe);
        evento.tpEvento = caso.tipo;
        EXPECT_EQ(evento.cOrgao(), caso.esperado) << caso.cOrgao << " " << caso.chNFe << " " << evento.TipoEvento().toStdString();
    }
}

TEST(EventoModelo, TipoEventoEhOCodigoDoTipo)
{
    // One object is reused for three types, so a code cached from the first reading would fail the
    // later ones.
    TInfEvento evento;
    evento.tpEvento = TFiscalTipoEvento::teCancelamento;
    EXPECT_EQ(evento.TipoEvento(), "110111");
    evento.tpEvento = TFiscalTipoEvento::teCCe;
    EXPECT_EQ(evento.TipoEvento(), "110110");
    evento.tpEvento = TFiscalTipoEvento::teAtualizacaoDataPrevisaoEntrega;
    EXPECT_EQ(evento.TipoEvento(), "112150");
}

TEST(EventoModelo, CondicaoDeUsoVaziaGuardaOTextoDaCartaDeCorrecao)
{
    TDetEvento det;
    EXPECT_TRUE(det.xCondUso().isEmpty()); // empty until written

    // The replacement happens on writing, not on reading: the same getter returned empty text just
    // before this call.
    det.SetxCondUso(QString());
    const QString fixo = det.xCondUso();
    EXPECT_TRUE(fixo.startsWith("A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N"));
    EXPECT_TRUE(fixo.endsWith("III - a data de emissao ou de saida."));
    // The start and end pin the wording itself; this line ties the stored text to the whole
    // constant.
    EXPECT_EQ(fixo, QString::fromLatin1(CondicaoUsoCCe));

    det.SetxCondUso("Outro texto");
    EXPECT_EQ(det.xCondUso(), "Outro texto");
    det.SetxCondUso(" ");
    EXPECT_EQ(det.xCondUso(), " "); // only the empty text is replaced
}

TEST(EventoModelo, DescricoesPorTipoDeEvento)
{
    using E = TFiscalTipoEvento;
    const struct
    {
        E tipo;
        // Expected from DescEvento(), which leaves the text empty for types without a description,
        // such as teGTV.
        const char* desc;
        // Expected from the static DescricaoTipoEvento, which falls back to "Não Definido". The
        // two texts are independent: teAtualizacaoDataPrevisaoEntrega has the first and lacks the
        // second, and teCCe differs in wording and case.
        const char* descricao;
    } casos[] = {
        {E::teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
        {E::teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e"},
        {E::teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
        {E::teEPEC, "EPEC", "EPEC"},
        {E::teEPECNFe, "EPEC", "EPEC"},
        {E::teRegistroPassagemNFe, "Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"},
        {E::teCancGenerico, "Cancelamento de Evento", "Evento de Cancelamento"},
        {E::teAtualizacaoDataPrevisaoEntrega, "Atualização da Data de Previsão de Entrega", "Não Definido"},
        {E::teMDFeCancelado2, "MDF-e Cancelado", "MDF-e Cancelado"},
        {E::teEventoFiscoCPP2, "Evento Fisco", "Evento Fisco"},
        {E::teConcFinanceira, "ECONF", "ECONF"},
        {E::teCancConcFinanceira, "Cancelamento Conciliação Financeira", "Cancelamento Conciliação Financeira"},
        {E::teManifPedTransfCredCBSSucessao,
         "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão",
         "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão"},
        {E::teNaoMapeado, "", "Não Definido"},
        {E::teGTV, "", "Não Definido"},
        {E::teCancComprEntrega, "", "Não Definido"},
    };
    for (const auto& caso : casos) {
        TInfEvento evento;
        evento.tpEvento = caso.tipo;
        EXPECT_EQ(evento.DescEvento(), QString::fromUtf8(caso.desc)) << caso.desc;
        EXPECT_EQ(TInfEvento::DescricaoTipoEvento(caso.tipo), QString::fromUtf8(caso.descricao)) << caso.desc;
    }
}

TEST(EventoModelo, AssignDoEventoEhProfundo)
{
    TInfEvento origem;
    // With the body left at 0, the 43 expected from the copy can come only from the copied key.
    origem.SetcOrgao(0);
    origem.chNFe = "43250112345678000199550010000000011000000019";
    origem.tpEvento = TFiscalTipoEvento::teSolicApropCredPres;
    origem.detEvento.SetxCondUso("uso");
    origem.detEvento.itemPedido.New().qtdeItem = Currency(2);
    // New() returns a reference to the item inside the list, so filling it here changes the list's
    // own element.
    TgCredPresCollectionItem& cred = origem.detEvento.gCredPres.New();
    cred.nItem = 1;
    cred.gIBS.pCredPres = 1.5;
    TgConsumoCollectionItem& consumo = origem.detEvento.gConsumo.New();
    consumo.gControleEstoque.qConsumo = 3;
    consumo.DFeReferenciado.nItem = 7;
    origem.detEvento.autXML.New().CNPJCPF = "12345678000199";

    TInfEvento copia;
    // The target starts with two items so that Assign must replace them: the count has to end at
    // 1, not 3.
    copia.detEvento.gCredPres.New();
    copia.detEvento.gCredPres.New();
    copia.Assign(origem);

    EXPECT_EQ(copia.cOrgao(), 43);
    EXPECT_EQ(copia.detEvento.xCondUso(), "uso");
    // ASSERT stops the test here on a wrong count, before the lines below index into the list.
    ASSERT_EQ(copia.detEvento.gCredPres.Count(), 1);
    EXPECT_EQ(copia.detEvento.gCredPres[0].gIBS.pCredPres, 1.5);
    EXPECT_EQ(copia.detEvento.gConsumo[0].DFeReferenciado.nItem, 7);
    EXPECT_EQ(copia.detEvento.autXML[0].CNPJCPF, "12345678000199");

    // Changes go to the copy at several depths; the source must still hold 1.5, 3, 2 and one
    // autXML entry afterwards.
    copia.detEvento.gCredPres[0].gIBS.pCredPres = 9;
    copia.detEvento.gConsumo[0].gControleEstoque.qConsumo = 9;
    copia.detEvento.itemPedido[0].qtdeItem = Currency(9);
    copia.detEvento.autXML.Clear();
    EXPECT_EQ(origem.detEvento.gCredPres[0].gIBS.pCredPres, 1.5);
    EXPECT_EQ(origem.detEvento.gConsumo[0].gControleEstoque.qConsumo, 3);
    EXPECT_EQ(origem.detEvento.itemPedido[0].qtdeItem, Currency(2));
    EXPECT_EQ(origem.detEvento.autXML.Count(), 1);

    // Nothing was added to gCredito, so even index 0 is out of range and raises instead of
    // creating an item.
    EXPECT_THROW(origem.detEvento.gCredito[0], tolv::core::ArgumentError);
}

TEST(EventoModelo, RetornoCopiaAsChavesPendentes)
{
    TRetInfEvento origem;
    origem.cStat = 135;
    origem.XML = QByteArray("<retEvento/>");
    origem.chNFePend.New().ChavePend = "1";
    origem.chNFePend.New().ChavePend = "2";
    TRetInfEvento copia;
    copia.Assign(origem);
    // Changing the first pending key after the copy shows that the two results do not share their
    // items: the source still reads "1".
    copia.chNFePend[0].ChavePend = "x";
    EXPECT_EQ(copia.cStat, 135);
    EXPECT_EQ(copia.XML, QByteArray("<retEvento/>"));
    EXPECT_EQ(copia.chNFePend.Count(), 2);
    EXPECT_EQ(origem.chNFePend[0].ChavePend, "1");
}
