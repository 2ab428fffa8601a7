/*
 * Holds the database work and the rules of the company settings, free of any window. The methods
 * that touch data take the caller's transaction and neither commit nor roll back, so several of
 * them can be part of one save. Refusals come back as a text that is empty when there is nothing
 * to object to, while a missing row or a wrong column raises an exception. The one piece of shared
 * state is the function that DefinirReaplicacaoNFe installs and ReaplicarNFe calls.
 */
#include "masterdata/empresa/ConfiguracaoEmpresa.h"

#include "masterdata/financeiro/PlanoContasPadrao.h"
#include "app/documentos/NumerosGuardados.h"
#include "app/telas/GuardaUsuario.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QStringList>

namespace tolv::masterdata {

namespace {

// The function lives inside this accessor, so it is built at first use and can be installed while
// other static objects are still being set up. There is no lock around it.
TConfiguracaoEmpresa::TReaplicarNFe& reaplicacao()
{
    static TConfiguracaoEmpresa::TReaplicarNFe funcao;
    return funcao;
}

// The table's own (stored, not computed) columns, by upper-cased name.
QHash<QString, QString> ColunasDaTabela(db::Transaction& ATransacao, const QString& ATabela)
{
    // Catalogue names are padded with blanks, hence the TRIM. Computed columns are left out
    // because the database refuses a value written to them. ATabela has to be spelled as the
    // catalogue holds it, which for an unquoted table name is upper case.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "WHERE RF.RDB$RELATION_NAME = :TABELA AND F.RDB$COMPUTED_BLR IS NULL"));
    q.setString(QStringLiteral("TABELA"), ATabela);
    QHash<QString, QString> colunas;
    for (q.open(); !q.eof(); q.next()) {
        const QString nome = q.field(0).asString();
        // The key is upper-cased for lookups and the value keeps the exact stored name, because a
        // quoted name in SQL is case-sensitive.
        colunas.insert(nome.toUpper(), nome);
    }
    q.close();
    return colunas;
}

// Quotes a column name for SQL and doubles a quote inside it: A"B becomes "A""B". Callers pass the
// name held by ColunasDaTabela, not the one they were given, so its case matches the table.
QString Aspas(const QString& AColuna)
{
    return QLatin1Char('"') + QString(AColuna).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// The list is built once, at the first call, and the reference stays valid until the program ends.
// The settings screen's newRecord handler and CadastrarCopia both use it, so a default added here
// reaches both ways of making a company.
const std::vector<std::pair<QString, QVariant>>& TConfiguracaoEmpresa::PadroesNovaEmpresa()
{
    static const std::vector<std::pair<QString, QVariant>> padroes = [] {
        std::vector<std::pair<QString, QVariant>> p = {
            {QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("SIM")},
            {QStringLiteral("END_IDPAIS"), 1058},
            {QStringLiteral("END_NOMEPAIS"), QStringLiteral("BRASIL")},
            {QStringLiteral("NFCE_QRCODE"), 2},
            {QStringLiteral("NFE_MODELO"), 55},
            {QStringLiteral("NFE_SERIE"), 1},
        };
        for (const TContaPadrao& conta : TPlanoContasPadrao::Contas())
            p.emplace_back(conta.Configuracao, conta.Codigo);
        return p;
    }();
    return padroes;
}

// The model is checked first, so with model 65 and series 0 the text names only the model. Series
// 1 and 999 both pass.
QString TConfiguracaoEmpresa::RecusaModeloSerieNFe(int AModelo, int ASerie)
{
    if (AModelo != 55)
        return QStringLiteral("O modelo da NF-e informado (%1) não existe: a NF-e é o modelo 55.").arg(AModelo);
    if (ASerie < 1 || ASerie > 999)
        return QStringLiteral("A série da NF-e informada (%1) não serve: informe uma série de 1 a 999.").arg(ASerie);
    return {};
}

QString TConfiguracaoEmpresa::RecusaBancoPix(db::Transaction& ATransacao, int AConta, int AEmpresa)
{
    // No account chosen is no error: the setting is optional.
    if (AConta <= 0)
        return {};
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT EMPRESA FROM CONTA_CORRENTE WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), AConta);
    q.open();
    if (q.eof())
        return QStringLiteral("A conta bancária %1 do PIX não está cadastrada.").arg(AConta);
    // An account without a company is refused like one of another company. The null test comes
    // first so that it is not read as company 0.
    if (q.field(0).isNull() || q.field(0).asInt() != AEmpresa)
        return QStringLiteral("A conta bancária %1 do PIX é de outra empresa: escolha uma conta desta empresa.").arg(AConta);
    return {};
}

// Checks the user's right, reads the source row, lays the new names and defaults over it and
// inserts the result. The caller commits; an exception on the way leaves that transaction for the
// caller to roll back.
int TConfiguracaoEmpresa::CadastrarCopia(db::Transaction& ATransacao, int AEmpresa)
{
    app::ExigirUsuarioNaEscrita(ATransacao, QStringLiteral("FrmConfigEmpresa"), QStringLiteral("INCLUIR"),
                                QStringLiteral("cadastrar outra empresa"), QStringLiteral("Configurações da Empresa"));
    const QHash<QString, QString> colunas = ColunasDaTabela(ATransacao, QStringLiteral("CONFIG_EMPRESAS"));
    db::Query origem(ATransacao.database(), ATransacao,
                     QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    origem.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    origem.open();
    if (origem.eof())
        throw core::ArgumentError(QStringLiteral("Empresa %1 não encontrada.").arg(AEmpresa));

    QVariantMap valores;
    for (int i = 0; i < origem.fieldCount(); ++i) {
        const QString nome = origem.field(i).name().toUpper();
        // SELECT * also returns computed columns, which the INSERT could not take. EMPRESA is
        // skipped so that the database gives the new row its own code.
        if (nome != QLatin1String("EMPRESA") && colunas.contains(nome))
            valores.insert(nome, origem.field(i).asVariant());
    }
    origem.close();
    valores.insert(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("<Nova Empresa>"));
    valores.insert(QStringLiteral("NOME_FANTASIA"), QStringLiteral("<Nova Empresa>"));
    // The defaults go in after the copy and win over it: a source company with NFE_SERIE 5 gives a
    // new one with series 1. A default whose column the table lacks is passed over.
    for (const auto& [coluna, valor] : PadroesNovaEmpresa())
        if (colunas.contains(coluna))
            valores.insert(coluna, valor);

    QStringList nomes, parametros;
    int i = 0;
    // QVariantMap walks its keys in sorted order, the same on each pass. The third name written
    // here is therefore bound to :P2 here and in the binding loop below, as long as the map is not
    // changed between the two.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it, ++i) {
        nomes << Aspas(colunas.value(it.key()));
        parametros << QStringLiteral(":P%1").arg(i);
    }
    db::Query inserir(ATransacao.database(), ATransacao,
                      QStringLiteral("INSERT INTO CONFIG_EMPRESAS (%1) VALUES (%2) RETURNING EMPRESA")
                          .arg(nomes.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
    i = 0;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it, ++i) {
        // Binary content such as the logo is bound as bytes, apart from the values that setParam
        // takes.
        if (it.value().typeId() == QMetaType::QByteArray)
            inserir.setBytes(QStringLiteral("P%1").arg(i), it.value().toByteArray());
        else
            inserir.setParam(QStringLiteral("P%1").arg(i), it.value());
    }
    inserir.execute();
    return inserir.field(0).asInt();
}

// Compares the text exactly as stored, so a formatted number does not match the same digits
// without punctuation; pass it in the form the table keeps. With several matches the lowest
// company code is returned.
std::optional<TDocumentoExistente> TConfiguracaoEmpresa::CNPJDuplicado(db::Transaction& ATransacao,
                                                                      const QString& ACNPJ, int AEmpresaAtual)
{
    if (ACNPJ.trimmed().isEmpty())
        return std::nullopt;
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT EMPRESA, RAZAO_SOCIAL FROM CONFIG_EMPRESAS "
                               "WHERE CNPJ = :CNPJ AND EMPRESA <> :EMPRESA ORDER BY EMPRESA"));
    q.setString(QStringLiteral("CNPJ"), ACNPJ.trimmed());
    q.setInt(QStringLiteral("EMPRESA"), AEmpresaAtual);
    q.open();
    std::optional<TDocumentoExistente> existente;
    if (!q.eof())
        existente = TDocumentoExistente{q.field(0).asInt(), q.field(1).asString()};
    q.close();
    return existente;
}

