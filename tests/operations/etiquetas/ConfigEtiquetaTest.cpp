/*
 * Drives the label layout configuration, its preview calculation and the list of printer ports,
 * and asserts on what ends up stored or computed. A layout goes through Novo or Alterar, then
 * field changes, then Gravar or Cancelar; its own row and its fields live in two datasets of the
 * same object, and the checks often bypass both with SQL on ETIQUETAS and ETIQUETA_CAMPOS. Field
 * rows reach the database as they are added or deleted, so Cancelar on a saved layout does not
 * bring deleted ones back, while pending changes to the layout row are dropped. The last two tests
 * call free functions and need no database.
 */
#include "operations/OperacoesFixture.h"

#include "operations/etiquetas/ConfigEtiqueta.h"
#include "operations/etiquetas/PortasEtiqueta.h"
#include "platform/core/BasePath.h"
#include "platform/devices/PortList.h"
#include "platform/ui/DataSet.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tolv;
using operations::TConfigEtiqueta;
using R = operations::TConfigEtiqueta::TResultado;

namespace {

class ConfigEtiquetaTest : public test::OperacoesFixture
{
protected:
    // The order matters: the base fixture must exist before the user can be inserted, and the
    // session must be open before a layout is saved, because the session's display name "Nome de
    // maria" is what the audit columns are expected to hold.
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarUsuario(1, QStringLiteral("maria"), QStringLiteral("segredo"), QStringLiteral("ADMIN"));
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Nome de maria"), QStringLiteral("maria"), 1);
        // The configuration works on the module's transaction instead of one of its own, which
        // ties its life to the fixture's module.
        config = std::make_unique<TConfigEtiqueta>(modulo.FDTransacao());
        config->Abrir();
    }

    void TearDown() override
    {
        // Released before the base TearDown, since it still refers to the transaction that belongs
        // to the fixture's module.
        config.reset();
        OperacoesFixture::TearDown();
    }

    // A saved layout with these fields (name, line, column, font).
    int criarEtiqueta(const QList<std::tuple<QString, int, int, QString>>& campos)
    {
        // EXPECT is used here and not ASSERT because a fatal assertion returns without a value and
        // cannot compile in a function that returns int. After a failed step the helper therefore
        // goes on and still returns a code.
        config->Novo();
        for (const auto& [nome, linha, coluna, fonte] : campos)
            EXPECT_EQ(config->AdicionarCampo(nome, linha, coluna, fonte), R::Ok);
        EXPECT_EQ(config->Gravar(), R::Ok);
        // Relies on the dataset still standing on the layout just saved; the generated CODIGO is
        // the key the tests use in their SQL.
        return config->QryEtiquetas().value(QStringLiteral("CODIGO")).toInt();
    }

    QStringList campos(int etiqueta)
    {
        return linhas(QStringLiteral("SELECT DESCRICAO, LINHA, COLUNA, FONTES FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0 "
                                     "ORDER BY CODIGO"),
                      {etiqueta});
    }

    std::unique_ptr<TConfigEtiqueta> config;
};

// Novo fills the defaults, so nothing but a field is supplied here; the row read back shows what a
// user gets by saving an untouched new layout.
TEST_F(ConfigEtiquetaTest, NovaEtiquetaGravaValoresDoNovoEAuditoria)
{
    config->Novo();
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("DESCRIÇÃO"), 2, 2, QStringLiteral("3")), R::Ok);
    ASSERT_EQ(config->Gravar(), R::Ok);
    EXPECT_FALSE(config->EmEdicao());
    // The 21 columns come back as one string, so a changed default shows up as a mismatch at its
    // position: width 50, height 30, one column, barcode 8, 2 and 1, then the printer settings and
    // the audit name.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCRICAO, LARGURA, ALTURA, ESQUERDA, TOPO, COLUNAS, ESPACAMENTO, BARRA_ALTURA, "
                                    "BARRA_LARGURA, BARRA_FINA, PORTA, MODELO, DPI, BACKFEED, ORIGEM, PAG_CODIGO, "
                                    "TIPO_ETIQUETA, ORIENTACAO, UNIDADE_MEDIDA, ATIVO, USUARIO_CRIACAO FROM ETIQUETAS")),
              QStringList{QStringLiteral("Nova Etiqueta Elgin L42 Pro|50|30|0|0|1|0|8|2|1|USB:Elgin L42 Pro|etqZPLII|dpi203|bfOn|"
                                         "ogTop|pce850|PRODUTO|RETRATO|MM|SIM|Nome de maria")});
    // Timestamps differ on each run, so they are checked for presence alone.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS WHERE DATA_CRIACAO IS NOT NULL AND "
                                   "DATA_ATUALIZACAO IS NOT NULL")),
              QStringLiteral("1"));
    // The date condition sits in the WHERE clause: a field row without DATA_CRIACAO would drop out
    // and make the list empty. CAMPO reads DESCRICAO without the accents of the field's name,
    // because it holds the column the name maps to.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CAMPO, ATIVO, USUARIO_CRIACAO FROM ETIQUETA_CAMPOS WHERE DATA_CRIACAO IS NOT NULL")),
              QStringList{QStringLiteral("DESCRICAO|SIM|Nome de maria")});
}

