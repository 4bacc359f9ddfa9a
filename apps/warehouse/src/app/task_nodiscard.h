#pragma once

// Forced ahead of every file of the module (see CMakeLists.txt): the coroutine library's task type is
// declared [[nodiscard]] before its own header defines it, so a task started and dropped fails the
// build (-Werror=unused-result). Every task is awaited, held, or handed to a TaskRunner.

namespace QCoro {
template <typename T>
class [[nodiscard]] Task;
}  // namespace QCoro
