#pragma once
// "Configuração e padronização do sistema": every setting of the selected company (its
// CONFIG_EMPRESAS row, QryParametros) and the per-workstation settings of every terminal
// (CONFIG_TERMINAIS, QryTerminal, listed by name with its company beside). Opened modally by the
// main menu's "Configurações da Empresa"; the layout is in FrmConfigEmpresa.ui.
//
// The company row and the terminal rows are edited in place; "&Gravar e Sair" writes the company
// and every changed terminal in one transaction, then has the NF-e data module re-apply its
// settings, selects the company again and registers this workstation again, so the point of sale
// sees the new settings at once. A terminal is written by its name and company together.
//
// The certificate password, the SMTP password and the CSC are edited masked in plain edits and
// stored sealed with the key every terminal of the database shares (app/sessao/SegredosEmpresa.h);
// a terminal whose key is not the database's shows none of them and saves none. Administrators also see the company kind, the terminal's
// fiscal / non-fiscal choice and an enabled CNPJ field.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <QMap>
#include <QPair>
#include <QVariantMap>
#include <memory>

class QLineEdit;
class QTableWidget;

namespace Ui { class FrmConfigEmpresa; }

namespace tolv::fiscal { class TFiscalNFe; }
namespace tolv::db { class Transaction; }

namespace tolv::masterdata {

class TEnderecoPessoa;
class TIDBEditDialog;

class TFrmConfigEmpresa : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmConfigEmpresa(QWidget* parent = nullptr);
    ~TFrmConfigEmpresa() override;

    ui::DataSet QryParametros; // "SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"
    ui::DataSet QryTerminal;   // every terminal, by NOME, with its company's name (EMPRESA_NOME)

    // The screen's own NF-e component (certificate check and store picker).
    fiscal::TFiscalNFe& FiscalNFe();

    void AbrirConfiguracao();          // opening: both queries, the secrets, the rights
    void btnGravarClick();
    void btnCancelarClick();
    void btnCadastrarClick();
    void btnCertificadoClick();        // the A1 file
    void Button3Click();               // the A3 serial from the certificate store
    void btnValidarCertificadoClick(); // "Verificar Data de Validade"
    void BtnLogoRelatoriosClick();
    void btnCNPJClick();
    void SpeedButton2Click();          // fill by postcode
    void EditCNPJExit();
    void edtCEPExit();
    void IDBEditDialog1Exit();
    // Another company with the CNPJ typed: reported, the field emptied. False then.
    bool VerificarCNPJDuplicado();
    bool ValidarInscricaoEstadual();
    // The PIX bank account is one of this company's, else said and refused.
    bool ValidarBancoPix();
    // The NF-e model and series number the company's NF-e (55, a series of 1 to 999): others are
    // said in words, the focus on the one to mend, and refused.
    bool ValidarModeloSerieNFe();
    // The SMTP user is the sender of every message: one that is not an address is refused here.
    bool ValidarUsuarioEmail();
    void TabOperacionaisShow();
    void CarregarListasImpressora();
    // Shows the terminal of that grid row (its pending changes kept for the save).
    void SelecionarTerminal(int ALinha);

    QLineEdit* EditSenhaA1 = nullptr;
    QLineEdit* EditSenhaEmail = nullptr;
    QLineEdit* EditCSC = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void MontarBuscas();
    void MontarListas();
    void PreencherGradeTerminais();
    void EditarTerminalAtual();
    void GuardarTerminalAtual();
    void MostrarLogo();
    void AjustarTipoCadastro();
    void AplicarDireitos();
    void GuardarSegredos(db::Transaction& ATransacao);
    // "Nº da Última NFC-e" or "Última Sequência NF-e" lowered below a number a kept document holds
    // (whatever its state): asked first, naming the document; on "Não" the stored value stays.
    // False when a counter's question was answered "Não": that counter is set back to the stored
    // number and nothing is saved (the screen says so and stays open with the other edits).
    bool ConferirSequenciaNFCe();
    bool ConferirSequencia(const QString& ACampo, const QString& ACampoSerie, const QString& ATipoNF,
                           const QString& AModelo, const QString& ATitulo);
    void ParametrosEmEdicao();
    bool Fisica() const;

    std::unique_ptr<Ui::FrmConfigEmpresa> FUi;
    std::unique_ptr<TEnderecoPessoa> FEndereco;
    std::unique_ptr<fiscal::TFiscalNFe> FFiscalNFe;
    TIDBEditDialog* IDBEditDialog1 = nullptr;
    QTableWidget* FGrade = nullptr;
    // The terminal being shown: its row values when it went into editing.
    QVariantMap FTerminalOriginal;
    // Changed terminals not written yet, by (NOME, EMPRESA).
    QMap<QPair<QString, int>, QVariantMap> FTerminaisAlterados;
    // The secrets as they read when the screen opened (null: the column did not unscramble).
    QMap<QString, QString> FSegredosLidos;
    bool FValidando = false;
    bool FMudandoTerminal = false;
};

} // namespace tolv::masterdata
