#include "invoices/nfce/InutilizacaoNFCe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/EsperaSefaz.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/NumerosGuardados.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "app/telas/GuardaUsuario.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tolv::invoices {

using app::TSistemaMensagens;

namespace {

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

    // A reversed range is no range: SEFAZ is not asked, and no check of the kept numbers is made
    // over it (it would find none).
    if (*inicial > *final_) {
        TSistemaMensagens::Atencao(QStringLiteral("A numeração inicial (%1) é maior que a final (%2).\r"
                                                  "Informe a faixa do menor número para o maior.")
                                       .arg(*inicial)
                                       .arg(*final_),
                                   QStringLiteral("Inutilizar NFC-e"));
        return false;
    }

    // This form voids NFC-e numbers only: an NF-e's are voided on the NF-e list, whose own checks
    // then apply, and are booked there as NF-e.
    if (*modelo != 65) {
        TSistemaMensagens::Atencao(QStringLiteral("Esta tela inutiliza somente números de NFC-e (modelo 65).\r"
                                                  "Números de NF-e (modelo 55) são inutilizados na lista de Notas "
                                                  "Fiscais (F5 | Inutilizar)."),
                                   QStringLiteral("Inutilizar NFC-e"));
        return false;
    }
    const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    // A number a kept NFC-e holds (authorised, cancelled, denied, issued in contingency and not yet
    // sent, or sent and not answered) is never voided: its document is, or may become, valid.
    const QString emUso = DocumentosNaFaixa(empresa, *serie, *inicial, *final_);
    if (!emUso.isEmpty()) {
        TSistemaMensagens::Atencao(QStringLiteral("Os números %1 a %2 da série %3 não podem ser inutilizados: "
                                                  "estes documentos guardados já os usam:\r%4")
                                       .arg(*inicial)
                                       .arg(*final_)
                                       .arg(*serie)
                                       .arg(emUso),
                                   QStringLiteral("Inutilizar NFC-e"));
        return false;
    }

    // Disabling numbers cannot be undone at SEFAZ: asked first, as the other SEFAZ operations do,
    // saying which numbers a range ahead of the counter leaves behind.
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Inutilizar Numeração NFC-e\rTem certeza que deseja INUTILIZAR "
                                                     "a numeração %1 a %2 da série %3?")
                                              .arg(*inicial)
                                              .arg(*final_)
                                              .arg(*serie)
                                          + LacunaAntes(empresa, *serie, *inicial),
                                      QStringLiteral("Confirmação")))
        return false;
    // Asked after the question: a user stopped while it was open voids nothing.
    app::ExigirUsuarioAntesDoPasso(FBanco, QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("EXCLUIR"),
                              QStringLiteral("inutilizar números de NFC-e"), QStringLiteral("Manutenção NFC-e"));

    const QString cnpj = app::SessaoEmpresa().DadosEmpresa().CNPJ;
    fiscal::TNFeInutilizacao& inutilizacao = FFiscalNFe.WebServices().Inutilizacao();
    const QString faixa = QStringLiteral("números %1 a %2 da série %3 das NFC-e").arg(*inicial).arg(*final_).arg(*serie);
    try {
        const app::TEsperaSefaz aguardar(FFiscalNFe, ATela, QStringLiteral("Inutilizar NFC-e"));
        FFiscalNFe.WebServices().Inutiliza(cnpj, APedido.Justificativa, *ano, *modelo, *serie, *inicial,
                                                        *final_);
    } catch (const std::exception& e) {
        const int cStat = inutilizacao.cStat();
        if (cStat == 563)
            RegistrarInutilizadas(*serie, *inicial, *final_);
        if (cStat > 0 && cStat != 102)
            throw core::UserMessageError(QStringLiteral("A SEFAZ recusou a inutilização dos %1: %2")
                                             .arg(faixa, fiscal::TMensagemSefaz::Resposta(cStat, inutilizacao.xMotivo())));
        if (cStat != 102)
            throw core::UserMessageError(QStringLiteral("A inutilização dos %1 não foi feita: %2")
                                             .arg(faixa, fiscal::TMensagemSefaz::Falha(FFiscalNFe, e)));
    }
    if (inutilizacao.cStat() != 102)
        throw core::UserMessageError(
            QStringLiteral("A SEFAZ recusou a inutilização dos %1: %2")
                .arg(faixa, fiscal::TMensagemSefaz::Resposta(inutilizacao.cStat(), inutilizacao.xMotivo())));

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

QString TInutilizacaoNFCe::LacunaAntes(int aEmpresa, int aSerie, int aInicial)
{
    const auto [serie, contador] = app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT NFCE_SERIE, COALESCE(NFCE_SEQUENCIA, 0) FROM CONFIG_EMPRESAS "
                                   "WHERE EMPRESA = :EMPRESA"));
        q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
        q.open();
        return q.eof() ? std::pair<QString, int>() : std::pair(q.field(0).asString(), q.field(1).asInt());
    });
    // Only the company's series has the counter the voiding moves (to the range's end).
    if (serie.trimmed().isEmpty() || !app::TNumerosGuardados::MesmaSerie(serie, QString::number(aSerie))
        || aInicial <= contador + 1)
        return {};
    const int primeiro = contador + 1;
    const int ultimo = aInicial - 1;
    return QStringLiteral("\r\rA última NFC-e numerada da série %1 é a nº %2: %3 ficará(ão) sem uso e sem "
                          "inutilização, pois a numeração passará para depois desta faixa. Para inutilizá-los "
                          "também, comece a faixa em %4.")
        .arg(aSerie)
        .arg(contador)
        .arg(primeiro == ultimo ? QStringLiteral("o número %1").arg(primeiro)
                                : QStringLiteral("os números %1 a %2").arg(primeiro).arg(ultimo))
        .arg(primeiro);
}

QString TInutilizacaoNFCe::DocumentosNaFaixa(int aEmpresa, int aSerie, int aInicial, int aFinal)
{
    return app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        return app::TNumerosGuardados::Descrever(
            QStringLiteral("NFC-e"),
            app::TNumerosGuardados::NaFaixa(t, aEmpresa, QStringLiteral("NFCE"), QString::number(aSerie), aInicial, aFinal));
    });
}

void TInutilizacaoNFCe::RegistrarInutilizadas(int aSerie, int aInicial, int aFinal)
{
    // One transaction for the range: the rows and the counter moved past them go together.
    const int empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        app::TNumerosGuardados::RegistrarInutilizados(t, empresa, 65, QString::number(aSerie), aInicial, aFinal);
    });
}

} // namespace tolv::invoices
