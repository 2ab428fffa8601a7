// An NFC-e sent while the place its sale recorded no longer holds its signed document: the base
// folder moved with the documents, the books restored on another computer with the folders (its
// record a Windows path), or another terminal without the file. The document is found (the same
// file under this computer's folders, else the text kept beside the sale), asked about at SEFAZ
// before anything is composed, and each row ends with one authorised NFC-e of the sale's number,
// byte-equal to what SEFAZ received, no file of its key overwritten with another document or
// deleted. A document found nowhere stops the closing with its key and where to put it, unless
// SEFAZ does not know the key. A paused SEFAZ (108, 109) took nothing: the sale goes on in
// contingency. A receipt that lags at 105 while SEFAZ's base holds the key is completed by the key.
#include "NFCeFixture.h"
#include "app/documentos/TextoGuardado.h"

#include "app/documentos/RegistroVenda.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "platform/core/BasePath.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "pos/pagamento/RecuperacaoPDV.h"
#include "pos/venda/VendaPDV.h"
#include "support/DocumentoForaDoLugar.h"
#include "support/SefazQueLembra.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace tolv::test {
namespace {

const QString kProcessando = QStringLiteral("ainda está processando o lote");

enum class Falha { RespostaPerdida, RespostaPerdidaNaAbertura, LoteProcessando, SemConexaoNaRetentativa };

struct CasoForaDoLugar
{
    Lugar lugar;
    Falha falha;
};

std::string NomeDoCaso(const CasoForaDoLugar& c)
{
    static const char* lugares[] = {"BaseMudada", "RestauradoEmOutraMaquina", "OutroTerminal"};
    static const char* falhas[] = {"RespostaPerdida", "RespostaPerdidaNaAbertura", "LoteProcessando",
                                   "SemConexaoNaRetentativa"};
    return std::string(lugares[int(c.lugar)]) + falhas[int(c.falha)];
}

void PrintTo(const CasoForaDoLugar& caso, std::ostream* os) { *os << NomeDoCaso(caso); }

class ForaDoLugar : public NFCeFixture
{
protected:
    void SetUp() override
    {
        NFCeFixture::SetUp();
        lembra = std::make_unique<SefazQueLembra>(sefaz, "/NFCe_SP_H");
    }

    QString sequencia() { return lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); }

    // The recorded place no longer holds the document, as after the move, the restore or on the
    // other terminal; the file the other terminal keeps is put aside in `guardado`.
    void tirarDoLugar(Lugar aLugar)
    {
        const QString registrado = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"));
        ASSERT_TRUE(QFileInfo(registrado).isFile()) << registrado.toStdString();
        switch (aLugar) {
        case Lugar::BaseMudada:
        case Lugar::RestauradoEmOutraMaquina:
            executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 1"),
                     {RegistroAlhures(aLugar, registrado)});
            break;
        case Lugar::OutroTerminal:
            guardado = home.file(QStringLiteral("outro-terminal.xml"));
            ASSERT_TRUE(QFile::rename(registrado, guardado));
            ASSERT_TRUE(ArquivosDaChave(chave()).isEmpty());
            break;
        }
    }

    // The sale ends with SEFAZ's one authorised document of its number, kept as SEFAZ received it,
    // and every file of its key holds that document.
    void conferirAutorizada(int aImpressos = 1)
    {
        ASSERT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        const QList<SefazQueLembra::Documento> naSefaz = lembra->documentos();
        ASSERT_EQ(naSefaz.size(), 1);
        const SefazQueLembra::Documento& autorizado = naSefaz.first();
        EXPECT_EQ(autorizado.chave, chave());
        EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, "
                                       "NUMERO_NOTAFISCAL")),
                  QStringLiteral("TRANSMITIDO|SIM|100|%1|%2|%3").arg(autorizado.chave, autorizado.nProt).arg(kNumero));
        EXPECT_TRUE(GuardaODocumento(venda(QStringLiteral("NFE_ARQUIVO")), autorizado));
        const QStringList arquivos = ArquivosDaChave(autorizado.chave);
        EXPECT_FALSE(arquivos.isEmpty());
        for (const QString& arquivo : arquivos)
            EXPECT_TRUE(GuardaODocumento(arquivo, autorizado)) << arquivo.toStdString();
        EXPECT_EQ(impressora.impressos, aImpressos);
    }

    // The first closing gets no answer, and then neither the file nor the text kept beside the
    // sale is anywhere to be read.
    void emLugarNenhum()
    {
        bool concluida = true;
        fechar(concluida);
        ASSERT_FALSE(concluida);
        tirarDoLugar(Lugar::OutroTerminal);
        ASSERT_FALSE(HasFatalFailure());
        executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
    }

    bool PodeEstarNaSefaz() { return app::TRegistroVenda::PodeEstarNaSefaz(banco(), kVenda); }

    QString fechar(bool& aConcluida)
    {
        erros.clear();
        aConcluida = criarServico().NFCeEnviar(info());
        return erros.join(QLatin1Char('\n'));
    }

    std::unique_ptr<SefazQueLembra> lembra;
    QString guardado;
};

