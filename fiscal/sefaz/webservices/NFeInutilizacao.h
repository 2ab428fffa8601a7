#pragma once
// The voiding of a range of never-used numbers of a series ("NFeInutilizacao4").
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/sefaz/webservices/NFeWebService.h"

#include <QDateTime>

namespace tolv::fiscal {

class TNFeInutilizacao : public TNFeWebService
{
public:
    explicit TNFeInutilizacao(TFiscalNFe& AOwner);
    ~TNFeInutilizacao() override;

    QString NomeClasse() const override { return QStringLiteral("TNFeInutilizacao"); }
    void Clear() override;

    QString ID() const { return FID; }
    QString Protocolo() const { return FProtocolo; }
    int Modelo = 0;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString CNPJ; // the issuer's CNPJ or CPF, digits
    QString Justificativa() const { return FJustificativa; }
    // Stores the trimmed text; an empty text or one shorter than 15 characters goes to the
    // component's error exit first (and is stored also when the log handler took the error).
    void setJustificativa(const QString& AValue);

    QString versao() const { return Fversao; }
    TFiscalTipoAmbiente TpAmb() const { return FTpAmb; }
    QString verAplic() const { return FverAplic; }
    int cStat() const { return FcStat; }
    QString xMotivo() const { return FxMotivo; }
    int cUF() const { return FcUF; }
    QDateTime dhRecbto() const { return FdhRecbto; }
    QString XML_ProcInutNFe() const { return FXML_ProcInutNFe; }
    // The full name of the ProcInutNFe file.
    QString NomeArquivo() const { return FNomeArquivo; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    // The inutNFe of the range, signed (infInut); ID becomes its Id.
    void DefinirDadosMsg() override;
    // 102 voided, true; 102 and 563 (already voided) keep request and answer as ProcInutNFe and
    // write it (Arquivos.Salvar) as "<digits of ID>-procInutNFe.xml" in the voiding folder.
    bool TratarResposta() override;
    QString MontarMsgLog() override;
    QString GerarPrefixoArquivo() override;

    QString FID;
    QString FProtocolo;
    QString FJustificativa;
    QString Fversao;
    TFiscalTipoAmbiente FTpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString FverAplic;
    int FcStat = 0;
    QString FxMotivo;
    int FcUF = 0;
    QDateTime FdhRecbto;
    QString FXML_ProcInutNFe;
    QString FNomeArquivo;
};

} // namespace tolv::fiscal
