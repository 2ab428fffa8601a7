/*
 * Checks a product's fields and reads or writes the rows that hang on it: barcode, photo path, NCM
 * entry and tax-reform settings. The Validar methods use no database and report through text:
 * empty means accepted, anything else is the message for the user. The other methods run SQL
 * inside the caller's FTransacao and never commit or roll back, so their writes stand or fall with
 * whatever else the caller puts in that transaction. An NCM passes through three steps: its form
 * is checked, then its presence in CAD_NCM, and a lacking one can be inserted with the description
 * from CAD_IBPT. For the barcode row, the result of the read is what the later write needs to
 * choose between insert, update and delete.
 */
#include "masterdata/produtos/ServicoProduto.h"

#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/Gtin.h"

#include <QRegularExpression>

#include <QRandomGenerator>

namespace tolv::masterdata {

namespace {

// Trimming here makes a field that holds only spaces count as empty in the required-field checks.
QString texto(const TServicoProduto::TValor& valor, const QString& campo)
{
    return valor(campo).toString().trimmed();
}

double numero(const TServicoProduto::TValor& valor, const QString& campo)
{
    return valor(campo).toDouble();
}

} // namespace

// Stops at the first failing check, so the user gets one message at a time. NCM and barcode are
// not covered here: ValidarNcm and ValidarCodigoBarras have to be called separately.
QString TServicoProduto::ValidarCamposBasicos(const TValor& AValor)
{
    if (texto(AValor, QStringLiteral("REFERENCIA")).isEmpty())
        return QStringLiteral("O campo REFERÊNCIA é obrigatório!");
    if (texto(AValor, QStringLiteral("DESCRICAO")).isEmpty())
        return QStringLiteral("O campo DESCRIÇÃO é obrigatório!");
    // Emptiness is tested before this call because ValidarDescricao accepts an empty text; the
    // same order is needed for ValidarUnidade below.
    if (const QString descricao = ValidarDescricao(texto(AValor, QStringLiteral("DESCRICAO"))); !descricao.isEmpty())
        return descricao;
    if (texto(AValor, QStringLiteral("UNIDADE")).isEmpty())
        return QStringLiteral("O campo UNIDADE é obrigatório!");
    if (const QString unidade = ValidarUnidade(texto(AValor, QStringLiteral("UNIDADE"))); !unidade.isEmpty())
        return unidade;
    if (numero(AValor, QStringLiteral("PRC_CUSTO")) < 0)
        return QStringLiteral("O PREÇO DE CUSTO não pode ser negativo!");
    if (numero(AValor, QStringLiteral("PRC_VENDA")) < 0)
        return QStringLiteral("O PREÇO DE VENDA não pode ser negativo!");
    // The stock rules apply only when CONTROLA_ESTOQUE is "SIM"; for other products leftover
    // limits or a negative balance do not block saving.
    if (texto(AValor, QStringLiteral("CONTROLA_ESTOQUE")) == QLatin1String("SIM")) {
        const double maximo = numero(AValor, QStringLiteral("ESTOQUEMAXIMO"));
        // A maximum of 0, which is also what an empty field gives, means no upper limit. With a
        // minimum of 10, a maximum of 0 passes, 5 is refused and 10 passes.
        if (maximo > 0 && maximo < numero(AValor, QStringLiteral("ESTOQUEMINIMO")))
            return QStringLiteral("O ESTOQUE MÍNIMO não pode ser maior que o ESTOQUE MÁXIMO!");
        // Only an explicit "NAO" forbids a negative balance; an empty setting lets it through.
        if (texto(AValor, QStringLiteral("PERMITE_ESTOQUE_NEGATIVO")) == QLatin1String("NAO")
            && numero(AValor, QStringLiteral("ESTOQUESALDO")) < 0)
            return QStringLiteral("O ESTOQUE SALDO não pode ser negativo!");
    }
    return {};
}

// The length is taken after trimming, so outer spaces do not count, and a text of exactly
// TamanhoMaximoDescricao is accepted. QString::size counts UTF-16 units, so an accented letter
// stored as one character counts once.
QString TServicoProduto::ValidarDescricao(const QString& ADescricao)
{
    const qsizetype tamanho = ADescricao.trimmed().size();
    if (tamanho <= TamanhoMaximoDescricao)
        return {};
    return QStringLiteral("O campo DESCRIÇÃO tem %1 caracteres, e a NF-e e a NFC-e aceitam no máximo %2: abrevie a "
                          "descrição.")
        .arg(tamanho)
        .arg(TamanhoMaximoDescricao);
}

// Only TIPO "PRODUTO" must have an NCM. Other types may leave it empty, but a filled one must
// still have a valid form.
QString TServicoProduto::ValidarNcm(const TValor& AValor)
{
    if (AValor(QStringLiteral("TIPO")).toString() == QLatin1String("PRODUTO")
        && texto(AValor, QStringLiteral("ID_NCM")).isEmpty())
        return QStringLiteral("O campo NCM é obrigatório para produtos!");
    const QString ncm = texto(AValor, QStringLiteral("ID_NCM"));
    return ncm.isEmpty() ? QString() : ValidarCodigoNcm(ncm);
}

QString TServicoProduto::ValidarUnidade(const QString& AUnidade)
{
    // The NF-e's commercial unit has at most six characters.
    const QString unidade = AUnidade.trimmed();
    if (unidade.size() <= 6)
        return {};
    return QStringLiteral("O campo UNIDADE tem no máximo 6 caracteres (por exemplo UN, KG, CX, PCT): \"%1\".").arg(unidade);
}

// Checks the form only; whether the code exists is NcmForaDaTabela's question. "7318.15.00" loses
// its dots and passes as "73181500", while "7318-15-00" and a seven-digit code are refused. The
// two-digit "00" is the one accepted exception to the eight digits.
QString TServicoProduto::ValidarCodigoNcm(const QString& ANcm)
{
    // Dots are the code's usual writing ("7318.15.00"); nothing else is.
    static const QRegularExpression forma(QStringLiteral("^(\\d{8}|00)$"));
    if (forma.match(ANcm.trimmed().remove(QLatin1Char('.'))).hasMatch())
        return {};
    return QStringLiteral("O NCM \"%1\" não é um código válido: o NCM tem 8 dígitos (por exemplo 04069000 ou "
                          "0406.90.00).")
        .arg(ANcm.trimmed());
}

// ACampo is the field's label for the message, so callers can name their own field. An empty text
// and "SEM GTIN" in upper or lower case both mean that there is no barcode, and are accepted.
QString TServicoProduto::ValidarCodigoBarras(const QString& ACodigo, const QString& ACampo)
{
    const QString codigo = ACodigo.trimmed();
    if (codigo.isEmpty() || codigo.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0)
        return {};
    static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
    // Only digit strings of a GTIN length are held to the GTIN rules. "12345" passes as an own
    // code, but an own code of exactly 8 digits is treated as a GTIN and must satisfy ValidarGTIN.
    const bool tamanhoGtin = codigo.size() == 8 || codigo.size() == 12 || codigo.size() == 13 || codigo.size() == 14;
    if (!digitos.match(codigo).hasMatch() || !tamanhoGtin)
        return {}; // the shop's own code: no GTIN, the documents say "SEM GTIN"
    const QString erro = toolkit::ValidarGTIN(codigo);
    if (erro.isEmpty())
        return {};
    return QStringLiteral("O %1 \"%2\" não é um GTIN válido: %3\nConfira o código na embalagem.").arg(ACampo, codigo, erro);
}

// An empty NCM is accepted here, since whether one is required is decided by ValidarNcm. The text
// is bound as received, without removing dots or spaces.
QString TServicoProduto::NcmForaDaTabela(const QString& ANcm) const
{
    if (ANcm.trimmed().isEmpty())
        return {};
    // The same comparison as the checkout's check of the product's NCM.
    db::Query q(FTransacao.database(), FTransacao, QStringLiteral("SELECT FIRST 1 1 FROM CAD_NCM WHERE CODIGO = :NCM"));
    q.setString(QStringLiteral("NCM"), ANcm);
    q.open();
    if (!q.eof())
        return {};
    return QStringLiteral("O NCM \"%1\" não está cadastrado na Tabela NCM!\nCadastre-o em Estoque > NCM | CST ou "
                          "escolha um NCM da pesquisa.")
        .arg(ANcm.trimmed());
}

// An NCM can have several IBPT rows that differ in EXTIPI; the ordering makes the chosen
// description repeatable. An empty result means there is no row or a blank description, and
// CadastrarNcm treats both alike.
QString TServicoProduto::DescricaoNcmIBPT(const QString& ANcm) const
{
    db::Query ibpt(FTransacao.database(), FTransacao,
                   QStringLiteral("SELECT FIRST 1 DESCRICAO FROM CAD_IBPT WHERE ID = :NCM ORDER BY EXTIPI"));
    ibpt.setString(QStringLiteral("NCM"), ANcm.trimmed());
    ibpt.open();
    return ibpt.eof() ? QString() : ibpt.field(0).asString().trimmed();
}

// Throws before writing anything when IBPT gives no description, so no NCM enters the table
// without one. It does not look for an existing row: call it after NcmForaDaTabela has reported
// the code as lacking.
void TServicoProduto::CadastrarNcm(const QString& ANcm) const
{
    const QString descricao = DescricaoNcmIBPT(ANcm);
    if (descricao.isEmpty())
        throw core::Error(QStringLiteral("O NCM \"%1\" não consta da tabela IBPT, que dá a sua descrição.").arg(ANcm.trimmed()));
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO, ATIVO, INDESCALA) VALUES (:CODIGO, :DESCRICAO, 'SIM', "
                               "'NAO')"));
    // Bound untrimmed, exactly as NcmForaDaTabela binds it, so that check finds the new row when
    // given the same text.
    q.setString(QStringLiteral("CODIGO"), ANcm);
    q.setString(QStringLiteral("DESCRICAO"), descricao);
    q.execute();
}

