import QtQuick
import QtQuick.Window
import QtWebEngine

// One chat window over the local support page. Its storage lives in the application's
// database folder; the page may not read local files.
Window {
    id: window
    objectName: "supportWindow"
    property string storagePath
    property string agentName
    title: "Support"
    width: 400
    height: 600
    visible: true
    transientParent: null

    function load(address) { web.url = address }

    WebEngineProfile {
        id: profile
        storageName: "support"
        persistentStoragePath: window.storagePath
        cachePath: window.storagePath + "/cache"
        offTheRecord: false
        Component.onCompleted: profile.httpUserAgent = profile.httpUserAgent + " " + window.agentName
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
    }

    onClosing: window.destroy()
}
