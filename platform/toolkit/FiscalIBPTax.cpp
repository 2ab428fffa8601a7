/*
 * Turns the bytes of a tax table into a list of items plus the validity, key, version and source
 * of the table. AbrirTabela reads the file and hands its bytes to AbrirConteudo, which clears the
 * old content, decodes the text, cuts it into lines and fields and converts them. The conversion
 * helpers throw on a bad value, and AbrirConteudo turns that into a call to OnErroImportacao, so
 * one bad line does not end the reading. The callback has to be set before opening.
 */
#include "platform/toolkit/FiscalIBPTax.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace tolv::toolkit {

namespace {

// The count is checked before the fields are read, which keeps the indexes 0 to 12 used in
// AbrirConteudo within range.
constexpr int kColunas = 13;

// Windows-1252 from 0x80 to 0x9F; the other bytes are Latin-1. Unassigned bytes keep their value.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A blank rate counts as 0. The comma becomes a point, so "13,45" gives 13.45, but "1.234,56"
// turns into "1.234.56" and raises ConversionError.
double taxa(const QString& campo)
{
    const QString texto = campo.trimmed();
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    QString normal = texto;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    const double valor = QLocale::c().toDouble(normal, &ok);
    if (!ok)
        throw core::ConversionError(QStringLiteral("\"%1\" não é um valor numérico válido").arg(texto));
    return valor;
}

int inteiro(const QString& campo)
{
    bool ok = false;
    const int valor = campo.trimmed().toInt(&ok);
    if (!ok)
        throw core::ConversionError(QStringLiteral("\"%1\" não é um número inteiro válido").arg(campo.trimmed()));
    return valor;
}

QDate data(const QString& campo)
{
    const QDate valor = QDate::fromString(campo.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!valor.isValid())
        throw core::ConversionError(QStringLiteral("\"%1\" não é uma data válida").arg(campo.trimmed()));
    return valor;
}

} // namespace

QString TFiscalIBPTax::Decodificar(const QByteArray& AConteudo)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error. The decoding
    // runs when the result is stored in the QString, so hasError is asked only afterwards.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(AConteudo);
    if (!utf8.hasError()) {
        if (texto.startsWith(QChar(0xFEFF)))
            texto.remove(0, 1);
        return texto;
    }
    texto.clear();
    texto.reserve(AConteudo.size());
    for (const char c : AConteudo) {
        const auto b = static_cast<unsigned char>(c);
        texto.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252[b - 0x80]) : QChar(b));
    }
    return texto;
}

// Walks the line with one state, inside or outside quotes. The line "a;b";"x""y" gives the fields
// a;b and x"y. An unclosed quote takes in the rest of the line, separators included.
QList<QString> TFiscalIBPTax::Campos(const QString& ALinha)
{
    QList<QString> campos;
    QString campo;
    bool aspas = false;
    for (qsizetype i = 0; i < ALinha.size(); ++i) {
        const QChar c = ALinha.at(i);
        if (aspas) {
            if (c == u'"') {
                if (i + 1 < ALinha.size() && ALinha.at(i + 1) == u'"') {
                    campo += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            aspas = true;
        } else if (c == u';') {
            campos << campo;
            campo.clear();
        } else {
            campo += c;
        }
    }
    // The last field has no separator after it, so it is added here; a line ending in ";" gets an
    // empty last field.
    campos << campo;
    return campos;
}

void TFiscalIBPTax::Limpar()
{
    FItens.clear();
    FVigenciaInicio = {};
    FVigenciaFim = {};
    FChave.clear();
    FVersao.clear();
    FFonte.clear();
}

void TFiscalIBPTax::AbrirTabela(const QString& AArquivo)
{
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::FileError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(AArquivo, arquivo.errorString()));
    // Reached only once the file is open, so a failed opening leaves the previous table in place.
    AbrirConteudo(arquivo.readAll());
}

void TFiscalIBPTax::AbrirConteudo(const QByteArray& AConteudo)
{
    Limpar();
    QString texto = Decodificar(AConteudo);
    // The pairs go first: replacing the lone "\r" first would make two line ends of each pair, and
    // the empty line between them would stop the reading.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QStringView> linhas = QStringView(texto).split(QLatin1Char('\n'));

    bool cabecalhoLido = false;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas.at(i).toString();
        if (linha.trimmed().isEmpty())
            break;
        if (!cabecalhoLido) {
            cabecalhoLido = true;
            continue;
        }
        const int numero = static_cast<int>(i) + 1;
        // Without a callback the line is skipped silently. An exception thrown by the callback is
        // not caught here and ends the reading.
        const auto rejeitar = [&](const QString& erro) {
            if (OnErroImportacao)
                OnErroImportacao(linha, erro);
        };
        const QList<QString> campos = Campos(linha);
        if (campos.size() != kColunas) {
            rejeitar(QStringLiteral("Linha %1: Registro inválido, quantidade de colunas \"%2\" diferente do esperado \"%3\"!")
                         .arg(numero)
                         .arg(campos.size())
                         .arg(kColunas));
            continue;
        }
        if (campos.at(2).trimmed().isEmpty()) {
            rejeitar(QStringLiteral("Linha %1: Registro inválido, registro em branco!").arg(numero));
            continue;
        }
        try {
            TFiscalIBPTaxItem item;
            item.NCM = campos.at(0).trimmed();
            item.Excecao = campos.at(1).trimmed();
            item.Tabela = inteiro(campos.at(2));
            item.Descricao = campos.at(3).trimmed();
            item.FederalNacional = taxa(campos.at(4));
            item.FederalImportado = taxa(campos.at(5));
            item.Estadual = taxa(campos.at(6));
            item.Municipal = taxa(campos.at(7));
            item.Linha = numero;
            item.Texto = linha;
            // Both dates are converted before anything is stored, so a failing line leaves neither
            // an item nor a validity behind. The table's own data comes from the first accepted
            // line, which may follow rejected ones.
            const QDate inicio = data(campos.at(8));
            const QDate fim = data(campos.at(9));
            if (FItens.isEmpty()) {
                FVigenciaInicio = inicio;
                FVigenciaFim = fim;
                FChave = campos.at(10).trimmed();
                FVersao = campos.at(11).trimmed();
                FFonte = campos.at(12).trimmed();
            }
            FItens.append(item);
        } catch (const core::Error& erro) {
            rejeitar(QStringLiteral("Linha %1: ").arg(numero) + erro.message());
        }
    }
}

} // namespace tolv::toolkit
