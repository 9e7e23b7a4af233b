#include "platform/QtWindowSystem.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <chrono>
#include <cstdio>

namespace {

// Lives on the GUI thread: one posted Qt event drains our queue, Qt timers become WM_TIMER.
class TWaker : public QObject {
public:
    explicit TWaker(TQtWindowSystem* Owner) : Owner(Owner) {}

    bool event(QEvent* E) override {
        if (E->type() == QEvent::User) {
            Owner->DrainQueue();
            return true;
        }
        return QObject::event(E);
    }

protected:
    void timerEvent(QTimerEvent* E) override { Owner->TimerFired(E->timerId()); }

private:
    TQtWindowSystem* Owner;
};

TDesktopCalls* InstalledDesktop = nullptr;

}  // namespace

DWORD ClassicSysColor(int Index) {
    switch (Index) {
        case COLOR_WINDOW:
            return 0xFFFFFF;
        case COLOR_WINDOWTEXT:
            return 0x000000;
        case COLOR_HIGHLIGHT:
            return 0x800000;
        case COLOR_HIGHLIGHTTEXT:
            return 0xFFFFFF;
        case COLOR_BTNFACE:
            return 0xC0C0C0;
        case COLOR_BTNSHADOW:
            return 0x808080;
        case COLOR_GRAYTEXT:
            return 0x808080;
        case COLOR_BTNTEXT:
            return 0x000000;
        case COLOR_BTNHIGHLIGHT:
            return 0xFFFFFF;
        case COLOR_3DDKSHADOW:
            return 0x000000;
        case COLOR_3DLIGHT:
            return 0xC0C0C0;
        default:
            return 0x000000;
    }
}

void SetDesktopCalls(TDesktopCalls* Calls) {
    InstalledDesktop = Calls;
}

TQtWindowSystem::TQtWindowSystem() = default;

// The waker is left to the process's teardown: it may outlive the application object.
TQtWindowSystem::~TQtWindowSystem() = default;

void TQtWindowSystem::EnsureHelpers() {
    if (Waker) return;
    Waker = new TWaker(this);
    GuiThread = std::this_thread::get_id();
    WatchDispatcher();
}

// Every turn of Qt's loop on the GUI thread starts by emitting one of these two signals, so a
// message posted on that thread is announced then, by one wake-up event, unless a pump drains
// the queue right after the turn. A turn about to sleep is always woken: the pump that would
// drain after it cannot run while it sleeps.
void TQtWindowSystem::WatchDispatcher() {
    QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
    if (!Dispatcher || BlockWatch == Dispatcher || !Waker) return;
    QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, Waker,
                     [this] { Wake(); });
    QObject::connect(Dispatcher, &QAbstractEventDispatcher::awake, Waker, [this] {
        if (!DrainFollows()) Wake();
    });
    BlockWatch = Dispatcher;
}

ATOM TQtWindowSystem::RegisterClassA(const WNDCLASSA* WndClass) {
    if (!WndClass || !WndClass->lpszClassName || !WndClass->lpfnWndProc) return 0;
    const std::string Name = WndClass->lpszClassName;
    if (Classes.count(Name)) return 0;  // already registered, as Win32 answers
    // The map's key outlives the caller's string, so the stored record points at it.
    auto Entry = Classes.emplace(Name, *WndClass).first;
    Entry->second.lpszClassName = Entry->first.c_str();
    return static_cast<ATOM>(Classes.size());
}

BOOL TQtWindowSystem::GetClassInfoA(HINSTANCE, const char* ClassName, WNDCLASSA* WndClass) {
    auto It = ClassName ? Classes.find(ClassName) : Classes.end();
    if (It == Classes.end()) return FALSE;
    if (WndClass) *WndClass = It->second;
    return TRUE;
}

