#pragma once
// The program's start-up, apart from the main window it prepares: the steps shown on the splash
// (formats, config.ini, the data modules and the connection - the embedded database is created
// when missing -, the schema update, the company check, the timers, the "Dashboard" tab, the status
// bar), then, with the splash gone, the administrator of a database without users, the login, this
// computer registered as a terminal of the chosen company, the update check armed and the
// dashboard refreshed; then the window is shown maximized.
//
// A failure is logged as critical, shown once, and ends the program through the window's forced
// end; a cancelled login ends it without a message. A signal received during the steps waits for
// the current step to end (a start-up question open meanwhile is answered "no"), then ends the
// program as a signal does; after the start-up a signal goes to the window.
//
// Books without any company (a first start) ask what to do first (TPrimeiroInicio): register the
// company, or restore a backup of it (the backup screen's own restore, with its checks), after which
// the start goes on with the restored books.
#include <QString>
#include <memory>

namespace tolv::app {

class TfrmPrincipal;
class TInfFile;

class TInicioSistema
{
public:
    explicit TInicioSistema(TfrmPrincipal& AJanela);
    ~TInicioSistema();

    // FormCreate, then FormShow, then the window shown maximized. False when the start-up ended
    // the program (the window was never shown and the event loop must not run).
    bool Executar();
    // The nine steps shown on the splash; false when the program was ended.
    bool FormCreate();
    // What runs before the window first shows; false when the program was ended.
    bool FormShow();

    // A system signal (SIGTERM, SIGINT, SIGHUP): held until the current step ends while the
    // start-up runs, else the window's end by signal.
    void ReceberSinal(int ASinal);
    bool EmAndamento() const { return FIniciando; }

    // ---- the steps (also used on their own by tests) ----
    void CarregarConfiguracao();
    void InicializarConexao();
    void ConectarBancoDados();
    // Every pending schema update and the database's key of the secrets.
    void AtualizarBancoDados();
    // True when the books hold a company, after the first start's question when they hold none.
    bool VerificarEmpresaCadastrada();
    void FecharSplash();
    bool GarantirAdministrador();
    bool ExecutarLogin();

private:
    void Etapa(const QString& AMensagem);
    // Ends the start-up when a signal arrived during its steps.
    void AtenderSinalPendente();
    // The error that ends the start-up: logged, shown once, the program ended.
    [[noreturn]] void Encerrar(const QString& AAcao, const QString& ALog, const QString& AMensagem,
                               const QString& ATitulo = {});
    bool CadastrarEmpresa();
    bool RestaurarBackup();

    TfrmPrincipal& FJanela;
    std::unique_ptr<TInfFile> FInfFile;
    bool FIniciando = false;      // the splash steps are running
    int FSinalPendente = 0;       // a signal received while they ran
    bool FPrimeiroInicio = false; // config.ini was written with its defaults by this start
};

} // namespace tolv::app
