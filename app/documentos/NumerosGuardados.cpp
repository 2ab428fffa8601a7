/*
 * Finds which fiscal numbers in VENDAS already belong to a document and records voided ranges
 * there. Guardados selects the rows that show some trace of a document, Ler turns each into a
 * TNumeroGuardado, and Situacao words its state; the range lookups and RegistrarInutilizados build
 * on these, while DaVenda reads one sale directly. The queries run in the caller's transaction,
 * which this code neither commits nor rolls back, so the caller decides whether the changes stay.
 */
#include "app/documentos/NumerosGuardados.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace tolv::app {

namespace {

// Fills the access key column of a voided number's row, which has no key of its own.
const QString kChaveNaoGerada = QStringLiteral("CHAVE NÃO GERADA");

// What a kept row's columns say of its document, the strongest fact first: a cancelled document
// was authorised, a voided number never was a document.
QString Situacao(const QString& ACodigo, const QString& ACancelada, const QString& AProtocoloCancelamento,
                 const QString& ATransmitido, const QString& AStatus)
{
    // A code that is not a number, such as "I" or an empty one, gives 0 here and matches none of
    // the numeric tests, so the letter is compared as text.
    const int codigo = ACodigo.toInt();
    // Tested first, so a voided number is not reported as cancelled even when its row also carries
    // a cancellation mark.
    if (ACodigo == QLatin1String("I") || codigo == 102)
        return QStringLiteral("inutilizada na SEFAZ");
    // One sign is enough: a row whose code still says authorised but which has a cancellation
    // protocol is cancelled.
    if (ACodigo == QLatin1String("3") || ACancelada == QLatin1String("SIM") || !AProtocoloCancelamento.isEmpty()
        || codigo == 101 || codigo == 135 || codigo == 151 || codigo == 155)
        return QStringLiteral("cancelada");
    if (fiscal::SituacaoDenegada(codigo) || AStatus == QLatin1String("DENEGADO"))
        return QStringLiteral("denegada pela SEFAZ");
    // Must stay below the cancelled and denied tests, because a row can still hold "SIM" in
    // NFE_TRANSMITIDO after either.
    if (fiscal::SituacaoAutorizada(codigo) || ATransmitido == QLatin1String("SIM") || AStatus == QLatin1String("TRANSMITIDO"))
        return QStringLiteral("autorizada pela SEFAZ");
    if (ACodigo == QLatin1String("7") || ATransmitido == QLatin1String("OFFLINE") || AStatus == QLatin1String("CONTIGENCIA"))
        return QStringLiteral("emitida em contingência e ainda não transmitida");
    // Reached when no column gives a stronger answer, for example a row that Guardados picked only
    // because NFE_ARQUIVO_REGISTRO is filled.
    return QStringLiteral("enviada à SEFAZ e ainda sem resposta (pode estar na SEFAZ)");
}

// The columns a row's state is read from, in the order Ler takes them.
const QString kColunasSituacao =
    QStringLiteral("NUMERO_NOTAFISCAL, COALESCE(SERIE, ''), TRIM(COALESCE(NFE_SITUACAOCODIGO, '')), "
                   "COALESCE(NFE_NFECANCELADA, ''), TRIM(COALESCE(CANCELAMENTO_PROTOCOLO, '')), "
                   "TRIM(COALESCE(NFE_TRANSMITIDO, '')), TRIM(COALESCE(STATUS, '')), CODIGO, EMISSAO");

// Reads by position, so these indexes and kColunasSituacao must change together. It does not move
// the cursor: the caller must already stand on a row.
TNumeroGuardado Ler(db::Query& q)
{
    TNumeroGuardado g;
    g.Numero = q.field(0).asInt();
    g.Serie = q.field(1).asString().trimmed();
    g.Situacao = Situacao(q.field(2).asString(), q.field(3).asString().trimmed(), q.field(4).asString(),
                          q.field(5).asString(), q.field(6).asString());
    // The flags are found by comparing the wording Situacao returned, so a text changed there must
    // be changed here too.
    g.Inutilizado = g.Situacao == QLatin1String("inutilizada na SEFAZ");
    // A sale the system cancelled (its status) is cancelled whatever SEFAZ was told.
    g.Cancelado = g.Situacao == QLatin1String("cancelada")
                  || (!g.Inutilizado && q.field(6).asString() == QLatin1String("CANCELADO"));
    // Denegado and Cancelado can both be true: a denied code on a sale whose status is "CANCELADO"
    // sets the two.
    g.Denegado = g.Situacao == QLatin1String("denegada pela SEFAZ");
    g.Codigo = q.field(2).asString();
    g.Venda = q.field(7).asInt();
    // A null date becomes an invalid QDate, which Descrever leaves out of its text.
    g.Emissao = q.field(8).isNull() ? QDate() : q.field(8).asDate();
    return g;
}

// The kept rows of the company and type whose numbers satisfy AFaixa (":INICIAL"/":FINAL" bound by
// the caller), highest first, each with its state.
QList<TNumeroGuardado> Guardados(db::Transaction& ATransacao, int AEmpresa, const QString& ATipoNF,
                                 const QString& ASerie, int AInicial, int AFinal, bool AOrdemCrescente)
{
    // The selection must cover the codes Situacao recognises: one added there and not here would
    // leave its rows out unless another column selects them.
    QStringList codigos = fiscal::CodigosAutorizada() + fiscal::CodigosDenegada();
    codigos << QStringLiteral("3") << QStringLiteral("7") << QStringLiteral("I") << QStringLiteral("101")
            << QStringLiteral("102") << QStringLiteral("135") << QStringLiteral("151") << QStringLiteral("155");
    QStringList parametros;
    // One named parameter per code, :CODIGO0, :CODIGO1 and so on; the binding loop below repeats
    // the same numbering.
    for (int i = 0; i < codigos.size(); ++i)
        parametros << QStringLiteral(":CODIGO%1").arg(i);
    // The three arg texts are the parameter names (%1), the order (%2) and the columns (%3), all
    // put in by a single call. They come from this code alone; the caller's values are bound as
    // parameters.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT %3 FROM VENDAS WHERE EMPRESA = :EMPRESA AND TIPO_NF = :TIPO_NF "
                               "AND NUMERO_NOTAFISCAL BETWEEN :INICIAL AND :FINAL AND ("
                               "TRIM(COALESCE(NFE_SITUACAOCODIGO, '')) IN (%1) OR NFE_NFECANCELADA = 'SIM' "
                               "OR TRIM(COALESCE(CANCELAMENTO_PROTOCOLO, '')) <> '' "
                               "OR NFE_TRANSMITIDO IN ('SIM', 'OFFLINE') OR STATUS IN ('TRANSMITIDO', 'CONTIGENCIA', 'DENEGADO') "
                               "OR TRIM(COALESCE(NFE_ARQUIVO_REGISTRO, '')) <> '') "
                               "ORDER BY NUMERO_NOTAFISCAL %2")
                    .arg(parametros.join(QStringLiteral(", ")),
                         AOrdemCrescente ? QStringLiteral("ASC") : QStringLiteral("DESC"), kColunasSituacao));
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    q.setString(QStringLiteral("TIPO_NF"), ATipoNF);
    q.setInt(QStringLiteral("INICIAL"), AInicial);
    q.setInt(QStringLiteral("FINAL"), AFinal);
    for (int i = 0; i < codigos.size(); ++i)
        q.setString(QStringLiteral("CODIGO%1").arg(i), codigos[i]);
    QList<TNumeroGuardado> guardados;
    for (q.open(); !q.eof(); q.next()) {
        // The series is filtered here and not in the SQL because MesmaSerie compares numbers where
        // it can and accepts a blank series on the row.
        if (!TNumerosGuardados::MesmaSerie(q.field(1).asString(), ASerie))
            continue;
        guardados << Ler(q);
    }
    return guardados;
}

} // namespace

