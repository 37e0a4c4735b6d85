pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kelvra.Kit

// The window toolbar's time range: previous / range label / next, then the
// four granularities. It keeps no state; the filter store holds the range.
Item {
    id: root

    property TimeRangeFilter filters: null
    property real toolbarHeight: 36
    property real dateNavigatorHeight: 30
    property real dateLabelWidth: 112

    readonly property TimeRangeToolbarModel model: toolbarModel

    implicitWidth: row.implicitWidth
    implicitHeight: toolbarHeight

    TimeRangeToolbarModel {
        id: toolbarModel
        filters: root.filters
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            id: navigator
            anchors.verticalCenter: parent.verticalCenter
            width: navigatorRow.implicitWidth + 16
            height: root.dateNavigatorHeight
            radius: 8
            color: Theme.withAlpha(Theme.surface, 0.5)
            clip: true

            Row {
                id: navigatorRow
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                AbstractButton {
                    id: previousButton
                    objectName: "previousButton"
                    width: 24
                    height: 24
                    hoverEnabled: true
                    KitToolTip {
                        visible: previousButton.hovered
                        text: toolbarModel.previousToolTip
                    }
                    onClicked: toolbarModel.goToPreviousPeriod()
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 11
                            height: 11
                            name: "chevron.left"
                            color: Theme.textSecondary
                        }
                    }
                }

                AbstractButton {
                    id: rangeButton
                    objectName: "rangeButton"
                    width: root.dateLabelWidth
                    height: 24
                    hoverEnabled: true
                    KitToolTip {
                        visible: rangeButton.hovered
                        text: toolbarModel.rangeToolTip
                    }
                    onClicked: toolbarModel.jumpToCurrentPeriod()
                    contentItem: Text {
                        objectName: "rangeLabel"
                        text: toolbarModel.rangeLabel
                        textFormat: Text.PlainText
                        font.family: ThemeFont.monospaceFamily
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: toolbarModel.atCurrentPeriod ? Theme.textPrimary : Theme.accent
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                // The hover is watched around the button: a disabled button gets
                // no hover events, yet its tooltip explains why it is disabled.
                Item {
                    width: 24
                    height: 24

                    HoverHandler { id: nextHover }
                    KitToolTip {
                        visible: nextHover.hovered
                        text: toolbarModel.nextToolTip
                    }

                    AbstractButton {
                        id: nextButton
                        objectName: "nextButton"
                        width: 24
                        height: 24
                        hoverEnabled: true
                        enabled: toolbarModel.nextEnabled
                        onClicked: toolbarModel.goToNextPeriod()
                        contentItem: Item {
                            SymbolIcon {
                                objectName: "nextSymbol"
                                anchors.centerIn: parent
                                width: 11
                                height: 11
                                name: "chevron.right"
                                color: toolbarModel.atCurrentPeriod ? Theme.withAlpha(Theme.textTertiary, 0.5)
                                                                    : Theme.textSecondary
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 20
            color: Theme.border
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Repeater {
                model: toolbarModel.granularities

                AbstractButton {
                    id: segment
                    required property string modelData
                    readonly property bool selected: modelData === toolbarModel.granularity
                    objectName: "granularity_" + modelData
                    leftPadding: 4
                    rightPadding: 4
                    implicitWidth: Math.max(42, contentItem.implicitWidth) + leftPadding + rightPadding
                    implicitHeight: 24
                    onClicked: toolbarModel.selectGranularity(modelData)
                    contentItem: Text {
                        text: toolbarModel.granularityTitle(segment.modelData)
                        textFormat: Text.PlainText
                        font.family: ThemeFont.caption.family
                        font.pixelSize: 12
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        color: segment.selected ? Theme.textPrimary : Theme.textTertiary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
