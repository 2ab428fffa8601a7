/*
 * Reads values out of XML by searching its text, with no parser behind it. CarregarArquivo fills
 * Arquivo, rExtrai cuts a group out of one level into the next and leaves it in Grupo, and rCampo,
 * rCampoCNPJCPF and rAtributo then search Grupo. Loading leaves Grupo and the levels as they were,
 * so rExtrai at level 1, or GroupRestore with nothing stored, has to run before fields of the new
 * text can be read.
 */
#include "fiscal/model/Leitor.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/LeituraGrupo.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

namespace tolv::fiscal {

using namespace campo;

namespace {

int Pos(const QString& sub, const QString& s, qsizetype desde = 0)
{
    return static_cast<int>(s.indexOf(sub, desde)) + 1; // 1-based, 0 when absent
}

// Two digits (or four) at a 1-based position; -1 when they are not a number.
int Parte(const QString& texto, int posicao, int tamanho)
{
    const QString parte = texto.mid(posicao - 1, tamanho);
    if (parte.size() != tamanho)
        return -1;
    // toInt alone would accept a sign and read "-3" as a number.
    for (QChar c : parte)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return parte.toInt();
}

[[noreturn]] void DataInvalida(const QString& texto)
{
    throw tolv::core::ConversionError(QStringLiteral("'%1' não é uma data/hora válida").arg(texto));
}

QDate Data(const QString& texto, int ano, int mes, int dia)
{
    const QDate data(ano, mes, dia);
    // The sign tests catch the -1 of Parte. The year needs its own test because QDate accepts
    // negative years.
    if (ano < 0 || mes < 0 || dia < 0 || !data.isValid())
        DataInvalida(texto);
    return data;
}

// A time part absent from the text counts as 0.
QTime Hora(const QString& texto, int inicio, int passo)
{
    // Reads at inicio, inicio + passo and inicio + 2 * passo: from 1, "10:20:30" with step 3 is
    // read at 1, 4 and 7, and "102030" with step 2 at 1, 3 and 5. An hour of 25 still fails
    // isValid below.
    auto parte = [&](int i) {
        const int v = Parte(texto, inicio + i * passo, 2);
        return v < 0 ? 0 : v;
    };
    const QTime hora(parte(0), parte(1), parte(2));
    if (!hora.isValid())
        DataInvalida(texto);
    return hora;
}

} // namespace

QString DecodificarTexto(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

QString TextoEmLinhas(const QByteArray& bytes)
{
    QString texto = DecodificarTexto(bytes);
    // CR LF goes first, or the next line would turn one break into two. "a\r\nb\rc" ends up as
    // three lines, each closed by CR LF.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texto.isEmpty())
        return texto;
    if (!texto.endsWith(QLatin1Char('\n')))
        texto += QLatin1Char('\n');
    texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return texto;
}

QString LerArquivoEmLinhas(const QString& CaminhoArquivo)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw tolv::core::FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                        .arg(CaminhoArquivo, arquivo.errorString()));
    return TextoEmLinhas(arquivo.readAll());
}

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo)
{
    Arquivo = LerArquivoEmLinhas(CaminhoArquivo);
    return true;
}

bool TLeitor::CarregarArquivo(QIODevice& Stream)
{
    Arquivo = DecodificarTexto(Stream.readAll());
    return true;
}

QString TLeitor::rExtrai(int nivel, const QString& TagInicio, const QString& TagFim, int item)
{
    if (nivel < 1 || nivel > 10)
        throw tolv::core::ArgumentError(QStringLiteral("Nível de leitura inválido: %1").arg(nivel));
    const QString fim = TagFim.isEmpty() ? TagInicio : TagFim;
    const QString fechamento = QStringLiteral("</") + fim + QLatin1Char('>');
    QString texto = nivel == 1 ? Arquivo : FNivel[static_cast<size_t>(nivel - 1)];

    QString resultado;
    bool achou = true;
    // Skips item - 1 groups by dropping the text through their closing tags: item 3 starts after
    // the second "</det>". With too few closings achou turns false and the result is empty. An
    // item below 1 acts as 1.
    for (int i = 1; i < item && achou; ++i) {
        const qsizetype p = texto.indexOf(fechamento);
        achou = p >= 0;
        if (achou)
            texto = texto.mid(p + fechamento.size());
    }
    if (achou) {
        qsizetype corte = texto.indexOf(fechamento);
        if (corte >= 0) {
            corte += fechamento.size();
        } else {
            // Covers a closing tag that goes on after a colon: "soap" also accepts "</soap:Body>"
            // and cuts after its '>'.
            corte = texto.indexOf(QStringLiteral("</") + fim + QLatin1Char(':'));
            if (corte >= 0) {
                const qsizetype maior = texto.indexOf(QLatin1Char('>'), corte);
                corte = maior < 0 ? texto.size() : maior + 1;
            }
        }
        if (corte >= 0) {
            // Cutting the tail first keeps the opening tag of a later group from matching below.
            texto.truncate(corte);
            qsizetype inicio = -1;
            // The character after the name keeps "det" from matching "<detPag>"; the earliest of
            // the three forms wins.
            for (QChar depois : {QLatin1Char('>'), QLatin1Char(' '), QLatin1Char(':')}) {
                const qsizetype p = texto.indexOf(QLatin1Char('<') + TagInicio + depois);
                if (p >= 0 && (inicio < 0 || p < inicio))
                    inicio = p;
            }
            if (inicio >= 0)
                resultado = texto.mid(inicio);
        }
    }
    // An absent group is stored too, so later reads find nothing instead of values of the previous
    // group.
    FNivel[static_cast<size_t>(nivel)] = resultado;
    Grupo = resultado;
    return resultado;
}

