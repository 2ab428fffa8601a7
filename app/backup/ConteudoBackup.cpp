/*
 * Reads what a database holds (companies, last sale, latest movement) and uses it to judge a
 * restore before the live database is replaced. TConteudoBackup describes one database;
 * TAlemDoBackup counts the sales in the live books beyond the backup's last code. Recusa compares
 * two contents and returns a reason to refuse, or an empty text, and Pergunta words the
 * confirmation with the losses. Each Ler does its work inside one read-only transaction.
 */
#include "app/backup/ConteudoBackup.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/Documentos.h"

#include <QRegularExpression>

namespace tolv::app {

namespace {

// Lets numbers stored with and without punctuation compare equal: "12.345.678/0001-00" becomes
// "12345678000100".
QString soDigitos(QString ATexto)
{
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    return ATexto.remove(naoDigito);
}

// The commit is reached only when ATrabalho returns; an exception skips it and goes on to the
// caller. Queries created inside ATrabalho are destroyed before the commit.
template <typename F>
void emLeitura(db::Database& ABanco, F&& ATrabalho)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction t(ABanco, opcoes);
    t.start();
    ATrabalho(t);
    t.commit();
}

// A sale of the books SEFAZ holds (authorised, or denied: its number is spent).
const QString NaSefaz = QStringLiteral(
    "(NFE_TRANSMITIDO = 'SIM' OR NFE_SITUACAOCODIGO IN ('100', '150', '110', '301', '302') OR STATUS = 'DENEGADO')");
// A sale whose document was issued in contingency and not yet transmitted.
const QString Contingencia = QStringLiteral("(STATUS = 'CONTIGENCIA' OR NFE_TRANSMITIDO = 'OFFLINE')");

} // namespace

TConteudoBackup TConteudoBackup::Ler(db::Database& ABanco)
{
    TConteudoBackup c;
    emLeitura(ABanco, [&](db::Transaction& t) {
        {
            db::Query q(ABanco, t, QStringLiteral("SELECT CNPJ, RAZAO_SOCIAL FROM CONFIG_EMPRESAS ORDER BY EMPRESA"));
            for (q.open(); !q.eof(); q.next()) {
                // Tested before this row's CNPJ is added, so a row can give both its name and its
                // number. Once a CNPJ is held the search for a name ends: a first company with a
                // CNPJ but a blank name does not take the name of the second.
                if (c.CNPJs.isEmpty() && c.Empresa.isEmpty())
                    c.Empresa = q.field(1).asString().trimmed();
                // Rows without digits add nothing, so CNPJs never holds an empty entry that Recusa
                // could match by accident.
                const QString cnpj = soDigitos(q.field(0).asString());
                if (!cnpj.isEmpty())
                    c.CNPJs << cnpj;
            }
        }
        {
            // The screens every database is created with: none means no row was restored at all.
            db::Query q(ABanco, t, QStringLiteral("SELECT COUNT(*) FROM FORMULARIO"));
            q.open();
            c.ComDados = q.field(0).asInt() > 0 || !c.CNPJs.isEmpty() || !c.Empresa.isEmpty();
        }
        {
            // An aggregate without GROUP BY returns one row even for an empty table, so no eof
            // test is needed. COALESCE counts a sale without a time as midnight; otherwise the sum
            // would be null and MAX would ignore that sale.
            db::Query q(ABanco, t,
                        QStringLiteral("SELECT COUNT(*), MAX(CODIGO), MAX(EMISSAO + COALESCE(HORA, TIME '00:00:00')), "
                                       "MAX(DATA_ATUALIZACAO) FROM VENDAS"));
            q.open();
            c.Vendas = q.field(0).asInt();
            c.UltimaVenda = q.field(1).asInt();
            const QDateTime emissao = q.field(2).asDateTime();
            const QDateTime atualizacao = q.field(3).asDateTime();
            // Takes the later of the two dates, or the valid one if only one is. An issue at 14:00
            // and an update at 15:00 on the same day give 15:00; with neither valid the result is
            // invalid, which DescricaoData words as "nenhuma venda".
            c.UltimoMovimento = !atualizacao.isValid() || (emissao.isValid() && emissao > atualizacao) ? emissao : atualizacao;
        }
    });
    return c;
}

QString TConteudoBackup::DescricaoEmpresa() const
{
    // Without a CNPJ the name stands alone; with both, the result reads like "Loja (CNPJ ...)",
    // using the first CNPJ in EMPRESA order.
    if (CNPJs.isEmpty())
        return Empresa.isEmpty() ? QStringLiteral("nenhuma empresa") : Empresa;
    const QString cnpj = QStringLiteral("CNPJ ") + toolkit::FormatarCNPJ(CNPJs.first());
    return Empresa.isEmpty() ? cnpj : Empresa + QStringLiteral(" (") + cnpj + QStringLiteral(")");
}

