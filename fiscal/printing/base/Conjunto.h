#pragma once
// A set of the members of an enumeration (up to 64), as the printouts' option sets are kept.
#include <cstdint>
#include <initializer_list>

namespace tolv::fiscal {

template <class E>
class TConjunto
{
public:
    constexpr TConjunto() = default;
    constexpr TConjunto(std::initializer_list<E> membros)
    {
        for (E m : membros)
            bits_ |= bit(m);
    }

    constexpr bool contem(E m) const { return (bits_ & bit(m)) != 0; }
    constexpr bool vazio() const { return bits_ == 0; }
    constexpr TConjunto& incluir(E m) { bits_ |= bit(m); return *this; }
    constexpr TConjunto& excluir(E m) { bits_ &= ~bit(m); return *this; }
    friend constexpr bool operator==(TConjunto a, TConjunto b) = default;

private:
    static constexpr std::uint64_t bit(E m) { return std::uint64_t(1) << static_cast<int>(m); }
    std::uint64_t bits_ = 0;
};

} // namespace tolv::fiscal
