/*
 * Turns queue rows and a stored label layout into print output by two routes.
 * ImprimirFilaEtiquetas drives the label printer component after ConfigurarImpressoraEtiqueta has
 * set it up; ImprimirFilaImpressora paints pages on a system printer, found through a replaceable
 * locator. Both walk the queue in strips of as many labels as the layout has columns, and take
 * each text from the row by field name. The component route also fits long texts into the room the
 * layout leaves and draws bars only for a valid GTIN. A separate routine prints test labels and
 * reports the stage that failed.
 */
#include "operations/etiquetas/ImpressaoEtiquetas.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/devices/FiscalETQ.h"
#include "platform/toolkit/Gtin.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tolv::operations {

using namespace devices;

namespace {

// The default locator: the name must match an installed printer exactly, including case, and the
// printer object is left untouched when it does not.
bool localizarNoComputador(const QString& ANome, QPrinter& AImpressora)
{
    if (!QPrinterInfo::availablePrinterNames().contains(ANome))
        return false;
    AImpressora.setPrinterName(ANome);
    return true;
}

// Guards localizadorAtual, which hands out a plain reference; whoever uses that reference must
// hold this lock.
std::mutex& travaLocalizador()
{
    static std::mutex m;
    return m;
}

TLocalizadorImpressora& localizadorAtual()
{
    static TLocalizadorImpressora l = localizarNoComputador;
    return l;
}

// Only values held as double count as decimals and get a number format; other types are printed as
// their own text.
bool ehDecimal(const QVariant& AValor) { return AValor.typeId() == QMetaType::Double; }

// A limit of zero or less means the text is not cut.
QString cortar(const QString& ATexto, int ACaracteres) { return ACaracteres > 0 ? ATexto.left(ACaracteres) : ATexto; }

// Rounds to the nearest whole number, halves away from zero: 2.4 gives 2 and 2.5 gives 3.
int inteiro(double AValor) { return static_cast<int>(std::lround(AValor)); }

// Rows [AInicio, AInicio + colunas) of the queue, with their offsets.
template <typename F>
void porFaixas(const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila, F AFaixa)
{
    // Five rows on a layout of 3 columns 33 wide give a strip of three at offsets 0, 33 and 66,
    // then one of two at 0 and 33. Fewer than one column counts as one, which also keeps the loop
    // advancing. The pairs point into the queue, so the queue must outlive the call; the flag
    // passed along marks the first strip.
    const int colunas = AModelo.COLUNAS < 1 ? 1 : AModelo.COLUNAS;
    for (qsizetype inicio = 0; inicio < AFila.size(); inicio += colunas) {
        QList<std::pair<const TLinhaFila*, double>> faixa;
        for (int k = 0; k < colunas && inicio + k < AFila.size(); ++k)
            faixa.append({&AFila[inicio + k], k * AModelo.LARGURA});
        AFaixa(faixa, inicio == 0);
    }
}

// The printer's language, resolution, back-feed, origin and code page from their stored names; a
// name not known keeps the value the component has.
void aplicarNomes(TFiscalETQ& AEtq, const QString& AModelo, const QString& ADPI, const QString& ABackFeed,
                  const QString& AOrigem, const QString& APagina)
{
    TEtqModelo modelo = AEtq.Modelo();
    TEtqDPI dpi = AEtq.DPI();
    TEtqBackFeed backFeed = AEtq.BackFeed();
    TEtqOrigem origem = AEtq.Origem();
    TEtqPaginaCodigo pagina = AEtq.PaginaDeCodigo();
    LerNomeEtq(AModelo, modelo);
    LerNomeEtq(ADPI, dpi);
    LerNomeEtq(ABackFeed, backFeed);
    LerNomeEtq(AOrigem, origem);
    LerNomeEtq(APagina, pagina);
    AEtq.SetModelo(modelo);
    AEtq.SetDPI(dpi);
    AEtq.SetBackFeed(backFeed);
    AEtq.SetOrigem(origem);
    AEtq.SetPaginaDeCodigo(pagina);
}

} // namespace