class NFCeDocumentoForaDoLugarTest : public ForaDoLugar, public ::testing::WithParamInterface<CasoForaDoLugar>
{
};

TEST_P(NFCeDocumentoForaDoLugarTest, AchadoEConsultadoAntesDeTudo)
{
    const CasoForaDoLugar& caso = GetParam();
    const QString antes = sequencia();
    if (caso.falha == Falha::LoteProcessando)
        lembra->receberLotes(1, 12); // the closing waits through eleven 105s; the retry gets one more
    else
        lembra->perderRespostas(1);
    bool concluida = true;
    fechar(concluida);
    ASSERT_FALSE(concluida);
    ASSERT_EQ(lembra->envios(), 1);
    tirarDoLugar(caso.lugar);
    ASSERT_FALSE(HasFatalFailure());
    const QString chaveAgrupada = fiscal::TMensagemSefaz::ChaveAgrupada(chave());

    switch (caso.falha) {
    case Falha::RespostaPerdida:
        break;
    case Falha::RespostaPerdidaNaAbertura: {
        pos::TVendaPDV vendaPDV(*pdv);
        vendaPDV.GetInformacoes();
        const pos::TRecuperacaoPDV::TResultado r = pos::TRecuperacaoPDV::Executar(vendaPDV);
        EXPECT_EQ(r.Concluidas,
                  QStringList{QStringLiteral("Venda %1: NFC-e nº %2 autorizada pela SEFAZ.").arg(kVenda).arg(kNumero)})
            << r.Pendentes.join(QLatin1Char('\n')).toStdString();
        break;
    }
    case Falha::LoteProcessando: {
        // Still processing: its receipt (and its key) asked, nothing composed nor sent.
        const QString texto = fechar(concluida);
        EXPECT_FALSE(concluida);
        EXPECT_TRUE(texto.contains(kProcessando)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(chaveAgrupada)) << texto.toStdString();
        EXPECT_EQ(lembra->recibos(), 12);
        break;
    }
    case Falha::SemConexaoNaRetentativa: {
        // Offline: nothing composed, sent or issued in contingency; the stop names the key.
        conectado(false);
        const QString texto = fechar(concluida);
        EXPECT_FALSE(concluida);
        EXPECT_TRUE(texto.contains(chaveAgrupada)) << texto.toStdString();
        EXPECT_EQ(impressora.impressos, 0);
        EXPECT_TRUE(ArquivosDaChave(chave(kNumero, kCNF, 9)).isEmpty()) << "a contingency document was made";
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|%1").arg(kNumero));
        conectado(true);
        break;
    }
    }
    if (caso.falha != Falha::RespostaPerdidaNaAbertura) {
        const QString texto = fechar(concluida);
        EXPECT_TRUE(concluida) << texto.toStdString();
    }

    EXPECT_EQ(lembra->envios(), 1) << "the document was sent again";
    EXPECT_EQ(sequencia(), antes) << "a number was drawn";
    // The opening prints on the module's own DANFCe, not on the counting one.
    conferirAutorizada(caso.falha == Falha::RespostaPerdidaNaAbertura ? 0 : 1);
}

