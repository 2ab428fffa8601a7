#include "invoices/entrada/ConferenciaNFeFornecedor.h"

#include "app/log/GerenciadorLog.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "invoices/entrada/Transporta.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/xml/ArvoreXml.h"

#include <QFile>
#include <QFileInfo>

namespace tolv::invoices {

using core::Currency;

namespace {

const QString kCancelado = QStringLiteral("\r\nProcesso cancelado.");
const Currency kUmCentavo = Currency::fromRaw(Currency::Scale / 100);

std::optional<TRecusaEntrada> recusa(const QString& AMensagem, ui::MessageIcon AIcone = ui::MessageIcon::Error)
{
    return TRecusaEntrada{AIcone, AMensagem};
}

std::optional<TRecusaEntrada> grandeDemais(qint64 ATamanho)
{
    return recusa(QStringLiteral("O arquivo XML tem %1 MB, acima do limite de %2 MB.")
                      .arg(QString::number(double(ATamanho) / (1024 * 1024), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')))
                      .arg(xml::TamanhoMaximoXml / (1024 * 1024))
                  + kCancelado);
}

QString semPontuacao(QString ATexto, const QString& ACaracteres)
{
    for (const QChar c : ACaracteres)
        ATexto.remove(c);
    return ATexto;
}

bool difereMaisQueUmCentavo(Currency A, Currency B)
{
    return (A - B).abs() > kUmCentavo;
}

std::optional<TRecusaEntrada> conferirAssinatura(const fiscal::NotaFiscal& ANota)
{
    if (ANota.NFe().signature.SignatureValue.trimmed().isEmpty())
        return recusa(QStringLiteral("A NF-e não tem assinatura digital.") + kCancelado);

    // A facade of its own: the screen's component keeps its certificate (a card's PIN is not
    // asked again), and the check reads the text the document was read from, nothing cut out of it.
    fiscal::TDFeSSL ssl;
    ssl.setSSLCryptLib(fiscal::TSSLCryptLib::cryOpenSSL);
    ssl.setSSLXmlSignLib(fiscal::TSSLXmlSignLib::xsLibXml2);
    QString erro;
    bool confere = false;
    try {
        confere = ssl.VerificarAssinatura(ANota.XMLOriginal(), erro, QStringLiteral("infNFe"));
    } catch (const std::exception& falha) {
        erro = core::messageOf(falha);
    }
    if (confere)
        return {};
    QString motivo;
    if (erro.contains(QLatin1String("DigestValue")))
        motivo = QStringLiteral("o conteúdo da nota foi alterado depois de assinado.");
    else if (erro.isEmpty())
        motivo = QStringLiteral("a assinatura não corresponde ao certificado que a acompanha.");
    else
        motivo = erro;
    return recusa(QStringLiteral("A assinatura digital da NF-e não confere: ") + motivo + kCancelado);
}

std::optional<TRecusaEntrada> conferirProtocolo(const fiscal::TNFe& ANFe)
{
    const QString chave = ANFe.infNFe.ID.mid(3);
    const fiscal::TProcNFe& protocolo = ANFe.procNFe;
    if (protocolo.chNFe.isEmpty() && protocolo.cStat == 0)
        return recusa(QStringLiteral("A NF-e não traz o protocolo de autorização da SEFAZ.") + kCancelado);
    if (protocolo.chNFe.trimmed() != chave)
        return recusa(QStringLiteral("O protocolo de autorização não é desta NF-e.\r\nChave da NF-e: ") + chave
                      + QStringLiteral("\r\nChave do protocolo: ") + protocolo.chNFe + kCancelado);
    if (!fiscal::SituacaoAutorizada(protocolo.cStat))
        return recusa(QStringLiteral("A NF-e não foi autorizada pela SEFAZ: ") + QString::number(protocolo.cStat)
                      + QStringLiteral(" - ") + protocolo.xMotivo + kCancelado);
    return {};
}

// The recipient checks of the file road, with their own messages.
std::optional<TRecusaEntrada> conferirDestinatarioArquivo(const fiscal::TNFe& ANFe, const app::TDadosEmpresa& empresa)
{
    try {
        const QString cnpjXml = semPontuacao(ANFe.Dest.CNPJCPF.trimmed(), QStringLiteral("./-"));
        const QString ieXml = semPontuacao(ANFe.Dest.IE.trimmed(), QStringLiteral(".-"));
        const QString cnpjEmpresa = semPontuacao(empresa.CNPJ.trimmed(), QStringLiteral("./-"));
        const QString ieEmpresa = semPontuacao(empresa.INSC_ESTADUAL.trimmed(), QStringLiteral(".-"));
        if (cnpjXml != cnpjEmpresa)
            return recusa(QStringLiteral("CNPJ do destinatário no XML não corresponde ao CNPJ da empresa!\r\nCNPJ Empresa: ")
                          + cnpjEmpresa + QStringLiteral("\r\nCNPJ XML: ") + cnpjXml + kCancelado);
        if (!ieXml.isEmpty() && ieXml.toUpper() != QLatin1String("ISENTO") && ieXml != ieEmpresa)
            return recusa(QStringLiteral("Inscrição Estadual do destinatário no XML não corresponde à IE da empresa!\r\nIE "
                                         "Empresa: ")
                          + ieEmpresa + QStringLiteral("\r\nIE XML: ") + ieXml + kCancelado);
        return {};
    } catch (const std::exception& erro) {
        app::TGerenciadorLog::LogarSistema(app::SessaoUsuario().UsuarioID(), QStringLiteral("SISTEMA"),
                                           QStringLiteral("ENTRADA-NFE"), QStringLiteral("ERRO_VALIDACAO_CNPJ_IE"),
                                           QStringLiteral("Erro ao validar CNPJ/IE: ") + core::messageOf(erro),
                                           app::TNivelLog::nlCritico);
        return recusa(QStringLiteral("Erro ao validar CNPJ/IE do destinatário: ") + core::messageOf(erro));
    }
}

std::optional<TRecusaEntrada> conferirPartes(const fiscal::TNFe& ANFe, TRoteiroEntrada ARoteiro,
                                            const app::TDadosEmpresa& AEmpresa)
{
    const QString cnpjEmpresa = SoDigitos(AEmpresa.CNPJ);
    if (!cnpjEmpresa.isEmpty() && SoDigitos(ANFe.Emit.CNPJCPF) == cnpjEmpresa)
        return recusa(QStringLiteral("A NF-e foi emitida pela própria empresa (CNPJ ") + FormatarCPFCNPJ(cnpjEmpresa)
                      + QStringLiteral(") e não é uma compra.") + kCancelado);
    if (ARoteiro == TRoteiroEntrada::Arquivo)
        return conferirDestinatarioArquivo(ANFe, AEmpresa);
    // A download may bring a document the company only carries or may read: it stays stored.
    const QString destinatario = SoDigitos(ANFe.Dest.CNPJCPF);
    if (destinatario != cnpjEmpresa)
        return recusa(QStringLiteral("A NF-e é destinada a outro CNPJ/CPF (") + FormatarCPFCNPJ(destinatario)
                          + QStringLiteral("), não à empresa (") + FormatarCPFCNPJ(cnpjEmpresa)
                          + QStringLiteral(").\r\nO XML fica guardado, mas não é importado como compra."),
                      ui::MessageIcon::Information);
    return {};
}

std::optional<TRecusaEntrada> conferirItens(const fiscal::TNFe& ANFe)
{
    // The total as the layout builds it; the ICMS relief is taken off where the item says so, and
    // where it says nothing (documents older than that indicator) either way is accepted.
    Currency soma, desoneracaoEmAberto;
    int numero = 0;
    for (const fiscal::TDetCollectionItem& det : ANFe.Det) {
        ++numero;
        const fiscal::TProd& prod = det.Prod;
        const QString item = QStringLiteral("Item %1 (%2)").arg(prod.nItem > 0 ? prod.nItem : numero).arg(prod.xProd);
        if (prod.qCom <= Currency())
            return recusa(item + QStringLiteral(": quantidade zero ou negativa (") + prod.qCom.formatBR(4)
                          + QStringLiteral(").") + kCancelado);
        if (prod.vUnCom < 0 || prod.vProd < Currency())
            return recusa(item + QStringLiteral(": preço negativo (unitário ")
                          + Currency::fromDouble(prod.vUnCom).formatBR(4) + QStringLiteral(", valor ")
                          + prod.vProd.formatMoney() + QStringLiteral(").") + kCancelado);
        const Currency calculado = Currency::fromDouble(prod.vUnCom * prod.qCom.toDouble()).rounded(2);
        if (difereMaisQueUmCentavo(calculado, prod.vProd))
            return recusa(item + QStringLiteral(": o valor ") + prod.vProd.formatMoney()
                          + QStringLiteral(" não é a quantidade vezes o preço unitário (") + calculado.formatMoney()
                          + QStringLiteral(").") + kCancelado);

        if (prod.IndTot == fiscal::TnfIndicadorTotal::itSomaTotalNFe)
            soma += prod.vProd;
        const fiscal::TICMS& icms = det.Imposto.ICMS;
        soma += prod.vFrete + prod.vSeg + prod.vOutro + icms.vICMSST + icms.vFCPST + det.Imposto.IPI.vIPI
                + det.Imposto.II.vII + det.vIPIDevol - prod.vDesc;
        if (icms.indDeduzDeson == fiscal::TIndicadorEx::tieSim)
            soma -= icms.vICMSDeson;
        else if (icms.indDeduzDeson == fiscal::TIndicadorEx::tieNenhum)
            desoneracaoEmAberto += icms.vICMSDeson;
    }
    const Currency vNF = ANFe.Total.ICMSTot.vNF;
    if (difereMaisQueUmCentavo(soma, vNF) && difereMaisQueUmCentavo(soma - desoneracaoEmAberto, vNF))
        return recusa(QStringLiteral("Os itens da NF-e somam ") + soma.formatMoney()
                      + QStringLiteral(", mas o total da nota (vNF) é ") + vNF.formatMoney() + QLatin1Char('.')
                      + kCancelado);
    return {};
}

} // namespace

std::optional<TRecusaEntrada> TConferenciaNFeFornecedor::LerArquivo(const QString& ACaminho, QByteArray& ABytes)
{
    ABytes.clear();
    const qint64 tamanho = QFileInfo(ACaminho).size();
    if (tamanho > xml::TamanhoMaximoXml)
        return grandeDemais(tamanho);
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::FileError(QStringLiteral("Não foi possível abrir o arquivo: ") + ACaminho);
    // One byte past the bound: a file that grew after its size was taken is refused all the same.
    ABytes = arquivo.read(xml::TamanhoMaximoXml + 1);
    if (ABytes.size() > xml::TamanhoMaximoXml) {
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
    if (nfe.infNFe.ID.left(3).toLower() != QLatin1String("nfe"))
        return recusa(QStringLiteral("Arquivo não é uma NF-e. Processo cancelado."), ui::MessageIcon::Information);
    if (auto falha = conferirAssinatura(ANota))
        return falha;
    if (auto falha = conferirProtocolo(nfe))
        return falha;
    if (auto falha = conferirPartes(nfe, ARoteiro, AEmpresa))
        return falha;
    return conferirItens(nfe);
}

} // namespace tolv::invoices
