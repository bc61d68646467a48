import QtQuick
import QtQuick.Window
import QtWebEngine
import Varcel.Core

// One chat window over the local support page. Its storage lives in the application's
// database folder; the page may not read local files. The window stays on the chat: its main
// frame shows the local page alone, and it opens no other window (a web address the user opens
// in a new window goes to the browser) and downloads nothing. Escape closes it, also
// where no window manager draws a frame with a close button.
Window {
    id: window
    objectName: "supportWindow"
    property string storagePath
    property string agentName
    // The local page, the one address the main frame may show.
    property url pageUrl
    title: "Support"
    width: 400
    height: 600
    visible: true
    transientParent: null

    function load(address) {
        pageUrl = address
        web.url = address
    }

    function isWebAddress(url) {
        const text = url.toString()
        return text.startsWith("https://") || text.startsWith("http://")
    }

    function isPage(url) {
        const text = url.toString()
        const hash = text.indexOf("#")
        return (hash < 0 ? text : text.substring(0, hash)) === window.pageUrl.toString()
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }

    WebEngineProfile {
        id: profile
        storageName: "support"
        persistentStoragePath: window.storagePath
        cachePath: window.storagePath + "/cache"
        offTheRecord: false
        Component.onCompleted: profile.httpUserAgent = profile.httpUserAgent + " " + window.agentName
        onDownloadRequested: download => download.cancel()
    }

    WebEngineView {
        id: web
        objectName: "supportWebView"
        anchors.fill: parent
        profile: profile
        settings.localContentCanAccessFileUrls: false
        // The engine keeps a local page from every remote address otherwise, the chat
        // service's loader script included.
        settings.localContentCanAccessRemoteUrls: true
        settings.javascriptCanOpenWindows: false

        onNavigationRequested: request => {
            // The chat service's own frames load inside the page.
            if (!request.isMainFrame || window.isPage(request.url))
                return
            // A script's navigation reads as a followed link too: the page refuses them all.
            request.action = WebEngineNavigationRequest.IgnoreRequest
            console.info("the support window stays on its page: a navigation of its main frame was refused")
        }
        // Never opened here: a link the user opens in a new window goes to the browser.
        onNewWindowRequested: request => {
            if (request.userInitiated && window.isWebAddress(request.requestedUrl))
                UriUtils.tryLaunch(request.requestedUrl, ["http", "https"])
        }
    }

    onClosing: window.destroy()
}
