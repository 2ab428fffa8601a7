#include "fiscal/model/NFeXmlWriter.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/FusoHorario.h"

namespace tolv::fiscal {

using T = TFiscalTipoCampo;

namespace {

const QString kMensagemOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

QString VersaoTexto(double versao)
{
    return QString::number(versao, 'f', 2);
}

} // namespace

TNFeXmlWriter::TNFeXmlWriter(TNFe& AOwner) : FNFe(AOwner) {}

TNFeXmlWriter::~TNFeXmlWriter() = default;

std::unique_ptr<TFiscalXmlWriterOptions> TNFeXmlWriter::CreateOptions()
{
    return std::make_unique<TNFeXmlWriterOptions>();
}

TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes()
{
    return static_cast<TNFeXmlWriterOptions&>(TFiscalXmlWriter::Opcoes());
}

double TNFeXmlWriter::Versao() const
{
    return FNFe.infNFe.Versao;
}

void TNFeXmlWriter::PrepararGeracao()
{
    FpGerarGrupoIBSCBSTot = false;
    ListaDeAlertas().clear();
    FpUsar_tcDe4 = Versao() >= 3.1;
    FFormatoValor4ou2 = FpUsar_tcDe4 ? T::tcDe4 : T::tcDe2;
    FFormatoValor10ou4 = Versao() >= 2.0 ? T::tcDe10 : T::tcDe4;
}

void TNFeXmlWriter::wAlertaOcorrencias(const QString& ID, const QString& TAG, const QString& Descricao, int AMaximo)
{
    wAlerta(ID, TAG, Descricao, kMensagemOcorrencias + QString::number(AMaximo));
}

QString TNFeXmlWriter::DataHoraComFuso(const QDateTime& ADataHora) const
{
    try {
        return tolv::toolkit::DataHoraDFe(ADataHora, FNFe.Ide.cUF);
    } catch (const tolv::core::ArgumentError&) {
        // No zone for an unknown UF code (the cUF alert tells): the computer's own offset.
        const QDateTime local = ADataHora.toLocalTime();
        return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               tolv::toolkit::FormatarOffsetUTC(local.offsetFromUtc());
    }
}

void TNFeXmlWriter::AnexarLista(TFiscalXmlNode& APai, TListaNoXml&& ALista)
{
    for (TNoXml& no : ALista)
        if (no)
            APai.AppendChild(std::move(no));
}

void TNFeXmlWriter::AnexarNo(TFiscalXmlNode& APai, TNoXml&& ANo)
{
    if (ANo)
        APai.AppendChild(std::move(ANo));
}

void TNFeXmlWriter::Add(TFiscalXmlNode& APai, TFiscalTipoCampo Tipo, const QString& ID, const QString& TAG,
                        qint16 Min, qint16 Max, qint16 Ocorrencias, const QVariant& Valor, const QString& Descricao,
                        bool ParseTextoXML)
{
    AnexarNo(APai, AddNode(Tipo, ID, TAG, Min, Max, Ocorrencias, Valor, Descricao, ParseTextoXML));
}

// ---- document frame -------------------------------------------------------------------------------

QString TNFeXmlWriter::CalcularChave()
{
    const TIde& ide = FNFe.Ide;
    const QString cnpj = FNFe.Avulsa.CNPJ.trimmed().isEmpty() ? FNFe.Emit.CNPJCPF : FNFe.Avulsa.CNPJ;
    const int tpEmis = TpEmisToStr(ide.tpEmis).toInt();
    auto montar = [&](int codigo) {
        return tolv::toolkit::MontarChaveAcesso(ide.cUF, ide.dEmi, cnpj, ide.modelo, ide.serie, ide.nNF, tpEmis,
                                                codigo);
    };
    if (ide.cNF == 0) {
        // A document read back from its XML keeps its key, even with a code of zeros: the code is
        // taken from the key it carries when that key is this document's own.
        const QString anterior = tolv::toolkit::LimparChaveAcesso(FNFe.infNFe.ID);
        if (anterior.size() == 44) {
            const int codigo = tolv::toolkit::ExtrairCodigoNumericoChave(anterior);
            const QString chave = montar(codigo == 0 ? -2 : codigo);
            if (chave == anterior)
                return chave;
        }
    }
    return montar(ide.cNF);
}

bool TNFeXmlWriter::GerarXml()
{
    PrepararGeracao();

    FpChaveNFe = CalcularChave();
    FNFe.infNFe.ID = QStringLiteral("NFe") + FpChaveNFe;
    FNFe.Ide.cDV = tolv::toolkit::ExtrairDigitoChave(FpChaveNFe);
    FNFe.Ide.cNF = tolv::toolkit::ExtrairCodigoNumericoChave(FpChaveNFe);

    TFiscalXmlDocument& documento = *Document();
    documento.Clear();
    TNoXml nfe = CreateElement(QStringLiteral("NFe"));
    nfe->SetNamespace(kNamespaceNFe);
    TFiscalXmlNode* noNFe = nfe.get();

    const bool comProtocolo = !FNFe.procNFe.nProt.isEmpty();
    if (comProtocolo) {
        TNoXml nfeProc = CreateElement(QStringLiteral("nfeProc"));
        nfeProc->SetNamespace(kNamespaceNFe);
        nfeProc->SetAttribute(QStringLiteral("versao"), VersaoTexto(Versao()));
        nfeProc->AppendChild(std::move(nfe));
        documento.SetRoot(std::move(nfeProc));
    } else {
        documento.SetRoot(std::move(nfe));
    }

    AnexarNo(*noNFe, GerarInfNFe());
    AnexarNo(*noNFe, GerarInfNFeSupl());

    const TSignature& assinatura = FNFe.signature;
    const bool assinada = !assinatura.DigestValue.isEmpty() && !assinatura.SignatureValue.isEmpty() &&
                          !assinatura.X509Certificate.isEmpty();
    const bool semAssinatura = assinatura.DigestValue.isEmpty() && assinatura.SignatureValue.isEmpty() &&
                               assinatura.X509Certificate.isEmpty();
    bool gerarAssinatura = false;
    switch (Opcoes().GerarTagAssinatura) {
    case TFiscalTagAssinatura::taSempre: gerarAssinatura = true; break;
    case TFiscalTagAssinatura::taNunca: gerarAssinatura = false; break;
    case TFiscalTagAssinatura::taSomenteSeAssinada: gerarAssinatura = assinada; break;
    case TFiscalTagAssinatura::taSomenteParaNaoAssinada: gerarAssinatura = semAssinatura; break;
    }
    if (gerarAssinatura) {
        FNFe.signature.URI = QStringLiteral("#NFe") + tolv::toolkit::LimparChaveAcesso(FNFe.infNFe.ID);
        AnexarNo(*noNFe, GerarSignature(FNFe.signature));
    }

    if (comProtocolo)
        AnexarNo(*documento.Root(), GerarProtNFe());
    return true;
}

TNoXml TNFeXmlWriter::GerarInfNFe()
{
    TNoXml infNFe = CreateElement(QStringLiteral("infNFe"));
    infNFe->SetAttribute(QStringLiteral("Id"), FNFe.infNFe.ID);
    infNFe->SetAttribute(QStringLiteral("versao"), VersaoTexto(Versao()));
    TFiscalXmlNode& no = *infNFe;

    AnexarNo(no, GerarIde());
    AnexarNo(no, GerarEmit());
    if (!FNFe.Avulsa.CNPJ.trimmed().isEmpty())
        AnexarNo(no, GerarAvulsa());
    const TDest& dest = FNFe.Dest;
    if (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty() || dest.EnderDest.UF == QLatin1String("EX") ||
        FNFe.Ide.modelo != 65)
        AnexarNo(no, GerarDest());
    if (!FNFe.Retirada.xLgr.isEmpty())
        AnexarNo(no, GerarRetirada());
    if (!FNFe.Entrega.xLgr.isEmpty())
        AnexarNo(no, GerarEntrega());
    AnexarLista(no, GerarAutXML());
    AnexarLista(no, GerarDet());
    AnexarNo(no, GerarTotal());
    AnexarNo(no, GerarTransp());
    AnexarNo(no, GerarCobr());
    if (Versao() >= 4.0 || (Versao() >= 3.0 && FNFe.Ide.modelo != 55))
        AnexarLista(no, GerarPag());
    AnexarNo(no, GerarInfIntermed());
    AnexarNo(no, GerarInfAdic());
    AnexarNo(no, GerarExporta());
    AnexarNo(no, GerarCompra());
    AnexarNo(no, GerarCana());
    if (Versao() >= 4.0)
        AnexarNo(no, GerarInfRespTec());
    AnexarNo(no, GerarAgropecuario());
    return infNFe;
}

// ---- items ------------------------------------------------------------------------------------------

TListaNoXml TNFeXmlWriter::GerarDet()
{
    TListaNoXml lista;
    const int total = FNFe.Det.Count();
    lista.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        const TDetCollectionItem& item = FNFe.Det[i];
        TNoXml det = CreateElement(QStringLiteral("det"));
        det->SetAttribute(QStringLiteral("nItem"), QString::number(item.Prod.nItem));
        TFiscalXmlNode& no = *det;
        AnexarNo(no, GerarDetProd(i));
        AnexarNo(no, GerarDetImposto(i));
        if (item.pDevol > 0)
            AnexarNo(no, GerarDetImpostoDevol(i));
        Add(no, T::tcStr, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0, item.infAdProd,
            QStringLiteral("Informações adicionais do produto"));
        AnexarNo(no, GerarDetObsItem(i));
        Add(no, T::tcDe2, QStringLiteral("VB01"), QStringLiteral("vItem"), 1, 15, 0, QVariant::fromValue(item.vItem),
            QStringLiteral("Valor total do item"));
        AnexarNo(no, GerarDetDFeReferenciado(i));
        lista.push_back(std::move(det));
    }
    if (total > 990)
        wAlertaOcorrencias(QStringLiteral("H02"), QStringLiteral("nItem"), QStringLiteral("Numero do item"), 990);
    return lista;
}

