#include "operations/etiquetas/ImpressaoEtiquetas.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/devices/FiscalETQ.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <mutex>

namespace tolv::operations {

using namespace devices;

namespace {

bool localizarNoComputador(const QString& ANome, QPrinter& AImpressora)
{
    if (!QPrinterInfo::availablePrinterNames().contains(ANome))
        return false;
    AImpressora.setPrinterName(ANome);
    return true;
}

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

bool ehDecimal(const QVariant& AValor) { return AValor.typeId() == QMetaType::Double; }

QString cortar(const QString& ATexto, int ACaracteres) { return ACaracteres > 0 ? ATexto.left(ACaracteres) : ATexto; }

int inteiro(double AValor) { return static_cast<int>(std::lround(AValor)); }

// Rows [AInicio, AInicio + colunas) of the queue, with their offsets.
template <typename F>
void porFaixas(const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila, F AFaixa)
{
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

bool PortaImpressoraPDF(const QString& APorta) { return APorta.contains(QLatin1String("PDF"), Qt::CaseInsensitive); }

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
    AEtq.Ativar();
}

QString TextoCampoEtiqueta(const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo)
{
    const QVariant valor = ALinha.value(ACampo.CAMPO.toUpper());
    if (valor.isNull())
        return {};
    const QString texto = ehDecimal(valor) ? core::formatMask(valor.toDouble(), QStringLiteral("R$ ,0.00")) : valor.toString();
    return cortar(texto, ACampo.CARACTERES);
}

QString TextoCampoImpressora(const TLinhaFila& ALinha, const TCampoEtiqueta& ACampo)
{
    const QVariant valor = ALinha.value(ACampo.CAMPO.toUpper());
    if (valor.isNull())
        return {};
    QString texto = valor.toString();
    if (ehDecimal(valor))
        texto = QString::number(valor.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return cortar(texto, ACampo.CARACTERES);
}

void ImprimirFilaEtiquetas(TFiscalETQ& AEtq, const TModeloEtiqueta& AModelo, const QList<TLinhaFila>& AFila)
{
    const QString barra = NomeCampoCodigoBarra();
    porFaixas(AModelo, AFila, [&](const QList<std::pair<const TLinhaFila*, double>>& AFaixa, bool) {
        for (const auto& [linha, deslocamento] : AFaixa) {
            for (const TCampoEtiqueta& campo : AModelo.Campos) {
                if (campo.DESCRICAO == barra) {
                    TCampoEtiqueta inteiroValor = campo; // the barcode takes its whole value
                    inteiroValor.CARACTERES = 0;
                    AEtq.ImprimirBarras(TEtqOrientacao::orNormal, TEtqBarras::barEAN13, inteiro(AModelo.BARRA_LARGURA),
                                        inteiro(AModelo.BARRA_FINA), campo.LINHA, campo.COLUNA + deslocamento,
                                        TextoCampoEtiqueta(*linha, inteiroValor),
                                        inteiro(AModelo.BARRA_ALTURA), TEtqExibeCodigo::becSIM);
                } else {
                    AEtq.ImprimirTexto(TEtqOrientacao::orNormal, campo.FONTES, 1, 1, campo.LINHA,
                                       campo.COLUNA + deslocamento, TextoCampoEtiqueta(*linha, campo), 0, false);
                }
            }
        }
        // Each queue row is one label: the strip goes out once.
        AEtq.Imprimir(1, 0);
        AEtq.Desativar();
    });
}

TLocalizadorImpressora DefinirLocalizadorImpressora(TLocalizadorImpressora ALocalizador)
{
    std::lock_guard trava(travaLocalizador());
    TLocalizadorImpressora anterior = localizadorAtual();
    localizadorAtual() = ALocalizador ? std::move(ALocalizador) : TLocalizadorImpressora(localizarNoComputador);
    return anterior;
}

bool LocalizarImpressora(const QString& ANome, QPrinter& AImpressora)
{
    TLocalizadorImpressora l;
    {
        std::lock_guard trava(travaLocalizador());
        l = localizadorAtual();
    }
    return l(ANome, AImpressora);
}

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
        if (!APrimeira)
            impressora.newPage();
        for (const auto& [linha, deslocamento] : AFaixa) {
            for (const TCampoEtiqueta& campo : AModelo.Campos) {
                QFont fonte = pintor.font();
                bool ok = false;
                const int pontos = campo.FONTES.trimmed().toInt(&ok);
                if (ok && pontos > 0)
                    fonte.setPointSize(pontos);
                fonte.setBold(campo.NEGRITO);
                fonte.setItalic(campo.ITALICO);
                fonte.setUnderline(campo.SUBLINHADO);
                pintor.setFont(fonte);
                const int x = inteiro((deslocamento + campo.COLUNA) * 10);
                const int y = campo.LINHA * 10;
                pintor.drawText(QRect(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                TextoCampoImpressora(*linha, campo));
            }
        }
    });
    pintor.end();
    return true;
}

TResultadoTesteEtiqueta ImprimirTesteEtiqueta(TFiscalETQ& AEtq, const TAjustesTesteEtiqueta& AAjustes,
                                              const TPreviaEtiqueta& APrevia, int ACopias)
{
    TResultadoTesteEtiqueta resultado;
    struct Desativa
    {
        TFiscalETQ& e;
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

int LerCopiasTeste(const QString& ATexto)
{
    bool ok = false;
    const int n = ATexto.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace tolv::operations
