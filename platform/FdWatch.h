#pragma once
// Readiness of one descriptor, watched by the event loop of the thread that made the watch.
#include <functional>

class TFdNotifier;

class TFdWatch {
public:
    enum TKind { Read, Write, Exception };
    using TActivated = std::function<void(TKind)>;

    // Every kind starts disabled. Needs an application object: see Possible().
    TFdWatch(int Fd, TActivated OnActivated);
    ~TFdWatch();
    TFdWatch(const TFdWatch&) = delete;
    TFdWatch& operator=(const TFdWatch&) = delete;

    void Enable(TKind Kind, bool On);
    bool Enabled(TKind Kind) const;

    // Whether there is an event loop to watch descriptors with.
    static bool Possible();

private:
    friend class TFdNotifier;
    int Fd;
    TActivated OnActivated;
    // Taken when first enabled: most sockets never watch for urgent data, and every notifier the
    // event loop knows of costs it a wake-up to add and another to remove. A watch that ends
    // gives its notifiers back to its thread for the next connection, which would otherwise
    // make and destroy one or two objects of the event loop's for every request.
    TFdNotifier* Notifiers[3] = {};
};
