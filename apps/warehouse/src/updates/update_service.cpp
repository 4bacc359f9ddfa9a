/*
 * Finds the newest listed release for this platform and shows it in a dialog. checkForUpdate reads
 * its inputs from the container up front and spawns checkAndOpen, which awaits findUpdate and
 * hands a release that passed the build and signature checks to openDialog. Failures along the way
 * are logged and end the check without a dialog.
 */
#include "updates/update_service.h"

#include "app/error_hooks.h"
#include "config/app_config.h"
#include "data/backend/supabase.h"
#include "providers/update_provider.h"
#include "updates/update_dialog_controller.h"

#include <velkaro/program_info.h>

#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <exception>

Q_LOGGING_CATEGORY(lcUpdates, "velkaro.updates")

namespace velkaro::updates {

namespace {

// Both parameters are taken by value because the coroutine outlives its caller's variables once it
// suspends. The QPointer turns null if the context is destroyed during the request.
QCoro::Task<> checkAndOpen(UpdateCheck check, QPointer<QObject> context) {
    const std::optional<AppRelease> release = co_await UpdateService::findUpdate(std::move(check));
    // A shell gone meanwhile opens nothing.
    if (!release || !context) co_return;
    UpdateService::openDialog(context, *release);
}

QQuickItem* nearestItem(QObject* object) {
    // The search begins with the object itself and follows QObject parents, not visual ones.
    for (QObject* o = object; o; o = o->parent())
        if (auto* item = qobject_cast<QQuickItem*>(o)) return item;
    return nullptr;
}

}  // namespace

PackageInfo packageInfoFromProductVersion(const QString& productVersion) {
    // The split is at the first plus sign: "3.0.49+150+x" gives the build "150+x", which
    // localBuildNumber cannot parse and replaces with the fallback.
    const qsizetype plus = productVersion.indexOf(u'+');
    if (plus < 0) return {productVersion, QString()};
    return {productVersion.left(plus), productVersion.mid(plus + 1)};
}

PackageInfo readProgramPackageInfo() {
    return packageInfoFromProductVersion(QString::fromLatin1(ProgramInfo::kProductVersion));
}

qint64 localBuildNumber(const std::function<PackageInfo()>& read) {
    try {
        // An empty function takes the same path as one that throws: a warning, then the fallback.
        if (!read) throw std::runtime_error("no package information");
        const PackageInfo info = read();
        qCInfo(lcUpdates).noquote() << "[UpdateService] Loaded package info: version=" + info.version +
                                           ", buildNumber=" + info.buildNumber;
        bool ok = false;
        // The whole trimmed text must be a number: " 150 " gives 150, while an empty text or
        // "150a" gives 137.
        const qint64 build = info.buildNumber.trimmed().toLongLong(&ok);
        return ok ? build : kFallbackBuildNumber;
    } catch (const std::exception& e) {
        qCWarning(lcUpdates).noquote() << "[UpdateService] Error reading package info: " << e.what();
    }
    return kFallbackBuildNumber;
}

std::optional<QString> currentPlatform() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return std::nullopt;
#endif
}

