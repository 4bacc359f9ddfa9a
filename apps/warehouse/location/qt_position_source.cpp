/*
 * Answers one position request at a time from a Qt positioning source. requestUpdate() stores the
 * callbacks and sets m_waiting; the source's position and error signals both go through answer(),
 * which clears that state and reports once. A new request replaces a waiting one, whose callbacks
 * are then not called.
 */
#include "qt_position_source.h"

#include <QGeoPositionInfoSource>

namespace velkaro::location {

QtPositionSource::QtPositionSource(QGeoPositionInfoSource* source, bool owned) : m_source(source), m_owned(owned) {
    QObject::connect(m_source, &QGeoPositionInfoSource::positionUpdated, [this](const QGeoPositionInfo& info) {
        const QGeoCoordinate c = info.coordinate();
        answer([&](const PositionEvents& events) {
            if (events.found) events.found(c.latitude(), c.longitude());
        });
    });
    QObject::connect(m_source, &QGeoPositionInfoSource::errorOccurred, [this](QGeoPositionInfoSource::Error error) {
        const QString detail = m_source->objectName();
        answer([&](const PositionEvents& events) {
            if (events.failed) events.failed(PositionError(int(error)), detail);
        });
    });
}

QtPositionSource::~QtPositionSource() {
    cancel();
    // The lambdas hold this, and a source that is not owned lives on, so its signals must be cut
    // here.
    m_source->disconnect();
    if (m_owned) delete m_source;
}

void QtPositionSource::requestUpdate(int timeoutMs, PositionEvents events) {
    m_events = std::move(events);
    // Set before the source is asked, so that an error it emits from within requestUpdate() still
    // finds the request waiting.
    m_waiting = true;
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    m_source->setUpdateInterval(0);
    m_source->requestUpdate(timeoutMs);
}

void QtPositionSource::cancel() {
    m_waiting = false;
    m_events = {};
}

// The first report answers the request; later ones, and any without a request, are dropped.
void QtPositionSource::answer(const std::function<void(const PositionEvents&)>& report) {
    if (!m_waiting) return;
    m_waiting = false;
    // The callbacks are taken out before the report, so one of them may call requestUpdate() again
    // without its new request being wiped.
    const PositionEvents events = std::move(m_events);
    m_events = {};
    report(events);
}

}  // namespace velkaro::location
