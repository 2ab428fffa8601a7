/*
 * Turns SEFAZ's answer about a purchase's NF-e into a situation, a mark in COMPRAS and a text for
 * the user. Consultar reads the purchase's key, puts the question through the caller's function
 * and classifies the answer with Situacao; a cancellation goes on to MarcarCancelada, whose result
 * TextoCancelada words. The mark is written per access key, not per purchase, so one answer can
 * touch several rows. The static text methods use no database and work only from what they are
 * given.
 */
#include "invoices/entrada/SituacaoCompra.h"

#include "invoices/entrada/MensagensEntrada.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"

namespace tolv::invoices {

namespace {

// ATexto ended by one full stop: a cause already ending with one ("... erro HTTP 500.") takes none.
QString comPonto(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    // The text is trimmed first, so a trailing line break cannot hide a stop that is already
    // there. "tempo esgotado" becomes "tempo esgotado."
    return texto.endsWith(QLatin1Char('.')) || texto.endsWith(QLatin1Char('!')) || texto.endsWith(QLatin1Char('?'))
               ? texto
               : texto + QLatin1Char('.');
}

QString reais(core::Currency AValor)
{
    return QStringLiteral("R$ ") + core::formatNumber(AValor.toDouble(), 2);
}

QString motivo(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta)
{
    return QString::number(AConsulta.cStat) + QStringLiteral(" - ") + AConsulta.xMotivo.trimmed();
}

} // namespace

TSituacaoNFeFornecedor TSituacaoCompra::Situacao(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta)
{
    // Tested before the code: without an answer, a cStat outside the cases below would be taken
    // for a refusal instead of SemResposta.
    if (!AConsulta.Respondeu)
        return TSituacaoNFeFornecedor::SemResposta;
    switch (AConsulta.cStat) {
    case 100:
    case 150:
        return TSituacaoNFeFornecedor::Autorizada;
    case 101:
    case 151:
    case 155:
        return TSituacaoNFeFornecedor::Cancelada;
    // A code not listed above lands here, so an unfamiliar answer counts as not authorised.
    default:
        return TSituacaoNFeFornecedor::Recusada;
    }
}

QString TSituacaoCompra::Chave(int ACompra)
{
    const QList<db::Row> linhas = db::readRows(FBanco, QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS WHERE CODIGO = :CODIGO"),
                                               {{QStringLiteral("CODIGO"), ACompra}});
    // An unknown purchase and a purchase without a key both give an empty string; Consultar tells
    // them apart by reading the row itself.
    return linhas.isEmpty() ? QString() : linhas.first().value(QStringLiteral("CHAVE_NFE")).toString().trimmed();
}

bool TSituacaoCompra::Cancelada(int ACompra)
{
    const QList<db::Row> linhas =
        db::readRows(FBanco, QStringLiteral("SELECT CANCELADA_SEFAZ FROM COMPRAS WHERE CODIGO = :CODIGO"),
                     {{QStringLiteral("CODIGO"), ACompra}});
    // A null mark reads as an empty text and so as not cancelled, and so does a purchase that does
    // not exist.
    return !linhas.isEmpty()
           && linhas.first().value(QStringLiteral("CANCELADA_SEFAZ")).toString().trimmed().toUpper() == QLatin1String("SIM");
}

// When several posted purchases share the key, the one with the lowest CODIGO is returned. The
// column is compared as stored; only the argument is trimmed.
int TSituacaoCompra::CompraLancadaDaChave(const QString& AChave)
{
    const QList<db::Row> linhas =
        db::readRows(FBanco, QStringLiteral("SELECT FIRST 1 CODIGO FROM COMPRAS WHERE CHAVE_NFE = :CHAVE AND ATUALIZADO = 'SIM' "
                                            "ORDER BY CODIGO"),
                     {{QStringLiteral("CHAVE"), AChave.trimmed()}});
    return linhas.isEmpty() ? 0 : linhas.first().value(QStringLiteral("CODIGO")).toInt();
}

TSituacaoConsultada TSituacaoCompra::Consultar(int ACompra, const TConsulta& AConsultar)
{
    TSituacaoConsultada resultado;
    const QList<db::Row> linhas =
        db::readRows(FBanco, QStringLiteral("SELECT NOTAFISCAL, CHAVE_NFE FROM COMPRAS WHERE CODIGO = :CODIGO"),
                     {{QStringLiteral("CODIGO"), ACompra}});
    // A missing purchase is an error for the caller, while a purchase without a key is an ordinary
    // result with its own text.
    if (linhas.isEmpty())
        throw core::InvalidOperation(QStringLiteral("Compra %1 não encontrada.").arg(ACompra));
    const QString nota = linhas.first().value(QStringLiteral("NOTAFISCAL")).toString().trimmed();
    const QString chave = linhas.first().value(QStringLiteral("CHAVE_NFE")).toString().trimmed();
    if (chave.isEmpty()) {
        resultado.Texto = QStringLiteral("A compra %1 (NF nº %2) não tem chave de acesso: não há NF-e a consultar na SEFAZ.")
                              .arg(ACompra)
                              .arg(nota);
        // Situacao still holds its default SemResposta here, so callers must look at TemChave
        // before reading it as a failed query.
        return resultado;
    }
    resultado.TemChave = true;
    // The question is put before MarcarCancelada starts its transaction, so that transaction is
    // not held open while the answer is awaited.
    const TConferenciaNFeFornecedor::TConsultaSefaz consulta = AConsultar(chave);
    resultado.Situacao = Situacao(consulta);
    switch (resultado.Situacao) {
    case TSituacaoNFeFornecedor::Cancelada: {
        QStringList textos;
        // The mark is committed by the time the texts are built. Each purchase of the key gets its
        // own text, separated by a blank line, so purchases other than ACompra may be named too.
        for (const TCompraCancelada& compra : MarcarCancelada(chave))
            textos << TextoCancelada(compra);
        resultado.Texto = textos.join(QStringLiteral("\r\n\r\n"));
        break;
    }
    case TSituacaoNFeFornecedor::Autorizada:
        resultado.Texto = QStringLiteral("A SEFAZ confirma a NF-e nº %1 do fornecedor como autorizada: %2.")
                              .arg(nota, motivo(consulta))
                          + IdentificacaoDocumento({}, chave);
        break;
    case TSituacaoNFeFornecedor::Recusada:
        resultado.Texto = QStringLiteral("A SEFAZ não confirma a NF-e nº %1 do fornecedor como autorizada: %2.")
                              .arg(nota, motivo(consulta))
                          + IdentificacaoDocumento({}, chave);
        break;
    case TSituacaoNFeFornecedor::SemResposta:
        // Falha is never left empty in this case: a blank cause becomes "sem resposta". The text
        // below leaves the cause out instead of showing that filler.
        resultado.Falha = consulta.Falha.trimmed().isEmpty() ? QStringLiteral("sem resposta") : consulta.Falha.trimmed();
        // comPonto closes the sentence before the document's identification is appended, so the
        // stop falls after the cause and not at the very end.
        resultado.Texto = comPonto(QStringLiteral("Não foi possível perguntar à SEFAZ a situação da NF-e nº %1 do fornecedor")
                                       .arg(nota)
                                   + (consulta.Falha.trimmed().isEmpty() ? QString()
                                                                         : QStringLiteral(": ") + consulta.Falha.trimmed()))
                          + IdentificacaoDocumento({}, chave);
        break;
    }
    return resultado;
}

QList<TCompraCancelada> TSituacaoCompra::MarcarCancelada(const QString& AChave)
{
    QList<TCompraCancelada> compras;
    const QString chave = AChave.trimmed();
    // An empty key would match the purchases whose CHAVE_NFE is an empty string and mark them all
    // as cancelled.
    if (chave.isEmpty())
        return compras;
    db::Transaction t(FBanco);
    t.start();
    try {
        {
            // IS DISTINCT FROM also matches a null mark, which a plain <> would skip, and leaves
            // rows already marked unwritten. The inner block ends this query before the next one
            // opens on the same transaction.
            db::Query marca(FBanco, t,
                            QStringLiteral("UPDATE COMPRAS SET CANCELADA_SEFAZ = 'SIM' WHERE CHAVE_NFE = :CHAVE "
                                           "AND CANCELADA_SEFAZ IS DISTINCT FROM 'SIM'"));
            marca.setString(QStringLiteral("CHAVE"), chave);
            marca.execute();
        }
        // There is no filter on the mark, so purchases marked earlier are returned as well. Open
        // balances leave out settled titles, while payments count every title. With one title
        // settled at 100 and another with 40 paid and 60 due, ABERTO is 60 and PAGO is 140.
        // COALESCE gives 0 to a purchase without titles.
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT C.CODIGO, C.NOTAFISCAL, C.ATUALIZADO, "
                                   "(SELECT COALESCE(SUM(T.VALOR_SALDO), 0) FROM FIN_CTAPAGAR T WHERE T.IDCOMPRA = C.CODIGO "
                                   "AND T.QUITADO IS DISTINCT FROM 'SIM') AS ABERTO, "
                                   "(SELECT COALESCE(SUM(T.VALOR_PAGO), 0) FROM FIN_CTAPAGAR T WHERE T.IDCOMPRA = C.CODIGO) "
                                   "AS PAGO FROM COMPRAS C WHERE C.CHAVE_NFE = :CHAVE ORDER BY C.CODIGO"));
        q.setString(QStringLiteral("CHAVE"), chave);
        for (q.open(); !q.eof(); q.next()) {
            TCompraCancelada c;
            // Fields are read by position, so the order of the SELECT list must stay in step with
            // these lines.
            c.Compra = q.field(0).asInt();
            c.NotaFiscal = q.field(1).asString().trimmed();
            c.Chave = chave;
            c.Lancada = q.field(2).asString().trimmed().toUpper() == QLatin1String("SIM");
            c.EmAberto = q.field(3).asCurrency();
            c.Pago = q.field(4).asCurrency();
            compras << c;
        }
        // Committed only after the reading, so a failure while reading also undoes the marks.
        t.commit();
    } catch (...) {
        // The failure may already have ended the transaction, hence the test before rolling back.
        if (t.isActive())
            t.rollback();
        throw;
    }
    return compras;
}

