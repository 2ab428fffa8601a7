#include "app/documentos/RegistroVenda.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/TextoGuardado.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <functional>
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
        db::Query q(aBanco, t,
                    QStringLiteral("SELECT CHAVE, DOCUMENTO, PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :VENDA"));
        q.setInt(QStringLiteral("VENDA"), aVenda);
        q.open();
        if (q.eof())
            return std::pair<QString, QString>{};
        const QByteArray documento = q.field(1).isNull() ? QByteArray() : q.field(1).asBytes();
        QString texto;
        try {
            const QByteArray processado = TTextoGuardado::DependeDoProcessado(documento) && !q.field(2).isNull()
                                              ? TTextoGuardado::Expandir(q.field(2).asBytes())
                                              : QByteArray();
            texto = QString::fromUtf8(TTextoGuardado::ExpandirAssinado(documento, processado));
        } catch (const std::exception& e) {
            // Unreadable: as none kept (logged).
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Documento guardado com a venda %1").arg(aVenda));
        }
        return std::pair{q.field(0).asString().trimmed(), texto};
    });
}

// Everything the sale keeps of its document, as the bytes its files hold.
struct TTextosGuardados
{
    QString Chave;
    QByteArray Documento;    // the signed document
    QByteArray Processado;   // with SEFAZ's protocol
    QByteArray Cancelamento; // the cancellation's event
    QByteArray Carta;        // the last correction letter's event
};

TTextosGuardados LerTextos(db::Database& aBanco, int aVenda)
{
    return EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("SELECT CHAVE, DOCUMENTO, PROCESSADO, CANCELAMENTO, CARTA_CORRECAO "
                                   "FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :VENDA"));
        q.setInt(QStringLiteral("VENDA"), aVenda);
        q.open();
        TTextosGuardados g;
        if (q.eof())
            return g;
        const auto bytes = [&q](int aColuna) { return q.field(aColuna).isNull() ? QByteArray() : q.field(aColuna).asBytes(); };
        // A kept text that cannot be read back is as none kept (logged): the files are used.
        const auto lido = [aVenda](const std::function<QByteArray()>& aLer) {
            try {
                return aLer();
            } catch (const std::exception& e) {
                TSistemaMensagens::LogarExcecao(e, QStringLiteral("Documento guardado com a venda %1").arg(aVenda));
                return QByteArray();
            }
        };
        g.Chave = q.field(0).asString().trimmed();
        g.Processado = lido([&] { return TTextoGuardado::Expandir(bytes(2)); });
        g.Documento = lido([&] { return TTextoGuardado::ExpandirAssinado(bytes(1), g.Processado); });
        g.Cancelamento = lido([&] { return TTextoGuardado::Expandir(bytes(3)); });
        g.Carta = lido([&] { return TTextoGuardado::Expandir(bytes(4)); });
        return g;
    });
}

