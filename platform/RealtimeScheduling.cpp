/*
 * Gives a thread round-robin scheduling, first with the process's own rights and then by asking
 * rtkit over the system D-Bus. makeCurrentThreadRealtime() drives the sequence on the thread
 * concerned. The rtkit path opens a bus connection of its own, reads two limits, caps the
 * process's real-time CPU time and only then sends the request. Its bus calls block, so it belongs
 * at the start of a thread and not in an audio callback.
 */
#include "platform/RealtimeScheduling.h"

#include <dbus/dbus.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace ambiro::RealtimeScheduling
{

namespace
{
// Serves as the bus name and as the interface name alike.
constexpr const char* rtkitService = "org.freedesktop.RealtimeKit1";
constexpr const char* rtkitPath = "/org/freedesktop/RealtimeKit1";
constexpr int busTimeoutMs = 1000;

// rtkit refuses a thread that could spin for ever: the process must limit
// its real-time CPU time. 200 ms without sleeping is far beyond any audio block.
constexpr rlim_t rtTimeLimitUs = 200'000;

std::atomic<bool> loggedRefusal { false };

struct ConnectionCloser
{
    void operator() (DBusConnection* c) const noexcept
    {
        // libdbus wants a private connection closed before its last reference goes.
        dbus_connection_close (c);
        dbus_connection_unref (c);
    }
};

struct MessageUnref
{
    void operator() (DBusMessage* m) const noexcept { dbus_message_unref (m); }
};

using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Takes over the request and blocks for up to busTimeoutMs. An error reply and a time-out both
// come back as null; the error text is dropped.
Message call (DBusConnection* bus, Message request)
{
    DBusError error;
    dbus_error_init (&error);
    Message reply (dbus_connection_send_with_reply_and_block (bus, request.get(), busTimeoutMs, &error));
    dbus_error_free (&error);
    return reply;
}

/** An integer property of rtkit's interface, or -1. */
long long readProperty (DBusConnection* bus, const char* name)
{
    Message request (dbus_message_new_method_call (rtkitService, rtkitPath, "org.freedesktop.DBus.Properties", "Get"));

    if (request == nullptr)
        return -1;

    const char* interface = rtkitService;
    dbus_message_append_args (request.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    const auto reply = call (bus, std::move (request));

    if (reply == nullptr)
        return -1;

    DBusMessageIter iter, variant;

    if (! dbus_message_iter_init (reply.get(), &iter) || dbus_message_iter_get_arg_type (&iter) != DBUS_TYPE_VARIANT)
        return -1;

    dbus_message_iter_recurse (&iter, &variant);

    // Both signed widths are read; a value of another type, such as an unsigned one, counts as
    // unreadable and gives -1.
    switch (dbus_message_iter_get_arg_type (&variant))
    {
        case DBUS_TYPE_INT32:
        {
            dbus_int32_t v = 0;
            dbus_message_iter_get_basic (&variant, &v);
            return v;
        }
        case DBUS_TYPE_INT64:
        {
            dbus_int64_t v = 0;
            dbus_message_iter_get_basic (&variant, &v);
            return v;
        }
        default:
            return -1;
    }
}

bool trySchedulerDirectly()
{
    const sched_param param { juce::jlimit (sched_get_priority_min (SCHED_RR), sched_get_priority_max (SCHED_RR),
                                            priority) };
    // The pthread call returns its error number rather than setting errno, hence the comparison
    // with 0.
    return pthread_setschedparam (pthread_self(), SCHED_RR, &param) == 0;
}
} // namespace

bool startRealtimeThread (juce::Thread& thread)
{
    // JUCE maps 0..10 onto the round-robin range; 0 is the lowest priority.
    juce::Thread::RealtimeOptions options;
    options.priority = 0;

    if (thread.startRealtimeThread (options))
        return true;

    thread.startThread (juce::Thread::Priority::highest);
    return false;
}

bool requestRealtimeFromRtkit (int threadId, int wantedPriority)
{
    DBusError error;
    dbus_error_init (&error);
    Connection bus (dbus_bus_get_private (DBUS_BUS_SYSTEM, &error));
    dbus_error_free (&error);

    if (bus == nullptr)
        return false;

    // By default libdbus ends the process when a bus connection obtained this way drops.
    dbus_connection_set_exit_on_disconnect (bus.get(), false);

    const auto maxPriority = readProperty (bus.get(), "MaxRealtimePriority");
    const auto maxRtTime = readProperty (bus.get(), "RTTimeUSecMax");

    // Also covers the -1 of an rtkit that does not answer, and gives jlimit() below a valid range.
    if (maxPriority <= 0)
        return false;

    rlimit limit {};
    // A maximum of 150000 microseconds gives a limit of 150000, one of 500000 gives 200000, and an
    // unreadable one (-1) gives 200000 as well. The limit is set for the whole process.
    limit.rlim_cur = limit.rlim_max = maxRtTime > 0 ? juce::jmin ((rlim_t) maxRtTime, rtTimeLimitUs) : rtTimeLimitUs;

    if (setrlimit (RLIMIT_RTTIME, &limit) != 0)
        return false;

    Message request (dbus_message_new_method_call (rtkitService, rtkitPath, rtkitService, "MakeThreadRealtime"));

    if (request == nullptr)
        return false;

    dbus_uint64_t thread = (dbus_uint64_t) threadId;
    // For example, a wanted 50 with a maximum of 20 asks for 20. The fixed-width variables matter:
    // libdbus reads them through their addresses, by the type codes given.
    dbus_uint32_t level = (dbus_uint32_t) juce::jlimit (1, (int) maxPriority, wantedPriority);
    dbus_message_append_args (request.get(), DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID);

    const auto reply = call (bus.get(), std::move (request));
    return reply != nullptr && dbus_message_get_type (reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
}

Outcome makeCurrentThreadRealtime()
{
    if (isCurrentThreadRealtime() || trySchedulerDirectly())
        return Outcome::direct;

    // rtkit knows threads by the kernel's id, not by the pthread handle.
    if (requestRealtimeFromRtkit ((int) ::syscall (SYS_gettid), priority) && isCurrentThreadRealtime())
        return Outcome::rtkit;

    // exchange() hands back the old value, so of several threads refused at once just one sees
    // false and logs.
    if (! loggedRefusal.exchange (true))
        juce::Logger::writeToLog ("Audio threads run at normal priority: real-time scheduling was refused "
                                  "(neither allowed to this process nor granted by rtkit)");

    return Outcome::none;
}

bool isCurrentThreadRealtime()
{
    int policy = 0;
    sched_param param {};
    return pthread_getschedparam (pthread_self(), &policy, &param) == 0 && (policy == SCHED_RR || policy == SCHED_FIFO);
}

} // namespace ambiro::RealtimeScheduling
