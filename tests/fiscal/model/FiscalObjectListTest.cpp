/*
 * Checks that TFiscalObjectList owns its items: they stay at one address while the list grows, are
 * reached only through checked indexes, and are copied rather than shared. Two small groups serve
 * as items, one of them holding a list of the other, so that copying can be followed down a nested
 * level.
 */
#include "fiscal/model/FiscalObjectList.h"

#include "platform/core/Errors.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using tolv::fiscal::TFiscalGrupo;
using tolv::fiscal::TFiscalObjectList;

namespace {

struct Folha : TFiscalGrupo<Folha>
{
    QString nome;
    int valor = 0;
};

// Declares no copying of its own; Assign comes from TFiscalGrupo and still has to duplicate the
// nested list.
struct Galho : TFiscalGrupo<Galho>
{
    QString nome;
    TFiscalObjectList<Folha> folhas;
};

// Gathers the names in list order, so one comparison checks content, order and length together.
QStringList nomes(const TFiscalObjectList<Folha>& lista)
{
    QStringList r;
    for (const Folha& f : lista)
        r << f.nome;
    return r;
}

} // namespace

TEST(FiscalObjectList, NewAppendsInOrderAndKeepsEarlierItemsInPlace)
{
    TFiscalObjectList<Folha> lista;
    Folha& primeira = lista.New();
    primeira.nome = "a";
    // Many appends reallocate the owning vector; the items themselves must not move.
    for (int i = 0; i < 100; ++i)
        lista.Add().valor = i;
    // Writes through the reference taken before the 100 appends; it would dangle if growth moved
    // the items.
    primeira.valor = 42;
    EXPECT_EQ(lista.Count(), 101);
    EXPECT_EQ(&lista[0], &primeira);
    EXPECT_EQ(lista[0].valor, 42);
    EXPECT_EQ(lista[100].valor, 99);
}

TEST(FiscalObjectList, IndexOutsideTheListRaises)
{
    TFiscalObjectList<Folha> lista;
    EXPECT_THROW(lista.Items(0), tolv::core::ArgumentError);
    lista.New();
    lista.New();
    // The const reference selects the const operator[], whose range check is tested separately.
    const auto& constante = lista;
    // With two items the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside.
    for (int indice : {-1, 2, 1000}) {
        SCOPED_TRACE(indice);
        EXPECT_THROW(lista[indice], tolv::core::ArgumentError);
        EXPECT_THROW(constante[indice], tolv::core::ArgumentError);
        EXPECT_THROW(lista.SetItems(indice, Folha{}), tolv::core::ArgumentError);
    }
    EXPECT_NO_THROW(lista[1]);
    // The refused SetItems calls must not have appended anything.
    EXPECT_EQ(lista.Count(), 2);
}

TEST(FiscalObjectList, SetItemsReplacesWithACopy)
{
    TFiscalObjectList<Folha> lista;
    lista.New().nome = "a";
    lista.New().nome = "b";
    Folha nova;
    nova.nome = "c";
    lista.SetItems(0, nova);
    nova.nome = "mudada";
    EXPECT_EQ(nomes(lista), QStringList({"c", "b"}));

    // Replacing an item with itself (aliasing) keeps its value.
    lista.SetItems(1, lista[1]);
    EXPECT_EQ(nomes(lista), QStringList({"c", "b"}));
}

TEST(FiscalObjectList, AssignAndCopiesAreDeepDownToNestedLists)
{
    TFiscalObjectList<Galho> origem;
    Galho& g = origem.New();
    g.nome = "g1";
    g.folhas.New().nome = "f1";
    g.folhas.New().nome = "f2";

    TFiscalObjectList<Galho> destino;
    // An old item in the target shows that Assign replaces the content instead of adding to it.
    destino.New().nome = "velho";
    destino.Assign(origem);
    TFiscalObjectList<Galho> copia(origem);

    // Both ways of copying meet the same checks; each copy then gets a renamed second leaf and an
    // unnamed third one.
    for (TFiscalObjectList<Galho>* lista : {&destino, &copia}) {
        ASSERT_EQ(lista->Count(), 1);
        EXPECT_NE(&(*lista)[0], &origem[0]);
        EXPECT_NE(&(*lista)[0].folhas[0], &origem[0].folhas[0]);
        (*lista)[0].folhas[1].nome = "alterada";
        (*lista)[0].folhas.New();
    }
    EXPECT_EQ(nomes(origem[0].folhas), QStringList({"f1", "f2"}));
    EXPECT_EQ(nomes(destino[0].folhas), QStringList({"f1", "alterada", ""}));

    // An item's Assign copies its nested list too.
    Galho avulso;
    avulso.Assign(origem[0]);
    avulso.folhas[0].nome = "x";
    EXPECT_EQ(origem[0].folhas[0].nome, "f1");
}

TEST(FiscalObjectList, AssignToItselfAndClear)
{
    TFiscalObjectList<Folha> lista;
    lista.New().nome = "a";
    lista.New().nome = "b";
    // Clearing the target before reading the source would empty the list here.
    lista.Assign(lista);
    auto& mesma = lista;
    lista = mesma;
    EXPECT_EQ(nomes(lista), QStringList({"a", "b"}));

    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_THROW(lista[0], tolv::core::ArgumentError);
}