// Draws random references until one is free in the company. Nothing is reserved: the reference
// counts as taken only once a product row holds it, so it still has to be checked when saving.
QString TServicoProduto::GerarReferencia(int AEmpresa) const
{
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("SELECT COUNT(*) AS EXISTE FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND REFERENCIA = :REFERENCIA"));
    for (;;) {
        // bounded(999999) gives 0 to 999998, so the results run from REF100000 to REF1099998, with
        // six or seven digits.
        const QString referencia = QStringLiteral("REF%1").arg(QRandomGenerator::global()->bounded(999999) + 100000);
        q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        q.setString(QStringLiteral("REFERENCIA"), referencia);
        q.open();
        const int existe = q.field(QStringLiteral("EXISTE")).asInt();
        q.close();
        if (existe == 0)
            return referencia;
    }
}

// Shared lookup behind ReferenciaEmUso and CodigoBarraEmUso. ASql must select CODIGO and DESCRICAO
// and contain both :CODIGO, the product to leave out, and the parameter named in AParametro. An
// empty optional means that no other product has the value.
std::optional<TProdutoEncontrado> TServicoProduto::Outro(const QString& ASql, const QString& AParametro,
                                                         const QString& AValor, int ACodigo) const
{
    db::Query q(FTransacao.database(), FTransacao, ASql);
    q.setString(AParametro, AValor);
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    std::optional<TProdutoEncontrado> achado;
    if (!q.eof())
        achado = TProdutoEncontrado{q.field(QStringLiteral("CODIGO")).asInt(), q.field(QStringLiteral("DESCRICAO")).asString()};
    q.close();
    return achado;
}

