/*
 * Answers lookups in four reference tables (UFs, municipalities, countries, service list) held as
 * CSV files in the Qt resources. The first use of a table opens it through ArquivoTabela, which
 * splits the text with lerCsv, and builds a static structure: a list of rows plus hashes from code
 * or name to a position in that list. Single-row searches go through procurar, which gives a
 * pointer into the list or null. The structures are not changed once built, so those pointers stay
 * usable; a missing file or column throws FileError from the call that triggered the load.
 */
#include "platform/toolkit/TabelasReferencia.h"

#include "platform/core/Errors.h"
#include "platform/toolkit/Texto.h"

#include <QFile>
#include <QHash>

#include <mutex>

// The resource list is compiled into this static library; its registration must be pulled in
// by code the program calls, or the linker leaves it out.
static void registrarRecursosToolkit()
{
    // The macro declares the resource's init function where it stands, so it has to be used
    // outside any namespace.
    Q_INIT_RESOURCE(toolkit_dados);
}

namespace tolv::toolkit {

namespace {

using Linha = QList<QString>;

// RFC 4180 reader for the semicolon-separated files: quoted fields may hold ";", line breaks
// and doubled quotes.
QList<Linha> lerCsv(const QString& texto)
{
    QList<Linha> linhas;
    Linha atual;
    QString campo;
    bool entreAspas = false;
    // Tells a blank line, which gives no row, from a line holding just an empty quoted field,
    // which gives a row with one empty field.
    bool campoIniciado = false;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (entreAspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && texto.at(i + 1) == QLatin1Char('"')) {
                    campo += QLatin1Char('"');
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                campo += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; later in a field it is kept as text, so
        // 5" stays 5".
        if (c == QLatin1Char('"') && campo.isEmpty()) {
            entreAspas = true;
            campoIniciado = true;
        } else if (c == QLatin1Char(';')) {
            atual.append(campo);
            campo.clear();
            campoIniciado = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (campoIniciado || !campo.isEmpty() || !atual.isEmpty()) {
                atual.append(campo);
                linhas.append(atual);
            }
            atual.clear();
            campo.clear();
            campoIniciado = false;
        } else {
            campo += c;
            campoIniciado = true;
        }
    }
    if (campoIniciado || !campo.isEmpty() || !atual.isEmpty()) {
        atual.append(campo);
        linhas.append(atual);
    }
    return linhas;
}

// A table file with its header: rows addressed by column name.
class ArquivoTabela
{
public:
    explicit ArquivoTabela(const QString& nome)
    {
        // Runs once for the process, even when two tables are first used on different threads.
        static std::once_flag registro;
        std::call_once(registro, registrarRecursosToolkit);
        const QString caminho = QStringLiteral(":/tolv/toolkit/data/") + nome;
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw tolv::core::FileError(QStringLiteral("Tabela de referência não encontrada: ") + nome);
        linhas_ = lerCsv(QString::fromUtf8(arquivo.readAll()));
        if (linhas_.isEmpty())
            throw tolv::core::FileError(QStringLiteral("Tabela de referência vazia: ") + nome);
        // The header leaves linhas_, so linhas() holds data rows only; a file with just a header
        // passes as a table without rows.
        const Linha cabecalho = linhas_.takeFirst();
        for (int i = 0; i < cabecalho.size(); ++i)
            colunas_.insert(cabecalho.at(i).trimmed(), i);
        nome_ = nome;
    }

    const QList<Linha>& linhas() const { return linhas_; }

    // Loaders resolve their columns before reading rows, so a renamed column stops the load
    // instead of leaving a field blank. The order of columns in the file does not matter.
    int coluna(const char* nome) const
    {
        const auto it = colunas_.constFind(QString::fromLatin1(nome));
        if (it == colunas_.constEnd())
            throw tolv::core::FileError(QStringLiteral("Coluna %1 ausente na tabela %2")
                                            .arg(QString::fromLatin1(nome), nome_));
        return it.value();
    }

