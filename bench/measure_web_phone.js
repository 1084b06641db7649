// Measures the browser edition as a phone meets it, in headless Chromium:
//
// - the time from opening the link to the first question over puppeteer's
//   Slow 4G network, on a first visit (every file from the network, sent
//   gzipped as a real web server sends them) and on a second one (the files
//   from the service worker), and how far the page's layout shifted until
//   then (the browser's layout shift score, summed, as Lighthouse's CLS);
// - touch to screen: from a tap on Up or Down (when the page is given it) to
//   the rows of the frame with the paddle moved put in the page, and to the
//   screen drawn after it; the same for the Up and Down keys on a desktop.
//   The game takes a key at the start of a tick and draws that tick's frame
//   before it moves the paddle, so a move shows in the frame of the tick
//   after: two to three pauses after the press (up to one waiting to be
//   taken, then two).
//
// Build the page first (emcmake cmake -S . -B build-web && cmake --build
// build-web), then:
//   NODE_PATH=build-web/node_modules node bench/measure_web_phone.js \
//       [--site build-web/site] [--chromium /usr/bin/chromium] [--visits 5] \
//       [--presses 30] [--speed 100] [--brotli]
// (--brotli: the files sent in Brotli, as a server sends the release's .br
// files, rather than gzipped).
'use strict';

const path = require('node:path');
const {parseArgs} = require('node:util');
const {PredefinedNetworkConditions} = require('puppeteer-core');
const {serve, launch, Player, kPortrait} = require('../tests/web/player.js');

const {values: options} = parseArgs({
  options: {
    site: {type: 'string', default: 'build-web/site'},
    chromium: {type: 'string', default: '/usr/bin/chromium'},
    visits: {type: 'string', default: '5'},
    presses: {type: 'string', default: '30'},
    speed: {type: 'string', default: '100'},
    brotli: {type: 'boolean', default: false},
  },
});

const ms = (x) => `${x.toFixed(0)} ms`;
function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${ms(sorted[Math.floor(sorted.length / 2)])}, ` +
         `smallest ${ms(sorted[0])}, largest ${ms(sorted.at(-1))} (${sorted.length} runs)`;
}

// Opens the site on a page of context over Slow 4G; gives the time from the
// start of the navigation to the first question on the screen, and the
// layout shifts until the frame after it.
async function timeToQuestion(context, url) {
  const page = await context.newPage();
  await page.setViewport(kPortrait);
  await page.emulateNetworkConditions(PredefinedNetworkConditions['Slow 4G']);
  await page.evaluateOnNewDocument(() => {
    window.layoutShift = 0;
    new PerformanceObserver((list) => {
      for (const shift of list.getEntries()) {
        window.layoutShift += shift.hadRecentInput ? 0 : shift.value;
      }
    }).observe({type: 'layout-shift', buffered: true});
  });
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  const handle = await page.waitForFunction(() => {
    const row = document.querySelector('#screen > div');
    return row && row.textContent.startsWith('Enter the speed') && performance.now();
  }, {timeout: 60000, polling: 'raf'});
  const at = await handle.jsonValue();
  const shift = await page.evaluate(() => new Promise((drawn) =>
    requestAnimationFrame(() => requestAnimationFrame(() => drawn(window.layoutShift)))));
  return {page, at, shift};
}

async function measureLoad(browser, url) {
  const first = [];
  const second = [];
  const shifts = [];
  for (let visit = 0; visit < Number(options.visits); visit++) {
    const context = await browser.createBrowserContext();  // nothing kept from before
    const one = await timeToQuestion(context, url);
    first.push(one.at);
    shifts.push(one.shift);
    await one.page.emulateNetworkConditions(null);
    await one.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await one.page.close();
    const two = await timeToQuestion(context, url);
    second.push(two.at);
    await context.close();
  }
  console.log(`first question over Slow 4G, first visit: ${summary(first)}`);
  console.log(`first question over Slow 4G, second visit: ${summary(second)}`);
  console.log(`layout shift until the first question, first visit: largest ${Math.max(...shifts).toFixed(4)}`);
}

// Plays a game on a board wide enough to outlast the presses, and times
// each press of Down then Up, by press(player, key), to the frame that shows
// the paddle moved.
async function measurePresses(browser, url, size, press) {
  const player = await Player.open(browser, url, size);
  await player.page.evaluate(() => document.getElementById('typing').focus());  // typed answers on a phone too
  await player.answer(options.speed, '2000', '15');
  await player.waitFor((screen) => /^\(\d+,\d+\) 1$/.test(screen[0]), 'game');
  await player.page.evaluate(() => {
    const screen = document.getElementById('screen');
    window.pressedAt = 0;  // when the page is given the press
    window.latencies = [];
    const paddle = () => Number(/^\(\d+,\d+\) (\d+)/.exec(screen.firstElementChild.textContent)?.[1]);
    let row = 1;
    // The rows are in the page at the end of the program's turn.
    new MutationObserver(() => {
      const at = performance.now();
      if (paddle() !== row && window.pressedAt) {
        row = paddle();
        const pressed = window.pressedAt;
        window.pressedAt = 0;
        requestAnimationFrame(() => window.latencies.push({write: at - pressed, shown: performance.now() - pressed}));
      }
    }).observe(screen, {childList: true, characterData: true, subtree: true});
    for (const kind of ['pointerdown', 'keydown']) {
      document.addEventListener(kind, (event) => {
        window.pressedAt = performance.now();
      }, {capture: true});
    }
  });
  for (let i = 0; i < Number(options.presses); i++) {
    const [key, row] = i % 2 === 0 ? ['ArrowDown', 2] : ['ArrowUp', 1];
    // Pressed at any moment of a tick, not always just after a frame.
    await new Promise((later) => setTimeout(later, Math.random() * Number(options.speed)));
    await press(player, key);
    await player.waitFor((screen) => screen[0].endsWith(` ${row}`), `paddle in row ${row}`);
    await player.page.waitForFunction((count) => window.latencies.length === count, {}, i + 1);
  }
  const latencies = await player.page.evaluate(() => window.latencies);
  await player.page.close();
  return latencies;
}

(async () => {
  const server = await serve(path.resolve(options.site), {gzip: true, brotli: options.brotli});
  const chromium = await launch(options.chromium);
  try {
    if (Number(options.visits) > 0) {
      await measureLoad(chromium.browser, server.url);
    }
    const kinds = [
      {name: 'touch (phone)', size: kPortrait,
        press: (player, key) => player.tap(key === 'ArrowDown' ? '#down' : '#up')},
      {name: 'key (desktop)', size: undefined, press: (player, key) => player.press(key)},
    ];
    for (const kind of kinds) {
      const latencies = await measurePresses(chromium.browser, server.url, kind.size, kind.press);
      console.log(`${kind.name} to the frame written at speed ${options.speed}: ` +
                  `${summary(latencies.map((l) => l.write))}`);
      console.log(`${kind.name} to the screen drawn after it: ${summary(latencies.map((l) => l.shown))}`);
    }
  } finally {
    await chromium.close();
    server.close();
  }
})();
