import QtQuick

// Marks a part of a dialog a message must not hide (its buttons): while it is shown, SnackBarHost
// lifts a message above it. Place it filling a control that has a name of its own; a row without
// one carries the same objectName itself.
Item {
    objectName: "snackBarClearance"
}
