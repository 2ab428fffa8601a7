/*
 * Builds the text of a static PIX payment code from the receiver data held in the object and the
 * amount, information and id passed in. GerarQRCodeEstatico checks key, name and city first, then
 * joins the fields in rising id order, nesting the account in 26 and the transaction id in 62. The
 * checksum is added last because it covers the text before it.
 */
#include "platform/pix/FiscalPIX.h"

#include "platform/core/Errors.h"
#include "platform/pix/BRCode.h"

namespace tolv::pix {

namespace {

const QString GUI = QStringLiteral("br.gov.bcb.pix");
constexpr int TamanhoNome = 25;
constexpr int TamanhoCidade = 15;
constexpr int TamanhoMaximoCampo = 99;

// Compares with '0' to '9' directly, so digits of other scripts are dropped along with
// punctuation: "01310-100" gives "01310100".
QString apenasDigitos(const QString& ATexto)
{
    QString saida;
    for (QChar c : ATexto)
        if (c >= u'0' && c <= u'9')
            saida += c;
    return saida;
}

} // namespace

QString TFiscalPIX::GerarQRCodeEstatico(core::Currency AValor, const QString& AInfoAdicional,
                                         const QString& ATxID) const
{
    const QString chave = PSP.ChavePIX.trimmed();
    if (chave.isEmpty())
        throw core::ArgumentError(QStringLiteral("Chave PIX não informada."));
    const QString nome = TextoRecebedor(Recebedor.Nome, TamanhoNome);
    if (nome.isEmpty())
        throw core::ArgumentError(QStringLiteral("Nome do recebedor PIX não informado."));
    const QString cidade = TextoRecebedor(Recebedor.Cidade, TamanhoCidade);
    if (cidade.isEmpty())
        throw core::ArgumentError(QStringLiteral("Cidade do recebedor PIX não informada."));

    QString conta = CampoEMV(QStringLiteral("00"), GUI) + CampoEMV(QStringLiteral("01"), chave);
    // The GUI field takes 18 characters and the key's id and length 4, so a key of up to 77
    // passes.
    if (conta.size() > TamanhoMaximoCampo)
        throw core::ArgumentError(QStringLiteral("Chave PIX longa demais para o BR Code."));
    // what is left of field 26 after the id and length of the information
    const int espaco = TamanhoMaximoCampo - int(conta.size()) - 4;
    // A negative count would make left() return the whole text, hence the floor of 0. A
    // 36-character key makes conta 58 long and leaves 99 - 58 - 4 = 37.
    const QString info = TextoLivre(AInfoAdicional).left(std::max(espaco, 0)).trimmed();
    if (!info.isEmpty())
        conta += CampoEMV(QStringLiteral("02"), info);

    QString codigo = CampoEMV(QStringLiteral("00"), QStringLiteral("01"));
    codigo += CampoEMV(QStringLiteral("26"), conta);
    codigo += CampoEMV(QStringLiteral("52"), QStringLiteral("0000"));
    codigo += CampoEMV(QStringLiteral("53"), QStringLiteral("986"));
    if (AValor > 0)
        codigo += CampoEMV(QStringLiteral("54"), AValor.rounded(2).formatXml(2));
    codigo += CampoEMV(QStringLiteral("58"), QStringLiteral("BR"));
    codigo += CampoEMV(QStringLiteral("59"), nome);
    codigo += CampoEMV(QStringLiteral("60"), cidade);
    const QString cep = apenasDigitos(Recebedor.CEP);
    if (!cep.isEmpty())
        codigo += CampoEMV(QStringLiteral("61"), cep.left(8));
    codigo += CampoEMV(QStringLiteral("62"), CampoEMV(QStringLiteral("05"), IdentificadorTransacao(ATxID)));
    // Id 63 and its length 04 are part of what the CRC covers, so they are added before it is
    // computed.
    codigo += QStringLiteral("6304");
    return codigo + CRC16Hex(codigo);
}

} // namespace tolv::pix
