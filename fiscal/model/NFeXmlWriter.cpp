/*
 * Builds the XML tree of a Brazilian electronic invoice from a TNFe model, and the name of its
 * file. GerarXml drives the run: it fixes the access key, stores it in the model, sets up the
 * document root and then appends the groups returned by the other Gerar methods. Simple fields go
 * through Add; doubtful values are noted with wAlerta and do not stop the run. The order of the
 * calls is the order of the elements, and layout version and document model decide which appear.
 * The model is also written to: key parts, signature URI and some recipient data change during
 * generation.
 */
#include "fiscal/model/NFeXmlWriter.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriterCampos.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/FusoHorario.h"
#include "platform/toolkit/InscricaoEstadual.h"

namespace tolv::fiscal {

using namespace construcao;
using T = TFiscalTipoCampo;

namespace {

// Ends in a space because wAlertaOcorrencias appends the limit straight after it.
const QString kMensagemOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
const QString kIsento = QStringLiteral("ISENTO");
// GerarDest puts this text in place of the recipient's name when the document is for the test
// environment.
const QString kDestHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kDescCUF = QStringLiteral("Código IBGE da UF");
const QString kDescCMunFG = QStringLiteral("Código do Município de Ocorrência do Fato Gerador");
const QString kDescCMunFGIBS = QStringLiteral("Código do Município de consumo (IBS)");
const QString kDescCMun = QStringLiteral("Código do Município");
const QString kDescUF = QStringLiteral("Sigla da UF");
const QString kDescCPais = QStringLiteral("Código do País");
const QString kDescXPais = QStringLiteral("Nome do País");

// "ISENTO" (in any case) is written as "ISENTO"; any other registration as its digits.
QString TextoIE(const QString& ie)
{
    // Trimming comes first so that " isento " is still recognised; without it the text would fall
    // through to SoDigitos and end up empty.
    const QString texto = ie.trimmed();
    if (texto.compare(kIsento, Qt::CaseInsensitive) == 0)
        return kIsento;
    return campo::SoDigitos(texto);
}

// Fixed notation with two decimals, so 4 becomes "4.00" and 3.1 becomes "3.10". QString::number
// ignores the user's locale, which keeps the separator a point.
QString VersaoTexto(double versao)
{
    return QString::number(versao, 'f', 2);
}

} // namespace

// Takes the model by non-const reference because generation stores results in it, not just in the
// XML.
TNFeXmlWriter::TNFeXmlWriter(TNFe& AOwner) : FNFe(AOwner) {}

TNFeXmlWriter::~TNFeXmlWriter() = default;

// Opcoes relies on this exact type being created here. A change of the options class has to be
// made in both methods.
std::unique_ptr<TFiscalXmlWriterOptions> TNFeXmlWriter::CreateOptions()
{
    return std::make_unique<TNFeXmlWriterOptions>();
}

// The downcast is unchecked. It holds because CreateOptions supplies a TNFeXmlWriterOptions; a
// subclass that overrides CreateOptions must return that type or one derived from it.
TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes()
{
    return static_cast<TNFeXmlWriterOptions&>(TFiscalXmlWriter::Opcoes());
}

double TNFeXmlWriter::Versao() const
{
    return FNFe.infNFe.Versao;
}

// Has to run before any group is built, since it resets what an earlier run left behind, including
// its alerts, and picks the number formats from the layout version. Version 2.0 gives tcDe2 and
// tcDe10, version 3.1 or 4.0 gives tcDe4 and tcDe10, and anything below 2.0 gives tcDe2 and tcDe4.
void TNFeXmlWriter::PrepararGeracao()
{
    FpGerarGrupoIBSCBSTot = false;
    ListaDeAlertas().clear();
    FpUsar_tcDe4 = Versao() >= 3.1;
    FFormatoValor4ou2 = FpUsar_tcDe4 ? T::tcDe4 : T::tcDe2;
    FFormatoValor10ou4 = Versao() >= 2.0 ? T::tcDe10 : T::tcDe4;
}

// Only words the alert; the caller compares the count with the limit. With AMaximo 10 the message
// ends in "Máximo 10". The surplus elements stay in the document.
void TNFeXmlWriter::wAlertaOcorrencias(const QString& ID, const QString& TAG, const QString& Descricao, int AMaximo)
{
    wAlerta(ID, TAG, Descricao, kMensagemOcorrencias + QString::number(AMaximo));
}

// Gives the date and time with a UTC offset, using the zone of the issuer's UF. The callers
// declare 25 characters: 19 for date and time plus 6 for an offset such as -03:00.
QString TNFeXmlWriter::DataHoraComFuso(const QDateTime& ADataHora) const
{
    // An invalid date becomes an empty text, so the field is then treated by Add as having no
    // value.
    if (!ADataHora.isValid())
        return QString();
    try {
        return tolv::toolkit::DataHoraDFe(ADataHora, FNFe.Ide.cUF);
    } catch (const tolv::core::ArgumentError&) {
        // No zone for an unknown UF code (the cUF alert tells): the computer's own offset.
        const QDateTime local = ADataHora.toLocalTime();
        // The offset is read from the converted moment itself, not from the current time, so a
        // date under daylight saving gets the offset that applied then.
        return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               tolv::toolkit::FormatarOffsetUTC(local.offsetFromUtc());
    }
}

// Moves the nodes out one by one in list order. The caller's list is left holding moved-from
// entries and must not be read again.
void TNFeXmlWriter::AnexarLista(TFiscalXmlNode& APai, TListaNoXml&& ALista)
{
    for (TNoXml& no : ALista)
        APai.AnexarFilho(std::move(no));
}

// Ownership of the node passes to the parent. Generators such as GerarInfNFeSupl and
// GerarAgropecuario return null for an absent group, and that null is handed on as it is, so
// AnexarFilho has to accept it.
void TNFeXmlWriter::AnexarNo(TFiscalXmlNode& APai, TNoXml&& ANo)
{
    APai.AnexarFilho(std::move(ANo));
}

// Creates one field with AddNode and attaches it to APai. Callers here pass 1 in Ocorrencias for a
// field the layout demands and 0 for one that may be missing; Min and Max bound the size of the
// value.
void TNFeXmlWriter::Add(TFiscalXmlNode& APai, TFiscalTipoCampo Tipo, QAnyStringView ID, QAnyStringView TAG,
                        qint16 Min, qint16 Max, qint16 Ocorrencias, const QVariant& Valor, QAnyStringView Descricao,
                        bool ParseTextoXML)
{
    AddNode(APai, Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao, ParseTextoXML);
}

// ---- document frame -------------------------------------------------------------------------------

QString TNFeXmlWriter::CalcularChave()
{
    // Works out the access key without changing the model. GerarXml must call it while infNFe.ID
    // still holds the previous key, because that key is the only source for the old numeric code
    // when cNF is 0.
    const TIde& ide = FNFe.Ide;
    // A document issued by a tax office carries that office's CNPJ in its key. The test is the one
    // GerarInfNFe uses for the avulsa group, so key and group agree; a CNPJ of blanks counts as
    // missing.
    const QString cnpj = FNFe.Avulsa.CNPJ.trimmed().isEmpty() ? FNFe.Emit.CNPJCPF : FNFe.Avulsa.CNPJ;
    const int tpEmis = TpEmisToStr(ide.tpEmis).toInt();
    // Fixes all the parts of the key except the numeric code, so that the same document data can
    // be tried with different codes.
    auto montar = [&](int codigo) {
        return tolv::toolkit::MontarChaveAcesso(ide.cUF, ide.dEmi, cnpj, ide.modelo, ide.serie, ide.nNF, tpEmis,
                                                codigo);
    };
    if (ide.cNF == 0) {
        // A document read back from its XML keeps its key, even with a code of zeros: the code is
        // taken from the key it carries when that key is this document's own.
        const QString anterior = tolv::toolkit::LimparChaveAcesso(FNFe.infNFe.ID);
        // 44 is the full length of an access key. Anything shorter or longer, including an empty
        // ID, cannot yield a code and leads to the last line of the method.
        if (anterior.size() == 44) {
            const int codigo = tolv::toolkit::ExtrairCodigoNumericoChave(anterior);
            // A code of zeros found in the old key is sent as -2, which keeps it distinct from the
            // plain 0 sent at the end of the method when no code is known.
            const QString chave = montar(codigo == 0 ? -2 : codigo);
            // The old code is reused only if the rebuilt key matches in full. If the old key was
            // made for number 100 and the model now says 101, the two differ and the old code is
            // dropped.
            if (chave == anterior)
                return chave;
        }
    }
    // Reached with the model's own code when there is one, or with 0 when neither cNF nor the
    // previous key supplied a usable code.
    return montar(ide.cNF);
}

// Rebuilds the whole document on each call. The result is true whatever alerts were raised, so a
// caller that cares about content must look at the alert list.
bool TNFeXmlWriter::GerarXml()
{
    PrepararGeracao();

    FpChaveNFe = CalcularChave();
    // Overwrites the ID that CalcularChave has just read, so these two steps cannot be swapped.
    // The "NFe" prefix is part of the Id attribute and of the signature's reference, but not of
    // the key.
    FNFe.infNFe.ID = QStringLiteral("NFe") + FpChaveNFe;
    // Check digit and numeric code are taken back from the finished key, so the cDV and cNF fields
    // written by GerarIde cannot disagree with it. This has to happen before GerarInfNFe.
    FNFe.Ide.cDV = tolv::toolkit::ExtrairDigitoChave(FpChaveNFe);
    FNFe.Ide.cNF = tolv::toolkit::ExtrairCodigoNumericoChave(FpChaveNFe);

    TFiscalXmlDocument& documento = *Document();
    documento.Clear();
    TNoXml nfe = CreateElement(QStringLiteral("NFe"));
    nfe->SetNamespace(kNamespaceNFe);
    // The raw pointer is taken before ownership moves into the document or the wrapper. The node
    // itself stays where it is, so the groups can be attached through this pointer in both
    // branches below.
    TFiscalXmlNode* noNFe = nfe.get();

    // A protocol number means the invoice was already processed, so NFe is wrapped in nfeProc,
    // which also holds the protocol. Without one, NFe itself is the root.
    const bool comProtocolo = !FNFe.procNFe.nProt.isEmpty();
    if (comProtocolo) {
        TNoXml nfeProc = CreateElement(QStringLiteral("nfeProc"));
        nfeProc->SetNamespace(kNamespaceNFe);
        nfeProc->SetAttribute(QStringLiteral("versao"), VersaoTexto(Versao()));
        nfeProc->AppendChild(std::move(nfe));
        documento.SetRoot(std::move(nfeProc));
    } else {
        documento.SetRoot(std::move(nfe));
    }

    AnexarNo(*noNFe, GerarInfNFe());
    // The supplement comes after infNFe and before the signature, as the layout's sequence
    // demands.
    AnexarNo(*noNFe, GerarInfNFeSupl());

    const TSignature& assinatura = FNFe.signature;
    // The two tests are not opposites. A signature with only a DigestValue is neither signed nor
    // unsigned, and then both of the taSomente options leave the Signature element out.
    const bool assinada = !assinatura.DigestValue.isEmpty() && !assinatura.SignatureValue.isEmpty() &&
                          !assinatura.X509Certificate.isEmpty();
    const bool semAssinatura = assinatura.DigestValue.isEmpty() && assinatura.SignatureValue.isEmpty() &&
                               assinatura.X509Certificate.isEmpty();
    bool gerarAssinatura = false;
    switch (Opcoes().GerarTagAssinatura) {
    case TFiscalTagAssinatura::taSempre: gerarAssinatura = true; break;
    case TFiscalTagAssinatura::taNunca: gerarAssinatura = false; break;
    case TFiscalTagAssinatura::taSomenteSeAssinada: gerarAssinatura = assinada; break;
    case TFiscalTagAssinatura::taSomenteParaNaoAssinada: gerarAssinatura = semAssinatura; break;
    }
    if (gerarAssinatura) {
        // The reference must name the Id attribute of infNFe exactly. Cleaning the ID and adding
        // the prefix again gives the same "NFe" plus key that was stored above.
        FNFe.signature.URI = QStringLiteral("#NFe") + tolv::toolkit::LimparChaveAcesso(FNFe.infNFe.ID);
        AnexarNo(*noNFe, GerarSignature(FNFe.signature));
    }

    // The root is nfeProc in this case, so the protocol becomes a sibling that follows NFe.
    if (comProtocolo)
        AnexarNo(*documento.Root(), GerarProtNFe());
    return true;
}

// Puts the groups together in layout order, so a new group has to be inserted at its place in the
// sequence and not at the end. Some groups are tested for here, while others decide for themselves
// and may return null.
TNoXml TNFeXmlWriter::GerarInfNFe()
{
    TNoXml infNFe = CreateElement(QStringLiteral("infNFe"));
    infNFe->SetAttribute(QStringLiteral("Id"), FNFe.infNFe.ID);
    infNFe->SetAttribute(QStringLiteral("versao"), VersaoTexto(Versao()));
    TFiscalXmlNode& no = *infNFe;

    AnexarNo(no, GerarIde());
    AnexarNo(no, GerarEmit());
    if (!FNFe.Avulsa.CNPJ.trimmed().isEmpty())
        AnexarNo(no, GerarAvulsa());
    const TDest& dest = FNFe.Dest;
    // For model 65 the recipient is optional and is written only if identified by a document or by
    // the UF "EX". A filled name alone does not bring the group in. Other models get it in any
    // case.
    if (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty() || dest.EnderDest.UF == QLatin1String("EX") ||
        FNFe.Ide.modelo != 65)
        AnexarNo(no, GerarDest());
    // The street decides whether a pick-up or delivery place exists; the other fields are not
    // looked at when it is empty.
    if (!FNFe.Retirada.xLgr.isEmpty())
        AnexarNo(no, GerarRetirada());
    if (!FNFe.Entrega.xLgr.isEmpty())
        AnexarNo(no, GerarEntrega());
    AnexarLista(no, GerarAutXML());
    // Unlike its neighbours, GerarDet receives the parent and is not wrapped in an append call.
    GerarDet(no);
    AnexarNo(no, GerarTotal());
    AnexarNo(no, GerarTransp());
    AnexarNo(no, GerarCobr());
    // From 4.0 the payment group is written for all models, and in the 3.x layouts only for those
    // other than 55. At 3.1, model 65 has it and model 55 does not.
    if (Versao() >= 4.0 || (Versao() >= 3.0 && FNFe.Ide.modelo != 55))
        AnexarLista(no, GerarPag());
    AnexarNo(no, GerarInfIntermed());
    AnexarNo(no, GerarInfAdic());
    AnexarNo(no, GerarExporta());
    AnexarNo(no, GerarCompra());
    AnexarNo(no, GerarCana());
    if (Versao() >= 4.0)
        AnexarNo(no, GerarInfRespTec());
    AnexarNo(no, GerarAgropecuario());
    return infNFe;
}

// ---- ide ------------------------------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarIde()
{
    // Expects cNF and cDV to be already set from the access key by GerarXml. Much of the branching
    // below exists because fields were added, dropped or moved between layout versions.
    TIde& ide = FNFe.Ide;
    const double versao = Versao();
    TNoXml no = CreateElement(QStringLiteral("ide"));
    TFiscalXmlNode& e = *no;

    Add(e, T::tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF, kDescCUF);
    // The size check in Add cannot tell whether a two-digit number is a real UF, so the code is
    // checked again. The field is written either way and the alert only reports it.
    if (!tolv::toolkit::ValidarCodigoUF(ide.cUF))
        wAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), kDescCUF, kConteudoInvalido);
    Add(e, T::tcInt, QStringLiteral("B03"), QStringLiteral("cNF"), 8, 8, 1, ide.cNF,
        QStringLiteral("Código numérico que compõe a Chave de Acesso"));
    Add(e, T::tcStr, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp,
        QStringLiteral("Descrição da Natureza da Operação"));
    // Dropped from 4.0 on, where GerarInfNFe writes the payment group for both models.
    if (versao < 4.0)
        Add(e, T::tcStr, QStringLiteral("B05"), QStringLiteral("indPag"), 1, 1, 1, IndpagToStr(ide.indPag),
            QStringLiteral("Indicador da forma de pagamento"));
    Add(e, T::tcInt, QStringLiteral("B06"), QStringLiteral("mod"), 2, 2, 1, ide.modelo,
        QStringLiteral("Modelo do Documento Fiscal"));
    Add(e, T::tcInt, QStringLiteral("B07"), QStringLiteral("serie"), 1, 3, 1, ide.serie,
        QStringLiteral("Série do Documento Fiscal"));
    Add(e, T::tcInt, QStringLiteral("B08"), QStringLiteral("nNF"), 1, 9, 1, ide.nNF,
        QStringLiteral("Número do Documento Fiscal"));

    // From 3.0 a moment is a single text with its UTC offset. Older layouts use a plain date, with
    // the time of departure in a field of its own.
    if (versao >= 3.0) {
        Add(e, T::tcStr, QStringLiteral("B09"), QStringLiteral("dhEmi"), 25, 25, 1, DataHoraComFuso(ide.dEmi),
            QStringLiteral("Data e hora de emissão do Documento Fiscal"));
        // Only model 55 has a departure or arrival time here; for other models a filled dSaiEnt is
        // left out.
        if (ide.modelo == 55 && ide.dSaiEnt.isValid())
            Add(e, T::tcStr, QStringLiteral("B10"), QStringLiteral("dhSaiEnt"), 25, 25, 0,
                DataHoraComFuso(ide.dSaiEnt), QStringLiteral("Data e hora de Saída ou Entrada da Mercadoria/Produto"));
    } else {
        Add(e, T::tcDat, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1, ide.dEmi,
            QStringLiteral("Data de emissão do Documento Fiscal"));
        Add(e, T::tcDat, QStringLiteral("B10"), QStringLiteral("dSaiEnt"), 10, 10, 0, ide.dSaiEnt,
            QStringLiteral("Data de Saída ou Entrada da Mercadoria/Produto"));
        // A time without its date means nothing, so hSaiEnt depends on dSaiEnt being valid.
        if (ide.dSaiEnt.isValid())
            Add(e, T::tcHor, QStringLiteral("B10a"), QStringLiteral("hSaiEnt"), 8, 8, 0, ide.hSaiEnt,
                QStringLiteral("Hora de Saída ou Entrada da Mercadoria/Produto"));
    }
    Add(e, T::tcDat, QStringLiteral("B09"), QStringLiteral("dPrevEntrega"), 10, 10, 0, ide.dPrevEntrega,
        QStringLiteral("Data da previsão de entrega ou disponibilização do bem"));

    Add(e, T::tcStr, QStringLiteral("B11"), QStringLiteral("tpNF"), 1, 1, 1, TpNFToStr(ide.tpNF),
        QStringLiteral("Tipo do Documento Fiscal"));
    if (versao >= 3.0)
        Add(e, T::tcStr, QStringLiteral("B11a"), QStringLiteral("idDest"), 1, 1, 1, DestinoOperacaoToStr(ide.idDest),
            QStringLiteral("Identificador de Local de destino da operação"));
    Add(e, T::tcInt, QStringLiteral("B12"), QStringLiteral("cMunFG"), 7, 7, 1, ide.cMunFG, kDescCMunFG);
    if (!tolv::toolkit::ValidarCodigoMunicipio(ide.cMunFG))
        wAlerta(QStringLiteral("B12"), QStringLiteral("cMunFG"), kDescCMunFG, kConteudoInvalido);
    // Zero means not informed. It skips both the field and the validation, which would otherwise
    // raise an alert for an optional value.
    if (ide.cMunFGIBS > 0) {
        Add(e, T::tcInt, QStringLiteral("B12b"), QStringLiteral("cMunFGIBS"), 7, 7, 0, ide.cMunFGIBS, kDescCMunFGIBS);
        if (!tolv::toolkit::ValidarCodigoMunicipio(ide.cMunFGIBS))
            wAlerta(QStringLiteral("B12b"), QStringLiteral("cMunFGIBS"), kDescCMunFGIBS, kConteudoInvalido);
    }
    // The references moved between layouts: before 3.0 they follow the municipality, from 3.0 on
    // they come after the contingency data. The two conditions exclude each other, so the list is
    // written once.
    if (versao < 3.0)
        AnexarLista(e, GerarIdeNFref());

    Add(e, T::tcStr, QStringLiteral("B21"), QStringLiteral("tpImp"), 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
        QStringLiteral("Formato de Impressão do DANFE"));
    Add(e, T::tcStr, QStringLiteral("B22"), QStringLiteral("tpEmis"), 1, 1, 1, TpEmisToStr(ide.tpEmis),
        QStringLiteral("Tipo de Emissão da NF-e"));
    Add(e, T::tcInt, QStringLiteral("B23"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV,
        QStringLiteral("Dígito Verificador da Chave de Acesso da NF-e"));
    Add(e, T::tcStr, QStringLiteral("B24"), QStringLiteral("tpAmb"), 1, 1, 1, TpAmbToStr(ide.tpAmb),
        QStringLiteral("Identificação do Ambiente"));
    Add(e, T::tcStr, QStringLiteral("B25"), QStringLiteral("finNFe"), 1, 1, 1, FinNFeToStr(ide.finNFe),
        QStringLiteral("Finalidade de emissão da NF-e"));
    // The subtype goes with the purpose of the document, so at most one of the two fields is
    // written, and none for other purposes.
    if (versao >= 4.0) {
        if (ide.finNFe == TnfFinalidadeNFe::fnDebito)
            Add(e, T::tcStr, QStringLiteral("B25d"), QStringLiteral("tpNFDebito"), 2, 2, 0,
                tpNFDebitoToStr(ide.tpNFDebito), QStringLiteral("Tipo de Nota de Débito"));
        if (ide.finNFe == TnfFinalidadeNFe::fnCredito)
            Add(e, T::tcStr, QStringLiteral("B25e"), QStringLiteral("tpNFCredito"), 2, 2, 0,
                tpNFCreditoToStr(ide.tpNFCredito), QStringLiteral("Tipo de Nota de Crédito"));
    }
    if (versao >= 3.0) {
        Add(e, T::tcStr, QStringLiteral("B25a"), QStringLiteral("indFinal"), 1, 1, 1,
            ConsumidorFinalToStr(ide.indFinal), QStringLiteral("Indica operação com Consumidor final"));
        Add(e, T::tcStr, QStringLiteral("B25b"), QStringLiteral("indPres"), 1, 1, 1,
            PresencaCompradorToStr(ide.indPres),
            QStringLiteral("Indicador de presença do comprador no estabelecimento comercial no momento da operação"));
    }
    // Kept apart from the earlier 4.0 block because this field has to follow indPres.
    if (versao >= 4.0)
        Add(e, T::tcStr, QStringLiteral("B25c"), QStringLiteral("indIntermed"), 1, 1, 0,
            indIntermedToStr(ide.indIntermed), QStringLiteral("Indicador de intermediador/marketplace"));
    Add(e, T::tcStr, QStringLiteral("B26"), QStringLiteral("procEmi"), 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
        QStringLiteral("Processo de emissão da NF-e"));
    Add(e, T::tcStr, QStringLiteral("B27"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc,
        QStringLiteral("Versão do Processo de emissão da NF-e"));

    // Either value is enough to open the contingency pair, and both fields are then passed as
    // required. A reason without a date, or a date without a reason, therefore reaches Add as an
    // empty required field.
    if (ide.dhCont.isValid() || !ide.xJust.isEmpty()) {
        // Before 3.0 the text has no offset and is 19 characters long; from 3.0 on it is 25. The
        // size limits below switch on the same condition and must change together with it.
        const QString dhCont = versao >= 3.0 ? DataHoraComFuso(ide.dhCont)
                                             : ide.dhCont.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        Add(e, T::tcStr, QStringLiteral("B28"), QStringLiteral("dhCont"), versao >= 3.0 ? 25 : 19,
            versao >= 3.0 ? 25 : 19, 1, dhCont, QStringLiteral("Data e Hora da entrada em contingência"));
        Add(e, T::tcStr, QStringLiteral("B29"), QStringLiteral("xJust"), 1, 256, 1, ide.xJust,
            QStringLiteral("Justificativa da entrada em contingência"));
    }
    if (versao >= 3.0)
        AnexarLista(e, GerarIdeNFref());

    AnexarNo(e, GerarIdegCompraGov());
    AnexarNo(e, GerarIdegPagAntecipado());
    return no;
}

// Returns one node per reference, in model order. With 1000 references all 1000 are written and a
// single alert names the limit of 999.
TListaNoXml TNFeXmlWriter::GerarIdeNFref()
{
    TListaNoXml lista;
    const int total = FNFe.Ide.NFref.Count();
    lista.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        lista.push_back(GerarNFrefItem(i));
    if (total > 999)
        wAlertaOcorrencias(QStringLiteral("B12a"), QStringLiteral("NFref"),
                           QStringLiteral("Quantidade de Documento Fiscal"), 999);
    return lista;
}

// The kinds of reference are tested one after the other, each by its key or number. Nothing stops
// two different kinds from being written for one item, and an item with none filled gives an empty
// NFref element.
TNoXml TNFeXmlWriter::GerarNFrefItem(int Idx)
{
    const TNFrefCollectionItem& ref = FNFe.Ide.NFref[Idx];
    TNoXml no = CreateElement(QStringLiteral("NFref"));
    TFiscalXmlNode& e = *no;

    // The full key takes precedence. The form with a zeroed numeric code is considered only when
    // refNFe is empty, and its key is not validated here.
    if (!ref.refNFe.isEmpty()) {
        const QString desc = QStringLiteral("Chave de acesso da NF-e referenciada");
        Add(e, T::tcStr, QStringLiteral("BA02"), QStringLiteral("refNFe"), 44, 44, 1, ref.refNFe, desc);
        if (!tolv::toolkit::ValidarChaveAcesso(ref.refNFe))
            wAlerta(QStringLiteral("BA02"), QStringLiteral("refNFe"), desc, kConteudoInvalido);
    } else if (!ref.refNFeSig.isEmpty()) {
        Add(e, T::tcStr, QStringLiteral("BA02a"), QStringLiteral("refNFeSig"), 44, 44, 1, ref.refNFeSig,
            QStringLiteral("Chave de acesso da NF-e referenciada com código numérico zerado"));
    }

    // The document number decides whether the group exists; with 0 the other fields of RefNF are
    // ignored.
    if (ref.RefNF.nNF > 0) {
        const TRefNF& nf = ref.RefNF;
        TFiscalXmlNode& g = *e.AddChild(QStringLiteral("refNF"));
        Add(g, T::tcInt, QStringLiteral("BA04"), QStringLiteral("cUF"), 2, 2, 1, nf.cUF, kDescCUF);
        if (!tolv::toolkit::ValidarCodigoUF(nf.cUF))
            wAlerta(QStringLiteral("BA04"), QStringLiteral("cUF"), kDescCUF, kConteudoInvalido);
        AddAAMM(g, QStringLiteral("BA05"), nf.AAMM);
        // 1058 is the country code of Brazil, the same value the address methods use.
        AnexarNo(g, AddNodeCNPJ(QStringLiteral("BA06"), nf.CNPJ, 1058, true));
        const QString descMod = QStringLiteral("Modelo do Documento Fiscal");
        Add(g, T::tcInt, QStringLiteral("BA07"), QStringLiteral("mod"), 2, 2, 1, nf.modelo, descMod);
        // Which models may be referenced depends on the layout version, so the version goes into
        // the check.
        if (!tolv::toolkit::ValidarModeloNFReferenciada(nf.modelo, Versao()))
            wAlerta(QStringLiteral("BA07"), QStringLiteral("mod"), descMod, QStringLiteral("Modelo de documento inválido"));
        Add(g, T::tcInt, QStringLiteral("BA08"), QStringLiteral("serie"), 1, 3, 1, nf.serie,
            QStringLiteral("Série do Documento Fiscal"));
        Add(g, T::tcInt, QStringLiteral("BA09"), QStringLiteral("nNF"), 1, 9, 1, nf.nNF,
            QStringLiteral("Número do Documento Fiscal"));
    }

    if (ref.RefNFP.nNF > 0) {
        const TRefNFP& nfp = ref.RefNFP;
        TFiscalXmlNode& g = *e.AddChild(QStringLiteral("refNFP"));
        Add(g, T::tcInt, QStringLiteral("BA11"), QStringLiteral("cUF"), 2, 2, 1, nfp.cUF, kDescCUF);
        if (!tolv::toolkit::ValidarCodigoUF(nfp.cUF))
            wAlerta(QStringLiteral("BA11"), QStringLiteral("cUF"), kDescCUF, kConteudoInvalido);
        AddAAMM(g, QStringLiteral("BA12"), nfp.AAMM);
        // A rural producer may be a person or a company, so two field ids are passed, unlike the
        // CNPJ-only group above.
        AnexarNo(g, AddNodeCNPJCPF(QStringLiteral("BA13"), QStringLiteral("BA14"), nfp.CNPJCPF, true, true));
        Add(g, T::tcStr, QStringLiteral("BA15"), QStringLiteral("IE"), 1, 14, 1, nfp.IE,
            QStringLiteral("IE do Emitente da NF de Produtor"));
        Add(g, T::tcInt, QStringLiteral("BA16"), QStringLiteral("mod"), 2, 2, 1, nfp.modelo,
            QStringLiteral("Modelo do Documento Fiscal"));
        Add(g, T::tcInt, QStringLiteral("BA17"), QStringLiteral("serie"), 1, 3, 1, nfp.serie,
            QStringLiteral("Série do Documento Fiscal"));
        Add(g, T::tcInt, QStringLiteral("BA18"), QStringLiteral("nNF"), 1, 9, 1, nfp.nNF,
            QStringLiteral("Número do Documento Fiscal"));
    }

    if (!ref.refCTe.isEmpty()) {
        const QString desc = QStringLiteral("Chave de acesso do CT-e referenciado");
        Add(e, T::tcStr, QStringLiteral("BA19"), QStringLiteral("refCTe"), 44, 44, 1, ref.refCTe, desc);
        if (!tolv::toolkit::ValidarChaveAcesso(ref.refCTe))
            wAlerta(QStringLiteral("BA19"), QStringLiteral("refCTe"), desc, kConteudoInvalido);
    }

    // The COO is held as text, so presence is tested by emptiness and not by a number above zero.
    if (!ref.RefECF.nCOO.isEmpty()) {
        const TRefECF& ecf = ref.RefECF;
        TFiscalXmlNode& g = *e.AddChild(QStringLiteral("refECF"));
        Add(g, T::tcStr, QStringLiteral("BA21"), QStringLiteral("mod"), 2, 2, 1, ECFModRefToStr(ecf.modelo),
            QStringLiteral("Modelo do Documento Fiscal"));
        Add(g, T::tcInt, QStringLiteral("BA22"), QStringLiteral("nECF"), 3, 3, 1, ecf.nECF,
            QStringLiteral("Número de ordem sequencial do ECF"));
        Add(g, T::tcInt, QStringLiteral("BA23"), QStringLiteral("nCOO"), 6, 6, 1, ecf.nCOO,
            QStringLiteral("Número do Contador de Ordem de Operação - COO"));
    }
    return no;
}

// Shared by refNF and refNFP, which differ only in the field id. The size check sees just four
// characters; a text of that length can still be no valid period, hence the second check.
void TNFeXmlWriter::AddAAMM(TFiscalXmlNode& APai, const QString& ID, const QString& AAMM)
{
    const QString desc = QStringLiteral("Ano e Mês de emissão");
    Add(APai, T::tcEsp, ID, QStringLiteral("AAMM"), 4, 4, 1, AAMM, desc);
    if (!tolv::toolkit::ValidarAAMM(AAMM))
        wAlerta(ID, QStringLiteral("AAMM"), desc, QStringLiteral("Periodo inválido"));
}

// ---- parties --------------------------------------------------------------------------------------

TNFeXmlWriter::EnderecoNormalizado TNFeXmlWriter::NormalizarEndereco(int cMun, const QString& xMun,
                                                                     const QString& UF, int cPais)
{
    // Works on a copy, so the address in the model keeps its own values. GerarDest calls this
    // again to find the UF for checking the registration, which keeps that check in step with the
    // address written.
    EnderecoNormalizado r{cMun, xMun, UF};
    // A country code of 0 is an address whose country was not filled in: Brazil.
    if (cPais != 0 && cPais != 1058) {
        // An address abroad has no Brazilian municipality, so fixed values replace whatever the
        // model holds. Because the code is then neither 0 nor open to lookup, the block below
        // leaves them alone.
        r.cMun = 9999999;
        r.xMun = QStringLiteral("EXTERIOR");
        r.UF = QStringLiteral("EX");
    }
    if (Opcoes().NormatizarMunicipios) {
        // Fills in the code from name and UF when only those are known. The name "EXTERIOR" is not
        // looked up even if the country was left at 0.
        if (r.cMun == 0 && r.xMun != QLatin1String("EXTERIOR")) {
            r.cMun = tolv::toolkit::BuscarCodigoMunicipio(r.xMun, r.UF);
        } else if (r.xMun.isEmpty() && r.cMun != 9999999) {
            // The reverse case: the code is known and the name is missing. With 3550308 and no
            // name, a successful lookup gives São Paulo and SP. Name and UF change together, and
            // only if the code is found.
            QString uf, municipio;
            if (tolv::toolkit::BuscarMunicipioPorCodigo(r.cMun, uf, municipio)) {
                r.xMun = municipio;
                r.UF = uf;
            }
        }
    }
    return r;
}

// Writes the address fields straight into e, without a wrapper element, because pick-up and
// delivery places mix them with fields of their own. City, code and UF come from the normalised
// address; the rest comes from the arguments.
void TNFeXmlWriter::GerarEndereco(TFiscalXmlNode& e, const QString& L, bool AEmitente, const QString& xLgr,
                                  const QString& nro, const QString& xCpl, const QString& xBairro, int cMun,
                                  const QString& xMun, const QString& UF, int CEP, int cPais, const QString& xPais,
                                  const QString& fone)
{
    // L: the letter of the group's field ids (C emitter, E recipient, F pick-up, G delivery). The
    // emitter's ids run from C06, the others from their own numbering.
    const bool local = L == QLatin1String("F") || L == QLatin1String("G");
    // Splits the number into tens and units: 6 with letter C gives "C06", 16 gives "C16". It works
    // only for numbers below 100.
    const auto id = [&](int n) { // two digits: the groups' fields run from 03 to 16
        return L + QLatin1Char(static_cast<char>('0' + n / 10)) + QLatin1Char(static_cast<char>('0' + n % 10));
    };
    // Base 6 covers the ids 06 to 16 and base 3 covers 03 to 13, which leaves 14 and 15 free for
    // the e-mail and registration written by GerarLocal. A field added in between shifts the ids
    // of those after it.
    const int base = local ? 3 : 6; // the first address field of the group
    // The emitter is treated as being in Brazil whatever cPais says, so its city is never replaced
    // by "EXTERIOR".
    const EnderecoNormalizado n = NormalizarEndereco(cMun, xMun, UF, AEmitente ? 1058 : cPais);

    Add(e, T::tcStr, id(base), QStringLiteral("xLgr"), 2, 60, 1, xLgr, QStringLiteral("Logradouro"));
    Add(e, T::tcStr, id(base + 1), QStringLiteral("nro"), 1, 60, 1,
        tolv::toolkit::AjustarNumeroLogradouro(Opcoes().AjustarTagNro, nro), QStringLiteral("Número"));
    Add(e, T::tcStr, id(base + 2), QStringLiteral("xCpl"), 1, 60, 0, xCpl, QStringLiteral("Complemento"));
    Add(e, T::tcStr, id(base + 3), QStringLiteral("xBairro"), 2, 60, 1, xBairro, QStringLiteral("Bairro"));
    Add(e, T::tcInt, id(base + 4), QStringLiteral("cMun"), 7, 7, 1, n.cMun, kDescCMun);
    if (!tolv::toolkit::ValidarCodigoMunicipio(n.cMun))
        wAlerta(id(base + 4), QStringLiteral("cMun"), kDescCMun, kConteudoInvalido);
    Add(e, T::tcStr, id(base + 5), QStringLiteral("xMun"), 2, 60, 1, n.xMun, QStringLiteral("Nome do Município"));
    Add(e, T::tcStr, id(base + 6), QStringLiteral("UF"), 2, 2, 1, n.UF, kDescUF);
    if (!tolv::toolkit::ValidarSiglaUF(n.UF))
        wAlerta(id(base + 6), QStringLiteral("UF"), kDescUF, kConteudoInvalido);
    // The postal code is demanded of the emitter only; an address abroad, for one, may have none.
    Add(e, T::tcInt, id(base + 7), QStringLiteral("CEP"), 8, 8, AEmitente ? 1 : 0, CEP, QStringLiteral("CEP"));
    if (AEmitente) {
        Add(e, T::tcInt, id(base + 8), QStringLiteral("cPais"), 4, 4, 1, 1058, kDescCPais);
        Add(e, T::tcStr, id(base + 9), QStringLiteral("xPais"), 1, 60, 0, xPais, kDescXPais);
    } else {
        Add(e, T::tcInt, id(base + 8), QStringLiteral("cPais"), 2, 4, 0, cPais, kDescCPais);
        // A country of 0 was simply not filled in and raises no alert. For other values -1 is the
        // validator's answer for an unknown code.
        if (cPais != 0 && tolv::toolkit::ValidarCodigoPais(cPais) == -1)
            wAlerta(id(base + 8), QStringLiteral("cPais"), kDescCPais, kConteudoInvalido);
        Add(e, T::tcStr, id(base + 9), QStringLiteral("xPais"), 2, 60, 0, xPais, kDescXPais);
    }
    // Punctuation is removed before the size check, so the limits of 6 and 14 count digits: "(11)
    // 5555-0100" is measured as 10.
    Add(e, T::tcStr, id(base + 10), QStringLiteral("fone"), 6, 14, 0, campo::SoDigitos(fone),
        QStringLiteral("Telefone"));
}

TNoXml TNFeXmlWriter::GerarEmit()
{
    const TEmit& emitente = FNFe.Emit;
    TNoXml no = CreateElement(QStringLiteral("emit"));
    TFiscalXmlNode& e = *no;
    AnexarNo(e, AddNodeCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), emitente.CNPJCPF, true, true));
    Add(e, T::tcStr, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, emitente.xNome,
        QStringLiteral("Razão social ou Nome"));
    Add(e, T::tcStr, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emitente.xFant,
        QStringLiteral("Nome fantasia"));
    AnexarNo(e, GerarEnderEmit());

    const QString descIE = QStringLiteral("Inscrição Estadual do Emitente");
    const QString ie = TextoIE(emitente.IE);
    // The minimum size of 0 lets an empty registration through Add. Whether that deserves an alert
    // is decided below, under ValidarInscricoes.
    Add(e, T::tcStr, QStringLiteral("C17"), QStringLiteral("IE"), 0, 14, 1, ie, descIE);
    // The checks are skipped for documents issued by the tax office itself, whose emitter may have
    // no registration. The UF used is the one in the ide group, not the one in the emitter's
    // address. Unlike in GerarDest, "ISENTO" is passed to the validator too.
    if (Opcoes().ValidarInscricoes && FNFe.Ide.procEmi != TFiscalProcessoEmissao::peAvulsaFisco) {
        if (ie.isEmpty())
            wAlerta(QStringLiteral("C17"), QStringLiteral("IE"), descIE, QStringLiteral("Nenhum valor informado"));
        else if (!tolv::toolkit::ValidarIE(ie, CUFToUF(FNFe.Ide.cUF)))
            wAlerta(QStringLiteral("C17"), QStringLiteral("IE"), descIE, kConteudoInvalido);
    }
    Add(e, T::tcStr, QStringLiteral("C18"), QStringLiteral("IEST"), 2, 14, 0, emitente.IEST,
        QStringLiteral("Inscrição Estadual do Substituto Tributário"));
    Add(e, T::tcStr, QStringLiteral("C19"), QStringLiteral("IM"), 1, 15, 0, emitente.IM,
        QStringLiteral("Inscrição Municipal do Prestador de Serviço"));
    // The CNAE is tied to the municipal registration: without IM it is not written, even if the
    // model has one.
    if (!emitente.IM.isEmpty())
        Add(e, T::tcStr, QStringLiteral("C20"), QStringLiteral("CNAE"), 7, 7, 0, emitente.CNAE,
            QStringLiteral("CNAE fiscal"));
    if (Versao() >= 2.0)
        Add(e, T::tcStr, QStringLiteral("C21"), QStringLiteral("CRT"), 1, 1, 1, CRTToStr(emitente.CRT),
            QStringLiteral("Código de Regime Tributário"));
    return no;
}

