/*
 * Reads a stored sale and lays it out as the text lines of a non-fiscal receipt 64 columns wide.
 * LerVenda gathers the sale, its items, its store-credit instalments and its cheques within the
 * caller's transaction; PreencherEmpresa then adds the company's heading to that same data. Montar
 * turns the filled data into lines without touching the database, leaving out the sections that
 * have nothing to show. The amounts are printed as stored; the only figures added up here are the
 * totals of instalments and cheques.
 */
#include "app/impressao/CupomNaoFiscal.h"

#include "app/sessao/DadosEmpresa.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

using core::Currency;

namespace {

// The column arithmetic in this file counts on L and R giving back exactly ATamanho characters.
QString L(const QString& ATexto, int ATamanho)
{
    return TUtilitarios::AlinhaEsquerda(ATexto, ATamanho);
}

QString R(const QString& ATexto, int ATamanho)
{
    return TUtilitarios::AlinhaDireita(ATexto, ATamanho);
}

QString Linha(QChar AChar, int ATamanho)
{
    return QString(ATamanho, AChar);
}

// The text in the middle of 64 columns filled with blanks, the odd blank on the right; a longer
// text keeps its first 64 characters.
QString Centro(const QString& ATexto)
{
    const int n = TCupomNaoFiscal::Colunas;
    if (ATexto.size() >= n)
        return ATexto.left(n);
    const int falta = n - int(ATexto.size());
    return QString(falta / 2, QLatin1Char(' ')) + ATexto + QString(falta - falta / 2, QLatin1Char(' '));
}

QString Valor(Currency AValor)
{
    // Money carries four decimals, so it is brought to cents only here, at printing; sums are made
    // on the full values before.
    return AValor.rounded(2).formatBR(2);
}

QString Zeros(int AValor, int ADigitos)
{
    return TUtilitarios::ZeroEsquerda(QString::number(AValor), ADigitos);
}

Currency Soma(const QList<TParcelaCupomNaoFiscal>& AParcelas)
{
    // An empty list gives zero, which Montar takes as having no such section to print.
    Currency total;
    for (const auto& p : AParcelas)
        total += p.Valor;
    return total;
}

QString LinhaParcela(const TParcelaCupomNaoFiscal& P)
{
    // The widths 1 + 12 + 4 + 10 + 6 + 10 make 43 columns. The date starts after 17 of them, right
    // under "VENCIMENTO:" in the instalment heading; a change in one width has to be matched in
    // the heading.
    return QStringLiteral(" ") + L(P.Documento, 12) + QString(4, QLatin1Char(' ')) + L(core::formatDate(P.Vencimento), 10)
           + QString(6, QLatin1Char(' ')) + R(Valor(P.Valor), 10);
}

} // namespace

