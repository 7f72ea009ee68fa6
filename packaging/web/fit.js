// The game's square fits any screen, a phone's upright or sideways, a tablet's or a window's:
// the largest square that fits, at whole multiples of 1:1 where there is room for them and a
// mouse (a desktop's pixel for pixel), on whole CSS pixels (so that 1:1 is the game's pixels
// one for one). The help text goes below it or beside it where it has room, else it is left
// out. Only the page's own size counts (a rotation, a window's new size), never a pinch's zoom.
(function () {
  "use strict";
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("canvas");
  var help = document.getElementById("help");
  var GAME = canvas.width;  // the game's pixels, both ways (read before the game runs)
  var MARGIN = 8;           // CSS pixels around the square

  function place(element, left, top, width, height) {
    element.style.left = left + "px";
    element.style.top = top + "px";
    element.style.width = width + "px";
    element.style.height = height + "px";
  }
  function fit() {
    var width = document.documentElement.clientWidth;
    var height = document.documentElement.clientHeight;
    var room = Math.max(0, Math.min(width, height) - 2 * MARGIN);
    // A finger's screen is filled; a mouse's gets whole multiples, down to 1:1.
    var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    var side = room >= GAME && !coarse ? GAME * Math.floor(room / GAME) : Math.floor(room);
    var below = height - side - 3 * MARGIN;
    var left = Math.floor((width - side) / 2);
    var top = MARGIN;
    help.hidden = false;
    if (below >= 80) {
      place(help, left, top + side + MARGIN, side, below);
    } else {
      top = Math.floor((height - side) / 2);
      var beside = width - left - side - 2 * MARGIN;
      if (beside >= 160) {
        place(help, left + side + MARGIN, top, beside, side);
      } else {
        help.hidden = true;
      }
    }
    place(stage, left, top, side, side);
    stage.className = side >= GAME ? "whole" : "";
  }
  fit();
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
})();
