/*
 * Registers the built-in resources once, however many windows call it.
 */
#include "app/windows/Resources.h"

#include <QtGlobal>

void InitResources() {
    // The function-local static runs the lambda on the first call only, so later calls do nothing.
    static const bool Done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)Done;
}
