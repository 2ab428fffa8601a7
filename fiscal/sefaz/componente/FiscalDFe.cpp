/*
 * Joins the settings, the SSL facade and the services catalogue into one component and resolves
 * service addresses, schema files, output files and mail through them. The constructor builds the
 * settings and copies them into the facade. An address request loads the catalogue on first use,
 * follows links from section to section until an address turns up, then lets the schema folder
 * settle the layout version. Version arguments work both ways: the wanted version goes in and the
 * one found comes out. Failures are thrown as exceptions, and in Gravar and GerarException the log
 * handler may absorb them.
 */
#include "fiscal/sefaz/componente/FiscalDFe.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/componente/CatalogoServicos.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/net/DIVuZize.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// "encoding" within the first 50 characters and "utf-8" after it (letter case ignored).
bool DeclaraUTF8(const QString& XML)
{
    // A usual declaration such as <?xml version="1.0" encoding="UTF-8"?> takes 38 characters, so
    // it fits in the part examined, and a mention of UTF-8 deep in the document does not count.
    const QString inicio = XML.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"));
    return encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding) >= 0;
}

QString SemDeclaracao(QString XML)
{
    // A declaration without its closing ?> is left in place, since there is no telling where the
    // content begins.
    if (XML.startsWith(QLatin1String("<?xml"))) {
        const qsizetype fim = XML.indexOf(QLatin1String("?>"));
        if (fim >= 0)
            XML.remove(0, fim + 2);
    }
    return XML;
}

} // namespace

TFiscalDFe::TFiscalDFe(const TCriarConfiguracoes& CriarConfiguracoes)
    : FSSL(std::make_unique<TDFeSSL>())
    , FPIniParams(std::make_unique<CatalogoServicos>())
{
    // The builder receives a component still under construction: FSSL and the empty catalogue
    // exist, but FPConfiguracoes is null until the builder returns, so it must not call
    // Configuracoes().
    FPConfiguracoes = CriarConfiguracoes ? CriarConfiguracoes(*this) : std::make_unique<TConfiguracoes>(this);
    TConfiguracoes& c = *FPConfiguracoes;
    FSSL->setURLPFX(c.Certificados().URLPFX());
    FSSL->setArquivoPFX(c.Certificados().ArquivoPFX());
    FSSL->setDadosPFX(c.Certificados().DadosPFX());
    // While this constructor runs, virtual calls stop at this class, so an override in a derived
    // component takes no part here.
    FSSL->setNameSpaceURI(GetNameSpaceURI());
    FSSL->setNumeroSerie(c.Certificados().NumeroSerie());
    FSSL->setSenha(c.Certificados().Senha());
    FSSL->setProxyHost(c.WebServices().ProxyHost());
    FSSL->setProxyPass(c.WebServices().ProxyPass());
    FSSL->setProxyPort(c.WebServices().ProxyPort());
    FSSL->setProxyUser(c.WebServices().ProxyUser());
    FSSL->setTimeOut(c.WebServices().TimeOut());
    FSSL->setTimeOutPorThread(c.WebServices().TimeOutPorThread());
    FSSL->setSSLType(c.WebServices().SSLType());
    FSSL->setSSLCryptLib(c.Geral().SSLCryptLib());
    FSSL->setSSLHttpLib(c.Geral().SSLHttpLib());
    FSSL->setSSLXmlSignLib(c.Geral().SSLXmlSignLib());
}

TFiscalDFe::~TFiscalDFe()
{
    // Members are destroyed in reverse order of declaration, which would take FSSL before
    // FPConfiguracoes. The explicit resets turn that round, so the tree still has a facade to
    // refer to while it goes.
    FPConfiguracoes.reset(); // the tree refers to the facade
    FSSL.reset();
}

void TFiscalDFe::setOnAntesDeAssinar(std::function<void(QString&, const QString&, const QString&, const QString&,
                                                        const QString&, const QString&)> Value)
{
    FSSL->setAntesDeAssinar(std::move(Value));
}

// ---- Log and errors ---------------------------------------------------------------------------

void TFiscalDFe::FazerLog(const QString& Msg, bool& Tratado)
{
    // Cleared before the test, so an empty message or an absent handler counts as not handled and
    // GerarException then throws.
    Tratado = false;
    if (!Msg.isEmpty() && OnGerarLog)
        OnGerarLog(Msg, Tratado);
}

void TFiscalDFe::GerarException(const QString& Msg, const std::exception* E)
{
    // With Msg "Erro ao salvar." and an error saying "disk full", the text becomes those two
    // lines. The log line carries the "ERRO: " prefix, the exception does not. When the handler
    // sets Tratado this method returns normally, so callers need a sensible path after the call.
    QString texto = Msg;
    if (E) {
        const QString mensagem = tolv::core::messageOf(*E);
        texto = Msg.isEmpty() ? mensagem : Msg + kCRLF + mensagem;
    }
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        throw EFiscalDFeException(texto);
}

