#pragma once
// Fixture of the purchase entry tests: the invoice fixture with company 1 set to the recipient of
// the supplier NF-e fixtures (CNPJ 09.876.543/0001-41, IE 244.123.456.119), the screen's NF-e
// component, and supplier documents as their emitters hand them over (signed, with an
// authorisation protocol), copied into the test's folder and changed where a case needs it.
// EntradaSefazFixture adds the company's certificate and a SEFAZ on 127.0.0.1 for the
// distribution and the protocol query, which answers for what the tests authorised.
#include "invoices/NotasFixture.h"

#include "app/configuracao/Criptografia.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "support/FakeSefaz.h"
#include "support/NFeAutorizada.h"
#include "support/RespostasSefaz.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <utility>
#include <vector>

namespace tolv::test {

// The fixture with freight: two items of 12.00 (10 and 15 units), products 300.00, freight 30.00,
// two duplicates, emitter 22.333.444/0001-81.
inline const QString kNotaFrete = QStringLiteral("invoices/nfe-fornecedor-frete.xml");
// The substitution-tax fixture: four items, three duplicates, freight 12.50, emitter 11.222.333/0001-81.
inline const QString kNotaST = QStringLiteral("fiscal/nfe-fornecedor-icms-st.xml");

class EntradaFixture : public NotasFixture
{
protected:
    void SetUp() override
    {
        NotasFixture::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '09.876.543/0001-41', INSC_ESTADUAL = "
                                "'244.123.456.119', PLA_CONTAS_FORNECEDOR = 7 WHERE EMPRESA = 1"));
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    }

    static QByteArray fixture(const QString& nome)
    {
        QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/") + nome);
        arquivo.open(QIODevice::ReadOnly);
        return arquivo.readAll();
    }

    using Trocas = std::vector<std::pair<QByteArray, QByteArray>>;

    static void trocar(QByteArray& texto, const Trocas& trocas)
    {
        for (const auto& [de, para] : trocas) {
            EXPECT_TRUE(texto.contains(de)) << de.constData();
            texto.replace(de, para);
        }
    }

    static QByteArray assinada(const QByteArray& texto) { return NFeAutorizada(texto); }

    // The fixture with each pair of `trocas` replaced, signed and processed, then each pair of
    // `depois` replaced in the signed text.
    static QByteArray documento(const QString& nome, const Trocas& trocas = {}, const Trocas& depois = {})
    {
        QByteArray texto = fixture(nome);
        trocar(texto, trocas);
        texto = assinada(texto);
        trocar(texto, depois);
        return texto;
    }

    // documento(nome, trocas) written under the test's folder as `destino` (relative to the base
    // folder); its full path.
    QString nota(const QString& nome, const Trocas& trocas = {}, const QString& destino = QStringLiteral("notas/nota.xml"))
    {
        return gravarNota("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + documento(nome, trocas), destino);
    }

    QString gravarNota(const QByteArray& texto, const QString& destino = QStringLiteral("notas/nota.xml"))
    {
        const QString caminho = home.file(destino);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile arquivo(caminho);
        arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
        arquivo.write(texto);
        return caminho;
    }

    void transportadora(int codigo, const QString& cnpj)
    {
        executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, CPF_CNPJ) VALUES (:P0, 'TRANSP', :P1)"),
                 {codigo, cnpj});
    }

    void fornecedor(int codigo, const QString& cnpj, const QString& nome = QStringLiteral("FORNECEDOR"))
    {
        executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, CPF_CNPJ, TIPO) VALUES (:P0, :P1, :P2, 'J')"),
                 {codigo, nome, cnpj});
    }

    // Rows of the purchase tables, for "nothing written" checks.
    QString contagem()
    {
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRAS) || '/' || (SELECT COUNT(*) FROM COMPRAS_ITENS) "
                                    "|| '/' || (SELECT COUNT(*) FROM FIN_CTAPAGAR) FROM RDB$DATABASE"));
    }
    // The stock movements and the products' stock, for the same checks.
    QString estoque()
    {
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM MOV_ESTOQUE) || '/' || (SELECT COALESCE(SUM(ESTOQUESALDO), "
                                    "0) FROM CAD_PRODUTOS) FROM RDB$DATABASE"));
    }

    fiscal::TFiscalNFe nfe;
};

// A box of the purchase roads as caixas() lists it: headed by the purchase screen's caption.
inline const QString kCaixa = QStringLiteral("Compra - Nota de Entrada [XML]|");

inline const QByteArray kCaminhoDistribuicao = "/NFe_AN_H/NFeDistribuicaoDFe";
inline const QByteArray kCaminhoConsulta = "/NFe_H/NfeConsultaProtocolo4";

// The protocol query's answer for a key as SEFAZ gives it: the authorisation with the digest of
// the document NFeAutorizada authorised under that key, else "not in the database".
// The key a request asks about.
inline QString ChaveDoPedido(const net::test::SeenRequest& pedido)
{
    return QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(QString::fromUtf8(pedido.body)).captured(1);
}

inline FakeSefaz::Resposta ConsultaDoAutorizado(const net::test::SeenRequest& pedido)
{
    const QString chave = ChaveDoPedido(pedido);
    const QByteArray digVal = NFeAutorizadas::digVal(chave);
    if (digVal.isEmpty())
        return {200, respostaConsulta(217, "Rejeição: NF-e não consta na base de dados da SEFAZ", chave)};
    return {200, respostaConsulta(100, "Autorizado o uso da NF-e", chave,
                                  protNFe(chave, 100, "Autorizado o uso da NF-e", "135250000000777")
                                      .replace("<cStat>", "<digVal>" + digVal + "</digVal><cStat>"))};
}

class EntradaSefazFixture : public EntradaFixture
{
protected:
    void SetUp() override
    {
        EntradaFixture::SetUp();
        app::TCriptografia::DefinirChavePadrao(QStringLiteral("chave-da-loja-0123456789abcdefgh"));
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), TestPki::get().caPem());
        fiscal::InstalarSchemasNFe();
        const QString pfx = gravar(home.file(QStringLiteral("certificados-loja/empresa.pfx")),
                                   TestPki::get().pfx(TestPki::Titular::Empresa));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0, NFE_SSL_TIPO = 'OPENSSL', "
                                "NFE_CERTIFICADO_SENHA = :P1, END_UF = 'SP', END_IDUF = 35, NFE_AMBIENTE = '1', "
                                "NFE_ULTNSU = '000000000000003' WHERE EMPRESA = 1"),
                 {pfx, app::TCriptografia::Criptografar(QString::fromLatin1(TestPki::senhaA1()))});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        // The services catalogue of the base folder sends the national distribution and the
        // protocol query of the suppliers' states to the fake.
        const QByteArray consulta = "NfeConsultaProtocolo_4.00=" + sefaz.url(kCaminhoConsulta).toUtf8() + '\n';
        gravar(nfe.Configuracoes().Arquivos().IniServicos(),
               "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" + sefaz.url(kCaminhoDistribuicao).toUtf8() + "\n[NFe_SP_H]\n"
                   + consulta + "[NFe_PR_H]\n" + consulta);
        sefaz.responder(kCaminhoConsulta, &ConsultaDoAutorizado);
    }

    void TearDown() override
    {
        app::TCriptografia::DefinirChavePadrao(QString());
        EntradaFixture::TearDown();
    }

    static QString gravar(const QString& caminho, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && arquivo.write(bytes) == bytes.size());
        return caminho;
    }

    FakeSefaz sefaz;
};

} // namespace tolv::test
