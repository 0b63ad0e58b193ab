import QtQuick
import QtTest
import VorlixTest

import "../../examples/devicenotifier"

// The device notifier example on the test machine: a stick plugged, mounted (its free space
// shown), unmounted and unplugged; a refused eject shown as an error; the battery changing.
TestCase {
    id: testCase
    name: "DeviceNotifier"
    width: 460
    height: 620
    when: windowShown
    visible: true // a TestCase is hidden by default; the buttons must take clicks

    readonly property string stickDrive: "/org/vorlix/fakehw/stick"
    readonly property string stick: "/org/vorlix/fakehw/stick_volume"
    readonly property string battery: "/org/vorlix/fakehw/BAT0"

    DeviceNotifierView {
        id: view
        anchors.fill: parent
    }

    // A row of the removable drives.
    function entry(udi) {
        return findChild(view, "drive:" + udi);
    }
    function part(udi, name) {
        return findChild(entry(udi), name);
    }
    // A row of the network shares.
    function share(udi) {
        return findChild(view, "share:" + udi);
    }

    function initTestCase() {
        FakeHardware.unplug(stick);
        FakeHardware.unplug(stickDrive);
    }

    function test_stickLifeCycle() {
        compare(entry(stick), null);
        FakeHardware.plug(stickDrive);
        FakeHardware.plug(stick);
        tryVerify(() => entry(stick) !== null && entry(stick).visible, 5000, "the stick is listed");
        compare(part(stick, "name").text, "STICK");
        compare(part(stick, "place").text, "Kingston DataTraveler");
        compare(part(stick, "state").text, "Not mounted");
        verify(!part(stick, "spaceBar").visible);

        mouseClick(part(stick, "mountButton"));
        tryCompare(part(stick, "state"), "text", "Mounted at /media/user/STICK");
        verify(part(stick, "spaceBar").visible);
        fuzzyCompare(part(stick, "spaceBar").value, 0.25, 1e-9);
        compare(part(stick, "spaceText").text, "11.2 GiB free of 14.9 GiB");
        verify(!part(stick, "error").visible);

        mouseClick(part(stick, "unmountButton"));
        tryCompare(part(stick, "state"), "text", "Not mounted");
        verify(!part(stick, "spaceBar").visible);

        FakeHardware.unplug(stick);
        FakeHardware.unplug(stickDrive);
        tryVerify(() => entry(stick) === null, 5000, "the stick is gone from the list");
    }

    function test_onlyRemovableDrives() {
        const internal = entry("/org/vorlix/fakehw/disk_root");
        verify(internal !== null);
        verify(!internal.visible, "the internal disk is no removable drive");
        verify(entry("/org/vorlix/fakehw/dvd_disc").visible);
        verify(!entry("/org/vorlix/fakehw/nfs_media").visible, "a share is no drive");
        const nfs = share("/org/vorlix/fakehw/nfs_media");
        verify(nfs.visible);
        compare(findChild(nfs, "place").text, "nfs://nas.example.org/export/media");
        compare(findChild(nfs, "spaceText").text, "931.3 GiB free of 3.6 TiB");
        compare(findChild(share("/org/vorlix/fakehw/smb_projects"), "state").text, "Not mounted");
    }

    function test_errorShown() {
        const disc = "/org/vorlix/fakehw/dvd_disc";
        verify(part(disc, "ejectButton").visible);
        verify(!part(disc, "error").visible);
        mouseClick(part(disc, "ejectButton"));
        tryVerify(() => part(disc, "error").visible);
        verify(part(disc, "error").text.endsWith("(OperationFailed)"));
        // The next action that succeeds clears it.
        mouseClick(part(disc, "mountButton"));
        tryVerify(() => !part(disc, "error").visible);
        mouseClick(part(disc, "unmountButton"));
        tryCompare(part(disc, "state"), "text", "Not mounted");
    }

    function test_batteryGauge() {
        const gauge = findChild(view, "battery:" + battery);
        verify(gauge !== null);
        compare(findChild(gauge, "charge").value, 40);
        compare(findChild(gauge, "chargeText").text, "40 %, 2 h 0 min left");
        FakeHardware.setDeviceProperty(battery, "currentLevel", 85);
        tryCompare(findChild(gauge, "charge"), "value", 85);
        FakeHardware.setDeviceProperty(battery, "chargeState", "charging");
        tryCompare(findChild(gauge, "chargeText"), "text", "85 %, charging");
    }
}
