import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// A full-width hairline between the rows of a card.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Theme.border
}
