#pragma once
// What the company settings screen does without a window: a further company made as a copy of the
// selected one, the search for another company with the same CNPJ, the write of one terminal's
// changed settings (a terminal is the pair NOME and EMPRESA), and the hook through which the NF-e
// data module re-applies its component's settings after a save.
#include "masterdata/pessoas/EnderecoPessoa.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tolv::db { class Transaction; }

namespace tolv::masterdata {

class TConfiguracaoEmpresa
{
public:
    TConfiguracaoEmpresa() = delete;

    // The values a new CONFIG_EMPRESAS row gets from this screen and from the copy: negative stock
    // allowed, Brazil, QR code 2.00, NF-e model 55 series 1 and the ten default chart-of-accounts
    // entries.
    static const std::vector<std::pair<QString, QVariant>>& PadroesNovaEmpresa();

    // Why the NF-e model and series of the company settings (NFE_MODELO, NFE_SERIE) cannot number
    // an NF-e, in words: a model other than 55, a series outside 1 to 999 (0 counts as not set);
    // empty when they can. Asked by the settings screen where they are typed and by the issue.
    static QString RecusaModeloSerieNFe(int AModelo, int ASerie);

    // Inserts a copy of company AEmpresa: every column of the row (the logo, certificate, e-mail,
    // numbering and PIX settings included) except EMPRESA, which the database generates, with
    // RAZAO_SOCIAL and NOME_FANTASIA "<Nova Empresa>" and PadroesNovaEmpresa. Returns the new code.
    // Runs in the caller's transaction, after the guard of the logged user (in force, with the
    // company screen's right "Incluir"); raises core::ArgumentError when the company is missing.
    static int CadastrarCopia(db::Transaction& ATransacao, int AEmpresa);

    // Why bank account AConta cannot receive the PIX of company AEmpresa ("Banco Padrão para receber
    // PIX"): an account of another company, or none; empty when it can, or for no account (0).
    static QString RecusaBancoPix(db::Transaction& ATransacao, int AConta, int AEmpresa);

    // Another company (EMPRESA other than AEmpresaAtual) whose CNPJ is ACNPJ; nothing for an empty
    // CNPJ. The CNPJ is a bound parameter.
    static std::optional<TDocumentoExistente> CNPJDuplicado(db::Transaction& ATransacao, const QString& ACNPJ,
                                                           int AEmpresaAtual);

    // Writes the changed columns of the terminal (ANome, AEmpresa) in one UPDATE found by both.
    // Column names are checked against the table's own columns (NOME and EMPRESA are never
    // written); nothing is run for no change. Raises core::ArgumentError for an unknown column and
    // core::InvalidOperation when no such terminal exists.
    static void GravarTerminal(db::Transaction& ATransacao, const QString& ANome, int AEmpresa,
                               const QVariantMap& AAlteracoes);

    // A number a kept document of the company holds, and that document's state in words.
    struct TNumeroUsado
    {
        int Numero = 0;
        QString Situacao; // "autorizada pela SEFAZ", "cancelada", ...
    };
    // The highest number above ANumero that a kept NF-e (ATipoNF 'NFE') or NFC-e ('NFCE') of
    // company AEmpresa holds in the series ASerie, whatever the document's state: authorised,
    // cancelled, denied, issued in contingency and not sent yet, sent and not answered (it may be
    // at SEFAZ), or voided. A row of another series does not count; one that names no series does.
    // Nothing when no kept document holds a number above ANumero: a counter lowered to ANumero
    // then hands out no number a document already holds.
    static std::optional<TNumeroUsado> NumeroUsadoAcima(db::Transaction& ATransacao, int AEmpresa,
                                                        const QString& ATipoNF, const QString& ASerie, int ANumero);
    // The question asked before the counter ACampo ("Nº da Última NFC-e") of the model AModelo
    // ("NFC-e") is lowered to ANovo, below the number AUsado holds; it names that document.
    static QString PerguntaSequencia(const QString& ACampo, const QString& AModelo, int ANovo, const TNumeroUsado& AUsado);

    // The NF-e data module installs what re-applies its component's certificate and service
    // settings from the company row; the screen calls ReaplicarNFe after every save. Without one
    // installed nothing is re-applied. An empty function removes it.
    using TReaplicarNFe = std::function<void()>;
    static void DefinirReaplicacaoNFe(TReaplicarNFe AReaplicar);

    static void ReaplicarNFe();
};

} // namespace tolv::masterdata
