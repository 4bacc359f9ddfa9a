#include "posix_platform.h"

#include "core/win32_window.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLoggingCategory>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

Q_LOGGING_CATEGORY(lcHostPlatform, "velkaro.host.platform", QtInfoMsg)

namespace velkaro::host {

namespace {

const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalSettings = "org.freedesktop.portal.Settings";
const char* const kAppearance = "org.freedesktop.appearance";
const char* const kColorScheme = "color-scheme";

TopLevelWindow* TopLevel(WindowHandle window) {
    return static_cast<TopLevelWindow*>(window);
}
QWindow* ContentWindow(ContentHandle content) {
    return static_cast<QWindow*>(content);
}

// Physical pixels of the platform layer's interface to Qt's device-independent pixels and back.
QRect ToLogical(const Rect& r, qreal ratio) {
    return QRect(int(r.left / ratio), int(r.top / ratio), int(r.width() / ratio), int(r.height() / ratio));
}

qreal RatioAt(const QPoint& physical) {
    QScreen* screen = QGuiApplication::screenAt(physical);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Only a bus the session already has: asking for one otherwise may start a bus daemon.
bool SessionBusExists() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

std::optional<std::uint32_t> UnwrapUInt(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::uint32_t> AppModeFromPortalColorScheme(std::optional<std::uint32_t> value) {
    if (!value) return std::nullopt;
    switch (*value) {
        case 1:
            return 0u;
        case 0:
        case 2:
            return 1u;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint32_t> AppModeFromSettingsOutput(const QString& output) {
    const QString value = output.trimmed();
    if (value == u"'prefer-dark'") return 0u;
    if (value == u"'default'" || value == u"'prefer-light'") return 1u;
    return std::nullopt;
}

TopLevelWindow::TopLevelWindow(Win32Window* owner) : owner_(owner) {
    setSurfaceType(QSurface::RasterSurface);
}

void TopLevelWindow::Dispatch(const Message& message) {
    if (owner_) owner_->HandleMessage(this, message);
}

bool TopLevelWindow::event(QEvent* event) {
    Message message;
    message.id = event->type();
    message.native = event;
    switch (event->type()) {
        case QEvent::Close: {
            // Closing destroys the window, as the window system does by default.
            event->accept();
            if (Win32Window* owner = owner_) {
                owner_ = nullptr;
                message.kind = MessageKind::Destroy;
                owner->HandleMessage(this, message);
            }
            destroy();
            deleteLater();
            return true;
        }
        case QEvent::Resize:
            message.kind = MessageKind::Size;
            break;
        case QEvent::FocusIn:
            message.kind = MessageKind::Activate;
            break;
        case QEvent::ThemeChange:
            message.kind = MessageKind::ColorizationChanged;
            break;
        default:
            break;
    }
    if (!owner_) return QWindow::event(event);
    return owner_->HandleMessage(this, message) != 0 || message.kind != MessageKind::Other;
}

PosixPlatform::PosixPlatform(int& argc, char** argv) {
    // Not a widget application: the system print dialog is a program of its own (data/print-dialog).
    if (!QGuiApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc, argv);
    // The host ends its loop itself when its window is destroyed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

PosixPlatform::~PosixPlatform() = default;

bool PosixPlatform::AttachParentConsole() {
    // A POSIX process already writes to the terminal (or whatever) its parent gave it.
    return true;
}

bool PosixPlatform::DebuggerPresent() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toInt() != 0;
    }
    return false;
}

void PosixPlatform::DuplicateStandardOutput(StandardStream stream) {
    std::fflush(nullptr);
    ::dup2(::fileno(stdout), stream == StandardStream::Output ? 1 : 2);
}

void PosixPlatform::SyncRuntimeStreams() {
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}

std::optional<std::vector<std::u16string>> PosixPlatform::SplitCommandLine() {
    if (!QCoreApplication::instance()) return std::nullopt;
    std::vector<std::u16string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.emplace_back(reinterpret_cast<const char16_t*>(argument.utf16()), argument.size());
    return arguments;
}

void PosixPlatform::RegisterWindowClass() {
    // The class's icon: every window of the program carries it. Read as the PNG it is: guessing its
    // format would load every image and icon plug-in at start.
    QImageReader reader(QStringLiteral(":/velkaro/host/velkaro.png"), "png");
    reader.setAutoDetectImageFormat(false);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}

int PosixPlatform::MonitorDpiNear(Point point) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? qRound(96 * screen->devicePixelRatio()) : 96;
}

WindowHandle PosixPlatform::CreateTopLevel(const std::string& title, Rect bounds, Win32Window* owner) {
    auto* window = new TopLevelWindow(owner);
    window->setTitle(QString::fromStdString(title));
    // Qt places the client area; the frame around it is the window manager's.
    window->setGeometry(ToLogical(bounds, RatioAt(QPoint(bounds.left, bounds.top))));
    window->create();
    if (!window->handle()) {
        window->Detach();
        delete window;
        return nullptr;
    }
    if (owner) owner->AdoptHandle(window);
    WatchColorScheme();
    return window;
}

void PosixPlatform::DestroyTopLevel(WindowHandle handle) {
    TopLevelWindow* window = TopLevel(handle);
    if (Win32Window* owner = window->Owner()) {
        window->Detach();
        Message message;
        message.kind = MessageKind::Destroy;
        owner->HandleMessage(window, message);
    }
    window->destroy();
    window->deleteLater();
}

void PosixPlatform::ShowNormal(WindowHandle window) {
    TopLevel(window)->showNormal();
}

Rect PosixPlatform::ClientRect(WindowHandle handle) {
    const TopLevelWindow* window = TopLevel(handle);
    const qreal ratio = window->devicePixelRatio();
    return Rect{0, 0, int(window->width() * ratio), int(window->height() * ratio)};
}

void PosixPlatform::MoveTopLevel(WindowHandle handle, Rect bounds) {
    TopLevel(handle)->setGeometry(ToLogical(bounds, TopLevel(handle)->devicePixelRatio()));
}

void PosixPlatform::SetContentParent(ContentHandle content, WindowHandle parent) {
    QWindow* child = ContentWindow(content);
    TopLevelWindow* window = TopLevel(parent);
    // The view is made at the client area's size; a view that differs was sized by the module (the
    // screenshot tool chooses its layout this way), so the window takes that size before the view
    // is fitted to it.
    const QSize asked = child->size();
    if (std::abs(asked.width() - window->width()) > 1 || std::abs(asked.height() - window->height()) > 1)
        window->resize(asked);
    child->setParent(window);
    child->setVisible(true);
}

void PosixPlatform::MoveContent(ContentHandle content, Rect bounds, bool repaint) {
    QWindow* child = ContentWindow(content);
    const qreal ratio = child->parent() ? child->parent()->devicePixelRatio() : child->devicePixelRatio();
    child->setGeometry(ToLogical(bounds, ratio));
    if (repaint) child->requestUpdate();
}

void PosixPlatform::FocusContent(ContentHandle content) {
    ContentWindow(content)->requestActivate();
}

std::optional<std::uint32_t> PosixPlatform::ReadAppsUseLightTheme() {
    // Never waited for: asking the portal or starting the settings tool would hold the window (and
    // the start) for as long as they take. The last answer is returned and a fresh one is asked for;
    // when it differs, it is applied as a colour-scheme change.
    if (!answering_) LookUpColorScheme();
    return appMode_;
}

void PosixPlatform::LookUpColorScheme() {
    if (lookingUp_) return;
    lookingUp_ = true;
    if (!SessionBusExists()) {
        AskSettingsTool();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        AskSettingsTool();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, "Read");
    call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 500), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        std::optional<std::uint32_t> mode;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            mode = AppModeFromPortalColorScheme(UnwrapUInt(reply.arguments().first()));
        if (mode)
            ColorSchemeAnswered(mode);
        else
            AskSettingsTool();
    });
}

void PosixPlatform::AskSettingsTool() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) {
        ColorSchemeAnswered(std::nullopt);
        return;
    }
    auto* process = new QProcess(this);
    process->setStandardErrorFile(QProcess::nullDevice());
    // A tool that hangs is given up on, as a missing one is.
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [process] { process->kill(); });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        std::optional<std::uint32_t> mode;
        if (status == QProcess::NormalExit && code == 0)
            mode = AppModeFromSettingsOutput(QString::fromUtf8(process->readAllStandardOutput()));
        ColorSchemeAnswered(mode);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the others end in finished()
        process->deleteLater();
        ColorSchemeAnswered(std::nullopt);
    });
    limit->start(1500);
    process->start(tool, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                          QString::fromLatin1(kColorScheme)});
}

