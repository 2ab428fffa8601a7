// A checkout of the crash tests: one process running the point of sale's services (no window)
// against the test Firebird server and a SEFAZ on 127.0.0.1, selling one planned sale. The test
// kills it with SIGKILL at a chosen point and starts another copy as the next start of the point
// of sale, which finds what was left and concludes it.
//
//   tolv_pdv_queda vender <database>    a new sale: its items, then its closing (F5), paid in cash,
//                                       by debit card and by PIX
//   tolv_pdv_queda retomar <database>   the next start: what a dead checkout left looked at as the
//                                       sale screen's opening does (TRecuperacaoPDV), the user's
//                                       pending sale restored, the items of the plan it lacks
//                                       added, then the closing
//
// One line per step on the standard output ("VENDA <code>", "ITEM <n>", "RESTAURADA <code> <items>",
// "CONCLUIDA <code>", "NENHUMA", "FALHOU <text>"), written before the next step starts.
//
// With TOLV_QUEDA_PIX set the payment is worked on the payment screen itself: the debit card's
// row, then a PIX of 21,85 typed and confirmed on its window (the kill may fall once it is shown
// as received); the next start prints what its payment screen offers ("PAGAMENTOS <debit> <PIX>")
// and adds only the cash.
//
// The environment carries the rest: TOLV_HOME (the base folder), TOLV_TESTE_SERVIDOR and its
// password (the server, as tests/support/AppDatabase.h reads them), TOLV_QUEDA_SEFAZ (the fake
// SEFAZ's address, "https://127.0.0.1:<port>"), TOLV_QUEDA_PFX and TOLV_QUEDA_PFX_SENHA (the
// company's certificate file and its password), and TOLV_QUEDA, the kill:
//
//   <point>:<n>:<end point>:<delay µs>
//
// At the n-th time the program passes <point> the process kills itself, at once with a delay of 0,
// else from another thread after the delay while the work goes on; the work then stops at
// <end point> until the kill lands, so the kill always falls between the two points.
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/documentos/PastasNFCe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/core/Errors.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "platform/ui/DataSet.h"
#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/nfce/TerminalNFCe.h"
#include "support/SegredosTeste.h"
#include "pos/pagamento/FrmPagamentoPIXPDV.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/FrmRecebimento.h"
#include "pos/pagamento/RecuperacaoPDV.h"
#include "pos/pagamento/TotaisPagamento.h"
#include "pos/venda/VendaPDV.h"
#include "support/AppDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tolv;