TNoXml TNFeXmlWriter::GerarDetImposto(int Idx)
{
    const TDetCollectionItem& item = FNFe.Det[Idx];
    TNoXml imposto = CreateElement(QStringLiteral("imposto"));
    TFiscalXmlNode& no = *imposto;
    Add(no, T::tcDe2, QStringLiteral("M02"), QStringLiteral("vTotTrib"), 1, 15, 0,
        QVariant::fromValue(item.Imposto.vTotTrib), QStringLiteral("Valor Aproximado Total de Tributos"));

    const TIde& ide = FNFe.Ide;
    const bool notaCreditoDebito = ide.finNFe == TnfFinalidadeNFe::fnCredito || ide.finNFe == TnfFinalidadeNFe::fnDebito;
    const bool retorno = ide.finNFe == TnfFinalidadeNFe::fnCredito && ide.tpNFCredito == TtpNFCredito::tcRetorno;
    if (!notaCreditoDebito || retorno) {
        const TISSQN& issqn = item.Imposto.ISSQN;
        const bool servico = issqn.cSitTrib != TnfISSQNcSitTrib::ISSQNcSitTribVazio ||
                             (Versao() > 3.0 && !issqn.cListServ.isEmpty());
        if (servico) {
            if (Versao() >= 3.0)
                AnexarNo(no, GerarDetImpostoIPI(Idx));
            AnexarNo(no, GerarDetImpostoISSQN(Idx));
        } else {
            AnexarNo(no, GerarDetImpostoICMS(Idx));
            AnexarNo(no, GerarDetImpostoIPI(Idx));
            AnexarNo(no, GerarDetImpostoII(Idx));
        }
        AnexarNo(no, GerarDetImpostoPIS(Idx));
        AnexarNo(no, GerarDetImpostoPISST(Idx));
        AnexarNo(no, GerarDetImpostoCOFINS(Idx));
        AnexarNo(no, GerarDetImpostoCOFINSST(Idx));
        if (item.Imposto.ICMSUFDest.pICMSInterPart > 0)
            AnexarNo(no, GerarDetImpostoICMSUFDest(Idx));
    }
    AnexarNo(no, GerarDetImpostoIBSCBS(Idx));
    return imposto;
}

