#include "invoices/entrada/DistribuicaoEntrada.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/CertificadoDigital.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"
#include "fiscal/sefaz/mensagens/RetDistDFeInt.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/DistribuicaoDFe.h"
#include "fiscal/sefaz/webservices/NFeEnvEvento.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "invoices/entrada/MensagensEntrada.h"
#include "invoices/entrada/SituacaoCompra.h"
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/core/Relogio.h"
#include "platform/db/Query.h"
#include "platform/db/Rows.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Documentos.h"
#include "platform/ui/Presenter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tolv::invoices {

namespace {

const QString kChaveInvalida = QStringLiteral("Chave de acesso deve ter exatamente 44 dígitos!");
const QString kNSUInvalido = QStringLiteral("Último NSU inválido: informe somente números, até 15 dígitos.");
const QString kAtencaoAguarde = QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta.");

// Puts the component's save path and document saving back when the key road ends, then runs
// the clean-up.
class TRestauraArquivos
{
public:
    TRestauraArquivos(fiscal::TArquivosConfNFe& AArquivos, std::function<void()> ADepois)
        : FArquivos(AArquivos), FPathSalvar(AArquivos.PathSalvar()), FSalvar(AArquivos.Salvar),
          FDepois(std::move(ADepois))
    {
    }
    ~TRestauraArquivos()
    {
        FArquivos.setPathSalvar(FPathSalvar);
        FArquivos.Salvar = FSalvar;
        FDepois();
    }
    TRestauraArquivos(const TRestauraArquivos&) = delete;
    TRestauraArquivos& operator=(const TRestauraArquivos&) = delete;

private:
    fiscal::TArquivosConfNFe& FArquivos;
    QString FPathSalvar;
    bool FSalvar;
    std::function<void()> FDepois;
};

// What the NSU road needs of one received document, copied before any import reuses the component.
struct TDocumentoRecebido
{
    fiscal::TSchemaDFe schema;
    QString NSU;
    QString chDFe;
    QString chEvento;
    QString IdEvento;
    QString XML;
    fiscal::TSituacaoDFe situacao = fiscal::TSituacaoDFe::snAutorizado; // of a summary's note
};

// The Ciência declined: the complete document never comes without it, so the words say how to send it.
const QString kApenasResumo =
    QStringLiteral("Apenas o resumo da NF-e foi localizado: a Ciência da Operação não foi registrada.\r\nA SEFAZ só libera o "
                   "XML completo depois da Ciência. Para importar a nota, responda Sim à pergunta da Ciência na próxima "
                   "\"Consulta último NSU\" ou em \"Baixar Nota pela Chave\".");

// SEFAZ's refusals of a Ciência that are about the note itself, the same at every try: the note is
// not authorised at SEFAZ (217 not in its base, 236 a key whose check digit fails, 494 no such
// key), was cancelled or denied (650, 651, 653, 654), is past the time to manifest about it (596),
// or its recipient already gave its final manifestation (655). Any other refusal is about the
// event the shop sent (its certificate, its signature, its environment, its clock) or SEFAZ's own
// failure (108, 109, 656, 999): it passes once mended.
bool RecusaDaNota(int ACStat)
{
    switch (ACStat) {
    case 217: case 236: case 494: case 596: case 650: case 651: case 653: case 654: case 655: return true;
    default: return false;
    }
}

// What the shop can do about a refusal of its Ciência that is not about the note, and what becomes
// of the note meanwhile.
QString ComoCorrigirCiencia(int ACStat)
{
    QString causa;
    if (ACStat == 281 || ACStat == 291)
        causa = QStringLiteral("O certificado digital da empresa está vencido: instale o certificado renovado (Menu "
                               "Configurações, Certificado e Email).");
    else if (ACStat == 213 || (ACStat >= 280 && ACStat <= 296))
        causa = QStringLiteral("A SEFAZ não aceitou o certificado digital da empresa: confira se o certificado informado "
                               "em Menu Configurações, Certificado e Email é o da empresa, está dentro da validade e não "
                               "foi revogado.");
    else if (ACStat == 297 || ACStat == 298)
        causa = QStringLiteral("A assinatura da Ciência não confere: confira o certificado digital e a senha informados "
                               "em Menu Configurações, Certificado e Email; se persistir, chame o suporte.");
    else if (ACStat == 252)
        causa = QStringLiteral("O ambiente da empresa (produção ou homologação) não é o da SEFAZ: confira-o nas "
                               "Configurações da Empresa.");
    else if (ACStat >= 577 && ACStat <= 579)
        causa = QStringLiteral("A data e a hora do computador não conferem com as da SEFAZ: acerte o relógio do "
                               "computador.");
    else if (ACStat == 108 || ACStat == 109 || ACStat == 656 || ACStat == 999)
        causa = QStringLiteral("A SEFAZ não pôde atender agora.");
    else
        causa = QStringLiteral("Corrija o que a SEFAZ apontou.");
    return causa + QStringLiteral("\r\nA nota continua pendente: a Ciência é enviada de novo a cada consulta (e em "
                                  "\"Baixar Nota pela Chave\"), e a nota é importada assim que a SEFAZ a registrar.");
}

// The key a supplier's cancellation event (110111) names, or empty for any other event.
QString ChaveCancelada(const QString& AXml)
{
    static const QRegularExpression tipo(QStringLiteral("<tpEvento>\\s*110111\\s*</tpEvento>"));
    static const QRegularExpression chave(QStringLiteral("<chNFe>\\s*([0-9]{44})\\s*</chNFe>"));
    if (!tipo.match(AXml).hasMatch())
        return {};
    const QRegularExpressionMatch m = chave.match(AXml);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A summary (resNFe) of a note of entry its emitter issued (tpNF 0): no purchase of the shop.
bool ResumoDeEntrada(const QString& AXml)
{
    static const QRegularExpression entrada(QStringLiteral("<tpNF>\\s*0\\s*</tpNF>"));
    return entrada.match(AXml).hasMatch();
}

// What the user is told of such a summary: which note, why it is no purchase, where it is kept.
QString TextoResumoSemCompra(const QString& AChave, const QString& AXml, const QString& AGuardado)
{
    static const QRegularExpression emitente(QStringLiteral("<(?:CNPJ>([0-9]{14})</CNPJ|CPF>([0-9]{11})</CPF)>"));
    const QRegularExpressionMatch m = emitente.match(AXml);
    const QString documento = !m.hasMatch() ? AChave.mid(6, 14) : !m.captured(1).isEmpty() ? m.captured(1) : m.captured(2);
    return TextoNotaSemCompra(AChave.mid(25, 9).toInt(), documento, true)
           + QStringLiteral("\r\nA Ciência da Operação não é enviada para ela")
           + (AGuardado.isEmpty() ? QStringLiteral(".")
                                  : QStringLiteral(", e o resumo fica guardado em:\r\n") + QDir::toNativeSeparators(AGuardado));
}

bool DocumentoCompleto(const QString& AXml)
{
    return AXml.contains(QLatin1String("<nfeProc")) || AXml.contains(QLatin1String("<procNFe"));
}

// When SEFAZ wants the next query: an hour from now, on the shop's clock (its UF's), whatever
// the computer's zone.
QString ProximaConsulta(const QString& AUF)
{
    const QDateTime agora = toolkit::DataHoraFiscalUF(core::Agora(), AUF);
    const QDateTime depois = agora.addSecs(3600);
    const QString hora = depois.toString(depois.date() == agora.date() ? QStringLiteral("HH:mm")
                                                                        : QStringLiteral("dd/MM/yyyy HH:mm"));
    return QStringLiteral("Aguarde 1 hora: consulte novamente a partir das ") + hora + QLatin1Char('.');
}

QString ConsumoIndevido(int ACStat, const QString& AMotivo, const QString& AUF)
{
    return QStringLiteral("A SEFAZ recusou a consulta por consumo indevido (") + QString::number(ACStat)
           + QStringLiteral(" - ") + AMotivo + QStringLiteral(").\r\n") + ProximaConsulta(AUF);
}

// A document of the answer that could not be read: which, why, and what becomes of it.
QString DocumentoIlegivel(const fiscal::TRetDistDFeInt& ARetorno)
{
    QString motivo = ARetorno.MotivoIlegivel.trimmed();
    if (!motivo.endsWith(QLatin1Char('.')))
        motivo += QLatin1Char('.');
    return QStringLiteral("O documento do NSU %1 da resposta da SEFAZ não pôde ser lido: %2").arg(ARetorno.NSUIlegivel, motivo);
}

// What the user can do about documents the NSU road cannot get past (one that never reads, an answer
// refused whole), which stop every query at the same place: skip them, and bring their notes by
// the other roads.
QString ComoSeguir(const QString& ANSU)
{
    return QStringLiteral("Se isso se repetir nas próximas consultas, os documentos seguintes só chegam pulando até o "
                          "NSU %1: use \"Atualizar Último NSU\" e informe %1 (a alteração fica registrada no Log). "
                          "Uma nota pulada entra por \"Baixar Nota pela Chave\" ou pelo XML do fornecedor "
                          "(\"Importa XML\").")
        .arg(ANSU);
}

// A number of up to 15 digits (an NSU), else nothing.
std::optional<qulonglong> NumeroNSU(const QString& ANSU)
{
    bool ok = false;
    const qulonglong numero = ANSU.trimmed().toULongLong(&ok);
    if (!ok || ANSU.trimmed().size() > 15)
        return std::nullopt;
    return numero;
}

} // namespace

TDistribuicaoEntrada::TDistribuicaoEntrada(db::Database& ABanco, fiscal::TFiscalNFe& AFiscalNFe,
                                           TImportacaoCompraXML& AImportacao)
    : FBanco(ABanco), FFiscalNFe(AFiscalNFe), FImportacao(AImportacao)
{
    FImportacao.ConsultarSefaz = [this](const QString& AChave) {
        if (!FBaixando)
            ConfigurarNFe();
        return TConferenciaNFeFornecedor::ConsultarSefaz(FFiscalNFe, AChave);
    };
}

QString TDistribuicaoEntrada::PastaTemporaria()
{
    const QString pasta = core::pathUnderBase(QStringLiteral("Temp"));
    QDir().mkpath(pasta);
    return pasta;
}

QString TDistribuicaoEntrada::PastaEntrada()
{
    return core::pathUnderBase(QStringLiteral("ENTRADA"));
}

bool TDistribuicaoEntrada::ChaveValida(const QString& AChave)
{
    static const QRegularExpression chave(QStringLiteral("^[0-9]{44}$"));
    return chave.match(AChave).hasMatch();
}

QString TDistribuicaoEntrada::ArquivoDaChave(const QString& AChave)
{
    if (!ChaveValida(AChave))
        throw core::ArgumentError(kChaveInvalida);
    return PastaEntrada() + QLatin1Char('/') + AChave.mid(6, 14) + QStringLiteral("/20") + AChave.mid(2, 2)
           + QLatin1Char('/') + AChave.mid(4, 2) + QLatin1Char('/') + AChave + QStringLiteral("-nfe.xml");
}

void TDistribuicaoEntrada::Logar(const QString& ALinha)
{
    if (OnLog)
        OnLog(ALinha);
}

void TDistribuicaoEntrada::Mostrar(ui::MessageIcon AIcone, const QString& ATexto)
{
    MostrarEntrada(AIcone, ATexto, OnLog);
}

void TDistribuicaoEntrada::TratarCancelamento(const QString& AXmlEvento)
{
    const QString chave = ChaveCancelada(AXmlEvento);
    if (chave.isEmpty())
        return;
    for (const TCompraCancelada& compra : TSituacaoCompra(FBanco).MarcarCancelada(chave))
        Mostrar(ui::MessageIcon::Warning, TSituacaoCompra::TextoCancelada(compra));
}

TSituacaoNFeFornecedor TDistribuicaoEntrada::ConsultarSituacao(int ACompra)
{
    const TSituacaoConsultada situacao = TSituacaoCompra(FBanco).Consultar(ACompra, FImportacao.ConsultarSefaz);
    const bool aviso = situacao.Situacao != TSituacaoNFeFornecedor::Autorizada && situacao.TemChave;
    Mostrar(aviso ? ui::MessageIcon::Warning : ui::MessageIcon::Information, situacao.Texto);
    return situacao.Situacao;
}

void TDistribuicaoEntrada::ConfigurarNFe()
{
    // As the database holds them now: a setting saved on another terminal holds here at once.
    app::SessaoEmpresa().RecarregarEmpresa();
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    FFiscalNFe.SSL().DescarregarCertificado();
    FFiscalNFe.NotasFiscais().Clear();
    // The component's own report of a failed request (its internal and HTTP codes, the library's
    // words) is logged as the one-message routine words it.
    FFiscalNFe.OnGerarLog = [this](const QString& ALinha, bool&) {
        Logar(ALinha.contains(QLatin1String("Erro Interno:")) ? fiscal::TMensagemSefaz::Falha(ALinha) : ALinha);
    };

    fiscal::TConfiguracoesNFe& cfg = FFiscalNFe.Configuracoes();
    fiscal::TGeralConfNFe& geral = cfg.Geral();
    geral.setModeloDF(fiscal::TnfModeloDF::moNFe);
    geral.VersaoDF = fiscal::TnfVersaoDF::ve400;
    const int qrcode = app::SessaoEmpresa().TerminalAtual().NFCE_QRCODE;
    geral.VersaoQRCode = qrcode >= 0 && qrcode <= static_cast<int>(fiscal::TnfVersaoQrCode::veqr300)
                             ? static_cast<fiscal::TnfVersaoQrCode>(qrcode)
                             : fiscal::TnfVersaoQrCode::veqr000;

    const app::TSegredosEmpresa segredos = app::TSegredosEmpresa::Ler(empresa);
    cfg.Certificados().setArquivoPFX(empresa.NFE_CERTIFICADO_LOCAL);
    cfg.Certificados().setNumeroSerie(empresa.NFE_CERTIFICADO_NUMSERIE);
    cfg.Certificados().setSenha(segredos.SenhaCertificado.toUtf8());
    geral.setIdCSC(empresa.NFCE_IDCSC);
    geral.setCSC(segredos.CSC);

    fiscal::TWebServicesConf& ws = cfg.WebServices();
    ws.Ambiente = app::TUtilitariosCertificado::AmbienteEmpresa(empresa.NFE_AMBIENTE);
    ws.setUF(empresa.END_UF.trimmed().toUpper());
    ws.AguardarConsultaRet = 5000;
    ws.setTimeOut(18000);
    ws.setIntervaloTentativas(3000);
    ws.setTentativas(10);
    ws.AjustaAguardaConsultaRet = true;
    ws.Visualizar = false;
    ws.QuebradeLinha = QStringLiteral("|");
    ws.TimeZoneConf = {toolkit::ModoFusoHorario::tzUF, {}};
    geral.ExibirErroSchema = false;
    geral.setFormatoAlerta(QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%"));
    geral.setFormaEmissao(fiscal::TFiscalTipoEmissao::teNormal);
    geral.AtualizarXMLCancelado = true;

    fiscal::TArquivosConfNFe& arquivos = cfg.Arquivos();
    arquivos.setPathSchemas(core::pathUnderBase(QStringLiteral("Schemas/NFe")));
    arquivos.setPathSalvar(PastaEntrada());
    // Received documents go below the entry folder by emitter CNPJ and the year and month of
    // issue: the folder the access key names, where the import looks for them.
    arquivos.DownloadDFe.PathDownload = PastaEntrada();
    arquivos.SepararPorCNPJ = true;
    arquivos.SepararPorAno = true;
    arquivos.setSepararPorMes(true);
    arquivos.EmissaoPathNFe = true;
    arquivos.SalvarApenasNFeProcessadas = true;

    app::TUtilitariosCertificado::SetCertificadoDigital(FFiscalNFe, empresa.NFE_SSL_TIPO);
    app::TUtilitariosCertificado::SetCertificadoSeguranca(FFiscalNFe, empresa.NFE_TSL_TIPO);

    // The certificate is looked for where the company keeps it (the PFX file or the store), and
    // missing only when it cannot be loaded from there.
    try {
        FFiscalNFe.SSL().CarregarCertificado();
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("Certificado digital: ") + core::messageOf(erro));
        ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Certificado digital"),
                                QStringLiteral("Atenção: Certificado digital não encontrado. \r\nInforme Certificado e "
                                               "senha no sistema Tolv\r\n1. Menu Configurações.\r\n2. Certificado e "
                                               "Email.\r\n--Certificado Digital--"));
    }
}

