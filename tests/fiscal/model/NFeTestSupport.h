#pragma once
// Shared helpers of the NF-e writer tests: the sale every test starts from (an NF-e 55 and the same
// sale as an NFC-e 65), writers that stand in for the groups a test does not follow with fixed
// elements, the fixed time-zone setting, the alert texts, and the check of a text against the
// published NF-e schema.
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "platform/toolkit/FusoHorario.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <string>

namespace tolv::fiscal::test {

// ---- time ----------------------------------------------------------------------------------------

inline const QTimeZone kBrasilia = QTimeZone(-3 * 3600);

inline QDateTime DataHora(int ano, int mes, int dia, int h = 0, int m = 0, int s = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(h, m, s), kBrasilia);
}

// The time-zone setting fixed for the test (by default the "-03:00" offset for every date-time),
// the previous setting restored after.
class FusoFixo
{
public:
    explicit FusoFixo(tolv::toolkit::ModoFusoHorario modo = tolv::toolkit::ModoFusoHorario::tzManual,
                      const QString& offset = QStringLiteral("-03:00"))
        : anterior_(tolv::toolkit::FusoHorarioGlobal())
    {
        tolv::toolkit::DefinirFusoHorarioGlobal({modo, offset});
    }
    ~FusoFixo() { tolv::toolkit::DefinirFusoHorarioGlobal(anterior_); }
    FusoFixo(const FusoFixo&) = delete;
    FusoFixo& operator=(const FusoFixo&) = delete;

private:
    tolv::toolkit::ConfiguracaoFusoHorario anterior_;
};

// ---- the base sale -------------------------------------------------------------------------------

// The access keys GerarXml gives the base NF-e 55 and NFC-e 65.
inline const QString kChave55 = QStringLiteral("35250311222333000181550010000001231102030406");
inline const QString kChave65 = QStringLiteral("35250311222333000181650020000004561506070805");

// An item of two blue pens at 1.50 each, CFOP 5102.
inline void PreencherItemBase(TDetCollectionItem& det, int nItem)
{
    TProd& p = det.Prod;
    p.nItem = nItem;
    p.cProd = QStringLiteral("%1").arg(nItem, 3, 10, QLatin1Char('0'));
    p.xProd = QStringLiteral("CANETA AZUL");
    p.NCM = QStringLiteral("96081000");
    p.CFOP = QStringLiteral("5102");
    p.uCom = QStringLiteral("UN");
    p.qCom = 2;
    p.vUnCom = 1.5;
    p.vProd = 3;
    p.uTrib = QStringLiteral("UN");
    p.qTrib = 2;
    p.vUnTrib = 1.5;
    p.IndTot = TnfIndicadorTotal::itSomaTotalNFe;
}

// The header, emitter and recipient of an NF-e 55 at 4.00, without items: a Simples Nacional shop
// in São Paulo selling to a final consumer there, in production.
inline void PreencherCabecalhoNFe55(TNFe& nfe)
{
    nfe.infNFe.Versao = 4.0;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 10203040;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 123;
    ide.dEmi = DataHora(2025, 3, 10, 14, 30, 0);
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TnfDestinoOperacao::doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = TFiscalTipoImpressao::tiRetrato;
    ide.tpEmis = TFiscalTipoEmissao::teNormal;
    ide.tpAmb = TFiscalTipoAmbiente::taProducao;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
    ide.procEmi = TFiscalProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Tolv 1.0");

    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = QStringLiteral("11222333000181");
    emitente.xNome = QStringLiteral("LOJA EXEMPLO LTDA");
    emitente.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    emitente.EnderEmit.nro = QStringLiteral("100");
    emitente.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emitente.EnderEmit.cMun = 3550308;
    emitente.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    emitente.EnderEmit.UF = QStringLiteral("SP");
    emitente.EnderEmit.CEP = 1001000;
    emitente.IE = QStringLiteral("110042490114");
    emitente.CRT = TnfCRT::crtSimplesNacional;

    TDest& dest = nfe.Dest;
    dest.CNPJCPF = QStringLiteral("12345678909");
    dest.xNome = QStringLiteral("CONSUMIDOR DE TESTE");
    dest.EnderDest.xLgr = QStringLiteral("AVENIDA PAULISTA");
    dest.EnderDest.nro = QStringLiteral("1000");
    dest.EnderDest.xBairro = QStringLiteral("BELA VISTA");
    dest.EnderDest.cMun = 3550308;
    dest.EnderDest.xMun = QStringLiteral("SAO PAULO");
    dest.EnderDest.UF = QStringLiteral("SP");
    dest.EnderDest.CEP = 1310100;
    dest.indIEDest = TindIEDest::inNaoContribuinte;
}

