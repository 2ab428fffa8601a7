#include "invoices/nfe/EdicaoNFe.h"

#include "masterdata/produtos/ServicoProduto.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/impostos/AliquotaCST.h"
#include "app/impostos/ClassificacaoReforma.h"
#include "app/impostos/AliquotaUF.h"
#include "app/impostos/ImpostoItem.h"
#include "invoices/composicao/RateioValor.h"
#include "app/impostos/ItemVendaFiscal.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "invoices/nfe/DevolucoesNFe.h"
#include "invoices/nfe/LinhaBanco.h"
#include "invoices/nfe/TotalItemNFe.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <optional>
#include <utility>

namespace tolv::invoices {

using core::Currency;
using nfe::Inteiro;
using nfe::PesosDosItens;
using nfe::Texto;
using nfe::Valor;
using nfe::ValorBanco;

namespace {

const QString kSqlVenda = QStringLiteral("SELECT * FROM VENDAS WHERE EMPRESA=:EMPRESA AND CODIGO=:CODIGO");
const QString kSqlItens = QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO=:CODIGO ORDER BY ITEM");
const QString kNaoLocalizado = QStringLiteral("***");

QVariant InteiroOuNulo(int aValor) { return aValor > 0 ? QVariant(aValor) : QVariant(); }

// The user's open cash shift on this terminal; 0 without one.
int CaixaAberto()
{
    app::TdmConexao* modulo = app::TdmConexao::Atual();
    if (!modulo)
        return 0;
    db::Query& q = modulo->AbrirQryCaixaUsuario();
    const int id = q.eof() ? 0 : q.field(QStringLiteral("ID")).asInt();
    q.close();
    return id;
}

QString NomeTerminal()
{
    app::TdmConexao* modulo = app::TdmConexao::Atual();
    return modulo ? modulo->NomeTerminal() : QString();
}

} // namespace

QString TEdicaoNFe::TextoDoResultado(TResultado aResultado)
{
    switch (aResultado) {
    case TResultado::Ok:
    case TResultado::SemReferencia:
    case TResultado::PedidoInexistente:
    case TResultado::PedidoIndisponivel: return {};
    case TResultado::ClienteNaoLocalizado: return QStringLiteral("Cliente não localizado!");
    case TResultado::FormaNaoLocalizada: return QStringLiteral("Forma de Pagamento não localizada!");
    case TResultado::CFOPNaoLocalizado: return QStringLiteral("CFOP não localizado!");
    case TResultado::SemItens: return QStringLiteral("Informe os itens da NF-e");
    case TResultado::NCMInvalido: return QStringLiteral("Corrija no cadastro do produto.");
    case TResultado::ProdutoJaLancado: return QStringLiteral("Produto já lançado nesta NF-e.");
    case TResultado::CreditoBloqueado:
        return QStringLiteral("Venda não autorizada!\r\nO cliente que você selecionou está com crédito bloqueado");
    }
    return {};
}

QString TEdicaoNFe::TituloNCMInvalido() { return QStringLiteral("Código NCM do produto Inválido!"); }

QString TEdicaoNFe::MensagemNCMInvalido(const QString& aDescricao)
{
    return QStringLiteral("Produto: \"") + aDescricao + QStringLiteral("\"\rCorrija no cadastro do produto.");
}

TEdicaoNFe::TEdicaoNFe(db::Database& aBanco) : FBanco(aBanco) { Novo(); }

int TEdicaoNFe::Empresa() const { return app::SessaoEmpresa().DadosEmpresa().EMPRESA; }

int TEdicaoNFe::Codigo() const { return Inteiro(FVenda, QStringLiteral("CODIGO")); }

void TEdicaoNFe::Novo()
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QDateTime agora = QDateTime::currentDateTime();
    FVenda.clear();
    FItens.clear();
    FClienteMesmaUF = true;
    FTotalPedido = 0;
    FVenda.insert(QStringLiteral("EMPRESA"), empresa.EMPRESA);
    FVenda.insert(QStringLiteral("NUMERO_NOTAFISCAL"), 0);
    FVenda.insert(QStringLiteral("ID_VENDEDOR"), InteiroOuNulo(empresa.FK_VENDPADRAO));
    FVenda.insert(QStringLiteral("FRETE"), QString::number(empresa.NFE_FRETEPADRAO));
    FVenda.insert(QStringLiteral("FRETE_ESPECIE"), QStringLiteral("CAIXA"));
    FVenda.insert(QStringLiteral("EMISSAO"), agora.date());
    FVenda.insert(QStringLiteral("DATA_ENTRADASAIDA"), agora.date());
    FVenda.insert(QStringLiteral("HORA"), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    FVenda.insert(QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"));
    FVenda.insert(QStringLiteral("MODELO"), QString::number(empresa.NFE_MODELO));
    FVenda.insert(QStringLiteral("SERIE"), QString::number(empresa.NFE_SERIE));
    FVenda.insert(QStringLiteral("TIPO_NF"), QStringLiteral("NFE"));
    FVenda.insert(QStringLiteral("CUPOM"), QStringLiteral("NAO"));
    FVenda.insert(QStringLiteral("STATUS"), QStringLiteral("ABERTO"));
    FVenda.insert(QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1"));
    FVenda.insert(QStringLiteral("ID_USUARIO"), app::SessaoUsuario().UsuarioID());
    for (const char* coluna : {"NFE_ASSINADO", "NFE_VALIDADO", "NFE_TRANSMITIDO", "QUITADO"})
        FVenda.insert(QLatin1String(coluna), QStringLiteral("NAO"));
    FVenda.insert(QStringLiteral("NOME_TERMINAL"), NomeTerminal());
    FVenda.insert(QStringLiteral("FINALIDADE"), QStringLiteral("0"));
    FVenda.insert(QStringLiteral("HDDSERIE"), app::TUtilitarios::HDDSerie(QStringLiteral("C")));
    FVenda.insert(QStringLiteral("ID_CAIXA"), CaixaAberto());
    FVenda.insert(QStringLiteral("ID_PLANO_CONTAS"), InteiroOuNulo(empresa.PLA_CONTAS_VENDASPADRAO));
    FVenda.insert(QStringLiteral("DATA_CRIACAO"), agora);
    FVenda.insert(QStringLiteral("DATA_ATUALIZACAO"), agora);
}

void TEdicaoNFe::Carregar(int aCodigo)
{
    app::TTransacaoIniciada t(FBanco);
    const db::Row venda = nfe::LerLinha(*t, kSqlVenda, {{QStringLiteral("EMPRESA"), Empresa()}, {QStringLiteral("CODIGO"), aCodigo}});
    if (venda.isEmpty())
        throw core::InvalidOperation(QStringLiteral("NF-e %1 não encontrada.").arg(aCodigo));
    FVenda = venda;
    FItens = nfe::LerLinhas(*t, kSqlItens, {{QStringLiteral("CODIGO"), aCodigo}});
    t.Confirmar();
    FClienteMesmaUF = true;
}

void TEdicaoNFe::Reler()
{
    if (Salva())
        Carregar(Codigo());
}

void TEdicaoNFe::LerItens()
{
    app::TTransacaoIniciada t(FBanco);
    FItens = nfe::LerLinhas(*t, kSqlItens, {{QStringLiteral("CODIGO"), Codigo()}});
    t.Confirmar();
}

QString TEdicaoNFe::MotivoSomenteLeitura() const
{
    QString chave;
    if (!Salva() || !app::TRegistroVenda::PodeEstarNaSefaz(FBanco, Codigo(), &chave))
        return {};
    const QString documento =
        chave.isEmpty() ? QStringLiteral("A NF-e nº %1").arg(Inteiro(FVenda, QStringLiteral("NUMERO_NOTAFISCAL")))
                        : QStringLiteral("A NF-e nº %1 (chave %2)")
                              .arg(Inteiro(FVenda, QStringLiteral("NUMERO_NOTAFISCAL")))
                              .arg(fiscal::TMensagemSefaz::ChaveAgrupada(chave));
    return documento
           + QStringLiteral(" já foi assinada e enviada à SEFAZ, que pode tê-la autorizado: ela não pode ser alterada "
                            "nem gravada, para que a nota guardada seja a mesma que a SEFAZ recebeu.\r"
                            "Transmita-a (F3 | Transmitir) para concluí-la com o documento já enviado.");
}

QString TEdicaoNFe::TextoNaoAlterar(const QString& ASituacaoCodigo)
{
    const QString c = ASituacaoCodigo.trimmed();
    const int codigo = c.toInt();
    if (fiscal::SituacaoDenegada(codigo))
        return QStringLiteral("Não é possível alterar NF-e denegada pela SEFAZ: o número fica registrado como denegado.");
    if (c == QLatin1String("3") || codigo == 101 || codigo == 135 || codigo == 151 || codigo == 155)
        return QStringLiteral("Não é possível alterar NF-e cancelada!");
    if (c == QLatin1String("I") || codigo == 102)
        return QStringLiteral("Não é possível alterar: este número de NF-e foi inutilizado na SEFAZ.");
    return QStringLiteral("Não é possível alterar NFe Transmitida!");
}

void TEdicaoNFe::ConferirAlteravel() const
{
    if (const QString motivo = MotivoSomenteLeitura(); !motivo.isEmpty())
        throw ENFeNaSefaz(motivo);
}

void TEdicaoNFe::SairCliente()
{
    const int cliente = Inteiro(FVenda, QStringLiteral("ID_CLIENTE"));
    app::TTransacaoIniciada t(FBanco);
    FVenda.insert(QStringLiteral("CLIENTE_CPFCNPJ"), app::TUtilitarios::GetClienteCampo(*t, cliente, QStringLiteral("CPF_CNPJ")));
    FClienteMesmaUF = app::TUtilitarios::GetChecarMesmaUF(*t, cliente);
    // The CFOP of the new customer's destination: the one typed while it still fits.
    const int cfop = CFOPDoCabecalho(*t);
    FVenda.insert(QStringLiteral("CFOP"), InteiroOuNulo(cfop));
    t.Confirmar();
}

TEdicaoNFe::TResultado TEdicaoNFe::ValidarCabecalho(const QString& aNomeCliente, const QString& aNomeForma,
                                                     const QString& aNomeCFOP)
{
    if (aNomeCliente.trimmed() == kNaoLocalizado)
        return TResultado::ClienteNaoLocalizado;
    if (aNomeForma.trimmed() == kNaoLocalizado)
        return TResultado::FormaNaoLocalizada;
    // A code typed that the table does not hold; a blank one is the destination's (GravarVenda).
    if (aNomeCFOP.trimmed() == kNaoLocalizado && Inteiro(FVenda, QStringLiteral("CFOP")) > 0)
        return TResultado::CFOPNaoLocalizado;
    GravarVenda();
    if (Inteiro(FVenda, QStringLiteral("CFOP")) <= 0)
        return TResultado::CFOPNaoLocalizado;
    return TResultado::Ok;
}

bool TEdicaoNFe::GravarVendaNaTransacao(db::Transaction& aTransacao)
{
    // The header's CFOP is one of the customer's destination (inside the state, another state,
    // abroad): the one typed while it fits, else found for that destination.
    FVenda.insert(QStringLiteral("CFOP"), InteiroOuNulo(CFOPDoCabecalho(aTransacao)));
    if (Codigo() <= 0) {
        db::Row nova = FVenda;
        nova.remove(QStringLiteral("CODIGO"));
        FVenda.insert(QStringLiteral("CODIGO"), nfe::InserirLinha(aTransacao, QStringLiteral("VENDAS"), nova, QStringLiteral("CODIGO")).toInt());
        return false;
    }
    const db::Row gravada =
        nfe::LerLinha(aTransacao,
                      QStringLiteral("SELECT FINALIDADE, OPERACAO, CFOP, ID_CLIENTE, CHAVE_NFE_REFERENCIADA, VLR_FRETE, "
                                     "VLR_SEGURO FROM VENDAS WHERE CODIGO = :CODIGO"),
                      {{QStringLiteral("CODIGO"), Codigo()}});
    nfe::AtualizarLinha(aTransacao, QStringLiteral("VENDAS"), FVenda, {QStringLiteral("CODIGO")});
    const auto mudou = [&](const char* coluna) {
        return Texto(gravada, QLatin1String(coluna)).trimmed() != Texto(FVenda, QLatin1String(coluna)).trimmed();
    };
    const auto valorMudou = [&](const char* coluna) {
        return Valor(gravada, QLatin1String(coluna)).rounded(2) != Valor(FVenda, QLatin1String(coluna)).rounded(2);
    };
    // Whom and how the NF-e sells decides each item's CFOP and taxes; the referenced document, a
    // return's figures; the freight and insurance, the bases that hold their shares. A new nature
    // (purpose, operation, or a CFOP of the same destination typed in the header) gives each item
    // its CFOP again; a new destination keeps each item's CFOP that still fits it.
    const bool cabecalho = mudou("FINALIDADE") || mudou("OPERACAO") || mudou("CFOP") || mudou("ID_CLIENTE");
    if (!cabecalho && !mudou("CHAVE_NFE_REFERENCIADA") && !valorMudou("VLR_FRETE") && !valorMudou("VLR_SEGURO"))
        return false;
    const bool natureza = mudou("FINALIDADE") || mudou("OPERACAO")
        || (mudou("CFOP") && app::DestinoDoCFOP(Inteiro(gravada, QStringLiteral("CFOP"))) == app::DestinoDoCFOP(Inteiro(FVenda, QStringLiteral("CFOP"))));
    RecalcularItensNaTransacao(aTransacao, cabecalho, natureza);
    return true;
}

void TEdicaoNFe::GravarVenda()
{
    ConferirAlteravel();
    // The NF-e states the packages shipped as a whole number (qVol): a fraction would be written
    // cut, and the volume labels would count other packages.
    const Currency volumes = Valor(FVenda, QStringLiteral("FRETE_QUANTIDADE"));
    if (volumes != volumes.rounded(0))
        throw core::UserMessageError(QStringLiteral("A quantidade de volumes do transporte (%1) deve ser um número inteiro.")
                                         .arg(volumes.formatBR(4).remove(QRegularExpression(QStringLiteral(",?0+$")))));
    const db::Row venda = FVenda;
    app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        FVenda = venda;
        // Items computed again make new totals.
        if (GravarVendaNaTransacao(t))
            CalcularTotaisNaTransacao(t);
    });
    Reler();
}

TEdicaoNFe::TResultado TEdicaoNFe::Salvar()
{
    if (FItens.isEmpty())
        return TResultado::SemItens;
    ConferirAlteravel();
    if (Inteiro(FVenda, QStringLiteral("ID_CAIXA")) <= 0)
        FVenda.insert(QStringLiteral("ID_CAIXA"), CaixaAberto());
    // Freight and insurance typed on the last page enter the total the row keeps.
    RecalcularTotais();
    return TResultado::Ok;
}

// ---- Product search ----

QString TEdicaoNFe::TermoPesquisa(const QString& aTexto)
{
    const int asterisco = aTexto.indexOf(QLatin1Char('*'));
    return (asterisco >= 0 ? aTexto.mid(asterisco + 1) : aTexto).trimmed();
}

QString TEdicaoNFe::SqlPesquisa(bool aEstoqueNegativoPermitido, bool aTermoNumerico)
{
    const QString colunas = QStringLiteral(
        "SELECT PRO.CODIGO, PRO.DESCRICAO, PRO.CFOP_DENTRO_ESTADO, PRO.CODIGO_BARRA, PRO.ID_NCM, PRO.REFERENCIA, "
        "PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.UNIDADE, PRO.LOCAL_ESTOQUE ");
    QString filtro = QStringLiteral(" WHERE (PRO.EMPRESA=:EMP)");
    if (!aEstoqueNegativoPermitido)
        filtro += QStringLiteral(" and (PRO.ESTOQUESALDO>0)");
    filtro += QStringLiteral(" AND (PRO.ATIVO='SIM')");
    // The typed term is a parameter matched as the start of the column (what LIKE 'term%' meant,
    // without the term's own wildcards), so a quote or a percent sign is just a character. The
    // description is compared in capitals (its index on UPPER(DESCRICAO) serves it), so a product
    // kept in small letters is found whatever case is typed.
    if (!aTermoNumerico)
        return colunas + QStringLiteral("FROM CAD_PRODUTOS PRO") + filtro +
               QStringLiteral(" AND ((UPPER(PRO.DESCRICAO) STARTING WITH UPPER(CAST(:TERMO AS VARCHAR(250))))"
                              " OR (PRO.REFERENCIA STARTING WITH :TERMO)) order by PRO.DESCRICAO");
    // Digits: the reference or any of the product's barcodes, each condition in a branch of its own
    // that its index serves; a product found both ways is listed once.
    return colunas + QStringLiteral("FROM CAD_PRODUTOS PRO") + filtro +
           QStringLiteral(" AND (PRO.REFERENCIA STARTING WITH :TERMO) UNION ") + colunas +
           QStringLiteral("FROM CAD_PRODUTOS_CODBARRAS CB INNER JOIN CAD_PRODUTOS PRO ON PRO.CODIGO = CB.ID_PRODUTO") + filtro +
           QStringLiteral(" AND (CB.COD_BARRAS STARTING WITH :TERMO) order by 2");
}

QString TEdicaoNFe::SqlPesquisaTexto(const QString& aTexto, db::Params& aParametros)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QString termo = TermoPesquisa(aTexto).left(250); // no description is longer
    aParametros = {{QStringLiteral("EMP"), empresa.EMPRESA}, {QStringLiteral("TERMO"), termo}};
    return SqlPesquisa(empresa.CONF_ESTOQUENEGATIVO.trimmed().toUpper() != QLatin1String("NAO"),
                       app::TUtilitarios::EhNumero(termo));
}

