#pragma once
// The supplier of a purchase entry: a row of the supplier register (CAD_FORNECEDOR) with the field
// names of the NF-e layout, and the supplier's carrier. IDFornec is the register key, 0 when none.
#include "invoices/entrada/Transporta.h"

#include <QString>
#include <QVariant>

namespace tolv::db { class Transaction; }

namespace tolv::invoices {

struct TFornecedorRecord
{
    int IDFornec = 0;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int cUF = 0;
    QString UF;
    int CEP = 0;
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
    int indIEDest = 0;
    QString IE, ISUF, IM;
    QString email;
    TTransporta Transporta;

    // Every field cleared (country 1058 "BRASIL"), the carrier too.
    void Limpar();
    // Nothing when aIDFornecedor is 0; else cleared and loaded from the supplier of that key
    // (stays cleared when there is none).
    void GetByID(db::Transaction& ATransacao, int aIDFornecedor);
    // Nothing when sCNPJ is empty; else cleared and loaded from the supplier whose stored CPF/CNPJ,
    // without ".", "/" and "-", equals the digits of sCNPJ. CNPJCPF is then sCNPJ formatted.
    void GetByCNPJ(db::Transaction& ATransacao, const QString& sCNPJ);

private:
    bool Carregar(db::Transaction& ATransacao, const QString& ASql, const QString& AParametro, const QVariant& AValor);
};

} // namespace tolv::invoices