QString TSituacaoCompra::TextoCancelada(const TCompraCancelada& ACompra)
{
    // The two-argument form of arg fills both places in one pass, so a percent sign in the note
    // number is not taken for a placeholder.
    QString texto = QStringLiteral("A NF-e nº %1 do fornecedor foi CANCELADA na SEFAZ.\r\nChave: %2\r\n\r\n")
                        .arg(ACompra.NotaFiscal, ACompra.Chave);
    // Posted or not, the box says what the stock holds: a posted purchase's goods are in it until
    // the reversal takes them out.
    if (ACompra.Lancada)
        texto += QStringLiteral("A compra %1 ficou marcada como cancelada e não será lançada de novo no estoque.\r\n"
                                "O estoque desta compra JÁ FOI LANÇADO: use \"Estornar\" para retirá-lo.")
                     .arg(ACompra.Compra);
    else
        texto += QStringLiteral("A compra %1 ficou marcada como cancelada e não entra no estoque.").arg(ACompra.Compra);
    if (!ACompra.EmAberto.isZero())
        texto += QStringLiteral("\r\nOs títulos a pagar desta compra têm %1 em aberto: exclua a compra (ou os títulos) "
                                "para não pagar uma nota cancelada.")
                     .arg(reais(ACompra.EmAberto));
    // Independent of the open balance: a partly paid title brings out both sentences.
    if (!ACompra.Pago.isZero())
        texto += QStringLiteral("\r\nJá foram pagos %1 destes títulos: acerte a devolução com o fornecedor.")
                     .arg(reais(ACompra.Pago));
    return texto;
}

QString TSituacaoCompra::TextoRecusada(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta, const QString& ANota)
{
    return QStringLiteral("A SEFAZ não confirma a NF-e nº %1 do fornecedor como autorizada: %2.\r\n"
                          "A compra não foi lançada no estoque.")
        .arg(ANota, motivo(AConsulta));
}

QString TSituacaoCompra::PerguntaSemResposta(const TConferenciaNFeFornecedor::TConsultaSefaz& AConsulta,
                                             const QString& ANota)
{
    QString texto = QStringLiteral("Não foi possível perguntar à SEFAZ a situação da NF-e nº %1 do fornecedor").arg(ANota);
    if (!AConsulta.Falha.trimmed().isEmpty())
        texto += QStringLiteral(": ") + AConsulta.Falha.trimmed();
    // The cause must be closed by comPonto before the warning is added; afterwards the text ends
    // in the question mark and the stop would be missing in the middle.
    texto = comPonto(texto) + QStringLiteral("\r\nSe o fornecedor a cancelou, o estoque e os títulos desta compra ficarão errados.\r\n\r\n"
                            "Lançar a compra no estoque mesmo assim?");
    return texto;
}

} // namespace tolv::invoices