// Passes true for AEmitente, which selects the required postal code and the fixed country code in
// GerarEndereco.
TNoXml TNFeXmlWriter::GerarEnderEmit()
{
    const TenderEmit& end = FNFe.Emit.EnderEmit;
    TNoXml no = CreateElement(QStringLiteral("enderEmit"));
    GerarEndereco(*no, QStringLiteral("C"), true, end.xLgr, end.nro, end.xCpl, end.xBairro, end.cMun, end.xMun,
                  end.UF, end.CEP, 1058, end.xPais, end.fone);
    return no;
}

// GerarInfNFe calls this only when the office's CNPJ is not blank, so the group has no presence
// test of its own.
TNoXml TNFeXmlWriter::GerarAvulsa()
{
    const TAvulsa& av = FNFe.Avulsa;
    TNoXml no = CreateElement(QStringLiteral("avulsa"));
    TFiscalXmlNode& e = *no;
    // Letters are kept along with digits because a CNPJ may be alphanumeric: "12.ABC.345/01DE-35"
    // becomes the 14 characters "12ABC34501DE35".
    Add(e, T::tcStr, QStringLiteral("D02"), QStringLiteral("CNPJ"), 14, 14, 1, campo::SoAlfanumericos(av.CNPJ),
        QStringLiteral("CNPJ do órgão emitente"));
    Add(e, T::tcStr, QStringLiteral("D03"), QStringLiteral("xOrgao"), 1, 60, 1, av.xOrgao,
        QStringLiteral("Órgão emitente"));
    Add(e, T::tcStr, QStringLiteral("D04"), QStringLiteral("matr"), 1, 60, 1, av.matr,
        QStringLiteral("Matrícula do agente do Fisco"));
    Add(e, T::tcStr, QStringLiteral("D05"), QStringLiteral("xAgente"), 1, 60, 1, av.xAgente,
        QStringLiteral("Nome do agente do Fisco"));
    Add(e, T::tcStr, QStringLiteral("D06"), QStringLiteral("fone"), 6, 14, 0, campo::SoDigitos(av.fone),
        QStringLiteral("Telefone"));
    Add(e, T::tcStr, QStringLiteral("D07"), QStringLiteral("UF"), 2, 2, 1, av.UF, kDescUF);
    if (!tolv::toolkit::ValidarSiglaUF(av.UF))
        wAlerta(QStringLiteral("D07"), QStringLiteral("UF"), kDescUF, kConteudoInvalido);
    Add(e, T::tcStr, QStringLiteral("D08"), QStringLiteral("nDAR"), 1, 60, 0, av.nDAR,
        QStringLiteral("Número do Documento de Arrecadação de Receita"));
    Add(e, T::tcDat, QStringLiteral("D09"), QStringLiteral("dEmi"), 10, 10, 0, av.dEmi,
        QStringLiteral("Data de emissão do Documento de Arrecadação"));
    Add(e, T::tcDe2, QStringLiteral("D10"), QStringLiteral("vDAR"), 1, 15, 0, Valor(av.vDAR),
        QStringLiteral("Valor Total constante no Documento de arrecadação de Receita"));
    Add(e, T::tcStr, QStringLiteral("D11"), QStringLiteral("repEmi"), 1, 60, 1, av.repEmi,
        QStringLiteral("Repartição Fiscal emitente"));
    Add(e, T::tcDat, QStringLiteral("D12"), QStringLiteral("dPag"), 10, 10, 0, av.dPag,
        QStringLiteral("Data de pagamento do Documento de Arrecadação"));
    return no;
}

