#pragma once

// What a screen's tests share: a local database of the test's own with its write queue, and the
// screen's provider scope over it (the snack bars, the database, the product list of a company's
// warehouse with its repository and no backend changes, and the screen's own overrides); for a view,
// the QML engine and the window the view is opened in.
//
//   class TestXView : public QObject, protected test::ScreenScope { ...
//   void init() {
//       openLocal();
//       m_local->exec("INSERT INTO products ...");
//       provide("c1", "w1", {xRepositoryProvider.overrideWithValue(
//                               std::make_shared<XRepository>(m_local->get(), m_local->queue()))});
//   }
//   void cleanup() { closeScope(); }
//   QQuickWindow* window = openView(1280, 800, "XScreen { anchors.fill: parent }");

#include "app/provider_scope.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "support/local_db.h"
#include "support/screen_window.h"
#include "support/test_snack_bars.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace velkaro::test {

struct ScreenScope {
    std::unique_ptr<LocalDb> m_local;
    std::unique_ptr<vx::ProviderContainer> m_container;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    // A fresh database, the last one's scope let go of first.
    void openLocal() {
        closeScope();
        m_local = std::make_unique<LocalDb>();
    }

    // The scope's providers over the database; `extra` come last.
    void provide(const QString& company, const QString& warehouse, std::vector<vx::Override> extra = {}) {
        PowerSyncDb* db = m_local->get();
        std::vector<vx::Override> overrides{
            testing::snackBarsOverride(),
            powerSyncDbProvider.overrideWithValue(db),
            inventoryRepositoryProvider.overrideWithValue(
                std::make_shared<InventoryRepository>(nullptr, db, m_local->queue())),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWithValue(std::optional<QString>(company)),
            inventoryWarehouseIdProvider.overrideWithValue(std::optional<QString>(warehouse))};
        for (vx::Override& o : extra) overrides.push_back(std::move(o));
        m_container = std::make_unique<vx::ProviderContainer>(std::move(overrides));
    }

    // For a test's initTestCase: its own standard paths, and views in the app's style.
    static void prepareViews() {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    // The engine views are made in, under the scope (made on first use).
    QQmlEngine& qmlEngine() {
        if (!m_engine) {
            m_scope = std::make_unique<ProviderScope>(*m_container);
            m_engine = std::make_unique<QQmlEngine>();
            m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        }
        return *m_engine;
    }
    // `content` in a shown window of that size, replacing the last one; null when it did not come up.
    QQuickWindow* openView(int width, int height, const QByteArray& content) {
        return openInWindow(qmlEngine(), *m_scope, m_window, width, height, content);
    }

    // Lets go of the window, the engine, the scope and the database, in that order.
    void closeScope() {
        m_window.reset();
        m_engine.reset();
        m_scope.reset();
        m_container.reset();
        m_local.reset();
    }
    ~ScreenScope() { closeScope(); }
};

}  // namespace velkaro::test