void TDistribuicaoEntrada::LimparArquivosDistribuicao()
{
    try {
        QDir pasta(PastaTemporaria());
        const QStringList arquivos = pasta.entryList({QStringLiteral("*-dist-dfe.xml"), QStringLiteral("*-con-dist-dfe.xml")},
                                                     QDir::Files);
        for (const QString& arquivo : arquivos)
            pasta.remove(arquivo);
    } catch (...) {
    }
}

bool TDistribuicaoEntrada::ImportarDistribuicaoChave(const QString& AChaveDigitada)
{
    const QString chave = AChaveDigitada.trimmed();
    if (!ChaveValida(chave)) {
        Mostrar(ui::MessageIcon::Warning, kChaveInvalida);
        return false;
    }

    // A note already entered is told as on the other roads, with nothing downloaded or written.
    // One already posted is asked its situation first: the supplier may have cancelled it since.
    if (FImportacao.ChaveJaImportada(chave)) {
        const int lancada = TSituacaoCompra(FBanco).CompraLancadaDaChave(chave);
        if (lancada == 0) {
            Mostrar(ui::MessageIcon::Warning, TImportacaoCompraXML::TextoNotaJaImportada() + IdentificacaoDocumento({}, chave));
            return false;
        }
        const TSituacaoConsultada situacao = TSituacaoCompra(FBanco).Consultar(lancada, FImportacao.ConsultarSefaz);
        if (situacao.Situacao == TSituacaoNFeFornecedor::Cancelada)
            Mostrar(ui::MessageIcon::Warning, situacao.Texto);
        else
            Mostrar(ui::MessageIcon::Warning, TImportacaoCompraXML::TextoNotaJaImportada()
                                                  + QStringLiteral(" A compra %1 já foi lançada no estoque.\r\n").arg(lancada)
                                                  + situacao.Texto);
        return false;
    }
    return BaixarPelaChave(chave, false) == TDesfechoChave::Importada;
}

