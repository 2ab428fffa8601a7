#include "invoices/nfce/TransmissaoNFCe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/InfFile.h"
#include "app/log/SistemaMensagens.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/nfe/ProtocoloDenegado.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/modulo/EmailNFe.h"
#include "app/telas/GuardaUsuario.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DFeUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace tolv::invoices {

using app::TSistemaMensagens;

namespace {

// SEFAZ already holds the key sent, or the number under another key.
constexpr int kDuplicidade = 204;
constexpr int kNumeroDeOutraChave = 539;

const QString kDocumentoFiscal = QStringLiteral("Documento Fiscal");
const QString kNFCe = QStringLiteral("NFC-e");
// What completes a transmission or a recovery that stopped, named as the list's keys.
const QString kRecuperarDeNovo = QStringLiteral("recupere-a de novo (F4)");

struct TFecharEspera
{
    ~TFecharEspera() { TSistemaMensagens::MsgEsperar({}, {}, false); }
};

// An NFC-e's files stay in the NFC-e folders, whatever folders the component is set up for (the
// NF-e's, in the NFC-e management): the folder its document was read from when it is one of them,
// else the NFC-e documents' folder.
QString PastaNFCe(const QString& aAnterior)
{
    const QString geradas = QDir::cleanPath(app::CaminhosNFCe().value(2));
    const QString raiz = QFileInfo(geradas).path();
    const QString pasta = aAnterior.trimmed().isEmpty() ? QString() : QDir::cleanPath(QFileInfo(aAnterior).absolutePath());
    if (!pasta.isEmpty() && (pasta + QLatin1Char('/')).startsWith(raiz + QLatin1Char('/'), Qt::CaseInsensitive))
        return pasta;
    return geradas;
}

// The processed XML saved by the component into the NFC-e folders (PastaNFCe); the path it went
// to, or the old one when it could not be saved.
QString GravarProcessado(fiscal::NotaFiscal& aNota, const QString& aAnterior)
{
    try {
        if (aNota.GravarXML(QString(), PastaNFCe(aAnterior))) {
            const QString nome = aNota.NomeArq();
            if (!nome.isEmpty() && QFileInfo(nome).isFile())
                return nome;
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Gravação do XML da NFC-e"));
    }
    return aAnterior;
}

// A send with no answer of SEFAZ (aErro, the transport's): the document of that number may be
// authorised, unless the request never reached SEFAZ.
QString SemResposta(fiscal::TFiscalNFe& aFiscalNFe, int aNumero, const std::exception& aErro, const QString& aDeNovo)
{
    const QString falha = fiscal::TMensagemSefaz::Falha(aFiscalNFe, aErro);
    if (fiscal::TDocumentoRegistro::EnvioNaoChegou(aFiscalNFe))
        return fiscal::TMensagemSefaz::NaoChegou(kNFCe, aNumero, falha, aDeNovo);
    const fiscal::TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    return fiscal::TMensagemSefaz::RespostaPerdida(kNFCe, aNumero, notas.Count() > 0 ? notas.Items(0).NumID() : QString(),
                                                   falha, aDeNovo);
}

} // namespace

bool EnviarComoArmazenada(fiscal::TFiscalNFe& aFiscalNFe, const QString& aLote)
{
    fiscal::TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    aFiscalNFe.WebServices().Enviar().Clear(); // no answer of an earlier send is taken for this one
    if (notas.Count() == 0)
        throw core::Error(QStringLiteral("Nenhuma NFC-e carregada para transmitir."));
    for (int i = 0; i < notas.Count(); ++i) {
        fiscal::NotaFiscal& nota = notas.Items(i);
        const QString numero = QString::number(nota.NFe().Ide.nNF);
        const QString naoPode =
            QStringLiteral("A NFC-e nº %1 não pode ser transmitida como foi emitida e impressa:\r\n").arg(numero);
        const QString semAssinar = QStringLiteral("\r\nEla não será assinada de novo.");
        if (!toolkit::XmlContemAssinatura(nota.XMLOriginal()) || !nota.VerificarAssinatura())
            throw core::Error(naoPode + QStringLiteral("a assinatura do arquivo não confere com o seu conteúdo.")
                              + semAssinar);
        try {
            nota.Validar();
        } catch (const std::exception&) {
            throw core::Error(naoPode + nota.ErroValidacaoCompleto() + semAssinar);
        }
    }
    return aFiscalNFe.WebServices().Envia(aLote, notas.Count() == 1, false);
}

TTransmissaoNFCe::TTransmissaoNFCe(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe)
    : FBanco(ABanco)
    , FFiscalNFe(AFiscalNFe)
{
}

TLinhaNFCe TTransmissaoNFCe::LerLinha(int aIDVenda) const
{
    TLinhaNFCe linha = app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT CODIGO, NOTAFISCAL, NFE_ARQUIVO, NFE_TRANSMITIDO, OPERACAO, STATUS, "
                                   "NFE_CHAVE_ACESSO, NFE_RECIBO, EMISSAO FROM VIEW_VENDAS WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.open();
        TLinhaNFCe l;
        if (q.eof())
            return l;
        l.Codigo = q.field(QStringLiteral("CODIGO")).asInt();
        l.NotaFiscal = q.field(QStringLiteral("NOTAFISCAL")).asString().trimmed();
        l.Arquivo = q.field(QStringLiteral("NFE_ARQUIVO")).asString().trimmed();
        l.Transmitido = q.field(QStringLiteral("NFE_TRANSMITIDO")).asString().trimmed();
        l.Operacao = q.field(QStringLiteral("OPERACAO")).asString().trimmed();
        l.Status = q.field(QStringLiteral("STATUS")).asString().trimmed();
        l.Chave = q.field(QStringLiteral("NFE_CHAVE_ACESSO")).asString().trimmed();
        l.Recibo = q.field(QStringLiteral("NFE_RECIBO")).asString().trimmed();
        l.Emissao = q.field(QStringLiteral("EMISSAO")).asDate();
        return l;
    });
    // Wherever this computer keeps it, or the text kept beside the sale written back into the
    // NFC-e documents' folder (whatever folders the component is set up for).
    if (linha.Codigo > 0)
        linha.Arquivo = app::TRegistroVenda::Documento(FBanco, PastaNFCe({}), linha.Codigo);
    return linha;
}