// ACodigo is the product being edited; leaving it out keeps its own stored reference from being
// reported as a duplicate. The search has no company filter.
std::optional<TProdutoEncontrado> TServicoProduto::ReferenciaEmUso(const QString& AReferencia, int ACodigo) const
{
    return Outro(QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA AND CODIGO <> :CODIGO"),
                 QStringLiteral("REFERENCIA"), AReferencia, ACodigo);
}

// The same text is compared in both places through one named parameter. When several products hold
// the code, the one with the lowest CODIGO is reported.
std::optional<TProdutoEncontrado> TServicoProduto::CodigoBarraEmUso(const QString& ACodigoBarra, int ACodigo) const
{
    // The code may be the product's main one or one of the barcode table's rows, where the register
    // keeps what is typed in "GTIN".
    return Outro(QStringLiteral("SELECT FIRST 1 P.CODIGO, P.DESCRICAO FROM CAD_PRODUTOS P WHERE P.CODIGO <> :CODIGO "
                                "AND (P.CODIGO_BARRA = :CODIGO_BARRA OR EXISTS (SELECT 1 FROM CAD_PRODUTOS_CODBARRAS B "
                                "WHERE B.ID_PRODUTO = P.CODIGO AND B.COD_BARRAS = :CODIGO_BARRA)) ORDER BY P.CODIGO"),
                 QStringLiteral("CODIGO_BARRA"), ACodigoBarra, ACodigo);
}

