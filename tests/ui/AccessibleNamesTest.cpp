// What a screen reader finds in the window: every control that takes input or shows a value
// has a name, in the language the user chose.
#include "WindowOnScreenFixture.h"

#include "widgets/ColorBox.h"
#include "diagram/Diagram.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"
#include "ui/FormSplash.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <map>

namespace {

// Parts of a Qt control that the control itself stands for: the edit of a list or spin box,
// the scroll bars and header of a view, the scroll buttons of a tab row.
bool isInnerPart(const QWidget *widget) {
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QTabBar *>(p) || qobject_cast<const QAbstractItemView *>(p))
            return true;
        if (p->objectName().startsWith(QLatin1String("qt_scrollarea")))
            return true;
    }
    return false;
}

bool takesInputOrShowsValue(const QWidget *widget) {
    // A disabled read-only text box is a label of several lines (the about window's texts).
    if (const auto *box = qobject_cast<const QPlainTextEdit *>(widget);
        box && box->isReadOnly() && !box->isEnabled())
        return false;
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
        qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QAbstractSlider *>(widget) ||
        qobject_cast<const QAbstractItemView *>(widget) ||
        qobject_cast<const QAbstractScrollArea *>(widget) ||
        qobject_cast<const QProgressBar *>(widget) ||
        qobject_cast<const diagram::Diagram *>(widget) ||
        qobject_cast<const widgets::ColorBox *>(widget))
        return true;
    // A picture that acts on a click.
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && !label->pixmap().isNull() && label->cursor().shape() == Qt::PointingHandCursor;
}

QString spokenName(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

/// The shown controls under `area` that a screen reader finds without a name, and the names of
/// those that have one, by object name.
void collectNames(QWidget *area, QStringList &unnamed, std::map<QString, QString> &names) {
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        if (!widget->isVisible() || isInnerPart(widget) || !takesInputOrShowsValue(widget))
            continue;
        const QString name = spokenName(widget);
        const QString what = widget->objectName() + u' ' + widget->metaObject()->className();
        if (name.trimmed().isEmpty())
            unnamed << what;
        else
            names[widget->objectName()] = name;
    }
}

class AccessibleNamesTest : public WindowOnScreenTest {
protected:
    /// Every page of the window a user reaches, with a track loaded, and the about window.
    void walkWindow(TFMain &w, QStringList &unnamed, std::map<QString, QString> &names) {
        collectNames(w.pnlArrastrar, unnamed, names); // the drop panel, before a load
        collectNames(w.statusBar(), unnamed, names);
        w.CargarTrack(track(QStringLiteral("names.gpx")));
        settle();
        for (int i = 0; i < w.RibbonMain->tabCount(); ++i) {
            w.RibbonMain->setActivePage(w.RibbonMain->tabPage(i));
            settle();
            collectNames(w.RibbonMain, unnamed, names);
        }
        for (QWidget *sheet : {w.tsDatosRuta, w.tsGraficoRuta, w.tsPerfil, w.tsConvert}) {
            showPage(sheet);
            collectNames(sheet, unnamed, names);
        }
        w.ActionAcercaDeExecute();
        settle();
        ASSERT_TRUE(w.FSplash);
        collectNames(w.FSplash, unnamed, names);
        w.FSplash->close();
        settle();
    }
};

TEST_F(AccessibleNamesTest, EveryControlHasANameInTheChosenLanguage) {
    const struct {
        const char *file;
        QString table, diagram, altitude, browse, logo;
    } languages[] = {
        {"en.lng", "Route points", "Route diagram", "Altitude graph", "Choose the route file",
         "Vortelan logo"},
        {"ca.lng", "Punts de la ruta", "Gràfic de la ruta", "Gràfic d'altitud",
         "Tria el fitxer de ruta", "Logotip de Vortelan"},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.file);
        TFMain &w = startIn(language.file);
        QStringList unnamed;
        std::map<QString, QString> names;
        walkWindow(w, unnamed, names);
        EXPECT_EQ(unnamed, QStringList());
        EXPECT_EQ(names[QStringLiteral("DBGrid1")], language.table);
        EXPECT_EQ(names[QStringLiteral("sgTrack")], language.diagram);
        EXPECT_EQ(names[QStringLiteral("sgAltura")], language.altitude);
        EXPECT_EQ(names[QStringLiteral("_edtFileNameRightButton")], language.browse);
        EXPECT_EQ(names[QStringLiteral("Image3")], language.logo);
        // Three diagrams, three names.
        EXPECT_NE(names[QStringLiteral("sgAltura")], names[QStringLiteral("sgVelocidad")]);
        EXPECT_NE(names[QStringLiteral("imgTemaObsidian")], names[QStringLiteral("imgTemaLuna")]);
        endWindow();
    }
}

} // namespace
