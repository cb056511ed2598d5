// The browser tests of the web build: node web/tests/run_tests.js build/web/site (make test-web).
// One player's visit, step by step in a real browser (Debian's chromium): each step starts from
// where the one before left the game. Screenshots go to build/web/test-shots for looking at.
const fs = require("fs");
const path = require("path");
const { serve } = require("./serve");
const b = require("./browser");

const site = path.resolve(process.argv[2] || "build/web/site");
const shots = path.resolve(site, "..", "test-shots");
fs.mkdirSync(shots, { recursive: true });

// A text of the term table the site was built with (CSV: key, English, Russian).
function termOf(key, language) {
  const table = fs.readFileSync(path.resolve(site, "..", "assets", "localization", "terms.csv"), "utf8");
  const found = table.split("\n").find((l) => l.startsWith(key + ","));
  if (!found) throw new Error(`no term ${key}`);
  const line = found.replace(/\r$/, "");
  const fields = [];
  const pattern = /("(?:[^"]|"")*"|[^,]*)(,|$)/g;
  for (let m = pattern.exec(line); m && m[0] !== ""; m = pattern.exec(line))
    fields.push(m[1].startsWith('"') ? m[1].slice(1, -1).replace(/""/g, '"') : m[1]);
  return fields[language === "English" ? 1 : 2];
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The share of pixels that differ by more than `tolerance` in some channel, decoded by the
// browser itself (two PNG screenshots of the same size).
async function differingShare(browser, pngA, pngB, tolerance = 24) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, tolerance) => {
      async function pixels(base64) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      }
      const [x, y] = [await pixels(a), await pixels(b)];
      if (x.width !== y.width || x.height !== y.height) return 1;
      let differing = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        for (let c = 0; c < 3; c++) {
          if (Math.abs(x.data[i + c] - y.data[i + c]) > tolerance) {
            differing++;
            break;
          }
        }
      }
      return differing / (x.width * x.height);
    }, pngA.toString("base64"), pngB.toString("base64"), tolerance);
  } finally {
    await page.close();
  }
}

// The column the game draws: its canvas covers the viewport at the device's pixel ratio, and the
// feed's frame lies inside the screen, whole.
async function checkColumn(page, name, viewport) {
  const canvas = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
             scrollX: document.scrollingElement.scrollWidth, scrollY: document.scrollingElement.scrollHeight };
  });
  check(Math.abs(canvas.cssWidth - viewport.width) < 1 && Math.abs(canvas.cssHeight - viewport.height) < 1,
        `${name}: the canvas is ${canvas.cssWidth}x${canvas.cssHeight}, not the viewport`);
  check(canvas.scrollX <= viewport.width && canvas.scrollY <= viewport.height, `${name}: the page scrolls`);
  const ratio = viewport.deviceScaleFactor;
  check(Math.abs(canvas.width - Math.floor(viewport.width * ratio)) <= 1 &&
        Math.abs(canvas.height - Math.floor(viewport.height * ratio)) <= 1,
        `${name}: the canvas has ${canvas.width}x${canvas.height} pixels at ratio ${ratio}`);
  const state = await b.dump(page);
  const feed = b.findObject(state, "Canvas/Feed");
  check(feed, `${name}: no feed`);
  const left = feed.screenPosition[0] + feed.rect.x;
  const right = left + feed.rect.width;
  check(left >= -0.5 && right <= state.Game.width + 0.5,
        `${name}: the feed spans ${left}..${right} of a screen ${state.Game.width} wide`);
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

