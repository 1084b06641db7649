// The page played end to end in headless Chromium, as a player plays it:
// answers typed into the terminal, keys pressed on it, the screen read off it.
//
//   node page_test.js SITE_FOLDER CHROMIUM
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, test} = require('node:test');
const {serve, launch, Player} = require('./page.js');

const [site, chromium] = process.argv.slice(2);
let server;
let chromiumRun;

before(async () => {
  server = await serve(path.resolve(site));
  chromiumRun = await launch(chromium);
});
after(async () => {
  await chromiumRun.close();
  server.close();
});

async function open() {
  return Player.open(chromiumRun.browser, server.url);
}

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;

// The frames of a whole game on an 8 by 6 board with no key pressed, as the
// program writes them: each a status line and the board's lines, then "Game
// Over" under the last. Frames are apart by an empty line.
function expectedGame() {
  const text = fs.readFileSync(path.join(__dirname, '..', 'frames', 'game-8x6.txt'), 'utf8');
  const lines = text.split('\n').map((line) => line.trimEnd());
  const frames = [];
  for (let at = 0; kStatus.test(lines[at]); at += 8) {
    frames.push(lines.slice(at, at + 7));
  }
  return frames;
}

test('every frame of a game is shown as the program writes it, Game Over under the last', async () => {
  const player = await open();
  // The width typed with a slip, mended with Backspace.
  await player.page.keyboard.type('150');
  await player.page.keyboard.press('Enter');
  await player.page.keyboard.type('9');
  await player.page.keyboard.press('Backspace');
  await player.answer('8', '6');
  const expected = expectedGame();
  const seen = [];
  for (;;) {
    const screen = await player.waitFor(
        (rows) => kStatus.test(rows[0]) && rows[0] !== (seen.at(-1) || [])[0] && rows, 'new frame');
    seen.push(screen.slice(0, 7));
    if (screen[7] === 'Game Over' || screen[6].endsWith('Game Over')) {
      break;
    }
    if (seen.length > expected.length) {
      break;
    }
  }
  // A frame may come and go between two looks at the screen on a slow
  // machine; every frame seen is the program's, and in its order.
  let next = 0;
  for (const frame of seen) {
    while (next < expected.length && expected[next][0] !== frame[0]) {
      next++;
    }
    assert.ok(next < expected.length, `unexpected frame:\n${frame.join('\n')}`);
    assert.deepEqual(frame, expected[next]);
  }
  assert.deepEqual(seen.at(-1), expected.at(-1));
  assert.equal(await player.waitForEnding(), 'paddleball ended with exit status 0');
  assert.equal((await player.screen())[7], 'Game Over');
});