// Turns the NF-e 55 into the same sale as an NFC-e 65 of its own series, number and code, without
// an identified consumer.
inline void TornarNFCe65(TNFe& nfe)
{
    nfe.Ide.modelo = 65;
    nfe.Ide.serie = 2;
    nfe.Ide.nNF = 456;
    nfe.Ide.cNF = 50607080;
    nfe.Ide.tpImp = TFiscalTipoImpressao::tiNFCe;
    nfe.Dest = TDest();
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
}

// A version-2 QR code of the São Paulo homologation environment for the key, and the query address.
inline void PreencherQRCode(TNFe& nfce, const QString& chave = kChave65)
{
    nfce.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + chave +
                             QStringLiteral("|2|2|1|0123456789ABCDEF0123456789ABCDEF01234567");
    nfce.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
}

// A fixed signature, so that the documents validate.
inline void Assinar(TNFe& nfe)
{
    nfe.signature.DigestValue = QStringLiteral("q83UQkfR9F6B4bsWx8TfzEQfuO0=");
    nfe.signature.SignatureValue = QStringLiteral("c2lnbmF0dXJlIGRlIHRlc3RlIGRvIGVzY3JpdG9yIGRhIE5GLWU=");
    nfe.signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8gZGUgdGVzdGU=");
}

// ---- writers with stand-ins ------------------------------------------------------------------------

// An element of the writer's document with the given content.
inline TNoXml Fragmento(TNFeXmlWriter& w, const QString& nome, const QString& conteudo)
{
    TNoXml no = w.CreateElement(nome);
    no->ImportXml(conteudo);
    return no;
}

// The classic item tax groups stood in by fixed elements: ICMS of CSOSN 102, PIS and COFINS of
// CST 07, none of the others.
class EscritorImpostosFixos : public TNFeXmlWriter
{
public:
    using TNFeXmlWriter::TNFeXmlWriter;

    TNoXml GerarDetImpostoICMS(int) override
    {
        return Fragmento(*this, QStringLiteral("ICMS"),
                         QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"));
    }
    TNoXml GerarDetImpostoIPI(int) override { return nullptr; }
    TNoXml GerarDetImpostoII(int) override { return nullptr; }
    TNoXml GerarDetImpostoPIS(int) override
    {
        return Fragmento(*this, QStringLiteral("PIS"), QStringLiteral("<PISNT><CST>07</CST></PISNT>"));
    }
    TNoXml GerarDetImpostoPISST(int) override { return nullptr; }
    TNoXml GerarDetImpostoCOFINS(int) override
    {
        return Fragmento(*this, QStringLiteral("COFINS"), QStringLiteral("<COFINSNT><CST>07</CST></COFINSNT>"));
    }
    TNoXml GerarDetImpostoCOFINSST(int) override { return nullptr; }
    TNoXml GerarDetImpostoISSQN(int) override { return nullptr; }
    TNoXml GerarDetImpostoICMSUFDest(int) override { return nullptr; }
    TNoXml GerarDetImpostoDevol(int) override { return nullptr; }
    TListaNoXml GerarDetProdgCred(int) override { return {}; }
    TNoXml GerarDetObsItem(int) override { return nullptr; }
};

// The tax-reform groups left out and the totals, transport, payment and closing groups stood in by
// fixed elements (the totals of one item of 3.00, no freight, 3.00 in cash), over the writer Base.
// The documents stay complete and schema-valid whatever those builders write.
template <class Base = TNFeXmlWriter>
class EscritorFechamentoFixo : public Base
{
public:
    using Base::Base;

