import QtQuick
import QtTest
import Vorlix
import VorlixTest

// The model as QML sees it: a machine file's volumes, following unplug and plug, and a
// predicate changed from QML.
TestCase {
    name: "DeviceModel"

    readonly property string stick: "/org/vorlix/fakehw/stick_volume"

    Repeater {
        id: rows
        model: DeviceModel {
            id: volumes
            predicate: "IS StorageVolume"
        }
        delegate: Item {
            required property string udi
        }
    }

    function listed() {
        let udis = [];
        for (let i = 0; i < rows.count; ++i)
            udis.push(rows.itemAt(i).udi);
        return udis.sort(); // in the backend's order, which is not the point here
    }

    function cleanup() {
        FakeHardware.plug(stick);
        volumes.predicate = "IS StorageVolume";
        volumes.interfaceType = DeviceInterface.Unknown;
    }

    function test_volumesFollowUnplugAndPlug() {
        compare(listed(), ["/org/vorlix/fakehw/disk_root", "/org/vorlix/fakehw/dvd_disc", stick]);
        FakeHardware.unplug(stick);
        compare(listed(), ["/org/vorlix/fakehw/disk_root", "/org/vorlix/fakehw/dvd_disc"]);
        FakeHardware.plug(stick);
        verify(listed().includes(stick));
        compare(listed().length, 3);
    }

    function test_predicateFromQml() {
        volumes.predicate = "IS NetworkShare";
        compare(listed(), ["/org/vorlix/fakehw/nfs_media", "/org/vorlix/fakehw/smb_projects"]);
        volumes.predicate = "StorageAccess.accessible == true";
        compare(listed(), ["/org/vorlix/fakehw/disk_root", "/org/vorlix/fakehw/nfs_media"]);
    }

    // The interface restriction by its enumerator, and a role read by name.
    function test_interfaceTypeAndRoles() {
        volumes.predicate = "";
        volumes.interfaceType = DeviceInterface.Battery;
        compare(listed(), ["/org/vorlix/fakehw/BAT0"]);
        compare(volumes.get(0).batteryChargePercent, 40);
        compare(volumes.get(0).batteryChargeState, Battery.Discharging);
    }
}
