#pragma once
// The data of one certificate (TDadosCertificado) and an owning list of them (TListaCertificados).
#include "fiscal/sefaz/ssl/SSLTipos.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace tolv::fiscal {

class TDadosCertificado
{
public:
    TDadosCertificado() { Clear(); }

    // Empties the names, CNPJ, serial and DER, zeroes DataVenc and makes Tipo unknown.
    // ThumbPrint and DataInicioValidade are overwritten by every fill.
    void Clear();

    // The holder's CNPJ or CPF after "CN=" and ":" (14 characters, digits kept), empty unless it
    // passes the CNPJ or CPF check.
    static QString GetCNPJFromSubjectName(const QString& SubjectName);
    // From just after "CN=" up to the first ":" after it, else the first ",", else the end.
    static QString GetRazaoSocialFromSubjectName(const QString& SubjectName);
    // From just after "CN=" up to the first "RFB" after it, else the first ",", else the end; trimmed.
    static QString GetCertificadoraFromIssuerName(const QString& IssuerName);

    QString ThumbPrint() const { return FThumbPrint; }
    void setThumbPrint(const QString& v) { FThumbPrint = v; }
    QString Certificadora() const { return FCertificadora; }
    void setCertificadora(const QString& v) { FCertificadora = v; }
    QString CNPJ() const { return FCNPJ; }
    void setCNPJ(const QString& v) { FCNPJ = v; }
    QDateTime DataVenc() const { return FDataVenc; }
    void setDataVenc(const QDateTime& v) { FDataVenc = v; }
    QString IssuerName() const { return FIssuerName; }
    // Also recomputes Certificadora.
    void setIssuerName(const QString& v);
    QString NumeroSerie() const { return FNumeroSerie; }
    void setNumeroSerie(const QString& v) { FNumeroSerie = v; }
    QString RazaoSocial() const { return FRazaoSocial; }
    void setRazaoSocial(const QString& v) { FRazaoSocial = v; }
    QString SubjectName() const { return FSubjectName; }
    // Also recomputes RazaoSocial and CNPJ.
    void setSubjectName(const QString& v);
    TSSLTipoCertificado Tipo() const { return FTipo; }
    void setTipo(TSSLTipoCertificado v) { FTipo = v; }
    QString DERBase64() const { return FDER64base; }
    void setDERBase64(const QString& v) { FDER64base = v; }
    QDateTime DataInicioValidade() const { return FDataInicioValidade; }
    void setDataInicioValidade(const QDateTime& v) { FDataInicioValidade = v; }

private:
    QString FThumbPrint;
    QString FCertificadora;
    QString FCNPJ;
    QDateTime FDataVenc;
    QString FIssuerName;
    QString FNumeroSerie;
    QString FRazaoSocial;
    QString FSubjectName;
    TSSLTipoCertificado FTipo = TSSLTipoCertificado::tpcDesconhecido;
    QString FDER64base;
    QDateTime FDataInicioValidade;
};

// Owns its records: removing or clearing frees them. An index outside 0..Count-1 raises
// tolv::core::ArgumentError.
class TListaCertificados
{
public:
    // A new empty record, appended.
    TDadosCertificado& New();
    // Appends the record and gives its index.
    int Add(std::unique_ptr<TDadosCertificado> Obj);
    TDadosCertificado& Objects(int Index) const;
    void setObjects(int Index, std::unique_ptr<TDadosCertificado> Obj);
    void Delete(int Index);
    void Clear() { FItens.clear(); }
    int Count() const { return static_cast<int>(FItens.size()); }

private:
    void Verificar(int Index) const;
    std::vector<std::unique_ptr<TDadosCertificado>> FItens;
};

} // namespace tolv::fiscal
