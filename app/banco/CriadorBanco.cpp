// Where the base schema lives and how it runs
// ------------------------------------------
// The base schema is the data model before the numbered update steps: the tables, views,
// procedures and seed data a new database starts with (version "001"). All of it is kept in
// app/banco/schema/, listed in app/banco/EsquemaBase.qrc and embedded in the program, because the creator of
// a new database (this file) must see every subsystem's tables and may not depend on the
// libraries above it. Each subsystem owns its own range of file numbers:
//
//   000-099  application core and master data (subsystems 1 and 2); their seed data 090-099
//   100-199  cash, safe, banks and finance (subsystem 6)
//   200-299  point of sale (subsystem 7)
//   300-399  invoices and purchase entry (subsystem 8)
//   400-499  labels, sales orders, reports and dashboard (subsystem 9)
//   800-899  objects that join several subsystems' tables (cross foreign keys, views)
//   900-999  seed data of the later subsystems
//
// Files run in ascending file-name order, each in a transaction of its own that is committed
// before the next one starts; any error stops the creation. Because Firebird makes new metadata
// usable for data only after the commit, a file never writes rows into a table it creates: seed
// data goes into a later file.
//
// Two kinds of files:
//  - "NNN_name.sql": statements cut by the splitter of teLinhaALinha (DivisorScript.h): a
//    statement ends with the line that ends with ";"; a CREATE TRIGGER or EXECUTE BLOCK runs
//    whole up to its closing "END;" line. A file whose first line is "-- modo: teFDScript" is cut
//    by the procedure splitter instead (CREATE [OR ALTER] PROCEDURE ... END;), and
//    "-- modo: teScriptMemo3" by the data-script splitter. No SET TERM is needed in any mode.
//  - "NNN_TABELA.csv": seed rows for table TABELA; UTF-8, ";"-separated, the header line names
//    the columns, a field may be double-quoted ("" inside), an empty field is NULL.
#include "app/banco/CriadorBanco.h"

#include "app/configuracao/InfFile.h"

#include "platform/core/Errors.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

static void IniciarRecursosEsquemaBase()
{
    Q_INIT_RESOURCE(EsquemaBase);
}

