#pragma once
// The company chosen at login with all its settings: one field per CONFIG_EMPRESAS column, read by
// every subsystem from the company session. Text fields hold the column as text; flags are the
// texts 'SIM'/'NAO' (EMAIL_SSLTSL is the one Boolean). The fields, their columns and their values
// after clearing are described once in TDadosEmpresa::Campos().
#include "app/sessao/RegistroCampos.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tolv::app {

struct TDadosEmpresa
{
    TDadosEmpresa() { Limpar(); }

    int EMPRESA = 0;                     // company id; greater than 0 means a company is loaded
    QString RAZAO_SOCIAL;                // legal name
    QString NOME_FANTASIA;               // trade name
    QString CNPJ;                        // company registry number as stored
    QString ATIVIDADE_CNAE;              // activity code
    QDateTime DATA_ABERTURA;             // opening date
    QString SITE;                        // web site
    QString EMAIL;                       // contact e-mail
    QString TELEFONE;                    // telephone
    QString INSC_ESTADUAL;               // state registration
    QString INSC_MUNICIPAL;              // municipal registration
    int REGIME_TRIB = 0;                 // tax regime code
    QString EMP_CARNE_MSG;               // message printed on instalment booklets
    QString TIPO;                        // company kind
    QString GERA_REFORMA_TRIBUTARIA;     // 'SIM' when the tax-reform groups are produced
    QString END_CIDADE;                  // city name
    int END_IDCIDADE = 0;                // city code
    QString END_CEP;                     // postcode
    QString END_UF;                      // state abbreviation
    int END_IDUF = 0;                    // state code
    QString END_ENDERECO;                // street
    QString END_NUMERO;                  // number
    QString END_COMPLEMENTO;             // complement
    QString END_BAIRRO;                  // district
    QString END_NOMEPAIS;                // country name
    int END_IDPAIS = 0;                  // country code
    QString EMAIL_POP3HOST;              // POP3 host
    int EMAIL_POP3PORTA = 0;             // POP3 port
    QString EMAIL_SMTPHOST;              // SMTP host
    int EMAIL_SMTPPORTA = 0;             // SMTP port
    QString EMAIL_USUARIO;               // SMTP user
    QString EMAIL_SENHA;                 // SMTP password as stored in the column
    bool EMAIL_SSLTSL = false;           // True when the column holds 'SIM'
    QString EMAIL_NOME;                  // sender name
    QString EMAIL_ENVIA_XML;             // flag: send the XML by e-mail
    QString EMAIL_NFE_ENVIA;             // flag: e-mail NF-e
    QString EMAIL_ENVIA_XML_EMAIL;       // address that receives copies of the XML
    QString NFE_IMG_LOGO;                // logo file for the DANFE
    QString NFE_SSL_TIPO;                // choice of the certificate and crypto back end
    QString NFE_TSL_TIPO;                // TLS version name
    QString NFE_CERTIFICADO_LOCAL;       // certificate file path
    QString NFE_CERTIFICADO_SENHA;       // certificate password, scrambled (TCriptografia)
    QString NFE_CERTIFICADO_NUMSERIE;    // certificate serial number
    QString NFE_AMBIENTE;                // SEFAZ environment
    QString NFE_FORMAEMISSAO;            // issuing mode
    QString NFE_TIPODANFE;               // DANFE layout
    QString NFE_TIPOTRANSMISSAO;         // transmission mode
    int NFE_CFOP_DENTRO_ET = 0;          // default CFOP inside the state
    int NFE_CFOP_FORA_ET = 0;            // default CFOP outside the state
    int NFE_MODELO = 0;                  // NF-e model
    int NFE_SERIE = 0;                   // NF-e series
    int NFE_SEQUENCIA = 0;               // last NF-e number
    int NFE_LOTE = 0;                    // batch number
    int NFE_FRETEPADRAO = 0;             // default freight mode
    int NFE_VERSAONFE = 0;               // layout version
    QString NFE_CONTAB_CNPJ;             // accountant's CNPJ
    QString NFE_ULTNSU;                  // last NSU read from the SEFAZ distribution service
    QString GeradorDANFE;                // DANFE engine; always "FORTESREPORT" after a load (no column)
    QString MFE_CHAVEACESSO;             // access key of the electronic fiscal module
    int NFCE_SEQUENCIA = 0;              // last NFC-e number
    QString NFCE_IDCSC;                  // CSC id
    QString NFCE_CSC;                    // CSC (taxpayer security code)
    int NFCE_CFOP = 0;                   // default NFC-e CFOP
    int NFCE_QRCODE = 0;                 // QR-code version
    int NFCE_LOTE = 0;                   // NFC-e batch number
    QString NFCE_SERIE;                  // NFC-e series
    int NFCE_CFOP_DENTRO_ET = 0;         // NFC-e CFOP inside the state
    int NFCE_CFOP_FORA_ET = 0;           // NFC-e CFOP outside the state
    QString CONF_ESTOQUENEGATIVO;        // flag: negative stock allowed
    QString SATNFCE;                     // fiscal nature of the NFC-e screens
    int FK_CONTADOR = 0;                 // accountant id
    int FK_CLIENTEPADRAO = 0;            // default customer id
    int FK_VENDPADRAO = 0;               // default salesperson id
    int FK_ADMINISTRADOR = 0;            // card administrator id
    int PIX_IDBANCO = 0;                 // bank account that receives PIX
    QString PIX_CHAVE;                   // static PIX key
    int API_PIX_BANCO = 0;               // PIX API bank
    int API_PIX_AMBIENTE = 0;            // PIX API environment
    QString CHAVE_PIX_BB;                // PIX key at Banco do Brasil
    int API_PIX_TIPO_CHAVE_PIX = 0;      // PIX key kind
    QString USAAPIPIX_BB;                // flag: use the Banco do Brasil PIX API
    QString BASICTOKEN_BB;               // API credential column
    QString APPKEY_BB;                   // API credential column
    QString CLIENTID_BB;                 // API credential column
    QString CLIENTSECRET_BB;             // API credential column
    QString USAAPIPIX_MERCADOPAGO;       // flag: use the Mercado Pago PIX API
    QString ACCESSTOKEN_MERCADOPAGO;     // API credential column
    QString FIN_PAG_COMISSAO;            // commission payment setting
    int PLA_CONTAS_COMISSAO = 0;         // chart-of-accounts entry for commissions
    int PLA_CONTAS_VENDASPADRAO = 0;     // entry for sales
    int PLA_CONTAS_FORNECEDOR = 0;       // entry for supplier payments
    int PLA_CONTAS_VENDACANCELADA = 0;   // entry for cancelled sales
    int PLA_CONTAS_RECEBJUROS = 0;       // entry for interest received
    int PLA_CONTAS_RECEBEMULTA = 0;      // entry for fines received
    int PLA_CONTAS_PGTOJUROS = 0;        // entry for interest paid
    int PLA_CONTAS_PGTOMULTA = 0;        // entry for fines paid
    int PLA_CONTAS_DESC_RECEBIDO = 0;    // entry for discounts received
    int PLA_CONTAS_DESC_CONCEDIDO = 0;   // entry for discounts granted
    QByteArray IMG_LOGO;                 // the logo picture (blob)

    // Every field with its column (GeradorDANFE has none) and its value after clearing.
    static const QList<TCampoRegistro<TDadosEmpresa>>& Campos();

    void Limpar();
    bool EstaPreenchido() const { return EMPRESA > 0; }
    // END_ENDERECO, then ", " number, " - " complement, " - " district, " - " city, "/" UF and
    // " - CEP: " postcode, each part only when it is not empty.
    QString EnderecoCompleto() const;
    QString TelefoneFormatado() const { return TELEFONE; }
    // The CNPJ without ".", "/", "-" and blanks, as 99.999.999/9999-99 when that leaves exactly 14
    // digits; otherwise the text as stored.
    QString CNPJFormatado() const;
    bool EmailConfigurado() const;
    bool NFeConfigurada() const;
    bool PixConfigurado() const;
};

} // namespace tolv::app