TDistribuicaoEntrada::TDesfechoChave TDistribuicaoEntrada::BaixarPelaChave(const QString& AChave, bool AResumoRecebido)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    fiscal::TArquivosConfNFe& arquivos = FFiscalNFe.Configuracoes().Arquivos();
    const QScopedValueRollback baixando(FBaixando, true);
    {
        TRestauraArquivos restaura(arquivos, [this] { LimparArquivosDistribuicao(); });
        // The service's message files land in the temporary folder; the document is written here,
        // after the user agreed.
        arquivos.setPathSalvar(PastaTemporaria());
        arquivos.Salvar = false;
        // A summary is all SEFAZ hands the recipient until it registers the "Ciência da Operação":
        // once that is registered (asked once), the key is asked again for the complete document.
        bool cienciaRegistrada = false;
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            // A summary the NSU road received goes straight to the Ciência.
            bool resumo = tentativa == 0 && AResumoRecebido;
            try {
                bool ilegivel = false;
                if (!resumo) {
                    Logar(QStringLiteral("Tentando baixar XML via Distribuição DFe..."));
                    FFiscalNFe.DistribuicaoDFePorChaveNFe(empresa.END_IDUF, empresa.CNPJ, AChave);
                    const fiscal::TRetDistDFeInt& retorno = FFiscalNFe.WebServices().DistribuicaoDFe().retDistDFeInt();
                    // A document that did not read is told with its NSU; nothing of it is used.
                    ilegivel = !retorno.NSUIlegivel.isEmpty();
                    if (ilegivel)
                        Mostrar(ui::MessageIcon::Warning, DocumentoIlegivel(retorno) + IdentificacaoDocumento({}, AChave)
                                                              + QStringLiteral("\r\nConsulte a chave de novo mais tarde."));
                    if (retorno.docZip.Count() == 0) {
                        if (!ilegivel)
                            Mostrar(ui::MessageIcon::Information, QStringLiteral("Nenhum documento encontrado para esta chave."));
                        return TDesfechoChave::Pendente;
                    }
                    // Copied: an import reuses the component.
                    std::vector<std::pair<QString, QString>> documentos; // NSU, XML
                    for (const fiscal::TdocZipCollectionItem& item : retorno.docZip)
                        documentos.emplace_back(item.NSU, item.XML);

                    for (const auto& [nsu, xml] : documentos) {
                        const QString tamanho = QString::number(xml.size());
                        Logar(QStringLiteral("Documento encontrado - NSU: ") + nsu);
                        Logar(QStringLiteral("Tamanho XML: ") + tamanho + QStringLiteral(" chars"));
                        if (DocumentoCompleto(xml)) {
                            Logar(QStringLiteral("XML completo (nfeProc) encontrado!"));
                            if (!ui::presenter().question(QStringLiteral("Confirmação"),
                                                          QStringLiteral("XML completo localizado!")
                                                              + IdentificacaoDocumento({}, AChave) + QStringLiteral("\r\n")
                                                              + QStringLiteral("Tamanho: ") + tamanho
                                                              + QStringLiteral(" caracteres") + QStringLiteral("\r\n")
                                                              + QStringLiteral("\r\n")
                                                              + QStringLiteral("Deseja importar este XML para o sistema?"))) {
                                Logar(QStringLiteral("Importação cancelada pelo usuário"));
                                Mostrar(ui::MessageIcon::Information, QStringLiteral("Importação cancelada."));
                                return TDesfechoChave::Pendente;
                            }
                            try {
                                GravarDocumento(AChave, xml);
                                if (FImportacao.ImportarXMLDistribuicao(AChave + QStringLiteral("-nfe.xml"))) {
                                    EsquecerRecusaCiencia(AChave);
                                    Mostrar(ui::MessageIcon::Information, QStringLiteral("XML importado com sucesso!"));
                                    return TDesfechoChave::Importada;
                                }
                                // Refused for what it is, it never becomes a purchase: its XML stays
                                // where it was written.
                                return FImportacao.Recusada() ? TDesfechoChave::Descartada : TDesfechoChave::Pendente;
                            } catch (const std::exception& erro) {
                                Mostrar(ui::MessageIcon::Error, QStringLiteral("Erro ao importar: ") + core::messageOf(erro));
                            }
                        } else if (xml.contains(QLatin1String("<resNFe"))) {
                            Logar(QStringLiteral("Apenas resumo (resNFe) encontrado - não será importado"));
                            // A note of entry its emitter issued is refused on every road: no
                            // Ciência is asked or sent for it.
                            if (ResumoDeEntrada(xml)) {
                                Mostrar(ui::MessageIcon::Warning, TextoResumoSemCompra(AChave, xml, GuardarResumo(AChave, xml))
                                                                      + IdentificacaoDocumento({}, AChave));
                                return TDesfechoChave::Descartada;
                            }
                            resumo = true;
                        } else {
                            Logar(QStringLiteral("Tipo de documento desconhecido"));
                            Logar(QStringLiteral("Início do XML: ") + xml.left(100));
                            Mostrar(ui::MessageIcon::Information,
                                    QStringLiteral("Documento de tipo desconhecido localizado!\r\nNão é possível importar este "
                                                   "tipo de documento."));
                        }
                    }
                }
                // A Ciência SEFAZ answered before (to any terminal) is not asked again: registered,
                // the complete document is asked for; refused for the note itself, the note never
                // comes; refused for a cause the shop mends (or SEFAZ's own), it is sent again
                // unasked (the user agreed to it once), since the cause may be gone.
                bool perguntar = true;
                if (resumo && !cienciaRegistrada) {
                    if (const std::optional<int> guardada = CienciaGuardada(AChave)) {
                        if (CienciaAceita(*guardada)) {
                            Logar(QStringLiteral("Ciência da Operação já registrada para esta chave; baixando o XML "
                                                 "completo..."));
                            cienciaRegistrada = true;
                            continue;
                        }
                        if (RecusaDaNota(*guardada)) {
                            const QString recusada =
                                QStringLiteral("A SEFAZ já recusou a Ciência da Operação desta NF-e (código %1): ela não "
                                               "é enviada de novo, e a nota não pode ser baixada.")
                                    .arg(*guardada);
                            // The NSU road told it when SEFAZ refused it; the key typed again is told.
                            if (AResumoRecebido)
                                Logar(recusada + IdentificacaoDocumento({}, AChave));
                            else
                                Mostrar(ui::MessageIcon::Warning, recusada + IdentificacaoDocumento({}, AChave));
                            return TDesfechoChave::Descartada;
                        }
                        Logar(QStringLiteral("A SEFAZ recusou antes a Ciência da Operação desta chave (código %1); "
                                             "enviando de novo...")
                                  .arg(*guardada));
                        perguntar = false;
                    }
                }
                if (resumo && !cienciaRegistrada) {
                    if (perguntar
                        && !ui::presenter().question(QStringLiteral("Ciência da Operação"),
                                                     QStringLiteral("A SEFAZ só entregou o resumo desta NF-e: o XML completo "
                                                                    "é liberado ao destinatário depois que ele registra a "
                                                                    "Ciência da Operação.")
                                                         + IdentificacaoDocumento({}, AChave)
                                                         + QStringLiteral("\r\n\r\nRegistrar a Ciência da Operação na "
                                                                          "SEFAZ e baixar o XML completo agora?"))) {
                        Mostrar(ui::MessageIcon::Information, kApenasResumo + IdentificacaoDocumento({}, AChave));
                        return TDesfechoChave::Pendente;
                    }
                    switch (RegistrarCiencia(AChave)) {
                    case TCienciaEnviada::Registrada: break;
                    case TCienciaEnviada::Recusada: return TDesfechoChave::Descartada;
                    case TCienciaEnviada::NaoEnviada: return TDesfechoChave::Pendente;
                    }
                    cienciaRegistrada = true;
                    Logar(QStringLiteral("Ciência da Operação registrada; baixando o XML completo..."));
                    continue;
                }
                if (resumo) {
                    Mostrar(ui::MessageIcon::Information,
                            QStringLiteral("A Ciência da Operação desta NF-e foi registrada, mas a SEFAZ ainda não liberou o "
                                           "XML completo.")
                                + IdentificacaoDocumento({}, AChave)
                                + QStringLiteral("\r\nUse \"Baixar Nota pela Chave\" de novo em alguns minutos."));
                    return TDesfechoChave::Pendente;
                }
                if (!ilegivel)
                    Mostrar(ui::MessageIcon::Information,
                            QStringLiteral("Nenhum XML completo encontrado para importação.\r\nAguarde a liberação do XML "
                                           "completo pela SEFAZ."));
            } catch (const fiscal::EFiscalDFeException& erro) {
                const fiscal::TRetDistDFeInt& retorno = FFiscalNFe.WebServices().DistribuicaoDFe().retDistDFeInt();
                if (retorno.cStat == 656)
                    Mostrar(ui::MessageIcon::Warning, ConsumoIndevido(retorno.cStat, retorno.xMotivo, empresa.END_UF));
                else
                    Mostrar(ui::MessageIcon::Error, FalhaDaChave(erro, AChave));
            } catch (const std::exception& erro) {
                Mostrar(ui::MessageIcon::Error, FalhaDaChave(erro, AChave));
            }
            break;
        }
    }
    return TDesfechoChave::Pendente;
}

