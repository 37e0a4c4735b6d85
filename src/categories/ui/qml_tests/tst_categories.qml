import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Categories
import Kelvra.CategoriesTest

Item {
    id: root
    width: 1100
    height: 900

    CategoriesTestWorld { id: world }

    Component {
        id: projectsComponent
        KelvraProjectsView {
            x: 32
            y: 24
            width: root.width - 64
            height: root.height - 48
            context: world.context
        }
    }

    Component {
        id: rulesComponent
        KelvraRulesView {
            x: 32
            y: 24
            width: root.width - 64
            height: root.height - 48
            context: world.context
        }
    }

    TestCase {
        name: "Categories"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function loaded(component) {
            const view = createTemporaryObject(component, root)
            tryVerify(() => !view.viewModel.isLoading)
            waitForRendering(view)
            return view
        }

        // A colour read off an item is a reference into it: a copy outlives it.
        function kept(colour) {
            return Qt.rgba(colour.r, colour.g, colour.b, colour.a)
        }

        function allNamed(item, name) {
            let found = item.objectName === name ? [item] : []
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(allNamed(item.children[i], name))
            return found
        }

        // The delegate of the list whose `key` property reads `value`.
        function delegateWith(list, key, value) {
            const rows = list.contentItem.children
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i][key] === value)
                    return rows[i]
            }
            return null
        }

        function test_the_search_field_keeps_the_keyboard_while_the_rows_change_data() {
            return [
                { tag: "projects", component: projectsComponent, page: "projectsPage", word: "slack",
                  key: "category", shown: "Communication", hidden: "Development" },
                { tag: "rules", component: rulesComponent, page: "rulesPage", word: "firefox",
                  key: "appName", shown: "firefox-esr", hidden: "org.gnome.Terminal" },
            ]
        }

        // Typed a key at a time, as a user types: every keystroke that
        // changes the rows must leave the keyboard in the field.
        function test_the_search_field_keeps_the_keyboard_while_the_rows_change(data) {
            const view = loaded(data.component)
            const list = findChild(view, data.page)
            const field = findChild(view, "searchField")
            const rowsBefore = list.count
            mouseClick(field)
            verify(field.activeFocus)
            for (const letter of data.word) {
                keyClick(letter)
                verify(field.activeFocus, "the field has the keyboard after \"" + field.text + "\"")
            }
            compare(field.text, data.word)
            compare(view.viewModel.searchText, data.word)
            tryVerify(() => delegateWith(list, data.key, data.hidden) === null)
            verify(delegateWith(list, data.key, data.shown) !== null)

            for (let i = 0; i < data.word.length; ++i)
                keyClick(Qt.Key_Backspace)
            verify(field.activeFocus)
            compare(view.viewModel.searchText, "")
            tryCompare(list, "count", rowsBefore)

            // The list is still reachable from the keyboard: Tab leaves the field.
            keyClick(Qt.Key_Tab)
            verify(!field.activeFocus)
        }

        // From the search field a keyboard user goes down into the rows,
        // sees which one has the keyboard, acts on it as a click would and
        // comes back up to the field; nothing typed on the way is lost.
        function test_the_keyboard_goes_down_into_the_rules_and_back() {
            const view = loaded(rulesComponent)
            const list = findChild(view, "rulesPage")
            const field = findChild(view, "searchField")
            const ring = findChild(list, "rowFocusRing")
            mouseClick(field)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 0)
            verify(list.currentItem.activeFocus)
            verify(ring.visible)
            keyClick(Qt.Key_Space)
            compare(view.viewModel.selectedCount, 1)
            verify(list.currentItem.isSelected)

            keyClick(Qt.Key_Down)
            const row = list.currentItem
            compare(list.currentIndex, 1)
            keyClick(Qt.Key_Return)
            compare(view.viewModel.editingRule, row.appName)
            let editor = null
            tryVerify(() => (editor = findChild(row, "editField")) !== null && editor.activeFocus)
            verify(!ring.visible, "the editor shows its own ring")
            keyClick(Qt.Key_Escape)
            compare(view.viewModel.editingRule, "")
            tryVerify(() => row.activeFocus, 2000, "back on the row once the editor closes")
            verify(ring.visible)

            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(field.activeFocus)
            tryCompare(list, "currentIndex", -1)
            keyClick(Qt.Key_Down)
            keyClick("s")
            verify(field.activeFocus)
            compare(field.text, "s")
            compare(view.viewModel.searchText, "s")
        }

        // On the projects tree Return opens a category and, on an app,
        // its popover; Escape closes the popover and the keyboard is back
        // on the row.
        function test_return_on_a_project_row_does_what_a_click_does() {
            const view = loaded(projectsComponent)
            const list = findChild(view, "projectsPage")
            const categories = list.count
            mouseClick(findChild(view, "searchField"))
            keyClick(Qt.Key_Down)
            verify(list.currentItem.isCategory)
            keyClick(Qt.Key_Return)
            tryVerify(() => list.count > categories)
            keyClick(Qt.Key_Down)
            verify(!list.currentItem.isCategory)
            const row = list.currentItem
            keyClick(Qt.Key_Space)
            compare(view.viewModel.editingApp, row.appName)
            tryVerify(() => view.openPopover !== null && view.openPopover.opened)
            // Closed, it gives the keyboard back to its row.
            keyClick(Qt.Key_Escape)
            tryCompare(view.viewModel, "editingApp", "")
            tryVerify(() => row.activeFocus, 2000, "the row has the keyboard again")
            verify(findChild(list, "rowFocusRing").visible)
        }

        // A category has its name's colour in the tree, the ring, the rules
        // table and the rules panel: the one it has on every screen.
        function test_a_category_has_one_colour_on_both_screens() {
            const places = []
            const projects = loaded(projectsComponent)
            const ring = findChild(projects, "distributionChart")
            for (let i = 0; i < ring.slices.length; ++i)
                places.push({ name: ring.slices[i].colorName, colour: kept(ring.colorAt(i)), where: "ring" })
            const tree = findChild(projects, "projectsPage")
            for (let i = 0; i < tree.count; ++i) {
                const row = findChild(tree.itemAtIndex(i), "categoryRow")
                if (row !== null)
                    places.push({ name: row.category, colour: kept(row.categoryColor), where: "tree" })
            }
            projects.destroy()

            const rules = loaded(rulesComponent)
            const table = findChild(rules, "rulesPage")
            for (let i = 0; i < table.count; ++i) {
                const row = table.itemAtIndex(i)
                if (row.isMapped)
                    places.push({ name: row.category, colour: kept(row.categoryColor), where: "rules table" })
            }
            for (const dot of allNamed(findChild(rules, "sidePanel"), "categoryDot"))
                places.push({ name: dot.parent.modelData.name, colour: kept(dot.color), where: "rules panel" })

            const names = new Set(places.map(place => place.name))
            verify(names.has("Development") && names.has("Communication"))
            verify(places.length >= 2 * names.size, places.length + " places for " + names.size + " names")
            for (const place of places) {
                verify(Qt.colorEqual(place.colour, Theme.palette.appColor(place.name)),
                       place.name + " in the " + place.where)
            }
        }

        function test_a_category_opens_and_its_app_opens_the_popover() {
            const view = loaded(projectsComponent)
            const list = findChild(view, "projectsPage")
            const development = delegateWith(list, "category", "Development")
            verify(development !== null)
            verify(delegateWith(list, "appName", "org.gnome.Terminal") === null)
            mouseClick(development)
            let terminal = null
            tryVerify(() => (terminal = delegateWith(list, "appName", "org.gnome.Terminal")) !== null)
            compare(terminal.shareText, "100%")

            const pencil = findChild(terminal, "editButton")
            mouseClick(pencil)
            compare(view.viewModel.editingApp, "org.gnome.Terminal")
            let popover = null
            tryVerify(() => (popover = view.openPopover) !== null && popover.opened)
            const field = findChild(popover.contentItem, "categoryField")
            compare(field.text, "Development")
            const save = findChild(popover.contentItem, "saveButton")
            verify(save.enabled)
            // Chips list the mapped categories; a chip fills the field.
            view.viewModel.editCategory = "   "
            verify(!save.enabled)
            view.viewModel.editCategory = "Work"
            compare(field.text, "Work")

            // A click outside closes it without writing.
            mouseClick(view, view.width - 4, view.height - 4)
            tryCompare(view.viewModel, "editingApp", "")
            compare(world.writeCount(), 0)
        }

        // Every row stands under the one before it, in model order, each at
        // its own height (the fixture's rows all fit the page, so a row not
        // built yet means the list has not laid out the change).
        function rowsStacked(list) {
            for (let i = 0; i + 1 < list.count; ++i) {
                const row = list.itemAtIndex(i)
                const next = list.itemAtIndex(i + 1)
                if (row === null || next === null)
                    return false
                if (Math.abs(next.y - (row.y + row.height)) > 0.5 || next.opacity < 1)
                    return false
            }
            return list.count > 0
        }

        function appRowCount(list) {
            let apps = 0
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row !== null && !row.isCategory)
                    ++apps
            }
            return apps
        }

        function test_opened_categories_show_each_app_on_its_own_row() {
            const view = loaded(projectsComponent)
            const list = findChild(view, "projectsPage")
            const categories = list.count
            mouseClick(findChild(view, "expandAllButton"))
            tryCompare(view.viewModel, "expandAllTitle", "Collapse All")
            verify(list.count > categories)
            tryVerify(() => rowsStacked(list), 2000, "every app under the one before it")
            compare(appRowCount(list), list.count - categories)

            mouseClick(findChild(view, "expandAllButton"))
            tryCompare(list, "count", categories)
            tryVerify(() => rowsStacked(list))

            // One chevron: its apps open under their category.
            mouseClick(delegateWith(list, "category", "Development"))
            tryVerify(() => list.count > categories)
            tryVerify(() => rowsStacked(list), 2000, "the opened apps under their category")
        }

        function test_ticking_rows_shows_the_bulk_bar_and_a_chip_fills_it() {
            const view = loaded(rulesComponent)
            const list = findChild(view, "rulesPage")
            const bulkBar = findChild(view, "bulkBar")
            verify(!bulkBar.visible)
            compare(findChild(view, "unmappedTitle").text, "Unmapped only (1)")
            const firefox = delegateWith(list, "appName", "firefox-esr")
            verify(firefox !== null)
            verify(!findChild(firefox, "trashButton").visible)
            mouseClick(findChild(firefox, "rowCheckBox"))
            compare(view.viewModel.selectedCount, 1)
            verify(bulkBar.visible)

            const chips = findChild(findChild(view, "sidePanel"), "suggestionChips")
            const design = chips.children[2]
            mouseClick(design)
            compare(findChild(view, "bulkField").text, "Design")
            verify(findChild(view, "assignButton").enabled)
        }

        function test_return_in_the_inline_editor_commits() {
            const view = loaded(rulesComponent)
            const list = findChild(view, "rulesPage")
            const slack = delegateWith(list, "appName", "Slack")
            mouseClick(findChild(slack, "editButton"))
            compare(view.viewModel.editingRule, "Slack")
            let field = null
            tryVerify(() => (field = findChild(slack, "editField")) !== null && field.activeFocus)
            compare(field.text, "Communication")
            view.viewModel.editCategory = "Chat"
            keyClick(Qt.Key_Return)
            tryVerify(() => world.writeCount() === 1)
            tryCompare(view.viewModel, "editingRule", "")
        }
    }
}
