#include "fiscal/sefaz/nfe/DocumentoRegistro.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/RetConsReciDFe.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/ChaveAcesso.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace tolv::fiscal {

namespace {

// The query's answers that settle a key: unknown to SEFAZ, or its number held under another key.
constexpr int kNaoConsta = 217;
constexpr int kChaveDiferente = 562;

// The receipt's answers: the lot processed, still processing, the receipt not found.
constexpr int kLoteProcessado = 104;
constexpr int kLoteEmProcessamento = 105;
constexpr int kReciboNaoLocalizado = 106;
// A duplicate of the key, or of the number under another key: the key query tells what SEFAZ holds.
constexpr int kDuplicidade = 204;
constexpr int kNumeroDeOutraChave = 539;
// The lot's answers that mean SEFAZ took it: received, processed, in processing.
constexpr int kLoteRecebido = 103;
// SEFAZ's service paused, for a while or for long: nothing was taken.
constexpr int kParalisadoMomentaneamente = 108;
constexpr int kParalisadoSemPrevisao = 109;

// What a key query's answer says SEFAZ holds of that key: authorised, denied or cancelled.
bool SefazGuardaAChave(int aCStat)
{
    return SituacaoAutorizada(aCStat) || SituacaoDenegada(aCStat) || aCStat == 101 || aCStat == 151 || aCStat == 155;
}

// A path written on any computer ('\\' or '/' between names), with '/'.
QString ComBarras(const QString& aCaminho)
{
    return QString(aCaminho).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString ChaveNoTexto(const QString& aTexto)
{
    static const QRegularExpression kChave(QStringLiteral("\\d{44}"));
    return kChave.match(aTexto).captured(0);
}

// SEFAZ named aOutra as the key holding the number of aResultado's key, and aOutra carries the
// sale's own number and key code: the sale's document under that key, which cannot be read here
// (aPasta: the folder its file is expected in). Nothing of the number is composed again nor left.
TResultadoRegistro SobOutraChave(TResultadoRegistro aResultado, const QString& aOutra, const QString& aPasta)
{
    aResultado.Situacao = TSituacaoRegistro::Ausente;
    aResultado.SobOutraChave = true;
    aResultado.Chave = aOutra;
    aResultado.Arquivo = QDir(aPasta).filePath(aOutra + QStringLiteral("-nfe.xml"));
    aResultado.ChaveOcupante.clear();
    return aResultado;
}

// The file name of the key of that model, number and key code: cUF(2) AAMM(4) CNPJ(14) mod(2)
// serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1), then "-nfe.xml".
bool NomeDoDocumento(const QString& aNome, int aModelo, int aNumero, int aCNF)
{
    static const QRegularExpression kNome(QStringLiteral("^(\\d{44})-nfe\\.xml$"));
    const QRegularExpressionMatch m = kNome.match(aNome);
    if (!m.hasMatch())
        return false;
    const QStringView chave(m.capturedView(1));
    return chave.mid(20, 2).toInt() == aModelo && chave.mid(25, 9).toInt() == aNumero && chave.mid(35, 8).toInt() == aCNF;
}

// The signed document's DigestValue in a text; empty when it has none.
QString DigestDoTexto(const QString& aTexto)
{
    static const QRegularExpression kDigest(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"));
    return kDigest.match(aTexto).captured(1);
}

QString LerTexto(const QString& aArquivo)
{
    QFile f(aArquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The protocol the receipt's answer gives for that key, or none.
const TProtDFeCollectionItem* ProtocoloDoRecibo(TNFeRetRecepcao& aRetorno, const QString& aChave)
{
    const TProtDFeCollection& protocolos = aRetorno.NFeRetorno().ProtDFe;
    for (int i = 0; i < protocolos.Count(); ++i)
        if (toolkit::LimparChaveAcesso(protocolos[i].chDFe) == aChave)
            return &protocolos[i];
    return nullptr;
}

// The code of the receipt's last answer (0 when it got none): the lot's own, not the first
// protocol's that the final processing leaves in the client.
int CodigoDoLote(TNFeRetRecepcao& aRetorno)
{
    return aRetorno.cStat() == 0 ? 0 : aRetorno.NFeRetorno().cStat;
}

// The receipt's last answer (aErro: why it was not read) judged for the list's first document.
TResultadoRegistro JulgarRecibo(TFiscalNFe& aFiscalNFe, const QString& aRecibo, const QString& aErro)
{
    TResultadoRegistro r;
    NotaFiscal& nota = aFiscalNFe.NotasFiscais().Items(0);
    r.Chave = nota.NumID();
    r.Arquivo = nota.NomeArq();
    r.Recibo = aRecibo;
    TNFeRetRecepcao& retorno = aFiscalNFe.WebServices().Retorno();
    r.cStat = CodigoDoLote(retorno);
    r.Motivo = aErro.isEmpty() ? retorno.NFeRetorno().xMotivo : aErro;
    if (r.cStat == 0 && aErro.isEmpty())
        r.Motivo = TMensagemSefaz::Transporte(aFiscalNFe);

    const TProtDFeCollectionItem* protocolo =
        r.cStat == kLoteProcessado ? ProtocoloDoRecibo(retorno, r.Chave) : nullptr;
    if (protocolo) {
        r.cStat = protocolo->cStat;
        r.Motivo = protocolo->xMotivo;
        if (SituacaoAutorizada(r.cStat)) {
            // Authorised with the digest of another content (the check raised), or not joined.
            const bool deste = aErro.isEmpty() && nota.Confirmada()
                               && (protocolo->digVal.isEmpty() || protocolo->digVal == nota.NFe().signature.DigestValue);
            r.Situacao = deste ? TSituacaoRegistro::Autorizado : TSituacaoRegistro::Divergente;
            if (!deste && !aErro.isEmpty())
                r.Motivo = aErro;
            return r;
        }
        if (SituacaoDenegada(r.cStat)) {
            r.Situacao = TSituacaoRegistro::Denegado;
            return r;
        }
        if (r.cStat == kDuplicidade || r.cStat == kNumeroDeOutraChave) {
            TResultadoRegistro consulta = TDocumentoRegistro::ConsultarEnviado(aFiscalNFe);
            consulta.Recibo = aRecibo;
            return consulta;
        }
        // Refused: SEFAZ holds nothing of this document.
        r.Situacao = TSituacaoRegistro::Recusado;
        return r;
    }
    switch (r.cStat) {
    case kLoteEmProcessamento: {
        // A receipt service may lag behind SEFAZ's base: the key is asked as well, and what it
        // holds of this document settles it; anything else leaves the lot processing.
        TResultadoRegistro consulta = TDocumentoRegistro::ConsultarEnviado(aFiscalNFe);
        if (consulta.Situacao == TSituacaoRegistro::Autorizado || consulta.Situacao == TSituacaoRegistro::Denegado
            || consulta.Situacao == TSituacaoRegistro::Divergente) {
            consulta.Recibo = aRecibo;
            return consulta;
        }
        r.Situacao = TSituacaoRegistro::Processando;
        return r;
    }
    case kReciboNaoLocalizado:
    case kLoteProcessado: { // the receipt forgotten, or a processed lot without this document's protocol
        bool tratado = false;
        aFiscalNFe.FazerLog(TMensagemSefaz::ReciboDesconhecido(aRecibo) + QStringLiteral(" (%1)")
                                                                               .arg(TMensagemSefaz::Resposta(r.cStat, r.Motivo)),
                            tratado);
        TResultadoRegistro consulta = TDocumentoRegistro::ConsultarEnviado(aFiscalNFe);
        consulta.Recibo = aRecibo;
        return consulta;
    }
    default:
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("Consulta do recibo %1: %2").arg(aRecibo, r.Motivo);
        return r;
    }
}

// A document that cannot be read here, asked about by its key alone (aDocumento.Chave), its kept
// receipt first; aEsperado is where this computer expects its file.
TResultadoRegistro ConsultarAusente(TFiscalNFe& aFiscalNFe, const TDocumentoGuardado& aDocumento, const QString& aEsperado)
{
    TResultadoRegistro r;
    r.Chave = aDocumento.Chave;
    r.Recibo = aDocumento.Recibo;
    r.Arquivo = aEsperado;
    aFiscalNFe.NotasFiscais().Clear();
    bool processando = false;
    if (!aDocumento.Recibo.isEmpty()) {
        TNFeRetRecepcao& retorno = aFiscalNFe.WebServices().Retorno();
        retorno.Clear();
        retorno.setRecibo(aDocumento.Recibo);
        QString erro;
        try {
            retorno.ConsultarUmaVez();
        } catch (const std::exception& e) {
            erro = core::messageOf(e);
        }
        const int lote = CodigoDoLote(retorno);
        const TProtDFeCollectionItem* protocolo = lote == kLoteProcessado ? ProtocoloDoRecibo(retorno, r.Chave) : nullptr;
        if (protocolo && protocolo->cStat != kDuplicidade && protocolo->cStat != kNumeroDeOutraChave) {
            r.cStat = protocolo->cStat;
            r.Motivo = protocolo->xMotivo;
            r.Situacao = SefazGuardaAChave(r.cStat) ? TSituacaoRegistro::Ausente : TSituacaoRegistro::Recusado;
            if (SituacaoAutorizada(r.cStat)) {
                r.Protocolo = protocolo->nProt.trimmed();
                r.Autorizacao = protocolo->dhRecbto;
            }
            return r;
        }
        if (lote == 0 || (lote != kLoteProcessado && lote != kLoteEmProcessamento && lote != kReciboNaoLocalizado)) {
            r.cStat = lote;
            r.Situacao = TSituacaoRegistro::SemConfirmacao;
            r.Motivo = QStringLiteral("Consulta do recibo %1: %2")
                           .arg(aDocumento.Recibo, !erro.isEmpty()   ? erro
                                                   : lote == 0       ? TMensagemSefaz::Transporte(aFiscalNFe)
                                                                     : retorno.NFeRetorno().xMotivo);
            return r;
        }
        processando = lote == kLoteEmProcessamento;
    }
    TNFeConsulta& consulta = aFiscalNFe.WebServices().Consulta();
    consulta.Clear();
    QString erro;
    try {
        aFiscalNFe.Consultar(r.Chave);
    } catch (const std::exception& e) {
        erro = core::messageOf(e);
    }
    r.cStat = consulta.cStat();
    r.Motivo = erro.isEmpty() ? consulta.XMotivo() : erro;
    const QString outra = ChaveNoTexto(consulta.XMotivo());
    if (SefazGuardaAChave(r.cStat)) {
        r.Situacao = TSituacaoRegistro::Ausente;
        // The authorisation's protocol, when SEFAZ holds the key authorised (not cancelled since).
        const TProcDFe& protocolo = consulta.protNFe();
        if (SituacaoAutorizada(r.cStat) && SituacaoAutorizada(protocolo.cStat)
            && (protocolo.chDFe.trimmed().isEmpty() || toolkit::LimparChaveAcesso(protocolo.chDFe) == r.Chave)) {
            r.Protocolo = protocolo.nProt.trimmed();
            r.Autorizacao = protocolo.dhRecbto;
        }
    }
    else if (processando)
        r.Situacao = TSituacaoRegistro::Processando;
    else if (r.cStat == kNaoConsta)
        r.Situacao = TSituacaoRegistro::NaoConsta;
    else if (r.cStat == kChaveDiferente && !outra.isEmpty() && outra != r.Chave) {
        if (TDocumentoRegistro::DaMesmaVenda(r.Chave, outra))
            return SobOutraChave(r, outra, QFileInfo(aEsperado).path());
        r.Situacao = TSituacaoRegistro::OutraChave;
        r.ChaveOcupante = outra;
    } else {
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        if (r.Motivo.isEmpty())
            r.Motivo = QStringLiteral("A SEFAZ não respondeu à consulta.");
    }
    return r;
}

} // namespace

QString TDocumentoRegistro::Arquivo(const TFiscalNFe& aFiscalNFe, int aModelo, int aNumero, int aCNF)
{
    if (aNumero <= 0 || aCNF <= 0)
        return {};
    // The key's positions: cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1).
    const QString filtro = QString(20, QLatin1Char('?')) + QStringLiteral("%1???%2?%3?-nfe.xml")
                                                               .arg(aModelo, 2, 10, QLatin1Char('0'))
                                                               .arg(aNumero, 9, 10, QLatin1Char('0'))
                                                               .arg(aCNF, 8, 10, QLatin1Char('0'));
    const QString pasta = const_cast<TFiscalNFe&>(aFiscalNFe).Configuracoes().Arquivos().PathNFe;
    if (pasta.trimmed().isEmpty())
        return {};
    QString achado;
    QDateTime quando;
    QDirIterator it(pasta, {filtro}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo arquivo(it.next());
        if (achado.isEmpty() || arquivo.lastModified() > quando) {
            achado = arquivo.filePath();
            quando = arquivo.lastModified();
        }
    }
    return achado;
}

QString TDocumentoRegistro::Localizar(int aModelo, int aNumero, int aCNF, const QString& aRegistrado)
{
    if (aNumero <= 0 || aCNF <= 0 || aRegistrado.isEmpty())
        return {};
    const QFileInfo arquivo(aRegistrado);
    // A record of another number (the sale took a new one since) is no document of this number.
    if (!NomeDoDocumento(arquivo.fileName(), aModelo, aNumero, aCNF) || !arquivo.isFile())
        return {};
    return aRegistrado;
}

QString TDocumentoRegistro::NestaMaquina(const TFiscalNFe& aFiscalNFe, int aModelo, int aNumero, int aCNF,
                                         const QString& aRegistrado)
{
    return NestaMaquina(const_cast<TFiscalNFe&>(aFiscalNFe).Configuracoes().Arquivos().PathNFe, aModelo, aNumero, aCNF,
                        aRegistrado);
}

QString TDocumentoRegistro::NestaMaquina(const QString& aPasta, int aModelo, int aNumero, int aCNF,
                                         const QString& aRegistrado)
{
    const QString registrado = ComBarras(aRegistrado);
    const QString nome = registrado.section(QLatin1Char('/'), -1);
    if (aNumero <= 0 || aCNF <= 0 || !NomeDoDocumento(nome, aModelo, aNumero, aCNF))
        return {};
    // The recorded folders, innermost last: the document is looked for under each root with none,
    // one, two... of them, so "<old base>/NFCe/2026/12/<key>-nfe.xml" is found as
    // "<this base>/NFCe/2026/12/<key>-nfe.xml" or under the document folder as it is set here.
    // A "." or ".." among them is no folder of the document's: it never leads out of the roots.
    QStringList pastas = registrado.section(QLatin1Char('/'), 0, -2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    pastas.removeIf([](const QString& p) { return p == QLatin1String(".") || p == QLatin1String(".."); });
    const QStringList raizes = {aPasta.trimmed(), core::basePath()};
    for (const QString& raiz : raizes) {
        if (raiz.isEmpty())
            continue;
        for (qsizetype k = 0; k <= pastas.size(); ++k) {
            QStringList partes{QDir::fromNativeSeparators(raiz)};
            partes << pastas.mid(pastas.size() - k) << nome;
            const QString caminho = QDir::cleanPath(partes.join(QLatin1Char('/')));
            if (QFileInfo(caminho).isFile())
                return caminho;
        }
    }
    return {};
}

QString TDocumentoRegistro::NomeRegistrado(const QString& aRegistrado)
{
    return ComBarras(aRegistrado).section(QLatin1Char('/'), -1);
}

QString TDocumentoRegistro::ChaveRegistrada(int aModelo, int aNumero, int aCNF, const QString& aRegistrado)
{
    const QString nome = NomeRegistrado(aRegistrado);
    return aNumero > 0 && aCNF > 0 && NomeDoDocumento(nome, aModelo, aNumero, aCNF) ? nome.left(44) : QString();
}

bool TDocumentoRegistro::DaMesmaVenda(const QString& aChave, const QString& aOutra)
{
    const QString a = toolkit::LimparChaveAcesso(aChave);
    const QString b = toolkit::LimparChaveAcesso(aOutra);
    if (a.size() != 44 || b.size() != 44)
        return false;
    // cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
    return a.mid(6, 14) == b.mid(6, 14) && a.mid(20, 14) == b.mid(20, 14) && a.mid(35, 8) == b.mid(35, 8);
}

QString TDocumentoRegistro::ChaveDoTexto(const QString& aTexto)
{
    static const QRegularExpression kId(QStringLiteral("<infNFe[^>]*\\sId=\"NFe(\\d{44})\""));
    return kId.match(aTexto).captured(1);
}

QString TDocumentoRegistro::Guardar(TFiscalNFe& aFiscalNFe)
{
    NotaFiscal& nota = aFiscalNFe.NotasFiscais().Items(0);
    // A file of this key that holds SEFAZ's protocol of another content is an authorised document:
    // it is never overwritten with another document of the same key.
    const QString destino = nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq();
    const QString existente = QFileInfo(destino).isFile() ? LerTexto(destino) : QString();
    if (existente.contains(QLatin1String("<protNFe")) && DigestDoTexto(existente) != nota.NFe().signature.DigestValue)
        throw core::Error(QStringLiteral("O arquivo %1 guarda o documento autorizado desta chave e não será substituído "
                                         "por outro documento.")
                              .arg(destino));
    nota.GravarXML();
    return nota.NomeArq();
}

bool TResultadoRegistro::AutorizadoSemDocumento() const
{
    return Situacao == TSituacaoRegistro::Ausente && !SobOutraChave && SituacaoAutorizada(cStat) && !Protocolo.isEmpty()
           && Chave.size() == 44;
}

TResultadoRegistro TDocumentoRegistro::Verificar(TFiscalNFe& aFiscalNFe, const TDocumentoGuardado& aDocumento,
                                                 bool aSemConexao)
{
    TResultadoRegistro r;
    r.Arquivo = aDocumento.Arquivo;
    r.Recibo = aDocumento.Recibo;
    r.Chave = aDocumento.Chave;
    if (aDocumento.Vazio())
        return r; // NaoEnviado
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    notas.Clear();
    if (!aDocumento.Arquivo.isEmpty())
        r.Chave = QFileInfo(aDocumento.Arquivo).fileName().left(44);
    QString erro;
    // The file first, then the text the sale keeps: a document that may be at SEFAZ and cannot be
    // read is never composed again on a guess.
    const auto carregar = [&](const std::function<bool()>& aCarregar) {
        try {
            if (!aCarregar() || notas.Count() != 1)
                throw core::Error(QStringLiteral("não contém um documento."));
            return true;
        } catch (const std::exception& e) {
            notas.Clear();
            erro = core::messageOf(e);
            return false;
        }
    };
    bool carregado = !aDocumento.Arquivo.isEmpty() && carregar([&] { return notas.LoadFromFile(aDocumento.Arquivo); });
    if (!carregado && !aDocumento.Arquivo.isEmpty())
        erro = QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(aDocumento.Arquivo, erro);
    if (!carregado && !aDocumento.Texto.isEmpty()) {
        carregado = carregar([&] { return notas.LoadFromString(aDocumento.Texto); });
        if (carregado) {
            // Back into this computer's document folder, unless a file of its name is there.
            NotaFiscal& nota = notas.Items(0);
            const QString arquivo = nota.CalcularNomeArquivoCompleto();
            if (!QFileInfo::exists(arquivo)) {
                try {
                    nota.GravarXML();
                } catch (const std::exception&) {
                    nota.setNomeArq({}); // written later with its result, when it can
                }
            }
            r.Arquivo = nota.NomeArq();
        }
    }
    if (!carregado) {
        if (r.Chave.isEmpty()) {
            r.Situacao = TSituacaoRegistro::SemConfirmacao;
            r.Motivo = erro;
            return r;
        }
        // Recorded and nowhere to be read: SEFAZ is asked about its key.
        TDocumentoGuardado ausente = aDocumento;
        ausente.Chave = r.Chave;
        const QString esperado = QDir(const_cast<TFiscalNFe&>(aFiscalNFe).Configuracoes().Arquivos().PathNFe)
                                     .filePath(r.Chave + QStringLiteral("-nfe.xml"));
        if (aSemConexao) {
            r.Situacao = TSituacaoRegistro::SemConfirmacao;
            r.Motivo = QStringLiteral("Sem conexão com a internet.");
            r.Arquivo = esperado;
            return r;
        }
        return ConsultarAusente(aFiscalNFe, ausente, esperado);
    }
    r.Chave = notas.Items(0).NumID();
    if (notas.Items(0).NFe().Ide.tpEmis != TFiscalTipoEmissao::teNormal) {
        r.Situacao = TSituacaoRegistro::Contingencia;
        return r;
    }
    if (aSemConexao) {
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("Sem conexão com a internet.");
        return r;
    }
    TResultadoRegistro consulta =
        aDocumento.Recibo.isEmpty() ? ConsultarEnviado(aFiscalNFe) : ConsultarRecibo(aFiscalNFe, aDocumento.Recibo);
    if (consulta.Arquivo.isEmpty())
        consulta.Arquivo = r.Arquivo;
    return consulta;
}

TResultadoRegistro TDocumentoRegistro::ConsultarRecibo(TFiscalNFe& aFiscalNFe, const QString& aRecibo)
{
    if (aFiscalNFe.NotasFiscais().Count() == 0) {
        TResultadoRegistro r;
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("Nenhum documento carregado para consultar.");
        return r;
    }
    TNFeRetRecepcao& retorno = aFiscalNFe.WebServices().Retorno();
    retorno.Clear();
    retorno.setRecibo(aRecibo);
    QString erro;
    try {
        retorno.ConsultarUmaVez();
    } catch (const std::exception& e) {
        erro = core::messageOf(e);
    }
    return JulgarRecibo(aFiscalNFe, aRecibo, erro);
}

TRespostaEnvio TDocumentoRegistro::RespostaDoEnvio(TFiscalNFe& aFiscalNFe)
{
    TRespostaEnvio r;
    TNFeRecepcao& envio = aFiscalNFe.WebServices().Enviar();
    r.cStat = envio.cStat();
    r.Motivo = envio.xMotivo();
    // Only a lot received (103), processed (104) or in processing (105) was taken by SEFAZ; a paused
    // service (108, 109) and every other answer of the lot took nothing.
    if (r.cStat != kLoteRecebido && r.cStat != kLoteProcessado && r.cStat != kLoteEmProcessamento)
        return r;
    r.Pendente = true;
    if (r.cStat == kLoteRecebido)
        r.Recibo = envio.Recibo();
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    TNFeRetRecepcao& retorno = aFiscalNFe.WebServices().Retorno();
    if (r.Recibo.isEmpty() || notas.Count() == 0 || CodigoDoLote(retorno) != kLoteProcessado)
        return r;
    const TProtDFeCollectionItem* protocolo = ProtocoloDoRecibo(retorno, notas.Items(0).NumID());
    // An authorisation not joined to the document (its digest is another content's) settles nothing here.
    if (!protocolo || (SituacaoAutorizada(protocolo->cStat) && !notas.Items(0).Confirmada()))
        return r;
    r.cStat = protocolo->cStat;
    r.Motivo = protocolo->xMotivo;
    r.Pendente = false;
    return r;
}

TResultadoRegistro TDocumentoRegistro::LotePendente(TFiscalNFe& aFiscalNFe, const TRespostaEnvio& aResposta)
{
    if (!aResposta.Recibo.isEmpty())
        return JulgarRecibo(aFiscalNFe, aResposta.Recibo, {});
    // Taken without a receipt to ask with: only its key can be asked, next time.
    TResultadoRegistro r;
    r.Situacao = TSituacaoRegistro::SemConfirmacao;
    r.cStat = aResposta.cStat;
    r.Motivo = aResposta.Motivo;
    if (aFiscalNFe.NotasFiscais().Count() > 0) {
        r.Chave = aFiscalNFe.NotasFiscais().Items(0).NumID();
        r.Arquivo = aFiscalNFe.NotasFiscais().Items(0).NomeArq();
    }
    return r;
}

TResultadoRegistro TDocumentoRegistro::ConsultarEnviado(TFiscalNFe& aFiscalNFe)
{
    TResultadoRegistro r;
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    if (notas.Count() == 0) {
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("Nenhum documento carregado para consultar.");
        return r;
    }
    r.Chave = notas.Items(0).NumID();
    r.Arquivo = notas.Items(0).NomeArq();
    TNFeConsulta& consulta = aFiscalNFe.WebServices().Consulta();
    consulta.Clear();
    bool respondeu = false;
    QString erro;
    try {
        respondeu = aFiscalNFe.Consultar();
    } catch (const std::exception& e) {
        erro = core::messageOf(e);
    }
    r.cStat = consulta.cStat();
    r.Motivo = erro.isEmpty() ? consulta.XMotivo() : erro;
    if (SituacaoAutorizada(r.cStat) || SituacaoDenegada(r.cStat)) {
        // The protocol is this document's only when SEFAZ's digest is the one of the text kept;
        // the query joins it only then and raises otherwise.
        const bool deste = respondeu && erro.isEmpty() && notas.Items(0).NFe().procNFe.chNFe == r.Chave;
        if (!deste && !erro.isEmpty())
            r.Situacao = TSituacaoRegistro::Divergente;
        else if (SituacaoDenegada(r.cStat))
            r.Situacao = TSituacaoRegistro::Denegado;
        else
            r.Situacao = deste ? TSituacaoRegistro::Autorizado : TSituacaoRegistro::SemConfirmacao;
        return r;
    }
    if (r.cStat == kNaoConsta) {
        r.Situacao = TSituacaoRegistro::NaoConsta;
        return r;
    }
    const QString outra = ChaveNoTexto(consulta.XMotivo());
    if (r.cStat == kChaveDiferente && !outra.isEmpty() && outra != r.Chave) {
        if (DaMesmaVenda(r.Chave, outra))
            return SobOutraChave(r, outra, aFiscalNFe.Configuracoes().Arquivos().PathNFe);
        r.Situacao = TSituacaoRegistro::OutraChave;
        r.ChaveOcupante = outra;
        return r;
    }
    r.Situacao = TSituacaoRegistro::SemConfirmacao;
    if (r.Motivo.isEmpty())
        r.Motivo = QStringLiteral("A SEFAZ não respondeu à consulta.");
    return r;
}

void TDocumentoRegistro::Descartar(TFiscalNFe& aFiscalNFe)
{
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    if (notas.Count() == 0)
        return;
    NotaFiscal& nota = notas.Items(0);
    const QString arquivo = nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq();
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return;
    // Only the very document just signed goes: not a file of the key SEFAZ answered for (its
    // protocol), nor one holding another document of the key (one sent before, say).
    const QString texto = LerTexto(arquivo);
    if (texto.contains(QLatin1String("<protNFe")) || DigestDoTexto(texto) != nota.NFe().signature.DigestValue)
        return;
    QFile::remove(arquivo);
}

bool TDocumentoRegistro::ServicoParalisado(int aCStat)
{
    return aCStat == kParalisadoMomentaneamente || aCStat == kParalisadoSemPrevisao;
}

bool TDocumentoRegistro::EnvioNaoChegou(TFiscalNFe& aFiscalNFe)
{
    // The transport's codes of a failure before any byte of the request left: name not resolved,
    // connection refused (or the proxy's), the server's or the client's certificate refused, the
    // secure channel not set up.
    // An HTTP refusal of the request itself (no such service, not allowed...) means the service
    // never took it; a gateway's 5xx may come after the service did.
    const int http = aFiscalNFe.SSL().HTTPResultCode();
    if (http >= 400 && http < 500 && http != 408)
        return true;
    switch (aFiscalNFe.SSL().InternalErrorCode()) {
    case 12007:
    case 12029:
    case 12045:
    case 12157:
    case 12175:
    case 12186:
        return true;
    default:
        return false;
    }
}

QString TDocumentoRegistro::MensagemParada(const TResultadoRegistro& aResultado, const QString& aDocumento, int aNumero,
                                          const QString& aConcluir)
{
    const QString resposta = aResultado.cStat > 0 ? TMensagemSefaz::Resposta(aResultado.cStat, aResultado.Motivo)
                                                  : TMensagemSefaz::Falha(aResultado.Motivo);
    if (aResultado.Situacao == TSituacaoRegistro::Processando)
        return TMensagemSefaz::LoteEmProcessamento(aDocumento, aNumero, aResultado.Chave, aResultado.Recibo);
    if (aResultado.Situacao == TSituacaoRegistro::Ausente) {
        // Under another key of the sale's own number and code (signed in another month, say), the
        // message says that key is this sale's.
        const QString consta = aResultado.SobOutraChave
                                   ? QStringLiteral("consta na SEFAZ com a chave %1, que tem o número e o código desta "
                                                    "venda (%2)")
                                   : QStringLiteral("(chave %1) consta na SEFAZ (%2)");
        const QFileInfo esperado(aResultado.Arquivo);
        return QStringLiteral("A %1 nº %2 %3, mas o documento assinado dela não foi encontrado neste computador.\rNada "
                              "foi reenviado nem renumerado. Copie o arquivo %4 para a pasta %5 e %6.")
            .arg(aDocumento)
            .arg(aNumero)
            .arg(consta.arg(TMensagemSefaz::ChaveAgrupada(aResultado.Chave), resposta),
                 aResultado.Chave + QStringLiteral("-nfe.xml"), QDir::toNativeSeparators(esperado.path()),
                 aConcluir.isEmpty() ? QStringLiteral("tente de novo") : aConcluir);
    }
    if (aResultado.Situacao == TSituacaoRegistro::Divergente)
        return QStringLiteral("A %1 nº %2 (chave %3) consta na SEFAZ com um conteúdo diferente do documento guardado "
                              "(%4).\rNada foi reenviado nem renumerado. Consulte a chave no portal da SEFAZ antes de "
                              "prosseguir.")
            .arg(aDocumento)
            .arg(aNumero)
            .arg(TMensagemSefaz::ChaveAgrupada(aResultado.Chave), resposta);
    return TMensagemSefaz::SituacaoNaoConfirmada(aDocumento, aNumero, aResultado.Chave, resposta,
                                                 aConcluir.isEmpty() ? QStringLiteral("tente de novo") : aConcluir);
}

} // namespace tolv::fiscal
