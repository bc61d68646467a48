import QtQuick
import QtQuick.Controls
import Varcel.Core

// One navigator of the router ("root" or "shell"): a StackView that shows the router's pages
// of that navigator, page for page. Pages that both have in common stay; full-screen pages
// slide in and out, the others come and go at once.
StackView {
    id: stack
    property string navigator: "root"
    // Views that close their page ask the router (NestedAppBar's back arrow).
    readonly property bool routerNavigator: true

    // Escape closes a page opened over another (one shortcut for the window: the root's). An
    // open popup that closes on Escape takes the key first.
    Shortcut {
        sequence: "Escape"
        enabled: stack.navigator === "root" && Router.canPop
        onActivated: Router.pop()
    }

    Component {
        id: routedPage
        RoutedPage {}
    }

    // The router's entries in the stack, bottom to top. The stack builds a page that lies
    // beneath another only when it comes to the top, so the ids are kept here.
    property var entryIds: []

    function sync() {
        const pages = Router.pages(navigator)
        let keep = 0
        while (keep < entryIds.length && keep < pages.length && entryIds[keep] === pages[keep].entryId)
            ++keep
        if (keep === entryIds.length && keep === pages.length)
            return
        entryIds = pages.map(page => page.entryId)
        const added = []
        for (let i = keep; i < pages.length; ++i)
            added.push(routedPage, {
                entryId: pages[i].entryId,
                pageName: pages[i].name,
                source: pages[i].source,
                immediate: pages[i].immediate,
                canPop: pages[i].canPop,
                params: pages[i].params
            })
        if (added.length === 0) {
            // The page that comes to the top is built now if it was not yet.
            const leaving = get(depth - 1, StackView.DontLoad)
            const operation = leaving && leaving.immediate ? StackView.Immediate : StackView.PopTransition
            if (keep === 0)
                clear(StackView.Immediate)
            else
                pop(get(keep - 1, StackView.ForceLoad), operation)
            return
        }
        // The first pages of a navigator are there at once.
        const immediate = depth === 0 || pages[pages.length - 1].immediate
        if (keep === depth) {
            push(added, immediate ? StackView.Immediate : StackView.PushTransition)
        } else if (keep === 0) {
            replace(null, added, immediate ? StackView.Immediate : StackView.ReplaceTransition)
        } else {
            pop(get(keep - 1, StackView.ForceLoad), StackView.Immediate)
            push(added, immediate ? StackView.Immediate : StackView.PushTransition)
        }
    }

    Component.onCompleted: sync()

    Connections {
        target: Router
        function onPagesChanged(changed) {
            if (changed === stack.navigator)
                stack.sync()
        }
    }
}
