/*
 * Converts an NF-e between XML and its INI and JSON forms through one generic tree of elements.
 * One direction parses the XML into the tree and walks it to write INI or JSON; the other grows
 * the tree from the INI sections or the JSON object and writes it out as XML. Of the layout it
 * knows the root names and the few fields the INI reader fills in when they are absent. No state
 * survives a call, and input without a usable document ends in an EFiscalNFeException.
 */
#include "fiscal/sefaz/nfe/NFeIniJson.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/componente/CatalogoServicos.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QXmlStreamReader>

#include <list>

namespace tolv::fiscal {

namespace {

// Must stay above kRaizes, which is built from it: constants of one source file are initialised
// from top to bottom.
const QString kNFe = QStringLiteral("NFe");
// The roots a document may have: the NFe element, or the nfeProc that holds it with its protocol.
const QStringList kRaizes{kNFe, QStringLiteral("nfeProc")};
const QString kTexto = QStringLiteral("_texto");
// The deepest element of a document lies a dozen levels down: a section path deeper than this is
// not a document's, and is refused before it is built (its depth would cost work and stack).
constexpr qsizetype kNiveisMaximos = 32;

// One element: its attributes in order, its text (elements without children) and its children.
struct No
{
    QString Nome;
    QList<QPair<QString, QString>> Atributos;
    QString Texto;
    // A list and not a vector: LerXml and ElementoDoCaminho keep pointers to elements while
    // siblings are still being added, and a growing vector would move them.
    std::list<No> Filhos;

    // Decides the form in both outputs: a leaf becomes a plain value inside its parent, anything
    // else gets its own section or object. Text is not looked at, so an empty element is a leaf as
    // well.
    bool Folha() const { return Atributos.isEmpty() && Filhos.empty(); }
    No& Novo(const QString& ANome)
    {
        Filhos.push_back({});
        Filhos.back().Nome = ANome;
        return Filhos.back();
    }
    bool TemAtributo(const QString& ANome) const
    {
        for (const auto& [nome, valor] : Atributos)
            if (nome == ANome)
                return true;
        return false;
    }
    No* Filho(const QString& ANome)
    {
        for (No& filho : Filhos)
            if (filho.Nome == ANome)
                return &filho;
        return nullptr;
    }
    int Quantos(const QString& ANome) const
    {
        int n = 0;
        for (const No& filho : Filhos)
            n += filho.Nome == ANome ? 1 : 0;
        return n;
    }
};

// The stack holds the open elements, over a nameless holder that takes the root as its child. Each
// start tag adds a child to the top and becomes the new top; the end tag takes it off.
No LerXml(const QString& AXml)
{
    No documento;
    std::vector<No*> pilha{&documento};
    QXmlStreamReader leitor(AXml);
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::DTD:
            throw EFiscalNFeException(QStringLiteral("XML inválido: DOCTYPE não é aceito"));
        case QXmlStreamReader::StartElement: {
            No& no = pilha.back()->Novo(leitor.qualifiedName().toString());
            // The reader reports xmlns declarations apart from the attributes. They are stored as
            // ordinary attributes, or the namespace would be lost when the tree is written again.
            for (const QXmlStreamNamespaceDeclaration& ns : leitor.namespaceDeclarations())
                no.Atributos.append({ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                           : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                     ns.namespaceUri().toString()});
            for (const QXmlStreamAttribute& atributo : leitor.attributes())
                no.Atributos.append({atributo.qualifiedName().toString(), atributo.value().toString()});
            pilha.push_back(&no);
            break;
        }
        case QXmlStreamReader::EndElement: pilha.pop_back(); break;
        case QXmlStreamReader::Characters:
            // Indentation between tags is dropped. Real text is appended, because the reader may
            // deliver one element's text in several pieces.
            if (!leitor.isWhitespace())
                pilha.back()->Texto += leitor.text();
            break;
        default: break;
        }
    }
    // The loop also ends on a parse error, since atEnd is then true, so a broken or truncated text
    // is told apart here, before the tree is used.
    if (leitor.hasError())
        throw EFiscalNFeException(QStringLiteral("XML inválido: ") + leitor.errorString());
    if (documento.Filhos.empty() || !kRaizes.contains(documento.Filhos.front().Nome))
        throw EFiscalNFeException(QStringLiteral("NFe não encontrada no XML"));
    return std::move(documento.Filhos.front());
}

