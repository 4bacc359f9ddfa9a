#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velkaro {

// Why goods are written off; stored by name in write_off_items.reason. The order is the reason
// picker's. A sale's ingredient write-off stores "production_usage" there instead, which is no reason
// a user picks.
enum class WriteOffReason { damage, expired, spoilage, loss, other };

const QList<WriteOffReason>& allWriteOffReasons();
QString writeOffReasonName(WriteOffReason reason);
// The reason stored under that exact name; none for any other text ("production_usage" among them).
std::optional<WriteOffReason> writeOffReasonFromName(const QString& name);
// The label the reason picker and the write-off detail show.
QString writeOffReasonLabel(WriteOffReason reason);
// The design system's icon name (VXIcon) drawn beside the label.
QString writeOffReasonIcon(WriteOffReason reason);

}  // namespace velkaro