TDistribuicaoEntrada::TCienciaEnviada TDistribuicaoEntrada::RegistrarCiencia(const QString& AChave)
{
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    FFiscalNFe.EventoNFe().Evento.Clear();
    fiscal::evento::TInfEvento& evento = FFiscalNFe.EventoNFe().Evento.New().InfEvento;
    evento.CNPJ = toolkit::SomenteNumeros(empresa.CNPJ);
    evento.dhEvento = core::Agora();
    evento.tpEvento = fiscal::TFiscalTipoEvento::teManifDestCiencia;
    evento.chNFe = AChave;
    evento.nSeqEvento = 1;
    bool ok = false;
    qint64 lote = app::TUtilitarios::GerarLoteNFe().toLongLong(&ok);
    if (!ok)
        lote = 1;
    Logar(QStringLiteral("Registrando a Ciência da Operação..."));
    try {
        FFiscalNFe.EnviarEvento(lote);
    } catch (const std::exception& erro) {
        const fiscal::TRetEventoNFe& retorno = FFiscalNFe.WebServices().EnvEvento().EventoRetorno();
        if (retorno.retEvento.Count() == 0) {
            Mostrar(ui::MessageIcon::Error, QStringLiteral("A Ciência da Operação não foi registrada: ")
                                                + fiscal::TMensagemSefaz::Falha(FFiscalNFe, erro)
                                                + IdentificacaoDocumento({}, AChave));
            return TCienciaEnviada::NaoEnviada;
        }
    }
    const fiscal::TRetEventoNFe& retorno = FFiscalNFe.WebServices().EnvEvento().EventoRetorno();
    int cStat = retorno.cStat;
    QString motivo = retorno.xMotivo;
    const bool respondido = retorno.retEvento.Count() > 0;
    if (respondido) {
        cStat = retorno.retEvento[0].RetInfEvento.cStat;
        motivo = retorno.retEvento[0].RetInfEvento.xMotivo;
    }
    // 573: the same event registered before (an earlier try, another terminal): said as such.
    if (CienciaAceita(cStat)) {
        GuardarCiencia(AChave, cStat);
        if (cStat == 573)
            Mostrar(ui::MessageIcon::Information,
                    QStringLiteral("A Ciência da Operação desta NF-e já estava registrada na SEFAZ (573 - %1).")
                            .arg(motivo.trimmed())
                        + IdentificacaoDocumento({}, AChave));
        return TCienciaEnviada::Registrada;
    }
    // A refusal about the note itself (a note its supplier cancelled since, say) is the same at every
    // try: kept, and never sent again. Any other (the shop's certificate, signature, environment,
    // SEFAZ's own failure, a lot refused whole) passes once mended: the note stays pending, and
    // the user is told what to mend once per cause (the code is kept for that).
    const QString recusa =
        QStringLiteral("A SEFAZ não registrou a Ciência da Operação: %1 - %2").arg(cStat).arg(motivo.trimmed())
        + IdentificacaoDocumento({}, AChave);
    if (respondido && RecusaDaNota(cStat)) {
        GuardarCiencia(AChave, cStat);
        Mostrar(ui::MessageIcon::Warning,
                recusa + QStringLiteral("\r\nA Ciência não é enviada de novo, e a nota não é importada."));
        return TCienciaEnviada::Recusada;
    }
    const std::optional<int> anterior = CienciaGuardada(AChave);
    if (cStat > 0)
        GuardarCiencia(AChave, cStat);
    if (anterior == cStat)
        Logar(recusa + QStringLiteral(" (a mesma recusa da tentativa anterior)"));
    else
        Mostrar(ui::MessageIcon::Warning, recusa + QStringLiteral("\r\n") + ComoCorrigirCiencia(cStat));
    return TCienciaEnviada::NaoEnviada;
}

