// The layout's refusal of a document told in the words of the register that holds the value.
#include "invoices/emissao/ErroCadastroNFe.h"

#include <gtest/gtest.h>

namespace tolv::test {
namespace {

// Runs a table of schema refusals through TextoErroCadastro and compares the whole sentence it
// returns. Each row supplies the item number, field, XML path and raw validator message, which the
// loop copies into a TErroSchemaNFe. Rows whose value comes from a register expect that register
// and its field to be named. The last three expect the raw message back, behind whatever item and
// field prefix applies.
TEST(ErroCadastroNFe, ORecusadoPeloLayoutNomeiaOCadastroEOCampo)
{
    // The validator's opening words, with %1 taking the element name: ns.arg("CEP") ends in
    // "}CEP': ". The reason for the refusal is appended after it.
    const QString ns = QStringLiteral("Element '{http://www.portalfiscal.inf.br/nfe}%1': ");
    // Rows are filled by position, so reordering these members means reordering every row.
    const struct
    {
        const char* caso;
        // 0 stands for a field outside the items and drops the "item N, " prefix; 2 gives "item 2,
        // campo uCom - ".
        int item;
        const char* campo;
        // Only the path tells whose value was refused: CEP under dest is the customer's, while
        // email under transporta is the carrier's.
        const char* caminho;
        // Pattern refusals quote the value, but length refusals give only its size, so a length of
        // '7' becomes "tem 7 caracteres" with no value shown.
        QString mensagem;
        QString esperado;
    } casos[] = {
        {"NCM de 7 dígitos", 1, "NCM", "/NFe/infNFe/det[@nItem='1']/prod/NCM",
         ns.arg("NCM") + "[facet 'pattern'] The value '0406900' is not accepted by the pattern '[0-9]{2}|[0-9]{8}'.",
         "item 1, campo NCM - o NCM do produto (Cadastro de Produtos, campo NCM) \"0406900\" não tem a forma que a NF-e "
         "aceita: 8 dígitos."},
        {"unidade de 7 caracteres", 2, "uCom", "/NFe/infNFe/det[@nItem='2']/prod/uCom",
         ns.arg("uCom") + "[facet 'maxLength'] The value has a length of '7'; this exceeds the allowed maximum length of '6'.",
         "item 2, campo uCom - a unidade do produto (Cadastro de Produtos, campo Unidade) tem 7 caracteres, e a NF-e "
         "aceita no máximo 6."},
        {"CEP do cliente", 0, "CEP", "/NFe/infNFe/dest/enderDest/CEP",
         ns.arg("CEP") + "[facet 'pattern'] The value '0100100' is not accepted by the pattern '[0-9]{8}'.",
         "campo CEP - o CEP do cliente (Cadastro de Clientes, campo CEP) \"0100100\" não tem a forma que a NF-e aceita."},
        {"bairro curto da empresa", 0, "xBairro", "/NFe/infNFe/emit/enderEmit/xBairro",
         ns.arg("xBairro") + "[facet 'minLength'] The value has a length of '1'; this underruns the allowed minimum length of '2'.",
         "campo xBairro - o bairro da empresa (Configurações da Empresa, campo Bairro) tem 1 caracteres, e a NF-e aceita "
         "no mínimo 2."},
        {"IE do cliente", 0, "IE", "/NFe/infNFe/dest/IE",
         ns.arg("IE") + "'ISENTO' is not a valid value of the atomic type '{http://www.portalfiscal.inf.br/nfe}TIeDest'.",
         "campo IE - a inscrição estadual do cliente (Cadastro de Clientes, campo Inscrição Estadual) \"ISENTO\" não é "
         "um valor que a NF-e aceita."},
        {"e-mail da transportadora", 0, "email", "/NFe/infNFe/transp/transporta/email",
         ns.arg("email") + "[facet 'pattern'] The value 'x' is not accepted by the pattern '.+@.+'.",
         "campo email - o e-mail da transportadora (Cadastro de Transportadoras, campo E-mail) \"x\" não tem a forma que "
         "a NF-e aceita."},
        // What no register fills, or a text of another kind, keeps the check's own words.
        {"CFOP do item", 2, "CFOP", "/NFe/infNFe/det[@nItem='2']/prod/CFOP",
         ns.arg("CFOP") + "[facet 'pattern'] The value '0' is not accepted by the pattern '[1,2,3,5,6,7]{1}[0-9]{3}'.",
         "item 2, campo CFOP - " + ns.arg("CFOP")
             + "[facet 'pattern'] The value '0' is not accepted by the pattern '[1,2,3,5,6,7]{1}[0-9]{3}'."},
        {"elemento fora de ordem", 0, "email", "/NFe/infNFe/dest/email", ns.arg("email") + "This element is not expected.",
         "campo email - " + ns.arg("email") + "This element is not expected."},
        {"sem caminho", 0, "", "", "Erro qualquer", "Erro qualquer"},
    };
    for (const auto& c : casos) {
        fiscal::TErroSchemaNFe erro;
        erro.Item = c.item;
        erro.Campo = QString::fromLatin1(c.campo);
        erro.Caminho = QString::fromLatin1(c.caminho);
        erro.Mensagem = c.mensagem;
        // A mismatch does not stop the loop, so the remaining rows still run and caso identifies
        // the one that failed.
        EXPECT_EQ(invoices::TextoErroCadastro(erro), c.esperado) << c.caso;
    }
}

} // namespace
} // namespace tolv::test