QString TConteudoBackup::DescricaoData() const
{
    return UltimoMovimento.isValid() ? UltimoMovimento.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                     : QStringLiteral("nenhuma venda");
}

TAlemDoBackup TAlemDoBackup::Ler(db::Database& ALivros, const TConteudoBackup& ABackup)
{
    TAlemDoBackup a;
    emLeitura(ALivros, [&](db::Transaction& t) {
        // Sale codes come from one generator: every sale recorded after the backup's last one has a
        // higher code.
        db::Query q(ALivros, t,
                    QStringLiteral("SELECT COUNT(*), "
                                   "SUM(CASE WHEN %1 THEN 1 ELSE 0 END), "
                                   "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) "
                                   "FROM VENDAS WHERE CODIGO > :ULTIMA")
                        .arg(NaSefaz, Contingencia));
        // With 120 as the backup's last code, sales from 121 up are counted. The two sums test
        // separate conditions, so a sale that meets neither appears in Vendas only.
        q.setInt(QStringLiteral("ULTIMA"), ABackup.UltimaVenda);
        q.open();
        a.Vendas = q.field(0).asInt();
        a.DocumentosNaSefaz = q.field(1).asInt();
        a.ContingenciaAEnviar = q.field(2).asInt();
    });
    return a;
}

// An empty result means the restore may go on. The comparison uses only the first CNPJ of the live
// books, which may stand anywhere in the backup's list: live books starting with B accept a backup
// holding A and B, and refuse one holding only A.
QString TConferenciaRestore::Recusa(const TConteudoBackup& ABackup, const TConteudoBackup& ALivros)
{
    const bool livrosComEmpresa = !ALivros.CNPJs.isEmpty() || !ALivros.Empresa.isEmpty();
    if (!livrosComEmpresa)
        return {}; // nothing of a shop to lose: a first start, or books without a company yet
    // Must come before the CNPJ comparison: a backup with structure only has no CNPJ either and
    // would be reported as belonging to another company.
    if (!ABackup.ComDados)
        return QStringLiteral("Este backup contém apenas a estrutura do banco de dados (apenas metadados), sem nenhum "
                              "dado: restaurado no lugar do banco atual, apagaria todos os dados da empresa %1.\r\n"
                              "O banco atual não foi alterado.")
            .arg(ALivros.DescricaoEmpresa());
    // Live books with a name but no CNPJ have nothing to compare, so the backup is accepted.
    if (ALivros.CNPJs.isEmpty())
        return {};
    if (ABackup.CNPJs.isEmpty() || !ABackup.CNPJs.contains(ALivros.CNPJs.first()))
        return QStringLiteral("Este backup é de outra empresa: %1.\r\nO banco atual é da empresa %2 e não pode ser "
                              "substituído por ele: os documentos fiscais que a SEFAZ tem desta empresa ficariam sem "
                              "registro.\r\nO banco atual não foi alterado.")
            .arg(ABackup.DescricaoEmpresa(), ALivros.DescricaoEmpresa());
    return {};
}

QString TConferenciaRestore::Pergunta(const TConteudoBackup& ABackup, const TAlemDoBackup& APerdas)
{
    QString texto = QStringLiteral("ATENÇÃO!\r\n\r\nO banco de dados atual será SUBSTITUÍDO pelo backup da empresa %1, "
                                   "com movimento até %2.\r\n\r\n")
                        .arg(ABackup.DescricaoEmpresa(), ABackup.DescricaoData());
    if (APerdas.Vendas == 0) {
        texto += QStringLiteral("O banco atual não tem vendas registradas depois desse backup; o que mais foi alterado "
                                "depois dele será perdido.");
    } else {
        texto += QStringLiteral("Serão PERDIDAS %1 venda(s) registrada(s) depois do backup").arg(APerdas.Vendas);
        // Counts of zero are left out. With 5 sales, 3 at SEFAZ and 1 in contingency, the text
        // names 5 lost sales, then a comma and both details joined by " e "; with neither detail
        // the sentence ends after the total.
        QStringList detalhes;
        if (APerdas.DocumentosNaSefaz > 0)
            detalhes << QStringLiteral("%1 com documento fiscal que a SEFAZ já tem").arg(APerdas.DocumentosNaSefaz);
        if (APerdas.ContingenciaAEnviar > 0)
            detalhes << QStringLiteral("%1 emitida(s) em contingência e ainda não transmitida(s)")
                            .arg(APerdas.ContingenciaAEnviar);
        if (!detalhes.isEmpty())
            texto += QStringLiteral(", ") + detalhes.join(QStringLiteral(" e "));
        texto += QStringLiteral(".\r\nOs documentos fiscais delas guardados nas pastas do sistema serão trazidos de volta "
                                "depois do restore; o caixa e o estoque delas, não.");
    }
    texto += QStringLiteral("\r\n\r\nDeseja realmente continuar?");
    return texto;
}

} // namespace tolv::app