namespace tolv::app {

namespace {

const QString PastaEsquema = QStringLiteral(":/schema");

QString LerRecurso(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::FileError(QStringLiteral("Arquivo do esquema base não encontrado: %1").arg(caminho));
    return QString::fromUtf8(arquivo.readAll());
}

bool NomeValido(const QString& nome)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    return identificador.match(nome).hasMatch();
}

TTipoExecucao ModoDoArquivo(const QString& texto)
{
    static const QRegularExpression diretiva(QStringLiteral("^--\\s*modo:\\s*(\\w+)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString primeira = texto.section(u'\n', 0, 0).trimmed();
    const QRegularExpressionMatch m = diretiva.match(primeira);
    if (!m.hasMatch())
        return TTipoExecucao::teLinhaALinha;
    const QString modo = m.captured(1);
    if (modo.compare(QLatin1String("teFDScript"), Qt::CaseInsensitive) == 0)
        return TTipoExecucao::teFDScript;
    if (modo.compare(QLatin1String("teScriptMemo3"), Qt::CaseInsensitive) == 0)
        return TTipoExecucao::teScriptMemo3;
    return TTipoExecucao::teLinhaALinha;
}

// Rows of a ";"-separated text with optional double quotes.
QList<QStringList> LerCsv(const QString& texto)
{
    QList<QStringList> linhas;
    QStringList campos;
    QString campo;
    bool entreAspas = false;
    bool temConteudo = false;
    const int n = texto.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (entreAspas) {
            if (c == u'"') {
                if (i + 1 < n && texto.at(i + 1) == u'"') {
                    campo += u'"';
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                campo += c;
            }
            continue;
        }
        if (c == u'"') {
            entreAspas = true;
            temConteudo = true;
        } else if (c == u';') {
            campos << campo;
            campo.clear();
            temConteudo = true;
        } else if (c == u'\n') {
            if (temConteudo || !campo.isEmpty()) {
                campos << campo;
                linhas << campos;
            }
            campos.clear();
            campo.clear();
            temConteudo = false;
        } else if (c != u'\r') {
            campo += c;
            temConteudo = true;
        }
    }
    if (temConteudo || !campo.isEmpty()) {
        campos << campo;
        linhas << campos;
    }
    return linhas;
}

QString Arquivo(const QString& caminho)
{
    return QFileInfo(caminho).fileName();
}

void ExecutarSql(db::Database& db, const QString& caminho)
{
    const QString texto = LerRecurso(caminho);
    const QList<TComandoScript> comandos = TDivisorScript::Dividir(texto, ModoDoArquivo(texto));
    db::Transaction tr(db);
    tr.start();
    for (const TComandoScript& comando : comandos) {
        try {
            db.executeImmediate(comando.Sql, tr);
        } catch (const core::Error& e) {
            throw core::Error(QStringLiteral("Erro no esquema base (%1): %2\r\nComando: %3")
                                  .arg(Arquivo(caminho), e.message(), comando.Sql.left(300)));
        }
    }
    tr.commit();
}

void CarregarCsv(db::Database& db, const QString& caminho)
{
    // "NNN_TABELA.csv": the table follows the number.
    const QString tabela = QFileInfo(caminho).completeBaseName().section(u'_', 1).toUpper();
    const QList<QStringList> linhas = LerCsv(LerRecurso(caminho));
    if (!NomeValido(tabela) || linhas.isEmpty())
        throw core::Error(QStringLiteral("Arquivo de dados do esquema base inválido: %1").arg(Arquivo(caminho)));

    QStringList colunas;
    for (const QString& coluna : linhas.first()) {
        const QString nome = coluna.trimmed().toUpper();
        if (!NomeValido(nome))
            throw core::Error(QStringLiteral("Coluna inválida \"%1\" em %2").arg(coluna, Arquivo(caminho)));
        colunas << nome;
    }
    QStringList parametros;
    for (int i = 0; i < colunas.size(); ++i)
        parametros << QStringLiteral(":P%1").arg(i);

    db::Transaction tr(db);
    tr.start();
    db::Query insert(db, tr,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(tabela, colunas.join(QLatin1String(", ")), parametros.join(QLatin1String(", "))));
    for (int linha = 1; linha < linhas.size(); ++linha) {
        const QStringList& valores = linhas.at(linha);
        if (valores.size() != colunas.size())
            throw core::Error(QStringLiteral("%1, linha %2: %3 campos, esperados %4")
                                  .arg(Arquivo(caminho)).arg(linha + 1).arg(valores.size()).arg(colunas.size()));
        for (int i = 0; i < colunas.size(); ++i) {
            const QString nome = QStringLiteral("P%1").arg(i);
            if (valores.at(i).isEmpty())
                insert.setNull(nome);
            else
                insert.setString(nome, valores.at(i));
        }
        try {
            insert.execute();
        } catch (const core::Error& e) {
            throw core::Error(QStringLiteral("Erro no esquema base (%1, linha %2): %3")
                                  .arg(Arquivo(caminho)).arg(linha + 1).arg(e.message()));
        }
    }
    tr.commit();
}

} // namespace

QStringList TCriadorBanco::ArquivosEsquemaBase()
{
    IniciarRecursosEsquemaBase();
    const QStringList nomes =
        QDir(PastaEsquema).entryList({QStringLiteral("*.sql"), QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    QStringList caminhos;
    for (const QString& nome : nomes)
        caminhos << PastaEsquema + u'/' + nome;
    return caminhos;
}

void TCriadorBanco::ExecutarEsquemaBase(db::Database& db)
{
    const QStringList arquivos = ArquivosEsquemaBase();
    if (arquivos.isEmpty())
        throw core::Error(QStringLiteral("O esquema base do banco de dados não está no programa."));
    for (const QString& caminho : arquivos) {
        if (caminho.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            CarregarCsv(db, caminho);
        else
            ExecutarSql(db, caminho);
    }
}

QByteArray TCriadorBanco::AssinaturaEsquema()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& caminho : ArquivosEsquemaBase()) {
        hash.addData(caminho.toUtf8());
        hash.addData(LerRecurso(caminho).toUtf8());
    }
    for (const TAtualizacaoInfo& info : AtualizacoesSistema()) {
        hash.addData(QByteArray::number(info.Versao));
        hash.addData(QByteArray::number(static_cast<int>(info.TipoExecucao)));
        hash.addData(info.Descricao.toUtf8());
        hash.addData(info.Memo.toUtf8());
        hash.addData(info.Carga.toUtf8());
        hash.addData(info.CondicaoCarga.toUtf8());
    }
    return hash.result().toHex();
}

namespace {

// A local database file holds every stored secret: readable and writable by its owner only. The
// engine creates its files 0660 whatever the caller asks, so the new file's folder is made the
// owner's alone first and the file is set 0600 right after.
bool protegerArquivoBanco(const QString& arquivo)
{
    return QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The folder 0700 when it is new or the program's own (<base>/DB): a folder of the shop's
// choosing keeps its mode.
bool protegerPastaBanco(const QString& arquivo, bool ANova)
{
    const QString pasta = QFileInfo(arquivo).absolutePath();
    const QString pastaDoPrograma = QFileInfo(TInfFile::ObterCaminhoBancoPadrao()).absolutePath();
    if (!ANova && QDir(pasta).canonicalPath() != QDir(pastaDoPrograma).canonicalPath())
        return true;
    return QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

std::unique_ptr<db::Database> TCriadorBanco::CriarBanco(const db::ConnectionParams& params,
                                                        const TAtualizacaoBanco::Informar& informar)
{
    return CriarBanco(params, AtualizacoesSistema(), informar);
}

std::unique_ptr<db::Database> TCriadorBanco::CriarBanco(const db::ConnectionParams& params,
                                                        const QList<TAtualizacaoInfo>& atualizacoes,
                                                        const TAtualizacaoBanco::Informar& informar)
{
    if (params.isEmbedded()) {
        const QFileInfo arquivo(params.database);
        const bool nova = !QFileInfo::exists(arquivo.absolutePath());
        if (!QDir().mkpath(arquivo.absolutePath()))
            throw core::FileError(
                QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(arquivo.absolutePath()));
        protegerPastaBanco(params.database, nova);
    }
    // The schema is loaded with synchronous writes off (each committed step would otherwise wait
    // for the disk); they are turned on before the database is handed over.
    db::ConnectionParams carga = params;
    carga.forcedWrites = false;
    std::unique_ptr<db::Database> db = db::Database::create(carga);
    if (params.isEmbedded())
        protegerArquivoBanco(params.database);
    try {
        ExecutarEsquemaBase(*db);
        TAtualizacaoBanco(*db, atualizacoes, informar).ExecutarAtualizacoes();
        db.reset();
        db::ConnectionParams final = params;
        final.forcedWrites = true;
        db = db::Database::attach(final);
    } catch (...) {
        if (!db)
            throw;
        try {
            db->dropDatabase();
        } catch (...) {
            // the original error is the one to report
        }
        throw;
    }
    return db;
}

} // namespace tolv::app
