#include "design_system.h"

#include "steps_behind.h"

#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QResource>
#include <QTextLayout>

#include <functional>
#include <future>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcDesign, "velkaro.design")

namespace {

quint32 readBig(const QByteArray& data, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | quint8(data.at(at + i));
    return value;
}

// Outfit has no Cyrillic letters; Manrope's are of the same geometric cut, but a step lighter at
// the same weight. So each Manrope file is registered one weight lower (Medium beside Outfit
// Regular, Bold beside Outfit SemiBold), and under a family name of its own, of the same length so
// the name table keeps its layout, so that a Manrope installed on the system never answers in its
// place. Returns the data unchanged when it is not a font this can read.
QByteArray asCyrillicCompanion(QByteArray font, int weight) {
    if (font.size() < 12) return font;
    const int tables = int(readBig(font, 4, 2));
    if (font.size() < 12 + 16 * tables) return font;
    const QByteArray from = QByteArrayLiteral("Manrope");
    const QByteArray to = QByteArray(AppTypography::cyrillicFamily);
    Q_ASSERT(from.size() == to.size());
    QByteArray fromWide, toWide;  // the UTF-16BE form the Windows name records use
    for (qsizetype i = 0; i < from.size(); ++i) {
        fromWide.append('\0').append(from.at(i));
        toWide.append('\0').append(to.at(i));
    }
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * i;
        const QByteArray tag = font.mid(record, 4);
        const qsizetype offset = readBig(font, record + 8, 4);
        const qsizetype length = readBig(font, record + 12, 4);
        if (offset + length > font.size()) return font;
        if (tag == "OS/2" && length >= 6) {
            font[offset + 4] = char(weight >> 8);  // usWeightClass
            font[offset + 5] = char(weight & 0xFF);
        } else if (tag == "name") {
            QByteArray names = font.mid(offset, length);
            names.replace(fromWide, toWide).replace(from, to);
            font.replace(offset, length, names);
        }
    }
    return font;
}

// The Cyrillic companion's files and the weight each stands in for.
int companionWeight(const QString& fileName) {
    if (fileName == QLatin1String("Manrope-Medium.ttf")) return 400;
    if (fileName == QLatin1String("Manrope-SemiBold.ttf")) return 500;
    if (fileName == QLatin1String("Manrope-Bold.ttf")) return 600;
    return 0;
}

}  // namespace

namespace DesignSystem {

namespace {

// A file of the program's resources. One stored as it is is used where it lies in the module, which is
// never unloaded: a copy would be fresh memory, and the font database keeps what it is given.
QByteArray shippedFile(const QString& path) {
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Registers the shipped files once; the font database may be used from any thread.
QStringList registerFonts() {
    QStringList loaded;
    const QDir dir(QStringLiteral(":/velkaro/fonts"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        int id = -1;
        const QByteArray data = shippedFile(dir.filePath(name));
        if (const int weight = companionWeight(name))
            id = QFontDatabase::addApplicationFontFromData(asCyrillicCompanion(data, weight));
        else if (!data.isEmpty())
            id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) {
            qCWarning(lcDesign) << "[DesignSystem] cannot load font" << name;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!loaded.contains(family)) loaded << family;
    }
    for (const char* wanted :
         {AppTheme::baseFontFamily, AppTypography::family, AppTypography::cyrillicFamily})
        if (!loaded.contains(QLatin1String(wanted)))
            qCWarning(lcDesign) << "[DesignSystem] font family missing, the system font stands in:" << wanted;
    return loaded;
}

// What waits for the registration to end: run by the thread that registered, right after it.
struct Waiting {
    std::mutex mutex;
    bool done = false;
    std::vector<std::function<void()>> calls;
};

Waiting& waiting() {
    static Waiting w;
    return w;
}

QStringList registerAndTell() {
    QStringList loaded = registerFonts();
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard lock(waiting().mutex);
        waiting().done = true;
        calls.swap(waiting().calls);
    }
    for (const auto& call : calls) call();
    return loaded;
}

// The one registration, whichever thread asks first; a second call must not register the files twice.
std::shared_future<QStringList>& registration() {
    static std::shared_future<QStringList> future;
    return future;
}

std::mutex& registrationMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_future<QStringList> startRegistration(std::launch policy) {
    const std::lock_guard lock(registrationMutex());
    if (!registration().valid()) registration() = std::async(policy, registerAndTell).share();
    return registration();
}

}  // namespace

void startLoadingFonts() {
    startRegistration(std::launch::async);
}

void prepareFonts(QQuickWindow& window, QList<QFont> fonts) {
    const QPointer<QQuickWindow> target(&window);
    // On the window's thread, once registered: a frame, then the default font and one layout a step,
    // each behind what else that thread has queued, so the QML loader's calls into it wait for one
    // step at most, not for all of them.
    auto afterRegistration = [target, fonts = std::move(fonts)] {
        if (!target) return;
        QObject::connect(
            target.data(), &QQuickWindow::frameSwapped, target.data(),
            [target, fonts] {
                const auto layOut = [](const QFont& font) {
                    QTextLayout layout(QStringLiteral("Aa \u0410\u0430"), font);
                    layout.beginLayout();
                    layout.createLine();
                    layout.endLayout();
                };
                // The default font is read once loadFonts() has set it.
                std::vector<std::function<void()>> steps{[] { loadFonts(); },
                                                         [layOut] { layOut(QGuiApplication::font()); }};
                for (const QFont& font : fonts) steps.emplace_back([layOut, font] { layOut(font); });
                runStepsBehind(target.data(), std::move(steps));
            },
            Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
        target->update();
    };
    auto post = [afterRegistration] {
        QMetaObject::invokeMethod(qApp, afterRegistration, Qt::QueuedConnection);
    };
    std::unique_lock lock(waiting().mutex);
    if (!waiting().done) {
        waiting().calls.push_back(std::move(post));
        return;
    }
    lock.unlock();
    post();
}

QFont materialFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Roboto")});
    font.setPixelSize(pixelSize);
    return font;
}

QStringList loadFonts() {
    static bool defaultSet = false;
    const QStringList loaded = startRegistration(std::launch::deferred).get();
    if (defaultSet) return loaded;
    defaultSet = true;
    QFont base(QString::fromLatin1(AppTheme::baseFontFamily));
    base.setWeight(QFont::Normal);
    QGuiApplication::setFont(base);
    return loaded;
}

}  // namespace DesignSystem
