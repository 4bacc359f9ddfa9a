#include "host_window.h"

namespace velkaro::host {

const std::vector<std::string>& NativePluginNames() {
    static const std::vector<std::string> names{
        "app_links",    "audio_playback", "file_dialogs",         "push_cloud_core",
        "gallery_save", "geolocation",    "local_authentication", "sync_sqlite_extension",
        "pdf_printing", "sqlite",         "thermal_printers",     "url_launch",
    };
    return names;
}

void RegisterNativePlugins(ViewController& controller, const std::vector<NativePlugin>& plugins) {
    for (const NativePlugin& plugin : plugins) {
        PluginRegistrar* registrar = controller.GetRegistrar(plugin.name);
        if (plugin.registerWith) plugin.registerWith(registrar);
    }
}

HostWindow::HostWindow(Platform& platform, EngineLibrary& engine, EngineProject project,
                       std::vector<NativePlugin> plugins)
    : Win32Window(platform), engine_(engine), project_(std::move(project)), plugins_(std::move(plugins)) {}

HostWindow::~HostWindow() {
    // Released here: the base's destructor can no longer reach this class's OnClosing.
    controller_.reset();
}

bool HostWindow::OnOpened() {
    if (!Win32Window::OnOpened()) return false;
    const Rect frame = ClientBounds();
    controller_.reset();
    controller_ = engine_.CreateViewController(frame.width(), frame.height(), project_);
    if (!controller_ || !controller_->HasEngine() || !controller_->HasView()) return false;
    RegisterNativePlugins(*controller_, plugins_);
    controller_->EmbedIn(Handle());
    AttachContent(controller_->NativeWindow());
    // Shown only with the application's first picture, never as an empty frame.
    controller_->OnNextFrame([this] { Reveal(); });
    // A frame must follow even when the first one was drawn before the callback was set.
    controller_->ForceRedraw();
    return true;
}

MessageResult HostWindow::HandleMessage(WindowHandle window, const Message& message) {
    if (controller_) {
        if (const std::optional<MessageResult> result = controller_->OfferMessage(window, message))
            return *result;
    }
    if (message.kind == MessageKind::FontChange && controller_) controller_->ReloadSystemFonts();
    return Win32Window::HandleMessage(window, message);
}

void HostWindow::OnClosing() {
    // Forget first: releasing the engine may deliver messages that must not see it.
    std::unique_ptr<ViewController> controller = std::move(controller_);
    controller.reset();
}

}  // namespace velkaro::host