QList<db::Row> TEdicaoNFe::PesquisarProdutos(const QString& aTexto) const
{
    if (aTexto.trimmed().isEmpty())
        return {};
    db::Params parametros;
    const QString sql = SqlPesquisaTexto(aTexto, parametros);
    app::TTransacaoIniciada t(FBanco);
    QList<db::Row> linhas = nfe::LerLinhas(*t, sql, parametros);
    t.Confirmar();
    return linhas;
}

QString TEdicaoNFe::ProdutoInativoDaPesquisa(const QString& aTexto) const
{
    app::TTransacaoIniciada t(FBanco);
    const QString recusa = app::TUtilitarios::RecusaProdutoInativoDaPesquisa(*t, TermoPesquisa(aTexto));
    t.Confirmar();
    return recusa;
}

void TEdicaoNFe::AbrirPesquisa(ui::DataSet& aPesquisa, const QString& aTexto, int aPagina)
{
    aPesquisa.close();
    if (aTexto.trimmed().isEmpty())
        return;
    db::Params parametros;
    const QString sql = SqlPesquisaTexto(aTexto, parametros);
    if (aPesquisa.sql() != sql)
        aPesquisa.setSql(sql); // kept prepared while the statement stays the same
    for (const auto& [nome, valor] : parametros)
        aPesquisa.setParam(nome, valor);
    aPesquisa.setFetchBlock(aPagina);
    aPesquisa.open();
}

