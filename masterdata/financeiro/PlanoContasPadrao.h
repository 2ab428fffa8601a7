#pragma once
// The chart of accounts a new database starts with: the accounts a new company points at by
// default (its PLA_CONTAS_* settings: sales, cancelled sales, purchases, commissions, interest,
// fines and discounts), under two grouping accounts, and the lines of the income statement they
// go to. The chart register gives every account it creates a code of its own, so the defaults'
// codes (205, 212, ...) can only exist when the program creates them; it does so when the first
// company is registered on a chart that holds no account yet. A chart that holds accounts is the
// shop's and is left as it is.
#include <QList>
#include <QString>

namespace tolv::db { class Transaction; }

namespace tolv::masterdata {

struct TContaPadrao
{
    QString Configuracao; // the CONFIG_EMPRESAS column that points at it
    int Codigo = 0;
    QString Classificacao; // CODIGO_PLANO
    QString Nome;
    int LinhaDRE = 0; // the ESTRUTURA_DRE line it goes to
};

class TPlanoContasPadrao
{
public:
    TPlanoContasPadrao() = delete;

    // The ten default accounts, in the order of their classification.
    static const QList<TContaPadrao>& Contas();

    // When PLANO_CONTAS_DETALHES is empty: the grouping accounts and the default accounts, and,
    // when ESTRUTURA_DRE is empty too, the income statement's lines with each account tied to its
    // line. Nothing otherwise. In the caller's transaction; true when the chart was created.
    static bool CriarSeVazio(db::Transaction& ATransacao);
};

} // namespace tolv::masterdata
