#pragma once
// Owning lists of the fiscal document model.
//
// TFiscalObjectList<T> owns its items: each item lives on the heap, so a reference returned by New
// stays valid while further items are appended. Copying a list (copy construction, assignment or
// Assign) copies every item, so two lists never share an item; moving transfers the items.
//
// TFiscalGrupo<G> gives a group class its Assign: a deep copy of every value, sub-group and
// collection, built on the group's own (deep) copy assignment.
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tolv::fiscal {

namespace detail {
// Raises tolv::core::ArgumentError for an index outside 0..count-1.
[[noreturn]] void raiseIndexOutOfRange(int index, int count);
} // namespace detail

template <class Group>
struct TFiscalGrupo
{
    void Assign(const Group& source) { static_cast<Group&>(*this) = source; }
};

template <class T>
class TFiscalObjectList
{
    using Storage = std::vector<std::unique_ptr<T>>;

public:
    using value_type = T;

    // Walks the items themselves (not their owning pointers).
    template <class Base, class Ref>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::remove_reference_t<Ref>*;
        using reference = Ref;

        Iterator() = default;
        explicit Iterator(Base position) : position_(position) {}
        Ref operator*() const { return **position_; }
        pointer operator->() const { return position_->get(); }
        Iterator& operator++() { ++position_; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++position_; return old; }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Base position_{};
    };

    TFiscalObjectList() = default;
    TFiscalObjectList(const TFiscalObjectList& source) { items_ = copyOf(source); }
    TFiscalObjectList(TFiscalObjectList&&) noexcept = default;
    TFiscalObjectList& operator=(const TFiscalObjectList& source)
    {
        Assign(source);
        return *this;
    }
    TFiscalObjectList& operator=(TFiscalObjectList&&) noexcept = default;
    ~TFiscalObjectList() = default;

    // Creates an item with its defaults, appends it and returns it.
    T& New()
    {
        items_.push_back(std::make_unique<T>());
        return *items_.back();
    }
    T& Add() { return New(); }

    int Count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); }

    // The item at an index; an index outside the list raises ArgumentError.
    T& Items(int index) { return *items_[checked(index)]; }
    const T& Items(int index) const { return *items_[checked(index)]; }
    T& operator[](int index) { return Items(index); }
    const T& operator[](int index) const { return Items(index); }

    // Replaces the item at an index with a copy of the given one (the old item is freed).
    void SetItems(int index, const T& item)
    {
        const auto position = checked(index);
        items_[position] = std::make_unique<T>(item);
    }

    // Clears the list and refills it with copies of the source's items. The copy is built first,
    // so a failure leaves the list as it was, and assigning a list to itself changes nothing.
    void Assign(const TFiscalObjectList& source)
    {
        if (&source == this)
            return;
        Storage copy = copyOf(source);
        items_.swap(copy);
    }

    using iterator = Iterator<typename Storage::const_iterator, T&>;
    using const_iterator = Iterator<typename Storage::const_iterator, const T&>;
    iterator begin() { return iterator(items_.cbegin()); }
    iterator end() { return iterator(items_.cend()); }
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

private:
    typename Storage::size_type checked(int index) const
    {
        if (index < 0 || index >= Count())
            detail::raiseIndexOutOfRange(index, Count());
        return static_cast<typename Storage::size_type>(index);
    }

    static Storage copyOf(const TFiscalObjectList& source)
    {
        Storage copy;
        copy.reserve(source.items_.size());
        for (const auto& item : source.items_)
            copy.push_back(std::make_unique<T>(*item));
        return copy;
    }

    Storage items_;
};

} // namespace tolv::fiscal
