#include "app/utilitarios/RegistroVenda.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <utility>

namespace tolv::app {

namespace {

// The mark of a sale numbered by an earlier version: its document is searched for in the folders.
const QString kProcurar = QStringLiteral("*");

struct TLinhaRegistro
{
    QString Arquivo;
    QString Recibo;
};

TLinhaRegistro LerLinha(db::Database& aBanco, int aVenda)
{
    return EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("SELECT NFE_ARQUIVO_REGISTRO, NFE_RECIBO_LOTE FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.open();
        TLinhaRegistro l;
        if (!q.eof()) {
            l.Arquivo = q.field(0).isNull() ? QString() : q.field(0).asString().trimmed();
            l.Recibo = q.field(1).isNull() ? QString() : q.field(1).asString().trimmed();
        }
        return l;
    });
}

// The sale row's record of its document: the file and the lot's receipt (empty: NULL).
void GravarLinha(db::Transaction& aTransacao, int aVenda, const QString& aArquivo, const QString& aRecibo)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :ARQUIVO, NFE_RECIBO_LOTE = :RECIBO "
                               "WHERE CODIGO = :CODIGO"));
    q.setParam(QStringLiteral("ARQUIVO"), aArquivo.isEmpty() ? QVariant() : QVariant(aArquivo));
    q.setParam(QStringLiteral("RECIBO"), aRecibo.isEmpty() ? QVariant() : QVariant(aRecibo));
    q.setInt(QStringLiteral("CODIGO"), aVenda);
    q.execute();
}

// The signed document's text the sale keeps, with its key; empty when it keeps none.
std::pair<QString, QString> LerTexto(db::Database& aBanco, int aVenda)
{
    return EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t, QStringLiteral("SELECT CHAVE, DOCUMENTO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :VENDA"));
        q.setInt(QStringLiteral("VENDA"), aVenda);
        q.open();
        if (q.eof())
            return std::pair<QString, QString>{};
        return std::pair{q.field(0).asString().trimmed(), QString::fromUtf8(q.field(1).asBytes())};
    });
}

// The key a document signed by an earlier version for the sale would have: the sale's day, the
// company's state, CNPJ and series, normal emission. Empty when the company lacks them.
QString ChaveProvavel(db::Database& aBanco, int aVenda, int aModelo, int aNumero, int aCNF)
{
    const TDadosEmpresa& empresa = SessaoEmpresa().DadosEmpresa();
    QString cnpj = empresa.CNPJ;
    cnpj.remove(QRegularExpression(QStringLiteral("\\D")));
    const int serie = aModelo == 65 ? empresa.NFCE_SERIE.trimmed().toInt() : empresa.NFE_SERIE;
    if (empresa.END_IDUF <= 0 || cnpj.size() != 14)
        return {};
    const QDate dia = EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t, QStringLiteral("SELECT EMISSAO FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.open();
        return q.eof() || q.field(0).isNull() ? QDate() : q.field(0).asDate();
    });
    if (!dia.isValid())
        return {};
    QString chave = toolkit::MontarChaveAcesso(empresa.END_IDUF, QDateTime(dia, QTime(12, 0)), cnpj, aModelo, serie, aNumero,
                                               1, aCNF);
    chave.remove(QRegularExpression(QStringLiteral("\\D")));
    return chave.size() == 44 ? chave : QString();
}

} // namespace

