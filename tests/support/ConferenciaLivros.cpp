#include "support/ConferenciaLivros.h"

#include "platform/db/Rows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolv::test {

namespace {

using db::Row;

double num(const Row& r, const char* coluna)
{
    return r.value(QLatin1String(coluna)).toDouble();
}
QString txt(const Row& r, const char* coluna)
{
    return r.value(QLatin1String(coluna)).toString().trimmed();
}
bool igual(double a, double b)
{
    return std::abs(a - b) < 0.005;
}
QString valor(double v)
{
    return QString::number(v, 'f', 2);
}

void Estoque(db::Database& banco, QStringList& quebras)
{
    // Movements in the order they were written; each product starts from the balance before its first.
    const QList<Row> movimentos = db::readRows(
        banco, QStringLiteral("SELECT M.PRODUTO_CODIGO, M.TIPO_MOVIMENTO, M.QUANTIDADE, M.SALDO_ANTERIOR, "
                              "P.ESTOQUESALDO FROM MOV_ESTOQUE M JOIN CAD_PRODUTOS P ON P.CODIGO = M.PRODUTO_CODIGO "
                              "ORDER BY M.PRODUTO_CODIGO, M.ID"));
    int produto = -1;
    double saldo = 0;
    double gravado = 0;
    const auto conferir = [&] {
        if (produto >= 0 && !igual(saldo, gravado))
            quebras << QStringLiteral("estoque: produto %1 tem saldo %2, seus movimentos dão %3")
                           .arg(produto)
                           .arg(valor(gravado), valor(saldo));
    };
    for (const Row& m : movimentos) {
        const int codigo = m.value(QStringLiteral("PRODUTO_CODIGO")).toInt();
        if (codigo != produto) {
            conferir();
            produto = codigo;
            saldo = num(m, "SALDO_ANTERIOR");
            gravado = num(m, "ESTOQUESALDO");
        }
        const QString tipo = txt(m, "TIPO_MOVIMENTO");
        const double quantidade = num(m, "QUANTIDADE");
        if (tipo == QLatin1String("A"))
            saldo = quantidade;
        else if (tipo == QLatin1String("E"))
            saldo += quantidade;
        else
            saldo -= quantidade;
    }
    conferir();
}

void Titulos(db::Database& banco, QStringList& quebras)
{
    for (const char* tabela : {"FIN_CTARECEBER", "FIN_CTAPAGAR"}) {
        const bool receber = QByteArray(tabela) == "FIN_CTARECEBER";
        const QList<Row> titulos = db::readRows(
            banco, QStringLiteral("SELECT CODIGO, QUITADO, COALESCE(VALOR, 0) AS VALOR, COALESCE(VALOR_PAGO, 0) AS PAGO, "
                                  "COALESCE(VALOR_SALDO, VALOR, 0) AS SALDO FROM %1 WHERE QUITADO IN ('SIM', 'NAO') "
                                  "ORDER BY CODIGO")
                       .arg(QLatin1String(tabela)));
        for (const Row& t : titulos) {
            const QString id = QStringLiteral("titulo: %1 %2").arg(QLatin1String(tabela), txt(t, "CODIGO"));
            const double saldo = num(t, "SALDO");
            if (txt(t, "QUITADO") == QLatin1String("SIM")) {
                if (!igual(saldo, 0))
                    quebras << id + QStringLiteral(" quitado com saldo %1").arg(valor(saldo));
                if (receber && num(t, "PAGO") <= 0 && num(t, "VALOR") > 0)
                    quebras << id + QStringLiteral(" quitado sem valor recebido");
            } else {
                const double esperado = num(t, "VALOR") - num(t, "PAGO");
                if (!igual(saldo, esperado))
                    quebras << id + QStringLiteral(" em aberto com saldo %1, valor menos recebido %2")
                                        .arg(valor(saldo), valor(esperado));
                else if (igual(saldo, 0) && num(t, "VALOR") > 0)
                    quebras << id + QStringLiteral(" com saldo 0 e não quitado");
            }
        }
    }
}

void Caixas(db::Database& banco, QStringList& quebras)
{
    const QList<Row> caixas = db::readRows(
        banco,
        QStringLiteral(
            "SELECT C.ID, C.STATUS, COALESCE(C.VLR_ABRE_CAIXA, 0) AS ABERTURA, COALESCE(C.VLR_SANGRIA, 0) AS SANGRIA, "
            "COALESCE(C.QTD_SANGRIAS, 0) AS QTD_SANGRIA, COALESCE(C.VLR_SUPRIMENTO, 0) AS SUPRIMENTO, "
            "COALESCE(C.QTD_SUPRIMENTOS, 0) AS QTD_SUPRIMENTO, COALESCE(C.VLR_TOTAL_RECEBIDO, 0) AS RECEBIDO, "
            "COALESCE(C.VLR_CAIXA_DINHEIRO, 0) + COALESCE(C.VLR_CAIXA_CHEQUE, 0) + COALESCE(C.VLR_CAIXA_DEBITO, 0) "
            "+ COALESCE(C.VLR_CAIXA_CREDITO, 0) + COALESCE(C.VLR_CAIXA_PIX, 0) + COALESCE(C.VLR_CAIXA_OUTROS, 0) AS ESPECIES, "
            "(SELECT COALESCE(SUM(VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID "
            "AND M.TIPO_MOVIMENTO = 'SANGRIA') AS L_SANGRIA, "
            "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND M.TIPO_MOVIMENTO = 'SANGRIA') AS L_QTD_SANGRIA, "
            "(SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID "
            "AND M.TIPO_MOVIMENTO = 'SUPRIMENTO') AS L_SUPRIMENTO, "
            "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND M.TIPO_MOVIMENTO = 'SUPRIMENTO') "
            "AS L_QTD_SUPRIMENTO, "
            "(SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID "
            "AND M.TIPO_MOVIMENTO = 'ABERTURA') AS L_ABERTURA FROM CAIXA C ORDER BY C.ID"));
    for (const Row& c : caixas) {
        const QString id = QStringLiteral("caixa: %1").arg(txt(c, "ID"));
        const struct
        {
            const char* nome;
            const char* gravado;
            const char* linhas;
        } pares[] = {{"sangrias", "SANGRIA", "L_SANGRIA"},
                     {"quantidade de sangrias", "QTD_SANGRIA", "L_QTD_SANGRIA"},
                     {"suprimentos", "SUPRIMENTO", "L_SUPRIMENTO"},
                     {"quantidade de suprimentos", "QTD_SUPRIMENTO", "L_QTD_SUPRIMENTO"},
                     {"abertura", "ABERTURA", "L_ABERTURA"}};
        for (const auto& par : pares)
            if (!igual(num(c, par.gravado), num(c, par.linhas)))
                quebras << id + QStringLiteral(" %1 %2, suas linhas %3")
                                    .arg(QLatin1String(par.nome), valor(num(c, par.gravado)), valor(num(c, par.linhas)));
        if (txt(c, "STATUS") == QLatin1String("FECHADO") && !igual(num(c, "RECEBIDO"), num(c, "ESPECIES")))
            quebras << id + QStringLiteral(" fechado com total recebido %1, suas espécies %2")
                                .arg(valor(num(c, "RECEBIDO")), valor(num(c, "ESPECIES")));
    }
}

// A reversal takes out of a shift only what its title's settlements put in (the reversal of an
// instalment settled at the counter gives back the sale's own cash: Entradas and Gavetas see it).
void Estornos(db::Database& banco, QStringList& quebras)
{
    for (const Row& r : db::readRows(
             banco, QStringLiteral(
                        "SELECT EMPRESA, DOCUMENTO, "
                        "SUM(IIF(TIPO_MOVIMENTO = 'DUPLICATA-RE', VLR_CREDITO, 0) - IIF(TIPO_MOVIMENTO = 'ESTORNO-RE', "
                        "VLR_DEBITO, 0)) AS RECEBER, "
                        "SUM(IIF(TIPO_MOVIMENTO = 'DUPLICATA-PG', VLR_DEBITO, 0) - IIF(TIPO_MOVIMENTO = 'ESTORNO-PG', "
                        "VLR_CREDITO, 0)) AS PAGAR FROM CAIXA_MOVIMENTO "
                        "WHERE TIPO_MOVIMENTO IN ('DUPLICATA-RE', 'ESTORNO-RE', 'DUPLICATA-PG', 'ESTORNO-PG') "
                        "AND OBSERVACOES IS DISTINCT FROM 'Parcela recebida no balcão com a venda' "
                        "GROUP BY EMPRESA, DOCUMENTO ORDER BY EMPRESA, DOCUMENTO"))) {
        for (const char* lado : {"RECEBER", "PAGAR"})
            if (num(r, lado) < -0.005)
                quebras << QStringLiteral("estorno: o documento %1 (empresa %2) estornou %3 além do que sua baixa "
                                          "moveu no caixa")
                               .arg(txt(r, "DOCUMENTO"), txt(r, "EMPRESA"), valor(-num(r, lado)));
    }
}

// A sale V undone: cancelled, or an NF-e SEFAZ denied (a contingency one denied when sent later
// gives back what its closing booked, as a cancellation does).
QString Desfeita()
{
    return QStringLiteral("(V.OPERACAO = 'CANCELADO' OR (V.TIPO_NF = 'NFE' AND TRIM(V.NFE_SITUACAOCODIGO) IN ('110', "
                          "'301', '302')))");
}

// A sale V undone after the closing of its shift C: the closed shift keeps the lines its closing
// counted (its payment given back out of an open shift), so its documents still count there.
QString CanceladaDepoisDoFechamento()
{
    return QStringLiteral("(") + Desfeita() + QStringLiteral(" AND C.STATUS <> 'ABERTO' AND EXISTS (SELECT 1 FROM "
                          "CAIXA_MOVIMENTO X WHERE X.ID_VENDA = V.CODIGO AND X.ID_CAIXA = C.ID AND X.ESTORNADO = 'NAO' "
                          "AND X.STATUS_MOVIMENTO = 'ATIVO'))");
}

// The NF-e of the shift C issued (closed) and paid by a form of that kind: their total, which the
// issue writes into the shift as one line. A return or an adjustment (FINALIDADE '3', '2') is paid
// by no one: it writes none.
QString NFePagas(const QString& ATipoPagamento)
{
    return QStringLiteral("(SELECT COALESCE(SUM(V.TOTAL_NF), 0) FROM VENDAS V JOIN CAD_FORMAPAGTO P ON P.CODIGO = "
                          "V.ID_FORMAPAGTO WHERE V.ID_CAIXA = C.ID AND V.TIPO_NF = 'NFE' AND COALESCE(V.FINALIDADE, '0') NOT IN ('2', '3') AND ((V.OPERACAO = 'SAIDA' "
                          "AND V.STATUS = 'FECHADO' AND NOT %3) OR %2) AND P.TIPO_PAGAMENTO = '%1')")
        .arg(ATipoPagamento, CanceladaDepoisDoFechamento(), Desfeita());
}

// The credit part of the NF-e of the shift C issued (closed) on store credit or boleto: what their
// receivables left owed at the issue (their value less what was settled at the counter), which
// the issue writes into the shift as its 'PRAZO' line, as the checkout writes its store credit.
// An NF-e issued once its shift was closed has none (nothing is written into a closed shift): one
// whose shift is still open, or which has its line, counts.
QString CrediarioNFe()
{
    return QStringLiteral("(SELECT COALESCE(SUM(R.VALOR - IIF(R.QUITADO = 'SIM' AND R.BANCO_CAIXA = 'NAO', "
                          "R.VALOR_PAGO, 0)), 0) FROM FIN_CTARECEBER R JOIN VENDAS V ON V.CODIGO = R.IDVENDA "
                          "JOIN CAD_FORMAPAGTO P ON P.CODIGO = V.ID_FORMAPAGTO WHERE V.ID_CAIXA = C.ID "
                          "AND V.TIPO_NF = 'NFE' AND COALESCE(V.FINALIDADE, '0') NOT IN ('2', '3') AND V.OPERACAO = 'SAIDA' AND V.STATUS = 'FECHADO' "
                          "AND P.TIPO_PAGAMENTO IN ('FPCREDITOLOJA', 'FBOLETO') AND R.EMPRESA = V.EMPRESA "
                          "AND R.ESPECIE IN ('CREDITOLOJA', 'FBOLETO') AND R.QUITADO IN ('SIM', 'NAO') "
                          "AND (C.STATUS = 'ABERTO' OR EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO L WHERE L.ID_VENDA = "
                          "V.CODIGO AND L.ESPECIE = 'PRAZO')))");
}

// The instalments of the NF-e of the shift C issued (closed) that were settled at the counter (due
// by the issue day, destination 'NAO', reversed since or not: a reversal is a line of its own): the
// cash the issue took into the drawer as one line.
QString EntradasNFe()
{
    return QStringLiteral("(SELECT COALESCE(SUM(R.VALOR), 0) FROM FIN_CTARECEBER R JOIN VENDAS V ON V.CODIGO = "
                          "R.IDVENDA WHERE V.ID_CAIXA = C.ID AND V.TIPO_NF = 'NFE' AND COALESCE(V.FINALIDADE, '0') NOT IN ('2', '3') AND ((V.OPERACAO = 'SAIDA' "
                          "AND V.STATUS = 'FECHADO' AND NOT %2) OR %1) AND R.BANCO_CAIXA = 'NAO' AND R.VENCIMENTO <= V.EMISSAO "
                          "AND R.ESPECIE IN ('CREDITOLOJA', 'FBOLETO'))")
        .arg(CanceladaDepoisDoFechamento(), Desfeita());
}

// The drawer's cash of each shift, three ways that must agree: as the documents give it (the cash
// of its concluded sales, net of change, an issued NF-e paid in cash or its instalment due on the
// issue day, plus the opening, supplies,
// withdrawals and the titles' cash settlements), as the closing counts it from the shift's cash
// lines (the opening balance, plus the cash credits other than the opening line, less the cash
// debits), and as the safe conference took it (its 'DINHEIRO' line's "Valor Caixa").
void Gavetas(db::Database& banco, QStringList& quebras)
{
    const QString conta = QStringLiteral("M.ID_CAIXA = C.ID AND M.ESPECIE = 'DINHEIRO' AND M.ESTORNADO = 'NAO' "
                                         "AND M.STATUS_MOVIMENTO = 'ATIVO'");
    const QList<Row> caixas = db::readRows(
        banco,
        QStringLiteral(
            "SELECT C.ID, "
            "(SELECT COALESCE(SUM(V.VALORDINHEIRO), 0) FROM VENDAS V WHERE V.ID_CAIXA = C.ID AND (V.OPERACAO = 'SAIDA' "
            "OR %4) AND V.CUPOM = 'SIM' AND V.STATUS <> 'ABERTO') + %2 + %3 + "
            "(SELECT COALESCE(SUM(M.VLR_CREDITO - M.VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M WHERE %1 AND "
            "M.TIPO_MOVIMENTO IN ('ABERTURA', 'SUPRIMENTO', 'SANGRIA', 'DUPLICATA-RE', 'ESTORNO-RE', 'DUPLICATA-PG', "
            "'ESTORNO-PG', 'ESTORNO-VD')) AS RESUMO, "
            "COALESCE(C.VLR_ABRE_CAIXA, 0) + "
            "(SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ABERTURA', M.VLR_CREDITO, 0) "
            "- IIF(M.DC = 'DEBITO', M.VLR_DEBITO, 0)), 0) FROM CAIXA_MOVIMENTO M WHERE %1) AS LINHAS, "
            "(SELECT FIRST 1 F.VALOR_CAIXA FROM COFRE_MOVIMENTO F WHERE F.ID_CAIXA = C.ID AND F.ESPECIE = 'DINHEIRO' "
            "AND COALESCE(F.TIPO_MOVIMENTO, '') = '' ORDER BY F.CODIGO) AS CONFERENCIA FROM CAIXA C ORDER BY C.ID")
            .arg(conta, NFePagas(QStringLiteral("FPDINHEIRO")), EntradasNFe(), CanceladaDepoisDoFechamento()));
    for (const Row& c : caixas) {
        const QString id = QStringLiteral("gaveta: caixa %1").arg(txt(c, "ID"));
        if (!igual(num(c, "RESUMO"), num(c, "LINHAS")))
            quebras << id + QStringLiteral(" com dinheiro %1 pelo resumo (F7), %2 pelas suas linhas (fechamento)")
                                .arg(valor(num(c, "RESUMO")), valor(num(c, "LINHAS")));
        if (!c.value(QStringLiteral("CONFERENCIA")).isNull() && !igual(num(c, "CONFERENCIA"), num(c, "LINHAS")))
            quebras << id + QStringLiteral(" conferido no cofre com dinheiro %1, suas linhas %2")
                                .arg(valor(num(c, "CONFERENCIA")), valor(num(c, "LINHAS")));
    }
}

// The cash in the drawer of the CAIXA row C, as the closing counts it from the shift's lines: the
// opening balance, plus the cash credits other than the opening line, less the cash debits.
QString DinheiroDaGaveta()
{
    return QStringLiteral(
        "COALESCE(C.VLR_ABRE_CAIXA, 0) + (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO IS DISTINCT "
        "FROM 'ABERTURA', M.VLR_CREDITO, 0) - IIF(M.DC = 'DEBITO', M.VLR_DEBITO, 0)), 0) FROM CAIXA_MOVIMENTO M "
        "WHERE M.ID_CAIXA = C.ID AND M.ESPECIE = 'DINHEIRO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO')");
}

// No drawer holds less than nothing: the cash of each shift, as its closing counts it from its
// lines (the opening balance, plus the cash credits other than the opening line, less the cash
// debits), is 0 or more. Money left the drawer only when the drawer held it.
void GavetasAbaixoDeZero(db::Database& banco, QStringList& quebras)
{
    for (const Row& c : db::readRows(
             banco, QStringLiteral("SELECT C.ID, %1 AS DINHEIRO FROM CAIXA C ORDER BY C.ID").arg(DinheiroDaGaveta())))
        if (num(c, "DINHEIRO") < -0.005)
            quebras << QStringLiteral("gaveta: caixa %1 com dinheiro %2, abaixo de zero")
                           .arg(txt(c, "ID"), valor(num(c, "DINHEIRO")));
}

// The safe's conference of a closed shift shows every species its closing shows, with the same
// figure: 'DINHEIRO' the cash the drawer held (the closing's lines, as above), 'CARTAO' the debit
// and credit cards, 'CHEQUE' the cheques and 'PRAZO' the store credit the closing stored; a species
// of the closing not 0 has its line, and no line carries another figure.
void ConferenciasPorEspecie(db::Database& banco, QStringList& quebras)
{
    const QString conferida = QStringLiteral(
        "(SELECT SUM(F.VALOR_CAIXA) FROM COFRE_MOVIMENTO F WHERE F.ID_CAIXA = C.ID AND F.ESPECIE = '%1' "
        "AND COALESCE(F.TIPO_MOVIMENTO, '') = '') AS CONF_%1");
    const QList<Row> caixas = db::readRows(
        banco,
        QStringLiteral(
            "SELECT C.ID, %1 AS FECH_DINHEIRO, "
            "COALESCE(C.VLR_CAIXA_DEBITO, 0) + COALESCE(C.VLR_CAIXA_CREDITO, 0) AS FECH_CARTAO, "
            "COALESCE(C.VLR_CAIXA_CHEQUE, 0) AS FECH_CHEQUE, COALESCE(C.VLR_CAIXA_PRAZO, 0) AS FECH_PRAZO, "
            "%2, %3, %4, %5 FROM CAIXA C WHERE C.STATUS = 'FECHADO' AND (C.CONFERIDO_COFRE = 'SIM' OR EXISTS "
            "(SELECT 1 FROM COFRE_MOVIMENTO F WHERE F.ID_CAIXA = C.ID AND COALESCE(F.TIPO_MOVIMENTO, '') = '')) "
            "ORDER BY C.ID")
            .arg(DinheiroDaGaveta(), conferida.arg(QLatin1String("DINHEIRO")), conferida.arg(QLatin1String("CARTAO")),
                 conferida.arg(QLatin1String("CHEQUE")), conferida.arg(QLatin1String("PRAZO"))));
    for (const Row& c : caixas) {
        for (const char* especie : {"DINHEIRO", "CARTAO", "CHEQUE", "PRAZO"}) {
            const QByteArray e(especie);
            const double fechamento = num(c, ("FECH_" + e).constData());
            const QVariant conferencia = c.value(QString::fromLatin1("CONF_" + e));
            if (conferencia.isNull() ? !igual(fechamento, 0) : !igual(conferencia.toDouble(), fechamento))
                quebras << QStringLiteral("conferencia: caixa %1 com %2 %3 no fechamento, %4 na conferência do cofre")
                               .arg(txt(c, "ID"), QLatin1String(especie), valor(fechamento),
                                    conferencia.isNull() ? QStringLiteral("nenhuma linha") : valor(conferencia.toDouble()));
        }
    }
    // A card, cheque or store credit a shift gave back (below 0 in its closing) is recorded by the
    // safe given back whole: what an earlier shift handed over and a later one gave back nets to
    // nothing there.
    for (const Row& f : db::readRows(
             banco, QStringLiteral("SELECT CODIGO, ID_CAIXA, ESPECIE, VALOR_CAIXA, VL_CREDITO FROM COFRE_MOVIMENTO "
                                   "WHERE COALESCE(TIPO_MOVIMENTO, '') = '' AND COALESCE(ID_CAIXA, 0) > 0 "
                                   "AND ESPECIE <> 'DINHEIRO' AND VALOR_CAIXA < 0 "
                                   "AND VL_CREDITO IS DISTINCT FROM VALOR_CAIXA ORDER BY CODIGO")))
        quebras << QStringLiteral("conferencia: caixa %1 devolveu %2 %3, a linha %4 do cofre registra %5")
                       .arg(txt(f, "ID_CAIXA"), txt(f, "ESPECIE"), valor(-num(f, "VALOR_CAIXA")), txt(f, "CODIGO"),
                            valor(num(f, "VL_CREDITO")));
}

// What each shift's sales took in every species but cash, two ways that must agree: as their
// documents give it (the payment columns of the point of sale's concluded sales, an issued NF-e's
// total by its form's kind) and as the shift's lines the closing and the cash summary (F7) count
// hold it (the credits of that species written by the sales). A cancelled sale is in neither, a
// denied one in both.
void Especies(db::Database& banco, QStringList& quebras)
{
    const struct
    {
        const char* especie;
        const char* coluna;  // the point-of-sale sale's payment column
        const char* formaNFe; // the NF-e form whose issue writes a line of the species ("" none)
    } especies[] = {{"C-DEBITO", "VALORCARTAODEBITO", "FPCARTAODEBITO"},
                    {"C-CREDITO", "VALORCARTAOCREDITO", "FPCARTAOCREDITO"},
                    {"CHEQUE", "VALORCHEQUE", "FPCHEQUE"},
                    {"PRAZO", "VALORPRAZO", ""},
                    {"PIX", "VLR_PIX", ""}};
    for (const auto& e : especies) {
        const QString nfe = *e.formaNFe                            ? NFePagas(QLatin1String(e.formaNFe))
                            : QByteArray(e.especie) == "PRAZO" ? CrediarioNFe()
                                                               : QStringLiteral("0");
        const QList<Row> caixas = db::readRows(
            banco,
            QStringLiteral(
                "SELECT C.ID, "
                "(SELECT COALESCE(SUM(V.%1), 0) FROM VENDAS V WHERE V.ID_CAIXA = C.ID AND (V.OPERACAO = 'SAIDA' "
                "OR %4) AND V.CUPOM = 'SIM' AND V.STATUS <> 'ABERTO') + %2 AS DOCUMENTOS, "
                "(SELECT COALESCE(SUM(M.VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID "
                "AND M.ESPECIE = '%3' AND M.DC = 'CREDITO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO' "
                "AND M.TIPO_MOVIMENTO IN ('A VISTA', 'CARTÃO DÉBITO', 'CARTÃO CRÉDITO', 'A PRAZO', 'CHEQUE', 'PIX')) "
                "AS LINHAS FROM CAIXA C ORDER BY C.ID")
                .arg(QLatin1String(e.coluna), nfe, QLatin1String(e.especie), CanceladaDepoisDoFechamento()));
        for (const Row& c : caixas)
            if (!igual(num(c, "DOCUMENTOS"), num(c, "LINHAS")))
                quebras << QStringLiteral("especie: caixa %1 com %2 %3 pelas vendas, %4 pelas suas linhas (fechamento e F7)")
                               .arg(txt(c, "ID"), QLatin1String(e.especie), valor(num(c, "DOCUMENTOS")),
                                    valor(num(c, "LINHAS")));
    }
}

// An instalment due on the issue day is money received or money owed, never neither: a sale's
// receivables settled at the counter (destination 'NAO', due by the sale's issue day), whatever the
// sale's state (a draft, a denied or refused document included), are in the sale's cash lines that
// count, which hold at least as much.
void Entradas(db::Database& banco, QStringList& quebras)
{
    const QList<Row> vendas = db::readRows(
        banco,
        QStringLiteral(
            "SELECT V.CODIGO, SUM(R.VALOR_PAGO) AS ENTRADA, "
            "(SELECT COALESCE(SUM(M.VLR_CREDITO - M.VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO "
            "AND M.ESPECIE = 'DINHEIRO' AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO' "
            "AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO-RE') AS DINHEIRO "
            "FROM VENDAS V JOIN FIN_CTARECEBER R ON R.IDVENDA = V.CODIGO AND R.EMPRESA = V.EMPRESA "
            "WHERE V.OPERACAO = 'SAIDA' AND R.ESPECIE IN ('CREDITOLOJA', 'FBOLETO') AND R.QUITADO = 'SIM' "
            "AND R.BANCO_CAIXA = 'NAO' AND R.VENCIMENTO <= V.EMISSAO GROUP BY V.CODIGO ORDER BY V.CODIGO"));
    for (const Row& v : vendas)
        if (num(v, "DINHEIRO") < num(v, "ENTRADA") - 0.005)
            quebras << QStringLiteral("entrada: a venda %1 quitou %2 de parcela do dia sem esse dinheiro no caixa (%3)")
                           .arg(txt(v, "CODIGO"), valor(num(v, "ENTRADA")), valor(num(v, "DINHEIRO")));
}

// A settled receivable has its money: received into a shift, its settlement lines ('DUPLICATA-RE'
// less its reversals) of its document hold what it was paid; into a bank account, the account's
// effective lines of its document do. (Settled at the counter with its sale: Entradas; settled
// with no money moved by the user's choice, 'NAO' on a title that is no sale's counter instalment:
// nothing to hold.)
void Quitados(db::Database& banco, QStringList& quebras)
{
    const QList<Row> titulos = db::readRows(
        banco,
        QStringLiteral(
            "SELECT R.CODIGO, R.DOCUMENTO, COALESCE(R.BANCO_CAIXA, 'CAIXA') AS DESTINO, R.VALOR_PAGO, "
            "(SELECT COALESCE(SUM(M.VLR_CREDITO - M.VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.EMPRESA = R.EMPRESA "
            "AND M.DOCUMENTO = R.DOCUMENTO AND M.TIPO_MOVIMENTO IN ('DUPLICATA-RE', 'ESTORNO-RE') "
            "AND M.OBSERVACOES IS DISTINCT FROM 'Parcela recebida no balcão com a venda' "
            "AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO') AS CAIXA, "
            "(SELECT COALESCE(SUM(B.VLR_CREDITO - B.VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO B "
            "WHERE B.EMPRESA = R.EMPRESA AND B.DOCUMENTO = R.DOCUMENTO AND B.EFETIVADO = 'SIM') AS BANCO "
            "FROM FIN_CTARECEBER R WHERE R.QUITADO = 'SIM' AND COALESCE(R.VALOR_PAGO, 0) > 0 "
            "AND COALESCE(R.BANCO_CAIXA, 'CAIXA') <> 'NAO' ORDER BY R.CODIGO"));
    for (const Row& t : titulos) {
        const bool noBanco = txt(t, "DESTINO") == QLatin1String("BANCO");
        const double dinheiro = num(t, noBanco ? "BANCO" : "CAIXA");
        if (dinheiro < num(t, "VALOR_PAGO") - 0.005)
            quebras << QStringLiteral("quitado: o título a receber %1 (%2) quitado com %3 no %4, que tem %5 desse documento")
                           .arg(txt(t, "CODIGO"), txt(t, "DOCUMENTO"), valor(num(t, "VALOR_PAGO")),
                                noBanco ? QStringLiteral("banco") : QStringLiteral("caixa"), valor(dinheiro));
    }
}

// A card lot's rows, its bank lines and the account agree: the lot's credit (its first credit line)
// is what its settled rows received, and what the bank received beyond or below it is on a line of
// its own with the lot's document (its fee). A card row is settled only once its sale's document
// is concluded: no settled row belongs to a sale still open.
void Cartoes(db::Database& banco, QStringList& quebras)
{
    const QList<Row> lotes = db::readRows(
        banco,
        QStringLiteral(
            "SELECT F.EMPRESA, F.LOTE_DOCUMENTO, SUM(F.VALOR_PAGO) AS PARCELAS, "
            "(SELECT FIRST 1 B.VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.EMPRESA = F.EMPRESA "
            "AND B.DOCUMENTO = F.LOTE_DOCUMENTO AND B.DC = 'CREDITO' ORDER BY B.CODIGO) AS CREDITO "
            "FROM FIN_CARTAO F WHERE F.QUITADO = 'SIM' AND TRIM(COALESCE(F.LOTE_DOCUMENTO, '')) <> '' "
            "GROUP BY F.EMPRESA, F.LOTE_DOCUMENTO ORDER BY 1, 2"));
    for (const Row& l : lotes)
        if (!igual(num(l, "PARCELAS"), num(l, "CREDITO")))
            quebras << QStringLiteral("cartao: o lote %1 creditou %2 no banco por parcelas que receberam %3; a diferença "
                                      "não está numa linha própria")
                           .arg(txt(l, "LOTE_DOCUMENTO"), valor(num(l, "CREDITO")), valor(num(l, "PARCELAS")));
    for (const Row& r : db::readRows(banco, QStringLiteral("SELECT F.CODIGO, F.IDVENDA FROM FIN_CARTAO F JOIN VENDAS V "
                                                           "ON V.CODIGO = F.IDVENDA WHERE F.QUITADO = 'SIM' "
                                                           "AND COALESCE(TRIM(V.STATUS), '') IN ('', 'ABERTO') "
                                                           "ORDER BY F.CODIGO")))
        quebras << QStringLiteral("cartao: a parcela %1 foi baixada com a venda %2 ainda aberta")
                       .arg(txt(r, "CODIGO"), txt(r, "IDVENDA"));
}

// Nothing of a shift changes after its closing: no line is dated after it, and the lines that count
// still give the received total the closing stored, the sum of its species: the opening balance,
// plus the credits other than the opening line, less the debits (no line added, none reversed).
// The closing's date is the shift's business day (the day it opened); the day it was done is the
// row's DATA_ALTERACAO, which the closing writes: a shift opened yesterday takes today's lines until
// it is closed today.
void Fechados(db::Database& banco, QStringList& quebras)
{
    const QList<Row> caixas = db::readRows(
        banco,
        QStringLiteral(
            "SELECT C.ID, COALESCE(C.VLR_TOTAL_RECEBIDO, 0) AS RECEBIDO, "
            "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND (M.DATA > COALESCE(C.DATA_ALTERACAO, "
            "C.DATA_FECHA_CAIXA) OR (M.DATA = COALESCE(C.DATA_ALTERACAO, C.DATA_FECHA_CAIXA) "
            "AND M.HORA_MOVIMENTO > C.HORA_FECHA_CAIXA))) AS DEPOIS, "
            "COALESCE(C.VLR_ABRE_CAIXA, 0) + (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO IS "
            "DISTINCT FROM 'ABERTURA', M.VLR_CREDITO, 0) - IIF(M.DC = 'DEBITO', M.VLR_DEBITO, 0)), 0) "
            "FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO') "
            "AS LINHAS FROM CAIXA C WHERE C.STATUS = 'FECHADO' AND C.DATA_FECHA_CAIXA IS NOT NULL "
            "AND C.HORA_FECHA_CAIXA IS NOT NULL ORDER BY C.ID"));
    for (const Row& c : caixas) {
        if (num(c, "DEPOIS") > 0)
            quebras << QStringLiteral("fechado: caixa %1 com %2 linha(s) datada(s) depois do seu fechamento")
                           .arg(txt(c, "ID"), txt(c, "DEPOIS"));
        if (!igual(num(c, "RECEBIDO"), num(c, "LINHAS")))
            quebras << QStringLiteral("fechado: caixa %1 fechado com total recebido %2, suas linhas agora %3")
                           .arg(txt(c, "ID"), valor(num(c, "RECEBIDO")), valor(num(c, "LINHAS")));
    }
}

void Cofres(db::Database& banco, QStringList& quebras)
{
    const QList<Row> cofres = db::readRows(
        // An open period: its opening balance (once: written also as its first line when the program
        // opened it) plus its lines; a shift's conference line counts once confirmed, and only its
        // counted cash (the other species' counts are a record of what the shift handed over).
        banco, QStringLiteral("SELECT C.CODIGO, C.STATUS, COALESCE(C.SALDO_FINAL, 0) AS SALDO, "
                              "IIF(EXISTS (SELECT 1 FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND "
                              "(M.HISTORICO = 'Saldo Inicial Cofre' OR M.HISTORICO STARTING WITH 'SALDO TRANSFERIDO')), "
                              "0, COALESCE(C.SALDO_INICIAL, 0)) + "
                              "(SELECT COALESCE(SUM(IIF(COALESCE(M.TIPO_MOVIMENTO, '') = '' AND COALESCE(M.ID_CAIXA, 0) > 0 "
                              "AND NOT (M.CONFERIDO = 'SIM' AND M.ESPECIE = 'DINHEIRO'), 0, VL_CREDITO - VL_DEBITO)), 0) "
                              "FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO) AS LINHAS, "
                              "(SELECT COALESCE(SUM(VL_CREDITO - VL_DEBITO), 0) FROM COFRE_MOVIMENTO M "
                              "WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'SIM' AND M.ESPECIE = 'DINHEIRO') AS CONFERIDAS "
                              "FROM COFRE C ORDER BY C.CODIGO"));
    // A period's stored totals are its lines': its entries and exits those of the lines that moved its
    // balance (a shift's conference line only once confirmed, by its counted cash), its withdrawal
    // totals and counts its withdrawal and supply lines that brought money in (a shift's withdrawal
    // received, a transfer from a shift or a bank account), its supply ones those that took money
    // out (a shift's supply given, a transfer to a shift or a bank account).
    const QString moveuOSaldo = QStringLiteral("NOT (COALESCE(M.TIPO_MOVIMENTO, '') = '' AND COALESCE(M.ID_CAIXA, 0) > 0 "
                                               "AND NOT (M.CONFERIDO = 'SIM' AND M.ESPECIE = 'DINHEIRO'))");
    for (const Row& c : db::readRows(
             banco, QStringLiteral(
                        "SELECT C.CODIGO, COALESCE(C.TOTAL_ENTRADAS, 0) AS ENTRADAS, COALESCE(C.TOTAL_SAIDAS, 0) AS SAIDAS, "
                        "(SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND %1) "
                        "AS L_ENTRADAS, "
                        "(SELECT COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND %1) "
                        "AS L_SAIDAS, "
                        "COALESCE(C.TOTAL_SANGRIAS, 0) AS SANGRIAS, COALESCE(C.QTD_SANGRIAS, 0) AS "
                        "QTD_SANGRIAS, COALESCE(C.TOTAL_SUPRIMENTOS, 0) AS SUPRIMENTOS, COALESCE(C.QTD_SUPRIMENTOS, 0) "
                        "AS QTD_SUPRIMENTOS, "
                        "(SELECT COALESCE(SUM(VL_CREDITO), 0) FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = "
                        "C.CODIGO AND %2 AND M.DC = 'CREDITO') AS L_SANGRIAS, "
                        "(SELECT COUNT(*) FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND %2 "
                        "AND M.DC = 'CREDITO') AS L_QTD_SANGRIAS, "
                        "(SELECT COALESCE(SUM(VL_DEBITO), 0) FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = "
                        "C.CODIGO AND %2 AND M.DC = 'DEBITO') AS L_SUPRIMENTOS, "
                        "(SELECT COUNT(*) FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND %2 "
                        "AND M.DC = 'DEBITO') AS L_QTD_SUPRIMENTOS FROM COFRE C ORDER BY C.CODIGO")
                        .arg(moveuOSaldo, QStringLiteral("M.TIPO_MOVIMENTO IN ('SANGRIA', 'SUPRIMENTO')")))) {
        for (const char* total : {"ENTRADAS", "SAIDAS", "SANGRIAS", "QTD_SANGRIAS", "SUPRIMENTOS", "QTD_SUPRIMENTOS"}) {
            const QByteArray linhas = QByteArray("L_") + total;
            if (!igual(num(c, total), num(c, linhas.constData())))
                quebras << QStringLiteral("cofre: %1 com %2 %3 gravado, suas linhas %4")
                               .arg(txt(c, "CODIGO"), QString::fromLatin1(total).toLower().replace(QLatin1Char('_'), QLatin1Char(' ')),
                                    valor(num(c, total)), valor(num(c, linhas.constData())));
        }
    }
    for (const Row& c : cofres) {
        const bool aberto = txt(c, "STATUS") == QLatin1String("ABERTO");
        const double linhas = num(c, aberto ? "LINHAS" : "CONFERIDAS");
        if (!igual(num(c, "SALDO"), linhas))
            quebras << QStringLiteral("cofre: %1 (%2) com saldo %3, suas linhas %4")
                           .arg(txt(c, "CODIGO"), txt(c, "STATUS"), valor(num(c, "SALDO")), valor(linhas));
    }
    // Money that left a safe is in its statement at once: only money coming in awaits a conference.
    for (const Row& m : db::readRows(banco, QStringLiteral("SELECT CODIGO, ID_COFRE, VL_DEBITO FROM COFRE_MOVIMENTO "
                                                          "WHERE CONFERIDO = 'NAO' AND VL_DEBITO > 0 ORDER BY CODIGO")))
        quebras << QStringLiteral("cofre: a linha %1 tirou %2 do cofre %3 e aguarda conferência")
                       .arg(txt(m, "CODIGO"), valor(num(m, "VL_DEBITO")), txt(m, "ID_COFRE"));
    const QList<Row> contas = db::readRows(
        banco, QStringLiteral("SELECT C.CODIGO, COALESCE(C.SALDO, 0) AS SALDO, "
                              "(SELECT FIRST 1 COALESCE(M.SALDO_ANTERIOR, 0) FROM CONTA_CORRENTE_MOVIMENTO M "
                              "WHERE M.CTA_CORRENTE = C.CODIGO AND M.EFETIVADO = 'SIM' ORDER BY M.CODIGO) AS INICIO, "
                              "(SELECT COALESCE(SUM(M.VLR_CREDITO - M.VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO M "
                              "WHERE M.CTA_CORRENTE = C.CODIGO AND M.EFETIVADO = 'SIM') AS LINHAS "
                              "FROM CONTA_CORRENTE C WHERE EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO M "
                              "WHERE M.CTA_CORRENTE = C.CODIGO AND M.EFETIVADO = 'SIM') ORDER BY C.CODIGO"));
    for (const Row& c : contas) {
        const double esperado = num(c, "INICIO") + num(c, "LINHAS");
        if (!igual(num(c, "SALDO"), esperado))
            quebras << QStringLiteral("banco: conta %1 com saldo %2, suas linhas %3")
                           .arg(txt(c, "CODIGO"), valor(num(c, "SALDO")), valor(esperado));
    }
}

void Numeros(db::Database& banco, QStringList& quebras)
{
    for (const Row& r : db::readRows(
             banco, QStringLiteral("SELECT EMPRESA, MODELO, SERIE, NUMERO_NOTAFISCAL, LIST(CODIGO) AS VENDAS FROM VENDAS "
                                   "WHERE NUMERO_NOTAFISCAL > 0 AND TIPO_NF IN ('NFCE', 'NFE') "
                                   "GROUP BY EMPRESA, MODELO, SERIE, NUMERO_NOTAFISCAL HAVING COUNT(*) > 1")))
        quebras << QStringLiteral("numero: %1 (empresa %2, modelo %3, série %4) serve as vendas %5")
                       .arg(txt(r, "NUMERO_NOTAFISCAL"), txt(r, "EMPRESA"), txt(r, "MODELO"), txt(r, "SERIE"),
                            txt(r, "VENDAS"));
    // The key's number field (characters 26 to 34) is the sale's number.
    for (const Row& r : db::readRows(
             banco, QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO FROM VENDAS "
                                   "WHERE CHAR_LENGTH(TRIM(COALESCE(NFE_CHAVEACESSO, ''))) = 44 "
                                   "AND SUBSTRING(NFE_CHAVEACESSO FROM 26 FOR 9) <> "
                                   "LPAD(CAST(COALESCE(NUMERO_NOTAFISCAL, 0) AS VARCHAR(9)), 9, '0')")))
        quebras << QStringLiteral("numero: a venda %1 tem o número %2 e a chave %3")
                       .arg(txt(r, "CODIGO"), txt(r, "NUMERO_NOTAFISCAL"), txt(r, "NFE_CHAVEACESSO"));
}