TNoXml TNFeXmlWriter::GerarDest()
{
    // The reference is not const: the test environment replaces the recipient's name, and layouts
    // before 3.1 overwrite indIEDest.
    TDest& dest = FNFe.Dest;
    const TIde& ide = FNFe.Ide;
    const double versao = Versao();
    TNoXml no = CreateElement(QStringLiteral("dest"));
    TFiscalXmlNode& e = *no;

    const int cPais = dest.EnderDest.cPais;
    // A buyer abroad (a foreign country, or the UF "EX") is identified by its foreign document.
    const bool estrangeiro = !dest.idEstrangeiro.isEmpty() || (cPais != 0 && cPais != 1058)
        || dest.EnderDest.UF == QLatin1String("EX");
    // The foreign document exists as a field from 3.0 on; before that a buyer abroad goes through
    // the CNPJ or CPF fields. Its minimum size is 0, since a buyer known only by country or UF may
    // have no document number.
    if (versao >= 3.0 && estrangeiro)
        Add(e, T::tcStr, QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"), 0, 20, 1, dest.idEstrangeiro,
            QStringLiteral("Identificação do destinatário no caso de comprador estrangeiro"));
    else
        AnexarNo(e, AddNodeCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJCPF,
                                   versao < 3.0 || ide.modelo == 55, true));

    // The name is replaced in the model as well as in the XML, so the original is no longer there
    // after generation.
    if (ide.tpAmb == TFiscalTipoAmbiente::taHomologacao)
        dest.xNome = kDestHomologacao;
    // Name and address are demanded for model 55. In other models the name may be missing, and the
    // address appears only if it has a street.
    Add(e, T::tcStr, QStringLiteral("E04"), QStringLiteral("xNome"), 2, 60, ide.modelo == 55 ? 1 : 0, dest.xNome,
        QStringLiteral("Razão Social ou nome do destinatário"));
    if (ide.modelo == 55 || !dest.EnderDest.xLgr.isEmpty())
        AnexarNo(e, GerarEnderDest());

    // Layouts below 3.1 have no such indicator. Setting inContribuinte there makes the condition
    // on the registration below depend only on the registration and the version, whatever the
    // caller had left in indIEDest.
    if (versao >= 3.1)
        Add(e, T::tcStr, QStringLiteral("E16a"), QStringLiteral("indIEDest"), 1, 1, 1, indIEDestToStr(dest.indIEDest),
            QStringLiteral("Indicador da IE do destinatário"));
    else
        dest.indIEDest = TindIEDest::inContribuinte;

    // An exempt recipient gets no registration field, even with IE filled. Otherwise an empty IE
    // is left out from 3.0 on, but still written in older layouts: at 2.0 the field appears, at
    // 4.0 it does not.
    if (dest.indIEDest != TindIEDest::inIsento && (!dest.IE.isEmpty() || versao < 3.0)) {
        const QString descIE = QStringLiteral("Inscrição Estadual do Destinatário");
        const QString ie = TextoIE(dest.IE);
        Add(e, T::tcStr, QStringLiteral("E17"), QStringLiteral("IE"), 2, 14, 1, ie, descIE);
        // Empty and "ISENTO" are legitimate here and have no check digits to verify.
        if (Opcoes().ValidarInscricoes && !ie.isEmpty() && ie != kIsento) {
            // The UF must be the one that appears in the address. If normalisation filled it in or
            // turned it into "EX", the raw model value would be the wrong basis for the check.
            const EnderecoNormalizado n = NormalizarEndereco(dest.EnderDest.cMun, dest.EnderDest.xMun,
                                                             dest.EnderDest.UF, cPais);
            if (!tolv::toolkit::ValidarIE(ie, n.UF))
                wAlerta(QStringLiteral("E17"), QStringLiteral("IE"), descIE, kConteudoInvalido);
        }
    }

    const QString descISUF = QStringLiteral("Inscrição na SUFRAMA");
    Add(e, T::tcStr, QStringLiteral("E18"), QStringLiteral("ISUF"), 8, 9, 0, dest.ISUF, descISUF);
    if (Opcoes().ValidarInscricoes && !dest.ISUF.isEmpty() &&
        !tolv::toolkit::ValidarInscricaoSuframa(dest.ISUF))
        wAlerta(QStringLiteral("E18"), QStringLiteral("ISUF"), descISUF, kConteudoInvalido);
    Add(e, T::tcStr, QStringLiteral("E18a"), QStringLiteral("IM"), 1, 15, 0, dest.IM,
        QStringLiteral("Inscrição Municipal do Tomador do Serviço"));
    Add(e, T::tcStr, QStringLiteral("E19"), QStringLiteral("email"), 1, 60, 0, dest.Email,
        QStringLiteral("Email"));
    return no;
}