fiscal::TDocumentoGuardado TRegistroVenda::Localizar(db::Database& aBanco, const fiscal::TFiscalNFe& aFiscalNFe,
                                                     int aVenda, int aModelo, int aNumero, int aCNF)
{
    if (aVenda <= 0 || aNumero <= 0 || aCNF <= 0)
        return {};
    const TLinhaRegistro linha = LerLinha(aBanco, aVenda);
    if (linha.Arquivo == kProcurar) {
        // Kept by an earlier version: searched for, and what was found is recorded. Nothing found
        // (the folder out of reach, say) leaves the mark: a document that may be at SEFAZ is never
        // given up on one search; the sale's next document, once signed, takes its place.
        const QString achado = fiscal::TDocumentoRegistro::Arquivo(aFiscalNFe, aModelo, aNumero, aCNF);
        fiscal::TDocumentoGuardado documento;
        documento.Arquivo = achado;
        if (!achado.isEmpty())
            Gravar(aBanco, aVenda, achado, {});
        else // the key it would have is asked at SEFAZ before anything of the number is composed
            documento.Chave = ChaveProvavel(aBanco, aVenda, aModelo, aNumero, aCNF);
        return documento;
    }
    fiscal::TDocumentoGuardado documento;
    documento.Chave = fiscal::TDocumentoRegistro::ChaveRegistrada(aModelo, aNumero, aCNF, linha.Arquivo);
    if (documento.Chave.isEmpty())
        return {}; // nothing of this number recorded: the sale took a new number since, or never signed
    documento.Recibo = linha.Recibo;
    // The text kept beside the sale, when it is this number's document: read when its file is not.
    const auto [chave, texto] = LerTexto(aBanco, aVenda);
    if (chave == documento.Chave && fiscal::TDocumentoRegistro::ChaveDoTexto(texto) == chave)
        documento.Texto = texto;
    documento.Arquivo = fiscal::TDocumentoRegistro::Localizar(aModelo, aNumero, aCNF, linha.Arquivo);
    if (!documento.Arquivo.isEmpty())
        return documento;
    // Not where it was written: the same file under this computer's folders, recorded once found.
    documento.Arquivo = fiscal::TDocumentoRegistro::NestaMaquina(aFiscalNFe, aModelo, aNumero, aCNF, linha.Arquivo);
    if (!documento.Arquivo.isEmpty())
        Gravar(aBanco, aVenda, documento.Arquivo, linha.Recibo);
    return documento;
}

QString TRegistroVenda::Recibo(db::Database& aBanco, int aVenda, const QString& aArquivo)
{
    if (aArquivo.isEmpty())
        return {};
    const TLinhaRegistro linha = LerLinha(aBanco, aVenda);
    if (linha.Recibo.isEmpty() || linha.Arquivo.isEmpty() || linha.Arquivo == kProcurar)
        return {};
    // The same document is the same key (its file name), wherever the folders are now.
    const auto nome = [](QString aCaminho) { return aCaminho.replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1); };
    return nome(linha.Arquivo).compare(nome(aArquivo), Qt::CaseInsensitive) == 0 ? linha.Recibo : QString();
}

void TRegistroVenda::EsquecerRecibo(db::Database& aBanco, int aVenda)
{
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t, QStringLiteral("UPDATE VENDAS SET NFE_RECIBO_LOTE = NULL WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.execute();
    });
}

QString TRegistroVenda::Registrar(db::Database& aBanco, fiscal::TFiscalNFe& aFiscalNFe, int aVenda)
{
    const QString arquivo = fiscal::TDocumentoRegistro::Guardar(aFiscalNFe);
    fiscal::NotaFiscal& nota = aFiscalNFe.NotasFiscais().Items(0);
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
        GravarLinha(t, aVenda, arquivo, {});
        db::Query d(aBanco, t,
                    QStringLiteral("UPDATE OR INSERT INTO VENDAS_DOCUMENTO_REGISTRO (VENDA, CHAVE, DOCUMENTO) "
                                   "VALUES (:VENDA, :CHAVE, :DOCUMENTO) MATCHING (VENDA)"));
        d.setInt(QStringLiteral("VENDA"), aVenda);
        d.setString(QStringLiteral("CHAVE"), nota.NumID());
        d.setBytes(QStringLiteral("DOCUMENTO"), nota.XMLOriginal().toUtf8());
        d.execute();
    });
    return arquivo;
}

void TRegistroVenda::Descartar(db::Database& aBanco, fiscal::TFiscalNFe& aFiscalNFe, int aVenda)
{
    fiscal::TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    if (notas.Count() == 0)
        return;
    fiscal::TDocumentoRegistro::Descartar(aFiscalNFe);
    fiscal::NotaFiscal& nota = notas.Items(0);
    const auto [chave, texto] = LerTexto(aBanco, aVenda);
    // Another document kept for the sale (one that may be at SEFAZ) stays.
    if (chave != nota.NumID() || texto != nota.XMLOriginal())
        return;
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
        db::Query d(aBanco, t, QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :VENDA"));
        d.setInt(QStringLiteral("VENDA"), aVenda);
        d.execute();
        GravarLinha(t, aVenda, {}, {});
    });
}

