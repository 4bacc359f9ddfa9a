#pragma once

// The period chips of the dashboard and the reports page: the chosen preset and range of the shared
// period, the four preset chips and the range dialog. The period lives in its providers, so every
// page that shows the chips sees and sets the same one. Owned by a screen's controller, which
// attaches it with its own container.

#include "data/dashboard_records.h"
#include "state/provider.h"
#include "widgets/compact_date_range_dialog.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>

#include <vector>

namespace velkaro {

class PeriodFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen's controller")
    // The chosen DatePreset: 0 today … 4 custom.
    Q_PROPERTY(int preset READ preset NOTIFY changed)
    // The range the range dialog opens on: the current period.
    Q_PROPERTY(QDate rangeStart READ rangeStart NOTIFY changed)
    Q_PROPERTY(QDate rangeEnd READ rangeEnd NOTIFY changed)
public:
    explicit PeriodFilter(QObject* parent = nullptr);
    ~PeriodFilter() override;

    // Follows the shared period of `container` from now on.
    void attach(vx::ProviderContainer* container);

    DatePreset presetValue() const { return m_preset; }
    int preset() const { return static_cast<int>(m_preset); }
    QDate rangeStart() const { return m_range.start; }
    QDate rangeEnd() const { return m_range.end; }

    // One of the first four chips (today … month); also when it is already chosen. The custom
    // preset comes only from the range dialog.
    Q_INVOKABLE void selectPreset(int preset);
    // The range dialog opens on the current period.
    Q_INVOKABLE void startRangePick(velkaro::CompactDateRangeController* picker) const;
    // The range dialog applied its range.
    Q_INVOKABLE void applyPickedRange(velkaro::CompactDateRangeController* picker);
    // A range was picked (either way round): custom from now on. An invalid one changes nothing.
    void applyRange(QDate start, QDate end);

signals:
    void changed();

private:
    vx::ProviderContainer* m_container = nullptr;
    std::vector<vx::Subscription> m_subscriptions;
    DatePreset m_preset = DatePreset::today;
    DatePeriod m_range;
};

}  // namespace velkaro