// Hands over the recipient's real country, so an address abroad gets the "EXTERIOR" values from
// NormalizarEndereco.
TNoXml TNFeXmlWriter::GerarEnderDest()
{
    const TEnderDest& end = FNFe.Dest.EnderDest;
    TNoXml no = CreateElement(QStringLiteral("enderDest"));
    GerarEndereco(*no, QStringLiteral("E"), false, end.xLgr, end.nro, end.xCpl, end.xBairro, end.cMun, end.xMun,
                  end.UF, end.CEP, end.cPais, end.xPais, end.fone);
    return no;
}

// Serves both the pick-up and the delivery type, which need only share the field names used here.
// The letter L prefixes the ids, so F gives F02 to F15 and G gives G02 to G15.
template <class TLocal>
TNoXml TNFeXmlWriter::GerarLocal(const QString& ATag, const QString& L, const TLocal& local)
{
    TNoXml no = CreateElement(ATag);
    TFiscalXmlNode& e = *no;
    // The place may lack a tax document; then no identification field is written at all, and no
    // alert arises from it here.
    if (!local.CNPJCPF.trimmed().isEmpty())
        AnexarNo(e, AddNodeCNPJCPF(L + QStringLiteral("02"), L + QStringLiteral("02a"), local.CNPJCPF, true, false));
    Add(e, T::tcStr, L + QStringLiteral("02b"), QStringLiteral("xNome"), 2, 60, 0, local.xNome,
        QStringLiteral("Razão Social ou Nome"));
    GerarEndereco(e, L, false, local.xLgr, local.nro, local.xCpl, local.xBairro, local.cMun, local.xMun, local.UF,
                  local.CEP, local.cPais, local.xPais, local.fone);
    Add(e, T::tcStr, L + QStringLiteral("14"), QStringLiteral("email"), 1, 60, 0, local.Email,
        QStringLiteral("Email"));
    // Digits only, without the special case of TextoIE: the word "ISENTO" becomes empty here and
    // counts as an optional field without a value.
    Add(e, T::tcStr, L + QStringLiteral("15"), QStringLiteral("IE"), 2, 14, 0, campo::SoDigitos(local.IE),
        QStringLiteral("Inscrição Estadual"));
    return no;
}

