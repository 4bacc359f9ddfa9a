// When a page host keeps the page it shows and when it builds a fresh one.

#include "routing/page_host_model.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velkaro::routing;

namespace {

// One state of the router as a host sees it.
struct RouterState {
    // True for a page shown inside the shell. A host handles only states whose value equals its
    // shellPages setting.
    bool inShell;
    QString location;
    // Tells one router from the next: a different number means that the router was replaced, even
    // if the location is the same.
    int generation;
};

}  // namespace

// Lets the list travel through a test data column. The macro specialises a template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<RouterState>)

class PageHostTest : public QObject {
    Q_OBJECT
private slots:
    // Each router state in turn; what the host does after each: B builds a page, K keeps the
    // shown one, C clears it, - does nothing (it showed nothing and shows nothing).
    void reusesPages_data() {
        QTest::addColumn<bool>("shellPages");
        QTest::addColumn<QList<RouterState>>("states");
        QTest::addColumn<QString>("steps");

        QTest::newRow("section: same location and router keeps the page")
            << true << QList<RouterState>{{true, "/inventory", 1}, {true, "/inventory", 1}} << "BK";
        QTest::newRow("section: a new router rebuilds the same location")
            << true << QList<RouterState>{{true, "/inventory", 1}, {true, "/inventory", 2}} << "BB";
        QTest::newRow("section: another location rebuilds")
            << true << QList<RouterState>{{true, "/inventory", 1}, {true, "/income", 1}} << "BB";
        QTest::newRow("outside: a new router keeps the page at its location")
            << false << QList<RouterState>{{false, "/login", 1}, {false, "/login", 2}} << "BK";
        QTest::newRow("outside: another location rebuilds")
            << false << QList<RouterState>{{false, "/login", 1}, {false, "/select-warehouse", 2}} << "BB";
        // The login page is built (B), the first shell page clears it (C), the second finds
        // nothing to clear (-), and the return to login builds again (B).
        QTest::newRow("a page of the other host clears, then coming back builds afresh")
            << false
            << QList<RouterState>{{false, "/login", 1},
                                  {true, "/dashboard", 2},
                                  {true, "/income", 2},
                                  {false, "/login", 3}}
            << "BC-B";
        QTest::newRow("section host idle while the pages are outside the shell")
            << true << QList<RouterState>{{false, "/login", 1}, {true, "/dashboard", 2}} << "-B";
    }
    void reusesPages() {
        QFETCH(bool, shellPages);
        QFETCH(QList<RouterState>, states);
        QFETCH(QString, steps);

        PageHostModel host;
        // No QML engine creates this host, so the test sets the property and then calls
        // componentComplete() itself, in the order QML would.
        host.setShellPages(shellPages);
        host.componentComplete();
        QSignalSpy built(&host, &PageHostModel::pageRequested);
        QSignalSpy cleared(&host, &PageHostModel::pageCleared);
        QString seen;
        for (const RouterState& s : states) {
            const auto before = std::pair(built.count(), cleared.count());
            // The URL and the id are both derived from the location, so the checks below notice a
            // build that carries an earlier state's page.
            const QUrl url(QStringLiteral("qrc:/page") + s.location);
            host.show(s.inShell, s.location, s.generation, url, {{QStringLiteral("id"), s.location}});
            if (built.count() > before.first) {
                seen += QLatin1Char('B');
                QCOMPARE(built.last().at(0).toUrl(), url);
                QCOMPARE(built.last().at(1).toMap().value("id").toString(), s.location);
            } else if (cleared.count() > before.second) {
                seen += QLatin1Char('C');
            } else {
                // Neither signal came. If the state is of this host's kind, the page was kept;
                // otherwise the host had nothing to clear. For a section host, a state outside the
                // shell gives '-'.
                seen += s.inShell == shellPages ? QLatin1Char('K') : QLatin1Char('-');
            }
        }
        QCOMPARE(seen, steps);
    }
};

QTEST_GUILESS_MAIN(PageHostTest)
#include "tst_page_host.moc"