QString TNumerosGuardados::TipoDoModelo(int AModelo)
{
    if (AModelo == 65)
        return QStringLiteral("NFCE");
    if (AModelo == 55)
        return QStringLiteral("NFE");
    // Any other model gives an empty type.
    return {};
}

// The order of the arguments matters: a blank series on the row matches any series asked for, but
// a blank ASerie matches only a blank row.
bool TNumerosGuardados::MesmaSerie(const QString& ASerieLinha, const QString& ASerie)
{
    const QString linha = ASerieLinha.trimmed();
    if (linha.isEmpty())
        return true;
    bool okLinha = false, ok = false;
    const int nLinha = linha.toInt(&okLinha);
    const int n = ASerie.trimmed().toInt(&ok);
    // Compared as numbers when both parse, so "001" equals "1"; otherwise as trimmed text, so "A1"
    // equals only "A1".
    return okLinha && ok ? nLinha == n : linha == ASerie.trimmed();
}

// Voided numbers count here, unlike in NaFaixa, since they are used up as well: with ANumero 120
// and kept rows 118, 123 and 125, the result is 125.
std::optional<TNumeroGuardado> TNumerosGuardados::MaiorAcima(db::Transaction& ATransacao, int AEmpresa,
                                                             const QString& ATipoNF, const QString& ASerie, int ANumero)
{
    // Nothing lies above the top of the range, and returning here also keeps ANumero + 1 from
    // overflowing an int.
    if (ANumero >= 999999999)
        return std::nullopt;
    // Highest first: the first row of the series is the answer. The index on (EMPRESA,
    // NUMERO_NOTAFISCAL) keeps this to the few rows above the counter.
    const QList<TNumeroGuardado> acima = Guardados(ATransacao, AEmpresa, ATipoNF, ASerie, ANumero + 1, 999999999, false);
    if (acima.isEmpty())
        return std::nullopt;
    return acima.first();
}

