pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kelvra.Kit
import Kelvra.Settings

// The command-line tool: its link in ~/.local/bin, the PATH warning with
// the line for the user's shell, example commands, and the agent skills.
ColumnLayout {
    id: pane

    required property CLIAccessModel cli
    readonly property color tint: Theme.roleColor(cli.statusTint)
    // Black at a quarter on dark surfaces; on light ones that reads as a grey
    // slab, so a faint tint of the text colour stands in.
    readonly property color codeFill: Theme.dark ? Qt.rgba(0, 0, 0, 0.25) : Theme.withAlpha(Theme.textPrimary, 0.05)
    readonly property color codeBorder: Theme.withAlpha(Theme.border, 0.3)

    spacing: 12

    // Selectable monospaced text on the code background.
    component CodeBlock: Rectangle {
        property alias text: code.text
        implicitHeight: code.implicitHeight + 20
        radius: 6
        color: pane.codeFill
        border.width: 1
        border.color: pane.codeBorder
        TextEdit {
            id: code
            x: 10
            y: 10
            width: parent.width - 20
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 11
            color: Theme.textPrimary
            selectionColor: Theme.accent
            selectedTextColor: Theme.activeButtonText
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.family: ThemeFont.monospaceFamily
        font.pixelSize: 9
        font.weight: Font.Bold
        font.letterSpacing: 1.5
        color: Theme.textTertiary
    }

    NumberedPaneTitle {
        number: 9
        title: "CLI ACCESS"
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Install the bundled kelvra command line tool so Terminal, scripts, and coding agents can query your local screen-time database directly.")
        textFormat: Text.PlainText
        font.pixelSize: 14
        lineHeight: 1.2
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }

    // The link's status and its buttons.
    Rectangle {
        objectName: "cliStatusCard"
        Layout.fillWidth: true
        implicitHeight: statusRow.implicitHeight + 20
        radius: 8
        color: Theme.withAlpha(Theme.surface, 0.5)
        border.width: 1
        border.color: Theme.withAlpha(pane.tint, 0.35)

        RowLayout {
            id: statusRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Item {
                implicitWidth: 22
                implicitHeight: 22
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: pane.cli.statusSymbol
                    color: pane.tint
                    knockoutColor: Theme.surface
                }
            }

            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: qsTr("Command line tool")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "cliStatusLine"
                    width: parent.width
                    text: pane.cli.statusText
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: pane.tint
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideMiddle
                }
                Text {
                    objectName: "cliStatusMessage"
                    width: parent.width
                    visible: pane.cli.statusMessage !== ""
                    text: pane.cli.statusMessage
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideMiddle
                }
            }

            Row {
                spacing: 8
                KitButton {
                    objectName: "cliUninstallButton"
                    visible: pane.cli.uninstallVisible
                    text: qsTr("Uninstall")
                    onClicked: pane.cli.uninstall()
                }
                KitButton {
                    objectName: "cliInstallButton"
                    text: pane.cli.installTitle
                    prominent: true
                    enabled: pane.cli.installEnabled
                    onClicked: pane.cli.install()
                }
            }
        }
    }

    // ~/.local/bin is not on the application's PATH.
    Rectangle {
        objectName: "cliPathWarning"
        Layout.fillWidth: true
        visible: !pane.cli.installDirectoryOnPath
        implicitHeight: warningRow.implicitHeight + 20
        radius: 8
        color: Theme.withAlpha(Theme.warningMuted, 0.72)
        border.width: 1
        border.color: Theme.withAlpha(Theme.warning, 0.25)

        RowLayout {
            id: warningRow
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10

            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 20
                implicitHeight: 16
                SymbolIcon {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    name: "exclamationmark.triangle.fill"
                    color: Theme.warning
                    knockoutColor: Theme.warningMuted
                }
            }

            Column {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    width: parent.width
                    text: qsTr("~/.local/bin may not be on your PATH")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: pane.cli.pathWarningDescription
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
                TextEdit {
                    objectName: "cliShellLine"
                    width: parent.width
                    text: pane.cli.shellLine
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    color: Theme.textSecondary
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.activeButtonText
                }
            }

            KitButton {
                Layout.alignment: Qt.AlignTop
                text: pane.cli.pathSnippetCopied ? qsTr("Copied") : qsTr("Copy")
                symbol: pane.cli.pathSnippetCopied ? "checkmark" : "doc.on.doc"
                onClicked: pane.cli.copyShellLine()
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 6

        Caption { text: "TRY IT" }
        CodeBlock {
            objectName: "cliTryIt"
            Layout.fillWidth: true
            text: pane.cli.tryItCommands
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 6

        Caption { text: "AGENT SKILLS" }
        Text {
            Layout.fillWidth: true
            text: qsTr("Bundled SKILL.md guides teach coding agents how to use the kelvra CLI for reports, SQL, input tracking, and troubleshooting. They are docs you can copy into any agent that supports skills or custom instructions.")
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            lineHeight: 1.2
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }

        // The skills folder.
        Rectangle {
            objectName: "cliSkillsFolder"
            Layout.fillWidth: true
            visible: pane.cli.skillsDirectory !== ""
            implicitHeight: folderRow.implicitHeight + 20
            radius: 6
            color: pane.codeFill
            border.width: 1
            border.color: pane.codeBorder

            RowLayout {
                id: folderRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Text {
                    Layout.fillWidth: true
                    text: pane.cli.skillsDirectory
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    color: Theme.textPrimary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                KitButton {
                    text: pane.cli.skillsPathCopied ? qsTr("Copied") : qsTr("Copy Path")
                    symbol: pane.cli.skillsPathCopied ? "checkmark" : "doc.on.doc"
                    onClicked: pane.cli.copySkillsPath()
                }
                KitButton {
                    text: qsTr("Reveal")
                    onClicked: pane.cli.revealSkillsFolder()
                }
            }
        }

        // The agent prompt.
        ColumnLayout {
            Layout.fillWidth: true
            visible: pane.cli.skillsDirectory !== ""
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                Caption {
                    Layout.fillWidth: true
                    text: "COPY-PASTE AGENT PROMPT"
                }
                KitButton {
                    text: pane.cli.skillsPromptCopied ? qsTr("Copied") : qsTr("Copy Prompt")
                    symbol: pane.cli.skillsPromptCopied ? "checkmark" : "doc.on.doc"
                    onClicked: pane.cli.copySkillsPrompt()
                }
            }
            Rectangle {
                objectName: "cliAgentPrompt"
                Layout.fillWidth: true
                implicitHeight: prompt.implicitHeight + 20
                radius: 6
                color: pane.codeFill
                border.width: 1
                border.color: pane.codeBorder
                Text {
                    id: prompt
                    x: 10
                    y: 10
                    width: parent.width - 20
                    text: pane.cli.agentPrompt
                    textFormat: Text.PlainText
                    font.family: ThemeFont.monospaceFamily
                    font.pixelSize: 10
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 8
                    elide: Text.ElideRight
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: pane.cli.skillsDirectory === ""
            text: qsTr("Bundled skills folder missing. Rebuild or reinstall kelvra.")
            textFormat: Text.PlainText
            font.family: ThemeFont.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.warning
        }
    }
}
