/*
 * Maps INI sections to small structs and back. The constructor makes sure the folder exists, each
 * reader supplies its own default for a missing key, and each writer ends in savePrivate, without
 * which nothing it set would be kept. LerItemINI and GravarItemINI handle single entries and share
 * tipoDoValor, so a value is written and read back through the same kind. The scale settings come
 * from a second INI through static methods that need no instance.
 */
#include "app/configuracao/InfFile.h"

#include "app/configuracao/Criptografia.h"
#include "platform/core/BasePath.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tolv::app {

namespace {

const QString kParametros = QStringLiteral("PARAMETROS");
const QString kEmpresa = QStringLiteral("EMPRESA");
const QString kSeguranca = QStringLiteral("SEGURANCA");
const QString kBalanca = QStringLiteral("BALANCA");
const QString kInternet = QStringLiteral("INTERNET");

// These defaults serve both GarantirConfigPadrao and the readers, so changing one also changes
// what an existing file lacking that key is read as.
const QString kServidorPadrao = QStringLiteral("localhost");
constexpr int kPortaPadrao = 3050;
const QString kTipoConexaoPadrao = QStringLiteral("LOCAL");
const QString kUsuarioPadrao = QStringLiteral("SYSDBA");
const QString kSenhaPadrao = QStringLiteral("masterkey");
const QString kHostInternetPadrao = QStringLiteral("www.google.com");
constexpr int kPortaInternetPadrao = 80;

// LerItemINI and GravarItemINI both switch on these kinds, so a new kind needs a case in each.
enum class TipoItem { Inteiro32, Inteiro64, Real, DataHora, Data, Logico, Texto, TextoNumerico };

// Goes by the type the QVariant holds, not by its content: a QString "5" is Texto, an int 5 is
// Inteiro32. An invalid QVariant ends in the default, Texto.
TipoItem tipoDoValor(const QVariant& v)
{
    const QMetaType tipo = v.metaType();
    // Currency is a custom type whose id is assigned at run time, so it cannot be a case label
    // below; without this test it would fall to Texto.
    if (tipo == QMetaType::fromType<core::Currency>())
        return TipoItem::Real;
    switch (tipo.id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return TipoItem::Inteiro32;
    // An unsigned int can exceed the int range (3000000000 does not fit), and long is 32 or 64
    // bits depending on the platform, so these take the 64-bit path.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TipoItem::Inteiro64;
    case QMetaType::Float:
    case QMetaType::Double:
        return TipoItem::Real;
    case QMetaType::QDateTime:
        return TipoItem::DataHora;
    case QMetaType::QDate:
        return TipoItem::Data;
    case QMetaType::Bool:
        return TipoItem::Logico;
    case QMetaType::SChar:
    case QMetaType::Char:
        return TipoItem::TextoNumerico; // 8-bit signed: the number as text
    default:
        return TipoItem::Texto;
    }
}

double comoReal(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<core::Currency>())
        return v.value<core::Currency>().toDouble();
    return v.toDouble();
}

} // namespace

QStringList CaminhosNFCe()
{
    // The order is a contract, since callers pick folders by index: a new folder goes at the end.
    static const char* const caminhos[] = {
        "C:\\Tolv\\Schemas\\NFe", "C:\\Tolv\\NFCe\\Inutilizadas", "C:\\Tolv\\NFCE\\GERADAS",
        "C:\\Tolv\\NFCe\\Eventos", "C:\\Tolv\\NFCe\\Salvar",     "C:\\Tolv\\NFCe\\PDF",
        "C:\\Tolv\\Log\\NFCe",
    };
    QStringList lista;
    for (const char* c : caminhos)
        lista << core::mapProgramPath(QString::fromLatin1(c));
    return lista;
}

TInfFile::TInfFile(const QString& ACaminhoArquivoINI) : FArquivoINI(ACaminhoArquivoINI)
{
    // A relative path is resolved against the current directory for this step, while FArquivoINI
    // keeps the path as it was given.
    const QString pasta = QFileInfo(FArquivoINI).absolutePath();
    core::ensureDataFolder(pasta);
}

QString TInfFile::CaminhoConfigIni()
{
    return core::mapProgramPath(QStringLiteral("C:\\Tolv\\config.ini"));
}

QString TInfFile::CaminhoBalancaIni()
{
    return core::mapProgramPath(QStringLiteral("C:\\Tolv\\Binarios\\Tolv.ini"));
}

bool TInfFile::ArquivoINIExiste() const
{
    // A folder of that name does not count as the file.
    return QFileInfo(FArquivoINI).isFile();
}

