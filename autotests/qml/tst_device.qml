import QtQuick
import QtTest
import Vorlix
import VorlixTest

// Device: general properties, grouped interface properties that notify, the actions'
// completion signals, and following the device through unplug and plug.
TestCase {
    id: testCase
    name: "Device"

    Device {
        id: stick
        udi: "/org/vorlix/fakehw/stick_volume"
    }
    Device {
        id: battery
        udi: "/org/vorlix/fakehw/BAT0"
    }
    Device {
        id: disc
        udi: "/org/vorlix/fakehw/dvd_disc"
    }
    SignalSpy {
        id: accessibleSpy
        target: stick.storageAccess
        signalName: "accessibleChanged"
    }
    SignalSpy {
        id: setupSpy
        target: stick
        signalName: "setupDone"
    }
    SignalSpy {
        id: teardownSpy
        target: stick
        signalName: "teardownDone"
    }
    SignalSpy {
        id: ejectSpy
        target: disc
        signalName: "ejectDone"
    }
    SignalSpy {
        id: chargeSpy
        target: battery.battery
        signalName: "chargePercentChanged"
    }

    function cleanup() {
        FakeHardware.setDeviceProperty(stick.udi, "isMounted", false);
        FakeHardware.setBroken(stick.udi, false);
        for (const spy of [accessibleSpy, setupSpy, teardownSpy, ejectSpy, chargeSpy])
            spy.clear();
    }

    function test_generalProperties() {
        verify(stick.valid);
        compare(stick.parentUdi, "/org/vorlix/fakehw/stick");
        compare(stick.interfaces, ["GenericInterface", "Block", "StorageAccess", "StorageVolume"]);
        compare(battery.vendor, "Sunwoda");
        compare(battery.product, "5B10W51867");
        const unknown = Qt.createQmlObject('import Vorlix; Device { udi: "/org/vorlix/fakehw/none" }',
                                           testCase);
        verify(!unknown.valid);
        verify(!unknown.storageAccess.available);
        compare(unknown.storageAccess.filePath, "");
        unknown.destroy();
    }

    function test_groups() {
        verify(stick.storageAccess.available);
        verify(!stick.battery.available);
        compare(stick.storageAccess.filePath, "/media/user/STICK");
        compare(stick.storageVolume.fsType, "vfat");
        compare(stick.storageVolume.usage, StorageVolume.FileSystem);
        compare(stick.block.device, "/dev/sdb1");
        compare(battery.battery.chargePercent, 40);
        compare(battery.battery.chargeState, Battery.Discharging);
        compare(battery.battery.type, Battery.PrimaryBattery);
        verify(disc.canEject);
        verify(!stick.canEject);
    }

    // A typed interface's own signal and the generic interface's propertyChanged both reach
    // the grouped properties; a property without a signal of its own notifies too.
    function test_notifications() {
        FakeHardware.setDeviceProperty(stick.udi, "isMounted", true);
        compare(accessibleSpy.count, 1);
        verify(stick.storageAccess.accessible);

        FakeHardware.setDeviceProperty(battery.udi, "currentLevel", 55);
        compare(chargeSpy.count, 1);
        compare(battery.battery.chargePercent, 55);
        FakeHardware.setDeviceProperty(battery.udi, "chargeState", "charging");
        compare(battery.battery.chargeState, Battery.Charging);

        FakeHardware.setDeviceProperty(stick.udi, "label", "BACKUP");
        compare(stick.storageVolume.label, "BACKUP");
        FakeHardware.setDeviceProperty(stick.udi, "label", "STICK");
        FakeHardware.setDeviceProperty(battery.udi, "currentLevel", 40);
        FakeHardware.setDeviceProperty(battery.udi, "chargeState", "discharging");
    }

    function test_mountAndUnmount() {
        verify(stick.setup());
        compare(setupSpy.count, 0, "completion comes after the call returns");
        setupSpy.wait();
        compare(setupSpy.signalArguments[0][0], 0);
        compare(setupSpy.signalArguments[0][1], "NoError");
        verify(stick.storageAccess.accessible);

        verify(stick.teardown());
        teardownSpy.wait();
        compare(teardownSpy.signalArguments[0][1], "NoError");
        verify(!stick.storageAccess.accessible);
    }

    // Known while mounted, -1 otherwise; a file system that fills is seen on refreshSpace().
    function test_freeSpace() {
        compare(stick.storageAccess.bytesTotal, -1);
        const spy = Qt.createQmlObject('import QtTest; SignalSpy { signalName: "bytesAvailableChanged" }',
                                       testCase);
        spy.target = stick.storageAccess;
        FakeHardware.setDeviceProperty(stick.udi, "isMounted", true);
        compare(stick.storageAccess.bytesTotal, 16000000000);
        compare(stick.storageAccess.bytesFree, 12000000000);
        compare(stick.storageAccess.bytesAvailable, 12000000000);
        compare(spy.count, 1);
        FakeHardware.setDeviceProperty(stick.udi, "bytesAvailable", 2000000000);
        verify(stick.storageAccess.refreshSpace());
        compare(stick.storageAccess.bytesAvailable, 2000000000);
        compare(spy.count, 2);
        FakeHardware.setDeviceProperty(stick.udi, "bytesAvailable", 12000000000);
        FakeHardware.setDeviceProperty(stick.udi, "isMounted", false);
        compare(stick.storageAccess.bytesAvailable, -1);
        compare(battery.storageAccess.bytesTotal, -1, "no storage access: unknown");
        spy.destroy();
    }

    function test_refusals_data() {
        return [
            { tag: "setup while mounted", mounted: true, broken: false, action: "setup" },
            { tag: "teardown while not mounted", mounted: false, broken: false, action: "teardown" },
            { tag: "setup of a broken device", mounted: false, broken: true, action: "setup" },
        ];
    }

    // Every call is answered, also those the backend refuses.
    function test_refusals(data) {
        FakeHardware.setDeviceProperty(stick.udi, "isMounted", data.mounted);
        FakeHardware.setBroken(stick.udi, data.broken);
        const spy = data.action === "setup" ? setupSpy : teardownSpy;
        verify(!stick[data.action]());
        spy.wait();
        compare(spy.signalArguments[0][0], 3);
        compare(spy.signalArguments[0][1], "OperationFailed");
        verify(spy.signalArguments[0][2].length > 0);
        compare(stick.storageAccess.accessible, data.mounted);
    }

    function test_ejectRefused() {
        verify(!disc.eject());
        ejectSpy.wait();
        compare(ejectSpy.signalArguments[0][1], "OperationFailed");
        // No optical drive to act on.
        const spy = Qt.createQmlObject('import QtTest; SignalSpy { signalName: "ejectDone" }', testCase);
        spy.target = stick;
        verify(!stick.eject());
        spy.wait();
        compare(spy.signalArguments[0][1], "NotSupported");
        spy.destroy();
    }

    // Unplugged, the object turns invalid and its groups read as absent; plugged again it
    // reads the device's properties anew.
    function test_unplugAndPlug() {
        const validSpy = Qt.createQmlObject('import QtTest; SignalSpy { signalName: "validChanged" }', testCase);
        validSpy.target = stick;
        FakeHardware.unplug(stick.udi);
        compare(validSpy.count, 1);
        verify(!stick.valid);
        verify(!stick.storageAccess.available);
        compare(stick.storageAccess.filePath, "");
        compare(stick.interfaces, []);
        FakeHardware.plug(stick.udi);
        compare(validSpy.count, 2);
        verify(stick.valid);
        compare(stick.storageAccess.filePath, "/media/user/STICK");
        validSpy.destroy();
    }

    function test_udiChange() {
        const other = Qt.createQmlObject('import Vorlix; Device {}', testCase);
        verify(!other.valid);
        other.udi = battery.udi;
        verify(other.valid);
        verify(other.battery.available);
        compare(other.battery.chargePercent, battery.battery.chargePercent);
        other.udi = stick.udi;
        verify(!other.battery.available);
        verify(other.storageAccess.available);
        other.destroy();
    }
}
