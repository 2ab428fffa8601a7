#pragma once
// The words every road that sends e-mail tells its outcome with (the NF-e and NFC-e lists, the
// issue of an NF-e, the point of sale, the accountant's copy, the e-mail form): what was sent and to
// whom once the server accepted it, or why it was not sent as far as the program knows - the
// setting that is wrong, or the server and what it answered.
#include <QString>

#include <exception>

namespace tolv::app {

class TMensagensEmail
{
public:
    TMensagensEmail() = delete;

    // "E-mail enviado para <destino> com <o que>." AOQue reads after "com", e.g. "o XML da Nota
    // Fiscal nº 000123".
    static QString Enviado(const QString& AOQue, const QString& ADestino);
    // "O e-mail com <o que> para <destino> não foi enviado." and, on the next line, Causa.
    static QString NaoEnviado(const QString& AOQue, const QString& ADestino, const std::exception& ACausa);
    // The cause of a failed send: the failure's own words (the mail layer names the server, the
    // address or the field), followed, when the server refused what the settings say (security,
    // login, certificate), by where those settings are.
    static QString Causa(const std::exception& ACausa);

    // The company's SMTP user is also the sender address of every message: empty when AUsuario can
    // be one, else the refusal naming the field.
    static QString ProblemaUsuario(const QString& AUsuario);
    // Before a send: raises core::UserMessageError with ProblemaUsuario's words, or naming the field
    // when AUsuario is empty.
    static void ConferirUsuario(const QString& AUsuario);
};

} // namespace tolv::app
