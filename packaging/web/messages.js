// What the page tells the player when the game cannot run, and the game's Module: its canvas,
// where its output goes, how its end and its abort are told, and what follows its first frame.
// A browser without WebAssembly or WebGL is told at once; otherwise the loading starts
// (loading.js), and its failures, the game's start-up failures (its lines on stderr, ended by
// its exit) and anything else that breaks the page end on the message above the canvas. A
// canvas whose WebGL context the browser took away is asked back, and the player is told when
// it does not come back.
(function () {
  "use strict";
  var box = document.getElementById("message");
  var canvas = document.getElementById("canvas");
  var gameLines = [];
  function show(text) {
    quivaraLoading.stop();
    box.textContent = text;
    box.style.display = "block";
  }
  // The game writes its start-up failures on stderr; they end with its exit.
  function stderr(line) {
    if (line.indexOf("quivara:") === 0 || gameLines.length) {
      gameLines.push(line);
    }
    console.error(line);
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    show("Este navegador não tem WebAssembly, e o jogo precisa dele. " +
         "Abra a página num navegador atual (Chrome, Firefox, Edge ou Safari).");
    return;
  }
  var noWebGL = "Este navegador não tem WebGL (ou ele está desligado), e o jogo precisa dele " +
                "para desenhar. Ligue a aceleração gráfica ou use outro navegador.";
  // A browser without WebGL at all is told at once. Whether WebGL is switched off is only
  // asked once the game could not open its display: a context made to find out costs a
  // phone a quarter of a second of a frozen page on every start.
  if (typeof WebGLRenderingContext === "undefined") {
    show(noWebGL);
    return;
  }
  function webGLWorks() {
    var probe = document.createElement("canvas");
    return !!(probe.getContext("webgl") || probe.getContext("experimental-webgl"));
  }
  // The game's files did not all come, or one of them broke the page.
  function notLoaded(reason) {
    show("O jogo não pôde ser carregado: " + reason + "\n" +
         (quivaraLoading.inPage ? "Copie o quivara.html de novo, do zip do jogo."
                                : "Recarregue a página; se continuar, os arquivos do jogo " +
                                  "neste servidor estão incompletos."));
  }
  // This page opened from a disk (file://), where a browser lets a page fetch none of the
  // game's files: said at once, before any is asked for. The single file carries them.
  if (location.protocol === "file:" && !quivaraLoading.inPage) {
    show("Esta página precisa ser aberta a partir de um servidor web (num endereço http:// " +
         "ou https://), e não direto de um arquivo.\n" +
         "Para jogar direto de um arquivo, num pendrive ou numa pasta compartilhada, abra o " +
         "quivara.html, que vem junto no zip do jogo.\n" +
         "Para colocar o jogo num servidor, veja as instruções de hospedagem no LEIA-ME.txt.");
    return;
  }
  window.addEventListener("error", function (e) { notLoaded(e.message || e); });
  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    printErr: stderr,
    quit: function (status, toThrow) {
      if (status !== 0) {
        show(!webGLWorks() ? noWebGL
             : gameLines.length ? gameLines.join("\n")
                                : "O jogo terminou com o código " + status + ".");
      }
      throw toThrow;
    },
    onAbort: function (what) { show("O jogo parou: " + what); },
    // The game's first wait: it has shown its first frame.
    postRun: [window.quivaraOffline.started]
  };
  // The canvas's WebGL context, taken away by the browser (a phone does so to a page left in
  // the background, or when it ends its GPU process): the page asks for it back, and the game
  // makes its pictures again once it comes. Not back within a few seconds of the page being
  // shown, the player is told so, with a button that loads the page again (from the offline
  // copy too); back later after all, the game goes on and the message goes.
  var BACK_WITHIN = 5000;  // ms of the page shown
  var lost = false, lostTimer = 0, lostShown = false;
  function watchLost() {
    clearTimeout(lostTimer);
    if (lost && document.visibilityState !== "hidden") {
      lostTimer = setTimeout(tellLost, BACK_WITHIN);
    }
  }
  function tellLost() {
    lostShown = true;
    box.textContent = "A imagem do jogo se perdeu: o navegador tirou da página a aceleração " +
                      "gráfica e não a devolveu. Recarregue a página para jogar de novo (o " +
                      "jogo recomeça do início).\n";
    var reload = document.createElement("button");
    reload.type = "button";
    reload.textContent = "Recarregar a página";
    reload.addEventListener("click", function () { location.reload(); });
    box.appendChild(reload);
    box.style.display = "block";
  }
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    lost = true;
    watchLost();
  });
  canvas.addEventListener("webglcontextrestored", function () {
    lost = false;
    watchLost();
    if (lostShown) {
      lostShown = false;
      box.style.display = "none";
      box.textContent = "";
    }
  });
  document.addEventListener("visibilitychange", watchLost);
  quivaraLoading.start(notLoaded);
})();