void TRegistroVenda::Gravar(db::Database& aBanco, int aVenda, const QString& aArquivo, const QString& aRecibo)
{
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) { GravarLinha(t, aVenda, aArquivo, aRecibo); });
}

TRegistroVenda::TGuardaRecibo::TGuardaRecibo(db::Database& aBanco, fiscal::TFiscalNFe& aFiscalNFe, int aVenda)
    : FFiscalNFe(aFiscalNFe)
    , FAnterior(aFiscalNFe.WebServices().AoReceberLote)
{
    FFiscalNFe.WebServices().AoReceberLote = [&aBanco, &aFiscalNFe, aVenda](const QString& aRecibo) {
        // A receipt is fifteen digits: anything else from the answer is not recorded.
        static const QRegularExpression kRecibo(QStringLiteral("^\\d{1,15}$"));
        fiscal::TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
        if (notas.Count() == 0 || !kRecibo.match(aRecibo).hasMatch())
            return;
        fiscal::NotaFiscal& nota = notas.Items(0);
        Gravar(aBanco, aVenda, nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq(), aRecibo);
    };
}

TRegistroVenda::TGuardaRecibo::~TGuardaRecibo()
{
    FFiscalNFe.WebServices().AoReceberLote = FAnterior;
}

void TRegistroVenda::RegistrarSobOutraChave(db::Database& aBanco, int aVenda, const QString& aArquivo)
{
    if (aVenda > 0 && !aArquivo.isEmpty())
        Gravar(aBanco, aVenda, aArquivo, {});
}

bool TRegistroVenda::PodeEstarNaSefaz(db::Database& aBanco, int aVenda, QString* aChave)
{
    struct TVendaAberta
    {
        bool Aberta = false;
        int Numero = 0;
        int CNF = 0;
        QString Registro;
    };
    const TVendaAberta v = EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("SELECT COALESCE(STATUS, ''), COALESCE(NFE_TRANSMITIDO, ''), "
                                   "COALESCE(NFE_SITUACAOCODIGO, ''), COALESCE(NUMERO_NOTAFISCAL, 0), COALESCE(NFE_CNF, 0), "
                                   "COALESCE(NFE_ARQUIVO_REGISTRO, '') FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.open();
        TVendaAberta l;
        if (q.eof())
            return l;
        const int situacao = q.field(2).asString().trimmed().toInt();
        l.Aberta = q.field(0).asString().trimmed() == QLatin1String("ABERTO")
                   && q.field(1).asString().trimmed() != QLatin1String("SIM") && !fiscal::SituacaoAutorizada(situacao)
                   && !fiscal::SituacaoDenegada(situacao);
        l.Numero = q.field(3).asInt();
        l.CNF = q.field(4).asInt();
        l.Registro = q.field(5).asString().trimmed();
        return l;
    });
    if (aChave)
        aChave->clear();
    if (!v.Aberta || v.Numero <= 0 || v.Registro.isEmpty())
        return false;
    if (v.Registro == kProcurar)
        return true; // never given up before its document was looked for
    // A document given up (refused by SEFAZ, or one that never left) is no longer recorded. One
    // still recorded may be at SEFAZ whether or not its file or its kept text can be read here (a
    // disk fault, books restored from before it, a file removed by hand): the sale's own number,
    // code and key say so, until SEFAZ says it does not know the key or refused it. The recorded
    // path may have been written on another computer ('\\' or '/' between folders); the model is
    // the recorded key's (positions 21-22), the sale's own column may be empty.
    const QString nome = QString(v.Registro).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    const QString chave = fiscal::TDocumentoRegistro::ChaveRegistrada(nome.mid(20, 2).toInt(), v.Numero, v.CNF, v.Registro);
    if (chave.isEmpty())
        return false;
    if (aChave)
        *aChave = chave;
    return true;
}

} // namespace tolv::app
