import QtQuick
import QtTest
import Kelvra.Kit
import Kelvra.Blocking
import Kelvra.BlockingTest

// The blocking screen over an in-memory store: groups collapse, a switch the
// store refuses springs back, and the favicon badge follows only its host.
Item {
    id: root
    width: 1100
    height: 900

    BlockingTestWorld {
        id: world
    }

    Component {
        id: viewComponent
        BlockingView {
            width: root.width
            height: root.height
            context: world.context
        }
    }
    Component {
        id: badgeComponent
        WebsiteFaviconView {}
    }

    TestCase {
        name: "Blocking"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        // The line on screen with this title, or null.
        function lineTitled(view, title) {
            const page = findChild(view, "blockingPage")
            const children = page.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].title === title && children[i].visible)
                    return children[i]
            }
            return null
        }


        function test_collapsing_a_group_hides_its_rows() {
            world.seed("groups")
            const view = createTemporaryObject(viewComponent, root)
            tryVerify(function() { return lineTitled(view, "/a") !== null && lineTitled(view, "news.example.com") !== null }, 10000)
            const header = lineTitled(view, "example.com")
            verify(header)
            const chevron = findChild(header, "disclosure")
            compare(chevron.symbol, "chevron.down")
            compare(chevron.toolTipText, "Collapse nested blocks")
            compare(findChild(header, "nestedCount").count, 2)

            mouseClick(chevron)
            tryVerify(function() { return lineTitled(view, "/a") === null }, 10000)
            verify(lineTitled(view, "news.example.com") === null)
            compare(chevron.symbol, "chevron.right")
            compare(chevron.toolTipText, "Expand nested blocks")

            mouseClick(chevron)
            tryVerify(function() { return lineTitled(view, "/a") !== null }, 10000)
            compare(chevron.symbol, "chevron.down")
        }

        // Lines come as blocks are added: the keyboard stays in the form,
        // so the next block can be typed at once.
        function test_the_add_form_keeps_the_keyboard_while_lines_come() {
            world.seed("groups")
            const view = createTemporaryObject(viewComponent, root)
            tryVerify(function() { return lineTitled(view, "example.com") !== null }, 10000)
            const field = findChild(view, "valueField").field
            mouseClick(field)
            for (const host of ["b.example", "a.example"]) {
                for (const letter of host)
                    keyClick(letter)
                keyClick(Qt.Key_Return)
                tryVerify(function() { return lineTitled(view, host) !== null }, 10000)
                verify(field.activeFocus, "the form has the keyboard after adding " + host)
            }
        }

        function test_a_refused_switch_springs_back() {
            world.seed("one")
            const view = createTemporaryObject(viewComponent, root)
            tryVerify(function() { return lineTitled(view, "Chat") !== null && world.context.pendingWork === 0 }, 10000)
            const row = lineTitled(view, "Chat")
            const toggle = findChild(row, "ruleSwitch")
            verify(toggle.checked)
            world.failWrites()

            mouseClick(toggle)
            verify(!toggle.checked, "the switch shows the change at once")
            tryVerify(function() { return toggle.checked && world.context.pendingWork === 0 }, 10000)
            const error = findChild(view, "errorLine")
            tryCompare(error, "text", "database is locked", 10000)
            verify(error.visible)
            compare(findChild(row, "stateBadge").text, "BLOCKED")
        }

        // Nothing above the list moves as the check of what is typed comes
        // and goes, nor as the type is picked: a click aimed at the field or
        // at "Add & block" lands there.
        function test_the_form_keeps_still_while_typing() {
            world.seed("one")
            // What an earlier test's favicon badge still holds is not this screen's.
            const idle = world.context.pendingWork
            // As narrow as the screen gets in the smallest window.
            const view = createTemporaryObject(viewComponent, root)
            view.width = 700
            tryVerify(function() { return lineTitled(view, "Chat") !== null && world.context.pendingWork <= idle }, 10000)
            const button = findChild(view, "addButton")
            const field = findChild(view, "valueField")
            const hint = findChild(view, "fieldHint")
            const typeNote = findChild(view, "typeNote")
            const picker = findChild(view, "typePicker")
            const chat = lineTitled(view, "Chat")
            // Where they are once the layouts have taken the change in.
            function places() {
                waitForRendering(view)
                return [button.mapToItem(view, 0, 0).y, field.mapToItem(view, 0, 0).y,
                        chat.mapToItem(view, 0, 0).y].join(" ")
            }
            const still = places()
            function typeText(text) {
                for (let i = 0; i < text.length; ++i)
                    keyClick(text[i])
            }

            mouseClick(field.field)
            verify(field.field.activeFocus)
            verify(typeNote.visible, "the Website type says where path blocks reach")
            typeText("example.com")
            tryCompare(hint, "text", "Blocks example.com", 5000)
            compare(places(), still)
            // A refusal long enough for two lines.
            typeText("/a b/long-enough-to-take-a-second-line-under-the-fields")
            tryVerify(function() { return hint.text.indexOf("is not a valid domain") >= 0 }, 5000)
            verify(hint.lineCount === 2, "the refusal takes " + hint.lineCount + " lines")
            compare(places(), still)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            tryCompare(hint, "text", "", 5000)
            compare(places(), still)

            mouseClick(picker, picker.width * 0.75, picker.height / 2)
            tryCompare(typeNote, "visible", false, 5000)
            compare(places(), still)
            mouseClick(picker, picker.width * 0.25, picker.height / 2)
            tryCompare(typeNote, "visible", true, 5000)
            compare(places(), still)

            mouseClick(field.field)
            typeText("example.org")
            tryCompare(hint, "text", "Blocks example.org", 5000)
            mouseClick(button)
            tryVerify(function() { return lineTitled(view, "example.org") !== null }, 10000)
            compare(field.text, "")
        }

        // The store's refusal of a duplicate shows under the title, which
        // stays in view, and goes once the type or the value changes; a
        // value the check refuses leaves "Add & block" disabled.
        function test_the_duplicate_refusal_goes_with_its_value() {
            world.seed("groups")
            const view = createTemporaryObject(viewComponent, root)
            // Short: the page scrolls.
            view.height = 420
            tryVerify(function() { return lineTitled(view, "example.com") !== null }, 10000)
            const page = findChild(view, "blockingPage")
            verify(page.contentHeight > page.height)
            const error = findChild(view, "errorLine")
            const field = findChild(view, "valueField")
            const button = findChild(view, "addButton")
            const picker = findChild(view, "typePicker")
            const titleTop = () => findChild(view, "screenTitle").mapToItem(view, 0, 0).y
            const top = titleTop()
            mouseClick(field.field)
            for (const letter of "example.com")
                keyClick(letter)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return error.visible }, 10000)
            verify(error.text.indexOf("already exists") >= 0, error.text)
            waitForRendering(view)
            compare(titleTop(), top, "the title stays where it was")
            verify(page.atYBeginning)

            mouseClick(picker, picker.width * 0.75, picker.height / 2)
            verify(!error.visible, "gone with the type")
            mouseClick(picker, picker.width * 0.25, picker.height / 2)
            mouseClick(field.field)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return error.visible }, 10000)
            keyClick("x")
            verify(!error.visible, "gone with the value")

            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick("v")
            keyClick("m")
            const hint = findChild(view, "fieldHint")
            tryVerify(function() { return hint.text.indexOf("is not a valid domain") >= 0 }, 5000)
            verify(!button.enabled, "Add & block with a refused value")
            keyClick(".")
            verify(hint.text.indexOf("is not a valid domain") < 0, "the refusal goes as the value changes")
            verify(button.enabled)
        }

        function test_the_favicon_badge_follows_only_its_host() {
            const badge = createTemporaryObject(badgeComponent, root, { host: "old.example" })
            const globe = findChild(badge, "faviconGlobe")
            const start = world.faviconRequestCount
            tryCompare(world, "faviconRequestCount", start + 1, 10000)
            verify(globe.visible)

            badge.host = "new.example"
            tryCompare(world, "faviconRequestCount", start + 2, 10000)
            world.answerFavicon("old.example", "png")
            wait(100)
            verify(!badge.showsIcon, "a late answer for the old host is not shown")
            verify(globe.visible)

            world.answerFavicon("new.example", "garbage")
            wait(100)
            verify(!badge.showsIcon, "bytes that are no image show no image")
            verify(globe.visible)

            badge.host = "good.example"
            tryCompare(world, "faviconRequestCount", start + 3, 10000)
            world.answerFavicon("good.example", "png")
            tryVerify(function() { return badge.showsIcon }, 10000)
            verify(!globe.visible)
            compare(findChild(badge, "faviconImage").width, 18)
        }
    }
}
