/*
 * Builds and previews the shipping label of a sale. Preparar first refuses a cancelled, denied or
 * voided document, then reads the shipping rows and the company, and lays out one page per row
 * with the recipient above the sender. Visualizar passes that result to the preview. The company
 * is fixed when the object is built and is part of each lookup.
 */
#include "operations/etiquetas/ImpressaoEtiquetaCaixa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/documentos/NumerosGuardados.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/NumberMask.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QList>
#include <QVariant>

namespace tolv::operations {

namespace {

using TLinha = QHash<QString, QVariant>;

// Reads all rows into memory, each as a map from field name to value, inside a read-only
// transaction of its own. The rows stay usable after the query is closed and the transaction has
// ended.
QList<TLinha> Ler(db::Database& ABanco, const QString& ASql, int AEmpresa, int AVenda = 0)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction t(ABanco, opcoes);
    t.start();
    db::Query q(ABanco, t, ASql);
    q.setParam(QStringLiteral("EMPRESA"), AEmpresa);
    // Zero means the statement has no :ROMANEIO parameter, as in the company query; a statement
    // that has one needs a sale code other than zero.
    if (AVenda)
        q.setParam(QStringLiteral("ROMANEIO"), AVenda);
    QList<TLinha> linhas;
    for (q.open(); !q.eof(); q.next()) {
        TLinha l;
        for (int c = 0; c < q.fieldCount(); ++c)
            l.insert(q.field(c).name(), q.field(c).asVariant());
        linhas << l;
    }
    q.close();
    t.commit();
    return linhas;
}

// A field that is null or not in the row gives an empty string, so the label shows a blank instead
// of failing.
QString Texto(const TLinha& ALinha, const char* ACampo)
{
    return ALinha.value(QLatin1String(ACampo)).toString().trimmed();
}

} // namespace

TFrmImpressaoEtiquetaCaixa::TFrmImpressaoEtiquetaCaixa(db::Database& ABanco, int AEmpresa)
    : FBanco(ABanco), FEmpresa(AEmpresa)
{
}

// The cast drops the fraction without rounding: 12.9 gives 12. A null value or text that is no
// number gives 0.
int TFrmImpressaoEtiquetaCaixa::Volumes(const QVariant& AQuantidade)
{
    return static_cast<int>(AQuantidade.toDouble());
}

