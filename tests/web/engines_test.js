// The page played in one engine of the three (Chromium, Firefox, WebKitGTK)
// as a player plays it: the questions typed with Backspace, the paddle's
// keys, Escape, Play again, the index message, a phone's screen; and the
// screen fitted to the cells as the engine draws them, at every width.
//
//   node engines_test.js SITE_FOLDER ENGINE EXECUTABLE
//
// ENGINE is chromium, firefox or webkit; EXECUTABLE the browser, or for
// webkit WebKitWebDriver.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {test} = require('node:test');
const {serve, Player, kPortrait} = require('./player.js');
const {siteAndEngine} = require('./browsers.js');

const [site, engine, executable] = process.argv.slice(2);
// WebKitGTK's WebDriver has no touch, nor a screen of two device pixels to
// a CSS pixel: its phone is a window of a phone's size, played by keys.
const touch = engine !== 'webkit';

const shared = siteAndEngine(site, engine, executable);

async function open(size, url = shared.server.url) {
  return Player.open(shared.browser.browser, url, size);
}

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;
const kTooSmall = 'The board was too small for the game: the smallest that plays is 6 by 5, ' +
                  'and 30 by 15 is the size to start with.';

function paddleRow(screen) {
  return Number(kStatus.exec(screen[0])?.[3] ?? -1);
}

async function waitForPaddle(player, row) {
  return player.waitFor((screen) => paddleRow(screen) === row && screen, `the paddle in row ${row}`);
}

// The screen's rows as the page draws them, against its box (the
// terminal's, less its padding): each row's box and its text, from their
// left to their right, in CSS pixels. Run in the page: gives the rows that
// reach out of the box, and the width of a cell (a row's over its columns).
function drawnRows() {
  const terminal = document.getElementById('terminal');
  const style = getComputedStyle(terminal);
  const outer = terminal.getBoundingClientRect();
  const box = {left: outer.left + parseFloat(style.paddingLeft), right: outer.right - parseFloat(style.paddingRight)};
  const out = [];
  const rows = [...document.querySelectorAll('#screen > div')];
  for (const [at, row] of rows.entries()) {
    const text = document.createRange();
    text.selectNodeContents(row);
    for (const [what, drawn] of [['box', row.getBoundingClientRect()], ['text', text.getBoundingClientRect()]]) {
      if (drawn.width > 0 && (drawn.left < box.left || drawn.right > box.right)) {
        out.push(`row ${at}'s ${what} from ${drawn.left} to ${drawn.right} px, its box from ${box.left} to ${box.right}`);
      }
    }
  }
  const cell = rows[0].getBoundingClientRect().width / Number(document.getElementById('screen').dataset.width);
  return {out, cell, rows: window.paddleballScreen.rows, cols: window.paddleballScreen.cols};
}

async function rowsOutOfTheBox(player) {
  return (await player.page.evaluate(drawnRows)).out;
}

test('a game: the answers typed with Backspace, Down and Up move the paddle, Escape ends it', async () => {
  const player = await open();
  assert.equal((await player.screen())[0], 'Enter the speed(The closer to 0 the faster)(100 recommended):');
  // The speed and the width each typed with a slip, mended with Backspace.
  await player.page.keyboard.type('3009');
  await player.press('Backspace');
  await player.press('Enter');
  await player.waitFor((screen) => screen[1] === 'Enter the width(30 recommended):', 'the second question');
  await player.page.keyboard.type('47');
  await player.press('Backspace');
  await player.press('Backspace');
  await player.answer('40', '15');
  // 300 ms a tick: the ball is still on its way to the paddle when the keys
  // have moved it, however loaded the machine.
  const first = await waitForPaddle(player, 1);
  assert.equal(first[1], ' ' + '_'.repeat(39), 'a board 40 wide');
  assert.equal(first[15], '|' + '_'.repeat(39), 'and 15 high');
  await player.press('ArrowDown');
  const down = await waitForPaddle(player, 2);
  assert.equal(down[1 + 2][39], '|', 'the paddle drawn in row 2');
  await player.press('ArrowDown');
  await waitForPaddle(player, 3);
  await player.press('ArrowUp');
  await waitForPaddle(player, 2);
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
  assert.equal((await player.screen())[16], 'Game Over');
  await player.page.close();
});

test('Play again by Enter and by the button; a board too small gives the index message', async () => {
  const player = await open();
  await player.answer('0', '4', '4');  // a game that ends at its first move
  assert.equal(await player.waitForEnding(), '');
  await player.press('Enter');
  await player.waitForQuestion();
  assert.equal(await player.ending(), null);
  await player.answer('0', '3', '9');
  assert.equal(await player.waitForEnding(), kTooSmall);
  const screen = await player.screen();
  assert.ok(screen.includes('Illegal matrix index: 3 max index = 2'), screen.join('\n'));
  await player.page.click('#again');
  await player.waitForQuestion();
  await player.answer('0', '30', '2');
  assert.equal(await player.waitForEnding(), kTooSmall);
  assert.ok((await player.screen()).includes('Illegal vector index: 2 max index = 1'));
  await player.page.close();
});

// Answered and played on the touch controls where the engine can touch;
// where it cannot, from the keyboard.
const kPhoneName = touch ? 'a phone upright, 390 by 844 and 414 by 896: answered and played by touch' :
                           'a phone-sized window, 390 by 844 and 414 by 896, played from the keyboard ' +
                           '(WebKitGTK\'s WebDriver has no touch)';
