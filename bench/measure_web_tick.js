// Measures how soon after its tick the page has drawn each frame, on a
// phone-class processor (Chromium's CPU throttling, 4 times slower than this
// machine by default), in headless Chromium. Whole games are played without
// keys on each board asked for.
//
// A tick starts when the program wakes from its pause (a timer or a yield of
// the page's). The frame is drawn when the rows that changed are in the page
// (timed at the end of the program's turn, when it has gone back to sleep)
// and the browser has laid them out (a layout forced there and timed); what
// is left is the painting, which the browser does off the page's thread.
//
// Build the page first (emcmake cmake -S . -B build-web && cmake --build
// build-web), then:
//   NODE_PATH=build-web/node_modules node bench/measure_web_tick.js \
//       [--site build-web/site] [--chromium /usr/bin/chromium] [--slowdown 4] \
//       [--boards 30x15,200x60] [--speed 50] [--games 2]
'use strict';

const path = require('node:path');
const {parseArgs} = require('node:util');
const {serve, launch, Player} = require('../tests/web/player.js');

const {values: options} = parseArgs({
  options: {
    site: {type: 'string', default: 'build-web/site'},
    chromium: {type: 'string', default: '/usr/bin/chromium'},
    slowdown: {type: 'string', default: '4'},
    boards: {type: 'string', default: '30x15,200x60'},
    speed: {type: 'string', default: '50'},
    games: {type: 'string', default: '2'},
  },
});

// A screen on which a 200 by 60 board is drawn whole.
const kScreen = {width: 1920, height: 1080};

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function playGame(browser, url, width, height) {
  const page = await browser.newPage();
  // Every wake of the program's: its timers and the page's yields.
  await page.evaluateOnNewDocument(() => {
    window.wokeAt = 0;
    const setTimer = window.setTimeout;
    window.setTimeout = (callback, ...rest) => setTimer((...args) => {
      window.wokeAt = performance.now();
      callback(...args);
    }, ...rest);
    const handler = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
    Object.defineProperty(MessagePort.prototype, 'onmessage', {
      get() {
        return handler.get.call(this);
      },
      set(callback) {
        handler.set.call(this, (event) => {
          window.wokeAt = performance.now();
          callback(event);
        });
      },
    });
  });
  await page.setViewport(kScreen);
  await page.goto(url);
  const player = new Player(page);
  await player.waitForQuestion();
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: Number(options.slowdown)});
  await player.answer(options.speed, String(width));
  await page.evaluate(() => {
    const screen = document.getElementById('screen');
    window.ticks = [];
    new MutationObserver(() => {
      const shown = performance.now() - window.wokeAt;
      void screen.offsetHeight;  // laid out
      const laidOut = performance.now() - window.wokeAt;
      // Frames only: the status line on the top row.
      if (/^\(\d+,\d+\) \d+/.test(screen.firstElementChild?.textContent)) {
        window.ticks.push({shown, laidOut, rows: screen.childElementCount - 1});
      }
    }).observe(screen, {childList: true, characterData: true, subtree: true});
  });
  await player.answer(String(height));
  await player.waitForEnding();
  const ticks = await page.evaluate(() => window.ticks);
  await page.close();
  return ticks.slice(1, -1);  // the first frame (a new screen) and "Game Over" left out
}

(async () => {
  const server = await serve(path.resolve(options.site));
  const chromium = await launch(options.chromium);
  try {
    for (const board of options.boards.split(',')) {
      const [width, height] = board.split('x').map(Number);
      const ticks = [];
      for (let game = 0; game < Number(options.games); game++) {
        ticks.push(...await playGame(chromium.browser, server.url, width, height));
      }
      const ms = (x) => x.toFixed(2);
      for (const what of ['shown', 'laidOut']) {
        const sorted = ticks.map((tick) => tick[what]).sort((a, b) => a - b);
        console.log(`${board}, ${options.slowdown}x slower, rows in the page ${ticks[0]?.rows}: ` +
            `${what === 'shown' ? 'rows in the page' : 'laid out'} after the tick: ` +
            `median ${ms(quantile(sorted, 0.5))} ms, 90th percentile ${ms(quantile(sorted, 0.9))} ms, ` +
            `largest ${ms(sorted.at(-1))} ms (${sorted.length} ticks)`);
      }
    }
  } finally {
    await chromium.close();
    server.close();
  }
})();