TEST_F(ConfigEtiquetaTest, SetimoCampoERecusadoENadaEGravado)
{
    config->Novo();
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(config->AdicionarCampo(QStringLiteral("CÓDIGO"), i, 2, QStringLiteral("2")), R::Ok);
    // Both ways of adding must refuse: NovoCampo, which opens an empty row for editing, and
    // AdicionarCampo, which fills one at once.
    EXPECT_EQ(config->NovoCampo(), R::MaximoCampos);
    EXPECT_EQ(config->AdicionarCampo(QStringLiteral("PREÇO"), 9, 2, QStringLiteral("2")), R::MaximoCampos);
    EXPECT_EQ(TConfigEtiqueta::TextoDoResultado(R::MaximoCampos), QStringLiteral("Máximo de 6 campos por etiqueta!"));
    // The refusal has to come before the insert starts; a row left open in the dataset would be
    // posted by a later operation and become the seventh field.
    EXPECT_FALSE(config->QryCampos().isEditing());
    // Gravar has not been called, yet six rows are found: AdicionarCampo writes each field itself.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_CAMPOS")), QStringLiteral("6"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_CAMPOS WHERE DESCRICAO = 'PREÇO'")), QStringLiteral("0"));
}

TEST_F(ConfigEtiquetaTest, CampoSegueADescricaoAoGravar)
{
    // Pairs of the name the user picks and the column stored in CAMPO. Several do not follow from
    // the spelling, such as PREÇO to PRC_VENDA or LOCALIZAÇÃO to LOCAL_ESTOQUE, so the mapping is
    // a table and not a conversion of the text.
    const std::pair<const char*, const char*> casos[] = {
        {"CÓDIGO", "FK_PRODUTO"},      {"DESCRIÇÃO", "DESCRICAO"}, {"CÓDIGO DE BARRA", "CODIGO_BARRA"},
        {"REFERÊNCIA", "REFERENCIA"},  {"PREÇO", "PRC_VENDA"},     {"UNIDADE", "UNIDADE"},
        {"GRUPO", "GRUPO"},            {"LOCALIZAÇÃO", "LOCAL_ESTOQUE"}};
    for (const auto& [descricao, campo] : casos) {
        SCOPED_TRACE(descricao);
        // Each pair gets a layout of its own, and the query filters by its code; without the
        // filter the fields of earlier rounds would be read too.
        const int etiqueta = criarEtiqueta({{QString::fromUtf8(descricao), 1, 1, QStringLiteral("2")}});
        EXPECT_EQ(valor(QStringLiteral("SELECT CAMPO FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0"), {etiqueta}),
                  QLatin1String(campo));
    }
    // A name without a queue column leaves CAMPO as it was.
    const int atacado = criarEtiqueta({{QStringLiteral("PREÇO ATACADO"), 1, 1, QStringLiteral("2")}});
    // "<null>" is how the helper spells a NULL column, which keeps it apart from an empty text.
    EXPECT_EQ(valor(QStringLiteral("SELECT CAMPO FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0"), {atacado}),
              QStringLiteral("<null>"));

    // Changing the name of a saved field changes its column.
    ASSERT_EQ(config->Alterar(), R::Ok);
    // The layout has one field, so the current row is the one to change. The edit is left open on
    // purpose: Gravar has to post it and derive CAMPO again from the new name.
    config->QryCampos().edit();
    config->QryCampos().setValue(QStringLiteral("DESCRICAO"), QStringLiteral("GRUPO"));
    ASSERT_EQ(config->Gravar(), R::Ok);
    EXPECT_EQ(valor(QStringLiteral("SELECT CAMPO FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0"), {atacado}),
              QStringLiteral("GRUPO"));
}