bool TFiscalDFe::Gravar(const QString& NomeArquivo, const QString& ConteudoXML, const QString& aPath,
                        bool ConteudoEhUTF8)
{
    // A true result means that the file was written or that the log handler took charge of the
    // error; an error not handled leaves as an exception.
    try {
        // Backslashes become slashes first, because outside Windows QFileInfo does not treat them
        // as folder separators.
        const QString nome = QString(NomeArquivo).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(nome);
        if (nome.isEmpty() || nome.endsWith(QLatin1Char('/')) || info.fileName().isEmpty())
            throw EFiscalDFeException(QStringLiteral("Nome de arquivo não informado"));
        // QFileInfo gives "." as the path of a bare file name, which would hide aPath and
        // PathSalvar; hence the test for a slash before the path is used.
        QString pasta = nome.contains(QLatin1Char('/')) ? info.path() : QString();
        if (pasta.isEmpty())
            pasta = aPath;
        if (pasta.isEmpty())
            pasta = FPConfiguracoes->Arquivos().PathSalvar();
        pasta = pasta.trimmed();
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');

        QString texto = ConteudoXML;
        texto.remove(QLatin1String("<-><->"));
        // The text is Unicode here and always written as UTF-8: one that names UTF-8 goes as it
        // is; any other gets the UTF-8 declaration in place of its own.
        if (!DeclaraUTF8(texto))
            texto = kDeclaracaoUTF8 + SemDeclaracao(texto);
        Q_UNUSED(ConteudoEhUTF8);

        try {
            tolv::core::ensureDataFolder(pasta);
        } catch (const tolv::core::FileError&) {
            throw tolv::core::FileError(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
        }
        // A kill or a failed write never leaves the document of record empty or cut.
        tolv::core::GravarArquivoInteiro(pasta + info.fileName(), texto.toUtf8());
        return true;
    } catch (const EFiscalDFeException& e) {
        // This handler precedes the general one so that the component's own errors keep their
        // wording, without "Erro ao salvar." in front. The bare throw passes on the same exception
        // object.
        bool tratado = false;
        FazerLog(QStringLiteral("ERRO: ") + e.message(), tratado);
        if (!tratado)
            throw;
        return true;
    } catch (const std::exception& e) {
        // An exception thrown from inside a handler is not caught by the handlers beside it, so
        // the error is logged once here and goes straight to the caller.
        GerarException(QStringLiteral("Erro ao salvar."), &e);
        return true;
    }
}

// ---- Mail ---------------------------------------------------------------------------------------

tolv::net::TDIVuZize* TFiscalDFe::MAIL() const
{
    // The downcast holds because setMAIL is the one place that fills FMAIL and it accepts just
    // this type. A null pointer stays null.
    return static_cast<tolv::net::TDIVuZize*>(FMAIL.data());
}

void TFiscalDFe::setMAIL(tolv::net::TDIVuZize* Value)
{
    // QPointer does not own the component, so its lifetime remains the caller's business.
    FMAIL = Value;
}

void TFiscalDFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                             const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                             const QString& NomeArq, const QStringList& sReplyTo, const QStringList& sBCC)
{
    tolv::net::TDIVuZize* mail = MAIL();
    if (!mail)
        throw EFiscalDFeException(QStringLiteral("Componente DIVuZize não associado"));
    // The component is shared between calls, so the previous message is cleared before the new one
    // is filled in.
    mail->Clear();
    mail->AdicionarDestinatario(sPara);
    mail->Assunto = sAssunto;
    if (!sMensagem.isEmpty())
        mail->Corpo = sMensagem.join(QLatin1Char('\n'));
    mail->LimparAnexos();
    // The document needs both its bytes and a name; if either is absent the message goes out
    // without it and no error is raised.
    if (StreamNFe && !NomeArq.isEmpty())
        mail->AnexarDados(NomeArq, *StreamNFe);
    for (const QString& anexo : Anexos)
        mail->AnexarArquivo(anexo);
    for (const QString& copia : sCC)
        mail->AdicionarCopia(copia);
    for (const QString& oculta : sBCC)
        mail->AdicionarCopiaOculta(oculta);
    for (const QString& resposta : sReplyTo)
        mail->AdicionarResponderPara(resposta);
    mail->Enviar();
}

// ---- Services catalogue -----------------------------------------------------------------------