void TTransmissaoNFCe::Gravar(int aIDVenda, const QList<std::pair<QString, QString>>& aColunas,
                              const fiscal::NotaFiscal* aProcessada)
{
    app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) { GravarEm(t, aIDVenda, aColunas, aProcessada); });
}

void TTransmissaoNFCe::GravarEm(db::Transaction& t, int aIDVenda, const QList<std::pair<QString, QString>>& aColunas,
                                const fiscal::NotaFiscal* aProcessada)
{
    QStringList atribuicoes;
    for (const auto& [coluna, _] : aColunas)
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
    // Column names come from this class only; every value is bound.
    db::Query q(FBanco, t,
                QStringLiteral("UPDATE VIEW_VENDAS SET %1 WHERE CODIGO = :CODIGO").arg(atribuicoes.join(QStringLiteral(", "))));
    for (const auto& [coluna, valor] : aColunas)
        q.setString(coluna, valor);
    q.setInt(QStringLiteral("CODIGO"), aIDVenda);
    q.execute();
    // The authorised document kept beside the sale, as its file holds it.
    if (aProcessada)
        app::TRegistroVenda::GuardarAposEnvio(t, aIDVenda, app::TDocumentoAposEnvio::Processado, aProcessada->NumID(),
                                              aProcessada->XMLOriginal().toUtf8());
}