QByteArray LerBytes(const QString& aArquivo)
{
    QFile f(aArquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The NFe element of a document's text (signed, or inside its nfeProc); empty when it has none.
QByteArray ElementoNFe(const QByteArray& aTexto)
{
    return TTextoGuardado::ElementoNFe(aTexto);
}

// Whether the file's bytes are the kept document aTexto. With the signed document kept only
// (aSoAssinado), the file may also be that very document with SEFAZ's protocol joined (written
// before its answer was recorded, or by an earlier version): its NFe element byte for byte.
bool MesmoDocumento(const QByteArray& aArquivo, const QByteArray& aTexto, bool aSoAssinado)
{
    if (aArquivo == aTexto)
        return true;
    if (!aSoAssinado || !aArquivo.contains("<protNFe"))
        return false;
    const QByteArray elemento = ElementoNFe(aTexto);
    return !elemento.isEmpty() && ElementoNFe(aArquivo) == elemento;
}

// The file aArquivo holding the kept text aTexto: when it holds other bytes it is set aside and
// the kept text written in its place. The kept text wins: a file changed after it was kept is
// never the sale's document.
void ConferirComOGuardado(const QString& aArquivo, const QByteArray& aTexto, bool aSoAssinado)
{
    if (aTexto.isEmpty() || MesmoDocumento(LerBytes(aArquivo), aTexto, aSoAssinado))
        return;
    const QString afastado = TRegistroVenda::Afastar(aArquivo);
    core::GravarArquivoInteiro(aArquivo, aTexto);
    TSistemaMensagens::Logar(QStringLiteral("O arquivo %1 não é o documento guardado com a venda: foi renomeado para %2 e o "
                                            "documento guardado foi gravado no seu lugar.")
                                 .arg(aArquivo, afastado),
                             TTipoMensagem::tmAviso, true);
    // The operator of the road that found it is told which file was set aside, and why; a road
    // off the screen's thread only logs it.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        TSistemaMensagens::Atencao(
            QStringLiteral("O arquivo %1 foi posto de lado (renomeado para %2): o conteúdo dele não é o do documento "
                           "guardado com a venda.\rO documento guardado com a venda é o que vale, e foi gravado no lugar "
                           "do arquivo.")
                .arg(QDir::toNativeSeparators(aArquivo), QFileInfo(afastado).fileName()),
            QStringLiteral("Documento fiscal"));
}

// Whether aNome, built from what the database holds, is the name of a document (its key and
// "-nfe.xml") or of an event (its type, key and sequence, "-procEventoNFe.xml"): a plain file
// name, never a folder, a parent folder nor an absolute path.
bool NomeDeDocumentoOuEvento(const QString& aNome)
{
    static const QRegularExpression kNome(QStringLiteral("^(\\d{44}-nfe|\\d{6}\\d{44}\\d{2}-procEventoNFe)\\.xml$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return kNome.match(aNome).hasMatch();
}

// The kept text aTexto written into the folder aPasta as aNome (the folder made when missing);
// the file, or empty when it cannot be written (the caller says the document was not found). A
// name that is no document's or event's is never written: logged.
QString GravarNaPasta(const QString& aPasta, const QString& aNome, const QByteArray& aTexto, bool aSoAssinado)
{
    if (aPasta.trimmed().isEmpty() || aNome.isEmpty())
        return {};
    if (!NomeDeDocumentoOuEvento(aNome)) {
        TSistemaMensagens::Logar(QStringLiteral("O documento guardado com a venda não foi gravado na pasta %1: o nome "
                                                "\"%2\", lido do banco, não é o de um documento fiscal nem de um evento.")
                                     .arg(aPasta, aNome),
                                 TTipoMensagem::tmErro, true);
        return {};
    }
    const QString arquivo = QDir(QDir::fromNativeSeparators(aPasta.trimmed())).filePath(aNome);
    try {
        core::ensureDataFolder(QFileInfo(arquivo).path());
        if (QFileInfo::exists(arquivo))
            ConferirComOGuardado(arquivo, aTexto, aSoAssinado);
        else
            core::GravarArquivoInteiro(arquivo, aTexto);
        return arquivo;
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Gravação do documento guardado com a venda"));
        return {};
    }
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
    if (documento.Arquivo.isEmpty()) {
        // Not where it was written: the same file under this computer's folders, recorded once found.
        documento.Arquivo = fiscal::TDocumentoRegistro::NestaMaquina(aFiscalNFe, aModelo, aNumero, aCNF, linha.Arquivo);
        if (!documento.Arquivo.isEmpty())
            Gravar(aBanco, aVenda, documento.Arquivo, linha.Recibo);
    }
    // A file that no longer holds the kept text is not the document SEFAZ may hold: it is set
    // aside and the kept text takes its place, so SEFAZ's protocol is never joined to it.
    if (!documento.Arquivo.isEmpty() && !documento.Texto.isEmpty()) {
        try {
            ConferirComOGuardado(documento.Arquivo, texto.toUtf8(), true);
        } catch (const std::exception& e) {
            // Neither set aside nor rewritten: the kept text alone is the document.
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Documento guardado com a venda %1").arg(aVenda));
            documento.Arquivo.clear();
        }
    }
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
    using fiscal::TDocumentoRegistro;
    return TDocumentoRegistro::NomeRegistrado(linha.Arquivo).compare(TDocumentoRegistro::NomeRegistrado(aArquivo),
                                                                     Qt::CaseInsensitive) == 0
               ? linha.Recibo
               : QString();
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
        d.setBytes(QStringLiteral("DOCUMENTO"), TTextoGuardado::Compactar(nota.XMLOriginal().toUtf8()));
        d.execute();
    });
    return arquivo;
}

void TRegistroVenda::GuardarAposEnvio(db::Transaction& aTransacao, int aVenda, TDocumentoAposEnvio aTipo,
                                      const QString& aChave, const QByteArray& aTexto)
{
    if (aVenda <= 0 || aChave.isEmpty() || aTexto.isEmpty())
        return;
    db::Database& banco = aTransacao.database();
    const bool processado = aTipo == TDocumentoAposEnvio::Processado;
    // The column is named here only; every value is bound.
    const bool carta = aTipo == TDocumentoAposEnvio::CartaCorrecao;
    const QString coluna = processado ? QStringLiteral("PROCESSADO")
                           : carta    ? QStringLiteral("CARTA_CORRECAO")
                                      : QStringLiteral("CANCELAMENTO");
    if (processado) {
        // The processed document holds the signed one: the signed one is kept by what surrounds its
        // NFe element only, so the sale keeps its document once.
        db::Query l(banco, aTransacao,
                    QStringLiteral("SELECT DOCUMENTO, PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :VENDA AND "
                                   "CHAVE = :CHAVE"));
        l.setInt(QStringLiteral("VENDA"), aVenda);
        l.setString(QStringLiteral("CHAVE"), aChave);
        l.open();
        if (!l.eof()) {
            const QByteArray guardado = l.field(0).isNull() ? QByteArray() : l.field(0).asBytes();
            QByteArray documento = guardado;
            try {
                const QByteArray anterior =
                    l.field(1).isNull() ? QByteArray() : TTextoGuardado::Expandir(l.field(1).asBytes());
                const QByteArray assinado = TTextoGuardado::ExpandirAssinado(guardado, anterior);
                if (!assinado.isEmpty())
                    documento = TTextoGuardado::CompactarAssinado(assinado, aTexto);
            } catch (const std::exception& e) {
                // What was kept cannot be read back: it stays as it is, and SEFAZ's answer is kept
                // all the same.
                TSistemaMensagens::LogarExcecao(e, QStringLiteral("Documento guardado com a venda %1").arg(aVenda));
            }
            l.close();
            db::Query u(banco, aTransacao,
                        QStringLiteral("UPDATE VENDAS_DOCUMENTO_REGISTRO SET PROCESSADO = :TEXTO, DOCUMENTO = :DOCUMENTO "
                                       "WHERE VENDA = :VENDA AND CHAVE = :CHAVE"));
            u.setBytes(QStringLiteral("TEXTO"), TTextoGuardado::Compactar(aTexto));
            u.setBytes(QStringLiteral("DOCUMENTO"), documento);
            u.setInt(QStringLiteral("VENDA"), aVenda);
            u.setString(QStringLiteral("CHAVE"), aChave);
            u.execute();
            return;
        }
    } else {
        db::Query u(banco, aTransacao,
                    QStringLiteral("UPDATE VENDAS_DOCUMENTO_REGISTRO SET %1 = :TEXTO WHERE VENDA = :VENDA AND CHAVE = :CHAVE")
                        .arg(coluna));
        u.setBytes(QStringLiteral("TEXTO"), TTextoGuardado::Compactar(aTexto));
        u.setInt(QStringLiteral("VENDA"), aVenda);
        u.setString(QStringLiteral("CHAVE"), aChave);
        u.execute();
        if (u.rowsAffected() > 0)
            return;
    }
    // No signed document of this key kept (signed by an earlier version): the processed one holds
    // it, and takes its place; an event alone keeps its event, in a row of its own only: what the
    // sale keeps of another key is never overwritten by an event.
    db::Query i(banco, aTransacao,
                processado ? QStringLiteral("UPDATE OR INSERT INTO VENDAS_DOCUMENTO_REGISTRO (VENDA, CHAVE, DOCUMENTO, "
                                            "PROCESSADO, CANCELAMENTO, CARTA_CORRECAO) VALUES (:VENDA, :CHAVE, :DOCUMENTO, "
                                            ":PROCESSADO, :CANCELAMENTO, :CARTA) MATCHING (VENDA)")
                           : QStringLiteral("INSERT INTO VENDAS_DOCUMENTO_REGISTRO (VENDA, CHAVE, DOCUMENTO, PROCESSADO, "
                                            "CANCELAMENTO, CARTA_CORRECAO) SELECT :VENDA, :CHAVE, :DOCUMENTO, :PROCESSADO, "
                                            ":CANCELAMENTO, :CARTA FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
                                            "VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = :VENDA)"));
    const QByteArray guardado = TTextoGuardado::Compactar(aTexto);
    const auto texto = [&](TDocumentoAposEnvio aColuna) { return aTipo == aColuna ? QVariant(guardado) : QVariant(); };
    i.setInt(QStringLiteral("VENDA"), aVenda);
    i.setString(QStringLiteral("CHAVE"), aChave);
    i.setBytes(QStringLiteral("DOCUMENTO"), processado ? TTextoGuardado::CompactarAssinado(aTexto, aTexto) : QByteArray(""));
    i.setParam(QStringLiteral("PROCESSADO"), texto(TDocumentoAposEnvio::Processado));
    i.setParam(QStringLiteral("CANCELAMENTO"), texto(TDocumentoAposEnvio::Cancelamento));
    i.setParam(QStringLiteral("CARTA"), texto(TDocumentoAposEnvio::CartaCorrecao));
    i.execute();
}

void TRegistroVenda::GuardarAposEnvio(db::Database& aBanco, int aVenda, TDocumentoAposEnvio aTipo, const QString& aChave,
                                      const QByteArray& aTexto)
{
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) { GuardarAposEnvio(t, aVenda, aTipo, aChave, aTexto); });
}

