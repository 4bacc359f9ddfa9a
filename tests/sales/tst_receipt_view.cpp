// The receipt dialog under a scope, offscreen, after a checkout through the sale screen: the card
// draws the receipt's lines at 80 and 58 mm; "В галерею" writes a picture of the card's size where
// the save dialog says and nothing named "receipt_<N>.png" in the shared temporary folder, a
// cancelled save is silent; "Печать" to a thermal printer that refuses shows "Ошибка печати" on a
// wide window and nothing on a narrow one, whose cart sheet closes; the sale stays posted.

#include "support/screen_window.h"
#include "sales_fixture.h"
#include "support/settle.h"
#include "app/provider_scope.h"
#include "providers/cart_provider.h"
#include "providers/printer_services_provider.h"
#include "providers/receipt_settings_provider.h"
#include "screens/sales/sales_cart_pane_controller.h"
#include "screens/sales/sales_screen_controller.h"
#include "services/printing/thermal_printer_service.h"
#include "utils/export_helper.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::sales;
using namespace sales_fixture;
using namespace std::chrono_literals;

namespace {

using test::findItem;
using test::shown;

// The card's drawn lines top to bottom, a row's sides joined by " | ".
void drawnLines(QQuickItem* item, QStringList& out) {
    if (!item->isVisible()) return;
    const QString name = item->objectName();
    const QString text = item->property("text").toString();
    if (name == QLatin1String("receiptLine") || name == QLatin1String("receiptRowLeft")) out << text;
    if (name == QLatin1String("receiptRowRight")) out.last() += QStringLiteral(" | ") + text;
    for (QQuickItem* child : item->childItems()) drawnLines(child, out);
}

void click(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

class AnsweringSaveDialog : public SaveFileDialog {
public:
    explicit AnsweringSaveDialog(QString answer) : m_answer(std::move(answer)) {}
    QCoro::Task<QString> getSaveFileName(QObject*, QString title, QString suggestedName, QString extension) override {
        asked << QStringList{title, suggestedName, extension};
        QString path = m_answer;  // a copy: the coroutine library moves from what it returns
        co_return path;
    }
    QList<QStringList> asked;

private:
    QString m_answer;
};

// Warnings of a failed thermal connection, counted, so a test can wait for the print to have failed.
int g_connectErrors = 0;
QtMessageHandler g_previousHandler = nullptr;
void countConnectErrors(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("ThermalPrinter connect error"))) {
        ++g_connectErrors;
        return;
    }
    if (g_previousHandler) g_previousHandler(type, context, message);
}

}  // namespace

class TestReceiptView : public QObject {
    Q_OBJECT

    std::unique_ptr<ThermalPrinterService> m_thermal;
    std::unique_ptr<Scope> m_data;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
    QStringList m_messages;

    vx::ProviderContainer& c() { return m_data->c(); }
    int sales() { return runTask(m_data->db->get(QStringLiteral("SELECT COUNT(*) AS n FROM sales"))).value("n").toInt(); }

    QQuickWindow* open(int width, int height) {
        m_window.reset();
        return test::openInWindow(*m_engine, *m_scope, m_window, width, height, "SalesScreen { anchors.fill: parent }");
    }

    // Three of the milk at 333.5, 10 % off, paid by the method named "qr", checked out with the pay
    // button (in the cart sheet on a narrow window); the receipt dialog is then open.
    ReceiptDialogController* checkout(QQuickWindow* window, bool narrow) {
        auto* screen = m_window->findChild<SalesScreenController*>();
        if (!QTest::qWaitFor([&] { return screen && screen->productStatus() == SalesScreenController::Ready; }))
            return nullptr;
        for (int i = 0; i < 3; ++i) screen->tapProduct(0);
        c().setState(globalDiscountProvider, std::optional<Discount>(Discount{DiscountType::percentage, 10}));
        c().setState(paymentMethodProvider, QStringLiteral("m-qr"));
        QQuickItem* root = window->contentItem();
        if (narrow) {
            if (!QTest::qWaitFor([&] { return shown(root, "cartBar"); })) return nullptr;
            click(window, findItem(root, "cartBar"));
        }
        if (!QTest::qWaitFor([&] { return shown(root, "payButton"); })) return nullptr;
        if (!QTest::qWaitFor([&] { return test::settledForTap(m_window.get(), findItem(root, "payButton")); }))
            return nullptr;
        click(window, findItem(root, "payButton"));
        if (!QTest::qWaitFor([&] { return shown(root, "receiptCard"); }) || sales() != 1) return nullptr;
        if (!QTest::qWaitFor([&] { return test::settledForTap(m_window.get(), findItem(root, "receiptCard")); }))
            return nullptr;
        auto* pane = m_window->findChild<SalesCartPaneController*>();
        return pane ? pane->receiptDialog() : nullptr;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle("Material");
        g_previousHandler = qInstallMessageHandler(countConnectErrors);
        connect(&testing::snackBars(), &SnackBarService::changed, this, [this] {
            if (testing::snackBars().isVisible() && m_messages.value(m_messages.size() - 1) != testing::snackBars().message())
                m_messages << testing::snackBars().message();
        });
    }

