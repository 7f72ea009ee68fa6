// Injected into every page the browser rows load, before the page's own scripts: every WebGL
// draw call, every mouse press, the game's first wait for a click, the page's image paints and
// its long tasks, on the page's clock (read back by web_hooks.py).
window.quivaraDraws = []; window.quivaraPresses = []; window.quivaraWaits = [];
window.quivaraImages = []; window.quivaraTasks = [];
[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (c) {
  if (!c) return;
  ['drawArrays', 'drawElements', 'clear'].forEach(function (name) {
    var real = c.prototype[name];
    c.prototype[name] = function () {
      window.quivaraDraws.push(performance.now()); return real.apply(this, arguments); };
  });
});
window.addEventListener('mousedown', function (e) { window.quivaraPresses.push(e.timeStamp); },
                        true);
(function () {
  var real = window.addEventListener;
  window.addEventListener = function (kind, f, capture) {
    if (kind === 'mousedown' && capture === true) window.quivaraWaits.push(performance.now());
    return real.apply(this, arguments);
  };
})();
try {
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      if (e.url) window.quivaraImages.push(e.renderTime || e.startTime);
    });
  }).observe({type: 'largest-contentful-paint', buffered: true});
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      window.quivaraTasks.push([e.startTime, e.duration]); });
  }).observe({type: 'longtask', buffered: true});
} catch (e) {}
