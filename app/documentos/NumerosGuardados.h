#pragma once
// The numbers the company's kept documents hold, one rule for every road that draws, warns about or
// voids a number of an NF-e (TIPO_NF 'NFE', model 55) or an NFC-e (TIPO_NF 'NFCE', model 65).
//
// A row is a kept document when it carries any mark a document SEFAZ holds or may hold leaves: a
// code SEFAZ gave it (authorised, denied, cancelled, voided) or the program wrote for it ('3'
// cancelled, '7' contingency, 'I' voided), the cancellation's flag or protocol, the transmission's
// flag, the row's status, or the signed document recorded before it left ('*' for one an earlier
// version numbered). A voided number (code 'I') is kept too: SEFAZ refuses it (206) for good.
//
// The draw of both counters asks MaiorAcima after every increment: whatever the counter says (a
// lowered setting, an earlier version's row, a restore), the number handed out is above every
// number a kept or voided document of the model and the company's series of it holds.
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

struct TNumeroGuardado
{
    int Numero = 0;
    int Venda = 0;     // the row's CODIGO
    QDate Emissao;
    QString Codigo;    // NFE_SITUACAOCODIGO as the row holds it (may be empty)
    QString Serie;     // as the row names it (may be empty)
    QString Situacao;  // "autorizada pela SEFAZ", "cancelada", "inutilizada na SEFAZ", ...
    bool Inutilizado = false;
    bool Cancelado = false;
    bool Denegado = false;
};

class TNumerosGuardados
{
public:
    TNumerosGuardados() = delete;

    // 'NFCE' for model 65, 'NFE' for model 55; empty for any other model.
    static QString TipoDoModelo(int AModelo);
    // Whether the series a row names is ASerie: compared as numbers where both are ("1" and "001"
    // name one series); a row that names none counts as any series.
    static bool MesmaSerie(const QString& ASerieLinha, const QString& ASerie);

    // The highest number above ANumero that a kept or voided document of the company, of the type
    // ATipoNF ('NFE' or 'NFCE') and of the series ASerie holds, with its state in words; nothing
    // when none holds a number above ANumero.
    static std::optional<TNumeroGuardado> MaiorAcima(db::Transaction& ATransacao, int AEmpresa, const QString& ATipoNF,
                                                     const QString& ASerie, int ANumero);
    // The kept documents (voided numbers left out: voiding one again changes nothing) of that type
    // and series whose numbers lie from AInicial to AFinal, lowest first.
    static QList<TNumeroGuardado> NaFaixa(db::Transaction& ATransacao, int AEmpresa, const QString& ATipoNF,
                                          const QString& ASerie, int AInicial, int AFinal);
    // The document of the company's sale AVenda as its row states it, the same rule read for one
    // row; nothing when the company has no such sale. Situacao speaks of a kept document: a row
    // that never left (an NF-e being typed) reads as sent and unanswered, and none of the flags.
    static std::optional<TNumeroGuardado> DaVenda(db::Transaction& ATransacao, int AEmpresa, int AVenda);
    // "a NFC-e nº 7 (venda 12, 01/03/2026), emitida em contingência e ainda não transmitida; ...":
    // the documents named for a refusal.
    static QString Descrever(const QString& AModelo, const QList<TNumeroGuardado>& ADocumentos);

    // Books the numbers SEFAZ voided, from AInicial to AFinal of the series ASerie, under the model
    // it voided (65 or 55): a row of the company of that model, series and number that holds no kept
    // document gets code 'I' and the key 'CHAVE NÃO GERADA'; without one a row of its own is
    // inserted (total 0, status 'CANCELADO'). When the series is the company's series of that model,
    // its counter is moved up to AFinal (never down). In the caller's transaction.
    static void RegistrarInutilizados(db::Transaction& ATransacao, int AEmpresa, int AModelo, const QString& ASerie,
                                      int AInicial, int AFinal);
};

} // namespace tolv::app
