#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace diagram {

class DiagramObject;

/// Finds an object of a diagram by its id without a pointer for each: objects made one after
/// the other in one block of a pool lie one after the other in memory, so a run of ids needs
/// only where its first object lies. A track of a million nodes makes a few hundred runs (one
/// per pool segment).
class DiagramObjectRuns {
public:
    /// The object with the next id, of a class `size` bytes large.
    void append(quint32 id, DiagramObject *object, std::size_t size) {
        char *at = reinterpret_cast<char *>(object);
        if (!m_runs.empty()) {
            Run &last = m_runs.back();
            if (last.first + last.count == id && last.size == size &&
                last.base + std::size_t(last.count) * size == at) {
                ++last.count;
                return;
            }
        }
        m_runs.push_back({id, 1, size, at});
    }
    void clear() { m_runs.clear(); }

    DiagramObject *at(quint32 id) const {
        auto run = std::upper_bound(m_runs.begin(), m_runs.end(), id,
                                    [](quint32 v, const Run &r) { return v < r.first; });
        --run; // ids are handed out from 0 on, and every one is appended
        return reinterpret_cast<DiagramObject *>(run->base +
                                                 std::size_t(id - run->first) * run->size);
    }

private:
    struct Run {
        quint32 first, count;
        std::size_t size;
        char *base;
    };
    std::vector<Run> m_runs;
};

} // namespace diagram
