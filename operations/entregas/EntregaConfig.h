#pragma once
// The rules of one delivery (ENTREGAS) for an order's customer, without a window: the address
// from the customer, the route found by postcode or district, the price of the route, the checks
// of confirming and the row written. Database errors reach the caller.
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace tolv::db {
class Database;
}

namespace tolv::operations {

struct TEntrega
{
    int ID_PEDIDO = 0;
    int ID_CLIENTE = 0;
    int ID_ROTA = 0;
    int ID_ENTREGADOR = 0;
    QString ENDERECO_ENTREGA;
    QString BAIRRO_ENTREGA;
    QString CEP_ENTREGA;
    QString CIDADE_ENTREGA;
    QString UF_ENTREGA;
    QString REFERENCIA_ENTREGA;
    QString CONTATO_ENTREGA;
    QString TELEFONE_ENTREGA;
    core::Currency VALOR_ENTREGA;
    QString OBSERVACOES;
    bool Agendada = false;
    QDate DATA_AGENDADA;
    QTime HORA_AGENDADA;
};

class TEntregaConfig
{
public:
    enum class TResultado {
        Ok,
        SemEndereco, // "Informe o endereço de entrega!"
        SemBairro,   // "Informe o bairro!"
        SemRota,     // "Selecione uma rota de entrega!"
        DataPassada, // "A data agendada não pode ser anterior a hoje!"
        // A text longer than its column holds: "O campo \"Telefone\" aceita até 60 caracteres (tem 80).",
        // the field named by the dialog's caption (CampoLongo).
        CepLongo,
        EnderecoLongo,
        BairroLongo,
        CidadeLonga,
        UFLonga,
        ReferenciaLonga,
        ContatoLongo,
        TelefoneLongo,
    };
    static QString TextoDoResultado(TResultado AResultado);
    // The refusal's words with the field's length, for the results of a text too long.
    static QString TextoDoResultado(TResultado AResultado, const TEntrega& AEntrega);

    explicit TEntregaConfig(db::Database& ABanco);

    // Fills the address and contact from the customer (nothing when not found or code <= 0).
    void CarregarDadosCliente(TEntrega& AEntrega, int ACodigoCliente) const;
    // The postcode's digits and letters without "-".
    static QString CepSemTraco(const QString& ACep);
    // True when leaving the postcode field searches: 8 characters once "-" is removed.
    static bool CepCompleto(const QString& ACep);
    // The first active route (by name) covering the postcode within a range or the district;
    // 0 when none.
    int PesquisarRota(const QString& ACep, const QString& ABairro) const;
    // Base + distance × value per km of the route, in four decimals; nullopt-like 0 without a route.
    core::Currency CalcularValor(int ARota) const;
    // The checks of confirming, in order (the texts' lengths against their columns last); today is
    // ref.
    static TResultado Conferir(const TEntrega& AEntrega, const QDate& AHoje);
    // Checks and writes the row; its CODIGO, or 0 with the result in AResultado.
    int Confirmar(const TEntrega& AEntrega, TResultado& AResultado) const;

private:
    db::Database& FBanco;
};

} // namespace tolv::operations
