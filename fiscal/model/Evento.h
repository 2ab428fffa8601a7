#pragma once
// The data of one NF-e event (infEvento of the event layouts: cancellation, correction letter,
// recipient manifestation, EPEC, the tax-reform events of IBS and CBS) and of SEFAZ's answer to
// one event (infEvento of retEvento).
//
// The event unit has classes whose names the document model uses for other groups (autXML), so
// it lives in its own namespace. Copies and Assign are deep, as in the document model.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/DFeReferenciado.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/FiscalObjectList.h"
#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tolv::fiscal::evento {

using tolv::core::Currency;

class EventoException : public EFiscalException
{
public:
    using EFiscalException::EFiscalException;
};

// The conditions of use of the correction letter, stored by TDetEvento::SetxCondUso for an empty text.
extern const char* const CondicaoUsoCCe;

// dest of the EPEC event.
struct TDestinatario : TFiscalGrupo<TDestinatario>
{
    QString UF, CNPJCPF, idEstrangeiro, IE;
};

struct TitemPedidoCollectionItem : TFiscalGrupo<TitemPedidoCollectionItem>
{
    int numItem = 0;
    Currency qtdeItem;
};
using TitemPedidoCollection = TFiscalObjectList<TitemPedidoCollectionItem>;

// autXML of the interested-party event (not the document's autXML).
struct TautXMLCollectionItem : TFiscalGrupo<TautXMLCollectionItem>
{
    QString CNPJCPF;
};
using TautXMLCollection = TFiscalObjectList<TautXMLCollectionItem>;

// detPag of the financial reconciliation event.
struct TdetPagCollectionItem : TFiscalGrupo<TdetPagCollectionItem>
{
    TnfIndicadorPagamento indPag{};
    TnfFormaPagamento tPag{};
    QString xPag;
    Currency vPag;
    QDateTime dPag;
    QString CNPJPag, UFPag, CNPJIF;
    TnfBandeiraCartao tBand{};
    QString cAut, CNPJReceb, UFReceb;
};
using TdetPagCollection = TFiscalObjectList<TdetPagCollectionItem>;

struct TgIBSgCBS : TFiscalGrupo<TgIBSgCBS>
{
    TcCredPres cCredPres{};
    double pCredPres = 0, vCredPres = 0;
};

struct TgCredPresCollectionItem : TFiscalGrupo<TgCredPresCollectionItem>
{
    int nItem = 0;
    double vBC = 0;
    TgIBSgCBS gIBS;
    TgIBSgCBS gCBS;
};
using TgCredPresCollection = TFiscalObjectList<TgCredPresCollectionItem>;

struct TgControleEstoque : TFiscalGrupo<TgControleEstoque>
{
    double qConsumo = 0;
    QString uConsumo;
};

struct TgConsumoCollectionItem : TFiscalGrupo<TgConsumoCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoque gControleEstoque;
    TDFeReferenciado DFeReferenciado;
};
using TgConsumoCollection = TFiscalObjectList<TgConsumoCollectionItem>;

struct TgControleEstoqueZFM : TFiscalGrupo<TgControleEstoqueZFM>
{
    double qtde = 0;
    QString unidade;
};

struct TgConsumoZFMCollectionItem : TFiscalGrupo<TgConsumoZFMCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoqueZFM gControleEstoque;
};
using TgConsumoZFMCollection = TFiscalObjectList<TgConsumoZFMCollectionItem>;

struct TgControleEstoquePerecimento : TFiscalGrupo<TgControleEstoquePerecimento>
{
    double qPerecimento = 0;
    QString uPerecimento;
};

struct TgPerecimentoCollectionItem : TFiscalGrupo<TgPerecimentoCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoquePerecimento gControleEstoque;
};
using TgPerecimentoCollection = TFiscalObjectList<TgPerecimentoCollectionItem>;

struct TgControleEstoquePerecimentoForn : TFiscalGrupo<TgControleEstoquePerecimentoForn>
{
    double qPerecimento = 0;
    QString uPerecimento;
    double vIBS = 0, vCBS = 0;
};

struct TgPerecimentoFornCollectionItem : TFiscalGrupo<TgPerecimentoFornCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoquePerecimentoForn gControleEstoque;
};
using TgPerecimentoFornCollection = TFiscalObjectList<TgPerecimentoFornCollectionItem>;

struct TgControleEstoqueItemNaoFornecido : TFiscalGrupo<TgControleEstoqueItemNaoFornecido>
{
    double qNaoFornecida = 0;
    QString uNaoFornecida;
};

struct TgItemNaoFornecidoCollectionItem : TFiscalGrupo<TgItemNaoFornecidoCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoqueItemNaoFornecido gControleEstoque;
};
using TgItemNaoFornecidoCollection = TFiscalObjectList<TgItemNaoFornecidoCollectionItem>;

struct TgControleEstoqueImobilizacao : TFiscalGrupo<TgControleEstoqueImobilizacao>
{
    double qImobilizado = 0;
    QString uImobilizado;
};