QString TRegistroVenda::Documento(db::Database& aBanco, const fiscal::TFiscalNFe& aFiscalNFe, int aVenda)
{
    return Documento(aBanco, const_cast<fiscal::TFiscalNFe&>(aFiscalNFe).Configuracoes().Arquivos().PathNFe, aVenda);
}

QString TRegistroVenda::Documento(db::Database& aBanco, const QString& aPasta, int aVenda)
{
    // The document as the sale recorded it last: the processed one names the signed one's file. A
    // sale that recorded none (never sent, or its answer never recorded) has none to use.
    const QString registrado = EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t, QStringLiteral("SELECT NFE_ARQUIVO FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.open();
        return q.eof() || q.field(0).isNull() ? QString() : q.field(0).asString().trimmed();
    });
    if (registrado.isEmpty())
        return {};
    const TTextosGuardados guardado = LerTextos(aBanco, aVenda);
    static const QRegularExpression kNome(QStringLiteral("^(\\d{44})-nfe\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    const QString nome = fiscal::TDocumentoRegistro::NomeRegistrado(registrado);
    const QString chave = kNome.match(nome).captured(1);
    // The kept text, when it is this key's: the authorised one before the signed one.
    const bool desta = !chave.isEmpty() && guardado.Chave == chave;
    const bool soAssinado = desta && guardado.Processado.isEmpty();
    const QByteArray texto = !desta ? QByteArray() : soAssinado ? guardado.Documento : guardado.Processado;

    QString achado = QFileInfo(registrado).isFile() ? registrado : QString();
    if (achado.isEmpty() && !chave.isEmpty())
        achado = fiscal::TDocumentoRegistro::NestaMaquina(aPasta, QStringView(chave).mid(20, 2).toInt(),
                                                          QStringView(chave).mid(25, 9).toInt(),
                                                          QStringView(chave).mid(35, 8).toInt(), registrado);
    if (!achado.isEmpty())
        ConferirComOGuardado(achado, texto, soAssinado);
    else if (!texto.isEmpty()) {
        // Nowhere on this computer: the kept text back into its document folder.
        QString pasta = aPasta.trimmed();
        if (pasta.isEmpty())
            pasta = core::basePath();
        achado = GravarNaPasta(pasta, nome, texto, soAssinado);
    }
    if (achado.isEmpty())
        return registrado;
    if (achado != registrado)
        EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
            db::Query q(aBanco, t, QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO WHERE CODIGO = :CODIGO"));
            q.setString(QStringLiteral("ARQUIVO"), achado);
            q.setInt(QStringLiteral("CODIGO"), aVenda);
            q.execute();
        });
    return achado;
}