async function main() {
  const server = await serve(site);
  const profile = b.newProfile();
  let browser = await b.launch(profile);
  let game;
  const results = [];
  async function step(name, body) {
    const started = Date.now();
    try {
      await body();
      results.push({ name, ok: true });
      console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      results.push({ name, ok: false });
      console.log(`FAIL ${name}: ${error.message}`);
      if (game) await game.page.screenshot({ path: path.join(shots, `failed-${name.replace(/\W+/g, "-")}.png`) }).catch(() => {});
    }
  }

  let beforeReload;
  await step("the page loads with no console error", async () => {
    game = await b.openGame(browser, server.url, b.PHONE);
    await new Promise((done) => setTimeout(done, 1000));
    check(game.errors.length === 0, `console errors: ${game.errors.join(" | ")}`);
  });
  await step("the language card takes a touch and messages arrive", async () => {
    const state = await b.playToFirstMessages(game.page);
    check(state.application.language === "English", `language ${state.application.language}`);
  });
  await step("the first visit was sent each file once (the service worker kept the page's copies)", async () => {
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    const sent = (name) => server.requests.filter((r) => r.path === `/${name}` && r.status === 200).length;
    for (const name of ["relay.wasm", "relay.data", "relay.js"])
      check(sent(name) === 1, `${name} was sent ${sent(name)} times`);
  });
  await step("a touch answers a choice", async () => {
    await b.hurryToChoice(game.page);
    await b.tapObject(game.page, "SelectItem/Select1/Text");
    const state = await b.waitForDump(game.page, "the answer", (d) => d.Game.items.some((i) => i.kind === "SelectItem" && i.selected === 1));
    check(state.Player.History.length >= 1, "nothing in the history");
  });
  await step("the phone viewport draws the column", () => checkColumn(game.page, "phone-412x915@2.6", b.PHONE));
  await step("a reload brings back the same screen", async () => {
    await b.hurryToChoice(game.page);
    await new Promise((done) => setTimeout(done, 1500)); // the choice's fade-in done
    const before = await game.page.screenshot();
    beforeReload = await b.dump(game.page);
    await game.page.reload({ waitUntil: "load" });
    await b.waitForStart(game.page);
    await b.waitForDump(game.page, "the rebuilt feed", (d) => d.Game.GameAction === "MainAction" &&
      d.Game.items.some((i) => i.kind === "SelectItem" && i.selected === 0 && i.select1Alpha === 1));
    await new Promise((done) => setTimeout(done, 1500));
    const after = await game.page.screenshot();
    fs.writeFileSync(path.join(shots, "reload-before.png"), before);
    fs.writeFileSync(path.join(shots, "reload-after.png"), after);
    const share = await differingShare(browser, before, after);
    check(share < 0.02, `${(share * 100).toFixed(2)} % of the pixels differ`);
  });
  await step("the save survives closing the browser", async () => {
    const history = (await b.dump(game.page)).Player.History;
    await browser.close();
    browser = await b.launch(profile);
    game = await b.openGame(browser, server.url, b.PHONE);
    const state = await b.waitForDump(game.page, "the feed", (d) => d.Game.GameAction === "MainAction");
    check(JSON.stringify(state.Player.History) === JSON.stringify(history),
          `history ${JSON.stringify(state.Player.History)} after closing, ${JSON.stringify(history)} before`);
  });
  await step("the back button leaves the game as a phone's does", async () => {
    const gameUrl = game.page.url();
    await game.page.goBack();
    const deadline = Date.now() + 10000;
    while (game.page.url() === gameUrl && Date.now() < deadline) await new Promise((done) => setTimeout(done, 100));
    check(game.page.url() !== gameUrl, "still on the game's page");
    await game.page.goto(server.url, { waitUntil: "load" });
    await b.waitForStart(game.page);
  });
  await step("a drag scrolls the feed and flings on", async () => {
    const page = game.page;
    await b.waitForDump(page, "the feed", (d) => d.Game.GameAction === "MainAction" && d.Game.contentHeight > d.Game.height);
    const start = (await b.dump(page)).Game.contentPosition;
    const { width, height } = b.PHONE;
    await page.touchscreen.touchStart(width / 2, height * 0.25);
    for (let i = 1; i <= 8; i++) {
      await page.touchscreen.touchMove(width / 2, height * (0.25 + i * 0.05));
      await new Promise((done) => setTimeout(done, 16));
    }
    await page.touchscreen.touchEnd();
    const released = (await b.dump(page)).Game.contentPosition;
    await new Promise((done) => setTimeout(done, 300));
    const later = (await b.dump(page)).Game.contentPosition;
    check(Math.abs(released - start) > 50, `the drag moved the feed by ${released - start}`);
    check(Math.abs(later - released) > 5, `no fling: ${released} at the release, ${later} after`);
  });
  await step("the rating link opens in a new tab", async () => {
    const page = game.page;
    await b.tapObject(page, "Canvas/OpenSettings");
    await b.waitForDump(page, "the settings", (d) => (b.findObject(d, "Settings/Panel/RateButton") || {}).alpha === 1, 10000);
    const opened = new Promise((resolve) => browser.once("targetcreated", resolve));
    await b.tapObject(page, "Settings/Panel/RateButton/Label");
    const target = await Promise.race([opened, new Promise((done) => setTimeout(() => done(null), 10000))]);
    check(target, "no new tab");
    const deadline = Date.now() + 5000; // the tab may start blank, then go to the address
    while (!target.url().includes("/store/") && Date.now() < deadline) await new Promise((done) => setTimeout(done, 100));
    check(target.url().includes("/store/apps/details?id="), `the new tab shows ${target.url()}`);
    const tab = await target.page();
    if (tab) await tab.close();
    await b.tapObject(page, "Settings/Panel/CloseSettings/Label");
  });
  await step("a phone turned to landscape and back draws the column", async () => {
    const landscape = { ...b.PHONE, width: b.PHONE.height, height: b.PHONE.width };
    for (const [name, viewport] of [["phone-landscape-915x412@2.6", landscape], ["phone-upright-again", b.PHONE]]) {
      await game.page.setViewport(viewport);
      await b.waitForDump(game.page, "the new size", (d) => Math.abs(d.Game.width / d.Game.height - viewport.width / viewport.height) < 0.02, 10000);
      await new Promise((done) => setTimeout(done, 500));
      await checkColumn(game.page, name, viewport);
    }
  });
  await step("a desktop viewport draws the column", async () => {
    const desktop = await b.openGame(browser, server.url, b.DESKTOP);
    await b.waitForDump(desktop.page, "the feed", (d) => d.Game.GameAction === "MainAction");
    await new Promise((done) => setTimeout(done, 1000));
    await checkColumn(desktop.page, "desktop-1280x800", b.DESKTOP);
    check(desktop.errors.length === 0, `console errors: ${desktop.errors.join(" | ")}`);
    await desktop.page.close();
  });
  await step("a storage that refuses gets the full-disk notice", async () => {
    const context = await browser.createBrowserContext();
    const refusing = await b.openGame(context, server.url, b.PHONE, {
      beforeLoad: () => {
        indexedDB.open = () => { throw new DOMException("refused for the test", "QuotaExceededError"); };
      },
    });
    // The other language on this visit, so both are played in the browser.
    const first = await b.playToFirstMessages(refusing.page, "Russian");
    check(first.application.language === "Russian", `language ${first.application.language}`);
    await b.hurryToChoice(refusing.page);
    await b.tapObject(refusing.page, "SelectItem/Select1/Text");
    const state = await b.waitForDump(refusing.page, "the notice", (d) => d.Game.SaveNotice !== "", 20000);
    await refusing.page.screenshot({ path: path.join(shots, "storage-refused-russian.png") });
    check(/refused/.test(state.Game.SaveError), `save error: ${state.Game.SaveError}`);
    const fullDisk = termOf("Common/id_save_failed_space", "Russian");
    check(state.Game.SaveNotice === fullDisk, `notice "${state.Game.SaveNotice}", not "${fullDisk}"`);
    await context.close();
  });
  await step("a later visit is sent nothing unchanged", async () => {
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    const before = server.requests.length;
    await game.page.reload({ waitUntil: "load" });
    await b.waitForStart(game.page);
    const later = server.requests.slice(before).filter((r) => r.status === 200 && r.path !== "/sw.js");
    check(later.length === 0, `sent again: ${later.map((r) => r.path).join(", ")}`);
  });
  await step("the page plays offline once installed", async () => {
    await game.page.evaluate(() => navigator.serviceWorker.ready);
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await server.close();
    await game.page.reload({ waitUntil: "load" });
    await b.waitForStart(game.page);
    const state = await b.waitForDump(game.page, "the feed offline", (d) => d.Game.GameAction === "MainAction");
    check(state.Player.History.length >= 1, "the save is gone offline");
  });

  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  const failed = results.filter((r) => !r.ok);
  console.log(`${results.length - failed.length} of ${results.length} passed; screenshots in ${shots}`);
  process.exit(failed.length ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