// ---- Items ----

TEdicaoNFe::TResultado TEdicaoNFe::AdicionarProduto(const QString& aReferencia, int aCodigoProduto, const QString& aDescricao)
{
    const QString referencia = aReferencia.trimmed();
    if (referencia.isEmpty())
        return TResultado::SemReferencia;
    {
        app::TTransacaoIniciada t(FBanco);
        // A product marked inactive since the search listed it is refused, in words naming it.
        if (const QString inativo = app::TUtilitarios::RecusaProdutoInativo(*t, referencia); !inativo.isEmpty())
            throw core::InvalidOperation(inativo);
        const bool ncmInvalido = app::TUtilitarios::ChecarNCMProduto(*t, referencia);
        t.Confirmar();
        if (ncmInvalido)
            return TResultado::NCMInvalido;
    }
    (void)aDescricao;
    int ultimo = 0;
    for (const db::Row& item : FItens) {
        if (Texto(item, QStringLiteral("REFERENCIA_PRODUTO")) == referencia)
            return TResultado::ProdutoJaLancado;
        ultimo = std::max(ultimo, Inteiro(item, QStringLiteral("ITEM")));
    }
    if (!Salva())
        GravarVenda();
    const QDateTime agora = QDateTime::currentDateTime();
    db::Row item;
    item.insert(QStringLiteral("ITEM"), ultimo + 1);
    item.insert(QStringLiteral("ID_PRODUTO"), aCodigoProduto);
    item.insert(QStringLiteral("REFERENCIA_PRODUTO"), referencia);
    item.insert(QStringLiteral("DATA_CRIACAO"), agora);
    item.insert(QStringLiteral("DATA_ATUALIZACAO"), agora);
    GravarItem(item);
    return TResultado::Ok;
}

void TEdicaoNFe::GravarItem(db::Row aItem, bool aManterPreco)
{
    const std::optional<Currency> desconto = DescontoCombinado(aItem);
    GravarItemNaTransacaoPropria(std::move(aItem), aManterPreco, desconto);
}

std::optional<Currency> TEdicaoNFe::DescontoCombinado(const db::Row& aItem) const
{
    const int numero = Inteiro(aItem, QStringLiteral("ITEM"));
    for (const db::Row& gravado : FItens) {
        if (Inteiro(gravado, QStringLiteral("ITEM")) != numero)
            continue;
        // A new percentage typed is the user's change of the discount: it is computed from it.
        const Currency percentual = Valor(gravado, QStringLiteral("DESCONTO")).rounded(2);
        if (aItem.contains(QStringLiteral("DESCONTO"))
            && Valor(aItem, QStringLiteral("DESCONTO")).rounded(2) != percentual)
            return std::nullopt;
        // A discount in money the percentage does not give (an imported order's) was agreed as money.
        const Currency desconto = Valor(gravado, QStringLiteral("VLR_DESCONTO")).rounded(2);
        const TTotalItemNFe peloPercentual =
            invoices::CalcularTotalItem(Valor(gravado, QStringLiteral("QUANTIDADE")),
                                        Valor(gravado, QStringLiteral("VLR_UNIT")), percentual);
        if (desconto != peloPercentual.VLR_DESCONTO)
            return desconto;
        return std::nullopt;
    }
    return std::nullopt;
}

void TEdicaoNFe::GravarItemNaTransacaoPropria(db::Row aItem, bool aManterPreco, std::optional<Currency> aDesconto)
{
    ConferirAlteravel();
    // A return waits for another terminal writing a return of the same NF-e, and is computed again
    // on what that one wrote.
    const db::Row venda = FVenda;
    app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
        FVenda = venda;
        GravarItemNaTransacao(t, aItem, aManterPreco, aDesconto);
    });
    Reler();
}

