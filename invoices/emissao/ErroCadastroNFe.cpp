/*
 * Turns a schema error of an NF-e into a sentence that names the register and the field where the
 * user can correct the value. The error's path picks the table, products for an item and people or
 * companies otherwise, and its element name picks the row. The reason is read out of the
 * validator's English message by pattern. When either half is not recognised, the error's own text
 * is returned instead, so an unmapped element still gives a message.
 */
#include "invoices/emissao/ErroCadastroNFe.h"

#include <QRegularExpression>

namespace tolv::invoices {

namespace {

// One row links an XML element to the words shown for it. Elemento is compared as Latin-1, so it
// must stay plain ASCII, while the other two are read as UTF-8 and may carry accents.
struct TCampoCadastro
{
    const char* Elemento;
    const char* OQue;  // what the value is, as the register's user knows it
    const char* Campo; // the register's field
};

const QString kProdutos = QStringLiteral("Cadastro de Produtos");

// The fields of a person or company (customer, the company itself, the carrier).
constexpr TCampoCadastro kPessoa[] = {
    {"CNPJ", "o CNPJ", "CNPJ"},
    {"CPF", "o CPF", "CPF"},
    {"idEstrangeiro", "o documento estrangeiro", "Documento Estrangeiro"},
    {"xNome", "o nome", "Nome/Razão Social"},
    {"xFant", "o nome fantasia", "Nome Fantasia"},
    {"IE", "a inscrição estadual", "Inscrição Estadual"},
    {"email", "o e-mail", "E-mail"},
    {"xLgr", "o endereço", "Endereço"},
    {"nro", "o número do endereço", "Número"},
    {"xCpl", "o complemento do endereço", "Complemento"},
    {"xBairro", "o bairro", "Bairro"},
    {"cMun", "o código do município", "Município"},
    {"xMun", "o nome do município", "Município"},
    {"UF", "a UF", "UF"},
    {"CEP", "o CEP", "CEP"},
    {"fone", "o telefone", "Telefone"},
    {"xEnder", "o endereço", "Endereço"},
};

constexpr TCampoCadastro kProduto[] = {
    {"cProd", "o código do produto", "Referência"},
    {"cEAN", "o código de barras (GTIN) do produto", "Código de Barras"},
    {"cEANTrib", "o código de barras (GTIN) do produto", "Código de Barras"},
    {"xProd", "a descrição do produto", "Descrição"},
    {"NCM", "o NCM do produto", "NCM"},
    {"CEST", "o CEST do produto", "CEST"},
    {"EXTIPI", "o EX TIPI do produto", "EX TIPI"},
    {"uCom", "a unidade do produto", "Unidade"},
    {"uTrib", "a unidade do produto", "Unidade"},
};

// The register and the article of the person or company the path is under; empty when none.
QString CadastroDaPessoa(const QString& ACaminho, QString& ADe)
{
    // The closing slash makes this match only something below the element, not the element itself.
    // When no branch matches, ADe is left as it came.
    if (ACaminho.contains(QLatin1String("/dest/"))) {
        ADe = QStringLiteral("do cliente");
        return QStringLiteral("Cadastro de Clientes");
    }
    if (ACaminho.contains(QLatin1String("/emit/"))) {
        ADe = QStringLiteral("da empresa");
        return QStringLiteral("Configurações da Empresa");
    }
    if (ACaminho.contains(QLatin1String("/transporta/"))) {
        ADe = QStringLiteral("da transportadora");
        return QStringLiteral("Cadastro de Transportadoras");
    }
    return {};
}

// What the layout wants, from the check's own English; empty when the text is of another kind.
QString OQueFalta(const QString& AMensagem)
{
    static const QRegularExpression kValor(QStringLiteral("The value '([^']*)'"));
    static const QRegularExpression kAtomico(QStringLiteral("'([^']*)' is not a valid value"));
    // Captures 1 to 4 are the actual length, the verb, which bound was broken and the limit; only
    // the verb goes unused below.
    static const QRegularExpression kTamanho(QStringLiteral("length of '(\\d+)'; this (exceeds|underruns) the allowed "
                                                            "(maximum|minimum) length of '(\\d+)'"));
    // A length of '61' that exceeds the maximum length of '60' becomes "tem 61 caracteres, e a
    // NF-e aceita no máximo 60".
    const QRegularExpressionMatch tamanho = kTamanho.match(AMensagem);
    if (tamanho.hasMatch())
        return QStringLiteral("tem %1 caracteres, e a NF-e aceita %2 %3")
            .arg(tamanho.captured(1),
                 tamanho.captured(3) == QLatin1String("maximum") ? QStringLiteral("no máximo")
                                                                 : QStringLiteral("no mínimo"),
                 tamanho.captured(4));
    QRegularExpressionMatch valor = kValor.match(AMensagem);
    if (!valor.hasMatch())
        valor = kAtomico.match(AMensagem);
    // The test is on the match, not on the captured text, so an empty refused value is still
    // reported, as "" in quotes.
    if (!valor.hasMatch())
        return {};
    const QString recusado = QStringLiteral("\"%1\" ").arg(valor.captured(1));
    if (AMensagem.contains(QLatin1String("[facet 'pattern']")))
        return recusado + QStringLiteral("não tem a forma que a NF-e aceita");
    return recusado + QStringLiteral("não é um valor que a NF-e aceita");
}

} // namespace

// Needs both a mapped field and a recognised reason; cadastro stays empty until a table row
// matches.
QString TextoErroCadastro(const fiscal::TErroSchemaNFe& AErro)
{
    QString oQue, cadastro, campo;
    const QString caminho = AErro.Caminho;
    if (caminho.contains(QLatin1String("/det"))) {
        // The loop runs on after a match, so a repeated element name in the table would let the
        // last row win.
        for (const TCampoCadastro& c : kProduto)
            if (AErro.Campo == QLatin1String(c.Elemento)) {
                oQue = QString::fromUtf8(c.OQue);
                cadastro = kProdutos;
                campo = QString::fromUtf8(c.Campo);
            }
    } else {
        QString de;
        const QString pessoa = CadastroDaPessoa(caminho, de);
        if (!pessoa.isEmpty())
            for (const TCampoCadastro& c : kPessoa)
                if (AErro.Campo == QLatin1String(c.Elemento)) {
                    // The article completes the phrase, as in "o CNPJ do cliente".
                    oQue = QString::fromUtf8(c.OQue) + QLatin1Char(' ') + de;
                    cadastro = pessoa;
                    campo = QString::fromUtf8(c.Campo);
                }
    }
    const QString falta = OQueFalta(AErro.Mensagem);
    if (cadastro.isEmpty() || falta.isEmpty())
        return AErro.Texto();
    // The four texts go in through a single arg call, so a "%1" inside the refused value is not
    // taken for a placeholder.
    QString texto = QStringLiteral("%1 (%2, campo %3) %4").arg(oQue, cadastro, campo, falta);
    // Added before the full stop, so the hint ends the same sentence: "... não tem a forma que a
    // NF-e aceita: 8 dígitos."
    if (AErro.Campo == QLatin1String("NCM"))
        texto += QStringLiteral(": 8 dígitos");
    texto += QLatin1Char('.');
    const QString local = AErro.Local();
    return local.isEmpty() ? texto : local + QStringLiteral(" - ") + texto;
}

} // namespace tolv::invoices
