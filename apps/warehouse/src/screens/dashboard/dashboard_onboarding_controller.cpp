/*
 * Runs a short step-by-step guide over the dashboard until it has been marked as seen. The
 * controller and its view take turns: next or finish requests a fade-out, the view reports its end
 * through fadedOut, and only then does the step change or the guide disappear. m_leaving remembers
 * between the two what the fade was for.
 */
#include "screens/dashboard/dashboard_onboarding_controller.h"

#include "app/error_hooks.h"
#include "providers/preferences_provider.h"

#include <array>
#include <exception>
#include <utility>

namespace velkaro::dashboard {

namespace {

// The colour is written as 0xAARRGGBB, and align is a plain name handed to the view.
struct Step {
    const char* title;
    const char* description;
    const char* icon;
    QRgb color;
    const char* align;
};

// stepCount and the wording of the last button follow from this array's size, so adding a step
// needs no other change here.
const std::array<Step, 3> kSteps{{
    {"Добро пожаловать!",
     "Это ваш умный Дашборд. Здесь вы видите выручку, продажи и средний чек в реальном времени.",
     "dashboard_customize", 0xFF4F46E5, "center"},
    {"4 Зоны Остатков",
     "Мы разделили товары: Красный (критично), Желтый (внимание), Зеленый (норма), Синий (много). "
     "Удобно следить за складом.",
     "inventory", 0xFFF59E0B, "bottomRight"},
    {"Быстрые операции",
     "Все нужные действия под рукой: продажа, приход, перемещение и ревизия. Начните работу прямо сейчас!",
     "bolt", 0xFF10B981, "centerLeft"},
}};

}  // namespace

DashboardOnboardingController::DashboardOnboardingController(QObject* parent) : ScreenController(parent) {}

void DashboardOnboardingController::attached(vx::ProviderContainer* container) {
    bool done = true;  // a store that cannot be read keeps the guide away this time
    try {
        // A readable store without the key means the guide was not seen yet, so it is shown.
        if (Preferences* prefs = container->read(sharedPreferencesProvider))
            done = prefs->getBool(QString::fromLatin1(kPreferenceKey)).value_or(false);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "dashboard guide: preferences unavailable:" << e.what();
    }
    if (done) return;
    // Set before the signals, because next and finish ignore calls while the guide is not shown.
    m_shown = true;
    emit shownChanged();
    emit fadeInRequested();
}

int DashboardOnboardingController::stepCount() const {
    return static_cast<int>(kSteps.size());
}

QString DashboardOnboardingController::title() const {
    return QString::fromUtf8(kSteps[m_step].title);
}

QString DashboardOnboardingController::description() const {
    return QString::fromUtf8(kSteps[m_step].description);
}

QString DashboardOnboardingController::icon() const {
    return QString::fromLatin1(kSteps[m_step].icon);
}

QColor DashboardOnboardingController::color() const {
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(kSteps[m_step].color);
}

QString DashboardOnboardingController::align() const {
    return QString::fromLatin1(kSteps[m_step].align);
}

QString DashboardOnboardingController::stepText() const {
    // The index counts from 0 and the text from 1: the first step reads "Шаг 1 из 3".
    return QStringLiteral("Шаг %1 из %2").arg(m_step + 1).arg(stepCount());
}

QString DashboardOnboardingController::buttonText() const {
    return m_step + 1 == stepCount() ? QStringLiteral("Понятно") : QStringLiteral("Далее");
}

void DashboardOnboardingController::next() {
    // Once finishing has begun, a further press must not turn the closing fade back into a step
    // change.
    if (!m_shown || m_leaving == Leaving::Finished) return;
    if (m_step + 1 >= stepCount()) {
        finish();
        return;
    }
    // A press while the step already fades out restarts that fade; its end still advances once.
    m_leaving = Leaving::ToNextStep;
    emit fadeOutRequested();
}

// Can be called on any step, and overrides a step change that is still fading out. The flag is
// stored before the fade, so closing the application during it does not bring the guide back; a
// failed write is only logged and the guide still closes.
void DashboardOnboardingController::finish() {
    if (!m_shown || m_leaving == Leaving::Finished) return;
    try {
        if (Preferences* prefs = m_container ? m_container->read(sharedPreferencesProvider) : nullptr)
            prefs->setBool(QString::fromLatin1(kPreferenceKey), true);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "dashboard guide: cannot store that it was seen:" << e.what();
    }
    m_leaving = Leaving::Finished;
    emit fadeOutRequested();
}

void DashboardOnboardingController::fadedOut() {
    // The reason is cleared before anything is emitted, so a repeated report of the same fade does
    // nothing, and a handler that starts a new fade does not have its reason wiped.
    const Leaving leaving = std::exchange(m_leaving, Leaving::None);
    if (leaving == Leaving::ToNextStep) {
        // The bound keeps m_step a valid index into kSteps, which the text getters read unchecked.
        if (m_step + 1 < stepCount()) ++m_step;
        emit stepChanged();
        emit fadeInRequested();
    } else if (leaving == Leaving::Finished) {
        m_shown = false;
        emit shownChanged();
    }
}

}  // namespace velkaro::dashboard
