/*
 * Fills a colour list with sixteen named colours. Each item holds its colour as item data, so
 * lookups go through findData. A TColor keeps red in the lowest byte, green in the next and blue
 * in the third; toQColor and fromQColor convert both ways. setSelected adds an unlisted colour
 * under a hex name, and each change of index emits selectedChanged.
 */
#include "widgets/ColorBox.h"

#include <QPainter>
#include <QPixmap>

namespace widgets {
namespace {

struct NamedColor {
    TColor color;
    const char *name;
};

// The names are the window's built-in Spanish texts; the language files translate them.
constexpr NamedColor kStandardColors[] = {
    {0x000000, "Negro"},         {0x000080, "Granate"},     {0x008000, "Verde"},
    {0x008080, "Oliva"},         {0x800000, "Azul marino"}, {0x800080, "Púrpura"},
    {0x808000, "Verde azulado"}, {0x808080, "Gris"},        {0xC0C0C0, "Plata"},
    {0x0000FF, "Rojo"},          {0x00FF00, "Verde lima"},  {0x00FFFF, "Amarillo"},
    {0xFF0000, "Azul"},          {0xFF00FF, "Fucsia"},      {0xFFFF00, "Aguamarina"},
    {0xFFFFFF, "Blanco"},
};

QIcon swatch(TColor color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorBox::toQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // The outline is drawn one pixel in so that its right and bottom edges fall inside the 16x12
    // picture.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

ColorBox::ColorBox(QWidget *parent) : QComboBox(parent) {
    for (const NamedColor &c : kStandardColors)
        addColor(c.color, QString::fromUtf8(c.name));
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { Q_EMIT selectedChanged(selected()); });
}

QColor ColorBox::toQColor(TColor color) {
    // For example, 0x00FF0080 gives red 0x80, green 0 and blue 0xFF; the top byte is ignored.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor ColorBox::fromQColor(const QColor &color) {
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
           static_cast<TColor>(color.blue()) << 16;
}

TColor ColorBox::selected() const {
    // With no selection the result is 0, the same value as black.
    return currentIndex() < 0 ? 0 : currentData().toUInt();
}

void ColorBox::setSelected(TColor color) {
    int index = findData(color);
    if (index < 0) {
        // For example, 0x123456 is added as "$00123456"; addItem appends, so the new item is the
        // last one.
        addColor(color, QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper());
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void ColorBox::addColor(TColor color, const QString &name) {
    addItem(swatch(color), name, color);
}

} // namespace widgets
