#pragma once
#include <functional>

class TObject;

// An event fires only when a handler is assigned; the sender is always the firing object.
using TNotifyEvent = std::function<void(TObject* Sender)>;
