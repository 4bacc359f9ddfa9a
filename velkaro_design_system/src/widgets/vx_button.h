#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

// The looks of VXButton, in this order. Only Primary is used by the screens.
namespace VXButtonVariant {
Q_NAMESPACE
QML_ELEMENT
enum Value { Primary, Outlined, Text };
Q_ENUM_NS(Value)
}  // namespace VXButtonVariant