void PosixPlatform::ColorSchemeAnswered(std::optional<std::uint32_t> mode) {
    lookingUp_ = false;
    if (!mode || mode == appMode_) return;
    appMode_ = mode;
    // Applied as the desktop's own change would be; the read this makes takes the answer as it is.
    answering_ = true;
    DispatchColorSchemeChange();
    answering_ = false;
}

void PosixPlatform::DispatchColorSchemeChange() {
    Message message;
    message.kind = MessageKind::ColorizationChanged;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* topLevel = qobject_cast<TopLevelWindow*>(window)) topLevel->Dispatch(message);
    }
}

void PosixPlatform::SetDarkTitleBar(WindowHandle handle, bool dark) {
    // On X11 the window manager draws the title bar and takes the theme variant from this property.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    auto intern = [connection](const char* name) -> xcb_atom_t {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    };
    const xcb_atom_t variant = intern("_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = intern("UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const char* value = dark ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(TopLevel(handle)->winId()), variant,
                        utf8, 8, std::strlen(value), value);
    xcb_flush(connection);
    qCDebug(lcHostPlatform) << "title bar" << value;
}

MessageResult PosixPlatform::DefaultProcedure(WindowHandle window, const Message& message) {
    if (!message.native) return 0;
    return TopLevel(window)->DefaultEvent(static_cast<QEvent*>(message.native)) ? 1 : 0;
}

void PosixPlatform::PostQuit(int code) {
    QCoreApplication::exit(code);
}

int PosixPlatform::RunMessageLoop() {
    return QGuiApplication::exec();
}

void PosixPlatform::WatchColorScheme() {
    if (watching_ || !SessionBusExists()) return;
    watching_ = true;
    QDBusConnection::sessionBus().connect(kPortalService, kPortalPath, kPortalSettings, "SettingChanged",
                                          this, SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

void PosixPlatform::onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != QLatin1String(kAppearance) || key != QLatin1String(kColorScheme)) return;
    // The notice carries the new value; without a readable one, the desktop is asked again.
    if (const auto mode = AppModeFromPortalColorScheme(UnwrapUInt(value.variant()))) {
        appMode_ = mode;
        answering_ = true;
        DispatchColorSchemeChange();
        answering_ = false;
    } else {
        LookUpColorScheme();
    }
}

}  // namespace velkaro::host
