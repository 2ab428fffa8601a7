// The rights check of the screens as the main window opens them, menu action by menu action: a
// cashier set up the way the rights editor leaves one ("Cadastrar Permissões", "Bloquear Tudo",
// then only the checkout's "Visualizar") opens no screen of the menu but the checkout, the
// administrator opens every one, and one view right granted opens exactly its screen. The screens
// stand in for the real ones under their real class names, so the table is the menu's own.
#include "app/FormTestSupport.h"

#include "app/principal/FrmPrincipal.h"
#include "app/principal/RegistroTelas.h"

#include <QAction>
#include <QMap>
#include <QTabWidget>

using namespace tolv;

namespace {

const QString Recusa = QStringLiteral("Você não tem permissão para acessar a tela \"");

// A screen standing in for the real one of a class, captioned "Tela <class>": records that it was
// created to be opened, in a tab or a window of the main window (a refusal builds one without an
// owner only to read its caption, and drops it).
class TelaSubstituta : public app::TfrmUniversal
{
public:
    TelaSubstituta(QWidget* ADono, const QString& AClasse, QStringList& AAbertas) : app::TfrmUniversal(ADono)
    {
        setWindowTitle(QStringLiteral("Tela ") + AClasse);
        if (ADono)
            AAbertas << AClasse;
    }
};

class DireitosTelasTest : public test::FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        app::RegistroTelas().Limpar();
        for (const app::TDefinicaoAcao& acao : app::DefinicoesAcoes())
            if (!acao.Classe.isEmpty())
                registrar(acao.Classe, acao.Nome);
        registrar(QStringLiteral("TfrmFiltrosRelatorios"), QStringLiteral("mnuRelEstoque"));
    }

    void TearDown() override
    {
        janela.reset();
        app::RegistroTelas().Limpar();
        FormFixture::TearDown();
    }

    void registrar(const QString& AClasse, const QString& AAcao)
    {
        acoes.insert(AAcao, AClasse);
        app::RegistroTelas().Registrar(AClasse, [this, AClasse](QWidget* dono) -> QWidget* {
            return new TelaSubstituta(dono, AClasse, criadas);
        });
    }

    void conceder(const QString& AFormulario, const QString& AColuna)
    {
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = 'SIM' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
                                "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :P0)")
                     .arg(AColuna),
                 {AFormulario});
    }

    // Logs in and chooses every menu action once; answers the classes whose screen was opened.
    QStringList abrirTudo(int AUsuario)
    {
        entrar(AUsuario);
        janela = std::make_unique<app::TfrmPrincipal>();
        janela->CriarAbaDashboard();
        janela->AtualizarAcoes();
        presenter.clear();
        criadas.clear();
        for (auto it = acoes.cbegin(); it != acoes.cend(); ++it) {
            QAction* acao = janela->Acao(it.key());
            EXPECT_NE(acao, nullptr) << it.key().toStdString();
            if (acao) {
                EXPECT_TRUE(acao->isEnabled()) << it.key().toStdString();
                acao->trigger();
            }
        }
        return criadas;
    }

    int recusas() const
    {
        int n = 0;
        for (const QString& aviso : avisos())
            n += aviso.startsWith(QStringLiteral("Erro|") + Recusa);
        return n;
    }

    // The headings of the refusals: each its screen's caption, never the rights code; the text
    // names the screen and the right it asks for.
    QStringList titulosDasRecusas() const
    {
        QStringList titulos;
        const QStringList todos = titulosDasMensagens();
        const QStringList textos = avisos();
        for (int i = 0; i < textos.size(); ++i)
            if (textos[i].contains(Recusa)) {
                titulos << todos.value(i);
                EXPECT_TRUE(textos[i].endsWith(QStringLiteral("Você não tem permissão para acessar a tela \"%1\".\nEla "
                                                              "pede o direito \"Visualizar\": peça-o a um administrador "
                                                              "no Cadastro de Usuário.")
                                                   .arg(todos.value(i))))
                    << textos[i].toStdString();
            }
        titulos.sort();
        return titulos;
    }

    QMap<QString, QString> acoes; // menu action → screen class
    QStringList criadas;
    std::unique_ptr<app::TfrmPrincipal> janela;
};

TEST_F(DireitosTelasTest, EveryScreenOfTheMenuHasItsRowAmongTheScreensWithRights)
{
    for (const QString& classe : acoes)
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE UPPER(NOME_FORMULARIO) = UPPER(:P0)"),
                        {app::TRegistroTelas::CodigoPermissao(classe)})
                      .toInt(),
                  1)
            << classe.toStdString();
}

TEST_F(DireitosTelasTest, CashierOpensOnlyTheCheckoutAndTheAdministratorEveryScreen)
{
    soOPDV(5, 1); // the cashier
    EXPECT_EQ(abrirTudo(5), QStringList{"TFrmPDV"});
    EXPECT_EQ(recusas(), acoes.size() - 1);
    QStringList legendas;
    for (const QString& classe : acoes)
        if (classe != QLatin1String("TFrmPDV"))
            legendas << QStringLiteral("Tela ") + classe;
    legendas.sort();
    EXPECT_EQ(titulosDasRecusas(), legendas);
    EXPECT_EQ(janela->PageControl->count(), 1); // the dashboard only: no tab is left behind

    janela.reset();
    app::SessaoUsuario().EncerrarSessao();
    QStringList todas = abrirTudo(1);
    QStringList esperadas = acoes.values();
    todas.sort();
    esperadas.sort();
    EXPECT_EQ(todas, esperadas);
    EXPECT_EQ(recusas(), 0);
}

// One view right more, screen by screen for a few kinds of screen: exactly that screen opens too.
// A right to include alone opens nothing (a screen opens by its view right).
TEST_F(DireitosTelasTest, OneViewRightOpensExactlyItsScreen)
{
    const struct { const char* formulario; const char* coluna; const char* classe; } casos[] = {
        {"FrmContaReceber", "PERMISSAO_VISUALIZAR", "TFrmContaReceber"},
        {"FrmManutencaoNFCe", "PERMISSAO_VISUALIZAR", "TFrmManutencaoNFCe"},
        {"FrmConfigEmpresa", "PERMISSAO_VISUALIZAR", "TFrmConfigEmpresa"},
        {"frmBackup", "PERMISSAO_VISUALIZAR", "TfrmBackup"},
        {"frmFiltrosRelatorios", "PERMISSAO_VISUALIZAR", "TfrmFiltrosRelatorios"},
        {"FrmCaixa", "PERMISSAO_VISUALIZAR", "TFrmCaixa"},
        {"FrmDemonstrativos", "PERMISSAO_INCLUIR", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.formulario);
        executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO"));
        soOPDV(5, 1); // the cashier
        conceder(QString::fromLatin1(caso.formulario), QString::fromLatin1(caso.coluna));
        QStringList esperadas{QStringLiteral("TFrmPDV")};
        if (caso.classe)
            esperadas << QString::fromLatin1(caso.classe);
        QStringList criadasAgora = abrirTudo(5);
        criadasAgora.sort();
        esperadas.sort();
        EXPECT_EQ(criadasAgora, esperadas);
        EXPECT_EQ(recusas(), acoes.size() - esperadas.size());
        janela.reset();
        app::SessaoUsuario().EncerrarSessao();
    }
}

} // namespace
