#pragma once

// What a ribbon's tab row shows on screen.

#include <QFontMetrics>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTabBar>

#include <gtest/gtest.h>

namespace testsupport {

/// The captions of the tabs that should show, in order.
inline QStringList shownTabCaptions(const QTabBar *bar) {
    QStringList captions;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->isTabVisible(i))
            captions << bar->tabText(i);
    }
    return captions;
}

/// Every tab that should show is wide enough for its caption, inside the bar, and starts where
/// the one before it ends: no tab without width and no gap where a hidden tab would be.
inline void expectTabsSideBySide(const QTabBar *bar, const char *when) {
    const QFontMetrics metrics(bar->font());
    int right = -1;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        const QString text = bar->tabText(i).remove(QLatin1Char('&'));
        EXPECT_GE(tab.width(), metrics.horizontalAdvance(text))
            << when << ": " << text.toStdString();
        if (right >= 0) {
            EXPECT_LE(qAbs(tab.left() - right), 1) << when << ": " << text.toStdString();
        }
        right = tab.right() + 1;
    }
    EXPECT_LE(right, bar->width()) << when;
}

} // namespace testsupport
