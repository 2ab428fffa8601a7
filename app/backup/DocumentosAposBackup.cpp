#include "app/backup/DocumentosAposBackup.h"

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
        const fiscal::leitura::Grupo nfe = raiz.NomeLocal() == "NFe"_L1 ? raiz : raiz.Sub("NFe"_L1);
        const fiscal::leitura::Grupo infNFe = nfe.Sub("infNFe"_L1);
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
        d.Chave = AChave;
        d.Arquivo = ACaminho;
        return d;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TemVenda(db::Database& ABanco, db::Transaction& ATransacao, const QString& AChave)
{
    db::Query q(ABanco, ATransacao, QStringLiteral("SELECT FIRST 1 1 FROM VENDAS WHERE NFE_CHAVEACESSO = :CHAVE"));
    q.setString(QStringLiteral("CHAVE"), AChave);
    q.open();
    return !q.eof();
}

} // namespace

QStringList TDocumentosAposBackup::PastasDocumentos()
{
    return {core::mapProgramPath(QStringLiteral("C:\\Tolv\\NFE\\GERADAS")), CaminhosNFCe().value(2)};
}

QList<TDocumentoSemVenda> TDocumentosAposBackup::SemVenda(db::Database& ABanco, const QDateTime& ADesde,
                                                          const QStringList& APastas)
{
    static const QRegularExpression nome(QStringLiteral("^([0-9]{44})-nfe\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    QList<TDocumentoSemVenda> documentos;
    QStringList vistas;
    for (const QString& pasta : APastas) {
        // One folder named twice (the NFC-e's is spelt both ways) is walked once.
        const QString canonica = QFileInfo(pasta).canonicalFilePath();
        if (canonica.isEmpty() || vistas.contains(canonica))
            continue;
        vistas << canonica;
        for (QDirIterator it(canonica, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString caminho = it.next();
            const QRegularExpressionMatch m = nome.match(it.fileName());
            if (!m.hasMatch() || !toolkit::ValidarChaveAcesso(m.captured(1)))
                continue;
            const std::optional<TDocumentoSemVenda> d = LerDocumento(caminho, m.captured(1));
            if (d && d->Emissao.isValid() && d->Emissao > ADesde)
                documentos << *d;
        }
    }
    if (documentos.isEmpty())
        return documentos;
    db::Transaction t(ABanco);
    t.start();
    documentos.removeIf([&](const TDocumentoSemVenda& d) { return TemVenda(ABanco, t, d.Chave); });
    t.commit();
    std::sort(documentos.begin(), documentos.end(), [](const TDocumentoSemVenda& a, const TDocumentoSemVenda& b) {
        return a.Emissao != b.Emissao ? a.Emissao < b.Emissao : a.Chave < b.Chave;
    });
    return documentos;
}

QString TDocumentosAposBackup::Mensagem(const QList<TDocumentoSemVenda>& ADocumentos)
{
    if (ADocumentos.isEmpty())
        return {};
    QString texto = QStringLiteral("Documentos fiscais emitidos depois do backup que nenhuma venda do banco restaurado "
                                   "registra:");
    for (const TDocumentoSemVenda& d : ADocumentos)
        texto += QStringLiteral("\r\n%1 nº %2 de %3, chave %4%5")
                     .arg(d.Modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
                     .arg(d.Numero)
                     .arg(d.Emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm")), toolkit::FormatarChaveAcesso(d.Chave),
                          d.Autorizado ? QStringLiteral(" (autorizada pela SEFAZ)") : QString());
    texto += QStringLiteral("\r\nA SEFAZ pode ter esses documentos, mas as vendas, o caixa e o estoque deles não estão "
                            "neste banco: confira-os antes de voltar a vender.");
    return texto;
}

} // namespace tolv::app
