#pragma once
// One workstation of the company: one field per CONFIG_TERMINAIS column. Flags are the texts
// 'SIM'/'NAO'. The fields, their columns and their values after clearing are described once in
// TDadosTerminal::Campos().
#include "app/sessao/RegistroCampos.h"

#include <QDateTime>
#include <QString>

namespace tolv::app {

struct TDadosTerminal
{
    TDadosTerminal() { Limpar(); }

    QString IP;                          // last local IP address
    QString NOME;                        // terminal name (the computer name)
    int EMPRESA = 0;                     // company id
    QString VERSAO;                      // version mark
    QString TIPO_BROWSER;                // browser kind
    QString DT_VERSAO;                   // version date
    QDateTime DT_ULTIMA_ATUALIZACAO;     // last registration
    QDateTime DATA_SISTEMA;              // system date
    QString IMPRIME;                     // flag: prints documents
    QString USAGAVETA;                   // flag: cash drawer present
    QString FABIMPRESSORA;               // printer maker
    QString MODELO;                      // printer model
    QString PORTA;                       // printer port
    int VELOCIDADE = 0;                  // printer speed
    int NVIAS = 0;                       // copies
    QString TIPOIMPRESSORA;              // printer kind
    QString IMPRIME_FECHAMENTO;          // flag: print the cash closing
    QString DESTINO_IMPRESSAO;           // print destination
    QString ESC_POS_DIRETO;              // flag: raw ESC/POS
    QString PAGINA_CODIGO;               // printer code page
    int TAMANHO_FONTE = 0;               // font size
    double MARGEM_DIREITA = 0;           // right margin
    double MARGEM_ESQUERDA = 0;          // left margin
    double MARGEM_INFERIOR = 0;          // bottom margin
    double MARGEM_SUPERIOR = 0;          // top margin
    int LARGURA_BOBINA = 0;              // paper roll width in mm
    QString IMPRIME_DUAS_LINHAS;         // flag: items on two lines
    QString ESPACO_ENTRE_LINHAS;         // line spacing
    QString LINHAS_ENTRE_CUPOM;          // lines between receipts
    QString SERIE;                       // series
    int NUMERACAO_INICIAL = 0;           // first number
    QString CONTINGENCIA;                // flag: contingency
    QString LOGADO;                      // flag: a user is logged in
    QString EH_CAIXA;                    // flag: cash terminal
    QString FLAG;                        // general flag
    QString BALANCA_PORTA;               // scale port
    QString BALANCA_MARCA;               // scale maker
    QString BALANCA_PARIDADE;            // scale parity
    QString BALANCA_STOPBITS;            // scale stop bits
    QString BALANCA_HANDSHAKING;         // scale handshaking
    QString BALANCA_VELOCIDADE;          // scale speed
    QString BALANCA_DATABITS;            // scale data bits
    double VBCUFDEST = 0;                // default interstate base (destination state)
    double PFCPUFDEST = 0;               // poverty-fund rate, destination
    double PICMSUFDEST = 0;              // ICMS rate, destination
    double PICMSINTER = 0;               // interstate ICMS rate
    double PICMSINTERPART = 0;           // interstate sharing rate
    double VFCPUFDEST = 0;               // poverty-fund value, destination
    double VICMSUFDEST = 0;              // ICMS value, destination
    double VICMSUFREMET = 0;             // ICMS value, origin
    QString CALCULA_ST;                  // flag: compute ICMS-ST
    double IVA_ST = 0;                   // ST added-value margin
    double ICMS_ST = 0;                  // ST rate
    double BICMS_ST = 0;                 // ST base
    double VLR_ICMS_ST = 0;              // ST value
    double BCICMS = 0;                   // ICMS base
    QString NFCE_DANFE;                  // DANFCe output kind
    QString MODELOESCPOS;                // ESC/POS printer model
    QString PORTAESCPOS;                 // ESC/POS printer port
    QString ABRIRGAVETA;                 // flag: open the drawer
    QString PDVTIPOFISCAL;               // fiscal or non-fiscal point of sale
    int NFCE_CFOP = 0;                   // NFC-e CFOP of this terminal
    int NFCE_QRCODE = 0;                 // QR-code version
    int SAT_CFOP = 0;                    // CFOP of the electronic fiscal module
    QString SATASSINATURA;               // module signature
    QString SATCODATIV;                  // code column of the electronic fiscal module
    QString SATDLL;                      // module library
    QString CREDIARIO;                   // store-credit setting
    QString TIPO_PDV;                    // point-of-sale kind

    // Every field with its column and its value after clearing.
    static const QList<TCampoRegistro<TDadosTerminal>>& Campos();

    // The defaults, with DT_ULTIMA_ATUALIZACAO now and DATA_SISTEMA today.
    void Limpar();
    bool EstaPreenchido() const { return !NOME.isEmpty(); }
    bool EhCaixa() const { return EH_CAIXA == QLatin1String("SIM"); }
    bool EstaLogado() const { return LOGADO == QLatin1String("SIM"); }
    bool ImprimeDocumento() const { return IMPRIME == QLatin1String("SIM"); }
    bool UsaBalanca() const;
    // "NOME (IP) - TIPO_PDV", with " [CAIXA]" for a cash terminal.
    QString DescricaoCompleta() const;
    // "Impressora: FABIMPRESSORA MODELO - Porta: PORTA - Bobina: LARGURA_BOBINAmm".
    QString ConfiguracaoImpressao() const;
};

} // namespace tolv::app
