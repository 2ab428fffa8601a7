#pragma once
// SEFAZ as an issuer meets it, on a FakeSefaz: the authorisation and the protocol query of one
// service prefix ("/NFCe_SP_H") answered from what it holds. It remembers every document it
// authorised or denied (key, number, the digest of what it received and that text), answers 204
// to a key it holds, 539 to another key of a number it holds, and its query gives the protocol
// with the digest it received (217 for a key it does not know, 562 naming the key that holds the
// number). Lost answers and requests that never reach it are asked for by count, so a test decides
// exactly which exchange fails.
#include "support/FakeSefaz.h"

#include <QList>
#include <QMutex>
#include <QString>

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
                   const QByteArray& consulta = "NfeConsultaProtocolo");

    // The next n documents sent are decided (and remembered) as usual, but their answers are lost
    // on the way back: the issuer gets a gateway error.
    void perderRespostas(int n);
    // The next n sends, or queries, never reach SEFAZ: the issuer gets an error and SEFAZ sees nothing.
    void recusarEnvios(int n);
    void recusarConsultas(int n);
    // What a new document is given: 100 by default, or a denial (110, 301, 302) with its reason.
    void decidir(int cStat, const QByteArray& motivo);
    // A number taken at SEFAZ by a document of another key (sent by another program, say).
    void ocupar(const QString& chave, const QString& digest = QStringLiteral("b3V0cm8="));

    QList<Documento> documentos() const;
    std::optional<Documento> documento(const QString& chave) const;
    // Documents SEFAZ holds as authorised for that number (of any key).
    int autorizadosDoNumero(int numero) const;
    int envios() const;     // authorisation requests that reached SEFAZ
    int consultas() const;  // queries that reached SEFAZ

private:
    FakeSefaz::Resposta autorizar(const net::test::SeenRequest& pedido);
    FakeSefaz::Resposta consultar(const net::test::SeenRequest& pedido);
    const Documento* porChave(const QString& chave) const;
    const Documento* porNumero(int modelo, int serie, int numero) const;

    mutable QMutex trava_;
    QList<Documento> documentos_;
    int perder_ = 0;
    int recusarEnvios_ = 0;
    int recusarConsultas_ = 0;
    int cStatNovo_ = 100;
    QByteArray motivoNovo_ = "Autorizado o uso da NF-e";
    int envios_ = 0;
    int consultas_ = 0;
    int protocolos_ = 0;
};

} // namespace tolv::test