    // A row shorter than the header gives empty text here, which toInt then turns into 0. The
    // index must come from coluna, as a negative one is not caught.
    static QString campo(const Linha& linha, int indice)
    {
        return indice < linha.size() ? linha.at(indice).trimmed() : QString();
    }

private:
    QList<Linha> linhas_;
    QHash<QString, int> colunas_;
    QString nome_;
};

// Turns "-03:00" into -(3 x 3600 + 0 x 60) = -10800. Text of another shape gives 0, which cannot
// be told from UTC itself.
int offsetEmSegundos(const QString& texto)
{
    // "-03:00"
    if (texto.size() != 6 || texto.at(3) != QLatin1Char(':'))
        return 0;
    const int sinal = texto.at(0) == QLatin1Char('-') ? -1 : 1;
    return sinal * (texto.mid(1, 2).toInt() * 3600 + texto.mid(4, 2).toInt() * 60);
}

// The hashes hold positions in lista, not pointers, so they remain right when the list reallocates
// while it grows.
struct DadosUF
{
    QList<UnidadeFederativa> lista;
    QHash<int, int> porCodigo;
    QHash<QString, int> porSigla;
    QHash<QString, int> porNome;
};

const DadosUF& dadosUF()
{
    // Built on the first call; C++ makes other threads wait for it and, if the loader throws,
    // tries again at the next call.
    static const DadosUF dados = [] {
        DadosUF d;
        const ArquivoTabela t(QStringLiteral("ufs.csv"));
        const int cCodigo = t.coluna("codigo_uf"), cSigla = t.coluna("uf"), cNome = t.coluna("nome"),
                  cRegiao = t.coluna("regiao"), cCapital = t.coluna("capital"),
                  cCodCapital = t.coluna("codigo_ibge_capital"), cFuso = t.coluna("fuso_iana_capital"),
                  cOffset = t.coluna("utc_offset_capital"), cOutros = t.coluna("outros_fusos_na_uf");
        for (const Linha& l : t.linhas()) {
            UnidadeFederativa uf;
            uf.Codigo = ArquivoTabela::campo(l, cCodigo).toInt();
            uf.Sigla = ArquivoTabela::campo(l, cSigla);
            uf.Nome = ArquivoTabela::campo(l, cNome);
            uf.Regiao = ArquivoTabela::campo(l, cRegiao);
            uf.Capital = ArquivoTabela::campo(l, cCapital);
            uf.CodigoCapital = ArquivoTabela::campo(l, cCodCapital).toInt();
            uf.FusoHorario = ArquivoTabela::campo(l, cFuso);
            uf.OffsetPadrao = offsetEmSegundos(ArquivoTabela::campo(l, cOffset));
            uf.OutrosFusos = ArquivoTabela::campo(l, cOutros);
            // Taken before the append below, so it is the position this row will get.
            const int i = static_cast<int>(d.lista.size());
            // insert replaces an earlier entry: with a repeated key the later row is found, though
            // both stay in lista.
            d.porCodigo.insert(uf.Codigo, i);
            d.porSigla.insert(uf.Sigla, i);
            d.porNome.insert(NormalizarNome(uf.Nome), i);
            d.lista.append(uf);
        }
        return d;
    }();
    return dados;
}

struct DadosMunicipios
{
    QList<Municipio> lista;
    QHash<int, int> porCodigo;
    // Municipalities in different UFs can share a name, so a name leads to a list of positions,
    // kept in file order.
    QHash<QString, QList<int>> porNome;
};

const DadosMunicipios& dadosMunicipios()
{
    static const DadosMunicipios dados = [] {
        DadosMunicipios d;
        const ArquivoTabela t(QStringLiteral("municipios.csv"));
        const int cCodigo = t.coluna("codigo_ibge"), cNome = t.coluna("nome"), cUF = t.coluna("uf"),
                  cCodUF = t.coluna("codigo_uf");
        d.lista.reserve(t.linhas().size());
        for (const Linha& l : t.linhas()) {
            Municipio m;
            m.Codigo = ArquivoTabela::campo(l, cCodigo).toInt();
            m.Nome = ArquivoTabela::campo(l, cNome);
            m.UF = ArquivoTabela::campo(l, cUF);
            m.CodigoUF = ArquivoTabela::campo(l, cCodUF).toInt();
            const int i = static_cast<int>(d.lista.size());
            d.porCodigo.insert(m.Codigo, i);
            d.porNome[NormalizarNome(m.Nome)].append(i);
            d.lista.append(m);
        }
        return d;
    }();
    return dados;
}

struct DadosPaises
{
    QList<Pais> lista;
    QHash<int, int> porCodigo;
    QHash<QString, int> porNome;
};

const DadosPaises& dadosPaises()
{
    static const DadosPaises dados = [] {
        DadosPaises d;
        const ArquivoTabela t(QStringLiteral("paises.csv"));
        const int cCodigo = t.coluna("codigo_pais"), cNome = t.coluna("nome"),
                  cInicio = t.coluna("inicio_vigencia"), cObs = t.coluna("observacao");
        for (const Linha& l : t.linhas()) {
            Pais p;
            p.Codigo = ArquivoTabela::campo(l, cCodigo).toInt();
            p.Nome = ArquivoTabela::campo(l, cNome);
            // Empty or unreadable text gives an invalid QDate, so test isValid() before using the
            // date.
            p.InicioVigencia = QDate::fromString(ArquivoTabela::campo(l, cInicio), Qt::ISODate);
            p.Observacao = ArquivoTabela::campo(l, cObs);
            const int i = static_cast<int>(d.lista.size());
            d.porCodigo.insert(p.Codigo, i);
            d.porNome.insert(NormalizarNome(p.Nome), i);
            d.lista.append(p);
        }
        return d;
    }();
    return dados;
}

struct DadosServicos
{
    QList<ItemListaServico> lista;
    QHash<int, int> porCodigo; // code without the dot, as a number
};

// Brings the spellings of a code to one key: "01.07", "0107" and "107" become 107. Returns -1 for
// no digits, another character or more than four digits; the position of the dot is not looked at
// here.
int codigoServicoNumerico(QStringView codigo)
{
    // "NN.NN" or "NNNN" or "NNN": digits only, as a number
    int valor = 0;
    int digitos = 0;
    for (QChar c : codigo) {
        if (c == QLatin1Char('.'))
            continue;
        // isDigit() also accepts digits of other scripts, which lie above '9'; the second test
        // refuses them, as subtracting '0' would give a wrong value.
        if (!c.isDigit() || c.unicode() > u'9')
            return -1;
        valor = valor * 10 + (c.unicode() - u'0');
        if (++digitos > 4)
            return -1;
    }
    return digitos == 0 ? -1 : valor;
}

const DadosServicos& dadosServicos()
{
    static const DadosServicos dados = [] {
        DadosServicos d;
        const ArquivoTabela t(QStringLiteral("lc116.csv"));
        const int cCodigo = t.coluna("codigo"), cDescricao = t.coluna("descricao"),
                  cEnumerado = t.coluna("enumerado_no_xsd_nfe");
        for (const Linha& l : t.linhas()) {
            ItemListaServico item;
            item.Codigo = ArquivoTabela::campo(l, cCodigo);
            item.Descricao = ArquivoTabela::campo(l, cDescricao);
            item.EnumeradoNoSchema = ArquivoTabela::campo(l, cEnumerado) == QLatin1String("1");
            const int i = static_cast<int>(d.lista.size());
            d.porCodigo.insert(codigoServicoNumerico(item.Codigo), i);
            d.lista.append(item);
        }
        return d;
    }();
    return dados;
}

// The map must hold one position per key, so the municipality name hash does not fit here. The
// pointer belongs to the static list and must not be deleted.
template <typename Lista, typename Mapa, typename Chave>
const typename Lista::value_type* procurar(const Lista& lista, const Mapa& mapa, const Chave& chave)
{
    const auto it = mapa.constFind(chave);
    return it == mapa.constEnd() ? nullptr : &lista.at(it.value());
}

} // namespace

// The first call reads the file and so may throw; the same holds for the other tables.
const QList<UnidadeFederativa>& TabelaUFs() { return dadosUF().lista; }

const UnidadeFederativa* BuscarUFPorCodigo(int codigo)
{
    const DadosUF& d = dadosUF();
    return procurar(d.lista, d.porCodigo, codigo);
}

const UnidadeFederativa* BuscarUFPorSigla(QStringView sigla)
{
    const DadosUF& d = dadosUF();
    // Only the searched text is put in capitals; the abbreviations in the file must already be so
    // to match.
    return procurar(d.lista, d.porSigla, sigla.trimmed().toString().toUpper());
}

const UnidadeFederativa* BuscarUFPorNome(QStringView nome)
{
    const DadosUF& d = dadosUF();
    return procurar(d.lista, d.porNome, NormalizarNome(nome));
}

const QList<Municipio>& TabelaMunicipios() { return dadosMunicipios().lista; }

const Municipio* BuscarMunicipioPorCodigoIBGE(int codigo)
{
    const DadosMunicipios& d = dadosMunicipios();
    return procurar(d.lista, d.porCodigo, codigo);
}

// An empty uf means no filter. Results keep the file's order and point into the static list; no
// match gives an empty list.
QList<const Municipio*> BuscarMunicipiosPorNome(QStringView nome, QStringView uf)
{
    const DadosMunicipios& d = dadosMunicipios();
    QList<const Municipio*> achados;
    const auto it = d.porNome.constFind(NormalizarNome(nome));
    if (it == d.porNome.constEnd())
        return achados;
    const QString sigla = uf.trimmed().toString().toUpper();
    for (int i : it.value()) {
        const Municipio& m = d.lista.at(i);
        if (sigla.isEmpty() || m.UF == sigla)
            achados.append(&m);
    }
    return achados;
}

// With an empty uf and a name shared by several UFs, this returns whichever comes first in the
// file; pass the UF, or use BuscarMunicipiosPorNome, when that matters.
const Municipio* BuscarMunicipioPorNome(QStringView nome, QStringView uf)
{
    const QList<const Municipio*> achados = BuscarMunicipiosPorNome(nome, uf);
    return achados.isEmpty() ? nullptr : achados.first();
}

const QList<Pais>& TabelaPaises() { return dadosPaises().lista; }

const Pais* BuscarPaisPorCodigo(int codigo)
{
    const DadosPaises& d = dadosPaises();
    return procurar(d.lista, d.porCodigo, codigo);
}

const Pais* BuscarPaisPorNome(QStringView nome)
{
    const DadosPaises& d = dadosPaises();
    return procurar(d.lista, d.porNome, NormalizarNome(nome));
}

const QList<ItemListaServico>& TabelaListaServicos() { return dadosServicos().lista; }

const ItemListaServico* BuscarItemListaServico(QStringView codigo)
{
    const QStringView limpo = codigo.trimmed();
    const int valor = codigoServicoNumerico(limpo);
    if (valor < 0)
        return nullptr;
    // With a dot, the dot must separate two two-digit parts ("1.01" is not a code).
    const qsizetype ponto = limpo.indexOf(QLatin1Char('.'));
    // Without this test "1.01" would be read as 101 and taken for "01.01".
    if (ponto >= 0 && (ponto != 2 || limpo.size() != 5))
        return nullptr;
    // valor is an int, so this calls the overload below, not this function again.
    return BuscarItemListaServico(valor);
}

// Takes the code as a number, without its dot or leading zero: 107 for "01.07".
const ItemListaServico* BuscarItemListaServico(int codigoSemPonto)
{
    const DadosServicos& d = dadosServicos();
    return procurar(d.lista, d.porCodigo, codigoSemPonto);
}

} // namespace tolv::toolkit
