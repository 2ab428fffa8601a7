#pragma once
// The person registers on the program's database under offscreen Qt: a logged-in administrator,
// the session company in Curitiba/PR, and the postcode and registry services answered by a
// loopback HTTP server (their addresses are the services' settings).
#include "app/FormTestSupport.h"
#include "app/ServidorHttpTeste.h"

#include "app/sessao/SessaoEmpresa.h"
#include "masterdata/LocalizadorMunicipios.h"
#include "platform/net/CEPService.h"
#include "platform/net/CNPJService.h"
#include "platform/net/LocalizadorMunicipio.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace tolv::test {

class PessoasFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_IDCIDADE = 4106902, END_CIDADE = 'Curitiba', "
                                "END_IDUF = 41, END_UF = 'PR' WHERE EMPRESA = 1"));
        criarEmpresa(2, QStringLiteral("Loja Dois"));
        entrar(1);
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        masterdata::RegistrarLocalizadorMunicipios();
        net::TCEPService::GetInstance().FiscalCEP().SetUrlBase(servidor.url(QStringLiteral("/viacep")));
        net::TFiscalConsultaCNPJ& cnpj = net::TCNPJService::GetInstance().ConsultaCNPJ();
        cnpj.SetUrlBase(net::TProvedorConsultaCNPJ::cwsReceitaWS, servidor.url(QStringLiteral("/receitaws/")));
        cnpj.SetUrlBase(net::TProvedorConsultaCNPJ::cwsBrasilAPI, servidor.url(QStringLiteral("/brasilapi")));
        cnpj.SetUrlBase(net::TProvedorConsultaCNPJ::cwsMinhaReceita, servidor.url(QStringLiteral("/minhareceita")));
    }

    void TearDown() override
    {
        tela.reset();
        net::DefinirLocalizadorMunicipio({});
        net::TCEPService::ReleaseInstance();
        net::TCNPJService::ReleaseInstance();
        FormFixture::TearDown();
    }

    // The register shown and active, so that leaving a field moves the focus for real.
    template <typename T>
    T* abrir()
    {
        tela.reset();
        auto* frm = new T;
        tela.reset(frm);
        frm->show();
        QApplication::setActiveWindow(frm);
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        return frm;
    }

    // Types into a field as the user does and leaves it for another.
    static void digitar(QLineEdit* campo, const QString& texto, QWidget* proximo)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        proximo->setFocus();
    }

    // Every message dialog's text, and the plain message boxes' texts.
    QStringList textos() const
    {
        QStringList lista;
        for (const auto& d : presenter.shown())
            lista << (d.kind == ui::AutoPresenter::Kind::Dialog ? (d.labels.isEmpty() ? QString() : d.labels.last())
                                                                 : d.text);
        return lista;
    }

    QByteArray respostaCNPJ = R"({"status":"OK","nome":"EMPRESA MODELO LTDA","fantasia":"MODELO",
        "logradouro":"R DAS FLORES","numero":"100","complemento":"SALA 2","municipio":"CURITIBA","bairro":"CENTRO",
        "uf":"PR","cep":"80.010-000","email":"contato@modelo.com.br","telefone":"(41) 3222-3333",
        "cnpj":"11.222.333/0001-81","abertura":"15/03/2010","situacao":"ATIVA",
        "atividade_principal":[{"code":"47.51-2-01","text":"Comércio"}],"atividades_secundarias":[]})";
    QByteArray respostaCEP = R"({"cep":"80010-000","logradouro":"Rua XV de Novembro","complemento":"",
        "bairro":"Centro","localidade":"Curitiba","uf":"PR","ibge":"4106902"})";
    ServidorHttpTeste servidor{[this](const QByteArray& caminho) {
        if (caminho.startsWith("/viacep"))
            return RespostaHttp{200, respostaCEP, "application/json"};
        if (caminho.startsWith("/receitaws"))
            return RespostaHttp{200, respostaCNPJ, "application/json"};
        return RespostaHttp{500, "{}", "application/json"};
    }};
    std::unique_ptr<QWidget> tela;
};

} // namespace tolv::test