TEST_F(ConfigEtiquetaTest, ExportarEImportarEmOutraEtiquetaCopiaTamanhosECampos)
{
    config->Novo();
    auto& e = config->QryEtiquetas();
    // These sizes differ from the defaults of Novo (50, 30, 0, 0, 1, 8, 2, 1), so a value the
    // import failed to carry over could not pass by matching a default. The fractions 60.5 and 1.5
    // also exercise the decimal format.
    e.setValue(QStringLiteral("LARGURA"), 60.5);
    e.setValue(QStringLiteral("ALTURA"), 35);
    e.setValue(QStringLiteral("ESQUERDA"), 1.5);
    e.setValue(QStringLiteral("TOPO"), 3);
    e.setValue(QStringLiteral("COLUNAS"), 2);
    e.setValue(QStringLiteral("BARRA_ALTURA"), 9);
    e.setValue(QStringLiteral("BARRA_LARGURA"), 3);
    e.setValue(QStringLiteral("BARRA_FINA"), 1.5);
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("DESCRIÇÃO"), 2, 3, QStringLiteral("3")), R::Ok);
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("PREÇO"), 8, 4, QStringLiteral("4")), R::Ok);
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("CÓDIGO DE BARRA"), 12, 5, QStringLiteral("2")), R::Ok);
    ASSERT_EQ(config->Gravar(), R::Ok);
    // Read now, because creating the second layout moves the dataset to another row and the
    // reference e follows it.
    const int origem = e.value(QStringLiteral("CODIGO")).toInt();
    const QString arquivo = home.file(QStringLiteral("etiqueta.ini"));
    config->Exportar(arquivo);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Decimals are written with a point whatever the display uses, and Quantidade holds the number
    // of fields, three here.
    EXPECT_TRUE(texto.contains(QStringLiteral("Largura=60.5"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("BarraFina=1.5")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Quantidade=3")));
    // Printer settings belong to the machine and not to the layout, so the file must not mention
    // them; the search ignores case to catch other spellings.
    EXPECT_FALSE(texto.contains(QStringLiteral("Porta"), Qt::CaseInsensitive));
    EXPECT_FALSE(texto.contains(QStringLiteral("Modelo"), Qt::CaseInsensitive));

    // The target: other printer settings and one field of its own.
    const int destino = criarEtiqueta({{QStringLiteral("GRUPO"), 1, 1, QStringLiteral("9")}});
    // The target is changed behind the dataset's back. Without the refresh that follows, the
    // dataset would still hold the old printer settings, and without locating the code the edit
    // might start on another layout.
    executar(QStringLiteral("UPDATE ETIQUETAS SET DESCRICAO = 'GONDOLA', MODELO = 'etqPpla', PORTA = 'LPT1', DPI = 'dpi300', "
                            "BACKFEED = 'bfOff', ORIGEM = 'ogBottom', PAG_CODIGO = 'pce437' WHERE CODIGO = :P0"),
             {destino});
    config->QryEtiquetas().refresh();
    ASSERT_TRUE(config->QryEtiquetas().locate(QStringLiteral("CODIGO"), destino));
    ASSERT_EQ(config->Alterar(), R::Ok);
    ASSERT_EQ(config->Importar(arquivo), R::Ok);
    ASSERT_EQ(config->Gravar(), R::Ok);

    const QString medidas = QStringLiteral("SELECT LARGURA, ALTURA, ESQUERDA, TOPO, COLUNAS, BARRA_ALTURA, BARRA_LARGURA, "
                                           "BARRA_FINA FROM ETIQUETAS WHERE CODIGO = :P0");
    // The import replaces instead of adding: the target's own GRUPO field is gone and three fields
    // remain, not four. The measures match the source, while the name and the six printer columns
    // keep the values set by the UPDATE.
    EXPECT_EQ(linhas(medidas, {destino}), linhas(medidas, {origem}));
    EXPECT_EQ(campos(destino), campos(origem));
    EXPECT_EQ(campos(destino).size(), 3);
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCRICAO, MODELO, PORTA, DPI, BACKFEED, ORIGEM, PAG_CODIGO FROM ETIQUETAS "
                                    "WHERE CODIGO = :P0"),
                     {destino}),
              QStringList{QStringLiteral("GONDOLA|etqPpla|LPT1|dpi300|bfOff|ogBottom|pce437")});
}

