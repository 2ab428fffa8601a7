/*
 * Copies the company's record into the emitter group field by field, reshaping only the postcode;
 * members not assigned here keep what the caller had set.
 */
#include "app/documentos/EmitenteEmpresa.h"

#include "app/sessao/DadosEmpresa.h"
#include "fiscal/model/NFe.h"

namespace tolv::app {

void PreencherEmitente(fiscal::TEmit& AEmit, const TDadosEmpresa& AEmpresa)
{
    AEmit.CNPJCPF = AEmpresa.CNPJ;
    AEmit.IE = AEmpresa.INSC_ESTADUAL;
    AEmit.xNome = AEmpresa.RAZAO_SOCIAL;
    AEmit.xFant = AEmpresa.NOME_FANTASIA;
    AEmit.IEST.clear();
    AEmit.IM = AEmpresa.INSC_MUNICIPAL;
    AEmit.EnderEmit.fone = AEmpresa.TELEFONE;
    // toInt refuses a hyphen, so the digits are gathered first: "01310-100" becomes 1310100, and a
    // postcode without digits gives 0.
    QString cep;
    for (const QChar c : AEmpresa.END_CEP)
        if (c.isDigit())
            cep += c;
    AEmit.EnderEmit.CEP = cep.toInt();
    AEmit.EnderEmit.xLgr = AEmpresa.END_ENDERECO;
    AEmit.EnderEmit.nro = AEmpresa.END_NUMERO;
    AEmit.EnderEmit.xCpl = AEmpresa.END_COMPLEMENTO;
    AEmit.EnderEmit.xBairro = AEmpresa.END_BAIRRO;
    AEmit.EnderEmit.cMun = AEmpresa.END_IDCIDADE;
    AEmit.EnderEmit.xMun = AEmpresa.END_CIDADE;
    AEmit.EnderEmit.UF = AEmpresa.END_UF;
}

} // namespace tolv::app
