#pragma once

#include "platform/DiagramObjects.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"
#include "track/DateTime.h"
#include "track/RouteStatistics.h"

#include <QPoint>
#include <QString>

/// One track point as an elliptic node of the track diagram, with its statistics. Owned by
/// the diagram; `Tag` is the point number from 1.
class TTrackNode : public platform::EllipticNode {
public:
    explicit TTrackNode(const platform::DiagramObjectInit &init) : platform::EllipticNode(init) {}

    double Latitud() const { return FLatitud; }
    void setLatitud(double v) { FLatitud = v; }
    double Longitud() const { return FLongitud; }
    void setLongitud(double v) { FLongitud = v; }
    /// In the general format, with the program-wide decimal separator in force now.
    QString LatitudAsString() const { return asString(FLatitud); }
    QString LongitudAsString() const { return asString(FLongitud); }
    int LatitudAsInteger() const { return track::escalarCoordenada(FLatitud); }
    int LongitudAsInteger() const { return track::escalarCoordenada(FLongitud); }
    TDateTime FechaHora() const { return FFechaHora; }
    void setFechaHora(TDateTime v) { FFechaHora = v; }
    TDateTime FechaHoraIni() const { return FFechaHoraIni; }
    void setFechaHoraIni(TDateTime v) { FFechaHoraIni = v; }
    TDateTime Fecha() const { return FFechaHora; }
    TDateTime Hora() const { return FFechaHora; }
    double Elevacion() const { return FElevacion; }
    void setElevacion(double v) { FElevacion = v; }
    double Distancia() const { return FDistancia; }
    void setDistancia(double v) { FDistancia = v; }
    QPoint Center() const { return FCenter; }
    void setCenter(const QPoint &v) { FCenter = v; }
    double AscAcumulado() const { return FAscAcumulado; }
    void setAscAcumulado(double v) { FAscAcumulado = v; }
    double DescAcumulado() const { return FDescAcumulado; }
    void setDescAcumulado(double v) { FDescAcumulado = v; }
    double VelocidadInstant() const { return FVelocidadInstant; }
    void setVelocidadInstant(double v) { FVelocidadInstant = v; }

private:
    static QString asString(double v) {
        QString text = platform::formatGeneral(v);
        text.replace(QLatin1Char('.'), platform::FormatSettings::programWide().decimalSeparator);
        return text;
    }

    double FLatitud = 0;
    double FLongitud = 0;
    TDateTime FFechaHora = 0;
    double FElevacion = 0;
    TDateTime FFechaHoraIni = 0;
    double FDistancia = 0;
    double FDescAcumulado = 0;
    double FAscAcumulado = 0;
    double FVelocidadInstant = 0;
    QPoint FCenter;
};