TEST_F(ConfigEtiquetaTest, ImportarLeNumerosComVirgulaEArquivoSemCamposApagaOsCampos)
{
    const int etiqueta = criarEtiqueta({{QStringLiteral("CÓDIGO"), 2, 2, QStringLiteral("2")},
                                        {QStringLiteral("PREÇO"), 8, 2, QStringLiteral("4")}});
    const QString arquivo = home.file(QStringLiteral("sem-campos.ini"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The width uses a decimal comma, which must read as 45.5. The height, the barcode sizes and
    // the fields are left out, so the same file also shows what happens to absent values.
    f.write("[Etiqueta]\r\nLargura=45,5\r\nColunas=3\r\n");
    f.close();

    ASSERT_EQ(config->Alterar(), R::Ok);
    ASSERT_EQ(config->Importar(arquivo), R::Ok);
    EXPECT_TRUE(config->QryCampos().isEmpty());
    // An import may leave the layout without fields; it succeeds, and it is the validation that
    // then stops the layout from being saved.
    EXPECT_EQ(config->Validar(), R::SemCampos);
    // Cancelling does not restore the two fields: the import had already deleted their rows, so
    // the count stays 0.
    config->Cancelar();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0"), {etiqueta}),
              QStringLiteral("0"));

    // The sizes are read while the layout is being edited; the ones the file lacks take the defaults.
    ASSERT_EQ(config->Alterar(), R::Ok);
    ASSERT_EQ(config->Importar(arquivo), R::Ok);
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("CÓDIGO"), 1, 1, QStringLiteral("2")), R::Ok);
    ASSERT_EQ(config->Gravar(), R::Ok);
    // 45.5 and 3 come from the file; height 30 and barcode 8, 2 and 1 are the defaults filled in
    // for what it lacks.
    EXPECT_EQ(linhas(QStringLiteral("SELECT LARGURA, ALTURA, COLUNAS, BARRA_ALTURA, BARRA_LARGURA, BARRA_FINA FROM ETIQUETAS "
                                    "WHERE CODIGO = :P0"),
                     {etiqueta}),
              QStringList{QStringLiteral("45.5|30|3|8|2|1")});
}

TEST_F(ConfigEtiquetaTest, AjusteAutomaticoEspalhaOsCamposPelaAltura)
{
    const int etiqueta = criarEtiqueta({{QStringLiteral("CÓDIGO"), 0, 7, QStringLiteral("2")},
                                        {QStringLiteral("DESCRIÇÃO"), 0, 7, QStringLiteral("2")},
                                        {QStringLiteral("PREÇO"), 0, 7, QStringLiteral("2")},
                                        {QStringLiteral("GRUPO"), 0, 7, QStringLiteral("2")}});
    config->AjustarCamposAutomaticamente();
    EXPECT_EQ(linhas(QStringLiteral("SELECT LINHA, COLUNA FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0 ORDER BY CODIGO"),
                     {etiqueta}),
              (QStringList{QStringLiteral("2|2"), QStringLiteral("9|2"), QStringLiteral("16|2"), QStringLiteral("23|2")}));
}

