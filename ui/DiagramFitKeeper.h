#pragma once

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

namespace diagram {
class Diagram;
} // namespace diagram

/// Keeps a diagram fitted into its view while the view changes size (the window grows or
/// shrinks, its page is shown at another size): each resize fits it again as long as the view
/// is the one the last fit left, that is until the user zooms or moves it.
class DiagramFitKeeper : public QObject {
public:
    /// `fit` fits the diagram into its view and then calls fitted().
    DiagramFitKeeper(diagram::Diagram *diagram, std::function<void()> fit);

    /// The view as it stands now is the fitted one.
    void fitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct View {
        double zoom;
        QPointF topLeft; // the diagram point at the view's top-left corner
        bool operator==(const View &other) const {
            return zoom == other.zoom && topLeft == other.topLeft;
        }
    };
    View view() const;

    diagram::Diagram *m_diagram;
    std::function<void()> m_fit;
    std::optional<View> m_fitted;
};