fiscal::TDocumentoGuardado TTransmissaoNFCe::Localizar(const TLinhaNFCe& aLinha) const
{
    constexpr int kModelo = 65;
    auto [numero, cnf] = app::EmLeituraPropria(FBanco, [&](db::Transaction& t) {
        db::Query q(FBanco, t,
                    QStringLiteral("SELECT COALESCE(NUMERO_NOTAFISCAL, 0), COALESCE(NFE_CNF, 0) FROM VENDAS "
                                   "WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aLinha.Codigo);
        q.open();
        return q.eof() ? std::pair{0, 0} : std::pair{q.field(0).asInt(), q.field(1).asInt()};
    });
    fiscal::TDocumentoGuardado documento =
        app::TRegistroVenda::Localizar(FBanco, FFiscalNFe, aLinha.Codigo, kModelo, numero, cnf);
    if (!documento.Arquivo.isEmpty() || !documento.Texto.isEmpty())
        return documento;
    // Nothing of it recorded or kept (a sale of an earlier version, its key code not kept either):
    // the file NFE_ARQUIVO names, where it is or under this computer's folders.
    const QString registrado = aLinha.Arquivo.trimmed();
    if (registrado.isEmpty())
        return documento;
    if (cnf <= 0) // the key code of the file's name (the key's positions 36-43)
        cnf = fiscal::TDocumentoRegistro::NomeRegistrado(registrado).mid(35, 8).toInt();
    if (QFileInfo(registrado).isFile())
        documento.Arquivo = registrado;
    else
        documento.Arquivo = fiscal::TDocumentoRegistro::NestaMaquina(FFiscalNFe, kModelo, numero, cnf, registrado);
    if (documento.Chave.isEmpty())
        documento.Chave = fiscal::TDocumentoRegistro::ChaveRegistrada(kModelo, numero, cnf, registrado);
    return documento;
}

bool TTransmissaoNFCe::VerificarDocumento(const TLinhaNFCe& aLinha, QString* aEsperado) const
{
    const fiscal::TDocumentoGuardado documento = Localizar(aLinha);
    if (!documento.Arquivo.isEmpty() || !documento.Texto.isEmpty())
        return true;
    // Where this computer expects it: its key's name in the document folder; without a key, the
    // path the sale names.
    QString esperado = aLinha.Arquivo.trimmed();
    const QString pasta = FFiscalNFe.Configuracoes().Arquivos().PathNFe.trimmed();
    if (!documento.Chave.isEmpty() && !pasta.isEmpty())
        esperado = QDir::toNativeSeparators(
            QDir::cleanPath(QDir(pasta).filePath(documento.Chave + QStringLiteral("-nfe.xml"))));
    if (aEsperado) {
        *aEsperado = esperado;
        return false;
    }
    TSistemaMensagens::Erro(QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: \r\n")
                            + (esperado.isEmpty() ? QStringLiteral("<não encontrado>") : esperado));
    return false;
}

QString TTransmissaoNFCe::CarregarDocumento(const TLinhaNFCe& aLinha)
{
    const fiscal::TDocumentoGuardado documento = Localizar(aLinha);
    fiscal::TNotasFiscais& notas = FFiscalNFe.NotasFiscais();
    notas.Clear();
    QString erro;
    if (!documento.Arquivo.isEmpty()) {
        try {
            if (notas.LoadFromFile(documento.Arquivo) && notas.Count() == 1)
                return documento.Arquivo;
            erro = QStringLiteral("Arquivo XML inválido: ") + documento.Arquivo;
        } catch (const std::exception& e) {
            erro = core::messageOf(e);
        }
        notas.Clear();
    }
    // The text kept beside the sale, back into this computer's document folder unless a file of
    // its name is there.
    if (!documento.Texto.isEmpty() && notas.LoadFromString(documento.Texto) && notas.Count() == 1) {
        fiscal::NotaFiscal& nota = notas.Items(0);
        const QString pasta = PastaNFCe(documento.Arquivo);
        const QString arquivo = nota.CalcularNomeArquivoCompleto(QString(), pasta);
        if (!QFileInfo::exists(arquivo)) {
            try {
                nota.GravarXML(QString(), pasta);
            } catch (const std::exception& e) {
                TSistemaMensagens::LogarExcecao(e,
                                                QStringLiteral("Gravação do XML da NFC-e %1").arg(aLinha.NotaFiscal));
                nota.setNomeArq({});
            }
        }
        return nota.NomeArq().isEmpty() ? arquivo : nota.NomeArq();
    }
    notas.Clear();
    if (!erro.isEmpty())
        throw core::Error(erro);
    QString esperado;
    VerificarDocumento(aLinha, &esperado);
    throw core::Error(QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: \r\n") + esperado);
}

QString MotivoSemReenvio(const QString& aTransmitido, const QString& aOperacao, const QString& aStatus)
{
    if (aTransmitido.trimmed() == QLatin1String("SIM"))
        return QStringLiteral("Documento já foi enviado para a SEFAZ.");
    if (aOperacao.trimmed() == QLatin1String("CANCELADO"))
        return QStringLiteral("Documento fiscal já foi cancelado e não pode ser reenviado.");
    if (aStatus.trimmed() == QLatin1String("DENEGADO"))
        return QStringLiteral("Documento fiscal foi denegado pela SEFAZ e não pode ser reenviado.");
    return {};
}

bool TTransmissaoNFCe::RegistrarPelaChave(const TLinhaNFCe& aLinha, const QString& aConcluir)
{
    const fiscal::TDocumentoGuardado documento = Localizar(aLinha);
    if (!documento.Arquivo.isEmpty() || !documento.Texto.isEmpty() || documento.Chave.isEmpty())
        return false;
    const fiscal::TResultadoRegistro registro = fiscal::TDocumentoRegistro::Verificar(FFiscalNFe, documento, false);
    FFiscalNFe.NotasFiscais().Clear();
    if (registro.AutorizadoSemDocumento()) {
        if (!app::TRegistroVenda::RegistrarAutorizadaSemDocumento(FBanco, aLinha.Codigo, registro))
            return false; // recorded by another road meanwhile, or a document only searched for
        // Concluded now: its payments booked once, as every road that concludes a sale books them.
        FPagamentos.clear();
        GravarConcluida(aLinha.Codigo, [](db::Transaction&) {});
        TSistemaMensagens::Informar(app::TRegistroVenda::TextoAutorizadaSemDocumento(aLinha.NotaFiscal.toInt(), registro)
                                        + QLatin1Char('\r') + FPagamentos,
                                    kDocumentoFiscal);
        return true;
    }
    if (registro.Situacao == fiscal::TSituacaoRegistro::Processando)
        throw fiscal::ELoteEmProcessamento(
            fiscal::TDocumentoRegistro::MensagemParada(registro, kNFCe, aLinha.NotaFiscal.toInt(), aConcluir));
    if (registro.Parar())
        throw fiscal::EMensagemSefaz(
            fiscal::TDocumentoRegistro::MensagemParada(registro, kNFCe, aLinha.NotaFiscal.toInt(), aConcluir));
    return false;
}

bool TTransmissaoNFCe::Transmitir(int aIDVenda, bool aTerminalFiscal)
{
    const TLinhaNFCe linha = LerLinha(aIDVenda);
    // A document found nowhere whose key SEFAZ authorised is recorded from SEFAZ's answer.
    if (aTerminalFiscal && MotivoSemReenvio(linha.Transmitido, linha.Operacao, linha.Status).isEmpty()
        && RegistrarPelaChave(linha, TransmitirDeNovo))
        return true;
    if (!VerificarDocumento(linha))
        return false;
    if (!app::TUtilitarios::CheckInternet()) {
        TSistemaMensagens::Informar(QStringLiteral("Não há conexão com a internet."), kDocumentoFiscal);
        return false;
    }
    if (const QString motivo = MotivoSemReenvio(linha.Transmitido, linha.Operacao, linha.Status); !motivo.isEmpty()) {
        TSistemaMensagens::Informar(motivo, kDocumentoFiscal);
        return false;
    }
    if (!aTerminalFiscal)
        return false;
    if (TransmitirNFCe(linha))
        InformarAutorizada(linha);
    return true;
}

void TTransmissaoNFCe::InformarAutorizada(const TLinhaNFCe& aLinha)
{
    const fiscal::TProcNFe& proc = FFiscalNFe.NotasFiscais().Items(0).NFe().procNFe;
    TSistemaMensagens::Informar(QStringLiteral("NFC-e nº %1 autorizada pela SEFAZ.\r\nProtocolo: %2")
                                        .arg(app::TUtilitarios::ZeroEsquerda(aLinha.NotaFiscal, 6), proc.nProt)
                                    + (FPagamentosNovos ? QStringLiteral("\r\n") + FPagamentos : QString()),
                                kDocumentoFiscal);
}

bool TTransmissaoNFCe::TransmitirNFCe(const TLinhaNFCe& aLinha)
{
    FDenegacao.clear();
    FPagamentos.clear();
    FPagamentosNovos = false;
    if (!VerificarDocumento(aLinha))
        return false;
    TFecharEspera fechar;
    TSistemaMensagens::MsgEsperar(QStringLiteral("NFC-e: ") + app::TUtilitarios::ZeroEsquerda(aLinha.NotaFiscal, 6) +
                                      QStringLiteral(" emitida em modo off-line."),
                                  QStringLiteral("Aguarde... reenviando NFC-e."), true);
    const QString lote = app::TUtilitarios::GerarLoteNFe();
    fiscal::TNotasFiscais& notas = FFiscalNFe.NotasFiscais();
    const QString arquivo = CarregarDocumento(aLinha);
    // A lot SEFAZ received before is asked for by its receipt first: while SEFAZ processes it, or
    // when its answer settles it, nothing is sent again. The document of a sale still open was
    // handed to SEFAZ by its closing, whose answer was lost: its key is asked before it goes again.
    const QString recibo = app::TRegistroVenda::Recibo(FBanco, aLinha.Codigo, arquivo);
    // A document whose file already carries SEFAZ's authorisation (transmitted by books a restore
    // replaced) is SEFAZ's: its key is asked, and the authorisation recorded, before anything goes.
    const bool comProtocolo = notas.Items(0).Confirmada();
    fiscal::TResultadoRegistro registro;
    if (!recibo.isEmpty())
        registro = fiscal::TDocumentoRegistro::ConsultarRecibo(FFiscalNFe, recibo);
    else if (aLinha.Status == QLatin1String("ABERTO") || comProtocolo)
        registro = fiscal::TDocumentoRegistro::ConsultarEnviado(FFiscalNFe);
    if (registro.Situacao == fiscal::TSituacaoRegistro::NaoEnviado
        || registro.Situacao == fiscal::TSituacaoRegistro::NaoConsta) {
        registro = {};
        try {
            const app::TRegistroVenda::TGuardaRecibo guarda(FBanco, FFiscalNFe, aLinha.Codigo);
            EnviarComoArmazenada(FFiscalNFe, lote);
        } catch (const std::exception& e) {
            const fiscal::TRespostaEnvio resposta = fiscal::TDocumentoRegistro::RespostaDoEnvio(FFiscalNFe);
            // The document's protocol is this send's answer, never one its file carried before.
            const fiscal::TProcNFe& proc = notas.Items(0).NFe().procNFe;
            const bool doEnvio = proc.cStat > 0 && !comProtocolo;
            registro.cStat = doEnvio ? proc.cStat : resposta.cStat;
            registro.Motivo = doEnvio ? proc.xMotivo : resposta.Motivo;
            if (resposta.Pendente) { // SEFAZ received the lot and holds the document: its receipt decides
                registro = fiscal::TDocumentoRegistro::LotePendente(FFiscalNFe, resposta);
            } else if (registro.cStat == kDuplicidade || registro.cStat == kNumeroDeOutraChave) {
                // SEFAZ holds the key (an earlier answer was lost) or the number: the query says
                // whether it holds this very document, whose protocol is then joined to it. A key
                // SEFAZ does not hold leaves the answer a refusal of this document.
                const fiscal::TResultadoRegistro recusa = registro;
                registro = fiscal::TDocumentoRegistro::ConsultarEnviado(FFiscalNFe);
                if (registro.Situacao == fiscal::TSituacaoRegistro::NaoConsta
                    || registro.Situacao == fiscal::TSituacaoRegistro::OutraChave) {
                    registro.cStat = recusa.cStat;
                    registro.Motivo = recusa.Motivo;
                    registro.Situacao = fiscal::TSituacaoRegistro::Recusado;
                }
            } else if (registro.cStat > 0) {
                registro.Situacao = fiscal::SituacaoDenegada(registro.cStat) ? fiscal::TSituacaoRegistro::Denegado
                                                                            : fiscal::TSituacaoRegistro::Recusado;
            } else if (!fiscal::TMensagemSefaz::DoTransporte(e)) {
                throw;
            } else { // no answer: nothing written, and the operator told whether SEFAZ may hold it
                throw fiscal::EMensagemSefaz(SemResposta(FFiscalNFe, aLinha.NotaFiscal.toInt(), e, TransmitirDeNovo));
            }
        }
    }
    switch (registro.Situacao) {
    case fiscal::TSituacaoRegistro::NaoEnviado: // sent now, its answer in the document
    case fiscal::TSituacaoRegistro::Autorizado:
        break;
    case fiscal::TSituacaoRegistro::Denegado: {
        // The number is used up at SEFAZ: the sale is concluded as denied and its money booked here,
        // as the checkout does.
        const QString texto = RegistrarDenegada(aLinha, arquivo, registro);
        if (ContadorAposRecusa)
            TEmailNFe::EnviarEmailNFContador(FBanco, aLinha.Codigo, FFiscalNFe, false);
        throw TNFCeDenegada(texto);
    }
    case fiscal::TSituacaoRegistro::Recusado:
        // SEFAZ holds nothing of this document: the next transmission sends it again rather than
        // asking a lot that only repeats the refusal. Its code and reason are kept, the sale's
        // status stays.
        app::TRegistroVenda::EsquecerRecibo(FBanco, aLinha.Codigo);
        Gravar(aLinha.Codigo, {{QStringLiteral("NFE_SITUACAO_CODIGO"), QString::number(registro.cStat)},
                               {QStringLiteral("NFE_SITUACAO_SEFAZ"), registro.Motivo},
                               {QStringLiteral("NFE_VALIDADO"), QStringLiteral("SIM")},
                               {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")}});
        if (ContadorAposRecusa)
            TEmailNFe::EnviarEmailNFContador(FBanco, aLinha.Codigo, FFiscalNFe, false);
        throw core::Error(QStringLiteral("Erro na transmissão: %1")
                              .arg(fiscal::TMensagemSefaz::Resposta(registro.cStat, registro.Motivo)));
    default:
        // Nothing is written otherwise: the same document is asked about next time.
        if (registro.Situacao == fiscal::TSituacaoRegistro::Processando)
            throw fiscal::ELoteEmProcessamento(
                fiscal::TDocumentoRegistro::MensagemParada(registro, kNFCe, aLinha.NotaFiscal.toInt(), TransmitirDeNovo));
        if (registro.Parar())
            throw fiscal::EMensagemSefaz(fiscal::TDocumentoRegistro::MensagemParada(registro, kNFCe, aLinha.NotaFiscal.toInt(),
                                                                                   TransmitirDeNovo));
        throw core::Error(QStringLiteral("Erro na transmissão: %1")
                              .arg(fiscal::TMensagemSefaz::Resposta(registro.cStat, registro.Motivo)));
    }

    fiscal::NotaFiscal& nota = notas.Items(0);
    const fiscal::TProcNFe& proc = nota.NFe().procNFe;
    const bool confirmada = nota.Confirmada();
    QList<std::pair<QString, QString>> colunas = {
        {QStringLiteral("NFE_ARQUIVO"), confirmada ? GravarProcessado(nota, arquivo) : arquivo},
        {QStringLiteral("NFE_CHAVE_ACESSO"), proc.chNFe},
        {QStringLiteral("NFE_VALIDADO"), QStringLiteral("SIM")},
        {QStringLiteral("NFE_RECIBO"), proc.nProt},
        {QStringLiteral("NFE_PROTOCOLO_USO"), proc.nProt},
        {QStringLiteral("NFE_SITUACAO_SEFAZ"), proc.xMotivo},
        {QStringLiteral("NFE_SITUACAO_CODIGO"), QString::number(proc.cStat)},
        {QStringLiteral("NFE_TRANSMITIDO"), confirmada ? QStringLiteral("SIM") : QStringLiteral("NAO")}};
    if (confirmada) {
        colunas.append({QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO")});
        // Concluded now: its payments booked once, in the same transaction.
        GravarConcluida(aLinha.Codigo, [&](db::Transaction& t) { GravarEm(t, aLinha.Codigo, colunas, &nota); });
    } else {
        Gravar(aLinha.Codigo, colunas, nullptr);
    }
    TEmailNFe::EnviarEmailNFContador(FBanco, aLinha.Codigo, FFiscalNFe, true);
    return confirmada;
}

QString TTransmissaoNFCe::RegistrarDenegada(const TLinhaNFCe& aLinha, const QString& aArquivo,
                                            const fiscal::TResultadoRegistro& aRegistro)
{
    fiscal::NotaFiscal& nota = FFiscalNFe.NotasFiscais().Items(0);
    fiscal::TWebServices& ws = FFiscalNFe.WebServices();
    // The answer's protocol joined to the signed document, which is then written as the processed
    // one, in the NFC-e folders.
    const QString protocolo =
        fiscal::IncluirProtocoloDenegado(nota, ws.Enviar().RetWS() + ws.Retorno().RetWS() + ws.Consulta().RetWS());
    const app::TRegistroVenda::TDenegacao denegacao{GravarProcessado(nota, aArquivo), nota.NumID(), protocolo,
                                                    aRegistro.cStat, aRegistro.Motivo, nota.XMLOriginal().toUtf8()};
    FDenegacao = QStringLiteral("A SEFAZ denegou a NFC-e nº %1: %2\rO número fica registrado como denegado e a venda foi "
                                "concluída.")
                     .arg(aLinha.NotaFiscal, fiscal::TMensagemSefaz::Resposta(aRegistro.cStat, aRegistro.Motivo));
    // Recorded with the sale's payments booked once, in one transaction.
    GravarConcluida(aLinha.Codigo, [&](db::Transaction& t) { app::TRegistroVenda::RegistrarDenegada(t, aLinha.Codigo, denegacao); });
    FDenegacao += QLatin1Char('\r') + FPagamentos;
    TSistemaMensagens::Logar(QString(FDenegacao).replace(QLatin1Char('\r'), QLatin1Char(' ')), app::TTipoMensagem::tmErro,
                             true);
    return FDenegacao;
}

void TTransmissaoNFCe::GravarConcluida(int aIDVenda, const std::function<void(db::Transaction&)>& aGravar)
{
    finance::TRegistraPgtPDV pagamentos;
    pagamentos.FNaturezaFiscal = QStringLiteral("NFCE");
    pagamentos.FTipoVendaFiscal = true;
    pagamentos.CarregarParametros();
    pagamentos.FIDVenda = aIDVenda;
    try {
        finance::TDestinoPagamentos destino;
        finance::EmTransacaoDeDinheiro(FBanco, [&](db::Transaction& t) {
            aGravar(t);
            destino = pagamentos.RegistrarConcluida(t, finance::TContextoCaixa::DaSessao());
        });
        FPagamentos = destino.Texto();
        // A sale that took no money has nothing booked now nor owed to a later opening: nothing to tell.
        FPagamentosNovos = destino.Recebido && (destino.Agora || destino.Caixa <= 0);
    } catch (const finance::TMovimentoConcorrente& recusa) {
        // What SEFAZ said is recorded whatever the drawer's state; the sale's checkout books its
        // payments at its next opening (its pending payments).
        app::EmTransacaoPropria(FBanco, [&](db::Transaction& t) { aGravar(t); });
        FPagamentos = recusa.message()
                      + QStringLiteral("\rOs pagamentos da venda serão registrados na próxima abertura do PDV do seu terminal.");
        FPagamentosNovos = true;
    }
}

fiscal::TResultadoRegistro TTransmissaoNFCe::Consultar(const TLinhaNFCe& aLinha, const QString& aConcluir)
{
    FDenegacao.clear();
    FPagamentos.clear();
    FPagamentosNovos = false;
    fiscal::TNotasFiscais& notas = FFiscalNFe.NotasFiscais();
    const QString arquivo = CarregarDocumento(aLinha);
    fiscal::NotaFiscal& nota = notas.Items(0);
    const QString chave = nota.NumID();
    // The protocol is joined only when SEFAZ holds this very document (its digest); without an
    // answer, or with another content at SEFAZ, nothing is written. A lot SEFAZ received is asked
    // for by its receipt first.
    const QString recibo = app::TRegistroVenda::Recibo(FBanco, aLinha.Codigo, arquivo);
    const fiscal::TResultadoRegistro registro = recibo.isEmpty()
                                                    ? fiscal::TDocumentoRegistro::ConsultarEnviado(FFiscalNFe)
                                                    : fiscal::TDocumentoRegistro::ConsultarRecibo(FFiscalNFe, recibo);
    if (registro.Situacao == fiscal::TSituacaoRegistro::Divergente
        || registro.Situacao == fiscal::TSituacaoRegistro::Processando || (registro.Parar() && registro.cStat <= 0)) {
        // An NFC-e issued offline and not answered for yet is not said to have been sent.
        const bool contingencia = aLinha.Status == QLatin1String("CONTIGENCIA") || aLinha.Transmitido == QLatin1String("OFFLINE");
        const QString texto =
            contingencia && registro.Situacao == fiscal::TSituacaoRegistro::SemConfirmacao
                ? fiscal::TMensagemSefaz::ContingenciaNaoConsultada(kNFCe, aLinha.NotaFiscal.toInt(), chave,
                                                                    fiscal::TMensagemSefaz::Falha(registro.Motivo), aConcluir)
                : fiscal::TDocumentoRegistro::MensagemParada(registro, kNFCe, aLinha.NotaFiscal.toInt(), aConcluir);
        if (registro.Situacao == fiscal::TSituacaoRegistro::Processando)
            throw fiscal::ELoteEmProcessamento(texto);
        throw fiscal::EMensagemSefaz(texto);
    }
    // SEFAZ denied this very document: recorded and booked here, once (a row already recorded as
    // denied stays as it is).
    if (registro.Situacao == fiscal::TSituacaoRegistro::Denegado && aLinha.Status != QLatin1String("DENEGADO"))
        RegistrarDenegada(aLinha, arquivo, registro);
    if (registro.Situacao != fiscal::TSituacaoRegistro::Autorizado)
        return registro;
    QList<std::pair<QString, QString>> colunas = {{QStringLiteral("NFE_CHAVE_ACESSO"), chave},
                                                  {QStringLiteral("NFE_PROTOCOLO_USO"), nota.NFe().procNFe.nProt},
                                                  {QStringLiteral("NFE_SITUACAO_CODIGO"), QStringLiteral("100")},
                                                  {QStringLiteral("NFE_SITUACAO_SEFAZ"), registro.Motivo},
                                                  {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM")},
                                                  {QStringLiteral("NFE_ARQUIVO"), GravarProcessado(nota, arquivo)}};
    // An offline row, or an open sale whose answer was lost (its closing never came back), is
    // concluded as the closing concludes it; its payments are booked in its shift by its terminal.
    if (aLinha.Transmitido == QLatin1String("OFFLINE") || aLinha.Status == QLatin1String("CONTIGENCIA")
        || aLinha.Status == QLatin1String("ABERTO")) {
        colunas.append({QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO")});
        // Concluded now: its payments booked once, in the same transaction.
        GravarConcluida(aLinha.Codigo, [&](db::Transaction& t) { GravarEm(t, aLinha.Codigo, colunas, &nota); });
    } else {
        Gravar(aLinha.Codigo, colunas, &nota);
    }
    return registro;
}

void TTransmissaoNFCe::Recuperar(const TLinhaNFCe& aLinha)
{
    // A denied document is used up at SEFAZ: there is nothing to recover, and its row stays as it is.
    if (const QString motivo = MotivoSemReenvio(QString(), QString(), aLinha.Status); !motivo.isEmpty()) {
        TSistemaMensagens::Informar(motivo, kDocumentoFiscal);
        return;
    }
    FFiscalNFe.NotasFiscais().Clear();
    // A document found nowhere whose key SEFAZ authorised is recorded from SEFAZ's answer.
    if (aLinha.Transmitido != QLatin1String("SIM") && RegistrarPelaChave(aLinha, kRecuperarDeNovo))
        return;
    if (!VerificarDocumento(aLinha))
        return;
    const fiscal::TResultadoRegistro registro = Consultar(aLinha, kRecuperarDeNovo);
    if (registro.Situacao == fiscal::TSituacaoRegistro::Autorizado) {
        // A sale concluded now: where its payments went is told.
        if (FPagamentosNovos)
            TSistemaMensagens::Informar(QStringLiteral("NFC-e nº %1 autorizada pela SEFAZ.\r%2")
                                            .arg(app::TUtilitarios::ZeroEsquerda(aLinha.NotaFiscal, 6), FPagamentos),
                                        kDocumentoFiscal);
        if (AposRecuperar)
            AposRecuperar(aLinha.Codigo);
        return;
    }
    const int cStat = registro.cStat;
    const QString chaveAntiga = registro.Chave;

    if (!FDenegacao.isEmpty()) {
        TSistemaMensagens::Atencao(FDenegacao, QStringLiteral("NFC-e denegada"));
        return;
    }
    TSistemaMensagens::Informar(QStringLiteral("Status:\r") + QString::number(cStat) + QLatin1Char('-') + registro.Motivo);
    if (cStat != 613)
        return;
    // The reason names the key SEFAZ holds: "... [chNFe: <44 digits>]". Only a true key is kept.
    const QString motivo = registro.Motivo;
    const qsizetype fim = motivo.indexOf(QLatin1Char(']'));
    const QString chave = fim >= 44 ? motivo.mid(fim - 44, 44) : QString();
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
    int digito = -1;
    if (!digitos.match(chave).hasMatch() || !toolkit::CalcularDigitoChaveAcesso(QStringView(chave).left(43), digito) ||
        digito != chave.right(1).toInt()) {
        TSistemaMensagens::Logar(QStringLiteral("Recuperação da NFC-e %1: rejeição 613 sem chave válida no motivo")
                                     .arg(aLinha.NotaFiscal),
                                 app::TTipoMensagem::tmAviso, true);
        return;
    }
    QList<std::pair<QString, QString>> colunas = {{QStringLiteral("NFE_CHAVE_ACESSO"), chave}};
    QString arquivo = aLinha.Arquivo;
    arquivo.replace(chaveAntiga, chave);
    if (arquivo != aLinha.Arquivo && QFileInfo(arquivo).isFile())
        colunas.append({QStringLiteral("NFE_ARQUIVO"), arquivo});
    Gravar(aLinha.Codigo, colunas);
}

void TTransmissaoNFCe::RecuperarTodas(const QList<int>& aIDVendas)
{
    // Asked after the question, before SEFAZ is asked anything: a user stopped while it was open
    // recovers nothing.
    app::ExigirUsuarioAntesDoPasso(FBanco, QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("ALTERAR"),
                              QStringLiteral("recuperar NFC-e"), QStringLiteral("Manutenção NFC-e"));
    for (int venda : aIDVendas) {
        const TLinhaNFCe linha = LerLinha(venda);
        // Asked for every row, the denied ones are passed over without a word.
        if (aIDVendas.size() > 1 && !MotivoSemReenvio(QString(), QString(), linha.Status).isEmpty())
            continue;
        Recuperar(linha);
    }
}

} // namespace tolv::invoices
