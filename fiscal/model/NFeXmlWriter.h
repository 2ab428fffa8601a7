#pragma once
// The NF-e (model 55) and NFC-e (model 65) XML writer, layout 4.00 with the tax-reform groups, and
// the version branches of the earlier layouts 2.00, 3.00 and 3.10 (chosen by infNFe.Versao).
//
// One writer per document. GerarXml builds the whole tree from the model into Document() and fills
// ListaDeAlertas(); bad data never stops it: every violation becomes an alert line and the XML is
// still produced. The writer writes back to the model: infNFe.ID, Ide.cNF and Ide.cDV, Dest.xNome
// in homologation, the first NFC-e item's xProd in homologation, "SEM GTIN" for empty cEAN and
// cEANTrib, Dest.indIEDest before 3.10 and signature.URI.
//
// The group builders are member functions sharing the writer's state. They are split over several
// source files: the frame (NFeXmlWriter.cpp: document, header and item groups), the item tax groups
// and the totals / closing / tax-reform groups each in files of their own. Every builder returns a
// new element of the writer's document that is not attached yet, or null when its group has nothing
// to write; list builders return the elements in order (possibly none). The caller appends.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/FiscalXmlWriter.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace tolv::fiscal {

class TNFe;

using TNoXml = std::unique_ptr<TFiscalXmlNode>;
using TListaNoXml = std::vector<TNoXml>;

// The namespace of the national NF-e layout.
inline const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

class TNFeXmlWriterOptions : public TFiscalXmlWriterOptions
{
public:
    // Every street number nro passes through AjustarNumeroLogradouro (one or two digits padded to three).
    bool AjustarTagNro = false;
    // Read by the IPI builder: write IPI for the non-taxed CSTs too.
    bool GerarTagIPIparaNaoTributado = true;
    // Completes a missing municipality code (by name and UF) or name (by code) of the addresses.
    bool NormatizarMunicipios = false;
    // Folder of the municipalities table. The lookups use the table embedded in the program; the
    // setting is kept for the configuration.
    QString PathArquivoMunicipios;
    // When Signature is written.
    TFiscalTagAssinatura GerarTagAssinatura = TFiscalTagAssinatura::taSomenteSeAssinada;
    // Checks the state registrations (IE) of emitter, recipient and carrier and the SUFRAMA number.
    bool ValidarInscricoes = false;
    // Read by the ISSQN builder: checks the service-list item.
    bool ValidarListaServicos = false;
    // Read by the billing builder: the four fat elements are mandatory from 4.00.
    bool CamposFatObrigatorios = true;
    // Read by the ICMS builder (rejections 938 and 906).
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};

class TNFeXmlWriter : public TFiscalXmlWriter
{
public:
    // Keeps the document (not owned); it must outlive the writer.
    explicit TNFeXmlWriter(TNFe& AOwner);
    ~TNFeXmlWriter() override;

    TNFeXmlWriterOptions& Opcoes();
    TNFe& NFe() const { return FNFe; }

    // The technical contact's CSRT id and code, handed to the infRespTec builder. The code is a
    // secret: it goes into the hash only, never into the XML or an alert.
    int IdCSRT = 0;
    QString CSRT;

    // Builds the whole document; always true (the alerts tell what is wrong).
    bool GerarXml() override;
    // The access key of the document followed by "-nfe.xml" ("" when infNFe.ID holds no key).
    QString ObterNomeArquivo() const override;
    static QString ObterNomeArquivo(const TNFe& ANFe);

    // The 44-character access key of the last GerarXml.
    QString ChaveNFe() const { return FpChaveNFe; }

    // Step 1 and 2 of GerarXml: clears the alerts and the tax-reform total flag and sets the
    // version formats from infNFe.Versao. Builders called on their own expect this first.
    void PrepararGeracao();

    // ---- writer state read by the group builders ---------------------------------------------
    double Versao() const;                        // infNFe.Versao
    bool Usar_tcDe4() const { return FpUsar_tcDe4; }
    TFiscalTipoCampo FormatoValor4ou2() const { return FFormatoValor4ou2; }
    TFiscalTipoCampo FormatoValor10ou4() const { return FFormatoValor10ou4; }
    bool GerarGrupoIBSCBSTot() const { return FpGerarGrupoIBSCBSTot; }

    // ---- helpers shared by the builders --------------------------------------------------------
    // "Número de ocorrências maior que o máximo permitido - Máximo " + AMaximo.
    void wAlertaOcorrencias(const QString& ID, const QString& TAG, const QString& Descricao, int AMaximo);
    // "yyyy-mm-ddThh:nn:ss" + the UTC offset of the document's UF as the time-zone setting gives it.
    QString DataHoraComFuso(const QDateTime& ADataHora) const;
    // Appends every element of the list to the parent, in order.
    static void AnexarLista(TFiscalXmlNode& APai, TListaNoXml&& ALista);

    // ---- frame builders (document, header and item groups) -------------------------------------
    TNoXml GerarInfNFe();
    TNoXml GerarIde();
    TListaNoXml GerarIdeNFref();
    TNoXml GerarEmit();
    TNoXml GerarEnderEmit();
    TNoXml GerarAvulsa();
    TNoXml GerarDest();
    TNoXml GerarEnderDest();
    TNoXml GerarRetirada();
    TNoXml GerarEntrega();
    TListaNoXml GerarAutXML();
    TNoXml GerarAgropecuario();
    TNoXml GerarInfNFeSupl();

