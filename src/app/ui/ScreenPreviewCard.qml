import QtQuick
import Kelvra.Kit
import Kelvra.App

// KelvraApp is the singleton main registers at start-up (qmlRegisterSingletonInstance),
// which qmllint cannot see: its uses carry a qmllint directive.
// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// A screen of the application on the demo's sample data, as the onboarding
// shows it: laid out at window size, drawn smaller in a framed card, and not
// interactive. It fills the room it is given at the window's proportions.
Item {
    id: card

    property string destination: ""
    property var context: null
    // The window content the screen is laid out for.
    readonly property size stageSize: Qt.size(1180, 740)
    readonly property real frame: 10

    // The largest card of the stage's proportions that fits.
    readonly property real fittedWidth: Math.max(0, Math.min(width, (height - 2 * frame) * stageSize.width / stageSize.height + 2 * frame))
    readonly property real fittedHeight: (fittedWidth - 2 * frame) * stageSize.height / stageSize.width + 2 * frame

    Item {
        id: framed
        anchors.centerIn: parent
        width: card.fittedWidth
        height: card.fittedHeight

        // A soft shadow under the card.
        Repeater {
            model: [{ dy: 10, spread: 6, alpha: 0.05 }, { dy: 6, spread: 2, alpha: 0.07 }]
            delegate: Rectangle {
                required property var modelData
                x: -modelData.spread
                y: modelData.dy - modelData.spread
                width: framed.width + 2 * modelData.spread // qmllint disable unqualified
                height: framed.height + 2 * modelData.spread // qmllint disable unqualified
                radius: 12 + modelData.spread
                color: Qt.rgba(0, 0, 0, modelData.alpha)
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.surface
            border.color: Theme.border
        }

        Item {
            id: viewport
            anchors.fill: parent
            anchors.margins: card.frame
            clip: true

            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Theme.background
            }

            // Laid out at window size, then drawn scaled from one smoothed
            // texture so small text stays legible. Qt Quick's software
            // renderer keeps drawing a layer's earlier screen after the
            // Loader replaces it: there the stage is drawn directly, its
            // painter scaling the text.
            Item {
                id: stage
                width: card.stageSize.width
                height: card.stageSize.height
                transformOrigin: Item.TopLeft
                scale: viewport.width / width
                enabled: false
                layer.enabled: screen.status === Loader.Ready && GraphicsInfo.api !== GraphicsInfo.Software
                layer.smooth: true
                layer.mipmap: true

                Loader {
                    id: screen
                    objectName: "onboardingPreview"
                    readonly property bool fillsWindow: KelvraApp.fillsWindow(card.destination) // qmllint disable unqualified
                    anchors.fill: parent
                    anchors.leftMargin: fillsWindow ? 0 : 32
                    anchors.rightMargin: fillsWindow ? 0 : 32
                    anchors.topMargin: fillsWindow ? 0 : 24
                    anchors.bottomMargin: fillsWindow ? 0 : 24
                    asynchronous: false

                    property string loaded: ""
                    function show() {
                        if (loaded === card.destination && item !== null)
                            return
                        const url = Screens.urls[card.destination]
                        if (url === undefined || card.context === null) {
                            setSource("")
                            loaded = ""
                            return
                        }
                        setSource(url, { context: card.context })
                        loaded = card.destination
                    }
                    Component.onCompleted: show()
                    Connections {
                        target: card
                        function onDestinationChanged() { screen.show() }
                    }
                }
            }
        }
    }
}
