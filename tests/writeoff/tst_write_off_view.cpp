// The write-off screen's view over a real database file: the layout a window width gets, posting by
// taps through the sheet and the confirmation (a double tap on "Списать" writes one write-off), the
// sheet closing after a posting below 600 wide but staying open at 700, and the kit's sheet itself:
// the theme's colours in both looks, dragged by its handle.

#include "support/screen_scope.h"
#include "data/write_off_repository.h"
#include "providers/write_off_provider.h"
#include "screens/writeoff/write_off_screen_controller.h"
#include "theme/app_theme.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

// Static QML plugins are linked in only if the program names them, and the macro has to stand
// outside any namespace.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::writeoff;

namespace {

using test::tapMiddle;

// Finds visible items only, so a null result means "not shown", whether or not the item exists.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    return test::findItem(item, name, test::Seen::visible);
}

}  // namespace

// Real taps go through a real window here, while the lines are mostly made through the controller.
// Each test has its own local database and view.
class TestWriteOffView : public QObject, protected test::ScreenScope {
    Q_OBJECT

    QQuickWindow* open(int width) {
        // The height of 800 matters to the drags in sheetFromTheKit, where 400 is half the window.
        QQuickWindow* window = openView(width, 800, "WriteOffScreen { anchors.fill: parent }");
        if (!window) return nullptr;
        // The controller is created with the view and the catalogue loads after that, so both are
        // waited for. A null return tells the test to stop at its QVERIFY.
        if (!QTest::qWaitFor([this] { return ctl() && ctl()->catalogueStatus() == WriteOffScreenController::Ready; }))
            return nullptr;
        return window;
    }
    // Looked up afresh on each call, so no pointer from an earlier window is kept. It needs an
    // open window.
    WriteOffScreenController* ctl() { return m_window->findChild<WriteOffScreenController*>(); }
    QQuickItem* overlayItem(QQuickWindow* w, const char* name) { return findItem(w->contentItem(), name); }
    int writeOffs() { return m_local->value("SELECT COUNT(*) AS n FROM write_offs").toInt(); }

private slots:
    void initTestCase() { prepareViews(); }

    void init() {
        // Comes first, since the repository given to provide() is built on this database and its
        // queue.
        openLocal();
        // A single product, so row 0 in the tests is sure to be the milk.
        m_local->exec(
            "INSERT INTO products (id, company_id, warehouse_id, name, quantity, cost_price) "
            "VALUES ('p1', 'c1', 'w1', 'Молоко', 5, 10)");
        AuthState session;
        session.currentCompany = Company(Company::Data{"c1", "Магазин", {}, {}});
        session.selectedWarehouseId = QStringLiteral("w1");
        provide("c1", "w1",
                {writeOffRepositoryProvider.overrideWithValue(
                     std::make_shared<WriteOffRepository>(m_local->get(), m_local->queue())),
                 writeOffSessionProvider.overrideWithValue(session)});
    }

    void cleanup() { closeScope(); }

    void wideShowsThePaneBeside() {
        QQuickWindow* w = open(1280);
        QVERIFY(w);
        QVERIFY(overlayItem(w, "writeOffPane"));
        ctl()->tapProduct(0);
        // At this width the lines have their place in the pane, so the bar stays away even with a
        // line in the list.
        QVERIFY(!overlayItem(w, "writeOffBar"));
        QTRY_VERIFY(overlayItem(w, "postButton"));
    }