QString TRegistroVenda::Cancelamento(db::Database& aBanco, int aVenda, const QString& aEncontrado, const QString& aPasta)
{
    const TTextosGuardados guardado = LerTextos(aBanco, aVenda);
    if (guardado.Cancelamento.isEmpty() || guardado.Chave.isEmpty())
        return aEncontrado;
    if (!aEncontrado.isEmpty() && QFileInfo(aEncontrado).isFile()) {
        ConferirComOGuardado(aEncontrado, guardado.Cancelamento, false);
        return aEncontrado;
    }
    // The cancellation's event file as the events folder names it: type, key and sequence.
    const QString nome = QStringLiteral("110111") + guardado.Chave + QStringLiteral("01-procEventoNFe.xml");
    const QString arquivo = GravarNaPasta(aPasta, nome, guardado.Cancelamento, false);
    return arquivo.isEmpty() ? aEncontrado : arquivo;
}

QString TRegistroVenda::CartaCorrecao(db::Database& aBanco, int aVenda, const QString& aPasta)
{
    const TTextosGuardados guardado = LerTextos(aBanco, aVenda);
    if (guardado.Carta.isEmpty() || guardado.Chave.isEmpty() || aPasta.trimmed().isEmpty())
        return {};
    static const QRegularExpression kSequencia(QStringLiteral("<nSeqEvento>\\s*(\\d{1,2})\\s*</nSeqEvento>"));
    const int sequencia = kSequencia.match(QString::fromUtf8(guardado.Carta)).captured(1).toInt();
    if (sequencia <= 0)
        return {};
    // The letter's event file as the events folder names it: type, key and sequence. One of that
    // name anywhere under the folder is the letter's own file, and stays as it is.
    const QString nome = QStringLiteral("110110") + guardado.Chave
                         + QStringLiteral("%1-procEventoNFe.xml").arg(sequencia, 2, 10, QLatin1Char('0'));
    const QString pasta = QDir::fromNativeSeparators(aPasta.trimmed());
    if (QDirIterator(pasta, {nome}, QDir::Files, QDirIterator::Subdirectories).hasNext())
        return {};
    return GravarNaPasta(pasta, nome, guardado.Carta, false);
}