void TEdicaoNFe::GravarItemNaTransacao(db::Transaction& t, db::Row aItem, bool aManterPreco,
                                       std::optional<Currency> aDesconto)
{
    const QString referencia = Texto(aItem, QStringLiteral("REFERENCIA_PRODUTO"));
    if (app::TUtilitarios::GetProdutoCampo(t, referencia, QStringLiteral("DESCRICAO")).isEmpty())
        throw core::Error(QStringLiteral("Produto informado \"%1\" não existe").arg(referencia));
    // A company in the reform sells only a product whose IBS/CBS classification the NF-e can use,
    // refused in the checkout's words.
    if (app::SessaoEmpresa().DadosEmpresa().GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM")) {
        const QString recusa = app::RecusaClassificacaoReforma(
            app::LerClassificacaoReforma(
                t, app::TUtilitarios::GetProdutoCampoInteiro(t, referencia, QStringLiteral("CUSTOM_ID_CST_IBS_CBS"))),
            app::SessaoEmpresa().DadosEmpresa().NFE_MODELO,
            app::TUtilitarios::GetProdutoCampo(t, referencia, QStringLiteral("DESCRICAO")));
        if (!recusa.isEmpty())
            throw core::Error(recusa);
    }

    const std::pair<const char*, const char*> copias[] = {
        {"CODIGO", "CODIGO"},         {"EMPRESA", "EMPRESA"},       {"NUMERO_NOTAFISCAL", "NUMERO_NOTAFISCAL"},
        {"MODELO", "MODELO"},         {"SERIE", "SERIE"},           {"TIPONF", "TIPO_NF"},
        {"DATA_EMISSAO", "EMISSAO"},  {"OPERACAO", "OPERACAO"},     {"ID_CLIENTE", "ID_CLIENTE"},
        {"ID_VENDEDOR", "ID_VENDEDOR"}, {"TABELA", "TABELA"},       {"FORMAPAGTO", "ID_FORMAPAGTO"},
        {"TRANSPORTADORA", "ID_TRANSPORTADORA"},
    };
    for (const auto& [item, venda] : copias)
        aItem.insert(QLatin1String(item), FVenda.value(QLatin1String(venda)));

    db::Query existe(FBanco, t, QStringLiteral("SELECT CFOP FROM VENDAS_ITENS WHERE CODIGO=:CODIGO AND ITEM=:ITEM"));
    existe.setInt(QStringLiteral("CODIGO"), Codigo());
    existe.setInt(QStringLiteral("ITEM"), Inteiro(aItem, QStringLiteral("ITEM")));
    existe.open();
    const bool novo = existe.eof();
    const int cfopGravado = novo ? 0 : existe.field(0).asInt();
    existe.close();
    // A new item whose quantity nobody typed takes the default one.
    const bool quantidadePadrao = novo && Valor(aItem, QStringLiteral("QUANTIDADE")) <= 0;

    PreencherItemProduto(t, aItem, novo, aManterPreco);
    // The item's CFOP is one of the document's destination: one typed on an item that does not
    // fit is refused in words; none (or one kept from before that no longer fits), the
    // destination's.
    const int cfop = Inteiro(aItem, QStringLiteral("CFOP"));
    if (!novo && cfop > 0 && cfop != cfopGravado && app::DestinoDoCFOP(cfop) != DestinoDaVenda(t))
        throw core::Error(QStringLiteral("Item %1: o CFOP %2 é de uma operação %3, e esta NF-e é de uma operação %4.")
                              .arg(Inteiro(aItem, QStringLiteral("ITEM")))
                              .arg(cfop)
                              .arg(TextoDestino(app::DestinoDoCFOP(cfop)), TextoDestino(DestinoDaVenda(t))));
    aItem.insert(QStringLiteral("CFOP"), CFOPDoItem(t, aItem, true));
    CalcularTotalItem(aItem);
    if (aDesconto)
        AplicarDescontoValor(aItem, *aDesconto);
    const QList<db::Row> demais = CalcularItem(t, aItem, {}, {}, quantidadePadrao);
    aItem.insert(QStringLiteral("DATA_ATUALIZACAO"), QDateTime::currentDateTime());
    if (novo)
        nfe::InserirLinha(t, QStringLiteral("VENDAS_ITENS"), aItem);
    else
        nfe::AtualizarLinha(t, QStringLiteral("VENDAS_ITENS"), aItem, {QStringLiteral("CODIGO"), QStringLiteral("ITEM")});
    GravarItensDevolvidos(t, demais);
    CalcularTotaisNaTransacao(t);
}

