// Makes the pictures of the page on a phone in doc/web.md (doc/web-*.png)
// from real games in headless Chromium, played by touch. Run by
// scripts/make-web-screenshots.sh, which builds the page first.
//
//   NODE_PATH=build-web/node_modules node scripts/make-web-screenshots.js SITE CHROMIUM
'use strict';

const path = require('node:path');
const {serve, launch, Player, kPortrait, kLandscape} = require('../tests/web/player.js');

const [site, chromium] = process.argv.slice(2);
const doc = path.join(__dirname, '..', 'doc');

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;

// Plays by touch on a phone held as size says, and takes a picture of the
// first question and one of the game once the ball is at column atColumn.
async function pictures(browser, url, size, name, atColumn) {
  const player = await Player.open(browser, url, size);
  if (name === 'portrait') {
    await player.page.screenshot({path: path.join(doc, `web-${name}-question.png`)});
  }
  for (const answer of ['100', '30', '15']) {
    await player.tapReady(answer);
  }
  await player.waitFor((screen) => kStatus.test(screen[0]), 'the game');
  await player.tap('#down');
  await player.waitFor((screen) => Number((kStatus.exec(screen[0]) || [])[1]) >= atColumn, 'the ball further on');
  await player.page.screenshot({path: path.join(doc, `web-${name}-game.png`)});
  await player.tap('#escape');
  await player.waitForEnding();
  await player.page.close();
}

(async () => {
  const server = await serve(path.resolve(site));
  const chromiumRun = await launch(chromium);
  try {
    await pictures(chromiumRun.browser, server.url, kPortrait, 'portrait', 12);
    await pictures(chromiumRun.browser, server.url, kLandscape, 'landscape', 20);
  } finally {
    await chromiumRun.close();
    server.close();
  }
  console.log('made doc/web-portrait-question.png, doc/web-portrait-game.png and doc/web-landscape-game.png');
})();
