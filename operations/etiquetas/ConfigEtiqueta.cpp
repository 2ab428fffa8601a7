/*
 * Edits label layouts and their fields through two linked data sets on one transaction: the field
 * list is reopened for the layout that is current. A new layout is posted before its first field,
 * because the field needs the layout's code as foreign key, and goes back into edit afterwards.
 * Templates, presets and import set the sizes and then add fields through AdicionarCampo, which
 * fills the row opened by NovoCampo and posts it with GravarCampo. Gravar validates, posts and
 * commits; Cancelar drops pending edits and deletes a new layout that was already posted.
 */
#include "operations/etiquetas/ConfigEtiqueta.h"

#include "app/banco/TransacaoPropria.h"
#include "app/telas/GuardaUsuario.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/core/IniFile.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"

#include <QDateTime>
#include <cmath>

namespace tolv::operations {

namespace {

const QString kEtiqueta = QStringLiteral("Etiqueta");
const QString kCampos = QStringLiteral("Campos");

// One field of a model. The text holds UTF-8 accents and must be read with fromUtf8; the print
// column is not stored, as the methods that apply a model use 2 for each field.
struct TCampoModelo
{
    const char* Descricao;
    int Linha;
    const char* Fonte;
};

// A ready layout: sizes, number of columns and fields. Nome is compared as Latin-1 with capitals,
// so a new entry needs a plain name in capitals.
struct TModelo
{
    const char* Nome;
    double Largura;
    double Altura;
    int Colunas;
    bool Barra; // sets the barcode 8/2/1
    QList<TCampoModelo> Campos;
};

// Models for AplicarTemplate, which adds their fields to those the layout already has.
const QList<TModelo>& Templates()
{
    static const QList<TModelo> lista{
        // A product's label is read at the checkout by its barcode: the template carries it.
        {"PADRAO", 50, 30, 1, true,
         {{"CÓDIGO", 2, "2"}, {"DESCRIÇÃO", 5, "3"}, {"PREÇO", 8, "4"}, {"CÓDIGO DE BARRA", 12, "2"}}},
        {"COMPACTO", 30, 20, 2, false, {{"DESCRIÇÃO", 2, "2"}, {"PREÇO", 6, "3"}}},
    };
    return lista;
}

// Models for AplicarPreset, which replaces the layout's fields.
const QList<TModelo>& Presets()
{
    static const QList<TModelo> lista{
        {"PRODUTO", 50, 30, 1, true,
         {{"CÓDIGO", 2, "2"}, {"DESCRIÇÃO", 5, "3"}, {"PREÇO", 8, "4"}, {"CÓDIGO DE BARRA", 12, "2"}}},
        {"PRECO", 40, 25, 2, false, {{"DESCRIÇÃO", 2, "2"}, {"PREÇO", 6, "5"}}},
        {"PROMOCAO", 60, 40, 1, false, {{"DESCRIÇÃO", 2, "3"}, {"PREÇO", 8, "6"}, {"CÓDIGO DE BARRA", 15, "2"}}},
    };
    return lista;
}

// The comparison is exact, so callers convert the name to capitals first. The pointer leads into a
// static list and stays valid; null means there is no such name.
const TModelo* Procurar(const QList<TModelo>& ALista, const QString& ANome)
{
    for (const TModelo& m : ALista)
        if (ANome == QLatin1String(m.Nome))
            return &m;
    return nullptr;
}

// Numbers always with "." in the file.
QString Numero(double AValor) { return QString::number(AValor, 'g', 15); }

} // namespace

// Ok gives an empty text. The limit of fields is written out in its message, apart from the
// MaximoCampos constant that the methods compare with, so the two have to change together.
QString TConfigEtiqueta::TextoDoResultado(TResultado AResultado)
{
    switch (AResultado) {
    case TResultado::Ok: return {};
    case TResultado::SemEtiqueta: return QStringLiteral("Nenhuma etiqueta selecionada.");
    case TResultado::MaximoCampos: return QStringLiteral("Máximo de 6 campos por etiqueta!");
    case TResultado::TemplateInexistente: return QStringLiteral("Template não encontrado! Use: PADRAO ou COMPACTO");
    case TResultado::TipoInvalido: return QStringLiteral("Tipo de etiqueta inválido! Use: PRODUTO, PRECO ou PROMOCAO");
    case TResultado::DimensoesInvalidas: return QStringLiteral("Dimensões da etiqueta devem ser maiores que zero.");
    case TResultado::SemCampos: return QStringLiteral("Configure pelo menos um campo para a etiqueta.");
    case TResultado::PosicaoNegativa: return QStringLiteral("Posições dos campos devem ser positivas.");
    }
    return {};
}

// Both sets work on the caller's transaction, which must outlive this object. The second query
// depends on :CODIGO, set by AbrirCampos before each opening.
TConfigEtiqueta::TConfigEtiqueta(db::Transaction& ATransacao)
    : FTransacao(ATransacao), FEtiquetas(std::make_unique<ui::DataSet>()), FCampos(std::make_unique<ui::DataSet>())
{
    FEtiquetas->setTransaction(ATransacao);
    FEtiquetas->setSql(QStringLiteral("SELECT * FROM ETIQUETAS ORDER BY CODIGO"));
    FEtiquetas->setUpdateTable(QStringLiteral("ETIQUETAS"), QStringLiteral("CODIGO"));
    FCampos->setTransaction(ATransacao);
    FCampos->setSql(QStringLiteral("SELECT * FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :CODIGO ORDER BY CODIGO"));
    FCampos->setUpdateTable(QStringLiteral("ETIQUETA_CAMPOS"), QStringLiteral("CODIGO"));

    // The field list always shows the fields of the current layout.
    QObject::connect(FEtiquetas.get(), &ui::DataSet::currentChanged, FCampos.get(), [this] { AbrirCampos(); });
    // The test keeps a reset that arrives with the layouts closed from opening the field list
    // again, as could happen during Fechar. FCampos is the context object, so the connection ends
    // with it.
    QObject::connect(FEtiquetas.get(), &ui::DataSet::reset, FCampos.get(), [this] {
        if (FEtiquetas->isOpen())
            AbrirCampos();
    });
}

TConfigEtiqueta::~TConfigEtiqueta() = default;

void TConfigEtiqueta::Abrir()
{
    FEtiquetas->open();
    AbrirCampos();
}

void TConfigEtiqueta::Fechar()
{
    FCampos->close();
    FEtiquetas->close();
    FEmEdicao = false;
}

// 0 stands for no current layout, and also for a row whose code is still null.
int TConfigEtiqueta::CodigoEtiqueta() const
{
    return FEtiquetas->currentRow() < 0 ? 0 : FEtiquetas->value(QStringLiteral("CODIGO")).toInt();
}

// Discards an unfinished field edit, so a caller that wants to keep it must run GravarCampo first.
// Without a code the parameter is null; in SQL a comparison with null matches no row, and the list
// opens empty.
void TConfigEtiqueta::AbrirCampos()
{
    if (FCampos->isEditing())
        FCampos->cancel();
    const int codigo = CodigoEtiqueta();
    FCampos->setParam(QStringLiteral("CODIGO"), codigo > 0 ? QVariant(codigo) : QVariant());
    FCampos->open();
}

// Starts a layout in memory; nothing of it is posted until GravarEtiquetaPendente or Gravar. A
// field in edit is saved first, since it belongs to the layout being left, while pending changes
// to that layout itself are dropped.
void TConfigEtiqueta::Novo()
{
    if (FCampos->isEditing())
        GravarCampo();
    if (FEtiquetas->isEditing())
        FEtiquetas->cancel();
    const QDateTime agora = QDateTime::currentDateTime();
    ui::DataSet& e = *FEtiquetas;
    e.append();
    // The new row's values...
    e.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("Nova Etiqueta Elgin L42 Pro"));
    // The sizes from here to BARRA_FINA are set again further down, and the later value stays: the
    // layout opens at 50 x 30 with one column and a barcode of 8/2/1. A change of the opening
    // sizes belongs in the second group.
    e.setValue(QStringLiteral("LARGURA"), 40);
    e.setValue(QStringLiteral("ALTURA"), 30);
    e.setValue(QStringLiteral("ESQUERDA"), 2);
    e.setValue(QStringLiteral("TOPO"), 2);
    e.setValue(QStringLiteral("COLUNAS"), 3);
    e.setValue(QStringLiteral("ESPACAMENTO"), 2);
    e.setValue(QStringLiteral("BARRA_ALTURA"), 10);
    e.setValue(QStringLiteral("BARRA_LARGURA"), 1);
    e.setValue(QStringLiteral("BARRA_FINA"), 0.5);
    e.setValue(QStringLiteral("PORTA"), QStringLiteral("USB:Elgin L42 Pro"));
    e.setValue(QStringLiteral("MODELO"), QStringLiteral("etqZPLII"));
    e.setValue(QStringLiteral("DPI"), QStringLiteral("dpi203"));
    e.setValue(QStringLiteral("BACKFEED"), QStringLiteral("bfOn"));
    e.setValue(QStringLiteral("ORIGEM"), QStringLiteral("ogTop"));
    e.setValue(QStringLiteral("PAG_CODIGO"), QStringLiteral("pce850"));
    e.setValue(QStringLiteral("TIPO_ETIQUETA"), QStringLiteral("PRODUTO"));
    e.setValue(QStringLiteral("ORIENTACAO"), QStringLiteral("RETRATO"));
    e.setValue(QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("MM"));
    e.setValue(QStringLiteral("OBSERVACOES"), QStringLiteral("Etiqueta configurada para impressora Elgin L42 Pro"));
    e.setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    e.setValue(QStringLiteral("DATA_CRIACAO"), agora);
    e.setValue(QStringLiteral("DATA_ATUALIZACAO"), agora);
    e.setValue(QStringLiteral("USUARIO_CRIACAO"), app::SessaoUsuario().NomeUsuario());
    // ...then the sizes shown by "Novo".
    e.setValue(QStringLiteral("LARGURA"), 50);
    e.setValue(QStringLiteral("ALTURA"), 30);
    e.setValue(QStringLiteral("ESQUERDA"), 0);
    e.setValue(QStringLiteral("TOPO"), 0);
    e.setValue(QStringLiteral("COLUNAS"), 1);
    e.setValue(QStringLiteral("ESPACAMENTO"), 0);
    e.setValue(QStringLiteral("BARRA_ALTURA"), 8);
    e.setValue(QStringLiteral("BARRA_LARGURA"), 2);
    e.setValue(QStringLiteral("BARRA_FINA"), 1);
    FEmEdicao = true;
    FNova = true;
    // No code is noted until the row is posted; while it is 0, Cancelar has nothing to delete from
    // the table.
    FCodigoNova = 0;
    AbrirCampos();
}

