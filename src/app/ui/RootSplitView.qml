import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Screen
import Kelvra.App

// Items named with an id below are created with their control rather than deferred:
// no one overrides them, and the control's bindings reach them by that id.
// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.

// The main window's content: the sidebar of destinations, the toolbar with the
// time range, and the screen of the selected destination.
Item {
    id: root

    property bool isDemo: false
    readonly property string destination: KelvraApp.resolvedDestination // qmllint disable unqualified

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Below 1024 px (a half-screen tile) the sidebar is a rail of
        // symbols and the screen keeps the width.
        Sidebar {
            id: sidebar
            Layout.fillHeight: true
            Layout.preferredWidth: preferredWidth
            compact: root.width < 1024
            visible: KelvraApp.navigation.sidebarVisible // qmllint disable unqualified
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.border
            visible: sidebar.visible
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Toolbar: sidebar toggle and the time range.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                color: Theme.background

                AbstractButton {
                    id: sidebarToggle
                    objectName: "sidebarToggle"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    hoverEnabled: true
                    onClicked: KelvraApp.navigation.toggleSidebar() // qmllint disable unqualified
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Toggle Sidebar Ctrl+B")
                    background: Rectangle {
                        radius: 8
                        color: sidebarToggle.hovered ? Theme.neutralSurface : "transparent"
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: "sidebar.leading"
                            color: Theme.textSecondary
                        }
                    }
                }

                // The window filter's advanced time filters, filled while any is set.
                AbstractButton {
                    id: advancedFilters
                    objectName: "advancedFiltersButton"
                    anchors.right: toolbar.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    hoverEnabled: true
                    readonly property bool active: KelvraApp.filters.hasAdvancedTimeFilters // qmllint disable unqualified
                    onClicked: advancedPopup.opened ? advancedPopup.close() : advancedPopup.open()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Advanced Filters")
                    ToolTip.visible: hovered && !advancedPopup.opened
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Advanced Filters")
                    background: Rectangle {
                        radius: 8
                        color: advancedFilters.hovered || advancedPopup.opened ? Theme.neutralSurface : "transparent"
                    }
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: advancedFilters.active ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle"
                            color: advancedFilters.active ? Theme.accent : Theme.textSecondary
                            knockoutColor: Theme.background
                        }
                    }

                    Popup {
                        id: advancedPopup
                        objectName: "advancedFiltersPopup"
                        // Below the button, as high as the panel asks and
                        // the window allows: the panel scrolls what is left.
                        property real topInRoot: 0
                        onAboutToShow: topInRoot = advancedFilters.mapToItem(root, 0, advancedFilters.height + 6).y
                        y: advancedFilters.height + 6
                        x: advancedFilters.width - width
                        width: 360
                        height: Math.max(0, Math.min(advancedPanel.status === Loader.Ready ? advancedPanel.implicitHeight : 520,
                                                     root.height - topInRoot - 12))
                        padding: 0
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                        background: Item {}
                        contentItem: Loader { // qmllint disable deferred-property-id
                            id: advancedPanel
                            active: advancedPopup.opened
                            source: "qrc:/Kelvra/Export/AdvancedTimeFiltersPanel.qml"
                            onLoaded: item.filter = KelvraApp.filters // qmllint disable unqualified
                            Connections {
                                target: advancedPanel.item
                                ignoreUnknownSignals: true
                                function onDone() { advancedPopup.close() }
                            }
                        }
                    }
                }

                GranularityPickerToolbar {
                    id: toolbar
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    filters: KelvraApp.filters // qmllint disable unqualified
                    toolbarHeight: 36
                    dateNavigatorHeight: 30
                    dateLabelWidth: 112
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.border
                }
            }

            DemoBanner {
                Layout.fillWidth: true
                visible: root.isDemo
            }

            // The selected destination's screen, built fresh on each visit.
            // After the first, a screen is built a slice at a time (an
            // asynchronous incubation) so that the window keeps answering
            // meanwhile; the screen on show stays until the next one is
            // complete, then gives it its place.
            Item {
                id: screens
                Layout.fillWidth: true
                Layout.fillHeight: true

                property string shownDestination: root.destination
                // The slot whose screen is on show; the other builds the next.
                property ScreenSlot front: null
                readonly property ScreenSlot back: front === firstSlot ? secondSlot : firstSlot
                onShownDestinationChanged: show()
                Component.onCompleted: show()

                function show() {
                    // The change handler and onCompleted may both ask for the
                    // first screen: build it once.
                    if (front !== null && front.destination === shownDestination) {
                        back.unload() // back before the next screen was complete
                        return
                    }
                    if (back.destination === shownDestination)
                        return // already being built
                    back.build(shownDestination, front !== null)
                }

                function reveal(slot) {
                    const previous = front
                    front = slot
                    if (previous !== null) {
                        KelvraApp.destinationDisappeared(previous.destination) // qmllint disable unqualified
                        previous.unload()
                    }
                    KelvraApp.destinationAppeared(slot.destination) // qmllint disable unqualified
                    if (!root.preloadedSettings)
                        preloadTimer.start()
                }

                ScreenSlot {
                    id: firstSlot
                    shown: screens.front === firstSlot
                    onBuilt: screens.reveal(firstSlot)
                }
                ScreenSlot {
                    id: secondSlot
                    shown: screens.front === secondSlot
                    onBuilt: screens.reveal(secondSlot)
                }

                // Screenshots and the self-test wait for a screen being built.
                PendingWorkHold {
                    context: KelvraApp.screenContext // qmllint disable unqualified
                    held: screens.back.status === Loader.Loading
                }
            }
        }
    }

    // One place for a screen: the one on show, or the next being built.
    component ScreenSlot: Loader {
        property string destination: ""
        property bool shown: false
        readonly property bool fillsWindow: destination !== "" && KelvraApp.fillsWindow(destination) // qmllint disable unqualified
        anchors.fill: parent
        anchors.leftMargin: fillsWindow ? 0 : 32
        anchors.rightMargin: fillsWindow ? 0 : 32
        anchors.topMargin: fillsWindow ? 0 : 24
        anchors.bottomMargin: fillsWindow ? 0 : 24
        visible: shown

        // The screen is complete, or could not be made (the destination
        // then shows nothing rather than the screen before).
        signal built()
        onLoaded: built()
        onStatusChanged: if (status === Loader.Error) built()

        function build(target, inSlices) {
            destination = target
            asynchronous = inSlices
            const url = Screens.urls[target]
            setSource(url !== undefined ? url : "PlaceholderScreen.qml", { context: KelvraApp.screenContext }) // qmllint disable unqualified
        }
        // Drops the screen, or the build under way.
        function unload() {
            destination = ""
            setSource("")
        }
    }

    // The community invitation: once, in the bottom-trailing corner, above
    // everything. It rises from the bottom edge and leaves shrinking a little.
    CommunityInviteCard {
        id: invite
        readonly property var model: KelvraApp.communityInvite // qmllint disable unqualified
        property real offset: 0
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: parent.height - height - 24 + offset
        width: 430
        z: 10
        opacity: 0
        scale: 0.96
        visible: opacity > 0
        onJoin: model.join()
        onDismiss: model.close()

        states: State {
            name: "shown"
            when: invite.model.shown
            PropertyChanges { target: invite; opacity: 1; scale: 1 }
        }
        transitions: [
            Transition {
                to: "shown"
                ParallelAnimation {
                    NumberAnimation {
                        target: invite; property: "offset"; from: invite.height + 24; to: 0
                        duration: 380; easing.type: Easing.OutBack; easing.overshoot: 0.8
                    }
                    NumberAnimation { target: invite; property: "opacity"; duration: 240 }
                }
            },
            Transition {
                from: "shown"
                enabled: invite.model.animated
                NumberAnimation { target: invite; properties: "opacity,scale"; duration: 180; easing.type: Easing.InOutQuad }
            }
        ]
    }

    Component.onCompleted: KelvraApp.communityInvite.viewAppeared(root.isDemo) // qmllint disable unqualified

    // The settings screen is the slowest to build the first time (the most
    // types, its panes, their texts and symbols). Once the first screen has
    // been up a while it is compiled on the engine's loader thread, built
    // once out of sight a slice per frame (an asynchronous incubation), and
    // dropped; the component is kept so the engine keeps the compiled types.
    // One-off: nothing keeps running.
    property Component preloadedSettings: null
    Item {
        id: warmUpShelf
        visible: false
    }
    Timer {
        id: preloadTimer
        interval: 2000
        onTriggered: {
            if (root.preloadedSettings)
                return
            root.preloadedSettings = Qt.createComponent(Screens.urls["settings"], Component.Asynchronous)
            if (root.preloadedSettings.status === Component.Ready)
                root.warmUpSettings()
            else
                root.preloadedSettings.statusChanged.connect(root.warmUpSettings)
        }
    }
    function warmUpSettings() {
        if (preloadedSettings.status !== Component.Ready)
            return
        const incubator = preloadedSettings.incubateObject(warmUpShelf, { context: KelvraApp.screenContext }, // qmllint disable unqualified
                                                           Qt.Asynchronous)
        if (!incubator)
            return
        const drop = () => { if (incubator.object) incubator.object.destroy() }
        if (incubator.status === Component.Ready)
            drop()
        else
            incubator.onStatusChanged = status => { if (status === Component.Ready) drop() }
    }
}