void TEdicaoNFe::ExcluirItem(int aItem)
{
    ConferirAlteravel();
    app::TTransacaoIniciada t(FBanco);
    db::Query apagar(FBanco, *t, QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO=:CODIGO AND ITEM=:ITEM"));
    apagar.setInt(QStringLiteral("CODIGO"), Codigo());
    apagar.setInt(QStringLiteral("ITEM"), aItem);
    apagar.execute();
    // The items after it move down one by one, in their order, so no number is taken twice.
    const QList<db::Row> restantes =
        nfe::LerLinhas(*t, QStringLiteral("SELECT ITEM FROM VENDAS_ITENS WHERE CODIGO=:CODIGO ORDER BY ITEM"),
                       {{QStringLiteral("CODIGO"), Codigo()}});
    db::Query renumerar(FBanco, *t, QStringLiteral("UPDATE VENDAS_ITENS SET ITEM=:NOVO WHERE CODIGO=:CODIGO AND ITEM=:ITEM"));
    int numero = 0;
    for (const db::Row& linha : restantes) {
        ++numero;
        const int atual = Inteiro(linha, QStringLiteral("ITEM"));
        if (atual == numero)
            continue;
        renumerar.setInt(QStringLiteral("NOVO"), numero);
        renumerar.setInt(QStringLiteral("CODIGO"), Codigo());
        renumerar.setInt(QStringLiteral("ITEM"), atual);
        renumerar.execute();
    }
    CalcularTotaisNaTransacao(*t);
    t.Confirmar();
    Reler();
}

void TEdicaoNFe::PreencherItemProduto(db::Transaction& t, db::Row& aItem, bool aNovo, bool aManterPreco) const
{
    const QString referencia = Texto(aItem, QStringLiteral("REFERENCIA_PRODUTO"));
    if (referencia.isEmpty() || referencia == QLatin1String("0"))
        return;
    using U = app::TUtilitarios;
    if (Inteiro(aItem, QStringLiteral("ID_PRODUTO")) < 1)
        aItem.insert(QStringLiteral("ID_PRODUTO"), U::GetIDProduto(t, referencia));
    auto texto = [&](const char* coluna) { return U::GetProdutoCampo(t, referencia, QLatin1String(coluna)); };
    auto valor = [&](const char* coluna) { return ValorBanco(U::GetProdutoCampoValor(t, referencia, QLatin1String(coluna))); };
    auto inteiro = [&](const char* coluna) { return U::GetProdutoCampoInteiro(t, referencia, QLatin1String(coluna)); };

    aItem.insert(QStringLiteral("DESCRICAO"), texto("DESCRICAO"));
    aItem.insert(QStringLiteral("NCM"), texto("ID_NCM"));
    aItem.insert(QStringLiteral("CEST"), texto("ID_CEST"));
    aItem.insert(QStringLiteral("ICMS"), valor("ALIQ_ICMS"));
    aItem.insert(QStringLiteral("IPI"), valor("ALIQ_IPI"));
    aItem.insert(QStringLiteral("PPIS"), valor("ALIQ_PIS"));
    aItem.insert(QStringLiteral("PCOFINS"), valor("ALIQ_COFINS"));
    if (aNovo) {
        if (!aManterPreco)
            aItem.insert(QStringLiteral("VLR_UNIT"), valor("PRC_VENDA"));
        aItem.insert(QStringLiteral("UND"), texto("UNIDADE"));
        aItem.insert(QStringLiteral("VLR_CUSTO_PRODUTO"), valor("PRC_CUSTO"));
    }
    if (Valor(aItem, QStringLiteral("QUANTIDADE")) <= 0)
        aItem.insert(QStringLiteral("QUANTIDADE"), 1.0);
    if (Texto(aItem, QStringLiteral("UND")).isEmpty()) {
        const QString unidade = texto("UNIDADE");
        aItem.insert(QStringLiteral("UND"), unidade.isEmpty() ? QStringLiteral("PC") : unidade);
    }
    // The item's unit, typed in the editor or brought from the register, is one the document takes.
    if (const QString recusa = masterdata::TServicoProduto::ValidarUnidade(Texto(aItem, QStringLiteral("UND")));
        !recusa.isEmpty())
        throw core::Error(QStringLiteral("Item %1: ").arg(Inteiro(aItem, QStringLiteral("ITEM"))) + recusa);
    aItem.insert(QStringLiteral("IDCSTORIGEM"), inteiro("ID_CST_ORIGEM"));
    aItem.insert(QStringLiteral("IDCSTCSOSN"), inteiro("ID_CSOSN_ICMS"));
    aItem.insert(QStringLiteral("IDCSTIPI"), inteiro("ID_CST_IPI"));
    aItem.insert(QStringLiteral("IDCSTPIS"), inteiro("ID_CST_PIS"));
    aItem.insert(QStringLiteral("IDCSTCOFINS"), inteiro("ID_CST_COFINS"));

    if (app::SessaoEmpresa().DadosEmpresa().GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM")) {
        if (const auto classificacao = app::LerClassificacaoReforma(t, inteiro("CUSTOM_ID_CST_IBS_CBS"))) {
            aItem.insert(QStringLiteral("ID_CST_IBS_CBS"), classificacao->ID);
            aItem.insert(QStringLiteral("CST_IBS_CBS"), classificacao->CST);
            aItem.insert(QStringLiteral("CCLASS_TRIB"), classificacao->cClassTrib);
        }
        aItem.insert(QStringLiteral("ALIQ_IBS_UF"), valor("CUSTOM_ALIQ_IBS_UF"));
        aItem.insert(QStringLiteral("ALIQ_IBS_MUN"), valor("CUSTOM_ALIQ_IBS_MUN"));
        aItem.insert(QStringLiteral("ALIQ_CBS"), valor("CUSTOM_ALIQ_CBS"));
        aItem.insert(QStringLiteral("ALIQ_IS"), valor("CUSTOM_ALIQ_IS"));
        if (Valor(aItem, QStringLiteral("ALIQ_IS")) > 0) {
            aItem.insert(QStringLiteral("CST_IS"), QStringLiteral("000"));
            aItem.insert(QStringLiteral("CCLASS_TRIB_IS"), QStringLiteral("000001"));
        }
    }
}

void TEdicaoNFe::CalcularTotalItem(db::Row& aItem)
{
    const TTotalItemNFe total = invoices::CalcularTotalItem(Valor(aItem, QStringLiteral("QUANTIDADE")),
                                                            Valor(aItem, QStringLiteral("VLR_UNIT")),
                                                            Valor(aItem, QStringLiteral("DESCONTO")));
    aItem.insert(QStringLiteral("QUANTIDADE"), ValorBanco(total.QUANTIDADE));
    // The price the totals and taxes are computed at is the one the item keeps (and the document
    // writes), so the item's vProd is its gross to the cent.
    if (total.VLR_UNIT > 0)
        aItem.insert(QStringLiteral("VLR_UNIT"), ValorBanco(total.VLR_UNIT));
    aItem.insert(QStringLiteral("VLR_DESCONTO"), ValorBanco(total.VLR_DESCONTO));
    aItem.insert(QStringLiteral("VLR_TOTAL"), ValorBanco(total.VLR_TOTAL));
}

void TEdicaoNFe::AplicarDescontoValor(db::Row& aItem, Currency aDesconto)
{
    const TTotalItemNFe total = invoices::CalcularTotalItemComDesconto(Valor(aItem, QStringLiteral("QUANTIDADE")),
                                                                       Valor(aItem, QStringLiteral("VLR_UNIT")), aDesconto);
    aItem.insert(QStringLiteral("VLR_DESCONTO"), ValorBanco(total.VLR_DESCONTO));
    aItem.insert(QStringLiteral("VLR_TOTAL"), ValorBanco(total.VLR_TOTAL));
}

TEdicaoNFe::TDestinatario TEdicaoNFe::Destinatario(db::Transaction& t) const
{
    TDestinatario d;
    const db::Row cliente = nfe::LerLinha(t, QStringLiteral("SELECT END_UF, CONTRIBUINTE_ICMS FROM CAD_CLIENTES WHERE CODIGO=:CODIGO"),
                                          {{QStringLiteral("CODIGO"), Inteiro(FVenda, QStringLiteral("ID_CLIENTE"))}});
    if (cliente.isEmpty())
        return d;
    d.UF = Texto(cliente, QStringLiteral("END_UF")).trimmed();
    bool ok = false;
    const int contribuinte = Texto(cliente, QStringLiteral("CONTRIBUINTE_ICMS")).trimmed().toInt(&ok);
    d.ConsumidorFinal = ok && contribuinte != 1 && contribuinte != 2;
    return d;
}

void TEdicaoNFe::CalcularImpostosItem(db::Transaction& t, db::Row& aItem, Currency aFrete, Currency aSeguro) const
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QString referencia = Texto(aItem, QStringLiteral("REFERENCIA_PRODUTO"));
    auto v = [&](const char* coluna) { return Valor(aItem, QLatin1String(coluna)); };

    app::TImpostoItemEntrada e;
    e.Item = Inteiro(aItem, QStringLiteral("ITEM"));
    e.Quantidade = v("QUANTIDADE");
    e.ValorUnitario = v("VLR_UNIT");
    e.PrecoICMSArredondado = true;
    // With the item's share of what the payment form adds or takes: the document carries it in
    // the item, and the taxes are on what the item charges.
    e.ValorDesconto = v("VLR_DESCONTO") + v("VLR_DESCONTO_FORMA");
    e.ValorOutros = v("VLR_OUTROS") + v("VLR_OUTROS_FORMA");
    e.AliquotaICMS = v("ICMS");
    e.AliquotaPIS = v("PPIS");
    e.AliquotaCOFINS = v("PCOFINS");
    e.AliquotaIPI = v("IPI");
    e.AliquotaIBSUF = v("ALIQ_IBS_UF");
    e.AliquotaIBSMun = v("ALIQ_IBS_MUN");
    e.AliquotaCBS = v("ALIQ_CBS");
    e.AliquotaIS = v("ALIQ_IS");
    e.SimplesNacional = empresa.REGIME_TRIB == 1;
    e.ReformaTributaria = empresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM");
    e.CST = app::TUtilitarios::GetProdutoCampo(t, referencia, QStringLiteral("ID_CST_ICMS"));
    e.CSOSN = app::TUtilitarios::GetProdutoCampo(t, referencia, QStringLiteral("ID_CSOSN_ICMS"));
    e.ReducaoBaseICMS = app::TUtilitarios::GetProdutoCampoValor(t, referencia, QStringLiteral("REDBC_ICMS"));
    e.ValorFrete = aFrete;
    e.ValorSeguro = aSeguro;

    // The buyer: a final consumer (who pays no ICMS) takes the IPI into the ICMS base; one in
    // another state is sold at the interstate rate.
    const TDestinatario destinatario = Destinatario(t);
    e.ConsumidorFinal = destinatario.ConsumidorFinal;
    const Currency interestadual = app::AliquotaInterestadual(
        empresa.END_UF, destinatario.UF, app::TUtilitarios::GetProdutoCampoInteiro(t, referencia, QStringLiteral("ID_CST_ORIGEM")),
        Currency::fromDouble(app::SessaoEmpresa().TerminalAtual().PICMSINTER));
    if (interestadual > 0 && e.AliquotaICMS > 0)
        e.AliquotaICMS = interestadual;
    // Between states ST takes the adjusted margin; a consumer of another state who pays no ICMS
    // owes the destination's share, and no ST.
    e.AliquotaInterestadual = interestadual;
    e.VendaConsumidorOutraUF = interestadual > 0 && destinatario.ConsumidorFinal;
    // ICMS-ST from the product's margin at the destination's rate, and the product's poverty fund.
    app::PreencherICMSProduto(t, referencia, empresa.END_UF, destinatario.UF, e);

    if (e.SimplesNacional) {
        // Simples Nacional: a taxed PIS or COFINS situation (01 to 05) becomes 49.
        for (const char* coluna : {"IDCSTPIS", "IDCSTCOFINS"}) {
            const int situacao = Inteiro(aItem, QLatin1String(coluna));
            if (situacao >= 1 && situacao <= 5)
                aItem.insert(QLatin1String(coluna), 49);
        }
    } else {
        try {
            e.PISTributavel = app::CSTTributavel(app::TipoAliquotaCST(t, Inteiro(aItem, QStringLiteral("IDCSTPIS")), app::TabelaCSTPIS));
            e.COFINSTributavel =
                app::CSTTributavel(app::TipoAliquotaCST(t, Inteiro(aItem, QStringLiteral("IDCSTCOFINS")), app::TabelaCSTCOFINS));
        } catch (const std::exception& erro) {
            e.PISTributavel = e.COFINSTributavel = false;
            app::TSistemaMensagens::Erro(QStringLiteral("Erro ao calcular PIS/COFINS: ") + core::messageOf(erro));
        }
    }
    if (e.ReformaTributaria) {
        e.CSTIBSCBS = Texto(aItem, QStringLiteral("CST_IBS_CBS"));
        e.Modelo = empresa.NFE_MODELO;
        const int situacao = Inteiro(aItem, QStringLiteral("ID_CST_IBS_CBS"));
        if (situacao >= 1) {
            e.ReducaoIBS = app::TUtilitarios::GetCSTIBSCBSCampoValor(t, situacao, QStringLiteral("PRED_IBS"));
            e.ReducaoCBS = app::TUtilitarios::GetCSTIBSCBSCampoValor(t, situacao, QStringLiteral("PRED_CBS"));
        }
    }

    const app::TImpostoItemResultado r = app::CalcularImpostosItem(e);
    auto grava = [&](const char* coluna, Currency valor) { aItem.insert(QLatin1String(coluna), ValorBanco(valor)); };
    grava("ICMS", r.ICMS);
    grava("BASE_ICMS", r.BASE_ICMS);
    grava("VLR_ICMS", r.VLR_ICMS);
    grava("PREDBC_ICMS", r.PREDBC_ICMS);
    grava("VBC_FCP", r.VBC_FCP);
    grava("PFCP", r.PFCP);
    grava("VLR_FCP", r.VLR_FCP);
    // An item whose situation charges no ST here (another customer, a consumer of another state)
    // keeps none of an earlier computation.
    grava("MVA_ST", r.MVA_ST);
    grava("ICMS_ST", r.ICMS_ST);
    grava("BICMS_ST", r.BICMS_ST);
    grava("VLR_ICMS_ST", r.VLR_ICMS_ST);
    grava("VBC_FCPST", r.VBC_FCPST);
    grava("PFCPST", r.PFCPST);
    grava("VLR_FCPST", r.VLR_FCPST);
    grava("VLR_FRETE", aFrete.rounded(2));
    grava("VLR_SEGURO", aSeguro.rounded(2));
    grava("BASE_PIS_ICMS", r.BASE_PIS_ICMS);
    grava("VPIS", r.VPIS);
    grava("BASE_COFINS_ICMS", r.BASE_COFINS_ICMS);
    grava("VCOFINS", r.VCOFINS);
    grava("BASE_IPI", r.BASE_IPI);
    grava("VLR_IPI", r.VLR_IPI);
    if (r.Reforma) {
        grava("VLR_BASE_IBS_CBS", r.VLR_BASE_IBS_CBS);
        grava("VLR_IBS_UF", r.VLR_IBS_UF);
        grava("VLR_IBS_MUN", r.VLR_IBS_MUN);
        grava("VLR_CBS", r.VLR_CBS);
        grava("VLR_BASE_IS", r.VLR_BASE_IS);
        grava("VLR_IS", r.VLR_IS);
    }
}