bool TDistribuicaoEntrada::CienciaAceita(int ACStat)
{
    return ACStat == 135 || ACStat == 136 || ACStat == 573;
}

std::optional<int> TDistribuicaoEntrada::CienciaGuardada(const QString& AChave)
{
    const QString cnpj = toolkit::SomenteNumeros(app::SessaoEmpresa().DadosEmpresa().CNPJ);
    const auto linhas = db::readRows(FBanco,
                                     QStringLiteral("SELECT CSTAT FROM NFE_CIENCIA_REGISTRADA WHERE CNPJ = :CNPJ AND "
                                                    "CHAVE = :CHAVE"),
                                     {{QStringLiteral("CNPJ"), cnpj}, {QStringLiteral("CHAVE"), AChave}});
    if (linhas.isEmpty())
        return std::nullopt;
    // A row of before the refusals were kept is a registration.
    const QVariant codigo = linhas.first().value(QStringLiteral("CSTAT"));
    return codigo.isNull() ? 135 : codigo.toInt();
}

void TDistribuicaoEntrada::EscreverCiencia(const QString& ASql, const QString& AChave, std::optional<int> ACStat,
                                           const QString& AFalha)
{
    const QString cnpj = toolkit::SomenteNumeros(app::SessaoEmpresa().DadosEmpresa().CNPJ);
    try {
        app::EmTransacaoPropriaRepetindo(FBanco, [&](db::Transaction& t) {
            db::Query q(FBanco, t, ASql);
            q.setString(QStringLiteral("CNPJ"), cnpj);
            q.setString(QStringLiteral("CHAVE"), AChave);
            if (ACStat)
                q.setInt(QStringLiteral("CSTAT"), *ACStat);
            q.execute();
        });
    } catch (const std::exception& erro) {
        Logar(AFalha + core::messageOf(erro));
    }
}

