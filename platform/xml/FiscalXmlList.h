#pragma once
// The owning list shared by a node's children, attributes and namespace declarations, and its
// enumerator. The list owns its wrappers; removing an item frees it, and freeing a wrapper frees
// its libxml2 object (see the wrappers' destructors).
#include "platform/core/Errors.h"
#include "platform/xml/FiscalXmlException.h"

#include <QString>
#include <memory>
#include <vector>

namespace tolv::xml {

class TFiscalXmlNode;
template <class T> class TFiscalXmlList;

// Index -1 before the first item. MoveNext steps on and answers true while an item remains; at the
// end it answers false and goes back to -1, so the next MoveNext starts again at the first item.
template <class T>
class TFiscalXmlListEnumerator
{
public:
    explicit TFiscalXmlListEnumerator(const TFiscalXmlList<T>* AList) : FList(AList) {}

    T* Current() const { return FList->Items(FIndex); }
    bool MoveNext()
    {
        if (FIndex + 1 < FList->Count()) {
            ++FIndex;
            return true;
        }
        FIndex = -1;
        return false;
    }

private:
    int FIndex = -1;
    const TFiscalXmlList<T>* FList;
};

template <class T>
class TFiscalXmlList
{
public:
    explicit TFiscalXmlList(TFiscalXmlNode* AParent) : FParent(AParent) {}
    TFiscalXmlList(const TFiscalXmlList&) = delete;
    TFiscalXmlList& operator=(const TFiscalXmlList&) = delete;

    TFiscalXmlNode* Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }

    T* Items(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw tolv::core::ArgumentError(
                QStringLiteral("Índice fora dos limites da lista: %1").arg(Index));
        return FItems[static_cast<size_t>(Index)].get();
    }
    T* operator[](int Index) const { return Items(Index); }

    // Frees the item (and its libxml2 object); the remaining items keep their order.
    void Remove(T* Item)
    {
        for (auto it = FItems.begin(); it != FItems.end(); ++it) {
            if (it->get() == Item) {
                std::unique_ptr<T> removed = std::move(*it);
                FItems.erase(it);
                return; // `removed` is freed here, after the list no longer holds it
            }
        }
        throw EFiscalXmlException(QString::fromUtf8(mensagens::ItemForaDaLista));
    }

    TFiscalXmlListEnumerator<T> GetEnumerator() const { return TFiscalXmlListEnumerator<T>(this); }

    // Range-for over the items (raw, non-owning pointers).
    class const_iterator
    {
    public:
        using Inner = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Inner it) : FIt(it) {}
        T* operator*() const { return FIt->get(); }
        const_iterator& operator++() { ++FIt; return *this; }
        bool operator!=(const const_iterator& other) const { return FIt != other.FIt; }
        bool operator==(const const_iterator& other) const { return FIt == other.FIt; }
    private:
        Inner FIt;
    };
    const_iterator begin() const { return const_iterator(FItems.cbegin()); }
    const_iterator end() const { return const_iterator(FItems.cend()); }

protected:
    friend class TFiscalXmlNode;

    T* Append(std::unique_ptr<T> AItem)
    {
        FItems.push_back(std::move(AItem));
        return FItems.back().get();
    }
    // Finds the wrapper of a libxml2 object, or null.
    template <class Raw>
    T* FindRaw(Raw* ARaw) const
    {
        for (const auto& item : FItems)
            if (item->RawHandle() == ARaw)
                return item.get();
        return nullptr;
    }

    TFiscalXmlNode* FParent;
    std::vector<std::unique_ptr<T>> FItems;
};

} // namespace tolv::xml
