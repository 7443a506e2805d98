#pragma once

#include <QtGlobal>

#include <cstring>
#include <vector>

namespace diagram {

/// One bit per device pixel of a drawing area: remembers where an identical node was already
/// drawn, so that the thousands of track points that fall into one pixel are drawn once.
class DiagramPixelMask {
public:
    void resize(int width, int height) {
        m_width = width;
        m_height = height;
        const std::size_t words = (static_cast<std::size_t>(width) * height + 63) / 64;
        if (m_bits.size() != words)
            m_bits.assign(words, 0);
        else
            reset();
    }

    /// True when (x, y) was set since the last reset(); sets it. Outside the area: false.
    bool testAndSet(int x, int y) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return false;
        const std::size_t bit = static_cast<std::size_t>(y) * m_width + x;
        quint64 &word = m_bits[bit / 64];
        const quint64 mask = quint64(1) << (bit % 64);
        if (word & mask)
            return true;
        if (word == 0)
            m_touched.push_back(static_cast<quint32>(bit / 64));
        word |= mask;
        return false;
    }

    /// Clears what was set, at the cost of what was set (or of the whole area, if less).
    void reset() {
        if (m_touched.size() * 8 > m_bits.size())
            std::memset(m_bits.data(), 0, m_bits.size() * sizeof(quint64));
        else
            for (quint32 w : m_touched)
                m_bits[w] = 0;
        m_touched.clear();
    }

private:
    int m_width = 0, m_height = 0;
    std::vector<quint64> m_bits;
    std::vector<quint32> m_touched;
};

} // namespace diagram