void TDistribuicaoEntrada::GuardarCiencia(const QString& AChave, int ACStat)
{
    // SEFAZ holds the Ciência; only asking again is at stake when it is not kept.
    EscreverCiencia(QStringLiteral("UPDATE OR INSERT INTO NFE_CIENCIA_REGISTRADA (CNPJ, CHAVE, CSTAT) "
                                   "VALUES (:CNPJ, :CHAVE, :CSTAT) MATCHING (CNPJ, CHAVE)"),
                    AChave, ACStat, QStringLiteral("A Ciência registrada não foi guardada: "));
}

void TDistribuicaoEntrada::EsquecerRecusaCiencia(const QString& AChave)
{
    // The purchase is in: a refusal left behind is never read for it again.
    EscreverCiencia(QStringLiteral("DELETE FROM NFE_CIENCIA_REGISTRADA WHERE CNPJ = :CNPJ AND CHAVE = :CHAVE "
                                   "AND CSTAT NOT IN (135, 136, 573)"),
                    AChave, std::nullopt, QStringLiteral("A recusa da Ciência guardada não foi apagada: "));
}

QString TDistribuicaoEntrada::FalhaDaChave(const std::exception& AErro, const QString& AChave)
{
    // A connection that failed is told in words, not in the transport's codes; the box's heading
    // says it is an error.
    return fiscal::TMensagemSefaz::Falha(FFiscalNFe, AErro) + IdentificacaoDocumento({}, AChave);
}

