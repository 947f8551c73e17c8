// The kernel's timers send a real-time signal straight to the thread, and the signal's handler does the work. Compared
// with a second thread that parks the first, that saves two context switches a period and keeps time on a busy machine.
#include "platform/preemption.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

enum class Start { Pending, Running, Failed };

// There is one set of these variables for the process, so only one preempted thread can exist at a
// time. The signal handler reads them too, as it gets no pointer of its own.
PreemptedThread setup;
pthread_t thread_handle;
std::atomic<Start> start_result;
timer_t one_shot_timer;
struct sigaction previous_action;

int TimerSignal()
{
    return SIGRTMIN + 3;
}

timespec ToTimespec(uint32_t us)
{
    // 1,500,000 us becomes 1 s and 500,000,000 ns.
    return {us / 1'000'000, us % 1'000'000 * 1000};
}

uint64_t Microseconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

void OnTimerSignal(int, siginfo_t* info, void* context)
{
    // The same signal sent by kill or by another program carries no timer's source.
    if (info->si_code != SI_TIMER)
        return;
    // The signal can land between a failed call and the reading of its errno.
    const int saved_errno = errno;
    const greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    // Expirations that pass while a signal is still pending are merged into it. An overrun of 2
    // therefore reaches the handler as a count of 3. The two registers tell where the thread was
    // interrupted and where its stack stood.
    setup.handler({static_cast<Interruption::Source>(info->si_value.sival_int), 1 + info->si_overrun,
                   static_cast<uintptr_t>(registers[REG_RIP]), static_cast<uintptr_t>(registers[REG_RSP])});
    errno = saved_errno;
}

// A timer that signals the thread which created it.
class ThreadTimer {
public:
    explicit ThreadTimer(Interruption::Source source)
    {
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = TimerSignal();
        event.sigev_value.sival_int = static_cast<int>(source);
        // The signal goes to the thread that runs this constructor, so the timers must be made on
        // the preempted thread itself.
        event._sigev_un._tid = gettid();
        exists_ = timer_create(CLOCK_MONOTONIC, &event, &id_) == 0;
    }
    ~ThreadTimer()
    {
        if (exists_)
            timer_delete(id_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    bool exists() const { return exists_; }
    timer_t id() const { return id_; }

private:
    timer_t id_{};
    bool exists_ = false;
};

void SetTimerSignalBlocked(bool blocked)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, TimerSignal());
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

void* RunThread(void*)
{
    const ThreadTimer periodic(Interruption::Source::Periodic);
    const ThreadTimer one_shot(Interruption::Source::OneShot);
    // Stored before start_result changes, so that InterruptOnceAfter finds the timer as soon as
    // StartPreemptedThread has returned.
    one_shot_timer = one_shot.id();
    const bool ready = periodic.exists() && one_shot.exists();
    start_result = ready ? Start::Running : Start::Failed;
    start_result.notify_one();
    if (!ready)
        return nullptr;

    const stack_t handler_stack{setup.handler_stack.data(), 0, setup.handler_stack.size()};
    stack_t previous_stack;
    // The alternate stack must be in place before the signal is unblocked and the timer armed, or
    // the handler would run on the stack of the body.
    sigaltstack(&handler_stack, &previous_stack);
    SetTimerSignalBlocked(false);
    // The first field is the interval and the second the first delay, so the first signal comes
    // after one full period.
    const itimerspec schedule{ToTimespec(setup.period_us), ToTimespec(setup.period_us)};
    timer_settime(periodic.id(), 0, &schedule, nullptr);

    setup.body();

    // Blocked first, so that no signal arrives while the stack is changed back and the timers are
    // deleted on return.
    SetTimerSignalBlocked(true);
    sigaltstack(&previous_stack, nullptr);
    return nullptr;
}

bool CreateThread()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const bool created = pthread_attr_setstack(&attributes, setup.stack.data(), setup.stack.size()) == 0 &&
                         pthread_create(&thread_handle, &attributes, RunThread, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (created)
        pthread_setname_np(thread_handle, setup.name);
    return created;
}

} // namespace

bool StartPreemptedThread(const PreemptedThread& thread)
{
    setup = thread;
    start_result = Start::Pending;

    // With SA_NODEFER the signal mask never changes, so a jump out of the handler has none to restore.
    struct sigaction action {};
    action.sa_sigaction = OnTimerSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER;
    sigaction(TimerSignal(), &action, &previous_action);

    if (!CreateThread()) {
        // No thread exists to join, so only the action is put back.
        sigaction(TimerSignal(), &previous_action, nullptr);
        return false;
    }
    // Until this returns, the new thread may not have created its timers yet.
    start_result.wait(Start::Pending);
    if (start_result == Start::Failed) {
        // The thread has ended or is about to, but it still has to be joined, and the join also
        // restores the action.
        JoinPreemptedThread();
        return false;
    }
    return true;
}

void JoinPreemptedThread()
{
    // Waits for the body to return. The action is restored only afterwards, because the default
    // action of a real-time signal ends the process.
    pthread_join(thread_handle, nullptr);
    sigaction(TimerSignal(), &previous_action, nullptr);
}

void InterruptOnceAfter(uint32_t delay_us)
{
    // A delay of zero would disarm the timer.
    const itimerspec schedule{{}, ToTimespec(std::max(delay_us, 1u))};
    // With no interval the timer fires once, and a new call replaces a delay that is still
    // running.
    timer_settime(one_shot_timer, 0, &schedule, nullptr);
}

uint64_t MonotonicMicroseconds()
{
    return Microseconds(CLOCK_MONOTONIC);
}

uint64_t ThreadRunningMicroseconds()
{
    return Microseconds(CLOCK_THREAD_CPUTIME_ID);
}

void SleepAtMost(uint32_t us)
{
    const timespec duration = ToTimespec(us);
    // A signal, such as that of the periodic timer, ends the sleep early, and the rest is not
    // slept.
    nanosleep(&duration, nullptr);
}

} // namespace platform