HWND TQtWindowSystem::CreateWindowExA(DWORD, const char* ClassName, const char*, DWORD, int, int,
                                      int, int, HWND, void*, HINSTANCE, void*) {
    auto It = ClassName ? Classes.find(ClassName) : Classes.end();
    if (It == Classes.end()) return nullptr;
    EnsureHelpers();
    // Handles are never reused, so a message left for a destroyed window cannot reach a new one.
    HWND Wnd = reinterpret_cast<HWND>(NextWindow++);
    Windows[Wnd] = Window{It->second.lpfnWndProc, 0};
    std::lock_guard Lock(QueueLock);
    LiveWindows.insert(Wnd);
    return Wnd;
}

BOOL TQtWindowSystem::DestroyWindow(HWND Wnd) {
    if (!Windows.erase(Wnd)) return FALSE;
    for (auto It = Timers.begin(); It != Timers.end();) {
        if (It->second.Wnd == Wnd) {
            Waker->killTimer(It->first);
            It = Timers.erase(It);
        } else {
            ++It;
        }
    }
    std::lock_guard Lock(QueueLock);
    LiveWindows.erase(Wnd);
    std::erase_if(Queue, [Wnd](const MSG& M) { return M.hwnd == Wnd; });
    return TRUE;
}

LONG_PTR TQtWindowSystem::SetWindowLongA(HWND Wnd, int Index, LONG_PTR NewLong) {
    auto It = Windows.find(Wnd);
    if (It == Windows.end() || Index != 0) return 0;
    const LONG_PTR Old = It->second.Extra;
    It->second.Extra = NewLong;
    return Old;
}

LONG_PTR TQtWindowSystem::GetWindowLongA(HWND Wnd, int Index) {
    auto It = Windows.find(Wnd);
    return It == Windows.end() || Index != 0 ? 0 : It->second.Extra;
}

LRESULT TQtWindowSystem::DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL TQtWindowSystem::PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    std::lock_guard Lock(QueueLock);
    if (!LiveWindows.count(Wnd)) return FALSE;
    Queue.push_back(MSG{Wnd, Msg, WParam, LParam, static_cast<DWORD>(GetTickCount())});
    if (!WakePending && !AnnouncedLater()) {
        WakePending = true;
        QCoreApplication::postEvent(Waker, new QEvent(QEvent::User));
    }
    return TRUE;
}

// What a pump's turn of Qt's loop posts on the pump's thread (readiness, timers, handlers) is
// drained by that pump as soon as the turn ends: a wake-up event would only cost a turn of its own,
// with a system call to post it and another to take it, after the drain. A loop nested inside the
// turn is another level, and its turns announce the queue (see WatchDispatcher).
bool TQtWindowSystem::DrainFollows() const {
    // The pump's fields belong to its thread: another thread must not even look at them.
    return std::this_thread::get_id() == GuiThread && PumpingEvents &&
           QThread::currentThread()->loopLevel() == PumpingLevel;
}

// A message posted on the GUI thread needs no wake-up of its own: the next turn of Qt's loop, ours
// or anyone's, announces it when it starts, and whatever posts it runs before that turn. Another
// thread's message must wake the loop, which may be asleep.
bool TQtWindowSystem::AnnouncedLater() const {
    return std::this_thread::get_id() == GuiThread && !BlockWatch.isNull();
}

void TQtWindowSystem::Wake() {
    std::lock_guard Lock(QueueLock);
    if (Queue.empty() || WakePending || !Waker) return;
    WakePending = true;
    QCoreApplication::postEvent(Waker, new QEvent(QEvent::User));
}

bool TQtWindowSystem::PopMessage(MSG* Msg) {
    std::lock_guard Lock(QueueLock);
    if (Queue.empty()) return false;
    *Msg = Queue.front();
    Queue.pop_front();
    return true;
}

// Filters are not supported: the program only ever asks for every message.
BOOL TQtWindowSystem::PeekMessageA(MSG* Msg, HWND, UINT, UINT, UINT RemoveMsg) {
    bool Empty;
    {
        std::lock_guard Lock(QueueLock);
        Empty = Queue.empty();
    }
    if (Empty && QCoreApplication::instance()) {
        // Let Qt turn readiness and timers into queued messages without dispatching them.
        DrainSuspended = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        DrainSuspended = false;
    }
    BOOL Found;
    if (RemoveMsg & PM_REMOVE) {
        Found = PopMessage(Msg) ? TRUE : FALSE;
    } else {
        std::lock_guard Lock(QueueLock);
        Found = Queue.empty() ? FALSE : TRUE;
        if (Found) *Msg = Queue.front();
    }
    Wake();
    return Found;
}