void Canceladas(db::Database& banco, QStringList& quebras)
{
    for (const Row& r : db::readRows(
             banco,
             QStringLiteral(
                 "SELECT V.CODIGO, "
                 "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO AND M.ESTORNADO = 'NAO' "
                 "AND M.STATUS_MOVIMENTO = 'ATIVO' AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO-VD' AND NOT EXISTS "
                 "(SELECT 1 FROM CAIXA C WHERE C.ID = M.ID_CAIXA AND C.STATUS <> 'ABERTO')) AS LINHAS, "
                 "(SELECT COALESCE(SUM(M.VLR_CREDITO - M.VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M JOIN CAIXA C "
                 "ON C.ID = M.ID_CAIXA WHERE M.ID_VENDA = V.CODIGO AND M.ESPECIE IN ('DINHEIRO', 'C-DEBITO', "
                 "'C-CREDITO', 'CHEQUE', 'PIX') AND M.ESTORNADO = 'NAO' "
                 "AND M.STATUS_MOVIMENTO = 'ATIVO' AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO-VD' "
                 "AND C.STATUS <> 'ABERTO') AS FECHADO, "
                 "(SELECT COALESCE(SUM(M.VLR_DEBITO - M.VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M "
                 "WHERE M.ID_VENDA = V.CODIGO AND M.TIPO_MOVIMENTO = 'ESTORNO-VD' AND M.ESTORNADO = 'NAO' "
                 "AND M.STATUS_MOVIMENTO = 'ATIVO') AS DEVOLVIDO, "
                 "(SELECT COUNT(*) FROM CAIXA_DEVOLUCAO_PENDENTE D WHERE D.ID_VENDA = V.CODIGO) AS PENDENTE, "
                 "(SELECT COUNT(*) FROM FIN_CARTAO F WHERE F.IDVENDA = V.CODIGO AND NOT (F.QUITADO = 'SIM' "
                 "AND F.STATUS_TRANSACAO = 'VENDA CANCELADA')) AS CARTOES, "
                 "(SELECT COUNT(*) FROM FIN_CTARECEBER R WHERE R.IDVENDA = V.CODIGO AND R.QUITADO IN ('SIM', 'NAO')) "
                 "AS TITULOS FROM VENDAS V WHERE %1 ORDER BY V.CODIGO").arg(Desfeita()))) {
        if (num(r, "LINHAS") > 0 || num(r, "CARTOES") > 0 || num(r, "TITULOS") > 0)
            quebras << QStringLiteral("cancelada: a venda %1 ainda tem %2 linha(s) de caixa, %3 parcela(s) de cartão "
                                      "e %4 título(s) vivos")
                           .arg(txt(r, "CODIGO"), txt(r, "LINHAS"), txt(r, "CARTOES"), txt(r, "TITULOS"));
        // The cash a closed shift kept went back out of an open one, once, or is owed by the
        // terminal that cancelled it with no shift open until its next opening.
        if (num(r, "PENDENTE") > 0) {
            if (num(r, "DEVOLVIDO") > 0.00005 || num(r, "FECHADO") < 0.005)
                quebras << QStringLiteral("cancelada: a venda %1 tem devolução pendente, mas recebeu %2 "
                                          "em caixa já fechado e devolveu %3")
                               .arg(txt(r, "CODIGO"), valor(num(r, "FECHADO")), valor(num(r, "DEVOLVIDO")));
        } else if (!igual(num(r, "FECHADO"), num(r, "DEVOLVIDO"))) {
            quebras << QStringLiteral("cancelada: a venda %1 recebeu %2 em caixa já fechado e devolveu %3")
                           .arg(txt(r, "CODIGO"), valor(num(r, "FECHADO")), valor(num(r, "DEVOLVIDO")));
        }
    }
    // The PIX an undone sale left in a bank account went back out of it.
    for (const Row& r : db::readRows(
             banco, QStringLiteral("SELECT V.CODIGO, B.CTA_CORRENTE, SUM(B.VLR_CREDITO - B.VLR_DEBITO) AS BANCO "
                                   "FROM VENDAS V JOIN CONTA_CORRENTE_MOVIMENTO B ON B.ID_VENDA = V.CODIGO "
                                   "AND B.EFETIVADO = 'SIM' WHERE %1 GROUP BY V.CODIGO, B.CTA_CORRENTE "
                                   "HAVING ABS(SUM(B.VLR_CREDITO - B.VLR_DEBITO)) > 0.005 ORDER BY 1, 2")
                                   .arg(Desfeita())))
        quebras << QStringLiteral("cancelada: a venda %1 ainda deixa %2 na conta bancária %3")
                       .arg(txt(r, "CODIGO"), valor(num(r, "BANCO")), txt(r, "CTA_CORRENTE"));
    // A refund owed by a terminal is of a cancelled sale.
    for (const Row& r : db::readRows(banco, QStringLiteral("SELECT D.ID_VENDA FROM CAIXA_DEVOLUCAO_PENDENTE D "
                                                           "JOIN VENDAS V ON V.CODIGO = D.ID_VENDA "
                                                           "WHERE NOT %1").arg(Desfeita())))
        quebras << QStringLiteral("cancelada: a venda %1 tem devolução pendente sem ter sido cancelada")
                       .arg(txt(r, "ID_VENDA"));
    // A denied NF-e is no sale: nothing of it is owed.
    for (const Row& r : db::readRows(
             banco, QStringLiteral("SELECT V.CODIGO, COUNT(*) AS TITULOS FROM VENDAS V JOIN FIN_CTARECEBER R "
                                   "ON R.IDVENDA = V.CODIGO WHERE V.TIPO_NF = 'NFE' AND TRIM(V.NFE_SITUACAOCODIGO) "
                                   "IN ('110', '301', '302') AND R.QUITADO = 'NAO' GROUP BY V.CODIGO ORDER BY 1")))
        quebras << QStringLiteral("denegada: a NF-e da venda %1 ainda deixa %2 título(s) em aberto")
                       .arg(txt(r, "CODIGO"), txt(r, "TITULOS"));
    // What a cancelled sale took from the stock came back, product by product.
    for (const Row& r : db::readRows(
             banco, QStringLiteral(
                        "SELECT V.CODIGO, M.PRODUTO_CODIGO, "
                        "SUM(IIF(M.TIPO_MOVIMENTO = 'S' AND M.SUBTIPO_MOVIMENTO = 'VENDA', M.QUANTIDADE, 0)) AS SAIU, "
                        "SUM(IIF(M.TIPO_MOVIMENTO = 'E' AND M.SUBTIPO_MOVIMENTO = 'DEVOLUCAO', M.QUANTIDADE, 0)) AS VOLTOU "
                        "FROM VENDAS V JOIN MOV_ESTOQUE M ON M.REFERENCIA_ID = V.CODIGO "
                        "WHERE %1 GROUP BY V.CODIGO, M.PRODUTO_CODIGO "
                        "ORDER BY V.CODIGO, M.PRODUTO_CODIGO").arg(Desfeita()))) {
        if (num(r, "VOLTOU") < num(r, "SAIU") - 0.00005)
            quebras << QStringLiteral("cancelada: a venda %1 tirou %2 do produto %3 e devolveu %4")
                           .arg(txt(r, "CODIGO"), txt(r, "SAIU"), txt(r, "PRODUTO_CODIGO"), txt(r, "VOLTOU"));
    }
}

} // namespace

QStringList ConferirLivros(db::Database& ABanco)
{
    QStringList quebras;
    Estoque(ABanco, quebras);
    Titulos(ABanco, quebras);
    Caixas(ABanco, quebras);
    Estornos(ABanco, quebras);
    Gavetas(ABanco, quebras);
    Especies(ABanco, quebras);
    Entradas(ABanco, quebras);
    Quitados(ABanco, quebras);
    Cartoes(ABanco, quebras);
    Fechados(ABanco, quebras);
    GavetasAbaixoDeZero(ABanco, quebras);
    ConferenciasPorEspecie(ABanco, quebras);
    Cofres(ABanco, quebras);
    Numeros(ABanco, quebras);
    Canceladas(ABanco, quebras);
    return quebras;
}

bool LivrosEmOrdem(db::Database& ABanco)
{
    const QStringList quebras = ConferirLivros(ABanco);
    for (const QString& quebra : quebras)
        ADD_FAILURE() << "livros: " << quebra.toStdString();
    return quebras.isEmpty();
}

} // namespace tolv::test
