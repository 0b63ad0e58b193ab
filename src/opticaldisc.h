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
    /// What the disc holds (availableContent()).
    Q_PROPERTY(ContentTypes availableContent READ availableContent)
    /// The kind of disc (discType()).
    Q_PROPERTY(DiscType discType READ discType)
    /// Whether data can be added to the disc (isAppendable()).
    Q_PROPERTY(bool appendable READ isAppendable)
    /// Whether the disc is empty (isBlank()).
    Q_PROPERTY(bool blank READ isBlank)
    /// Whether the disc can be erased and written again (isRewritable()).
    Q_PROPERTY(bool rewritable READ isRewritable)
    /// The disc's capacity in bytes (capacity()).
    Q_PROPERTY(qulonglong capacity READ capacity)
    Q_DECLARE_PRIVATE(OpticalDisc)

public:
    /// A kind of content on a disc; a disc may hold several.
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
    /// A set of ContentType values.
    Q_DECLARE_FLAGS(ContentTypes, ContentType)
    Q_FLAG(ContentTypes)

    /// The kind of an optical disc.
    enum DiscType {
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

    /// DeviceInterface::OpticalDisc.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDisc; }

    /// What the disc holds: audio tracks, data, video.
    ContentTypes availableContent() const;
    /// The kind of disc.
    DiscType discType() const;
    /// Whether data can be added to the disc.
    bool isAppendable() const;
    /// Whether the disc is empty.
    bool isBlank() const;
    /// Whether the disc can be erased and written again.
    bool isRewritable() const;
    /// The capacity in bytes.
    qulonglong capacity() const;

private:
    explicit OpticalDisc(QObject *backendObject);
    friend class DevicePrivate;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::OpticalDisc::ContentTypes)

#endif