BOOL TQtWindowSystem::TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT TQtWindowSystem::DispatchMessageA(const MSG* Msg) {
    if (!Msg) return 0;
    if (Msg->message == WM_TIMER) {
        for (auto& [Id, T] : Timers)
            if (T.Wnd == Msg->hwnd && T.IDEvent == Msg->wParam) T.Waiting = false;
    }
    auto It = Windows.find(Msg->hwnd);
    if (It == Windows.end()) return 0;
    return It->second.Proc(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
}

void TQtWindowSystem::Dispatch(const MSG& Msg) {
    try {
        DispatchMessageA(&Msg);
    } catch (...) {
        if (PumpDepth > 0)
            Pending = std::current_exception();
        else
            ShowException(std::current_exception());
    }
}

void TQtWindowSystem::DrainQueue() {
    size_t Count;
    {
        std::lock_guard Lock(QueueLock);
        WakePending = false;
        Count = Queue.size();
    }
    // Only what was queued when we started: a handler that keeps posting cannot starve input.
    MSG Msg;
    while (!DrainSuspended && !Pending && Count-- > 0 && PopMessage(&Msg)) Dispatch(Msg);
    if (!Pending && !AnnouncedLater()) Wake();
}

void TQtWindowSystem::RethrowPending() {
    if (!Pending) return;
    std::exception_ptr Error = std::move(Pending);
    Pending = nullptr;
    Wake();
    std::rethrow_exception(Error);
}

void TQtWindowSystem::Pump(bool Wait) {
    ++PumpDepth;
    if (QCoreApplication::instance()) {
        WatchDispatcher();
        bool Empty, Announced;
        {
            std::lock_guard Lock(QueueLock);
            Empty = Queue.empty();
            Announced = WakePending;
        }
        // What this thread posted since the last drain was not announced: it is drained now,
        // where the wake-up event would have drained it at the start of this turn.
        if (!Empty && !Announced) DrainQueue();
        struct TPumping {
            TQtWindowSystem& Self;
            bool Was = Self.PumpingEvents;
            int Level = Self.PumpingLevel;
            ~TPumping() {
                Self.PumpingEvents = Was;
                Self.PumpingLevel = Level;
            }
        } Pumping{*this};
        PumpingEvents = BlockWatch != nullptr;
        PumpingLevel = QThread::currentThread()->loopLevel();
        QCoreApplication::processEvents(Wait && Empty ? QEventLoop::WaitForMoreEvents
                                                      : QEventLoop::AllEvents);
    }
    if (!Pending) DrainQueue();
    --PumpDepth;
    RethrowPending();
}

void TQtWindowSystem::ProcessMessages() {
    Pump(false);
}

void TQtWindowSystem::WaitMessage() {
    Pump(true);
}

UINT_PTR TQtWindowSystem::SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse) {
    if (!Windows.count(Wnd)) return 0;
    KillTimer(Wnd, IDEvent);
    const int QtId = Waker->startTimer(static_cast<int>(std::max<UINT>(Elapse, 1)));
    if (QtId == 0) return 0;
    Timers[QtId] = Timer{Wnd, IDEvent, false};
    return IDEvent == 0 ? 1 : IDEvent;
}

BOOL TQtWindowSystem::KillTimer(HWND Wnd, UINT_PTR IDEvent) {
    for (auto It = Timers.begin(); It != Timers.end(); ++It) {
        if (It->second.Wnd != Wnd || It->second.IDEvent != IDEvent) continue;
        Waker->killTimer(It->first);
        Timers.erase(It);
        std::lock_guard Lock(QueueLock);
        std::erase_if(Queue, [&](const MSG& M) {
            return M.hwnd == Wnd && M.message == WM_TIMER && M.wParam == IDEvent;
        });
        return TRUE;
    }
    return FALSE;
}

