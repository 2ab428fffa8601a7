#pragma once
// SEFAZ as an issuer meets it, on a FakeSefaz: the authorisation, the lot's result by its receipt
// and the protocol query of one service prefix ("/NFCe_SP_H") answered from what it holds. It
// remembers every document it authorised or denied (key, number, the digest of what it received
// and that text), answers 204 to a key it holds, 539 to another key of a number it holds, and its
// query gives the protocol with the digest it received (217 for a key it does not know, 562 naming
// the key that holds the number). It may also only receive a lot (103, with a receipt) and decide
// its document later: the receipt answers 105 (processing) a given number of times, then 104 with
// the document's protocol; while the lot is processing, the query does not know the key. A
// receipt it forgot answers 106. Its receipt service may lag behind its base (the key already
// decided while the receipt says 105), and its service may be paused (108, 109: nothing taken).
// Lost answers and requests that never reach it are asked for by count, so a test decides exactly
// which exchange fails. Given the company's CSC tokens, it refuses (464) an NFC-e whose QR code is
// not hashed with the token of the id it names. Numbers voided at SEFAZ are refused 206.
#include "support/FakeSefaz.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tolv::test {

class SefazQueLembra
{
public:
    struct Documento
    {
        QString chave;
        int numero = 0;
        int serie = 0;
        int modelo = 0;
        QString digest;     // the DigestValue of the document as received
        QByteArray nfe;     // the <NFe> element as received
        QString nProt;
        int cStat = 0;      // 100, or the denial it was given
        QString dhRecbto;
    };

    SefazQueLembra(FakeSefaz& sefaz, const QByteArray& prefixo, const QByteArray& autorizacao = "NFeAutorizacao",
                   const QByteArray& consulta = "NfeConsultaProtocolo", const QByteArray& recibo = "NFeRetAutorizacao");

    // The next n documents sent are decided (and remembered) as usual, but their answers are lost
    // on the way back: the issuer gets a gateway error.
    void perderRespostas(int n);
    // The next n sends, or queries, never reach SEFAZ: the issuer gets an error and SEFAZ sees nothing.
    void recusarEnvios(int n);
    void recusarConsultas(int n);
    // What a new document is given: 100 by default, a denial (110, 301, 302) with its reason, or a
    // refusal (any other code), which SEFAZ does not remember.
    void decidir(int cStat, const QByteArray& motivo);
    // Numbers voided at SEFAZ (by the shop's request, on any road): a document of one of them is
    // refused 206 for good, and nothing of it is remembered.
    void inutilizar(int modelo, int serie, int inicial, int final_);
    // A number taken at SEFAZ by a document of another key (sent by another program, say).
    void ocupar(const QString& chave, const QString& digest = QStringLiteral("b3V0cm8="));
    // The next n documents sent are only received (103, a receipt of their own); each lot's
    // receipt answers 105 the first `processando` times it is asked, then 104 with the document
    // decided as usual (and remembered then).
    // With `baseAdiantada`, the documents are decided (and known to the query) as soon as they are
    // received, while their receipts still answer 105: a receipt service lagging behind the base.
    void receberLotes(int n, int processando, bool baseAdiantada = false);
    // The documents of the lots still processing are decided now (the query knows them) while
    // their receipts go on answering 105 as they were set to.
    void adiantarBase();
    // The next n sends are answered with the lot's code `cStat` (108, 109: the service paused) and
    // nothing of them is taken.
    void paralisar(int n, int cStat);
    // Every receipt given becomes unknown (106). With `processados`, the documents of the lots
    // still processing are decided (SEFAZ processed them and forgot the receipt); without, those
    // lots are dropped (their keys unknown to the query).
    void esquecerRecibos(bool processados);
    // The next n receipt requests never reach SEFAZ: the issuer gets an error.
    void recusarRecibos(int n);
    // The CSC tokens SEFAZ holds for the company, by id: from then on an NFC-e whose QR code (version
    // 2.00) is not hashed with the token of the id it names is refused 464 (SEFAZ holds nothing of
    // it). Empty (the default): the QR code is not checked.
    void exigirCSC(const QMap<int, QString>& tokens);
    // The protocols dated at the time they are given (São Paulo's), as SEFAZ dates them; by default
    // the tests' fixed dates.
    void datarAgora();
    // What SEFAZ holds of a key's events, as its query lists them beside the authorisation: the
    // processed events (procEventoNFe) and whether one is a registered cancellation, which makes
    // the query's situation 101. Given by the event service of the same SEFAZ (EventosSefaz).
    struct EventosDaChave
    {
        QByteArray procEventos;
        bool cancelada = false;
    };
    void consultarEventos(std::function<EventosDaChave(const QString& chave)> eventos);

