import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Dashboards
import Kelvra.Screen

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The details screen: the period's sessions as a timeline, narrowed to one
// app by its chips, 200 at a time, beside the summary, top transitions and
// context switches.
Item {
    id: root

    required property ScreenContext context
    readonly property alias viewModel: vm
    // The apps' colours, in the chips' order (most used first): the chips and
    // the timeline's dots agree, and neighbouring apps never share one.

    KelvraDetailsViewModel {
        id: vm
        context: root.context
    }

    // An end of the chip strip that more chips lie beyond: the chips fade
    // into the page there.
    component EdgeFade: Rectangle {
        id: fade
        // The side the chips continue past.
        property bool atStart: false
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 32
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: fade.atStart ? Theme.background : Theme.withAlpha(Theme.background, 0) }
            GradientStop { position: 1; color: fade.atStart ? Theme.withAlpha(Theme.background, 0) : Theme.background }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 20

        // Header.
        Column {
            Layout.fillWidth: true
            spacing: 4
            ScreenTitle { text: "Details" }
            Row {
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.context.filter.dateRangeDescription
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2014"
                    textFormat: Text.PlainText
                    font: ThemeFont.caption
                    color: Theme.textTertiary
                }
                Text {
                    objectName: "sessionCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.sessionCountText
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.bold: true
                    color: Theme.accent
                }
                KitBusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    visible: running
                    running: vm.isLoading && !vm.showsProgress
                }
            }
        }

        // App bar: all apps, then one chip per app (the first 15).
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            SegmentedButton {
                objectName: "allApps"
                text: "All Apps"
                isSelected: vm.selectedApp === ""
                tint: Theme.accent
                onClicked: vm.selectAllApps()
            }

            // The strip scrolls sideways under the wheel too, and fades out
            // at an edge that more chips lie beyond.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 30

                ListView {
                    id: chips
                    objectName: "appChips"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 6
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: vm.chipNames
                    delegate: SegmentedButton {
                        id: chip
                        required property string modelData
                        readonly property color appColor: Theme.palette.appColor(modelData)
                        height: chips.height // qmllint disable unqualified
                        text: root.context.iconProvider.shownName(modelData, root.context.iconProvider.revision) // qmllint disable unqualified
                        isSelected: vm.selectedApp === modelData // qmllint disable unqualified
                        tint: appColor
                        onClicked: vm.toggleApp(modelData) // qmllint disable unqualified
                        contentItem: Row {
                            spacing: 5
                            AppIconView {
                                anchors.verticalCenter: parent.verticalCenter
                                provider: root.context.iconProvider // qmllint disable unqualified
                                bundleID: chip.modelData
                                size: 14
                            }
                            AppNameText {
                                anchors.verticalCenter: parent.verticalCenter
                                provider: root.context.iconProvider // qmllint disable unqualified
                                rawName: chip.modelData
                                font: ThemeFont.control
                                color: chip.isSelected ? Theme.activeButtonText : Theme.textSecondary
                            }
                        }
                    }

                    // A vertical wheel moves the strip along; the list itself
                    // takes only sideways scrolling.
                    WheelHandler {
                        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                        onWheel: event => {
                            const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 2
                            if (step === 0 || chips.contentWidth <= chips.width)
                                return
                            chips.contentX = Math.max(chips.originX,
                                                      Math.min(chips.originX + chips.contentWidth - chips.width,
                                                               chips.contentX - step))
                        }
                    }
                }

                EdgeFade {
                    objectName: "moreChipsBefore"
                    anchors.left: parent.left
                    atStart: true
                    visible: !chips.atXBeginning
                }
                EdgeFade {
                    objectName: "moreChipsAfter"
                    anchors.right: parent.right
                    visible: !chips.atXEnd
                }
            }
        }

        // Body: progress on the first load, the error, or timeline and analytics.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 300

            KitBusyIndicator {
                anchors.centerIn: parent
                visible: vm.showsProgress
                running: visible
            }

            DataLoadErrorView {
                width: parent.width
                visible: !vm.showsProgress && vm.loadError !== null
                error: vm.loadError
            }

            RowLayout {
                anchors.fill: parent
                visible: !vm.showsProgress && vm.loadError === null
                spacing: 20

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 12

                    SectionTitle { text: Kit.numberedSectionTitle(1, "Timeline") }

                    // The list and its empty text share one area, so the
                    // layout never has to bring a hidden list back.
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        Text {
                            objectName: "emptyTimeline"
                            visible: vm.timeline.count === 0
                            y: 40
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "No sessions recorded for this period."
                            textFormat: Text.PlainText
                            font: ThemeFont.body
                            color: Theme.textTertiary
                        }

                        ListView {
                            id: timeline
                            objectName: "timeline"
                            anchors.fill: parent
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: vm.timeline
                            delegate: DetailsTimelineRow {
                                width: timeline.width // qmllint disable unqualified
                                provider: root.context.iconProvider // qmllint disable unqualified
                                maxDuration: vm.maxSessionDuration // qmllint disable unqualified
                            }
                            footer: Item {
                                width: timeline.width // qmllint disable unqualified
                                height: vm.loadMoreText.length > 0 ? loadMore.implicitHeight + 24 : 0 // qmllint disable unqualified
                                AbstractButton {
                                    id: loadMore
                                    objectName: "loadMore"
                                    visible: vm.loadMoreText.length > 0 // qmllint disable unqualified
                                    x: 48
                                    y: 12
                                    enabled: !vm.isLoading // qmllint disable unqualified
                                    onClicked: vm.loadMore() // qmllint disable unqualified
                                    Accessible.role: Accessible.Button
                                    Accessible.name: vm.loadMoreText // qmllint disable unqualified
                                    contentItem: Text {
                                        text: vm.loadMoreText // qmllint disable unqualified
                                        textFormat: Text.PlainText
                                        font: ThemeFont.caption
                                        color: Theme.accent
                                        opacity: loadMore.enabled ? 1 : 0.5
                                    }
                                    background: null
                                }
                            }
                        }
                    }
                }

                DetailsAnalyticsColumn {
                    objectName: "analytics"
                    Layout.preferredWidth: 260
                    Layout.fillHeight: true
                    model: vm
                    provider: root.context.iconProvider
                }
            }
        }
    }
}
