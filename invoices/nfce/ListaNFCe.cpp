#include "invoices/nfce/ListaNFCe.h"

#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"

namespace tolv::invoices {

QStringList CaptionsAbasNFCe()
{
    return {QStringLiteral("Transmitidos"), QStringLiteral("Duplicidade"), QStringLiteral("Inutilizados"),
            QStringLiteral("Gravados"),     QStringLiteral("OFF Line"),    QStringLiteral("Cancelados"),
            QStringLiteral("Denegado")};
}

TDefinicaoListaNotas DefinicaoListaNFCe()
{
    const QStringList autorizadas = fiscal::CodigosAutorizada();
    const QStringList denegadas = fiscal::CodigosDenegada();
    QStringList base = {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("I"), QStringLiteral("G"),
                        QStringLiteral("0"), QStringLiteral("3")};
    base << autorizadas << denegadas;
    QStringList literais;
    for (const QString& c : base)
        literais << QLatin1Char('\'') + c + QLatin1Char('\'');

    TDefinicaoListaNotas d;
    d.SqlBase = QStringLiteral("SELECT NFE.*, PES.NOME, PES.EMAIL FROM VIEW_VENDAS NFE "
                               "LEFT JOIN CAD_CLIENTES PES ON PES.CODIGO = NFE.CODIGO_CLIENTE "
                               "WHERE NFE.NFE_SITUACAO_CODIGO IN (%1) AND NFE.TIPO_NF IN ('NFCE','PDV')")
                    .arg(literais.join(QLatin1Char(',')));
    d.CampoEmpresa = QStringLiteral("NFE.EMPRESA");
    d.CampoEmissao = QStringLiteral("NFE.EMISSAO");
    d.CampoCliente = QStringLiteral("NFE.CODIGO_CLIENTE");
    // An open sale whose NFC-e was signed and handed to SEFAZ, its answer lost (the terminal stopped
    // before it came), is listed in "OFF Line" beside the NFC-e waiting to be sent: any terminal
    // completes it there (F4 asks SEFAZ and records the authorisation, F5 sends it when SEFAZ does
    // not hold it). A sale still being typed or paid (nothing signed) is not listed.
    d.CampoSituacao = QStringLiteral(
        "CASE WHEN NFE.NFE_SITUACAO_CODIGO = 'A' AND NFE.STATUS = 'ABERTO' AND EXISTS (SELECT 1 FROM VENDAS R "
        "WHERE R.CODIGO = NFE.CODIGO AND COALESCE(R.NUMERO_NOTAFISCAL, 0) > 0 "
        "AND COALESCE(TRIM(R.NFE_ARQUIVO_REGISTRO), '') <> '') THEN '0' ELSE NFE.NFE_SITUACAO_CODIGO END");
    d.Colunas = {
        {QStringLiteral("Número"), QStringLiteral("NFE.NOTAFISCAL"), TBuscaColuna::Texto,
         QStringLiteral("CAST(NFE.NOTAFISCAL AS VARCHAR(20))")},
        {QStringLiteral("Dt. Emissão"), QStringLiteral("NFE.EMISSAO"), TBuscaColuna::Periodo, {}},
        {QStringLiteral("Cliente"), QStringLiteral("PES.NOME"), TBuscaColuna::Texto, {}},
        {QStringLiteral("Chave"), QStringLiteral("NFE.NFE_CHAVE_ACESSO"), TBuscaColuna::Texto, {}},
        {QStringLiteral("Protocolo"), QStringLiteral("NFE.NFE_PROTOCOLO_USO"), TBuscaColuna::Texto, {}},
        {QStringLiteral("Total"), QStringLiteral("NFE.TOTAL_NF"), TBuscaColuna::Valor, {}},
    };
    d.CodigosAbas = {autorizadas,        {QStringLiteral("D")}, {QStringLiteral("I")}, {QStringLiteral("G")},
                     {QStringLiteral("0")}, {QStringLiteral("3")}, denegadas};
    return d;
}

} // namespace tolv::invoices
