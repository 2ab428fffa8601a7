/*
 * Finds the fiscal documents in the NF-e and NFC-e folders that restored books know nothing of,
 * and makes those books account for them. While the live books still exist, GuardarDosLivros and
 * LerNumeracao save their later documents and the numbers they drew. After the restore
 * ManterNumeracao raises the sequences, SemVenda scans the folders, Manter records what it found
 * and Mensagem words it for the user. Files are matched to sales by the 44-digit access key, and
 * to companies by the CNPJ inside it.
 */
#include "app/backup/DocumentosAposBackup.h"

#include "app/banco/TransacaoPropria.h"
#include "app/configuracao/InfFile.h"
#include "fiscal/model/LeituraGrupo.h"
#include "platform/core/BasePath.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/xml/ArvoreXml.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tolv::app {

namespace {

using namespace Qt::StringLiterals;

// The document a file keeps, read from its own text; nothing when the file is no NF-e or NFC-e
// document of the key its name gives.
std::optional<TDocumentoSemVenda> LerDocumento(const QString& ACaminho, const QString& AChave)
{
    QFile arquivo(ACaminho);
    if (arquivo.size() > xml::TamanhoMaximoXml || !arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const auto arvore = xml::LerArvoreXml(arquivo.readAll());
        const fiscal::leitura::Grupo raiz(xml::RaizDaArvore(arvore));
        // A signed document has NFe as its root, while a processed one wraps it beside protNFe;
        // both shapes lead to the same infNFe from here on.
        const fiscal::leitura::Grupo nfe = raiz.NomeLocal() == "NFe"_L1 ? raiz : raiz.Sub("NFe"_L1);
        const fiscal::leitura::Grupo infNFe = nfe.Sub("infNFe"_L1);
        // Id is the text NFe followed by the key, so a file renamed to another document's key
        // fails here and cannot lend its data to that key.
        if (infNFe.Atributo("Id"_L1) != QStringLiteral("NFe") + AChave)
            return std::nullopt;
        const fiscal::leitura::Grupo ide = infNFe.Sub("ide"_L1);
        TDocumentoSemVenda d;
        d.Modelo = ide.Inteiro("mod"_L1);
        d.Serie = ide.Inteiro("serie"_L1);
        d.Numero = ide.Inteiro("nNF"_L1);
        d.Emissao = ide.Data("dhEmi"_L1, fiscal::TFiscalTipoCampo::tcDatHor);
        const int cStat = raiz.Sub("protNFe"_L1).Sub("infProt"_L1).Inteiro("cStat"_L1);
        d.Autorizado = cStat == 100 || cStat == 150;
        // The absence of protNFe is required as well as tpEmis 9: an offline document that carries
        // an answer other than 100 or 150 is not waiting to be sent, and must not come back as a
        // sale to transmit.
        d.Contingencia = !d.Autorizado && !raiz.Tem("protNFe"_L1) && ide.Inteiro("tpEmis"_L1) == 9;
        d.CNF = ide.Inteiro("cNF"_L1);
        d.Valor = infNFe.Sub("total"_L1).Sub("ICMSTot"_L1).Moeda("vNF"_L1);
        // Counting from 0, a key has the state in 0-1, year and month in 2-5, the CNPJ in 6-19,
        // the model in 20-21, the series in 22-24 and the number in 25-33.
        d.CNPJ = AChave.mid(6, 14);
        d.Chave = AChave;
        d.Arquivo = ACaminho;
        return d;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The part of a key that names its number: the issuer's CNPJ, the model, the series and the number.
QString NumeroDaChave(const QString& AChave)
{
    // 14 digits of CNPJ, 2 of model, 3 of series and 9 of number make 28. The month before them
    // and the emission type, code and check digit after them may differ between two keys of one
    // number.
    return AChave.mid(6, 28);
}

// Whether the restored books hold, for the key's number, another key SEFAZ answered for (its
// protocol recorded): SEFAZ keeps one document per number.
bool NumeroComOutraChave(db::Database& ABanco, db::Transaction& ATransacao, const QString& AChave)
{
    // FROM 7 FOR 28 is the slice NumeroDaChave takes, as SQL counts from 1 and QString from 0. The
    // protocol test, with COALESCE for null, leaves out sales that got a key but no recorded
    // answer.
    db::Query q(ABanco, ATransacao,
                QStringLiteral("SELECT FIRST 1 1 FROM VENDAS WHERE SUBSTRING(NFE_CHAVEACESSO FROM 7 FOR 28) = :NUMERO "
                               "AND NFE_CHAVEACESSO <> :CHAVE AND COALESCE(NFE_PROTOCOLOUSO, '') <> ''"));
    q.setString(QStringLiteral("NUMERO"), NumeroDaChave(AChave));
    q.setString(QStringLiteral("CHAVE"), AChave);
    q.open();
    return !q.eof();
}

bool TemVenda(db::Database& ABanco, db::Transaction& ATransacao, const QString& AChave)
{
    db::Query q(ABanco, ATransacao, QStringLiteral("SELECT FIRST 1 1 FROM VENDAS WHERE NFE_CHAVEACESSO = :CHAVE"));
    q.setString(QStringLiteral("CHAVE"), AChave);
    q.open();
    return !q.eof();
}

// The company of the restored books whose CNPJ issued a document, with the series its numbering
// counts.
struct TEmpresaNumeracao
{
    int Empresa = 0;
    int SerieNFe = 0;
    int SerieNFCe = 0;
};

// Punctuation is taken out of the CNPJ so that it compares with the 14 digits cut from a key:
// 11.222.333/0001-81 becomes 11222333000181. Two companies with one CNPJ give two entries; Manter
// uses the first it meets, ManterNumeracao serves both.
QList<std::pair<QString, TEmpresaNumeracao>> EmpresasPorCNPJ(db::Database& ABanco, db::Transaction& ATransacao)
{
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    QList<std::pair<QString, TEmpresaNumeracao>> empresas;
    db::Query q(ABanco, ATransacao, QStringLiteral("SELECT EMPRESA, CNPJ, NFE_SERIE, NFCE_SERIE FROM CONFIG_EMPRESAS"));
    for (q.open(); !q.eof(); q.next()) {
        TEmpresaNumeracao e;
        e.Empresa = q.field(0).asInt();
        e.SerieNFe = q.field(2).asInt();
        e.SerieNFCe = q.field(3).asString().trimmed().toInt();
        empresas.append({q.field(1).asString().remove(naoDigito), e});
    }
    return empresas;
}

// The contingency NFC-e as a sale of its company to transmit: its number, key code and key, its
// signed document kept beside it as the checkout keeps one it signed; the sale's code.
int TrazerDeVolta(db::Database& ABanco, db::Transaction& ATransacao, const TEmpresaNumeracao& AEmpresa,
                  const TDocumentoSemVenda& ADocumento, const QByteArray& ATexto)
{
    // The sale keeps date and time in separate columns, in this computer's zone: a document of
    // 00:30 at -03:00, read on a computer at -04:00, is stored as 23:30 of the day before.
    const QDateTime emissao = ADocumento.Emissao.toLocalTime();
    // Only the sale's header is written, with vNF as both the product total and the invoice total;
    // no item, cash or stock row is created here, which is why OBS1 warns whoever opens the sale.
    db::Query q(ABanco, ATransacao,
                QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, NFE_CNF, "
                               "NFE_CHAVEACESSO, NFE_ARQUIVO, NFE_ARQUIVO_REGISTRO, NFE_SITUACAOCODIGO, NFE_SITUACAOSEFAZ, "
                               "NFE_TRANSMITIDO, NFE_ASSINADO, STATUS, OPERACAO, CUPOM, EMISSAO, DATA_ENTRADASAIDA, HORA, "
                               "VALOR_PRODUTOS, TOTAL_NF, OBS1) "
                               "VALUES (:EMPRESA, 'NFCE', '65', :SERIE, :NUMERO, :CNF, :CHAVE, :ARQUIVO, :ARQUIVO, '0', "
                               ":SITUACAO, 'OFFLINE', 'SIM', 'CONTIGENCIA', 'SAIDA', 'SIM', :EMISSAO, :EMISSAO, :HORA, "
                               ":TOTAL, :TOTAL, :OBS) RETURNING CODIGO"));
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa.Empresa);
    q.setString(QStringLiteral("SERIE"), QString::number(ADocumento.Serie));
    q.setInt(QStringLiteral("NUMERO"), ADocumento.Numero);
    q.setInt(QStringLiteral("CNF"), ADocumento.CNF);
    q.setString(QStringLiteral("CHAVE"), ADocumento.Chave);
    q.setString(QStringLiteral("ARQUIVO"), ADocumento.Arquivo);
    q.setString(QStringLiteral("SITUACAO"), QStringLiteral("Emitida em contingência; trazida de volta depois de um restore"));
    q.setDate(QStringLiteral("EMISSAO"), emissao.date());
    q.setTime(QStringLiteral("HORA"), emissao.time());
    q.setCurrency(QStringLiteral("TOTAL"), ADocumento.Valor);
    q.setString(QStringLiteral("OBS"), QStringLiteral("NFC-e em contingência emitida depois do backup restaurado: "
                                                      "o caixa e o estoque desta venda não estão neste banco."));
    q.execute();
    const int venda = q.field(0).asInt();
    // MATCHING (VENDA) keeps one document per sale. The file's bytes go in as they were read,
    // because reformatting the XML could break its signature.
    db::Query d(ABanco, ATransacao,
                QStringLiteral("UPDATE OR INSERT INTO VENDAS_DOCUMENTO_REGISTRO (VENDA, CHAVE, DOCUMENTO) "
                               "VALUES (:VENDA, :CHAVE, :DOCUMENTO) MATCHING (VENDA)"));
    d.setInt(QStringLiteral("VENDA"), venda);
    d.setString(QStringLiteral("CHAVE"), ADocumento.Chave);
    d.setBytes(QStringLiteral("DOCUMENTO"), ATexto);
    d.execute();
    return venda;
}

// The company's numbering of the document's model moved past its number (never back).
void PularNumero(db::Database& ABanco, db::Transaction& ATransacao, int AEmpresa, int AModelo, int ANumero)
{
    // The column is one of two names written here; every value is bound.
    const QString coluna = AModelo == 65 ? QStringLiteral("NFCE_SEQUENCIA") : QStringLiteral("NFE_SEQUENCIA");
    // The comparison in WHERE makes the move one-way: with a sequence at 120, number 118 updates
    // no row and number 125 sets it to 125. A null sequence counts as 0.
    db::Query q(ABanco, ATransacao,
                QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :NUMERO WHERE EMPRESA = :EMPRESA "
                               "AND COALESCE(%1, 0) < :NUMERO")
                    .arg(coluna));
    q.setInt(QStringLiteral("NUMERO"), ANumero);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    q.execute();
}

} // namespace

