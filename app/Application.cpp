/*
 * Keeps one process-wide list of window-destroying callbacks and runs them, the last one
 * registered first.
 */
#include "app/Application.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::function<void()>>& Owned() {
    static std::vector<std::function<void()>> List;
    return List;
}
}  // namespace

void RegisterApplicationWindow(std::function<void()> Destroy) {
    Owned().push_back(std::move(Destroy));
}

void DestroyApplicationWindows() {
    // Moved out first, so a callback that registers another cannot disturb the loop.
    std::vector<std::function<void()>> List = std::move(Owned());
    Owned().clear();
    for (auto It = List.rbegin(); It != List.rend(); ++It) (*It)();
}
