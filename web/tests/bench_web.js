// The web build's benchmark (make bench-web): what the first visit downloads, compressed as a
// static host sends it, and the frame cost in headless chromium as a ratio to the desktop
// build's on the same machine, both drawing every frame of the same stretch of the story.
//   node web/tests/bench_web.js build/web/site build/release
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const { serve } = require("./serve");
const b = require("./browser");

const site = path.resolve(process.argv[2] || "build/web/site");
const desktop = path.resolve(process.argv[3] || "build/release");
const FIRST_VISIT_LIMIT = 6 * 1024 * 1024;
const MEASURED_SECONDS = 10;

function firstVisitBytes() {
  const files = fs.readdirSync(site).filter((name) => fs.statSync(path.join(site, name)).isFile());
  const rows = files.map((name) => {
    const bytes = fs.readFileSync(path.join(site, name));
    return {
      name,
      raw: bytes.length,
      gzip: zlib.gzipSync(bytes, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(bytes).length,
    };
  });
  rows.sort((x, y) => y.gzip - x.gzip);
  const total = (key) => rows.reduce((sum, row) => sum + row[key], 0);
  return { rows, raw: total("raw"), gzip: total("gzip"), brotli: total("brotli") };
}

// The desktop build through its headless runner: the language, the opening, then the measured
// seconds of messages, every frame drawn (--frame-report). The mean of the measured frames.
function desktopFrameMs() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "relay-bench-web-"));
  const scenario = path.join(work, "scenario.txt");
  const report = path.join(work, "frames.txt");
  fs.writeFileSync(scenario, `seconds 3\nclick EnglishLanguage\nseconds 45\nseconds ${MEASURED_SECONDS}\n`);
  execFileSync(path.join(desktop, "relay"), ["--headless", "--scenario", scenario, "--data-dir", path.join(work, "data"),
    "--assets", path.join(desktop, "assets"), "--size", "1071x2379", "--frame-report", report],
    { env: { ...process.env, SDL_AUDIODRIVER: "dummy", SDL_VIDEODRIVER: "dummy" } });
  const frames = fs.readFileSync(report, "utf8").split("\n")
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields.length === 5 && /^\d+$/.test(fields[0]))
    .map((fields) => fields.slice(1, 4).map(Number));
  fs.rmSync(work, { recursive: true, force: true });
  const measured = frames.slice(-MEASURED_SECONDS * 60);
  const mean = (i) => measured.reduce((sum, f) => sum + f[i], 0) / measured.length;
  return { frames: measured.length, update: mean(0), rebuild: mean(1), draw: mean(2) };
}

function parseCost(text) {
  const [frames, update, rebuild, draw] = text.split(" ").map(Number);
  return { frames, update, rebuild, draw };
}

// The same in the browser, on the phone's viewport (412x915 at 2.6: the canvas size above).
async function browserFrameMs() {
  const server = await serve(site);
  const profile = b.newProfile();
  const browser = await b.launch(profile);
  try {
    const { page } = await b.openGame(browser, server.url, b.PHONE);
    await page.evaluate(() => Module.ccall("relay_web_draw_every_frame", null, ["number"], [1]));
    await b.playToFirstMessages(page);
    const take = () => page.evaluate(() => Module.ccall("relay_web_take_frame_cost", "string", [], []));
    await take();
    await new Promise((done) => setTimeout(done, MEASURED_SECONDS * 1000));
    return parseCost(await take());
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const sizes = firstVisitBytes();
  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  console.log("first visit (every file of the site; gzip -9 as most hosts send, brotli where offered):");
  for (const row of sizes.rows) console.log(`  ${row.name.padEnd(24)} ${kb(row.raw).padStart(9)} raw ${kb(row.gzip).padStart(9)} gzip ${kb(row.brotli).padStart(9)} brotli`);
  console.log(`  ${"total".padEnd(24)} ${kb(sizes.raw).padStart(9)} raw ${kb(sizes.gzip).padStart(9)} gzip ${kb(sizes.brotli).padStart(9)} brotli (limit ${kb(FIRST_VISIT_LIMIT)})`);

  const desktopCost = desktopFrameMs();
  const browserCost = await browserFrameMs();
  const ms = (n) => `${n.toFixed(3)} ms`.padStart(10);
  const row = (name, c) => console.log(`  ${name.padEnd(44)} ${ms(c.update)} ${ms(c.rebuild)} ${ms(c.draw)} ${ms(c.update + c.rebuild)}   (${c.frames} frames)`);
  console.log(`frame cost, every frame drawn, ${MEASURED_SECONDS} s of messages after the opening, 1071x2379 pixels:`);
  console.log(`  ${"".padEnd(44)} ${"update".padStart(10)} ${"rebuild".padStart(10)} ${"draw".padStart(10)} ${"upd+reb".padStart(10)}`);
  row("desktop (headless runner, software drawing)", desktopCost);
  row("chromium (headless, WebGL on SwiftShader)", browserCost);
  // The browser's draw only hands WebGL its commands (the GPU process rasterises), the
  // desktop's rasterises: the comparable part is the game's own work, update and rebuild.
  const ratio = (browserCost.update + browserCost.rebuild) / (desktopCost.update + desktopCost.rebuild);
  console.log(`  ratio browser / desktop, update + rebuild: ${ratio.toFixed(2)}`);
  const results = path.resolve(site, "..", "bench-web.json");
  fs.writeFileSync(results, JSON.stringify({ sizes, desktopCost, browserCost, ratio }, null, 2));
  if (sizes.gzip > FIRST_VISIT_LIMIT) {
    console.log(`the first visit is over ${kb(FIRST_VISIT_LIMIT)}`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
