#pragma once

// The demo company the screenshots show: warehouses in groups, a catalogue with categories and
// photos drawn here, staff and roles (answered by the stand-in backend), and the stored session
// of its owner.

#include "data/power_sync_db.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace velkaro::screens {

inline constexpr auto kCompanyId = "demo-company";
inline constexpr auto kCompanyTitle = "Velkaro Маркет";
// The warehouse a signed-in owner works in; the catalogue belongs to it.
inline constexpr auto kWarehouseId = "w-1";

// What the demo database holds; the empty variants show a screen's empty state.
struct DemoContent {
    bool warehouses = true;  // groups and warehouses
    bool products = true;    // the products (the categories are always there)
    bool staff = true;       // employees and roles
    bool services = true;    // the service catalogue
    bool trading = false;    // a month of sales, receipts, audits and expenses for the dashboard
    bool dishes = false;     // the café menu: dish categories and dishes, one of them on the stop list
    bool tableOrders = false;  // open table orders of the café ("Стол №N"), sent minutes before now
    bool recipes = false;    // with the dishes: ingredients with fractional stock, the pilaf's recipe and modifiers
};

// Writes the company's warehouses, categories, products and services. The photos are drawn into `photoDir`;
// a product's photo address is `photoUrl(file name)`.
QCoro::Task<> seedDemoDatabase(PowerSyncDb& db, DemoContent content, QString photoDir,
                               std::function<QString(const QString&)> photoUrl);

// Rows the stand-in backend answers with, by name from Z to A as the backend does for employees.
QJsonArray demoEmployees();
QJsonArray demoRoles();
// The client book, in the backend's order; "cl-1" owes from many unpaid purchases.
QJsonArray demoClients();
// The names of the company's services, in the order they are written.
QStringList demoServiceNames();
// The customers' service requests, newest first, with times relative to `now` and the name of their
// service embedded as the backend gives it.
QJsonArray demoServiceRequests(const QDateTime& now);

// A product photo drawn here (no sample files): a square picture in the given colour.
bool drawDemoPhoto(const QString& path, const QString& letter, unsigned rgb);

// The protected store's copy of a session that is still valid: the owner, or an employee with the
// given role row; with `warehouseId` empty no warehouse is chosen yet.
QString storedSession(const QJsonObject& employee, const QJsonObject& role, const QString& warehouseId,
                      bool warehousesSeeded);

}  // namespace velkaro::screens
