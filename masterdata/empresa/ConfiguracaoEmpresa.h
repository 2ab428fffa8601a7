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
    // allowed, Brazil, QR code 2.00 and the ten default chart-of-accounts entries.
    static const std::vector<std::pair<QString, QVariant>>& PadroesNovaEmpresa();

    // Inserts a copy of company AEmpresa: every column of the row (the logo, certificate, e-mail,
    // numbering and PIX settings included) except EMPRESA, which the database generates, with
    // RAZAO_SOCIAL and NOME_FANTASIA "<Nova Empresa>" and PadroesNovaEmpresa. Returns the new code.
    // Runs in the caller's transaction; raises core::ArgumentError when the company is missing.
    static int CadastrarCopia(db::Transaction& ATransacao, int AEmpresa);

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

    // The NF-e data module installs what re-applies its component's certificate and service
    // settings from the company row; the screen calls ReaplicarNFe after every save. Without one
    // installed nothing is re-applied. An empty function removes it.
    // The highest NFC-e number of company AEmpresa that SEFAZ already holds (authorised or denied);
    // 0 when none. The sequence setting "Nº da Última NFC-e" below it hands out numbers SEFAZ
    // refuses (539), so lowering it there is asked first (PerguntaSequenciaNFCe).
    static int MaiorNFCeUsada(db::Transaction& ATransacao, int AEmpresa);
    // The same for the NF-e and its setting "Última Sequência NF-e".
    static int MaiorNFeUsada(db::Transaction& ATransacao, int AEmpresa);
    // The questions asked before such a number is kept.
    static QString PerguntaSequenciaNFCe(int ANovo, int AMaiorUsado);
    static QString PerguntaSequenciaNFe(int ANovo, int AMaiorUsado);

    using TReaplicarNFe = std::function<void()>;
    static void DefinirReaplicacaoNFe(TReaplicarNFe AReaplicar);

    static void ReaplicarNFe();
};

} // namespace tolv::masterdata
