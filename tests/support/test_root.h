#pragma once

// The application's composition root for tests and benchmarks: the same services the program
// builds, over a database file of the test's own, a backend address (the test backend, or one
// nobody answers), an in-memory protected store, and the test's provider overrides.
//
//   QTemporaryDir dir;
//   auto root = testing::makeRoot(dir.filePath("velkaro.db"), {someProvider.overrideWithValue(x)});
//   root->container().read(...);

#include "app/app_root.h"
#include "support/run_task.h"

#include <QUrl>

#include <memory>
#include <vector>

namespace testing {

// An address nothing listens on: requests fail at once.
inline velkaro::AppConfig unreachableBackend() {
    velkaro::AppConfig config;
    config.backendUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
    config.backendKey = QStringLiteral("public-key");
    return config;
}

inline std::unique_ptr<velkaro::AppRoot> makeRoot(const QString& databasePath,
                                                  std::vector<vx::Override> overrides = {},
                                                  velkaro::AppConfig config = unreachableBackend(),
                                                  const QString& preferencesFile = {}) {
    velkaro::AppRootOptions options;
    options.config = std::move(config);
    options.databasePath = databasePath;
    // Beside the database unless the test names one: never the user's own preferences.
    options.preferencesFile =
        preferencesFile.isEmpty() ? databasePath + QStringLiteral(".ini") : preferencesFile;
    options.overrides = std::move(overrides);
    return runTask(velkaro::buildAppRoot(std::move(options)));
}

}  // namespace testing
