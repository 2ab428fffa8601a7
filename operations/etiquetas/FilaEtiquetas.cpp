/*
 * Reads and writes a company's label print queue through two data sets and short write
 * transactions. AbrirFila and AbrirProdutos rebuild the SQL of their data set and reopen it on the
 * caller's transaction. Adicionar and Limpar write through a transaction of their own and leave
 * both lists as they were, so a list has to be opened again to show the change. Limpar deletes by
 * code, and CodigosListados supplies the codes of the list as it was read. For printing, Modelos
 * reads the layouts straight from the database, while LinhasFila returns the rows of the list last
 * opened, so AbrirFila has to come first.
 */
#include "operations/etiquetas/FilaEtiquetas.h"

#include "app/banco/TransacaoPropria.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/db/Query.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataField.h"
#include "platform/ui/DataSet.h"

namespace tolv::operations {

namespace {

// A product's barcode: its own, else the first of its further barcodes (the point of sale reads
// both).
const QString kCodigoBarra =
    QStringLiteral("COALESCE(NULLIF(TRIM(PRO.CODIGO_BARRA), ''), (SELECT FIRST 1 CB.COD_BARRAS FROM "
                   "CAD_PRODUTOS_CODBARRAS CB WHERE CB.ID_PRODUTO = PRO.CODIGO ORDER BY CB.ID)) AS CODIGO_BARRA");

// Ends in its WHERE so that AbrirFila can append a condition and the ORDER BY. The left joins keep
// a queued row whose product or group is not found, with NULL in those columns. LinhasFila uses
// the column names and aliases as keys, so renaming one changes what its callers find. It is
// initialised from kCodigoBarra, which has to stay defined above it.
const QString kFila = QStringLiteral(
    "SELECT EI.CODIGO, EI.FK_PRODUTO, EI.FK_EMPRESA, EI.QTD, PRO.DESCRICAO, PRO.UNIDADE, PRO.REFERENCIA, ")
    + kCodigoBarra + QStringLiteral(", PRO.PRC_VENDA, PRO.LOCAL_ESTOQUE, GR.DESCRICAO AS GRUPO, PRO.BALANCA "
    "FROM ETIQUETA_IMPRESSAO EI "
    "LEFT JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = EI.FK_PRODUTO "
    "LEFT JOIN CAD_GRUPO GR ON GR.CODIGO = PRO.GRUPO "
    "WHERE EI.FK_EMPRESA = :EMPRESA");

// AbrirProdutos appends its search after the closing WHERE. kCodigoBarra refers to PRO, so the
// product table must keep that alias here and in kFila.
const QString kProdutos = QStringLiteral(
    "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.REFERENCIA, ") + kCodigoBarra + QStringLiteral(", PRO.UNIDADE, "
    "PRO.LOCAL_ESTOQUE, PRO.PRC_VENDA, PRO.ETQ, GR.DESCRICAO AS GRUPO_SL "
    "FROM CAD_PRODUTOS PRO LEFT JOIN CAD_GRUPO GR ON GR.CODIGO = PRO.GRUPO "
    "WHERE PRO.EMPRESA = :EMPRESA");

// Blanks and case are ignored, and NULL turns into an empty text, so an unset flag counts as
// false.
bool sim(const QVariant& AValor) { return AValor.toString().trimmed().toUpper() == QLatin1String("SIM"); }

} // namespace

// Ok gives an empty text. With no default label the compiler can warn when a new result has no
// text; the last return covers a value outside the enum.
QString TFilaEtiquetas::TextoDoResultado(TResultado AResultado)
{
    switch (AResultado) {
    case TResultado::Ok: return {};
    case TResultado::SemQuantidade: return QStringLiteral("Informe a quantidade");
    case TResultado::SemSelecao: return QStringLiteral("Selecione pelo menos um produto para adicionar");
    case TResultado::QuantidadeInvalida: return QStringLiteral("Quantidade inválida.");
    }
    return {};
}

TFilaEtiquetas::TFilaEtiquetas(db::Transaction& ATransacao)
    : FTransacao(ATransacao), FFila(std::make_unique<ui::DataSet>()), FProdutos(std::make_unique<ui::DataSet>())
{
    // Only the transaction is tied here. Each set gets its SQL in its Abrir method, and until the
    // queue is opened CodigosListados and LinhasFila return empty lists.
    FFila->setTransaction(ATransacao);
    FProdutos->setTransaction(ATransacao);
}

// Defined here, where ui::DataSet is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TFilaEtiquetas::~TFilaEtiquetas() = default;

void TFilaEtiquetas::AbrirFila(int AEmpresa, const QString& ABusca)
{
    const QString busca = ABusca.trimmed();
    FFila->close();
    // The code is an extra condition beside the company's, so typing 12 does not list a row 12
    // that belongs to another company.
    FFila->setSql(kFila + (busca.isEmpty() ? QString() : QStringLiteral(" AND EI.CODIGO = :CODIGO")) +
                  QStringLiteral(" ORDER BY EI.CODIGO"));
    FFila->setParam(QStringLiteral("EMPRESA"), AEmpresa);
    // CODIGO is bound only when the SQL names it. "12" binds 12; "12a" fails the conversion and
    // binds NULL, which gives an empty list rather than the whole queue.
    if (!busca.isEmpty()) {
        bool ok = false;
        const int codigo = busca.toInt(&ok);
        FFila->setParam(QStringLiteral("CODIGO"), ok ? QVariant(codigo) : QVariant()); // NULL matches no row
    }
    FFila->open();
    // The list is the queue as it was when read: a row queued later (another terminal) is not
    // fetched into it unseen, and so is never cleared unseen.
    FFila->fetchAll();
}

void TFilaEtiquetas::AbrirProdutos(int AEmpresa, const QString& ABusca)
{
    // Upper case here matches the UPPER() on the description and reference columns: "caf" becomes
    // "CAF" and finds "Café".
    const QString busca = ABusca.trimmed().toUpper();
    FProdutos->close();
    // STARTING WITH takes the text literally, so a typed % or _ is no wildcard. The brackets
    // around the ORs keep the company condition in force for each of them. EXISTS lists a product
    // once even when several of its further barcodes match.
    FProdutos->setSql(kProdutos +
                      (busca.isEmpty() ? QString()
                                       : QStringLiteral(" AND (UPPER(PRO.DESCRICAO) STARTING WITH :DESCRICAO "
                                                        "OR UPPER(PRO.REFERENCIA) STARTING WITH :REFERENCIA "
                                                        "OR PRO.CODIGO_BARRA STARTING WITH :BARRA "
                                                        "OR EXISTS (SELECT 1 FROM CAD_PRODUTOS_CODBARRAS CB WHERE "
                                                        "CB.ID_PRODUTO = PRO.CODIGO AND CB.COD_BARRAS STARTING WITH "
                                                        ":OUTRA_BARRA))")));
    FProdutos->setParam(QStringLiteral("EMPRESA"), AEmpresa);
    if (!busca.isEmpty()) {
        FProdutos->setParam(QStringLiteral("DESCRICAO"), busca);
        FProdutos->setParam(QStringLiteral("REFERENCIA"), busca);
        FProdutos->setParam(QStringLiteral("BARRA"), busca);
        FProdutos->setParam(QStringLiteral("OUTRA_BARRA"), busca);
    }
    FProdutos->open();
}

// The checks answer in this order: with nothing typed and nothing selected the result is
// SemQuantidade. These refusals are returned, while an inactive product raises a UserMessageError
// that the caller has to catch.
TFilaEtiquetas::TResultado TFilaEtiquetas::Adicionar(int AEmpresa, const QList<int>& AProdutos, const QString& AQuantidade)
{
    if (AQuantidade.trimmed().isEmpty())
        return TResultado::SemQuantidade;
    if (AProdutos.isEmpty())
        return TResultado::SemSelecao;
    bool ok = false;
    const int quantidade = AQuantidade.trimmed().toInt(&ok);
    // "2,5" fails the conversion, as does a number too large for int; "0" and "-1" fail the lower
    // limit. No transaction has been started at this point.
    if (!ok || quantidade < 1)
        return TResultado::QuantidadeInvalida;

    app::EmTransacaoPropria(FTransacao.database(), [&](db::Transaction& ATransacao) {
        app::ExigirUsuarioNaEscrita(ATransacao, QStringLiteral("FrmEtiquetas"), QStringLiteral("INCLUIR"),
                                    QStringLiteral("incluir etiquetas na fila"), QStringLiteral("Impressão de Etiquetas"));
        // A product deactivated is not labelled, however the list read it.
        db::Query inativo(FTransacao.database(), ATransacao,
                          QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :PRODUTO AND "
                                         "COALESCE(ATIVO, 'SIM') <> 'SIM'"));
        // Every product is checked before the first INSERT, so one inactive product stops the
        // whole request. A NULL ATIVO counts as active through the COALESCE.
        for (int produto : AProdutos) {
            inativo.setInt(QStringLiteral("PRODUTO"), produto);
            inativo.open();
            if (!inativo.eof())
                throw core::UserMessageError(QStringLiteral("O produto %1 - %2 está inativo: não entra na fila de "
                                                            "etiquetas. Nenhuma etiqueta foi incluída.")
                                                 .arg(produto)
                                                 .arg(inativo.field(0).asString().trimmed()));
            // The same query object serves the next product, so it is closed before another code
            // is bound.
            inativo.close();
        }
        db::Query inserir(FTransacao.database(), ATransacao,
                          QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (FK_PRODUTO, FK_EMPRESA, QTD) "
                                         "VALUES (:PRODUTO, :EMPRESA, :QTD)"));
        // Three products with a quantity of 2 give 6 rows. CODIGO is not among the inserted
        // columns, yet it is what AbrirFila searches by and Limpar deletes by.
        for (int produto : AProdutos) {
            for (int i = 0; i < quantidade; ++i) {
                inserir.setInt(QStringLiteral("PRODUTO"), produto);
                inserir.setInt(QStringLiteral("EMPRESA"), AEmpresa);
                inserir.setDouble(QStringLiteral("QTD"), 1);
                inserir.execute();
            }
        }
        // Only the company is in the WHERE, so products outside AProdutos lose their mark as well.
        // It shares the transaction of the inserts.
        db::Query marcar(FTransacao.database(), ATransacao,
                         QStringLiteral("UPDATE CAD_PRODUTOS SET ETQ = 'NAO' WHERE EMPRESA = :EMPRESA"));
        marcar.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        marcar.execute();
    });
    return TResultado::Ok;
}

