/*
 * Owns the documents of one NF-e component and runs the batch operations over them in list order.
 * Loading turns bytes into Unicode text, cuts that text into single documents and appends one
 * entry for each, which reads itself into its own model. Generating, signing, validating and
 * saving delegate to the entries, while printing goes to the printout linked to the component.
 * Each entry keeps a reference back to its list, so the list must stay at the same address while
 * it holds documents. INI and JSON output cover the first document only.
 */
#include "fiscal/sefaz/nfe/NotasFiscais.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"

#include "fiscal/sefaz/configuracao/Configuracoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QByteArray kBOM = QByteArrayLiteral("\xEF\xBB\xBF");

// Bytes of an XML text: UTF-8 unless the declaration names another encoding (then 8-bit text).
QString TextoDoXml(QByteArray Bytes)
{
    // The mark has to go first, or the "<?xml" test below would not match at byte 0.
    if (Bytes.startsWith(kBOM))
        Bytes.remove(0, kBOM.size());
    // Lower-casing lets "UTF-8" and "utf-8" match alike. With <?xml version="1.0"
    // encoding="ISO-8859-1"?>, "encoding" is found at 20 and no "utf-8" follows, so the bytes are
    // read as Latin-1. A declaration without an encoding falls through to UTF-8.
    const QByteArray inicio = Bytes.left(50).toLower();
    const qsizetype encoding = inicio.indexOf("encoding");
    if (Bytes.startsWith("<?xml") && encoding >= 0 && inicio.indexOf("utf-8", encoding) < 0)
        return QString::fromLatin1(Bytes);
    return QString::fromUtf8(Bytes);
}

} // namespace

TNotasFiscais::TNotasFiscais(TFiscalNFe& AOwner) : FFiscalNFe(AOwner) {}

// Destroying the entries needs the complete NotaFiscal type, which this source includes.
TNotasFiscais::~TNotasFiscais() = default;

NotaFiscal& TNotasFiscais::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw tolv::core::ArgumentError(QStringLiteral("Índice fora da lista: %1").arg(Index));
    return *FItens[static_cast<std::size_t>(Index)];
}

void TNotasFiscais::setItems(int Index, const NotaFiscal& Value)
{
    Items(Index).Assign(Value);
}

NotaFiscal& TNotasFiscais::Add()
{
    // Entries are held by pointer, so a reference handed out here survives later growth of the
    // list and ends only when its own document is removed.
    FItens.push_back(std::make_unique<NotaFiscal>(*this));
    return *FItens.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index)
{
    // Index equal to Count() is allowed and appends: with 3 documents, 0 to 3 are valid here,
    // while Items takes 0 to 2.
    if (Index < 0 || Index > Count())
        throw tolv::core::ArgumentError(QStringLiteral("Índice fora da lista: %1").arg(Index));
    auto posicao = FItens.insert(FItens.begin() + Index, std::make_unique<NotaFiscal>(*this));
    return **posicao;
}

void TNotasFiscais::Delete(int Index)
{
    // Called only for its range check, which raises before erase could get an invalid position.
    Items(Index);
    FItens.erase(FItens.begin() + Index);
}

void TNotasFiscais::Clear()
{
    FItens.clear();
}

// Compares addresses, not contents: an equal copy of a document is not found, and null gives -1.
int TNotasFiscais::IndexOf(const NotaFiscal* ANota) const
{
    for (std::size_t i = 0; i < FItens.size(); ++i)
        if (FItens[i].get() == ANota)
            return static_cast<int>(i);
    return -1;
}

// ---- Operations over the list -------------------------------------------------------------------

void TNotasFiscais::GerarNFe()
{
    for (auto& nota : FItens)
        nota->GerarXML();
}

void TNotasFiscais::Assinar()
{
    // An exception from one document ends the loop; those before it stay signed and those after it
    // are untouched.
    for (auto& nota : FItens)
        nota->Assinar();
}

void TNotasFiscais::Validar()
{
    for (auto& nota : FItens)
        nota->Validar();
}