// FEmEdicao records that the user is editing, so that VoltarAEdicao can resume the edit after a
// post made on the way.
TConfigEtiqueta::TResultado TConfigEtiqueta::Alterar()
{
    if (FEtiquetas->currentRow() < 0)
        return TResultado::SemEtiqueta;
    FEtiquetas->edit();
    FEmEdicao = true;
    return TResultado::Ok;
}

// Posts and deletes made through the two data sets pass through here and so through the same guard
// call. The transaction handed to the lambda is not used, because the sets were bound to
// FTransacao in the constructor.
void TConfigEtiqueta::Escrever(const std::function<void()>& AEscrita)
{
    app::EscreverComGuarda(FTransacao, QStringLiteral("FrmEtiquetas"), QStringLiteral("ALTERAR"),
                           QStringLiteral("configurar as etiquetas"), QStringLiteral("Impressão de Etiquetas"),
                           [&](db::Transaction&) { AEscrita(); });
}

// Posts the layout in the middle of an edit, so that its code exists for the fields, and then
// resumes the edit. Does nothing when no edit is pending.
void TConfigEtiqueta::GravarEtiquetaPendente()
{
    if (!FEtiquetas->isEditing())
        return;
    // Read before post, which ends the insert state.
    const bool nova = FEtiquetas->state() == ui::DataSetState::Insert;
    Escrever([this] { FEtiquetas->post(); });
    // Noted so that Cancelar can remove a layout that the user never saved but that is already in
    // the table.
    if (nova && FNova)
        FCodigoNova = CodigoEtiqueta();
    // The field list was opened without a code; it has to be opened again under the one the row
    // now has.
    if (nova)
        AbrirCampos();
    VoltarAEdicao();
}

