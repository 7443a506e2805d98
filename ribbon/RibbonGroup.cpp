#include "ribbon/RibbonGroup.h"

#include "ribbon/RibbonButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ribbon {
namespace {

constexpr int ItemsPerColumn = 3;
constexpr int CaptionHeight = 15;
// A control taller than two small rows is laid out like a large button.
constexpr int TallItemHeight = 44;

} // namespace

RibbonGroup::RibbonGroup(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    m_columns = new QHBoxLayout;
    // Tight, so that the widest pages still fit an 838-pixel window.
    m_columns->setContentsMargins(1, 1, 1, 1);
    m_columns->setSpacing(1);
    outer->addLayout(m_columns, 1);

    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("ribbonGroupCaption"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_captionLabel->setFixedHeight(CaptionHeight);
    // Captions such as "Debug/Log" are plain text, never markup or mnemonics.
    m_captionLabel->setTextFormat(Qt::PlainText);
    outer->addWidget(m_captionLabel);
}

QString RibbonGroup::caption() const {
    return m_captionLabel->text();
}

void RibbonGroup::setCaption(const QString &caption) {
    m_captionLabel->setText(caption);
    setAccessibleName(caption);
}

QToolButton *RibbonGroup::addAction(QAction *action, ButtonSize size) {
    const auto kind =
        size == ButtonSize::Large ? RibbonButton::Kind::Large : RibbonButton::Kind::Small;
    auto *button = new RibbonButton(action, kind, this);
    if (size == ButtonSize::Large)
        addLargeItem(button);
    else
        addSmallItem(button);
    return button;
}

void RibbonGroup::addWidget(QWidget *widget) {
    widget->setParent(this);
    if (widget->sizeHint().height() > TallItemHeight)
        addLargeItem(widget);
    else
        addSmallItem(widget);
}

void RibbonGroup::addColumn() {
    m_smallColumn = nullptr;
}

void RibbonGroup::addLargeItem(QWidget *item) {
    m_columns->addWidget(item, 0, Qt::AlignTop);
    m_smallColumn = nullptr;
}

void RibbonGroup::addSmallItem(QWidget *item) {
    if (!m_smallColumn || m_smallItems == ItemsPerColumn) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(1);
        m_smallColumn->addStretch(1);
        m_columns->addLayout(m_smallColumn);
        m_smallItems = 0;
    }
    // Before the stretch, so the column fills from the top.
    m_smallColumn->insertWidget(m_smallItems, item, 0, Qt::AlignLeft);
    ++m_smallItems;
}

} // namespace ribbon
