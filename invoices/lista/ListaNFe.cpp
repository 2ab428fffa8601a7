/*
 * Supplies the fixed rules of the NF-e list as plain values: the query with its columns and tab
 * codes, the buttons per tab, and what the editor allows per situation code. Nothing here reads
 * the database or keeps state, so each function depends on its arguments alone. The caption and
 * code lists are matched to TAbaNFe by position, and the columns to TColunaNFe, so a change in
 * either enum's order has to be repeated here. Situation codes are trimmed before they are
 * compared, so padded column values still match.
 */
#include "invoices/lista/ListaNFe.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"

namespace tolv::invoices {

QStringList CaptionsAbasNFe()
{
    return {QStringLiteral("Aberta"),      QStringLiteral("Transmitida"), QStringLiteral("Cancelada"),
            QStringLiteral("Duplicidade"), QStringLiteral("Inutilizada"), QStringLiteral("Denegada"),
            QStringLiteral("Contingência"), QStringLiteral("Sem Valor Fiscal")};
}

TBotoesAbaNFe BotoesAbaNFe(TAbaNFe AAba)
{
    // The values follow the field order Alterar, Cancelar, Inutilizar, Imprimir, CCe, Email.
    // Cancelada, for example, gives false, false, true, true, false, false: only Inutilizar and
    // Imprimir show.
    switch (AAba) {
    case TAbaNFe::Aberta: return {true, false, false, false, false, false};
    case TAbaNFe::Transmitida: return {false, true, true, true, true, true};
    case TAbaNFe::Cancelada: return {false, false, true, true, false, false};
    // A contingency NF-e opens in the editor (F3) to be transmitted.
    case TAbaNFe::Contingencia: return {true, false, true, true, false, false};
    case TAbaNFe::SemValorFiscal: return {true, true, true, true, true, true};
    // These three tabs leave the switch for the empty result, which hides all six optional
    // buttons.
    case TAbaNFe::Duplicidade:
    case TAbaNFe::Inutilizada:
    case TAbaNFe::Denegada: break;
    }
    return {};
}

bool PodeAlterarNFe(const QString& ASituacaoCodigo)
{
    const QString c = ASituacaoCodigo.trimmed();
    return c == u"1" || c == u"4" || c == u"7";
}

bool AlterarExigeCaixa(const QString& ASituacaoCodigo)
{
    // An empty or unknown code also answers true, so the shift is asked for unless the code is
    // exactly '7'.
    return ASituacaoCodigo.trimmed() != u"7";
}

TControlesEditorNFe ControlesEditorNFe(const QString& ASituacaoCodigo, bool ASomenteLeitura)
{
    const QString c = ASituacaoCodigo.trimmed();
    // The read-only flag outranks code '4': a '4' opened read-only skips this branch and gets the
    // transmit-only controls below.
    if (c == u"4" && !ASomenteLeitura)
        return {true, false, true, false, true, false};
    if (c == u"7" || ASomenteLeitura)
        return {false, true, true, false, true, true};
    // Remaining codes, '1' among them, can be saved but not transmitted directly, since Transmitir
    // is the second value.
    return {true, false, true, true, true, true};
}

TDefinicaoListaNotas DefinicaoListaNFe()
{
    TDefinicaoListaNotas d;
    // The left join keeps a sale whose customer record is missing, with NOME and EMAIL null. The
    // text already has its WHERE, so further conditions must be joined with AND.
    d.SqlBase = QStringLiteral("SELECT NFE.*, PES.NOME, PES.EMAIL FROM VENDAS NFE"
                               " LEFT JOIN CAD_CLIENTES PES ON PES.CODIGO = NFE.ID_CLIENTE"
                               " WHERE NFE.TIPO_NF = 'NFE'");
    d.CampoEmpresa = QStringLiteral("NFE.EMPRESA");
    d.CampoEmissao = QStringLiteral("NFE.EMISSAO");
    d.CampoCliente = QStringLiteral("NFE.ID_CLIENTE");
    d.CampoSituacao = QStringLiteral("NFE.NFE_SITUACAOCODIGO");
    // The number is cast to text for its search, while ordering has the plain numeric column.
    d.Colunas = {
        {QStringLiteral("Número"), QStringLiteral("NFE.NUMERO_NOTAFISCAL"), TBuscaColuna::Texto,
         QStringLiteral("CAST(NFE.NUMERO_NOTAFISCAL AS VARCHAR(12))")},
        {QStringLiteral("Dt.Emissão"), QStringLiteral("NFE.EMISSAO"), TBuscaColuna::Nenhuma, {}},
        {QStringLiteral("Dt.Saída"), QStringLiteral("NFE.DATA_ENTRADASAIDA"), TBuscaColuna::Periodo, {}},
        {QStringLiteral("Cliente"), QStringLiteral("PES.NOME"), TBuscaColuna::Texto, {}},
        {QStringLiteral("Chave"), QStringLiteral("NFE.NFE_CHAVEACESSO"), TBuscaColuna::Texto, {}},
        {QStringLiteral("Protocolo"), QStringLiteral("NFE.NFE_PROTOCOLOUSO"), TBuscaColuna::Texto, {}},
        {QStringLiteral("Total"), QStringLiteral("NFE.TOTAL_NF"), TBuscaColuna::Valor, {}},
    };
    // Position is the tab's enum value: Contingencia is 6 and finds '7', SemValorFiscal is 7 and
    // finds '0'.
    d.CodigosAbas = {{QStringLiteral("1")},
                     fiscal::CodigosAutorizada(),
                     {QStringLiteral("3")},
                     {QStringLiteral("4")},
                     {QStringLiteral("5")},
                     fiscal::CodigosDenegada(),
                     {QStringLiteral("7")},
                     {QStringLiteral("0")}};
    return d;
}

} // namespace tolv::invoices