QList<TNumeroGuardado> TNumerosGuardados::NaFaixa(db::Transaction& ATransacao, int AEmpresa, const QString& ATipoNF,
                                                  const QString& ASerie, int AInicial, int AFinal)
{
    QList<TNumeroGuardado> documentos;
    // Rows come in ascending order. A range whose start is above its end gives an empty list, as
    // BETWEEN then matches no row.
    for (const TNumeroGuardado& g : Guardados(ATransacao, AEmpresa, ATipoNF, ASerie, AInicial, AFinal, true))
        if (!g.Inutilizado)
            documentos << g;
    return documentos;
}

std::optional<TNumeroGuardado> TNumerosGuardados::DaVenda(db::Transaction& ATransacao, int AEmpresa, int AVenda)
{
    // Looks up by sale code with no test of state, so a sale that never had a document sent is
    // returned too. A sale of another company gives nullopt.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA").arg(kColunasSituacao));
    q.setInt(QStringLiteral("CODIGO"), AVenda);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Ler(q);
}

// A sale without an issue date reads, for model text "NFC-e", "a NFC-e nº 12 (venda 345),
// cancelada"; with one, the date follows the sale code. An empty list gives an empty text.
QString TNumerosGuardados::Descrever(const QString& AModelo, const QList<TNumeroGuardado>& ADocumentos)
{
    QStringList partes;
    for (const TNumeroGuardado& g : ADocumentos)
        partes << QStringLiteral("a %1 nº %2 (venda %3%4), %5")
                      .arg(AModelo)
                      .arg(g.Numero)
                      .arg(g.Venda)
                      .arg(g.Emissao.isValid() ? QStringLiteral(", ") + g.Emissao.toString(QStringLiteral("dd/MM/yyyy"))
                                               : QString())
                      .arg(g.Situacao);
    return partes.join(QStringLiteral(";\r"));
}