// A product may have several barcode rows; the lowest ID is taken, so repeated reads give the same
// row while it exists. Pass the result on to GravarCodigoBarras, which reads an Id of 0 as "no row
// yet".
TCodigoBarrasProduto TServicoProduto::CodigoBarras(int AProduto) const
{
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("SELECT FIRST 1 ID, COD_BARRAS FROM CAD_PRODUTOS_CODBARRAS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY ID"));
    q.setInt(QStringLiteral("ID_PRODUTO"), AProduto);
    q.open();
    TCodigoBarrasProduto linha;
    if (!q.eof())
        linha = {q.field(QStringLiteral("ID")).asInt(), q.field(QStringLiteral("COD_BARRAS")).asString()};
    q.close();
    return linha;
}

// Stores the text as given, without trimming or testing for empty; GravarCodigoBarras does both
// before calling it.
void TServicoProduto::InserirCodigoBarras(int AProduto, const QString& ACodBarras) const
{
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:ID_PRODUTO, :COD_BARRAS)"));
    q.setInt(QStringLiteral("ID_PRODUTO"), AProduto);
    q.setString(QStringLiteral("COD_BARRAS"), ACodBarras);
    q.execute();
}

// AAtual must be the row as last read, because it is not read again here. With Id 0, "789" inserts
// and an empty text does nothing; with Id 7, an empty text deletes row 7 and a changed one updates
// it. The product's other barcode rows stay untouched. "SEM GTIN" has no special meaning here and
// would be stored as text, so the caller must turn it into an empty text first.
void TServicoProduto::GravarCodigoBarras(int AProduto, const TCodigoBarrasProduto& AAtual, const QString& ACodBarras) const
{
    const QString novo = ACodBarras.trimmed();
    if (AAtual.Id == 0) {
        if (!novo.isEmpty())
            InserirCodigoBarras(AProduto, novo);
        return;
    }
    if (novo == AAtual.CodBarras)
        return;
    db::Query q(FTransacao.database(), FTransacao);
    if (novo.isEmpty()) {
        q.setSql(QStringLiteral("DELETE FROM CAD_PRODUTOS_CODBARRAS WHERE ID = :ID"));
    } else {
        q.setSql(QStringLiteral("UPDATE CAD_PRODUTOS_CODBARRAS SET COD_BARRAS = :COD_BARRAS WHERE ID = :ID"));
        q.setString(QStringLiteral("COD_BARRAS"), novo);
    }
    // Both statements have :ID, so it is bound once here, after setSql has chosen the statement.
    q.setInt(QStringLiteral("ID"), AAtual.Id);
    q.execute();
}