test(kPhoneName, async (t) => {
  for (const size of [kPortrait, {...kPortrait, width: 414, height: 896}]) {
    await t.test(`${size.width} by ${size.height}`, async () => {
      const player = await open(size);
      if (touch) {
        // A first tap on the screen turns the touch controls on where the
        // browser reports no finger for a pointer (Firefox's emulation).
        await player.tap('#terminal');
        await player.waitForOffer('100');
        for (const key of ['3', '0', '0']) {
          await player.tap(`#keypad [data-text="${key}"]`);
        }
        await player.tap('#keypad [data-edit="Enter"]');
        await player.tapReady('30');
        await player.tapReady('15');
      } else {
        await player.answer('300', '30', '15');
      }
      await waitForPaddle(player, 1);
      const move = touch ? (key) => player.tap(key === 'ArrowDown' ? '#down' : '#up') : (key) => player.press(key);
      await move('ArrowDown');
      await waitForPaddle(player, 2);
      await move('ArrowUp');
      const screen = await waitForPaddle(player, 1);
      assert.equal(screen[15], '|' + '_'.repeat(29), 'the board whole');
      assert.deepEqual(await rowsOutOfTheBox(player), []);
      if (touch) {
        const apart = await player.page.evaluate(() => {
          const terminal = document.getElementById('terminal').getBoundingClientRect();
          return document.getElementById('controls').getBoundingClientRect().top >= terminal.bottom;
        });
        assert.ok(apart, 'the controls under the game\'s screen');
        await player.tap('#escape');
      } else {
        await player.press('Escape');
      }
      assert.equal(await player.waitForEnding(), '');
      assert.equal((await player.screen())[16], 'Game Over');
      await player.page.close();
    });
  }
});

// The windows the screen is fitted to: every width from 320 px up to a
// large phone's, four pixels apart, the widths at which WebKit once drew
// rows wider than their box among them; then phones and desktops held
// sideways.
const kSizes = [
  ...Array.from({length: 41}, (_, i) => ({width: 320 + 4 * i, height: 896})),
  ...[385, 386, 387, 388, 389, 414].map((width) => ({width, height: 896})),
  ...Array.from({length: 12}, (_, i) => ({width: 568 + 70 * i, height: Math.round((568 + 70 * i) * 0.46)})),
];

// The page's cells rounded up to whole pixels, as WebKit draws them, in any
// engine: in each row the characters a whole number of pixels apart (their
// spacing made up to the next pixel, at the row's own font size) and the
// row's box as wide as its cells.
const kWholePixelCells = '<style>#screen > div { letter-spacing: calc(round(up, 1ch, 1px) - 1ch); ' +
                         'width: calc(var(--cols) * round(up, 1ch, 1px)); }</style></head>';

// The screen at each size of kSizes, while a question waits and while a
// game plays: gives the rows out of their box, and the sizes at which the
// board was cut, each with its window's size.
// With wholePixels, every cell is checked to be a whole number of pixels
// wide, as WebKit and kWholePixelCells make it.
async function fittedAtEverySize(url, {wholePixels = false} = {}) {
  const out = [];
  const player = await open(kSizes[0], url);
  const sweep = async (what, whole) => {
    for (const size of kSizes) {
      await player.page.setViewport(size);
      // Fitted as the window's new size is first laid out, and drawn at the
      // frame after.
      const drawn = await player.page.evaluate(`new Promise((sized) => {
        const look = () => innerWidth === ${size.width} && innerHeight === ${size.height} ?
            requestAnimationFrame(() => requestAnimationFrame(() => sized((${drawnRows})()))) :
            requestAnimationFrame(look);
        look();
      })`);
      out.push(...drawn.out.map((row) => `${size.width}x${size.height}, ${what}: ${row}`));
      if (whole && (drawn.cols < whole.cols || drawn.rows < whole.rows)) {
        out.push(`${size.width}x${size.height}, ${what}: the screen ${drawn.cols} by ${drawn.rows}, the board cut`);
      }
      if (wholePixels) {
        assert.equal(drawn.cell, Math.round(drawn.cell), `a cell ${drawn.cell} px wide at ${size.width}x${size.height}`);
      }
    }
  };
  await sweep('the first question');
  // 5 s a tick: the game plays on until the sweep is done.
  await player.answer('5000', '30', '15');
  await player.waitFor((screen) => kStatus.test(screen[0]), 'the game');
  // 30 by 15, its status line and "Game Over": whole from 320 px on.
  await sweep('a game of 30 by 15', {cols: 30, rows: 17});
  await player.page.close();
  return out;
}

test('no row wider than its box, at every width from 320 px, upright and sideways', async (t) => {
  // WebKit draws its cells whole pixels wide; the other engines are made to
  // by the page's style sheet changed.
  await t.test(`cells as ${engine} draws them`, async () => {
    assert.deepEqual(await fittedAtEverySize(shared.server.url, {wholePixels: engine === 'webkit'}), []);
  });
  if (engine !== 'webkit') {
    await t.test('cells rounded to whole pixels, as WebKit draws them', async () => {
      const rounded = await serve(path.resolve(site));
      t.after(() => rounded.close());
      rounded.edits.set('/', (page) => page.replace('</head>', kWholePixelCells));
      assert.deepEqual(await fittedAtEverySize(rounded.url, {wholePixels: true}), []);
    });
  }
});
