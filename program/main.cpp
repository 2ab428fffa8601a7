// Tolv ERP Fiscal: program entry.
#include "app/inicio/InicioSistema.h"
#include "app/principal/Aplicacao.h"
#include "app/principal/FrmPrincipal.h"
#include "app/inicio/FrmSplash.h"
#include "app/principal/RegistroTelas.h"
#include "app/principal/SinaisSistema.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"
#include "invoices/RegistroTelasNotas.h"
#include "masterdata/LocalizadorMunicipios.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "operations/RegistroTelasOperacoes.h"
#include "pos/RegistroTelasPDV.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <cstdio>

using namespace tolv;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        core::ensureDataFolder(core::basePath());

        // Every subsystem's screens, found by the menu by class name.
        app::RegistrarTelasSistema(app::RegistroTelas());
        masterdata::RegistrarTelasCadastros(app::RegistroTelas());
        finance::RegistrarTelasFinanceiro(app::RegistroTelas());
        invoices::RegistrarTelasNotas(app::RegistroTelas());
        operations::RegistrarTelasOperacoes(app::RegistroTelas());
        pos::RegistrarTelasPDV(app::RegistroTelas());
        masterdata::RegistrarLocalizadorMunicipios();
        // The toolbox records sale stock through the stock movement service.
        masterdata::RegistrarMovimentadorEstoque();
        // The NF-e schema set the program carries, installed where validation reads it.
        fiscal::InstalarSchemasNFe();
        // What the SEFAZ services show the user (WebServices.Visualizar) goes through the message presenter.
        fiscal::TDFeWebService::DefinirAviso([](const QString& texto) {
            ui::presenter().message(ui::MessageIcon::Information, QStringLiteral("Informação"), texto);
        });

        // The splash shows while the main window creates itself.
        auto* splash = new app::TFrmSplash();
        splash->show();
        splash->LblBarraTitulo->setText(QStringLiteral("SISTEMA DE GESTÃO COMERCIAL - CARREGANDO..."));
        QApplication::processEvents();

        app::DefinirTituloAplicacao(
            QStringLiteral("Tolv - Sistema para controle financeiro e emissao de notas fiscais"));
        QApplication::setWindowIcon(application.style()->standardIcon(QStyle::SP_ComputerIcon));

        app::TfrmPrincipal janela;
        app::TInicioSistema inicio(janela);
        // SIGTERM, SIGINT and SIGHUP end the program through the main window's shutdown (during the
        // start-up, once its current step has ended).
        app::TSinaisSistema sinais([&inicio](int sinal) { inicio.ReceberSinal(sinal); });
        QApplication::processEvents();
        if (!inicio.Executar())
            return janela.CodigoSaida();
        return QApplication::exec();
    } catch (const core::Error& e) {
        std::fprintf(stderr, "Erro ao iniciar o sistema: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Erro ao iniciar o sistema: %s\n", e.what());
    }
    return 1;
}
