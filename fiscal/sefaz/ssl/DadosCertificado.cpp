/*
 * Turns a certificate's subject and issuer text into the holder's name, tax number and issuing
 * authority, and keeps such records in an owning list. Setting the subject or issuer reruns the
 * static parsers, so a derived value set by hand beforehand is replaced when the text changes.
 * List access by index passes through one range check that throws.
 */
#include "fiscal/sefaz/ssl/DadosCertificado.h"

#include "platform/core/Errors.h"
#include "platform/toolkit/Documentos.h"

namespace tolv::fiscal {

const char* NomeDgst(TSSLDgst Digest)
{
    switch (Digest) {
    case TSSLDgst::dgstMD2: return "dgstMD2";
    case TSSLDgst::dgstMD4: return "dgstMD4";
    case TSSLDgst::dgstMD5: return "dgstMD5";
    case TSSLDgst::dgstRMD160: return "dgstRMD160";
    case TSSLDgst::dgstSHA: return "dgstSHA";
    case TSSLDgst::dgstSHA1: return "dgstSHA1";
    case TSSLDgst::dgstSHA256: return "dgstSHA256";
    case TSSLDgst::dgstSHA512: return "dgstSHA512";
    }
    return "";
}

void TDadosCertificado::Clear()
{
    FCertificadora.clear();
    FCNPJ.clear();
    FIssuerName.clear();
    FNumeroSerie.clear();
    FRazaoSocial.clear();
    FSubjectName.clear();
    FDER64base.clear();
    FDataVenc = QDateTime();
    FTipo = TSSLTipoCertificado::tpcDesconhecido;
}

QString TDadosCertificado::GetCNPJFromSubjectName(const QString& SubjectName)
{
    const qsizetype cn = SubjectName.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return {};
    const qsizetype doisPontos = SubjectName.indexOf(QLatin1Char(':'), cn);
    if (doisPontos < 0)
        return {};
    // Fourteen characters fit a CNPJ. A shorter CPF drags in what follows, which the digit filter
    // removes: ":12345678909, OU=X" gives "12345678909, O" and then "12345678909".
    const QString documento = tolv::toolkit::SomenteNumeros(SubjectName.mid(doisPontos + 1, 14));
    return tolv::toolkit::CNPJouCPFValido(documento) ? documento : QString();
}

QString TDadosCertificado::GetRazaoSocialFromSubjectName(const QString& SubjectName)
{
    const qsizetype cn = SubjectName.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return {};
    const qsizetype inicio = cn + 3;
    // For "CN=LOJA SUL:123", inicio is 3 and fim is 11, so eight characters are taken: "LOJA SUL".
    qsizetype fim = SubjectName.indexOf(QLatin1Char(':'), inicio);
    if (fim < 0)
        fim = SubjectName.indexOf(QLatin1Char(','), inicio);
    if (fim < 0)
        fim = SubjectName.size();
    return SubjectName.mid(inicio, fim - inicio);
}

QString TDadosCertificado::GetCertificadoraFromIssuerName(const QString& IssuerName)
{
    const qsizetype cn = IssuerName.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return {};
    const qsizetype inicio = cn + 3;
    qsizetype fim = IssuerName.indexOf(QLatin1String("RFB"), inicio);
    if (fim < 0)
        fim = IssuerName.indexOf(QLatin1Char(','), inicio);
    if (fim < 0)
        fim = IssuerName.size();
    // The cut before "RFB" leaves the space that precedes it, hence the trim: "CN=AC EXEMPLO RFB
    // G5" gives "AC EXEMPLO".
    return IssuerName.mid(inicio, fim - inicio).trimmed();
}

void TDadosCertificado::setIssuerName(const QString& v)
{
    // The same text again changes nothing, so a Certificadora set separately since then survives.
    if (v == FIssuerName)
        return;
    FIssuerName = v;
    FCertificadora = GetCertificadoraFromIssuerName(v);
}

void TDadosCertificado::setSubjectName(const QString& v)
{
    if (v == FSubjectName)
        return;
    FSubjectName = v;
    FRazaoSocial = GetRazaoSocialFromSubjectName(v);
    FCNPJ = GetCNPJFromSubjectName(v);
}

TDadosCertificado& TListaCertificados::New()
{
    FItens.push_back(std::make_unique<TDadosCertificado>());
    // The vector holds pointers, so this reference stays valid when the list grows, until the
    // record is deleted or replaced.
    return *FItens.back();
}

int TListaCertificados::Add(std::unique_ptr<TDadosCertificado> Obj)
{
    FItens.push_back(std::move(Obj));
    return Count() - 1;
}

void TListaCertificados::Verificar(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw tolv::core::ArgumentError(QStringLiteral("Índice fora dos limites da lista (%1)").arg(Index));
}

TDadosCertificado& TListaCertificados::Objects(int Index) const
{
    Verificar(Index);
    return *FItens[static_cast<size_t>(Index)];
}

void TListaCertificados::setObjects(int Index, std::unique_ptr<TDadosCertificado> Obj)
{
    Verificar(Index);
    // The assignment frees the record that was at this index, and references to it dangle.
    FItens[static_cast<size_t>(Index)] = std::move(Obj);
}

void TListaCertificados::Delete(int Index)
{
    Verificar(Index);
    // Later records move down by one: deleting index 1 of 3 makes the old index 2 the new index 1.
    FItens.erase(FItens.begin() + Index);
}

} // namespace tolv::fiscal
