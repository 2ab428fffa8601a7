/*
 * Creates the NFC-e folders on disk and points the fiscal component's file settings at them.
 */
#include "app/utilitarios/PastasNFCe.h"

#include "app/configuracao/InfFile.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"

#include <QDir>

namespace tolv::app {

void CriarPastasNFCe(fiscal::TFiscalNFe& aFiscalNFe)
{
    // Order matters: positions 0 to 4 feed the schemas, PathInu, PathNFe, PathEvento and save
    // paths; value() gives an empty path when the list is shorter.
    const QStringList pastas = CaminhosNFCe();
    for (const QString& pasta : pastas)
        QDir().mkpath(pasta);
    fiscal::TArquivosConfNFe& arquivos = aFiscalNFe.Configuracoes().Arquivos();
    arquivos.setPathSchemas(pastas.value(0));
    arquivos.PathInu = pastas.value(1);
    arquivos.PathNFe = pastas.value(2);
    arquivos.PathEvento = pastas.value(3);
    arquivos.SalvarEvento = true;
    arquivos.setPathSalvar(pastas.value(4));
}

} // namespace tolv::app
