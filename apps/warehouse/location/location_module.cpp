// Entry of the location module, looked up by name when a screen first asks for the device's position.

#include "qt_position_source.h"

#include <QGeoPositionInfoSource>

extern "C" Q_DECL_EXPORT velkaro::location::PositionSource* velkaro_position_source() {
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source) return nullptr;
    return new velkaro::location::QtPositionSource(source, true);
}
