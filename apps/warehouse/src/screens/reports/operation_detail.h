#pragma once

// The detail area under an opened journal entry: its lines (status, people, dates, money) and the
// table of its goods, transfer, write-off or audit lines, built from the entry and the detail read
// for it.

#include "data/journal_entry.h"
#include "providers/currency_provider.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velkaro::reports {

// A line's meaning, which picks its colour: red debt and losses, green matches, blue surpluses, the
// operation's colour (Accent), amber write-off reasons.
enum class LineTone { Plain, Red, Green, Blue, Accent, Amber };

struct DetailLine {
    QString label;
    QString value;
    LineTone tone = LineTone::Plain;
    friend bool operator==(const DetailLine&, const DetailLine&) = default;
};

// The lines of the area in order; `detail` is none when nothing was read (an expense, a failed read).
QList<DetailLine> detailLines(const JournalEntry& entry, const std::optional<QVariantMap>& detail,
                              const PriceFormatter& format);

struct DetailCell {
    QString text;
    LineTone tone = LineTone::Plain;
    bool dimmed = false;
    friend bool operator==(const DetailCell&, const DetailCell&) = default;
};

// An item table: a head, rows of cells (a write-off's comment as a row of one cell) and a foot of
// two cells, or, for an empty transfer, only the text "Нет позиций".
struct DetailTable {
    QStringList head;
    QList<QList<DetailCell>> rows;
    QList<DetailCell> foot;
    QString emptyText;
    friend bool operator==(const DetailTable&, const DetailTable&) = default;
};

// The table of the entry's type; none for an expense or without a detail.
std::optional<DetailTable> detailTable(const JournalEntry& entry, const std::optional<QVariantMap>& detail,
                                       const PriceFormatter& format);

}  // namespace velkaro::reports
