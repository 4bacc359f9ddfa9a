#pragma once

class QQuickItem;
class QWindow;

namespace velkaro::barcode {

// True when the item is, or lies inside, a text field or text area the user can type into.
bool isInsideEditableText(const QQuickItem* item);

// True when the window's keyboard focus is inside an editable text field.
bool focusIsInEditableText(QWindow* window);

}  // namespace velkaro::barcode
