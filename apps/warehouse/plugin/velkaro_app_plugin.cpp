// The QML module's plugin: registers the module's types and gives every engine that imports it the
// program's own images ("image://velkaro/logo").

#include <QtQml/qqmlextensionplugin.h>
#include <QImageReader>
#include <QQmlEngine>
#include <QQuickImageProvider>

extern void qml_register_types_Velkaro_App();
Q_GHS_KEEP_REFERENCE(qml_register_types_Velkaro_App)

namespace {

// The logo read as the PNG it is. An Image reading the file itself lets the image reader guess its
// format, which loads every image-format plug-in (SVG's library among them) with the sign-in form.
class ProgramImages final : public QQuickImageProvider {
public:
    ProgramImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        QImage image;
        if (id == QLatin1String("logo")) {
            QImageReader reader(QStringLiteral(":/velkaro/host/velkaro.png"), "png");
            reader.setAutoDetectImageFormat(false);
            image = reader.read();
        }
        if (size) *size = image.size();
        return image;
    }
};

}  // namespace

class Velkaro_AppPlugin : public QQmlEngineExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    Velkaro_AppPlugin(QObject* parent = nullptr) : QQmlEngineExtensionPlugin(parent) {
        volatile auto registration = &qml_register_types_Velkaro_App;
        Q_UNUSED(registration)
    }

    void initializeEngine(QQmlEngine* engine, const char*) override {
        if (!engine->imageProvider(QStringLiteral("velkaro")))
            engine->addImageProvider(QStringLiteral("velkaro"), new ProgramImages);
    }
};

#include "velkaro_app_plugin.moc"