// Builds one UPDATE from the map: two changed columns become "A" = :P0, "B" = :P1, with the values
// kept in the same order. The caller's transaction decides whether it lasts.
void TConfiguracaoEmpresa::GravarTerminal(db::Transaction& ATransacao, const QString& ANome, int AEmpresa,
                                          const QVariantMap& AAlteracoes)
{
    if (AAlteracoes.isEmpty())
        return;
    const QHash<QString, QString> colunas = ColunasDaTabela(ATransacao, QStringLiteral("CONFIG_TERMINAIS"));
    QStringList atribuicoes;
    QList<QVariant> valores;
    for (auto it = AAlteracoes.cbegin(); it != AAlteracoes.cend(); ++it) {
        const QString nome = it.key().toUpper();
        // Names cannot be bound as parameters, so each must be a column of the table before it
        // enters the SQL text. One bad name stops the call before the UPDATE is run, so no part of
        // the map is written.
        if (!colunas.contains(nome) || nome == QLatin1String("NOME") || nome == QLatin1String("EMPRESA"))
            throw core::ArgumentError(QStringLiteral("Coluna de terminal não gravável: %1").arg(it.key()));
        atribuicoes << QStringLiteral("%1 = :P%2").arg(Aspas(colunas.value(nome))).arg(valores.size());
        valores << it.value();
    }
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("UPDATE CONFIG_TERMINAIS SET %1 WHERE NOME = :NOME AND EMPRESA = :EMPRESA")
                    .arg(atribuicoes.join(QStringLiteral(", "))));
    for (int i = 0; i < valores.size(); ++i)
        q.setParam(QStringLiteral("P%1").arg(i), valores[i]);
    q.setString(QStringLiteral("NOME"), ANome);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    // No row changed means the terminal was removed or renamed since it was loaded. Raising here
    // lets the caller undo the rest of its save instead of losing these settings silently.
    if (q.execute() == 0)
        throw core::InvalidOperation(
            QStringLiteral("O terminal %1 da empresa %2 não foi encontrado para gravação.").arg(ANome).arg(AEmpresa));
}

