#pragma once
// The older tag reader: takes values out of XML text by searching for tags, without parsing the
// document. Some SEFAZ answers and the authorisation protocol are read with it.
#include "fiscal/model/FiscalXmlWriter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

class QIODevice;

namespace tolv::fiscal {

class TLeitor
{
public:
    QString Arquivo;             // the whole XML text (level 0)
    QString Grupo;               // the text of the group being read
    bool FloatIsIntString = false;

    // The file's lines, each ended by CR LF (a byte-order mark is honoured, otherwise UTF-8).
    // A missing or unreadable file raises tolv::core::FileError.
    bool CarregarArquivo(const QString& CaminhoArquivo);
    bool CarregarArquivo(QIODevice& Stream);

    // The item-th group TagInicio ... "</" + TagFim + ">" of the text of level nivel-1 (1 to 10);
    // it becomes level nivel and Grupo. Empty when absent.
    QString rExtrai(int nivel, const QString& TagInicio, const QString& TagFim = QString(), int item = 1);
    // The typed value of TAG inside Grupo; when TAGparada is given and comes first, the value is empty.
    // tcBool, tcStrOrig, tcNumStr, tcDatUSA and tcBoolStr raise tolv::core::Error.
    QVariant rCampo(TFiscalTipoCampo Tipo, const QString& TAG, const QString& TAGparada = QString()) const;
    QString rCampoCNPJCPF(const QString& TAGparada = QString()) const;
    // The value of an attribute inside Grupo (from Tag on when Tag is given), entities decoded.
    QString rAtributo(const QString& Atributo, const QString& Tag = QString()) const;
    // The last position (1-based) of SubStr in S, 0 when absent.
    static int PosLast(const QString& SubStr, const QString& S);

    void GroupStore() { FGrupos.append(Grupo); }
    // Grupo becomes the last stored text (taken off the stack with ARemoveLast), or Arquivo.
    void GroupRestore(bool ARemoveLast = true);

private:
    std::array<QString, 11> FNivel;
    QStringList FGrupos;
};

// Decodes bytes: a byte-order mark decides the encoding, otherwise UTF-8.
QString DecodificarTexto(const QByteArray& bytes);
// Decodes file bytes as DecodificarTexto does; the lines are joined with CR LF after each one.
QString TextoEmLinhas(const QByteArray& bytes);
// TextoEmLinhas of a file; a missing or unreadable file raises tolv::core::FileError.
QString LerArquivoEmLinhas(const QString& CaminhoArquivo);

} // namespace tolv::fiscal
