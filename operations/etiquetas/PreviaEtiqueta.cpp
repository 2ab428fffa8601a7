/*
 * Turns a label layout and its fields into pixel rectangles, without drawing. CalcularPrevia fills
 * one model label from the fields, then copies it once per label column, changing only the copy's
 * Painel. Element positions are therefore relative to the label.
 */
#include "operations/etiquetas/PreviaEtiqueta.h"

#include <cmath>

namespace tolv::operations {

namespace {

constexpr int kTextos = 5;
constexpr int kEscala = 5;

int Pixels(double AValor) { return int(std::lround(AValor)); }

} // namespace

QString NomeCampoCodigoBarra() { return QStringLiteral("CÓDIGO DE BARRA"); }

TPreviaEtiqueta CalcularPrevia(const TDadosPrevia& AEtiqueta, const QList<TCampoPrevia>& ACampos)
{
    int amostras = 0;
    // A count of 0 shows one label like 1; a negative count or one above 3 gives an empty preview.
    switch (AEtiqueta.COLUNAS) {
    case 0:
    case 1: amostras = 1; break;
    case 2: amostras = 2; break;
    case 3: amostras = 3; break;
    default: amostras = 0; break;
    }

    // One sample label, filled from the fields; every sample shows the same.
    TAmostraEtiqueta modelo;
    for (int i = 0; i < kTextos; ++i)
        modelo.Textos << TElementoPrevia{};
    // Five texts and a barcode make six; a sixth field that is not the barcode is dropped.
    const int campos = std::min<int>(int(ACampos.size()), kTextos + 1);
    for (int i = 0; i < campos; ++i) {
        const TCampoPrevia& campo = ACampos.at(i);
        TElementoPrevia elemento;
        elemento.Visivel = true;
        elemento.Campo = i;
        elemento.LINHA = campo.LINHA;
        elemento.COLUNA = campo.COLUNA;
        elemento.FONTES = campo.FONTES;
        const QPoint posicao(campo.COLUNA * kEscala, campo.LINHA * kEscala);
        // The barcode is recognised by its description at any of these positions; its slot in
        // Textos then keeps the default element.
        if (campo.DESCRICAO == NomeCampoCodigoBarra()) {
            elemento.Area = QRect(posicao, QSize(Pixels(AEtiqueta.BARRA_LARGURA * 40), Pixels(AEtiqueta.BARRA_ALTURA * kEscala)));
            modelo.Barra = elemento;
        } else if (i < kTextos) {
            bool numero = false;
            const int fonte = campo.FONTES.trimmed().toInt(&numero);
            // Font "3" gives 15 pixels; a name that is no number counts as 2, giving 10.
            elemento.TamanhoFonte = (numero ? fonte : 2) * kEscala;
            elemento.Texto = campo.DESCRICAO;
            elemento.Area = QRect(posicao, QSize());
            modelo.Textos[i] = elemento;
        }
    }

    TPreviaEtiqueta previa;
    // The label at the elements' scale (5 pixels per unit), so that every field placed on it shows.
    const int largura = Pixels(AEtiqueta.LARGURA * kEscala);
    const int altura = Pixels(AEtiqueta.ALTURA * kEscala);
    const int espaco = Pixels(AEtiqueta.ESQUERDA);
    int esquerda = Pixels(AEtiqueta.ESQUERDA);
    for (int i = 0; i < amostras; ++i) {
        TAmostraEtiqueta amostra = modelo;
        amostra.Painel = QRect(esquerda, Pixels(AEtiqueta.TOPO), largura, altura);
        previa.Amostras << amostra;
        // LARGURA 50 and ESQUERDA 10 put the labels at 10, 270 and 530: the margin, also the gap,
        // is not scaled.
        esquerda += largura + espaco;
    }
    return previa;
}

} // namespace tolv::operations