bool TInfFile::GarantirConfigPadrao()
{
    // An existing file is left alone even when keys are missing from it; the readers fill those
    // gaps with their defaults.
    if (QFileInfo::exists(FArquivoINI))
        return false;
    core::IniFile ini(FArquivoINI);
    ini.writeString(kParametros, QStringLiteral("Server"), kServidorPadrao);
    ini.writeString(kParametros, QStringLiteral("Database"), ObterCaminhoBancoPadrao());
    ini.writeInteger(kParametros, QStringLiteral("Porta"), kPortaPadrao);
    ini.writeString(kParametros, QStringLiteral("TipoConexao"), kTipoConexaoPadrao);
    ini.writeString(kParametros, QStringLiteral("Usuario"), kUsuarioPadrao);
    ini.writeString(kParametros, QStringLiteral("Senha"), kSenhaPadrao);
    ini.writeInteger(kEmpresa, QStringLiteral("CodigoEmpresa"), 1);
    // A key of this installation's own: a backup or a copied database does not open the secrets
    // scrambled with it without this file. An existing config.ini keeps whatever key it has.
    ini.writeString(kSeguranca, QStringLiteral("ChaveCriptografia"), TCriptografia::GerarChaveAleatoria());
    ini.writeString(kInternet, QStringLiteral("Host"), kHostInternetPadrao);
    ini.writeInteger(kInternet, QStringLiteral("Porta"), kPortaInternetPadrao);
    // The file holds the database password and the key: readable by its owner only, from its first
    // byte, as every later save writes it.
    ini.savePrivate();
    return true;
}

TDadosBancoDados TInfFile::CarregarConfigBancoDados() const
{
    const core::IniFile ini(FArquivoINI);
    TDadosBancoDados dados;
    dados.BancoDados = ini.readString(kParametros, QStringLiteral("Database"), ObterCaminhoBancoPadrao());
    dados.Endereco = ini.readString(kParametros, QStringLiteral("Server"), kServidorPadrao);
    dados.Porta = ini.readInteger(kParametros, QStringLiteral("Porta"), kPortaPadrao);
    dados.TipoConexao = ini.readString(kParametros, QStringLiteral("TipoConexao"), kTipoConexaoPadrao);
    dados.Usuario = ini.readString(kParametros, QStringLiteral("Usuario"), kUsuarioPadrao);
    dados.Senha = ini.readString(kParametros, QStringLiteral("Senha"), kSenhaPadrao);
    return dados;
}

void TInfFile::GravarConfigBancoDados(const TDadosBancoDados& ADados)
{
    // The file is opened with its present content first, so the entries not set here survive the
    // save.
    core::IniFile ini(FArquivoINI);
    ini.writeString(kParametros, QStringLiteral("Server"), ADados.Endereco);
    ini.writeString(kParametros, QStringLiteral("Database"), ADados.BancoDados);
    ini.writeInteger(kParametros, QStringLiteral("Porta"), ADados.Porta);
    ini.writeString(kParametros, QStringLiteral("TipoConexao"), ADados.TipoConexao);
    ini.savePrivate();
}

QString TInfFile::LerCaminhoDatabase() const
{
    // The fallback is the bare file name, while CarregarConfigBancoDados falls back to the full
    // path under the base folder; the two answers differ only when the key is missing.
    return core::IniFile(FArquivoINI).readString(kParametros, QStringLiteral("Database"), QStringLiteral("Tolv.FDB"));
}

QString TInfFile::LerServidorDatabase() const
{
    return core::IniFile(FArquivoINI).readString(kParametros, QStringLiteral("Server"), kServidorPadrao);
}

void TInfFile::GravarUltimaEmpresa(int ACodigoEmpresa, const QString& ANomeEmpresa)
{
    core::IniFile ini(FArquivoINI);
    ini.writeInteger(kEmpresa, QStringLiteral("CodigoEmpresa"), ACodigoEmpresa);
    if (!ANomeEmpresa.isEmpty())
        ini.writeString(kEmpresa, QStringLiteral("NomeEmpresa"), ANomeEmpresa);
    ini.savePrivate();
}

TDadosUltimaEmpresa TInfFile::CarregarUltimaEmpresa() const
{
    const core::IniFile ini(FArquivoINI);
    TDadosUltimaEmpresa dados;
    // Company 1 is also what GarantirConfigPadrao writes, so a missing entry and a new file give
    // the same company.
    dados.CodigoEmpresa = ini.readInteger(kEmpresa, QStringLiteral("CodigoEmpresa"), 1);
    dados.NomeEmpresa = ini.readString(kEmpresa, QStringLiteral("NomeEmpresa"), QString());
    return dados;
}

QString TInfFile::LerChaveCriptografia() const
{
    // The fallback is the built-in key and not a new random one: a file without this entry must go
    // on opening the texts scrambled under the built-in key, and a random key would differ at each
    // call.
    return core::IniFile(FArquivoINI)
        .readString(kSeguranca, QStringLiteral("ChaveCriptografia"), TCriptografia::ChaveInterna());
}

TDadosVerificacaoInternet TInfFile::CarregarConfigInternet() const
{
    const core::IniFile ini(FArquivoINI);
    TDadosVerificacaoInternet dados;
    dados.Host = ini.readString(kInternet, QStringLiteral("Host"), kHostInternetPadrao).trimmed();
    // The default given to readString covers a missing key; this covers one that is present but
    // blank, such as a host of three spaces, which trims to empty.
    if (dados.Host.isEmpty())
        dados.Host = kHostInternetPadrao;
    dados.Porta = ini.readInteger(kInternet, QStringLiteral("Porta"), kPortaInternetPadrao);
    return dados;
}

