/*
 * Checks single fields of a person's record and returns the message to show, or an empty string
 * when the value is accepted. A blank value passes except where another field makes it necessary.
 * The checks hold no state and can run in any order; those that need the UF of a município read
 * MUNICIPIOS in the caller's transaction.
 */
#include "masterdata/pessoas/CamposFiscaisPessoa.h"

#include "masterdata/pessoas/EnderecoPessoa.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace tolv::masterdata {

namespace {

QString digitos(const QString& ATexto)
{
    QString d;
    for (const QChar c : ATexto)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

QString TCamposFiscaisPessoa::RecusaCEP(const QString& ACep)
{
    const QString texto = ACep.trimmed();
    if (texto.isEmpty())
        return {};
    static const QRegularExpression forma(QStringLiteral("^\\d{5}-?\\d{3}$|^\\d{2}\\.\\d{3}-?\\d{3}$"));
    // Counting digits is not enough: "0100-1000" has eight, but the form takes a hyphen only
    // before the last three, as in "01001-000" or "01.001-000".
    if (digitos(texto).size() != 8 || !forma.match(texto).hasMatch())
        return QStringLiteral("O CEP \"%1\" deve ter 8 dígitos (por exemplo 01001-000).").arg(texto);
    return {};
}

QString TCamposFiscaisPessoa::RecusaEmail(const QString& AEmail)
{
    const QString texto = AEmail.trimmed();
    if (texto.isEmpty())
        return {};
    // The domain needs a dot with text on both sides, so a domain such as "empresa" or
    // "empresa..com" is refused.
    static const QRegularExpression endereco(
        QStringLiteral("^[^@\\s;,]+@[^@\\s;,.]+(\\.[^@\\s;,.]+)+$"));
    static const QRegularExpression separador(QStringLiteral("[;,]"));
    for (const QString& parte : texto.split(separador)) {
        const QString um = parte.trimmed();
        // Every part must be an address, so a trailing ";" is refused too; the message then quotes
        // the whole text, the part itself being blank.
        if (um.isEmpty() || !endereco.match(um).hasMatch())
            return QStringLiteral("O e-mail \"%1\" não é um endereço válido (nome@dominio.com.br).").arg(um.isEmpty() ? texto : um);
    }
    return {};
}

QString TCamposFiscaisPessoa::RecusaMunicipio(db::Transaction& ATransacao, int ACodigo, const QString& AUF)
{
    if (ACodigo <= 0)
        return {};
    const QString uf = AUF.trimmed().toUpper();
    // An address abroad: the layout's code and UF for it.
    if (ACodigo == 9999999 && uf == QLatin1String("EX"))
        return {};
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT UF, NOME_MUNIC FROM MUNICIPIOS WHERE COD_MUNIC = :COD"));
    q.setInt(QStringLiteral("COD"), ACodigo);
    q.open();
    if (q.eof())
        return QStringLiteral("O código de município %1 não existe na tabela do IBGE: escolha o município (F8).").arg(ACodigo);
    const QString ufMunicipio = q.field(0).asString().trimmed().toUpper();
    // A blank UF beside a valid code is refused here too, as it differs from the table's "SP", for
    // example.
    if (uf != ufMunicipio)
        return QStringLiteral("O município %1 (%2) é de %3, não de \"%4\": confira a UF e o município.")
            .arg(q.field(1).asString().trimmed())
            .arg(ACodigo)
            .arg(ufMunicipio, uf);
    return {};
}

QString TCamposFiscaisPessoa::RecusaInscricao(db::Transaction& ATransacao, const QString& AInscricao, int AMunicipio,
                                              const QString& AUF)
{
    const QString ie = AInscricao.trimmed();
    if (ie.isEmpty())
        return {};
    QString uf = AUF.trimmed().toUpper();
    // A UF that is given wins and the município is not consulted; agreement between the two is
    // RecusaMunicipio's check.
    if (uf.isEmpty() && AMunicipio > 0) {
        db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT UF FROM MUNICIPIOS WHERE COD_MUNIC = :COD"));
        q.setInt(QStringLiteral("COD"), AMunicipio);
        q.open();
        if (q.eof())
            return QStringLiteral("O código de município %1 não existe na tabela do IBGE: sem o município a UF não é "
                                  "conhecida e a Inscrição Estadual não pode ser conferida. Escolha o município (F8).")
                .arg(AMunicipio);
        uf = q.field(0).asString().trimmed().toUpper();
    }
    // Still blank when there was no município code, or when its row has no UF.
    if (uf.isEmpty())
        return QStringLiteral("Informe o município do endereço: sem ele a UF não é conhecida e a Inscrição Estadual não "
                              "pode ser conferida.");
    if (!TEnderecoPessoa::InscricaoFormatada(ie, uf))
        return QStringLiteral("Inscrição Estadual Inválida!");
    return {};
}

QString TCamposFiscaisPessoa::RecusaContribuinte(const QString& AInscricao, const QString& AContribuinte)
{
    if (AContribuinte.trimmed() != QLatin1String("1"))
        return {};
    const QString ie = AInscricao.trimmed();
    // Tested before the digits, because "ISENTO" has none and would otherwise get the message
    // about a missing registration.
    if (ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Inscrição Estadual \"ISENTO\" não combina com \"Contribuinte ICMS\": para um contribuinte "
                              "isento escolha \"Contribuinte isento de Inscrição\".");
    // One digit is enough here; whether the number fits the UF is left to RecusaInscricao.
    if (digitos(ie).isEmpty())
        return QStringLiteral("\"Contribuinte ICMS\" exige a Inscrição Estadual: informe-a, ou escolha \"Contribuinte "
                              "isento de Inscrição\" ou \"Não Contribuinte\".");
    return {};
}

} // namespace tolv::masterdata
