/*
 * Maps names to factories in two insertion-ordered lists, one for screens and one for data
 * modules, and builds an object by running the factory stored under the requested name. Names are
 * compared exactly, including case. A screen request passes a rights check before its factory runs
 * for the caller, while a module request has no such check. Registering a name again swaps its
 * factory, so a name appears at most once in each list.
 */
#include "app/principal/RegistroTelas.h"

#include "app/principal/FrmAboutBox.h"
#include "app/principal/FrmAtualiza.h"
#include "app/backup/FrmBackup.h"
#include "app/telas/DireitosTela.h"
#include "app/telas/FrmUniversal.h"
#include "platform/core/Errors.h"

#include <algorithm>
#include <memory>

namespace tolv::app {

namespace {

// The list type is a template parameter so that the const methods get a const iterator and the
// registering and removing ones an iterator they can write through or erase.
template <typename Lista>
auto Procurar(Lista& ALista, const QString& ANome)
{
    return std::find_if(ALista.begin(), ALista.end(), [&](const auto& item) { return item.first == ANome; });
}

} // namespace

void TRegistroTelas::Registrar(const QString& AClasse, TFabricaTela AFabrica)
{
    auto item = Procurar(FTelas, AClasse);
    // Replacing in place keeps the entry's position, so the order given by Classes() does not
    // change.
    if (item != FTelas.end())
        item->second = std::move(AFabrica);
    else
        FTelas.append({AClasse, std::move(AFabrica)});
}

void TRegistroTelas::Remover(const QString& AClasse)
{
    auto item = Procurar(FTelas, AClasse);
    if (item != FTelas.end())
        FTelas.erase(item);
}

bool TRegistroTelas::Registrada(const QString& AClasse) const
{
    return Procurar(FTelas, AClasse) != FTelas.end();
}

QWidget* TRegistroTelas::Criar(const QString& AClasse, QWidget* AProprietario) const
{
    auto item = Procurar(FTelas, AClasse);
    // An entry with an empty factory is refused here too, although Registrada() answers true for
    // it.
    if (item == FTelas.end() || !item->second)
        throw core::InvalidOperation(QStringLiteral("Tela não disponível: %1.").arg(AClasse));
    const QString codigo = CodigoPermissao(AClasse);
    if (!PodeAbrirTela(codigo)) {
        // The refusal is headed by the screen's caption, which only the screen knows: it is built
        // for it and dropped unshown.
        QString titulo;
        try {
            // Built without a parent, so the unique_ptr is the sole owner and destroys it at the
            // end of this block. The screen's constructor therefore runs even for a user who is
            // refused.
            if (const std::unique_ptr<QWidget> recusada{item->second(nullptr)}) {
                const auto* universal = qobject_cast<const TfrmUniversal*>(recusada.get());
                titulo = universal ? universal->TituloMensagem() : recusada->windowTitle();
            }
        } catch (...) {
            // headed by the code, then
        }
        ExigirAbrirTela(codigo, titulo);
        return nullptr;
    }
    return item->second(AProprietario);
}

QString TRegistroTelas::CodigoPermissao(const QString& AClasse)
{
    // Removes one capital T only: "TfrmBackup" gives "frmBackup", and a name without it is
    // returned unchanged.
    return AClasse.startsWith(QLatin1Char('T')) ? AClasse.mid(1) : AClasse;
}

QStringList TRegistroTelas::Classes() const
{
    QStringList nomes;
    for (const auto& item : FTelas)
        nomes << item.first;
    return nomes;
}

void TRegistroTelas::RegistrarModulo(const QString& ANome, TFabricaModulo AFabrica)
{
    auto item = Procurar(FModulos, ANome);
    // A replaced module keeps its place in the list, and with it its turn in the order Modulos()
    // reports.
    if (item != FModulos.end())
        item->second = std::move(AFabrica);
    else
        FModulos.append({ANome, std::move(AFabrica)});
}

void TRegistroTelas::RemoverModulo(const QString& ANome)
{
    auto item = Procurar(FModulos, ANome);
    if (item != FModulos.end())
        FModulos.erase(item);
}

QStringList TRegistroTelas::Modulos() const
{
    QStringList nomes;
    for (const auto& item : FModulos)
        nomes << item.first;
    return nomes;
}

std::unique_ptr<QObject> TRegistroTelas::CriarModulo(const QString& ANome) const
{
    auto item = Procurar(FModulos, ANome);
    if (item == FModulos.end() || !item->second)
        throw core::InvalidOperation(QStringLiteral("Módulo não disponível: %1.").arg(ANome));
    return item->second();
}

void TRegistroTelas::Limpar()
{
    FTelas.clear();
    FModulos.clear();
}

TRegistroTelas& RegistroTelas()
{
    // Built on the first call, so code that registers during static initialisation also finds it
    // ready.
    static TRegistroTelas registro;
    return registro;
}

void RegistrarTelasSistema(TRegistroTelas& ARegistro)
{
    ARegistro.Registrar<TfrmBackup>(QStringLiteral("TfrmBackup"));
    ARegistro.Registrar<TFrmAtualiza>(QStringLiteral("TFrmAtualiza"));
    ARegistro.Registrar<TFrmAboutBox>(QStringLiteral("TFrmAboutBox"));
}

} // namespace tolv::app
