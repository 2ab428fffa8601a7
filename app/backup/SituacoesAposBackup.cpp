#include "app/backup/SituacoesAposBackup.h"

#include "app/backup/DocumentosAposBackup.h"

#include "app/banco/AtualizacaoBanco.h"
#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/InfFile.h"
#include "app/documentos/RegistroVenda.h"
#include "fiscal/model/LeituraGrupo.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/xml/ArvoreXml.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tolv::app {

namespace {

using namespace Qt::StringLiterals;

TSituacoesAposBackup::TRegistroCancelamento& registroCancelamento()
{
    static TSituacoesAposBackup::TRegistroCancelamento registro;
    return registro;
}

QByteArray LerArquivo(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    if (arquivo.size() > xml::TamanhoMaximoXml || !arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

// What the XML file at ACaminho says, read by ALer from its root (nothing when it does not say
// it), with the file and its text; nothing for a file missing, too large or not XML.
template <typename F>
std::optional<TSituacaoAposBackup> LerSituacao(const QString& ACaminho, F&& ALer)
{
    const QByteArray texto = LerArquivo(ACaminho);
    if (texto.isEmpty())
        return std::nullopt;
    try {
        const auto arvore = xml::LerArvoreXml(texto);
        std::optional<TSituacaoAposBackup> s = ALer(fiscal::leitura::Grupo(xml::RaizDaArvore(arvore)));
        if (s) {
            s->Arquivo = ACaminho;
            s->Texto = texto;
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// SEFAZ's answer of key AChave: its code ACStat, and the protocol, reason and date (ACampoData) of
// the group AResposta.
TSituacaoAposBackup Resposta(const QString& AChave, int ACStat, const fiscal::leitura::Grupo& AResposta,
                             QLatin1StringView ACampoData)
{
    TSituacaoAposBackup s;
    s.Chave = AChave;
    s.Modelo = AChave.mid(20, 2).toInt();
    s.CStat = ACStat;
    s.Protocolo = AResposta.Texto("nProt"_L1);
    s.Motivo = AResposta.Texto("xMotivo"_L1);
    s.Data = AResposta.Data(ACampoData, fiscal::TFiscalTipoCampo::tcDatHor);
    return s;
}

// The authorisation a file of the key carries: its document of that key with SEFAZ's protocol
// (100 or 150) of the same key; nothing otherwise.
std::optional<TSituacaoAposBackup> LerAutorizada(const QString& ACaminho, const QString& AChave)
{
    return LerSituacao(ACaminho, [&](const fiscal::leitura::Grupo& raiz) -> std::optional<TSituacaoAposBackup> {
        if (raiz.NomeLocal() != "nfeProc"_L1)
            return std::nullopt;
        if (raiz.Sub("NFe"_L1).Sub("infNFe"_L1).Atributo("Id"_L1) != QStringLiteral("NFe") + AChave)
            return std::nullopt;
        const fiscal::leitura::Grupo prot = raiz.Sub("protNFe"_L1).Sub("infProt"_L1);
        const int cStat = prot.Inteiro("cStat"_L1);
        if ((cStat != 100 && cStat != 150) || prot.Texto("chNFe"_L1) != AChave)
            return std::nullopt;
        TSituacaoAposBackup a = Resposta(AChave, cStat, prot, "dhRecbto"_L1);
        return a.Protocolo.isEmpty() ? std::nullopt : std::optional(a);
    });
}

// The cancellation of the key an event file keeps, registered by SEFAZ (135, 136, 155); nothing
// otherwise.
std::optional<TSituacaoAposBackup> LerCancelamento(const QString& ACaminho, const QString& AChave)
{
    return LerSituacao(ACaminho, [&](const fiscal::leitura::Grupo& raiz) -> std::optional<TSituacaoAposBackup> {
        if (raiz.NomeLocal() != "procEventoNFe"_L1)
            return std::nullopt;
        const fiscal::leitura::Grupo evento = raiz.Sub("evento"_L1).Sub("infEvento"_L1);
        const fiscal::leitura::Grupo registro = raiz.Sub("retEvento"_L1).Sub("infEvento"_L1);
        const int cStat = registro.Inteiro("cStat"_L1);
        if (evento.Texto("chNFe"_L1) != AChave || evento.Texto("tpEvento"_L1) != "110111"_L1
            || (cStat != 135 && cStat != 136 && cStat != 155))
            return std::nullopt;
        const QString chaveRegistrada = registro.Texto("chNFe"_L1);
        if (!chaveRegistrada.isEmpty() && chaveRegistrada != AChave)
            return std::nullopt;
        return Resposta(AChave, cStat, registro, "dhRegEvento"_L1);
    });
}

QString NomeDoModelo(int AModelo)
{
    return AModelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
}

QString Documento(const TSituacaoAposBackup& AS)
{
    return QStringLiteral("%1 nº %2, chave %3")
        .arg(NomeDoModelo(AS.Modelo))
        .arg(AS.Numero)
        .arg(toolkit::FormatarChaveAcesso(AS.Chave));
}

} // namespace

QStringList TSituacoesAposBackup::PastasEventos()
{
    return {core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\EVENTOS")), CaminhosNFCe().value(3)};
}

QList<TSituacaoAposBackup> TSituacoesAposBackup::Autorizadas(db::Database& ABanco, const QStringList& APastas)
{
    // The sales issued offline and not transmitted, by key.
    QHash<QString, std::pair<int, int>> pendentes;
    EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t,
                    QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, TRIM(NFE_CHAVEACESSO) FROM VENDAS "
                                   "WHERE (NFE_TRANSMITIDO = 'OFFLINE' OR STATUS = 'CONTIGENCIA') "
                                   "AND COALESCE(NFE_PROTOCOLOUSO, '') = '' AND CHAR_LENGTH(TRIM(NFE_CHAVEACESSO)) = 44 "
                                   "AND COALESCE(OPERACAO, '') <> 'CANCELADO'"));
        for (q.open(); !q.eof(); q.next())
            pendentes.insert(q.field(2).asString(), {q.field(0).asInt(), q.field(1).asInt()});
        return 0;
    });
    QList<TSituacaoAposBackup> autorizadas;
    if (pendentes.isEmpty())
        return autorizadas;
    static const QRegularExpression nome(QStringLiteral("^([0-9]{44})-nfe\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    for (const auto& [chave, caminho] : TDocumentosAposBackup::ArquivosPorChave(APastas, QStringLiteral("*-nfe.xml"), nome)) {
        const auto pendente = pendentes.constFind(chave);
        if (pendente == pendentes.constEnd())
            continue;
        const bool vista = std::any_of(autorizadas.begin(), autorizadas.end(),
                                       [&](const TSituacaoAposBackup& a) { return a.Chave == chave; });
        if (vista)
            continue;
        std::optional<TSituacaoAposBackup> a = LerAutorizada(caminho, chave);
        if (!a)
            continue;
        a->Venda = pendente->first;
        a->Numero = pendente->second;
        autorizadas << *a;
    }
    return autorizadas;
}

void TSituacoesAposBackup::RegistrarAutorizadas(db::Database& ABanco, QList<TSituacaoAposBackup>& AAutorizadas)
{
    if (AAutorizadas.isEmpty())
        return;
    EmTransacaoPropria(ABanco, [&](db::Transaction& t) {
        for (const TSituacaoAposBackup& a : AAutorizadas) {
            db::Query q(ABanco, t,
                        QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_VALIDADO = 'SIM', NFE_RECIBO = :PROTOCOLO, "
                                       "NFE_PROTOCOLOUSO = :PROTOCOLO, NFE_SITUACAOSEFAZ = :MOTIVO, "
                                       "NFE_SITUACAOCODIGO = :CSTAT, NFE_TRANSMITIDO = 'SIM', STATUS = 'TRANSMITIDO' "
                                       "WHERE CODIGO = :CODIGO AND TRIM(NFE_CHAVEACESSO) = :CHAVE "
                                       "AND COALESCE(NFE_PROTOCOLOUSO, '') = ''"));
            q.setString(QStringLiteral("ARQUIVO"), a.Arquivo);
            q.setString(QStringLiteral("PROTOCOLO"), a.Protocolo);
            q.setString(QStringLiteral("MOTIVO"), a.Motivo);
            q.setString(QStringLiteral("CSTAT"), QString::number(a.CStat));
            q.setInt(QStringLiteral("CODIGO"), a.Venda);
            q.setString(QStringLiteral("CHAVE"), a.Chave);
            if (q.execute() > 0)
                TRegistroVenda::GuardarAposEnvio(t, a.Venda, TDocumentoAposEnvio::Processado, a.Chave, a.Texto);
        }
    });
    for (TSituacaoAposBackup& a : AAutorizadas)
        a.Registrada = true;
}

QList<TSituacaoAposBackup> TSituacoesAposBackup::Canceladas(db::Database& ABanco, const QStringList& APastas)
{
    static const QRegularExpression nome(QStringLiteral("^110111([0-9]{44})[0-9]{2}-procEventoNFe\\.xml$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<TSituacaoAposBackup> canceladas;
    for (const auto& [chave, caminho] : TDocumentosAposBackup::ArquivosPorChave(APastas, QStringLiteral("110111*-procEventoNFe.xml"), nome)) {
        if (std::any_of(canceladas.begin(), canceladas.end(), [&](const TSituacaoAposBackup& c) { return c.Chave == chave; }))
            continue;
        if (std::optional<TSituacaoAposBackup> c = LerCancelamento(caminho, chave))
            canceladas << *c;
    }
    if (canceladas.isEmpty())
        return canceladas;
    // Only the sales the restored books hold not cancelled.
    EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        for (TSituacaoAposBackup& c : canceladas) {
            db::Query q(ABanco, t,
                        QStringLiteral("SELECT FIRST 1 CODIGO, NUMERO_NOTAFISCAL FROM VENDAS "
                                       "WHERE TRIM(NFE_CHAVEACESSO) = :CHAVE AND COALESCE(OPERACAO, '') <> 'CANCELADO' "
                                       "AND COALESCE(STATUS, '') <> 'CANCELADO' AND COALESCE(NFE_NFECANCELADA, '') <> 'SIM'"));
            q.setString(QStringLiteral("CHAVE"), c.Chave);
            q.open();
            if (!q.eof()) {
                c.Venda = q.field(0).asInt();
                c.Numero = q.field(1).asInt();
            }
        }
        return 0;
    });
    canceladas.removeIf([](const TSituacaoAposBackup& c) { return c.Venda == 0; });
    return canceladas;
}

void TSituacoesAposBackup::DefinirRegistroCancelamento(TRegistroCancelamento ARegistro)
{
    registroCancelamento() = std::move(ARegistro);
}

void TSituacoesAposBackup::RegistrarCanceladas(db::Database& ABanco, QList<TSituacaoAposBackup>& ACanceladas)
{
    for (TSituacaoAposBackup& c : ACanceladas) {
        if (!registroCancelamento()) {
            c.Falha = QStringLiteral("o registro de cancelamentos não está disponível");
            continue;
        }
        try {
            registroCancelamento()(ABanco, c);
            c.Registrada = true;
        } catch (const std::exception& erro) {
            c.Falha = core::messageOf(erro);
        }
    }
}

void TSituacoesAposBackup::RegistrarRestauracao(db::Database& ABanco, const QDateTime& ACopia, const QString& AArquivo,
                                                const QDateTime& AQuando)
{
    EmTransacaoPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t,
                    QStringLiteral("INSERT INTO RESTAURACOES (DATA_HORA, DATA_COPIA, ARQUIVO) "
                                   "VALUES (:DATA_HORA, :DATA_COPIA, :ARQUIVO)"));
        q.setDateTime(QStringLiteral("DATA_HORA"), AQuando);
        if (ACopia.isValid())
            q.setDateTime(QStringLiteral("DATA_COPIA"), ACopia);
        else
            q.setNull(QStringLiteral("DATA_COPIA"));
        q.setString(QStringLiteral("ARQUIVO"), AArquivo.left(1000));
        q.execute();
    });
}