// Text is written for an element without children; beside child elements it is left out. Values
// are escaped, quotes included, so they cannot end the attribute or the element they stand in.
void EscreverXml(const No& ANo, QString& Saida)
{
    Saida += QLatin1Char('<') + ANo.Nome;
    for (const auto& [nome, valor] : ANo.Atributos)
        Saida += QLatin1Char(' ') + nome + QStringLiteral("=\"") + valor.toHtmlEscaped() + QLatin1Char('"');
    Saida += QLatin1Char('>');
    if (ANo.Filhos.empty())
        Saida += ANo.Texto.toHtmlEscaped();
    for (const No& filho : ANo.Filhos)
        EscreverXml(filho, Saida);
    Saida += QStringLiteral("</") + ANo.Nome + QLatin1Char('>');
}

QString ComoXml(const No& ARaiz)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EscreverXml(ARaiz, xml);
    return xml;
}

// ---- INI --------------------------------------------------------------------------------------

QString EscaparIni(const QString& Valor)
{
    // An INI entry is one line, so line breaks must not appear raw. The backslash is doubled so
    // that a backslash followed by the letter n in the data is not read back as a line break.
    QString saida;
    for (const QChar c : Valor) {
        if (c == u'\\')
            saida += QStringLiteral("\\\\");
        else if (c == u'\n')
            saida += QStringLiteral("\\n");
        else if (c == u'\r')
            saida += QStringLiteral("\\r");
        else
            saida += c;
    }
    return saida;
}

// Undoes EscaparIni in one pass. A lone backslash at the end is kept, and before any letter other
// than n or r the backslash is dropped and the letter stays, so hand-written text does not fail.
QString DesescaparIni(const QString& Valor)
{
    QString saida;
    for (qsizetype i = 0; i < Valor.size(); ++i) {
        const QChar c = Valor.at(i);
        if (c != u'\\' || i + 1 == Valor.size()) {
            saida += c;
            continue;
        }
        const QChar proximo = Valor.at(++i);
        saida += proximo == u'n' ? QChar(u'\n') : proximo == u'r' ? QChar(u'\r') : proximo;
    }
    return saida;
}

// The name of each child with its "#n" when its name repeats under the parent.
QStringList NomesNumerados(const No& APai)
{
    QHash<QString, int> vistos;
    QStringList nomes;
    for (const No& filho : APai.Filhos) {
        // With three det and one ide the names are det#1, det#2, det#3 and ide: the count of the
        // whole parent decides whether a number is written, the running count which one.
        const int ordem = ++vistos[filho.Nome];
        nomes << (APai.Quantos(filho.Nome) > 1 ? filho.Nome + QLatin1Char('#') + QString::number(ordem) : filho.Nome);
    }
    return nomes;
}

// Goes over the children twice. The leaves come first because they are lines of this section, and
// the header of a child's section would end it; the second pass then writes those sections. The
// index advances for skipped children too, to stay level with the names.
void EscreverIni(const No& ANo, const QString& Caminho, QString& Saida)
{
    Saida += QLatin1Char('[') + Caminho + QStringLiteral("]\n");
    for (const auto& [nome, valor] : ANo.Atributos)
        Saida += QLatin1Char('@') + nome + QLatin1Char('=') + EscaparIni(valor) + QLatin1Char('\n');
    if (ANo.Filhos.empty() && !ANo.Texto.isEmpty())
        Saida += kTexto + QLatin1Char('=') + EscaparIni(ANo.Texto) + QLatin1Char('\n');
    const QStringList nomes = NomesNumerados(ANo);
    qsizetype i = 0;
    for (const No& filho : ANo.Filhos) {
        if (filho.Folha())
            Saida += nomes.at(i) + QLatin1Char('=') + EscaparIni(filho.Texto) + QLatin1Char('\n');
        ++i;
    }
    Saida += QLatin1Char('\n');
    i = 0;
    for (const No& filho : ANo.Filhos) {
        if (!filho.Folha())
            EscreverIni(filho, Caminho + QLatin1Char('/') + nomes.at(i), Saida);
        ++i;
    }
}