QString TRegistroVenda::Afastar(const QString& aArquivo)
{
    QString destino = aArquivo + QStringLiteral(".divergente");
    for (int n = 2; QFileInfo::exists(destino); ++n)
        destino = aArquivo + QStringLiteral(".divergente-%1").arg(n);
    if (!QFile::rename(aArquivo, destino))
        throw core::Error(QStringLiteral("O arquivo %1 não é o documento guardado com a venda e não pôde ser renomeado para "
                                         "%2: o documento guardado não foi gravado no seu lugar.")
                              .arg(aArquivo, destino));
    return destino;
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
    QString chave;
    const bool naSefaz = Guarda(aBanco, aVenda, &chave) == TGuardaVenda::NaSefaz;
    if (aChave)
        *aChave = naSefaz ? chave : QString();
    return naSefaz;
}

TGuardaVenda TRegistroVenda::Guarda(db::Database& aBanco, int aVenda, QString* aChave)
{
    struct TLinhaVenda
    {
        bool Existe = false;
        bool Aberta = false;
        int Numero = 0;
        int CNF = 0;
        QString Registro;
        QString Chave;
    };
    const TLinhaVenda v = EmLeituraPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("SELECT COALESCE(STATUS, ''), COALESCE(NFE_TRANSMITIDO, ''), "
                                   "COALESCE(NFE_SITUACAOCODIGO, ''), COALESCE(NUMERO_NOTAFISCAL, 0), COALESCE(NFE_CNF, 0), "
                                   "COALESCE(NFE_ARQUIVO_REGISTRO, ''), COALESCE(NFE_CHAVEACESSO, '') "
                                   "FROM VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.open();
        TLinhaVenda l;
        if (q.eof())
            return l;
        l.Existe = true;
        const int situacao = q.field(2).asString().trimmed().toInt();
        l.Aberta = q.field(0).asString().trimmed() == QLatin1String("ABERTO")
                   && q.field(1).asString().trimmed() != QLatin1String("SIM") && !fiscal::SituacaoAutorizada(situacao)
                   && !fiscal::SituacaoDenegada(situacao);
        l.Numero = q.field(3).asInt();
        l.CNF = q.field(4).asInt();
        l.Registro = q.field(5).asString().trimmed();
        l.Chave = q.field(6).asString().trimmed();
        return l;
    });
    if (aChave)
        aChave->clear();
    if (!v.Existe)
        return TGuardaVenda::Livre;
    if (!v.Aberta) {
        // Settled by whichever road learnt it: what it recorded is the sale's.
        static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
        if (aChave && kChave.match(v.Chave).hasMatch())
            *aChave = v.Chave;
        return TGuardaVenda::Concluida;
    }
    if (v.Numero <= 0 || v.Registro.isEmpty())
        return TGuardaVenda::Livre;
    if (v.Registro == kProcurar)
        return TGuardaVenda::NaSefaz; // never given up before its document was looked for
    // A document given up (refused by SEFAZ, or one that never left) is no longer recorded. One
    // still recorded may be at SEFAZ whether or not its file or its kept text can be read here (a
    // disk fault, books restored from before it, a file removed by hand): the sale's own number,
    // code and key say so, until SEFAZ says it does not know the key or refused it. The recorded
    // path may have been written on another computer ('\\' or '/' between folders); the model is
    // the recorded key's (positions 21-22), the sale's own column may be empty.
    const QString nome = fiscal::TDocumentoRegistro::NomeRegistrado(v.Registro);
    const QString chave = fiscal::TDocumentoRegistro::ChaveRegistrada(nome.mid(20, 2).toInt(), v.Numero, v.CNF, v.Registro);
    if (chave.isEmpty())
        return TGuardaVenda::Livre;
    if (aChave)
        *aChave = chave;
    return TGuardaVenda::NaSefaz;
}

