#ifndef VORLIXCTL_MACHINEACTIONS_H
#define VORLIXCTL_MACHINEACTIONS_H

#include <QString>

// What vorlixctl can do to a machine: the application-facing actions (mount, unmount,
// eject) through the public interfaces, and the simulated events (hotplug, property
// changes, battery changes, conditions) through the fake backend's test hooks.

namespace Vorlixctl
{
struct ActionResult
{
    /// Success when the action was taken; Refused when the backend said no; NoSuchDevice or
    /// UsageError when it could not be attempted.
    int code = 0;
    /// The backend's answer ("true", "false"), or why the action could not be attempted.
    QString text;
};

ActionResult mount(const QString &udi);
ActionResult unmount(const QString &udi);
ActionResult eject(const QString &udi);

ActionResult unplug(const QString &udi);
ActionResult plug(const QString &udi);
ActionResult setProperty(const QString &udi, const QString &key, const QString &value);
ActionResult removeProperty(const QString &udi, const QString &key);
/// @p state is a ChargeState name, in any letter case ("Charging", "fullycharged").
ActionResult setChargeState(const QString &udi, const QString &state);
ActionResult setChargeLevel(const QString &udi, const QString &level);
ActionResult raiseCondition(const QString &udi, const QString &condition, const QString &reason);
}

#endif
