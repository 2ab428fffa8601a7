/*
 * Appends tags and formatted fields to ArquivoFormatoXML, so calls must come in document order and
 * the caller closes the groups it opens. wGrupo maintains two pieces of state, the path of open
 * groups and the indentation level; wAlerta puts the path into its lines, and Recuo turns the
 * level into blanks for wGrupo and wCampo. Each field passes through wCampo, which formats, checks
 * and alerts before it writes, and the CNPJ and CPF methods add a test of the number after it.
 * SalvarArquivo writes the collected text at the end.
 */
#include "fiscal/model/Gerador.h"

#include "fiscal/model/CampoXml.h"
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"


namespace tolv::fiscal {

using namespace campo;

namespace {

const QString kQuebra = QStringLiteral("\r\n");

// True when the tag text begins with one of the list's non-empty entries.
bool Corresponde(const QString& tag, const QString& lista)
{
    // Empty entries are skipped because every text starts with an empty one, and the outer "|"
    // marks would then match any tag. Matching is by beginning: the entry "det" also covers
    // "detPag" and "det nItem=...".
    for (const QString& entrada : lista.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (tag.startsWith(entrada))
            return true;
    return false;
}

} // namespace

QString TGerador::Recuo() const
{
    // The level can drop below zero, as wGrupo lowers it for listed tags; such a level simply
    // gives no indent. With the default size of 3, level 2 gives 6 blanks.
    return QString(std::max(0, Opcoes.TamanhoIdentacao * FNivel), QLatin1Char(' '));
}

void TGerador::wGrupo(const QString& TAG, const QString& ID, bool Identar)
{
    const bool fechamento = TAG.startsWith(QLatin1Char('/'));
    const bool vazio = !fechamento && TAG.endsWith(QLatin1Char('/'));
    // The prefix goes after the slash, so with the prefix "ns:" the tag "/a" becomes "/ns:a". No
    // colon is added, so Prefixo must bring its own.
    const QString nome = fechamento ? QLatin1Char('/') + Prefixo + TAG.mid(1) : Prefixo + TAG;

    // The lists are compared with TAG before the prefix is added, and a closing tag matches only
    // an entry that itself begins with "/". Empty elements stay out of the path because no closing
    // call follows them.
    if (!Corresponde(TAG, FIgnorarTagNivel) && !vazio) {
        // The path keeps names only, so that a start tag with attributes matches its end tag.
        const QString simples = (fechamento ? nome.mid(1) : nome).section(QLatin1Char(' '), 0, 0);
        const QString marca = QLatin1Char('<') + simples + QLatin1Char('>');
        if (!fechamento) {
            // Opening "a" and then "b" leaves "<a><b>", which is what an alert raised at that
            // point shows.
            FTagNivel += marca;
        } else if (TAG == QLatin1String("/det")) {
            // Closing an item cuts the path from the last "<det" onwards, so groups still open
            // inside it go too: "<a><det><b>" becomes "<a>".
            const qsizetype p = FTagNivel.lastIndexOf(QStringLiteral("<det"));
            if (p >= 0)
                FTagNivel.truncate(p);
        } else {
            // The innermost group of that name is removed: closing "a" in "<a><b><a>" leaves
            // "<a><b>". A name that is not in the path changes nothing.
            const qsizetype p = FTagNivel.lastIndexOf(marca);
            if (p >= 0)
                FTagNivel.remove(p, marca.size());
        }
    }
    // Happens with IdentarXML off as well, and before the tag is written, so a listed tag is
    // itself placed one level further left.
    if (Corresponde(TAG, FIgnorarTagIdentacao))
        --FNivel;

    const QString texto = QLatin1Char('<') + nome + QLatin1Char('>');
    // A closing tag lowers the level before it is written and an opening one raises it afterwards,
    // so both stand in the same column and their contents one step deeper. With Identar false the
    // level stays as it is.
    if (Opcoes.IdentarXML) {
        if (Identar && fechamento)
            --FNivel;
        ArquivoFormatoXML += Recuo() + texto + kQuebra;
        if (Identar && !fechamento && !vazio)
            ++FNivel;
    } else {
        ArquivoFormatoXML += texto;
    }
    Q_UNUSED(ID);
}

void TGerador::wCampo(TFiscalTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      const QVariant& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    // A negative count leaves before the checks, so the field raises no alert.
    if (ocorrencias < 0)
        return;
    const QString id = Aparar(ID);
    const QString tag = Aparar(TAG);
    const QString nome = Prefixo + tag;
    const CampoFormatado campo = FormatarCampo(Tipo, valor, min, max, ocorrencias, Opcoes.SuprimirDecimais,
                                               Opcoes.DecimalChar, Formatador::Gerador);
    if (campo.conteudoInvalido)
        wAlerta(id, tag, Descricao, kConteudoInvalido);
    // Can be called without a test, because wAlerta drops a blank message.
    wAlerta(id, tag, Descricao, MensagemTamanho(campo, ocorrencias, valor, Formatador::Gerador));
    // The alerts are already recorded here, so validation reports the same field problems as
    // writing does.
    if (Opcoes.SomenteValidar)
        return;

    // Atributo is inserted as raw text after one blank, so it must come complete with its quotes,
    // as in versao="1"; the tree writer takes a name and a value instead.
    const QString atributo = Atributo.isEmpty() ? QString() : QLatin1Char(' ') + Atributo;
    if (campo.vazio) {
        // An empty value is written only for a count of exactly 1.
        if (ocorrencias != 1)
            return;
        if (Opcoes.IdentarXML) {
            const QString vazio = Opcoes.TagVaziaNoFormatoResumido
                                      ? QLatin1Char('<') + nome + QStringLiteral("/>")
                                      : QLatin1Char('<') + nome + QStringLiteral("></") + nome + QLatin1Char('>');
            ArquivoFormatoXML += Recuo() + vazio + kQuebra;
        } else {
            ArquivoFormatoXML += Opcoes.TagVaziaNoFormatoResumido
                                     ? QLatin1Char('<') + nome + atributo + QStringLiteral("/>")
                                     : QLatin1Char('<') + nome + atributo + QStringLiteral("></") + nome + QLatin1Char('>');
        }
        return;
    }
    // With ParseTextoXML false the formatted text enters the markup with no further treatment
    // here, so the caller answers for its being valid XML content.
    const QString texto = ParseTextoXML ? TratarTexto(Opcoes.RetirarEspacos, campo.texto.ToString(),
                                                      Opcoes.RetirarAcentos, true, Opcoes.QuebraLinha, true)
                                        : campo.texto.ToString();
    const QString elemento = QLatin1Char('<') + nome + atributo + QLatin1Char('>') + texto + QStringLiteral("</") + nome +
                             QLatin1Char('>');
    ArquivoFormatoXML += Opcoes.IdentarXML ? Recuo() + elemento + kQuebra : elemento;
}

void TGerador::wCampoCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF, bool obrigatorio,
                             bool PreencheZeros)
{
    // Only digits count towards the length: "123.456.789-09" has 11 and becomes a CPF, while 12 or
    // more, or none, go to the CNPJ branch.
    QString numero = SoDigitos(Aparar(CNPJCPF));
    const qsizetype tamanho = numero.size();
    const int ocorrencias = obrigatorio ? 1 : 0;
    if (tamanho > 0 && tamanho <= 11) {
        if (PreencheZeros && tamanho != 11)
            numero = PreencherZeros(numero, 11);
        wCampo(TFiscalTipoCampo::tcStr, ID2, QStringLiteral("CPF"), 0, 11, ocorrencias, numero, QStringLiteral("CPF"));
        if (!tolv::toolkit::CPFValido(numero))
            wAlerta(ID2, QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    } else {
        // An empty number is padded only when mandatory; an optional one stays empty and writes
        // nothing.
        if (PreencheZeros && (obrigatorio || tamanho > 0) && tamanho != 14)
            numero = PreencherZeros(numero, 14);
        wCampo(TFiscalTipoCampo::tcStr, ID1, QStringLiteral("CNPJ"), 0, 14, ocorrencias, numero, QStringLiteral("CNPJ"));
        if (!numero.isEmpty() && !tolv::toolkit::CNPJValido(numero))
            wAlerta(ID1, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), kConteudoInvalido);
    }
    // Adds a joint alert under both ids when the number, after any padding, is still neither empty
    // nor 11 or 14 digits long.
    if (numero.size() != 0 && numero.size() != 11 && numero.size() != 14)
        wAlerta(ID1 + QLatin1Char('-') + ID2, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"), kConteudoInvalido);
}

void TGerador::wCampoCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio)
{
    // The number is disregarded for another country, and the count of 1 forces an empty element
    // even when obrigatorio is false.
    if (cPais != 1058) {
        wCampo(TFiscalTipoCampo::tcStr, ID, QStringLiteral("CNPJ"), 0, 0, 1, QString());
        return;
    }
    const QString numero = SoDigitos(Aparar(CNPJ));
    wCampo(TFiscalTipoCampo::tcEsp, ID, QStringLiteral("CNPJ"), 14, 14, obrigatorio ? 1 : 0, numero,
           QStringLiteral("CNPJ(MF)"));
    if (!tolv::toolkit::CNPJValido(numero))
        wAlerta(ID, QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
}

void TGerador::wCampoCPF(const QString& ID, const QString& CPF, int cPais, bool obrigatorio)
{
    if (cPais != 1058) {
        wCampo(TFiscalTipoCampo::tcStr, ID, QStringLiteral("CPF"), 0, 0, 1, QString());
        return;
    }
    const QString numero = SoDigitos(Aparar(CPF));
    // Minimum and maximum are both 11, so wCampo checks the exact length while CPFValido below
    // judges the number itself.
    wCampo(TFiscalTipoCampo::tcEsp, ID, QStringLiteral("CPF"), 11, 11, obrigatorio ? 1 : 0, numero,
           QStringLiteral("CPF"));
    if (!tolv::toolkit::CPFValido(numero))
        wAlerta(ID, QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
}

void TGerador::wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta)
{
    if (Aparar(Alerta).isEmpty())
        return;
    QString linha = FormatarAlerta(Opcoes.FormatoAlerta, ID, TAG, Descricao, Alerta);
    // The path is read at this moment, so an alert names the right place only if its groups were
    // opened through wGrupo first; tags added with wTexto do not appear in it.
    linha.replace(QStringLiteral("%TAGNIVEL%"), FTagNivel);
    ListaDeAlertas.append(linha);
}

bool TGerador::SalvarArquivo(const QString& CaminhoArquivo) const
{
    // The final line break is added to a copy, so ArquivoFormatoXML stays unchanged and can be
    // extended or saved again. Failure shows as an exception, not as a false result.
    tolv::core::GravarArquivoInteiro(CaminhoArquivo, (ArquivoFormatoXML + kQuebra).toUtf8());
    return true;
}

} // namespace tolv::fiscal