// Resumes only an edit the user had begun: Gravar and Cancelar clear FEmEdicao, and the layout
// then stays in browse.
void TConfigEtiqueta::VoltarAEdicao()
{
    if (FEmEdicao && !FEtiquetas->isEditing() && FEtiquetas->currentRow() >= 0)
        FEtiquetas->edit();
}

// Leaves a new field row open for the caller to fill and pass to GravarCampo. The steps have an
// order: the pending field is saved first, because posting a new layout reopens the list and would
// discard it, and the limit is tested last, when that field is already counted.
TConfigEtiqueta::TResultado TConfigEtiqueta::NovoCampo()
{
    if (FEtiquetas->currentRow() < 0)
        return TResultado::SemEtiqueta;
    if (FCampos->isEditing())
        GravarCampo();
    GravarEtiquetaPendente();
    if (FCampos->rowCount() >= MaximoCampos)
        return TResultado::MaximoCampos;
    const QDateTime agora = QDateTime::currentDateTime();
    FCampos->append();
    FCampos->setValue(QStringLiteral("FK_ETIQUETAS"), CodigoEtiqueta());
    FCampos->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    FCampos->setValue(QStringLiteral("DATA_CRIACAO"), agora);
    FCampos->setValue(QStringLiteral("DATA_ATUALIZACAO"), agora);
    FCampos->setValue(QStringLiteral("USUARIO_CRIACAO"), app::SessaoUsuario().NomeUsuario());
    return TResultado::Ok;
}

