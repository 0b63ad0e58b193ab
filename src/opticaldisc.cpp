/*
 * Forwards each disc query to the contract method of the same name, with a neutral value beside
 * it. Volume queries come from the StorageVolume base, which also receives the private object
 * created here.
 */
#include <Vorlix/opticaldisc.h>
#include <Vorlix/private/ifaces/opticaldisc.h>
#include <Vorlix/private/opticaldisc_p.h>

namespace Vorlix
{
OpticalDisc::OpticalDisc(QObject *backendObject)
    : Vorlix::StorageVolume(*new OpticalDiscPrivate, backendObject)
{
}

OpticalDisc::ContentTypes OpticalDisc::availableContent() const
{
    Q_D(const OpticalDisc);
    return forwardTo(d, ContentTypes(), &Ifaces::OpticalDisc::availableContent);
}

OpticalDisc::DiscType OpticalDisc::discType() const
{
    Q_D(const OpticalDisc);
    // The neutral value is -1 because 0 already means CdRom.
    return forwardTo(d, UnknownDiscType, &Ifaces::OpticalDisc::discType);
}

bool OpticalDisc::isAppendable() const
{
    Q_D(const OpticalDisc);
    return forwardTo(d, false, &Ifaces::OpticalDisc::isAppendable);
}

bool OpticalDisc::isBlank() const
{
    Q_D(const OpticalDisc);
    return forwardTo(d, false, &Ifaces::OpticalDisc::isBlank);
}

bool OpticalDisc::isRewritable() const
{
    Q_D(const OpticalDisc);
    return forwardTo(d, false, &Ifaces::OpticalDisc::isRewritable);
}

qulonglong OpticalDisc::capacity() const
{
    Q_D(const OpticalDisc);
    // The cast gives the zero capacity()'s return type instead of int.
    return forwardTo(d, qulonglong(0), &Ifaces::OpticalDisc::capacity);
}
}
