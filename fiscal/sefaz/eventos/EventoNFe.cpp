/*
 * Builds the XML of a batch of NF-e events and names its file. GerarXml makes one evento element
 * for each entry of Evento; GerarInfEvento fills in its identification and, if kTipos has a row
 * for the type, attaches the detail group that GerarDetEvento builds in a switch over the event
 * type. Invalid content is reported through wAlerta and does not stop the build, so the alert list
 * should be read after GerarXml. The finished text lands in XmlEnvio, and the generated Id is
 * stored back in each event.
 */
#include "fiscal/sefaz/eventos/EventoNFe.h"

#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/FusoHorario.h"

#include <array>

namespace tolv::fiscal {

using namespace evento;
using T = TFiscalTipoCampo;
using E = TFiscalTipoEvento;
using S = TSchemaNFe;
using R = TRotaEvento;
using TNo = std::unique_ptr<TFiscalXmlNode>;

namespace {

// The limit is appended as a number by wAlertaOcorrencias, hence the open end of the text.
const QString kMensagemOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");
const QString kCondUsoAtorInteressado = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e");

// One row per supported event: its type, its schema, the route it is sent by, and whether its
// texts keep their accents. A new event needs a row here as well as a case in GerarDetEvento;
// without the row, GerarInfEvento leaves out detEvento altogether. Rows are found by type, so
// their order carries no meaning.
constexpr std::array kTipos{
    TTipoEventoNFe{E::teCCe, S::schEnvCCe, R::reUF, false},
    TTipoEventoNFe{E::teCancelamento, S::schcancNFe, R::reUF, false},
    TTipoEventoNFe{E::teCancSubst, S::schCancSubst, R::reUF, false},
    TTipoEventoNFe{E::teEPECNFe, S::schEnvEPEC, R::reAN, false},
    TTipoEventoNFe{E::tePedProrrog1, S::schPedProrrog1, R::reUF, false},
    TTipoEventoNFe{E::tePedProrrog2, S::schPedProrrog2, R::reUF, false},
    TTipoEventoNFe{E::teCanPedProrrog1, S::schCanPedProrrog1, R::reUF, false},
    TTipoEventoNFe{E::teCanPedProrrog2, S::schCanPedProrrog2, R::reUF, false},
    TTipoEventoNFe{E::teManifDestConfirmacao, S::schManifDestConfirmacao, R::reAN, false},
    TTipoEventoNFe{E::teManifDestCiencia, S::schManifDestCiencia, R::reAN, false},
    TTipoEventoNFe{E::teManifDestDesconhecimento, S::schManifDestDesconhecimento, R::reAN, false},
    TTipoEventoNFe{E::teManifDestOperNaoRealizada, S::schManifDestOperNaoRealizada, R::reAN, false},
    TTipoEventoNFe{E::teComprEntregaNFe, S::schCompEntrega, R::reAN, false},
    TTipoEventoNFe{E::teCancComprEntregaNFe, S::schCancCompEntrega, R::reAN, false},
    TTipoEventoNFe{E::teAtorInteressadoNFe, S::schAtorInteressadoNFe, R::reAN, true},
    TTipoEventoNFe{E::teInsucessoEntregaNFe, S::schInsucessoEntregaNFe, R::reSVRS, false},
    TTipoEventoNFe{E::teCancInsucessoEntregaNFe, S::schCancInsucessoEntregaNFe, R::reSVRS, false},
    TTipoEventoNFe{E::teConcFinanceira, S::schConcFinanceira, R::reConcFinanceira, false},
    TTipoEventoNFe{E::teCancConcFinanceira, S::schCancConcFinanceira, R::reConcFinanceira, true},
    TTipoEventoNFe{E::teCancGenerico, S::schCancGenerico, R::reSVRS, false},
    TTipoEventoNFe{E::tePagIntegLibCredPresAdq, S::schPagIntegLibCredPresAdq, R::reSVRS, true},
    TTipoEventoNFe{E::teImporALCZFM, S::schImporALCZFM, R::reSVRS, true},
    TTipoEventoNFe{E::tePerecPerdaRouboFurtoTranspContratFornec, S::schPerecPerdaRouboFurtoTranspContratFornec,
                   R::reSVRS, true},
    TTipoEventoNFe{E::teFornecNaoRealizPagAntec, S::schFornecNaoRealizPagAntec, R::reSVRS, true},
    TTipoEventoNFe{E::teSolicApropCredPres, S::schSolicApropCredPres, R::reSVRS, true},
    TTipoEventoNFe{E::teDestItemConsPessoal, S::schDestItemConsPessoal, R::reSVRS, true},
    TTipoEventoNFe{E::tePerecPerdaRouboFurtoTranspContratAqu, S::schPerecPerdaRouboFurtoTranspContratAqu, R::reSVRS,
                   true},
    TTipoEventoNFe{E::teAceiteDebitoApuracaoNotaCredito, S::schAceiteDebitoApuracaoNotaCredito, R::reSVRS, true},
    TTipoEventoNFe{E::teImobilizacaoItem, S::schImobilizacaoItem, R::reSVRS, true},
    TTipoEventoNFe{E::teSolicApropCredCombustivel, S::schSolicApropCredCombustivel, R::reSVRS, true},
    TTipoEventoNFe{E::teSolicApropCredBensServicos, S::schSolicApropCredBensServicos, R::reSVRS, true},
    TTipoEventoNFe{E::teManifPedTransfCredIBSSucessao, S::schManifPedTransfCredIBSSucessao, R::reSVRS, true},
    TTipoEventoNFe{E::teManifPedTransfCredCBSSucessao, S::schManifPedTransfCredCBSSucessao, R::reSVRS, true},
    TTipoEventoNFe{E::teAtualizacaoDataPrevisaoEntrega, S::schAtualizacaoDataPrevisaoEntrega, R::reSVRS, true},
};

// The date-time with the UTC offset of the state (codes 90 and 91 count as DF); a state without a
// zone gives the computer's own offset.
QString DataHoraComFuso(const QDateTime& DataHora, int cUF)
{
    // An unset date gives an empty text instead of a made-up moment, and the field then goes to
    // AddNode with that empty value.
    if (!DataHora.isValid())
        return {};
    try {
        return tolv::toolkit::DataHoraDFe(DataHora, cUF);
    } catch (const tolv::core::Error&) {
        // Converted to local time first so that the clock digits and the offset describe the same
        // instant. On a computer three hours behind UTC, 15:00 UTC becomes 12:00:00 with an offset
        // of -10800 seconds.
        const QDateTime local = DataHora.toLocalTime();
        return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               tolv::toolkit::FormatarOffsetUTC(local.offsetFromUtc());
    }
}

// Finds the numeric state code by trying each candidate against CUFToUF, for events that carry the
// state only as letters.
int CodigoUF(const QString& UF)
{
    // The IBGE state codes lie between 11 (RO) and 53 (DF). "SP" matches at 35; text that matches
    // no code falls through to 0.
    for (int codigo = 11; codigo <= 53; ++codigo)
        if (CUFToUF(codigo) == UF)
            return codigo;
    return 0;
}

} // namespace

// Linear search in kTipos. The pointer leads into a constant table that lives as long as the
// program, so it must not be freed, and it is null for a type without a row.
const TTipoEventoNFe* TipoEventoNFe(TFiscalTipoEvento tipo)
{
    for (const TTipoEventoNFe& linha : kTipos)
        if (linha.tipo == tipo)
            return &linha;
    return nullptr;
}

TEventoNFe::TEventoNFe() = default;

TEventoNFe::~TEventoNFe() = default;

std::unique_ptr<TFiscalXmlWriterOptions> TEventoNFe::CreateOptions()
{
    return std::make_unique<TFiscalXmlWriterOptions>();
}

// Reports a group that occurs more often than allowed; for a maximum of 20 the message ends in
// "Máximo 20". It only records the alert and removes nothing.
void TEventoNFe::wAlertaOcorrencias(const QString& ID, const QString& TAG, int Maximo)
{
    wAlerta(ID, TAG, QString(), kMensagemOcorrencias + QString::number(Maximo));
}

// Joins "ID", the event type, the cleaned access key and the sequence number: 2 + 6 + 44 + 2 = 54
// characters. The sequence is padded with a zero on the left, so 3 becomes "03".
QString TEventoNFe::GerarId(const TInfEvento& InfEvento)
{
    return QStringLiteral("ID") + InfEvento.TipoEvento() + tolv::toolkit::LimparChaveAcesso(InfEvento.chNFe) +
           QString::number(InfEvento.nSeqEvento).rightJustified(2, QLatin1Char('0'));
}

// Rebuilds everything from the current contents of Evento. The return value is true even when
// alerts were raised, so it says nothing about the validity of the data.
bool TEventoNFe::GerarXml()
{
    // Alerts and document are emptied first; otherwise a second call would mix its results with
    // those of the previous one.
    ListaDeAlertas().clear();
    TFiscalXmlDocument& documento = *Document();
    documento.Clear();

    TNo raiz = CreateElement(QStringLiteral("envEvento"));
    raiz->SetNamespace(kNamespaceNFe);
    raiz->SetAttribute(QStringLiteral("versao"), Versao);
    AddNode(*raiz, T::tcInt64, QStringLiteral("HP04"), QStringLiteral("idLote"), 1, 15, 1, idLote,
            QStringLiteral("Numero do Lote"));

    // Taken by non-const reference because GerarInfEvento stores the generated Id in the item.
    for (TInfEventoCollectionItem& item : Evento) {
        TNo evento = CreateElement(QStringLiteral("evento"));
        // The namespace is set on each evento as well as on the root, so an event also carries it
        // when handled apart from the batch.
        evento->SetNamespace(kNamespaceNFe);
        evento->SetAttribute(QStringLiteral("versao"), Versao);
        evento->AppendChild(GerarInfEvento(item.InfEvento));
        // A filled URI marks the event as signed. Without it no signature element is written, and
        // the event goes out with infEvento alone.
        if (!item.signature.URI.isEmpty())
            evento->AppendChild(GerarSignature(item.signature));
        // The move hands the node to the root, so evento must not be used after this line.
        raiz->AppendChild(std::move(evento));
    }
    // Checked after the loop, so an oversized batch is still written in full: 21 events give 21
    // elements plus one alert.
    if (Evento.Count() > 20)
        wAlertaOcorrencias(QStringLiteral("#1"), QStringLiteral("evento"), 20);

    documento.SetRoot(std::move(raiz));
    // Raw line breaks are removed from the finished string, which puts the whole batch on one
    // line. This reaches breaks inside field texts too, not only those between elements.
    QString texto = documento.Xml();
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    XmlEnvio = texto;
    return true;
}

// Builds infEvento and stores the generated Id in the argument, replacing whatever was there.
TNo TEventoNFe::GerarInfEvento(TInfEvento& InfEvento)
{
    InfEvento.id = GerarId(InfEvento);
    // 54 is the full length built by GerarId. A shorter result means that a part is incomplete,
    // typically the access key: one digit missing gives 53.
    if (InfEvento.id.size() < 54)
        wAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(), QStringLiteral("ID de Evento inválido"));