// A product without a photo row gives an empty path instead of an error.
QString TServicoProduto::CaminhoFoto(int AProduto) const
{
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("SELECT FOTO_PATH FROM CAD_PRODUTOS_FOTOS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), AProduto);
    q.open();
    const QString caminho = q.eof() ? QString() : q.field(QStringLiteral("FOTO_PATH")).asString();
    q.close();
    return caminho;
}

// Deleting first and then inserting leaves one row for the product whether or not it had one
// before. If the insert fails, the delete is still pending in the transaction, so the caller must
// roll back to keep the old path.
void TServicoProduto::GravarProdutoCaminhoFoto(int AProduto, const QString& ACaminho) const
{
    try {
        db::Query q(FTransacao.database(), FTransacao, QStringLiteral("DELETE FROM CAD_PRODUTOS_FOTOS WHERE CODIGO=:IDPRODUTO"));
        q.setInt(QStringLiteral("IDPRODUTO"), AProduto);
        q.execute();
        q.setSql(QStringLiteral("INSERT INTO CAD_PRODUTOS_FOTOS (CODIGO, FOTO_PATH) VALUES (:CODIGO, :FOTO_PATH)"));
        q.setInt(QStringLiteral("CODIGO"), AProduto);
        q.setString(QStringLiteral("FOTO_PATH"), ACaminho);
        q.execute();
    } catch (const std::exception& erro) {
        // Rethrown as core::Error with the text from TratarErroSQL, so callers handle a single
        // error type from this method.
        throw core::Error(app::TUtilitarios::TratarErroSQL(QStringLiteral("GravarProdutoCaminhoFoto"), erro));
    }
}

// Empties the path but keeps the row; for a product without a photo row the update changes
// nothing.
void TServicoProduto::LimparCaminhoFoto(int AProduto) const
{
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("UPDATE CAD_PRODUTOS_FOTOS SET FOTO_PATH = NULL WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), AProduto);
    q.execute();
}

// Finds the active tax-reform settings of an NCM. The inner joins require the NCM in CAD_NCM and
// its CST in CAD_CST_IBS_CBS; if either is lacking, the result is empty just as when there are no
// settings.
std::optional<TReformaOficial> TServicoProduto::ReformaOficial(const QString& ANcm) const
{
    QString ncm = ANcm;
    // Punctuation is removed before the exact comparison with CAD_NCM.CODIGO, so "0406.90.00" is
    // looked up as "04069000".
    ncm.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (ncm.isEmpty())
        return std::nullopt;
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("SELECT R.ID_CST_IBS_CBS, R.ALIQUOTA_IBS_UF, R.ALIQUOTA_IBS_MUN, R.ALIQUOTA_CBS, R.ALIQUOTA_IS, "
                               "R.TEM_IMPOSTO_SELETIVO, R.CST_IS, C.CST_CODIGO, C.NOME AS CST_NOME "
                               "FROM REFORMA_TRIBUTARIA_NCM R "
                               "JOIN CAD_CST_IBS_CBS C ON C.ID = R.ID_CST_IBS_CBS "
                               "JOIN CAD_NCM N ON N.ID = R.ID_NCM "
                               "WHERE R.ATIVO = 'SIM' AND N.CODIGO = :NCM"));
    q.setString(QStringLiteral("NCM"), ncm);
    q.open();
    // Stays empty unless a row is found, which lets the caller tell "no official settings" from
    // settings whose rates are all zero.
    std::optional<TReformaOficial> oficial;
    if (!q.eof()) {
        TReformaOficial r;
        r.IdCstIbsCbs = q.field(QStringLiteral("ID_CST_IBS_CBS")).asInt();
        r.AliquotaIbsUf = q.field(QStringLiteral("ALIQUOTA_IBS_UF")).asDouble();
        r.AliquotaIbsMun = q.field(QStringLiteral("ALIQUOTA_IBS_MUN")).asDouble();
        r.AliquotaCbs = q.field(QStringLiteral("ALIQUOTA_CBS")).asDouble();
        r.AliquotaIs = q.field(QStringLiteral("ALIQUOTA_IS")).asDouble();
        r.TemImpostoSeletivo = q.field(QStringLiteral("TEM_IMPOSTO_SELETIVO")).asString();
        r.CstIs = q.field(QStringLiteral("CST_IS")).asString();
        r.CstCodigo = q.field(QStringLiteral("CST_CODIGO")).asString();
        r.CstNome = q.field(QStringLiteral("CST_NOME")).asString();
        oficial = r;
    }
    q.close();
    return oficial;
}

// An unknown id and an inactive CST both give an empty text, so the caller cannot tell them apart.
QString TServicoProduto::CClassTribDoCst(int AIdCst) const
{
    db::Query q(FTransacao.database(), FTransacao,
                QStringLiteral("SELECT CCLASSTRIB FROM CAD_CST_IBS_CBS WHERE ID = :ID AND ATIVO = 'SIM'"));
    q.setInt(QStringLiteral("ID"), AIdCst);
    q.open();
    const QString cclass = q.eof() ? QString() : q.field(QStringLiteral("CCLASSTRIB")).asString();
    q.close();
    return cclass;
}

} // namespace tolv::masterdata