    // Appends the det group of every item to APai.
    void GerarDet(TFiscalXmlNode& APai);
    TNoXml GerarDetProd(int Idx);
    TListaNoXml GerarDetProdNVE(int Idx);
    TListaNoXml GerarDetProdDI(int Idx);
    TListaNoXml GerarDetProdDIadi(int Idx, int IdxDI);
    TListaNoXml GerarDetProddetExport(int Idx);
    TListaNoXml GerarDetProdRastro(int Idx);
    TNoXml GerarDetProdVeicProd(int Idx);
    TListaNoXml GerarDetProdMed(int Idx);
    TListaNoXml GerarDetProdArma(int Idx);
    TNoXml GerarDetProdComb(int Idx);
    TNoXml GerarDetProdCombCIDE(int Idx);
    TNoXml GerarDetProdCombEncerrante(int Idx);
    TListaNoXml GerarDetProdCombOrigComb(int Idx);
    TNoXml GerarDetImposto(int Idx);

    // ---- item tax builders (Idx: 0-based item position) ----------------------------------------
    // Virtual so that a test may stand in for a group with a fixed element.
    virtual TNoXml GerarDetImpostoICMS(int Idx);
    virtual TNoXml GerarDetImpostoIPI(int Idx);
    virtual TNoXml GerarDetImpostoII(int Idx);
    virtual TNoXml GerarDetImpostoPIS(int Idx);
    virtual TNoXml GerarDetImpostoPISST(int Idx);
    virtual TNoXml GerarDetImpostoCOFINS(int Idx);
    virtual TNoXml GerarDetImpostoCOFINSST(int Idx);
    virtual TNoXml GerarDetImpostoISSQN(int Idx);
    virtual TNoXml GerarDetImpostoICMSUFDest(int Idx);
    virtual TNoXml GerarDetImpostoDevol(int Idx);   // impostoDevol
    virtual TListaNoXml GerarDetProdgCred(int Idx); // one gCred per CredPresumido entry
    virtual TNoXml GerarDetObsItem(int Idx);        // obsItem

    // ---- tax-reform builders -------------------------------------------------------------------
    virtual TNoXml GerarDetImpostoIBSCBS(int Idx);     // sets FpGerarGrupoIBSCBSTot when written
    virtual TNoXml GerarIdegCompraGov();
    virtual TNoXml GerarIdegPagAntecipado();
    virtual TNoXml GerarDetDFeReferenciado(int Idx);

    // ---- totals, transport, billing, payment and closing builders -------------------------------
    virtual TNoXml GerarTotal();
    virtual TNoXml GerarTransp();
    virtual TNoXml GerarCobr();
    // From 4.00 one pag element; before 4.00 one pag element per payment.
    virtual TListaNoXml GerarPag();
    virtual TNoXml GerarInfIntermed();
    virtual TNoXml GerarInfAdic();
    virtual TNoXml GerarExporta();
    virtual TNoXml GerarCompra();
    virtual TNoXml GerarCana();
    virtual TNoXml GerarInfRespTec();
    virtual TNoXml GerarProtNFe();

protected:
    std::unique_ptr<TFiscalXmlWriterOptions> CreateOptions() override;

    // Writer state (see PrepararGeracao).
    bool FpUsar_tcDe4 = false;                                    // infNFe.Versao >= 3.1
    TFiscalTipoCampo FFormatoValor4ou2 = TFiscalTipoCampo::tcDe2;  // rates of the tax groups
    TFiscalTipoCampo FFormatoValor10ou4 = TFiscalTipoCampo::tcDe4; // vUnCom and vUnTrib
    TFiscalTipoCampo FormatoAliq4ou2 = TFiscalTipoCampo::tcDe2;    // set and used by the ICMS builder
    QString FpChaveNFe;
    bool FpGerarGrupoIBSCBSTot = false;

    // AddNode appending its element (when there is one) to APai.
    void Add(TFiscalXmlNode& APai, TFiscalTipoCampo Tipo, QAnyStringView ID, QAnyStringView TAG, qint16 Min,
             qint16 Max, qint16 Ocorrencias, const QVariant& Valor, QAnyStringView Descricao = {},
             bool ParseTextoXML = true);
    // Appends the element when there is one.
    static void AnexarNo(TFiscalXmlNode& APai, TNoXml&& ANo);

private:
    struct EnderecoNormalizado
    {
        int cMun = 0;
        QString xMun;
        QString UF;
    };
    // The address as written: foreign addresses abroad, missing municipality data completed.
    EnderecoNormalizado NormalizarEndereco(int cMun, const QString& xMun, const QString& UF, int cPais);
    void GerarEndereco(TFiscalXmlNode& e, const QString& L, bool AEmitente, const QString& xLgr,
                       const QString& nro, const QString& xCpl, const QString& xBairro, int cMun,
                       const QString& xMun, const QString& UF, int CEP, int cPais, const QString& xPais,
                       const QString& fone);
    template <class TLocal>
    TNoXml GerarLocal(const QString& ATag, const QString& L, const TLocal& ALocal);
    QString CalcularChave();
    TNoXml GerarNFrefItem(int Idx);
    void AddAAMM(TFiscalXmlNode& APai, const QString& ID, const QString& AAMM);
    void AddGTIN(TFiscalXmlNode& APai, const QString& ID, const QString& TAG, QString& ACodigo,
                 const QString& Descricao);
    TNoXml GerarDetProdDIItem(int Idx, int IdxDI);

    TNFe& FNFe;
};

} // namespace tolv::fiscal
