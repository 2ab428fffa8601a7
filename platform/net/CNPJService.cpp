/*
 * Looks up a company by its CNPJ, asking the providers of a fixed table in turn until one gives an
 * answer that can be copied into the caller's record. ConsultarCNPJ checks the number and drives
 * the loop; ConsultarProvedor runs one request, whose answer stays in the fields of consulta_.
 * PreencherDados reads those shared fields, so it belongs right after a request that returned
 * true, before the next one is made.
 */
#include "platform/net/CNPJService.h"

#include "platform/core/Errors.h"
#include "platform/net/LocalizadorMunicipio.h"
#include "platform/toolkit/Documentos.h"

#include <exception>
#include <iterator>
#include <memory>

namespace tolv::net {

// The service's destructor is private, so the default deleter of unique_ptr could not call it;
// this befriended struct can.
struct TCNPJServiceDeleter
{
    void operator()(TCNPJService* s) const { delete s; }
};

namespace {

std::unique_ptr<TCNPJService, TCNPJServiceDeleter>& instancia()
{
    static std::unique_ptr<TCNPJService, TCNPJServiceDeleter> unica; // freed when the program ends
    return unica;
}

struct Provedor
{
    TProvedorConsultaCNPJ provedor;
    const char* nome;
};

// The order in which the providers are asked.
constexpr Provedor kProvedores[] = {
    {TProvedorConsultaCNPJ::cwsReceitaWS, "ReceitaWS"},
    {TProvedorConsultaCNPJ::cwsBrasilAPI, "BrasilAPI"},
    {TProvedorConsultaCNPJ::cwsMinhaReceita, "MinhaReceita"},
};

} // namespace

TCNPJService::TCNPJService() = default;
TCNPJService::~TCNPJService() = default;

// Builds the service on first use, and again after ReleaseInstance. A release ends the life of
// references handed out before, and settings made through ConsultaCNPJ() go with the old object.
TCNPJService& TCNPJService::GetInstance()
{
    auto& unica = instancia();
    if (!unica)
        unica.reset(new TCNPJService());
    return *unica;
}

void TCNPJService::ReleaseInstance() { instancia().reset(); }

QString TCNPJService::LimparCNPJ(const QString& cnpj) const { return toolkit::SomenteNumeros(cnpj); }

bool TCNPJService::ValidarCNPJ(const QString& cnpj) const
{
    const QString digitos = LimparCNPJ(cnpj);
    return digitos.size() == 14 && toolkit::CNPJValido(digitos);
}

// Text without exactly 14 digits comes back as it was given, so "123" stays "123". The check
// digits are not tested here.
QString TCNPJService::FormatarCNPJ(const QString& cnpj) const
{
    const QString digitos = LimparCNPJ(cnpj);
    if (digitos.size() != 14)
        return cnpj;
    return toolkit::FormatarCNPJ(digitos);
}

bool TCNPJService::ConsultarProvedor(const QString& cnpj, TProvedorConsultaCNPJ provedor)
{
    try {
        consulta_.SetProvedor(provedor);
        return consulta_.Consulta(cnpj);
    } catch (...) {
        return false; // a provider that fails counts as one that did not answer
    }
}

void TCNPJService::PreencherDados(const QString& cnpj, TCNPJDados& dados)
{
    dados.CNPJ = FormatarCNPJ(cnpj);
    dados.RazaoSocial = consulta_.RazaoSocial;
    dados.NomeFantasia = consulta_.Fantasia;
    dados.DataAbertura = consulta_.Abertura;
    dados.Situacao = consulta_.Situacao;
    dados.DataSituacao = consulta_.DataSituacao;
    dados.Logradouro = consulta_.Endereco.trimmed();
    dados.Numero = consulta_.Numero;
    dados.Complemento = consulta_.Complemento;
    dados.Bairro = consulta_.Bairro;
    dados.Cidade = consulta_.Cidade;
    dados.UF = consulta_.UF;
    dados.CEP = consulta_.CEP;
    dados.IBGE_Municipio = consulta_.IBGE_Municipio;
    dados.IDCidade = detail::BuscarIDCidadePorIBGE(dados.IBGE_Municipio);
    // The name and UF are tried only when the IBGE code found no municipality; if both searches
    // give 0, the lookup still succeeds.
    if (dados.IDCidade == 0)
        dados.IDCidade = detail::BuscarIDCidadePorNome(dados.Cidade, dados.UF);
    dados.Telefone = consulta_.Telefone;
    dados.Email = consulta_.EndEletronico;
    dados.CodigoAtividadePrincipal = consulta_.CNAE1;
    dados.AtividadePrincipal = consulta_.CNAE1;
    // With CNAE1 "A" and CNAE2 holding "B" and "C", the text becomes "A | Secundários: B, C";
    // without secondary activities it stays "A".
    if (!consulta_.CNAE2.isEmpty())
        dados.AtividadePrincipal += QStringLiteral(" | Secundários: ") + consulta_.CNAE2.join(QStringLiteral(", "));
    dados.NaturezaJuridica = consulta_.NaturezaJuridica;
    // Set last, so an exception in any step above leaves the record marked as failed.
    dados.Sucesso = true;
}

void TCNPJService::ConsultarCNPJ(const QString& cnpj, TCNPJDados& dados)
{
    // Empties the caller's record first, so nothing of an earlier lookup survives a failure.
    dados = TCNPJDados{};
    try {
        if (!ValidarCNPJ(cnpj)) {
            dados.MensagemErro = QStringLiteral("CNPJ inválido. Formato esperado: 00.000.000/0000-00");
            return;
        }
        const QString digitos = LimparCNPJ(cnpj);
        const int total = static_cast<int>(std::size(kProvedores));
        for (int i = 0; i < total; ++i) {
            if (!ConsultarProvedor(digitos, kProvedores[i].provedor))
                continue;
            // Filled apart, so that a provider whose answer cannot be used leaves nothing behind.
            TCNPJDados lido;
            try {
                PreencherDados(digitos, lido);
            } catch (const std::exception& e) {
                // With three providers, only a failure at index 2 writes its text; after an
                // earlier one the loop simply goes on to the next provider.
                if (i == total - 1)
                    dados.MensagemErro = QStringLiteral("Falha em todos os provedores. Último erro: ") + core::messageOf(e);
                continue;
            }
            lido.ProvedorUtilizado = QString::fromLatin1(kProvedores[i].nome);
            dados = lido;
            return;
        }
        dados.Sucesso = false;
        // Keeps the more exact text when the last provider's answer could not be used.
        if (dados.MensagemErro.isEmpty())
            dados.MensagemErro = QStringLiteral("Não foi possível consultar o CNPJ. Todos os serviços estão indisponíveis "
                                                "no momento. Tente novamente em alguns instantes.");
    } catch (const std::exception& e) {
        dados = TCNPJDados{};
        dados.MensagemErro = QStringLiteral("Erro ao consultar CNPJ: ") + core::messageOf(e);
    } catch (...) {
        dados = TCNPJDados{};
        dados.MensagemErro = QStringLiteral("Erro ao consultar CNPJ: erro desconhecido");
    }
}

} // namespace tolv::net
