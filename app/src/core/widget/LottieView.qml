import QtQuick
import Qt.labs.lottieqt

// A Lottie animation stepped frame by frame from the view's own clock, looping while
// `playing`, shown and ready. The player's own clock is not used: it waits for its shared
// render thread to hand over the next frame, and once two players overlap (a page sliding in
// over another) that frame may never come, leaving the picture standing still for good
// ("Frame cache was empty" in its render log); a frame asked for by number is always rendered.
// It also stands still while its window is hidden: frames asked for then are never painted,
// and the render thread's cache, full of them, would leave the picture blank for a while once
// the window shows again.
LottieAnimation {
    id: player
    property bool playing: true
    // The frame shown.
    property int frame: 0
    autoPlay: false

    Timer {
        interval: 1000 / Math.max(1, player.frameRate)
        repeat: true
        running: player.playing && player.visible && player.Window.window !== null && player.Window.window.visible
                 && player.status === LottieAnimation.Ready && player.endFrame > player.startFrame
        onTriggered: {
            player.frame = player.frame + 1 < player.endFrame ? player.frame + 1 : player.startFrame
            player.show(player)
        }
    }

    // Untyped on purpose: compiled ahead of time, the call of the overloaded gotoAndStop (a
    // frame number or a marker's name) never reaches the player's frame; resolved at run
    // time, a number picks the frame number.
    function show(target) {
        target.gotoAndStop(target.frame)
    }
}