bool TNotasFiscais::VerificarAssinatura(QString& Erros)
{
    Erros.clear();
    // An empty list counts as a failure here, unlike in ValidarRegrasdeNegocios, which gives true
    // for it.
    if (FItens.empty()) {
        Erros = QStringLiteral("Nenhuma ") + FFiscalNFe.GetNomeModeloDFe() + QStringLiteral(" carregada");
        return false;
    }
    bool todas = true;
    // Goes on after a failure so that Erros gathers the text of every document that failed.
    for (auto& nota : FItens)
        if (!nota->VerificarAssinatura()) {
            todas = false;
            Erros += nota->ErroValidacao() + kCRLF;
        }
    return todas;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(QString& Erros)
{
    Erros.clear();
    bool todas = true;
    for (auto& nota : FItens)
        if (!nota->ValidarRegrasdeNegocios()) {
            todas = false;
            // A text already contained in Erros is not added again, so two documents breaking the
            // same rule with the same wording report it once.
            if (!Erros.contains(nota->ErroRegrasdeNegocios()))
                Erros += nota->ErroRegrasdeNegocios() + kCRLF;
        }
    return todas;
}

// ---- Printing -----------------------------------------------------------------------------------

namespace {

// Raises before anything is printed when the component has no printout linked, so the callers can
// use the reference directly.
IDANFeNFe& DANFEDaLista(TFiscalNFe& Componente)
{
    if (!Componente.DANFE())
        throw EFiscalNFeException(QStringLiteral("Componente DANFE não associado."));
    return *Componente.DANFE();
}

} // namespace

void TNotasFiscais::Imprimir()
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFE(nullptr);
}

void TNotasFiscais::ImprimirCancelado()
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFECancelado(nullptr);
}

void TNotasFiscais::ImprimirResumido()
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFEResumido(nullptr);
}

void TNotasFiscais::ImprimirPDF()
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFEPDF(nullptr);
}

void TNotasFiscais::ImprimirPDF(QIODevice& AStream)
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFEPDF(AStream, nullptr);
}

void TNotasFiscais::ImprimirResumidoPDF()
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFEResumidoPDF(nullptr);
}

void TNotasFiscais::ImprimirResumidoPDF(QIODevice& AStream)
{
    DANFEDaLista(FFiscalNFe).ImprimirDANFEResumidoPDF(AStream, nullptr);
}

// ---- Loading and saving -------------------------------------------------------------------------

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw tolv::core::FileError(QStringLiteral("Não foi possível abrir o arquivo: ") + CaminhoArquivo);
    QByteArray bytes = arquivo.readAll();
    if (bytes.startsWith(kBOM))
        bytes.remove(0, kBOM.size());
    // A file without a declaration gets a UTF-8 one, so TextoDoXml decodes it as UTF-8.
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    // One file may hold several documents; those from this index on are the new ones and all get
    // the file's name.
    const int antes = Count();
    const bool carregou = LoadFromString(TextoDoXml(bytes), AGerarNFe);
    if (carregou)
        for (int i = antes; i < Count(); ++i)
            Items(i).setNomeArq(CaminhoArquivo);
    return carregou;
}

bool TNotasFiscais::LoadFromStream(QIODevice& AStream, bool AGerarNFe)
{
    // Reads from the start, wherever the caller left the position.
    AStream.seek(0);
    return LoadFromString(TextoDoXml(AStream.readAll()), AGerarNFe);
}

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe)
{
    QString resto = AXMLString.trimmed();
    if (resto.startsWith(QChar(0xFEFF)))
        resto.remove(0, 1);
    // The text is already decoded, so its declaration has no further use and is cut off before the
    // documents are searched.
    if (resto.startsWith(QLatin1String("<?xml"))) {
        const qsizetype fim = resto.indexOf(QLatin1String("?>"));
        if (fim >= 0)
            resto.remove(0, fim + 2);
    }

    const int antes = Count();
    // Each turn takes one document off the front of resto and ends when no "</NFe>" is left. Text
    // without that tag adds nothing and gives false.
    for (qsizetype fimNFe = resto.indexOf(QLatin1String("</NFe>")); fimNFe >= 0;
         fimNFe = resto.indexOf(QLatin1String("</NFe>"))) {
        qsizetype inicio = -1;
        qsizetype fim = -1;
        // The processed wrappers are tried before the bare NFe, so that what surrounds the NFe
        // inside them is kept with the document. The added 10 and 6 are the lengths of the closing
        // tags, putting fim just past them.
        if (const qsizetype p = resto.indexOf(QLatin1String("</nfeProc>")); p >= 0) {
            inicio = resto.indexOf(QLatin1String("<nfeProc"));
            fim = p + 10;
        } else if (const qsizetype q = resto.indexOf(QLatin1String("</procNFe>")); q >= 0) {
            inicio = resto.indexOf(QLatin1String("<procNFe"));
            fim = q + 10;
        } else {
            inicio = resto.indexOf(QLatin1String("<NFe"));
            fim = fimNFe + 6;
        }
        // Without a usable opening tag the piece starts at the beginning of the remaining text,
        // and LerXML decides whether it reads.
        if (inicio < 0 || inicio > fim)
            inicio = 0;
        const QString documento = resto.mid(inicio, fim - inicio);
        resto = resto.mid(fim).trimmed();

        NotaFiscal& nota = Add();
        try {
            nota.LerXML(documento);
            // Replaces the text just read with one written from the model.
            if (AGerarNFe)
                nota.GerarXML();
        } catch (...) {
            // A document that does not read does not stay in the list half filled.
            FItens.pop_back();
            throw;
        }
    }
    return Count() > antes;
}

