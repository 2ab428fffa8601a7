#pragma once
// The address and document rules that the company register and the person registers (customers,
// suppliers, carriers, employees) share, over the record being typed in a data set: the
// municipality by its IBGE code (VIEW_MUNICIPIO_ESTADO) completing the state, the fill by postcode
// and by CNPJ (the postcode and registry services), the CPF/CNPJ check-and-format, the state
// registration check, and the search for another record holding the same document.
//
// The columns that differ between the company and the persons come from a column map; the
// address columns (END_CEP, END_ENDERECO, END_NUMERO, END_COMPLEMENTO, END_BAIRRO, END_IDCIDADE,
// END_CIDADE, END_IDUF, END_UF), NOME_FANTASIA and EMAIL are the same everywhere. Nothing here
// shows a message: each call says what happened and the screen tells the user.
#include <QString>
#include <QVariant>
#include <optional>

namespace tolv::ui { class DataSet; }

namespace tolv::masterdata {

struct TColunasPessoa
{
    QString Documento; // CNPJ / CPF
    QString Nome;      // legal or person name
    QString Telefone;

    static TColunasPessoa Empresa();  // CNPJ, RAZAO_SOCIAL, TELEFONE
    static TColunasPessoa Pessoa();   // CPF_CNPJ, NOME, FONE
};

// The municipality of an IBGE code.
struct TMunicipio
{
    bool Encontrado = false;
    QString Nome;
    QString UF;
    int CodigoUF = 0;
};

// What a lookup by postcode or CNPJ did.
struct TResultadoConsulta
{
    bool Sucesso = false;
    QString MensagemErro;     // the service's text, when it failed
    bool CidadeEncontrada = false;
    QString Cidade;           // "<city>/<UF>" of the answer
};

// Another record that holds a document.
struct TDocumentoExistente
{
    int Codigo = 0;
    QString Nome;
};

class TEnderecoPessoa
{
public:
    TEnderecoPessoa(ui::DataSet& ADados, TColunasPessoa AColunas);

    static TMunicipio BuscarMunicipio(int ACodigo);

    // The municipality in END_IDCIDADE: found, it fills END_IDUF, END_UF and END_CIDADE; not found,
    // END_IDUF and END_UF are cleared. Only while the record is being typed.
    void AplicarMunicipio();
    // Leaving the municipality edit with its text: a number becomes END_IDCIDADE and is applied.
    void SairMunicipio(const QString& ATexto);

    // The address of a postcode. A municipality missing from the table clears END_IDCIDADE and
    // END_IDUF, so no previous municipality stays beside the new city's name.
    TResultadoConsulta PreencherPorCEP(const QString& ACEP);
    // The company of a CNPJ: document, name, trade name, address, telephone and e-mail. A
    // municipality missing from the table leaves END_IDCIDADE 0 and END_IDUF cleared.
    TResultadoConsulta PreencherPorCNPJ(const QString& ACNPJ);

    // The CPF ("Física") or CNPJ checked; the formatted number, or nothing when invalid.
    static std::optional<QString> DocumentoFormatado(const QString& ADocumento, bool AFisica);
    // The state registration checked for a state; the formatted registration, or nothing when
    // invalid.
    static std::optional<QString> InscricaoFormatada(const QString& AInscricao, const QString& AUF);

    // The first record of ATabela (one of the person tables) other than ACodigoAtual whose
    // CPF_CNPJ is ADocumento. The document is a bound parameter.
    static std::optional<TDocumentoExistente> DocumentoDuplicado(const QString& ATabela, const QString& ADocumento,
                                                                 int ACodigoAtual);

private:
    void Gravar(const QString& ACampo, const QVariant& AValor);
    void MunicipioNaoEncontrado();

    ui::DataSet& FDados;
    TColunasPessoa FColunas;
};

} // namespace tolv::masterdata
