/*
 * Fills and checks the address and document columns of the record being typed, through the data
 * set it was given. A lookup by CEP or CNPJ first writes the service's answer; then
 * AplicarMunicipio replaces city and state with the municipality table's, or
 * MunicipioNaoEncontrado clears the codes. The static methods touch no record being typed: they
 * read in a transaction of their own or only validate and format text. The data set is held by
 * reference and must outlive the object.
 */
#include "masterdata/pessoas/EnderecoPessoa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/net/CEPService.h"
#include "platform/net/CNPJService.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/InscricaoEstadual.h"
#include "platform/ui/DataSet.h"

#include <QStringList>

namespace tolv::masterdata {

TColunasPessoa TColunasPessoa::Empresa()
{
    // The values go by position (Documento, Nome, Telefone), so they must keep the order of the
    // struct's members.
    return {QStringLiteral("CNPJ"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("TELEFONE")};
}

TColunasPessoa TColunasPessoa::Pessoa()
{
    return {QStringLiteral("CPF_CNPJ"), QStringLiteral("NOME"), QStringLiteral("FONE")};
}

TEnderecoPessoa::TEnderecoPessoa(ui::DataSet& ADados, TColunasPessoa AColunas)
    : FDados(ADados), FColunas(std::move(AColunas))
{
}

void TEnderecoPessoa::Gravar(const QString& ACampo, const QVariant& AValor)
{
    FDados.setValue(ACampo, AValor);
}

TMunicipio TEnderecoPessoa::BuscarMunicipio(int ACodigo)
{
    // A NULL END_IDCIDADE arrives here as 0, and no query is made for it; the result has
    // Encontrado false, the same as for a code the view lacks.
    if (ACodigo <= 0)
        return {};
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [ACodigo](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO=:CODIGO_MUNICIPIO"));
        q.setInt(QStringLiteral("CODIGO_MUNICIPIO"), ACodigo);
        q.open();
        TMunicipio m;
        if (q.eof())
            return m;
        m.Encontrado = true;
        m.Nome = q.field(QStringLiteral("NOME_MUNICIPIO")).asString();
        m.UF = q.field(QStringLiteral("UF_SIGLA")).asString().trimmed();
        m.CodigoUF = q.field(QStringLiteral("CODIGO_UF")).asInt();
        return m;
    });
}

void TEnderecoPessoa::AplicarMunicipio()
{
    // The guard keeps a mere visit to the field from writing to a record nobody is changing.
    if (!FDados.isEditing())
        return;
    const TMunicipio m = BuscarMunicipio(FDados.value(QStringLiteral("END_IDCIDADE")).toInt());
    if (m.Encontrado) {
        Gravar(QStringLiteral("END_IDUF"), m.CodigoUF);
        Gravar(QStringLiteral("END_UF"), m.UF);
        Gravar(QStringLiteral("END_CIDADE"), m.Nome);
    } else {
        Gravar(QStringLiteral("END_IDUF"), QVariant());
        Gravar(QStringLiteral("END_UF"), QVariant());
    }
}

void TEnderecoPessoa::SairMunicipio(const QString& ATexto)
{
    if (!FDados.isEditing())
        return;
    const QString texto = ATexto.trimmed();
    if (texto.isEmpty())
        return;
    bool numero = false;
    const int codigo = texto.toInt(&numero);
    if (!numero)
        return; // the save reports it
    // An unchanged code is not written again, but it is still applied below, so a state missing
    // from the record gets completed.
    if (FDados.value(QStringLiteral("END_IDCIDADE")).toInt() != codigo)
        Gravar(QStringLiteral("END_IDCIDADE"), codigo);
    AplicarMunicipio();
}

void TEnderecoPessoa::MunicipioNaoEncontrado()
{
    // END_UF and END_CIDADE stay as the lookup wrote them, so the record keeps the city the
    // service named while code 0 marks it as unresolved.
    Gravar(QStringLiteral("END_IDCIDADE"), 0);
    Gravar(QStringLiteral("END_IDUF"), QVariant());
}

TResultadoConsulta TEnderecoPessoa::PreencherPorCEP(const QString& ACEP)
{
    net::TCEPDados dados;
    net::TCEPService::GetInstance().BuscarCEP(ACEP, dados);
    TResultadoConsulta r;
    r.Sucesso = dados.Sucesso;
    r.MensagemErro = dados.MensagemErro;
    if (!dados.Sucesso)
        return r;
    // These writes come before AplicarMunicipio, so that the table's spelling of city and state
    // wins over the service's. Number and complement are left as typed.
    Gravar(QStringLiteral("END_CIDADE"), dados.Cidade);
    Gravar(QStringLiteral("END_ENDERECO"), dados.Logradouro);
    Gravar(QStringLiteral("END_BAIRRO"), dados.Bairro);
    Gravar(QStringLiteral("END_UF"), dados.UF);
    Gravar(QStringLiteral("END_CEP"), dados.CEP);
    r.Cidade = dados.Cidade + QLatin1Char('/') + dados.UF;
    r.CidadeEncontrada = dados.IDCidade > 0;
    if (r.CidadeEncontrada) {
        Gravar(QStringLiteral("END_IDCIDADE"), dados.IDCidade);
        AplicarMunicipio();
    } else {
        MunicipioNaoEncontrado();
    }
    return r;
}

TResultadoConsulta TEnderecoPessoa::PreencherPorCNPJ(const QString& ACNPJ)
{
    net::TCNPJDados dados;
    net::TCNPJService::GetInstance().ConsultarCNPJ(ACNPJ, dados);
    TResultadoConsulta r;
    r.Sucesso = dados.Sucesso;
    r.MensagemErro = dados.MensagemErro;
    if (!dados.Sucesso)
        return r;
    // The map sends document, name and telephone to the right columns: the CNPJ goes to CNPJ in
    // the company register and to CPF_CNPJ in a person register. END_IDCIDADE is written here as
    // answered, and the branch below completes the state from it or sets it to 0.
    const std::pair<QString, QVariant> valores[] = {
        {FColunas.Documento, dados.CNPJ},
        {FColunas.Nome, dados.RazaoSocial},
        {QStringLiteral("NOME_FANTASIA"), dados.NomeFantasia},
        {QStringLiteral("END_CIDADE"), dados.Cidade},
        {QStringLiteral("END_IDCIDADE"), dados.IDCidade},
        {QStringLiteral("END_ENDERECO"), dados.Logradouro},
        {QStringLiteral("END_NUMERO"), dados.Numero},
        {QStringLiteral("END_COMPLEMENTO"), dados.Complemento},
        {QStringLiteral("END_BAIRRO"), dados.Bairro},
        {QStringLiteral("END_UF"), dados.UF},
        {QStringLiteral("END_CEP"), dados.CEP},
        {FColunas.Telefone, dados.Telefone},
        {QStringLiteral("EMAIL"), dados.Email},
    };
    for (const auto& [campo, valor] : valores)
        Gravar(campo, valor);
    r.Cidade = dados.Cidade + QLatin1Char('/') + dados.UF;
    r.CidadeEncontrada = dados.IDCidade > 0;
    if (r.CidadeEncontrada)
        AplicarMunicipio(); // the state's code too, as leaving the municipality does
    else
        MunicipioNaoEncontrado();
    return r;
}

std::optional<QString> TEnderecoPessoa::DocumentoFormatado(const QString& ADocumento, bool AFisica)
{
    // The validators answer an error text, empty when valid. That text is dropped here, so the
    // caller words its own message.
    const QString erro = AFisica ? toolkit::ValidarCPF(ADocumento) : toolkit::ValidarCNPJ(ADocumento);
    if (!erro.isEmpty())
        return std::nullopt;
    return AFisica ? toolkit::FormatarCPF(ADocumento) : toolkit::FormatarCNPJ(ADocumento);
}

std::optional<QString> TEnderecoPessoa::InscricaoFormatada(const QString& AInscricao, const QString& AUF)
{
    const QString ie = AInscricao.trimmed();
    const QString uf = AUF.trimmed();
    if (!toolkit::ValidarInscricaoEstadual(ie, uf).isEmpty())
        return std::nullopt;
    return toolkit::FormatarIE(ie, uf);
}

std::optional<TDocumentoExistente> TEnderecoPessoa::DocumentoDuplicado(const QString& ATabela,
                                                                        const QString& ADocumento, int ACodigoAtual)
{
    static const QStringList tabelas = {QStringLiteral("CAD_CLIENTES"), QStringLiteral("CAD_FORNECEDOR"),
                                        QStringLiteral("CAD_TRANSPORTADORA"), QStringLiteral("CAD_COLABORADOR")};
    // The table name is spliced into the SQL, since a bound parameter cannot stand for a table;
    // only these four names get that far.
    if (!tabelas.contains(ATabela))
        throw core::ArgumentError(QStringLiteral("Tabela sem documento: \"%1\"").arg(ATabela));
    // Blank documents are not compared, or records without one could count as duplicates of each
    // other.
    const QString documento = ADocumento.trimmed();
    if (documento.isEmpty())
        return std::nullopt;
    return app::EmLeituraPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
        // The comparison is on the text itself, so the document must come formatted as it is
        // stored. With several matches the lowest CODIGO is the one reported.
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CPF_CNPJ = :DOCUMENTO AND CODIGO <> :CODIGO "
                                   "ORDER BY CODIGO")
                        .arg(ATabela));
        q.setString(QStringLiteral("DOCUMENTO"), documento);
        q.setInt(QStringLiteral("CODIGO"), ACodigoAtual);
        q.open();
        std::optional<TDocumentoExistente> existente;
        if (!q.eof())
            existente = TDocumentoExistente{q.field(0).asInt(), q.field(1).asString()};
        return existente;
    });
}

} // namespace tolv::masterdata
