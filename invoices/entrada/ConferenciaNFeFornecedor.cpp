/*
 * Decides whether a supplier's NF-e may be entered as a purchase, and works out what its items
 * cost. Conferir runs a chain of checks and stops at the first refusal; an empty optional means
 * the check passed. The signature check comes early because the signer and protocol checks use the
 * certificate and digest it yields. SEFAZ is asked separately: ConsultarSefaz turns the
 * component's reply into a plain value, then ConferirConsulta judges an answer had, or
 * PerguntaSemConfirmacao words the question when there was none. ValorDoItemNaNota feeds both the
 * total check and CustosDosItens, so the two agree on what an item is worth.
 */
#include "invoices/entrada/ConferenciaNFeFornecedor.h"

#include "app/log/GerenciadorLog.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "fiscal/model/LeituraGrupo.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/entrada/Transporta.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/xml/ArvoreXml.h"

#include <QFile>
#include <QFileInfo>

namespace tolv::invoices {

using core::Currency;

namespace {

// Begins with its own line break, so it is appended straight to a finished sentence. The refusal
// of a download addressed to someone else leaves it out, since there the XML stays stored.
const QString kCancelado = QStringLiteral("\r\nProcesso cancelado.");
// One cent in Currency's raw units, where Scale raw units make 1.00.
const Currency kUmCentavo = Currency::fromRaw(Currency::Scale / 100);

// Wraps the message in a filled optional. The checks return an empty one to say "passed", so a
// refusal must carry a value even if its text were empty.
std::optional<TRecusaEntrada> recusa(const QString& AMensagem, ui::MessageIcon AIcone = ui::MessageIcon::Error)
{
    return TRecusaEntrada{AIcone, AMensagem};
}

// The size is shown with one decimal and a comma: 5,767,168 bytes give "5,5 MB". A file barely
// over the bound can show the bound's own figure, as "10,0 MB" against a limit of 10 MB.
std::optional<TRecusaEntrada> grandeDemais(qint64 ATamanho)
{
    return recusa(QStringLiteral("O arquivo XML tem %1 MB, acima do limite de %2 MB.")
                      .arg(QString::number(double(ATamanho) / (1024 * 1024), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')))
                      .arg(xml::TamanhoMaximoXml / (1024 * 1024))
                  + kCancelado);
}

// ACaracteres is a set of single characters, not a sequence: "./-" turns "12.345.678/0001-95" into
// "12345678000195". Letters and inner spaces stay. ATexto is taken by value, so the caller's text
// is not touched.
QString semPontuacao(QString ATexto, const QString& ACaracteres)
{
    for (const QChar c : ACaracteres)
        ATexto.remove(c);
    return ATexto;
}

// A difference of exactly one cent still passes: 10.00 against 10.01 is accepted, against 10.02 it
// is not.
bool difereMaisQueUmCentavo(Currency A, Currency B)
{
    return (A - B).abs() > kUmCentavo;
}

using TAssinaturaConferida = fiscal::TDFeSSLXmlSignClass::TAssinaturaConferida;

// A facade of its own: the screen's component keeps its certificate (a card's PIN is not asked
// again), and the check reads the text the document was read from, nothing cut out of it.
bool verificar(const QString& AXml, const QString& AElemento, QString& AErro, TAssinaturaConferida* AConferida = nullptr)
{
    fiscal::TDFeSSL ssl;
    ssl.setSSLCryptLib(fiscal::TSSLCryptLib::cryOpenSSL);
    ssl.setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
    // Stays false when the check throws, so an exception counts as a signature that does not
    // verify, with the exception's message as the reason.
    bool confere = false;
    try {
        confere = ssl.VerificarAssinatura(AXml, AErro, AElemento);
    } catch (const std::exception& falha) {
        AErro = core::messageOf(falha);
    }
    // Handed over only on success, and before returning, because ssl and what it holds end with
    // this function. After a failure the caller's structure is left as it was.
    if (confere && AConferida)
        *AConferida = ssl.SSLXmlSignClass().AssinaturaConferida();
    return confere;
}

// Why a signature check failed, about AAssinado ("o conteúdo da nota", "o protocolo").
QString motivoDaAssinatura(const QString& AErro, const QString& AAssinado)
{
    // Recognises altered content by the element name inside the check's error text. If that
    // wording changed, the user would get the raw text from the last return instead of this
    // sentence.
    if (AErro.contains(QLatin1String("DigestValue")))
        return AAssinado + QStringLiteral(" foi alterado depois de assinado.");
    // The check failed without giving a reason, so one is supplied here to keep the message from
    // ending in a colon.
    if (AErro.isEmpty())
        return QStringLiteral("a assinatura não corresponde ao certificado que a acompanha.");
    return AErro;
}

// Expects digits only, since the length picks the label: 11 is a CPF and anything else is labelled
// CNPJ. A punctuated CPF has 14 characters and would be labelled CNPJ.
QString comTipo(const QString& ADocumento)
{
    return (ADocumento.size() == 11 ? QStringLiteral("CPF ") : QStringLiteral("CNPJ ")) + FormatarCPFCNPJ(ADocumento);
}

// On success AConferida holds the certificate and digest of the verified signature, which
// conferirSignatario and conferirProtocolo then rely on. A document with no signature at all is
// told apart from one whose signature fails.
std::optional<TRecusaEntrada> conferirAssinatura(const fiscal::NotaFiscal& ANota, TAssinaturaConferida& AConferida)
{
    if (ANota.NFe().signature.SignatureValue.trimmed().isEmpty())
        return recusa(QStringLiteral("A NF-e não tem assinatura digital.") + kCancelado);

    QString erro;
    if (verificar(ANota.XMLOriginal(), QStringLiteral("infNFe"), erro, &AConferida))
        return {};
    return recusa(QStringLiteral("A assinatura digital da NF-e não confere: ")
                  + motivoDaAssinatura(erro, QStringLiteral("o conteúdo da nota")) + kCancelado);
}

// The holder of the signing certificate is the emitter: the same CNPJ root, or for a person the
// same CPF.
std::optional<TRecusaEntrada> conferirSignatario(const fiscal::TNFe& ANFe, const QByteArray& ACertificado)
{
    const QString emitente = SoDigitos(ANFe.Emit.CNPJCPF);
    const QString titular = fiscal::openssl::CNPJCPFDoTitular(ACertificado);
    // For a company only the first eight digits count, so a branch may sign with the head office's
    // certificate: emitter 12345678000276 and holder 12345678000195 match. The holder must also
    // have 14 digits, or a CPF sharing those eight digits would pass. For a person the whole
    // number must match, and an emitter with no digits is refused, since it would otherwise equal
    // a certificate that names nobody.
    const bool confere = emitente.size() == 14 ? titular.size() == 14 && titular.left(8) == emitente.left(8)
                                               : !emitente.isEmpty() && titular == emitente;
    if (confere)
        return {};
    // An empty holder means that neither a CNPJ nor a CPF was found in the certificate, so there
    // is no number to show.
    const QString assinante = titular.isEmpty() ? QStringLiteral("um certificado que não identifica CNPJ nem CPF")
                                                : QStringLiteral("o certificado de ") + comTipo(titular);
    return recusa(QStringLiteral("A NF-e foi assinada com ") + assinante + QStringLiteral(", e não pelo emitente (")
                  + comTipo(emitente) + QStringLiteral(").") + kCancelado);
}

// Whether the protocol carries a signature of its own (SEFAZ's, over infProt).
bool protocoloAssinado(const QString& AXml)
{
    try {
        const auto arvore = xml::LerArvoreXml(AXml.toUtf8());
        const fiscal::leitura::Grupo raiz(xml::RaizDaArvore(arvore));
        return raiz.Sub(QLatin1StringView("protNFe")).Tem(QLatin1StringView("Signature"));
    } catch (const std::exception&) {
        return false;
    }
}

// Ties the protocol to the document step by step: it exists, names this key, carries this digest,
// verifies if signed, and reports an authorisation. The status comes last because it means nothing
// until the protocol is known to belong to this document. ADigest is the digest from the verified
// signature, not a value taken from the protocol.
std::optional<TRecusaEntrada> conferirProtocolo(const fiscal::NotaFiscal& ANota, const QString& ADigest)
{
    const fiscal::TNFe& nfe = ANota.NFe();
    // The Id is "NFe" followed by the access key, so dropping three characters leaves the 44
    // digits the protocol repeats.
    const QString chave = nfe.infNFe.ID.mid(3);
    const fiscal::TProcNFe& protocolo = nfe.procNFe;
    // Both must be blank for the protocol to count as absent. One with a status but no key goes on
    // and is refused by the key comparison below.
    if (protocolo.chNFe.isEmpty() && protocolo.cStat == 0)
        return recusa(QStringLiteral("A NF-e não traz o protocolo de autorização da SEFAZ.") + kCancelado);
    if (protocolo.chNFe.trimmed() != chave)
        return recusa(QStringLiteral("O protocolo de autorização não é desta NF-e.\r\nChave da NF-e: ") + chave
                      + QStringLiteral("\r\nChave do protocolo: ") + protocolo.chNFe + kCancelado);
    // The protocol holds the digest of the document SEFAZ authorised: another text under the same
    // key has another one.
    if (protocolo.digVal.trimmed() != ADigest)
        return recusa(QStringLiteral("O protocolo de autorização não é deste conteúdo da NF-e: o resumo digital "
                                     "autorizado (digVal) é \"")
                      + protocolo.digVal.trimmed() + QStringLiteral("\" e o da assinatura (DigestValue) é \"") + ADigest
                      + QStringLiteral("\".") + kCancelado);
    // A signature on the protocol is optional: without one the key, digest and status checks stand
    // alone, but one that is present has to verify.
    if (protocoloAssinado(ANota.XMLOriginal())) {
        QString erro;
        if (!verificar(ANota.XMLOriginal(), QStringLiteral("infProt"), erro))
            return recusa(QStringLiteral("A assinatura da SEFAZ no protocolo de autorização não confere: ")
                          + motivoDaAssinatura(erro, QStringLiteral("o protocolo")) + kCancelado);
    }
    if (!fiscal::SituacaoAutorizada(protocolo.cStat))
        return recusa(QStringLiteral("A NF-e não foi autorizada pela SEFAZ: ") + QString::number(protocolo.cStat)
                      + QStringLiteral(" - ") + protocolo.xMotivo + kCancelado);
    return {};
}

// The recipient checks of the file road, with their own messages.
std::optional<TRecusaEntrada> conferirDestinatarioArquivo(const fiscal::TNFe& ANFe, const app::TDadosEmpresa& empresa)
{
    try {
        // Both sides are trimmed and stripped of the same punctuation before comparing, so a CNPJ
        // typed with dots in the company's register equals the bare digits of the XML.
        const QString cnpjXml = semPontuacao(ANFe.Dest.CNPJCPF.trimmed(), QStringLiteral("./-"));
        const QString ieXml = semPontuacao(ANFe.Dest.IE.trimmed(), QStringLiteral(".-"));
        const QString cnpjEmpresa = semPontuacao(empresa.CNPJ.trimmed(), QStringLiteral("./-"));
        const QString ieEmpresa = semPontuacao(empresa.INSC_ESTADUAL.trimmed(), QStringLiteral(".-"));
        if (cnpjXml != cnpjEmpresa)
            return recusa(QStringLiteral("CNPJ do destinatário no XML não corresponde ao CNPJ da empresa!\r\nCNPJ Empresa: ")
                          + cnpjEmpresa + QStringLiteral("\r\nCNPJ XML: ") + cnpjXml + kCancelado);
        // The state registration is compared only when the XML gives one. Blank or "ISENTO", in
        // any letter case, is accepted whatever the company's register says.
        if (!ieXml.isEmpty() && ieXml.toUpper() != QLatin1String("ISENTO") && ieXml != ieEmpresa)
            return recusa(QStringLiteral("Inscrição Estadual do destinatário no XML não corresponde à IE da empresa!\r\nIE "
                                         "Empresa: ")
                          + ieEmpresa + QStringLiteral("\r\nIE XML: ") + ieXml + kCancelado);
        return {};
    } catch (const std::exception& erro) {
        // An error while comparing becomes a refusal rather than a pass, and is logged as
        // critical.
        app::TGerenciadorLog::LogarSistema(app::SessaoUsuario().UsuarioID(), QStringLiteral("SISTEMA"),
                                           QStringLiteral("ENTRADA-NFE"), QStringLiteral("ERRO_VALIDACAO_CNPJ_IE"),
                                           QStringLiteral("Erro ao validar CNPJ/IE: ") + core::messageOf(erro),
                                           app::TNivelLog::nlCritico);
        return recusa(QStringLiteral("Erro ao validar CNPJ/IE do destinatário: ") + core::messageOf(erro));
    }
}

// Who issued the note and what kind it is are settled before the recipient is looked at, so a
// return or a note of entry gets its own explanation on both roads. Only the recipient check
// differs by road: the file road also compares the state registration.
std::optional<TRecusaEntrada> conferirPartes(const fiscal::TNFe& ANFe, TRoteiroEntrada ARoteiro,
                                            const app::TDadosEmpresa& AEmpresa)
{
    const QString cnpjEmpresa = SoDigitos(AEmpresa.CNPJ);
    if (!cnpjEmpresa.isEmpty() && SoDigitos(ANFe.Emit.CNPJCPF) == cnpjEmpresa)
        return recusa(QStringLiteral("A NF-e foi emitida pela própria empresa (CNPJ ") + FormatarCPFCNPJ(cnpjEmpresa)
                      + QStringLiteral(") e não é uma compra.") + kCancelado);
    // The shop buys only what its supplier sells it: a note of entry the supplier issued (goods it
    // takes back or buys from the shop) or a return it sends back names the shop, and owes it
    // nothing nor brings it stock to pay for.
    const bool entrada = ANFe.Ide.tpNF == fiscal::TTipoNFe::tnEntrada;
    // A note can be both an entry and a return. Passing entrada on makes the text describe it as
    // an entry in that case.
    if (entrada || ANFe.Ide.finNFe == fiscal::TnfFinalidadeNFe::fnDevolucao) {
        QString texto = TextoNotaSemCompra(ANFe.Ide.nNF, SoDigitos(ANFe.Emit.CNPJCPF), entrada);
        // Only a download has already stored the XML, so only there is the user told that it is
        // kept.
        if (ARoteiro == TRoteiroEntrada::Distribuicao)
            texto += QStringLiteral("\r\nO XML fica guardado, mas não é importado como compra.");
        return recusa(texto + kCancelado, ui::MessageIcon::Warning);
    }
    if (ARoteiro == TRoteiroEntrada::Arquivo)
        return conferirDestinatarioArquivo(ANFe, AEmpresa);
    // A download may bring a document the company only carries or may read: it stays stored.
    const QString destinatario = SoDigitos(ANFe.Dest.CNPJCPF);
    // Shown as information rather than an error: the download itself worked, and the document is
    // simply not the company's to enter. Only the digits of both numbers are compared.
    if (destinatario != cnpjEmpresa)
        return recusa(QStringLiteral("A NF-e é destinada a outro CNPJ/CPF (") + FormatarCPFCNPJ(destinatario)
                          + QStringLiteral("), não à empresa (") + FormatarCPFCNPJ(cnpjEmpresa)
                          + QStringLiteral(").\r\nO XML fica guardado, mas não é importado como compra."),
                      ui::MessageIcon::Information);
    return {};
}

} // namespace

// Also used by the download road for summaries, where only the key and the summary's text are at
// hand; that is why it takes plain values instead of a TNFe. AEmitente must be digits only,
// because comTipo labels it by its length.
QString TextoNotaSemCompra(int ANota, const QString& AEmitente, bool AEntrada)
{
    return QStringLiteral("A NF-e nº %1 de ").arg(ANota) + comTipo(AEmitente)
           + (AEntrada ? QStringLiteral(" é uma nota de ENTRADA do próprio emitente (tpNF 0)")
                       : QStringLiteral(" é uma nota de DEVOLUÇÃO (finNFe 4)"))
           + QStringLiteral(": nela a empresa não é a compradora das mercadorias, e a nota não é "
                            "lançada como compra (nem estoque, nem contas a pagar).");
}

// Example: goods of 100.00 with 10.00 discount, 5.00 freight and 4.50 IPI give 99.50; an ICMS
// relief of 7.00 marked for deduction brings it to 92.50. The result is not rounded here;
// CustosDosItens rounds it to the cent.
Currency ValorDoItemNaNota(const fiscal::TDetCollectionItem& ADet)
{
    const fiscal::TProd& prod = ADet.Prod;
    const fiscal::TICMS& icms = ADet.Imposto.ICMS;
    // An item marked as not part of the total starts from zero, but its freight, taxes and other
    // charges still count, and its discount is still taken off.
    Currency valor = prod.IndTot == fiscal::TnfIndicadorTotal::itSomaTotalNFe ? prod.vProd : Currency();
    valor += prod.vFrete + prod.vSeg + prod.vOutro + icms.vICMSST + icms.vFCPST + ADet.Imposto.IPI.vIPI
             + ADet.Imposto.II.vII + ADet.vIPIDevol - prod.vDesc;
    // Only an explicit yes deducts the relief. When the item says nothing it stays in the value,
    // and conferirItens and CustosDosItens each deal with that case.
    if (icms.indDeduzDeson == fiscal::TIndicadorEx::tieSim)
        valor -= icms.vICMSDeson;
    return valor;
}

// Example: items of 10.00, 20.00 and 30.00 on a note whose vNF is 54.00 leave -6.00 to share. The
// first two take -1.00 and -2.00 and the last takes the remaining -3.00, giving 9.00, 18.00 and
// 27.00, which add up to 54.00.
QList<Currency> CustosDosItens(const fiscal::TNFe& ANFe)
{
    QList<Currency> custos;
    Currency soma;
    for (const fiscal::TDetCollectionItem& det : ANFe.Det) {
        // Rounded before being added, so soma is the sum of the very figures returned and the
        // cents lost in rounding end up in resto.
        custos << ValorDoItemNaNota(det).rounded(2);
        soma += custos.last();
    }
    // What the items leave apart from vNF (a cent of rounding, a relief the items do not say
    // whether to deduct) is shared by their values, the last item taking the remainder, so the
    // goods cost what the note charges.
    const Currency resto = ANFe.Total.ICMSTot.vNF - soma;
    // The empty test is needed as well: with no items and a vNF other than zero, the code below
    // would index position -1.
    if (resto.isZero() || custos.isEmpty())
        return custos;
    Currency repartido;
    // The remainder goes to the last item with a positive value, so a free item at the end of the
    // note is not given a cost.
    int ultimo = -1;
    for (int i = 0; i < custos.size(); ++i)
        if (custos[i] > Currency())
            ultimo = i;
    // No item has a positive value, so nothing can be shared in proportion: the loop below skips
    // them all and the note's last item takes the whole difference.
    if (ultimo < 0)
        ultimo = int(custos.size()) - 1;
    for (int i = 0; i < custos.size(); ++i) {
        // The zero test guards the division below. It can be reached even with a positive item,
        // when negative ones cancel it out.
        if (i == ultimo || soma.isZero() || custos[i] <= Currency())
            continue;
        // Doubles are used only to find the proportion. Each share is rounded to the cent and
        // added to repartido, so the error of rounding is known and falls to the last item.
        const Currency parte = Currency::fromDouble(resto.toDouble() * custos[i].toDouble() / soma.toDouble()).rounded(2);
        custos[i] += parte;
        repartido += parte;
    }
    // Takes what was not handed out instead of its own computed share; this is what makes the
    // costs add up to vNF exactly.
    custos[ultimo] += resto - repartido;
    return custos;
}

namespace {

// Checks each line on its own, then the sum against vNF. Lines come first so that a wrong line is
// named, rather than only showing up as a total that does not match.
std::optional<TRecusaEntrada> conferirItens(const fiscal::TNFe& ANFe)
{
    // The total as the layout builds it; the ICMS relief is taken off where the item says so, and
    // where it says nothing (documents older than that indicator) either way is accepted.
    Currency soma, desoneracaoEmAberto;
    // The position in the list, used to name an item that carries no number of its own.
    int numero = 0;
    for (const fiscal::TDetCollectionItem& det : ANFe.Det) {
        ++numero;
        const fiscal::TProd& prod = det.Prod;
        // The description goes in last, so a "%1" typed inside a product's name is not taken for a
        // place to fill.
        const QString item = QStringLiteral("Item %1 (%2)").arg(prod.nItem > 0 ? prod.nItem : numero).arg(prod.xProd);
        // Zero is refused along with negative quantities, while a price of zero passes the next
        // test.
        if (prod.qCom <= Currency())
            return recusa(item + QStringLiteral(": quantidade zero ou negativa (") + prod.qCom.formatBR(4)
                          + QStringLiteral(").") + kCancelado);
        if (prod.vUnCom < 0 || prod.vProd < Currency())
            return recusa(item + QStringLiteral(": preço negativo (unitário ")
                          + Currency::fromDouble(prod.vUnCom).formatBR(4) + QStringLiteral(", valor ")
                          + prod.vProd.formatMoney() + QStringLiteral(").") + kCancelado);
        // The unit price stays a double until the product is rounded, so its decimals are not cut
        // beforehand. 3 units at 3.3333 make 9.9999, rounded to 10.00; a line value from 9.99 to
        // 10.01 is accepted.
        const Currency calculado = Currency::fromDouble(prod.vUnCom * prod.qCom.toDouble()).rounded(2);
        if (difereMaisQueUmCentavo(calculado, prod.vProd))
            return recusa(item + QStringLiteral(": o valor ") + prod.vProd.formatMoney()
                          + QStringLiteral(" não é a quantidade vezes o preço unitário (") + calculado.formatMoney()
                          + QStringLiteral(").") + kCancelado);

        soma += ValorDoItemNaNota(det);
        const fiscal::TICMS& icms = det.Imposto.ICMS;
        // Gathers the reliefs whose items do not say whether to deduct them; ValorDoItemNaNota has
        // left these in soma.
        if (icms.indDeduzDeson == fiscal::TIndicadorEx::tieNenhum)
            desoneracaoEmAberto += icms.vICMSDeson;
    }
    const Currency vNF = ANFe.Total.ICMSTot.vNF;
    // Refused only when both readings miss. With items of 100.00 and an open relief of 7.00, a vNF
    // of 100.00 or 93.00 passes and 96.00 does not. The open reliefs are taken all together or not
    // at all, never item by item.
    if (difereMaisQueUmCentavo(soma, vNF) && difereMaisQueUmCentavo(soma - desoneracaoEmAberto, vNF))
        return recusa(QStringLiteral("Os itens da NF-e somam ") + soma.formatMoney()
                      + QStringLiteral(", mas o total da nota (vNF) é ") + vNF.formatMoney() + QLatin1Char('.')
                      + kCancelado);
    return {};
}

} // namespace

// The size is tested twice: before opening, so a huge file is not read, and again on the bytes
// actually read.
std::optional<TRecusaEntrada> TConferenciaNFeFornecedor::LerArquivo(const QString& ACaminho, QByteArray& ABytes)
{
    // Emptied first, so a refusal or an exception does not leave the bytes of an earlier file with
    // the caller.
    ABytes.clear();
    // QFileInfo gives 0 for a file that does not exist, so a missing file passes this test and is
    // reported by the failed open below.
    const qint64 tamanho = QFileInfo(ACaminho).size();
    if (tamanho > xml::TamanhoMaximoXml)
        return grandeDemais(tamanho);
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::FileError(QStringLiteral("Não foi possível abrir o arquivo: ") + ACaminho);
    // One byte past the bound: a file that grew after its size was taken is refused all the same.
    ABytes = arquivo.read(xml::TamanhoMaximoXml + 1);
    if (ABytes.size() > xml::TamanhoMaximoXml) {
        // The bytes read so far are a cut document; they are dropped so that the caller cannot go
        // on to parse them.
        ABytes.clear();
        return grandeDemais(arquivo.size());
    }
    return {};
}

std::optional<TRecusaEntrada> TConferenciaNFeFornecedor::Conferir(const fiscal::NotaFiscal& ANota,
                                                                  TRoteiroEntrada ARoteiro,
                                                                  const app::TDadosEmpresa& AEmpresa)
{
    const fiscal::TNFe& nfe = ANota.NFe();
    // Letter case is ignored here, unlike in the strict key comparisons further on. The rest of
    // the chain counts on this prefix, since it drops the first three characters to get the key.
    if (nfe.infNFe.ID.left(3).toLower() != QLatin1String("nfe"))
        return recusa(QStringLiteral("Arquivo não é uma NF-e. Processo cancelado."), ui::MessageIcon::Information);
    // A key whose check digit fails was never authorised, nor can SEFAZ be asked about it.
    if (!toolkit::ValidarChaveAcesso(nfe.infNFe.ID.mid(3)))
        return recusa(QStringLiteral("A chave de acesso da NF-e não é válida: ") + nfe.infNFe.ID.mid(3) + kCancelado);
    // Filled by conferirAssinatura and read by the next two checks, so those cannot be moved ahead
    // of it.
    TAssinaturaConferida assinatura;
    if (auto falha = conferirAssinatura(ANota, assinatura))
        return falha;
    if (auto falha = conferirSignatario(nfe, assinatura.Certificado))
        return falha;
    if (auto falha = conferirProtocolo(ANota, assinatura.DigestValue))
        return falha;
    // The parties and the items are judged only after the signature and protocol have tied the
    // content to its emitter and to SEFAZ.
    if (auto falha = conferirPartes(nfe, ARoteiro, AEmpresa))
        return falha;
    // The last check, so its result is the outcome of the whole chain.
    return conferirItens(nfe);
}

// Failures come back as a value: a std::exception from the query ends in Falha with Respondeu
// false and cStat 0. Callers must look at Respondeu before using the other fields.
TConferenciaNFeFornecedor::TConsultaSefaz TConferenciaNFeFornecedor::ConsultarSefaz(fiscal::TFiscalNFe& AComponente,
                                                                                   const QString& AChave)
{
    TConsultaSefaz resposta;
    try {
        AComponente.Consultar(AChave);
    } catch (const std::exception& erro) {
        // The connection in words, never the transport's codes and address.
        resposta.Falha = fiscal::TMensagemSefaz::Falha(AComponente, erro);
        return resposta;
    }
    // A reference into the component, whose contents the next query may replace; the fields needed
    // are copied into resposta.
    const fiscal::TNFeConsulta& consulta = AComponente.WebServices().Consulta();
    resposta.cStat = consulta.cStat();
    resposta.xMotivo = consulta.XMotivo();
    resposta.digVal = consulta.protNFe().digVal.trimmed();
    // No status, or the service out of operation: nothing was said of the document.
    resposta.Respondeu = resposta.cStat != 0 && resposta.cStat != 108 && resposta.cStat != 109;
    // Separates silence, where there is no status to quote, from a service that is down, which is
    // quoted as its code and reason.
    if (!resposta.Respondeu)
        resposta.Falha = resposta.cStat == 0 ? QStringLiteral("a SEFAZ não respondeu.")
                                             : QString::number(resposta.cStat) + QStringLiteral(" - ") + resposta.xMotivo;
    return resposta;
}

// Call it only when Respondeu is true: without an answer cStat is 0 or a service code, and the
// text would blame the document for a failed connection.
std::optional<TRecusaEntrada> TConferenciaNFeFornecedor::ConferirConsulta(const TConsultaSefaz& AConsulta,
                                                                          const fiscal::TNFe& ANFe)
{
    const QString situacao = QString::number(AConsulta.cStat) + QStringLiteral(" - ") + AConsulta.xMotivo;
    if (!fiscal::SituacaoAutorizada(AConsulta.cStat))
        return recusa(QStringLiteral("A SEFAZ não confirma a autorização desta NF-e: ") + situacao + kCancelado);
    const QString digest = ANFe.procNFe.digVal.trimmed();
    // Conferir has already matched the document's digVal with the digest of its signature, so
    // comparing it with SEFAZ's copy ties the signed content to what SEFAZ holds. An answer
    // without a digVal does not match and is refused.
    if (AConsulta.digVal != digest)
        return recusa(QStringLiteral("A SEFAZ autorizou outro conteúdo com esta chave (") + situacao
                      + QStringLiteral("): o resumo digital (digVal) na SEFAZ é \"") + AConsulta.digVal
                      + QStringLiteral("\" e o desta NF-e é \"") + digest + QStringLiteral("\".") + kCancelado);
    return {};
}

// Only builds the text; asking and acting on the reply are left to the caller. It expects a
// TConsultaSefaz with Respondeu false, because Falha is quoted as the reason.
QString TConferenciaNFeFornecedor::PerguntaSemConfirmacao(const TConsultaSefaz& AConsulta, const fiscal::TNFe& ANFe)
{
    // Without SEFAZ only the signer's certificate is left to tell a supplier's document from one
    // changed and signed again by someone who made a certificate naming the supplier.
    const fiscal::openssl::TCadeiaCertificado cadeia =
        fiscal::openssl::CadeiaConfiavel(ANFe.signature.X509Certificate.toLatin1(), ANFe.Ide.dEmi);
    // The chain's result changes the wording, not the outcome: an untrusted certificate adds a
    // warning and its reason, and the decision stays with the user.
    const QString assinante =
        cadeia.Confiavel
            ? QStringLiteral("O certificado que assinou a nota leva a uma autoridade certificadora confiável (")
                  + cadeia.Autoridade + QStringLiteral(").")
            : QStringLiteral("ATENÇÃO: o certificado que assinou a nota NÃO leva a uma autoridade certificadora "
                             "confiável: ")
                  + cadeia.Motivo
                  + QStringLiteral(". A nota pode ter sido alterada e assinada de novo por quem não é o emitente.");
    return QStringLiteral("Não foi possível confirmar a NF-e na SEFAZ (") + AConsulta.Falha
           + QStringLiteral(")\r\nChave: ") + toolkit::FormatarChaveAcesso(ANFe.infNFe.ID.mid(3))
           + QStringLiteral("\r\n") + assinante
           + QStringLiteral("\r\nA autorização e o conteúdo da nota não foram conferidos com a SEFAZ.\r\n"
                            "Deseja importar a NF-e mesmo assim?");
}

} // namespace tolv::invoices
