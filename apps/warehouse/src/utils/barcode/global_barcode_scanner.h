#pragma once

#include "state/provider.h"
#include "utils/barcode/wedge_key_buffer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>

namespace velkaro::barcode {

// The keyboard-wedge capture around the application shell. It watches every key press that reaches
// its window through an application-wide event filter, never consuming one, collects the keys a
// scanner types within 50 ms of each other, and routes a code ended by the main Enter key to the
// section at `currentLocationProvider`. The shell creates one per window and destroys it with its
// layout; messages stop with it.
class GlobalBarcodeScanner : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // microseconds of a monotonic clock
    using EditableFocusCheck = std::function<bool(QWindow*)>;

    // Installs itself as an event filter on the application. A null window watches every window.
    explicit GlobalBarcodeScanner(vx::ProviderContainer& container, QWindow* window = nullptr,
                                  Clock clock = {}, QObject* parent = nullptr);
    ~GlobalBarcodeScanner() override;

    // Replaces the check "keyboard focus is inside an editable text field" (tests drive it).
    void setEditableFocusCheck(EditableFocusCheck check) { m_editableFocus = std::move(check); }

    // Routes a code read elsewhere (the camera) as a finished scanned code, without the length and
    // focus rules, through the scanner of the context's window; nothing happens when there is none.
    static void handleExternalBarcode(QObject* context, const QString& code);

    // Routes a finished code to the current section.
    void routeCode(const QString& code);

    QWindow* window() const { return m_window; }
    const QString& buffer() const { return m_keys.buffer(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    vx::ProviderContainer& m_container;
    QPointer<QWindow> m_window;
    bool m_watchesAllWindows;
    Clock m_clock;
    EditableFocusCheck m_editableFocus;
    WedgeKeyBuffer m_keys;
};

}  // namespace velkaro::barcode
