// What the page tells the player when the game cannot run, and the game's Module: its canvas,
// where its output goes, how its end and its abort are told, and what follows its first frame.
// A browser without WebAssembly or WebGL is told at once; otherwise the loading starts
// (loading.js), and its failures, the game's start-up failures (its lines on stderr, ended by
// its exit) and anything else that breaks the page end on the message above the canvas. The
// player reads Portuguese only: the game's own lines, in English for the log, stay on the
// console. Where trying again can help, the message has a button that does. A canvas whose
// WebGL context the browser took away is asked back, and the player is told when it does not
// come back; a display the browser refuses while it has WebGL is tried again until it comes.
// The game tells the page when it has made its display (Module.quivaraDisplayMade).
(function () {
  "use strict";
  var box = document.getElementById("message");
  var canvas = document.getElementById("canvas");
  var gameLines = [];
  // The game has shown its first frame; it has ended, on its own message.
  var started = false, ended = false;
  // The message's text, and its button where there is one: [label, what a press does]. The
  // game's loading picture stays under a message that the game may still take away.
  function show(text, button, keepPicture) {
    if (!keepPicture) {
      quivaraLoading.stop();
    }
    box.textContent = text + (button ? "\n" : "");
    if (button) {
      var press = document.createElement("button");
      press.type = "button";
      press.textContent = button[0];
      press.addEventListener("click", button[1]);
      box.appendChild(press);
    }
    box.style.display = "block";
  }
  function hide() {
    box.style.display = "none";
    box.textContent = "";
  }
  var RELOAD = ["Recarregar a página", function () { location.reload(); }];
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

  // WebGL blocked for now, or absent. A browser blocks it for a while for a page whose GPU
  // process ended (Chromium, twice in a few seconds), and a busy one refuses a context now
  // and then; one with WebGL switched off never gives one. Blocked: this tab had a context
  // for the game earlier in this visit (a reload keeps the note), or the browser gives one to
  // a new canvas of its own now.
  var MADE = "quivara-webgl-made";
  var madeHere = false;
  function rememberContext() {
    madeHere = true;
    try {
      sessionStorage.setItem(MADE, "1");
    } catch (e) {  // no storage for this page: the note lasts as long as the page
    }
  }
  function madeThisVisit() {
    try {
      return madeHere || sessionStorage.getItem(MADE) === "1";
    } catch (e) {
      return madeHere;
    }
  }
  // A context on a canvas of the page's own, let go of at once.
  function probeGetsContext() {
    var probe = document.createElement("canvas");
    var gl = probe.getContext("webgl") || probe.getContext("experimental-webgl");
    if (!gl) {
      return false;
    }
    var release = gl.getExtension("WEBGL_lose_context");
    if (release) {
      release.loseContext();
    }
    return true;
  }
  function blockedForNow() {
    return madeThisVisit() || probeGetsContext();
  }

  // Blocked: the player is told, with a button that tries again, and the page tries again by
  // itself every few seconds while it is shown. Trying again is loading the page again: a
  // browser that blocked WebGL for a page gives none to any canvas of that document again,
  // nor to a frame inside it, but gives one to the page loaded again once the block is over.
  var TRY_EVERY = 4000;  // ms of the page shown
  var tryTimer = 0;
  function tryAgain() {
    location.reload();
  }
  function watchBlocked() {
    clearTimeout(tryTimer);
    if (document.visibilityState !== "hidden") {
      tryTimer = setTimeout(tryAgain, TRY_EVERY);
    }
  }
  function whileBlocked() {
    show("O navegador bloqueou por enquanto a aceleração gráfica (WebGL) desta página, e o " +
         "jogo precisa dela para desenhar. Isso costuma passar em alguns segundos: o jogo " +
         "tenta de novo sozinho enquanto a página estiver à vista.",
         ["Tentar de novo", tryAgain]);
    document.addEventListener("visibilitychange", watchBlocked);
    watchBlocked();
  }
  function displayMade() {
    rememberContext();
  }

  // The game's files did not all come, or one of them broke the page. A reason of the
  // loading's own is Portuguese (its error's forPlayer); any other stays on the console.
  function notLoaded(reason) {
    if (reason && typeof reason === "object") {
      if (!reason.forPlayer) {
        console.error(reason);
      }
      reason = reason.forPlayer ? reason.message
                                : "o navegador não conseguiu usar os arquivos do jogo";
    }
    if (quivaraLoading.inPage) {
      show("O jogo não pôde ser carregado: " + reason + ".\n" +
           "Copie o quivara.html de novo, do zip do jogo.");
    } else {
      show("O jogo não pôde ser carregado: " + reason + ".\n" +
           "Recarregue a página; se continuar, os arquivos do jogo neste servidor estão " +
           "incompletos.", RELOAD);
    }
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
  var stopped = "O jogo parou por causa de um erro. Recarregue a página para jogar de novo " +
                "(o jogo recomeça do início).";

  // The game's start-up failures as it writes them on stderr, and what the player reads for
  // each: the first whose pattern a line of the game's matches. Any other failure of the
  // game's start-up is told as the last.
  var FAILURES = [
    [/no display could be opened/, function () {
      if (blockedForNow()) {
        whileBlocked();
      } else {
        show(noWebGL);
      }
    }],
    [/files (are|is) missing or cannot be read|there is no img folder/, function (lines) {
      // A file's line may end in the game's English reason ("  img/SHOWG.ttf: ..."): the
      // player is given the path alone.
      var paths = lines.filter(function (line) { return /^\s+\S/.test(line); })
                       .map(function (line) { return line.trim().replace(/: .*$/, ""); });
      notLoaded(paths.length === 1 ? "falta no pacote do jogo (quivara.data) o arquivo " +
                                     paths[0]
                : paths.length ? "faltam no pacote do jogo (quivara.data) os arquivos " +
                                 paths.join(", ")
                               : "falta no pacote do jogo (quivara.data) a pasta img");
    }],
    [/could not be made ready for the screen|could not create the window's frame/, function () {
      show("O navegador não deu ao jogo a memória gráfica de que ele precisa para as " +
           "imagens. Feche outras abas ou programas e recarregue a página.", RELOAD);
    }],
    [/./, function () {
      show("O jogo não conseguiu começar neste navegador. Recarregue a página; se " +
           "continuar, experimente outro navegador.", RELOAD);
    }]
  ];
  function gameFailed(status) {
    ended = true;
    if (!gameLines.length) {
      show("O jogo terminou de repente (código " + status + "). Recarregue a página para " +
           "jogar de novo.", RELOAD);
      return;
    }
    var text = gameLines.join("\n");
    for (var i = 0; i < FAILURES.length; i++) {
      if (FAILURES[i][0].test(text)) {
        FAILURES[i][1](gameLines);
        return;
      }
    }
  }

  // Anything else that breaks the page: before the game's first frame, its files could not
  // be used; after it, the game stopped.
  window.addEventListener("error", function (e) {
    if (ended) {
      return;
    }
    if (started) {
      console.error(e.error || e.message);
      show(stopped, RELOAD);
    } else {
      notLoaded(e.error || {message: String(e.message)});
    }
  });
  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    printErr: stderr,
    quit: function (status, toThrow) {
      if (status !== 0) {
        gameFailed(status);
      }
      throw toThrow;
    },
    onAbort: function (what) {
      console.error("quivara: aborted: " + what);
      ended = true;
      show(stopped, RELOAD);
    },
    quivaraDisplayMade: displayMade,
    // The game's first wait: it has shown its first frame.
    postRun: [function () { started = true; }, window.quivaraOffline.started]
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
    show("A imagem do jogo se perdeu: o navegador tirou da página a aceleração gráfica e não " +
         "a devolveu. Recarregue a página para jogar de novo (o jogo recomeça do início).",
         RELOAD, true);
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
      hide();
    }
  });
  document.addEventListener("visibilitychange", watchLost);
  quivaraLoading.start(notLoaded);
})();
