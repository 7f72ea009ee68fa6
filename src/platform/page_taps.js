// The page's taps, for the game in a browser: a tap is one press, at the game pixel where the
// finger came down, taken when it lifts: one finger, down and up without wandering and without
// the page being zoomed or panned meanwhile. A pinch, a drag or a second finger make it no tap.
// The tap goes to the game through Module._quivaraTap (page_taps.cpp), which queues it as a
// press in order with the mouse's. The touches never reach SDL, whose handling would cancel
// the browser's own zoom and pan; the touch's end is cancelled, so that the browser makes no
// mouse press of it too.
(function () {
  "use strict";
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("canvas");
  var GAME = canvas.width;  // the game's pixels, both ways (read before the game runs)
  var SLOP = 10;            // CSS pixels of the screen a finger may wander in a tap
  var tap = null;           // the finger of a tap in progress

  function view() {
    var v = window.visualViewport;
    return v ? [v.scale, v.offsetLeft, v.offsetTop] : [1, 0, 0];
  }
  // Panned or zoomed while the finger was down (the browser snaps the view to whole device
  // pixels now and then, which is no move).
  function sameView(a, b) {
    return Math.abs(a[0] - b[0]) < 0.01 * a[0] &&
           Math.abs(a[1] - b[1]) * a[0] <= SLOP && Math.abs(a[2] - b[2]) * a[0] <= SLOP;
  }
  function gamePixel(touch) {
    var box = canvas.getBoundingClientRect();
    var x = Math.floor((touch.clientX - box.left) * GAME / box.width);
    var y = Math.floor((touch.clientY - box.top) * GAME / box.height);
    return [Math.min(GAME - 1, Math.max(0, x)), Math.min(GAME - 1, Math.max(0, y))];
  }
  function finger(list, id) {
    for (var i = 0; i < list.length; i++) {
      if (list[i].identifier === id) return list[i];
    }
    return null;
  }
  function wandered(touch) {
    var scale = view()[0];
    return Math.abs(touch.clientX - tap.clientX) * scale > SLOP ||
           Math.abs(touch.clientY - tap.clientY) * scale > SLOP;
  }
  function press(pixel) {
    var game = window.Module;
    if (game && typeof game._quivaraTap === "function") {
      game._quivaraTap(pixel[0], pixel[1]);
    }
  }
  stage.addEventListener("touchstart", function (e) {
    e.stopPropagation();
    // Only a finger alone on the screen starts a tap; a second one ends it.
    var t = e.changedTouches[0];
    tap = e.touches.length !== 1 ? null :
        { id: t.identifier, clientX: t.clientX, clientY: t.clientY, pixel: gamePixel(t),
          view: view() };
  }, { capture: true, passive: true });
  stage.addEventListener("touchmove", function (e) {
    e.stopPropagation();
    var t = tap && finger(e.changedTouches, tap.id);
    if (t && wandered(t)) tap = null;
  }, { capture: true, passive: true });
  stage.addEventListener("touchend", function (e) {
    e.stopPropagation();
    if (e.cancelable) e.preventDefault();
    var t = tap && finger(e.changedTouches, tap.id);
    if (t && e.touches.length === 0 && !wandered(t) && sameView(view(), tap.view)) {
      press(tap.pixel);
    }
    tap = null;
  }, { capture: true, passive: false });
  stage.addEventListener("touchcancel", function (e) {
    e.stopPropagation();
    tap = null;
  }, { capture: true, passive: true });

  // Every mouse button plays, so none opens the page's menu, and the middle one starts no
  // scrolling; a long press opens no menu either.
  document.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  canvas.addEventListener("mousedown", function (e) { if (e.button === 1) e.preventDefault(); });
})();
