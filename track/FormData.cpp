/*
 * Builds the data form: the header record set cdsTrack, whose trkpt field nests the point set
 * cdsPoints, both fed by XMLTransformProvider1 and exposed through dsTrack and dsPoints. The
 * constructor defines the fields of both sets before linking them. It gives each derived point
 * field a display text cut from the stored lat, lon, ele or time text of the same record. OpenData
 * checks the transformation library and the configured data file, then opens the two sets in
 * order, reporting any failure to the host's log and an error box instead of throwing.
 */
#include "track/FormData.h"

#include "platform/Errors.h"
#include "track/Procedures.h"

#include <QFileInfo>

#include <new>

// Null until assigned.
TFormData *FormData = nullptr;

using track::FieldDef;
using track::FieldKind;

// Fields are defined first, because the trkpt lookup and the text handlers below need their
// indices.
TFormData::TFormData(DataFormHost &host, QObject *parent) : QObject(parent), m_host(host) {
    setObjectName(QStringLiteral("FormData"));
    defineTrackFields();
    definePointFields();
    cdsTrack.setProvider(&XMLTransformProvider1);
    // cdsPoints draws its records from the nested set held in cdsTrack's trkpt field, declared
    // with FieldKind::DataSet.
    cdsPoints.setDataSetField(&cdsTrack, cdsTrack.fieldIndex(QStringLiteral("trkpt")));
    dsTrack.setObjectName(QStringLiteral("dsTrack"));
    dsTrack.setDataSet(&cdsTrack);
    dsPoints.setObjectName(QStringLiteral("dsPoints"));
    dsPoints.setDataSet(&cdsPoints);
}

TFormData::~TFormData() = default;

// The time fields take the whole text: cut to a width, a time with a fraction and a zone
// offset loses the offset and reads as another instant.
void TFormData::defineTrackFields() {
    const auto s = [](const char *name, int size) {
        return FieldDef{QString::fromLatin1(name), size};
    };
    cdsTrack.setFields({s("creator", 16), s("version", 3), s("xsi", 41), s("href", 21),
                        s("text", 20), s("time", 0), s("maxlat", 18), s("maxlon", 17),
                        s("minlat", 18), s("minlon", 17), s("name", 14), s("DisplayColor", 4),
                        FieldDef{QStringLiteral("trkpt"), 0, FieldKind::DataSet}});
}

void TFormData::definePointFields() {
    const auto s = [](const char *name, int size) {
        return FieldDef{QString::fromLatin1(name), size};
    };
    // Every field built with calc gets a text handler in the table below.
    const auto calc = [](const char *name, FieldKind kind, int size, bool readOnly) {
        return FieldDef{QString::fromLatin1(name), size, kind, true, readOnly};
    };
    cdsPoints.setFields(
        {s("lat", 18), s("lon", 17), s("ele", 17), s("time", 0),
         calc("CalcDate", FieldKind::Date, 0, true), calc("CalcTime", FieldKind::Time, 0, false),
         calc("latPointStr", FieldKind::String, 15, false),
         calc("lonPointStr", FieldKind::String, 15, false),
         calc("latPoint", FieldKind::Float, 0, false), calc("lonPoint", FieldKind::Float, 0, false),
         calc("AlturaPoint", FieldKind::Float, 0, true)});
    // Looked up once, so each handler reads its source field without a search by name; they stay
    // -1 until here.
    m_lat = cdsPoints.fieldIndex(QStringLiteral("lat"));
    m_lon = cdsPoints.fieldIndex(QStringLiteral("lon"));
    m_ele = cdsPoints.fieldIndex(QStringLiteral("ele"));
    m_time = cdsPoints.fieldIndex(QStringLiteral("time"));
    const struct {
        const char *field;
        QString (TFormData::*handler)(int) const;
    } handlers[] = {
        {"CalcDate", &TFormData::cdsPointsCalcDateGetText},
        {"CalcTime", &TFormData::cdsPointsCalcTimeGetText},
        {"latPointStr", &TFormData::cdsPointslatPointStrGetText},
        {"lonPointStr", &TFormData::cdsPointslonPointStrGetText},
        {"latPoint", &TFormData::cdsPointslatPointGetText},
        {"lonPoint", &TFormData::cdsPointslonPointGetText},
        {"AlturaPoint", &TFormData::cdsPointsAlturaPointGetText},
    };
    // Each lambda captures this and one member pointer, so every text request for a record calls
    // back into this object.
    for (const auto &h : handlers)
        cdsPoints.setGetText(cdsPoints.fieldIndex(QString::fromLatin1(h.field)),
                             [this, handler = h.handler](const track::TrackDataSet &, int record) {
                                 return (this->*handler)(record);
                             });
}

