#pragma once
// The customer of a point-of-sale document: the open sale's customer, the NFC-e recipient and the
// customer line of the non-fiscal receipt. A plain record held by value, loaded from CAD_CLIENTES
// by code or by CPF/CNPJ on the connection's default transaction. Customer 1 is the default
// consumer; a record with IDCliente 0 and a Documento stands for a consumer known only by the
// document.
#include <QString>

namespace tolv::pos {

struct TClienteRecord
{
    int IDCliente = 0;
    QString Documento;
    QString Nome;
    QString NomeFantasia;
    QString Endereco;
    QString Numero;
    QString Complemento;
    QString Referencia;
    QString Bairro;
    int IDCidade = 0;
    QString Cidade;
    QString Fone; // the digits of DDD_FONE and FONE
    int IDUF = 0;
    QString UF;
    int CEP = 0;  // the digits of END_CEP as a number
    int IDPais = 1058;
    QString Pais = QStringLiteral("BRASIL");
    QString Email;

    // Every text empty and every number 0, but IDPais 1058 and Pais "BRASIL".
    void Limpar();
    // Cleared, then loaded from the customer of that code (0 included) when there is one; the
    // document is the customer's CPF_CNPJ; NomeFantasia and Email stay empty. A negative code
    // only clears. Database errors reach the caller.
    void GetByID(int aCliente);
    // Cleared; for a document that is not empty, Documento keeps it as passed and the customer
    // whose CPF_CNPJ is the trimmed document, or the same digits as a formatted CPF (11 digits)
    // or CNPJ (14 digits), fills the rest. Database errors reach the caller.
    void GetCliente(const QString& aDocumento);
};

} // namespace tolv::pos