    TNo inf = CreateElement(QStringLiteral("infEvento"));
    inf->SetAttribute(QStringLiteral("Id"), InfEvento.id);
    TFiscalXmlNode& no = *inf;

    // The key is cleaned once and then used for the author's document, the chNFe field and the
    // validity check, so all three see the same text.
    const QString chave = tolv::toolkit::LimparChaveAcesso(InfEvento.chNFe);
    AddNode(no, T::tcInt, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, InfEvento.cOrgao());
    AddNode(no, T::tcStr, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1, TpAmbToStr(InfEvento.tpAmb));

    // Letters survive the clean-up along with digits, so an alphanumeric CNPJ stays whole while
    // dots, slash and dash go.
    QString documento = tolv::toolkit::SomenteAlfanumericos(InfEvento.CNPJ.trimmed());
    // With no document given, the one embedded in the access key, that of the invoice's issuer, is
    // used.
    if (documento.isEmpty())
        documento = tolv::toolkit::ExtrairCNPJCPFChave(chave);
    const int serie = tolv::toolkit::ExtrairSerieChave(chave);
    // The key reserves 14 positions for the issuer, so an 11-digit CPF sits there behind three
    // padding digits. For series 910 to 969 those three are dropped: 14 - 3 = 11, and the CPF
    // branch below is taken. Series 909 or 970 leaves the 14 characters alone, and so do the
    // recipient's manifestation events.
    if (documento.size() == 14 && serie >= 910 && serie <= 969 && !TInfEvento::ManifestacaoDoDestinatario(InfEvento.tpEvento))
        documento = documento.mid(3);
    // The length alone decides the tag: 14 characters make a CNPJ, and everything else, an empty
    // text included, goes out as CPF and is checked as such.
    if (documento.size() == 14) {
        AddNode(no, T::tcStr, QStringLiteral("HP10"), QStringLiteral("CNPJ"), 14, 14, 1, documento,
                QStringLiteral("CNPJ(MF)"));
        if (!tolv::toolkit::CNPJValido(documento))
            wAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
    } else {
        AddNode(no, T::tcStr, QStringLiteral("HP11"), QStringLiteral("CPF"), 11, 11, 1, documento,
                QStringLiteral("CPF"));
        if (!tolv::toolkit::CPFValido(documento))
            wAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    }