QCoro::Task<std::optional<AppRelease>> UpdateService::findUpdate(UpdateCheck check) {
    if (!check.platform) co_return std::nullopt;
    if (check.releaseKey.trimmed().isEmpty()) {
        qCWarning(lcUpdates).noquote()
            << "[UpdateService] No release public key is configured ([updates] release_public_key): "
               "no update is offered";
        co_return std::nullopt;
    }
    try {
        if (!check.client) throw std::runtime_error("no backend client");
        // One row at most comes back, so if that release fails a check below, no older one is
        // tried in its place.
        const QJsonValue row = co_await check.client->from(QStringLiteral("app_versions"))
                                   .select()
                                   .eq(QStringLiteral("platform"), *check.platform)
                                   .order(QStringLiteral("build_number"), false, false)
                                   .limit(1)
                                   .maybeSingle()
                                   .execute();
        if (!row.isObject()) co_return std::nullopt;
        const AppRelease release = AppRelease::fromJson(row.toObject());
        const qint64 local = localBuildNumber(check.packageInfo);
        // An equal build is not newer: with 150 running, a listed 150 ends here and 151 goes on.
        // Testing this before the signature avoids loading the signature module when there is
        // nothing to offer.
        if (release.buildNumber <= local) co_return std::nullopt;
        // The manifest names the platform asked for, so a release of another platform fails here too.
        AppRelease asked = release;
        asked.platform = *check.platform;
        const QString problem = releaseSignatureProblem(asked, check.releaseKey);
        if (!problem.isEmpty()) {
            qCWarning(lcUpdates).noquote() << "[UpdateService] Build" << release.buildNumber
                                           << "is not offered:" << problem;
            co_return std::nullopt;
        }
        co_return asked;
    } catch (const std::exception& e) {
        qCWarning(lcUpdates).noquote() << "[UpdateService] Error checking for updates: " << e.what();
    }
    co_return std::nullopt;
}

void UpdateService::checkForUpdate(vx::ProviderContainer& container, QObject* context) {
    UpdateCheck check;
    try {
        check.platform = container.read(updatePlatformProvider);
        // The platform is read first so that systems without updates read none of the other
        // providers.
        if (!check.platform) return;
        check.client = container.read(supabaseClientProvider);
        check.releaseKey = container.read(appConfigProvider).releasePublicKey;
        check.packageInfo = container.read(packageInfoProvider);
    } catch (const std::exception& e) {
        qCWarning(lcUpdates).noquote() << "[UpdateService] Error checking for updates: " << e.what();
        return;
    }
    spawn(checkAndOpen(std::move(check), QPointer<QObject>(context)));
}

QObject* UpdateService::openDialog(QObject* context, const AppRelease& release) {
    QQuickItem* item = nearestItem(context);
    QQuickWindow* window = item ? item->window() : nullptr;
    // The context's own QML context is preferred; a plain QObject without one borrows that of the
    // nearest item above it.
    QQmlContext* qml = context ? qmlContext(context) : nullptr;
    if (!qml && item) qml = qmlContext(item);
    if (!window || !qml || !qml->engine()) {
        qCWarning(lcUpdates) << "[UpdateService] No window to show the update dialog in";
        return nullptr;
    }
    QQmlComponent component(qml->engine(), QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/updates/UpdateDialog.qml")));
    // A context of the dialog's own, under the screen's (so under its provider scope), that lives
    // exactly as long as the dialog: the screen's may go first.
    auto* own = new QQmlContext(qml);
    QObject* dialog = component.create(own);
    if (dialog) own->setParent(dialog);
    else delete own;
    auto* controller = dialog ? dialog->property("controller").value<UpdateDialogController*>() : nullptr;
    if (!controller) {
        qCWarning(lcUpdates).noquote() << "[UpdateService] The update dialog failed:" << component.errorString();
        // This also deletes the dialog's QML context, which is its child by now; with a null
        // dialog it does nothing.
        delete dialog;
        return nullptr;
    }
    // Set before the dialog opens, so its texts are in place when it is first shown.
    controller->setRelease(release);
    // Shown over the whole window; it goes with the screen that opened it.
    dialog->setParent(context ? context : item);
    // This is the visual parent, separate from the QObject parent set above that governs lifetime.
    // The dialog is known here only as a QObject, so its property, signal and method are reached
    // by name and a misspelling shows only at run time.
    dialog->setProperty("parent", QVariant::fromValue<QQuickItem*>(window->contentItem()));
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

std::function<void(QObject*)> updateCheckIn(vx::ProviderContainer& container) {
    // The function keeps a pointer to the container, so the container must outlive it.
    return [c = &container](QObject* context) { UpdateService::checkForUpdate(*c, context); };
}

}  // namespace velkaro::updates
