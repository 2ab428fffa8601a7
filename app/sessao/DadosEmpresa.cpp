/*
 * Describes the company record as a table that ties names to members, and derives display texts
 * and readiness checks from the loaded values. Limpar() works through that table, so a member
 * missing from it is not reached by the reset. The remaining methods only read the members and
 * change nothing, so their answers follow whatever the record holds at the moment of the call.
 */
#include "app/sessao/DadosEmpresa.h"

namespace tolv::app {

// Hands out a reference to one shared table that lives until the program ends, so callers may keep
// it. It holds pointers to members, not values, and so serves every instance of the record.
const QList<TCampoRegistro<TDadosEmpresa>>& TDadosEmpresa::Campos()
{
    using E = TDadosEmpresa;
    // Built once, on the first call. Each entry pairs a name with the member spelled the same way,
    // and GeradorDANFE is the one entry declared as having no column. Some entries carry a third
    // argument, a value of the member's own kind: NFE_SERIE is numeric and takes 1, while
    // NFCE_SERIE is text and takes "1". Renaming a member must leave the quoted name alone unless
    // the column is renamed too.
    static const QList<TCampoRegistro<E>> campos = {
        CampoColuna("EMPRESA", &E::EMPRESA),
        CampoColuna("RAZAO_SOCIAL", &E::RAZAO_SOCIAL),
        CampoColuna("NOME_FANTASIA", &E::NOME_FANTASIA),
        CampoColuna("CNPJ", &E::CNPJ),
        CampoColuna("ATIVIDADE_CNAE", &E::ATIVIDADE_CNAE),
        CampoColuna("DATA_ABERTURA", &E::DATA_ABERTURA),
        CampoColuna("SITE", &E::SITE),
        CampoColuna("EMAIL", &E::EMAIL),
        CampoColuna("TELEFONE", &E::TELEFONE),
        CampoColuna("INSC_ESTADUAL", &E::INSC_ESTADUAL),
        CampoColuna("INSC_MUNICIPAL", &E::INSC_MUNICIPAL),
        CampoColuna("REGIME_TRIB", &E::REGIME_TRIB, 1),
        CampoColuna("EMP_CARNE_MSG", &E::EMP_CARNE_MSG),
        CampoColuna("TIPO", &E::TIPO),
        CampoColuna("GERA_REFORMA_TRIBUTARIA", &E::GERA_REFORMA_TRIBUTARIA, QStringLiteral("NAO")),
        CampoColuna("END_CIDADE", &E::END_CIDADE),
        CampoColuna("END_IDCIDADE", &E::END_IDCIDADE),
        CampoColuna("END_CEP", &E::END_CEP),
        CampoColuna("END_UF", &E::END_UF),
        CampoColuna("END_IDUF", &E::END_IDUF),
        CampoColuna("END_ENDERECO", &E::END_ENDERECO),
        CampoColuna("END_NUMERO", &E::END_NUMERO),
        CampoColuna("END_COMPLEMENTO", &E::END_COMPLEMENTO),
        CampoColuna("END_BAIRRO", &E::END_BAIRRO),
        CampoColuna("END_NOMEPAIS", &E::END_NOMEPAIS, QStringLiteral("BRASIL")),
        CampoColuna("END_IDPAIS", &E::END_IDPAIS, 1058),
        CampoColuna("EMAIL_POP3HOST", &E::EMAIL_POP3HOST),
        CampoColuna("EMAIL_POP3PORTA", &E::EMAIL_POP3PORTA),
        CampoColuna("EMAIL_SMTPHOST", &E::EMAIL_SMTPHOST),
        CampoColuna("EMAIL_SMTPPORTA", &E::EMAIL_SMTPPORTA),
        CampoColuna("EMAIL_USUARIO", &E::EMAIL_USUARIO),
        CampoColuna("EMAIL_SENHA", &E::EMAIL_SENHA),
        CampoColuna("EMAIL_SSLTSL", &E::EMAIL_SSLTSL),
        CampoColuna("EMAIL_NOME", &E::EMAIL_NOME),
        CampoColuna("EMAIL_ENVIA_XML", &E::EMAIL_ENVIA_XML, QStringLiteral("NAO")),
        CampoColuna("EMAIL_NFE_ENVIA", &E::EMAIL_NFE_ENVIA, QStringLiteral("NAO")),
        CampoColuna("EMAIL_ENVIA_XML_EMAIL", &E::EMAIL_ENVIA_XML_EMAIL),
        CampoColuna("NFE_IMG_LOGO", &E::NFE_IMG_LOGO),
        CampoColuna("NFE_SSL_TIPO", &E::NFE_SSL_TIPO),
        CampoColuna("NFE_TSL_TIPO", &E::NFE_TSL_TIPO, QStringLiteral("LT_TLSv1_2")),
        CampoColuna("NFE_CERTIFICADO_LOCAL", &E::NFE_CERTIFICADO_LOCAL),
        CampoColuna("NFE_CERTIFICADO_SENHA", &E::NFE_CERTIFICADO_SENHA),
        CampoColuna("NFE_CERTIFICADO_NUMSERIE", &E::NFE_CERTIFICADO_NUMSERIE),
        CampoColuna("NFE_AMBIENTE", &E::NFE_AMBIENTE),
        CampoColuna("NFE_FORMAEMISSAO", &E::NFE_FORMAEMISSAO),
        CampoColuna("NFE_TIPODANFE", &E::NFE_TIPODANFE),
        CampoColuna("NFE_TIPOTRANSMISSAO", &E::NFE_TIPOTRANSMISSAO),
        CampoColuna("NFE_CFOP_DENTRO_ET", &E::NFE_CFOP_DENTRO_ET),
        CampoColuna("NFE_CFOP_FORA_ET", &E::NFE_CFOP_FORA_ET),
        CampoColuna("NFE_MODELO", &E::NFE_MODELO, 55),
        CampoColuna("NFE_SERIE", &E::NFE_SERIE, 1),
        CampoColuna("NFE_SEQUENCIA", &E::NFE_SEQUENCIA),
        CampoColuna("NFE_LOTE", &E::NFE_LOTE),
        CampoColuna("NFE_FRETEPADRAO", &E::NFE_FRETEPADRAO),
        CampoColuna("NFE_VERSAONFE", &E::NFE_VERSAONFE, 400),
        CampoColuna("NFE_CONTAB_CNPJ", &E::NFE_CONTAB_CNPJ),
        CampoColuna("NFE_ULTNSU", &E::NFE_ULTNSU),
        CampoSemColuna("GeradorDANFE", &E::GeradorDANFE),
        CampoColuna("MFE_CHAVEACESSO", &E::MFE_CHAVEACESSO),
        CampoColuna("NFCE_SEQUENCIA", &E::NFCE_SEQUENCIA),
        CampoColuna("NFCE_IDCSC", &E::NFCE_IDCSC),
        CampoColuna("NFCE_CSC", &E::NFCE_CSC),
        CampoColuna("NFCE_CFOP", &E::NFCE_CFOP),
        CampoColuna("NFCE_QRCODE", &E::NFCE_QRCODE),
        CampoColuna("NFCE_LOTE", &E::NFCE_LOTE),
        CampoColuna("NFCE_SERIE", &E::NFCE_SERIE, QStringLiteral("1")),
        CampoColuna("NFCE_CFOP_DENTRO_ET", &E::NFCE_CFOP_DENTRO_ET),
        CampoColuna("NFCE_CFOP_FORA_ET", &E::NFCE_CFOP_FORA_ET),
        CampoColuna("CONF_ESTOQUENEGATIVO", &E::CONF_ESTOQUENEGATIVO, QStringLiteral("NAO")),
        CampoColuna("SATNFCE", &E::SATNFCE),
        CampoColuna("FK_CONTADOR", &E::FK_CONTADOR),
        CampoColuna("FK_CLIENTEPADRAO", &E::FK_CLIENTEPADRAO),
        CampoColuna("FK_VENDPADRAO", &E::FK_VENDPADRAO),
        CampoColuna("FK_ADMINISTRADOR", &E::FK_ADMINISTRADOR),
        CampoColuna("PIX_IDBANCO", &E::PIX_IDBANCO),
        CampoColuna("PIX_CHAVE", &E::PIX_CHAVE),
        CampoColuna("API_PIX_BANCO", &E::API_PIX_BANCO),
        CampoColuna("API_PIX_AMBIENTE", &E::API_PIX_AMBIENTE),
        CampoColuna("CHAVE_PIX_BB", &E::CHAVE_PIX_BB),
        CampoColuna("API_PIX_TIPO_CHAVE_PIX", &E::API_PIX_TIPO_CHAVE_PIX),
        CampoColuna("USAAPIPIX_BB", &E::USAAPIPIX_BB, QStringLiteral("NAO")),
        CampoColuna("BASICTOKEN_BB", &E::BASICTOKEN_BB),
        CampoColuna("APPKEY_BB", &E::APPKEY_BB),
        CampoColuna("CLIENTID_BB", &E::CLIENTID_BB),
        CampoColuna("CLIENTSECRET_BB", &E::CLIENTSECRET_BB),
        CampoColuna("USAAPIPIX_MERCADOPAGO", &E::USAAPIPIX_MERCADOPAGO, QStringLiteral("NAO")),
        CampoColuna("ACCESSTOKEN_MERCADOPAGO", &E::ACCESSTOKEN_MERCADOPAGO),
        CampoColuna("FIN_PAG_COMISSAO", &E::FIN_PAG_COMISSAO),
        CampoColuna("PLA_CONTAS_COMISSAO", &E::PLA_CONTAS_COMISSAO),
        CampoColuna("PLA_CONTAS_VENDASPADRAO", &E::PLA_CONTAS_VENDASPADRAO),
        CampoColuna("PLA_CONTAS_FORNECEDOR", &E::PLA_CONTAS_FORNECEDOR),
        CampoColuna("PLA_CONTAS_VENDACANCELADA", &E::PLA_CONTAS_VENDACANCELADA),
        CampoColuna("PLA_CONTAS_RECEBJUROS", &E::PLA_CONTAS_RECEBJUROS),
        CampoColuna("PLA_CONTAS_RECEBEMULTA", &E::PLA_CONTAS_RECEBEMULTA),
        CampoColuna("PLA_CONTAS_PGTOJUROS", &E::PLA_CONTAS_PGTOJUROS),
        CampoColuna("PLA_CONTAS_PGTOMULTA", &E::PLA_CONTAS_PGTOMULTA),
        CampoColuna("PLA_CONTAS_DESC_RECEBIDO", &E::PLA_CONTAS_DESC_RECEBIDO),
        CampoColuna("PLA_CONTAS_DESC_CONCEDIDO", &E::PLA_CONTAS_DESC_CONCEDIDO),
        CampoColuna("IMG_LOGO", &E::IMG_LOGO),
    };
    return campos;
}

void TDadosEmpresa::Limpar()
{
    // Uses the same table as everything else that calls Campos(), so a new field needs only its
    // entry there to take part in the reset.
    LimparRegistro(*this, Campos());
}

// Builds one line from street to postal code, leaving out the parts that are empty. With street
// "Rua A", number "10", city "Recife", state "PE" and the rest empty, the result is "Rua A, 10 -
// Recife/PE".
QString TDadosEmpresa::EnderecoCompleto() const
{
    QString endereco = END_ENDERECO;
    // The separator belongs to the part that follows it, so an empty part takes its separator away
    // too. The text is captured by reference, which makes the order of the calls below the order
    // of the address.
    const auto juntar = [&endereco](const char* separador, const QString& parte) {
        if (!parte.isEmpty())
            endereco += QLatin1String(separador) + parte;
    };
    juntar(", ", END_NUMERO);
    juntar(" - ", END_COMPLEMENTO);
    juntar(" - ", END_BAIRRO);
    juntar(" - ", END_CIDADE);
    juntar("/", END_UF);
    juntar(" - CEP: ", END_CEP);
    return endereco;
}

// Formats the number for display and never fails: a value that does not reduce to 14 digits comes
// back exactly as stored, punctuation included. The check digits are not verified.
QString TDadosEmpresa::CNPJFormatado() const
{
    QString digitos = CNPJ;
    // Works on a copy, so the stored value keeps its form. Dropping dots, slashes, hyphens and
    // spaces lets an already formatted number pass through and come out the same.
    digitos.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (digitos.size() != 14)
        return CNPJ;
    // The explicit range accepts ASCII digits only, whereas QChar::isDigit would also accept
    // digits of other scripts.
    for (const QChar c : digitos)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return CNPJ;
    // Groups of 2, 3, 3, 4 and 2 digits: "12345678000195" becomes "12.345.678/0001-95". The slices
    // add up to the 14 characters checked above, so none of them runs short.
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
}

bool TDadosEmpresa::EmailConfigurado() const
{
    // Covers the sending side only: host, a port above zero and user. The password is not
    // considered, so an empty EMAIL_SENHA still answers true, and no connection is attempted.
    return !EMAIL_SMTPHOST.isEmpty() && EMAIL_SMTPPORTA > 0 && !EMAIL_USUARIO.isEmpty();
}

bool TDadosEmpresa::NFeConfigurada() const
{
    // Looks only at whether the values are filled in: the certificate is neither opened nor
    // checked for existence, and its password plays no part. A series of 0 counts as not
    // configured.
    return !NFE_CERTIFICADO_LOCAL.isEmpty() && !NFE_AMBIENTE.isEmpty() && NFE_SERIE > 0;
}

bool TDadosEmpresa::PixConfigurado() const
{
    // Needs both the key and a bank id above zero. The bank API fields, such as USAAPIPIX_BB, do
    // not affect the answer.
    return !PIX_CHAVE.isEmpty() && PIX_IDBANCO > 0;
}

} // namespace tolv::app
