// The reports page as the user sees it, offscreen over the day of 25 operations: the route opening an
// entry with its lines and table, the chips, the search and the paging, and every action within a
// narrow window.

#include "support/screen_window.h"
#include "app/provider_scope.h"
#include "reports/reports_fixture.h"
#include "screens/reports/reports_screen_controller.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::reports;
using namespace reports_test;

namespace {

using test::findAll;
using test::tapMiddle;

QQuickItem* findItem(QQuickItem* item, const QString& name) {
    return test::findItem(item, name, test::Seen::visible);
}

// Fully inside the window: reachable without scrolling the page.
bool inside(QQuickWindow* window, QQuickItem* item) {
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return r.left() >= 0 && r.right() <= window->width() + 0.5 && r.top() >= 0 && r.bottom() <= window->height();
}

}  // namespace

class TestReportsView : public QObject {
    Q_OBJECT

    std::unique_ptr<Scope> m_page;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    // The page in a window of that width, with the route's query written as the router passes it.
    QQuickWindow* open(int width, const QByteArray& route = {}) {
        m_page = std::make_unique<Scope>();
        m_scope = std::make_unique<ProviderScope>(*m_page->container);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath("qrc:/qt/qml");
        QQuickWindow* window = test::openInWindow(*m_engine, *m_scope, m_window, width, 844,
                                                  "ReportsScreen { anchors.fill: parent; " + route + " }");
        if (!window) return nullptr;
        auto* ctl = m_window->findChild<ReportsScreenController*>();
        if (!ctl || !QTest::qWaitFor([ctl] { return !ctl->listLoading(); }, 10000)) return nullptr;
        return window;
    }
    ReportsScreenController* ctl() const { return m_window->findChild<ReportsScreenController*>(); }

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle("Material");
    }
    void cleanup() {
        m_window.reset();
        m_engine.reset();
        m_scope.reset();
        m_page.reset();
    }

    // The route's entry opens with its lines and its table; a tap closes it, another opens.
    void routeOpensEntry() {
        QQuickWindow* w = open(1280, "routeId: 'wo1'; routeType: 'write_off'");
        QVERIFY(w);
        QTRY_VERIFY(findItem(w->contentItem(), "reportsDetail"));
        QTRY_VERIFY(findAll(w->contentItem(), "detailLine").size() == 5);
        QVERIFY(findItem(w->contentItem(), "detailTable"));
        QVERIFY(findItem(w->contentItem(), "detailTableFoot"));
        QVERIFY(!findItem(w->contentItem(), "detailFailed"));

        tapMiddle(w, findItem(w->contentItem(), "journalRow_wo1"));
        QVERIFY(ctl()->openedId().isEmpty());
        QTRY_VERIFY(!findItem(w->contentItem(), "reportsDetail"));
        tapMiddle(w, findItem(w->contentItem(), "journalRow_x1"));
        QCOMPARE(ctl()->openedId(), QStringLiteral("x1"));
        QTRY_COMPARE(findAll(w->contentItem(), "detailLine").size(), 7);
        QVERIFY(!findItem(w->contentItem(), "detailTable"));
    }

    void unknownRouteIdFails() {
        QQuickWindow* w = open(1280, "routeId: 'nope'");
        QVERIFY(w);
        QTRY_VERIFY(!ctl()->detailLoading());
        QVERIFY(ctl()->detailFailed());
        // No row of the journal is that entry: nothing opens in the list.
        QVERIFY(!findItem(w->contentItem(), "reportsDetail"));
    }

    // The chips, the search and "Ещё 10" drive the list; the period is the shared one.
    void filtersAndPaging() {
        QQuickWindow* w = open(1280);
        QVERIFY(w);
        QTRY_COMPARE(findItem(w->contentItem(), "moreButton")->property("text").toString(),
                     QStringLiteral("Ещё 10 (15 осталось)"));
        // The button follows the last row: scrolled to the end, it is in sight.
        QQuickItem* list = findItem(w->contentItem(), "journalList");
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        const auto end = [list] {
            return list->property("originY").toDouble() + list->property("contentHeight").toDouble() +
                   list->property("bottomMargin").toDouble() - list->height();
        };
        list->setProperty("contentY", end());
        QQuickItem* more = findItem(w->contentItem(), "moreButton");
        const QRectF button = more->mapRectToItem(list, QRectF(0, 0, more->width(), more->height()));
        QVERIFY(button.top() >= 0 && button.bottom() <= list->height());
        tapMiddle(w, more);
        QCOMPARE(ctl()->visibleCount(), 20);

        tapMiddle(w, findItem(w->contentItem(), "typeChip_sale"));
        QCOMPARE(ctl()->typeFilter(), QStringLiteral("sale"));
        QCOMPARE(ctl()->visibleCount(), 10);

        QQuickItem* search = findItem(w->contentItem(), "searchField");
        search->forceActiveFocus();
        for (char c : QByteArray("1 500")) QTest::keyClick(w, c);
        QCOMPARE(ctl()->searchText(), QStringLiteral("1 500"));
        QTRY_VERIFY(findItem(w->contentItem(), "journalRow_s01"));

        // The reports page's last period chip reads "Период"; "Вчера" empties the list.
        QCOMPARE(findItem(w->contentItem(), "periodChip4")->property("text").toString(), QStringLiteral("Период"));
        tapMiddle(w, findItem(w->contentItem(), "periodChip1"));
        QVERIFY(m_page->container->read(datePresetProvider) == DatePreset::yesterday);
        QTRY_VERIFY(findItem(w->contentItem(), "emptyJournal"));
        QVERIFY(!findItem(w->contentItem(), "journalList"));
    }

    // At 390 pixels the export, the filters and the chips stay within the window; the chip rows scroll.
    void narrowKeepsEveryAction() {
        QQuickWindow* w = open(390);
        QVERIFY(w);
        for (const char* name : {"exportButton", "searchField", "employeeFilter", "periodChip0", "typeChip_all",
                                 "journalList"}) {
            QQuickItem* item = findItem(w->contentItem(), name);
            QVERIFY2(item, name);
            if (QLatin1String(name) != QLatin1String("journalList")) QVERIFY2(inside(w, item), name);
        }
        QQuickItem* types = findItem(w->contentItem(), "typeChips");
        QVERIFY(types);
        QVERIFY(types->property("contentWidth").toDouble() > types->width());
        QQuickItem* list = findItem(w->contentItem(), "journalList");
        QVERIFY(list->height() > 250);
    }
};

QTEST_MAIN(TestReportsView)
#include "tst_reports_view.moc"
