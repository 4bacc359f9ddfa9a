/*
 * Forwards position requests to the current source, loading the system's one only when a request
 * finds none.
 */
#include "services/device_position.h"

#include "app/program_module.h"

namespace velkaro {

DevicePosition::~DevicePosition() {
    // A given source may outlive its screen: it answers it no more.
    if (m_source) m_source->cancel();
}

void DevicePosition::use(location::PositionSource* source) {
    // Cancel comes before the reset because m_source may point at the object m_owned deletes.
    if (m_source) m_source->cancel();
    m_owned.reset();
    m_source = source;
}

bool DevicePosition::request(int timeoutMs, location::PositionEvents events) {
    if (!m_source) {
        const auto entry = programModuleEntry<location::PositionSourceEntry>(
            programModulePath(QStringLiteral("location")), location::kPositionSourceEntry);
        // A failed load leaves m_source null, so the next request tries again.
        m_owned.reset(entry ? entry() : nullptr);
        m_source = m_owned.get();
    }
    if (!m_source) return false;
    m_source->requestUpdate(timeoutMs, std::move(events));
    return true;
}

}  // namespace velkaro
