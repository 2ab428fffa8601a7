#pragma once
// Helpers of the receipt tests: a session whose company and terminal carry a receipt printer on a
// file in the test folder, the bytes that reached it, the text of a PDF, and a print dialog
// answered by printing to a PDF file.
#include "app/UtilitariosTestSupport.h"

#include <QDialog>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

namespace tolv::test {

class ImpressaoFixture : public UtilitariosFixture
{
protected:
    void configurarEmpresa() override
    {
        executar("UPDATE CONFIG_EMPRESAS SET CNPJ = '12.345.678/0001-95', INSC_ESTADUAL = '123456', "
                 "END_ENDERECO = 'Rua A, 10', END_BAIRRO = 'Centro', END_CIDADE = 'Curitiba', END_UF = 'PR' "
                 "WHERE EMPRESA = 1");
        executar("UPDATE CONFIG_TERMINAIS SET MODELOESCPOS = :P0, PORTAESCPOS = :P1 WHERE NOME = 'CAIXA01'",
                 {modeloTerminal, portaTerminal.isNull() ? porta() : portaTerminal});
    }

    // The terminal's receipt printer port: a file in the test folder.
    QString porta() const { return home.file(QStringLiteral("cupom.prn")); }

    // What reached the port ("<sem arquivo>" when nothing was written).
    QByteArray bytesDaPorta() const
    {
        QFile f(porta());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArrayLiteral("<sem arquivo>");
        return f.readAll();
    }

    // The text of a PDF, as pdftotext reads it with its layout.
    static QString textoDoPdf(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Answers the next dialog, a print dialog, by printing to that PDF file.
    void responderImpressaoEmPdf(const QString& pdf)
    {
        presenter.answerDialog([pdf](QDialog& d) {
            auto* dialogo = qobject_cast<QPrintDialog*>(&d);
            if (!dialogo)
                return int(QDialog::Rejected);
            dialogo->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialogo->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
    }

    QString modeloTerminal = QStringLiteral("ppEscPosEpson");
    QString portaTerminal; // null: porta()
};

// The bytes of the receipt "AÇÃO" on an ESC/POS printer with code page 1252: the code page at the
// start of the job, reset (and code page again), condensed on, the text, condensed off, the line
// end of the buffer line, full cut, reset, and the last line end.
inline QByteArray bytesCupomEscPos(const QByteArray& texto)
{
    return QByteArray("\x1B\x74\x10"
                      "\x1B\x40\x1B\x74\x10"
                      "\x1B\x4D\x01",
                      11)
        + texto + QByteArray("\x1B\x4D\x00\n\x1D\x56\x00\x1B\x40\x1B\x74\x10\n", 13);
}

} // namespace tolv::test