report::Document TFrmImpressaoEtiquetaCaixa::Preparar(int AVenda)
{
    using namespace report;
    // Checked before anything is laid out. A sale with no stored document passes this test and is
    // stopped only if it has no shipping row.
    const std::optional<app::TNumeroGuardado> documento = app::EmLeituraPropria(
        FBanco, [&](db::Transaction& t) { return app::TNumerosGuardados::DaVenda(t, FEmpresa, AVenda); });
    if (documento && (documento->Cancelado || documento->Denegado || documento->Inutilizado))
        throw core::UserMessageError(QStringLiteral("A NF-e nº %1 da série %2 está %3: não há volumes a etiquetar.")
                                         .arg(documento->Numero)
                                         .arg(documento->Serie)
                                         .arg(documento->Cancelado  ? QStringLiteral("cancelada")
                                              : documento->Denegado ? QStringLiteral("denegada")
                                                                    : QStringLiteral("inutilizada")));
    // Rows repeated by the view print one label.
    const QList<TLinha> volumes = Ler(FBanco,
                                      QStringLiteral("SELECT DISTINCT * FROM VIEW_ROMANEIO WHERE EMPRESA = :EMPRESA "
                                                     "AND ROMANEIO = :ROMANEIO"),
                                      FEmpresa, AVenda);
    if (volumes.isEmpty())
        throw core::InvalidOperation(QStringLiteral("Venda %1 não encontrada no romaneio.").arg(AVenda));
    // With no company row, value(0) gives an empty map and the sender's fields print blank.
    const TLinha empresa =
        Ler(FBanco, QStringLiteral("SELECT * FROM VIEW_EMPRESA WHERE EMPRESA = :EMPRESA"), FEmpresa).value(0);

    Report rel;
    const QString numero = QStringLiteral("%1 - Série %2")
                               .arg(volumes.first().value(QStringLiteral("NUMERO_NOTAFISCAL")).toInt())
                               .arg(Texto(volumes.first(), "SERIE"));
    rel.title = QStringLiteral("Etiqueta de Volumes - Nota Fiscal ") + numero;
    const double w = rel.printableWidth();
    // The styles are copied from one another, so a change to this one reaches the later ones only
    // if it is made before they are copied. The title turns off shrinking and sizes its box to the
    // text, so that the black fill follows the words.
    TextStyle linha;
    linha.font = font(QStringLiteral("Arial"), 16);
    linha.shrinkToFit = true;
    TextStyle negrito = linha;
    negrito.font.bold = true;
    TextStyle direita = negrito;
    direita.align = Qt::AlignRight | Qt::AlignTop;
    TextStyle titulo = negrito;
    titulo.font.size = 20;
    titulo.shrinkToFit = false;
    titulo.autoSize = true;
    titulo.color = Qt::white;
    titulo.fill = Qt::black;
    titulo.padding = 1;

    // The recipient: one label per shipping row, each on a page of its own.
    DetailGroup& grupo = rel.addGroup(int(volumes.size()));
    Band& destinatario = grupo.addDetail(118);
    destinatario.addText(QRectF(0, 0, 90, 11), QStringLiteral("  DESTINATÁRIO:  "), titulo);
    // Items that change per row are added empty and filled in beforePrint through these
    // references, which must therefore stay valid while further items are added and until
    // prepare() has run.
    TextItem& nota = destinatario.addText(QRectF(w - 90, 2, 90, 9), QString(), direita);
    TextItem& nome = destinatario.addText(QRectF(0, 18, w - 60, 10), QString(), negrito);
    TextItem& fone = destinatario.addText(QRectF(w - 58, 18, 58, 10), QString(), direita);
    TextItem& endereco = destinatario.addText(QRectF(0, 32, w, 9), QString(), linha);
    TextItem& bairro = destinatario.addText(QRectF(0, 44, w, 9), QString(), linha);
    TextItem& cidade = destinatario.addText(QRectF(0, 56, w, 9), QString(), linha);
    TextItem& cep = destinatario.addText(QRectF(0, 68, w, 9), QString(), linha);
    destinatario.addText(QRectF(0, 84, 70, 10), QStringLiteral("QTDE VOLUMES:"), negrito);
    TextItem& quantidade = destinatario.addText(QRectF(70, 84, 60, 10), QString(), negrito);
    destinatario.addLine(QPointF(0, 108), QPointF(w, 108), Pen{0.5});
    // Called for each shipping row, with ctx.record as its index in volumes. The rows and the
    // number are captured by value, the text items by reference.
    destinatario.beforePrint = [=, &nota, &nome, &fone, &endereco, &bairro, &cidade, &cep, &quantidade](Band&, BandContext& ctx) {
        const TLinha& v = volumes[ctx.record];
        // A new page is asked for from the second row on; asking on record 0 as well would put a
        // break before the first label.
        ctx.newPage = ctx.record > 0;
        nota.text = QStringLiteral("Nota Fiscal: ") + numero;
        nome.text = Texto(v, "CLIENTE_NOME");
        fone.text = Texto(v, "CLIENTE_FONE");
        endereco.text = Texto(v, "CLIENTE_ENDERECO");
        bairro.text = Texto(v, "CLIENTE_BAIRRO");
        cidade.text = Texto(v, "CLIENTE_NOMECIDADE") + QStringLiteral("/") + Texto(v, "CLIENTE_UF");
        cep.text = Texto(v, "CLIENTE_CEP");
        quantidade.text = formatNumberMask(Volumes(v.value(QStringLiteral("TRANSPORTADORA_VOLUME"))), QStringLiteral("#,##0"));
    };

    // The sender, under every recipient.
    Band& remetente = grupo.addDetail(70);
    TextStyle pequeno = linha;
    pequeno.font.size = 12;
    TextStyle pequenoNegrito = pequeno;
    pequenoNegrito.font.bold = true;
    TextStyle pequenoDireita = pequeno;
    pequenoDireita.align = Qt::AlignRight | Qt::AlignTop;
    remetente.addText(QRectF(0, 0, 60, 8), QStringLiteral("REMETENTE:"), pequenoNegrito);
    remetente.addText(QRectF(0, 10, w - 50, 8), Texto(empresa, "EMP_NOME"), pequenoNegrito);
    remetente.addText(QRectF(w - 48, 10, 48, 8), Texto(empresa, "EMP_FONE"), pequenoDireita);
    remetente.addText(QRectF(0, 19, w, 8), Texto(empresa, "EMP_ENDERECO"), pequeno);
    remetente.addText(QRectF(0, 28, w, 8), Texto(empresa, "EMP_BAIRRO"), pequeno);
    remetente.addText(QRectF(0, 37, w, 8),
                      Texto(empresa, "EMP_CIDADE") + QStringLiteral("/") + Texto(empresa, "EMP_UF"), pequeno);
    remetente.addText(QRectF(0, 46, w, 8), Texto(empresa, "EMP_CEP"), pequeno);
    // The layout runs here, while the report and the items captured by beforePrint still exist.
    return rel.prepare();
}

// An exception from Preparar leaves before the preview opens, so the caller has to handle it.
void TFrmImpressaoEtiquetaCaixa::Visualizar(int AVenda, int ACopias)
{
    report::PrintOptions opcoes;
    opcoes.copies = ACopias;
    report::preview(Preparar(AVenda), opcoes);
}

} // namespace tolv::operations
