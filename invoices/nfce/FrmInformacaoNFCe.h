#pragma once
// "Informações Gerais": what SEFAZ says now of an NFC-e. With Tipo 'STATUSNF' the window loads
// ArquivoNFe into the NF-e component, queries its protocol and shows the key, protocol, code and
// reason; with any other Tipo the memo stays empty. Esc or "Sair (Esc)" close it.
#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

class TFrmInformacaoNFCe : public QDialog
{
    Q_OBJECT

public:
    TFrmInformacaoNFCe(fiscal::TFiscalNFe& AFiscalNFe, QWidget* parent = nullptr);

    // Fills the window for Tipo and ArquivoNFe (querying SEFAZ for 'STATUSNF', the wait over
    // parent: TEsperaSefaz), then shows it modally. The query's failures are raised before
    // anything is shown.
    static void Executar(fiscal::TFiscalNFe& AFiscalNFe, const QString& aTipo, const QString& aArquivoNFe,
                         QWidget* parent = nullptr);

    // The memo lines of 'STATUSNF': an empty line, "SITUAÇÃO DA NFCE:", then the queried key,
    // protocol, code and reason; the component's document list is emptied afterwards, also after
    // an error (which is raised). Empty for any other Tipo.
    static QStringList Linhas(fiscal::TFiscalNFe& AFiscalNFe, const QString& aTipo, const QString& aArquivoNFe);
    // The memo lines of a situation already asked.
    static QStringList LinhasSituacao(const QString& aChave, const QString& aProtocolo, int aCStat, const QString& aMotivo);
    // Shows the lines modally.
    static void Mostrar(fiscal::TFiscalNFe& AFiscalNFe, const QStringList& aLinhas, QWidget* parent = nullptr);

    QString Tipo;
    QString ArquivoNFe;

    // Queries and fills the memo (Linhas).
    void Preencher();

    QPlainTextEdit* Memo = nullptr;
    QPushButton* btnSair = nullptr;

private:
    fiscal::TFiscalNFe& FFiscalNFe;
};

} // namespace tolv::invoices
