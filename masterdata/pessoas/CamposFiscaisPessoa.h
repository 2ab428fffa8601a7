#pragma once
// What a person's register (customer, supplier, carrier, employee) will hand to an NF-e, checked
// where it is typed so that no document is refused or written wrong after its number is drawn:
// the postcode, the municipality of the UF, the e-mail address and, for a customer, how the
// contributor field and the state registration go together. Each check answers the refusal in
// Portuguese words naming the field, or an empty text when the value may be saved.
#include <QString>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::masterdata {

class TCamposFiscaisPessoa
{
public:
    TCamposFiscaisPessoa() = delete;

    // Empty, or eight digits (punctuation ignored): "00100-100" passes, "0100100" does not.
    static QString RecusaCEP(const QString& ACep);
    // Empty, or one or more addresses separated by ";" or ",", each name@domain.tld without blanks.
    static QString RecusaEmail(const QString& AEmail);
    // An IBGE code (0: none) that exists and belongs to the UF given (the UF may be empty only
    // without a code); 9999999 with the UF "EX" is an address abroad.
    static QString RecusaMunicipio(db::Transaction& ATransacao, int ACodigo, const QString& AUF);
    // A customer's state registration, checked for the UF of the address (the municipality's own
    // when the record holds no UF yet): empty when it is valid there, or none. Without a UF - no
    // municipality chosen, or a code the IBGE table lacks - the refusal names the municipality, as
    // the registration cannot be checked; an invalid one is "Inscrição Estadual Inválida!".
    static QString RecusaInscricao(db::Transaction& ATransacao, const QString& AInscricao, int AMunicipio,
                                   const QString& AUF);
    // CONTRIBUINTE_ICMS '1' (Contribuinte ICMS) asks for a state registration: "ISENTO" is the
    // exempt contributor ('2'), and no registration at all is refused too.
    static QString RecusaContribuinte(const QString& AInscricao, const QString& AContribuinte);
};

} // namespace tolv::masterdata