// Maps the caption of a field to the column it prints, for example "PREÇO" to PRC_VENDA. Accents
// and capitals must match exactly; any other text gives an empty string.
QString TConfigEtiqueta::CampoDaDescricao(const QString& ADescricao)
{
    static const std::pair<const char*, const char*> tabela[] = {
        {"CÓDIGO", "FK_PRODUTO"},          {"DESCRIÇÃO", "DESCRICAO"}, {"CÓDIGO DE BARRA", "CODIGO_BARRA"},
        {"REFERÊNCIA", "REFERENCIA"},      {"PREÇO", "PRC_VENDA"},     {"UNIDADE", "UNIDADE"},
        {"GRUPO", "GRUPO"},                {"LOCALIZAÇÃO", "LOCAL_ESTOQUE"}};
    for (const auto& [descricao, campo] : tabela)
        if (ADescricao == QString::fromUtf8(descricao))
            return QLatin1String(campo);
    return {};
}

QStringList TConfigEtiqueta::NomesDosCampos()
{
    return {QStringLiteral("CÓDIGO"),      QStringLiteral("DESCRIÇÃO"),     QStringLiteral("CÓDIGO DE BARRA"),
            QStringLiteral("REFERÊNCIA"),  QStringLiteral("PREÇO"),         QStringLiteral("PREÇO ATACADO"),
            QStringLiteral("LOCALIZAÇÃO"), QStringLiteral("UNIDADE"),       QStringLiteral("GRUPO")};
}

// Posts the field being edited, or does nothing, so other methods can call it without a test.
// updateRecord comes first to bring in what is still in an editor. CAMPO is derived from the
// caption, and a caption outside the table leaves it as it was.
void TConfigEtiqueta::GravarCampo()
{
    if (!FCampos->isEditing())
        return;
    FCampos->updateRecord();
    const QString campo = CampoDaDescricao(FCampos->value(QStringLiteral("DESCRICAO")).toString());
    if (!campo.isEmpty())
        FCampos->setValue(QStringLiteral("CAMPO"), campo);
    Escrever([this] { FCampos->post(); });
}