void TEdicaoNFe::RecalcularTotais()
{
    ConferirAlteravel();
    app::TTransacaoIniciada t(FBanco);
    CalcularTotaisNaTransacao(*t);
    t.Confirmar();
    Reler();
}

void TEdicaoNFe::RecalcularItensNaTransacao(db::Transaction& t, bool aCFOP, bool aNatureza)
{
    QList<db::Row> itens = nfe::LerLinhas(t, QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO=:CODIGO ORDER BY ITEM"),
                                          {{QStringLiteral("CODIGO"), Codigo()}});
    if (itens.isEmpty())
        return;
    const std::vector<Currency> pesos = PesosDosItens(itens);
    const std::vector<Currency> fretes = RatearPorMaiorResto(Valor(FVenda, QStringLiteral("VLR_FRETE")).rounded(2), pesos);
    const std::vector<Currency> seguros = RatearPorMaiorResto(Valor(FVenda, QStringLiteral("VLR_SEGURO")).rounded(2), pesos);
    for (qsizetype n = 0; n < itens.size(); ++n) {
        db::Row& item = itens[n];
        PreencherItemProduto(t, item, false);
        if (aCFOP)
            item.insert(QStringLiteral("CFOP"), CFOPDoItem(t, item, !aNatureza, true));
        const QList<db::Row> demais = CalcularItem(t, item, fretes[std::size_t(n)], seguros[std::size_t(n)]);
        nfe::AtualizarLinha(t, QStringLiteral("VENDAS_ITENS"), item, {QStringLiteral("CODIGO"), QStringLiteral("ITEM")});
        GravarItensDevolvidos(t, demais);
    }
}

QString TEdicaoNFe::TextoDestino(int aDestino)
{
    switch (aDestino) {
    case 1: return QStringLiteral("dentro do estado");
    case 2: return QStringLiteral("com outro estado");
    case 3: return QStringLiteral("com o exterior");
    default: return QStringLiteral("sem destino");
    }
}

int TEdicaoNFe::DestinoDaVenda(db::Transaction& t) const
{
    return app::DestinoDaUF(app::SessaoEmpresa().DadosEmpresa().END_UF, Destinatario(t).UF);
}

int TEdicaoNFe::CFOPDoCabecalho(db::Transaction& t) const
{
    const int atual = Inteiro(FVenda, QStringLiteral("CFOP"));
    const int destino = DestinoDaVenda(t);
    if (atual > 0 && app::DestinoDoCFOP(atual) == destino)
        return atual;
    // One that enters or leaves as the document does, of the destination, in the table.
    const bool entrada = atual > 0 ? atual / 1000 <= 3 : Texto(FVenda, QStringLiteral("OPERACAO")) == QLatin1String("ENTRADA");
    const auto serve = [&](int cfop) {
        if (cfop <= 0 || app::DestinoDoCFOP(cfop) != destino || (cfop / 1000 <= 3) != entrada)
            return false;
        return !nfe::LerLinha(t, QStringLiteral("SELECT CODIGO FROM CAD_CFOP WHERE CODIGO = :CODIGO"),
                              {{QStringLiteral("CODIGO"), cfop}})
                    .isEmpty();
    };
    if (!Devolucao()) {
        // A sale: the customer's own, else the company's for that destination (abroad, its sale
        // inside the state in the exterior's group).
        const int cliente = app::TUtilitarios::GetCFOPCliente(t, Inteiro(FVenda, QStringLiteral("ID_CLIENTE")));
        if (serve(cliente))
            return cliente;
        const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
        const int daEmpresa = destino == 1   ? empresa.NFE_CFOP_DENTRO_ET
                              : destino == 2 ? empresa.NFE_CFOP_FORA_ET
                                             : app::CFOPNoDestino(empresa.NFE_CFOP_DENTRO_ET, 3);
        if (serve(daEmpresa))
            return daEmpresa;
    }
    // A return (or an entry): the same operation for the new destination.
    if (Devolucao() || entrada)
        if (const int mesma = app::CFOPNoDestino(atual, destino); serve(mesma))
            return mesma;
    return atual; // none: the items say so in words
}

int TEdicaoNFe::CFOPDoItem(db::Transaction& t, const db::Row& aItem, bool aManter, bool aComprador) const
{
    const int destino = DestinoDaVenda(t);
    const int atual = Inteiro(aItem, QStringLiteral("CFOP"));
    // A buyer of another state who pays no ICMS gets no ST, and so no CFOP of an operation with ST.
    const bool naoContribuinte = destino == 2 && Destinatario(t).ConsumidorFinal;
    // The product's for the customer's state (and kind of buyer), else the header's; a return's
    // (and an import's or export's) the header's.
    const int produto = Inteiro(aItem, QStringLiteral("ID_PRODUTO"));
    int cfopProduto = produto > 0 ? app::TUtilitarios::GetCFOPProduto(t, Inteiro(FVenda, QStringLiteral("ID_CLIENTE")), produto) : 0;
    if (app::DestinoDoCFOP(cfopProduto) != destino)
        cfopProduto = 0;
    // A new buyer of the same destination keeps the item's CFOP, but the product's for the other
    // kind of buyer (a contributor's, a non-contributor's) gives way to this buyer's.
    const auto outroDoProduto = [&] {
        if (!aComprador || cfopProduto <= 0 || atual == cfopProduto)
            return false;
        const db::Row p = nfe::LerLinha(t, QStringLiteral("SELECT CFOP_FORA_ESTADO, CFOP_FORA_NAO_CONT FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"),
                                        {{QStringLiteral("CODIGO"), produto}});
        const int foraEstado = Inteiro(p, QStringLiteral("CFOP_FORA_ESTADO"));
        return atual == foraEstado
               || atual == app::CFOPProdutoNaoContribuinte(Inteiro(p, QStringLiteral("CFOP_FORA_NAO_CONT")), foraEstado);
    };
    // Nor does such a buyer keep a sale's CFOP of another buyer (6102, 6403...), unless it is the
    // product's own for it.
    const bool deContribuinte = naoContribuinte && atual != cfopProduto && app::CFOPNaoContribuinte(atual) != atual;
    if (aManter && atual > 0 && app::DestinoDoCFOP(atual) == destino && !deContribuinte && !outroDoProduto())
        return atual;
    const int cfop = app::CFOPItemNFe(cfopProduto, Inteiro(FVenda, QStringLiteral("CFOP")), Devolucao(), naoContribuinte);
    if (app::DestinoDoCFOP(cfop) == destino)
        return cfop;
    throw core::Error(QStringLiteral("Item %1 (%2): não há CFOP de uma operação %3 para ele. Informe o CFOP da NF-e, o do "
                                     "cliente ou o da empresa para as operações %3.")
                          .arg(Inteiro(aItem, QStringLiteral("ITEM")))
                          .arg(Texto(aItem, QStringLiteral("DESCRICAO")), TextoDestino(destino)));
}