bool TRegistroVenda::RegistrarAutorizadaSemDocumento(db::Database& aBanco, int aVenda,
                                                      const fiscal::TResultadoRegistro& aRegistro)
{
    if (aVenda <= 0 || !aRegistro.AutorizadoSemDocumento())
        return false;
    const int gravadas = EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("UPDATE VENDAS SET NFE_CHAVEACESSO = :CHAVE, NFE_PROTOCOLOUSO = :PROTOCOLO, "
                                   "NFE_RECIBO = :PROTOCOLO, NFE_AUTORIZACAO = :AUTORIZACAO, NFE_SITUACAOCODIGO = :CSTAT, "
                                   "NFE_SITUACAOSEFAZ = :MOTIVO, NFE_VALIDADO = 'SIM', NFE_TRANSMITIDO = 'SIM', "
                                   "STATUS = 'TRANSMITIDO' WHERE CODIGO = :CODIGO AND STATUS IN ('ABERTO', 'CONTIGENCIA') "
                                   "AND COALESCE(NFE_TRANSMITIDO, '') <> 'SIM' AND COALESCE(NFE_ARQUIVO_REGISTRO, '') <> :PROCURAR"));
        q.setString(QStringLiteral("CHAVE"), aRegistro.Chave);
        q.setString(QStringLiteral("PROTOCOLO"), aRegistro.Protocolo);
        q.setParam(QStringLiteral("AUTORIZACAO"),
                   aRegistro.Autorizacao.isValid() ? QVariant(aRegistro.Autorizacao) : QVariant());
        q.setString(QStringLiteral("CSTAT"), QString::number(aRegistro.cStat));
        q.setString(QStringLiteral("MOTIVO"), aRegistro.Motivo);
        // A document an earlier version kept is only searched for in the folders: one search that
        // finds nothing (a folder out of reach) does not make it lost.
        q.setString(QStringLiteral("PROCURAR"), kProcurar);
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        return q.execute();
    });
    if (gravadas <= 0)
        return false;
    TSistemaMensagens::Logar(QStringLiteral("Venda %1: NFC-e de chave %2 autorizada pela SEFAZ (protocolo %3) e registrada "
                                            "pela resposta da consulta: o documento dela não foi encontrado.")
                                 .arg(aVenda)
                                 .arg(aRegistro.Chave, aRegistro.Protocolo),
                             TTipoMensagem::tmAtencao, true);
    return true;
}