void TFiscalDFe::LerParamsIni(bool ApenasSeNaoLido)
{
    // Passing false parses again even when the catalogue is loaded. It still uses the text held in
    // Params, so LerParams runs again only if Params has been emptied first.
    if (ApenasSeNaoLido && FPIniParamsCarregado)
        return;
    TWebServicesConf& ws = FPConfiguracoes->WebServices();
    if (ws.Params.isEmpty())
        ws.LerParams();
    FPIniParams->Carregar(ws.Params);
    // Set after the parse, so an exception on the first load leaves the flag false and the next
    // call tries again.
    FPIniParamsCarregado = true;
}

void TFiscalDFe::LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                         QString& URL)
{
    URL.clear();
    double encontrada = 0;
    const double pedida = Versao;
    LerParamsIni(true);
    // An unknown section leaves Versao as it came, with an empty URL; past this point Versao is
    // overwritten.
    if (!FPIniParams->SecaoExiste(NomeSessao))
        return;
    const QString prefixo = (NomeServico + QLatin1Char('_')).toUpper();
    // FormatarVersao returns an empty text for 0, so the suffix for "no version" is spelled out
    // here.
    QString chave = prefixo + (pedida > 0 ? FormatarVersao(pedida) : QStringLiteral("0.00"));
    if (!FPIniParams->Valor(NomeSessao, chave).isEmpty()) {
        encontrada = pedida;
    } else {
        // Picks the highest version not above the one asked for. With keys X_3.10 and X_4.00 and
        // 3.50 wanted, 3.10 is taken and 4.00 is too high, so Versao becomes 3.10. The underscore
        // in the prefix keeps service X from matching XY_4.00, and a suffix that is no number
        // reads as 0 and cannot win.
        for (const auto& par : FPIniParams->Chaves(NomeSessao)) {
            const QString ku = par.first.toUpper();
            if (!ku.startsWith(prefixo))
                continue;
            const double v = StrToVersao(ku.mid(prefixo.size()));
            if (v > encontrada && v <= pedida) {
                encontrada = v;
                chave = ku;
            }
        }
    }
    Versao = encontrada;
    URL = FPIniParams->Valor(NomeSessao, encontrada > 0 ? chave : NomeServico);
}

void TFiscalDFe::LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao, QString& Servico)
{
    LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, Servico);
}

void TFiscalDFe::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                                    const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                    QString& SoapAction)
{
    if (ModeloDFe.isEmpty())
        throw EFiscalDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (UF.isEmpty())
        throw EFiscalDFeException(QStringLiteral("UF não pode ser vazia"));
    LerParamsIni(true);
    const QString recurso = QLatin1Char('"') + FPConfiguracoes->WebServices().ResourceName + QLatin1Char('"');
    QString secao = ModeloDFe + QLatin1Char('_') + UF + QLatin1Char('_') +
                    (TipoAmbiente == TFiscalTipoAmbiente::taProducao ? QLatin1Char('P') : QLatin1Char('H'));

    double v = 0;
    // Each section is searched from the version first asked for, since a failed search sets v to 0
    // and would spoil the next one. The WSDL and SoapAction keys hold names of further sections,
    // where the same service is looked up. vs is reset between them because LerDeParams overwrites
    // it. If either key is absent, its result is just empty.
    const auto buscar = [&] {
        v = Versao;
        LerServicoChaveDeParams(secao, NomeServico, v, URL);
        double vs = v;
        LerDeParams(FPIniParams->Valor(secao, QStringLiteral("WSDL")), NomeServico, vs, Servico);
        vs = v;
        LerDeParams(FPIniParams->Valor(secao, QStringLiteral("SoapAction")), NomeServico, vs, SoapAction);
    };
    buscar();

    QStringList visitadas;
    // Each turn moves to the section named by Usar. The loop ends with an address or an exception:
    // for a section already visited, one that does not exist, or one with neither an address nor
    // Usar. Recording visited names is what stops A pointing to B and B back to A from running
    // forever.
    while (URL.isEmpty()) {
        // Whole section names are compared: a name inside a visited one is not the same section.
        if (visitadas.contains(secao, Qt::CaseInsensitive))
            throw EFiscalDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão \"") + secao +
                                      QStringLiteral("\" no arquivo ") + recurso);
        visitadas << secao;
        if (!FPIniParams->SecaoExiste(secao))
            throw EFiscalDFeException(QStringLiteral("Sessão \"") + secao +
                                      QStringLiteral("\", não encontrada no arquivo ") + recurso);
        const QString usar = FPIniParams->Valor(secao, QStringLiteral("Usar"));
        if (usar.isEmpty())
            throw EFiscalDFeException(QStringLiteral("URL para o serviço \"") + NomeServico +
                                      QStringLiteral("\" não encontrada na sessão \"") + secao +
                                      QStringLiteral("\" no arquivo ") + recurso);
        secao = usar;
        buscar();
    }

    const QString schema = NomeServicoToNomeSchema(NomeServico);
    if (!schema.isEmpty()) {
        // The schema search starts from the version asked for, not from the one the address had.
        // If 4.00 is wanted, the address is listed under 3.10 and a 4.00 schema exists, the caller
        // gets 4.00. Without a matching schema version the catalogue's version stands.
        double vs = Versao;
        QString arquivo;
        LocalizarArqSchema(schema, vs, arquivo);
        if (vs > 0)
            v = vs;
    }
    // When neither source gave a version, the caller's value is kept instead of being turned into
    // 0.
    if (v > 0)
        Versao = v;
}

