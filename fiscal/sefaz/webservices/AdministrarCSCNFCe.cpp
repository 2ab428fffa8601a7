/*
 * Builds, sends and reads the request that lists, issues or revokes the NFC-e security codes of
 * one company. The caller sets RaizCNPJ, indOp and, for a revocation, the code itself;
 * DefinirDadosMsg checks them and writes the request, and TratarResposta turns the answer into
 * status fields and a list of codes. Clear resets what the answer fills but leaves the caller's
 * request fields alone, and it has to run between two queries.
 */
#include "fiscal/sefaz/webservices/AdministrarCSCNFCe.h"

#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/LeituraResposta.h"
#include "platform/xml/FiscalXmlNode.h"

namespace tolv::fiscal {

namespace {

// Keeps ASCII digits only, so "12.345.678/0001" becomes "123456780001", whose first eight digits
// are the root "12345678".
QString SoDigitos(const QString& Texto)
{
    QString digitos;
    for (const QChar c : Texto)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    return digitos;
}

// The value is escaped here, so callers pass it raw; the name is written as given.
QString Elemento(const QString& Nome, const QString& Valor)
{
    return QLatin1Char('<') + Nome + QLatin1Char('>') + Valor.toHtmlEscaped() + QStringLiteral("</") + Nome +
           QLatin1Char('>');
}

} // namespace

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TFiscalNFe& AOwner) : TNFeWebService(AOwner)
{
    TAdministrarCSCNFCe::Clear();
}

TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

void TAdministrarCSCNFCe::Clear()
{
    // The base reset goes first so that the values set below are the ones that stand.
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stAdmCSCNFCe;
    FPLayout = TLayOut::LayAdministrarCSCNFCe;
    // The request and the answer carry codes: never saved.
    FPArqEnv.clear();
    FPArqResp.clear();
    FcStat = 0;
    FxMotivo.clear();
    Fversao.clear();
    FtpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FdadosCsc.clear();
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    // Values already present are kept. The action is built from the service name, so the service
    // has to be settled first.
    if (FPServico.isEmpty())
        FPServico = ObterNameSpaceWsdl() + QStringLiteral("CscNFCe");
    if (FPSoapAction.isEmpty())
        FPSoapAction = FPServico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    const QString raiz = SoDigitos(RaizCNPJ).left(8);
    if (raiz.size() != 8)
        throw EFiscalNFeException(QStringLiteral("Raiz do CNPJ inválida: ") + RaizCNPJ);
    QString msg = QStringLiteral("<admCscNFCe versao=\"") + FPVersaoServico + QStringLiteral("\" xmlns=\"") +
                  kNamespaceNFe + QStringLiteral("\">") +
                  Elemento(QStringLiteral("tpAmb"), AmbienteTexto(ConfiguracoesNFe().WebServices().Ambiente)) +
                  Elemento(QStringLiteral("indOp"), IndOperacaoToStr(indOp)) + Elemento(QStringLiteral("raizCNPJ"), raiz);
    // Only a revocation names an existing code. An IdCSC of 7 is sent as "000007".
    if (indOp == TnfIndOperacao::ioRevogaCSC) {
        if (IdCSC <= 0 || CodigoCSC.trimmed().isEmpty())
            throw EFiscalNFeException(QStringLiteral("Informe o identificador e o código do CSC a revogar"));
        msg += QStringLiteral("<dadosCsc>") +
               Elemento(QStringLiteral("idCsc"), QString::number(IdCSC).rightJustified(6, QLatin1Char('0'))) +
               Elemento(QStringLiteral("codigoCsc"), CodigoCSC.trimmed()) + QStringLiteral("</dadosCsc>");
    }
    // Assigned last, so a request refused above leaves FPDadosMsg as it was.
    FPDadosMsg = msg + QStringLiteral("</admCscNFCe>");
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    using namespace resposta;
    FPRetWS = ExtrairRetornoWS({QStringLiteral("admCscNFCeResult"), QStringLiteral("nfeResultMsg")}, FPRetornoWS);
    VerificarRetornoVazio();
    LerRaiz(FPRetWS, [&](const TFiscalXmlNode& no) {
        // The answer element may be the root itself or a child of it, under any namespace prefix.
        const TFiscalXmlNode* ret = no.LocalName() == QLatin1String("retAdmCscNFCe")
                                        ? &no
                                        : no.Childrens().FindAnyNs(QStringLiteral("retAdmCscNFCe"));
        if (!ret)
            return false;
        Fversao = Atributo(ret, QStringLiteral("versao"));
        FtpAmb = AmbienteLeniente(Texto(ret, QStringLiteral("tpAmb")));
        FcStat = Inteiro(ret, QStringLiteral("cStat"));
        FxMotivo = Texto(ret, QStringLiteral("xMotivo"));
        // Codes are appended, so without a Clear those of an earlier answer would stay in the
        // list.
        for (const TFiscalXmlNode* dados : ret->Childrens().FindAllAnyNs(QStringLiteral("dadosCsc")))
            FdadosCsc.append({Texto(dados, QStringLiteral("idCsc")), Texto(dados, QStringLiteral("codigoCsc"))});
        return true;
    });
    FPMsg = FxMotivo;
    // 150 the codes were listed, 151 a new code was issued, 152 the code was revoked.
    switch (indOp) {
    case TnfIndOperacao::ioConsultaCSC: return FcStat == 150;
    case TnfIndOperacao::ioNovoCSC: return FcStat == 151;
    case TnfIndOperacao::ioRevogaCSC: return FcStat == 152;
    }
    // Reached only when indOp holds none of the three values.
    return false;
}

QString TAdministrarCSCNFCe::MontarMsgLog()
{
    // One arg call fills the places in a single pass, so a percent sign inside FxMotivo is not
    // taken for a place.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nStatus Código: %3 \r\nStatus Descrição: %4 \r\n")
        .arg(Fversao, AmbienteTexto(FtpAmb), QString::number(FcStat), FxMotivo);
}

QString TAdministrarCSCNFCe::MontarMsgErro(const std::exception*)
{
    return QStringLiteral("WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace tolv::fiscal