TNoXml TNFeXmlWriter::GerarRetirada()
{
    return GerarLocal(QStringLiteral("retirada"), QStringLiteral("F"), FNFe.Retirada);
}

TNoXml TNFeXmlWriter::GerarEntrega()
{
    return GerarLocal(QStringLiteral("entrega"), QStringLiteral("G"), FNFe.Entrega);
}

// One autXML element per authorised reader. An eleventh entry is still written, and the alert
// after the loop is raised once.
TListaNoXml TNFeXmlWriter::GerarAutXML()
{
    TListaNoXml lista;
    const int total = FNFe.autXML.Count();
    for (int i = 0; i < total; ++i) {
        TNoXml no = CreateElement(QStringLiteral("autXML"));
        AnexarNo(*no, AddNodeCNPJCPF(QStringLiteral("G51"), QStringLiteral("G52"), FNFe.autXML[i].CNPJCPF, true, true));
        lista.push_back(std::move(no));
    }
    if (total > 10)
        wAlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"),
                           QStringLiteral("Autorização para obter XML"), 10);
    return lista;
}

TNoXml TNFeXmlWriter::GerarAgropecuario()
{
    const Tagropecuario& agro = FNFe.agropecuario;
    // The group holds either pesticides or a transit permit. If the model has both, the pesticides
    // win and the permit is not written.
    if (agro.defensivo.Count() > 0) {
        TNoXml no = CreateElement(QStringLiteral("agropecuario"));
        for (const TdefensivoCollectionItem& d : agro.defensivo) {
            TFiscalXmlNode& g = *no->AddChild(QStringLiteral("defensivo"));
            Add(g, T::tcStr, QStringLiteral("ZF03"), QStringLiteral("nReceituario"), 1, 30, 1, d.nReceituario,
                QStringLiteral("Número do Receituário ou Receita do Defensivo"));
            Add(g, T::tcStr, QStringLiteral("ZF04"), QStringLiteral("CPFRespTec"), 1, 11, 1, d.CPFRespTec,
                QStringLiteral("CPF do Responsável Técnico pelo receituário"));
        }
        if (agro.defensivo.Count() > 20)
            wAlertaOcorrencias(QStringLiteral("ZF02"), QStringLiteral("defensivo"),
                               QStringLiteral("Defensivo agrícola"), 20);
        return no;
    }
    const TguiaTransito& guia = agro.guiaTransito;
    // With neither kind present there is no element at all, and the null result goes through
    // AnexarNo.
    if (guia.tpGuia == TtpGuia::tpgNenhum)
        return nullptr;
    TNoXml no = CreateElement(QStringLiteral("agropecuario"));
    TFiscalXmlNode& g = *no->AddChild(QStringLiteral("guiaTransito"));
    Add(g, T::tcStr, QStringLiteral("ZF06"), QStringLiteral("tpGuia"), 1, 1, 1, tpGuiaToStr(guia.tpGuia),
        QStringLiteral("Tipo da Guia"));
    Add(g, T::tcStr, QStringLiteral("ZF07"), QStringLiteral("UFGuia"), 2, 2, 1, guia.UFGuia,
        QStringLiteral("UF de emissão"));
    Add(g, T::tcStr, QStringLiteral("ZF08"), QStringLiteral("serieGuia"), 1, 9, 0, guia.serieGuia,
        QStringLiteral("Série da Guia"));
    Add(g, T::tcInt, QStringLiteral("ZF09"), QStringLiteral("nGuia"), 1, 9, 1, guia.nGuia,
        QStringLiteral("Número da Guia"));
    return no;
}

