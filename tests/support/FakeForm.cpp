/*
 * Builds a test form whose components are registered under fixed object names in an ordered list,
 * which components() hands to code that walks a form's components. Every component goes through
 * add(), so the list order is the order of construction. insertComponent can put extra objects
 * anywhere in that list.
 */
#include "FakeForm.h"

// Names the object, appends it to the list and returns it with its own type, so creation and
// registration happen in one expression; the list does not own the objects.
template <typename T> T *FakeForm::add(T *component, const char *name) {
    component->setObjectName(QLatin1String(name));
    m_components.append(component);
    return component;
}

FakeForm::FakeForm(const QString &name) : m_name(name) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Formulario"));
    actAbrir = add(new QAction(QStringLiteral("&Abrir"), this), "actAbrir");
    lblTitulo = add(new QLabel(QStringLiteral("Título original"), this), "lblTitulo");
    btnAceptar = add(new QPushButton(QStringLiteral("Aceptar"), this), "btnAceptar");
    cbOpcion = add(new QCheckBox(QStringLiteral("Opción"), this), "cbOpcion");
    gbGrupo = add(new QGroupBox(QStringLiteral("Grupo"), this), "gbGrupo");
    edtNombre = add(new QLineEdit(QStringLiteral("nombre"), this), "edtNombre");
    ledRuta = add(new widgets::LabeledEdit(this), "ledRuta");
    ledRuta->editLabel()->setText(QStringLiteral("Ruta:"));
    mmInfo = add(new QPlainTextEdit(QStringLiteral("uno\ndos\ntres"), this), "mmInfo");
    cbLista = add(new QComboBox(this), "cbLista");
    cbLista->addItems({QStringLiteral("rojo"), QStringLiteral("verde"), QStringLiteral("azul")});
    outcbIdioma = add(new QComboBox(this), "outcbIdioma");
    outcbIdioma->setEditable(true);
    outcbIdioma->addItems({QStringLiteral("Español / Spanish"), QStringLiteral("Inglés / English"),
                           QStringLiteral("Catalán / Catalan")});
    // Selects the second item, "Inglés / English", so the current index differs from the default
    // 0.
    outcbIdioma->setCurrentIndex(1);
    dbgPuntos = add(new QTableView(this), "dbgPuntos");
    // The model is parented to the view but kept out of the component list.
    puntosModel = new QStandardItemModel(0, 2, dbgPuntos);
    puntosModel->setHorizontalHeaderLabels({QStringLiteral("Latitud"), QStringLiteral("Longitud")});
    dbgPuntos->setModel(puntosModel);
    lbElementos = add(new QListWidget(this), "lbElementos");
    lbElementos->addItems({QStringLiteral("a"), QStringLiteral("b")});
    pcPaginas = add(new QTabWidget(this), "pcPaginas");
    // The pages are made without a parent and registered first; addTab then takes them into the
    // tab widget.
    tsUno = add(new QWidget, "tsUno");
    tsDos = add(new QWidget, "tsDos");
    pcPaginas->addTab(tsUno, QStringLiteral("Página uno"));
    pcPaginas->addTab(tsDos, QStringLiteral("Página 2"));
    // The dialog spec gets its name in its own constructor and again from add(), under the same
    // text.
    odTrack = add(new widgets::FileDialogSpec(QStringLiteral("odTrack"),
                                              widgets::FileDialogSpec::Kind::Open, this),
                  "odTrack");
    odTrack->setFilter(QStringLiteral("GPX (*.gpx)|*.gpx"));
    rpRuta = add(new RibbonPageStub(this), "rpRuta");
    rpRuta->setCaption(QStringLiteral("&Rutas"));
}

// Positions follow QList::insert: 0 puts the component first, and the list size appends it.
void FakeForm::insertComponent(int position, QObject *component) {
    m_components.insert(position, component);
}