// Adds one complete field. On an exception the open row is cancelled, so no half-filled field
// stays in the list, and the error goes on to the caller.
TConfigEtiqueta::TResultado TConfigEtiqueta::AdicionarCampo(const QString& ADescricao, int ALinha, int AColuna,
                                                           const QString& AFonte)
{
    const TResultado r = NovoCampo();
    if (r != TResultado::Ok)
        return r;
    try {
        FCampos->setValue(QStringLiteral("DESCRICAO"), ADescricao);
        FCampos->setValue(QStringLiteral("LINHA"), ALinha);
        FCampos->setValue(QStringLiteral("COLUNA"), AColuna);
        FCampos->setValue(QStringLiteral("FONTES"), AFonte);
        GravarCampo();
    } catch (...) {
        FCampos->cancel();
        throw;
    }
    return TResultado::Ok;
}

// A row never posted just disappears with cancel, with no write. For a posted one, the edit is
// dropped first and then the row is deleted.
void TConfigEtiqueta::ExcluirCampo()
{
    if (FCampos->state() == ui::DataSetState::Insert) {
        FCampos->cancel();
        return;
    }
    if (FCampos->isEditing())
        FCampos->cancel();
    if (FCampos->currentRow() >= 0)
        Escrever([this] { FCampos->deleteRecord(); });
}

void TConfigEtiqueta::ExcluirTodosCampos()
{
    if (FCampos->isEditing())
        FCampos->cancel();
    Escrever([this] {
        // Deletes the first row until none is left; the loop ends because each deletion shortens
        // the list. All of them share one guarded write.
        while (!FCampos->isEmpty()) {
            FCampos->setCurrentRow(0);
            FCampos->deleteRecord();
        }
    });
}

// Sets a column only while the layout is in edit; otherwise the value is passed over, so callers
// need no test of their own.
void TConfigEtiqueta::EscreverNumero(const QString& AColuna, double AValor)
{
    if (FEtiquetas->isEditing())
        FEtiquetas->setValue(AColuna, AValor);
}

// Adds the model's fields below the existing ones. The sizes go into the pending edit, which the
// first AdicionarCampo posts on its way.
TConfigEtiqueta::TResultado TConfigEtiqueta::AplicarTemplate(const QString& ATemplate)
{
    const TModelo* modelo = Procurar(Templates(), ATemplate.toUpper());
    if (!modelo)
        return TResultado::TemplateInexistente;
    if (FEtiquetas->currentRow() < 0)
        return TResultado::SemEtiqueta;
    // Whole or not at all: a template whose fields would pass the limit adds none of them.
    if (FCampos->isEditing())
        GravarCampo();
    // Counted after the pending field is saved. With the limit of 6 named in the message, the four
    // fields of PADRAO fit beside two existing ones but not beside three.
    if (FCampos->rowCount() + modelo->Campos.size() > MaximoCampos)
        return TResultado::MaximoCampos;
    EscreverNumero(QStringLiteral("LARGURA"), modelo->Largura);
    EscreverNumero(QStringLiteral("ALTURA"), modelo->Altura);
    EscreverNumero(QStringLiteral("COLUNAS"), modelo->Colunas);
    // Barcode sizes already chosen are kept; AplicarPreset, by contrast, sets them whenever its
    // model has a barcode.
    if (modelo->Barra && FEtiquetas->value(QStringLiteral("BARRA_ALTURA")).toDouble() <= 0) {
        EscreverNumero(QStringLiteral("BARRA_ALTURA"), 8);
        EscreverNumero(QStringLiteral("BARRA_LARGURA"), 2);
        EscreverNumero(QStringLiteral("BARRA_FINA"), 1);
    }
    for (const TCampoModelo& c : modelo->Campos) {
        const TResultado r = AdicionarCampo(QString::fromUtf8(c.Descricao), c.Linha, 2, QLatin1String(c.Fonte));
        if (r != TResultado::Ok)
            return r;
    }
    return TResultado::Ok;
}

