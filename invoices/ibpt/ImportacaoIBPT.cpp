/*
 * Checks an IBPT file's path, judges each item read from it, and replaces the contents of CAD_IBPT
 * with the accepted ones. Gravar sorts out the refused items first, before it touches the
 * database, and then deletes and inserts within one transaction, so a failure leaves the former
 * table in place. Rates are stored as text with a decimal comma, and the file's validity, key,
 * version and source are repeated on every row.
 */
#include "invoices/ibpt/ImportacaoIBPT.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/FiscalIBPTax.h"

#include <QFileInfo>

#include <cmath>

namespace tolv::invoices {

namespace {

// Code of the "DIVERSOS" row with zero rates, which is written first in each import.
const QString kPlaceholder = QStringLiteral("00000000");

QString dataTexto(const QDate& AData)
{
    // An invalid date gives an empty text.
    return AData.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString TImportacaoIBPT::ValidarArquivoIBPT(const QString& ACaminho)
{
    const QString caminho = ACaminho.trimmed();
    if (caminho.isEmpty())
        return QStringLiteral("Selecione um arquivo!");
    const QFileInfo arquivo(caminho);
    if (!arquivo.isFile())
        return QStringLiteral("Arquivo não encontrado!");
    // Upper-cased before comparing, so ".csv" and ".Csv" pass too. Only the part after the last
    // dot counts: "tabela.csv.txt" is refused.
    if (arquivo.suffix().toUpper() != QStringLiteral("CSV"))
        return QStringLiteral("Arquivo deve ser .CSV!");
    return {};
}

// Four decimals at most, without trailing zeros: 13.45 goes from "13.4500" to "13,45". For 10 the
// text is "10.0000"; the loop stops at the point, which keeps the zero of the whole part, and the
// result is "10".
QString TImportacaoIBPT::TaxaTexto(double ATaxa)
{
    QString texto = QString::number(ATaxa, 'f', 4);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    // A tiny negative such as -0.00001 rounds to "-0.0000" and would be left as "-0".
    if (texto == QStringLiteral("-0"))
        texto = QStringLiteral("0");
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

bool TImportacaoIBPT::CodigoNCMValido(const QString& ACodigo)
{
    if (ACodigo.size() != 8)
        return false;
    // Compared with '0' and '9' directly, so digits of other scripts, which QChar::isDigit would
    // accept, are refused.
    for (const QChar c : ACodigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool TImportacaoIBPT::TaxaValida(double ATaxa)
{
    // Both limits are included: 0 and 100 pass, 100.01 does not, nor do NaN and infinity.
    return std::isfinite(ATaxa) && ATaxa >= 0 && ATaxa <= 100;
}

QString TImportacaoIBPT::Recusa(const toolkit::TFiscalIBPTaxItem& AItem)
{
    const QString linha = QStringLiteral("Linha %1: Registro inválido, ").arg(AItem.Linha);
    // Table 0 must carry an eight-digit code. In other tables only a code of eight characters is
    // checked: "1234567A" is refused there, while a shorter one passes here and is skipped by
    // Gravar.
    if ((AItem.Tabela == 0 || AItem.NCM.size() == 8) && !CodigoNCMValido(AItem.NCM))
        return linha + QStringLiteral("código NCM \"%1\" não tem 8 dígitos!").arg(AItem.NCM);
    // The raw line is split again so that the message can quote the rate as the file wrote it, not
    // the number parsed from it. Campo is the zero-based position of each rate in the line, and
    // must follow the file's layout.
    const QList<QString> campos = toolkit::TFiscalIBPTax::Campos(AItem.Texto);
    const struct
    {
        const char* Nome;
        double Taxa;
        int Campo;
    } taxas[] = {{"federal nacional", AItem.FederalNacional, 4},
                 {"federal importado", AItem.FederalImportado, 5},
                 {"estadual", AItem.Estadual, 6},
                 {"municipal", AItem.Municipal, 7}};
    // The first bad rate ends the check, so a line with two bad rates is reported once.
    for (const auto& t : taxas)
        if (!TaxaValida(t.Taxa)) {
            const QString texto = t.Campo < campos.size() ? campos.at(t.Campo).trimmed() : QString::number(t.Taxa);
            return linha + QStringLiteral("alíquota %1 \"%2\" não é um percentual de 0 a 100!")
                               .arg(QString::fromUtf8(t.Nome), texto);
        }
    return {};
}

// Returns the rows written, the "DIVERSOS" row included, or 0 when nothing was accepted. Either
// callback may be empty. Of five accepted lines, with one code of four digits and one repeated,
// three are stored and the result is 4.
int TImportacaoIBPT::Gravar(db::Database& ABanco, const toolkit::TFiscalIBPTax& ATabela,
                            const std::function<void()>& AProcessar,
                            const std::function<void(const QString& ALinha, const QString& AErro)>& AErro)
{
    // The lines no document can carry are named and left out; the others are stored.
    QList<const toolkit::TFiscalIBPTaxItem*> aceitos;
    // The accepted items are kept as pointers, so ATabela must not change until the storing ends,
    // not even from within AProcessar.
    for (const toolkit::TFiscalIBPTaxItem& item : ATabela.Itens()) {
        const QString recusa = Recusa(item);
        if (recusa.isEmpty())
            aceitos << &item;
        else if (AErro)
            AErro(item.Texto, recusa);
    }
    // Leaving before the DELETE keeps the existing table when the file has no usable line.
    if (aceitos.isEmpty())
        return 0;
    db::Transaction transacao(ABanco);
    transacao.start();
    try {
        db::Query apagar(ABanco, transacao, QStringLiteral("DELETE FROM CAD_IBPT"));
        apagar.execute();

        // Runs in the same transaction, so it sees the rows just inserted. A pair of code and
        // EXTIPI found there is skipped, which makes the first such line of the file win.
        db::Query existe(ABanco, transacao,
                         QStringLiteral("SELECT 1 FROM CAD_IBPT WHERE ID = :NCM AND EXTIPI = :EXTIPI"));
        db::Query inserir(ABanco, transacao,
                          QStringLiteral("INSERT INTO CAD_IBPT (ID, DESCRICAO, EXTIPI, TIPO, ALIQ_NACIONAL, ALIQ_IMPORTADO, "
                                         "ALIQ_ESTADUAL, ALIQ_MUNICIPAL, VIGENCIAINICIO, VIGENCIAFIM, CHAVE, VERSAO, FONTE) "
                                         "VALUES (:ID, :DESCRICAO, :EXTIPI, :TIPO, :ALIQ_NACIONAL, :ALIQ_IMPORTADO, "
                                         ":ALIQ_ESTADUAL, :ALIQ_MUNICIPAL, :VIGENCIAINICIO, :VIGENCIAFIM, :CHAVE, :VERSAO, :FONTE)"));
        // These five values are the same for the whole file and are bound once; the lambda below
        // sets only what differs from row to row and relies on them staying bound.
        inserir.setString(QStringLiteral("VIGENCIAINICIO"), dataTexto(ATabela.VigenciaInicio()));
        inserir.setString(QStringLiteral("VIGENCIAFIM"), dataTexto(ATabela.VigenciaFim()));
        inserir.setString(QStringLiteral("CHAVE"), ATabela.ChaveArquivo());
        inserir.setString(QStringLiteral("VERSAO"), ATabela.VersaoArquivo());
        inserir.setString(QStringLiteral("FONTE"), ATabela.Fonte());
        const auto gravar = [&](const QString& ncm, const QString& descricao, const QString& ex, int tipo,
                                const QString& nacional, const QString& importado, const QString& estadual,
                                const QString& municipal) {
            inserir.setString(QStringLiteral("ID"), ncm);
            inserir.setString(QStringLiteral("DESCRICAO"), descricao);
            inserir.setString(QStringLiteral("EXTIPI"), ex);
            inserir.setInt(QStringLiteral("TIPO"), tipo);
            inserir.setString(QStringLiteral("ALIQ_NACIONAL"), nacional);
            inserir.setString(QStringLiteral("ALIQ_IMPORTADO"), importado);
            inserir.setString(QStringLiteral("ALIQ_ESTADUAL"), estadual);
            inserir.setString(QStringLiteral("ALIQ_MUNICIPAL"), municipal);
            inserir.execute();
        };

        const QString zero = QStringLiteral("0");
        gravar(kPlaceholder, QStringLiteral("DIVERSOS"), QString(), 0, zero, zero, zero, zero);
        int gravados = 1;
        int lidos = 0;
        for (const toolkit::TFiscalIBPTaxItem* aceito : aceitos) {
            const toolkit::TFiscalIBPTaxItem& item = *aceito;
            // Counts lines looked at, skipped ones included: with 250 accepted lines, AProcessar
            // runs at the 100th and the 200th.
            if (++lidos % 100 == 0 && AProcessar)
                AProcessar();
            if (item.NCM.size() != 8)
                continue;
            existe.setString(QStringLiteral("NCM"), item.NCM);
            existe.setString(QStringLiteral("EXTIPI"), item.Excecao);
            existe.open();
            const bool jaGravado = !existe.eof();
            // Closed before the next turn binds new values and opens it again.
            existe.close();
            if (jaGravado)
                continue;
            gravar(item.NCM, item.Descricao, item.Excecao, item.Tabela, TaxaTexto(item.FederalNacional),
                   TaxaTexto(item.FederalImportado), TaxaTexto(item.Estadual), TaxaTexto(item.Municipal));
            ++gravados;
        }
        transacao.commit();
        return gravados;
    } catch (...) {
        // An error may come when the transaction is no longer active, hence the test. The
        // exception goes on to the caller, which reports it.
        if (transacao.isActive())
            transacao.rollback();
        throw;
    }
}

} // namespace tolv::invoices
