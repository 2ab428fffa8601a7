// The shared cell painter on a grid drawn offscreen: the colours of the pixels, against a grid
// whose palette, alternate rows and model colours all say otherwise.
#include "platform/ui/DesenharCelulaGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>

inline void PrintTo(const QColor& cor, std::ostream* os)
{
    *os << "RGB(" << cor.red() << ", " << cor.green() << ", " << cor.blue() << ')';
}

using tolv::ui::DesenharCelulaGrid;

namespace {

const QColor FundoDaGrade(250, 240, 200);
const QColor AlternadaDaGrade(180, 220, 180);
const QColor SelecaoDaGrade(128, 0, 128);
const QColor TextoDaGrade(0, 0, 200);

class DesenharCelulaGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modelo.setRowCount(4);
        modelo.setColumnCount(2);
        for (int linha = 0; linha < 4; ++linha) {
            modelo.setItem(linha, 0, new QStandardItem(QStringLiteral("MMMM")));
            modelo.setItem(linha, 1, new QStandardItem(QString()));
        }
        // a model that colours its own cells
        modelo.item(2, 0)->setBackground(QColor(255, 255, 0));
        modelo.item(2, 0)->setForeground(QColor(255, 0, 0));
        modelo.item(2, 1)->setBackground(QColor(255, 255, 0));

        QFont fonte = grade.font();
        fonte.setPointSize(16);
        fonte.setBold(true);
        grade.setFont(fonte);
        QPalette paleta = grade.palette();
        paleta.setColor(QPalette::Base, FundoDaGrade);
        paleta.setColor(QPalette::AlternateBase, AlternadaDaGrade);
        paleta.setColor(QPalette::Highlight, SelecaoDaGrade);
        paleta.setColor(QPalette::HighlightedText, TextoDaGrade);
        paleta.setColor(QPalette::Text, TextoDaGrade);
        grade.setPalette(paleta);
        grade.setAlternatingRowColors(true);
        grade.setSelectionBehavior(QAbstractItemView::SelectRows);
        grade.verticalHeader()->hide();
        grade.setModel(&modelo);
        grade.setColumnWidth(0, 120);
        grade.setColumnWidth(1, 80);
        grade.verticalHeader()->setDefaultSectionSize(32);
        grade.resize(260, 200);
        grade.selectRow(1);
    }

    QImage desenhar()
    {
        grade.show();
        QApplication::processEvents();
        return grade.viewport()->grab().toImage();
    }

    // The colour of an empty part of the cell (away from its text and the grid lines).
    QColor fundo(const QImage& imagem, int linha)
    {
        const QRect celula = grade.visualRect(modelo.index(linha, 1));
        return imagem.pixelColor(celula.center());
    }

    // The pixels of the cell with the text "MMMM".
    QList<QColor> texto(const QImage& imagem, int linha)
    {
        const QRect celula = grade.visualRect(modelo.index(linha, 0)).adjusted(2, 2, -3, -3);
        QList<QColor> cores;
        for (int y = celula.top(); y <= celula.bottom(); ++y)
            for (int x = celula.left(); x <= celula.right(); ++x)
                cores << imagem.pixelColor(x, y);
        return cores;
    }

    static int brilho(const QColor& c) { return c.red() + c.green() + c.blue(); }

    QStandardItemModel modelo;
    QTableView grade;
};

TEST_F(DesenharCelulaGridTest, SemOPintorAGradeMostraAsSuasCores)
{
    const QImage imagem = desenhar();
    EXPECT_EQ(fundo(imagem, 0), FundoDaGrade);
    EXPECT_EQ(fundo(imagem, 1), SelecaoDaGrade);
    EXPECT_EQ(fundo(imagem, 3), AlternadaDaGrade);
}

TEST_F(DesenharCelulaGridTest, CelulasPretoNoBrancoESelecionadaBrancoNoAzul)
{
    grade.setItemDelegate(new DesenharCelulaGrid(&grade));
    const QImage imagem = desenhar();

    // every row that is not selected: white, also the alternate row and the model's yellow one
    for (int linha : {0, 2, 3})
        EXPECT_EQ(fundo(imagem, linha), QColor(255, 255, 255)) << "linha " << linha;
    EXPECT_EQ(fundo(imagem, 1), QColor(62, 158, 255));

    // text black (not the grid's blue, not the model's red) on white
    for (int linha : {0, 2, 3}) {
        const QList<QColor> cores = texto(imagem, linha);
        const QColor maisEscura = *std::min_element(cores.begin(), cores.end(),
                                                    [](const QColor& a, const QColor& b) { return brilho(a) < brilho(b); });
        EXPECT_LE(std::max({maisEscura.red(), maisEscura.green(), maisEscura.blue()}), 40) << "linha " << linha;
        EXPECT_TRUE(std::none_of(cores.begin(), cores.end(), [](const QColor& c) {
            return c.red() - c.green() > 60 || c.blue() - c.red() > 60;
        })) << "linha " << linha;
    }

    // the selected row's text white on the blue, nothing of the grid's selection colours
    const QList<QColor> selecionada = texto(imagem, 1);
    const QColor maisClara = *std::max_element(selecionada.begin(), selecionada.end(),
                                               [](const QColor& a, const QColor& b) { return brilho(a) < brilho(b); });
    EXPECT_GE(std::min({maisClara.red(), maisClara.green(), maisClara.blue()}), 215);
    EXPECT_FALSE(selecionada.contains(SelecaoDaGrade));
    EXPECT_FALSE(selecionada.contains(TextoDaGrade));
}

} // namespace
