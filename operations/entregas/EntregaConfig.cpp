/*
 * Prepares, checks and records the delivery of an order. The form's data travels in a TEntrega: it
 * can be filled from the customer's record, a route is looked up by postcode or district, and the
 * route gives the price. Confirmar runs Conferir first and inserts the row only when the result is
 * Ok; otherwise TextoDoResultado turns the result into the words for the user. The lookups and the
 * insert each use a short transaction of their own, and one table of text limits serves both the
 * check and its messages.
 */
#include "operations/entregas/EntregaConfig.h"

#include "app/sessao/SessaoUsuario.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::operations {

namespace {

// For the optional links of a delivery: a code of zero or less means none and is stored as NULL,
// not as 0.
QVariant InteiroOuNulo(int AValor) { return AValor > 0 ? QVariant(AValor) : QVariant(); }

// The texts of a delivery and what their columns of ENTREGAS hold (FCODIGO 60, FNOME 250).
struct TLimiteTexto
{
    TEntregaConfig::TResultado Resultado;
    // A pointer to member, so one loop can read each of these texts from whatever TEntrega it is
    // given.
    QString TEntrega::*Campo;
    const char* Rotulo;
    int Maximo;
};

// The order matters: Conferir reports the first text that is too long, going from top to bottom. A
// new limit needs its own TResultado, since LimiteDe finds the entry by it.
const TLimiteTexto kLimites[] = {
    {TEntregaConfig::TResultado::CepLongo, &TEntrega::CEP_ENTREGA, "CEP", 60},
    {TEntregaConfig::TResultado::EnderecoLongo, &TEntrega::ENDERECO_ENTREGA, "Endereço", 250},
    {TEntregaConfig::TResultado::BairroLongo, &TEntrega::BAIRRO_ENTREGA, "Bairro", 250},
    {TEntregaConfig::TResultado::CidadeLonga, &TEntrega::CIDADE_ENTREGA, "Cidade", 250},
    {TEntregaConfig::TResultado::UFLonga, &TEntrega::UF_ENTREGA, "UF", 60},
    {TEntregaConfig::TResultado::ReferenciaLonga, &TEntrega::REFERENCIA_ENTREGA, "Ponto de Referência", 250},
    {TEntregaConfig::TResultado::ContatoLongo, &TEntrega::CONTATO_ENTREGA, "Contato", 250},
    {TEntregaConfig::TResultado::TelefoneLongo, &TEntrega::TELEFONE_ENTREGA, "Telefone", 60},
};

// Null means that the result is not about a text's length; both versions of TextoDoResultado
// depend on that.
const TLimiteTexto* LimiteDe(TEntregaConfig::TResultado AResultado)
{
    for (const TLimiteTexto& l : kLimites)
        if (l.Resultado == AResultado)
            return &l;
    return nullptr;
}

} // namespace

QString TEntregaConfig::TextoDoResultado(TResultado AResultado)
{
    switch (AResultado) {
    case TResultado::Ok: return {};
    case TResultado::SemEndereco: return QStringLiteral("Informe o endereço de entrega!");
    case TResultado::SemBairro: return QStringLiteral("Informe o bairro!");
    case TResultado::SemRota: return QStringLiteral("Selecione uma rota de entrega!");
    case TResultado::DataPassada: return QStringLiteral("A data agendada não pode ser anterior a hoje!");
    // The "too long" results leave the switch here and get their text from the table below.
    default: break;
    }
    if (const TLimiteTexto* limite = LimiteDe(AResultado))
        return QStringLiteral("O campo \"%1\" aceita até %2 caracteres.").arg(QString::fromUtf8(limite->Rotulo)).arg(limite->Maximo);
    return {};
}

// Adds the present length to the message: a postcode of 63 characters gives "aceita até 60
// caracteres (tem 63)". Results not about length fall back to the version without the delivery.
QString TEntregaConfig::TextoDoResultado(TResultado AResultado, const TEntrega& AEntrega)
{
    if (const TLimiteTexto* limite = LimiteDe(AResultado))
        return QStringLiteral("O campo \"%1\" aceita até %2 caracteres (tem %3).")
            .arg(QString::fromUtf8(limite->Rotulo))
            .arg(limite->Maximo)
            .arg((AEntrega.*(limite->Campo)).size());
    return TextoDoResultado(AResultado);
}

TEntregaConfig::TEntregaConfig(db::Database& ABanco) : FBanco(ABanco) {}

