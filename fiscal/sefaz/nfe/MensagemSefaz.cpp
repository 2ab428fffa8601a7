#include "fiscal/sefaz/nfe/MensagemSefaz.h"

#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"

#include <QRegularExpression>

namespace tolv::fiscal {

QString TMensagemSefaz::ChaveAgrupada(const QString& aChave)
{
    static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
    if (!kChave.match(aChave).hasMatch())
        return aChave;
    QStringList grupos;
    for (int i = 0; i < aChave.size(); i += 4)
        grupos << aChave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

QString TMensagemSefaz::Resposta(int aCStat, const QString& aMotivo)
{
    static const QRegularExpression kChave(QStringLiteral("\\d{44}"));
    QString motivo = aMotivo.trimmed();
    QRegularExpressionMatchIterator it = kChave.globalMatch(motivo);
    QList<QRegularExpressionMatch> achadas;
    while (it.hasNext())
        achadas.prepend(it.next());
    for (const QRegularExpressionMatch& m : achadas)
        motivo.replace(m.capturedStart(), m.capturedLength(), ChaveAgrupada(m.captured()));
    return aCStat > 0 ? QStringLiteral("%1 - %2").arg(aCStat).arg(motivo) : motivo;
}

QString TMensagemSefaz::Transporte(int aHttp, int aInterno, int aTimeOutMs)
{
    switch (aInterno) {
    case 10060:
    case 12002:
        return QStringLiteral("A SEFAZ não respondeu em %1 s.").arg(qMax(1, aTimeOutMs / 1000));
    case 12007:
        return QStringLiteral("O endereço da SEFAZ não foi encontrado: verifique a internet e o DNS deste computador.");
    case 12029:
        return QStringLiteral("A conexão com a SEFAZ foi recusada: o serviço está fora do ar ou a rede bloqueia o acesso.");
    case 12045:
    case 12175:
        return QStringLiteral("O certificado do servidor da SEFAZ não foi reconhecido como confiável: verifique as "
                              "cadeias de certificados instaladas (pasta Certificados/CA).");
    case 12186:
        return QStringLiteral("O certificado digital da empresa não pôde ser usado na conexão com a SEFAZ.");
    case 12157:
        return QStringLiteral("A conexão segura com a SEFAZ não pôde ser estabelecida.");
    default:
        break;
    }
    if (aHttp > 0 && aHttp != 200)
        return QStringLiteral("A SEFAZ respondeu com o erro HTTP %1.").arg(aHttp);
    return QStringLiteral("A conexão com a SEFAZ caiu antes da resposta.");
}

QString TMensagemSefaz::Transporte(TFiscalNFe& aFiscalNFe)
{
    TDFeSSL& ssl = aFiscalNFe.SSL();
    return Transporte(ssl.HTTPResultCode(), ssl.InternalErrorCode(), ssl.TimeOut());
}

QString TMensagemSefaz::AguardandoLote()
{
    return QStringLiteral("Aguardando a SEFAZ processar o lote...");
}

QString TMensagemSefaz::LoteEmProcessamento(const QString& aDocumento, int aNumero, const QString& aChave,
                                            const QString& aRecibo)
{
    return QStringLiteral("A %1 nº %2 (chave %3) foi recebida pela SEFAZ no lote de recibo %4, e a SEFAZ ainda está "
                          "processando o lote.\rNada foi reenviado nem renumerado: tente de novo em alguns minutos.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(ChaveAgrupada(aChave), aRecibo);
}

QString TMensagemSefaz::ReciboDesconhecido(const QString& aRecibo)
{
    return QStringLiteral("A SEFAZ não localizou o lote de recibo %1: a situação do documento é consultada pela chave.")
        .arg(aRecibo);
}

QString TMensagemSefaz::CanceladaNaConsulta(int aCStat, const QString& aMotivo)
{
    return QStringLiteral("Cancelamento confirmado pela consulta da SEFAZ: ") + Resposta(aCStat, aMotivo);
}

} // namespace tolv::fiscal