std::vector<CasoForaDoLugar> TodosOsCasos()
{
    std::vector<CasoForaDoLugar> casos;
    for (Lugar l : {Lugar::BaseMudada, Lugar::RestauradoEmOutraMaquina, Lugar::OutroTerminal})
        for (Falha f : {Falha::RespostaPerdida, Falha::RespostaPerdidaNaAbertura, Falha::LoteProcessando,
                        Falha::SemConexaoNaRetentativa})
            casos.push_back({l, f});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Tabela, NFCeDocumentoForaDoLugarTest, ::testing::ValuesIn(TodosOsCasos()),
                         [](const ::testing::TestParamInfo<CasoForaDoLugar>& i) { return NomeDoCaso(i.param); });

// Neither the file nor the text kept beside the sale: SEFAZ holds the key authorised, so the
// closing records the sale from SEFAZ's answer (key, protocol, date and time) and tells the cashier
// so, composing, sending and printing nothing; the sale is concluded, cancellable by its key.
TEST_F(ForaDoLugar, EmLugarNenhumERegistradaPelaRespostaDaSefaz)
{
    lembra->perderRespostas(1);
    emLugarNenhum();
    ASSERT_FALSE(HasFatalFailure());
    bool concluida = false;

    presenter.clear();
    const QString texto = fechar(concluida);
    EXPECT_TRUE(concluida) << texto.toStdString();
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_TRUE(ArquivosDaChave(chave()).isEmpty()) << "a document of the key was composed";
    EXPECT_EQ(impressora.impressos, 0);
    ASSERT_EQ(lembra->documentos().size(), 1);
    const SefazQueLembra::Documento autorizado = lembra->documentos().first();
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
              QStringLiteral("TRANSMITIDO|SIM|100|%1|%2").arg(autorizado.chave, autorizado.nProt));
    const QString avisado = avisos().join(QLatin1Char('\n'));
    for (const QString& trecho : {fiscal::TMensagemSefaz::ChaveAgrupada(chave()),
                                  QStringLiteral("foi autorizada pela SEFAZ (protocolo %1").arg(autorizado.nProt),
                                  QStringLiteral("registrada pela resposta da SEFAZ, porque o arquivo dela não foi "
                                                 "encontrado")})
        EXPECT_TRUE(avisado.contains(trecho)) << trecho.toStdString() << " in " << avisado.toStdString();
}

