#pragma once
// The reader of the IBPT's published tax table (the "De Olho no Imposto" CSV): lines of 13 fields
// separated by ";" (double quotes quote a field), a header line first, then one line per code:
// code, EX, table type, description, the four rates (federal national, federal imported, state,
// municipal), validity start and end ("dd/mm/yyyy"), key, version and source. The file's validity,
// key, version and source are those of its first data line. A line with another field count, a
// blank table type or a value that does not convert is handed to OnErroImportacao and skipped;
// reading stops at the first empty line. The file is read as UTF-8 when it is valid UTF-8, else as
// Windows-1252, the published file's encoding.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace tolv::toolkit {

struct TFiscalIBPTaxItem
{
    QString NCM;          // code as written (NCM, NBS or service code)
    QString Excecao;      // EX code, '' for none
    int Tabela = 0;       // table type (0 NCM, 1 NBS, 2 services...)
    QString Descricao;
    double FederalNacional = 0;
    double FederalImportado = 0;
    double Estadual = 0;
    double Municipal = 0;
    int Linha = 0;        // its line in the file (the header is line 1)
    QString Texto;        // the line as read
};

class TFiscalIBPTax
{
public:
    // The rejected line (as read) and the error text ("Linha N: ...").
    std::function<void(const QString& ALinha, const QString& AErro)> OnErroImportacao;

    // Reads a file; the previous content is discarded. A file that cannot be opened raises FileError.
    void AbrirTabela(const QString& AArquivo);
    // Reads the file's bytes.
    void AbrirConteudo(const QByteArray& AConteudo);

    const QList<TFiscalIBPTaxItem>& Itens() const { return FItens; }
    const QDate& VigenciaInicio() const { return FVigenciaInicio; }
    const QDate& VigenciaFim() const { return FVigenciaFim; }
    const QString& ChaveArquivo() const { return FChave; }
    const QString& VersaoArquivo() const { return FVersao; }
    const QString& Fonte() const { return FFonte; }

    // The text of the bytes: UTF-8 when they are valid UTF-8, else Windows-1252.
    static QString Decodificar(const QByteArray& AConteudo);
    // The fields of one line, ";"-separated with double-quote quoting (a doubled quote inside a
    // quoted field is one quote).
    static QList<QString> Campos(const QString& ALinha);

private:
    void Limpar();

    QList<TFiscalIBPTaxItem> FItens;
    QDate FVigenciaInicio;
    QDate FVigenciaFim;
    QString FChave;
    QString FVersao;
    QString FFonte;
};

} // namespace tolv::toolkit
