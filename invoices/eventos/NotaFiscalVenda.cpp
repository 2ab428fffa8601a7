/*
 * Loads one VENDAS row into a plain value and answers two questions asked before an operation goes
 * on: is the XML there, and may this user sell on this terminal. The load from a database opens
 * its own read-only transaction, runs the load that takes a transaction, then replaces the
 * recorded path with the document found for this computer. Both checks answer with text to show,
 * where empty means nothing stands in the way; a sale that does not exist raises an error instead.
 */
#include "invoices/eventos/NotaFiscalVenda.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/documentos/RegistroVenda.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

namespace tolv::invoices {

TNotaFiscalVenda TNotaFiscalVenda::Ler(db::Database& ABanco, int ACodigo)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction t(ABanco, opcoes);
    t.start();
    TNotaFiscalVenda nota = Ler(t, ACodigo);
    // The read ends before Documento is called, because that call gets the database rather than
    // this transaction and may write the document back.
    t.commit();
    // The document wherever this computer keeps it (the NF-e folder), or the text kept beside the sale.
    nota.Arquivo = app::TRegistroVenda::Documento(ABanco, TdmNFe::PastaGeradas(), ACodigo);
    return nota;
}

// Arquivo stays exactly as the column holds it here, so the path may be one recorded on another
// computer. Running in the caller's transaction, the query also sees changes made there and not
// yet committed.
TNotaFiscalVenda TNotaFiscalVenda::Ler(db::Transaction& ATransacao, int ACodigo)
{
    // The fields are read by position below, from 0 for CODIGO to 16 for CANCELAMENTO_DATA, so a
    // column added in the middle shifts the index of those after it.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT CODIGO, EMPRESA, NUMERO_NOTAFISCAL, SERIE, EMISSAO, NFE_ARQUIVO, NFE_TRANSMITIDO, "
                               "OPERACAO, STATUS, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, NFE_RECIBO, NFE_SITUACAOCODIGO, "
                               "NFE_SITUACAOSEFAZ, CANCELAMENTO_MOTIVO, CANCELAMENTO_USUARIO, CANCELAMENTO_DATA "
                               "FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    if (q.eof())
        throw core::Error(QStringLiteral("Nota fiscal não encontrada."));
    TNotaFiscalVenda n;
    n.Codigo = q.field(0).asInt();
    n.Empresa = q.field(1).asInt();
    n.Numero = q.field(2).asInt();
    // The series is read as text: " 1 " gives 1, and an empty or non-numeric value gives 0.
    n.Serie = q.field(3).asString().trimmed().toInt();
    n.Emissao = q.field(4).asDate();
    n.Arquivo = q.field(5).asString();
    n.Transmitido = q.field(6).asString();
    n.Operacao = q.field(7).asString();
    n.Status = q.field(8).asString();
    n.Chave = q.field(9).asString().trimmed();
    n.Protocolo = q.field(10).asString().trimmed();
    n.Recibo = q.field(11).asString().trimmed();
    // Trimmed so that a padded code still equals "1" in ConferirXML.
    n.SituacaoCodigo = q.field(12).asString().trimmed();
    n.SituacaoSefaz = q.field(13).asString();
    n.CancelamentoMotivo = q.field(14).asString();
    n.CancelamentoUsuario = q.field(15).asString();
    n.CancelamentoData = q.field(16).isNull() ? QString() : q.field(16).asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return n;
}

QString TNotaFiscalVenda::NumeroTexto() const
{
    // Six is a minimum width: 42 gives "000042", and 1234567 keeps its seven digits.
    return QStringLiteral("%1").arg(Numero, 6, 10, QLatin1Char('0'));
}

QString TNotaFiscalVenda::CaminhoXML() const
{
    const QString caminho = Arquivo.trimmed();
    return caminho.isEmpty() ? QStringLiteral("<não encontrado>") : caminho;
}

QString TNotaFiscalVenda::ConferirXML() const
{
    const QString caminho = Arquivo.trimmed();
    if (caminho.isEmpty()) {
        // A draft (still "Aberta") has no XML until it is signed for transmission.
        if (SituacaoCodigo.isEmpty() || SituacaoCodigo == QLatin1String("1"))
            return QStringLiteral("A NF-e nº %1 ainda não foi transmitida: ela não tem arquivo XML.\r\n"
                                  "Transmita-a antes (F3 | Alterar e depois Transmitir).")
                .arg(NumeroTexto());
        return QStringLiteral("A NF-e nº %1 não tem arquivo XML registrado.").arg(NumeroTexto());
    }
    // A folder at that path does not count as the file.
    if (QFileInfo(caminho).isFile())
        return {};
    return QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: ") + caminho;
}

QString TVerificacaoCaixa::SemCaixa()
{
    return QStringLiteral("Usuário não é operador de caixa ou não possui um caixa aberto.\r"
                          "Para poder fazer uma venda, abra o caixa primeiro.");
}

QString TVerificacaoCaixa::OutroTerminal()
{
    return QStringLiteral("Usuário com caixa aberto em outro terminal: impossível vender neste terminal.");
}

// Walks the user's open shifts until one carries this terminal's name, compared exactly, case
// included. With shifts on T1 and T2 and ATerminal "T2", the first row only sets algum and the
// second returns empty. Reaching the end with algum set means the shifts are all on other
// terminals.
QString TVerificacaoCaixa::Conferir(db::Database& ABanco, int AEmpresa, int AUsuario, const QString& ATerminal)
{
    db::TransactionOptions opcoes;
    opcoes.readOnly = true;
    db::Transaction t(ABanco, opcoes);
    t.start();
    db::Query q(ABanco, t,
                QStringLiteral("SELECT NOME_TERMINAL FROM CAIXA WHERE STATUS = 'ABERTO' AND ID_USUARIO = :USUARIO "
                               "AND EMPRESA = :EMPRESA ORDER BY DATA_ABRE_CAIXA DESC, ID DESC"));
    q.setInt(QStringLiteral("USUARIO"), AUsuario);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    bool algum = false;
    for (q.open(); !q.eof(); q.next()) {
        algum = true;
        if (q.field(0).asString() == ATerminal)
            return {};
    }
    return algum ? OutroTerminal() : SemCaixa();
}

QString TVerificacaoCaixa::ConferirSessao(db::Database& ABanco)
{
    const app::TdmConexao* modulo = app::TdmConexao::Atual();
    // Without a connection module the terminal name is empty, so a shift opened on a named
    // terminal does not match and a warning comes back.
    return Conferir(ABanco, app::SessaoEmpresa().DadosEmpresa().EMPRESA, app::SessaoUsuario().UsuarioID(),
                    modulo ? modulo->NomeTerminal() : QString());
}

} // namespace tolv::invoices
