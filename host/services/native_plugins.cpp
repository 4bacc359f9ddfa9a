#include "native_plugins.h"

#include "core/host_window.h"
#include "engine/qt_engine.h"

#include <QDesktopServices>
#include <QLoggingCategory>

#include <functional>
#include <map>

Q_LOGGING_CATEGORY(lcHostServices, "velkaro.host.services")

namespace velkaro::host {

namespace {

using Method = std::function<QVariant(const QVariantList&, QString*)>;

// A service with a fixed set of methods; a stand-in has none and says it is unavailable.
class NativeService final : public HostService {
public:
    NativeService(QString name, bool available, std::map<QString, Method> methods = {})
        : name_(std::move(name)), available_(available), methods_(std::move(methods)) {}

    QString name() const override { return name_; }
    bool available() const override { return available_; }
    QVariant call(const QString& method, const QVariantList& arguments, QString* error) override {
        auto fail = [error](const QString& text) {
            if (error) *error = text;
            return QVariant();
        };
        if (!available_) return fail(QStringLiteral("%1 is not available on this platform").arg(name_));
        const auto it = methods_.find(method);
        if (it == methods_.end()) return fail(QStringLiteral("%1 has no method %2").arg(name_, method));
        return it->second(arguments, error);
    }

private:
    QString name_;
    bool available_;
    std::map<QString, Method> methods_;
};

QVariant OpenUrl(const QVariantList& arguments, QString* error) {
    // With no arguments the URL is empty, hence invalid, and takes the same refusal path as a bad
    // one. Strict parsing rejects malformed text instead of repairing it.
    const QUrl url = arguments.isEmpty() ? QUrl() : QUrl(arguments.first().toString(), QUrl::StrictMode);
    if (!IsLaunchableUrl(url)) {
        if (error) *error = QStringLiteral("refused to open this URL");
        // Only the scheme is logged, which keeps the address and its parameters out of the log.
        qCWarning(lcHostServices) << "refused to open a URL of scheme" << url.scheme();
        return {};
    }
    return QDesktopServices::openUrl(url);
}

// Services whose work the module does with Qt's own libraries are available here; the host only
// vouches for them. Those without meaning on this platform are stand-ins.
std::unique_ptr<HostService> MakeService(const std::string& pluginName) {
    const QString name = QString::fromStdString(pluginName);
    if (pluginName == "url_launch") {
        return std::make_unique<NativeService>(name, true, std::map<QString, Method>{{"open", OpenUrl}});
    }
    static const char* const standIns[] = {"app_links", "push_cloud_core", "local_authentication",
                                           "sync_sqlite_extension"};
    for (const char* standIn : standIns)
        if (pluginName == standIn) return std::make_unique<NativeService>(name, false);
    // Such a service reports itself available, yet any call() on it ends in "has no method".
    return std::make_unique<NativeService>(name, true);
}

}  // namespace

bool IsLaunchableUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A web link needs a host; mailto and tel links have none, so their scheme alone decides.
    if (scheme == u"http" || scheme == u"https") return !url.host().isEmpty();
    return scheme == u"mailto" || scheme == u"tel";
}

std::vector<NativePlugin> NativePlugins() {
    std::vector<NativePlugin> plugins;
    for (const std::string& name : NativePluginNames()) {
        // The name is captured by copy because the callback outlives this loop pass. A registrar
        // of another type is left untouched, with no error.
        plugins.push_back({name, [name](PluginRegistrar* registrar) {
                               auto* qt = dynamic_cast<QtPluginRegistrar*>(registrar);
                               if (!qt) return;
                               qt->Registry().add(MakeService(name));
                           }});
    }
    return plugins;
}

}  // namespace velkaro::host