// The file at the recorded place still reads but no longer holds the document kept beside the
// sale (the payment changed, its signature untouched): it is not completed. It is set aside beside
// itself, the kept text is written in its place and asked about, and the sale ends with the
// document SEFAZ received; the authorised document is kept beside the sale as its file holds it.
TEST_F(ForaDoLugar, UmArquivoQueDifereDoTextoGuardadoFicaAoLado)
{
    lembra->perderRespostas(1);
    bool concluida = true;
    fechar(concluida);
    ASSERT_FALSE(concluida);
    const QString registrado = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"));
    QFile arquivo(registrado);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QByteArray alterado = arquivo.readAll();
    arquivo.close();
    const qsizetype vpag = alterado.indexOf("<vPag>");
    ASSERT_GE(vpag, 0);
    alterado.insert(vpag + 6, "1");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(alterado);
    arquivo.close();

    presenter.clear();
    const QString texto = fechar(concluida);
    EXPECT_TRUE(concluida) << texto.toStdString();
    EXPECT_EQ(lembra->envios(), 1);
    conferirAutorizada();
    // The cashier is told which file was set aside, and why.
    const QString avisado = avisos().join(QLatin1Char('\n'));
    EXPECT_TRUE(avisado.contains(QStringLiteral("O arquivo %1 foi posto de lado (renomeado para %2.divergente): o conteúdo "
                                                "dele não é o do documento guardado com a venda")
                                     .arg(QDir::toNativeSeparators(registrado), QFileInfo(registrado).fileName())))
        << avisado.toStdString();
    QFile afastado(registrado + QStringLiteral(".divergente"));
    ASSERT_TRUE(afastado.open(QIODevice::ReadOnly)) << "the changed file was not kept aside";
    EXPECT_EQ(afastado.readAll(), alterado);

    QFile autorizado(venda(QStringLiteral("NFE_ARQUIVO")));
    ASSERT_TRUE(autorizado.open(QIODevice::ReadOnly));
    db::Transaction t(banco());
    t.start();
    db::Query q(banco(), t, QStringLiteral("SELECT PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = 1"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(app::TTextoGuardado::Expandir(q.field(0).asBytes()), autorizado.readAll());
}

// Found nowhere and unknown to SEFAZ (the send never got there): the number is composed again,
// the same key, and sent.
TEST_F(ForaDoLugar, EmLugarNenhumEDesconhecidoEComposto)
{
    lembra->recusarEnvios(1);
    emLugarNenhum();
    ASSERT_FALSE(HasFatalFailure());
    bool concluida = false;

    const QString texto = fechar(concluida);
    EXPECT_TRUE(concluida) << texto.toStdString();
    EXPECT_EQ(lembra->consultas(), 1);
    EXPECT_EQ(lembra->envios(), 1);
    conferirAutorizada();
}

// What may be at SEFAZ is judged by what the sale recorded (its number, code and key), never by the
// file or the text found here: the document read where it was written, its file and kept text gone
// (a disk fault, older books restored), its record written on another computer ("C:\\..."), or a
// sale numbered by an earlier version whose document was signed in another month than the sale's.
// Its first answer lost (SEFAZ holds it) or its send never processed (SEFAZ does not know the key);
// then the next sale's restore question answered "Não", and the closing again: offline, with SEFAZ
// holding it, or with SEFAZ not knowing it. No sale SEFAZ may hold is deleted or renumbered, and
// the sale ends with one authorised NFC-e of its number.
enum class Guardado { Achado, Sumido, CaminhoDeOutroSistema, MarcaAntigaDeOutroMes };
enum class Retentativa { SemConexao, SefazAutorizou, SefazNaoConhece };

struct CasoRegistro
{
    Guardado guardado;
    Retentativa retentativa;
};

std::string NomeDoRegistro(const CasoRegistro& c)
{
    static const char* guardados[] = {"Achado", "Sumido", "CaminhoDeOutroSistema", "MarcaAntigaDeOutroMes"};
    static const char* retentativas[] = {"SemConexao", "SefazAutorizou", "SefazNaoConhece"};
    return std::string(guardados[int(c.guardado)]) + retentativas[int(c.retentativa)];
}

void PrintTo(const CasoRegistro& caso, std::ostream* os) { *os << NomeDoRegistro(caso); }

class RegistroDaVendaTest : public ForaDoLugar, public ::testing::WithParamInterface<CasoRegistro>
{
protected:
    // The document recorded for the sale as the row says it was, then as the case leaves it.
    void deixar(Guardado aGuardado)
    {
        const QString registrado = venda(QStringLiteral("NFE_ARQUIVO_REGISTRO"));
        ASSERT_TRUE(QFileInfo(registrado).isFile()) << registrado.toStdString();
        switch (aGuardado) {
        case Guardado::Achado:
            break;
        case Guardado::CaminhoDeOutroSistema:
            executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = :P0 WHERE CODIGO = 1"),
                     {RegistroAlhures(Lugar::RestauradoEmOutraMaquina, registrado)});
            break;
        case Guardado::MarcaAntigaDeOutroMes:
            // Numbered by an earlier version (nothing recorded), the sale dated in the month before
            // the one its document was signed in.
            executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO_REGISTRO = '*', NFE_RECIBO_LOTE = NULL, "
                                    "EMISSAO = DATEADD(-1 MONTH TO CURRENT_DATE) WHERE CODIGO = 1"));
            [[fallthrough]];
        case Guardado::Sumido:
            guardado = home.file(QStringLiteral("copia-de-seguranca.xml"));
            ASSERT_TRUE(QFile::rename(registrado, guardado));
            ASSERT_TRUE(ArquivosDaChave(chave()).isEmpty());
            executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
            break;
        }
    }
};