TNoXml TNFeXmlWriter::GerarInfNFeSupl()
{
    const TinfNFeSupl& supl = FNFe.infNFeSupl;
    // The QR code text decides whether the group exists; a filled urlChave alone does not produce
    // it.
    if (supl.qrCode.isEmpty())
        return nullptr;
    TNoXml no = CreateElement(QStringLiteral("infNFeSupl"));
    TFiscalXmlNode& e = *no;
    // Sizes are checked on the text itself; a version-1 text (a query URL) then goes in as CDATA.
    TNoXml qr = AddNode(T::tcStr, QStringLiteral("ZX02"), QStringLiteral("qrCode"), 60, 1000, 1, supl.qrCode,
                        QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e."));
    // The "?p=" parameter marks the newer form of the text, which stays as AddNode made it. The
    // null test covers the case in which AddNode returned no node.
    if (qr && !supl.qrCode.contains(QLatin1String("?p="))) {
        // The content is copied before qr is reassigned, because the assignment destroys the first
        // node. The new node receives the CDATA markers as part of its content.
        const QString texto = qr->Content();
        qr = CreateElement(QStringLiteral("qrCode"));
        qr->SetContent(QStringLiteral("<![CDATA[") + texto + QStringLiteral("]]>"));
    }
    AnexarNo(e, std::move(qr));
    if (Versao() >= 4.0)
        Add(e, T::tcStr, QStringLiteral("ZX03"), QStringLiteral("urlChave"), 21, 85, 1, supl.urlChave,
            QStringLiteral("URL de consulta por chave de acesso a ser impressa no DANFE NFC-e"));
    return no;
}

// Depends only on the model passed in, so a name can be had for a document without generating it.
// The ID may carry the "NFe" prefix, since the key is cleaned first.
QString TNFeXmlWriter::ObterNomeArquivo(const TNFe& ANFe)
{
    // Only a well-formed key becomes a file name, whatever the model holds.
    const QString chave = tolv::toolkit::LimparChaveAcesso(ANFe.infNFe.ID);
    // An empty result means there is no usable key, and callers have to test for it before opening
    // a file.
    return chave.size() == 44 ? chave + QStringLiteral("-nfe.xml") : QString();
}

// For a new document the ID is filled in by GerarXml, so call this after generation. A model that
// already carries its key gives a name before that.
QString TNFeXmlWriter::ObterNomeArquivo() const
{
    return ObterNomeArquivo(FNFe);
}

} // namespace tolv::fiscal
