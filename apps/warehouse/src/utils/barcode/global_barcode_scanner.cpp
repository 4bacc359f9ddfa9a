/*
 * Turns key presses and codes handed in from elsewhere into routed barcodes. The event filter
 * feeds the key buffer; a finished code that is not being typed into an editable field goes to
 * routeCode, which reads the location, targets and messages from the container at that moment. A
 * static list of live scanners lets handleExternalBarcode reach the same routing.
 */
#include "utils/barcode/global_barcode_scanner.h"

#include "app/error_hooks.h"
#include "utils/barcode/barcode_logging.h"
#include "utils/barcode/barcode_router.h"
#include "utils/barcode/current_location_provider.h"
#include "utils/barcode/editable_focus.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace velkaro::barcode {

namespace {

qint64 monotonicNowUs() {
    // Starts on the first call, so readings begin near zero; the key buffer only uses the
    // differences between them.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1000;
}

// Live scanners, for handing in codes from outside the key stream.
QList<QPointer<GlobalBarcodeScanner>>& liveScanners() {
    static QList<QPointer<GlobalBarcodeScanner>> scanners;
    return scanners;
}

QWindow* windowOf(QObject* context) {
    if (auto* window = qobject_cast<QWindow*>(context)) return window;
    if (auto* item = qobject_cast<QQuickItem*>(context)) return item->window();
    return nullptr;
}

// Only the main Enter ends a code; the keypad's Enter is an ordinary key.
bool isMainEnter(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Return) return !(event->modifiers() & Qt::KeypadModifier);
    return event->key() == Qt::Key_Enter && !(event->modifiers() & Qt::KeypadModifier);
}

}  // namespace

// m_clock has to be initialised before m_keys, because the buffer takes its starting time from the
// clock chosen here.
GlobalBarcodeScanner::GlobalBarcodeScanner(vx::ProviderContainer& container, QWindow* window, Clock clock,
                                           QObject* parent)
    : QObject(parent),
      m_container(container),
      m_window(window),
      m_watchesAllWindows(window == nullptr),
      m_clock(clock ? std::move(clock) : Clock(monotonicNowUs)),
      m_editableFocus(focusIsInEditableText),
      m_keys(m_clock()) {
    liveScanners().append(this);
    if (qApp) qApp->installEventFilter(this);
}

GlobalBarcodeScanner::~GlobalBarcodeScanner() {
    liveScanners().removeAll(this);
    liveScanners().removeAll(nullptr);
}

bool GlobalBarcodeScanner::eventFilter(QObject* watched, QEvent* event) {
    // A key event is sent to its window first and then along the items; count it once, at the window.
    if (event->type() != QEvent::KeyPress) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    // m_window turns null when its window is destroyed, while m_watchesAllWindows keeps the choice
    // made at construction, so a scanner whose window is gone does not start watching every
    // window.
    if (!m_watchesAllWindows && window != m_window) return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    // The buffer sees the key before the focus check, so Enter empties it even when the code is
    // then left to the field.
    const auto code = m_keys.keyDown(isMainEnter(key), key->text(), m_clock());
    if (!code) return false;
    if (m_editableFocus && m_editableFocus(window)) return false;  // the field takes what was typed
    routeCode(*code);
    return false;
}

void GlobalBarcodeScanner::routeCode(const QString& code) {
    // Routing can suspend and outlive this scanner; the weak pointer then makes the on-screen
    // check answer false.
    QPointer<GlobalBarcodeScanner> self(this);
    spawn(routeBarcode(code, m_container.read(currentLocationProvider), m_container.read(barcodeTargetsProvider),
                       m_container.read(barcodeMessagesProvider), [self] { return !self.isNull(); }));
}

void GlobalBarcodeScanner::handleExternalBarcode(QObject* context, const QString& code) {
    QWindow* window = windowOf(context);
    if (!window) return;
    GlobalBarcodeScanner* found = nullptr;
    for (const auto& scanner : liveScanners()) {
        if (!scanner) continue;
        if (scanner->m_window == window) {
            found = scanner;
            break;
        }
        // A scanner bound to exactly this window wins over one that watches all; among the latter
        // the first is kept.
        if (scanner->m_watchesAllWindows && !found) found = scanner;
    }
    if (found) found->routeCode(code);
}

}  // namespace velkaro::barcode