bool TNotasFiscais::GravarXML(const QString& APathNomeArquivo)
{
    // "C:\notas\a.xml" becomes folder "C:/notas/" and name "a.xml". Without a slash barra is -1,
    // so the folder is empty and the whole text is the name.
    const QString caminho = QString(APathNomeArquivo).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
    const QString pasta = caminho.left(barra + 1);
    const QString nome = caminho.mid(barra + 1);
    bool gravou = true;
    // Only the first document takes the given name; the others get an empty one and are named by
    // their access key, so they do not overwrite it. The first false stops the loop.
    for (std::size_t i = 0; i < FItens.size() && gravou; ++i)
        gravou = FItens[i]->GravarXML(i == 0 ? nome : QString(), pasta);
    return gravou;
}

// Shared by the INI and JSON loaders: the reader fills a newly appended document, which is removed
// again if the reader raises. ALer must not change the list, since the removal takes the last
// entry.
template <class Leitura>
bool TNotasFiscais::CarregarUm(Leitura ALer)
{
    NotaFiscal& nota = Add();
    try {
        ALer(nota);
    } catch (...) {
        Delete(Count() - 1);
        throw;
    }
    return Count() > 0;
}

bool TNotasFiscais::LoadFromIni(const QString& AIniString)
{
    return CarregarUm([&](NotaFiscal& nota) { nota.LerArqIni(AIniString); });
}

bool TNotasFiscais::LoadFromJSON(const QString& AJSONString)
{
    return CarregarUm([&](NotaFiscal& nota) { nota.LerJSON(AJSONString); });
}

QString TNotasFiscais::GerarIni() const
{
    // An empty list gives an empty text instead of an error.
    return FItens.empty() ? QString() : FItens.front()->GerarNFeIni();
}

QString TNotasFiscais::GerarJSON() const
{
    return FItens.empty() ? QString() : FItens.front()->GerarJSON();
}

bool TNotasFiscais::GravarTXT(const QString& APathNomeArquivo)
{
    if (FItens.empty())
        return false;
    // The header carries the number of documents, for example "NOTA FISCAL|3" for three.
    QStringList linhas{QStringLiteral("NOTA FISCAL|") + QString::number(Count())};
    for (const auto& nota : FItens)
        linhas << nota->GerarTXT().split(QRegularExpression(QStringLiteral("\\r?\\n")));
    // Splitting an empty text still yields one empty line, so these are dropped before joining.
    linhas.removeAll(QString());

    QString caminho = APathNomeArquivo;
    if (caminho.isEmpty()) {
        QString pasta = FFiscalNFe.Configuracoes().Arquivos().PathSalvar();
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        caminho = pasta + QStringLiteral("NFe.TXT");
    }
    // The documents' text names their customers: written whole, the user's alone.
    try {
        tolv::core::ensureDataFolder(QFileInfo(caminho).absolutePath());
        tolv::core::GravarArquivoInteiro(caminho, (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    } catch (const tolv::core::FileError&) {
        // Folder and write failures both reach the caller as the component's own exception, with
        // the path in it.
        throw EFiscalNFeException(QStringLiteral("Erro ao salvar: ") + caminho);
    }
    return true;
}

} // namespace tolv::fiscal
