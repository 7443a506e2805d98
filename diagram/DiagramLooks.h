#pragma once

#include "diagram/DiagramTypes.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace diagram {

/// The looks of a diagram's objects, each kept once: a record holds the position of its look.
/// Position 0 is the default look. Looks no object uses any more stay until the table is full;
/// then the owner renumbers (see `renumber`).
class DiagramLooks {
public:
    static constexpr std::size_t Capacity = 0x10000;

    DiagramLooks() { clear(); }

    const DiagramLook &operator[](quint16 position) const { return m_looks[position]; }
    std::size_t size() const { return m_looks.size(); }
    bool full() const { return m_looks.size() == Capacity; }

    /// The position of `look`, which is added when the table has no such look yet; the table
    /// must not be full then.
    quint16 positionOf(const DiagramLook &look);
    /// Keeps only the looks for which `used` is true, in their order, and gives each old
    /// position its new one (0 for the looks dropped).
    std::vector<quint16> renumber(const std::vector<bool> &used);
    /// Only the default look.
    void clear();

private:
    struct Hash {
        std::size_t operator()(const DiagramLook &look) const;
    };
    struct Recent {
        DiagramLook look;
        quint16 position = 0;
    };

    std::vector<DiagramLook> m_looks;
    std::unordered_map<DiagramLook, quint16, Hash> m_positions;
    // The last looks asked for: a million objects change their looks in a few same steps.
    std::array<Recent, 16> m_recent{};
};

} // namespace diagram
