#pragma once
// The disabling of a range of NF-e numbers: the dialog's checks in their order (justification,
// numbers, series, year), the range check against the numbers the company's NF-e already use,
// the confirmation and success texts, and the request sent to SEFAZ. Nothing is written to the
// database.
#include <QString>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

struct TDadosInutilizacao
{
    QString Justificativa;
    int Ano = 0;
    int Serie = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
};

enum class TCampoInutilizacao { Nenhum, Justificativa, NumeroInicial, NumeroFinal, Serie, Ano };

struct TValidacaoInutilizacao
{
    QString Mensagem; // empty: accepted
    bool Erro = false; // an error box; else a warning
    TCampoInutilizacao Campo = TCampoInutilizacao::Nenhum;
    bool Aceita() const { return Mensagem.isEmpty(); }
};

class TInutilizacaoNFe
{
public:
    static constexpr int Minimo = 15;

    TInutilizacaoNFe(db::Database& ABanco, fiscal::TFiscalNFe& ANFe);

    // " Caracteres: %d / mínimo: 15" for the trimmed text.
    static QString Contador(const QString& AJustificativa);
    // The field checks, then the range check.
    TValidacaoInutilizacao Validar(int AEmpresa, const TDadosInutilizacao& ADados);
    static TValidacaoInutilizacao ValidarCampos(const TDadosInutilizacao& ADados);
    // A number is in use when an NF-e row of the company with that series carries it and has a
    // protocol or a contingency issue (codes 100, 150, 3, 110, 301, 302, 7). Empty when none does.
    QString ConferirFaixa(int AEmpresa, int ASerie, int AInicial, int AFinal);

    static QString TextoConfirmacao(const TDadosInutilizacao& ADados);
    // Sends the request with the company's CNPJ (digits), model 55. cStat 102 gives the success
    // text; another raises core::Error "ERRO AO INUTILIZAR\r\n\r\nCódigo: ...".
    QString Inutilizar(const QString& ACNPJ, const TDadosInutilizacao& ADados);

private:
    db::Database& FBanco;
    fiscal::TFiscalNFe& FNFe;
};

} // namespace tolv::invoices