// Each string of the result is one printed line, in printing order. D must already hold both the
// sale and the company, since nothing is looked up here.
QStringList TCupomNaoFiscal::Montar(const TDadosCupomNaoFiscal& D)
{
    const QString traco = Linha(QLatin1Char('-'), Colunas);
    const QString igual = Linha(QLatin1Char('='), Colunas);
    // Label and amount take 54 + 8 = 62 columns, so the amounts of the totals and of the payments
    // end in the same column.
    const auto valorLinha = [](const QString& ARotulo, Currency AValor) { return L(ARotulo, 54) + R(Valor(AValor), 8); };

    QStringList s;
    s << traco << D.RazaoSocial << QStringLiteral("CNPJ: ") + D.CNPJ + QStringLiteral(" - IE: ") + D.InscEstadual
      << D.Endereco + QStringLiteral(" - ") + D.Bairro + QStringLiteral(" - ") + D.Cidade + QStringLiteral(" - ") + D.UF
      << traco;
    // Built once because it is printed twice, under the sale's number and again before the foot,
    // so that either end of the paper shows the cancellation.
    const QString cancelada = Centro(QStringLiteral("*** VENDA CANCELADA ***"));
    s << QStringLiteral("COMPROVANTE DE VENDA: ") + D.Numero;
    if (D.Cancelada)
        s << cancelada;
    s << QStringLiteral(" Data: ") + core::formatDate(D.DataHora.date()) + QStringLiteral(" - Hora: ")
             + core::formatTime(D.DataHora.time());
    if (D.ComCliente) {
        QString cliente = QStringLiteral("CNPJ/CPF: ") + D.ClienteDocumento;
        if (!D.ClienteNome.isEmpty())
            cliente += QStringLiteral(" - Nome: ") + D.ClienteNome;
        // Centro cuts at 64 characters, so a long name loses its end: with an 18-character
        // document, the labels of 10 and 9 leave 27 characters for the name.
        s << Centro(cliente);
    }

    // The heading is exactly 64 characters long, so Centro leaves it as it is and its titles stand
    // over the item columns built below.
    s << igual << Centro(QStringLiteral("ITEM CODIGO        DESCRICAO        UN  QTDE   VL UNIT  VL TOTAL")) << traco;
    for (const TItemCupomNaoFiscal& i : D.Itens) {
        // Goods sold by weight are printed with decimals, the others with a whole-number mask.
        const QString qtde = core::formatMask(i.Quantidade, i.Balanca ? QStringLiteral("##0.##0") : QStringLiteral("##0"));
        // The widths add up to 65, the last being a blank that trimmed() removes, which leaves the
        // 64 columns of the heading. The number filled with zeros keeps the left edge from being
        // trimmed, which would shift the columns.
        const QString linha = L(Zeros(i.Item, 4), 4) + QLatin1Char(' ') + L(i.CodigoBarra, 13) + QLatin1Char(' ')
                              + L(i.Descricao, 16) + QLatin1Char(' ') + L(i.Und, 2) + QLatin1Char(' ') + R(qtde, 5)
                              + QLatin1Char(' ') + R(Valor(i.VlrUnit), 9) + R(Valor(i.VlrTotal), 10) + QLatin1Char(' ');
        s << Centro(linha.trimmed());
    }

    s << traco << L(QStringLiteral(" QTDE. TOTAL DE ITENS:"), 54) + R(core::formatMask(D.QtdeProdutos, QStringLiteral("###,##0")), 8)
      << valorLinha(QStringLiteral(" VALOR TOTAL R$:"), D.ValorProdutos);
    if (D.ValorAcrescimo > Currency())
        s << valorLinha(QStringLiteral(" ACRÉSCIMOS (") + D.NaturezaAcrescimo.left(40) + QStringLiteral("): "), D.ValorAcrescimo);
    if (D.VlrDesconto > Currency())
        s << valorLinha(QStringLiteral(" DESCONTOS:"), D.VlrDesconto);
    // The total comes from the sale's row and is not worked out from the lines above it.
    s << valorLinha(QStringLiteral(" VALOR A PAGAR R$:"), D.TotalNF);

    const Currency zero;
    // The heading appears only if at least one of the amounts below will be printed. A new kind of
    // payment has to go into both this condition and the list, or a sale paid with it alone would
    // show no payment section.
    if (D.Dinheiro > zero || D.PIX > zero || D.CartaoDebito > zero || D.CartaoCredito > zero || D.Troco > zero) {
        s << traco << L(QStringLiteral(" FORMA PAGAMENTO:"), 20) + R(QStringLiteral("VALOR PAGO:"), 43);
        const std::pair<QString, Currency> especies[] = {
            {QStringLiteral(" Dinheiro"), D.Dinheiro},           {QStringLiteral(" PIX"), D.PIX},
            {QStringLiteral(" Cartão Débito"), D.CartaoDebito}, {QStringLiteral(" Cartão Crédito"), D.CartaoCredito},
            {QStringLiteral(" Troco R$:"), D.Troco},
        };
        for (const auto& [rotulo, valor] : especies)
            if (valor > zero)
                s << valorLinha(rotulo, valor);
    }

    // The totals, not the lengths of the lists, decide what is printed: entries that add up to
    // zero are left out like an empty list.
    const Currency parcelas = Soma(D.Parcelas);
    const Currency cheques = Soma(D.Cheques);
    if (parcelas > zero || cheques > zero) {
        s << traco << L(QStringLiteral(" PARCELAMENTO:"), 23) + R(QStringLiteral("VALOR A PAGAR:"), 40);
        // One line carries the whole financed amount under the name of the payment form; the
        // single instalments follow further down.
        if (parcelas > zero)
            s << L(D.FormaPagamento, 53) + R(Valor(parcelas), 8) + QStringLiteral("  ");
        if (cheques > zero)
            s << L(QStringLiteral("Cheque"), 53) + R(Valor(cheques), 8) + QStringLiteral("  ");
        if (parcelas > zero) {
            s << traco << L(QStringLiteral(" PARCELA:        VENCIMENTO:          VALOR:"), 64);
            for (const auto& p : D.Parcelas)
                s << LinhaParcela(p);
        }
        if (cheques > zero) {
            s << QStringLiteral(" ") << L(QStringLiteral(" Nº Cheque:        VENCIMENTO:          VALOR:"), 64);
            for (const auto& p : D.Cheques)
                s << LinhaParcela(p);
        }
        // The signature space belongs to this block, so a sale with neither instalments nor
        // cheques has none.
        s << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << Linha(QLatin1Char('-'), 50)
          << L(QStringLiteral(" ASSINATURA DO CLIENTE:"), 50) << QStringLiteral(" ");
    }

    if (D.Cancelada)
        s << traco << cancelada;
    s << traco
      << QStringLiteral(" LOJA: ") + Zeros(D.Empresa, 3) + QStringLiteral(" - CAIXA: ") + Zeros(D.IdCaixa, 3)
             + QStringLiteral(" - OPERADOR(A): ") + D.Operador;
    s << igual << QStringLiteral("Tolv") << QStringLiteral("Tolv Tech Soluções") << igual << QStringLiteral(" ")
      << QStringLiteral(" ") << QStringLiteral(" ");
    return s;
}

