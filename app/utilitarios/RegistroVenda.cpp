#include "app/utilitarios/RegistroVenda.h"

#include "app/banco/TransacaoPropria.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QRegularExpression>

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
        if (!achado.isEmpty())
            Gravar(aBanco, aVenda, achado, {});
        return {achado, {}};
    }
    const QString arquivo = fiscal::TDocumentoRegistro::Localizar(aModelo, aNumero, aCNF, linha.Arquivo);
    return {arquivo, arquivo.isEmpty() ? QString() : linha.Recibo};
}

QString TRegistroVenda::Recibo(db::Database& aBanco, int aVenda, const QString& aArquivo)
{
    if (aArquivo.isEmpty())
        return {};
    const TLinhaRegistro linha = LerLinha(aBanco, aVenda);
    if (linha.Recibo.isEmpty() || linha.Arquivo.isEmpty() || linha.Arquivo == kProcurar)
        return {};
    const QFileInfo registrado(linha.Arquivo);
    const QFileInfo arquivo(aArquivo);
    const bool mesmo = registrado.exists() && arquivo.exists()
                           ? registrado.canonicalFilePath() == arquivo.canonicalFilePath()
                           : registrado.absoluteFilePath() == arquivo.absoluteFilePath();
    return mesmo ? linha.Recibo : QString();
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
    Gravar(aBanco, aVenda, arquivo, {});
    return arquivo;
}

void TRegistroVenda::Gravar(db::Database& aBanco, int aVenda, const QString& aArquivo, const QString& aRecibo)
{
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :ARQUIVO, NFE_RECIBO_LOTE = :RECIBO "
                                   "WHERE CODIGO = :CODIGO"));
        if (aArquivo.isEmpty())
            q.setNull(QStringLiteral("ARQUIVO"));
        else
            q.setString(QStringLiteral("ARQUIVO"), aArquivo);
        if (aRecibo.isEmpty())
            q.setNull(QStringLiteral("RECIBO"));
        else
            q.setString(QStringLiteral("RECIBO"), aRecibo);
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.execute();
    });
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
    // A document discarded (refused by SEFAZ, or one that never left) is no longer where the sale
    // recorded it.
    // The model is the recorded key's (positions 21-22): the sale's own column may be empty.
    const int modelo = QFileInfo(v.Registro).fileName().mid(20, 2).toInt();
    const QString arquivo = fiscal::TDocumentoRegistro::Localizar(modelo, v.Numero, v.CNF, v.Registro);
    if (arquivo.isEmpty())
        return false;
    if (aChave)
        *aChave = QFileInfo(arquivo).fileName().left(44);
    return true;
}

} // namespace tolv::app
