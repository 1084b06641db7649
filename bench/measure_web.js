// Measures whole games of the browser edition in headless Chromium, played
// without keys: how far each tick's period runs over the pause (timed where
// the program's frames reach the page), and the page's changes per frame.
//
// Build the page first (emcmake cmake -S . -B build-web && cmake --build
// build-web), then:
//   NODE_PATH=build-web/node_modules node bench/measure_web.js \
//       [--site build-web/site] [--chromium /usr/bin/chromium] [--speed 20] \
//       [--width 300] [--height 15] [--games 3]
'use strict';

const path = require('node:path');
const {parseArgs} = require('node:util');
const {serve, launch, Player} = require('../tests/web/player.js');

const {values: options} = parseArgs({
  options: {
    site: {type: 'string', default: 'build-web/site'},
    chromium: {type: 'string', default: '/usr/bin/chromium'},
    speed: {type: 'string', default: '20'},
    width: {type: 'string', default: '300'},
    height: {type: 'string', default: '15'},
    games: {type: 'string', default: '3'},
  },
});

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function measureGame(browser, url) {
  const player = await Player.open(browser, url);
  await player.answer(options.speed, options.width);
  // Every change to the screen from the last answer on, with its time: the
  // program's turns that changed it (a frame, or the echo of a key typed).
  await player.page.evaluate(() => {
    const screen = document.getElementById('screen');
    window.writes = [];
    new MutationObserver(() => {
      const top = screen.firstElementChild?.textContent ?? '';
      window.writes.push({at: performance.now(), frames: /^\(\d+,\d+\) \d+/.test(top) ? 1 : 0});
    }).observe(screen, {childList: true, characterData: true, subtree: true});
  });
  await player.answer(options.height);
  await player.waitForEnding();
  const writes = await player.page.evaluate(() => window.writes);
  await player.page.close();
  const frameWrites = writes.filter((w) => w.frames > 0);
  const frames = frameWrites.reduce((sum, w) => sum + w.frames, 0);
  const periods = [];
  for (let i = 1; i < frameWrites.length; i++) {
    periods.push(frameWrites[i].at - frameWrites[i - 1].at);
  }
  return {writes: writes.length, frameWrites: frameWrites.length, frames, periods};
}

(async () => {
  const server = await serve(path.resolve(options.site));
  const chromium = await launch(options.chromium);
  try {
    const speed = Number(options.speed);
    const overshoots = [];
    for (let game = 0; game < Number(options.games); game++) {
      const {writes, frameWrites, frames, periods} =
          await measureGame(chromium.browser, server.url);
      console.log(`game ${game + 1}: ${frames} frames in ${frameWrites} changes of the screen; ` +
                  `${writes - frameWrites} other changes (the echo of the last answer)`);
      overshoots.push(...periods.map((p) => p - speed));
    }
    overshoots.sort((a, b) => a - b);
    const ms = (x) => x.toFixed(2);
    console.log(`tick period over the ${speed} ms pause, ${overshoots.length} ticks: ` +
                `median ${ms(quantile(overshoots, 0.5))} ms, 90th percentile ` +
                `${ms(quantile(overshoots, 0.9))} ms, largest ${ms(overshoots.at(-1))} ms, ` +
                `smallest ${ms(overshoots[0])} ms`);
  } finally {
    await chromium.close();
    server.close();
  }
})();
