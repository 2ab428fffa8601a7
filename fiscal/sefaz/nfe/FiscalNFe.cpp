/*
 * Ties the settings, document list, event and voiding messages and web service clients of the
 * component together under one owner. The configured model, emission form, environment and layout
 * version select the service entry, and a layout reaches its schema file by way of its service
 * name. A printout is linked by plain pointers on both sides, which setDANFE keeps in step and the
 * destructor undoes first. The contingency key is computed from the document alone, while mailing
 * reports through the status and printing goes through the linked printout.
 */
#include "fiscal/sefaz/nfe/FiscalNFe.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/CartaCorrecao.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/WebServices.h"

namespace tolv::fiscal {

namespace {

QString SoDigitos(const QString& Texto)
{
    QString digitos;
    digitos.reserve(Texto.size());
    for (const QChar c : Texto)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

// Modulo 11 over the digits with the weights 4, 3, 2, 9, 8, ..., 2 from the left; 0 for a
// remainder of 0 or 1, and 0 when the text has fewer than 35 digits.
int DigitoChaveContingencia(const QString& Chave35)
{
    // One weight for each of the 35 digits, so the string's length is also the minimum input
    // length; digits past the 35th are ignored.
    static const QString kPesos = QStringLiteral("43298765432987654329876543298765432");
    const QString digitos = SoDigitos(Chave35);
    if (digitos.size() < kPesos.size())
        return 0;
    int soma = 0;
    for (qsizetype i = 0; i < kPesos.size(); ++i)
        soma += digitos.at(i).digitValue() * kPesos.at(i).digitValue();
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, hence 0. A sum of 24
    // leaves 2 and gives 9.
    const int resto = soma % 11;
    return resto <= 1 ? 0 : 11 - resto;
}

} // namespace

// ---- TFiscalNFe ---------------------------------------------------------------------------------

TFiscalNFe::TFiscalNFe()
    : TFiscalDFe([](TFiscalDFe& d) { return std::make_unique<TConfiguracoesNFe>(&d); })
{
    // The base builds the facade before this class exists: give it the NF-e namespace now.
    SSL().setNameSpaceURI(GetNameSpaceURI());
    // The list and the web services receive this component by reference while it is still being
    // built, so the web services come last, once the other members exist.
    FNotasFiscais = std::make_unique<TNotasFiscais>(*this);
    FCartaCorrecao = std::make_unique<TCartaCorrecao>();
    FEventoNFe = std::make_unique<TEventoNFe>();
    FInutNFe = std::make_unique<TinutNFe>();
    FWebServices = std::make_unique<TWebServices>(*this);
}

TFiscalNFe::~TFiscalNFe()
{
    // Unlinking comes first so that a printout outliving the component keeps no pointer to it. The
    // members then go in the reverse order of their creation, while the rest of the component is
    // still alive.
    setDANFE(nullptr);
    FWebServices.reset();
    FInutNFe.reset();
    FEventoNFe.reset();
    FCartaCorrecao.reset();
    FNotasFiscais.reset();
}

TConfiguracoesNFe& TFiscalNFe::Configuracoes()
{
    // The cast holds because the constructor hands the base a factory that creates
    // TConfiguracoesNFe.
    return static_cast<TConfiguracoesNFe&>(TFiscalDFe::Configuracoes());
}

void TFiscalNFe::setDANFE(IDANFeNFe* Value)
{
    if (Value == FDANFE)
        return;
    if (IDANFeNFe* antigo = FDANFE) {
        // The back pointer is cleared only if it still names this component; a printout that has
        // moved elsewhere keeps its new link.
        FDANFE = nullptr;
        if (antigo->FFiscalNFe == this)
            antigo->FFiscalNFe = nullptr;
    }
    if (Value) {
        // A printout belongs to one component at a time: taking it over clears the former owner's
        // pointer, or that owner would go on printing through it.
        if (TFiscalNFe* outro = Value->FFiscalNFe; outro && outro != this && outro->FDANFE == Value)
            outro->FDANFE = nullptr;
        Value->FFiscalNFe = this;
    }
    FDANFE = Value;
}

IDANFeNFe& TFiscalNFe::DANFEAssociado()
{
    if (!FDANFE)
        GerarException(QStringLiteral("Componente DANFE não associado."));
    // The pointer is tested again after GerarException returns, so a null one is never
    // dereferenced below.
    if (!FDANFE) // the log handler took the error: nothing to print on
        throw EFiscalNFeException(QStringLiteral("Componente DANFE não associado."));
    return *FDANFE;
}

void TFiscalNFe::SetStatus(TStatusFiscalNFe stNewStatus)
{
    if (stNewStatus == FStatus)
        return;
    // Stored before the call, so a handler that reads Status() sees the new value. Setting the
    // current status again notifies nobody.
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

// ---- Status codes -------------------------------------------------------------------------------

bool TFiscalNFe::CstatConfirmada(int AValue)
{
    return AValue == 100 || AValue == 150;
}

bool TFiscalNFe::CstatProcessado(int AValue)
{
    return AValue == 100 || AValue == 150;
}

bool TFiscalNFe::CstatCancelada(int AValue)
{
    return AValue == 101 || AValue == 135 || AValue == 151 || AValue == 155;
}

bool TFiscalNFe::EhAutorizacao(TnfVersaoDF AVersao, TnfModeloDF AModelo, int AUFCodigo)
{
    // Relies on the enumerators of TnfVersaoDF being declared in ascending layout order.
    if (AVersao < TnfVersaoDF::ve310)
        return false;
    return !(AVersao == TnfVersaoDF::ve310 && AModelo == TnfModeloDF::moNFCe && AUFCodigo == 13);
}

// ---- Schemas and services -----------------------------------------------------------------------

TSchemaNFe TFiscalNFe::IdentificaSchema(const QString& AXML)
{
    // The tags are searched without their closing bracket because these elements may carry
    // attributes. The first match wins, and text with none of them is taken as an NF-e.
    if (AXML.contains(QLatin1String("<infNFe")))
        return TSchemaNFe::schNfe;
    if (AXML.contains(QLatin1String("<infCanc")))
        return TSchemaNFe::schcancNFe;
    if (AXML.contains(QLatin1String("<infInut")))
        return TSchemaNFe::schInutNFe;
    if (AXML.contains(QLatin1String("<infEvento"))) {
        QString tipo;
        const qsizetype inicio = AXML.indexOf(QLatin1String("<tpEvento>"));
        if (inicio >= 0) {
            // 10 is the length of the opening tag, so the value starts right after it. If either
            // tag is absent, tipo stays empty and the event falls through to the correction letter
            // schema.
            const qsizetype depois = inicio + 10;
            const qsizetype fim = AXML.indexOf(QLatin1String("</tpEvento>"), depois);
            if (fim >= 0)
                tipo = AXML.mid(depois, fim - depois).trimmed();
        }
        if (tipo == QLatin1String("110111"))
            return TSchemaNFe::schEnvEventoCancNFe;
        if (tipo == QLatin1String("210200") || tipo == QLatin1String("210210") || tipo == QLatin1String("210220") ||
            tipo == QLatin1String("210240"))
            return TSchemaNFe::schEnvConfRecebto;
        if (tipo == QLatin1String("110140"))
            return TSchemaNFe::schEnvEPEC;
        return TSchemaNFe::schEnvCCe;
    }
    return TSchemaNFe::schNfe;
}

QString TFiscalNFe::NomeServicoToNomeSchema(const QString& NomeServico) const
{
    bool ok = false;
    // Two lookups in a row, service name to layout and layout to schema; failure of either gives
    // an empty name, which GerarNomeArqSchema takes as having no schema to locate.
    const TLayOut layout = ServicoToLayOut(ok, NomeServico);
    if (!ok)
        return {};
    const TSchemaNFe schema = LayOutToSchema(layout);
    return schema == TSchemaNFe::schErro ? QString() : SchemaNFeToStr(schema);
}

QString TFiscalNFe::GetNomeModeloDFe() const
{
    // Configuracoes() has no const overload, so the const is cast away here; the settings are only
    // read.
    auto& configuracoes = const_cast<TFiscalNFe*>(this)->Configuracoes();
    return ModeloDFToPrefixo(configuracoes.Geral().ModeloDF());
}

QString TFiscalNFe::GetNameSpaceURI() const
{
    return kNamespaceNFe;
}

QString TFiscalNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico)
{
    const QString schema = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
    if (schema.isEmpty())
        return {};
    QString arquivo;
    LocalizarArqSchema(schema, VersaoServico, arquivo);
    return arquivo;
}

QString TFiscalNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    if (VersaoServico == 0)
        return {};
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // Only the EPEC file name carries the model. The version is written with two decimals, so 1
    // ends the name in _v1.00.xsd.
    const QString modelo = ASchemaEventoNFe == TSchemaNFe::schEnvEPEC ? GetNomeModeloDFe() : QString();
    return pasta + SchemaEventoToStr(ASchemaEventoNFe) + modelo + QStringLiteral("_v") +
           QString::number(VersaoServico, 'f', 2) + QStringLiteral(".xsd");
}

QString TFiscalNFe::UFServico() const
{
    auto& configuracoes = const_cast<TFiscalNFe*>(this)->Configuracoes();
    // The two SVC emission forms replace the state with the virtual contingency service's own
    // entry; the other forms keep the configured UF.
    switch (configuracoes.Geral().FormaEmissao()) {
    case TFiscalTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TFiscalTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return configuracoes.WebServices().UF();
    }
}

void TFiscalNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                    QString& SoapAction)
{
    // Versao is overwritten here, so the caller's value plays no part: the lookup starts from the
    // configured layout version.
    Versao = VersaoDFToDbl(Configuracoes().Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TFiscalDFe::LerServicoDeParams(GetNomeModeloDFe(), UFServico(), Configuracoes().WebServices().Ambiente,
                                   LayOutToServico(LayOutServico), Versao, URL, Servico, SoapAction);
}

void TFiscalNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL)
{
    QString servico, soapAction;
    LerServicoDeParams(LayOutServico, Versao, URL, servico, soapAction);
}

