// Makes the pictures of the page in doc/web.md (doc/web-*.png) from real
// games in headless Chromium, played by touch on a phone or a tablet and by
// keyboard on a desktop. Run by scripts/make-web-screenshots.sh, which builds
// the page first. With a folder after the browser, it makes instead a picture
// of the first question, the game and its end on each screen, into that
// folder, to look at them all.
//
//   NODE_PATH=build-web/node_modules node scripts/make-web-screenshots.js SITE CHROMIUM [FOLDER]
'use strict';

const path = require('node:path');
const {serve, launch, Player, kPortrait, kLandscape} = require('../tests/web/player.js');

const [site, chromium, all] = process.argv.slice(2);
const doc = path.join(__dirname, '..', 'doc');

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;

// The screens, and the pictures of each that doc/web.md shows.
const kScreens = [
  {name: 'small-phone', size: {...kPortrait, width: 360, height: 640}, doc: []},
  {name: 'portrait', size: kPortrait, doc: ['question', 'game']},
  {name: 'landscape', size: kLandscape, doc: ['game']},
  {name: 'tablet', size: {...kPortrait, width: 768, height: 1024}, doc: ['game']},
  {name: 'desktop', size: {width: 1366, height: 768}, doc: ['game']},
];

// Plays a 30 by 15 game on screen, and takes the pictures wanted of the
// first question, the game once the ball is at column 12, and its end.
async function pictures(browser, url, screen, wanted, folder) {
  const player = await Player.open(browser, url, screen.size);
  const touch = Boolean(screen.size.hasTouch);
  const take = async (what) => {
    if (wanted.includes(what)) {
      await player.page.screenshot({path: path.join(folder, `web-${screen.name}-${what}.png`)});
    }
  };
  if (touch) {
    await player.waitForOffer('100');
  }
  await take('question');
  for (const answer of ['100', '30', '15']) {
    if (touch) {
      await player.tapReady(answer);
    } else {
      await player.answer(answer);
    }
  }
  await player.waitFor((rows) => kStatus.test(rows[0]), 'the game');
  await (touch ? player.tap('#down') : player.press('ArrowDown'));
  await player.waitFor((rows) => Number((kStatus.exec(rows[0]) || [])[1]) >= 12, 'the ball further on');
  await take('game');
  // On a loaded machine the ball may have passed the paddle meanwhile.
  if (await player.ending() === null) {
    await (touch ? player.tap('#escape') : player.press('Escape'));
  }
  await player.waitForEnding();
  await take('end');
  await player.page.close();
}

(async () => {
  const server = await serve(path.resolve(site));
  const chromiumRun = await launch(chromium);
  const made = [];
  try {
    for (const screen of kScreens) {
      const wanted = all ? ['question', 'game', 'end'] : screen.doc;
      if (wanted.length > 0) {
        await pictures(chromiumRun.browser, server.url, screen, wanted, all || doc);
        made.push(...wanted.map((what) => `web-${screen.name}-${what}.png`));
      }
    }
  } finally {
    await chromiumRun.close();
    server.close();
  }
  console.log(`made in ${all || 'doc'}: ${made.join(' ')}`);
})();
