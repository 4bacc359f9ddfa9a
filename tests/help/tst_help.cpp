// The help centre: the counts cover every article, the search runs over every section in any letter
// case and a section choice ends it, links open only over https, and the layout switches at the wide
// width.

#include "support/screen_window.h"
#include "support/settle.h"
#include "app/provider_scope.h"
#include "config/app_config.h"
#include "screens/help/help_content.h"
#include "screens/help/help_screen_controller.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::help;

namespace {

AppConfig supportConfig(const QString& chat, const QString& page) {
    AppConfig config;
    config.supportPhone = QStringLiteral("+996 555 000 111");
    config.supportChatUrl = QUrl(chat);
    config.supportPageUrl = QUrl(page);
    return config;
}

QStringList titles(const QVariantList& articles) {
    QStringList list;
    for (const QVariant& a : articles) list << a.toMap().value(QStringLiteral("title")).toString();
    return list;
}

}  // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle("Material");
    }

    // The header counts every article of every section, whichever section is open.
    void countsCoverEverySection() {
        HelpScreenController ctl;
        QCOMPARE(ctl.categories().size(), 7);
        QCOMPARE(ctl.countsText(), QString("7 категорий · 18 подробных статей"));
        QCOMPARE(ctl.heading(), QString("Начало работы"));
        QCOMPARE(titles(ctl.articles()),
                 (QStringList{"Вход в систему и выбор склада", "Боковое меню навигации"}));
        ctl.selectCategory("settings");
        QCOMPARE(ctl.countsText(), QString("7 категорий · 18 подробных статей"));
        QCOMPARE(ctl.articles().size(), 3);
        QStringList keys;
        for (const HelpCategory& c : _helpCategories()) keys << c.key;
        QCOMPARE(keys, (QStringList{"start", "sales", "inventory", "operations", "employees", "reports", "settings"}));
    }

    // The search runs over titles and bodies of every section, in any letter case (Cyrillic too),
    // taking the text as typed.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QStringList qr{"Как пробить корзину (Чек)", "Печать чека и QR-коды",
                             "Настройка Кастомных Платёжных систем (QR)"};
        QTest::newRow("lower") << "qr" << qr;
        QTest::newRow("upper") << "QR" << qr;
        QTest::newRow("mixed") << "qR" << qr;
        QTest::newRow("cyrillic upper, title and body")
            << "ЗАРПЛАТ" << QStringList{"Боковое меню навигации", "Настройка Зарплат"};
        QTest::newRow("blank kept") << "qr код" << QStringList{};
        QTest::newRow("nothing") << "фывапролдж" << QStringList{};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        HelpScreenController ctl;
        ctl.setSearch(text);
        QCOMPARE(titles(ctl.articles()), found);
        QCOMPARE(ctl.heading(), QString("Результаты поиска (%1)").arg(found.size()));
    }

    // Choosing a section ends the search: its articles show and the search text empties.
    void categoryEndsSearch() {
        HelpScreenController ctl;
        QSignalSpy changed(&ctl, &HelpScreenController::contentChanged);
        ctl.setSearch("фывапролдж");
        QVERIFY(ctl.articles().isEmpty());
        ctl.selectCategory("reports");
        QCOMPARE(ctl.searchText(), QString());
        QCOMPARE(ctl.heading(), QString("Отчёты и Аналитика"));
        QCOMPARE(titles(ctl.articles()),
                 (QStringList{"Журнал Отчётов (Лента событий)", "Дашборд и Главная (KPI)"}));
        QCOMPARE(changed.size(), 2);
    }

    // Support links come from the configuration; only an https address with a host reaches the system.
    void linksOpenOnlyOverHttps_data() {
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("both https") << "https://chat.example.org/996555000111"
                                    << "https://social.example.org/velkaro"
                                    << QStringList{"https://chat.example.org/996555000111",
                                                   "https://social.example.org/velkaro"};
        QTest::newRow("http") << "http://chat.example.org/1" << "https://social.example.org/v"
                              << QStringList{"https://social.example.org/v"};
        QTest::newRow("script and file") << "javascript:alert(1)" << "file:///etc/passwd" << QStringList{};
        QTest::newRow("not configured") << "" << "https:///no-host" << QStringList{};
    }
    void linksOpenOnlyOverHttps() {
        QFETCH(QString, chat);
        QFETCH(QString, page);
        QFETCH(QStringList, opened);
        vx::ProviderContainer container({appConfigProvider.overrideWithValue(supportConfig(chat, page))});
        HelpScreenController ctl;
        QStringList seen;
        ctl.setLinkOpener([&seen](const QUrl& url) {
            seen << url.toString();
            return true;
        });
        ctl.attach(&container);
        QCOMPARE(ctl.supportPhone(), QString("+996 555 000 111"));
        ctl.openChat();
        ctl.openPage();
        QCOMPARE(seen, opened);
    }

    // A link the system cannot open changes nothing on the screen.
    void failedOpenDoesNothing() {
        vx::ProviderContainer container(
            {appConfigProvider.overrideWithValue(supportConfig("https://chat.example.org/1", ""))});
        HelpScreenController ctl;
        int calls = 0;
        ctl.setLinkOpener([&calls](const QUrl&) {
            ++calls;
            return false;
        });
        ctl.attach(&container);
        ctl.setSearch("qr");
        ctl.openChat();
        QCOMPARE(calls, 1);
        QCOMPARE(ctl.searchText(), QString("qr"));
    }

    // From the wide width on the screen is laid out for a computer, under it for a phone; the
    // support card is on show in both, and a tapped section empties the search field.
    void layoutByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("other");
        QTest::newRow("900") << 900 << "helpDesktopLayout" << "helpMobileLayout";
        QTest::newRow("899") << 899 << "helpMobileLayout" << "helpDesktopLayout";
        QTest::newRow("390") << 390 << "helpMobileLayout" << "helpDesktopLayout";
    }
    void layoutByWidth() {
        QFETCH(int, width);
        QFETCH(QString, layout);
        QFETCH(QString, other);
        vx::ProviderContainer container({appConfigProvider.overrideWithValue(
            supportConfig("https://chat.example.org/1", "https://social.example.org/v"))});
        ProviderScope scope(container);
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        std::unique_ptr<QObject> holder;
        QQuickWindow* window =
            test::openInWindow(engine, scope, holder, width, 800, "HelpScreen { anchors.fill: parent }");
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_VERIFY(test::shown(root, layout));
        QVERIFY(!test::findItem(root, other));
        QCOMPARE(test::findItem(root, "helpCounts")->property("text").toString(),
                 QString("7 категорий · 18 подробных статей"));
        QVERIFY(test::findItem(root, "helpSupportCard"));
        QCOMPARE(test::findItem(root, "helpSupportPhone")->property("text").toString(), QString("+996 555 000 111"));

        auto* ctl = qobject_cast<HelpScreenController*>(
            test::findItem(root, "helpScreen")->findChild<QObject*>("helpScreenController"));
        QVERIFY(ctl);
        QQuickItem* field = test::findItem(root, "helpSearchField");
        field->forceActiveFocus();
        QTest::keyClick(window, 'Q');
        QTest::keyClick(window, 'R');
        QCOMPARE(ctl->searchText(), QString("QR"));
        QTRY_COMPARE(test::findAll(root, "helpArticle").size(), 3);
        QCOMPARE(test::findItem(root, "helpHeading")->property("text").toString(), QString("Результаты поиска (3)"));

        const QList<QQuickItem*> tabs = test::findAll(root, "helpCategoryTab");
        QVERIFY(tabs.size() >= 3);
        if (width < 900) {
            // On a phone the strip scrolls sideways; the first tabs are in view.
            test::tapMiddle(window, tabs.at(1));
            QTRY_COMPARE(ctl->selectedKey(), QString("sales"));
        } else {
            QCOMPARE(tabs.size(), 7);
            test::tapMiddle(window, tabs.at(2));
            QTRY_COMPARE(ctl->selectedKey(), QString("inventory"));
        }
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!test::shown(root, "helpNothingFound"));

        ctl->setSearch("фывапролдж");
        QTRY_VERIFY(test::shown(root, "helpNothingFound"));
        QCOMPARE(test::findAll(root, "helpArticle").size(), 0);
        // On a phone the support card still closes the (empty) list.
        QVERIFY(test::shown(root, "helpSupportCard"));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
