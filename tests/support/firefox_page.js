// The Firefox end of tests/support/firefox_page.py: Debian's Firefox ESR driven by puppeteer-core
// over WebDriver BiDi, one page, answering one JSON request per line on standard input with
// one JSON line on standard output: {"id", "ok": value} or {"id", "error": text}.
//
//   node firefox_page.js '{"modules": DIR, "firefox": PATH, "profile": DIR}'
//
// Requests are {"id", "do": NAME, ...}: see the handlers below. Firefox needs DISPLAY set to an
// X server even when headless, or it has no WebGL.
"use strict";

const path = require("path");
const readline = require("readline");

const setup = JSON.parse(process.argv[2]);
const puppeteer = require(path.join(setup.modules, "puppeteer-core"));

let browser = null;
let page = null;
let viewport = null;
const said = [];  // what the page said: console lines and uncaught errors
const preloads = [];

// A page function's body as Selenium runs one: the arguments in `arguments`, a value returned;
// with async, a callback as the last argument.
function bodyCall(body, args, async) {
  const fn = new Function(body);
  if (!async) return fn.apply(null, args);
  return new Promise((resolve) => fn.apply(null, args.concat([resolve])));
}

function watch(p) {
  p.on("console", (m) => said.push(`console.${m.type()}: ${m.text()}`));
  p.on("pageerror", (e) => said.push(`Uncaught ${e && e.message ? e.message : e}`));
}

const handlers = {
  async launch(r) {
    browser = await puppeteer.launch({
      browser: "firefox", executablePath: setup.firefox, headless: r.headless !== false,
      userDataDir: setup.profile, protocolTimeout: 600000,
      // Nothing that would reach the network (this machine has none).
      extraPrefsFirefox: {
        "app.update.enabled": false, "browser.safebrowsing.malware.enabled": false,
        "browser.safebrowsing.phishing.enabled": false, "network.captive-portal-service.enabled":
          false, "network.connectivity-service.enabled": false,
        "datareporting.policy.dataSubmissionEnabled": false, "extensions.update.enabled": false,
      },
    });
    page = (await browser.pages())[0] || (await browser.newPage());
    watch(page);
    page.setDefaultTimeout(600000);
    page.setDefaultNavigationTimeout(600000);
    return (await browser.version());
  },
  async viewport(r) {
    viewport = r.viewport;
    await page.setViewport(viewport);
    return null;
  },
  async preload(r) {
    preloads.push(await page.evaluateOnNewDocument(r.source));
    return null;
  },
  async open(r) {
    await page.goto(r.url, { waitUntil: "load" });
    return null;
  },
  async reload() {
    await page.reload({ waitUntil: "load" });
    return null;
  },
  async js(r) {
    return await page.evaluate(bodyCall, r.code, r.args || [], !!r.async);
  },
  async tap(r) {
    await page.touchscreen.touchStart(r.x, r.y);
    await new Promise((done) => setTimeout(done, r.hold * 1000));
    await page.touchscreen.touchEnd();
    return null;
  },
  async click(r) {
    await page.mouse.click(r.x, r.y, { button: r.button });
    return null;
  },
  async press(r) {
    await page.mouse.move(r.x, r.y);
    await page.mouse.down({ button: r.button });
    return null;
  },
  async release(r) {
    await page.mouse.move(r.x, r.y);
    await page.mouse.up({ button: r.button });
    return null;
  },
  // A PNG of the viewport's clip (CSS pixels), base64.
  async screenshot(r) {
    return await page.screenshot({ encoding: "base64", clip: r.clip,
                                   captureBeyondViewport: false });
  },
  async said() {
    return said.slice();
  },
  async quit() {
    if (browser) await browser.close();
    browser = null;
    return null;
  },
};

const lines = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
lines.on("line", (line) => {
  const r = JSON.parse(line);
  // One request at a time, in order.
  queue = queue.then(async () => {
    let answer;
    try {
      const value = await handlers[r.do](r);
      answer = { id: r.id, ok: value === undefined ? null : value };
    } catch (e) {
      answer = { id: r.id, error: String(e && e.stack ? e.stack : e) };
    }
    process.stdout.write(JSON.stringify(answer) + "\n");
    if (r.do === "quit") process.exit(0);
  });
});
lines.on("close", async () => {
  await queue;
  if (browser) await browser.close().catch(() => {});
  process.exit(0);
});
