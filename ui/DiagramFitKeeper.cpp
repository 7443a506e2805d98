#include "ui/DiagramFitKeeper.h"

#include "diagram/Diagram.h"
#include "widgets/HandlerGuard.h"

#include <QEvent>

DiagramFitKeeper::DiagramFitKeeper(diagram::Diagram *diagram, std::function<void()> fit)
    : QObject(diagram), m_diagram(diagram), m_fit(std::move(fit)) {
    diagram->installEventFilter(this);
}

void DiagramFitKeeper::fitted() {
    m_fitted = view();
}

DiagramFitKeeper::View DiagramFitKeeper::view() const {
    return {m_diagram->zoom(), m_diagram->mapToDiagram(QPointF(0, 0))};
}

bool DiagramFitKeeper::eventFilter(QObject *watched, QEvent *event) {
    // The view keeps its zoom and its top-left corner through a resize: it is still the
    // fitted one when neither has changed since the fit.
    if (watched == m_diagram && event->type() == QEvent::Resize && m_fitted &&
        m_diagram->objectCount() > 0 && *m_fitted == view())
        widgets::runHandler(m_fit);
    return QObject::eventFilter(watched, event);
}
