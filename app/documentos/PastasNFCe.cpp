#include "app/documentos/PastasNFCe.h"

#include "app/configuracao/InfFile.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"

#include "platform/core/BasePath.h"

#include <QDir>
#include <QFileInfo>

namespace tolv::app {

void CriarPastasNFCe(fiscal::TFiscalNFe& aFiscalNFe)
{
    const QStringList pastas = CaminhosNFCe();
    // The NFC-e log, like the program's own logs, is the user's alone (its folder included).
    const QString log = pastas.value(6);
    core::ensurePrivateFolder(QFileInfo(log).absolutePath());
    core::ensurePrivateFolder(log);
    // The NFC-e's documents, events and PDFs name consumers: their folders are the user's alone.
    for (const QString& pasta : pastas)
        core::ensureDataFolder(pasta);
    fiscal::TArquivosConfNFe& arquivos = aFiscalNFe.Configuracoes().Arquivos();
    arquivos.setPathSchemas(pastas.value(0));
    arquivos.PathInu = pastas.value(1);
    arquivos.PathNFe = pastas.value(2);
    arquivos.PathEvento = pastas.value(3);
    arquivos.SalvarEvento = true;
    arquivos.setPathSalvar(pastas.value(4));
}

} // namespace tolv::app
