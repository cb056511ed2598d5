// What the browser tests and the benchmark share: Debian's chromium through puppeteer-core, a
// page of the game, its state dump, and taps at the places of the game's objects.
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const CHROMIUM = process.env.RELAY_CHROMIUM || "/usr/bin/chromium";
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

function newProfile() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "relay-web-profile-"));
}

function launch(profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: [
      "--no-sandbox", // the tests may run as root
      "--no-first-run",
      "--use-angle=swiftshader", // WebGL without a GPU
      "--enable-unsafe-swiftshader",
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
    ],
  });
}

// Opens the game in a new page and waits for its first frames. `errors` collects what the page
// said on the console as an error, and uncaught exceptions.
async function openGame(browser, url, viewport, options = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.setViewport(viewport);
  // A browser in a language the game does not speak, so the language card comes up.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, "language", { get: () => "de-DE" });
    Object.defineProperty(navigator, "languages", { get: () => ["de-DE"] });
  });
  if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad);
  await page.goto(url, { waitUntil: "load" });
  await waitForStart(page);
  return { page, errors };
}

async function waitForStart(page) {
  await page.waitForFunction(() => window.Module && Module.calledRun && document.getElementById("status").hidden,
                             { timeout: 60000 });
}

async function dump(page) {
  const text = await page.evaluate(() => Module.ccall("relay_web_dump", "string", [], []));
  return JSON.parse(text);
}

// Waits (polling the dump) until `test(dump)` holds; gives the dump that passed.
async function waitForDump(page, what, test, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await dump(page);
    if (test(last)) return last;
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`timed out waiting for ${what}; last state: GameAction=${last && last.Game.GameAction}`);
}

function findObject(state, pathEnd) {
  return state.objects.find((o) => o.activeInHierarchy && o.path.endsWith(pathEnd));
}

// The centre of an object's rectangle in the page's CSS pixels. The dump gives layout units
// from the top-left (Game.width × Game.height fill the canvas).
async function centreOf(page, state, object) {
  const [x, y] = object.screenPosition;
  const layoutX = x + object.rect.x + object.rect.width / 2;
  const layoutY = y - (object.rect.y + object.rect.height / 2);
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return {
    x: box.left + (layoutX * box.width) / state.Game.width,
    y: box.top + (layoutY * box.height) / state.Game.height,
  };
}

// A tap where a finger would land (touch on a phone page, the mouse on a desktop one).
async function tap(page, point) {
  const viewport = page.viewport();
  if (viewport && viewport.hasTouch) await page.touchscreen.tap(point.x, point.y);
  else await page.mouse.click(point.x, point.y);
}

async function tapObject(page, pathEnd) {
  const state = await dump(page);
  const object = findObject(state, pathEnd);
  if (!object) throw new Error(`no object ${pathEnd} on screen`);
  await tap(page, await centreOf(page, state, object));
}

// The language card, then the opening pictures (about half a minute), to the first messages.
async function playToFirstMessages(page, language = "English") {
  await waitForDump(page, "the language card", (d) => d.Game.GameAction === "WaitForLanguage");
  await tapObject(page, `LanguagePanel/${language}`);
  await waitForDump(page, "the chosen language", (d) => d.Game.GameAction !== "WaitForLanguage");
  return waitForDump(page, "the first messages", (d) => d.Game.items.some((i) => i.kind === "TextItem"), 90000);
}

// Taps the feed (hurrying the messages) until a choice waits for an answer.
async function hurryToChoice(page) {
  const deadline = Date.now() + 120000;
  while (Date.now() < deadline) {
    const state = await dump(page);
    const choice = state.Game.items.find((i) => i.kind === "SelectItem" && i.selected === 0);
    if (choice && choice.select1Alpha === 1 && choice.select1Interactable) return state;
    const box = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    await tap(page, { x: box.w / 2, y: box.h * 0.4 });
    await new Promise((done) => setTimeout(done, 300));
  }
  throw new Error("no choice came");
}

module.exports = {
  PHONE, DESKTOP, newProfile, launch, openGame, waitForStart, dump, waitForDump, findObject, centreOf, tap,
  tapObject, playToFirstMessages, hurryToChoice,
};