QVariant TInfFile::LerItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValorPadrao) const
{
    const core::IniFile ini(FArquivoINI);
    // The default decides the result type as well as the reader: a default of 0 gives an int, 0.0
    // a double and "0" a text.
    switch (tipoDoValor(AValorPadrao)) {
    case TipoItem::Inteiro32:
        return ini.readInteger(ASecao, AChave, AValorPadrao.toInt());
    case TipoItem::Inteiro64:
        // Naming qlonglong fixes the type inside the QVariant, whichever integer type the default
        // had.
        return QVariant::fromValue<qlonglong>(ini.readInt64(ASecao, AChave, AValorPadrao.toLongLong()));
    case TipoItem::Real:
        return ini.readDouble(ASecao, AChave, comoReal(AValorPadrao));
    case TipoItem::DataHora:
        return ini.readDateTime(ASecao, AChave, AValorPadrao.toDateTime());
    case TipoItem::Data:
        // A date travels as a date-time: the default goes in as the first moment of its day, and
        // the time part of whatever is read is dropped.
        return ini.readDateTime(ASecao, AChave, AValorPadrao.toDate().startOfDay()).date();
    case TipoItem::Logico:
        return ini.readBool(ASecao, AChave, AValorPadrao.toBool());
    case TipoItem::TextoNumerico:
        // toInt makes this the number and not the letter: a signed char 65 gives the default "65".
        return ini.readString(ASecao, AChave, QString::number(AValorPadrao.toInt()));
    // Texto leaves the switch for the return below, which also gives the function a result on its
    // last path. With no default label, the compiler can point out a kind that was left out.
    case TipoItem::Texto:
        break;
    }
    return ini.readString(ASecao, AChave, AValorPadrao.toString());
}

void TInfFile::GravarItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValor)
{
    core::IniFile ini(FArquivoINI);
    switch (tipoDoValor(AValor)) {
    case TipoItem::Inteiro32:
        ini.writeInteger(ASecao, AChave, AValor.toInt());
        break;
    case TipoItem::Inteiro64:
        // An unsigned 64-bit value may pass the signed limit: 18446744073709551615 would become -1
        // through toLongLong, so it is written as decimal text. An unsigned int always fits and
        // takes the other branch.
        if (AValor.metaType().id() == QMetaType::ULongLong || AValor.metaType().id() == QMetaType::ULong)
            ini.writeString(ASecao, AChave, QString::number(AValor.toULongLong()));
        else
            ini.writeInteger(ASecao, AChave, AValor.toLongLong());
        break;
    case TipoItem::Real:
        ini.writeDouble(ASecao, AChave, comoReal(AValor));
        break;
    case TipoItem::DataHora:
        ini.writeDateTime(ASecao, AChave, AValor.toDateTime());
        break;
    case TipoItem::Data:
        // Stored in the date-time form because LerItemINI reads dates back with the date-time
        // reader.
        ini.writeDateTime(ASecao, AChave, AValor.toDate().startOfDay());
        break;
    case TipoItem::Logico:
        ini.writeBool(ASecao, AChave, AValor.toBool());
        break;
    case TipoItem::TextoNumerico:
        ini.writeString(ASecao, AChave, QString::number(AValor.toInt()));
        break;
    case TipoItem::Texto:
        ini.writeString(ASecao, AChave, AValor.toString());
        break;
    }
    // One save serves every kind, so a case must leave with break and not return.
    ini.savePrivate();
}

TParametrosBalanca TInfFile::GetConfigBalanca()
{
    // The path is fixed and no TInfFile is built, so the constructor's folder creation does not
    // take place here.
    const core::IniFile ini(CaminhoBalancaIni());
    TParametrosBalanca p;
    p.BalancaModelo = ini.readString(kBalanca, QStringLiteral("Modelo"), QStringLiteral("balNenhum")).trimmed();
    p.BalancaPorta = ini.readString(kBalanca, QStringLiteral("Porta"), QStringLiteral("COM1")).trimmed();
    // These defaults replace the zeros that TParametrosBalanca starts with.
    p.BalancaTimeOut = ini.readInteger(kBalanca, QStringLiteral("TimeOut"), 2000);
    p.BalancaVelocidade = ini.readInteger(kBalanca, QStringLiteral("Baudrate"), 4800);
    p.BalancaMascara = ini.readString(kBalanca, QStringLiteral("MascaraBalanca"), QStringLiteral("2CCCC0TTTTTTDV")).trimmed();
    return p;
}

QString TInfFile::ObterCaminhoBancoPadrao()
{
    // Computed from the base folder at each call. Once GarantirConfigPadrao has written it, the
    // file keeps the path of that moment, and CaminhoBancoLocal finds the database again after the
    // base folder moves.
    return core::pathUnderBase(QStringLiteral("DB/TOLV.FDB"));
}

} // namespace tolv::app
