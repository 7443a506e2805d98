#pragma once

#include "diagram/DiagramModel.h"
#include "diagram/DiagramObjects.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"
#include "track/DateTime.h"
#include "track/RouteStatistics.h"
#include "ui/TrackPoints.h"

#include <QPoint>
#include <QString>

/// One track point as an elliptic node of the track diagram, with its statistics. Owned by
/// the diagram; `Tag` is the point number from 1. A node of a diagram build reads its values
/// from the build's points (the records, the track line and the speeds); a value set on a node
/// gives it values of its own.
class TTrackNode : public diagram::EllipticNode {
public:
    explicit TTrackNode(const diagram::DiagramObjectInit &init) : diagram::EllipticNode(init) {}

    /// Makes the node show point i of the diagram's last build.
    void showBuildPoint(int i) { m_slot = points().slotOf(i); }
    /// Keeps what the node shows now as its own values, for when its records go.
    void keepValues() { points().own(m_slot); }

    double Latitud() const { return read(&TrackNodeValues::latitud, &TrackBuildPoints::latitude); }
    double Longitud() const {
        return read(&TrackNodeValues::longitud, &TrackBuildPoints::longitude);
    }
    /// In the general format, with the program-wide decimal separator in force now.
    QString LatitudAsString() const { return asString(Latitud()); }
    QString LongitudAsString() const { return asString(Longitud()); }
    int LatitudAsInteger() const { return track::escalarCoordenada(Latitud()); }
    TDateTime FechaHora() const {
        return read(&TrackNodeValues::fechaHora, &TrackBuildPoints::time);
    }
    TDateTime FechaHoraIni() const {
        return read(&TrackNodeValues::fechaHoraIni, &TrackBuildPoints::startTime);
    }
    TDateTime Fecha() const { return FechaHora(); }
    TDateTime Hora() const { return FechaHora(); }
    double Elevacion() const {
        return read(&TrackNodeValues::elevacion, &TrackBuildPoints::elevation);
    }
    void setElevacion(double v) { own().elevacion = v; }
    double Distancia() const {
        return statistic(&TrackNodeValues::distancia, &track::PointStatistics::distance);
    }
    QPoint Center() const { return read(&TrackNodeValues::center, &TrackBuildPoints::center); }
    void setCenter(const QPoint &v) { own().center = v; }
    double AscAcumulado() const {
        return statistic(&TrackNodeValues::ascAcumulado, &track::PointStatistics::ascent);
    }
    double DescAcumulado() const {
        return statistic(&TrackNodeValues::descAcumulado, &track::PointStatistics::descent);
    }
    double VelocidadInstant() const {
        return read(&TrackNodeValues::velocidadInstant, &TrackBuildPoints::speed);
    }
    void setVelocidadInstant(double v) { own().velocidadInstant = v; }

private:
    static QString asString(double v) {
        QString text = platform::formatGeneral(v);
        text.replace(QLatin1Char('.'), platform::FormatSettings::programWide().decimalSeparator);
        return text;
    }

    TrackPoints &points() const { return model()->shared<TrackPoints>(); }
    TrackNodeValues values() const { return points().values(m_slot); }
    TrackNodeValues &own() { return points().own(m_slot); }

    // One value: straight from the build's points when the node shows one, without working
    // out the others.
    template <class T>
    T read(T TrackNodeValues::*field, T (TrackBuildPoints::*fromBuild)(int) const) const {
        if (m_slot == TrackPoints::NoValues || (m_slot & TrackPoints::OwnValues))
            return values().*field;
        int point = 0;
        const TrackBuildPoints &build = points().build(m_slot, point);
        return (build.*fromBuild)(point);
    }

    double statistic(double TrackNodeValues::*field, double track::PointStatistics::*p) const {
        if (m_slot == TrackPoints::NoValues || (m_slot & TrackPoints::OwnValues))
            return values().*field;
        int point = 0;
        return points().build(m_slot, point).statistics(point).*p;
    }

    quint32 m_slot = TrackPoints::NoValues; // in the tail of the base: the node stays 16 bytes
};

static_assert(sizeof(TTrackNode) <= 16, "a track has a node per point: keep the node small");
