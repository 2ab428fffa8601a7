#pragma once
// "Verificar Data de Validade": loads the company's A1 file on an NF-e component and says whether
// it has expired, or who holds it and until when.
#include <QDate>
#include <QString>

namespace tolv::fiscal { class TFiscalNFe; }

namespace tolv::masterdata {

struct TResultadoCertificado
{
    bool Vencido = false;
    QString Titulo;   // the message box's title
    QString Mensagem; // its text
};

class TVerificacaoCertificado
{
public:
    TVerificacaoCertificado() = delete;

    // The back end by ATipoSSL ("CAPICOM" the program's store, any other the PFX file reader),
    // the file, password and serial on the component, the certificate loaded. Expired (AHoje after
    // its expiry date): "ATENÇÃO: Certificado vencido desde dd/mm/yyyy!"; otherwise the holder,
    // CNPJ/CPF, validity and kind (A1 or A3). A certificate that does not load raises the
    // component's error.
    static TResultadoCertificado Verificar(fiscal::TFiscalNFe& ANFe, const QString& ATipoSSL, const QString& AArquivo,
                                           const QString& ASenha, const QString& ANumeroSerie,
                                           const QDate& AHoje = QDate::currentDate());
};

} // namespace tolv::masterdata