// Replaces the fields instead of adding to them. The name and the current layout are checked
// before the deletion, so an unknown type leaves the fields as they were.
TConfigEtiqueta::TResultado TConfigEtiqueta::AplicarPreset(const QString& ATipo)
{
    const TModelo* modelo = Procurar(Presets(), ATipo.trimmed().toUpper());
    if (!modelo)
        return TResultado::TipoInvalido;
    if (FEtiquetas->currentRow() < 0)
        return TResultado::SemEtiqueta;
    ExcluirTodosCampos();
    EscreverNumero(QStringLiteral("LARGURA"), modelo->Largura);
    EscreverNumero(QStringLiteral("ALTURA"), modelo->Altura);
    EscreverNumero(QStringLiteral("COLUNAS"), modelo->Colunas);
    if (modelo->Barra) {
        EscreverNumero(QStringLiteral("BARRA_ALTURA"), 8);
        EscreverNumero(QStringLiteral("BARRA_LARGURA"), 2);
        EscreverNumero(QStringLiteral("BARRA_FINA"), 1);
    }
    for (const TCampoModelo& c : modelo->Campos) {
        const TResultado r = AdicionarCampo(QString::fromUtf8(c.Descricao), c.Linha, 2, QLatin1String(c.Fonte));
        if (r != TResultado::Ok)
            return r;
    }
    return TResultado::Ok;
}

// Spreads the fields evenly over the height, in list order, all at column 2. GravarCampo comes
// first so that a field still being typed is posted before the rows are visited.
void TConfigEtiqueta::AjustarCamposAutomaticamente()
{
    GravarCampo();
    const int n = FCampos->rowCount();
    if (n == 0)
        return;
    // Brings a height still in the editor into the row before it is read.
    FEtiquetas->updateRecord();
    const int altura = int(std::lround(FEtiquetas->value(QStringLiteral("ALTURA")).toDouble()));
    // Whole division: with a height of 30 and four fields the step is 7, and the lines are 2, 9,
    // 16 and 23.
    const int passo = altura / n;
    for (int i = 0; i < n; ++i) {
        FCampos->setCurrentRow(i);
        FCampos->edit();
        FCampos->setValue(QStringLiteral("LINHA"), passo * i + 2);
        FCampos->setValue(QStringLiteral("COLUNA"), 2);
        // Posted inside the loop, since the next turn moves to another row.
        GravarCampo();
    }
}

// Checks what is on the screen without posting anything and returns the first refusal. A null size
// reads as 0 and is refused; a position of 0 is accepted.
TConfigEtiqueta::TResultado TConfigEtiqueta::Validar()
{
    if (FEtiquetas->currentRow() < 0)
        return TResultado::SemEtiqueta;
    FEtiquetas->updateRecord();
    FCampos->updateRecord();
    if (FEtiquetas->value(QStringLiteral("LARGURA")).toDouble() <= 0
        || FEtiquetas->value(QStringLiteral("ALTURA")).toDouble() <= 0)
        return TResultado::DimensoesInvalidas;
    const int n = FCampos->rowCount();
    if (n == 0)
        return TResultado::SemCampos;
    const int linha = FCampos->fieldIndex(QStringLiteral("LINHA"));
    const int coluna = FCampos->fieldIndex(QStringLiteral("COLUNA"));
    // Reads by row number, so the current field does not move.
    for (int i = 0; i < n; ++i)
        if (FCampos->value(i, linha).toInt() < 0 || FCampos->value(i, coluna).toInt() < 0)
            return TResultado::PosicaoNegativa;
    return TResultado::Ok;
}

