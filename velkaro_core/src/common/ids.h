#pragma once

#include <QString>
#include <QUuid>

namespace velkaro {

// A new random id (UUID version 4, without braces): every row id the program makes.
inline QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace velkaro