bool TEdicaoNFe::Devolucao() const { return Texto(FVenda, QStringLiteral("FINALIDADE")) == QLatin1String("3"); }

QList<db::Row> TEdicaoNFe::CalcularItem(db::Transaction& t, db::Row& aItem, Currency aFrete, Currency aSeguro,
                                        bool aQuantidadePadrao) const
{
    aItem.insert(QStringLiteral("QTDE_REFERENCIADA"), 0.0);
    if (Devolucao())
        if (std::optional<QList<db::Row>> demais =
                TDevolucoesNFe::ValorarItem(t, FVenda, aItem, DestinoDaVenda(t), aQuantidadePadrao))
            return *demais;
    aItem.insert(QStringLiteral("ITEM_REFERENCIADO"), QVariant());
    CalcularImpostosItem(t, aItem, aFrete, aSeguro);
    return {};
}

void TEdicaoNFe::GravarItensDevolvidos(db::Transaction& t, const QList<db::Row>& aItens)
{
    for (db::Row item : aItens) {
        const db::Row ultimo = nfe::LerLinha(t, QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) AS ITEM FROM VENDAS_ITENS WHERE CODIGO = :CODIGO"),
                                             {{QStringLiteral("CODIGO"), Codigo()}});
        item.insert(QStringLiteral("ITEM"), Inteiro(ultimo, QStringLiteral("ITEM")) + 1);
        item.insert(QStringLiteral("DATA_CRIACAO"), QDateTime::currentDateTime());
        item.insert(QStringLiteral("DATA_ATUALIZACAO"), QDateTime::currentDateTime());
        nfe::InserirLinha(t, QStringLiteral("VENDAS_ITENS"), item);
    }
}

void TEdicaoNFe::CalcularTotaisNaTransacao(db::Transaction& t)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    // The header first: a change of whom, how or what it returns computes every item again, as do
    // freight and insurance put on or taken off. The items hold their shares of the freight and
    // insurance, and the reform's bases all of the operation, so these are computed again too;
    // otherwise each item's taxes are those its save wrote.
    const bool recalculados = GravarVendaNaTransacao(t);
    if (!recalculados
        && (empresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM") || Valor(FVenda, QStringLiteral("VLR_FRETE")) > 0
            || Valor(FVenda, QStringLiteral("VLR_SEGURO")) > 0))
        RecalcularItensNaTransacao(t, false);
    const db::Row s = nfe::LerLinha(
        t,
        QStringLiteral(
            "SELECT COALESCE(SUM(QUANTIDADE), 0) AS TOT_QTDE, COALESCE(SUM(VLR_TOTAL + VLR_DESCONTO), 0) AS TOT_VPROD, "
            "COALESCE(SUM(VLR_DESCONTO + VLR_DESCONTO_FORMA), 0) AS TOT_VDESC, "
            "COALESCE(SUM(VLR_TOTAL - VLR_DESCONTO_FORMA), 0) AS TOT_VTOTAL, "
            "COALESCE(SUM(BASE_ICMS), 0) AS TOT_BCICMS, COALESCE(SUM(VLR_ICMS), 0) AS TOT_VICMS, "
            "COALESCE(SUM(VLR_IPI), 0) AS TOT_VIPI, COALESCE(SUM(VPIS), 0) AS TOT_VPIS, "
            "COALESCE(SUM(VCOFINS), 0) AS TOT_VCOFINS, COALESCE(SUM(VLR_OUTROS + VLR_OUTROS_FORMA), 0) AS TOT_OUTROS, "
            "COALESCE(SUM(VLR_CUSTO_PRODUTO * QUANTIDADE), 0) AS TOT_CUSTO_PRODUTO, "
            "COALESCE(SUM(BICMS_ST), 0) AS TOT_BICMS_ST, COALESCE(SUM(VLR_ICMS_ST), 0) AS TOT_VICMS_ST, "
            "COALESCE(SUM(VLR_FCPST), 0) AS TOT_VFCPST, COALESCE(SUM(VLR_FRETE), 0) AS TOT_FRETE, "
            "COALESCE(SUM(VLR_SEGURO), 0) AS TOT_SEGURO, COALESCE(SUM(QTDE_REFERENCIADA), 0) AS TOT_REFERENCIADA, "
            "COALESCE(SUM(VLR_IBS_UF), 0) AS TOT_IBS_UF, COALESCE(SUM(VLR_IBS_MUN), 0) AS TOT_IBS_MUN, "
            "COALESCE(SUM(VLR_CBS), 0) AS TOT_CBS, COALESCE(SUM(VLR_IS), 0) AS TOT_IS, "
            "COALESCE(SUM(VLR_BASE_IBS_CBS), 0) AS TOT_BASE_IBS_CBS FROM VENDAS_ITENS WHERE CODIGO=:IDVENDA"),
        {{QStringLiteral("IDVENDA"), Codigo()}});
    auto soma = [&](const char* coluna) { return Valor(s, QLatin1String(coluna)).rounded(2); };
    auto grava = [&](const char* coluna, Currency valor) { FVenda.insert(QLatin1String(coluna), ValorBanco(valor)); };

    grava("VLR_DESCONTO", soma("TOT_VDESC"));
    grava("QTDE_PRODUTOS", Valor(s, QStringLiteral("TOT_QTDE")));
    // Each item's gross (its vProd), as the document adds them up.
    grava("VALOR_PRODUTOS", soma("TOT_VPROD"));
    // A return carries the ICMS of what it gives back whatever the regime: the screen shows what
    // the document will.
    const bool simples = empresa.REGIME_TRIB == 1 && !Devolucao();
    grava("ICMS_VALOR", simples ? Currency() : soma("TOT_VICMS"));
    grava("VLR_ICMS", simples ? Currency() : soma("TOT_VICMS"));
    grava("ICMS_BASECALCULO", simples ? Currency() : soma("TOT_BCICMS"));
    grava("IPI_VALOR", soma("TOT_VIPI"));
    grava("VLR_PIS", soma("TOT_VPIS"));
    grava("VLR_COFINS", soma("TOT_VCOFINS"));
    grava("VLR_DESPESAS_ASSESSORIAS", soma("TOT_OUTROS"));
    grava("VLR_CUSTO_PRODUTO", soma("TOT_CUSTO_PRODUTO"));
    // The substitution totals are the items' own, so the total below is what the document carries.
    grava("ICMS_BASECALCULO_SUBSTITUICAO", soma("TOT_BICMS_ST"));
    grava("ICMS_BASECALCULO_SUBSTITUICAO_V", soma("TOT_VICMS_ST"));
    const bool reforma = empresa.GERA_REFORMA_TRIBUTARIA == QLatin1String("SIM");
    if (reforma) {
        grava("VLR_BASE_IBS_CBS", soma("TOT_BASE_IBS_CBS"));
        grava("VLR_IBS_UF", soma("TOT_IBS_UF"));
        grava("VLR_IBS_MUN", soma("TOT_IBS_MUN"));
        grava("VLR_CBS", soma("TOT_CBS"));
        grava("VLR_IS", soma("TOT_IS"));
    }
    // The document's vNF: the reform's taxes (IBS, CBS and the selective tax) are outside it, in
    // the document's vNFTot.
    // A return valued from the NF-e it returns carries the freight and insurance its items hold.
    if (Devolucao() && Valor(s, QStringLiteral("TOT_REFERENCIADA")) > 0) {
        grava("VLR_FRETE", soma("TOT_FRETE"));
        grava("VLR_SEGURO", soma("TOT_SEGURO"));
    }
    // The poverty fund on the ST base is in the document's total beside the ST.
    const Currency total = soma("TOT_VTOTAL") + soma("TOT_VICMS_ST") + soma("TOT_VFCPST") + Valor(FVenda, QStringLiteral("VLR_FRETE")).rounded(2) +
                           Valor(FVenda, QStringLiteral("VLR_SEGURO")).rounded(2) + soma("TOT_VIPI") + soma("TOT_OUTROS");
    grava("TOTAL_NF", total.rounded(2));
    nfe::AtualizarLinha(t, QStringLiteral("VENDAS"), FVenda, {QStringLiteral("CODIGO")});
}

