/*
 * Fills the NCM register from the imported IBPT table: each valid code that CAD_NCM lacks is
 * inserted, and rows already there keep their description and flags. The whole run is one
 * transaction, so it is stored complete or not at all. The row with ID '00000000' is left out of
 * every count and read.
 */
#include "invoices/ncm/AtualizacaoNCM.h"

#include "invoices/ibpt/ImportacaoIBPT.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QString>

namespace tolv::invoices {

bool TAtualizacaoNCM::IBPTImportado(db::Transaction& ATransacao)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CAD_IBPT WHERE ID <> '00000000'"));
    q.open();
    // COUNT gives a row even for an empty table, so no end-of-data test is needed.
    return q.field(0).asInt() >= 1;
}

bool TAtualizacaoNCM::NCMCadastrado(db::Transaction& ATransacao, const QString& ANCM)
{
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT 1 FROM CAD_NCM WHERE CODIGO = :NCM"));
    q.setString(QStringLiteral("NCM"), ANCM);
    q.open();
    return !q.eof();
}

int TAtualizacaoNCM::AtualizarNCM(db::Database& ABanco, const std::function<void(int, int)>& AProgresso,
                                  QStringList* AIgnorados)
{
    db::Transaction transacao(ABanco);
    transacao.start();
    try {
        // Same filter as the read below, so the progress total matches the rows visited.
        db::Query contar(ABanco, transacao,
                         QStringLiteral("SELECT COUNT(*) FROM CAD_IBPT WHERE ID <> '00000000'"));
        contar.open();
        const int total = contar.field(0).asInt();
        contar.close();

        db::Query ibpt(ABanco, transacao,
                       QStringLiteral("SELECT ID, DESCRICAO FROM CAD_IBPT WHERE ID <> '00000000' ORDER BY ID"));
        db::Query cadastrado(ABanco, transacao, QStringLiteral("SELECT 1 FROM CAD_NCM WHERE CODIGO = :NCM"));
        db::Query inserir(ABanco, transacao,
                          QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO, ATIVO, INDESCALA) "
                                         "VALUES (:CODIGO, :DESCRICAO, 'SIM', 'NAO')"));
        int lidos = 0;
        for (ibpt.open(); !ibpt.eof(); ibpt.next()) {
            const QString codigo = ibpt.field(0).asString().trimmed();
            // An ignored row still counts as read. With 100 rows, 3 invalid and 90 already
            // registered, 7 are inserted and 100 is returned.
            if (!TImportacaoIBPT::CodigoNCMValido(codigo)) {
                if (AIgnorados && !AIgnorados->contains(codigo))
                    AIgnorados->append(codigo);
                ++lidos;
                if (AProgresso)
                    AProgresso(lidos, total);
                continue;
            }
            cadastrado.setString(QStringLiteral("NCM"), codigo);
            cadastrado.open();
            // Looked up per row inside the same transaction, so a code inserted earlier in this
            // run is found and not inserted twice.
            const bool existe = !cadastrado.eof();
            cadastrado.close();
            if (!existe) {
                inserir.setString(QStringLiteral("CODIGO"), codigo);
                inserir.setString(QStringLiteral("DESCRICAO"), ibpt.field(1).asString());
                inserir.execute();
            }
            ++lidos;
            if (AProgresso)
                AProgresso(lidos, total);
        }
        ibpt.close();
        transacao.commit();
        return lidos;
    } catch (...) {
        // An exception from AProgresso also lands here and undoes every insert; the caller still
        // receives it.
        if (transacao.isActive())
            transacao.rollback();
        throw;
    }
}

} // namespace tolv::invoices
