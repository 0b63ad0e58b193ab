import QtQuick
import Vorlix

// Prints the volumes the module lists, one "volume <udi>" line each, and quits.
Item {
    Repeater {
        id: volumes
        model: DeviceModel {
            predicate: "IS StorageVolume"
        }
        delegate: Item {
            required property string udi
        }
    }
    Component.onCompleted: {
        for (let i = 0; i < volumes.count; ++i)
            console.log("volume " + volumes.itemAt(i).udi);
        Qt.quit();
    }
}