// The one test that chooses between the two print routes; configuration and the screen both use
// it, so they agree on the same port.
bool PortaImpressoraPDF(const QString& APorta) { return APorta.contains(QLatin1String("PDF"), Qt::CaseInsensitive); }

// Prepares the component for one layout: deactivates it, applies the settings and activates it
// last, so that it starts with all of them in place. For a PDF port, fixed values replace the
// stored names just applied.
void ConfigurarImpressoraEtiqueta(TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo)
{
    AEtq.Desativar();
    aplicarNomes(AEtq, AModelo.MODELO, AModelo.DPI, AModelo.BACKFEED, AModelo.ORIGEM, AModelo.PAG_CODIGO);
    AEtq.SetPorta(AModelo.PORTA);
    AEtq.SetLimparMemoria(true);
    if (PortaImpressoraPDF(AModelo.PORTA)) {
        AEtq.SetModelo(TEtqModelo::etqEscLabel);
        AEtq.SetDPI(TEtqDPI::dpi203);
        AEtq.SetBackFeed(TEtqBackFeed::bfNone);
        AEtq.SetOrigem(TEtqOrigem::ogNone);
        AEtq.SetPaginaDeCodigo(TEtqPaginaCodigo::pceNone);
        AEtq.SetTemperatura(0);
        AEtq.SetVelocidade(0);
    } else {
        AEtq.SetTemperatura(10);
        AEtq.SetVelocidade(-1);
    }
    AEtq.SetUnidade(TEtqUnidade::etqMilimetros);
    AEtq.SetMargemEsquerda(inteiro(AModelo.ESQUERDA));
    // The width covers the whole strip: a margin of 2 and three columns of 33 give 101. The margin
    // is rounded here exactly as in the line before, so the two figures agree.
    AEtq.SetTamanhoEtiqueta(inteiro(AModelo.ESQUERDA) + std::max(AModelo.COLUNAS, 1) * AModelo.LARGURA, AModelo.ALTURA);
    AEtq.Ativar();
}

// A unit of measure is returned in lower case, so "KG" gives "kg". Another unit, such as "UN",
// gives "kg" when the product's BALANCA says "SIM" and otherwise nothing.
QString UnidadeDoPreco(const TLinhaFila& ALinha)
{
    static const QStringList medidas{QStringLiteral("KG"), QStringLiteral("G"),  QStringLiteral("GR"), QStringLiteral("MG"),
                                     QStringLiteral("L"),  QStringLiteral("LT"), QStringLiteral("ML"), QStringLiteral("M"),
                                     QStringLiteral("MT"), QStringLiteral("CM"), QStringLiteral("M2"), QStringLiteral("M3")};
    const QString unidade = ALinha.value(QStringLiteral("UNIDADE")).toString().trimmed().toUpper();
    if (medidas.contains(unidade))
        return unidade.toLower();
    if (ALinha.value(QStringLiteral("BALANCA")).toString().trimmed().toUpper() == QLatin1String("SIM"))
        return QStringLiteral("kg");
    return {};
}

namespace {

// The price names the unit it is for.
QString comUnidade(const QString& ATexto, const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo)
{
    // Only the sale price gets a unit; the field name is compared without regard to case.
    if (ACampo.CAMPO.compare(QLatin1String("PRC_VENDA"), Qt::CaseInsensitive) != 0)
        return ATexto;
    const QString unidade = UnidadeDoPreco(ALinha);
    return unidade.isEmpty() ? ATexto : ATexto + QLatin1Char('/') + unidade;
}

} // namespace

// The text for the label component, with decimals formatted as money. The row is looked up by the
// field name in upper case, so its keys must be in upper case. A null or missing value gives an
// empty text.
QString TextoCampoEtiqueta(const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo)
{
    const QVariant valor = ALinha.value(ACampo.CAMPO.toUpper());
    if (valor.isNull())
        return {};
    const QString texto = ehDecimal(valor) ? core::formatMask(valor.toDouble(), QStringLiteral("R$ ,0.00")) : valor.toString();
    // The cut comes after the unit is added, so CARACTERES has to leave room for the unit too.
    return cortar(comUnidade(texto, ALinha, ACampo), ACampo.CARACTERES);
}