// The number tells repeated entries apart in the INI and is not part of the element's name:
// "det#2" gives "det".
QString SemNumero(const QString& Nome)
{
    const qsizetype cerquilha = Nome.indexOf(QLatin1Char('#'));
    return cerquilha < 0 ? Nome : Nome.left(cerquilha);
}

// The element of a section path, made (with the ones above it) when missing.
No& ElementoDoCaminho(No& ARaiz, QHash<QString, No*>& Feitos, const QString& Caminho)
{
    // The recursion drops the last name at each step and stops at a path already made, so the
    // root's path must be in Feitos before the first call. For "NFe/infNFe/det#2" it finds or
    // makes "NFe/infNFe", then adds a det. The full path is the key, so det#1 and det#2 stay two
    // elements.
    if (No* feito = Feitos.value(Caminho))
        return *feito;
    const qsizetype barra = Caminho.lastIndexOf(QLatin1Char('/'));
    No& pai = ElementoDoCaminho(ARaiz, Feitos, Caminho.left(barra));
    No& novo = pai.Novo(SemNumero(Caminho.mid(barra + 1)));
    Feitos.insert(Caminho, &novo);
    return novo;
}

No& FolhaOuNova(No& APai, const QString& ANome)
{
    No* filho = APai.Filho(ANome);
    return filho ? *filho : APai.Novo(ANome);
}

// ---- JSON -------------------------------------------------------------------------------------

QJsonValue ComoJson(const No& ANo)
{
    if (ANo.Folha())
        return ANo.Texto;
    QJsonObject objeto;
    for (const auto& [nome, valor] : ANo.Atributos)
        objeto.insert(QLatin1Char('@') + nome, valor);
    if (ANo.Filhos.empty() && !ANo.Texto.isEmpty())
        objeto.insert(kTexto, ANo.Texto);
    for (const No& filho : ANo.Filhos) {
        if (ANo.Quantos(filho.Nome) == 1) {
            objeto.insert(filho.Nome, ComoJson(filho));
            continue;
        }
        // An array read from the object is a copy, so it has to be put back after the item is
        // added. On the first occurrence the key is missing and the array starts empty.
        QJsonArray lista = objeto.value(filho.Nome).toArray();
        lista.append(ComoJson(filho));
        objeto.insert(filho.Nome, lista);
    }
    return objeto;
}

// A number passes through a double, which does not remember trailing zeros: 10.50 becomes "10.5",
// while the string "10.50" is kept as it is. Null, arrays and objects give an empty text.
QString TextoJson(const QJsonValue& Valor)
{
    switch (Valor.type()) {
    case QJsonValue::String: return Valor.toString();
    case QJsonValue::Bool: return Valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return Valor.toVariant().toString();
    default: return {};
    }
}

// Mirror of ComoJson: a plain value becomes the element's text, and an object is sorted key by key
// into attributes, own text and children. An array makes one child per item, all with the key's
// name and in the array's order.
void LerJson(No& ANo, const QJsonValue& Valor)
{
    if (!Valor.isObject()) {
        ANo.Texto = TextoJson(Valor);
        return;
    }
    const QJsonObject objeto = Valor.toObject();
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const QString chave = it.key();
        if (chave.startsWith(QLatin1Char('@')))
            ANo.Atributos.append({chave.mid(1), TextoJson(it.value())});
        else if (chave == kTexto)
            ANo.Texto = TextoJson(it.value());
        else if (it.value().isArray())
            for (const QJsonValue& item : it.value().toArray())
                LerJson(ANo.Novo(chave), item);
        else
            LerJson(ANo.Novo(chave), it.value());
    }
}

} // namespace

QString NFeXmlParaIni(const QString& AXml)
{
    const No raiz = LerXml(AXml);
    QString ini;
    EscreverIni(raiz, raiz.Nome, ini);
    return ini;
}

