#pragma once

#include "platform/Color.h"

#include <QComboBox>

namespace widgets {

/// A drop-down list of the standard colours with a swatch beside each name; `selected` is the
/// colour with red in the lowest byte. A colour that is not in the list is added on demand.
class ColorBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(uint selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit ColorBox(QWidget *parent = nullptr);

    TColor selected() const;
    void setSelected(TColor color);

    static QColor toQColor(TColor color);
    static TColor fromQColor(const QColor &color);

Q_SIGNALS:
    void selectedChanged(TColor color);

private:
    void addColor(TColor color, const QString &name);
};

} // namespace widgets
