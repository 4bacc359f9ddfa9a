#include "screens/common/period_filter.h"

#include "app/error_hooks.h"
#include "providers/dashboard_provider.h"
#include "screens/common/follow_part.h"

#include <exception>
#include <utility>

namespace velkaro {

PeriodFilter::PeriodFilter(QObject* parent) : QObject(parent) {}

PeriodFilter::~PeriodFilter() = default;

void PeriodFilter::attach(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_container = container;
    if (!container) return;
    // A part that cannot even start keeps its default; the rest of the page still works.
    const auto follow = [this](auto subscribe) { followPart(m_subscriptions, "period", subscribe); };
    follow([&] { return container->listen(
        datePresetProvider,
        [this](const DatePreset& preset) {
            m_preset = preset;
            emit changed();
        },
        true); });
    follow([&] { return container->listen(
        dateRangeProvider,
        [this](const DatePeriod& range) {
            m_range = range;
            emit changed();
        },
        true); });
}

void PeriodFilter::selectPreset(int preset) {
    if (!m_container || preset < 0 || preset > static_cast<int>(DatePreset::month)) return;
    m_container->setState(datePresetProvider, static_cast<DatePreset>(preset));
}

void PeriodFilter::startRangePick(CompactDateRangeController* picker) const {
    if (picker) picker->open(m_range.start, m_range.end);
}

void PeriodFilter::applyPickedRange(CompactDateRangeController* picker) {
    if (picker) applyRange(picker->start(), picker->end());
}

void PeriodFilter::applyRange(QDate start, QDate end) {
    if (!m_container || !start.isValid() || !end.isValid()) return;
    if (end < start) std::swap(start, end);
    // The range first: while the preset is not custom it changes no period, so nothing is ever
    // computed for the custom preset with the range before this one.
    m_container->setState(customDateRangeProvider, DatePeriod{start, end});
    m_container->setState(datePresetProvider, DatePreset::custom);
}

}  // namespace velkaro
