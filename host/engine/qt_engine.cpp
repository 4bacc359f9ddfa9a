#include "qt_engine.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <cstdio>

Q_LOGGING_CATEGORY(lcHostEngine, "velkaro.host.engine", QtInfoMsg)
// Off unless asked for ("velkaro.host.startup.info=true"); the start-up benchmark reads it.
Q_LOGGING_CATEGORY(lcHostStartup, "velkaro.host.startup", QtWarningMsg)

namespace velkaro::host {

namespace {

// The module lives until the process ends, as the engine keeps it: it is loaded once and never unloaded.
QLibrary* LoadModule(const QString& path) {
    static std::map<QString, QLibrary*> loaded;
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    auto* library = new QLibrary(path);
    if (!library->load()) {
        qCWarning(lcHostEngine) << "cannot load the application module" << path << library->errorString();
        delete library;
        return nullptr;
    }
    loaded.emplace(path, library);
    return library;
}

QString ResolveBesideProgram(const std::string& relative) {
    QString path = QString::fromStdString(relative);
    path.replace(u'\\', u'/');
    if (QFileInfo(path).isAbsolute()) return path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

}  // namespace

QtViewController::QtViewController(int width, int height, const EngineProject& project,
                                   ServiceRegistry& registry)
    : registry_(registry) {
    QLibrary* module = LoadModule(ResolveBesideProgram(project.moduleFile));
    if (!module) return;
    auto entry = reinterpret_cast<AppEntry>(module->resolve(kAppEntrySymbol));
    if (!entry) {
        qCWarning(lcHostEngine) << "the application module has no entry" << kAppEntrySymbol;
        return;
    }
    // Qt Quick bundles its QML and uses the system's ICU, so the assets folder and the ICU file are
    // only reported; the module's own resources carry its views.
    qCDebug(lcHostEngine) << "assets" << ResolveBesideProgram(project.assetsDirectory) << "icu"
                          << ResolveBesideProgram(project.icuDataFile);

    auto* view = new QQuickWindow;
    view->setFlag(Qt::FramelessWindowHint);
    const qreal ratio =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    view->resize(qMax(1, int(width / ratio)), qMax(1, int(height / ratio)));
    view_ = view;

    context_.window = view;
    for (const std::string& argument : project.entrypointArguments)
        context_.arguments << QString::fromStdString(argument);
    context_.services = &registry_;
    if (entry(&context_) != 0) {
        qCWarning(lcHostEngine) << "the application module could not start";
        delete view_.data();
        return;
    }
    entry_ = entry;
}

QtViewController::~QtViewController() {
    frameActions_.clear();
    delete view_.data();
    // Only Qt's record of the host window goes; the window itself belongs to the host.
    delete host_.data();
}

bool QtViewController::EmbedIn(WindowHandle parent) {
#ifdef Q_OS_WIN
    if (!view_ || !parent) return false;
    // Qt is told who the parent is, so it makes the view a child window itself and knows where it lies:
    // focus and activation stay with the host's top-level window, popups open at the right place on
    // screen. The view keeps its size until the host fits it to the client area.
    host_ = QWindow::fromWinId(reinterpret_cast<WId>(parent));
    view_->setFlag(Qt::FramelessWindowHint, false);
    view_->setParent(host_);
    view_->show();
    return true;
#else
    // The POSIX layer is Qt's own window system and parents the QWindow itself.
    (void)parent;
    return false;
#endif
}

ContentHandle QtViewController::NativeWindow() {
    if (!view_) return nullptr;
#ifdef Q_OS_WIN
    // The Win32 layer places the view by its window handle.
    return reinterpret_cast<ContentHandle>(view_->winId());
#else
    // The POSIX layer is Qt's own window system and places the QWindow itself.
    return view_.data();
#endif
}

std::optional<MessageResult> QtViewController::OfferMessage(WindowHandle, const Message&) {
    // Qt delivers the view's own input straight to it; top-level messages are left to the host.
    return std::nullopt;
}

void QtViewController::ReloadSystemFonts() {
    // Qt refreshes its font database on the system's notice; texts are laid out anew on this event.
    if (view_) QCoreApplication::postEvent(qApp, new QEvent(QEvent::ApplicationFontChange));
}

void QtViewController::OnNextFrame(std::function<void()> action) {
    if (!view_) return;
    frameActions_.push_back(std::move(action));
    if (frameActions_.size() > 1) return;
    QObject::connect(
        view_.data(), &QQuickWindow::frameSwapped, view_.data(), [this] { RunFrameActions(); },
        Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
}

void QtViewController::ForceRedraw() {
    if (!view_) return;
    if (view_->isExposed()) {
        view_->update();
        return;
    }
    // A hidden window is not drawn by the render loop. Drawing it off screen would build a renderer
    // of its own for one picture of a still empty window, and drop it. The window is shown instead
    // once the module has put its first view in it, so its first frame on screen is that view; a
    // module that takes too long gets its window shown without.
    if (revealPending_) return;
    revealPending_ = true;
    QQuickItem* content = view_->contentItem();
    if (!content->childItems().isEmpty()) {
        QTimer::singleShot(0, view_.data(), [this] { RevealWithContent(); });
        return;
    }
    // Queued: the view is put in while it is still being built; it is complete by the next turn.
    contentArrived_ = QObject::connect(
        content, &QQuickItem::childrenChanged, view_.data(), [this] { RevealWithContent(); },
        Qt::QueuedConnection);
    QTimer::singleShot(kContentWaitMs, view_.data(), [this] { RevealWithContent(); });
}

void QtViewController::RevealWithContent() {
    QObject::disconnect(contentArrived_);
    if (!revealPending_) return;
    revealPending_ = false;
    if (!view_ || frameActions_.empty()) return;
    if (view_->isExposed()) {
        view_->update();
        return;
    }
    RunFrameActions();
}

void QtViewController::RunFrameActions() {
    std::vector<std::function<void()>> actions;
    actions.swap(frameActions_);
    for (auto& action : actions) action();
    if (lcHostStartup().isInfoEnabled() && view_ && !firstFrameReported_) {
        firstFrameReported_ = true;
        QObject::connect(
            view_.data(), &QQuickWindow::frameSwapped, view_.data(),
            [] { qCInfo(lcHostStartup) << "first frame on screen"; }, Qt::SingleShotConnection);
    }
}

PluginRegistrar* QtViewController::GetRegistrar(const std::string& pluginName) {
    auto& registrar = registrars_[pluginName];
    if (!registrar) registrar = std::make_unique<QtPluginRegistrar>(pluginName, registry_);
    return registrar.get();
}

QtEngineLibrary::QtEngineLibrary(int& argc, char** argv) : argc_(argc), argv_(argv) {}

QtEngineLibrary::~QtEngineLibrary() = default;

std::unique_ptr<ViewController> QtEngineLibrary::CreateViewController(int width, int height,
                                                                      const EngineProject& project) {
    if (!QGuiApplication::instance()) {
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        // The host ends the loop when its window is destroyed. Qt sees the view only as a child window,
        // so the last top-level window it knows of is a dialog, whose closing must not end the program.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    return std::make_unique<QtViewController>(width, height, project, registry_);
}

std::optional<int> QtEngineLibrary::RunEventLoop() {
#ifdef Q_OS_WIN
    // Qt's loop dispatches the host window's messages to its window procedure as well, and runs what
    // Qt defers (posted events, deleteLater, its timers). The thread's quit message ends it with 0,
    // the only code the host posts.
    if (!QGuiApplication::instance()) return std::nullopt;
    return QGuiApplication::exec();
#else
    // The POSIX platform's loop is Qt's already.
    return std::nullopt;
#endif
}

void QtEngineLibrary::ResyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace velkaro::host