TEST_F(ConfigEtiquetaTest, TemplatesSomamCamposEPresetsOsSubstituem)
{
    config->Novo();
    // The template name is accepted in lower case. Applying it also posts the new layout, so the
    // CODIGO read next already has field rows pointing to it.
    ASSERT_EQ(config->AplicarTemplate(QStringLiteral("padrao")), R::Ok);
    const int etiqueta = config->QryEtiquetas().value(QStringLiteral("CODIGO")).toInt();
    // the template's label is read at the checkout: it carries the barcode, with its sizes
    EXPECT_EQ(campos(etiqueta), (QStringList{QStringLiteral("CÓDIGO|2|2|2"), QStringLiteral("DESCRIÇÃO|5|2|3"),
                                             QStringLiteral("PREÇO|8|2|4"), QStringLiteral("CÓDIGO DE BARRA|12|2|2")}));
    EXPECT_EQ(config->QryEtiquetas().value(QStringLiteral("BARRA_ALTURA")).toDouble(), 8);
    // a second one would pass the six fields: refused whole, nothing added
    EXPECT_EQ(config->AplicarTemplate(QStringLiteral("PADRAO")), R::MaximoCampos);
    // Four fields plus another four would make eight. The limit is checked for the template as a
    // whole, so it does not fill the two free places and then stop; COMPACTO, with two fields,
    // fits exactly.
    EXPECT_EQ(campos(etiqueta).size(), 4);
    ASSERT_EQ(config->AplicarTemplate(QStringLiteral("COMPACTO")), R::Ok);
    EXPECT_EQ(campos(etiqueta).size(), 6);

    EXPECT_EQ(config->AplicarTemplate(QStringLiteral("GRANDE")), R::TemplateInexistente);
    EXPECT_EQ(TConfigEtiqueta::TextoDoResultado(R::TemplateInexistente),
              QStringLiteral("Template não encontrado! Use: PADRAO ou COMPACTO"));
    EXPECT_EQ(config->AplicarPreset(QStringLiteral("GRANDE")), R::TipoInvalido);
    EXPECT_EQ(TConfigEtiqueta::TextoDoResultado(R::TipoInvalido),
              QStringLiteral("Tipo de etiqueta inválido! Use: PRODUTO, PRECO ou PROMOCAO"));
    // Unknown names are refused before anything changes, and the six fields are still there.
    // GRANDE gives a different result for a template than for a preset, each with the message
    // listing its own valid names.
    EXPECT_EQ(campos(etiqueta).size(), 6);

    // A value away from the default, to show that the preset resets the sizes too: the row read
    // below has 8 again, and the six fields have become the preset's four.
    config->QryEtiquetas().setValue(QStringLiteral("BARRA_ALTURA"), 20);
    ASSERT_EQ(config->AplicarPreset(QStringLiteral("PRODUTO")), R::Ok);
    ASSERT_EQ(config->Gravar(), R::Ok);
    EXPECT_EQ(campos(etiqueta), (QStringList{QStringLiteral("CÓDIGO|2|2|2"), QStringLiteral("DESCRIÇÃO|5|2|3"),
                                             QStringLiteral("PREÇO|8|2|4"), QStringLiteral("CÓDIGO DE BARRA|12|2|2")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT LARGURA, ALTURA, COLUNAS, BARRA_ALTURA, BARRA_LARGURA, BARRA_FINA FROM ETIQUETAS "
                                    "WHERE CODIGO = :P0"),
                     {etiqueta}),
              QStringList{QStringLiteral("50|30|1|8|2|1")});

    ASSERT_EQ(config->Alterar(), R::Ok);
    ASSERT_EQ(config->AplicarTemplate(QStringLiteral("COMPACTO")), R::Ok);
    ASSERT_EQ(config->Gravar(), R::Ok);
    EXPECT_EQ(campos(etiqueta).size(), 6);
    // A template adds its fields to those present (4 + 2 = 6) but overwrites the sizes, here with
    // 30 by 20 in two columns.
    EXPECT_EQ(linhas(QStringLiteral("SELECT LARGURA, ALTURA, COLUNAS FROM ETIQUETAS WHERE CODIGO = :P0"), {etiqueta}),
              QStringList{QStringLiteral("30|20|2")});
}