QString TNFeXmlWriter::ObterNomeArquivo(const TNFe& ANFe)
{
    const QString chave = tolv::toolkit::LimparChaveAcesso(ANFe.infNFe.ID);
    return chave.isEmpty() ? QString() : chave + QStringLiteral("-nfe.xml");
}

QString TNFeXmlWriter::ObterNomeArquivo() const
{
    return ObterNomeArquivo(FNFe);
}

// ---- being written -------------------------------------------------------------------------------
TNoXml TNFeXmlWriter::GerarIde() { return nullptr; }
TNoXml TNFeXmlWriter::GerarEmit() { return nullptr; }
TNoXml TNFeXmlWriter::GerarEnderEmit() { return nullptr; }
TNoXml TNFeXmlWriter::GerarAvulsa() { return nullptr; }
TNoXml TNFeXmlWriter::GerarDest() { return nullptr; }
TNoXml TNFeXmlWriter::GerarEnderDest() { return nullptr; }
TNoXml TNFeXmlWriter::GerarRetirada() { return nullptr; }
TNoXml TNFeXmlWriter::GerarEntrega() { return nullptr; }
TNoXml TNFeXmlWriter::GerarAgropecuario() { return nullptr; }
TNoXml TNFeXmlWriter::GerarInfNFeSupl() { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetProd(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetProdVeicProd(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetProdComb(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetProdCombCIDE(int) { return nullptr; }
TNoXml TNFeXmlWriter::GerarDetProdCombEncerrante(int) { return nullptr; }
TListaNoXml TNFeXmlWriter::GerarIdeNFref() { return {}; }
TListaNoXml TNFeXmlWriter::GerarAutXML() { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdNVE(int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdDI(int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdDIadi(int, int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProddetExport(int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdRastro(int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdMed(int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdArma(int) { return {}; }
TListaNoXml TNFeXmlWriter::GerarDetProdCombOrigComb(int) { return {}; }

} // namespace tolv::fiscal
