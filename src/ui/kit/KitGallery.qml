import QtQuick
import QtQuick.Layouts
import Kelvra.Kit

// Qt 6.4's qmllint resolves this file's ids inside a component only under
// "pragma ComponentBehavior: Bound", and Qt 6.4's Loader and ListView header and
// footer cannot create bound components: such uses carry a qmllint directive.

// Every kit view on one page, for a person to look at the kit: set presetId
// and scheme ("light" / "dark") to preview any preset in either scheme.
Rectangle {
    id: gallery

    property string presetId: ""
    property string scheme: ""
    property AppIconProvider iconProvider: null

    implicitWidth: 1200
    implicitHeight: page.implicitHeight + 64
    color: Theme.background

    Binding { target: Theme; property: "previewPresetId"; value: gallery.presetId }
    Binding { target: Theme; property: "previewScheme"; value: gallery.scheme }

    PreviewTimeRangeFilter { id: previewRange }
    PreviewTimeRangeFilter { id: earlierRange; Component.onCompleted: goToPreviousPeriod() }

    DataLoadError { id: permissionError; isPermissionDenied: true; path: "/home/user/.local/share/kelvra/screentime.db" }
    DataLoadError {
        id: otherError
        message: "SQLite error for /home/user/.local/share/kelvra/screentime.db: file is not a database\n\nVerify the database file is valid and not corrupted."
    }

    component Swatch: ColumnLayout {
        property string role
        spacing: 4
        Rectangle {
            Layout.preferredWidth: 96
            Layout.preferredHeight: 36
            radius: 6
            color: Theme.palette.roleColor(parent.role)
            border.color: Theme.border
            border.width: 1
        }
        Text {
            text: parent.role
            textFormat: Text.PlainText
            font: ThemeFont.caption
            color: Theme.textTertiary
        }
    }

    component Chip: Rectangle {
        property string label
        implicitWidth: chipText.implicitWidth + 20
        implicitHeight: 26
        radius: 13
        color: Theme.accentMuted
        Text {
            id: chipText
            anchors.centerIn: parent
            text: parent.label
            textFormat: Text.PlainText
            font: ThemeFont.captionMedium
            color: Theme.accent
        }
    }

    ColumnLayout {
        id: page
        x: 32
        y: 32
        width: gallery.width - 64
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            ScreenTitle { text: "Interface Kit" }
            Item { Layout.fillWidth: true }
            GranularityPickerToolbar { filters: previewRange }
        }
        Text {
            text: Theme.palette.presetTitle(Theme.presetId) + " \u2014 " + (Theme.dark ? "dark" : "light")
            textFormat: Text.PlainText
            font: ThemeFont.bodyAlt
            color: Theme.textSecondary
        }

        GlassCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 16
                SectionTitle { text: Kit.numberedSectionTitle(1, "palette_roles") }
                FlowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: ["background", "surface", "surfaceAlt", "neutralSurface", "border", "borderStrong",
                            "accent", "accentHover", "accentMuted", "textPrimary", "textSecondary", "textTertiary",
                            "disabledText", "activeButtonText", "danger", "dangerMuted", "warning", "warningMuted",
                            "positive", "neutralSignal", "appColorOther"]
                        Swatch { required property string modelData; role: modelData }
                    }
                }
                SectionTitle { text: "App colours, intensities and the heat-map ramp" }
                Row {
                    spacing: 6
                    Repeater {
                        model: Theme.appColors
                        Rectangle { required property color modelData; width: 32; height: 32; radius: 16; color: modelData }
                    }
                }
                // The colours app and category names take: the twelve, then each toward the card.
                Rectangle {
                    implicitWidth: nameColorRow.implicitWidth + 16
                    implicitHeight: nameColorRow.implicitHeight + 16
                    radius: 8
                    color: Theme.surface
                    border.color: Theme.border
                    Row {
                        id: nameColorRow
                        x: 8
                        y: 8
                        spacing: 4
                        Repeater {
                            model: Theme.nameColors
                            Rectangle { required property color modelData; width: 22; height: 22; radius: 11; color: modelData }
                        }
                    }
                }
                Row {
                    spacing: 4
                    Repeater {
                        model: Theme.intensities
                        Rectangle { required property color modelData; width: 48; height: 20; radius: 4; color: modelData }
                    }
                }
                Row {
                    spacing: 2
                    Repeater {
                        model: 25
                        Rectangle {
                            required property int index
                            width: 36
                            height: 20
                            radius: 3
                            color: Theme.palette.heatmapColor(index / 24)
                        }
                    }
                }
                Row {
                    spacing: 12
                    Repeater {
                        model: Theme.presetIds
                        Column {
                            id: presetColumn
                            required property string modelData
                            spacing: 4
                            Row {
                                spacing: 2
                                Repeater {
                                    model: Theme.palette.previewSwatches(presetColumn.modelData)
                                    Rectangle { required property color modelData; width: 14; height: 14; radius: 3; color: modelData; border.color: Theme.border }
                                }
                            }
                            Text {
                                text: Theme.palette.presetTitle(parent.modelData)
                                textFormat: Text.PlainText
                                font: ThemeFont.caption
                                color: Theme.textTertiary
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            GlassCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    width: parent.width
                    spacing: 14
                    SectionTitle { text: Kit.numberedSectionTitle(2, "buttons_and_text") }
                    Row {
                        spacing: 10
                        PrimaryButton { text: "Export Now" }
                        SecondaryButton { text: "Cancel" }
                    }
                    Row {
                        spacing: 6
                        SegmentedButton { text: "CSV"; isSelected: true }
                        SegmentedButton { text: "JSON" }
                        SegmentedButton { text: "Markdown" }
                    }
                    Row {
                        spacing: 6
                        Repeater {
                            model: ["day", "week", "month"]
                            PickerOptionText {
                                required property string modelData
                                option: modelData
                                selection: "week"
                                titleFor: function(value) { return value.charAt(0).toUpperCase() + value.slice(1) }
                            }
                        }
                    }
                    Text {
                        text: "Focus time " + Kit.formatDurationShort(3900) + " \u00b7 breaks " + Kit.formatDurationShort(59.5)
                        textFormat: Text.PlainText
                        font: ThemeFont.body
                        color: Theme.textPrimary
                    }
                    Text {
                        text: "Captions and axis labels use the caption token."
                        textFormat: Text.PlainText
                        font: ThemeFont.caption
                        color: Theme.textTertiary
                    }
                }
            }

            GlassCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                ColumnLayout {
                    width: parent.width
                    spacing: 14
                    SectionTitle { text: Kit.numberedSectionTitle(3, "apps_and_symbols") }
                    Row {
                        spacing: 10
                        Repeater {
                            model: ["org.gnome.Nautilus", "firefox-esr", "Slack", "com.example.Missing"]
                            Row {
                                required property string modelData
                                spacing: 6
                                AppIconView { provider: gallery.iconProvider; bundleID: parent.modelData; size: 18 } // qmllint disable unqualified
                                Text {
                                    text: gallery.iconProvider ? gallery.iconProvider.displayName(parent.modelData) : parent.modelData // qmllint disable unqualified
                                    textFormat: Text.PlainText
                                    font: ThemeFont.captionMedium
                                    color: Theme.palette.appColor(parent.modelData)
                                }
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10
                        Repeater {
                            model: Kit.symbolNames
                            SymbolIcon {
                                required property string modelData
                                width: 18
                                height: 18
                                name: modelData
                                color: Theme.textSecondary
                                knockoutColor: Theme.surface
                            }
                        }
                    }
                }
            }
        }

        ControlsGallerySection { Layout.fillWidth: true }

        GlassCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: Kit.numberedSectionTitle(4, "insight_ticker") }
                TickerScrollView {
                    Layout.fillWidth: true
                    content: Component {
                        Row {
                            spacing: 0
                            Repeater {
                                model: ["Most focused on Tuesday: 4h 12m", "Top app this week: Terminal",
                                    "Evenings are 23% quieter than last week", "Longest session: 1h 48m"]
                                Text {
                                    required property string modelData
                                    text: modelData + "     \u2022     "
                                    textFormat: Text.PlainText
                                    font: ThemeFont.body
                                    color: Theme.textSecondary
                                }
                            }
                        }
                    }
                }
                SectionTitle { text: "Toolbar one period back" }
                GranularityPickerToolbar { filters: earlierRange }
            }
        }

        GlassCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 12
                SectionTitle { text: Kit.numberedSectionTitle(5, "data_load_errors") }
                DataLoadErrorView { Layout.fillWidth: true; error: permissionError }
                DataLoadErrorView { Layout.fillWidth: true; error: otherError }
                SectionTitle { text: "Flow layout" }
                FlowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: ["Development", "Communication", "Browsing", "Design", "Writing", "Entertainment",
                            "Productivity", "Utilities", "Education", "Social", "Music", "Games", "Uncategorized"]
                        Chip { required property string modelData; label: modelData }
                    }
                }
            }
        }

        SectionTitle { text: Kit.numberedSectionTitle(6, "skeletons") }
        OverviewSkeletonView { Layout.fillWidth: true }
        WebHistorySkeletonView { Layout.fillWidth: true }

        ChartsGallerySection { Layout.fillWidth: true }
    }
}
