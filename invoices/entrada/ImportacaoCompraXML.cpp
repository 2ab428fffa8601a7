/*
 * Turns a supplier's NF-e file into a purchase with its items and payables, along two public roads
 * that share the same steps. Each road resets the result fields, reads and checks the file on
 * another thread, looks for a duplicate, asks SEFAZ, identifies the supplier, looks for the
 * duplicate again and then writes inside one transaction. The supplier record filled during
 * identification feeds the writing step, so that order has to stay. The roads differ in how they
 * report failures: the file road shows a failing row itself and returns 0, while the download road
 * rolls back and raises one error for the caller.
 */
#include "invoices/entrada/ImportacaoCompraXML.h"

#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "invoices/entrada/ConferenciaNFeFornecedor.h"
#include "invoices/entrada/ItemCompraXML.h"
#include "invoices/entrada/MensagensEntrada.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/core/ForaDaLinha.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Presenter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <memory>

namespace tolv::invoices {

using core::Currency;

namespace {

// These labels file every log entry of the import under the same module and form; failures carry
// the action below, and the SEFAZ outcomes have actions of their own.
const QString kModulo = QStringLiteral("SISTEMA");
const QString kFormulario = QStringLiteral("ENTRADA-NFE");
const QString kAcaoErro = QStringLiteral("ERRO_ENTRADA-NFE");

// A row failure already logged and shown; the import stops without writing anything.
struct TFalhaMostrada
{
};

// The note was written meanwhile by another terminal: the database keeps one purchase per supplier
// note (COMPRAS_NOTA), and the second insert is refused by its key.
struct TNotaGravadaPorOutroTerminal
{
};

// Runs the header insert and turns one particular refusal, the key on supplier notes, into an
// exception of its own, so that callers can answer with the duplicate message instead of a
// database error.
void inserirCabecalho(db::Query& AInsert)
{
    try {
        AInsert.execute();
    } catch (const db::DatabaseError& erro) {
        // Both conditions count: a unique violation of some other key of the table is a real
        // failure and goes on unchanged.
        if (erro.isUniqueViolation() && core::messageOf(erro).contains(QLatin1String("PK_COMPRAS_NOTA")))
            throw TNotaGravadaPorOutroTerminal{};
        throw;
    }
}

void logarErro(const QString& AAcao, const QString& ADetalhes)
{
    app::TGerenciadorLog::LogarSistema(app::SessaoUsuario().UsuarioID(), kModulo, kFormulario, AAcao, ADetalhes,
                                       app::TNivelLog::nlCritico);
}

// Runs one write of the file road; a failure is logged with ALog + message, shown with AMostrado +
// message, and stops the import.
template <typename F>
void passo(const QString& ALog, const QString& AMostrado, F&& AEscrita)
{
    // The handler below takes only std::exception descendants. TNotaGravadaPorOutroTerminal
    // derives from nothing, so it crosses this function unlogged and reaches the import method,
    // which shows it as a duplicate. Giving it that base class would turn it into a generic error
    // box.
    try {
        AEscrita();
    } catch (const TFalhaMostrada&) {
        // A step nested in another has already told the user; passing the marker on keeps one
        // failure from being logged and shown twice.
        throw;
    } catch (const std::exception& erro) {
        logarErro(kAcaoErro, ALog + core::messageOf(erro));
        MostrarEntrada(ui::MessageIcon::Error, AMostrado + core::messageOf(erro));
        throw TFalhaMostrada{};
    }
}

} // namespace

// Only a reference to the database is kept, so it must outlive this object.
TImportacaoCompraXML::TImportacaoCompraXML(db::Database& ABanco)
    : FBanco(ABanco)
{
}

void TImportacaoCompraXML::Mostrar(ui::MessageIcon AIcone, const QString& ATexto) const
{
    MostrarEntrada(AIcone, ATexto + FDocumento, OnLog);
}

void TImportacaoCompraXML::Logar(const QString& ALinha)
{
    // The log receiver is optional, and calling an empty std::function would throw.
    if (OnLog)
        OnLog(ALinha);
}

// There are three outcomes: a refusal returned as a value, nothing when the document is accepted,
// or AErro raised when no document could be read. The list keeps its document only when it was
// accepted, so callers may use Items(0) after an empty result and not otherwise.
std::optional<TRecusaEntrada> TImportacaoCompraXML::LerDocumento(fiscal::TNotasFiscais& ANotas, const QString& ACaminho,
                                                                 const QString& AErro, TRoteiroEntrada ARoteiro,
                                                                 const app::TDadosEmpresa& AEmpresa) const
{
    ANotas.Clear();
    bool lido = false;
    try {
        // The bytes are declared inside the try block because the buffer reads straight from them;
        // they have to live until loading is over.
        QByteArray bytes;
        if (auto recusa = LerArquivo(ACaminho, bytes))
            return recusa;
        // The document list takes the documents out of the text and would pass over a DOCTYPE
        // ahead of them; outside XML carrying one is refused whole.
        QBuffer texto(&bytes);
        texto.open(QIODevice::ReadOnly);
        // The order matters: the DOCTYPE search runs over the raw bytes before the parser sees
        // them, and the count is taken after loading. Without the count, a file that loads but
        // holds no document would reach Items(0) below. An exception on the way leaves lido false,
        // so parser failures and empty files end in the same error.
        lido = !bytes.contains("<!DOCTYPE") && ANotas.LoadFromStream(texto) && ANotas.Count() > 0;
    } catch (const std::exception&) {
    }
    if (!lido) {
        ANotas.Clear();
        throw core::Error(AErro);
    }
    // Only the first document is checked, and it is also the only one the import methods go on to
    // use; a file holding several brings in just that one.
    auto recusa = TConferenciaNFeFornecedor::Conferir(ANotas.Items(0), ARoteiro, AEmpresa);
    if (recusa)
        ANotas.Clear();
    return recusa;
}

std::optional<TRecusaEntrada> TImportacaoCompraXML::LerForaDaLinha(fiscal::TFiscalNFe& AComponente, const QString& ACaminho,
                                                                   const QString& AErro, TRoteiroEntrada ARoteiro)
{
    // The reading thread fills a component the caller made for it and hands it back when done: the
    // screen's component is never shared between threads.
    const app::TDadosEmpresa empresa = app::SessaoEmpresa().DadosEmpresa();
    std::optional<TRecusaEntrada> recusa;
    if (OnLeituraArquivo)
        OnLeituraArquivo(true);
    // The guard reports the end of reading on every way out, an exception from the reading thread
    // included; otherwise a screen that had been told true would stay in its reading state. It
    // fires on return, before the caller shows the refusal.
    const auto fim = qScopeGuard([this] {
        if (OnLeituraArquivo)
            OnLeituraArquivo(false);
    });
    // The lambda captures locals by reference, the result among them, so this call must not return
    // before the work is done. The company data was copied above, on the caller's thread, so the
    // reading thread does not go to the session for it.
    core::ExecutarForaDaLinha(
        [&] { recusa = LerDocumento(AComponente.NotasFiscais(), ACaminho, AErro, ARoteiro, empresa); });
    return recusa;
}

// Compares digits with digits, since the register may hold the number punctuated: a stored
// 12.345.678/0001-90 becomes 12345678000190 in the query, and the argument is stripped likewise.
// When several carriers share the number, the lowest CODIGO wins.
int TImportacaoCompraXML::TransportadoraPorCNPJ(db::Transaction& ATransacao, const QString& ACNPJ)
{
    const QString digitos = SoDigitos(ACNPJ);
    // A document without a carrier stops here, so an empty number is never compared with register
    // rows that have none either.
    if (digitos.isEmpty())
        return 0;
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT CODIGO FROM CAD_TRANSPORTADORA WHERE REPLACE(REPLACE(REPLACE(CPF_CNPJ, '.', ''), "
                               "'/', ''), '-', '') = :CNPJ ORDER BY CODIGO"));
    q.setString(QStringLiteral("CNPJ"), digitos);
    q.open();
    return q.eof() ? 0 : q.field(0).asInt();
}

// Fills the record from the document and takes only the key from the supplier register, so the
// names and address are the note's even for a registered supplier. An IDFornec below 1 tells
// IdentificarFornecedor that the supplier has to be inserted.
void TImportacaoCompraXML::CarregarFornecedorXML(const fiscal::TNFe& ANFe)
{
    db::Transaction transacao(FBanco);
    transacao.start();
    TFornecedorRecord achado;
    achado.GetByCNPJ(transacao, ANFe.Emit.CNPJCPF);

    FFornecedorRec.CNPJCPF = FormatarCPFCNPJ(ANFe.Emit.CNPJCPF);
    FFornecedorRec.IDFornec = achado.IDFornec;
    FFornecedorRec.IE = ANFe.Emit.IE;
    FFornecedorRec.xNome = ANFe.Emit.xNome;
    const fiscal::TenderEmit& endereco = ANFe.Emit.EnderEmit;
    FFornecedorRec.fone = endereco.fone;
    FFornecedorRec.CEP = endereco.CEP;
    FFornecedorRec.xLgr = endereco.xLgr;
    FFornecedorRec.nro = endereco.nro;
    FFornecedorRec.xCpl = endereco.xCpl;
    FFornecedorRec.xBairro = endereco.xBairro;
    FFornecedorRec.cMun = endereco.cMun;
    FFornecedorRec.xMun = endereco.xMun;
    FFornecedorRec.UF = endereco.UF;
    FFornecedorRec.cPais = endereco.cPais;
    FFornecedorRec.xPais = endereco.xPais;
    // The numeric state code comes from the note's identification group, not from the address,
    // which gives UF; the insert stores both, as END_IDUF and END_UF.
    FFornecedorRec.cUF = ANFe.Ide.cUF;

    // The carrier is the document's, found by its CNPJ at every import (0 when not registered).
    const fiscal::TTransporta& transp = ANFe.Transp.Transporta;
    TTransporta& carrier = FFornecedorRec.Transporta;
    carrier.CNPJCPF = transp.CNPJCPF;
    carrier.xNome = transp.xNome;
    carrier.IE = transp.IE;
    carrier.xLgr = transp.xEnder;
    carrier.xMun = transp.xMun;
    carrier.UF = transp.UF;
    carrier.IDTransp = TransportadoraPorCNPJ(transacao, transp.CNPJCPF);
    transacao.commit();
}

// Inserts the supplier held in FFornecedorRec and returns its new key, or 0 after logging and
// showing a failure. It commits a transaction of its own, before the purchase has one: if the
// purchase fails later, the supplier stays registered and the next attempt finds it.
int TImportacaoCompraXML::InserirFornecedor()
{
    try {
        db::Transaction transacao(FBanco);
        transacao.start();
        ExigirUsuarioNaEntrada(transacao, QStringLiteral("INCLUIR"), QStringLiteral("importar a compra"));
        db::Query q(FBanco, transacao,
                    QStringLiteral("INSERT INTO CAD_FORNECEDOR (DATA_CADASTRO, CPF_CNPJ, RG_IE, TIPO, NOME, NOME_FANTASIA, "
                                   "FONE, END_ENDERECO, END_NUMERO, END_COMPLEMENTO, END_BAIRRO, END_CEP, END_IDCIDADE, "
                                   "END_IDUF, END_CIDADE, END_UF, IDTRANSPORTADORA) VALUES (:DATA_CADASTRO, :CPF_CNPJ, "
                                   ":RG_IE, 'J', :NOME, :NOME_FANTASIA, :FONE, :END_ENDERECO, :END_NUMERO, "
                                   ":END_COMPLEMENTO, :END_BAIRRO, :END_CEP, :END_IDCIDADE, :END_IDUF, :END_CIDADE, "
                                   ":END_UF, :IDTRANSPORTADORA) RETURNING CODIGO"));
        const TFornecedorRecord& f = FFornecedorRec;
        q.setDate(QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
        q.setString(QStringLiteral("CPF_CNPJ"), app::TUtilitarios::Formata_CNPJ_CPF(f.CNPJCPF));
        q.setString(QStringLiteral("RG_IE"), f.IE);
        q.setString(QStringLiteral("NOME"), f.xNome);
        q.setString(QStringLiteral("NOME_FANTASIA"), QString());
        q.setString(QStringLiteral("FONE"), f.fone);
        q.setString(QStringLiteral("END_ENDERECO"), f.xLgr);
        q.setString(QStringLiteral("END_NUMERO"), f.nro);
        q.setString(QStringLiteral("END_COMPLEMENTO"), f.xCpl);
        q.setString(QStringLiteral("END_BAIRRO"), f.xBairro);
        q.setString(QStringLiteral("END_CEP"), QString::number(f.CEP));
        q.setInt(QStringLiteral("END_IDCIDADE"), f.cMun);
        q.setInt(QStringLiteral("END_IDUF"), f.cUF);
        q.setString(QStringLiteral("END_CIDADE"), f.xMun);
        q.setString(QStringLiteral("END_UF"), f.UF);
        q.setInt(QStringLiteral("IDTRANSPORTADORA"), f.Transporta.IDTransp);
        q.execute();
        // The key comes from the statement's RETURNING clause, so it is read after the execution
        // and before the commit.
        const int codigo = q.field(QStringLiteral("CODIGO")).asInt();
        transacao.commit();
        return codigo;
    } catch (const app::EUsuarioRecusado&) {
        // A refused user is not an insert failure: it leaves untouched, instead of being logged
        // and shown as one by the handler below.
        throw;
    } catch (const std::exception& erro) {
        const QString texto = QStringLiteral("Erro ao inserir fornecedor: ") + core::messageOf(erro);
        logarErro(kAcaoErro, texto);
        Mostrar(ui::MessageIcon::Error, texto);
        return 0;
    }
}

TImportacaoCompraXML::TConfirmacaoSefaz TImportacaoCompraXML::ConfirmarNaSefaz(const fiscal::TNFe& ANFe)
{
    if (!ConsultarSefaz)
        return TConfirmacaoSefaz::Confirmada;
    // The document's ID is the text NFe followed by the 44-digit key; dropping three characters
    // leaves the key alone.
    const QString chave = ANFe.infNFe.ID.mid(3);
    const TConferenciaNFeFornecedor::TConsultaSefaz consulta = ConsultarSefaz(chave);
    // An answer from SEFAZ decides without asking the user: ConferirConsulta either finds a reason
    // to refuse, which is logged with the key and shown, or the note counts as confirmed.
    if (consulta.Respondeu) {
        if (const auto recusa = TConferenciaNFeFornecedor::ConferirConsulta(consulta, ANFe)) {
            logarErro(QStringLiteral("NFE_RECUSADA_SEFAZ"), QStringLiteral("Chave ") + chave + QStringLiteral(": ")
                                                                + recusa->Mensagem);
            Mostrar(recusa->Icone, recusa->Mensagem);
            return TConfirmacaoSefaz::Recusada;
        }
        return TConfirmacaoSefaz::Confirmada;
    }
    // SEFAZ gave no answer, so the user decides, with No as the default so that a hasty Enter does
    // not import. Either choice is logged together with the reason the query failed.
    const bool prosseguir = ui::presenter().question(QStringLiteral("Confirmação"),
                                                     TConferenciaNFeFornecedor::PerguntaSemConfirmacao(consulta, ANFe),
                                                     ui::DefaultAnswer::No);
    app::TGerenciadorLog::LogarSistema(
        app::SessaoUsuario().UsuarioID(), kModulo, kFormulario, QStringLiteral("NFE_SEM_CONFIRMACAO_SEFAZ"),
        QStringLiteral("Chave ") + chave + QStringLiteral(" não confirmada na SEFAZ (") + consulta.Falha
            + (prosseguir ? QStringLiteral("); o usuário decidiu importar.") : QStringLiteral("); o usuário decidiu não importar.")),
        app::TNivelLog::nlError);
    return prosseguir ? TConfirmacaoSefaz::Confirmada : TConfirmacaoSefaz::NaoImportar;
}

// The lookup has its own short transaction, closed before NotaJaImportada opens another. An
// emitter that is not registered yet cannot have purchases, so the answer is then false without a
// second query.
bool TImportacaoCompraXML::NotaDuplicada(const fiscal::TNFe& ANFe)
{
    TFornecedorRecord fornecedor;
    {
        db::Transaction transacao(FBanco);
        transacao.start();
        fornecedor.GetByCNPJ(transacao, ANFe.Emit.CNPJCPF);
        transacao.commit();
    }
    return fornecedor.IDFornec > 0 && NotaJaImportada(fornecedor.IDFornec, ANFe.Ide.nNF, ANFe.Ide.serie);
}

bool TImportacaoCompraXML::ChaveJaImportada(const QString& AChave)
{
    static const QRegularExpression chave(QStringLiteral("^[0-9]{44}$"));
    // The fixed positions below rely on exactly 44 digits, so anything else is answered before it
    // is cut up.
    if (!chave.match(AChave).hasMatch())
        return false;
    // The key's emitter field holds a CNPJ, or a CPF with three zeros before it.
    const QString emitente = AChave.mid(6, 14);
    TFornecedorRecord fornecedor;
    {
        db::Transaction transacao(FBanco);
        transacao.start();
        fornecedor.GetByCNPJ(transacao, emitente);
        // The whole field is tried first because a real CNPJ may also begin with 000. Only if that
        // finds nothing are the zeros dropped: 00011122233344 is then searched as 11122233344.
        if (fornecedor.IDFornec < 1 && emitente.startsWith(QLatin1String("000")))
            fornecedor.GetByCNPJ(transacao, emitente.mid(3));
        transacao.commit();
    }
    // The series is at positions 22 to 24 and the number at 25 to 33, counted from zero.
    // Converting them to integers drops the padding, so 001 and 000001234 are searched as series 1
    // and note 1234, the form GravarCompra stores. Nine digits still fit an int.
    return fornecedor.IDFornec > 0
           && NotaJaImportada(fornecedor.IDFornec, AChave.mid(25, 9).toInt(), AChave.mid(22, 3).toInt());
}

// Leaves FFornecedorRec holding a supplier with a valid key and the document's carrier, which
// GravarCompra needs. A missing supplier is inserted and then read back from the register, so the
// record reflects what was stored.
bool TImportacaoCompraXML::IdentificarFornecedor(const fiscal::TNFe& ANFe, TRoteiroEntrada ARoteiro)
{
    CarregarFornecedorXML(ANFe);
    if (FFornecedorRec.IDFornec < 1) {
        const int novo = InserirFornecedor();
        // The carrier belongs to this document, so it is set aside before Limpar and put back
        // after the register has been read.
        const TTransporta transportadora = FFornecedorRec.Transporta;
        FFornecedorRec.Limpar();
        db::Transaction transacao(FBanco);
        transacao.start();
        FFornecedorRec.GetByID(transacao, novo);
        transacao.commit();
        FFornecedorRec.Transporta = transportadora;
        // If the insert failed or the new row was not found, the document is loaded again. That
        // repeats the search by CNPJ, which also finds a supplier another terminal registered in
        // the meantime.
        if (FFornecedorRec.IDFornec < 1)
            CarregarFornecedorXML(ANFe);
    }
    if (FFornecedorRec.IDFornec < 1) {
        Mostrar(ARoteiro == TRoteiroEntrada::Arquivo ? ui::MessageIcon::Information : ui::MessageIcon::Warning,
                QStringLiteral("Problema na indentificação do Fornecedor"));
        return false;
    }
    return true;
}

// Number and series are compared as text without leading zeros, just as GravarCompra writes them;
// changing the format in one place would hide duplicates from the other. The note's model is not
// part of the comparison.
bool TImportacaoCompraXML::NotaJaImportada(int AIDFornecedor, int ANota, int ASerie)
{
    db::Transaction transacao(FBanco);
    transacao.start();
    db::Query q(FBanco, transacao,
                QStringLiteral("SELECT COUNT(NOTAFISCAL) AS QTDE FROM COMPRAS WHERE FORNECEDOR = :IDFORNECEDOR AND "
                               "NOTAFISCAL = :IDNOTA AND SERIE = :IDSERIE"));
    q.setInt(QStringLiteral("IDFORNECEDOR"), AIDFornecedor);
    q.setString(QStringLiteral("IDNOTA"), QString::number(ANota));
    q.setString(QStringLiteral("IDSERIE"), QString::number(ASerie));
    q.open();
    const bool importada = q.field(QStringLiteral("QTDE")).asInt() > 0;
    transacao.commit();
    return importada;
}

// Writes the header first, then the items, then the payables, and returns the purchase's key. The
// caller starts the transaction, commits it or rolls it back, and must have run
// IdentificarFornecedor first, since the supplier and the carrier come from FFornecedorRec.
int TImportacaoCompraXML::GravarCompra(db::Transaction& ATransacao, const fiscal::TNFe& ANFe, TRoteiroEntrada ARoteiro)
{
    // The check stands outside the passo wrappers, so a refused user leaves with its own exception
    // on both roads, before any row is written.
    ExigirUsuarioNaEntrada(ATransacao, QStringLiteral("INCLUIR"), QStringLiteral("importar a compra"));
    const bool arquivo = ARoteiro == TRoteiroEntrada::Arquivo;
    const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
    const QString usuario = app::SessaoUsuario().NomeUsuario();
    const QDate hoje = QDate::currentDate();
    const int transportadora = FFornecedorRec.Transporta.IDTransp;

    // This block is shared by the header, the items and the payables. Its Compra field gets a
    // value only after the header insert, which is why the header must come first.
    TCabecalhoItem cabecalho;
    cabecalho.Fornecedor = FFornecedorRec.IDFornec;
    cabecalho.NotaFiscal = QString::number(ANFe.Ide.nNF);
    cabecalho.Modelo = QString::number(ANFe.Ide.modelo);
    cabecalho.Serie = QString::number(ANFe.Ide.serie);
    cabecalho.Data = ANFe.Ide.dEmi.date();
    cabecalho.DataEntrada = hoje;
    cabecalho.FreteValor = ANFe.Total.ICMSTot.vFrete;

    // The header sums, item by item, each product's value to four decimals.
    Currency quantidade, produtos, desconto;
    for (const fiscal::TDetCollectionItem& item : ANFe.Det) {
        quantidade += item.Prod.qCom;
        produtos += Currency::fromDouble(item.Prod.vUnCom * item.Prod.qCom.toDouble());
        desconto += item.Prod.vDesc;
    }
    // This total, handed on with each item, is the plain sum of the products, while the TOTAL_NF
    // column below gets vNF. With products of 100, a discount of 10 and freight of 5, this one is
    // 100 and the column 95.
    cabecalho.TotalNF = produtos;

    // On the download road the write runs bare, so its exception reaches ImportarXMLDistribuicao,
    // which rolls back and wraps it. On the file road passo logs and shows it on the spot.
    auto falhaGeral = [arquivo](auto&& escrita) {
        if (!arquivo)
            return escrita();
        passo(QStringLiteral("Erro ao atualizar o banco de dados: "), QStringLiteral("Erro ao atualizar o banco de dados: "),
              escrita);
    };

    falhaGeral([&] {
        db::Query q(FBanco, ATransacao,
                    QStringLiteral("INSERT INTO COMPRAS (EMPRESA, CFOP, FORNECEDOR, NOTAFISCAL, MODELO, SERIE, CHAVE_NFE, "
                                   "DATA, DATAENTRADA, TRANSPORTADORA, FRETE_VALOR, ID_PLANO_CONTAS, QTDE_PRODUTOS, "
                                   "VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF, ORIGEM, ATUALIZADO) VALUES (:EMPRESA, 1102, "
                                   ":FORNECEDOR, :NOTAFISCAL, :MODELO, :SERIE, :CHAVE_NFE, :DATA, :DATAENTRADA, "
                                   ":TRANSPORTADORA, :FRETE_VALOR, :ID_PLANO_CONTAS, :QTDE_PRODUTOS, :VALOR_PRODUTOS, "
                                   ":VLR_DESCONTO, :TOTAL_NF, 'XML', 'NAO') RETURNING CODIGO"));
        q.setInt(QStringLiteral("EMPRESA"), empresa.EMPRESA);
        q.setInt(QStringLiteral("FORNECEDOR"), cabecalho.Fornecedor);
        q.setString(QStringLiteral("NOTAFISCAL"), cabecalho.NotaFiscal);
        q.setString(QStringLiteral("MODELO"), cabecalho.Modelo);
        q.setString(QStringLiteral("SERIE"), cabecalho.Serie);
        q.setString(QStringLiteral("CHAVE_NFE"), ANFe.infNFe.ID.mid(3, 44));
        q.setDate(QStringLiteral("DATA"), cabecalho.Data);
        q.setDate(QStringLiteral("DATAENTRADA"), hoje);
        // The carrier is bound only when the register has it, so 0 is not written as if it were a
        // carrier's key.
        if (transportadora > 0)
            q.setInt(QStringLiteral("TRANSPORTADORA"), transportadora);
        q.setCurrency(QStringLiteral("FRETE_VALOR"), cabecalho.FreteValor);
        q.setInt(QStringLiteral("ID_PLANO_CONTAS"), empresa.PLA_CONTAS_FORNECEDOR);
        q.setCurrency(QStringLiteral("QTDE_PRODUTOS"), quantidade);
        q.setCurrency(QStringLiteral("VALOR_PRODUTOS"), produtos);
        q.setCurrency(QStringLiteral("VLR_DESCONTO"), desconto);
        // What the note charges (vNF): what its titles and its stock add up to, and what the
        // owner's figures count the purchase at.
        q.setCurrency(QStringLiteral("TOTAL_NF"), ANFe.Total.ICMSTot.vNF);
        inserirCabecalho(q);
        cabecalho.Compra = q.field(QStringLiteral("CODIGO")).asInt();
    });

    // What each line costs the shop: its share of what the note charges, adding up to vNF.
    const QList<Currency> custos = CustosDosItens(ANFe);
    // Costs and items are matched by position, so both loops must follow the order of Det.
    // QList::value gives a default Currency past the end of the list instead of failing.
    int indice = 0;
    for (const fiscal::TDetCollectionItem& item : ANFe.Det) {
        const QString texto = QStringLiteral("Erro geral na importação Produto: ") + item.Prod.xProd;
        const Currency custo = custos.value(indice++);
        auto escrita = [&] { GravarItemCompra(ATransacao, cabecalho, item, custo, FProduto); };
        // Each item is a step of its own, so the message names the product that failed; the first
        // failure ends the loop and with it the import.
        if (arquivo)
            passo(texto, texto, escrita);
        else
            escrita();
    }

    // One statement serves all the duplicates. VALOR is bound once and used for both VALOR and
    // VALOR_SALDO, so a payable starts fully open: a duplicate of 150.00 is written with a balance
    // of 150.00 and QUITADO as NAO.
    db::Query titulo(FBanco, ATransacao,
                     QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, FORNECEDOR, NOTAFISCAL, SERIENF, DATA, "
                                    "VENCIMENTO, DOCUMENTO, TIPO, VALOR, VALOR_SALDO, QUITADO, HISTORICO, ORIGEM, "
                                    "USUARIO_CRIACAO, DATA_CRIACAO, DATA_ATUALIZACAO, DATA_CADASTRO, DATA_ALTERACAO) VALUES "
                                    "(:EMPRESA, :IDCOMPRA, :FORNECEDOR, :NOTAFISCAL, :SERIENF, :DATA, :VENCIMENTO, "
                                    ":DOCUMENTO, 'PAGAR', :VALOR, :VALOR, 'NAO', :HISTORICO, :ORIGEM, :USUARIO_CRIACAO, "
                                    ":DATA_CRIACAO, :DATA_ATUALIZACAO, :DATA_CADASTRO, :DATA_ALTERACAO)"));
    auto comum = [&](int ACredor) {
        // Clearing first keeps values of the previous duplicate from leaking into this one, since
        // some parameters are bound on one road only.
        titulo.clearParams();
        titulo.setInt(QStringLiteral("EMPRESA"), empresa.EMPRESA);
        titulo.setInt(QStringLiteral("IDCOMPRA"), cabecalho.Compra);
        titulo.setInt(QStringLiteral("FORNECEDOR"), ACredor);
        titulo.setString(QStringLiteral("NOTAFISCAL"), cabecalho.NotaFiscal);
        titulo.setString(QStringLiteral("SERIENF"), cabecalho.Serie);
        titulo.setDate(QStringLiteral("DATA"), cabecalho.Data);
    };

    // One payable is written per duplicate, so a note without duplicates leaves a purchase without
    // payables.
    for (const fiscal::TDupCollectionItem& dup : ANFe.Cobr.Dup) {
        auto escrita = [&] {
            comum(cabecalho.Fornecedor);
            titulo.setDate(QStringLiteral("VENCIMENTO"), dup.dVenc.date());
            titulo.setString(QStringLiteral("DOCUMENTO"), dup.nDup);
            titulo.setCurrency(QStringLiteral("VALOR"), dup.vDup);
            titulo.setString(QStringLiteral("HISTORICO"),
                             QStringLiteral("(NOTA FISCAL DE COMPRA: ") + cabecalho.NotaFiscal + QLatin1Char(')'));
            titulo.setString(QStringLiteral("ORIGEM"), QStringLiteral("COMPRA"));
            titulo.setString(QStringLiteral("USUARIO_CRIACAO"), usuario);
            if (arquivo) {
                // The file road alone binds these two stamps, and with the start of the day, not
                // the current time.
                titulo.setDateTime(QStringLiteral("DATA_CRIACAO"), hoje.startOfDay());
                titulo.setDateTime(QStringLiteral("DATA_ATUALIZACAO"), hoje.startOfDay());
            }
            titulo.execute();
        };
        if (arquivo) {
            const QString texto = QStringLiteral("Erro ao grava os dados da Fatura: ") + dup.nDup + QLatin1Char(' ');
            passo(texto, texto, escrita);
        } else {
            escrita();
        }
    }

    // The freight the document carries is part of its vNF: the supplier bills it in the duplicates
    // (or at sight), so no payable of its own is written for it. A carrier paid apart bills with a
    // document of its own.
    return cabecalho.Compra;
}

QString TImportacaoCompraXML::TextoNotaJaImportada()
{
    return QStringLiteral("Nota Fiscal já foi importada.");
}

int TImportacaoCompraXML::ImportarXMLArquivo(const QString& AArquivo)
{
    // The results of the previous import are dropped first, so every early return below leaves
    // CompraImportada at 0.
    FCompra = 0;
    FRecusada = false;
    const auto componente = std::make_unique<fiscal::TFiscalNFe>();
    if (const auto recusa = LerForaDaLinha(*componente, AArquivo, QStringLiteral("Arquivo XML Inválido"),
                                           TRoteiroEntrada::Arquivo)) {
        FRecusada = true;
        Mostrar(recusa->Icone, recusa->Mensagem);
        return 0;
    }
    // The note is a reference into the component, which therefore has to live until the purchase
    // has been written.
    const fiscal::TNFe& nfe = componente->NotasFiscais().Items(0).NFe();
    const QString duplicada = TextoNotaJaImportada() + QStringLiteral(" Clique no botão \"Procurar\"");
    // A note already entered is told as such before SEFAZ is asked anything about it.
    if (NotaDuplicada(nfe)) {
        Mostrar(ui::MessageIcon::Warning, duplicada);
        return 0;
    }
    switch (ConfirmarNaSefaz(nfe)) {
    case TConfirmacaoSefaz::Confirmada: break;
    // Only SEFAZ's refusal marks the document itself as refused; the user's No leaves the flag
    // false, so the same file may be tried again.
    case TConfirmacaoSefaz::Recusada: FRecusada = true; return 0;
    case TConfirmacaoSefaz::NaoImportar: return 0;
    }
    if (!IdentificarFornecedor(nfe, TRoteiroEntrada::Arquivo))
        return 0;
    // Asked again because time has passed since the first check, with the SEFAZ query and possibly
    // a question on screen, and because the supplier's key may only now be known. What still slips
    // in after this is stopped by the table's key.
    if (NotaJaImportada(FFornecedorRec.IDFornec, nfe.Ide.nNF, nfe.Ide.serie)) {
        Mostrar(ui::MessageIcon::Warning, duplicada);
        return 0;
    }

    db::Transaction transacao(FBanco);
    transacao.start();
    try {
        const int compra = GravarCompra(transacao, nfe, TRoteiroEntrada::Arquivo);
        // The commit is a step like the rows: if it fails, it is logged and shown and becomes
        // TFalhaMostrada. FCompra is set only after it, so a purchase that was not committed is
        // never reported.
        passo(QStringLiteral("Erro ao atualizar o banco de dados: "), QStringLiteral("Erro ao atualizar o banco de dados: "),
              [&] { transacao.commit(); });
        FCompra = compra;
    } catch (const TFalhaMostrada&) {
        // The user has already seen the message, so all that is left is to undo the rows; the
        // transaction may already have ended, hence the test.
        if (transacao.isActive())
            transacao.rollback();
    } catch (const TNotaGravadaPorOutroTerminal&) {
        // Rolled back before the message, so that no locks are held while the box waits for the
        // user.
        if (transacao.isActive())
            transacao.rollback();
        Mostrar(ui::MessageIcon::Warning, duplicada);
    }
    return FCompra;
}

bool TImportacaoCompraXML::ImportarXMLDistribuicao(const QString& ANomeArquivo, const QString& ADocumento)
{
    FCompra = 0;
    FRecusada = false;
    FDocumento = ADocumento;
    // The lines naming the document are cleared on every way out, exceptions included; otherwise
    // they would end the messages of a later file import on this object.
    const auto documento = qScopeGuard([this] { FDocumento.clear(); });
    // The name comes from a download: only a key and the fixed ending may become a path.
    static const QRegularExpression nomeValido(QStringLiteral("^[0-9]{44}-nfe\\.xml$"));
    if (!nomeValido.match(ANomeArquivo).hasMatch())
        throw core::Error(QStringLiteral("Arquivo NF-e Inválido"));

    // The folders are cut from the key in the name: one beginning 35240112345678000190 gives
    // ENTRADA/12345678000190/2024/01/, since positions 2 to 5 hold year and month and the emitter
    // starts at 6.
    QString caminho = core::pathUnderBase(QStringLiteral("ENTRADA/%1/20%2/%3/%4")
                                              .arg(ANomeArquivo.mid(6, 14), ANomeArquivo.mid(2, 2),
                                                   ANomeArquivo.mid(4, 2), ANomeArquivo));
    if (!QFileInfo::exists(caminho))
        caminho = core::pathUnderBase(QStringLiteral("ENTRADA/") + ANomeArquivo);
    // A missing file is told and leaves Recusada false, because nothing was found wrong with the
    // document itself.
    if (!QFileInfo::exists(caminho)) {
        Mostrar(ui::MessageIcon::Information, QStringLiteral("Arquivo XML não encontrado: ") + ANomeArquivo);
        return false;
    }
    Logar(QStringLiteral("Caminho do Arquivo: ") + caminho);

    const auto componente = std::make_unique<fiscal::TFiscalNFe>();
    if (const auto recusa = LerForaDaLinha(*componente, caminho, QStringLiteral("Arquivo NF-e Inválido"),
                                           TRoteiroEntrada::Distribuicao)) {
        FRecusada = true;
        Mostrar(recusa->Icone, recusa->Mensagem);
        return false;
    }
    const fiscal::TNFe& nfe = componente->NotasFiscais().Items(0).NFe();
    // A note already entered is told as such before SEFAZ is asked anything about it.
    if (NotaDuplicada(nfe)) {
        Mostrar(ui::MessageIcon::Warning, TextoNotaJaImportada());
        return false;
    }
    switch (ConfirmarNaSefaz(nfe)) {
    case TConfirmacaoSefaz::Confirmada: break;
    case TConfirmacaoSefaz::Recusada: FRecusada = true; return false;
    case TConfirmacaoSefaz::NaoImportar:
        // Set aside by the user: where its XML is, to import it by file later.
        Mostrar(ui::MessageIcon::Information,
                QStringLiteral("NF-e não importada. O XML fica guardado em:\r\n") + QDir::toNativeSeparators(caminho)
                    + QStringLiteral("\r\nPara importá-la depois, use \"Importa XML\" e escolha esse arquivo."));
        return false;
    }
    if (!IdentificarFornecedor(nfe, TRoteiroEntrada::Distribuicao))
        return false;
    if (NotaJaImportada(FFornecedorRec.IDFornec, nfe.Ide.nNF, nfe.Ide.serie)) {
        Mostrar(ui::MessageIcon::Warning, TextoNotaJaImportada());
        return false;
    }

    db::Transaction transacao(FBanco);
    try {
        // Starting inside the try block lets a failure to open the transaction be reported like a
        // failing row, with the same prefix.
        transacao.start();
        const int compra = GravarCompra(transacao, nfe, TRoteiroEntrada::Distribuicao);
        transacao.commit();
        FCompra = compra;
        Logar(QStringLiteral("Transação confirmada com sucesso"));
    } catch (const TNotaGravadaPorOutroTerminal&) {
        if (transacao.isActive())
            transacao.rollback();
        Mostrar(ui::MessageIcon::Warning, TextoNotaJaImportada());
        return false;
    } catch (const app::EUsuarioRecusado&) {
        // This handler must stay ahead of the std::exception one, which would wrap the refusal in
        // the import's error text.
        throw; // in its own words
    } catch (const std::exception& erro) {
        if (transacao.isActive())
            transacao.rollback();
        Logar(QStringLiteral("Transação cancelada devido ao erro: ") + core::messageOf(erro));
        // The caller gets a single error type with the cause after the prefix. No box is shown
        // here, unlike on the file road, so telling the user is left to the caller.
        throw core::Error(QStringLiteral("Erro ao importar XML: ") + core::messageOf(erro));
    }
    return true;
}

} // namespace tolv::invoices
