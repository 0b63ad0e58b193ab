import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlix

import "Format.js" as Format

// A gauge for each battery: the charge, whether it charges, and the time left.
ColumnLayout {
    id: gauges

    spacing: 6

    Label {
        text: qsTr("Batteries")
        font.bold: true
        font.pixelSize: 16
    }

    Label {
        visible: batteries.count === 0
        text: qsTr("No battery.")
        color: palette.placeholderText
    }

    Repeater {
        id: batteries
        model: DeviceModel {
            predicate: "IS Battery"
        }
        delegate: RowLayout {
            id: gauge

            required property string udi

            objectName: "battery:" + udi
            Layout.fillWidth: true

            Device {
                id: battery
                udi: gauge.udi
            }

            function stateText(state) {
                switch (state) {
                case Battery.Charging:
                    return qsTr("charging");
                case Battery.Discharging:
                    return battery.battery.timeToEmpty > 0
                        ? qsTr("%1 left").arg(Format.duration(battery.battery.timeToEmpty))
                        : qsTr("discharging");
                case Battery.FullyCharged:
                    return qsTr("full");
                default:
                    return qsTr("not charging");
                }
            }

            Label {
                Layout.preferredWidth: 150
                text: battery.battery.powerSupply ? qsTr("Main battery") : battery.product
                elide: Text.ElideRight
            }
            ProgressBar {
                objectName: "charge"
                Layout.fillWidth: true
                from: 0
                to: 100
                value: battery.battery.chargePercent
            }
            Label {
                objectName: "chargeText"
                Layout.preferredWidth: 130
                text: battery.battery.chargePercent + " %, "
                    + gauge.stateText(battery.battery.chargeState)
            }
        }
    }
}
