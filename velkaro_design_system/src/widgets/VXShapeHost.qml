import QtQuick

// Holds a Shape beside itself while `shown`, and makes it anew after it has left a window. A Shape
// of this Qt that left a window (a closed dialog, a sheet) and comes back keeps its old drawing's
// address; when its new drawing lands at that same address the software scene graph draws from an
// empty list and crashes. A Shape made after it left has no old drawing to confuse. It is remade
// later, not within the window change: the item tree is being walked then.
Repeater {
    id: host

    property bool shown: true

    function remake() {
        if (!host.shown)
            return
        host.model = 0
        host.model = Qt.binding(() => host.shown ? 1 : 0)
    }

    model: shown ? 1 : 0
    onWindowChanged: window => {
        if (window === null)
            Qt.callLater(host.remake)
    }
}
