/*
 * Settles the fiscal codes of a sale item and words the refusal when its ICMS code is missing or
 * does not fit the document. The destination functions work on the digits of the CFOP: the
 * thousands digit is the group (1 to 3 entering, 5 to 7 leaving) and the last three digits name
 * the operation. CFOPItemNFCe reads the session and GTINProduto the database; the others depend on
 * their arguments alone. FaltaCodigoICMS and RecusaSituacaoNFCe return a text to show, empty
 * meaning no objection, and both read the CSOSN for regimes 1 and 4 and the CST otherwise.
 */
#include "app/impostos/ItemVendaFiscal.h"

#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFeValidarRegras.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/Gtin.h"

namespace tolv::app {

int CFOPItemNFCe(int aCFOPProduto)
{
    if (aCFOPProduto > 0)
        return aCFOPProduto;
    const int empresa = SessaoEmpresa().DadosEmpresa().NFCE_CFOP_DENTRO_ET;
    // The terminal's CFOP is the last resort and goes back unchecked, so the caller can receive 0
    // when no level keeps one.
    return empresa > 0 ? empresa : SessaoEmpresa().TerminalAtual().NFCE_CFOP;
}

int CFOPItemNFe(int aCFOPProduto, int aCFOPNota, bool aDevolucao, bool aNaoContribuinteOutraUF)
{
    // Tested before the product's CFOP, which would otherwise win: on a document of 7102 (7102 /
    // 1000 = 7) a product kept at 5102 goes out as 7102. A document CFOP of 0 skips this even for
    // a return, which then takes the product's.
    const int grupo = aCFOPNota / 1000;
    if (aCFOPNota > 0 && (aDevolucao || grupo == 3 || grupo == 7))
        return aCFOPNota;
    if (aCFOPProduto > 0)
        return aCFOPProduto;
    return aNaoContribuinteOutraUF ? CFOPNaoContribuinte(aCFOPNota) : aCFOPNota;
}

int CFOPNaoContribuinte(int aCFOP)
{
    switch (aCFOP) {
    case 6101:
    case 6401:
    case 6402: return 6107;
    case 6102:
    case 6403:
    case 6404: return 6108;
    default: return aCFOP;
    }
}

int CFOPProdutoNaoContribuinte(int aProprio, int aForaEstado)
{
    return aProprio > 0 ? aProprio : CFOPNaoContribuinte(aForaEstado);
}

int DestinoDoCFOP(int aCFOP)
{
    if (aCFOP < 1000 || aCFOP > 7999)
        return 0;
    // 6102 gives (6 - 1) % 4 + 1 = 2 and 7102 gives 3. Group 4 would come out as 4, which is no
    // destination, hence its own case.
    const int grupo = aCFOP / 1000;
    return grupo == 4 ? 0 : (grupo - 1) % 4 + 1;
}

int DestinoDaUF(const QString& aUFEmpresa, const QString& aUFDestino)
{
    const QString destino = aUFDestino.trimmed().toUpper();
    if (destino == QLatin1String("EX"))
        return 3;
    return destino.isEmpty() || destino == aUFEmpresa.trimmed().toUpper() ? 1 : 2;
}

int CFOPNoDestino(int aCFOP, int aDestino)
{
    if (DestinoDoCFOP(aCFOP) == 0 || aDestino < 1 || aDestino > 3)
        return 0;
    // Group 4 was already turned away above, so what is not 1 to 3 is 5 to 7. 5102 for destination
    // 3 gives (4 + 3) * 1000 + 102 = 7102.
    const int entrada = aCFOP / 1000 <= 3 ? 0 : 4;
    return (entrada + aDestino) * 1000 + aCFOP % 1000;
}

bool GTINDeDocumento(const QString& ACodigo)
{
    return toolkit::GTINValido(ACodigo) && toolkit::PrefixoGTINValido(ACodigo);
}

QString GTINProduto(db::Transaction& ATransacao, int aProduto)
{
    // The constant 0 puts the product's own code ahead of the registered ones, which follow by ID.
    // The loop stops at the first acceptable code, so this order decides which GTIN goes out.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT CODIGO_BARRA, 0 AS ORDEM FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO "
                               "UNION ALL SELECT COD_BARRAS, ID FROM CAD_PRODUTOS_CODBARRAS "
                               "WHERE ID_PRODUTO = :CODIGO ORDER BY 2"));
    q.setInt(QStringLiteral("CODIGO"), aProduto);
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.field(0).asString().trimmed();
        if (GTINDeDocumento(codigo))
            return codigo;
    }
    return {};
}

QString FaltaCodigoICMS(int aRegime, int aItem, const QString& aProduto, const QString& aDescricao,
                        const QString& aCST, const QString& aCSOSN, const QString& aDocumento)
{
    // ok turns true only for a number the fiscal table recognises, so an empty, a non-numeric and
    // an unknown code all end in the same message.
    bool numero = false;
    bool ok = false;
    if (aRegime == 1 || aRegime == 4) {
        const int csosn = aCSOSN.trimmed().toInt(&numero);
        if (numero)
            fiscal::StrToCSOSN(ok, QString::number(csosn));
        if (ok)
            return {};
        // The three texts go in through a single arg call: chained calls would replace a "%4" that
        // happened to stand in a description.
        return QStringLiteral("[ Item %1 - CSOSN ] Código de Situação da Operação – Simples Nacional - Nenhum valor "
                              "informado: o produto %2 - %3 não tem CSOSN. Informe o CSOSN no cadastro do produto "
                              "antes de emitir a %4.")
            .arg(aItem)
            .arg(aProduto, aDescricao, aDocumento);
    }
    const int cst = aCST.trimmed().toInt(&numero);
    // The product may keep "0" where the table has "00", so the number is padded to two digits
    // before the lookup.
    if (numero)
        fiscal::StrToCST(ok, QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0')));
    if (ok)
        return {};
    return QStringLiteral("[ Item %1 - CST ] Código de Situação Tributária do ICMS - Nenhum valor informado: o produto "
                          "%2 - %3 não tem CST do ICMS. Informe o CST do ICMS no cadastro do produto antes de emitir "
                          "a %4.")
        .arg(aItem)
        .arg(aProduto, aDescricao, aDocumento);
}

QString RecusaSituacaoNFCe(int aRegime, const QString& aCST, const QString& aCSOSN, const QString& aDescricao)
{
    bool ok = false;
    const bool simples = aRegime == 1 || aRegime == 4;
    const int codigo = (simples ? aCSOSN : aCST).trimmed().toInt(&ok);
    if (!ok)
        return {};
    bool recusa = false;
    if (simples) {
        fiscal::TCSOSNIcms csosn{};
        // The conversion must come first, as csosn holds only its default until it succeeds. A
        // code the table does not know is not refused here.
        recusa = fiscal::TryStrToCSOSNIcms(QString::number(codigo), csosn) && fiscal::CSOSNIndevidoNFCe(csosn);
    } else {
        fiscal::TCSTIcms cst{};
        recusa = fiscal::TryStrToCSTIcms(QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')), cst)
            && fiscal::CSTIndevidoNFCe(cst);
    }
    if (!recusa)
        return {};
    return QStringLiteral("A NFC-e não aceita o produto \"%1\": a situação do ICMS %2 %3 (substituição tributária, "
                          "diferimento ou crédito do Simples Nacional) é só da NF-e. Venda-o em uma NF-e ou corrija a "
                          "situação no cadastro do produto.")
        .arg(aDescricao.trimmed(), simples ? QStringLiteral("CSOSN") : QStringLiteral("CST"),
             simples ? QString::number(codigo) : QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')));
}

} // namespace tolv::app
