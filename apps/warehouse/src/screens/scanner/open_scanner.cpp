/*
 * Lays the scanner page over a window and turns its closing into a value the caller can await. The
 * controller's closed signal, the page's destruction and a check for an already closed page all
 * feed one promise, and the first of them decides the result. The awaited result then passes
 * through scannerResultCode.
 */
#include "screens/scanner/open_scanner.h"

#include "screens/scanner/scanner_page_controller.h"

#include <qcorofuture.h>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcScannerPage, "velkaro.scanner")

namespace velkaro::scanner {

std::optional<QString> scannerResultCode(const std::optional<QString>& result) {
    if (!result || result->isEmpty() || *result == u"-1") return std::nullopt;
    return result;
}

QCoro::Task<std::optional<QString>> openScanner(QQuickItem* context) {
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!engine || !window) co_return std::nullopt;

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/ScannerPage.qml")));
    // Creating the page also completes its controller, which starts the camera before any of the
    // connections below exist.
    auto* page = qobject_cast<QQuickItem*>(component.create(qmlContext(context)));
    auto* controller = page ? page->findChild<ScannerPageController*>() : nullptr;
    if (!controller) {
        qCWarning(lcScannerPage) << "scanner page failed:" << component.errorString();
        delete page;
        co_return std::nullopt;
    }

    // Pushed over everything else in the window, at its full size.
    QQuickItem* host = window->contentItem();
    page->setParentItem(host);
    // The visual parent only places the page; this QObject parent makes the window's content item
    // delete it too.
    page->setParent(host);
    page->setZ(1e6);
    auto fit = [page, host] { page->setSize(host->size()); };
    QObject::connect(host, &QQuickItem::widthChanged, page, fit);
    QObject::connect(host, &QQuickItem::heightChanged, page, fit);
    fit();
    page->forceActiveFocus();

    // QPromise can't be copied, so it is shared between the connections that each hold a copy of
    // finish.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> closed = promise->future();
    promise->start();
    auto finish = [promise](std::optional<QString> result) {
        // A closed page is destroyed later, which calls finish a second time with no result; the
        // first result must stand.
        if (promise->future().isFinished()) return;
        promise->addResult(std::move(result));
        promise->finish();
    };
    QObject::connect(controller, &ScannerPageController::closed, page, [controller, page, finish] {
        finish(controller->result());
        // Deletion is deferred because the controller, a child of the page, is still emitting its
        // signal here.
        page->deleteLater();
    });
    // A window closing under the page ends the wait too.
    QObject::connect(page, &QObject::destroyed, [finish] { finish(std::nullopt); });
    // Covers a page that closed while it was being created, whose signal came before the
    // connection above.
    if (controller->isClosed()) {
        finish(controller->result());
        page->deleteLater();
    }

    const std::optional<QString> result = co_await closed;
    co_return scannerResultCode(result);
}

}  // namespace velkaro::scanner
