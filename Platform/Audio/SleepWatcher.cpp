/*
 * Subscribes to a D-Bus signal and turns each arrival into a bool in a queue. Nothing arrives by
 * itself: the owner polls the descriptor for the wanted events, then takes the events, which runs
 * the callback on the calling thread.
 */
#include "Platform/Audio/SleepWatcher.h"

#include <systemd/sd-bus.h>

namespace platform {

struct SleepWatcher::Impl {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    std::vector<bool> events;

    ~Impl()
    {
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
    }

    static int prepareForSleep(sd_bus_message* message, void* context, sd_bus_error*)
    {
        int going = 0;
        // sd-bus stores a "b" value in an int, so a bool variable here would be overrun.
        if (sd_bus_message_read(message, "b", &going) >= 0) static_cast<Impl*>(context)->events.push_back(going != 0);
        return 0;
    }
};

std::unique_ptr<SleepWatcher> SleepWatcher::open()
{
    auto impl = std::make_unique<Impl>();
    if (sd_bus_open_system(&impl->bus) < 0) return nullptr;
    if (sd_bus_match_signal(impl->bus, &impl->slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "PrepareForSleep", &Impl::prepareForSleep,
                            impl.get()) < 0)
        return nullptr;
    // The callback holds the raw Impl pointer; moving the unique_ptr leaves that address
    // unchanged.
    return std::unique_ptr<SleepWatcher>(new SleepWatcher(std::move(impl)));
}

SleepWatcher::SleepWatcher(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SleepWatcher::~SleepWatcher() = default;

int SleepWatcher::fileDescriptor() const { return sd_bus_get_fd(_impl->bus); }

short SleepWatcher::pollEvents() const
{
    const int events = sd_bus_get_events(_impl->bus);
    return events < 0 ? 0 : short(events);
}

std::vector<bool> SleepWatcher::takeEvents()
{
    // Each call handles at most one step of work, so it repeats until nothing is left or an error
    // comes.
    while (sd_bus_process(_impl->bus, nullptr) > 0) {
    }
    std::vector<bool> events;
    events.swap(_impl->events);
    return events;
}

}  // namespace platform
