#pragma once
// Turns the tagged text of the receipt printer into the bytes of a job: the ESC/POS command set,
// or plain text for the text model. A text between "<" and ">" that is no known tag is printed
// as it stands.
#include "platform/devices/PaginaCodigo.h"

#include <QByteArray>
#include <QStringList>
#include <QStringView>

namespace tolv::devices {

struct TConfigTradutor
{
    bool escPos = true;              // false: plain text, tags removed
    bool codificarPagina = true;     // false: the text goes out as UTF-8
    TPosPaginaCodigo pagina = TPosPaginaCodigo::pc1252;
    int colunasNormal = 48;
    int colunasCondensada = 64;
    int colunasExpandida = 24;
    int linhasEntreCupons = 0;
    bool cortaPapel = true;
    int qrTipo = 2;
    int qrLarguraModulo = 4;
    int qrErrorLevel = 0;
};

class TTradutorTags
{
public:
    explicit TTradutorTags(const TConfigTradutor& config);

    // Appends the bytes of `texto` to `saida`.
    void Traduzir(QStringView texto, QByteArray& saida);

    // Every tag the translator knows, as written in the text ("<n>", "</zera>", "<qrcode>", ...).
    static QStringList TagsConhecidas();

    // The ESC/POS command that selects the code page (ESC t n).
    static QByteArray ComandoPaginaCodigo(TPosPaginaCodigo pagina);
    // The region tag text of page mode.
    static QString TagRegiao(int esquerda, int topo, int altura, int largura, int direcao);

private:
    void texto(QStringView t, QByteArray& saida) const;
    bool tagSimples(QStringView nome, QByteArray& saida);
    void tagConteudo(QStringView nome, QStringView conteudo, QByteArray& saida);
    void imagem(const QString& caminho, QByteArray& saida) const;
    void qrCode(QStringView dados, QByteArray& saida) const;
    void alimentar(QByteArray& saida) const;
    int colunasAtuais() const;

    TConfigTradutor c_;
    bool condensado_ = false;
    bool expandido_ = false;
};

} // namespace tolv::devices