// Date part of a time text written like '2021-05-03T10:20:30Z', which gives '2021-05-03'; a
// shorter text gives what there is.
QString TFormData::cdsPointsCalcDateGetText(int record) const {
    return pointText(record, m_time).left(10);
}

// Characters 11 to 18 of the same text: '2021-05-03T10:20:30Z' gives '10:20:30'.
QString TFormData::cdsPointsCalcTimeGetText(int record) const {
    return pointText(record, m_time).mid(11, 8);
}

QString TFormData::cdsPointslatPointStrGetText(int record) const {
    return pointText(record, m_lat);
}
QString TFormData::cdsPointslonPointStrGetText(int record) const {
    return pointText(record, m_lon);
}
QString TFormData::cdsPointslatPointGetText(int record) const {
    return pointText(record, m_lat);
}
QString TFormData::cdsPointslonPointGetText(int record) const {
    return pointText(record, m_lon);
}

// Keeps five characters and writes the point as a comma: '1234.567' gives '1234,' and '12.3456'
// gives '12,34'.
QString TFormData::cdsPointsAlturaPointGetText(int record) const {
    return pointText(record, m_ele).left(5).replace(QLatin1Char('.'), QLatin1Char(','));
}

void TFormData::fail(const QString &text) {
    m_host.log(text, false);
    m_host.showError(text);
}

void TFormData::OpenData() {
    const QString transformation = DirAplicacion() + QStringLiteral("GpxDS.dll");
    // Without the library, the data file setting is not even looked at.
    if (!QFileInfo(transformation).isFile()) {
        fail(QStringLiteral("Error; No existe la librería de importación <GpxDS.dd>, que debe "
                            "estar junto con el fichero de la aplicación."));
        return;
    }
    // The transformation is set before the data file is checked, so it stays set even when that
    // check fails.
    XMLTransformProvider1.setTransformationFile(transformation);
    if (XMLTransformProvider1.XMLDataFile().isEmpty()) {
        fail(QStringLiteral("No está configurado el fichero da track (.GPX)"));
        return;
    }
    QString error;
    try {
        m_host.log(QStringLiteral("Abrir Datasets"), false);
        m_host.log(QStringLiteral("+ cdsTrack.Open"), false);
        // cdsTrack opens before cdsPoints, whose records come from its trkpt field.
        cdsTrack.open();
        m_host.log(QStringLiteral("- cdsTrack.Open"), false);
        m_host.log(QStringLiteral("+ cdsPoints.Open"), false);
        cdsPoints.open();
        m_host.log(QStringLiteral("- cdsPoints.Open"), false);
        m_host.log(QStringLiteral("DataSets Abiertos"), false);
        return;
    } catch (const platform::Exception &e) {
        error = e.message();
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("Not enough memory to read the file");
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The log gets the cause; the error box gets only the file's name.
    m_host.log(QStringLiteral("ERROR: ") + error, false);
    m_host.showError(QStringLiteral("Error al abrir el fichero de track.\r\n<") +
                     XMLTransformProvider1.XMLDataFile() + QLatin1Char('>'));
}
