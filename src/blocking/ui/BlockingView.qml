import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Blocking
import Kelvra.Screen

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// The blocking screen: one ListView, the title and the add form in its
// header, the block list's lines as its delegates, the helper and safety
// cards in its footer. Rows and their favicons are made as they scroll in.
Item {
    id: root

    required property ScreenContext context

    BlockingScreenModel {
        id: blockingModel
        context: root.context
    }

    // The add form's fields keep the keyboard while lines come and go; the
    // page holds its top while the header grows (an error line under the
    // title) until the user scrolls.
    PageListView {
        id: page
        objectName: "blockingPage"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        rows: blockingModel.rules.blockList
        cacheBuffer: 400
        // A line rings its card, not the gap above it.
        drawsRowFocus: false

        header: ColumnLayout {
            width: page.width // qmllint disable unqualified
            spacing: 20

            BlockingHeader {
                Layout.fillWidth: true
                screenModel: blockingModel // qmllint disable unqualified
            }

            AddBlockForm {
                Layout.fillWidth: true
                pane: blockingModel.addForm // qmllint disable unqualified
                context: root.context // qmllint disable unqualified
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true

                    Text {
                        text: Kit.numberedSectionTitle(2, "BLOCKS")
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.5
                        color: Theme.textSecondary
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        text: "On = blocked \u2022 Off = viewable"
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.textTertiary
                    }
                }

                // Before the first result only.
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !blockingModel.hasLoaded // qmllint disable unqualified
                    spacing: 12
                    SkeletonTableRow {
                        Layout.fillWidth: true
                    }
                    SkeletonTableRow {
                        Layout.fillWidth: true
                    }
                }

                ColumnLayout {
                    objectName: "emptyState"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                    visible: blockingModel.hasLoaded && blockingModel.rules.isListEmpty // qmllint disable unqualified
                    spacing: 8

                    Text {
                        text: "No blocks yet"
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: Theme.textPrimary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Add a website or app, then use its switch. On means kelvra blocks it; off means it is viewable again."
                        textFormat: Text.PlainText
                        font.family: ThemeFont.body.family
                        font.pixelSize: 14
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        delegate: BlockListLine {
            width: page.width // qmllint disable unqualified
            rules: blockingModel.rules // qmllint disable unqualified
        }

        footer: ColumnLayout {
            width: page.width // qmllint disable unqualified
            spacing: 20

            Item {
                Layout.preferredHeight: 0
            }

            HelperSetupCard {
                objectName: "helperCard"
                Layout.fillWidth: true
                visible: blockingModel.helper.showsCard // qmllint disable unqualified
                pane: blockingModel.helper // qmllint disable unqualified
            }

            SafetyCard {
                objectName: "safetyCard"
                Layout.fillWidth: true
                Layout.bottomMargin: 4  // the card's shadow
                pane: blockingModel.diagnostics // qmllint disable unqualified
            }
        }
    }

    KitAlert {
        id: pathNotice
        objectName: "pathNotice"
        title: "Website path block added"
        message: blockingModel.addForm.pathNoticeMessage
        visible: blockingModel.addForm.showsPathNotice
        onAccepted: blockingModel.addForm.dismissPathNotice()
        onRejected: blockingModel.addForm.dismissPathNotice()
        onClosed: blockingModel.addForm.dismissPathNotice()
    }
}