TEST_F(ConfigEtiquetaTest, ValidacaoRecusaENaoGrava)
{
    // One broken layout: preparar spoils a valid one that is in edit, and esperado and mensagem
    // are the result and the text the user must get.
    struct Caso
    {
        const char* nome;
        std::function<void(TConfigEtiqueta&)> preparar;
        R esperado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"largura zero", [](TConfigEtiqueta& c) { c.QryEtiquetas().setValue(QStringLiteral("LARGURA"), 0); },
         R::DimensoesInvalidas, "Dimensões da etiqueta devem ser maiores que zero."},
        {"sem campos", [](TConfigEtiqueta& c) {
             // ExcluirCampo removes the current row, so the row is chosen first. The height of 99
             // is valid in itself; it is a pending change whose disappearance shows that Cancelar
             // undoes the layout row.
             c.QryCampos().setCurrentRow(0);
             c.ExcluirCampo();
             c.QryEtiquetas().setValue(QStringLiteral("ALTURA"), 99);
         },
         R::SemCampos, "Configure pelo menos um campo para a etiqueta."},
        {"linha negativa", [](TConfigEtiqueta& c) {
             c.QryEtiquetas().setValue(QStringLiteral("ALTURA"), 99);
             c.QryCampos().setCurrentRow(0);
             // The negative line is left unposted, so the validation has to see values still being
             // edited, not just stored ones.
             c.QryCampos().edit();
             c.QryCampos().setValue(QStringLiteral("LINHA"), -1);
         },
         R::PosicaoNegativa, "Posições dos campos devem ser positivas."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int etiqueta = criarEtiqueta({{QStringLiteral("CÓDIGO"), 2, 2, QStringLiteral("2")}});
        ASSERT_EQ(config->Alterar(), R::Ok);
        caso.preparar(*config);
        EXPECT_EQ(config->Gravar(), caso.esperado);
        EXPECT_EQ(TConfigEtiqueta::TextoDoResultado(caso.esperado), QString::fromUtf8(caso.mensagem));
        // A refused save keeps the layout in edit, so the user can correct it without starting
        // over.
        EXPECT_TRUE(config->EmEdicao());
        config->Cancelar();
        EXPECT_EQ(linhas(QStringLiteral("SELECT LARGURA, ALTURA FROM ETIQUETAS WHERE CODIGO = :P0"), {etiqueta}),
                  QStringList{QStringLiteral("50|30")});
        EXPECT_EQ(valor(QStringLiteral("SELECT LINHA FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :P0"), {etiqueta}),
                  caso.esperado == R::SemCampos ? QStringLiteral("<nenhuma>") : QStringLiteral("2"));
    }
}

TEST_F(ConfigEtiquetaTest, PreviaDeTresColunasMostraTresAmostrasEACodigoDeBarras)
{
    config->Novo();
    auto& e = config->QryEtiquetas();
    e.setValue(QStringLiteral("COLUNAS"), 3);
    e.setValue(QStringLiteral("ESQUERDA"), 4);
    e.setValue(QStringLiteral("TOPO"), 6);
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("DESCRIÇÃO"), 2, 3, QStringLiteral("3")), R::Ok);
    ASSERT_EQ(config->AdicionarCampo(QStringLiteral("CÓDIGO DE BARRA"), 12, 4, QStringLiteral("2")), R::Ok);
    const operations::TPreviaEtiqueta previa = config->Previa();
    EXPECT_TRUE(e.isEditing()); // posted for the preview, then back in edit

    ASSERT_EQ(previa.Amostras.size(), 3);
    // The preview uses 5 pixels per unit of size: 50 by 30 becomes 250 by 150. ESQUERDA and TOPO
    // place the first panel at (4, 6) without being scaled.
    EXPECT_EQ(previa.Amostras[0].Painel, QRect(4, 6, 250, 150));
    // QRect::right() is left + width - 1, hence the + 1 before the gap of 4. The first panel spans
    // 4 to 253, so the second starts at 258 and the third at 512.
    EXPECT_EQ(previa.Amostras[1].Painel.left(), previa.Amostras[0].Painel.right() + 1 + 4);
    EXPECT_EQ(previa.Amostras[2].Painel.left(), previa.Amostras[1].Painel.right() + 1 + 4);
    for (const auto& amostra : previa.Amostras) {
        // A sample carries five text slots however many fields exist. Slot 1 is hidden here
        // because the second field is the barcode, which is drawn through Barra, and Barra.Campo
        // holds its zero-based index.
        ASSERT_EQ(amostra.Textos.size(), 5);
        EXPECT_TRUE(amostra.Textos[0].Visivel);
        EXPECT_EQ(amostra.Textos[0].Texto, QStringLiteral("DESCRIÇÃO"));
        EXPECT_EQ(amostra.Textos[0].Area.topLeft(), QPoint(15, 10));
        EXPECT_EQ(amostra.Textos[0].TamanhoFonte, 15);
        EXPECT_FALSE(amostra.Textos[1].Visivel);
        EXPECT_TRUE(amostra.Barra.Visivel);
        EXPECT_EQ(amostra.Barra.Area, QRect(20, 60, 80, 40));
        EXPECT_EQ(amostra.Barra.Campo, 1);
    }
}