struct TgImobilizacaoCollectionItem : TFiscalGrupo<TgImobilizacaoCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoqueImobilizacao gControleEstoque;
};
using TgImobilizacaoCollection = TFiscalObjectList<TgImobilizacaoCollectionItem>;

struct TgControleEstoqueComb : TFiscalGrupo<TgControleEstoqueComb>
{
    double qComb = 0;
    QString uComb;
};

struct TgConsumoCombCollectionItem : TFiscalGrupo<TgConsumoCombCollectionItem>
{
    int nItem = 0;
    double vIBS = 0, vCBS = 0;
    TgControleEstoqueComb gControleEstoque;
};
using TgConsumoCombCollection = TFiscalObjectList<TgConsumoCombCollectionItem>;

struct TgCreditoCollectionItem : TFiscalGrupo<TgCreditoCollectionItem>
{
    int nItem = 0;
    double vCredIBS = 0, vCredCBS = 0;
};
using TgCreditoCollection = TFiscalObjectList<TgCreditoCollectionItem>;

// detEvento
class TDetEvento : public TFiscalGrupo<TDetEvento>
{
public:
    QString versao, descEvento, xCorrecao;

    // xCondUso: empty until written; writing an empty text stores the correction letter's
    // conditions of use (CondicaoUsoCCe), any other text is stored as it is.
    const QString& xCondUso() const { return xCondUso_; }
    void SetxCondUso(const QString& value);

    QString nProt, xJust;
    int cOrgaoAutor = 0;
    TnfTipoAutor tpAutor{};
    QString verAplic, chNFeRef;
    QDateTime dhEmi;
    TTipoNFe tpNF{};
    QString IE;
    TDestinatario dest;
    Currency vNF, vICMS, vST;
    TitemPedidoCollection itemPedido;
    QString idPedidoCancelado;
    QDateTime dhEntrega;
    QString nDoc, xNome;
    double latGPS = 0, longGPS = 0;
    QString hashComprovante;
    QDateTime dhHashComprovante;
    QString nProtEvento;
    TautXMLCollection autXML;
    TAutorizacao tpAutorizacao{};
    QDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo{};
    QString xJustMotivo, hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega;
    QString UF;
    TdetPagCollection detPag;
    QString tpEventoAut;
    TgCredPresCollection gCredPres;
    TgConsumoCollection gConsumo;
    TgConsumoZFMCollection gConsumoZFM;
    TgPerecimentoCollection gPerecimento;
    TgPerecimentoFornCollection gPerecimentoForn;
    TgItemNaoFornecidoCollection gItemNaoFornecido;
    TgImobilizacaoCollection gImobilizacao;
    TgConsumoCombCollection gConsumoComb;
    TgCreditoCollection gCredito;
    TIndAceitacao indAceitacao{};
    QDateTime dPrevEntrega;

private:
    QString xCondUso_;
};

// infEvento of one event to be sent.
class TInfEvento : public TFiscalGrupo<TInfEvento>
{
public:
    QString id; // the Id attribute

    // The Ambiente Nacional's code in the layout.
    static constexpr int kOrgaoAmbienteNacional = 91;

    // cOrgao as written; while it is 0, reading gives 91 (the Ambiente Nacional) for a recipient's
    // manifestation (210200, 210210, 210220, 210240), else the number in the first two digits of
    // chNFe (0 when those are not digits).
    int cOrgao() const;
    // Confirmation, ciência, unknown operation or operation not carried out (210200 to 210240).
    static bool ManifestacaoDoDestinatario(TFiscalTipoEvento ATipo);
    void SetcOrgao(int value) { cOrgao_ = value; }

    TFiscalTipoAmbiente tpAmb{};
    QString CNPJ, chNFe;
    QDateTime dhEvento;
    TFiscalTipoEvento tpEvento{};
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    // The event code of tpEvento ("110111" for a cancellation); empty when it has none.
    QString TipoEvento() const;
    // The description of tpEvento written in descEvento ("Cancelamento"); empty for types without one.
    QString DescEvento() const;
    // The long description of an event type ("CANCELAMENTO DE NF-e"); "Não Definido" when it has none.
    static QString DescricaoTipoEvento(TFiscalTipoEvento tipo);

private:
    int cOrgao_ = 0;
};

struct TRetchNFePendCollectionItem : TFiscalGrupo<TRetchNFePendCollectionItem>
{
    QString ChavePend;
};
using TRetchNFePendCollection = TFiscalObjectList<TRetchNFePendCollectionItem>;

// SEFAZ's answer to one event.
struct TRetInfEvento : TFiscalGrupo<TRetInfEvento>
{
    QString Id;
    TFiscalTipoAmbiente tpAmb{};
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo, chNFe;
    TFiscalTipoEvento tpEvento{};
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest, emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
    TRetchNFePendCollection chNFePend; // the access keys still pending
    QByteArray XML;                    // the answer's infEvento as received, with SEFAZ's Signature when it has one
    QString NomeArquivo;
};

} // namespace tolv::fiscal::evento