    void init() {
        quint16 refusing = 0;
        {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            refusing = server.serverPort();
        }
        m_thermal = std::make_unique<ThermalPrinterService>(ThermalConnectOptions{.networkPort = refusing});
        m_data = std::make_unique<Scope>(QStringList{product("p1", "Молоко", "", "4600001", 5, 333.5, 0)}, false,
                                         QStringLiteral("w1"),
                                         std::vector<vx::Override>{thermalPrinterServiceProvider.overrideWithValue(m_thermal.get())});
        Preferences& prefs = *m_data->preferences;
        prefs.setString(QLatin1String(PrinterSettingsNotifier::kPrinterKey), QStringLiteral("127.0.0.1"));
        prefs.setBool(QLatin1String(PrinterSettingsNotifier::kIsThermalKey), true);
        prefs.setInt(QLatin1String(PrinterSettingsNotifier::kThermalTypeKey), int(ThermalPrinterKind::network));
        c().setState(pinnedMethods, PaymentMethodsState::data({method("m-qr", "qr")}));
        m_scope = std::make_unique<ProviderScope>(c());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath("qrc:/qt/qml");
        m_messages.clear();
    }

    void cleanup() {
        ExportHelper::setSaveFileDialog(nullptr);
        m_window.reset();
        m_engine.reset();
        m_scope.reset();
        m_data.reset();
        m_thermal.reset();
    }

    void wideWindow() {
        QQuickWindow* window = open(1280, 800);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        ReceiptDialogController* receipt = checkout(window, false);
        QVERIFY(receipt);

        // The card as the receipt lays it out, 300 wide on 80 mm paper.
        QQuickItem* card = findItem(root, "receiptCard");
        QCOMPARE(card->width(), 300.0);
        QStringList lines;
        drawnLines(card, lines);
        QCOMPARE(lines, receiptCardText(receipt->cardLines()));
        for (const QString line : {"Тест", "г. Бишкек", "Кассир: Владелец", "Молоко x3 | сом 1 001",
                                    "Скидка: | -сом 100", "ИТОГО: | сом 900", "Оплата: QR / Элсом",
                                    "Спасибо за покупку!"})
            QVERIFY2(lines.contains(line), qPrintable(line + " in\n" + lines.join('\n')));

        // "В галерею": the picture where the dialog says, the dialog still open.
        QTemporaryDir chosen;
        const QString path = chosen.filePath("kassa.png");
        const QString shared = QDir::temp().filePath(receipt->fileName());
        auto answer = std::make_shared<AnsweringSaveDialog>(path);
        ExportHelper::setSaveFileDialog(answer);
        m_messages.clear();
        click(window, findItem(root, "receiptSave"));
        QVERIFY(settle(*receipt));
        QCOMPARE(m_messages, (QStringList{"Сохранение чека...", "Чек сохранен в: " + path}));
        QCOMPARE(answer->asked, (QList<QStringList>{{"Сохранить чек как", receipt->fileName(), "png"}}));
        const QImage picture(path);
        QCOMPARE(picture.size(), (card->size() * window->effectiveDevicePixelRatio()).toSize());
        QVERIFY(!QFile::exists(shared));
        QVERIFY(shown(root, "receiptCard"));

        // A cancelled save dialog ends the action silently.
        ExportHelper::setSaveFileDialog(std::make_shared<AnsweringSaveDialog>(QString()));
        m_messages.clear();
        click(window, findItem(root, "receiptSave"));
        QVERIFY(settle(*receipt));
        QCOMPARE(m_messages, QStringList{"Сохранение чека..."});

        // "Печать" to a thermal printer that refuses: the dialog closes, the error shows, the sale stays.
        m_messages.clear();
        click(window, findItem(root, "receiptPrint"));
        QTRY_VERIFY(!shown(root, "receiptCard"));
        QVERIFY(settle(*receipt));
        QCOMPARE(m_messages, QStringList{"Ошибка печати"});
        QCOMPARE(sales(), 1);
        QVERIFY(shown(root, "salesCartPane"));
    }

    void narrowWindow() {
        ReceiptConfig narrowPaper;
        narrowPaper.paperWidth = 58;
        runTask(c().notifier(receiptConfigProvider)->updateConfig(narrowPaper));
        QQuickWindow* window = open(390, 844);
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(checkout(window, true));
        QQuickItem* card = findItem(root, "receiptCard");
        QCOMPARE(card->width(), 220.0);
        QVERIFY(card->mapToScene(QPointF(card->width(), 0)).x() <= 390);
        for (const char* name : {"receiptClose", "receiptSave", "receiptPrint"}) {
            QQuickItem* button = findItem(root, name);
            const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(box.left() >= 0 && box.right() <= 390 && box.bottom() <= 844, name);
        }

        // The dialog and the cart sheet close; the failed print shows nothing; the sale stays.
        const int errorsBefore = g_connectErrors;
        m_messages.clear();
        click(window, findItem(root, "receiptPrint"));
        QTRY_VERIFY(!shown(root, "receiptCard"));
        QTRY_VERIFY(!shown(root, "payButton"));
        QTRY_VERIFY(g_connectErrors > errorsBefore);
        QTest::qWait(100);
        QVERIFY2(!m_messages.contains("Ошибка печати"), qPrintable(m_messages.join('\n')));
        QCOMPARE(sales(), 1);
    }
};

QTEST_MAIN(TestReceiptView)
#include "tst_receipt_view.moc"
