#pragma once

namespace velkaro {

// Makes ru_RU the application's only locale and loads Qt's Russian texts for its controls and
// dialogs. Returns false when the translations are missing (texts then stay English).
bool installRussianLocale();

}  // namespace velkaro