QString NFeIniParaXml(const QString& AIni, const TPadroesNFeIni& Padroes)
{
    // CatalogoServicos serves here purely as the INI parser.
    CatalogoServicos secoes;
    secoes.Carregar(AIni);
    No raiz;
    QHash<QString, No*> feitos;
    for (const QString& secao : secoes.Secoes()) {
        const QString primeiro = secao.section(QLatin1Char('/'), 0, 0);
        // The first section that starts with a known root name settles the root for the whole
        // text. Sections before it and sections under another first name are passed over, so an
        // INI may carry unrelated ones.
        if (raiz.Nome.isEmpty() && kRaizes.contains(primeiro)) {
            raiz.Nome = primeiro;
            feitos.insert(primeiro, &raiz);
        }
        if (raiz.Nome.isEmpty() || primeiro != raiz.Nome)
            continue;
        // A path with 31 slashes has 32 names and passes; with 32 slashes it is refused. The check
        // must come before ElementoDoCaminho, which calls itself once per level.
        if (secao.count(QLatin1Char('/')) >= kNiveisMaximos)
            throw EFiscalNFeException(QStringLiteral("INI inválido: a seção \"%1...\" passa de %2 níveis")
                                          .arg(secao.left(60))
                                          .arg(kNiveisMaximos));
        No& no = ElementoDoCaminho(raiz, feitos, secao);
        for (const auto& [chave, valor] : secoes.Chaves(secao)) {
            const QString texto = DesescaparIni(valor);
            if (chave.startsWith(QLatin1Char('@')))
                no.Atributos.append({chave.mid(1), texto});
            else if (chave == kTexto)
                no.Texto = texto;
            else
                no.Novo(SemNumero(chave)).Texto = texto;
        }
    }
    if (raiz.Nome.isEmpty())
        throw EFiscalNFeException(QStringLiteral("Nenhuma NFe encontrada no INI"));

    // The defaults belong to the NFe, which is the root itself or a child of nfeProc. Parents
    // missing on the way are created, so even a nearly empty INI yields infNFe and ide.
    No& nfe = raiz.Nome == kNFe ? raiz : FolhaOuNova(raiz, kNFe);
    No& infNFe = FolhaOuNova(nfe, QStringLiteral("infNFe"));
    // What counts is presence, not content: an entry written with an empty value is kept and not
    // replaced by the default.
    if (!infNFe.TemAtributo(QStringLiteral("versao")))
        infNFe.Atributos.append({QStringLiteral("versao"), Padroes.Versao});
    No& ide = FolhaOuNova(infNFe, QStringLiteral("ide"));
    if (!ide.Filho(QStringLiteral("tpAmb")))
        ide.Novo(QStringLiteral("tpAmb")).Texto = Padroes.tpAmb;
    if (!ide.Filho(QStringLiteral("tpEmis")))
        ide.Novo(QStringLiteral("tpEmis")).Texto = Padroes.tpEmis;
    return ComoXml(raiz);
}

QString NFeXmlParaJson(const QString& AXml)
{
    const No raiz = LerXml(AXml);
    QJsonObject documento;
    documento.insert(raiz.Nome, ComoJson(raiz));
    return QString::fromUtf8(QJsonDocument(documento).toJson(QJsonDocument::Indented));
}

QString NFeJsonParaXml(const QString& AJson)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(AJson.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError)
        throw EFiscalNFeException(QStringLiteral("JSON inválido: ") + erro.errorString());
    // NFe is tried before nfeProc, so it wins when both are present. A root that is not an object
    // is skipped, and a top-level array yields no root at all; both then reach the exception
    // below.
    for (const QString& nome : kRaizes) {
        const QJsonValue valor = documento.object().value(nome);
        if (!valor.isObject())
            continue;
        No raiz;
        raiz.Nome = nome;
        LerJson(raiz, valor);
        return ComoXml(raiz);
    }
    throw EFiscalNFeException(QStringLiteral("Nenhuma NFe encontrada no JSON"));
}

} // namespace tolv::fiscal