    AddNode(no, T::tcStr, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, chave,
            QStringLiteral("Chave de Acesso"));
    // The key is written even when invalid; the alert is what tells the caller.
    if (!tolv::toolkit::ValidarChaveAcesso(chave))
        wAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QString(), QStringLiteral("Chave de NF-e inválida"));

    // The offset comes from the state in cOrgao, not from the computer, as long as that code has a
    // known zone.
    AddNode(no, T::tcStr, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1,
            DataHoraComFuso(InfEvento.dhEvento, InfEvento.cOrgao()), QStringLiteral("Data e Hora do Evento"));
    AddNode(no, T::tcStr, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, InfEvento.TipoEvento(),
            QStringLiteral("Tipo do Evento"));
    AddNode(no, T::tcInt, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1, InfEvento.nSeqEvento,
            QStringLiteral("Sequencial do Evento"));
    AddNode(no, T::tcStr, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao,
            QStringLiteral("Versão do Evento"));

    // The lookup decides whether a detail group is written at all. An unknown type yields an
    // infEvento that ends after verEvento.
    const TTipoEventoNFe* tipo = TipoEventoNFe(InfEvento.tpEvento);
    if (tipo) {
        // Switched off for the rest of the batch once a type that keeps accents is met.
        if (tipo->comAcentos)
            Opcoes().RetirarAcentos = false;
        // Must come after the accent switch above, because the texts of detEvento are written
        // during this call.
        no.AppendChild(GerarDetEvento(InfEvento));
    }
    return inf;
}

