/*
 * Cuts a batch into runs of neighbouring events with one owner, without reordering them: cpu, cpu,
 * usb, cpu becomes three calls, with two, one and one events.
 */
#include "store/eventdispatch_p.h"

#include "vorlixlogging_p.h"

namespace Vorlix::Backends::UDev
{
void dispatchEvents(
    const std::vector<std::unique_ptr<DeviceSource>> &sources, const QList<UEvent> &events)
{
    if (Vorlix::lcUdev().isDebugEnabled()) {
        for (const UEvent &event : events) {
            qCDebug(Vorlix::lcUdev) << "event" << event.action << event.subsystem << event.sysPath;
        }
    }
    for (qsizetype first = 0; first < events.size();) {
        DeviceSource *owner = nullptr;
        for (const auto &source : sources) {
            if (source->subsystems().contains(events.at(first).subsystem)) {
                owner = source.get();
                break;
            }
        }
        // Starting one past first keeps the loop advancing: an event without an owner forms a run
        // of one and is skipped.
        qsizetype end = first + 1;
        while (end < events.size() && owner
            && owner->subsystems().contains(events.at(end).subsystem)) {
            ++end;
        }
        if (owner) {
            owner->handleEvents(events.mid(first, end - first));
        }
        first = end;
    }
}
}
