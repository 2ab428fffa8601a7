/*
 * Derives the values an NF-e event can supply from its other data: the default conditions of use,
 * the receiving agency, the event code and two descriptions. The readers of TInfEvento keep no
 * cached result; they work from tpEvento, chNFe and cOrgao_ at each call, so those fields must be
 * filled before reading and later changes to them show at once. Both descriptions come from one
 * lookup, descricoes, from which DescEvento takes the short text and DescricaoTipoEvento the long
 * one. SetxCondUso works the other way round: it settles the default when the value is written and
 * stores the result.
 */
#include "fiscal/model/Evento.h"

#include "fiscal/model/CodigosGerais.h"

namespace tolv::fiscal::evento {

// Written without accents, in plain ASCII, which is what lets SetxCondUso decode it with
// fromLatin1. An accented letter added here in a UTF-8 source would come out garbled.
const char* const CondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
    "dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento "
    "fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do "
    "imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou "
    "da prestacao; II - a correcao de dados cadastrais que implique mudanca do remetente ou do "
    "destinatario; III - a data de emissao ou de saida.";

void TDetEvento::SetxCondUso(const QString& value)
{
    // isEmpty is also true for a null QString, so that stores the default too, while a text of
    // blanks counts as text and is kept.
    xCondUso_ = value.isEmpty() ? QString::fromLatin1(CondicaoUsoCCe) : value;
}

int TInfEvento::cOrgao() const
{
    // Zero stands for "not set": SetcOrgao(0) brings back the derived value, and any other code
    // written wins, even for a manifestation.
    if (cOrgao_ != 0)
        return cOrgao_;
    // The recipient's manifestations are received by the Ambiente Nacional alone, whatever state
    // issued the note.
    if (ManifestacaoDoDestinatario(tpEvento))
        return kOrgaoAmbienteNacional;
    // The size is tested first because QString::at needs an existing position. Two characters are
    // enough, so the rest of the key is not checked here.
    if (chNFe.size() < 2 || !chNFe.at(0).isDigit() || !chNFe.at(1).isDigit())
        return 0;
    // isDigit also accepts non-ASCII digits; only 0-9 make a state code.
    const char16_t d1 = chNFe.at(0).unicode();
    const char16_t d2 = chNFe.at(1).unicode();
    if (d1 < u'0' || d1 > u'9' || d2 < u'0' || d2 > u'9')
        return 0;
    // For a key that begins with "35" the digits are 3 and 5, giving 3 * 10 + 5 = 35.
    return (d1 - u'0') * 10 + (d2 - u'0');
}

// cOrgao() uses this list to choose 91, so adding a type here also changes the agency of its
// events whenever their cOrgao is unset.
bool TInfEvento::ManifestacaoDoDestinatario(TFiscalTipoEvento ATipo)
{
    using E = TFiscalTipoEvento;
    return ATipo == E::teManifDestConfirmacao || ATipo == E::teManifDestCiencia || ATipo == E::teManifDestDesconhecimento
           || ATipo == E::teManifDestOperNaoRealizada;
}

QString TInfEvento::TipoEvento() const
{
    // A tolv::core::Error from the converter becomes an empty text; an exception of another kind
    // still reaches the caller.
    try {
        return TpEventoToStr(tpEvento);
    } catch (const tolv::core::Error&) {
        return {};
    }
}

namespace {

// Points at string literals, which last as long as the program, so it can be returned and copied
// by value without owning anything.
struct Descricoes
{
    const char* curta; // DescEvento
    const char* longa; // DescricaoTipoEvento
};

// Searches two switches in turn: the first returns its pair at once, the second sets one text for
// both members. A type belongs in just one of them, since a case in the first hides a case for the
// same type in the second.
Descricoes descricoes(TFiscalTipoEvento tipo)
{
    using E = TFiscalTipoEvento;
    switch (tipo) {
    case E::teCCe: return {"Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"};
    case E::teCancelamento: return {"Cancelamento", "CANCELAMENTO DE NF-e"};
    case E::teManifDestConfirmacao: return {"Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"};
    case E::teManifDestCiencia: return {"Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"};
    case E::teManifDestDesconhecimento: return {"Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"};
    case E::teManifDestOperNaoRealizada: return {"Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"};
    case E::teEncerramento: return {"Encerramento", "ENCERRAMENTO"};
    case E::teEPEC:
    case E::teEPECNFe: return {"EPEC", "EPEC"};
    case E::teInclusaoCondutor: return {"Inclusao Condutor", "INCLUSAO CONDUTOR"};
    case E::teMultiModal: return {"Registro Multimodal", "REGISTRO MULTIMODAL"};
    case E::teRegistroPassagem: return {"Registro de Passagem", "REGISTRO DE PASSAGEM"};
    case E::teRegistroPassagemBRId: return {"Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"};
    case E::teRegistroPassagemNFe: return {"Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"};
    case E::teCancGenerico: return {"Cancelamento de Evento", "Evento de Cancelamento"};
    // The long text here equals the fallback at the end, so "Não Definido" alone does not show
    // that a type is missing from the table.
    case E::teAtualizacaoDataPrevisaoEntrega:
        return {"Atualização da Data de Previsão de Entrega", "Não Definido"};
    default: break;
    }

    // Types whose two descriptions are the same text.
    const char* texto = nullptr;
    // texto stays null unless a case matches, and that is what the test after the switch relies
    // on. Each case needs its break, or the next assignment would overwrite its text.
    switch (tipo) {
    case E::teRegistroCTe: texto = "CT-e Autorizado para NF-e"; break;
    case E::teRegistroPassagemNFeCancelado: texto = "Registro de Passagem para NF-e Cancelado"; break;
    case E::teRegistroPassagemNFeRFID: texto = "Registro de Passagem para NF-e RFID"; break;
    case E::teCTeCancelado: texto = "CT-e Cancelado"; break;
    case E::teMDFeCancelado:
    case E::teMDFeCancelado2: texto = "MDF-e Cancelado"; break;
    case E::teVistoriaSuframa: texto = "Vistoria SUFRAMA"; break;
    case E::tePedProrrog1:
    case E::tePedProrrog2: texto = "Pedido de Prorrogacao"; break;
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2: texto = "Cancelamento de Pedido de Prorrogacao"; break;
    // Types grouped under one text cannot be told apart by description; tpEvento itself has to be
    // compared.
    case E::teEventoFiscoPP1:
    case E::teEventoFiscoPP2:
    case E::teEventoFiscoCPP1:
    case E::teEventoFiscoCPP2: texto = "Evento Fisco"; break;
    case E::teConfInternalizacao: texto = "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"; break;
    case E::teCTeAutorizado: texto = "CT-e Autorizado"; break;
    case E::teMDFeAutorizado:
    case E::teMDFeAutorizado2: texto = "MDF-e Autorizado"; break;
    case E::teCancSubst: texto = "Cancelamento por substituicao"; break;
    case E::teComprEntrega: texto = "Comprovante de Entrega do CT-e"; break;
    case E::teComprEntregaNFe: texto = "Comprovante de Entrega da NF-e"; break;
    case E::teCancComprEntregaNFe: texto = "Cancelamento Comprovante de Entrega da NF-e"; break;
    case E::teAtorInteressadoNFe: texto = "Ator interessado na NF-e"; break;
    case E::teInsucessoEntregaNFe: texto = "Insucesso na Entrega da NF-e"; break;
    case E::teCancInsucessoEntregaNFe: texto = "Cancelamento Insucesso na Entrega da NF-e"; break;
    case E::teConcFinanceira: texto = "ECONF"; break;
    case E::teCancConcFinanceira: texto = "Cancelamento Conciliação Financeira"; break;
    case E::tePagIntegLibCredPresAdq:
        texto = "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente";
        break;
    case E::teImporALCZFM: texto = "Importação em ALC/ZFM não convertida em isenção"; break;
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        texto = "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor";
        break;
    case E::teFornecNaoRealizPagAntec: texto = "Fornecimento não realizado com pagamento antecipado"; break;
    case E::teSolicApropCredPres: texto = "Solicitação de Apropriação de crédito presumido"; break;
    case E::teDestItemConsPessoal: texto = "Destinação de item para consumo pessoal"; break;
    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        texto = "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente";
        break;
    case E::teAceiteDebitoApuracaoNotaCredito:
        texto = "Aceite de débito na apuração por emissão de nota de crédito";
        break;
    case E::teImobilizacaoItem: texto = "Imobilização de Item"; break;
    case E::teSolicApropCredCombustivel: texto = "Solicitação de Apropriação de Crédito de Combustível"; break;
    case E::teSolicApropCredBensServicos:
        texto = "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente";
        break;
    case E::teManifPedTransfCredIBSSucessao:
        texto = "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão";
        break;
    case E::teManifPedTransfCredCBSSucessao:
        texto = "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão";
        break;
    default: break;
    }
    if (texto)
        return {texto, texto};
    // The two fallbacks differ: an unlisted type gives an empty short text but a readable long
    // one.
    return {"", "Não Definido"};
}

} // namespace

QString TInfEvento::DescEvento() const
{
    // Decoded as UTF-8 because some short texts are accented, such as "Informação de efetivo
    // pagamento integral".
    return QString::fromUtf8(descricoes(tpEvento).curta);
}

QString TInfEvento::DescricaoTipoEvento(TFiscalTipoEvento tipo)
{
    return QString::fromUtf8(descricoes(tipo).longa);
}

} // namespace tolv::fiscal::evento