void TDistribuicaoEntrada::DistrDFePorUltNSU()
{
    const QScopedValueRollback baixando(FBaixando, true);
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    QString enviado = empresa.NFE_ULTNSU.trimmed();
    if (enviado.isEmpty())
        enviado = QStringLiteral("000");
    fiscal::TDistribuicaoDFe& distribuicao = FFiscalNFe.WebServices().DistribuicaoDFe();
    try {
        FFiscalNFe.DistribuicaoDFePorUltNSU(empresa.END_IDUF, empresa.CNPJ, enviado);
    } catch (const fiscal::EFiscalDFeException& erro) {
        // Excessive use is an answer like the others: its ultNSU is where the next query starts.
        // An answer refused whole (or not read) leaves the last NSU, and the log says so.
        if (distribuicao.retDistDFeInt().cStat != 656) {
            const QString mantido = QStringLiteral("Último NSU mantido em ") + enviado + QLatin1Char('.');
            Logar(fiscal::TMensagemSefaz::Falha(FFiscalNFe, erro));
            Logar(mantido);
            // An answer refused whole comes back the same at the next query: told with the way past.
            const fiscal::TRetDistDFeInt& recusada = distribuicao.retDistDFeInt();
            const auto ate = NumeroNSU(recusada.ultNSU);
            const auto de = NumeroNSU(enviado);
            if (!recusada.Recusa.isEmpty() && ate && de && *ate > *de) {
                const QString seguir = ComoSeguir(recusada.ultNSU.trimmed().rightJustified(15, QLatin1Char('0')));
                Logar(seguir);
                throw core::Error(core::messageOf(erro) + QStringLiteral("\r\nÚltimo NSU mantido em ") + enviado
                                  + QStringLiteral(": a próxima consulta pede os mesmos documentos.\r\n") + seguir);
            }
            if (fiscal::TMensagemSefaz::DoTransporte(erro))
                throw core::Error(fiscal::TMensagemSefaz::Falha(FFiscalNFe, erro) + QStringLiteral("\r\n") + mantido);
            // Any other answer refused whole is told with the NSU the next query starts from.
            if (core::messageOf(erro) == recusada.Recusa)
                throw fiscal::EFiscalDFeException(core::messageOf(erro) + QStringLiteral("\r\n") + mantido);
            throw;
        }
    }
    const fiscal::TRetDistDFeInt& retorno = distribuicao.retDistDFeInt();
    // Copied: the imports ask SEFAZ through the same component. An answer read only up to a
    // document that did not read goes on from just before that document.
    QString ultNSU = retorno.UltNSULido();
    const QString ilegivel = retorno.NSUIlegivel.isEmpty()
                                 ? QString()
                                 : DocumentoIlegivel(retorno)
                                       + QStringLiteral("\r\nDocumentos anteriores tratados: %1. Este e os seguintes (%2) "
                                                        "voltam na próxima consulta.")
                                             .arg(retorno.docZip.Count())
                                             .arg(retorno.DocumentosNaoLidos);
    const QString nsuIlegivel = retorno.NSUIlegivel.trimmed().rightJustified(15, QLatin1Char('0'));
    const int cStat = retorno.cStat;
    const QString xMotivo = retorno.xMotivo;

    // The last lot only when every document of it was read: one that did not read and the ones
    // after it are still owed.
    if (retorno.cStat == 137 || retorno.cStat == 656 || (retorno.ultNSU == retorno.maxNSU && ilegivel.isEmpty())) {
        if (retorno.cStat == 656) {
            Logar(QStringLiteral("Atenção...: Consumo indevido."));
            if (enviado != ultNSU)
                Logar(QStringLiteral("            ultNSU utilizado nesta consulta [") + enviado
                      + QStringLiteral("] é diferente ") + QStringLiteral("do ultNSU consultado na Sefaz [") + ultNSU
                      + QStringLiteral("]."));
        } else if (retorno.cStat == 137) {
            Logar(QStringLiteral("Atenção...: Não existem mais registros disponíveis."));
        } else {
            Logar(QStringLiteral("Atenção...: Este é o último lote de registros disponíveis para distribuição."));
        }
        Logar(kAtencaoAguarde);
        Logar(QStringLiteral(" "));
    }

    Logar(QStringLiteral("Qtde Documentos Retornados: ") + QString::number(retorno.docZip.Count()));
    Logar(QStringLiteral("Status....: ") + QString::number(retorno.cStat));
    Logar(QStringLiteral("Motivo....: ") + retorno.xMotivo);
    // The last NSU is the one read up to; the answer's own is named apart when a document stopped it.
    Logar(QStringLiteral("Último NSU: ") + ultNSU);
    if (ultNSU != retorno.ultNSU)
        Logar(QStringLiteral("NSU final da resposta: ") + retorno.ultNSU + QStringLiteral(" (lido só até o NSU ") + ultNSU
              + QStringLiteral(")"));
    Logar(QStringLiteral("Máximo NSU: ") + retorno.maxNSU);
    Logar(QStringLiteral(" "));
    Logar(QStringLiteral("Documentos Retornados:"));

    std::vector<TDocumentoRecebido> documentos;
    for (const fiscal::TdocZipCollectionItem& item : retorno.docZip)
        documentos.push_back(
            {item.schema, item.NSU, item.resDFe.chDFe, item.resEvento.chDFe, item.procEvento.Id, item.XML, item.resDFe.cSitDFe});

    // The notes whose cancellation by their supplier came in this same answer: no purchase, and no
    // Ciência is sent for them (SEFAZ would refuse it).
    QSet<QString> canceladas;
    for (const TDocumentoRecebido& doc : documentos)
        if (doc.schema == fiscal::TSchemaDFe::schresEvento || doc.schema == fiscal::TSchemaDFe::schprocEventoNFe)
            if (const QString chave = ChaveCancelada(doc.XML); !chave.isEmpty())
                canceladas.insert(chave);

    struct TResumo
    {
        QString NSU, Chave, XML;
    };
    std::vector<TResumo> resumos;
    int i = 0;
    for (const TDocumentoRecebido& doc : documentos) {
        const QString prefixo = QString::number(++i) + QStringLiteral(" NSU: ") + doc.NSU;
        switch (doc.schema) {
        case fiscal::TSchemaDFe::schresNFe:
            Logar(prefixo + QStringLiteral(" (Resumo Nota) Chave: ") + doc.chDFe);
            // A note SEFAZ reports denied or cancelled is no purchase to bring, nor one of entry its
            // emitter issued: kept, and the last NSU goes past them.
            if (doc.situacao != fiscal::TSituacaoDFe::snAutorizado) {
                Logar(QStringLiteral("Resumo do NSU ") + doc.NSU + QStringLiteral(": NF-e denegada ou cancelada na SEFAZ, não "
                                                                                 "é importada."));
                GuardarResumo(doc.chDFe, doc.XML);
            } else if (canceladas.contains(doc.chDFe)) {
                Logar(QStringLiteral("Resumo do NSU ") + doc.NSU + QStringLiteral(": NF-e cancelada pelo fornecedor (o "
                                                                                 "cancelamento veio na mesma consulta), não "
                                                                                 "é importada nem recebe a Ciência."));
                GuardarResumo(doc.chDFe, doc.XML);
            } else if (ResumoDeEntrada(doc.XML)) {
                Mostrar(ui::MessageIcon::Warning, TextoResumoSemCompra(doc.chDFe, doc.XML, GuardarResumo(doc.chDFe, doc.XML))
                                                      + IdentificacaoDocumento(doc.NSU, doc.chDFe));
            } else {
                resumos.push_back({doc.NSU, doc.chDFe, doc.XML});
            }
            break;
        case fiscal::TSchemaDFe::schresEvento:
            Logar(prefixo + QStringLiteral(" (Resumo Evento) Chave: ") + doc.chEvento);
            TratarCancelamento(doc.XML);
            break;
        case fiscal::TSchemaDFe::schprocNFe:
            // The key becomes the file name: nothing else is looked for.
            Logar(prefixo + QStringLiteral(" (Nota Completa) Chave: ") + doc.chDFe);
            if (!ChaveValida(doc.chDFe)) {
                Mostrar(ui::MessageIcon::Warning, kChaveInvalida + IdentificacaoDocumento(doc.NSU, doc.chDFe));
                break;
            }
            // The document is imported from where the import looks for it, whatever folder the
            // component chose for its own copy: its checks then say why it is refused.
            try {
                if (DocumentoCompleto(doc.XML))
                    GravarDocumento(doc.chDFe, doc.XML);
                FImportacao.ImportarXMLDistribuicao(doc.chDFe + QStringLiteral("-nfe.xml"),
                                                    IdentificacaoDocumento(doc.NSU, doc.chDFe));
            } catch (const std::exception& erro) {
                const QString texto = core::messageOf(erro) + IdentificacaoDocumento(doc.NSU, doc.chDFe);
                Logar(texto);
                throw core::Error(texto);
            }
            break;
        case fiscal::TSchemaDFe::schprocEventoNFe:
            Logar(prefixo + QStringLiteral(" (Evento Completo) ID: ") + doc.IdEvento);
            TratarCancelamento(doc.XML);
            break;
        default:
            Logar(prefixo + QStringLiteral(" (Documento não tratado)"));
            break;
        }
    }

    // A summary becomes its document by the key road: the Ciência offered and sent, the complete
    // document downloaded and imported. One that did not become a purchase but may still become
    // one holds the last NSU just before it, so the next query brings it again until its document
    // is in; one that never will is passed.
    std::optional<qulonglong> retido;
    QString nsuRetido;
    for (const auto& [nsu, chave, xml] : resumos) {
        if (!ChaveValida(chave)) {
            Mostrar(ui::MessageIcon::Warning, kChaveInvalida + IdentificacaoDocumento(nsu, chave));
            continue;
        }
        if (FImportacao.ChaveJaImportada(chave)) {
            Logar(QStringLiteral("Resumo do NSU ") + nsu + QStringLiteral(": nota já importada") + IdentificacaoDocumento({}, chave));
            continue;
        }
        Logar(QStringLiteral("Resumo do NSU ") + nsu + QStringLiteral(": buscando a nota completa pela chave ") + chave);
        const TDesfechoChave desfecho = BaixarPelaChave(chave, true);
        if (desfecho == TDesfechoChave::Importada || FImportacao.ChaveJaImportada(chave))
            continue;
        // Never a purchase (told once, when it was found so): the next query starts after it.
        if (desfecho == TDesfechoChave::Descartada) {
            // Its XML is kept: the complete document where the download wrote it, else its summary.
            if (!QFileInfo::exists(ArquivoDaChave(chave)))
                GuardarResumo(chave, xml);
            Logar(QStringLiteral("Resumo do NSU ") + nsu + QStringLiteral(": a nota não é importada; o último NSU passa dele.")
                  + IdentificacaoDocumento({}, chave));
            continue;
        }
        const auto numero = NumeroNSU(nsu);
        if (numero && *numero > 0 && (!retido || *numero - 1 < *retido)) {
            retido = *numero - 1;
            nsuRetido = nsu.trimmed().rightJustified(15, QLatin1Char('0'));
        }
    }

    // Every document read was handled: the next query starts after them. An answer that
    // would take the last NSU back (656 may bring 0) leaves it: asking again from an NSU already
    // read would bring the whole history again, and asking with a wrong one is what 656 punishes.
    const auto anterior = NumeroNSU(enviado);
    auto recebido = NumeroNSU(ultNSU);
    if (retido && recebido && *retido < *recebido) {
        recebido = retido;
        ultNSU = QString::number(*retido).rightJustified(15, QLatin1Char('0'));
    }
    QString guardado = enviado;
    if (recebido && (!anterior || *recebido > *anterior)) {
        GravarUltimoNSU(ultNSU);
        guardado = ultNSU;
    } else if (recebido != anterior) {
        Logar(QStringLiteral("Último NSU mantido em ") + enviado + QStringLiteral(": a resposta trouxe [") + ultNSU
              + QStringLiteral("]."));
    }

    // What ends the query is told where the user looks, not only in the log.
    if (retido)
        Mostrar(ui::MessageIcon::Information,
                QStringLiteral("A nota completa do resumo do NSU %1 ainda não foi importada: o último NSU ficou em %2, e "
                               "a próxima consulta traz o resumo de novo.")
                    .arg(nsuRetido, guardado));
    if (!ilegivel.isEmpty())
        Mostrar(ui::MessageIcon::Warning, ilegivel + QStringLiteral("\r\nÚltimo NSU: ") + guardado + QStringLiteral("\r\n")
                                              + ComoSeguir(nsuIlegivel));
    if (cStat == 656)
        Mostrar(ui::MessageIcon::Warning,
                ConsumoIndevido(cStat, xMotivo, empresa.END_UF) + QStringLiteral("\r\nÚltimo NSU: ") + guardado);
    else if (cStat == 137)
        Mostrar(ui::MessageIcon::Information,
                QStringLiteral("Nenhum documento novo na SEFAZ (") + QString::number(cStat) + QStringLiteral(" - ") + xMotivo
                    + QStringLiteral(").\r\n") + ProximaConsulta(empresa.END_UF) + QStringLiteral("\r\nÚltimo NSU: ")
                    + guardado);
}

