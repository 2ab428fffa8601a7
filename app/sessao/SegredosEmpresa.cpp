#include "app/sessao/SegredosEmpresa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/crypto/SecretSeal.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QStringDecoder>

namespace tolv::app {

namespace {

struct Coluna
{
    const char* nome;
    const char* descricao;
};

constexpr Coluna kColunas[] = {
    {"NFE_CERTIFICADO_SENHA", "A senha do certificado digital"},
    {"NFCE_CSC", "O Token CSC da NFC-e"},
    {"EMAIL_SENHA", "A senha do e-mail"},
};

QString verificadorGuardado(db::Transaction& ATransacao)
{
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT VERIFICADOR FROM SEGREDOS_CHAVE WHERE ID = 1"));
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

void registrarVerificador(db::Transaction& ATransacao)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("INSERT INTO SEGREDOS_CHAVE (ID, VERIFICADOR) SELECT 1, :VERIFICADOR FROM "
                               "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM SEGREDOS_CHAVE WHERE ID = 1)"));
    q.setString(QStringLiteral("VERIFICADOR"), crypto::keyCheckValue(TCriptografia::ChavePadrao()));
    q.execute();
}

void gravarVerificador(db::Database& ABanco)
{
    try {
        EmTransacaoPropria(ABanco, [](db::Transaction& t) { registrarVerificador(t); });
    } catch (const db::DatabaseError&) {
        // Another terminal recorded its key at the same moment: its row stays, and the caller reads
        // which key the database now has.
    }
}

// A value of the older form read with another key gives bytes, not the text that was typed: it is
// taken only when it reads as text (UTF-8 with no control characters).
bool pareceTexto(const QByteArray& ABytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador.decode(ABytes);
    if (decodificador.hasError())
        return false;
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString abrir(const QString& AGuardado)
{
    const QByteArray guardado = AGuardado.trimmed().toUtf8();
    if (crypto::isSealed(guardado))
        return QString::fromUtf8(crypto::openSealed(guardado, TCriptografia::ChavePadrao()));
    const QString claro = TCriptografia::Descriptografar(AGuardado.trimmed());
    if (!pareceTexto(claro.toUtf8()) || claro.contains(QChar::ReplacementCharacter))
        throw core::ConversionError(QStringLiteral("Erro ao descriptografar: o valor não foi gravado com a chave deste "
                                                   "computador."));
    return claro;
}

// Whether every secret the database stores, of every company, opens with this terminal's key.
bool todosLegiveis(db::Transaction& ATransacao)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT NFE_CERTIFICADO_SENHA, NFCE_CSC, EMAIL_SENHA FROM CONFIG_EMPRESAS"));
    for (q.open(); !q.eof(); q.next()) {
        for (int i = 0; i < 3; ++i) {
            const QString valor = q.field(i).asString();
            if (valor.trimmed().isEmpty())
                continue;
            try {
                abrir(valor);
            } catch (const core::Error&) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TSituacaoChaveSegredos TChaveSegredos::Situacao(db::Transaction& ATransacao)
{
    const QString guardado = verificadorGuardado(ATransacao);
    if (guardado.isEmpty())
        return TSituacaoChaveSegredos::SemVerificador;
    return guardado == crypto::keyCheckValue(TCriptografia::ChavePadrao()) ? TSituacaoChaveSegredos::Confere
                                                                            : TSituacaoChaveSegredos::Diverge;
}

bool TChaveSegredos::LeSegredos(db::Transaction& ATransacao)
{
    switch (Situacao(ATransacao)) {
    case TSituacaoChaveSegredos::Confere: return true;
    case TSituacaoChaveSegredos::Diverge: return false;
    case TSituacaoChaveSegredos::SemVerificador: break;
    }
    return todosLegiveis(ATransacao);
}

bool TChaveSegredos::Assumir(db::Database& ABanco)
{
    const auto [situacao, legiveis] = EmLeituraPropria(ABanco, [](db::Transaction& t) {
        return std::pair{Situacao(t), LeSegredos(t)};
    });
    if (situacao != TSituacaoChaveSegredos::SemVerificador)
        return situacao == TSituacaoChaveSegredos::Confere;
    if (!legiveis)
        return false;
    gravarVerificador(ABanco);
    return EmLeituraPropria(ABanco, [](db::Transaction& t) { return Situacao(t) == TSituacaoChaveSegredos::Confere; });
}

QString TChaveSegredos::TextoChaveDivergente()
{
    return QStringLiteral("Este computador não consegue ler os segredos da empresa: a senha do certificado digital, o "
                          "Token CSC da NFC-e e a senha do e-mail foram gravados com a chave de criptografia de outro "
                          "terminal, e nenhum deles será usado nem gravado aqui.\r\nCopie a linha ChaveCriptografia da "
                          "seção [SEGURANCA] do config.ini de um terminal que já emite para o config.ini deste "
                          "computador (%1) e abra o programa de novo.")
        .arg(TInfFile::CaminhoConfigIni());
}

QString TChaveSegredos::Guardar(db::Database& ABanco, const QString& AClaro)
{
    if (!Assumir(ABanco))
        throw core::UserMessageError(TextoChaveDivergente());
    return Selar(AClaro);
}

QString TChaveSegredos::Guardar(db::Transaction& ATransacao, const QString& AClaro)
{
    if (!LeSegredos(ATransacao))
        throw core::UserMessageError(TextoChaveDivergente());
    if (Situacao(ATransacao) == TSituacaoChaveSegredos::SemVerificador)
        registrarVerificador(ATransacao);
    return Selar(AClaro);
}

QString TChaveSegredos::Selar(const QString& AClaro)
{
    if (AClaro.isEmpty())
        return {};
    return QString::fromLatin1(crypto::seal(AClaro.toUtf8(), TCriptografia::ChavePadrao()));
}

QString TChaveSegredos::Abrir(const QString& AGuardado, const QString& ANome)
{
    if (AGuardado.trimmed().isEmpty())
        return {};
    try {
        return abrir(AGuardado);
    } catch (const core::Error& erro) {
        throw core::UserMessageError(
            QStringLiteral("%1 (Configurações da Empresa) não pôde ser lido com a chave deste computador: %2\r\n"
                           "Digite o valor de novo nas Configurações da Empresa.")
                .arg(ANome, QString::fromUtf8(erro.what())));
    }
}

bool TChaveSegredos::FormaAntiga(const QString& AGuardado)
{
    return !AGuardado.trimmed().isEmpty() && !crypto::isSealed(AGuardado.trimmed().toUtf8());
}

TSegredosEmpresa TSegredosEmpresa::Ler(db::Database& ABanco, int AEmpresa)
{
    QString guardados[3];
    const TSituacaoChaveSegredos situacao = EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT NFE_CERTIFICADO_SENHA, NFCE_CSC, EMAIL_SENHA FROM CONFIG_EMPRESAS "
                                   "WHERE EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
        q.open();
        if (!q.eof())
            for (int i = 0; i < 3; ++i)
                guardados[i] = q.field(i).asString();
        return TChaveSegredos::Situacao(t);
    });
    const bool algum = !guardados[0].trimmed().isEmpty() || !guardados[1].trimmed().isEmpty()
                       || !guardados[2].trimmed().isEmpty();
    if (algum && situacao == TSituacaoChaveSegredos::Diverge)
        throw core::UserMessageError(TChaveSegredos::TextoChaveDivergente());
    TSegredosEmpresa segredos;
    QString* destinos[3] = {&segredos.SenhaCertificado, &segredos.CSC, &segredos.SenhaEmail};
    for (int i = 0; i < 3; ++i) {
        const QString nome = QString::fromUtf8(kColunas[i].descricao);
        if (situacao != TSituacaoChaveSegredos::SemVerificador) {
            *destinos[i] = TChaveSegredos::Abrir(guardados[i], nome);
            continue;
        }
        // No check value yet (a database of an earlier version): a value that does not open was
        // written with another terminal's key, and typing it again here would take the secrets
        // from that terminal.
        try {
            *destinos[i] = guardados[i].trimmed().isEmpty() ? QString() : abrir(guardados[i]);
        } catch (const core::Error&) {
            throw core::UserMessageError(
                QStringLiteral("%1 (Configurações da Empresa) não pôde ser lido com a chave deste computador.\r\n%2")
                    .arg(nome, TChaveSegredos::TextoChaveDivergente()));
        }
    }
    return segredos;
}

TSegredosEmpresa TSegredosEmpresa::Ler(const TDadosEmpresa& AEmpresa)
{
    return Ler(dmConexao().DBConexao(), AEmpresa.EMPRESA);
}

} // namespace tolv::app