void TQtWindowSystem::TimerFired(int QtTimerId) {
    auto It = Timers.find(QtTimerId);
    if (It == Timers.end() || It->second.Waiting) return;
    It->second.Waiting = true;
    PostMessageA(It->second.Wnd, WM_TIMER, It->second.IDEvent, 0);
}

DWORD TQtWindowSystem::GetTickCount() {
    using namespace std::chrono;
    const auto Ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<DWORD>(static_cast<uint64_t>(Ms));
}

DWORD TQtWindowSystem::GetSysColor(int Index) {
    return InstalledDesktop ? InstalledDesktop->GetSysColor(Index) : ClassicSysColor(Index);
}

BOOL TQtWindowSystem::MessageBeep(UINT) {
    if (InstalledDesktop) InstalledDesktop->MessageBeep();
    return TRUE;
}

namespace {
// The program and arguments a WinExec command line runs; false for an empty one. The two
// commands the program gives are desktop requests: the desktop's opener serves both.
bool ProgramOf(const char* CmdLine, QString& Program, QStringList& Args) {
    Args = QProcess::splitCommand(QString::fromLocal8Bit(CmdLine ? CmdLine : ""));
    if (Args.isEmpty()) return false;
    Program = Args.takeFirst();
    const bool Desktop = Program.compare("Start", Qt::CaseInsensitive) == 0 ||
                         Program.compare("notepad.exe", Qt::CaseInsensitive) == 0;
    if (Desktop) Program = "xdg-open";
    return true;
}

// Kept by no parent: the application's end must not kill an opener that is still at work (its
// destructor would), so one that outlives the run is left to the system.
void LetGo(QProcess* Process) {
    QObject::disconnect(Process, nullptr, nullptr, nullptr);
    if (Process->state() == QProcess::NotRunning) {
        Process->deleteLater();
        return;
    }
    QObject::connect(Process, &QProcess::finished, Process, &QObject::deleteLater);
}
}  // namespace

UINT TQtWindowSystem::WinExec(const char* CmdLine, UINT) {
    QString Program;
    QStringList Args;
    if (!ProgramOf(CmdLine, Program, Args)) return 2;
    return QProcess::startDetached(Program, Args) ? 33 : 2;
}

UINT TQtWindowSystem::WinExecWatched(const char* CmdLine, UINT, UINT WatchMs,
                                     std::function<void(int ExitStatus)> Failed) {
    QString Program;
    QStringList Args;
    if (!ProgramOf(CmdLine, Program, Args)) return 2;
    auto* Process = new QProcess;
    Process->setProcessChannelMode(QProcess::ForwardedChannels);
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->start(Program, Args);
    // Only as long as the system takes to start it: the start's failure is known at once.
    if (!Process->waitForStarted()) {
        delete Process;
        return 2;
    }
    auto* Watch = new QTimer(Process);
    Watch->setSingleShot(true);
    QObject::connect(Watch, &QTimer::timeout, Process, [Process] { LetGo(Process); });
    QObject::connect(Process, &QProcess::finished, Process,
                     [Process, Failed](int Code, QProcess::ExitStatus Status) {
                         const int ExitStatus = Status == QProcess::CrashExit ? -1 : Code;
                         LetGo(Process);
                         // From the loop, not from inside the process's signal: Failed may
                         // show a modal box.
                         if (ExitStatus != 0 && Failed)
                             QTimer::singleShot(0, [Failed, ExitStatus] { Failed(ExitStatus); });
                     });
    Watch->start(int(WatchMs));
    return 33;
}

int TQtWindowSystem::MessageBoxA(HWND, const char* Text, const char* Caption, UINT Type) {
    if (InstalledDesktop) return InstalledDesktop->MessageBoxA(Text, Caption, Type);
    std::fprintf(stderr, "%s: %s\n", Caption ? Caption : "", Text ? Text : "");
    return IDOK;
}

int TQtWindowSystem::ScreenPixelsPerInch() {
    return InstalledDesktop ? InstalledDesktop->ScreenPixelsPerInch() : 96;
}