QString TDistribuicaoEntrada::GravarDocumento(const QString& AChave, const QString& AXml)
{
    const QString arquivo = ArquivoDaChave(AChave);
    if (!QDir().mkpath(QFileInfo(arquivo).absolutePath()))
        throw core::FileError(QStringLiteral("Não foi possível criar a pasta: ") + QFileInfo(arquivo).absolutePath());
    core::GravarArquivoInteiro(arquivo, AXml.toUtf8());
    Logar(QStringLiteral("XML salvo em: ") + arquivo);
    return arquivo;
}

QString TDistribuicaoEntrada::GuardarResumo(const QString& AChave, const QString& AXml)
{
    if (!ChaveValida(AChave))
        return {};
    QString arquivo = ArquivoDaChave(AChave);
    arquivo.replace(arquivo.size() - 8, 8, QStringLiteral("-resNFe.xml"));
    try {
        if (!QDir().mkpath(QFileInfo(arquivo).absolutePath()))
            throw core::FileError(QStringLiteral("Não foi possível criar a pasta: ") + QFileInfo(arquivo).absolutePath());
        core::GravarArquivoInteiro(arquivo, AXml.toUtf8());
    } catch (const std::exception& erro) {
        Logar(QStringLiteral("O resumo não foi guardado: ") + core::messageOf(erro));
        return {};
    }
    Logar(QStringLiteral("Resumo salvo em: ") + arquivo);
    return arquivo;
}

void TDistribuicaoEntrada::GravarUltimoNSU(const QString& ANSU)
{
    {
        app::TTransacaoIniciada transacao(FBanco);
        app::TUtilitarios::GetNumeroultNSU(*transacao, ANSU);
        transacao.Confirmar();
    }
    app::SessaoEmpresa().DefinirEmpresaAtiva(app::SessaoEmpresa().DadosEmpresa().EMPRESA);
}

QString TDistribuicaoEntrada::UltimoNSU()
{
    const QString guardado = app::SessaoEmpresa().DadosEmpresa().NFE_ULTNSU.trimmed();
    return NumeroNSU(guardado) ? guardado.rightJustified(15, QLatin1Char('0')) : QStringLiteral("000000000000000");
}

bool TDistribuicaoEntrada::AtualizarUltimoNSU(const QString& ATexto)
{
    static const QRegularExpression nsu(QStringLiteral("^[0-9]{1,15}$"));
    const QString texto = ATexto.trimmed();
    if (!nsu.match(texto).hasMatch()) {
        Mostrar(ui::MessageIcon::Warning, kNSUInvalido);
        return false;
    }
    const QString atual = UltimoNSU();
    const QString novo = texto.rightJustified(15, QLatin1Char('0'));
    const qulonglong de = atual.toULongLong();
    const qulonglong para = novo.toULongLong();
    if (para == de) {
        Mostrar(ui::MessageIcon::Information, QStringLiteral("O último NSU já é ") + atual + QLatin1Char('.'));
        return false;
    }
    const QString primeiroPulado = QString::number(de + 1).rightJustified(15, QLatin1Char('0'));
    // One NSU skipped is named alone.
    const bool um = para == de + 1;
    const QString efeito =
        para > de ? (um ? QStringLiteral("O documento do NSU %1 não será trazido pela consulta: uma nota nele só entra por "
                                         "\"Baixar Nota pela Chave\" ou pelo XML do fornecedor (\"Importa XML\").")
                              .arg(novo)
                        : QStringLiteral("Os documentos dos NSU %1 a %2 não serão trazidos pela consulta: uma nota entre "
                                         "eles só entra por \"Baixar Nota pela Chave\" ou pelo XML do fornecedor "
                                         "(\"Importa XML\").")
                              .arg(primeiroPulado, novo))
                  : QStringLiteral("A próxima consulta traz de novo os documentos depois do NSU %1; os já importados são "
                                   "avisados como duplicados.")
                        .arg(novo);
    if (!ui::presenter().question(TituloEntrada(), QStringLiteral("Alterar o último NSU de %1 para %2?\r\n").arg(atual, novo)
                                                       + efeito,
                                  ui::DefaultAnswer::No)) {
        Logar(QStringLiteral("Último NSU mantido em ") + atual + QStringLiteral(": alteração para ") + novo
              + QStringLiteral(" não confirmada."));
        return false;
    }
    GravarUltimoNSU(novo);
    const QString registro =
        QStringLiteral("Último NSU alterado de %1 para %2 por %3 (código do usuário %4): ")
            .arg(atual, novo, app::SessaoUsuario().NomeUsuario())
            .arg(app::SessaoUsuario().UsuarioID())
        + (para > de ? (um ? QStringLiteral("NSU %1 pulado.").arg(novo)
                           : QStringLiteral("NSU %1 a %2 pulados.").arg(primeiroPulado, novo))
                     : QStringLiteral("documentos depois do NSU %1 consultados de novo.").arg(novo));
    Logar(registro);
    // Kept in the system log's table (its levels below error stay in the files alone), as the
    // other decision of this screen that lets a document go unchecked.
    app::TGerenciadorLog::LogarSistema(app::SessaoUsuario().UsuarioID(), QStringLiteral("SISTEMA"),
                                       QStringLiteral("ENTRADA-NFE"), QStringLiteral("ULTNSU_ALTERADO"), registro,
                                       app::TNivelLog::nlError);
    return true;
}

} // namespace tolv::invoices
