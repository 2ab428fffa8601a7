#pragma once
// An NF-e sale row as the NF-e list and its SEFAZ operations read it, and the checks they share:
// the cash-shift precondition (the user's open shift, on this terminal) and the stored-XML check.
#include <QDate>
#include <QString>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::invoices {

struct TNotaFiscalVenda
{
    int Codigo = 0;
    int Empresa = 0;
    int Numero = 0;
    int Serie = 0;
    QDate Emissao;
    QString Arquivo;      // NFE_ARQUIVO; read from the database: the document on this computer
                          // (TRegistroVenda::Documento)
    QString Transmitido;  // NFE_TRANSMITIDO
    QString Operacao;     // OPERACAO
    QString Status;       // STATUS
    QString Chave;        // NFE_CHAVEACESSO
    QString Protocolo;    // NFE_PROTOCOLOUSO
    QString Recibo;       // NFE_RECIBO
    QString SituacaoCodigo;
    QString SituacaoSefaz;
    QString CancelamentoMotivo;
    QString CancelamentoUsuario;
    QString CancelamentoData; // as the row holds it, "dd/mm/yyyy hh:nn:ss" or empty

    // The sale row of that code (CODIGO); core::Error "Nota fiscal não encontrada." without one.
    // Read from the database, its document is found (or written back) on this computer.
    static TNotaFiscalVenda Ler(db::Database& ABanco, int ACodigo);
    static TNotaFiscalVenda Ler(db::Transaction& ATransacao, int ACodigo);

    // NUMERO_NOTAFISCAL zero-filled to six digits.
    QString NumeroTexto() const;
    // The stored XML's path: NFE_ARQUIVO trimmed, or "<não encontrado>" when empty.
    QString CaminhoXML() const;
    // Empty when the file exists; else what is missing: a draft not transmitted yet, an NF-e with no
    // file recorded, or "Arquivo XML não foi encontrado.\r\nArquivo: " + the recorded path.
    QString ConferirXML() const;
};

class TVerificacaoCaixa
{
public:
    TVerificacaoCaixa() = delete;
    // Empty when the user has a shift open in the company on this terminal; otherwise the warning
    // of the list: no open shift at all, or the open shift on another terminal.
    static QString Conferir(db::Database& ABanco, int AEmpresa, int AUsuario, const QString& ATerminal);
    // The same for the session's company, user and terminal.
    static QString ConferirSessao(db::Database& ABanco);
    static QString SemCaixa();
    static QString OutroTerminal();
};

} // namespace tolv::invoices
