#ifndef VORLIX_FAKEWORDS_P_H
#define VORLIX_FAKEWORDS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakeconversions_p.h>

#include <Vorlix/battery.h>
#include <Vorlix/networkshare.h>
#include <Vorlix/opticaldisc.h>
#include <Vorlix/opticaldrive.h>
#include <Vorlix/processor.h>
#include <Vorlix/storagedrive.h>
#include <Vorlix/storagevolume.h>

#include <utility>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * The words of the machine file for every enumeration and flag set, the one table that the
 * fake interfaces read and every writer of machine files (the recorder, the battery's
 * setters) writes.
 */
namespace Words
{
/**
 * An enumeration's words, and its fallback: the value any other text reads as, and the
 * word a writer puts for it when the fallback has none in the list (such a word reads as
 * the fallback precisely because the list lacks it).
 */
template<typename T, std::size_t N>
struct Enumeration
{
    Convert::TextMap<T, N> map;
    T fallback;
    const char *fallbackWord;

    constexpr const char *const *texts() const { return map.texts; }
    T valueOf(const QString &text) const { return Convert::mapped(text, map, fallback); }
    /// The word of @p value, the fallback's word for the fallback; empty for any other value.
    QString wordOf(T value) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (map.values[i] == value) {
                return QLatin1String(map.texts[i]);
            }
        }
        return value == fallback ? QLatin1String(fallbackWord) : QString();
    }
    /// What a file says for @p value: its word, else the fallback's (it reads back as that).
    QString writtenWord(T value) const
    {
        const QString word = wordOf(value);
        return word.isEmpty() ? wordOf(fallback) : word;
    }
};

template<typename T, std::size_t N>
constexpr Enumeration<T, N> enumeration(
    const std::pair<const char *, T> (&entries)[N], T fallback, const char *fallbackWord)
{
    return { Convert::textMap(entries), fallback, fallbackWord };
}

/// The words of a flag set joined by commas, in the table's order.
template<typename T, std::size_t N>
QString flagWords(int bits, const Convert::TextMap<T, N> &map)
{
    QStringList parts;
    for (std::size_t i = 0; i < N; ++i) {
        if (bits & int(map.values[i])) {
            parts.append(QLatin1String(map.texts[i]));
        }
    }
    return parts.join(QLatin1Char(','));
}

// --- Storage drives -----------------------------------------------------------------------

inline constexpr std::pair<const char *, StorageDrive::Bus> busWords[] = {
    { "ide", StorageDrive::Ide },
    { "usb", StorageDrive::Usb },
    { "ieee1394", StorageDrive::Ieee1394 },
    { "scsi", StorageDrive::Scsi },
    { "sata", StorageDrive::Sata },
};
inline constexpr auto bus = enumeration(busWords, StorageDrive::Platform, "platform");

// No word names Xd.
inline constexpr std::pair<const char *, StorageDrive::DriveType> driveTypeWords[] = {
    { "disk", StorageDrive::HardDisk },
    { "cdrom", StorageDrive::CdromDrive },
    { "floppy", StorageDrive::Floppy },
    { "tape", StorageDrive::Tape },
    { "compact_flash", StorageDrive::CompactFlash },
    { "memory_stick", StorageDrive::MemoryStick },
    { "smart_media", StorageDrive::SmartMedia },
    { "sd_mmc", StorageDrive::SdMmc },
};
inline constexpr auto driveType = enumeration(driveTypeWords, StorageDrive::HardDisk, "disk");

// --- Optical drives -----------------------------------------------------------------------

// The dual-layer words put "dl" last, unlike the enumerator names.
inline constexpr std::pair<const char *, OpticalDrive::MediumType> mediumWords[] = {
    { "cdr", OpticalDrive::Cdr },
    { "cdrw", OpticalDrive::Cdrw },
    { "dvd", OpticalDrive::Dvd },
    { "dvdr", OpticalDrive::Dvdr },
    { "dvdrw", OpticalDrive::Dvdrw },
    { "dvdram", OpticalDrive::Dvdram },
    { "dvdplusr", OpticalDrive::Dvdplusr },
    { "dvdplusrw", OpticalDrive::Dvdplusrw },
    { "dvdplusrdl", OpticalDrive::Dvdplusdl },
    { "dvdplusrwdl", OpticalDrive::Dvdplusdlrw },
    { "bd", OpticalDrive::Bd },
    { "bdr", OpticalDrive::Bdr },
    { "bdre", OpticalDrive::Bdre },
    { "hddvd", OpticalDrive::HdDvd },
    { "hddvdr", OpticalDrive::HdDvdr },
    { "hddvdrw", OpticalDrive::HdDvdrw },
};
inline constexpr auto media = Convert::textMap(mediumWords);

// --- Volumes ------------------------------------------------------------------------------

