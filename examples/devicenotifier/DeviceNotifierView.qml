import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlix

// The notifier's content: the batteries, then removable drives and network shares, each
// with its actions. Every part follows the devices as they come, go and change.
Pane {
    id: view

    padding: 12

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 10

            BatteryGauge {
                objectName: "batteries"
                Layout.fillWidth: true
            }

            Label {
                text: qsTr("Removable drives")
                font.bold: true
                font.pixelSize: 16
            }
            Column {
                id: drives
                objectName: "drives"
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    // Volumes, discs and encrypted containers alike; the entry shows itself
                    // only for storage in a removable or hot-pluggable drive.
                    model: DeviceModel {
                        predicate: "IS StorageAccess"
                    }
                    delegate: StorageEntry {
                        required property string udi
                        objectName: "drive:" + udi
                        width: parent ? parent.width : 0
                        deviceUdi: udi
                        visible: removable
                    }
                }
            }
            Label {
                objectName: "noDrives"
                visible: drives.implicitHeight === 0
                text: qsTr("No removable drive is plugged in.")
                color: palette.placeholderText
            }

            Label {
                text: qsTr("Network shares")
                font.bold: true
                font.pixelSize: 16
            }
            Column {
                objectName: "shares"
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    id: shares
                    model: DeviceModel {
                        predicate: "IS NetworkShare"
                    }
                    delegate: StorageEntry {
                        required property string udi
                        objectName: "share:" + udi
                        width: parent ? parent.width : 0
                        deviceUdi: udi
                    }
                }
            }
            Label {
                visible: shares.count === 0
                text: qsTr("No network share is known.")
                color: palette.placeholderText
            }
        }
    }
}
