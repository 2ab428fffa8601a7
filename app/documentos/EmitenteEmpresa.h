#pragma once
// The emitter group (emit) of an NF-e or NFC-e filled from the company's record: documents,
// names and address. The country, the CNAE and the tax regime (CRT) are each document's own.
namespace tolv::fiscal {
struct TEmit;
}

namespace tolv::app {

struct TDadosEmpresa;

// CNPJ, IE, IM, corporate and trade names, phone, postcode (its digits), street, number,
// complement, district, city code and name, UF; IEST emptied.
void PreencherEmitente(fiscal::TEmit& AEmit, const TDadosEmpresa& AEmpresa);

} // namespace tolv::app
