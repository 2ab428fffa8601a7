#pragma once
// The base of the person registers (customers, suppliers, carriers, employees) over the base
// register form, laid out in FrmCadPessoa.ui: code, type, status and name at the top; the "Dados Cadastrais" tab holding the
// register's identity fields (IdentificacaoArea) above the address ("Endereço": postcode with its
// lookup button, street, number, complement, district, reference, the municipality lookup edit over
// VIEW_MUNICIPIO_ESTADO with its name beside it, state) and the contacts ("Contatos": telephone,
// mobile, e-mail, contact); further tabs are the register's own (pgcDados).
//
// It runs the address and document rules of TEnderecoPessoa for the register's record: the
// municipality completing the state when it is left (or chosen in its search, F8), the postcode
// formatted when left, the fill by postcode and by CNPJ, and the check that no other record of the
// register's own table holds the same document. Each register says which edit holds the document
// and whether it is a CPF (EditDocumento, DocumentoFisica).
#include "app/telas/FrmBaseCadastro.h"

#include <QHash>
#include <functional>
#include <initializer_list>
#include <memory>

class QLabel;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace Ui {
class FrmCadPessoa;
}

namespace tolv::ui {
class DbEdit;
class DbRadioGroup;
} // namespace tolv::ui

namespace tolv::masterdata {

class TEnderecoPessoa;
class TIDBEditDialog;

class TfrmCadPessoa : public app::TfrmBaseCadastro
{
    Q_OBJECT

public:
    // ATabela: the register's table; AJuridica, AFisica: the values TIPO stores for a company and a
    // person (the radio "Tipo de Cadastro" shows "Jurídica" and "Física").
    TfrmCadPessoa(const QString& ATabela, const QString& AJuridica, const QString& AFisica, QWidget* parent = nullptr);
    ~TfrmCadPessoa() override;

    ui::DbEdit* EditCodigo;
    ui::DbRadioGroup* rgTipo;
    ui::DbRadioGroup* rgAtivo;
    ui::DbEdit* EditNome;
    QTabWidget* pgcDados;     // "Dados Cadastrais" and the register's own tabs
    QTabWidget* pgcEndereco;  // "Endereço", "Contatos"
    ui::DbEdit* edtCEP;
    QToolButton* btnBuscaCep;
    ui::DbEdit* edtEndereco;
    ui::DbEdit* edtNumero;
    ui::DbEdit* edtComplemento;
    ui::DbEdit* edtBairro;
    ui::DbEdit* edtReferencia;
    TIDBEditDialog* IDBEditDialog1; // the municipality's IBGE code, with its quick lookup and search (F8)
    QLineEdit* edtNomeCidade;       // the municipality found ("***" when none)
    ui::DbEdit* EditUFPJ;
    ui::DbEdit* edtFone;
    ui::DbEdit* edtCelular;
    ui::DbEdit* edtEmail;
    ui::DbEdit* edtContato;

    void btnBuscaCepClick();
    void IDBEditDialog1Exit();
    void edtCEPExit();
    // The registry lookup of the CNPJ in EditDocumento, after its checks.
    void btnCNPJClick();
    void PreencherPorCEP();
    void PreencherPorCNPJ();
    // False (after the information naming the other record, with the document emptied and its edit
    // focused) when another record of the register's table holds the document.
    bool VerificarDocumentoDuplicado();

protected:
    // The edit holding the document of the record's type, and whether that document is a CPF.
    virtual ui::DbEdit* EditDocumento() const = 0;
    virtual bool DocumentoFisica() const = 0;
    // Whether the registry lookup may run for the record (a register may refuse persons).
    virtual bool ConsultaCNPJPermitida() const { return !DocumentoFisica(); }
    // The record's type changed (and when the record is shown): the register shows what the type needs.
    virtual void TipoAlterado() {}

    // Where the register places its identity fields, above the address.
    QVBoxLayout* IdentificacaoArea() const { return FIdentificacao; }
    // The registry lookup button beside the register's CNPJ edit (btnCNPJ).
    void LigarBotaoCNPJ(QToolButton* ABotao);
    // Places the register's own parts, laid out in its .ui file under ARaiz: AIdentificacao above
    // the address, the tabs of AAbas after "Dados Cadastrais"; ARaiz is then dropped and the new
    // controls are bound to QryCadastro by their field names.
    void MontarProprios(QWidget* ARaiz, QWidget* AIdentificacao, QTabWidget* AAbas);
    // Edits whose typing turns to upper (or lower) case.
    static void EmCaixa(std::initializer_list<ui::DbEdit*> AEdits, bool AMaiusculas = true);
    // Runs AAcao when AControle loses the focus to another control of the window while the record
    // is being typed; its failures are shown and logged.
    void AoSair(QWidget* AControle, std::function<void()> AAcao);
    // The document's label: "CPF" or "CNPJ".
    QString RotuloDocumento() const;
    TEnderecoPessoa& Endereco() { return *FEndereco; }
    // The address fields an NF-e carries (postcode, municipality of the UF, e-mail), checked
    // before a save: a refusal is shown naming the field, whose edit gets the focus.
    bool ValidarEnderecoFiscal();

    void ConfigurarCamposTabela() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QToolButton* btnCNPJ = nullptr;

private:
    void ConfigurarMunicipio();

    std::unique_ptr<Ui::FrmCadPessoa> FUiPessoa;
    QString FTabela;
    QString FJuridica;
    std::unique_ptr<TEnderecoPessoa> FEndereco;
    QVBoxLayout* FIdentificacao;
    QHash<QObject*, std::function<void()>> FSaidas;
    bool FValidando = false;
};

} // namespace tolv::masterdata
