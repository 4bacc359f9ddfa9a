#pragma once

// The settings screen's texts and lists: the sections and their items, the organisation sheets'
// rows and tiles, the pricing sheet's reading and the currency dialog's rows. Plain functions of
// what the screen watches, so the screen and its tests build the same lists.

#include "models/employee.h"
#include "models/role.h"
#include "providers/auth_provider.h"
#include "providers/currency_provider.h"
#include "providers/theme_mode_provider.h"
#include "state/async_value.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace velkaro::settings {

struct SettingsItem {
    QString title;
    QString subtitle;
    QString icon;
    bool toggle = false;    // carries a switch
    bool currency = false;  // opens the currency picker
    bool soon = false;      // not available yet
    QString key;            // dispatches taps and switches; empty for none

    QVariantMap toMap() const;
};

struct SettingsSection {
    QString title;
    QList<SettingsItem> items;
};

// What the sections show.
struct SettingsView {
    ThemeMode theme = ThemeMode::System;
    AppCurrency currency = AppCurrency::kgs;
    bool notifications = true;
    bool arrivalAsExpense = false;
    bool canManageEmployees = false;  // the role holds `employees`: "Доступ" is shown
    bool isOwner = false;             // the employee id begins with "owner-": "Калькулятор" is shown

    static SettingsView of(const AuthState& session);
};

QList<SettingsSection> settingsSections(const SettingsView& view);
// A switch's position: "notifications", "arrival_expense", else whether the theme is dark.
bool toggleValue(const SettingsView& view, const QString& key);
// "«" + title + "» — в разработке".
QString inDevelopmentMessage(const QString& title);

// Status of a list a sheet follows: "loading", "error" or "data".
template <class T>
QString listStatus(const vx::AsyncValue<T>& value) {
    if (value.hasError()) return QStringLiteral("error");
    if (!value.hasValue()) return QStringLiteral("loading");
    return QStringLiteral("data");
}
// "Ошибка: " followed by the error.
QString listError(const QString& message);

// The company profile's rows: icon, label, value.
QVariantList companyProfileRows(const AuthState& session);
// One tile per group row of the local table, each with the session's warehouses of that group.
QVariantList warehouseGroupTiles(const QList<QVariantMap>& groupRows, const QList<Warehouse>& warehouses);
// N + " складов", whatever N.
QString warehousesCountText(qsizetype count);
QVariantList warehouseTiles(const AuthState& session);
QVariantList roleTiles(const QList<Role>& roles);
QVariantList securityTiles(const QList<Employee>& employees);

// A percentage typed in the pricing sheet: a point or a comma marks the decimals; none for a text
// that is not a number or is negative.
std::optional<double> readPercent(const QString& text);
// The text a pricing field opens with: the shortest decimal text, ".0" after a whole number.
QString percentFieldText(double percent);

// The currency dialog's rows in the picker's order: code, name, subtitle, chosen.
QVariantList currencyRows(AppCurrency chosen, const std::optional<ExchangeRates>& rates);
// The line under the rows for the rates as they stand now: "loading", "error" or "data", and its text.
QString ratesStatus(const RatesState& rates);
QString ratesLine(const RatesState& rates);
// "Валюта"'s subtitle: name (ISO code).
QString currencySubtitle(AppCurrency currency);

}  // namespace velkaro::settings
