#pragma once

// What the application shell shows: the navigation sections filtered by the role's permissions,
// the fixed items below them, the mobile bottom bar, the layout for a width and the user card.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro::routing {

struct NavItem {
    QString icon;   // the icon's name
    QString image;  // an image shown instead of the icon; empty when none
    QString label;
    QString route;
    QString permission;
    bool badge = false;  // carries the pending-delivery count
    bool operator==(const NavItem&) const = default;
};

struct NavSection {
    QString title;
    QList<NavItem> items;
    bool operator==(const NavSection&) const = default;
};

const QList<NavSection>& standardSections();
const QList<NavSection>& kitchenSections();

// Keeps the items whose key the permissions hold, in order; sections left empty are dropped.
QList<NavSection> filterSections(const QList<NavSection>& sections, const QStringList& permissions);
QList<NavSection> filterStandardSections(const QStringList& permissions);
QList<NavSection> filterKitchenSections(const QStringList& permissions);

// "Настройки" (with `settings`) and "Помощь", below the sections in every layout.
QList<NavItem> fixedItems(const QStringList& permissions);
inline const QString kLogoutLabel = QStringLiteral("Выйти");
inline const QString kMoreLabel = QStringLiteral("Ещё");

// An item is selected while the current location starts with its route (query included).
bool isSelected(const QString& currentLocation, const QString& route);

enum class ShellLayout { Desktop, Tablet, Mobile };
ShellLayout layoutForWidth(qreal width);

// The mobile bottom bar, left to right.
struct MobileBarEntry {
    enum class Kind { Item, Scanner, More };
    Kind kind = Kind::Item;
    QString icon;
    QString label;
    QString route;
    bool operator==(const MobileBarEntry&) const = default;
};
QList<MobileBarEntry> mobileBarEntries(const QStringList& permissions, bool kitchenMode,
                                       const QString& currentLocation);
// The camera button stands in the bar on the sections that take scanned codes.
bool showsScannerButton(const QString& currentLocation);

// The user card's lines.
QString userCardName(const std::optional<QString>& employeeName);
QString userCardSubtitle(const std::optional<QString>& roleName, const std::optional<QString>& warehouseName);

}  // namespace velkaro::routing