TEST_P(RegistroDaVendaTest, NenhumaVendaQueASefazPodeTerEDescartadaNemRenumerada)
{
    const CasoRegistro& caso = GetParam();
    const QString antes = sequencia();
    if (caso.retentativa == Retentativa::SefazNaoConhece)
        lembra->recusarEnvios(1);
    else
        lembra->perderRespostas(1);
    bool concluida = true;
    fechar(concluida);
    ASSERT_FALSE(concluida);
    deixar(caso.guardado);
    ASSERT_FALSE(HasFatalFailure());
    const QString chaveAgrupada = fiscal::TMensagemSefaz::ChaveAgrupada(chave());

    // The next sale's start: "Deseja restaurar?" answered "Não" keeps the sale, and says which key.
    {
        pos::TVendaPDV proxima(*pdv);
        proxima.GetInformacoes();
        presenter.clear();
        presenter.answer(false);
        EXPECT_EQ(proxima.IniciarVenda(false), pos::TInicioVenda::ivRestaurada);
        const QString texto = avisos().join('\n');
        EXPECT_TRUE(texto.contains(QStringLiteral("já foi enviada à SEFAZ e pode ter sido autorizada"))) << texto.toStdString();
        if (caso.guardado != Guardado::MarcaAntigaDeOutroMes) // an earlier version recorded no key
            EXPECT_TRUE(texto.contains(chaveAgrupada)) << texto.toStdString();
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|%1").arg(kNumero));
    }

    switch (caso.retentativa) {
    case Retentativa::SemConexao: {
        conectado(false);
        const QString texto = fechar(concluida);
        EXPECT_FALSE(concluida) << texto.toStdString();
        EXPECT_EQ(impressora.impressos, 0);
        EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|%1").arg(kNumero));
        EXPECT_EQ(lembra->envios(), 1);
        EXPECT_EQ(lembra->autorizadosDoNumero(kNumero), 1);
        EXPECT_EQ(sequencia(), antes) << "a number was drawn";
        return;
    }
    case Retentativa::SefazAutorizou:
        if (caso.guardado == Guardado::Sumido) {
            // The document it recorded is nowhere to be read and SEFAZ holds it authorised: the
            // sale is recorded from SEFAZ's answer, the number kept, nothing composed nor printed.
            const QString texto = fechar(concluida);
            EXPECT_TRUE(concluida) << texto.toStdString();
            EXPECT_EQ(lembra->envios(), 1);
            EXPECT_EQ(impressora.impressos, 0);
            EXPECT_EQ(sequencia(), antes) << "a number was drawn";
            ASSERT_EQ(lembra->documentos().size(), 1);
            EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO")),
                      QStringLiteral("TRANSMITIDO|%1|%2|%3")
                          .arg(kNumero)
                          .arg(lembra->documentos().first().chave, lembra->documentos().first().nProt));
            return;
        }
        if (caso.guardado == Guardado::MarcaAntigaDeOutroMes) {
            // Kept by an earlier version and not found by the search: the closing stops naming the
            // key SEFAZ holds and where its file goes, the number kept; once it is put there the
            // sale is concluded with it.
            const QString texto = fechar(concluida);
            EXPECT_FALSE(concluida);
            EXPECT_TRUE(texto.contains(chaveAgrupada)) << texto.toStdString();
            EXPECT_TRUE(texto.contains(chave() + QStringLiteral("-nfe.xml"))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("já pertence a outro documento"))) << texto.toStdString();
            EXPECT_EQ(lembra->envios(), 1);
            EXPECT_EQ(venda(QStringLiteral("STATUS, NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|%1").arg(kNumero));
            EXPECT_TRUE(PodeEstarNaSefaz());
            const QString pasta = pdv->FiscalNFe1().Configuracoes().Arquivos().PathNFe;
            ASSERT_TRUE(QFile::rename(guardado, QDir(pasta).filePath(chave() + QStringLiteral("-nfe.xml"))));
        }
        break;
    case Retentativa::SefazNaoConhece:
        break;
    }
    const QString texto = fechar(concluida);
    EXPECT_TRUE(concluida) << texto.toStdString();
    EXPECT_EQ(sequencia(), antes) << "a number was drawn";
    EXPECT_EQ(lembra->envios(), 1);
    conferirAutorizada();
}