QString TRegistroVenda::TextoAutorizadaSemDocumento(int aNumero, const fiscal::TResultadoRegistro& aRegistro)
{
    const QString quando = aRegistro.Autorizacao.isValid()
                               ? QStringLiteral(", em %1").arg(toolkit::TextoDataHoraFiscal(
                                     aRegistro.Autorizacao, QStringView(aRegistro.Chave).left(2).toInt()))
                               : QString();
    return QStringLiteral("A NFC-e nº %1 (chave %2) foi autorizada pela SEFAZ (protocolo %3%4) e foi registrada pela "
                          "resposta da SEFAZ, porque o arquivo dela não foi encontrado neste computador nem guardado com "
                          "a venda.\rA venda está concluída com os pagamentos que ela guarda, e a NFC-e pode ser "
                          "cancelada pela chave e pelo protocolo. O DANFCe não pode ser impresso sem o arquivo.")
        .arg(aNumero)
        .arg(fiscal::TMensagemSefaz::ChaveAgrupada(aRegistro.Chave), aRegistro.Protocolo, quando);
}

void TRegistroVenda::Separar(db::Database& aBanco, int aVenda)
{
    EmTransacaoPropria(aBanco, [&](db::Transaction& t) {
        db::Query q(aBanco, t,
                    QStringLiteral("UPDATE VENDAS SET PDV_SEPARADA = 'SIM' WHERE CODIGO = :CODIGO AND STATUS = 'ABERTO'"));
        q.setInt(QStringLiteral("CODIGO"), aVenda);
        q.execute();
    });
}

void TRegistroVenda::RegistrarDenegada(db::Transaction& aTransacao, int aVenda, const TDenegacao& aDenegacao)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE, NFE_VALIDADO = 'SIM', "
                               "NFE_RECIBO = :PROTOCOLO, NFE_SITUACAOSEFAZ = :MOTIVO, NFE_SITUACAOCODIGO = :CODIGO_SEFAZ, "
                               "NFE_PROTOCOLOUSO = :PROTOCOLO, NFE_TRANSMITIDO = 'NAO', STATUS = 'DENEGADO' "
                               "WHERE CODIGO = :CODIGO"));
    q.setString(QStringLiteral("ARQUIVO"), aDenegacao.Arquivo);
    q.setString(QStringLiteral("CHAVE"), aDenegacao.Chave);
    q.setString(QStringLiteral("PROTOCOLO"), aDenegacao.Protocolo);
    q.setString(QStringLiteral("MOTIVO"), aDenegacao.Motivo);
    q.setString(QStringLiteral("CODIGO_SEFAZ"), QString::number(aDenegacao.cStat));
    q.setInt(QStringLiteral("CODIGO"), aVenda);
    q.execute();
    GuardarAposEnvio(aTransacao, aVenda, TDocumentoAposEnvio::Processado, aDenegacao.Chave, aDenegacao.Processado);
}

} // namespace tolv::app
