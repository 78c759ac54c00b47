#include "host/EditorWindow.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/x11/TopLevelWindow.h"

namespace host {

namespace {

// The editor's 30 Hz refresh comes from the host's idle calls.
constexpr int64_t kIdleMs = 33;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// SIGTERM or SIGINT while a CloseOnSignals lives: set by the handler (on whichever thread the
// signal reaches), or by run's time limit, and read by the window's loop and by the module's
// modal loops.
std::atomic<int32_t> closeSignal{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "the signal handler only stores");

extern "C" void askToClose(int signal) { closeSignal.store(signal, std::memory_order_relaxed); }

// What a time limit that has run out sets closeSignal to (no signal's number).
constexpr int32_t kTimeIsUp = -1;

// Raises closeSignal when the time is up, as a signal would, unless it ends first: a pop-up
// menu, typing field or file dialog open in the module's editor runs a loop of its own, which
// only the flag reaches. Takes the flag back when it ends, so that the next run starts clear.
class TimeLimit {
public:
    explicit TimeLimit(int64_t milliseconds)
        : thread_([this, end = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(milliseconds)] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_until(lock, end, [this] { return over_; })) {
                  int32_t none = 0;
                  closeSignal.compare_exchange_strong(none, kTimeIsUp, std::memory_order_relaxed);
              }
          }) {}
    ~TimeLimit() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        wake_.notify_one();
        thread_.join();
        int32_t up = kTimeIsUp;
        closeSignal.compare_exchange_strong(up, 0, std::memory_order_relaxed);
    }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool over_ = false;
    std::thread thread_;  // last: it uses the others
};

}  // namespace

CloseOnSignals::CloseOnSignals(Module& module) : module_(module) {
    closeSignal.store(0, std::memory_order_relaxed);
    module_.setQuitRequest(&closeSignal);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = askToClose;
        sigemptyset(&action.sa_mask);
        installed_[i] = sigaction(kSignals[i], nullptr, &previous_[i]) == 0 &&
                        previous_[i].sa_handler != SIG_IGN &&
                        sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

CloseOnSignals::~CloseOnSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    module_.setQuitRequest(nullptr);
    closeSignal.store(0, std::memory_order_relaxed);
}

class EditorWindow::Container final : public AAX_CRefCounted<AAX_IViewContainer> {
public:
    explicit Container(x11::TopLevelWindow& window) : window_(window) {}
    int32_t GetType() override { return AAX_eViewContainer_Type_NativeWindow; }
    void* GetPtr() override { return reinterpret_cast<void*>(window_.id()); }
    AAX_Result GetModifiers(uint32_t* modifiers) override {
        if (modifiers == nullptr) return AAX_ERROR_NULL_ARGUMENT;
        *modifiers = AAX_eModifiers_None;
        return AAX_SUCCESS;
    }
    AAX_Result SetViewSize(const AAX_Point& size) override {
        window_.resize(static_cast<int>(size.horz), static_cast<int>(size.vert));
        return AAX_SUCCESS;
    }
    // The host claims no click: the editor handles every one.
    AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override {
        return AAX_ERROR_UNIMPLEMENTED;
    }

private:
    x11::TopLevelWindow& window_;
};

EditorWindow::EditorWindow(Module& module, Instance& instance)
    : module_(module), instance_(instance) {
    AAX_Point size;
    gui_ = bindEditorGUI(module, instance, size);
    window_ = x11::TopLevelWindow::open("Quavorine", static_cast<int>(size.horz),
                                        static_cast<int>(size.vert));
    if (!window_) {
        gui_->Uninitialize();
        throw HostError("no display to open the editor on ($DISPLAY is not set or refused); "
                        "quavorine editor --png FILE draws it without one");
    }
    container_ = AAX_Ref<Container>(new Container(*window_));
    gui_->SetViewContainer(static_cast<AAX_IViewContainer*>(container_.get()));
    audio_ = std::make_unique<SilentAudio>(instance_);
    audio_->start();
    nextIdle_ = nowMs();
    pumpFor(0);
}

EditorWindow::~EditorWindow() {
    audio_.reset();
    gui_->SetViewContainer(nullptr);
    gui_->Uninitialize();
    gui_.reset();
    module_.pumpMessages();
    container_.reset();
    window_.reset();
}

bool EditorWindow::closed() const { return window_->closed(); }

unsigned long EditorWindow::windowId() const { return window_->id(); }

int32_t EditorWindow::width() const { return static_cast<int32_t>(editorSize(*gui_.get()).horz); }

int32_t EditorWindow::height() const { return static_cast<int32_t>(editorSize(*gui_.get()).vert); }

bool EditorWindow::turn(int64_t waitMs) {
    std::vector<pollfd> fds;
    if (window_->descriptor() >= 0) fds.push_back({window_->descriptor(), POLLIN, 0});
    for (int32_t fd : module_.eventDescriptors()) fds.push_back({fd, POLLIN, 0});
    const int64_t untilTimer = module_.millisecondsUntilNextTimer();
    int64_t wait = std::min(waitMs, std::max<int64_t>(0, nextIdle_ - nowMs()));
    if (untilTimer >= 0) wait = std::min(wait, untilTimer);
    poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(0, wait)));
    window_->drain();
    module_.pumpMessages();
    if (nowMs() >= nextIdle_) {
        gui_->TimerWakeup();
        nextIdle_ = std::max(nextIdle_ + kIdleMs, nowMs());
    }
    return !window_->closed();
}

void EditorWindow::pumpFor(int32_t milliseconds) {
    const int64_t end = nowMs() + milliseconds;
    do {
        if (!turn(std::max<int64_t>(0, end - nowMs()))) return;
    } while (nowMs() < end);
}

void EditorWindow::run(double seconds) {
    const bool limited = seconds > 0;
    const int64_t milliseconds = static_cast<int64_t>(seconds * 1000);
    const int64_t end = nowMs() + milliseconds;
    std::optional<TimeLimit> limit;
    if (limited) limit.emplace(milliseconds);
    while (!window_->closed() && closeSignal.load(std::memory_order_relaxed) == 0 &&
           (!limited || nowMs() < end))
        turn(limited ? std::max<int64_t>(0, end - nowMs()) : 1000);
}

}  // namespace host