inline constexpr std::pair<const char *, StorageVolume::UsageType> usageWords[] = {
    { "filesystem", StorageVolume::FileSystem },
    { "partitiontable", StorageVolume::PartitionTable },
    { "raid", StorageVolume::Raid },
    { "unused", StorageVolume::Unused },
    { "encrypted", StorageVolume::Encrypted },
};
inline constexpr auto usage = enumeration(usageWords, StorageVolume::Other, "other");

// --- Optical discs ------------------------------------------------------------------------

// No word gives VideoBluRay.
inline constexpr std::pair<const char *, OpticalDisc::ContentType> contentWords[] = {
    { "audio", OpticalDisc::Audio },
    { "data", OpticalDisc::Data },
    { "vcd", OpticalDisc::VideoCd },
    { "svcd", OpticalDisc::SuperVideoCd },
    { "videodvd", OpticalDisc::VideoDvd },
};
inline constexpr auto content = Convert::textMap(contentWords);

inline constexpr std::pair<const char *, OpticalDisc::DiscType> discTypeWords[] = {
    { "cd_rom", OpticalDisc::CdRom },
    { "cd_r", OpticalDisc::CdRecordable },
    { "cd_rw", OpticalDisc::CdRewritable },
    { "dvd_rom", OpticalDisc::DvdRom },
    { "dvd_ram", OpticalDisc::DvdRam },
    { "dvd_r", OpticalDisc::DvdRecordable },
    { "dvd_rw", OpticalDisc::DvdRewritable },
    { "dvd_plus_r", OpticalDisc::DvdPlusRecordable },
    { "dvd_plus_rw", OpticalDisc::DvdPlusRewritable },
    { "dvd_plus_r_dl", OpticalDisc::DvdPlusRecordableDuallayer },
    { "dvd_plus_rw_dl", OpticalDisc::DvdPlusRewritableDuallayer },
    { "bd_rom", OpticalDisc::BluRayRom },
    { "bd_r", OpticalDisc::BluRayRecordable },
    { "bd_re", OpticalDisc::BluRayRewritable },
    { "hddvd_rom", OpticalDisc::HdDvdRom },
    { "hddvd_r", OpticalDisc::HdDvdRecordable },
    { "hddvd_rw", OpticalDisc::HdDvdRewritable },
};
inline constexpr auto discType
    = enumeration(discTypeWords, OpticalDisc::UnknownDiscType, "unknown");

// --- Processors ---------------------------------------------------------------------------

// "sse4" gives the bit that IntelSse41 shares; IntelSsse3 and IntelSse42 have no word.
inline constexpr std::pair<const char *, Processor::InstructionSet> instructionSetWords[] = {
    { "mmx", Processor::IntelMmx },
    { "sse", Processor::IntelSse },
    { "sse2", Processor::IntelSse2 },
    { "sse3", Processor::IntelSse3 },
    { "sse4", Processor::IntelSse4 },
    { "3dnow", Processor::Amd3DNow },
    { "altivec", Processor::AltiVec },
};
inline constexpr auto instructionSets = Convert::textMap(instructionSetWords);

// --- Batteries ----------------------------------------------------------------------------

inline constexpr std::pair<const char *, Battery::BatteryType> batteryTypeWords[] = {
    { "pda", Battery::PdaBattery },
    { "ups", Battery::UpsBattery },
    { "primary", Battery::PrimaryBattery },
    { "mouse", Battery::MouseBattery },
    { "keyboard", Battery::KeyboardBattery },
    { "keyboard_mouse", Battery::KeyboardMouseBattery },
    { "camera", Battery::CameraBattery },
    { "gaminginput", Battery::GamingInputBattery },
    { "bluetooth", Battery::BluetoothBattery },
    { "tablet", Battery::TabletBattery },
};
inline constexpr auto batteryType
    = enumeration(batteryTypeWords, Battery::UnknownBattery, "unknown");

// "noCharge" is written, but deliberately not read: it falls back to NoCharge.
inline constexpr std::pair<const char *, Battery::ChargeState> chargeStateWords[] = {
    { "charging", Battery::Charging },
    { "discharging", Battery::Discharging },
    { "fullyCharged", Battery::FullyCharged },
};
inline constexpr auto chargeState = enumeration(chargeStateWords, Battery::NoCharge, "noCharge");

// --- Network shares -----------------------------------------------------------------------

inline constexpr std::pair<const char *, NetworkShare::ShareType> shareTypeWords[] = {
    { "nfs", NetworkShare::Nfs },
    { "cifs", NetworkShare::Cifs },
    { "smb3", NetworkShare::Smb3 },
};
inline constexpr auto shareType = enumeration(shareTypeWords, NetworkShare::Unknown, "unknown");
}
}
}
}

#endif
