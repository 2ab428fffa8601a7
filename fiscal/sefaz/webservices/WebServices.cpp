/*
 * Owns the SEFAZ clients and drives two exchanges through them. Envia loads a batch into FEnviar
 * and, when the answer is not final, passes the receipt to FRetorno, which asks for the result.
 * Inutiliza checks the taxpayer document, then fills and runs FInutilizacao. The clients outlive
 * each call, so an exchange sets its inputs before Executar; a failed step goes through that
 * client's GerarException with its Msg.
 */
#include "fiscal/sefaz/webservices/WebServices.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/webservices/AdministrarCSCNFCe.h"
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "platform/toolkit/Documentos.h"

#include <QThread>

namespace tolv::fiscal {

// AOwner is called while this object is being built, so its NotasFiscais and EventoNFe must
// already be usable. Sending, polling and consulting are all given AOwner's NotasFiscais.
TWebServices::TWebServices(TFiscalNFe& AOwner)
    : FFiscalNFe(AOwner),
      FEnviar(std::make_unique<TNFeRecepcao>(AOwner, AOwner.NotasFiscais())),
      FRetorno(std::make_unique<TNFeRetRecepcao>(AOwner, AOwner.NotasFiscais())),
      FConsulta(std::make_unique<TNFeConsulta>(AOwner, AOwner.NotasFiscais())),
      FInutilizacao(std::make_unique<TNFeInutilizacao>(AOwner)),
      FEnvEvento(std::make_unique<TNFeEnvEvento>(AOwner, AOwner.EventoNFe())),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)),
      FAdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner))
{
    Aguardar = [](unsigned Milissegundos) { QThread::msleep(Milissegundos); };
}

// Defaulted here because unique_ptr needs the complete client types to delete them, and the header
// only forward-declares them.
TWebServices::~TWebServices() = default;

bool TWebServices::Envia(const QString& ALote, bool ASincrono, bool AZipado)
{
    FEnviar->Clear();
    FRetorno->Clear();
    FEnviar->setLote(ALote);
    FEnviar->Sincrono = ASincrono;
    FEnviar->Zipado = AZipado;

    const bool executado = FEnviar->Executar();
    // NFC-e is always sent synchronously, whatever was asked.
    const bool sincrono = FEnviar->Sincrono;
    // A synchronous request answered with 103 and a receipt goes on to polling even if Executar
    // returned false; an asynchronous one goes on only if Executar succeeded.
    const bool recebido = FEnviar->cStat() == 103 && !FEnviar->Recibo().isEmpty();
    if (!executado && !(sincrono && recebido)) {
        FEnviar->GerarException(FEnviar->Msg());
        return false;
    }
    if (sincrono && !recebido)
        return true;

    FRetorno->setRecibo(FEnviar->Recibo());
    // The lot is at SEFAZ from here on: its receipt is kept before anything is waited for.
    if (AoReceberLote)
        AoReceberLote(FEnviar->Recibo());
    if (!FRetorno->Executar()) {
        FRetorno->GerarException(FRetorno->Msg());
        return false;
    }
    return true;
}

bool TWebServices::Envia(qint64 ALote, bool ASincrono, bool AZipado)
{
    return Envia(QString::number(ALote), ASincrono, AZipado);
}

bool TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                             int NumeroInicial, int NumeroFinal)
{
    // The length after cleaning picks the check: 12.345.678/0001-95 becomes 14 characters and is
    // tested as a CNPJ, while 11 or fewer, empty text included, are tested as a CPF.
    const QString documento = tolv::toolkit::SomenteAlfanumericos(ACNPJ).toUpper();
    const bool valido = documento.size() > 11 ? tolv::toolkit::CNPJValido(documento)
                                              : tolv::toolkit::CPFValido(documento);
    if (!valido)
        throw EFiscalNFeException(QStringLiteral("CNPJ: ") + documento + QStringLiteral(", inválido."));

    FInutilizacao->CNPJ = documento;
    FInutilizacao->Modelo = Modelo;
    FInutilizacao->Serie = Serie;
    FInutilizacao->Ano = Ano;
    FInutilizacao->NumeroInicial = NumeroInicial;
    FInutilizacao->NumeroFinal = NumeroFinal;
    FInutilizacao->setJustificativa(AJustificativa);

    if (!FInutilizacao->Executar()) {
        FInutilizacao->GerarException(FInutilizacao->Msg());
        return false;
    }
    return true;
}

} // namespace tolv::fiscal
