#pragma once

#include "track/DataSource.h"
#include "track/TrackDataSet.h"
#include "track/XMLTransformProvider.h"

#include <QObject>
#include <QString>

/// What the data form needs of the window that hosts it (the main window implements it).
class DataFormHost {
public:
    virtual ~DataFormHost() = default;
    /// The main window's log (_Log): appends one line, with or without the time prefix.
    virtual void log(const QString &text, bool withTime) = 0;
    /// A modal error box: error icon, one OK button.
    virtual void showError(const QString &text) = 0;
};

/// The loaded track: the header record set cdsTrack and the points of its current record,
/// cdsPoints, filled from the GPX file that XMLTransformProvider1 names. Never shown.
class TFormData : public QObject {
    Q_OBJECT
public:
    explicit TFormData(DataFormHost &host, QObject *parent = nullptr);
    ~TFormData() override;

    /// Opens cdsTrack and then cdsPoints from XMLTransformProvider1's XMLDataFile through the
    /// transformation "GpxDS.dll" in the program folder. Reports every failure itself (log
    /// and error box) and returns normally; the record sets then stay closed.
    void OpenData();

    // Display texts of the calculated fields of cdsPoints for one of its records.
    QString cdsPointsCalcDateGetText(int record) const;
    QString cdsPointsCalcTimeGetText(int record) const;
    QString cdsPointslatPointStrGetText(int record) const;
    QString cdsPointslonPointStrGetText(int record) const;
    QString cdsPointslatPointGetText(int record) const;
    QString cdsPointslonPointGetText(int record) const;
    QString cdsPointsAlturaPointGetText(int record) const;

    track::XMLTransformProvider XMLTransformProvider1;
    track::TrackDataSet cdsTrack{QStringLiteral("cdsTrack")};
    track::TrackDataSet cdsPoints{QStringLiteral("cdsPoints")};
    track::DataSource dsTrack;
    track::DataSource dsPoints;

private:
    void defineTrackFields();
    void definePointFields();
    void fail(const QString &text);
    QString pointText(int record, int field) const { return cdsPoints.value(record, field); }

    DataFormHost &m_host;
    int m_lat = -1, m_lon = -1, m_ele = -1, m_time = -1;
};

/// Created by the program's start right after the main window.
extern TFormData *FormData;