// Writes the layout as shown, unposted edits included. Section and key names must match those in
// Importar. CAMPO is left out because GravarCampo derives it again from the caption on import.
void TConfigEtiqueta::Exportar(const QString& AArquivo)
{
    FEtiquetas->updateRecord();
    FCampos->updateRecord();
    core::IniFile ini(AArquivo);
    const std::pair<const char*, const char*> numeros[] = {
        {"Largura", "LARGURA"},         {"Altura", "ALTURA"},               {"Esquerda", "ESQUERDA"},
        {"Topo", "TOPO"},               {"BarraAltura", "BARRA_ALTURA"},   {"BarraLargura", "BARRA_LARGURA"},
        {"BarraFina", "BARRA_FINA"}};
    for (const auto& [chave, coluna] : numeros)
        ini.writeString(kEtiqueta, QLatin1String(chave), Numero(FEtiquetas->value(QLatin1String(coluna)).toDouble()));
    ini.writeInteger(kEtiqueta, QStringLiteral("Colunas"), FEtiquetas->value(QStringLiteral("COLUNAS")).toInt());

    const int n = FCampos->rowCount();
    ini.writeInteger(kCampos, QStringLiteral("Quantidade"), n);
    const int descricao = FCampos->fieldIndex(QStringLiteral("DESCRICAO"));
    const int linha = FCampos->fieldIndex(QStringLiteral("LINHA"));
    const int coluna = FCampos->fieldIndex(QStringLiteral("COLUNA"));
    const int fontes = FCampos->fieldIndex(QStringLiteral("FONTES"));
    for (int i = 0; i < n; ++i) {
        // Sections count from 1, so three fields give Campo1 to Campo3; Importar reads as many as
        // Quantidade says.
        const QString secao = QStringLiteral("Campo%1").arg(i + 1);
        ini.writeString(secao, QStringLiteral("Descricao"), FCampos->value(i, descricao).toString());
        ini.writeInteger(secao, QStringLiteral("Linha"), FCampos->value(i, linha).toInt());
        ini.writeInteger(secao, QStringLiteral("Coluna"), FCampos->value(i, coluna).toInt());
        ini.writeString(secao, QStringLiteral("Fonte"), FCampos->value(i, fontes).toString());
    }
    ini.save();
}

// Loads a file into the current layout. Sizes are taken only while the layout is in edit, but the
// fields are replaced in either case.
TConfigEtiqueta::TResultado TConfigEtiqueta::Importar(const QString& AArquivo)
{
    if (FEtiquetas->currentRow() < 0)
        return TResultado::SemEtiqueta;
    const core::IniFile ini(AArquivo);
    if (FEtiquetas->isEditing()) {
        // The third value is used for a missing key; these defaults are the same sizes a layout
        // gets from Novo.
        const std::tuple<const char*, const char*, double> numeros[] = {
            {"Largura", "LARGURA", 50},         {"Altura", "ALTURA", 30},
            {"Esquerda", "ESQUERDA", 0},        {"Topo", "TOPO", 0},
            {"BarraAltura", "BARRA_ALTURA", 8}, {"BarraLargura", "BARRA_LARGURA", 2},
            {"BarraFina", "BARRA_FINA", 1}};
        for (const auto& [chave, coluna, padrao] : numeros)
            FEtiquetas->setValue(QLatin1String(coluna), ini.readDouble(kEtiqueta, QLatin1String(chave), padrao));
        FEtiquetas->setValue(QStringLiteral("COLUNAS"), ini.readInteger(kEtiqueta, QStringLiteral("Colunas"), 1));
    }
    ExcluirTodosCampos();
    // Without this key the count is 0, and the layout is left with no fields.
    const int n = ini.readInteger(kCampos, QStringLiteral("Quantidade"), 0);
    for (int i = 1; i <= n; ++i) {
        const QString secao = QStringLiteral("Campo%1").arg(i);
        const TResultado r = AdicionarCampo(ini.readString(secao, QStringLiteral("Descricao")),
                                            ini.readInteger(secao, QStringLiteral("Linha"), 0),
                                            ini.readInteger(secao, QStringLiteral("Coluna"), 0),
                                            ini.readString(secao, QStringLiteral("Fonte"), QStringLiteral("2")));
        // A refusal, such as passing the limit, ends the import here; the fields read before it
        // are already posted.
        if (r != TResultado::Ok)
            return r;
    }
    return TResultado::Ok;
}

