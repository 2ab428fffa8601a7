#pragma once
// The older text generator: builds XML as one text by appending tags, with the same field types
// and checks as the tree writer's AddNode. The authorisation protocol, some SEFAZ messages and
// the signature block use it. A copyable value object.
#include "fiscal/model/FiscalXmlWriter.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tolv::fiscal {

struct TGeradorOpcoes
{
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true; // an empty mandatory field as "<tag/>"
    QString FormatoAlerta = kFormatoAlertaPadrao;
    QChar DecimalChar = QLatin1Char('.');
    QString QuebraLinha; // what a line break of a cleaned text becomes (removed by default)
};

class TGerador
{
public:
    QString ArquivoFormatoXML;
    QStringList ListaDeAlertas;
    TGeradorOpcoes Opcoes;
    QString Prefixo; // put before every tag name
    // Lists of tag beginnings written as "|"-separated entries between "|" marks.
    QString FIgnorarTagNivel;
    QString FIgnorarTagIdentacao;

    // An opening tag, or a closing one when TAG begins with "/" ("tag/" is an empty element);
    // TAG may carry attributes.
    void wGrupo(const QString& TAG, const QString& ID = QString(), bool Identar = true);
    void wCampo(TFiscalTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const QVariant& valor, const QString& Descricao = QString(), bool ParseTextoXML = true,
                const QString& Atributo = QString());
    void wCampoCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF, bool obrigatorio,
                       bool PreencheZeros);
    void wCampoCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(const QString& ID, const QString& CPF, int cPais, bool obrigatorio);
    // As the tree writer's wAlerta, with "%TAGNIVEL%" replaced by the path of open groups.
    void wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta);
    void wTexto(const QString& Texto) { ArquivoFormatoXML += Texto; }
    // Saves ArquivoFormatoXML (UTF-8, ended by CR LF); raises tolv::core::FileError on failure.
    bool SalvarArquivo(const QString& CaminhoArquivo) const;

private:
    QString Recuo() const;

    QString FTagNivel; // "<a><b>" of the open groups
    int FNivel = 0;    // indentation level
};

} // namespace tolv::fiscal
