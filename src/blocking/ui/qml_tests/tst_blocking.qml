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