QString TextoCampoImpressora(const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo)
{
    const QVariant valor = ALinha.value(ACampo.CAMPO.toUpper());
    if (valor.isNull())
        return {};
    QString texto = valor.toString();
    // Plain decimals here, without currency sign or fixed places: 12.5 becomes "12,5" and 12.0
    // becomes "12".
    if (ehDecimal(valor))
        texto = QString::number(valor.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return cortar(comUnidade(texto, ALinha, ACampo), ACampo.CARACTERES);
}

// Picks the barcode type by length once the code has passed the GTIN check; a value without a type
// here tells the caller to print no bars.
std::optional<TBarraEtiqueta> BarraEtiqueta(const QString& ACodigo)
{
    const QString codigo = ACodigo.trimmed();
    if (!toolkit::GTINValido(codigo))
        return std::nullopt;
    switch (codigo.size()) {
    case 8: return TBarraEtiqueta{TEtqBarras::barEAN8, codigo};
    // A twelve-digit code becomes EAN-13 with a leading zero, which leaves its check digit valid
    // because the zero adds nothing to the sum.
    case 12: return TBarraEtiqueta{TEtqBarras::barEAN13, QLatin1Char('0') + codigo};
    case 13: return TBarraEtiqueta{TEtqBarras::barEAN13, codigo};
    case 14: return TBarraEtiqueta{TEtqBarras::barITF14, codigo};
    default: return std::nullopt;
    }
}

namespace {

// The words at blanks into lines of at most ACaracteres; a word longer than a line is cut where it
// no longer fits.
QStringList quebrar(const QStringList& APalavras, int ACaracteres)
{
    QStringList linhas;
    QString linha;
    // Each pass either adds the word to the line, cuts a piece off it or closes the line and tries
    // again on an empty one. A long word therefore starts on a fresh line: "ABCDEFGHIJ" at 4 gives
    // "ABCD", "EFGH" and "IJ". ACaracteres must be at least 1, or the cutting would never end.
    for (QString palavra : APalavras) {
        while (!palavra.isEmpty()) {
            const QString junto = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            if (junto.size() <= ACaracteres) {
                linha = junto;
                palavra.clear();
            } else if (linha.isEmpty()) {
                linhas << palavra.left(ACaracteres);
                palavra = palavra.mid(ACaracteres);
            } else {
                linhas << linha;
                linha.clear();
            }
        }
    }
    if (!linha.isEmpty())
        linhas << linha;
    return linhas;
}

bool temDigito(const QString& APalavra)
{
    return std::any_of(APalavra.cbegin(), APalavra.cend(), [](QChar c) { return c.isDigit(); });
}

// A word shortened to ATamanho characters, its cut marked: "CREMOSO" at 6 is "CREMO.".
QString encurtar(const QString& APalavra, int ATamanho)
{
    return APalavra.size() <= ATamanho ? APalavra : APalavra.left(ATamanho - 1) + QLatin1Char('.');
}

} // namespace

// Fits a text into ALinhas lines of ACaracteres, shortening words only when plain wrapping needs
// too many lines. A text that fits on one line comes back unchanged, blanks included; a longer one
// made only of blanks gives an empty list.
QStringList EncaixarTexto(const QString& ATexto, int ACaracteres, int ALinhas)
{
    const int porLinha = std::max(1, ACaracteres);
    const int cabem = std::max(1, ALinhas);
    if (ATexto.size() <= porLinha)
        return {ATexto};
    const QStringList palavras = ATexto.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Counts lines only: a word that wrapping splits across two lines still counts as fitting.
    const auto cabe = [&](const QStringList& p) { return quebrar(p, porLinha).size() <= cabem; };
    if (cabe(palavras))
        return quebrar(palavras, porLinha);

    // The end kept whole: the last word, with the number before a unit written apart ("2 KG").
    qsizetype fim = palavras.size() - 1;
    // In "ARROZ BRANCO 5 KG" the last word has no digit and the one before it has, so "5 KG" is
    // kept together and "ARROZ BRANCO" is left to be shortened.
    if (fim > 0 && !temDigito(palavras[fim]) && temDigito(palavras[fim - 1]))
        --fim;
    const QStringList final = palavras.mid(fim);
    const QStringList inicio = palavras.mid(0, fim);
    qsizetype maior = 0;
    for (const QString& p : inicio)
        maior = std::max(maior, p.size());

    // The first word (what the product is) and as many of the words nearest the end (its colour,
    // flavour, model: what tells it from its siblings) as there is room for, each shortened as
    // little as needed: first the words after the first (down to three letters and the mark) with
    // the first one whole, then all of them (down to two letters), at last the first word's
    // initial alone. Words left out are those right after the first, the cut marked on it.
    const auto tentar = [&](qsizetype AQuantas, bool APrimeiraInteira, int ATamanho) {
        QStringList tentativa;
        const qsizetype omitidas = inicio.size() - AQuantas; // right after the first word
        for (qsizetype i = 0; i < inicio.size(); ++i) {
            if (i > 0 && i <= omitidas)
                continue;
            tentativa << (i == 0 && APrimeiraInteira ? inicio[i] : encurtar(inicio[i], ATamanho));
            if (i == 0 && omitidas > 0 && !tentativa.last().endsWith(QLatin1Char('.')))
                tentativa.last() += QLatin1Char('.'); // words left out after it
        }
        return tentativa + final;
    };
    const struct
    {
        bool primeiraInteira;
        int menor;
    } passos[] = {{true, 4}, {false, 3}};
    // Keeping more words comes before shortening less. For "ARROZ BRANCO 5 KG" on one line of 15,
    // both words stay and size 4 gives "ARROZ BRA. 5 KG". On a line of 12 no size fits both, so
    // BRANCO is left out and the result is "ARROZ. 5 KG".
    for (const auto& passo : passos)
        for (qsizetype k = inicio.size(); k >= 1; --k)
            for (int tamanho = static_cast<int>(maior); tamanho >= passo.menor; --tamanho)
                if (const QStringList t = tentar(k, passo.primeiraInteira, tamanho); cabe(t))
                    return quebrar(t, porLinha);
    if (!inicio.isEmpty())
        if (const QStringList t = tentar(1, false, 2); cabe(t))
            return quebrar(t, porLinha);
    if (cabe(final))
        return quebrar(final, porLinha);
    // Not even the end fits: the room's characters, the last one marking the cut.
    QStringList linhas = quebrar(palavras, porLinha).mid(0, cabem);
    // There is a line to mark, because an empty word list has already returned and at least one
    // line is kept. "ABCDEFGHIJ" in one line of 4 ends as "ABC.".
    QString& ultima = linhas.last();
    ultima = ultima.left(porLinha - 1) + QLatin1Char('.');
    return linhas;
}

// Turns millimetres into characters and lines for one field. With a label 33 wide, a field at
// column 3 and characters 1.5 wide, a line holds 20 characters. A text within that count is
// returned as it is, without looking at the height.
QStringList LinhasNaEtiqueta(const TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo, const TCampoEtiqueta& ACampo,
                             const QString& ATexto, double AFolga)
{
    const int porLinha = std::max(1, static_cast<int>(std::floor(
                                         (AModelo.LARGURA - ACampo.COLUNA) / AEtq.LarguraCaractere(ACampo.FONTES) + 1e-9)));
    if (ATexto.size() <= porLinha)
        return {ATexto};
    double abaixo = AModelo.ALTURA;
    bool campoAbaixo = false; // the free band lies under the fields below; the lowest reaches it anyway
    for (const TCampoEtiqueta& outro : AModelo.Campos)
        if (outro.LINHA > ACampo.LINHA) {
            abaixo = std::min<double>(abaixo, outro.LINHA);
            campoAbaixo = true;
        }
    // Room runs from the field to the next lower one in the layout. AFolga is what is still free
    // at the bottom of the label, so the caller must pass what earlier fields have left of it.
    const double sala = abaixo - ACampo.LINHA + (campoAbaixo ? std::max(0.0, AFolga) : 0.0);
    // The small addition keeps a quotient such as 2.9999999999 from losing a line; at least one
    // line is granted even when the room is less than that.
    const int cabem = std::max(1, static_cast<int>(std::floor(sala / AEtq.AlturaLinha(ACampo.FONTES) + 1e-9)));
    return EncaixarTexto(ATexto, porLinha, cabem);
}

double FolgaEtiqueta(const TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo)
{
    const QString barra = NomeCampoCodigoBarra();
    double fundo = 0;
    for (const TCampoEtiqueta& campo : AModelo.Campos) {
        // A barcode with its digits under it; a text one line of its font.
        const double altura = campo.DESCRICAO == barra ? AModelo.BARRA_ALTURA + AEtq.AlturaLinha(campo.FONTES)
                                                       : AEtq.AlturaLinha(campo.FONTES);
        fundo = std::max(fundo, campo.LINHA + altura);
    }
    return std::max(0.0, AModelo.ALTURA - fundo);
}

void ImprimirFilaEtiquetas(TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila)
{
    const QString barra = NomeCampoCodigoBarra();
    const double folgaDoModelo = FolgaEtiqueta(AEtq, AModelo);
    // The fields top to bottom: a text that needs more lines than there is room for before the
    // next field takes them from the band free at the label's bottom, the fields under it moved
    // down by as much.
    QList<const TCampoEtiqueta*> campos;
    for (const TCampoEtiqueta& campo : AModelo.Campos)
        campos << &campo;
    // The stable sort keeps fields on one line in the layout's order, and equal lines end up
    // together, as the movement below requires.
    std::stable_sort(campos.begin(), campos.end(),
                     [](const TCampoEtiqueta* a, const TCampoEtiqueta* b) { return a->LINHA < b->LINHA; });
    porFaixas(AModelo, AFila, [&](const QList<std::pair<const TLinhaFila*, double>>& AFaixa, bool) {
        for (const auto& [linha, deslocamento] : AFaixa) {
            // Both the free height and the movement start afresh for each label, so a long text on
            // one label does not move its neighbour's fields.
            double folga = folgaDoModelo;
            double descer = 0;      // how far the fields from here down are moved
            int linhaAnterior = -1; // fields on one line move together
            double descerNaLinha = 0;
            for (const TCampoEtiqueta* campoAtual : campos) {
                // The movement caused by a line takes effect only when the next line begins, so
                // fields side by side stay level.
                if (campoAtual->LINHA != linhaAnterior) {
                    descer += descerNaLinha;
                    descerNaLinha = 0;
                    linhaAnterior = campoAtual->LINHA;
                }
                TCampoEtiqueta campo = *campoAtual;
                const double proprio = campo.LINHA; // the room is the layout's, the place moved
                campo.LINHA = static_cast<int>(std::ceil(proprio + descer - 1e-9));
                QString texto;
                if (campo.DESCRICAO == barra) {
                    TCampoEtiqueta inteiroValor = campo; // the barcode takes its whole value
                    inteiroValor.CARACTERES = 0;
                    const QString codigo = TextoCampoEtiqueta(*linha, inteiroValor).trimmed();
                    if (const std::optional<TBarraEtiqueta> b = BarraEtiqueta(codigo)) {
                        AEtq.ImprimirBarras(TEtqOrientacao::orNormal, b->Tipo, inteiro(AModelo.BARRA_LARGURA),
                                            inteiro(AModelo.BARRA_FINA), campo.LINHA, campo.COLUNA + deslocamento,
                                            b->Dados, inteiro(AModelo.BARRA_ALTURA), TEtqExibeCodigo::becSIM);
                        continue;
                    }
                    // The shop's own code: its digits, without bars that would read as another.
                    if (codigo.isEmpty() || codigo.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0)
                        continue;
                    texto = codigo;
                } else {
                    texto = TextoCampoEtiqueta(*linha, campo);
                }
                // The layout's field is passed, not the moved copy, so the room is measured
                // between the original positions and the free height is counted just once.
                const QStringList linhas = LinhasNaEtiqueta(AEtq, AModelo, *campoAtual, texto, folga);
                {
                    double abaixo = AModelo.ALTURA;
                    for (const TCampoEtiqueta& outro : AModelo.Campos)
                        if (outro.LINHA > campoAtual->LINHA)
                            abaixo = std::min<double>(abaixo, outro.LINHA);
                    const double usado = abaixo >= AModelo.ALTURA
                                             ? 0.0
                                             : linhas.size() * AEtq.AlturaLinha(campo.FONTES) - (abaixo - proprio);
                    if (usado > 0) {
                        descerNaLinha = std::max(descerNaLinha, std::min(usado, folga));
                        folga -= std::min(usado, folga);
                    }
                }
                for (qsizetype k = 0; k < linhas.size(); ++k)
                    AEtq.ImprimirTexto(TEtqOrientacao::orNormal, campo.FONTES, 1, 1,
                                       campo.LINHA + k * AEtq.AlturaLinha(campo.FONTES), campo.COLUNA + deslocamento,
                                       linhas[k], 0, false);
            }
        }
        // Each queue row is one label: the strip goes out once.
        AEtq.Imprimir(1, 0);
        AEtq.Desativar();
    });
}

TLocalizadorImpressora DefinirLocalizadorImpressora(TLocalizadorImpressora ALocalizador)
{
    // The old locator is returned so that the caller can put it back later; an empty one restores
    // the default search.
    std::lock_guard trava(travaLocalizador());
    TLocalizadorImpressora anterior = localizadorAtual();
    localizadorAtual() = ALocalizador ? std::move(ALocalizador) : TLocalizadorImpressora(localizarNoComputador);
    return anterior;
}

bool LocalizarImpressora(const QString& ANome, QPrinter& AImpressora)
{
    TLocalizadorImpressora l;
    {
        // The locator is copied under the lock and called after its release, so a slow search does
        // not hold up others, and a locator that sets another one does not deadlock.
        std::lock_guard trava(travaLocalizador());
        l = localizadorAtual();
    }
    return l(ANome, AImpressora);
}

// False means the printer was not found; a printer that is found but cannot start throws instead.
// Each strip takes a page of its own, and an empty queue draws nothing.
bool ImprimirFilaImpressora(const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila)
{
    QPrinter impressora;
    if (!LocalizarImpressora(AModelo.PORTA, impressora))
        return false;
    impressora.setDocName(QStringLiteral("Etiquetas"));
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw core::InvalidOperation(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".").arg(AModelo.PORTA));
    porFaixas(AModelo, AFila, [&](const QList<std::pair<const TLinhaFila*, double>>& AFaixa, bool APrimeira) {
        // Starting the painter already opens the first page, so only later strips ask for a new
        // one.
        if (!APrimeira)
            impressora.newPage();
        for (const auto& [linha, deslocamento] : AFaixa) {
            for (const TCampoEtiqueta& campo : AModelo.Campos) {
                QFont fonte = pintor.font();
                bool ok = false;
                const int pontos = campo.FONTES.trimmed().toInt(&ok);
                if (ok && pontos > 0)
                    fonte.setPointSize(pontos);
                // The painter keeps its font from one field to the next, so these three are set
                // each time, whether on or off.
                fonte.setBold(campo.NEGRITO);
                fonte.setItalic(campo.ITALICO);
                fonte.setUnderline(campo.SUBLINHADO);
                pintor.setFont(fonte);
                const int x = inteiro((deslocamento + campo.COLUNA) * 10);
                const int y = campo.LINHA * 10;
                // The very large rectangle leaves only its corner in effect: texts are neither
                // wrapped nor fitted on this route.
                pintor.drawText(QRect(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                TextoCampoImpressora(*linha, campo));
            }
        }
    });
    pintor.end();
    return true;
}

// Prints the preview's samples side by side as one strip and returns the failure instead of
// throwing it. The stage tells whether the printer could not be set up or the printing itself
// failed.
TResultadoTesteEtiqueta ImprimirTesteEtiqueta(TFiscalETQ& AEtq, const TAjustesTesteEtiqueta& AAjustes,
                                              const TPreviaEtiqueta& APrevia, int ACopias)
{
    TResultadoTesteEtiqueta resultado;
    struct Desativa
    {
        TFiscalETQ& e;
        // Runs on each way out, so the component is inactive after the test, whether it worked or
        // not.
        ~Desativa() { e.Desativar(); }
    } desativa{AEtq};
    try {
        AEtq.Desativar();
        aplicarNomes(AEtq, AAjustes.MODELO, AAjustes.DPI, AAjustes.BACKFEED, AAjustes.ORIGEM, AAjustes.PAG_CODIGO);
        AEtq.SetPorta(AAjustes.PORTA);
        AEtq.SetLimparMemoria(true);
        AEtq.SetTemperatura(10);
        AEtq.SetVelocidade(-1);
        AEtq.SetUnidade(TEtqUnidade::etqMilimetros);
        AEtq.SetMargemEsquerda(0);
        // With no samples the width of one label is used, so the strip is never zero wide for that
        // reason.
        AEtq.SetTamanhoEtiqueta(std::max<qsizetype>(APrevia.Amostras.size(), 1) * AAjustes.LARGURA, AAjustes.ALTURA);
        AEtq.Ativar();
    } catch (const std::exception& erro) {
        resultado.Etapa = TResultadoTesteEtiqueta::TEtapa::Ativacao;
        resultado.Erro = core::messageOf(erro);
        return resultado;
    }
    try {
        const bool fonteNumero = AEtq.Modelo() == TEtqModelo::etqPpla || AEtq.Modelo() == TEtqModelo::etqPplb;
        for (qsizetype k = 0; k < APrevia.Amostras.size(); ++k) {
            const TAmostraEtiqueta& amostra = APrevia.Amostras[k];
            const double deslocamento = k * AAjustes.LARGURA;
            for (qsizetype t = 0; t < amostra.Textos.size(); ++t) {
                const TElementoPrevia& texto = amostra.Textos[t];
                if (!texto.Visivel)
                    continue;
                QString fonte = texto.FONTES;
                // For these two printer models, texts after the first need a font number: " 3 " is
                // sent as "3", and a name that is no number becomes "2". The first text keeps its
                // font as given.
                if (t > 0 && fonteNumero) {
                    bool ok = false;
                    const int n = texto.FONTES.trimmed().toInt(&ok);
                    fonte = QString::number(ok ? n : 2);
                }
                AEtq.ImprimirTexto(TEtqOrientacao::orNormal, fonte, 1, 1, texto.LINHA, texto.COLUNA + deslocamento,
                                   texto.Texto);
            }
            if (amostra.Barra.Visivel)
                AEtq.ImprimirBarras(TEtqOrientacao::orNormal, TEtqBarras::barEAN13, inteiro(AAjustes.BARRA_LARGURA),
                                    inteiro(AAjustes.BARRA_FINA), amostra.Barra.LINHA,
                                    amostra.Barra.COLUNA + deslocamento,
                                    k == 0 ? QStringLiteral("9788543105932") : QStringLiteral("9788543105933"),
                                    inteiro(AAjustes.BARRA_ALTURA), TEtqExibeCodigo::becSIM);
        }
        AEtq.Imprimir(ACopias, 0);
    } catch (const std::exception& erro) {
        resultado.Etapa = TResultadoTesteEtiqueta::TEtapa::Impressao;
        resultado.Erro = core::messageOf(erro);
    }
    return resultado;
}

// Zero stands for an entry that cannot be used: empty, not a number, too large for an int, zero or
// negative. " 3 " gives 3.
int LerCopiasTeste(const QString& ATexto)
{
    bool ok = false;
    const int n = ATexto.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace tolv::operations
