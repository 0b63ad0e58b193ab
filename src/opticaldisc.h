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
        NoContent = 0x00, ///< nothing
        Audio = 0x01, ///< audio tracks
        Data = 0x02, ///< data
        VideoCd = 0x04, ///< a Video CD
        SuperVideoCd = 0x08, ///< a Super Video CD
        VideoDvd = 0x10, ///< a video DVD
        VideoBluRay = 0x20, ///< a video Blu-ray
    };
    Q_ENUM(ContentType)
    /// A set of ContentType values.
    Q_DECLARE_FLAGS(ContentTypes, ContentType)
    Q_FLAG(ContentTypes)

    /// The kind of an optical disc.
    enum DiscType {
        UnknownDiscType = -1, ///< not known
        CdRom = 0, ///< CD-ROM
        CdRecordable = 1, ///< CD-R
        CdRewritable = 2, ///< CD-RW
        DvdRom = 3, ///< DVD-ROM
        DvdRam = 4, ///< DVD-RAM
        DvdRecordable = 5, ///< DVD-R
        DvdRewritable = 6, ///< DVD-RW
        DvdPlusRecordable = 7, ///< DVD+R
        DvdPlusRewritable = 8, ///< DVD+RW
        DvdPlusRecordableDuallayer = 9, ///< DVD+R dual layer
        DvdPlusRewritableDuallayer = 10, ///< DVD+RW dual layer
        BluRayRom = 11, ///< BD-ROM
        BluRayRecordable = 12, ///< BD-R
        BluRayRewritable = 13, ///< BD-RE
        HdDvdRom = 14, ///< HD DVD-ROM
        HdDvdRecordable = 15, ///< HD DVD-R
        HdDvdRewritable = 16, ///< HD DVD-RW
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
    // Private: outside this class, only the befriended DevicePrivate can construct one.
    explicit OpticalDisc(QObject *backendObject);
    friend class DevicePrivate;
};
}

// Lets Audio | Data yield ContentTypes; without it the result would be a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::OpticalDisc::ContentTypes)

#endif