// Gives back unchanged a path that does not start with a slash, lies under this base already, has
// no NFe or NFCe folder in it or is rejected by the mapping. Otherwise the part from that folder
// on is mapped under the program's own base.
QString TDocumentosAposBackup::CaminhoNestaBase(const QString& ACaminho)
{
    if (!ACaminho.startsWith(QLatin1Char('/')))
        return ACaminho; // a Windows path, '*' or nothing: the finder maps those itself
    // The closing slash matters: without it /srv/tolv2/NFe/a.xml would pass as lying inside the
    // base /srv/tolv and would stay unmoved.
    const QString base = core::basePath() + QLatin1Char('/');
    if (ACaminho.startsWith(base))
        return ACaminho;
    // The program's document folders under another base folder: "<other base>/NFCe/..." or
    // "<other base>/NFe/..." (any spelling), the last such name of the path.
    static const QRegularExpression pasta(QStringLiteral("/(NFC?E)/(?!.*/NFC?E/)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pasta.match(ACaminho);
    if (!m.hasMatch())
        return ACaminho;
    // Group 1 starts at the folder name, so /srv/outra/NFCe/2024/a.xml leaves NFCe/2024/a.xml to
    // be put after the program's Windows-style root.
    const QString resto = ACaminho.mid(m.capturedStart(1));
    try {
        return core::mapProgramPath(QStringLiteral("C:\\Tolv\\") + resto);
    } catch (const std::exception&) {
        return ACaminho;
    }
}

int TDocumentosAposBackup::AjustarCaminhos(db::Database& ABanco)
{
    struct TCaminhos
    {
        int Venda;
        QString Arquivo, Registro;
    };
    QList<TCaminhos> mudar;
    TTransacaoIniciada t(ABanco);
    {
        // The inner block ends this reading before the same table is updated from the collected
        // list.
        db::Query q(ABanco, *t,
                    QStringLiteral("SELECT CODIGO, NFE_ARQUIVO, NFE_ARQUIVO_REGISTRO FROM VENDAS "
                                   "WHERE NFE_ARQUIVO STARTING WITH '/' OR NFE_ARQUIVO_REGISTRO STARTING WITH '/'"));
        for (q.open(); !q.eof(); q.next()) {
            const QString arquivo = q.field(1).asString(), registro = q.field(2).asString();
            const QString novoArquivo = CaminhoNestaBase(arquivo), novoRegistro = CaminhoNestaBase(registro);
            if (novoArquivo != arquivo || novoRegistro != registro)
                mudar.append({q.field(0).asInt(), novoArquivo, novoRegistro});
        }
    }
    for (const TCaminhos& c : mudar) {
        db::Query u(ABanco, *t,
                    QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_ARQUIVO_REGISTRO = :REGISTRO "
                                   "WHERE CODIGO = :CODIGO"));
        u.setString(QStringLiteral("ARQUIVO"), c.Arquivo);
        u.setString(QStringLiteral("REGISTRO"), c.Registro);
        u.setInt(QStringLiteral("CODIGO"), c.Venda);
        u.execute();
    }
    t.Confirmar();
    return int(mudar.size());
}

// Fills in Venda in the list it receives, so Mensagem has to be called after it. The sales brought
// back and the numbers moved are confirmed together at the end.
void TDocumentosAposBackup::Manter(db::Database& ABanco, QList<TDocumentoSemVenda>& ADocumentos)
{
    // Comes before the early return, since the restored paths need adjusting even when no document
    // was found, and is confirmed in a transaction of its own.
    AjustarCaminhos(ABanco);
    if (ADocumentos.isEmpty())
        return;
    TTransacaoIniciada t(ABanco);
    const auto empresas = EmpresasPorCNPJ(ABanco, *t);
    for (TDocumentoSemVenda& d : ADocumentos) {
        const auto empresa = std::find_if(empresas.begin(), empresas.end(), [&](const auto& e) { return e.first == d.CNPJ; });
        if (empresa == empresas.end())
            continue; // another company's document: named, nothing of these books touched
        const TEmpresaNumeracao& e = empresa->second;
        if (d.Modelo == 65 && d.Contingencia) {
            QFile arquivo(d.Arquivo);
            // If the file can no longer be read, Venda stays 0 and no sale is created, yet the
            // number below is still put out of use.
            if (arquivo.open(QIODevice::ReadOnly))
                d.Venda = TrazerDeVolta(ABanco, *t, e, d, arquivo.readAll());
        }
        // A sequence counts one series. With the company on series 1, number 900 of series 2 must
        // not push that sequence to 900.
        if (d.Serie == (d.Modelo == 65 ? e.SerieNFCe : e.SerieNFe))
            PularNumero(ABanco, *t, e.Empresa, d.Modelo, d.Numero);
    }
    t.Confirmar();
}

// Copies the documents to memory first and writes the files once the reading transaction has
// ended. PROCESSADO is preferred to DOCUMENTO whenever it is not null.
int TDocumentosAposBackup::GuardarDosLivros(db::Database& ALivros, int AUltimaVendaDoBackup)
{
    struct TGuardado
    {
        int Modelo;
        QString Chave;
        QByteArray Texto;
    };
    QList<TGuardado> guardados;
    {
        TTransacaoIniciada t(ALivros);
        db::Query q(ALivros, *t,
                    QStringLiteral("SELECT V.MODELO, D.CHAVE, COALESCE(D.PROCESSADO, D.DOCUMENTO) "
                                   "FROM VENDAS_DOCUMENTO_REGISTRO D JOIN VENDAS V ON V.CODIGO = D.VENDA "
                                   "WHERE D.VENDA > :ULTIMA"));
        q.setInt(QStringLiteral("ULTIMA"), AUltimaVendaDoBackup);
        for (q.open(); !q.eof(); q.next())
            guardados.append({q.field(0).asString().trimmed().toInt(), q.field(1).asString(), q.field(2).asBytes()});
        t.Confirmar();
    }
    const QStringList pastas = PastasDocumentos();
    int gravados = 0;
    for (const TGuardado& g : guardados) {
        // Only a document's own key names a file.
        if (!toolkit::ValidarChaveAcesso(g.Chave) || g.Texto.isEmpty())
            continue;
        const int modelo = g.Modelo ? g.Modelo : g.Chave.mid(20, 2).toInt();
        const QString pasta = modelo == 65 ? pastas.value(1) : pastas.value(0);
        const QString nome = g.Chave + QStringLiteral("-nfe.xml");
        bool existe = false;
        // Subfolders are searched too, as the document may be filed below the folder. The name is
        // a checked key plus a fixed ending, so the filter holds no wildcard.
        for (QDirIterator it(pasta, {nome}, QDir::Files, QDirIterator::Subdirectories); it.hasNext() && !existe;) {
            it.next();
            existe = true;
        }
        if (existe)
            continue;
        core::ensureDataFolder(pasta);
        QFile arquivo(pasta + QLatin1Char('/') + nome);
        // NewOnly makes the open fail if the file has appeared since the search, so an existing
        // document is not overwritten. A file is counted once all its bytes are written.
        if (arquivo.open(QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && arquivo.write(g.Texto) == g.Texto.size())
            ++gravados;
    }
    return gravados;
}

QList<TDocumentosAposBackup::TNumeracao> TDocumentosAposBackup::LerNumeracao(db::Database& ALivros)
{
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    QList<TNumeracao> numeracao;
    TTransacaoIniciada t(ALivros);
    db::Query q(ALivros, *t, QStringLiteral("SELECT CNPJ, NFE_SEQUENCIA, NFCE_SEQUENCIA FROM CONFIG_EMPRESAS"));
    for (q.open(); !q.eof(); q.next()) {
        TNumeracao n;
        n.CNPJ = q.field(0).asString().remove(naoDigito);
        n.NFe = q.field(1).asInt();
        n.NFCe = q.field(2).asInt();
        // A company without CNPJ is left out, or ManterNumeracao would match it with a restored
        // company that also has none.
        if (!n.CNPJ.isEmpty())
            numeracao << n;
    }
    t.Confirmar();
    return numeracao;
}

void TDocumentosAposBackup::ManterNumeracao(db::Database& ABanco, const QList<TNumeracao>& ANumeracao)
{
    if (ANumeracao.isEmpty())
        return;
    TTransacaoIniciada t(ABanco);
    // Series are not compared here, unlike in Manter. If a CNPJ occurs twice in the live books,
    // PularNumero leaves the higher number: 40 and 55 give 55 in either order.
    for (const auto& [cnpj, e] : EmpresasPorCNPJ(ABanco, *t))
        for (const TNumeracao& n : ANumeracao)
            if (n.CNPJ == cnpj) {
                PularNumero(ABanco, *t, e.Empresa, 55, n.NFe);
                PularNumero(ABanco, *t, e.Empresa, 65, n.NFCe);
            }
    t.Confirmar();
}

QStringList TDocumentosAposBackup::PastasDocumentos()
{
    // The order is a contract: GuardarDosLivros takes entry 0 for the NF-e and entry 1 for the
    // NFC-e. Without a third path in CaminhosNFCe, value(2) is an empty string, which
    // ArquivosPorChave skips.
    return {core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\GERADAS")), CaminhosNFCe().value(2)};
}

QList<std::pair<QString, QString>> TDocumentosAposBackup::ArquivosPorChave(const QStringList& APastas,
                                                                          const QString& AFiltro,
                                                                          const QRegularExpression& ANome)
{
    QList<std::pair<QString, QString>> arquivos;
    QStringList vistas;
    for (const QString& pasta : APastas) {
        // One folder named twice (the NFC-e's is spelt both ways) is walked once.
        const QString canonica = QFileInfo(pasta).canonicalFilePath();
        // The canonical path is empty for a folder that does not exist, and it resolves links, so
        // two routes to one folder compare equal.
        if (canonica.isEmpty() || vistas.contains(canonica))
            continue;
        vistas << canonica;
        for (QDirIterator it(canonica, {AFiltro}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString caminho = it.next();
            const QRegularExpressionMatch m = ANome.match(it.fileName());
            if (m.hasMatch() && toolkit::ValidarChaveAcesso(m.captured(1)))
                arquivos.append({m.captured(1), caminho});
        }
    }
    return arquivos;
}

QList<TDocumentoSemVenda> TDocumentosAposBackup::SemVenda(db::Database& ABanco, const QDateTime& ADesde,
                                                          const QStringList& APastas)
{
    static const QRegularExpression nome(QStringLiteral("^([0-9]{44})-nfe\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    QList<TDocumentoSemVenda> documentos;
    for (const auto& [chave, caminho] : ArquivosPorChave(APastas, QStringLiteral("*.xml"), nome)) {
        const std::optional<TDocumentoSemVenda> d = LerDocumento(caminho, chave);
        // An emission equal to ADesde counts as known to the backup. A backup without sales gives
        // an invalid ADesde, which Qt orders before a valid moment, so each dated document goes on
        // to the checks below.
        if (!d || !d->Emissao.isValid() || d->Emissao <= ADesde)
            continue;
        // One document per key: the authorised file of it wins over its signed one.
        const auto mesma = std::find_if(documentos.begin(), documentos.end(),
                                        [&](const TDocumentoSemVenda& o) { return o.Chave == d->Chave; });
        if (mesma == documentos.end())
            documentos << *d;
        else if (d->Autorizado && !mesma->Autorizado)
            *mesma = *d;
    }
    if (documentos.isEmpty())
        return documentos;
    db::Transaction t(ABanco);
    t.start();
    // A document signed and never authorised nor issued offline, of a number SEFAZ holds under
    // another key (found here or recorded by the restored books), was refused for its number
    // (539): SEFAZ does not hold it, and it is no document issued after the backup.
    const QList<TDocumentoSemVenda> achados = documentos;
    // The test reads the copy because removeIf moves the elements of documentos while it runs. The
    // copy also keeps authorised documents whose sales exist: they count as evidence here and are
    // dropped by the next pass.
    documentos.removeIf([&](const TDocumentoSemVenda& d) {
        if (d.Autorizado || d.Contingencia)
            return false;
        const bool outraAutorizada = std::any_of(achados.begin(), achados.end(), [&](const TDocumentoSemVenda& o) {
            return o.Autorizado && o.Chave != d.Chave && NumeroDaChave(o.Chave) == NumeroDaChave(d.Chave);
        });
        return outraAutorizada || NumeroComOutraChave(ABanco, t, d.Chave);
    });
    documentos.removeIf([&](const TDocumentoSemVenda& d) { return TemVenda(ABanco, t, d.Chave); });
    t.commit();
    // The key settles equal moments, so the order does not depend on how the folders were walked.
    std::sort(documentos.begin(), documentos.end(), [](const TDocumentoSemVenda& a, const TDocumentoSemVenda& b) {
        return a.Emissao != b.Emissao ? a.Emissao < b.Emissao : a.Chave < b.Chave;
    });
    return documentos;
}

// Tests Autorizado first, then Venda, then Contingencia: a contingency document with a sale gets
// the order to transmit it, one without a sale (another company's, say) is just reported, and a
// signed one with no answer is listed with no situation.
QString TDocumentosAposBackup::Mensagem(const QList<TDocumentoSemVenda>& ADocumentos)
{
    if (ADocumentos.isEmpty())
        return {};
    QString texto = QStringLiteral("Documentos fiscais emitidos depois do backup que nenhuma venda do banco restaurado "
                                   "registrava:");
    bool aTransmitir = false;
    for (const TDocumentoSemVenda& d : ADocumentos) {
        QString situacao;
        if (d.Autorizado)
            situacao = QStringLiteral(" (autorizada pela SEFAZ)");
        else if (d.Venda > 0) {
            situacao = QStringLiteral(" (emitida em contingência e ainda NÃO TRANSMITIDA: trazida de volta como a venda "
                                      "%1, que deve ser transmitida à SEFAZ)")
                           .arg(d.Venda);
            aTransmitir = true;
        } else if (d.Contingencia)
            situacao = QStringLiteral(" (emitida em contingência e ainda não transmitida)");
        texto += QStringLiteral("\r\n%1 nº %2 de %3, chave %4%5")
                     .arg(d.Modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
                     .arg(d.Numero)
                     .arg(d.Emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm")), toolkit::FormatarChaveAcesso(d.Chave),
                          situacao);
    }
    if (aTransmitir)
        texto += QStringLiteral("\r\nTransmita as NFC-e em contingência trazidas de volta (NFCe, F5): o consumidor já "
                                "tem o documento impresso.");
    texto += QStringLiteral("\r\nOs números desses documentos não serão usados de novo. A SEFAZ pode ter esses "
                            "documentos, mas o caixa e o estoque deles não estão neste banco: confira-os antes de voltar "
                            "a vender.");
    return texto;
}

} // namespace tolv::app
