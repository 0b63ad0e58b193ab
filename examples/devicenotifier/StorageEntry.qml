import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlix

import "Format.js" as Format

// One storage: its name and place, a free-space bar while mounted, its actions, and the
// error of the last action that failed.
Frame {
    id: entry

    required property string deviceUdi
    // In a drive the user plugs in or whose medium comes and goes.
    readonly property bool removable: !device.networkShare.available
        && !device.storageAccess.ignored
        && (drive.storageDrive.removable || drive.storageDrive.hotpluggable)
    property string lastError: ""

    Device {
        id: device
        udi: entry.deviceUdi
        onSetupDone: (error, errorName, errorText) => entry.report(error, errorName, errorText)
        onTeardownDone: (error, errorName, errorText) => entry.report(error, errorName, errorText)
        onEjectDone: (error, errorName, errorText) => entry.report(error, errorName, errorText)
    }
    // The volume's drive (for a disc: the optical drive it sits in).
    Device {
        id: drive
        udi: device.parentUdi
    }

    function report(error, errorName, errorText) {
        lastError = error === 0 ? "" : errorText + " (" + errorName + ")";
    }

    readonly property var access: device.storageAccess

    // A file system fills without telling anyone: look again now and then while mounted.
    Timer {
        interval: 30000
        repeat: true
        running: entry.access.accessible
        onTriggered: entry.access.refreshSpace()
    }
    readonly property bool spaceKnown: entry.access.accessible && entry.access.bytesTotal > 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "name"
                    Layout.fillWidth: true
                    text: device.storageVolume.label || device.displayName || device.product
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "place"
                    Layout.fillWidth: true
                    text: device.networkShare.available ? String(device.networkShare.url)
                        : drive.vendor + " " + drive.product
                    elide: Text.ElideMiddle
                    font.pixelSize: 11
                    color: palette.placeholderText
                }
                Label {
                    objectName: "state"
                    text: entry.access.accessible ? qsTr("Mounted at %1").arg(entry.access.filePath)
                        : qsTr("Not mounted")
                    font.pixelSize: 11
                }
            }
            Button {
                objectName: "mountButton"
                text: qsTr("Mount")
                visible: !entry.access.accessible
                enabled: !device.busy
                onClicked: device.setup()
            }
            Button {
                objectName: "unmountButton"
                text: qsTr("Unmount")
                visible: entry.access.accessible
                enabled: !device.busy
                onClicked: device.teardown()
            }
            Button {
                objectName: "ejectButton"
                text: qsTr("Eject")
                visible: device.canEject
                enabled: !device.busy
                onClicked: device.eject()
            }
        }

        ProgressBar {
            objectName: "spaceBar"
            Layout.fillWidth: true
            visible: entry.spaceKnown
            from: 0
            to: 1
            value: entry.spaceKnown ? 1 - entry.access.bytesAvailable / entry.access.bytesTotal : 0
        }
        Label {
            objectName: "spaceText"
            visible: entry.spaceKnown
            text: qsTr("%1 free of %2").arg(Format.bytes(entry.access.bytesAvailable))
                .arg(Format.bytes(entry.access.bytesTotal))
            font.pixelSize: 11
        }
        Label {
            objectName: "error"
            Layout.fillWidth: true
            visible: entry.lastError !== ""
            text: entry.lastError
            color: "#b00020"
            wrapMode: Text.Wrap
            font.pixelSize: 11
        }
    }
}