void TFiscalDFe::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                                    const QString& NomeServico, double& Versao, QString& URL)
{
    QString servico, soapAction;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction);
}

double TFiscalDFe::LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                                     const QString& NomeServico, double VersaoBase)
{
    QString url;
    // VersaoBase is a by-value copy that serves as input and output, so the caller's variable does
    // not change.
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return VersaoBase;
}

QString TFiscalDFe::LerURLDeParams(const QString& ModeloDFe, const QString& UF, TFiscalTipoAmbiente TipoAmbiente,
                                   const QString& NomeServico, double VersaoBase)
{
    QString url;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return url;
}

// ---- Versions and schema files ----------------------------------------------------------------

QString TFiscalDFe::ExtrairVersaoArqSchema(const QString& NomeArquivo) const
{
    // The first separator counts: doc_v4.00.xsd gives 4.00. A name without the extension is read
    // to its end.
    const qsizetype inicio = NomeArquivo.indexOf(FPSeparadorVersaoSchema);
    if (inicio < 0)
        return {};
    const qsizetype depois = inicio + FPSeparadorVersaoSchema.size();
    const qsizetype fim = NomeArquivo.indexOf(QLatin1String(".xsd"), depois);
    return fim < 0 ? NomeArquivo.mid(depois) : NomeArquivo.mid(depois, fim - depois);
}

QString TFiscalDFe::FormatarVersao(double V) const
{
    // The two fixed decimals matter because the result is matched as text against keys and file
    // names: 3.1 has to become 3.10.
    return V > 0 ? QString::number(V, 'f', 2) : QString();
}

double TFiscalDFe::StrToVersao(const QString& S) const
{
    bool ok = false;
    const double v = QString(S).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

void TFiscalDFe::LocalizarArqSchema(const QString& NomeSchema, double& Versao, QString& ArqSchema)
{
    // An empty name returns before anything is cleared, so both output arguments keep what the
    // caller put in them.
    if (NomeSchema.isEmpty())
        return;
    ArqSchema.clear();
    double encontrada = 0;
    const QString pasta = FPConfiguracoes->Arquivos().PathSchemas();
    // The listing is cached per folder, so files added later to the same folder go unseen until
    // PathSchemas changes. An empty listing raises an error and is read again next time.
    if (FPathSchemas != pasta) {
        FListaDeSchemas.clear();
        FPathSchemas = pasta;
    }
    if (FListaDeSchemas.isEmpty()) {
        FListaDeSchemas = QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name);
        if (FListaDeSchemas.isEmpty())
            throw EFiscalDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: ") + kCRLF + pasta);
        FListaDeSchemas.sort();
    }
    // Version 0 asks for the plain name without a version. A match then leaves Versao at 0, so
    // success has to be judged by ArqSchema.
    const QString procurado = Versao == 0 ? NomeSchema + QStringLiteral(".xsd")
                                          : NomeSchema + FPSeparadorVersaoSchema + FormatarVersao(Versao) +
                                                QStringLiteral(".xsd");
    for (const QString& arquivo : std::as_const(FListaDeSchemas))
        if (arquivo.compare(procurado, Qt::CaseInsensitive) == 0) {
            ArqSchema = arquivo;
            encontrada = Versao;
            break;
        }
    // Without an exact file the highest lower version is used: with 3.10 and 4.00 present, asking
    // for 3.50 gives 3.10. If none qualifies, Versao ends as 0 and ArqSchema empty.
    if (ArqSchema.isEmpty() && Versao > 0) {
        const QString prefixo = NomeSchema + FPSeparadorVersaoSchema;
        for (const QString& arquivo : std::as_const(FListaDeSchemas)) {
            if (!arquivo.startsWith(prefixo))
                continue;
            const double v = StrToVersao(ExtrairVersaoArqSchema(arquivo));
            if (v > 0 && v > encontrada && v <= Versao) {
                encontrada = v;
                ArqSchema = arquivo;
            }
        }
    }
    Versao = encontrada;
    // The two parts are joined as they are, so PathSchemas has to end with a folder separator.
    if (!ArqSchema.isEmpty())
        ArqSchema = pasta + ArqSchema;
}

} // namespace tolv::fiscal