    void postingThroughTheSheet_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sheetStaysOpen");
        QTest::newRow("390") << 390 << false;
        QTest::newRow("700") << 700 << true;
    }
    void postingThroughTheSheet() {
        QFETCH(int, width);
        QFETCH(bool, sheetStaysOpen);
        QQuickWindow* w = open(width);
        QVERIFY(w);
        QVERIFY(!overlayItem(w, "writeOffBar"));  // no lines, no bar
        ctl()->tapProduct(0);
        ctl()->setComment(0, "бой");
        QQuickItem* bar = nullptr;
        // The bar appears after the first line is made, not in the same moment, so it is polled
        // for.
        QTRY_VERIFY((bar = overlayItem(w, "writeOffBar")));
        tapMiddle(w, bar);
        QQuickItem* post = nullptr;
        QTRY_VERIFY((post = overlayItem(w, "postButton")));
        // The button can be found before the sheet is laid out, so its size and place are waited
        // for first.
        QTRY_VERIFY(post->height() > 0 && post->mapToScene(QPointF(0, 0)).y() > 0);
        // A tap aimed at a button that is still sliding could land beside it.
        QTRY_VERIFY(test::settledForTap(m_window.get(), post));
        tapMiddle(w, post);
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY((confirm = overlayItem(w, "confirmButton")));
        QTRY_VERIFY(test::settledForTap(m_window.get(), confirm));
        tapMiddle(w, confirm);
        // Follows the first tap without waiting for the posting, as a real double tap would. The
        // count of 1 below shows that the second has no effect.
        tapMiddle(w, confirm);
        QTRY_COMPARE(ctl()->lineCount(), 0);
        QCOMPARE(writeOffs(), 1);
        if (sheetStaysOpen) {
            // That something does not happen cannot be polled for. The sheet gets 400 ms in which
            // it could close, and must still be there afterwards.
            QTest::qWait(400);
            QVERIFY(overlayItem(w, "writeOffPane"));
        } else {
            QTRY_VERIFY(!overlayItem(w, "writeOffPane"));
        }
    }

    void sheetFromTheKit_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void sheetFromTheKit() {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        // The theme is shared by all tests in the process. The guard puts the light look back even
        // when a failed check leaves the function early.
        const auto lightAgain = qScopeGuard([] { AppTheme::instance()->setDark(false); });
        QQuickWindow* w = open(390);
        QVERIFY(w);
        ctl()->tapProduct(0);
        QQuickItem* bar = nullptr;
        QTRY_VERIFY((bar = overlayItem(w, "writeOffBar")));
        tapMiddle(w, bar);
        // Fetched by object name as a plain QObject and read through its properties, so the test
        // needs no C++ type for the sheet.
        auto* sheet = m_window->findChild<QObject*>(QStringLiteral("writeOffSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("share").toReal(), 0.85);

        // Not white and square: the theme's sheet colour and rounded top.
        const ThemeData theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
        auto* background = sheet->property("background").value<QQuickItem*>();
        QVERIFY(background);
        QCOMPARE(background->property("color").value<QColor>(), theme.sheetBackground);
        QCOMPARE(background->property("radius").toReal(), theme.sheetTopRadius);
        // Without this, a theme radius of 0 would satisfy the comparison above with square
        // corners.
        QVERIFY(theme.sheetTopRadius > 0);

        // Up by half the window: held at 95 %; down by half and let go: closed.
        QQuickItem* handle = test::findItem(sheet->property("contentItem").value<QQuickItem*>(),
                                            QStringLiteral("sheetDragArea"), test::Seen::visible);
        QVERIFY(handle);
        // Worked out anew on each call, because the handle moves with the sheet.
        const auto handleAt = [&] { return handle->mapToScene(QPointF(handle->width() / 2, 12)).toPoint(); };
        QPoint at = handleAt();
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        // Ten steps of 40 instead of one jump, so that the sheet sees a drag. From 0.85 a rise of
        // 400 in 800 would give 1.35, and the share is held at 0.95.
        for (int dy = 40; dy <= 400; dy += 40) QTest::mouseMove(w, at - QPoint(0, dy));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at - QPoint(0, 400));
        QCOMPARE(sheet->property("share").toReal(), 0.95);
        QVERIFY(sheet->property("visible").toBool());
        // The sheet is taller by 0.1 of the window, so the handle is now some 80 higher than at
        // the first press.
        at = handleAt();
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        // Half the window down from 0.95 leaves about 0.45, low enough for the sheet to close on
        // release.
        for (int dy = 40; dy <= 400; dy += 40) QTest::mouseMove(w, at + QPoint(0, dy));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(0, 400));
        // The closing takes a moment after the release, so it is waited for.
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }
};

QTEST_MAIN(TestWriteOffView)
#include "tst_write_off_view.moc"