    QList<Documento> documentos() const;
    std::optional<Documento> documento(const QString& chave) const;
    // Documents SEFAZ holds as authorised for that number (of any key).
    int autorizadosDoNumero(int numero) const;
    int envios() const;     // authorisation requests that reached SEFAZ
    int consultas() const;  // queries that reached SEFAZ
    int recibos() const;    // receipt requests that reached SEFAZ

private:
    struct Lote
    {
        QString nRec;
        Documento documento;
        int processando = 0;
        bool processado = false;
        bool esquecido = false;
        QByteArray protocolo; // its protNFe once processed
    };

    FakeSefaz::Resposta autorizar(const net::test::SeenRequest& pedido);
    FakeSefaz::Resposta recibo(const net::test::SeenRequest& pedido);
    FakeSefaz::Resposta consultar(const net::test::SeenRequest& pedido);
    // The document decided as SEFAZ decides one it processes: 204 for a key it holds, 539 for
    // another key of a number it holds, else authorised (or the denial asked for) and remembered.
    // Its protNFe.
    QByteArray decidir(Documento novo);
    void processar(Lote& lote);
    const Documento* porChave(const QString& chave) const;
    const Documento* porNumero(int modelo, int serie, int numero) const;

    struct Inutilizacao
    {
        int modelo = 0;
        int serie = 0;
        int inicial = 0;
        int final_ = 0;
    };

    mutable QMutex trava_;
    QList<Inutilizacao> inutilizadas_;
    QList<Documento> documentos_;
    QList<Lote> lotes_;
    int perder_ = 0;
    int recusarEnvios_ = 0;
    int recusarConsultas_ = 0;
    int recusarRecibos_ = 0;
    int receber_ = 0;
    int processandoNovo_ = 0;
    bool baseAdiantada_ = false;
    bool datarAgora_ = false;
    int paralisar_ = 0;
    int cStatParalisado_ = 108;
    int cStatNovo_ = 100;
    QMap<int, QString> tokensCSC_;
    std::function<EventosDaChave(const QString&)> eventos_;
    QByteArray motivoNovo_ = "Autorizado o uso da NF-e";
    int envios_ = 0;
    int consultas_ = 0;
    int recibos_ = 0;
    int protocolos_ = 0;
};

// Whether the file `arquivo` holds the document `d` to the byte as SEFAZ received it (its <NFe>
// element), joined to the protocol SEFAZ gave it.
inline ::testing::AssertionResult GuardaODocumento(const QString& arquivo, const SefazQueLembra::Documento& d)
{
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no document file \"" << arquivo.toStdString() << '"';
    const QString guardado = QString::fromUtf8(f.readAll());
    const QByteArray nfe = QRegularExpression(QStringLiteral("(<NFe[ >].*</NFe>)"), QRegularExpression::DotMatchesEverythingOption)
                               .match(guardado)
                               .captured(1)
                               .toUtf8();
    if (nfe != d.nfe)
        return ::testing::AssertionFailure() << "the kept document is not the one SEFAZ received";
    if (!guardado.contains(QStringLiteral("<nProt>%1</nProt>").arg(d.nProt)))
        return ::testing::AssertionFailure() << "the kept document lacks its protocol " << d.nProt.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace tolv::test
