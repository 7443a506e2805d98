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

// Parts of a Qt control that the control itself stands for: the edit of a spin box, the scroll
// bars and header of a view, the pop-up of a list. The edit of an editable list and the scroll
// buttons of a tab row are controls a reader lists by themselves.
bool isInnerPart(const QWidget *widget) {
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QLineEdit *>(widget) && qobject_cast<const QComboBox *>(parent))
        return false;
    if (qobject_cast<const QToolButton *>(widget) && qobject_cast<const QTabBar *>(parent))
        return false;
    for (const QWidget *p = parent; p; p = p->parentWidget()) {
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

/// The shown controls under `area` that a screen reader finds without a name (a list named by
/// its current item has none), and the names of those that have one, by object name.
void collectNames(QWidget *area, QStringList &unnamed, std::map<QString, QString> &names) {
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        if (!widget->isVisible() || isInnerPart(widget) || !takesInputOrShowsValue(widget))
            continue;
        const QString name = spokenName(widget);
        const QString what = widget->objectName() + u' ' + widget->metaObject()->className();
        const auto *list = qobject_cast<const QComboBox *>(widget);
        if (name.trimmed().isEmpty() || (list && name == list->currentText()))
            unnamed << what;
        else
            names[widget->objectName()] = name;
    }
}

QString tabName(QTabBar *bar, int index) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(bar);
    return face && face->child(index) ? face->child(index)->text(QAccessible::Name) : QString();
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
        for (QWidget *sheet :
             {w.tsDatosRuta, w.tsGraficoRuta, w.tsPerfil, w.tsConvert, w.tsConfig, w.tsLog}) {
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
        QString colour, zoom, language, format, babel, log, logTab, scrollLeft;
    } languages[] = {
        {"es.lng", "Puntos de la ruta", "Gráfico de la ruta", "Gráfico de Altura",
         "Seleccionar el fichero de ruta", "Logotipo de Vortelan",
         "Color:", "Modificar Zoom:", "Idioma de la aplicación", "Formato de salida",
         "GPSBabel:", "Log de la aplicación", "Log", "Desplazar hacia la izquierda"},
        {"en.lng", "Route points", "Route diagram", "Altitude graph", "Choose the route file",
         "Vortelan logo", "Colour:", "Change zoom:", "Application language", "Output format",
         "GPSBabel:", "Application log", "Log", "Scroll Left"},
        {"ca.lng", "Punts de la ruta", "Gràfic de la ruta", "Gràfic d'altitud",
         "Tria el fitxer de ruta", "Logotip de Vortelan",
         "Color:", "Canvia el zoom:", "Idioma de l'aplicació", "Format de sortida",
         "GPSBabel:", "Registre de l'aplicació", "Registre", "Desplaçament a l'esquerra"},
    };
    // Debug mode, so that the log and configuration pages are the user's too.
    writeFile(TFMain::debugMarkerFileName(), QByteArray());
    for (const auto &language : languages) {
        SCOPED_TRACE(language.file);
        TFMain &w = startIn(language.file);
        QStringList unnamed;
        std::map<QString, QString> names;
        walkWindow(w, unnamed, names);
        EXPECT_EQ(unnamed.join(QLatin1String(", ")).toStdString(), "");
        // The lists by their labels, the edits inside them, the debug pages, Qt's own buttons.
        const auto said = [&names](const char *name) { return names[QLatin1String(name)]; };
        const std::pair<QString, QString> expected[] = {
            {said("colbLinea"), language.colour},
            {said("cbZoomPerfil"), language.zoom},
            {said("outcbIdioma"), language.language},
            {spokenName(w.outcbIdioma->lineEdit()), language.language},
            {said("_cbSalida"), language.format},
            {spokenName(w._cbSalida->lineEdit()), language.format},
            {said("edtBabel"), language.babel},
            {said("mmLog"), language.log},
            {tabName(w.pcCentral->tabBar(), w.pcCentral->indexOf(w.tsLog)), language.logTab},
            {spokenName(w.RibbonMain->tabBar()->findChild<QToolButton *>(
                 QStringLiteral("ScrollLeftButton"))),
             language.scrollLeft},
            {spokenName(w.pcCentral->tabBar()->findChild<QToolButton *>(
                 QStringLiteral("ScrollLeftButton"))),
             language.scrollLeft},
        };
        for (const auto &[name, wanted] : expected)
            EXPECT_EQ(name.toStdString(), wanted.toStdString());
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
