#include "invoices/nfce/InutilizacaoNFCe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tolv::invoices {

using app::TSistemaMensagens;

namespace {

const QString kChaveNaoGerada = QStringLiteral("CHAVE NÃO GERADA");

// The number of a digit-only field; a message and nothing for a blank or non-numeric one.
std::optional<int> Numero(const QString& aTexto, const QString& aCampo)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    const QString texto = aTexto.trimmed();
    if (!digitos.match(texto).hasMatch()) {
        TSistemaMensagens::Atencao(QStringLiteral("Informe o campo \"%1\" somente com números.").arg(aCampo),
                                   QStringLiteral("Inutilizar NFC-e"));
        return std::nullopt;
    }
    return texto.toInt();
}

} // namespace

TInutilizacaoNFCe::TInutilizacaoNFCe(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe)
    : FBanco(ABanco)
    , FFiscalNFe(AFiscalNFe)
{
}

bool TInutilizacaoNFCe::Inutilizar(const TPedidoInutilizacao& APedido, QWidget* ATela)
{
    if (APedido.Justificativa.trimmed().size() < 15) {
        TSistemaMensagens::Atencao(QStringLiteral("Justificativa de Inutilização deve ter mais de 15 caracteres!"));
        return false;
    }
    const std::optional<int> ano = Numero(APedido.Ano, QStringLiteral("Ano:"));
    if (!ano)
        return false;
    const std::optional<int> modelo = Numero(APedido.Modelo, QStringLiteral("Modelo:"));
    if (!modelo)
        return false;
    const std::optional<int> serie = Numero(APedido.Serie, QStringLiteral("Série:"));
    if (!serie)
        return false;
    const std::optional<int> inicial = Numero(APedido.NumeroInicial, QStringLiteral("Numeração Inicial:"));
    if (!inicial)
        return false;
    const std::optional<int> final_ = Numero(APedido.NumeroFinal, QStringLiteral("Numeração Final:"));
    if (!final_)
        return false;

    // Disabling numbers cannot be undone at SEFAZ: asked first, as the other SEFAZ operations do.
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Inutilizar Numeração NFC-e\rTem certeza que deseja INUTILIZAR "
                                                     "a numeração %1 a %2 da série %3?")
                                          .arg(*inicial)
                                          .arg(*final_)
                                          .arg(*serie),
                                      QStringLiteral("Confirmação")))
        return false;

    const QString cnpj = app::SessaoEmpresa().DadosEmpresa().CNPJ;
    fiscal::TNFeInutilizacao& inutilizacao = FFiscalNFe.WebServices().Inutilizacao();
    try {
        const app::TEsperaSefaz aguardar(FFiscalNFe, ATela, QStringLiteral("Inutilizar NFC-e"));
        FFiscalNFe.WebServices().Inutiliza(cnpj, APedido.Justificativa, *ano, *modelo, *serie, *inicial,
                                                        *final_);
    } catch (const std::exception& e) {
        if (inutilizacao.cStat() == 563)
            RegistrarInutilizadas(*serie, *inicial, *final_);
        throw core::InvalidOperation(QString::fromUtf8(e.what()));
    }
    if (inutilizacao.cStat() != 102)
        return false;

    RegistrarInutilizadas(*serie, *inicial, *final_);
    // The Id names a file only when it is what it claims: "ID" and 41 digits.
    static const QRegularExpression id41(QStringLiteral("^[0-9]{41}$"));
    const QString id = inutilizacao.ID().mid(2);
    if (id41.match(id).hasMatch()) {
        const QString pasta = FFiscalNFe.Configuracoes().Arquivos().GetPathInu(
            QString(cnpj).remove(QRegularExpression(QStringLiteral("[ ()\\[\\],\\-./]"))));
        const QString arquivo = QDir(pasta).filePath(id + QStringLiteral("-inu.xml"));
        if (QFile::exists(arquivo))
            QFile::remove(arquivo);
    }
    TSistemaMensagens::Informar(QStringLiteral("Números %1 a %2 da série %3 das NFC-e inutilizados na SEFAZ.")
                                    .arg(*inicial)
                                    .arg(*final_)
                                    .arg(*serie),
                                QStringLiteral("Inutilizar NFC-e"));
    return true;
}

void TInutilizacaoNFCe::RegistrarInutilizadas(int aSerie, int aInicial, int aFinal)
{
    const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    for (int numero = aInicial; numero <= aFinal; ++numero) {
        app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
            db::Query atualiza(FBanco, t,
                               QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = 'I', NFE_CHAVEACESSO = :CHAVE "
                                              "WHERE EMPRESA = :EMPRESA AND NUMERO_NOTAFISCAL = :NUMERO "
                                              "AND MODELO = '65' AND TRIM(SERIE) = :SERIE"));
            atualiza.setString(QStringLiteral("CHAVE"), kChaveNaoGerada);
            atualiza.setInt(QStringLiteral("EMPRESA"), empresa);
            atualiza.setInt(QStringLiteral("NUMERO"), numero);
            atualiza.setString(QStringLiteral("SERIE"), QString::number(aSerie));
            if (atualiza.execute() > 0)
                return;
            db::Query insere(
                FBanco, t,
                QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, "
                               "EMISSAO, DATA_ENTRADASAIDA, ID_CLIENTE, ID_USUARIO, ID_CAIXA, ID_VENDEDOR, TOTAL_NF, "
                               "NFE_SITUACAOCODIGO, STATUS) VALUES (:EMPRESA, 'NFCE', '65', :SERIE, :NUMERO, :CHAVE, "
                               ":HOJE, :HOJE, 0, 0, 0, 0, 0, 'I', 'CANCELADO')"));
            insere.setInt(QStringLiteral("EMPRESA"), empresa);
            insere.setString(QStringLiteral("SERIE"), QString::number(aSerie));
            insere.setInt(QStringLiteral("NUMERO"), numero);
            insere.setString(QStringLiteral("CHAVE"), kChaveNaoGerada);
            insere.setDate(QStringLiteral("HOJE"), QDate::currentDate());
            insere.execute();
        });
    }
}

} // namespace tolv::invoices
