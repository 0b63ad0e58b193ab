/*
 * Declares the public view of an optical disc on top of StorageVolume. Content is a set of flags,
 * since one disc can hold several kinds, while the disc type is a single value.
 */
#ifndef VORLIX_OPTICALDISC_H
#define VORLIX_OPTICALDISC_H

#include <Vorlix/storagevolume.h>
#include <Vorlix/vorlix_export.h>

namespace Vorlix
{
class OpticalDiscPrivate;

/// A storage volume on optical media: what it holds, what kind of disc it is.
class VORLIX_EXPORT OpticalDisc : public StorageVolume
{
    Q_OBJECT
    Q_PROPERTY(ContentTypes availableContent READ availableContent)
    Q_PROPERTY(DiscType discType READ discType)
    Q_PROPERTY(bool appendable READ isAppendable)
    Q_PROPERTY(bool blank READ isBlank)
    Q_PROPERTY(bool rewritable READ isRewritable)
    Q_PROPERTY(qulonglong capacity READ capacity)
    Q_DECLARE_PRIVATE(OpticalDisc)

public:
    // One bit per kind, so values combine: Audio | Data is 0x03. NoContent has no bit and means
    // the empty set.
    enum ContentType {
        NoContent = 0x00,
        Audio = 0x01,
        Data = 0x02,
        VideoCd = 0x04,
        SuperVideoCd = 0x08,
        VideoDvd = 0x10,
        VideoBluRay = 0x20
    };
    Q_ENUM(ContentType)
    Q_DECLARE_FLAGS(ContentTypes, ContentType)
    Q_FLAG(ContentTypes)

    enum DiscType {
        // Kept outside the range 0 to 16 of the real types, which are consecutive numbers and must
        // not be combined as flags.
        UnknownDiscType = -1,
        CdRom = 0,
        CdRecordable = 1,
        CdRewritable = 2,
        DvdRom = 3,
        DvdRam = 4,
        DvdRecordable = 5,
        DvdRewritable = 6,
        DvdPlusRecordable = 7,
        DvdPlusRewritable = 8,
        DvdPlusRecordableDuallayer = 9,
        DvdPlusRewritableDuallayer = 10,
        BluRayRom = 11,
        BluRayRecordable = 12,
        BluRayRewritable = 13,
        HdDvdRom = 14,
        HdDvdRecordable = 15,
        HdDvdRewritable = 16
    };
    Q_ENUM(DiscType)

    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDisc; }

    ContentTypes availableContent() const;
    DiscType discType() const;
    bool isAppendable() const;
    bool isBlank() const;
    bool isRewritable() const;
    qulonglong capacity() const;

private:
    // Private: outside this class, only the befriended DevicePrivate can construct one.
    explicit OpticalDisc(QObject *backendObject);
    friend class DevicePrivate;
};
}

// Lets Audio | Data yield ContentTypes; without it the result would be a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::OpticalDisc::ContentTypes)

#endif