QString TFiscalNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    const double versao = TFiscalDFe::LerVersaoDeParams(
        GetNomeModeloDFe(), Configuracoes().WebServices().UF(), Configuracoes().WebServices().Ambiente,
        LayOutToServico(LayOutServico), VersaoDFToDbl(Configuracoes().Geral().VersaoDF));
    return FormatarVersao(versao);
}

// ---- Contingency key ----------------------------------------------------------------------------

QString TFiscalNFe::GerarChaveContingencia(const TNFe& FNFe) const
{
    // The key opens with a two-digit region: 99 for a recipient abroad, else the start of a
    // municipality code, where 3550308 gives 35. Outgoing notes use the recipient's municipality,
    // others the emitter's.
    const bool exterior = FNFe.Dest.EnderDest.UF == QLatin1String("EX");
    QString chave;
    if (exterior)
        chave = QStringLiteral("99");
    else if (FNFe.Ide.tpNF == TTipoNFe::tnSaida)
        chave = QString::number(FNFe.Dest.EnderDest.cMun).left(2);
    else
        chave = QString::number(FNFe.Emit.EnderEmit.cMun).left(2);

    // Each branch adds a single position, so the fields after it keep their places; emission forms
    // not listed count as 0.
    switch (FNFe.Ide.tpEmis) {
    case TFiscalTipoEmissao::teContingencia:
    case TFiscalTipoEmissao::teFSDA:
    case TFiscalTipoEmissao::teSVCAN:
    case TFiscalTipoEmissao::teSVCRS: chave += TpEmisToStr(FNFe.Ide.tpEmis); break;
    default: chave += QLatin1Char('0'); break;
    }

    // The recipient's document enters without its punctuation ("11.222.333/0001-81" is 14 digits).
    chave += exterior ? QString(14, QLatin1Char('0')) : SoDigitos(FNFe.Dest.CNPJCPF).rightJustified(14, QLatin1Char('0'));

    const TICMSTot& tot = FNFe.Total.ICMSTot;
    const qint64 raw = tot.vNF.raw();
    // Adding 50 away from zero before the truncating division rounds halves outward: raw 1234550
    // gives 12346, and -1234550 gives -12346.
    const qint64 centavos = (raw >= 0 ? raw + 50 : raw - 50) / 100;
    // Padding fills up to 14 places but never shortens: 12346 becomes 00000000012346.
    chave += QString::number(centavos).rightJustified(14, QLatin1Char('0'));
    // This flag and the next tell whether the tax is present: 1 for a nonzero total, 2 for zero.
    chave += tot.vICMS.isZero() ? QLatin1Char('2') : QLatin1Char('1');
    chave += tot.vST.isZero() ? QLatin1Char('2') : QLatin1Char('1');
    chave += QString::number(FNFe.Ide.dEmi.date().day()).rightJustified(2, QLatin1Char('0'));
    // The widths so far are 2 + 1 + 14 + 14 + 1 + 1 + 2 = 35, just what the check digit is
    // computed over; it must therefore be appended last, making 36.
    chave += QString::number(DigitoChaveContingencia(chave));
    return chave;
}

// ---- Mail and event printouts -------------------------------------------------------------------

void TFiscalNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                             const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                             const QString& NomeArq, const QStringList& sReplyTo, const QStringList& sBCC)
{
    SetStatus(TStatusFiscalNFe::stNFeEmail);
    try {
        TFiscalDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        // The status returns to idle before the rethrow, so whoever catches the original exception
        // already finds the component idle.
        SetStatus(TStatusFiscalNFe::stIdle);
        throw;
    }
    SetStatus(TStatusFiscalNFe::stIdle);
}

void TFiscalNFe::ImprimirEvento()
{
    // DANFEAssociado throws when no printout is linked, so the call is made only on an existing
    // one. The three methods below depend on the same check.
    DANFEAssociado().ImprimirEVENTO(nullptr);
}

void TFiscalNFe::ImprimirEventoPDF()
{
    DANFEAssociado().ImprimirEVENTOPDF(nullptr);
}

void TFiscalNFe::ImprimirInutilizacao()
{
    DANFEAssociado().ImprimirINUTILIZACAO(nullptr);
}

void TFiscalNFe::ImprimirInutilizacaoPDF()
{
    DANFEAssociado().ImprimirINUTILIZACAOPDF(nullptr);
}

} // namespace tolv::fiscal