namespace {

// ---- The kill ----

struct Queda
{
    std::string ponto;
    int vez = 0;
    std::string fim;
    long atrasoUs = 0;
    int passagens = 0;
    bool armada = false;
} queda;

[[noreturn]] void morrer()
{
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

void observar(const char* aNome)
{
    if (queda.armada) {
        if (queda.fim == aNome)
            for (;;)
                ::pause(); // the kill lands here at the latest
        return;
    }
    if (queda.ponto != aNome || ++queda.passagens != queda.vez)
        return;
    if (queda.atrasoUs <= 0)
        morrer();
    queda.armada = true;
    std::thread([atraso = queda.atrasoUs] {
        ::usleep(useconds_t(atraso));
        morrer();
    }).detach();
}

void armarQueda()
{
    const QStringList partes = qEnvironmentVariable("TOLV_QUEDA").split(QLatin1Char(':'));
    if (partes.size() != 4)
        return;
    queda.ponto = partes[0].toStdString();
    queda.vez = partes[1].toInt();
    queda.fim = partes[2].toStdString();
    queda.atrasoUs = partes[3].toLong();
    core::DefinirObservadorPontos(&observar);
}

// ---- Output ----

void linha(const QString& texto)
{
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

// ---- The sale of the plan ----

struct ItemPlano
{
    const char* referencia;
    const char* quantidade;
};

// 2 x 21,15 + 1 x 8,40 + 1 x 21,15 = 71,85.
const ItemPlano kItens[] = {{"ARROZ", "2"}, {"FEIJAO", "1"}, {"ARROZ", "1"}};

// The debit card's row as the card dialog leaves it (once: a sale restored keeps it).
void cartaoDebito(int aIDVenda)
{
    db::Database& banco = app::dmConexao().DBConexao();
    db::Transaction tr(banco);
    tr.start();
    db::Query existe(banco, tr, QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :VENDA"));
    existe.setInt(QStringLiteral("VENDA"), aIDVenda);
    existe.open();
    if (existe.field(0).asInt() == 0) {
        db::Query cartao(banco, tr,
                         QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, PARCELA, TIPO, TIPO_CARTAO, "
                                        "QUITADO, ESPECIE, DATA, VENCIMENTO) VALUES (1, :VENDA, 20, 1, 'RECEBER', "
                                        "'DEBITO', 'NAO', 'CARTAO DEBITO', CURRENT_DATE, CURRENT_DATE)"));
        cartao.setInt(QStringLiteral("VENDA"), aIDVenda);
        cartao.execute();
    }
    tr.commit();
}

// The PIX of 21,85 on the payment screen: its amount typed, its window confirmed once its code shows.
// The screen's dialogs answered by a presenter of their own, past whatever the start left unanswered.
void pixNaTela(pos::TFrmPgtoPDV& aTela)
{
    ui::AutoPresenter respostas;
    ui::ScopedPresenter escopo(respostas);
    respostas.answerDialog([](QDialog& d) {
        auto& valor = dynamic_cast<pos::TFrmRecebimento&>(d);
        valor.edtValor->setText(QStringLiteral("21,85"));
        valor.Confirmar();
        return valor.result();
    });
    respostas.answerDialog([](QDialog& d) {
        auto& janela = dynamic_cast<pos::TFrmPagamentoPIXPDV&>(d);
        janela.Confirma();
        return janela.result();
    });
    aTela.ReceberPIX();
}

// The closing as F5 runs it, the payment screen answered with 40,00 in cash (10,00 of change),
// 20,00 by debit card and 21,85 by PIX.
bool concluir(pos::TVendaPDV& aVenda, bool aRetomada)
{
    core::PontoDeControle("fechamento.inicio");
    pos::TConclusaoVenda conclusao(aVenda);
    const bool pixNaTelaDePagamento = !qEnvironmentVariableIsEmpty("TOLV_QUEDA_PIX");
    conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& aTela) {
        pos::TTotaisPagamento& t = aTela.Totais();
        if (pixNaTelaDePagamento && aRetomada) {
            // what the screen offers after the restore, as the sale kept it
            linha(QStringLiteral("PAGAMENTOS %1 %2").arg(t.FDebito.formatXml(2), t.FPIX.formatXml(2)));
            t.FDinheiro = core::Currency(40);
            t.AtualizarTotais();
            return int(QDialog::Accepted);
        }
        cartaoDebito(aTela.FIDVenda);
        t.FDebito = core::Currency(20);
        if (pixNaTelaDePagamento) {
            t.AtualizarTotais();
            pixNaTela(aTela);
        } else {
            t.FPIX = core::Currency::parse(QLatin1String("21.85"));
        }
        t.FDinheiro = core::Currency(40);
        t.AtualizarTotais();
        return int(QDialog::Accepted);
    };
    const bool concluida = conclusao.ConcluirVenda();
    core::PontoDeControle("fechamento.fim");
    return concluida;
}

// The module's NF-e component as the terminal sets it up, with the test's certificate and the
// SEFAZ addresses of the fake.
void configurarNFCe(pos::TModuloPDV& aModulo)
{
    aModulo.SetCertificado();
    fiscal::TFiscalNFe& nfe = aModulo.FiscalNFe1();
    fiscal::TConfiguracoesNFe& cfg = nfe.Configuracoes();
    QFile pfx(qEnvironmentVariable("TOLV_QUEDA_PFX"));
    if (!pfx.open(QIODevice::ReadOnly))
        throw core::Error(QStringLiteral("certificado do teste ausente"));
    cfg.Certificados().setDadosPFX(pfx.readAll());
    // The secrets are read from the books before every signature, as the settings keep them.
    test::GuardarSegredosEmpresa(app::dmConexao().DBConexao(), qEnvironmentVariable("TOLV_QUEDA_PFX_SENHA"));
    aModulo.AtualizarSegredos();
    app::CriarPastasNFCe(nfe);
    fiscal::InstalarSchemasNFe(cfg.Arquivos().PathSchemas());
    const QByteArray sefaz = qEnvironmentVariable("TOLV_QUEDA_SEFAZ").toUtf8();
    QByteArray servicos = "[NFCe_SP_H]\n";
    for (const char* servico : {"NFeAutorizacao", "NfeConsultaProtocolo"})
        servicos += servico + QByteArray("_4.00=") + sefaz + "/NFCe_SP_H/" + servico + '\n';
    servicos += "URL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n";
    QDir().mkpath(QFileInfo(cfg.Arquivos().IniServicos()).path());
    QFile ini(cfg.Arquivos().IniServicos());
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw core::Error(QStringLiteral("arquivo de serviços não gravado"));
    ini.write(servicos);
    ini.close();
    nfe.LerParamsIni(false);
    nfe.WebServices().Aguardar = [](unsigned) {};
}

int executar(const QString& aModo, const QString& aBanco)
{
    app::TdmConexao conexao;
    conexao.AssumirConexao(db::Database::attach(test::parametrosNoServidorDeTeste(aBanco)));
    masterdata::RegistrarMovimentadorEstoque();
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Maria Caixa"), QStringLiteral("maria"), 1);

    ui::AutoPresenter mensagens;
    ui::ScopedPresenter escopo(mensagens);
    pos::TModuloPDV modulo;
    pos::TVendaPDV venda(modulo);
    venda.GetInformacoes();
    configurarNFCe(modulo);
    if (aModo == QLatin1String("retomar"))
        pos::TRecuperacaoPDV::Executar(venda); // as the sale screen does when it opens

    int feitos = 0;
    mensagens.answer(true); // the warning of a company without a certificate in its register
    mensagens.answer(true); // a pending sale is restored
    const pos::TInicioVenda inicio = venda.NovaVenda();
    if (aModo == QLatin1String("retomar")) {
        if (inicio != pos::TInicioVenda::ivRestaurada) {
            if (venda.VendaIniciada())
                venda.CancelarVenda();
            linha(QStringLiteral("NENHUMA"));
            return 0;
        }
        feitos = modulo.QryVendaItem().rowCount();
        linha(QStringLiteral("RESTAURADA %1 %2").arg(venda.CodigoVenda()).arg(feitos));
    } else {
        if (inicio != pos::TInicioVenda::ivNova) {
            linha(QStringLiteral("FALHOU a venda não começou"));
            return 1;
        }
        linha(QStringLiteral("VENDA %1").arg(venda.CodigoVenda()));
    }
    for (int i = feitos; i < int(std::size(kItens)); ++i) {
        if (!venda.AdicionarItem(QLatin1String(kItens[i].referencia), QLatin1String(kItens[i].quantidade))) {
            linha(QStringLiteral("FALHOU item %1").arg(i + 1));
            return 1;
        }
        linha(QStringLiteral("ITEM %1").arg(i + 1));
    }
    const int codigo = venda.CodigoVenda();
    if (!concluir(venda, aModo == QLatin1String("retomar"))) {
        QStringList textos;
        for (const auto& m : mensagens.shown())
            textos << m.labels.value(2) + m.text;
        linha(QStringLiteral("FALHOU fechamento: ") + textos.join(QStringLiteral(" / ")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
    linha(QStringLiteral("CONCLUIDA %1").arg(codigo));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "uso: tolv_pdv_queda vender|retomar <banco>\n");
        return 2;
    }
    armarQueda();
    try {
        return executar(args[0], args[1]);
    } catch (const std::exception& e) {
        linha(QStringLiteral("FALHOU ") + core::messageOf(e));
        return 1;
    }
}
