/*
 * Turns typed values into XML elements through one shared sequence: PrepararCampo formats the
 * value, checks it, raises the alerts and decides whether an element is due, and the two AddNode
 * forms act on that verdict, one returning a detached node, the other appending a leaf to a
 * parent. The CNPJ and CPF methods go through AddNode and then test the number itself. Alerts are
 * paired by index with the item current when they were raised, so a subclass must set the item
 * before writing its groups. GerarSignature stands apart and copies ready signature values into a
 * fixed structure.
 */
#include "fiscal/model/FiscalXmlWriter.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/Signature.h"
#include "platform/toolkit/Documentos.h"

namespace tolv::fiscal {

using namespace campo;
using tolv::xml::TSaveOption;

namespace {

// Serves both as the namespace and as the stem of the algorithm identifiers in GerarSignature, so
// the closing "#" must stay: "sha1" is joined directly after it.
const QString kXmlDsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kC14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");

} // namespace

QString TratarTextoXml(bool ARetirarEspacos, const QString& ATexto, bool ARetirarAcentos, bool AQuebrasLinha,
                       const QString& AQuebraLinha)
{
    // The last flag is false for text that goes into a tree node, whereas TGerador::wCampo, which
    // appends the result to raw markup, passes true.
    return TratarTexto(ARetirarEspacos, ATexto, ARetirarAcentos, AQuebrasLinha, AQuebraLinha, false);
}

TFiscalXmlWriter::TFiscalXmlWriter() : FDocument(std::make_unique<TFiscalXmlDocument>())
{
    FDocument->SetSaveOptions(TSaveOption::NoDeclaration | TSaveOption::NoEmptyTags);
}

TFiscalXmlWriter::~TFiscalXmlWriter() = default;

TFiscalXmlWriterOptions& TFiscalXmlWriter::Opcoes()
{
    // The options cannot be made in the constructor, because CreateOptions is pure virtual and the
    // subclass does not exist yet at that point. Later calls return the same object, so a setting
    // changed by the caller stays in force.
    if (!FOpcoes)
        FOpcoes = CreateOptions();
    return *FOpcoes;
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlWriter::CreateElement(const QString& AName, const QString& ANamespace,
                                                                const QString& APrefix)
{
    return FDocument->CreateElement(NomeDoElemento(AName), ANamespace, APrefix);
}

QString TFiscalXmlWriter::NomeDoElemento(const QString& AName) const
{
    // The colon is added here, so the prefix is set without one: "ns" and "item" give "ns:item".
    // TGerador's Prefixo, by contrast, goes before the name as it stands.
    return FPrefixoPadrao.isEmpty() ? AName : FPrefixoPadrao + QLatin1Char(':') + AName;
}

TFiscalXmlWriter::TEscrita TFiscalXmlWriter::PrepararCampo(TFiscalTipoCampo Tipo, QAnyStringView ID,
                                                            QAnyStringView TAG, qint16 Min, qint16 Max,
                                                            qint16 Ocorrencias, const QVariant& Valor,
                                                            QAnyStringView Descricao, bool ParseTextoXML,
                                                            CampoFormatado& ACampo)
{
    // Leaving before the value is formatted means that such a field raises no alert either.
    if (Ocorrencias < 0)
        return TEscrita::Nada;
    TFiscalXmlWriterOptions& opcoes = Opcoes();

    FormatarCampo(ACampo, Tipo, Valor, Min, Max, Ocorrencias, opcoes.SuprimirDecimais, opcoes.DecimalChar,
                  Formatador::Arvore);
    if (ACampo.conteudoInvalido)
        wAlerta(Aparar(ID.toString()), Aparar(TAG.toString()), Descricao.toString(), kConteudoInvalido);
    const QString mensagem = MensagemTamanho(ACampo, Ocorrencias, Valor, Formatador::Arvore);
    if (!mensagem.isEmpty())
        wAlerta(Aparar(ID.toString()), Aparar(TAG.toString()), Descricao.toString(), mensagem);

    // Tested only after both alerts, so a validation run reports the same problems as a writing
    // run.
    if (opcoes.SomenteValidar)
        return TEscrita::Nada;
    // An empty value makes an element only when Ocorrencias is exactly 1; with 0, or a number
    // above 1, nothing is written.
    if (ACampo.vazio)
        return Ocorrencias == 1 ? TEscrita::Vazio : TEscrita::Nada;
    // A short text of printable ASCII (a number) is clean already, as is most text.
    if (ParseTextoXML && !ACampo.texto.EhAscii() && !JaLimpo(ACampo.texto.Texto(), false))
        ACampo.texto = TratarTextoXml(opcoes.RetirarEspacos, ACampo.texto.ToString(), opcoes.RetirarAcentos, true,
                                      opcoes.QuebraLinha);
    return TEscrita::ComTexto;
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlWriter::AddNode(TFiscalTipoCampo Tipo, const QString& ID, const QString& TAG,
                                                          qint16 Min, qint16 Max, qint16 Ocorrencias,
                                                          const QVariant& Valor, const QString& Descricao,
                                                          bool ParseTextoXML, const QString& Atributo)
{
    CampoFormatado campo;
    const TEscrita escrita = PrepararCampo(Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao, ParseTextoXML, campo);
    if (escrita == TEscrita::Nada)
        return nullptr;
    std::unique_ptr<TFiscalXmlNode> no = CreateElement(Aparar(TAG));
    // An empty mandatory element leaves here, so Atributo is not applied to it.
    if (escrita == TEscrita::Vazio)
        return no;
    no->SetContent(campo.texto.ToString());
    const QString atributo = Aparar(Atributo);
    if (!atributo.isEmpty()) {
        // Only the first "=" separates name from value: "a=b=c" gives the name "a" and the value
        // "b=c". Quotes are not stripped and would become part of the value; without "=" the whole
        // text is the name and the value is empty.
        const qsizetype igual = atributo.indexOf(QLatin1Char('='));
        const QString nome = Aparar(igual < 0 ? atributo : atributo.left(igual));
        const QString valor = igual < 0 ? QString() : Aparar(atributo.mid(igual + 1));
        no->SetAttribute(nome, valor);
    }
    return no;
}

void TFiscalXmlWriter::AddNode(TFiscalXmlNode& APai, TFiscalTipoCampo Tipo, QAnyStringView ID, QAnyStringView TAG,
                               qint16 Min, qint16 Max, qint16 Ocorrencias, const QVariant& Valor,
                               QAnyStringView Descricao, bool ParseTextoXML)
{
    CampoFormatado campo;
    // Vazio and ComTexto need no separate handling, since a leaf is appended in both cases.
    if (PrepararCampo(Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao, ParseTextoXML, campo) == TEscrita::Nada)
        return;
    // The layouts' tags come without a prefix or blanks: such a tag is the element's name as it is.
    const bool comBrancos = !TAG.isEmpty() && (TAG.front().unicode() <= 32 || TAG.back().unicode() <= 32);
    // The leaf is made through APai and not through the virtual CreateElement, so an override of
    // that method has no effect here and the prefix has to be joined by hand in the second branch.
    if (FPrefixoPadrao.isEmpty() && !comBrancos)
        APai.AddLeaf(TAG, campo.texto.Vista());
    else
        APai.AddLeaf(NomeDoElemento(Aparar(TAG.toString())), campo.texto.Vista());
}

void TFiscalXmlWriter::wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta)
{
    if (Aparar(Alerta).isEmpty())
        return;
    // The list may have been cleared or filled by the caller since: the items follow its lines.
    FItensDosAlertas.resize(FListaDeAlertas.size(), 0);
    // Both lists grow together, which keeps the line and its item at the same index for
    // ItemDoAlerta. If the caller added one line to two existing ones, the resize gives that line
    // item 0 before the fourth entry goes in.
    FListaDeAlertas.append(FormatarAlerta(Opcoes().FormatoAlerta, ID, TAG, Descricao, Alerta));
    FItensDosAlertas.append(FItemAtual);
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlWriter::AddNodeCNPJCPF(const QString& ID1, const QString& ID2,
                                                                 const QString& CNPJCPF, bool obrigatorio,
                                                                 bool PreencheZeros)
{
    // Punctuation must go before the length is taken: "123.456.789-09" then counts 11 characters
    // instead of 14 and is treated as a CPF. Letters are kept and counted.
    QString numero = SoAlfanumericos(Aparar(CNPJCPF));
    const qsizetype tamanho = numero.size();
    const qint16 ocorrencias = obrigatorio ? 1 : 0;
    std::unique_ptr<TFiscalXmlNode> no;
    // The choice rests on the length before any padding, so a short number is padded to 11 as a
    // CPF, never to 14.
    if (tamanho > 0 && tamanho <= 11) {
        if (PreencheZeros && tamanho != 11)
            numero = PreencherZeros(numero, 11);
        no = AddNode(TFiscalTipoCampo::tcStr, ID2, QStringLiteral("CPF"), 0, 11, ocorrencias, numero,
                     QStringLiteral("CPF"));
        if (!tolv::toolkit::CPFValido(numero))
            wAlerta(ID2, QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    } else {
        // An empty number lands in this branch too. It is padded only when mandatory; an optional
        // one stays empty, and with ocorrencias 0 no element results.
        if (PreencheZeros && (obrigatorio || tamanho > 0) && tamanho != 14)
            numero = PreencherZeros(numero, 14);
        no = AddNode(TFiscalTipoCampo::tcStr, ID1, QStringLiteral("CNPJ"), 0, 14, ocorrencias, numero,
                     QStringLiteral("CNPJ"));
        if (!numero.isEmpty() && !tolv::toolkit::CNPJValido(numero))
            wAlerta(ID1, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), kConteudoInvalido);
    }
    // Comes on top of the alerts above, for a number that is still neither 11 nor 14 long, such as
    // 5 characters left unpadded. The two ids are joined because the kind of number is in doubt.
    if (numero.size() != 0 && numero.size() != 11 && numero.size() != 14)
        wAlerta(ID1 + QLatin1Char('-') + ID2, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"), kConteudoInvalido);
    return no;
}

std::unique_ptr<TFiscalXmlNode> TFiscalXmlWriter::AddNodeCNPJ(const QString& ID, const QString& CNPJ, int cPais,
                                                              bool obrigatorio)
{
    // The given number is ignored for another country; the occurrence of 1 is what makes AddNode
    // keep the empty element, whatever obrigatorio says.
    if (cPais != 1058)
        return AddNode(TFiscalTipoCampo::tcStr, ID, QStringLiteral("CNPJ"), 0, 0, 1, QString());
    const QString numero = SoAlfanumericos(Aparar(CNPJ));
    // AddNode runs before the validity test, so its size alerts precede the content alert in the
    // list.
    std::unique_ptr<TFiscalXmlNode> no = AddNode(TFiscalTipoCampo::tcEsp, ID, QStringLiteral("CNPJ"), 14, 14,
                                                 obrigatorio ? 1 : 0, numero, QStringLiteral("CNPJ(MF)"));
    if (!tolv::toolkit::CNPJValido(numero))
        wAlerta(ID, QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
    return no;
}

// No digest or signature is computed here: the four values of Signature are copied as given, so
// they must already match the algorithms named below. The URI also goes in unchanged, including
// any leading "#".
std::unique_ptr<TFiscalXmlNode> TFiscalXmlWriter::GerarSignature(const TSignature& Signature)
{
    // Built on the document directly: the writer's default prefix does not apply to XMLDSig.
    std::unique_ptr<TFiscalXmlNode> assinatura = FDocument->CreateElement(QStringLiteral("Signature"));
    assinatura->SetNamespace(kXmlDsig);
    // The tree owns what AddChild returns; these plain pointers only serve to go on filling it.
    // The children follow the order XMLDSig prescribes, so the calls must not be rearranged.
    TFiscalXmlNode* signedInfo = assinatura->AddChild(QStringLiteral("SignedInfo"));
    signedInfo->AddChild(QStringLiteral("CanonicalizationMethod"))->SetAttribute(QStringLiteral("Algorithm"), kC14N);
    signedInfo->AddChild(QStringLiteral("SignatureMethod"))
        ->SetAttribute(QStringLiteral("Algorithm"), kXmlDsig + QStringLiteral("rsa-sha1"));
    TFiscalXmlNode* reference = signedInfo->AddChild(QStringLiteral("Reference"));
    reference->SetAttribute(QStringLiteral("URI"), Signature.URI);
    TFiscalXmlNode* transforms = reference->AddChild(QStringLiteral("Transforms"));
    // Transforms apply in the order listed: the signature is first taken out of the signed
    // content, then the rest is canonicalized for the digest. Swapping them would change what a
    // verifier computes.
    transforms->AddChild(QStringLiteral("Transform"))
        ->SetAttribute(QStringLiteral("Algorithm"), kXmlDsig + QStringLiteral("enveloped-signature"));
    transforms->AddChild(QStringLiteral("Transform"))->SetAttribute(QStringLiteral("Algorithm"), kC14N);
    reference->AddChild(QStringLiteral("DigestMethod"))
        ->SetAttribute(QStringLiteral("Algorithm"), kXmlDsig + QStringLiteral("sha1"));
    reference->AddChild(QStringLiteral("DigestValue"))->SetContent(Signature.DigestValue);
    assinatura->AddChild(QStringLiteral("SignatureValue"))->SetContent(Signature.SignatureValue);
    assinatura->AddChild(QStringLiteral("KeyInfo"))
        ->AddChild(QStringLiteral("X509Data"))
        ->AddChild(QStringLiteral("X509Certificate"))
        ->SetContent(Signature.X509Certificate);
    return assinatura;
}

} // namespace tolv::fiscal
