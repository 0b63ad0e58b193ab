import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 460
    height: 620
    visible: true
    title: qsTr("Devices")

    DeviceNotifierView {
        anchors.fill: parent
    }
}