std::vector<CasoRegistro> TodosOsRegistros()
{
    std::vector<CasoRegistro> casos;
    for (Guardado g : {Guardado::Achado, Guardado::Sumido, Guardado::CaminhoDeOutroSistema, Guardado::MarcaAntigaDeOutroMes})
        for (Retentativa r : {Retentativa::SemConexao, Retentativa::SefazAutorizou, Retentativa::SefazNaoConhece})
            casos.push_back({g, r});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Tabela, RegistroDaVendaTest, ::testing::ValuesIn(TodosOsRegistros()),
                         [](const ::testing::TestParamInfo<CasoRegistro>& i) { return NomeDoRegistro(i.param); });

// SEFAZ's service paused took nothing: no "may be at SEFAZ" stop, the sale is concluded in offline
// contingency with the same number, and the document sent is given up.
class NFCeServicoParalisadoTest : public ForaDoLugar, public ::testing::WithParamInterface<int>
{
};

TEST_P(NFCeServicoParalisadoTest, ContingenciaComoNaQuedaDaConexao)
{
    lembra->paralisar(1, GetParam());
    bool concluida = false;
    const QString texto = fechar(concluida);
    EXPECT_TRUE(concluida) << texto.toStdString();
    EXPECT_TRUE(texto.isEmpty()) << texto.toStdString();
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_TRUE(lembra->documentos().isEmpty());
    EXPECT_EQ(venda(QStringLiteral("STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL")),
              QStringLiteral("CONTIGENCIA|OFFLINE|%1").arg(kNumero));
    EXPECT_TRUE(venda(QStringLiteral("NFE_ARQUIVO")).endsWith(chave(kNumero, kCNF, 9) + QStringLiteral("-nfe.xml")));
    EXPECT_TRUE(ArquivosDaChave(chave()).isEmpty()) << "the document SEFAZ did not take stayed as a document";
    ASSERT_EQ(impressora.impressos, 1);
    EXPECT_EQ(impressora.tpEmis.last(), int(fiscal::TFiscalTipoEmissao::teOffLine));
    // Justified by what happened, as the NF-e is.
    EXPECT_EQ(impressora.xJust.last(), QStringLiteral("SERVICO DA SEFAZ EM PARALISACAO"));
}

INSTANTIATE_TEST_SUITE_P(Codigos, NFCeServicoParalisadoTest, ::testing::Values(108, 109));

// A receipt that still answers 105 while SEFAZ's base already holds the key: the key is asked as
// well, and the sale is completed at the next closing (or at once, when the base was ahead then).
class NFCeReciboAtrasadoTest : public ForaDoLugar, public ::testing::WithParamInterface<bool>
{
};

TEST_P(NFCeReciboAtrasadoTest, AChaveAutorizadaCompletaAVenda)
{
    const bool jaNoPrimeiro = GetParam();
    lembra->receberLotes(1, 1000, jaNoPrimeiro);
    bool concluida = false;
    const QString primeira = fechar(concluida);
    EXPECT_EQ(concluida, jaNoPrimeiro) << primeira.toStdString();
    if (!jaNoPrimeiro) {
        EXPECT_TRUE(primeira.contains(kProcessando)) << primeira.toStdString();
        lembra->adiantarBase();
        const QString segunda = fechar(concluida);
        EXPECT_TRUE(concluida) << segunda.toStdString();
    }
    EXPECT_EQ(lembra->envios(), 1);
    EXPECT_GE(lembra->consultas(), 1);
    conferirAutorizada();
}

INSTANTIATE_TEST_SUITE_P(Base, NFCeReciboAtrasadoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "AdiantadaNoPrimeiroFechamento" : "AdiantadaNaRetentativa");
                         });

