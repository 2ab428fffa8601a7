#pragma once
// The screens the main window opens, found by their class name ("TFrmCadClientes"). Each subsystem
// registers the screens it has built when the program starts (the application core's own through
// RegistrarTelasSistema, master data through masterdata/RegistroTelasCadastros.h, ...); a menu
// action whose screen is not registered stays disabled.
//
// The same registry holds the data modules of the subsystems above the core (the NF-e module, the
// dashboard module), which the main window creates after the connection module and keeps for as
// long as it lives.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace tolv::app {

// Creates a screen owned by AProprietario (a workspace tab, or the main window for a modal one).
using TFabricaTela = std::function<QWidget*(QWidget* AProprietario)>;
// Creates a data module.
using TFabricaModulo = std::function<std::unique_ptr<QObject>()>;

class TRegistroTelas
{
public:
    // Registers (or replaces) the screen of that class name.
    void Registrar(const QString& AClasse, TFabricaTela AFabrica);
    template <typename T>
    void Registrar(const QString& AClasse)
    {
        Registrar(AClasse, [](QWidget* AProprietario) -> QWidget* { return new T(AProprietario); });
    }
    void Remover(const QString& AClasse);
    bool Registrada(const QString& AClasse) const;
    // The new screen; InvalidOperation "Tela não disponível: <class>." when it is not registered.
    // A screen the logged user may not open (DireitosTela.h, by CodigoPermissao) is not created:
    // the registers' refusal is shown, headed by the screen's caption, and the answer is nullptr.
    QWidget* Criar(const QString& AClasse, QWidget* AProprietario) const;
    // The permission code of a screen class: its component name, the class name without its
    // leading "T" ("TFrmContaReceber" → "FrmContaReceber"), as the rights editor names it.
    static QString CodigoPermissao(const QString& AClasse);
    QStringList Classes() const;

    // Data modules, created in the order of registration.
    void RegistrarModulo(const QString& ANome, TFabricaModulo AFabrica);
    void RemoverModulo(const QString& ANome);
    QStringList Modulos() const;
    std::unique_ptr<QObject> CriarModulo(const QString& ANome) const;

    // Forgets every screen and module.
    void Limpar();

private:
    QList<std::pair<QString, TFabricaTela>> FTelas;
    QList<std::pair<QString, TFabricaModulo>> FModulos;
};

// The process-wide registry.
TRegistroTelas& RegistroTelas();

// The dashboard screen ("TFrmDashboard") refreshes its charts through this.
class IDashboard
{
public:
    virtual ~IDashboard() = default;
    virtual void AtualizarGrafico() = 0;
};

// The application core's screens of the menu: TfrmBackup, TFrmAtualiza and TFrmAboutBox.
void RegistrarTelasSistema(TRegistroTelas& ARegistro);

} // namespace tolv::app