// Overwrites the address and contact texts only when the customer is found; with a code of zero or
// less, or an unknown one, AEntrega stays as it was. The customer's code itself is not set here.
void TEntregaConfig::CarregarDadosCliente(TEntrega& AEntrega, int ACodigoCliente) const
{
    if (ACodigoCliente <= 0)
        return;
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t,
                QStringLiteral("SELECT NOME, END_ENDERECO, END_NUMERO, END_BAIRRO, END_CEP, END_CIDADE, END_UF, "
                               "CELULAR, CONTATO FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ACodigoCliente);
    q.open();
    if (!q.eof()) {
        // Street and number share one field of the delivery: "Rua A " and "12" become "Rua A, 12".
        AEntrega.ENDERECO_ENTREGA = q.field(QStringLiteral("END_ENDERECO")).asString().trimmed() + QStringLiteral(", ")
                                    + q.field(QStringLiteral("END_NUMERO")).asString();
        AEntrega.BAIRRO_ENTREGA = q.field(QStringLiteral("END_BAIRRO")).asString();
        AEntrega.CEP_ENTREGA = q.field(QStringLiteral("END_CEP")).asString();
        AEntrega.CIDADE_ENTREGA = q.field(QStringLiteral("END_CIDADE")).asString();
        AEntrega.UF_ENTREGA = q.field(QStringLiteral("END_UF")).asString();
        AEntrega.CONTATO_ENTREGA = q.field(QStringLiteral("CONTATO")).asString();
        AEntrega.TELEFONE_ENTREGA = q.field(QStringLiteral("CELULAR")).asString();
    }
    t.commit();
}

QString TEntregaConfig::CepSemTraco(const QString& ACep)
{
    // Worked on a copy because remove() changes the string in place. "01310-100" becomes
    // "01310100".
    QString cep = ACep;
    return cep.remove(QLatin1Char('-')).trimmed();
}

// Looks at the length alone, after the dash and outer spaces are gone; it does not test that the
// characters are digits.
bool TEntregaConfig::CepCompleto(const QString& ACep) { return CepSemTraco(ACep).size() == 8; }

// Answers the code of the first matching route by name, or 0 when there is none. An empty bound
// leaves that side of the range open. The postcode is compared as text without its dash: 01310-100
// is searched as 01310100 and falls between 01000000 and 01999999.
int TEntregaConfig::PesquisarRota(const QString& ACep, const QString& ABairro) const
{
    db::Transaction t(FBanco);
    t.start();
    // An active route, and then either the postcode within the district's range or the district's name.
    db::Query q(FBanco, t,
                QStringLiteral("SELECT r.CODIGO, r.NOME FROM ROTAS_ENTREGA r "
                               "INNER JOIN ROTA_BAIRROS rb ON r.CODIGO = rb.ID_ROTA "
                               "WHERE r.ATIVA = 'SIM' "
                               "AND (((rb.CEP_INICIAL IS NULL OR rb.CEP_INICIAL = '' OR :CEP >= rb.CEP_INICIAL) "
                               "AND (rb.CEP_FINAL IS NULL OR rb.CEP_FINAL = '' OR :CEP <= rb.CEP_FINAL)) "
                               "OR UPPER(rb.BAIRRO) = UPPER(CAST(:BAIRRO AS VARCHAR(200)))) "
                               "ORDER BY r.NOME"));
    q.setString(QStringLiteral("CEP"), CepSemTraco(ACep));
    q.setString(QStringLiteral("BAIRRO"), ABairro.trimmed());
    q.open();
    const int rota = q.eof() ? 0 : q.field(QStringLiteral("CODIGO")).asInt();
    t.commit();
    return rota;
}

// Base value plus distance times the value per km: a base of 5.00 with 3 km at 1.50 gives 9.50.
// Without a route, or when the route is not found, the answer is a default Currency.
core::Currency TEntregaConfig::CalcularValor(int ARota) const
{
    if (ARota <= 0)
        return {};
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t,
                QStringLiteral("SELECT VALOR_BASE_ENTREGA, VALOR_ADICIONAL_KM, DISTANCIA_KM FROM ROTAS_ENTREGA "
                               "WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ARota);
    q.open();
    core::Currency valor;
    if (!q.eof())
        valor = q.field(QStringLiteral("VALOR_BASE_ENTREGA")).asCurrency()
                + q.field(QStringLiteral("DISTANCIA_KM")).asCurrency() * q.field(QStringLiteral("VALOR_ADICIONAL_KM")).asCurrency();
    t.commit();
    return valor;
}

// Stops at the first problem, so the user is told one thing at a time. Today comes as a parameter,
// which keeps the check independent of the clock.
TEntregaConfig::TResultado TEntregaConfig::Conferir(const TEntrega& AEntrega, const QDate& AHoje)
{
    if (AEntrega.ENDERECO_ENTREGA.trimmed().isEmpty())
        return TResultado::SemEndereco;
    if (AEntrega.BAIRRO_ENTREGA.trimmed().isEmpty())
        return TResultado::SemBairro;
    if (AEntrega.ID_ROTA <= 0)
        return TResultado::SemRota;
    // Today itself is accepted. An unset QDate sorts before any real date, so a scheduled delivery
    // without a date is refused here too. Without Agendada the date is not looked at.
    if (AEntrega.Agendada && AEntrega.DATA_AGENDADA < AHoje)
        return TResultado::DataPassada;
    // Measured with outer spaces included, because Confirmar does not trim the texts before
    // storing them.
    for (const TLimiteTexto& l : kLimites)
        if ((AEntrega.*(l.Campo)).size() > l.Maximo)
            return l.Resultado;
    return TResultado::Ok;
}

// AResultado is set on every call, and 0 is returned when the check refuses. The check runs before
// the transaction starts, so a refused delivery never reaches the database.
int TEntregaConfig::Confirmar(const TEntrega& AEntrega, TResultado& AResultado) const
{
    AResultado = Conferir(AEntrega, QDate::currentDate());
    if (AResultado != TResultado::Ok)
        return 0;
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t,
                QStringLiteral("INSERT INTO ENTREGAS (ID_PEDIDO, ID_CLIENTE, ID_ROTA, ID_ENTREGADOR, ENDERECO_ENTREGA, "
                               "BAIRRO_ENTREGA, CEP_ENTREGA, CIDADE_ENTREGA, UF_ENTREGA, REFERENCIA_ENTREGA, "
                               "CONTATO_ENTREGA, TELEFONE_ENTREGA, VALOR_ENTREGA, OBSERVACOES, DATA_AGENDADA, "
                               "HORA_AGENDADA, STATUS, USUARIO_CADASTRO) VALUES (:ID_PEDIDO, :ID_CLIENTE, :ID_ROTA, "
                               ":ID_ENTREGADOR, :ENDERECO, :BAIRRO, :CEP, :CIDADE, :UF, :REFERENCIA, :CONTATO, "
                               ":TELEFONE, :VALOR, :OBSERVACOES, :DATA_AGENDADA, :HORA_AGENDADA, :STATUS, :USUARIO) "
                               "RETURNING CODIGO"));
    q.setParam(QStringLiteral("ID_PEDIDO"), InteiroOuNulo(AEntrega.ID_PEDIDO));
    q.setParam(QStringLiteral("ID_CLIENTE"), InteiroOuNulo(AEntrega.ID_CLIENTE));
    // Bound directly, without the NULL conversion, because Conferir has already required a route
    // above zero.
    q.setInt(QStringLiteral("ID_ROTA"), AEntrega.ID_ROTA);
    q.setParam(QStringLiteral("ID_ENTREGADOR"), InteiroOuNulo(AEntrega.ID_ENTREGADOR));
    q.setString(QStringLiteral("ENDERECO"), AEntrega.ENDERECO_ENTREGA.toUpper());
    q.setString(QStringLiteral("BAIRRO"), AEntrega.BAIRRO_ENTREGA.toUpper());
    q.setString(QStringLiteral("CEP"), AEntrega.CEP_ENTREGA);
    q.setString(QStringLiteral("CIDADE"), AEntrega.CIDADE_ENTREGA.toUpper());
    q.setString(QStringLiteral("UF"), AEntrega.UF_ENTREGA.toUpper());
    q.setString(QStringLiteral("REFERENCIA"), AEntrega.REFERENCIA_ENTREGA.toUpper());
    q.setString(QStringLiteral("CONTATO"), AEntrega.CONTATO_ENTREGA.toUpper());
    q.setString(QStringLiteral("TELEFONE"), AEntrega.TELEFONE_ENTREGA);
    q.setCurrency(QStringLiteral("VALOR"), AEntrega.VALOR_ENTREGA);
    q.setString(QStringLiteral("OBSERVACOES"), AEntrega.OBSERVACOES.toUpper());
    // This flag decides the date, the time and the status together. When it is off, a date or time
    // still held in AEntrega is ignored and the columns get NULL with status 'PENDENTE'.
    if (AEntrega.Agendada) {
        q.setDate(QStringLiteral("DATA_AGENDADA"), AEntrega.DATA_AGENDADA);
        q.setTime(QStringLiteral("HORA_AGENDADA"), AEntrega.HORA_AGENDADA);
        q.setString(QStringLiteral("STATUS"), QStringLiteral("AGENDADA"));
    } else {
        q.setNull(QStringLiteral("DATA_AGENDADA"));
        q.setNull(QStringLiteral("HORA_AGENDADA"));
        q.setString(QStringLiteral("STATUS"), QStringLiteral("PENDENTE"));
    }
    q.setString(QStringLiteral("USUARIO"), app::SessaoUsuario().NomeUsuario());
    q.execute();
    // The new key comes from RETURNING and is read while the transaction is still open, before the
    // commit.
    const int codigo = q.field(QStringLiteral("CODIGO")).asInt();
    t.commit();
    return codigo;
}

} // namespace tolv::operations