// Each number from AInicial to AFinal, both included, ends in one of three ways: a kept document
// is skipped, a row without one is marked, or a new row is inserted. Running the same range again
// adds nothing, because rows marked 'I' then count as kept. The counter is moved last.
void TNumerosGuardados::RegistrarInutilizados(db::Transaction& ATransacao, int AEmpresa, int AModelo,
                                              const QString& ASerie, int AInicial, int AFinal)
{
    const QString tipo = TipoDoModelo(AModelo);
    const QString modelo = QString::number(AModelo);
    // Brought to plain number form before it is compared and stored: "001" becomes "1" and a blank
    // becomes "0".
    const QString serie = QString::number(ASerie.trimmed().toInt());
    for (int numero = AInicial; numero <= AFinal; ++numero) {
        // A row of this model, series and number: one that holds no kept document (a sale given up
        // with its number) is the voided number's row; a kept one is never rewritten.
        const QList<TNumeroGuardado> guardado = Guardados(ATransacao, AEmpresa, tipo, serie, numero, numero, true);
        if (!guardado.isEmpty())
            continue;
        // Zero stands for no row found, which relies on sale codes being positive.
        int codigo = 0;
        {
            // The inner block ends the read query before VENDAS is written below. Model or type is
            // enough to match, and of the rows in this series the lowest CODIGO is taken.
            db::Query q(ATransacao.database(), ATransacao,
                        QStringLiteral("SELECT CODIGO, COALESCE(SERIE, '') FROM VENDAS WHERE EMPRESA = :EMPRESA "
                                       "AND NUMERO_NOTAFISCAL = :NUMERO AND (MODELO = :MODELO OR TIPO_NF = :TIPO_NF) "
                                       "ORDER BY CODIGO"));
            q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
            q.setInt(QStringLiteral("NUMERO"), numero);
            q.setString(QStringLiteral("MODELO"), modelo);
            q.setString(QStringLiteral("TIPO_NF"), tipo);
            for (q.open(); !q.eof() && codigo == 0; q.next())
                if (MesmaSerie(q.field(1).asString(), serie))
                    codigo = q.field(0).asInt();
        }
        if (codigo > 0) {
            // Only the state and the access key change; the sale's other columns stay as they
            // were.
            db::Query atualiza(ATransacao.database(), ATransacao,
                               QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = 'I', NFE_CHAVEACESSO = :CHAVE "
                                              "WHERE CODIGO = :CODIGO"));
            atualiza.setString(QStringLiteral("CHAVE"), kChaveNaoGerada);
            atualiza.setInt(QStringLiteral("CODIGO"), codigo);
            atualiza.execute();
            continue;
        }
        // No sale stands behind this row, so its ids and total are zero. Its status is
        // 'CANCELADO', yet Ler reports it as voided and not as cancelled, because the code 'I' is
        // tested first.
        db::Query insere(
            ATransacao.database(), ATransacao,
            QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, "
                           "EMISSAO, DATA_ENTRADASAIDA, ID_CLIENTE, ID_USUARIO, ID_CAIXA, ID_VENDEDOR, TOTAL_NF, "
                           "NFE_SITUACAOCODIGO, STATUS) VALUES (:EMPRESA, :TIPO_NF, :MODELO, :SERIE, :NUMERO, :CHAVE, "
                           ":HOJE, :HOJE, 0, 0, 0, 0, 0, 'I', 'CANCELADO')"));
        insere.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        insere.setString(QStringLiteral("TIPO_NF"), tipo);
        insere.setString(QStringLiteral("MODELO"), modelo);
        insere.setString(QStringLiteral("SERIE"), serie);
        insere.setInt(QStringLiteral("NUMERO"), numero);
        insere.setString(QStringLiteral("CHAVE"), kChaveNaoGerada);
        insere.setDate(QStringLiteral("HOJE"), QDate::currentDate());
        insere.execute();
    }

    // The counter of that model moves past what was voided when the series is the company's.
    const QString contador = AModelo == 65 ? QStringLiteral("NFCE_SEQUENCIA") : QStringLiteral("NFE_SEQUENCIA");
    const QString colunaSerie = AModelo == 65 ? QStringLiteral("NFCE_SERIE") : QStringLiteral("NFE_SERIE");
    QString serieEmpresa;
    {
        // A column name cannot be a bound parameter, so it goes in through arg, and it is one of
        // the two constants above.
        db::Query q(ATransacao.database(), ATransacao,
                    QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA").arg(colunaSerie));
        q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        q.open();
        // Without a settings row there is no counter to move; the rows written above remain.
        if (q.eof())
            return;
        serieEmpresa = q.field(0).isNull() ? QString() : q.field(0).asString();
    }
    // MesmaSerie takes a blank first argument as a match for any series, so the second test is
    // needed to leave the counter alone when the company has no series set.
    if (!MesmaSerie(serieEmpresa, serie) || serieEmpresa.trimmed().isEmpty())
        return;
    // The counter only moves forward: with AFinal 125, a counter at 120 or null becomes 125, and
    // one at 130 stays.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :FINAL WHERE EMPRESA = :EMPRESA "
                               "AND COALESCE(%1, 0) < :FINAL")
                    .arg(contador));
    q.setInt(QStringLiteral("FINAL"), AFinal);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    q.execute();
}

} // namespace tolv::app
