#pragma once

// What the host program hands the application module. Both sides are built from this header.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QQuickWindow;

namespace velkaro {

inline constexpr int kHostApiVersion = 1;
inline constexpr const char* kAppEntrySymbol = "velkaro_app_main";

// A native service the host provides by name. The module talks to it as over a message channel:
// a method name and arguments in, a result or an error text out.
class HostService {
public:
    virtual ~HostService() = default;
    virtual QString name() const = 0;
    // False for a stand-in of a service that has no meaning on this platform; its calls all fail.
    virtual bool available() const = 0;
    // On failure returns an invalid QVariant and, when error is given, sets it.
    virtual QVariant call(const QString& method, const QVariantList& arguments, QString* error = nullptr) = 0;
};

// The host's services in the order they were registered. Filled right after the module's entry returns
// and before the window shows, so the module looks services up when it needs them, not in its entry.
class ServiceRegistry {
public:
    // A second service of the same name replaces the first in its place.
    void add(std::unique_ptr<HostService> service) {
        for (auto& existing : services_) {
            if (existing->name() == service->name()) {
                existing = std::move(service);
                return;
            }
        }
        services_.push_back(std::move(service));
    }
    HostService* find(const QString& name) const {
        for (const auto& service : services_)
            if (service->name() == name) return service.get();
        return nullptr;
    }
    bool available(const QString& name) const {
        const HostService* service = find(name);
        return service && service->available();
    }
    QStringList names() const {
        QStringList out;
        for (const auto& service : services_) out << service->name();
        return out;
    }

private:
    std::vector<std::unique_ptr<HostService>> services_;
};

struct HostContext {
    int apiVersion = kHostApiVersion;
    QQuickWindow* window = nullptr;       // owned by the host; the module fills its content
    QStringList arguments;                // the host's own arguments, without the program name
    ServiceRegistry* services = nullptr;  // owned by the host, lives as long as the process
};

// Returns 0 when the module's view is attached to the window.
using AppEntry = int (*)(HostContext*);

}  // namespace velkaro