// Fills everything but the company's heading, which PreencherEmpresa supplies. Raises core::Error
// when the view has no such sale; errors of the queries are not caught here.
TDadosCupomNaoFiscal TCupomNaoFiscal::LerVenda(db::Transaction& ATransacao, int AIDVenda)
{
    TDadosCupomNaoFiscal d;
    db::Database& banco = ATransacao.database();
    int empresa = 0;
    {
        db::Query q(banco, ATransacao,
                    QStringLiteral("SELECT EMPRESA, CODIGO_CLIENTE, CLIENTE_NOME, CLIENTE_CPF_CNPJ, FORMA_PAGTO_NOME, "
                                   "ID_CAIXA, QTDE_PRODUTOS, VALOR_PRODUTOS, VALOR_ACRESCIMO, NATUREZA_ACRESCIMO, "
                                   "VLR_DESCONTO, TOTAL_NF, VALOR_DINHEIRO, VALOR_PIX, VALOR_CARTAO_DEBITO, "
                                   "VALOR_CARTAO_CREDITO, TROCO FROM VIEW_VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), AIDVenda);
        q.open();
        if (q.eof())
            throw core::Error(QStringLiteral("Venda %1 não encontrada.").arg(AIDVenda));
        // Kept in a local variable for the receivables query below; the Empresa field printed at
        // the foot is left to PreencherEmpresa.
        empresa = q.field(QStringLiteral("EMPRESA")).asInt();
        d.Numero = QString::number(AIDVenda);
        // The customer's code decides, not the name: a sale with code 0 prints no customer even if
        // its row carries a name or a document.
        d.ComCliente = q.field(QStringLiteral("CODIGO_CLIENTE")).asInt() > 0;
        if (d.ComCliente) {
            d.ClienteDocumento = q.field(QStringLiteral("CLIENTE_CPF_CNPJ")).asString();
            d.ClienteNome = q.field(QStringLiteral("CLIENTE_NOME")).asString();
        }
        d.FormaPagamento = q.field(QStringLiteral("FORMA_PAGTO_NOME")).asString();
        d.IdCaixa = q.field(QStringLiteral("ID_CAIXA")).asInt();
        d.QtdeProdutos = q.field(QStringLiteral("QTDE_PRODUTOS")).asDouble();
        d.ValorProdutos = q.field(QStringLiteral("VALOR_PRODUTOS")).asCurrency();
        d.ValorAcrescimo = q.field(QStringLiteral("VALOR_ACRESCIMO")).asCurrency();
        d.NaturezaAcrescimo = q.field(QStringLiteral("NATUREZA_ACRESCIMO")).asString();
        d.VlrDesconto = q.field(QStringLiteral("VLR_DESCONTO")).asCurrency();
        d.TotalNF = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
        d.Dinheiro = q.field(QStringLiteral("VALOR_DINHEIRO")).asCurrency();
        d.PIX = q.field(QStringLiteral("VALOR_PIX")).asCurrency();
        d.CartaoDebito = q.field(QStringLiteral("VALOR_CARTAO_DEBITO")).asCurrency();
        d.CartaoCredito = q.field(QStringLiteral("VALOR_CARTAO_CREDITO")).asCurrency();
        d.Troco = q.field(QStringLiteral("TROCO")).asCurrency();
    }
    {
        // The sale's own moment and situation, which a reprint keeps.
        db::Query q(banco, ATransacao,
                    QStringLiteral("SELECT EMISSAO, HORA, OPERACAO, STATUS FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), AIDVenda);
        q.open();
        // Without a row here the sale is still returned, with date, time and situation at their
        // defaults; only the view's query raises an error.
        if (!q.eof()) {
            d.DataHora = QDateTime(q.field(QStringLiteral("EMISSAO")).asDate(), q.field(QStringLiteral("HORA")).asTime());
            // Either column is enough to mark the sale as cancelled. The comparison drops blanks
            // but is case-sensitive.
            d.Cancelada = q.field(QStringLiteral("OPERACAO")).asString().trimmed() == QLatin1String("CANCELADO")
                          || q.field(QStringLiteral("STATUS")).asString().trimmed() == QLatin1String("CANCELADO");
        }
    }
    {
        db::Query q(banco, ATransacao,
                    QStringLiteral("SELECT ITEM, CODIGOBARRA, DESCRICAO, UND, QUANTIDADE, BALANCA, VLR_UNIT, VLR_TOTAL "
                                   "FROM VENDAS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"));
        q.setInt(QStringLiteral("CODIGO"), AIDVenda);
        // The fields are read by position, so the order of the columns in the SELECT has to match
        // the indexes below.
        for (q.open(); !q.eof(); q.next()) {
            TItemCupomNaoFiscal i;
            i.Item = q.field(0).asInt();
            i.CodigoBarra = q.field(1).asString();
            i.Descricao = q.field(2).asString();
            i.Und = q.field(3).asString();
            i.Quantidade = q.field(4).asDouble();
            const QString balanca = q.field(5).asString().trimmed().toUpper();
            // Anything else, an empty column included, counts as sold by the unit.
            i.Balanca = balanca == QLatin1String("SIM") || balanca == QLatin1String("S");
            i.VlrUnit = q.field(6).asCurrency();
            i.VlrTotal = q.field(7).asCurrency();
            d.Itens << i;
        }
    }
    // Reads the sale's receivables of one kind, by due date and, within the same date, by CODIGO,
    // so that a reprint lists them in the same order. It needs the company read by the first
    // query, which is why it comes after it.
    const auto receber = [&](const QString& AEspecie) {
        QList<TParcelaCupomNaoFiscal> lista;
        db::Query q(banco, ATransacao,
                    QStringLiteral("SELECT DOCUMENTO, VENCIMENTO, VALOR FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                                   "AND IDVENDA = :IDVENDA AND ESPECIE = :ESPECIE ORDER BY VENCIMENTO, CODIGO"));
        q.setInt(QStringLiteral("EMPRESA"), empresa);
        q.setInt(QStringLiteral("IDVENDA"), AIDVenda);
        q.setString(QStringLiteral("ESPECIE"), AEspecie);
        for (q.open(); !q.eof(); q.next())
            lista << TParcelaCupomNaoFiscal{q.field(0).asString(), q.field(1).asDate(), q.field(2).asCurrency()};
        return lista;
    };
    // Receivables of other kinds do not reach the receipt.
    d.Parcelas = receber(QStringLiteral("CREDITOLOJA"));
    d.Cheques = receber(QStringLiteral("CHEQUE"));
    return d;
}

// Has to run on the result of LerVenda and before Montar: LerVenda returns a new object, so
// assigning it afterwards would lose the heading. The sale's own fields are not touched.
void TCupomNaoFiscal::PreencherEmpresa(TDadosCupomNaoFiscal& D, const TDadosEmpresa& E)
{
    D.Empresa = E.EMPRESA;
    D.RazaoSocial = E.RAZAO_SOCIAL;
    D.CNPJ = E.CNPJ;
    D.InscEstadual = E.INSC_ESTADUAL;
    D.Endereco = E.END_ENDERECO;
    D.Bairro = E.END_BAIRRO;
    D.Cidade = E.END_CIDADE;
    D.UF = E.END_UF;
}

} // namespace tolv::app
