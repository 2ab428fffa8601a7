#pragma once
// The situation of one document asked for by its access key ("NFeConsultaProtocolo4"). When the
// document is loaded in the component, its authorisation (or cancellation) protocol is merged into
// it and its final text rebuilt; the answer's events can be written out as files of their own.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/mensagens/RetConsSitNFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QDateTime>

#include <memory>

namespace tolv::fiscal {

class NotaFiscal;
class TNotasFiscais;

class TNFeConsulta : public TNFeWebService
{
public:
    TNFeConsulta(TFiscalNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeConsulta() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeConsulta"); }
    void Clear() override;

    // The key characters of a valid access key; any other text raises EFiscalNFeException
    // "Chave "<text as written>" inválida.". Setting the current value again checks nothing.
    QString NFeChave() const { return FNFeChave; }
    void setNFeChave(const QString& AValue);
    bool ExtrairEventos = false;

    // The cancellation protocol when the document is cancelled, else the authorisation protocol.
    QString Protocolo() const { return FProtocolo; }
    QDateTime DhRecbto() const { return FDhRecbto; }
    QString XMotivo() const { return FXMotivo; }
    QString versao() const { return Fversao; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }
    QString verAplic() const { return FverAplic; }
    int cStat() const { return FcStat; }
    int cUF() const { return FcUF; }
    // The document with its protocol and the answer's events as one NFeDFe text.
    QString RetNFeDFe() const { return FRetNFeDFe; }

    // Copies of the answer's authorisation protocol, old-style cancellation and events.
    const TProcDFe& protNFe() const { return *FprotNFe; }
    const TRetCancNFe& retCancNFe() const { return *FretCancNFe; }
    const TRetEventoNFeCollection& procEventoNFe() const { return *FprocEventoNFe; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMsgLog() override;
    QString GerarUFSoap() override;
    QString GerarPrefixoArquivo() override;

    // Writes each procEventoNFe of the text as "<name>-procEventoNFe.xml" in the event folder
    // (Arquivos.SalvarEvento). The name is the event's Id without "ID" when that is a six-digit
    // type, a valid key and a two-digit sequence, else the current time "yyyyMMddhhmmss".
    void ExtrairEventosDoRetorno(QString Texto, const QString& Versao);

private:
    void AtualizarNota(NotaFiscal& Nota, const TRetConsSitNFe& Retorno, const QString& EventosDoRetorno);

    TNotasFiscais& FNotasFiscais;
    QString FNFeChave;
    QString FProtocolo;
    QDateTime FDhRecbto;
    QString FXMotivo;
    QString Fversao;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString FverAplic;
    int FcStat = 0;
    int FcUF = 0;
    QString FRetNFeDFe;
    std::unique_ptr<TProcDFe> FprotNFe;
    std::unique_ptr<TRetCancNFe> FretCancNFe;
    std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};

} // namespace tolv::fiscal
