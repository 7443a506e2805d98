#pragma once

#include "platform/ComponentOwner.h"
#include "widgets/FileDialogSpec.h"
#include "widgets/LabeledEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

// A ribbon page as our own widgets will declare it.
class RibbonPageStub : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    using QWidget::QWidget;
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

private:
    QString m_caption;
};

// A small form with one component of each kind the language files address, built with
// Spanish texts.
class FakeForm : public QWidget, public platform::ComponentOwner {
    Q_OBJECT

public:
    explicit FakeForm(const QString &name = QStringLiteral("FTest"));

    QString formName() const override { return m_name; }
    QObject *formObject() override { return this; }
    const QList<QObject *> &components() const override { return m_components; }

    // Inserts a component at a position of the component list (for order tests).
    void insertComponent(int position, QObject *component);

    QAction *actAbrir;
    QLabel *lblTitulo;
    QPushButton *btnAceptar;
    QCheckBox *cbOpcion;
    QGroupBox *gbGrupo;
    QLineEdit *edtNombre;
    widgets::LabeledEdit *ledRuta;
    QPlainTextEdit *mmInfo;
    QComboBox *cbLista;
    QComboBox *outcbIdioma;
    QTableView *dbgPuntos;
    QStandardItemModel *puntosModel;
    QListWidget *lbElementos;
    QTabWidget *pcPaginas;
    QWidget *tsUno;
    QWidget *tsDos;
    widgets::FileDialogSpec *odTrack;
    RibbonPageStub *rpRuta;

private:
    template <typename T> T *add(T *component, const char *name);

    QString m_name;
    QList<QObject *> m_components;
};