// Copies the layout and its fields into plain structures for CalcularPrevia. It is not a pure
// read: a pending layout is posted first and returned to edit, while a field in edit is only
// brought up to date. Without a current layout the preview is empty.
TPreviaEtiqueta TConfigEtiqueta::Previa()
{
    if (FEtiquetas->currentRow() < 0)
        return {};
    GravarEtiquetaPendente();
    FCampos->updateRecord();
    TDadosPrevia dados;
    dados.LARGURA = FEtiquetas->value(QStringLiteral("LARGURA")).toDouble();
    dados.ALTURA = FEtiquetas->value(QStringLiteral("ALTURA")).toDouble();
    dados.ESQUERDA = FEtiquetas->value(QStringLiteral("ESQUERDA")).toDouble();
    dados.TOPO = FEtiquetas->value(QStringLiteral("TOPO")).toDouble();
    dados.COLUNAS = FEtiquetas->value(QStringLiteral("COLUNAS")).toInt();
    dados.BARRA_ALTURA = FEtiquetas->value(QStringLiteral("BARRA_ALTURA")).toDouble();
    dados.BARRA_LARGURA = FEtiquetas->value(QStringLiteral("BARRA_LARGURA")).toDouble();
    QList<TCampoPrevia> campos;
    const int descricao = FCampos->fieldIndex(QStringLiteral("DESCRICAO"));
    const int linha = FCampos->fieldIndex(QStringLiteral("LINHA"));
    const int coluna = FCampos->fieldIndex(QStringLiteral("COLUNA"));
    const int fontes = FCampos->fieldIndex(QStringLiteral("FONTES"));
    for (int i = 0, n = FCampos->rowCount(); i < n; ++i)
        campos << TCampoPrevia{FCampos->value(i, descricao).toString(), FCampos->value(i, linha).toInt(),
                               FCampos->value(i, coluna).toInt(), FCampos->value(i, fontes).toString()};
    return CalcularPrevia(dados, campos);
}

// Tolerates a transaction that is not active, so it can end an edit in which nothing was written.
void TConfigEtiqueta::Confirmar()
{
    if (FTransacao.isActive())
        FTransacao.commit();
}

// Nothing is written unless Validar accepts the whole layout.
TConfigEtiqueta::TResultado TConfigEtiqueta::Gravar()
{
    const TResultado r = Validar();
    if (r != TResultado::Ok)
        return r;
    // Posts directly instead of through GravarEtiquetaPendente, which would return to edit and,
    // for a new layout, reopen the list and lose a field still in edit.
    if (FEtiquetas->isEditing())
        Escrever([this] { FEtiquetas->post(); });
    GravarCampo();
    FEmEdicao = false;
    // From here on the layout is an ordinary one, and a later Cancelar will not delete it.
    FNova = false;
    FCodigoNova = 0;
    Confirmar();
    return TResultado::Ok;
}

// Drops the edits not yet posted. Changes posted on the way are committed and stay, except that a
// new layout is removed entirely.
void TConfigEtiqueta::Cancelar()
{
    if (FCampos->isEditing())
        FCampos->cancel();
    FEmEdicao = false;
    if (FEtiquetas->isEditing())
        FEtiquetas->cancel();
    // Taken before the flags are cleared. It stays 0 when the new layout was never posted, and
    // then cancelling the row is enough.
    const int nova = FNova ? FCodigoNova : 0;
    FNova = false;
    FCodigoNova = 0;
    // The commit has to come before the deletion, which runs in a transaction of its own and must
    // find the new row already committed.
    Confirmar();
    if (nova > 0) {
        // Its fields go with it (the key's ON DELETE CASCADE).
        app::EmTransacaoPropria(FTransacao.database(), [&](db::Transaction& t) {
            db::Query apagar(t.database(), t, QStringLiteral("DELETE FROM ETIQUETAS WHERE CODIGO = :CODIGO"));
            apagar.setInt(QStringLiteral("CODIGO"), nova);
            apagar.execute();
        });
        // The row was deleted outside the data sets, so both lists are read again.
        Abrir();
    }
}

} // namespace tolv::operations
