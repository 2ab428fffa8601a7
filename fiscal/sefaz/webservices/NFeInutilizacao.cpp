#include "fiscal/sefaz/webservices/NFeInutilizacao.h"

#include "fiscal/sefaz/configuracao/Configuracoes.h"

namespace tolv::fiscal {

TNFeInutilizacao::TNFeInutilizacao(TFiscalNFe& AOwner) : TNFeWebService(AOwner) {}

TNFeInutilizacao::~TNFeInutilizacao() = default;

void TNFeInutilizacao::setJustificativa(const QString& AValue)
{
    const QString texto = AValue.trimmed();
    if (texto.isEmpty())
        GerarException(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"));
    if (texto.size() < 15)
        GerarException(QStringLiteral(
            "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"));
    FJustificativa = texto;
}

void TNFeInutilizacao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeInutilizacao;
    FPLayout = TLayOut::LayNfeInutilizacao;
    FPArqEnv = QStringLiteral("ped-inu");
    FPArqResp = QStringLiteral("inu");
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    Fversao.clear();
    FdhRecbto = {};
    FProtocolo.clear();
    FXML_ProcInutNFe.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

bool TNFeInutilizacao::Executar()
{
    ServicoNaoDisponivel();
}

} // namespace tolv::fiscal