QVariant TLeitor::rCampo(TFiscalTipoCampo Tipo, const QString& TAG, const QString& TAGparada) const
{
    using T = TFiscalTipoCampo;
    // Tags are compared in upper case, so their case does not matter; the content is cut from
    // Grupo itself and keeps its letters.
    const QString grupo = Grupo.toUpper();
    const QString abertura = QLatin1Char('<') + TAG.toUpper() + QLatin1Char('>');
    const QString fechamento = QStringLiteral("</") + TAG.toUpper() + QLatin1Char('>');
    const int pos = Pos(abertura, grupo);
    int marca;
    if (!TAGparada.isEmpty()) {
        marca = Pos(QLatin1Char('<') + TAGparada.toUpper() + QLatin1Char('>'), grupo);
        // A stop tag that is absent must not block the read, and marca equal to pos passes the
        // test below.
        if (marca == 0)
            marca = pos;
    } else {
        marca = Pos(fechamento, grupo);
    }

    QString conteudo;
    // Fails when the stop tag opens before TAG, when neither is found and, with no stop tag given,
    // when TAG opens but has no closing (marca 0).
    if (marca >= pos && !(pos == 0 && marca == 0)) {
        int inicio = 0; // 1-based position of the first character of the content
        if (pos > 0) {
            inicio = pos + static_cast<int>(abertura.size());
        } else {
            // Without a bare opening tag, as when it carries attributes, the content starts after
            // the last '>' before marca. In '<v a="1">5</v>' the closing is at 11, that '>' at 9
            // and the content at 10.
            const int maior = static_cast<int>(grupo.lastIndexOf(QLatin1Char('>'), marca - 2)) + 1;
            inicio = maior > 0 ? maior + 1 : 0;
        }
        if (inicio > 0) {
            // Searching from the content on skips closings further up. For "<A>5</A>" inicio is 4
            // and fim is 5, so one character is taken.
            const int fim = Pos(fechamento, grupo, inicio - 1);
            if (fim > 0)
                conteudo = Aparar(Grupo.mid(inicio - 1, fim - inicio));
        }
    }

    switch (Tipo) {
    case T::tcStr: return DecodificarEntidades(conteudo);
    case T::tcEsp: return conteudo;
    case T::tcInt:
    case T::tcInt64: return InteiroLido(conteudo, Tipo);
    case T::tcDe1:
    case T::tcDe2:
    case T::tcDe3:
    case T::tcDe4:
    case T::tcDe5:
    case T::tcDe6:
    case T::tcDe7:
    case T::tcDe8:
    case T::tcDe10: return LerDecimal(conteudo, CasasDecimais(Tipo), FloatIsIntString);
    case T::tcHor: return conteudo.isEmpty() ? QTime() : Hora(conteudo, 1, 3);
    case T::tcHorCFe: return conteudo.isEmpty() ? QTime() : Hora(conteudo, 1, 2);
    default: break;
    }
    if (Tipo == T::tcDat || Tipo == T::tcDatHor || Tipo == T::tcDatCFe || Tipo == T::tcDatHorCFe ||
        Tipo == T::tcDatVcto || Tipo == T::tcDatBol) {
        if (conteudo.isEmpty())
            return QDateTime();
        const QString& c = conteudo;
        switch (Tipo) {
        case T::tcDat: return QDateTime(Data(c, Parte(c, 1, 4), Parte(c, 6, 2), Parte(c, 9, 2)), QTime(0, 0));
        case T::tcDatHor:
            if (c.contains(QLatin1Char('/'))) {
                const QDate data = Data(c, Parte(c, 7, 4), Parte(c, 4, 2), Parte(c, 1, 2));
                // The separator after the date is optional: the time of "15/03/2024 10:20" starts
                // at 12, that of "15/03/202410:20" at 11.
                const bool separado = c.size() > 10 && (c[10] == QLatin1Char('T') || c[10] == QLatin1Char(' '));
                return QDateTime(data, Hora(c, separado ? 12 : 11, 3));
            }
            return leitura::DataHoraDoTexto(Data(c, Parte(c, 1, 4), Parte(c, 6, 2), Parte(c, 9, 2)), Hora(c, 12, 3), c);
        case T::tcDatCFe: return QDateTime(Data(c, Parte(c, 1, 4), Parte(c, 5, 2), Parte(c, 7, 2)), QTime(0, 0));
        case T::tcDatHorCFe:
            return QDateTime(Data(c, Parte(c, 1, 4), Parte(c, 5, 2), Parte(c, 7, 2)), Hora(c, 9, 2));
        case T::tcDatVcto: return QDateTime(Data(c, Parte(c, 7, 4), Parte(c, 4, 2), Parte(c, 1, 2)), QTime(0, 0));
        default: return QDateTime(Data(c, Parte(c, 5, 4), Parte(c, 3, 2), Parte(c, 1, 2)), QTime(0, 0)); // tcDatBol
        }
    }
    throw tolv::core::Error(QStringLiteral("Tag <%1> com conteúdo inválido. %2").arg(TAG, conteudo));
}