void TConfiguracaoEmpresa::DefinirReaplicacaoNFe(TReaplicarNFe AReaplicar)
{
    reaplicacao() = std::move(AReaplicar);
}

void TConfiguracaoEmpresa::ReaplicarNFe()
{
    // Calling an empty std::function raises an exception, so the test is what makes "none
    // installed" do nothing.
    if (reaplicacao())
        reaplicacao()();
}

// The search itself is done by TNumerosGuardados; this only turns its answer into the type the
// settings screen uses.
std::optional<TConfiguracaoEmpresa::TNumeroUsado> TConfiguracaoEmpresa::NumeroUsadoAcima(
    db::Transaction& ATransacao, int AEmpresa, const QString& ATipoNF, const QString& ASerie, int ANumero)
{
    // The one rule the number draw follows too.
    const auto guardado = app::TNumerosGuardados::MaiorAcima(ATransacao, AEmpresa, ATipoNF, ASerie, ANumero);
    if (!guardado)
        return std::nullopt;
    return TNumeroUsado{guardado->Numero, guardado->Situacao};
}

QString TConfiguracaoEmpresa::PerguntaSequencia(const QString& ACampo, const QString& AModelo, int ANovo,
                                                const TNumeroUsado& AUsado)
{
    // %2 and %4 occur twice and arg replaces both places. Lowering to 100 while a document holds
    // 118 gives a text that names both numbers, says the next document will be above 118 and asks
    // whether to write 100 anyway.
    return QStringLiteral("O número informado em \"%1\" (%2) é menor que o da %3 %4, %5.\r\n"
                          "A SEFAZ recusa um número que já pertence a um documento (539) ou que foi inutilizado "
                          "(206): ao numerar, o programa pula os números que documentos guardados usam, e o próximo "
                          "documento receberá um número acima de %4.\r\n\r\n"
                          "Deseja gravar o número %2 assim mesmo?")
        .arg(ACampo)
        .arg(ANovo)
        .arg(AModelo)
        .arg(AUsado.Numero)
        .arg(AUsado.Situacao);
}

} // namespace tolv::masterdata
