import QtQuick
import Kelvra.Kit

// The one tooltip the screen's links share ("Open …"): list rows come and
// go while scrolling, so none of them owns a popup of its own.
KitToolTip {
    id: tip

    function track(item, tipText, hovered) {
        if (hovered) {
            tip.parent = item
            tip.text = tipText
            tip.visible = true
        } else if (tip.parent === item) {
            tip.visible = false
        }
    }

    // A row going away takes the tooltip of its links with it.
    function release(row) {
        for (let item = tip.parent; item; item = item.parent) {
            if (item === row) {
                tip.visible = false
                tip.parent = null
                return
            }
        }
    }
}
