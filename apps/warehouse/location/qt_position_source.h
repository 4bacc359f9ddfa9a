#pragma once

#include "services/position_source.h"

class QGeoPositionInfoSource;

namespace velkaro::location {

// A position source over one of the positioning library's, which it deletes when `owned`.
class QtPositionSource final : public PositionSource {
public:
    QtPositionSource(QGeoPositionInfoSource* source, bool owned);
    ~QtPositionSource() override;
    void requestUpdate(int timeoutMs, PositionEvents events) override;
    void cancel() override;

private:
    void answer(const std::function<void(const PositionEvents&)>& report);

    QGeoPositionInfoSource* m_source;
    bool m_owned;
    PositionEvents m_events;
    bool m_waiting = false;
};

}  // namespace velkaro::location
