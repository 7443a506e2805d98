/*
 * Keeps each distinct look once, in a vector indexed by position, with a hash map from look to
 * position and a 16-slot cache of recent lookups in front of it. renumber rebuilds all three from
 * the looks still in use.
 */
#include "diagram/DiagramLooks.h"

namespace diagram {

std::size_t DiagramLooks::Hash::operator()(const DiagramLook &look) const {
    const quint64 colours = quint64(look.penColor) | quint64(look.brushColor) << 32;
    const quint64 rest =
        quint64(look.penWidth) | quint64(look.penStyle) << 16 | quint64(look.brushStyle) << 24;
    // The colours and the other fields get separate odd multipliers, and the high bits are folded
    // down, because positionOf uses the result modulo 16 to choose a cache slot.
    quint64 h = colours * 0x9E3779B97F4A7C15ull ^ rest * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

quint16 DiagramLooks::positionOf(const DiagramLook &look) {
    Recent &recent = m_recent[Hash()(look) % m_recent.size()];
    if (recent.look == look)
        return recent.position;
    auto found = m_positions.find(look);
    if (found == m_positions.end()) {
        Q_ASSERT(!full());
        found = m_positions.emplace(look, static_cast<quint16>(m_looks.size())).first;
        m_looks.push_back(look);
    }
    recent = {look, found->second};
    return found->second;
}

std::vector<quint16> DiagramLooks::renumber(const std::vector<bool> &used) {
    std::vector<quint16> moved(m_looks.size(), 0);
    // Position 0, the default look, is always kept. Then clear() re-adds the kept looks in order,
    // so each gets its index in kept, which is the value written to moved.
    std::vector<DiagramLook> kept{m_looks.front()};
    for (std::size_t i = 1; i < m_looks.size(); ++i) {
        if (i < used.size() && used[i]) {
            moved[i] = static_cast<quint16>(kept.size());
            kept.push_back(m_looks[i]);
        }
    }
    clear();
    for (std::size_t i = 1; i < kept.size(); ++i)
        positionOf(kept[i]);
    return moved;
}

void DiagramLooks::clear() {
    m_looks.assign(1, DiagramLook{});
    m_positions.clear();
    m_positions.emplace(DiagramLook{}, 0);
    m_recent.fill(Recent{DiagramLook{}, 0});
}

} // namespace diagram