// ---- Order import ----

db::Row TEdicaoNFe::LerPedido(int aCodigo) const
{
    app::TTransacaoIniciada t(FBanco);
    db::Row pedido = nfe::LerLinha(*t, QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS WHERE CODIGO=:CODIGO"),
                                   {{QStringLiteral("CODIGO"), aCodigo}});
    t.Confirmar();
    return pedido;
}

QString TEdicaoNFe::TextoConfirmacaoPedido(const db::Row& aPedido)
{
    const QString quebra = QStringLiteral("\r\n");
    return QStringLiteral("PEDIDO......: ") + QString::number(Inteiro(aPedido, QStringLiteral("CODIGO"))) + quebra +
           QStringLiteral("DATA........: ") + aPedido.value(QStringLiteral("DATA_PEDIDO")).toDate().toString(QStringLiteral("dd/MM/yyyy")) +
           quebra + QStringLiteral("CLIENTE.....: ") + Texto(aPedido, QStringLiteral("CLIENTE_NOME")) + quebra +
           QStringLiteral("VALOR TOTAL.: ") + Valor(aPedido, QStringLiteral("VLR_TOTAL")).formatBR(2);
}

TEdicaoNFe::TResultado TEdicaoNFe::ImportarPedido(int aCodigo, const QString& aDireito)
{
    FRecusaPedido.clear();
    const db::Row pedido = LerPedido(aCodigo);
    if (aCodigo <= 0 || pedido.isEmpty())
        return TResultado::PedidoInexistente;
    const int cliente = Inteiro(pedido, QStringLiteral("CODIGO_CLIENTE"));
    {
        app::TTransacaoIniciada t(FBanco);
        const bool bloqueado = app::TUtilitarios::ChecarCreditoCliente(*t, cliente);
        t.Confirmar();
        if (bloqueado)
            return TResultado::CreditoBloqueado;
    }

    const db::Row vendaAntes = FVenda;
    const QList<db::Row> itensAntes = FItens;
    const bool mesmaUFAntes = FClienteMesmaUF;
    const Currency totalAntes = FTotalPedido;
    Novo();
    FVenda.insert(QStringLiteral("ID_PEDIDO"), aCodigo);
    FVenda.insert(QStringLiteral("CONFERENCIA"), 0);
    FVenda.insert(QStringLiteral("ID_CLIENTE"), InteiroOuNulo(cliente));
    {
        app::TTransacaoIniciada t(FBanco);
        FVenda.insert(QStringLiteral("CFOP"), InteiroOuNulo(app::TUtilitarios::GetCFOPCliente(*t, cliente)));
        FVenda.insert(QStringLiteral("CLIENTE_CPFCNPJ"), app::TUtilitarios::GetClienteCampo(*t, cliente, QStringLiteral("CPF_CNPJ")));
        t.Confirmar();
    }
    FVenda.insert(QStringLiteral("ID_VENDEDOR"), InteiroOuNulo(Inteiro(pedido, QStringLiteral("CODIGO_VENDEDOR"))));
    FVenda.insert(QStringLiteral("ID_FORMAPAGTO"), InteiroOuNulo(Inteiro(pedido, QStringLiteral("CODIGO_FORMA_PAGTO"))));
    FVenda.insert(QStringLiteral("ID_TRANSPORTADORA"), InteiroOuNulo(Inteiro(pedido, QStringLiteral("CODIGO_TRANSPORTADORA"))));
    FVenda.insert(QStringLiteral("FRETE_QUANTIDADE"), 0.0);
    FVenda.insert(QStringLiteral("FRETE_ESPECIE"), QString());
    FVenda.insert(QStringLiteral("FRETE_MARCA"), QString());
    FVenda.insert(QStringLiteral("OBS1"), QString());
    FTotalPedido = Valor(pedido, QStringLiteral("VLR_TOTAL"));

    // The order is taken as the point of sale takes it: its row locked while the new row is
    // written with it, refused when it is no longer open or another sale (an open checkout sale,
    // another NF-e) holds it, so one order is never invoiced twice.
    // The lines are read under that lock too: the order cannot change between what is read and
    // what the NF-e takes.
    // The lines are written in the transaction of the new row: a line that cannot be billed (its
    // product no longer in the register, a classification the NF-e cannot use) leaves nothing
    // written, neither the row holding the order nor part of its lines.
    const db::Row nova = FVenda;
    const auto restaurar = [&] {
        FVenda = vendaAntes;
        FItens = itensAntes;
        FClienteMesmaUF = mesmaUFAntes;
        FTotalPedido = totalAntes;
    };
    try {
        FRecusaPedido = app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) -> QString {
            FVenda = nova; // run again after a conflict: the row is not written yet
            if (!aDireito.isEmpty())
                app::ExigirUsuarioNaEscrita(t, QStringLiteral("FrmNotaFiscal"), aDireito,
                                            QStringLiteral("importar um pedido na NF-e"), QStringLiteral("Emissão de NF-e"));
            QString recusa = app::TUtilitarios::RecusaImportacaoPedido(t, aCodigo, 0);
            if (!recusa.isEmpty())
                return recusa;
            const QList<db::Row> linhas =
                nfe::LerLinhas(t,
                               QStringLiteral("SELECT PRODUTO_REFERENCIA, PRODUTO_DESCRICAO, VALOR_UNITARIO, QUANTIDADE, "
                                              "VALOR_DESCONTO, DESCONTO_VALOR FROM VIEW_PEDIDOSITENS "
                                              "WHERE CODIGO_PEDIDO=:CODIGO ORDER BY ITEM"),
                               {{QStringLiteral("CODIGO"), aCodigo}});
            GravarVendaNaTransacao(t);
            int numero = 0;
            for (const db::Row& linha : linhas) {
                if (const QString inativo =
                        app::TUtilitarios::RecusaProdutoInativo(t, Texto(linha, QStringLiteral("PRODUTO_REFERENCIA")));
                    !inativo.isEmpty())
                    throw core::Error(inativo);
                db::Row item;
                item.insert(QStringLiteral("ITEM"), ++numero);
                item.insert(QStringLiteral("REFERENCIA_PRODUTO"), Texto(linha, QStringLiteral("PRODUTO_REFERENCIA")));
                item.insert(QStringLiteral("DESCRICAO"), Texto(linha, QStringLiteral("PRODUTO_DESCRICAO")));
                item.insert(QStringLiteral("QUANTIDADE"), linha.value(QStringLiteral("QUANTIDADE")));
                item.insert(QStringLiteral("VLR_UNIT"), linha.value(QStringLiteral("VALOR_UNITARIO")));
                item.insert(QStringLiteral("DESCONTO"), linha.value(QStringLiteral("VALOR_DESCONTO")));
                item.insert(QStringLiteral("DATA_CRIACAO"), QDateTime::currentDateTime());
                // The line as agreed: its price and the discount the order gave it, in money.
                GravarItemNaTransacao(t, item, true, Valor(linha, QStringLiteral("DESCONTO_VALOR")));
            }
            return recusa;
        });
    } catch (const db::DatabaseError&) {
        restaurar();
        throw;
    } catch (const core::Error& erro) {
        // A line that cannot be billed, in its words.
        restaurar();
        throw core::Error(erro.message() + QStringLiteral("\rNada do pedido foi importado."));
    } catch (...) {
        restaurar();
        throw;
    }
    if (!FRecusaPedido.isEmpty()) {
        restaurar();
        return TResultado::PedidoIndisponivel;
    }
    Reler();
    return TResultado::Ok;
}

} // namespace tolv::invoices