    TNoXml GerarDetImpostoIBSCBS(int) override { return nullptr; }
    TNoXml GerarIdegCompraGov() override { return nullptr; }
    TNoXml GerarIdegPagAntecipado() override { return nullptr; }
    TNoXml GerarDetDFeReferenciado(int) override { return nullptr; }
    TNoXml GerarTotal() override
    {
        return Fragmento(*this, QStringLiteral("total"),
                         QStringLiteral("<ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
                                        "<vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
                                        "<vFCPSTRet>0.00</vFCPSTRet><vProd>3.00</vProd><vFrete>0.00</vFrete>"
                                        "<vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
                                        "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                                        "<vOutro>0.00</vOutro><vNF>3.00</vNF></ICMSTot>"));
    }
    TNoXml GerarTransp() override
    {
        return Fragmento(*this, QStringLiteral("transp"), QStringLiteral("<modFrete>9</modFrete>"));
    }
    TNoXml GerarCobr() override { return nullptr; }
    TListaNoXml GerarPag() override
    {
        TListaNoXml lista;
        lista.push_back(Fragmento(*this, QStringLiteral("pag"),
                                  QStringLiteral("<detPag><tPag>01</tPag><vPag>3.00</vPag></detPag>")));
        return lista;
    }
    TNoXml GerarInfIntermed() override { return nullptr; }
    TNoXml GerarInfAdic() override { return nullptr; }
    TNoXml GerarExporta() override { return nullptr; }
    TNoXml GerarCompra() override { return nullptr; }
    TNoXml GerarCana() override { return nullptr; }
    TNoXml GerarInfRespTec() override { return nullptr; }
    TNoXml GerarProtNFe() override { return nullptr; }
};

// The whole document as the writer writes it.
inline QString Gerar(TNFeXmlWriter& w)
{
    w.GerarXml();
    return w.Document()->Xml();
}

// ---- texts ------------------------------------------------------------------------------------------

// Texts compared as std::string print readably when they differ.
inline std::string S(const QString& texto)
{
    return texto.toStdString();
}

inline std::string S(const QStringList& linhas)
{
    return linhas.join(QLatin1Char('\n')).toStdString();
}

// An alert line in the writer's default format.
inline QString Alerta(const char* id, const char* tag, const QString& descricao, const QString& mensagem)
{
    return QStringLiteral("TAG:%TAGNIVEL% ID:%1/%2(%3) - %4.")
        .arg(QString::fromUtf8(id), QString::fromLatin1(tag), descricao, mensagem);
}

inline const QString kNenhum = QStringLiteral("Nenhum valor informado");
inline const QString kInvalido = QStringLiteral("Conteúdo inválido");
inline const QString kMaior = QStringLiteral("Tamanho maior que o máximo permitido");
inline const QString kMenor = QStringLiteral("Tamanho menor que o mínimo permitido");

// The first element named `tag` in the text (with its attributes and content), "" when absent.
inline QString Trecho(const QString& xml, const QString& tag)
{
    const QRegularExpression re(QStringLiteral("<%1[ >].*?</%1>").arg(tag),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(xml);
    return m.hasMatch() ? m.captured(0) : QString();
}

// A file of tests/fixtures/fiscal as text (a marker text when it is missing).
inline QString LerFixture(const QString& nome)
{
    QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(fixture %1 ausente)").arg(nome);
    return QString::fromUtf8(f.readAll());
}

// The schema error of the text against one schema of the published set ("" when it validates),
// by the signer's validation (each schema compiled once).
QString ErrosEsquema(const QString& xml, const char* arquivo = "nfe_v4.00.xsd");

} // namespace tolv::fiscal::test