// Builds detEvento: the description first, then the fields of the given type. Elements appear in
// the order of the calls, and the schemas fix that order, so moving a line changes the validity of
// the result. The short lambdas capture the local nodes by reference and are meant for use inside
// this call only.
TNo TEventoNFe::GerarDetEvento(const TInfEvento& InfEvento)
{
    const TDetEvento& d = InfEvento.detEvento;
    TNo det = CreateElement(QStringLiteral("detEvento"));
    det->SetAttribute(QStringLiteral("versao"), Versao);
    TFiscalXmlNode& no = *det;

    // The three numbers are minimum length, maximum length and occurrences, where 1 marks a
    // required field and 0 an optional one. The id is the field code quoted in alerts; it does not
    // become part of the XML.
    auto texto = [&](TFiscalXmlNode& pai, const char* id, const char* tag, int min, int max, int ocorrencias,
                     const QString& valor) {
        AddNode(pai, T::tcStr, QString::fromLatin1(id), QString::fromLatin1(tag), min, max, ocorrencias, valor);
    };
    auto inteiro = [&](TFiscalXmlNode& pai, const char* id, const char* tag, int min, int max, int ocorrencias,
                       qint64 valor) {
        AddNode(pai, T::tcInt, QString::fromLatin1(id), QString::fromLatin1(tag), min, max, ocorrencias, valor);
    };
    // The field type sets the number of decimals: tcDe2 for amounts, tcDe4 for stock quantities,
    // tcDe6 for coordinates.
    auto decimal = [&](TFiscalXmlNode& pai, T tipo, const char* id, const char* tag, int min, int max,
                       int ocorrencias, const QVariant& valor) {
        AddNode(pai, tipo, QString::fromLatin1(id), QString::fromLatin1(tag), min, max, ocorrencias, valor);
    };
    // Creates a child and hands it to its parent, which owns it from then on. The returned pointer
    // is only for filling the child and must not be deleted.
    auto filho = [&](TFiscalXmlNode& pai, const char* tag) {
        return pai.AppendChild(CreateElement(QString::fromLatin1(tag)));
    };
    // The three author fields that many events open with. Events that use a fixed tpAutor, or
    // leave it out, write their fields one by one instead.
    auto autor = [&] {
        inteiro(no, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto(no, "P21", "tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor));
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
    };
    // Picks CNPJ or CPF by the length of the cleaned value. 14 characters give a CNPJ; an empty
    // value gives an empty CNPJ field if required and nothing if optional; any other length is
    // written as CPF, where the check reports it when it is not valid.
    auto documentoDe = [&](TFiscalXmlNode& pai, const QString& valor, bool obrigatorio) {
        const QString numero = tolv::toolkit::SomenteAlfanumericos(valor.trimmed());
        if (numero.size() == 14 || (numero.isEmpty() && obrigatorio)) {
            texto(pai, "P30", "CNPJ", 14, 14, obrigatorio ? 1 : 0, numero);
            // A required but empty value skips the digit check, so it does not get the
            // invalid-content alert on top.
            if (!numero.isEmpty() && !tolv::toolkit::CNPJValido(numero))
                wAlerta(QStringLiteral("P30"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
        } else if (!numero.isEmpty()) {
            texto(pai, "P31", "CPF", 11, 11, 1, numero);
            if (!tolv::toolkit::CPFValido(numero))
                wAlerta(QStringLiteral("P31"), QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
        }
    };
    // Compares after the entries are written: with a maximum of 990, the 991st entry stays in the
    // XML and raises one alert.
    auto limite = [&](int quantidade, int maximo, const char* tag) {
        if (quantidade > maximo)
            wAlertaOcorrencias(QStringLiteral("P40"), QString::fromLatin1(tag), maximo);
    };
    // The amounts of the tax-reform groups: 2 decimals, quantities 4.
    auto valoresIBSCBS = [&](TFiscalXmlNode& pai, double vIBS, double vCBS) {
        decimal(pai, T::tcDe2, "P50", "vIBS", 1, 15, 1, vIBS);
        decimal(pai, T::tcDe2, "P51", "vCBS", 1, 15, 1, vCBS);
    };
    // Opens a group tied to an invoice item through its nItem attribute.
    auto grupoItem = [&](const char* tag, int nItem) {
        TFiscalXmlNode* g = filho(no, tag);
        g->SetAttribute(QStringLiteral("nItem"), QString::number(nItem));
        return g;
    };
    // Writes the stock group. Quantity and unit have different tag names in each event, so the
    // names are passed in; the group is returned for events that add further fields to it.
    auto estoque = [&](TFiscalXmlNode& pai, const char* tagQ, double q, const char* tagU, const QString& u) {
        TFiscalXmlNode* g = filho(pai, "gControleEstoque");
        decimal(*g, T::tcDe4, "P60", tagQ, 1, 15, 1, q);
        texto(*g, "P61", tagU, 1, 6, 1, u);
        return g;
    };

    AddNode(no, T::tcStr, QStringLiteral("HP19"), QStringLiteral("descEvento"), 4, 60, 1, InfEvento.DescEvento(),
            QStringLiteral("Descrição do Evento"));

    // Each case must suit the schema that kTipos lists for the type. Field codes such as P20 are
    // reused between cases with different meanings.
    switch (InfEvento.tpEvento) {
    case E::teCCe:
        texto(no, "HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao);
        // The caller's own conditions of use take priority; the standard text fills in only when
        // none were given.
        texto(no, "HP20a", "xCondUso", 1, 5000, 1,
              d.xCondUso().isEmpty() ? QString::fromLatin1(CondicaoUsoCCe) : d.xCondUso());
        break;

    case E::teCancelamento:
        texto(no, "HP20", "nProt", 15, 15, 1, d.nProt);
        texto(no, "HP21", "xJust", 15, 255, 1, d.xJust);
        break;

    case E::teCancSubst: {
        inteiro(no, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        // The author type is fixed at "1" here, so d.tpAutor is ignored for this event and autor()
        // cannot be used.
        texto(no, "HP21", "tpAutor", 1, 1, 1, QStringLiteral("1"));
        texto(no, "HP22", "verAplic", 1, 20, 1, d.verAplic);
        texto(no, "HP23", "nProt", 15, 15, 1, d.nProt);
        texto(no, "HP24", "xJust", 15, 255, 1, d.xJust);
        // The substitute invoice's key gets the same clean-up and validation as the main one, with
        // an alert of its own.
        const QString referenciada = tolv::toolkit::LimparChaveAcesso(d.chNFeRef);
        texto(no, "HP31", "chNFeRef", 44, 44, 1, referenciada);
        if (!tolv::toolkit::ValidarChaveAcesso(referenciada))
            wAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"), QString(),
                    QStringLiteral("Chave de NF-e Refenciada inválida"));
        break;
    }

    case E::teEPECNFe: {
        autor();
        texto(no, "P23", "dhEmi", 1, 50, 1, DataHoraComFuso(d.dhEmi, d.cOrgaoAutor));
        texto(no, "P24", "tpNF", 1, 1, 1, TpNFToStr(d.tpNF));
        texto(no, "P25", "IE", 2, 14, 1, d.IE);
        // The model is read from the access key: 65 is NFC-e and 55 is NF-e. It decides below
        // where the amounts go and whether the recipient is required.
        const bool nfce = tolv::toolkit::ExtrairModeloChave(tolv::toolkit::LimparChaveAcesso(InfEvento.chNFe)) ==
                          QLatin1String("65");
        const QString documento = d.dest.CNPJCPF.trimmed();
        // Either a foreign id or the state "EX" is enough to treat the recipient as foreign, and
        // the id then takes the place of CNPJ/CPF.
        const bool estrangeiro = !d.dest.idEstrangeiro.isEmpty() || d.dest.UF == QLatin1String("EX");
        // An NF-e gets the recipient group in every case. An NFC-e gets it only if the state is
        // filled in and there is a document or a foreign recipient: "SP" without a document writes
        // no dest at all.
        if (!nfce || (!d.dest.UF.isEmpty() && (!documento.isEmpty() || estrangeiro))) {
            TFiscalXmlNode* dest = filho(no, "dest");
            texto(*dest, "P27", "UF", 2, 2, 1, d.dest.UF);
            if (estrangeiro)
                texto(*dest, "P28", "idEstrangeiro", 5, 20, 1, d.dest.idEstrangeiro);
            else
                documentoDe(*dest, documento, true);
            // For an NF-e the amounts belong inside dest, with vST and the state registration
            // among them.
            if (!nfce) {
                texto(*dest, "P29", "IE", 2, 14, 0, d.dest.IE);
                decimal(*dest, T::tcDe2, "P32", "vNF", 1, 15, 1, QVariant::fromValue(d.vNF));
                decimal(*dest, T::tcDe2, "P33", "vICMS", 1, 15, 1, QVariant::fromValue(d.vICMS));
                decimal(*dest, T::tcDe2, "P34", "vST", 1, 15, 1, QVariant::fromValue(d.vST));
            }
        }
        // For an NFC-e the amounts stand directly under detEvento, since dest may be missing, and
        // vST is not written.
        if (nfce) {
            decimal(no, T::tcDe2, "P32", "vNF", 1, 15, 1, QVariant::fromValue(d.vNF));
            decimal(no, T::tcDe2, "P33", "vICMS", 1, 15, 1, QVariant::fromValue(d.vICMS));
        }
        break;
    }

    // Both extension requests have the same layout; the type code and the description tell them
    // apart.
    case E::tePedProrrog1:
    case E::tePedProrrog2:
        texto(no, "P20", "nProt", 15, 15, 1, d.nProt);
        for (const TitemPedidoCollectionItem& item : d.itemPedido) {
            TFiscalXmlNode* g = filho(no, "itemPedido");
            // The attribute is called numItem here, not nItem as in the later item groups, so
            // grupoItem does not fit.
            g->SetAttribute(QStringLiteral("numItem"), QString::number(item.numItem));
            decimal(*g, T::tcDe2, "P22", "qtdeItem", 1, 15, 1, QVariant::fromValue(item.qtdeItem));
        }
        limite(d.itemPedido.Count(), 990, "itemPedido");
        break;

    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2:
        // Refers to the earlier request by its full event Id, hence the fixed 54 characters that
        // GerarId produces.
        texto(no, "P20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado);
        texto(no, "P21", "nProt", 15, 15, 1, d.nProt);
        break;

    // These two carry nothing beyond the description already written above.
    case E::teManifDestConfirmacao:
    case E::teManifDestCiencia: break;

    // The reason is optional here, with occurrences 0, but required for the operation that did not
    // take place, in the next case.
    case E::teManifDestDesconhecimento: texto(no, "HP21", "xJust", 15, 255, 0, d.xJust); break;

    case E::teManifDestOperNaoRealizada: texto(no, "HP21", "xJust", 15, 255, 1, d.xJust); break;

    case E::teComprEntregaNFe:
        inteiro(no, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto(no, "P21", "tpAutor", 1, 1, 1, QStringLiteral("1"));
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
        // Exactly 25 characters: 19 for date and time plus 6 for an offset such as -03:00. The
        // zone is that of the state in cOrgaoAutor.
        texto(no, "P23", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega, d.cOrgaoAutor));
        texto(no, "P24", "nDoc", 2, 20, 1, d.nDoc);
        texto(no, "P25", "xNome", 2, 60, 1, d.xNome);
        decimal(no, T::tcDe6, "P26", "latGPS", 1, 10, 0, d.latGPS);
        decimal(no, T::tcDe6, "P27", "longGPS", 1, 11, 0, d.longGPS);
        texto(no, "P28", "hashComprovante", 28, 28, 1, d.hashComprovante);
        texto(no, "P29", "dhHashComprovante", 25, 25, 1, DataHoraComFuso(d.dhHashComprovante, d.cOrgaoAutor));
        break;

    case E::teCancComprEntregaNFe:
        autor();
        texto(no, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento);
        break;

    case E::teAtorInteressadoNFe:
        autor();
        // Every entry is written, though only one is allowed; the second already triggers the
        // alert after the loop.
        for (const TautXMLCollectionItem& aut : d.autXML) {
            TFiscalXmlNode* g = filho(no, "autXML");
            documentoDe(*g, aut.CNPJCPF, true);
        }
        limite(d.autXML.Count(), 1, "autXML");
        texto(no, "P25", "tpAutorizacao", 1, 1, 0, AutorizacaoToStr(d.tpAutorizacao));
        // The conditions of use are a fixed text and accompany the permission only; with another
        // value the field is absent.
        if (d.tpAutorizacao == TAutorizacao::taPermite)
            texto(no, "P26", "xCondUso", 1, 255, 1, kCondUsoAtorInteressado);
        break;

    case E::teInsucessoEntregaNFe: {
        inteiro(no, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
        // The zone follows the state letters in d.UF, turned into a code by CodigoUF, and not
        // cOrgaoAutor as in the proof of delivery.
        texto(no, "P23", "dhTentativaEntrega", 1, 50, 1, DataHoraComFuso(d.dhTentativaEntrega, CodigoUF(d.UF)));
        AddNode(no, T::tcInt, QStringLiteral("P24"), QStringLiteral("nTentativa"), 3, 3, 0, d.nTentativa);
        texto(no, "P25", "tpMotivo", 1, 1, 1, tpMotivoToStr(d.tpMotivo));
        // The free-text reason goes with the motive tmOutro only; for the listed motives it is
        // left out even if filled in.
        if (d.tpMotivo == TtpMotivo::tmOutro)
            texto(no, "P26", "xJustMotivo", 25, 250, 1, d.xJustMotivo);
        decimal(no, T::tcDe6, "P27", "latGPS", 1, 10, 0, d.latGPS);
        decimal(no, T::tcDe6, "P28", "longGPS", 1, 11, 0, d.longGPS);
        texto(no, "P29", "hashTentativaEntrega", 20, 28, 1, d.hashTentativaEntrega);
        texto(no, "P30", "dhHashTentativaEntrega", 25, 25, 0,
              DataHoraComFuso(d.dhHashTentativaEntrega, CodigoUF(d.UF)));
        break;
    }

    case E::teCancInsucessoEntregaNFe:
        inteiro(no, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
        texto(no, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento);
        break;

    case E::teConcFinanceira:
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
        for (const TdetPagCollectionItem& pag : d.detPag) {
            TFiscalXmlNode* g = filho(no, "detPag");
            // ipNenhum stands for "not stated", so the field is skipped rather than written with a
            // value for it.
            if (pag.indPag != TnfIndicadorPagamento::ipNenhum)
                texto(*g, "P31", "indPag", 1, 1, 0, IndicadorPagamentoToStr(pag.indPag));
            texto(*g, "P32", "tPag", 2, 2, 1, FormaPagamentoToStr(pag.tPag));
            texto(*g, "P33", "xPag", 2, 60, 0, pag.xPag);
            decimal(*g, T::tcDe2, "P34", "vPag", 1, 15, 1, QVariant::fromValue(pag.vPag));
            AddNode(*g, T::tcDat, QStringLiteral("P35"), QStringLiteral("dPag"), 10, 10, 1, pag.dPag);
            // One of the two values is enough to open this block, and both then become required. A
            // CNPJPag without UFPag therefore sends an empty UFPag to AddNode instead of dropping
            // the payer's data silently.
            if (!pag.CNPJPag.isEmpty() || !pag.UFPag.isEmpty()) {
                texto(*g, "P36", "CNPJPag", 14, 14, 1, tolv::toolkit::SomenteAlfanumericos(pag.CNPJPag));
                texto(*g, "P37", "UFPag", 2, 2, 1, pag.UFPag);
                texto(*g, "P38", "CNPJIF", 14, 14, 0, tolv::toolkit::SomenteAlfanumericos(pag.CNPJIF));
                texto(*g, "P39", "tBand", 2, 2, 0, BandeiraCartaoToStr(pag.tBand));
                texto(*g, "P40", "cAut", 1, 128, 0, pag.cAut);
            }
            // Same rule for the receiver: either value brings both required fields.
            if (!pag.CNPJReceb.isEmpty() || !pag.UFReceb.isEmpty()) {
                texto(*g, "P41", "CNPJReceb", 14, 14, 1, tolv::toolkit::SomenteAlfanumericos(pag.CNPJReceb));
                texto(*g, "P42", "UFReceb", 2, 2, 1, pag.UFReceb);
            }
        }
        limite(d.detPag.Count(), 100, "detPag");
        break;

    case E::teCancConcFinanceira:
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
        texto(no, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento);
        break;

    case E::teCancGenerico:
        inteiro(no, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        texto(no, "P22", "verAplic", 1, 20, 1, d.verAplic);
        // The generic cancellation names the type of the event it cancels in addition to its
        // protocol, since its own type does not reveal it.
        texto(no, "P23", "tpEventoAut", 6, 6, 1, d.tpEventoAut);
        // Up to 255 characters are allowed here, while the specific cancellations take exactly 15.
        texto(no, "P24", "nProtEvento", 15, 255, 1, d.nProtEvento);
        break;

    case E::tePagIntegLibCredPresAdq:
        autor();
        // A constant: sending the event is itself the statement that payment is complete, so the
        // caller has no value to supply.
        texto(no, "P23", "indQuitacao", 1, 1, 1, QStringLiteral("1"));
        break;

    case E::teImporALCZFM:
        autor();
        for (const TgConsumoZFMCollectionItem& item : d.gConsumoZFM) {
            // The element is named gConsumo although the list is gConsumoZFM; the alert after the
            // loop uses the element name too.
            TFiscalXmlNode* g = grupoItem("gConsumo", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            estoque(*g, "qtde", item.gControleEstoque.qtde, "unidade", item.gControleEstoque.unidade);
        }
        limite(d.gConsumoZFM.Count(), 990, "gConsumo");
        break;

    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        autor();
        for (const TgPerecimentoFornCollectionItem& item : d.gPerecimentoForn) {
            TFiscalXmlNode* g = grupoItem("gPerecimento", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            TFiscalXmlNode* e = estoque(*g, "qPerecimento", item.gControleEstoque.qPerecimento, "uPerecimento",
                                        item.gControleEstoque.uPerecimento);
            // A second pair of amounts, taken from the stock data and written inside that group.
            // It is separate from the item's own pair two lines up, so the two must not be
            // swapped.
            valoresIBSCBS(*e, item.gControleEstoque.vIBS, item.gControleEstoque.vCBS);
        }
        limite(d.gPerecimentoForn.Count(), 990, "gPerecimento");
        break;

    case E::teFornecNaoRealizPagAntec:
        autor();
        for (const TgItemNaoFornecidoCollectionItem& item : d.gItemNaoFornecido) {
            TFiscalXmlNode* g = grupoItem("gItemNaoFornecido", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            // Built by hand because this quantity allows 14 characters, whereas estoque fixes the
            // maximum at 15.
            TFiscalXmlNode* e = filho(*g, "gControleEstoque");
            decimal(*e, T::tcDe4, "P60", "qNaoFornecida", 1, 14, 1, item.gControleEstoque.qNaoFornecida);
            texto(*e, "P61", "uNaoFornecida", 1, 6, 1, item.gControleEstoque.uNaoFornecida);
        }
        limite(d.gItemNaoFornecido.Count(), 990, "gItemNaoFornecido");
        break;

    case E::teSolicApropCredPres:
        autor();
        for (const TgCredPresCollectionItem& item : d.gCredPres) {
            TFiscalXmlNode* g = grupoItem("gCredPres", item.nItem);
            decimal(*g, T::tcDe2, "P52", "vBC", 1, 15, 1, item.vBC);
            // Writes one credit group, or nothing when the credit code has no text. An item can
            // thus end up with gIBS, gCBS, both or neither.
            auto credito = [&](const char* tag, const TgIBSgCBS& valor) {
                if (cCredPresToStr(valor.cCredPres).isEmpty())
                    return;
                TFiscalXmlNode* c = filho(*g, tag);
                texto(*c, "P53", "cCredPres", 2, 2, 1, cCredPresToStr(valor.cCredPres));
                decimal(*c, T::tcDe2, "P54", "pCredPres", 1, 7, 1, valor.pCredPres);
                decimal(*c, T::tcDe2, "P55", "vCredPres", 1, 15, 1, valor.vCredPres);
            };
            credito("gIBS", item.gIBS);
            credito("gCBS", item.gCBS);
        }
        limite(d.gCredPres.Count(), 990, "gCredPres");
        break;

    case E::teDestItemConsPessoal:
        autor();
        for (const TgConsumoCollectionItem& item : d.gConsumo) {
            TFiscalXmlNode* g = grupoItem("gConsumo", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            estoque(*g, "qConsumo", item.gControleEstoque.qConsumo, "uConsumo", item.gControleEstoque.uConsumo);
            // Ties the consumption to an item of another document, so this nItem is the item
            // number over there and differs in meaning from the attribute of the group.
            TFiscalXmlNode* ref = filho(*g, "DFeReferenciado");
            texto(*ref, "P62", "chaveAcesso", 1, 44, 1, item.DFeReferenciado.chaveAcesso);
            inteiro(*ref, "P63", "nItem", 1, 3, 1, item.DFeReferenciado.nItem);
        }
        limite(d.gConsumo.Count(), 990, "gConsumo");
        break;

    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        autor();
        for (const TgPerecimentoCollectionItem& item : d.gPerecimento) {
            TFiscalXmlNode* g = grupoItem("gPerecimento", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            // The same element names as in the supplier's loss event, but without the extra pair
            // of amounts in the stock group.
            estoque(*g, "qPerecimento", item.gControleEstoque.qPerecimento, "uPerecimento",
                    item.gControleEstoque.uPerecimento);
        }
        limite(d.gPerecimento.Count(), 990, "gPerecimento");
        break;

    // Three events with one layout: the author fields and a single acceptance flag.
    case E::teAceiteDebitoApuracaoNotaCredito:
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        autor();
        texto(no, "P23", "indAceitacao", 1, 2, 1, IndAceitacaoToStr(d.indAceitacao));
        break;

    case E::teImobilizacaoItem:
        autor();
        for (const TgImobilizacaoCollectionItem& item : d.gImobilizacao) {
            TFiscalXmlNode* g = grupoItem("gImobilizacao", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            estoque(*g, "qImobilizado", item.gControleEstoque.qImobilizado, "uImobilizado",
                    item.gControleEstoque.uImobilizado);
        }
        limite(d.gImobilizacao.Count(), 990, "gImobilizacao");
        break;

    case E::teSolicApropCredCombustivel:
        autor();
        for (const TgConsumoCombCollectionItem& item : d.gConsumoComb) {
            TFiscalXmlNode* g = grupoItem("gConsumoComb", item.nItem);
            valoresIBSCBS(*g, item.vIBS, item.vCBS);
            estoque(*g, "qComb", item.gControleEstoque.qComb, "uComb", item.gControleEstoque.uComb);
        }
        limite(d.gConsumoComb.Count(), 990, "gConsumoComb");
        break;

    case E::teSolicApropCredBensServicos:
        autor();
        for (const TgCreditoCollectionItem& item : d.gCredito) {
            TFiscalXmlNode* g = grupoItem("gCredito", item.nItem);
            decimal(*g, T::tcDe2, "P50", "vCredIBS", 1, 15, 1, item.vCredIBS);
            decimal(*g, T::tcDe2, "P51", "vCredCBS", 1, 15, 1, item.vCredCBS);
        }
        limite(d.gCredito.Count(), 990, "gCredito");
        break;

    case E::teAtualizacaoDataPrevisaoEntrega:
        autor();
        // Written as a plain date of 10 characters, with no time and no offset.
        AddNode(no, T::tcDat, QStringLiteral("P23"), QStringLiteral("dPrevEntrega"), 10, 10, 1, d.dPrevEntrega);
        break;

    // A type without a case keeps a detEvento holding only the version and the description.
    default: break;
    }
    return det;
}

// Names the file of a batch by event type. Some names start with the batch number and others with
// the access key: batch 7 of correction letters gives "7-cce.xml".
QString TEventoNFe::ObterNomeArquivo(TFiscalTipoEvento tpEvento) const
{
    const QString lote = QString::number(idLote);
    // Only the first event's key is used, even if the batch holds several. The count is tested
    // first because an empty batch has no entry 0; the key part is then empty.
    const QString chave = Evento.Count() > 0 ? tolv::toolkit::LimparChaveAcesso(Evento[0].InfEvento.chNFe) : QString();
    switch (tpEvento) {
    case E::teCCe: return lote + QStringLiteral("-cce.xml");
    case E::teCancelamento:
    case E::teCancSubst: return lote + QStringLiteral("-can-eve.xml");
    case E::teManifDestConfirmacao:
    case E::teManifDestCiencia:
    case E::teManifDestDesconhecimento:
    case E::teManifDestOperNaoRealizada: return lote + QStringLiteral("-man-des.xml");
    case E::teEPECNFe: return chave + QStringLiteral("-ped-epec.xml");
    case E::tePedProrrog1:
    case E::tePedProrrog2: return chave + QStringLiteral("-ped-prorr.xml");
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2: return chave + QStringLiteral("-can-prorr.xml");
    case E::teComprEntregaNFe: return chave + QStringLiteral("-comp-entr.xml");
    case E::teCancComprEntregaNFe: return chave + QStringLiteral("-can-entr.xml");
    case E::teAtorInteressadoNFe: return chave + QStringLiteral("-ator-inter.xml");
    default: break;
    }
    // Reached by each type without a case above, among them the failed-delivery, payment and
    // tax-reform events. Callers must be ready for the exception even though GerarXml can build
    // those types.
    throw EventoException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
}

} // namespace tolv::fiscal