QString TLeitor::rCampoCNPJCPF(const QString& TAGparada) const
{
    const QString cnpj = rCampo(TFiscalTipoCampo::tcStr, QStringLiteral("CNPJ"), TAGparada).toString();
    if (!Aparar(cnpj).isEmpty())
        return cnpj;
    return rCampo(TFiscalTipoCampo::tcStr, QStringLiteral("CPF"), TAGparada).toString();
}

QString TLeitor::rAtributo(const QString& Atributo, const QString& Tag) const
{
    qsizetype desde = 0;
    if (!Tag.isEmpty()) {
        const qsizetype p = Grupo.indexOf(Tag);
        if (p >= 0)
            desde = p;
    }
    qsizetype p = -1;
    qsizetype tamanho = 0;
    if (Atributo.endsWith(QLatin1Char('='))) {
        p = Grupo.indexOf(Atributo, desde);
        tamanho = Atributo.size();
    } else {
        // The name followed directly by '=' is looked for through the rest of Grupo before the
        // spaced form, as in 'Id = "x"'.
        for (const QString& busca : {Atributo + QLatin1Char('='), Atributo + QLatin1Char(' ')}) {
            p = Grupo.indexOf(busca, desde);
            if (p >= 0) {
                tamanho = busca.size();
                break;
            }
        }
    }
    if (p < 0)
        return QString();
    const qsizetype depois = p + tamanho;
    const qsizetype dupla = Grupo.indexOf(QLatin1Char('"'), depois);
    const qsizetype simples = Grupo.indexOf(QLatin1Char('\''), depois);
    qsizetype abre = dupla;
    // The nearest quote of either kind opens the value and the next one of the same kind closes
    // it, so an apostrophe inside double quotes is kept.
    if (simples >= 0 && (dupla < 0 || simples < dupla))
        abre = simples;
    if (abre < 0)
        return QString();
    const qsizetype fecha = Grupo.indexOf(Grupo[abre], abre + 1);
    if (fecha < 0)
        return QString();
    return DecodificarEntidades(Grupo.mid(abre + 1, fecha - abre - 1));
}

int TLeitor::PosLast(const QString& SubStr, const QString& S)
{
    // An empty SubStr counts as absent, where lastIndexOf would report a match.
    if (SubStr.isEmpty())
        return 0;
    return static_cast<int>(S.lastIndexOf(SubStr)) + 1;
}

// The levels in FNivel are left alone, so a following rExtrai still cuts from them or from
// Arquivo, not from the restored Grupo.
void TLeitor::GroupRestore(bool ARemoveLast)
{
    if (FGrupos.isEmpty()) {
        Grupo = Arquivo;
        return;
    }
    Grupo = FGrupos.last();
    if (ARemoveLast)
        FGrupos.removeLast();
}

} // namespace tolv::fiscal