// fetchedRowCount keeps to the rows already read, which after AbrirFila is the whole list. A
// closed list gives no codes, and Limpar then deletes nothing.
QList<int> TFilaEtiquetas::CodigosListados()
{
    QList<int> codigos;
    if (!FFila->isOpen())
        return codigos;
    const int coluna = FFila->fieldIndex(QStringLiteral("CODIGO"));
    for (int r = 0; r < FFila->fetchedRowCount(); ++r)
        codigos << FFila->value(r, coluna).toInt();
    return codigos;
}

TFilaEtiquetas::TLimpeza TFilaEtiquetas::Limpar(int AEmpresa, const QList<int>& ACodigos)
{
    TLimpeza limpeza;
    app::EmTransacaoPropria(FTransacao.database(), [&](db::Transaction& ATransacao) {
        app::ExigirUsuarioNaEscrita(ATransacao, QStringLiteral("FrmEtiquetas"), QStringLiteral("EXCLUIR"),
                                    QStringLiteral("limpar a fila de etiquetas"), QStringLiteral("Impressão de Etiquetas"));
        db::Query apagar(FTransacao.database(), ATransacao,
                         QStringLiteral("DELETE FROM ETIQUETA_IMPRESSAO WHERE CODIGO = :CODIGO AND FK_EMPRESA = :EMPRESA"));
        // rowsAffected is 0 for a row already gone or of another company: five codes with one
        // removed meanwhile give Removidas = 4. An empty list skips the loop and still gets the
        // count of rows left.
        for (int codigo : ACodigos) {
            apagar.setInt(QStringLiteral("CODIGO"), codigo);
            apagar.setInt(QStringLiteral("EMPRESA"), AEmpresa);
            apagar.execute();
            limpeza.Removidas += int(apagar.rowsAffected());
        }
        // Counted after the deletions in the same transaction, so the deleted rows are not in it.
        // With 10 rows queued and one found by its code, clearing that one gives Removidas 1 and
        // Restantes 9.
        db::Query restantes(FTransacao.database(), ATransacao,
                            QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = :EMPRESA"));
        restantes.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        restantes.open();
        limpeza.Restantes = restantes.field(0).asInt();
    });
    return limpeza;
}

// One query reads the layouts and a further one per layout reads its fields. A layout without
// fields is kept, with Campos empty. NULL numbers arrive as 0 and NULL texts as empty, through the
// QVariant conversions.
QList<TModeloEtiqueta> TFilaEtiquetas::Modelos()
{
    db::Database& banco = FTransacao.database();
    QList<TModeloEtiqueta> modelos;
    for (const db::Row& r : db::readRows(banco, QStringLiteral("SELECT * FROM ETIQUETAS ORDER BY CODIGO"))) {
        TModeloEtiqueta m;
        m.CODIGO = r.value(QStringLiteral("CODIGO")).toInt();
        m.DESCRICAO = r.value(QStringLiteral("DESCRICAO")).toString();
        m.LARGURA = r.value(QStringLiteral("LARGURA")).toDouble();
        m.ALTURA = r.value(QStringLiteral("ALTURA")).toDouble();
        m.ESQUERDA = r.value(QStringLiteral("ESQUERDA")).toDouble();
        m.COLUNAS = r.value(QStringLiteral("COLUNAS")).toInt();
        m.BARRA_ALTURA = r.value(QStringLiteral("BARRA_ALTURA")).toDouble();
        m.BARRA_LARGURA = r.value(QStringLiteral("BARRA_LARGURA")).toDouble();
        m.BARRA_FINA = r.value(QStringLiteral("BARRA_FINA")).toDouble();
        m.PORTA = r.value(QStringLiteral("PORTA")).toString();
        // The setting names are trimmed so that padding blanks do not become part of them;
        // DESCRICAO and PORTA keep their text as stored.
        m.MODELO = r.value(QStringLiteral("MODELO")).toString().trimmed();
        m.DPI = r.value(QStringLiteral("DPI")).toString().trimmed();
        m.BACKFEED = r.value(QStringLiteral("BACKFEED")).toString().trimmed();
        m.ORIGEM = r.value(QStringLiteral("ORIGEM")).toString().trimmed();
        m.PAG_CODIGO = r.value(QStringLiteral("PAG_CODIGO")).toString().trimmed();
        for (const db::Row& c : db::readRows(banco,
                                             QStringLiteral("SELECT * FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = :CODIGO "
                                                            "ORDER BY CODIGO"),
                                             {{QStringLiteral("CODIGO"), m.CODIGO}})) {
            TCampoEtiqueta campo;
            campo.DESCRICAO = c.value(QStringLiteral("DESCRICAO")).toString();
            campo.CAMPO = c.value(QStringLiteral("CAMPO")).toString().trimmed();
            campo.LINHA = c.value(QStringLiteral("LINHA")).toInt();
            campo.COLUNA = c.value(QStringLiteral("COLUNA")).toInt();
            campo.FONTES = c.value(QStringLiteral("FONTES")).toString().trimmed();
            campo.CARACTERES = c.value(QStringLiteral("CARACTERES")).toInt();
            campo.NEGRITO = sim(c.value(QStringLiteral("NEGRITO")));
            campo.ITALICO = sim(c.value(QStringLiteral("ITALICO")));
            campo.SUBLINHADO = sim(c.value(QStringLiteral("SUBLINHADO")));
            m.Campos.append(campo);
        }
        modelos.append(m);
    }
    return modelos;
}

QList<TLinhaFila> TFilaEtiquetas::LinhasFila()
{
    QList<TLinhaFila> linhas;
    if (!FFila->isOpen())
        return linhas;
    // Makes rowCount below cover the whole list. Each row is then copied into a map from column
    // name to value, so the result does not depend on the data set staying open.
    FFila->fetchAll();
    const int colunas = FFila->fieldCount();
    for (int r = 0; r < FFila->rowCount(); ++r) {
        TLinhaFila linha;
        for (int c = 0; c < colunas; ++c)
            linha.insert(FFila->fieldAt(c).name(), FFila->value(r, c));
        linhas.append(linha);
    }
    return linhas;
}

} // namespace tolv::operations
