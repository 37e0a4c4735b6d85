import QtQuick
import QtQuick.Dialogs
import Kelvra.Screen

// Asks the user for a folder: the desktop's own dialog where a portal
// answers, else Qt's. Call open(); chosen(path) gives a local path,
// failed(message) a sentence to show (also when no dialog can be shown);
// a cancel says nothing.
Item {
    id: root

    required property ScreenContext context
    property string title: qsTr("Choose Folder")
    property string acceptLabel: qsTr("Choose")
    property string currentFolder

    signal chosen(string path)
    signal failed(string message)

    property int request: -1

    function open() {
        root.request = root.context.chooseFolder(root.title, root.acceptLabel, root.currentFolder)
    }

    Connections {
        target: root.context
        function onFolderChoiceFinished(request, status, path, errorText) {
            if (request !== root.request)
                return
            root.request = -1
            if (status === "chosen")
                root.chosen(path)
            else if (status === "failed")
                root.failed(errorText)
            else if (status === "noPortal")
                root.openFallback()
        }
    }

    // Qt's own dialog; it may fail to load (a QML module missing, no window
    // to show it in), and then the user is told instead of seeing nothing.
    function openFallback() {
        fallback.open()
        if (!fallback.visible)
            root.failed(qsTr("No folder dialog could be opened here. Type the folder's path instead."))
    }

    FolderDialog {
        id: fallback
        objectName: "fallbackFolderDialog"
        title: root.title
        acceptLabel: root.acceptLabel
        currentFolder: root.currentFolder !== "" ? root.context.fileUrl(root.currentFolder) : ""
        onAccepted: {
            const path = root.context.localPath(selectedFolder)
            if (path !== "")
                root.chosen(path)
            else
                root.failed(qsTr("The chosen location is not a folder on this computer."))
        }
    }
}
