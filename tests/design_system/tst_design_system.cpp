// The theme's two looks, the text styles with their shipped fonts, and the behaviour of
// VXButton, VXCard and VXBottomSheet as a user meets it (drawn disabled, loading, taps, brightness
// switch, a sheet's height and drag).

#include "design_system.h"
#include "steps_behind.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QFontDatabase>
#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QRawFont>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)

namespace {

QColor rgba(QRgb rgb, qreal alpha) {
    QColor c(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

// Hosts one QML snippet in a real window so mouse clicks go through Qt Quick's delivery.
struct Scene {
    QQuickView view;
    explicit Scene(const QByteArray& qml) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setColor(Qt::white);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Velkaro.DesignSystem\n" + qml,
                          QUrl(QStringLiteral("qrc:/t.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) qWarning() << component.errorString();
        view.setContent(QUrl(), nullptr, root);
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QQuickItem* root() const { return view.rootObject(); }
    template <class T = QQuickItem>
    T* find(const char* name) const {
        return root()->findChild<T*>(QLatin1String(name));
    }
    void clickCentre(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }
};

}  // namespace

class TestDesignSystem : public QObject {
    Q_OBJECT
private slots:
    // Warm-up steps yield to work queued after them: each step waits behind what was queued before
    // it ran, and a destroyed context drops the steps not yet run.
    void stepsRunBehindLaterWork() {
        QObject context;
        QStringList order;
        const auto queue = [&](const QString& name) {
            QMetaObject::invokeMethod(
                &context, [&order, name] { order << name; }, Qt::QueuedConnection);
        };
        DesignSystem::runStepsBehind(&context, {[&] {
                                                    order << "a";
                                                    queue("queued by a");
                                                },
                                                [&] { order << "b"; }, [&] { order << "c"; }});
        queue("queued after start");
        QVERIFY(order.isEmpty());
        QTRY_COMPARE(order, (QStringList{"queued after start", "a", "queued by a", "b", "c"}));

        auto* gone = new QObject;
        QStringList ran;
        DesignSystem::runStepsBehind(gone, {[&] {
                                                ran << "first";
                                                delete gone;
                                            },
                                            [&] { ran << "second"; }});
        QTest::qWait(20);
        QCOMPARE(ran, QStringList{"first"});
    }

    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        DesignSystem::loadFonts();
    }
    void init() { AppTheme::instance()->setDark(false); }

    void themes_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("scaffold");
        QTest::addColumn<QColor>("surface");
        QTest::addColumn<QColor>("raised");
        QTest::addColumn<QColor>("navIndicator");
        QTest::addColumn<QColor>("vxCardBorder");
        QTest::addColumn<QColor>("vxCardShadow");
        QTest::addColumn<qreal>("shadowOffset");
        QTest::addColumn<qreal>("shadowBlur");
        QTest::newRow("light") << false << QColor(0xF8FAFC) << QColor(0xFFFFFF) << QColor(0xF1F5F9)
                               << rgba(0x4F46E5, 0.10) << rgba(0xE2E8F0, 0.5) << rgba(0x000000, 0.03) << 12.0
                               << 24.0;
        QTest::newRow("dark") << true << QColor(0x09090B) << QColor(0x18181B) << QColor(0x27272A)
                              << rgba(0x818CF8, 0.15) << rgba(0xFFFFFF, 0.05) << rgba(0x000000, 0.40) << 8.0
                              << 16.0;
    }
    void themes() {
        QFETCH(bool, dark);
        QFETCH(QColor, scaffold);
        QFETCH(QColor, surface);
        QFETCH(QColor, raised);
        QFETCH(QColor, navIndicator);
        QFETCH(QColor, vxCardBorder);
        QFETCH(QColor, vxCardShadow);
        QFETCH(qreal, shadowOffset);
        QFETCH(qreal, shadowBlur);
        const ThemeData t = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
        QCOMPARE(t.dark, dark);
        QCOMPARE(t.scaffoldBackground, scaffold);
        QCOMPARE(t.surface, surface);
        QCOMPARE(t.surfaceContainerHighest, raised);
        QCOMPARE(t.navIndicatorColor, navIndicator);
        QCOMPARE(t.vxCardBorderColor, vxCardBorder);
        QCOMPARE(t.vxCardShadowColor, vxCardShadow);
        QCOMPARE(t.vxCardShadowOffsetY, shadowOffset);
        QCOMPARE(t.vxCardShadowBlur, shadowBlur);
        // Fixed in both looks.
        QCOMPARE(t.primary, QColor(0x4F46E5));
        QCOMPARE(t.error, QColor(0xEF4444));
        QCOMPARE(t.fontFamily, QStringLiteral("Inter"));
    }

    void switchingBrightnessRepaintsBoundViews() {
        AppTheme* theme = AppTheme::instance();
        QSignalSpy spy(theme, &AppTheme::darkChanged);
        theme->setDark(true);
        theme->setDark(true);
        QCOMPARE(spy.count(), 1);  // a setter that changes nothing stays quiet
        QCOMPARE(theme->background(), QColor(0x09090B));
        QCOMPARE(theme->foreground(), QColor(0xFAFAFA));
        QCOMPARE(theme->current().surface, QColor(0x18181B));
    }

    void textStyles_data() {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("letterSpacing");
        QTest::addColumn<qreal>("height");
        QTest::newRow("displaySmall") << AppTypography::displaySmall() << 28 << 600 << 0.0 << 1.3;
        QTest::newRow("headlineMedium") << AppTypography::headlineMedium() << 20 << 600 << 0.0 << 1.4;
        QTest::newRow("headlineSmall") << AppTypography::headlineSmall() << 18 << 600 << 0.0 << 1.4;
        QTest::newRow("bodyLarge") << AppTypography::bodyLarge() << 16 << 400 << 0.0 << 1.5;
        QTest::newRow("bodyMedium") << AppTypography::bodyMedium() << 14 << 400 << 0.0 << 1.5;
        QTest::newRow("bodySmall") << AppTypography::bodySmall() << 12 << 400 << 0.0 << 1.5;
        QTest::newRow("labelLarge") << AppTypography::labelLarge() << 14 << 600 << 0.1 << 1.4;
        QTest::newRow("labelMedium") << AppTypography::labelMedium() << 12 << 600 << 0.5 << 1.4;
        QTest::newRow("labelSmall") << AppTypography::labelSmall() << 10 << 500 << 0.5 << 1.4;
    }
    void textStyles() {
        QFETCH(TextStyle, style);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(qreal, letterSpacing);
        QFETCH(qreal, height);
        QCOMPARE(style.height, height);
        const QFont font = style.font();
        QCOMPARE(font.pixelSize(), size);
        QCOMPARE(int(font.weight()), weight);
        QCOMPARE(style.letterSpacing, letterSpacing);
        QVERIFY(qAbs(font.letterSpacing() - letterSpacing) <= 1.0 / 64);  // QFont keeps 1/64 px steps
        // The shipped file answers, not a look-alike from the system.
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Outfit"));
        QCOMPARE(int(info.weight()), weight);
        // Russian text is drawn by the named companion at the matching weight, not by whatever the
        // system offers for Cyrillic.
        const QRawFont cyrillic = QRawFont::fromFont(font, QFontDatabase::Cyrillic);
        QCOMPARE(cyrillic.familyName(), QString::fromLatin1(AppTypography::cyrillicFamily));
        QCOMPARE(int(cyrillic.weight()), weight);
        QVERIFY(cyrillic.supportsCharacter(QChar(0x0416)));  // Ж
    }

    void shippedFontsAreRegistered() {
        const QStringList families = DesignSystem::loadFonts();
        QVERIFY(families.contains(QStringLiteral("Outfit")));
        QVERIFY(families.contains(QStringLiteral("Inter")));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Inter"));
    }

    // Loading shows the spinner in place of the icon and swallows presses; without an action the
    // button is drawn disabled in every look.
    void buttonStates_data() {
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("pressRuns");
        QTest::addColumn<bool>("drawnDisabled");
        QTest::newRow("primary") << QByteArray("action: () => taps++") << false << true << true << false;
        QTest::newRow("loading") << QByteArray("action: () => taps++; loading: true") << true << false
                                 << false << false;
        for (const char* variant : {"Primary", "Outlined", "Text"})
            QTest::addRow("no action, %s", variant)
                << QByteArray("variant: VXButtonVariant.") + variant << false << true << false << true;
    }
    void buttonStates() {
        QFETCH(QByteArray, props);
        QFETCH(bool, spinner);
        QFETCH(bool, icon);
        QFETCH(bool, pressRuns);
        QFETCH(bool, drawnDisabled);
        Scene scene(
            "Item { property int taps: 0\n VXButton { objectName: 'b'; x: 20; y: 20; text: 'Сохранить';"
            " icon: 'download'; " +
            props + " } }");
        auto* button = scene.find("b");
        QVERIFY(button);
        const auto spinnerShown = [&scene] {
            auto* made = scene.find("vxButtonSpinner");
            return made && made->isVisible();
        };
        QCOMPARE(spinnerShown(), spinner);
        QCOMPARE(scene.find("vxButtonIcon")->isVisible(), icon);
        QCOMPARE(button->opacity() < 1, drawnDisabled);
        scene.clickCentre(button);
        QCOMPARE(scene.root()->property("taps").toInt(), pressRuns ? 1 : 0);
        // Turned the other way once shown: the spinner comes or goes with it, the icon the other way.
        button->setProperty("loading", !spinner);
        QCOMPARE(spinnerShown(), !spinner);
        QCOMPARE(scene.find("vxButtonIcon")->isVisible(), spinner);
    }

    void fullWidthButtonTakesTheOfferedWidth() {
        Scene scene(
            "import QtQuick.Layouts\nColumnLayout { width: 300\n"
            " VXButton { objectName: 'wide'; text: 'A'; fullWidth: true; action: () => {} }\n"
            " VXButton { objectName: 'narrow'; text: 'A'; action: () => {} } }");
        QCOMPARE(scene.find("wide")->width(), 300.0);
        QVERIFY(scene.find("narrow")->width() < 150);
    }

    void cardFollowsBrightnessAndTaps() {
        Scene scene(
            "Item { property int taps: 0\n"
            " VXCard { objectName: 'plain'; x: 10; y: 10; width: 150; Item { implicitHeight: 40 } }\n"
            " VXCard { objectName: 'tappable'; x: 200; y: 10; width: 150; tapAction: () => taps++;"
            " Item { implicitHeight: 40 } } }");
        auto* box = scene.find("plain")->findChild<QQuickItem*>(QStringLiteral("vxCardBox"));
        QCOMPARE(scene.find("plain")->height(), 72.0);  // child plus 16 on each side
        QCOMPARE(box->property("border").value<QObject*>()->property("color").value<QColor>(),
                 rgba(0xE2E8F0, 0.5));
        AppTheme::instance()->setDark(true);
        QCOMPARE(box->property("border").value<QObject*>()->property("color").value<QColor>(),
                 rgba(0xFFFFFF, 0.05));
        QCOMPARE(box->property("color").value<QColor>(), QColor(0x18181B));

        scene.clickCentre(scene.find("plain"));
        QCOMPARE(scene.root()->property("taps").toInt(), 0);
        scene.clickCentre(scene.find("tappable"));
        QCOMPARE(scene.root()->property("taps").toInt(), 1);
    }

    // A sheet sized to its content stands as tall as the content asks, never above its share of the
    // window; one that stands still keeps its height under a drag on the handle, while a draggable
    // one follows the finger.
    void bottomSheetFitsItsContent_data() {
        QTest::addColumn<bool>("draggable");
        QTest::addColumn<qreal>("fit");
        QTest::addColumn<qreal>("height");  // in a window 800 high, opened at half of it
        QTest::newRow("short form, still") << false << 300.0 << 300.0;
        QTest::newRow("long form, still") << false << 700.0 << 400.0;
        QTest::newRow("long form, dragged") << true << 700.0 << 400.0;
    }
    void bottomSheetFitsItsContent() {
        QFETCH(bool, draggable);
        QFETCH(qreal, fit);
        QFETCH(qreal, height);
        Scene scene(QByteArray("Item { VXBottomSheet { objectName: 'sheet'; openShare: 0.5; closeBelow: 0; fitHeight: ") +
                    QByteArray::number(fit) + "; draggable: " + (draggable ? "true" : "false") + " } }");
        scene.view.resize(400, 800);
        auto* sheet = scene.root()->findChild<QObject*>(QStringLiteral("sheet"));
        QVERIFY(sheet);
        QMetaObject::invokeMethod(sheet, "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("height").toReal(), height);

        auto* handle = sheet->property("contentItem").value<QQuickItem*>()->findChild<QQuickItem*>(
            QStringLiteral("sheetDragArea"));
        QVERIFY(handle);
        const QPoint at = handle->mapToScene(QPointF(handle->width() / 2, 12)).toPoint();
        QTest::mousePress(&scene.view, Qt::LeftButton, {}, at);
        for (int dy = 40; dy <= 200; dy += 40) QTest::mouseMove(&scene.view, at - QPoint(0, dy));
        QTest::mouseRelease(&scene.view, Qt::LeftButton, {}, at - QPoint(0, 200));
        QCOMPARE(sheet->property("height").toReal() > height, draggable && fit > height);
    }

    // A drawn shape that leaves the window and comes back (a dialog closed and opened again) is drawn
    // again whole, changed while away or not. Alone in the window, its new drawing lands where the old
    // one was: the case that drew from a stale list and crashed.
    void shapesComeBackWhole_data() {
        QTest::addColumn<QByteArray>("shape");
        QTest::newRow("icon") << QByteArray("VXIcon { name: 'add'; size: 40; color: top.tint }");
        QTest::newRow("spinner") << QByteArray(
            "VXSpinner { width: 40; height: 40; running: false; color: top.tint }");
        QTest::newRow("button") << QByteArray("VXButton { width: 40; height: 40; action: () => {} }");
    }
    void shapesComeBackWhole() {
        QFETCH(QByteArray, shape);
        Scene scene("Item { id: top; property color tint: 'red'\n Item { objectName: 'away'\n " + shape +
                    " } }");
        QQuickItem* away = scene.find("away");
        QVERIFY(away);
        const auto drawn = [&] {
            const QImage frame = scene.view.grabWindow();
            int painted = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) painted += frame.pixel(x, y) != qRgb(255, 255, 255);
            return painted;
        };
        const int whole = drawn();
        QVERIFY(whole > 20);
        for (int round = 0; round < 20; ++round) {
            away->setParentItem(nullptr);
            QCOMPARE(drawn(), 0);
            QTest::qWait(0);  // closed and opened again by hand, never within one pass of the event loop
            if (round % 2) scene.root()->setProperty("tint", QColor(round % 4 == 1 ? "#ff0010" : "red"));
            away->setParentItem(scene.root());
            QTRY_COMPARE(drawn(), whole);
        }
    }

    // Styles carry no colour: a label takes the colour of its surroundings.
    void textStyleKeepsSurroundingColour() {
        Scene scene(
            "import QtQuick.Controls\nimport QtQuick.Controls.Material\n"
            "Pane { Material.theme: Material.Dark\n Column {\n"
            "  Label { objectName: 'styled'; text: 'x'; font: AppTypography.bodyMedium.font }\n"
            "  Label { objectName: 'plain'; text: 'x' } } }");
        const QColor styled = scene.find("styled")->property("color").value<QColor>();
        QCOMPARE(styled, scene.find("plain")->property("color").value<QColor>());
        QVERIFY(styled.lightness() > 200);  // light text on the dark pane
    }
};

QTEST_MAIN(TestDesignSystem)
#include "tst_design_system.moc"
