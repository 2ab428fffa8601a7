/*
 * Shows a read-only window with the situation of an NFC-e, either asked of SEFAZ now or handed
 * over as lines already built. Executar takes the first road: it stores the type and file in the
 * dialog, has Preencher load the document and query it through the caller's component, then runs
 * the dialog modally. Mostrar takes the second and touches neither a file nor SEFAZ.
 */
#include "invoices/nfce/FrmInformacaoNFCe.h"

#include "app/log/EsperaSefaz.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/ui/Presenter.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::invoices {

TFrmInformacaoNFCe::TFrmInformacaoNFCe(fiscal::TFiscalNFe& AFiscalNFe, QWidget* parent)
    : QDialog(parent)
    , FFiscalNFe(AFiscalNFe)
{
    setObjectName(QStringLiteral("FrmInformacaoNFCe"));
    setWindowTitle(QStringLiteral("Informações Gerais"));
    auto* raiz = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    QFont fixa(QStringLiteral("Monospace"));
    fixa.setStyleHint(QFont::TypeWriter);
    Memo->setFont(fixa);
    raiz->addWidget(Memo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    // Keeps Enter from pressing the button; Esc still closes the window through QDialog itself.
    btnSair->setAutoDefault(false);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
    resize(680, 260); // the key in groups of four stays on its line
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TFrmInformacaoNFCe::Linhas(fiscal::TFiscalNFe& AFiscalNFe, const QString& aTipo,
                                       const QString& aArquivoNFe)
{
    // Any other type yields no lines and no query, so Executar would open the window with an empty
    // memo.
    if (aTipo != QLatin1String("STATUSNF"))
        return {};
    // Empties the list on every way out, an exception from the load or the query included, so the
    // document read here does not stay in the component the caller goes on using. The returned
    // lines are built before this destructor runs.
    struct TEsvaziar
    {
        fiscal::TFiscalNFe& nfe;
        ~TEsvaziar() { nfe.NotasFiscais().Clear(); }
    } esvaziar{AFiscalNFe};
    AFiscalNFe.NotasFiscais().Clear();
    AFiscalNFe.NotasFiscais().LoadFromFile(aArquivoNFe);
    AFiscalNFe.Consultar();
    const fiscal::TNFeConsulta& consulta = AFiscalNFe.WebServices().Consulta();
    return LinhasSituacao(consulta.NFeChave(), consulta.Protocolo(), consulta.cStat(), consulta.XMotivo());
}

QStringList TFrmInformacaoNFCe::LinhasSituacao(const QString& aChave, const QString& aProtocolo, int aCStat,
                                               const QString& aMotivo)
{
    return {QString(),
            QStringLiteral("SITUAÇÃO DA NFCE:"),
            QStringLiteral("Chave............: ") + fiscal::TMensagemSefaz::ChaveAgrupada(aChave),
            QStringLiteral("Protocolo........: ") + aProtocolo,
            QStringLiteral("Código Retorno...: ") + QString::number(aCStat),
            QStringLiteral("Situação.........: ") + aMotivo};
}

void TFrmInformacaoNFCe::Preencher() { Memo->setPlainText(Linhas(FFiscalNFe, Tipo, ArquivoNFe).join(QLatin1Char('\n'))); }

void TFrmInformacaoNFCe::Executar(fiscal::TFiscalNFe& AFiscalNFe, const QString& aTipo, const QString& aArquivoNFe,
                                  QWidget* parent)
{
    TFrmInformacaoNFCe janela(AFiscalNFe, parent);
    janela.Tipo = aTipo;
    janela.ArquivoNFe = aArquivoNFe;
    {
        // The query waits over the screen that asked, the window shown once it answered.
        const app::TEsperaSefaz aguardar(AFiscalNFe, parent, QStringLiteral("Situação da NFC-e"));
        // Needs Tipo and ArquivoNFe set above. An exception from the load or the query leaves from
        // here, ending the wait, and the window is never shown.
        janela.Preencher();
    }
    ui::presenter().execDialog(janela);
}

void TFrmInformacaoNFCe::Mostrar(fiscal::TFiscalNFe& AFiscalNFe, const QStringList& aLinhas, QWidget* parent)
{
    TFrmInformacaoNFCe janela(AFiscalNFe, parent);
    // Fills the memo directly instead of calling Preencher, which would query again.
    janela.Memo->setPlainText(aLinhas.join(QLatin1Char('\n')));
    ui::presenter().execDialog(janela);
}

} // namespace tolv::invoices