TEST(CalcularPrevia, AmostrasPorColunasESextoCampo)
{
    using operations::TCampoPrevia;
    const QList<TCampoPrevia> seis{{QStringLiteral("A"), 1, 1, QStringLiteral("2")}, {QStringLiteral("B"), 1, 1, QStringLiteral("x")},
                                   {QStringLiteral("C"), 1, 1, QStringLiteral("2")}, {QStringLiteral("D"), 1, 1, QStringLiteral("2")},
                                   {QStringLiteral("E"), 1, 1, QStringLiteral("2")}, {QStringLiteral("F"), 1, 1, QStringLiteral("2")}};
    // Column count and samples expected: zero counts as one, one to three give as many samples,
    // and four or a negative number gives none.
    const std::pair<int, int> colunas[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& [cols, amostras] : colunas) {
        operations::TDadosPrevia dados;
        dados.LARGURA = 50;
        dados.ALTURA = 30;
        dados.COLUNAS = cols;
        EXPECT_EQ(operations::CalcularPrevia(dados, seis).Amostras.size(), amostras) << cols;
    }
    operations::TDadosPrevia dados;
    const auto amostra = operations::CalcularPrevia(dados, seis).Amostras.value(0);
    EXPECT_EQ(amostra.Textos[1].TamanhoFonte, 10); // a font that is not a number counts as 2
    EXPECT_EQ(amostra.Textos[4].Texto, QStringLiteral("E"));
    EXPECT_FALSE(amostra.Barra.Visivel); // the sixth, not a barcode, is not shown

    QList<TCampoPrevia> comBarra = seis;
    // Index 5 is the sixth field. It has no text slot, yet it is shown once it is the barcode,
    // because the barcode has a place of its own.
    comBarra[5].DESCRICAO = operations::NomeCampoCodigoBarra();
    EXPECT_TRUE(operations::CalcularPrevia(dados, comBarra).Amostras.value(0).Barra.Visivel);
}

TEST(PortasEtiqueta, FilasUsbPrimeiroDepoisAsOutrasEOsExemplos)
{
    test::TempHome home;
    QList<devices::PortInfo> achadas;
    // The flag at the end marks a USB port. A flagged print queue moves to the front and changes
    // its prefix, RAW:Zebra to USB:Zebra; the flagged serial device keeps its path, and the
    // unflagged queue stays as RAW.
    achadas << devices::PortInfo{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("adaptador"), true}
            << devices::PortInfo{QStringLiteral("RAW:Escritorio"), QStringLiteral("laser"), false}
            << devices::PortInfo{QStringLiteral("RAW:Zebra"), QStringLiteral("etiquetas"), true};
    EXPECT_EQ(operations::PortasEtiqueta(achadas),
              (QStringList{QStringLiteral("USB:Zebra"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("RAW:Escritorio"),
                           QStringLiteral("LPT1"), QStringLiteral("\\\\localhost\\L42"), core::basePath() + QStringLiteral("/teste.txt"),
                           QStringLiteral("TCP:192.168.0.100:9100")}));
    // The ports found depend on the machine running the test, so only the fixed example at the end
    // of the list can be checked.
    EXPECT_TRUE(operations::ListarPortasEtiqueta().endsWith(QStringLiteral("TCP:192.168.0.100:9100")));
}

} // namespace