// A name read from the database reaches the disk only as a document's or an event's name: a kept
// key holding "..", "/" or an absolute name writes nothing, inside or outside the events folder,
// while a true key is written there; and a recorded path's ".." never lead the search for the
// document out of this computer's folders.
TEST_F(NFCeFixture, UmNomeLidoDoBancoSoViraArquivoQuandoEDeDocumentoOuEvento)
{
    using app::TDocumentoAposEnvio;
    using app::TRegistroVenda;
    const QString eventos = home.file(QStringLiteral("EVT/NFCE"));
    const QByteArray cancelamento = QByteArrayLiteral("<procEventoNFe>cancelamento</procEventoNFe>");
    const QByteArray carta = QByteArrayLiteral("<procEventoNFe><nSeqEvento>1</nSeqEvento>carta</procEventoNFe>");
    const auto guardarEventos = [&](const QString& aChave) {
        executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
        TRegistroVenda::GuardarAposEnvio(banco(), kVenda, TDocumentoAposEnvio::Cancelamento, aChave, cancelamento);
        TRegistroVenda::GuardarAposEnvio(banco(), kVenda, TDocumentoAposEnvio::CartaCorrecao, aChave, carta);
    };
    for (const QString& chave : {QStringLiteral("/../../../FORA/autostart/x"), QStringLiteral("../../FORA/x"),
                                 QStringLiteral("/tmp/FORA-TOLV/x"), QStringLiteral(".."),
                                 QString(chave().left(43) + QLatin1Char('/'))}) {
        SCOPED_TRACE(chave.toStdString());
        guardarEventos(chave);
        ASSERT_EQ(lerUm(QStringLiteral("SELECT CHAVE FROM VENDAS_DOCUMENTO_REGISTRO")), chave);
        EXPECT_EQ(TRegistroVenda::Cancelamento(banco(), kVenda, QString(), eventos), QString());
        EXPECT_EQ(TRegistroVenda::CartaCorrecao(banco(), kVenda, eventos), QString());
        for (const char* tipo : {"110111", "110110"}) {
            const QString nome = QLatin1String(tipo) + chave + QStringLiteral("01-procEventoNFe.xml");
            EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(eventos + QLatin1Char('/') + nome))) << nome.toStdString();
        }
    }
    // A true key: its events are written into the folder, and nowhere else.
    guardarEventos(chave());
    EXPECT_EQ(TRegistroVenda::Cancelamento(banco(), kVenda, QString(), eventos),
              QDir(eventos).filePath(QStringLiteral("110111") + chave() + QStringLiteral("01-procEventoNFe.xml")));
    EXPECT_EQ(TRegistroVenda::CartaCorrecao(banco(), kVenda, eventos),
              QDir(eventos).filePath(QStringLiteral("110110") + chave() + QStringLiteral("01-procEventoNFe.xml")));

    // A file of the document's name beside this computer's document folder, and a recorded path
    // whose ".." lead there: the kept text goes into the document folder, the other file untouched.
    executar(QStringLiteral("DELETE FROM VENDAS_DOCUMENTO_REGISTRO"));
    const QByteArray processado = QByteArrayLiteral("<nfeProc><NFe>documento da venda</NFe></nfeProc>");
    TRegistroVenda::GuardarAposEnvio(banco(), kVenda, TDocumentoAposEnvio::Processado, chave(), processado);
    const QString documentos = home.file(QStringLiteral("DOCS/NFCE"));
    const QString nome = chave() + QStringLiteral("-nfe.xml");
    const QString alheio = home.file(QStringLiteral("DOCS/FORA/")) + nome;
    gravarArquivo(alheio, QByteArrayLiteral("<outro/>"));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :P0 WHERE CODIGO = 1"), {QStringLiteral("Z:/loja/../FORA/") + nome});
    const QString achado = TRegistroVenda::Documento(banco(), documentos, kVenda);
    EXPECT_EQ(achado, QDir(documentos).filePath(nome));
    QFile lido(achado);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), processado);
    QFile outro(alheio);
    ASSERT_TRUE(outro.open(QIODevice::ReadOnly));
    EXPECT_EQ(outro.readAll(), QByteArrayLiteral("<outro/>")) << "a file outside the folders was taken as the document";
    EXPECT_FALSE(QFileInfo::exists(alheio + QStringLiteral(".divergente")));
}

} // namespace
} // namespace tolv::test
