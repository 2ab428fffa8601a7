#pragma once
// The product register's rules that need no window: the field checks in their order, the generated
// reference, the duplicate reference and barcode look-ups, the barcode rows, the photo path and the
// official tax-reform settings of an NCM. Every statement runs in the transaction given (the screens'
// default one, or the save's).
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tolv::db { class Transaction; }

namespace tolv::masterdata {

// A product found by a duplicate look-up.
struct TProdutoEncontrado
{
    int Codigo = 0;
    QString Descricao;
};

// The official IBS/CBS settings of an NCM (REFORMA_TRIBUTARIA_NCM joined to its CST).
struct TReformaOficial
{
    int IdCstIbsCbs = 0;
    double AliquotaIbsUf = 0;
    double AliquotaIbsMun = 0;
    double AliquotaCbs = 0;
    double AliquotaIs = 0;
    QString TemImpostoSeletivo;
    QString CstIs;
    QString CstCodigo;
    QString CstNome;
};

// A product's barcode row (CAD_PRODUTOS_CODBARRAS); Id 0 when the product has none.
struct TCodigoBarrasProduto
{
    int Id = 0;
    QString CodBarras;
};

class TServicoProduto
{
public:
    explicit TServicoProduto(db::Transaction& ATransacao) : FTransacao(ATransacao) {}

    // The column's value of the record being checked.
    using TValor = std::function<QVariant(const QString& ACampo)>;
    // The field checks in their order, up to (not including) the barcode check: the text of the
    // first that fails, empty when they all pass. A maximum stock of 0 skips the minimum/maximum
    // check; the stock checks only apply when CONTROLA_ESTOQUE is 'SIM'.
    static QString ValidarCamposBasicos(const TValor& AValor);
    // The most characters of a description the documents carry (the item's xProd).
    static constexpr int TamanhoMaximoDescricao = 120;
    // Empty when the description (trimmed) fits the documents, else the refusal naming the field
    // and its limit.
    static QString ValidarDescricao(const QString& ADescricao);
    // The NCM check that follows the barcode check: 'PRODUTO' requires an NCM, and an NCM given
    // is a code the NF-e takes (ValidarCodigoNcm).
    static QString ValidarNcm(const TValor& AValor);
    // An NCM code as the NF-e carries it: eight digits, dots between them allowed ("00" for a
    // service); empty when it is one.
    static QString ValidarCodigoNcm(const QString& ANcm);
    // Empty when the unit is one the NF-e's commercial unit takes (one to six characters), else the
    // refusal naming it.
    static QString ValidarUnidade(const QString& AUnidade);
    // A barcode typed in a field (ACampo names it): empty, "SEM GTIN", a code of the shop's own, or
    // a GTIN of 8, 12, 13 or 14 digits with its right check digit. A code of the in-store ranges is
    // kept as the shop's own: the documents say "SEM GTIN" for it.
    static QString ValidarCodigoBarras(const QString& ACodigo, const QString& ACampo);

    // The NCM check of the register: a code typed that the NCM table (CAD_NCM) lacks is refused
    // here, as the checkout would refuse the product's items. Empty when the NCM is empty or listed.
    QString NcmForaDaTabela(const QString& ANcm) const;
    // The description the IBPT table gives the NCM (its first row); empty when it lacks it.
    QString DescricaoNcmIBPT(const QString& ANcm) const;
    // Adds ANcm to the NCM table, active, not of relevant scale, described as the IBPT table
    // describes it (as the NCM register's update does); raises when that table lacks it.
    void CadastrarNcm(const QString& ANcm) const;

    // "REF" and a random number from 100000 to 1099998 that no product of the company uses.
    QString GerarReferencia(int AEmpresa) const;
    // Another product (any company) with that reference / barcode (its main one or a row of its
    // barcode table); ACodigo is the product itself (0 for a new one).
    std::optional<TProdutoEncontrado> ReferenciaEmUso(const QString& AReferencia, int ACodigo) const;
    std::optional<TProdutoEncontrado> CodigoBarraEmUso(const QString& ACodigoBarra, int ACodigo) const;

    // The product's first barcode row (by ID).
    TCodigoBarrasProduto CodigoBarras(int AProduto) const;
    // Makes the product's barcode row hold ACodBarras: a new row when it has none, the row changed
    // when it differs, the row deleted when the text is empty. The database refuses a barcode that
    // another product uses (raised).
    void GravarCodigoBarras(int AProduto, const TCodigoBarrasProduto& AAtual, const QString& ACodBarras) const;
    // A new barcode row for the product.
    void InserirCodigoBarras(int AProduto, const QString& ACodBarras) const;

    // The path kept for the product's photo (empty when none).
    QString CaminhoFoto(int AProduto) const;
    // Replaces the product's photo row; a failure raises "Erro em GravarProdutoCaminhoFoto: ...".
    void GravarProdutoCaminhoFoto(int AProduto, const QString& ACaminho) const;
    // The product's photo row keeps no path.
    void LimparCaminhoFoto(int AProduto) const;

    // The active official settings of the NCM (its code, without punctuation or with it).
    std::optional<TReformaOficial> ReformaOficial(const QString& ANcm) const;
    // CCLASSTRIB of an active IBS/CBS CST; empty when the list lacks it.
    QString CClassTribDoCst(int AIdCst) const;

private:
    std::optional<TProdutoEncontrado> Outro(const QString& ASql, const QString& AParametro, const QString& AValor,
                                            int ACodigo) const;

    db::Transaction& FTransacao;
};

} // namespace tolv::masterdata
