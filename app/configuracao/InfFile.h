#pragma once
// The program's INI files: config.ini (<base>/config.ini: where the database is and as whom the
// program connects, the last company used, the scrambling key) and the scale INI
// (<base>/Binarios/Tolv.ini), plus the fixed NFC-e folder list.
//
// config.ini:
//   [PARAMETROS] Server ("localhost"), Database (ObterCaminhoBancoPadrao), Porta (3050),
//                TipoConexao ("LOCAL"), Usuario ("SYSDBA"), Senha ("masterkey") - the Firebird
//                user and password the connection uses;
//   [EMPRESA]    CodigoEmpresa (1), NomeEmpresa (empty);
//   [SEGURANCA]  ChaveCriptografia (TCriptografia::ChaveInterna) - the key of TCriptografia;
//   [INTERNET]   Host ("www.google.com"), Porta (80) - the public web server whose port the
//                internet check (TUtilitarios::CheckInternet) tries to reach.
// The file holds the database password, so it is written readable by its owner only.
//
// Every operation opens the file, reads or writes and closes it again; nothing is cached.
#include "app/configuracao/ParametrosBalanca.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tolv::app {

// The database settings of config.ini [PARAMETROS].
struct TDadosBancoDados
{
    QString BancoDados;  // Database
    QString Endereco;    // Server
    int Porta = 3050;    // Porta
    QString TipoConexao; // TipoConexao: "LOCAL" (this machine) or "REDE"
    QString Usuario;     // Usuario: the Firebird user the connection uses
    QString Senha;       // Senha: that user's password
};

// The last company used ([EMPRESA]). Called TDadosEmpresa in the settings unit of the original
// design; renamed so it does not clash with the company record of the company session.
struct TDadosUltimaEmpresa
{
    int CodigoEmpresa = 1;
    QString NomeEmpresa;
};

// The internet check's server ([INTERNET]).
struct TDadosVerificacaoInternet
{
    QString Host;
    int Porta = 80;
};

// The seven NFC-e folders, in this order (indexes as used by the point of sale):
// 0 Schemas/NFe, 1 NFCe/Inutilizadas, 2 NFCe/GERADAS, 3 NFCe/Eventos, 4 NFCe/Salvar, 5 NFCe/PDF,
// 6 Log/NFCe - all under the base folder ("NFCe" and "NFCE" are one folder). Not created here.
QStringList CaminhosNFCe();

class TInfFile
{
public:
    // Keeps the path and creates the file's folder (with missing parents) when it does not exist;
    // FileError when that fails. The file itself is not created.
    explicit TInfFile(const QString& ACaminhoArquivoINI);

    // <base>/config.ini and <base>/Binarios/Tolv.ini.
    static QString CaminhoConfigIni();
    static QString CaminhoBalancaIni();

    const QString& ArquivoINI() const { return FArquivoINI; }
    bool ArquivoINIExiste() const;

    // Writes the defaults of config.ini (above) when the file does not exist; true when it wrote them.
    bool GarantirConfigPadrao();

    TDadosBancoDados CarregarConfigBancoDados() const;
    // Writes Server, Database, Porta and TipoConexao; Usuario and Senha are left as they are.
    void GravarConfigBancoDados(const TDadosBancoDados& ADados);
    QString LerCaminhoDatabase() const;  // [PARAMETROS] Database, default "Tolv.FDB"
    QString LerServidorDatabase() const; // [PARAMETROS] Server, default "localhost"

    // Writes CodigoEmpresa, and NomeEmpresa only when a name is given.
    void GravarUltimaEmpresa(int ACodigoEmpresa, const QString& ANomeEmpresa = QString());
    TDadosUltimaEmpresa CarregarUltimaEmpresa() const;

    // [SEGURANCA] ChaveCriptografia, default TCriptografia::ChaveInterna(); the start-up hands it to
    // TCriptografia::DefinirChavePadrao.
    QString LerChaveCriptografia() const;

    // [INTERNET] Host and Porta (defaults above); a blank host gives the default one.
    TDadosVerificacaoInternet CarregarConfigInternet() const;

    // Reads with the reader that matches the kind of the default value and returns that kind:
    //   short, int, unsigned char, unsigned short -> 32-bit integer reader, int;
    //   unsigned int, long, long long and their unsigned forms -> 64-bit integer reader, qlonglong;
    //   float, double, Currency -> real reader, double;
    //   QDateTime, QDate -> date-time reader, of the same kind;
    //   bool -> boolean reader;
    //   anything else (signed char included) -> string reader with the default converted to text.
    QVariant LerItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValorPadrao) const;
    void GravarItemINI(const QString& ASecao, const QString& AChave, const QVariant& AValor);

    // The scale INI ([BALANCA]), always CaminhoBalancaIni whatever file this instance is for:
    // Modelo ("balNenhum"), Porta ("COM1"), TimeOut (2000), Baudrate (4800),
    // MascaraBalanca ("2CCCC0TTTTTTDV"); the texts trimmed.
    static TParametrosBalanca GetConfigBalanca();

    // <base>/DB/TOLV.FDB
    static QString ObterCaminhoBancoPadrao();

private:
    QString FArquivoINI;
};

} // namespace tolv::app