void TSituacoesAposBackup::PrepararRestaurado(db::Database& ABanco, const QDateTime& ACopia, const QString& AArquivo)
{
    TAtualizacaoBanco(ABanco).ExecutarAtualizacoes();
    RegistrarRestauracao(ABanco, ACopia, AArquivo);
}

QDateTime TSituacoesAposBackup::UltimaRestauracao(db::Database& ABanco)
{
    return EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(ABanco, t, QStringLiteral("SELECT MAX(DATA_HORA) FROM RESTAURACOES"));
        q.open();
        return q.eof() || q.field(0).isNull() ? QDateTime() : q.field(0).asDateTime();
    });
}

QString TSituacoesAposBackup::Mensagem(const QList<TSituacaoAposBackup>& AAutorizadas,
                                       const QList<TSituacaoAposBackup>& ACanceladas)
{
    QStringList linhas;
    for (const TSituacaoAposBackup& a : AAutorizadas)
        linhas << QStringLiteral("%1: emitida em contingência e autorizada pela SEFAZ depois do backup (protocolo %2): "
                                 "registrada como transmitida; não a transmita de novo.")
                      .arg(Documento(a), a.Protocolo);
    for (const TSituacaoAposBackup& c : ACanceladas) {
        const QString quando = c.Data.isValid()
                                   ? QStringLiteral(" em ") + c.Data.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                   : QString();
        if (c.Registrada)
            linhas << QStringLiteral("%1: cancelada na SEFAZ%2, depois do backup. O cancelamento foi registrado neste banco "
                                     "uma vez (a venda desfeita, o dinheiro dela fora do caixa). O valor já foi devolvido "
                                     "ao cliente quando ela foi cancelada: NÃO devolva de novo.")
                          .arg(Documento(c), quando);
        else
            linhas << QStringLiteral("%1: cancelada na SEFAZ%2, depois do backup, mas o cancelamento NÃO foi registrado "
                                     "neste banco: %3. Cancele-a de novo; o valor já foi devolvido ao cliente quando ela "
                                     "foi cancelada.")
                          .arg(Documento(c), quando, c.Falha);
    }
    if (linhas.isEmpty())
        return {};
    return QStringLiteral("O que a SEFAZ respondeu depois do backup sobre documentos do banco restaurado:\r\n")
           + linhas.join(QStringLiteral("\r\n"));
}

} // namespace tolv::app
