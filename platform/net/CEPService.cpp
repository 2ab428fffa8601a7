/*
 * Looks up a postal code and fills a TCEPDados with the address and the local city id. BuscarCEP
 * validates the digits, queries fiscalCEP_, copies the first address found and then resolves the
 * city. Standard exceptions and others alike end up as an error message in the result, not in the
 * caller. One shared instance serves the program through GetInstance.
 */
#include "platform/net/CEPService.h"

#include "platform/core/Errors.h"
#include "platform/net/LocalizadorMunicipio.h"
#include "platform/toolkit/Documentos.h"

#include <exception>
#include <memory>

namespace tolv::net {

struct TCEPServiceDeleter
{
    void operator()(TCEPService* s) const { delete s; }
};

namespace {

std::unique_ptr<TCEPService, TCEPServiceDeleter>& instancia()
{
    static std::unique_ptr<TCEPService, TCEPServiceDeleter> unica; // freed when the program ends
    return unica;
}

} // namespace

TCEPService::TCEPService() = default;
TCEPService::~TCEPService() = default;

TCEPService& TCEPService::GetInstance()
{
    auto& unica = instancia();
    // Created on first use, and again after ReleaseInstance, which ends the life of references
    // handed out earlier.
    if (!unica)
        unica.reset(new TCEPService());
    return *unica;
}

void TCEPService::ReleaseInstance() { instancia().reset(); }

QString TCEPService::LimparCEP(const QString& cep) const { return toolkit::SomenteNumeros(cep); }

bool TCEPService::ValidarCEP(const QString& cep) const { return LimparCEP(cep).size() == 8; }

QString TCEPService::FormatarCEP(const QString& cep) const
{
    // Input without exactly 8 digits comes back unchanged; "01001000" becomes "01001-000".
    const QString digitos = LimparCEP(cep);
    if (digitos.size() != 8)
        return cep;
    return digitos.left(5) + QLatin1Char('-') + digitos.mid(5);
}

void TCEPService::BuscarCEP(const QString& cep, TCEPDados& dados)
{
    dados = TCEPDados{};
    try {
        if (!ValidarCEP(cep)) {
            dados.MensagemErro = QStringLiteral("CEP inválido. Formato esperado: 00000-000 ou 00000000");
            return;
        }
        if (fiscalCEP_.BuscarPorCEP(LimparCEP(cep)) == 0 || fiscalCEP_.Enderecos().isEmpty()) {
            dados.MensagemErro = QStringLiteral("CEP não encontrado");
            return;
        }
        const TFiscalCEPEndereco& e = fiscalCEP_.Enderecos().first();
        // Filled apart and assigned in one go, so dados never shows success with half an address.
        TCEPDados lido;
        lido.CEP = FormatarCEP(e.CEP);
        lido.Logradouro = (e.Tipo_Logradouro + QLatin1Char(' ') + e.Logradouro).trimmed();
        lido.Complemento = e.Complemento;
        lido.Bairro = e.Bairro;
        lido.Cidade = e.Municipio;
        lido.UF = e.UF;
        lido.IBGE = e.IBGE_Municipio;
        lido.IDCidade = detail::BuscarIDCidadePorIBGE(lido.IBGE);
        // The name and state are tried only when the IBGE code gives no id; if both fail, the
        // lookup still succeeds with IDCidade 0.
        if (lido.IDCidade == 0)
            lido.IDCidade = detail::BuscarIDCidadePorNome(lido.Cidade, lido.UF);
        lido.Sucesso = true;
        dados = lido;
    } catch (const std::exception& e) {
        // Clears the result again so that only the message remains.
        dados = TCEPDados{};
        dados.MensagemErro = QStringLiteral("Erro ao buscar CEP: ") + core::messageOf(e);
    } catch (...) {
        dados = TCEPDados{};
        dados.MensagemErro = QStringLiteral("Erro ao buscar CEP: erro desconhecido");
    }
}

} // namespace tolv::net
