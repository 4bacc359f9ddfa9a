#pragma once

// Shared by the product tests: running a task to its end, and a fresh local database with its rows.

#include "support/local_db.h"
#include "support/run_task.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"

#include <qcorotask.h>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace inventory_test {

// Runs a task in a nested loop; returns its result or rethrows its error.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

using velkaro::test::LocalDb;

}  // namespace inventory_test
