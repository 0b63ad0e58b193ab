import QtQuick
import QtTest
import Vorlix

// Device on the live backend: properties read from the testbed, and an action whose answer
// comes later from the backend (no storage daemon: DaemonUnavailable).
TestCase {
    name: "LiveDevice"

    Device {
        id: esp
        udi: "/org/vorlix/udev/sda1"
    }
    Device {
        id: home
        udi: "/org/vorlix/udev/sda2"
    }
    SignalSpy {
        id: setupSpy
        target: esp
        signalName: "setupDone"
    }
    SignalSpy {
        id: busySpy
        target: esp
        signalName: "busyChanged"
    }

    function test_properties() {
        verify(esp.valid);
        compare(esp.parentUdi, "/org/vorlix/udev/sda");
        compare(esp.storageVolume.fsType, "vfat");
        verify(!esp.storageAccess.accessible);
        verify(home.storageAccess.accessible);
        compare(home.storageAccess.filePath, "/home");
        verify(!esp.canEject);
    }

    function test_answerComesLater() {
        verify(esp.setup());
        verify(esp.busy, "waits for the backend's answer");
        compare(busySpy.count, 1);
        // A second request while the first waits is refused on its own.
        verify(!esp.setup());
        tryCompare(setupSpy, "count", 2, 10000);
        compare(setupSpy.signalArguments[0][1], "OperationFailed");
        compare(setupSpy.signalArguments[1][0], 6);
        compare(setupSpy.signalArguments[1][1], "DaemonUnavailable");
        verify(setupSpy.signalArguments[1][2].length > 0);
        verify(!esp.busy);
        compare(busySpy.count, 2);
        verify(!esp.storageAccess.accessible);
    }
}
