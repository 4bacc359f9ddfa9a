#include "utils/barcode/editable_focus.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace velkaro::barcode {

bool isInsideEditableText(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        // TextField and TextArea derive from these two; both carry a readOnly property.
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return !item->property("readOnly").toBool();
    }
    return false;
}

bool focusIsInEditableText(QWindow* window) {
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    return quickWindow && isInsideEditableText(quickWindow->activeFocusItem());
}

}  // namespace velkaro::barcode
