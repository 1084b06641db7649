// The page played end to end in headless Chromium, as a player plays it:
// answers typed, keys pressed, the screen read off the page.
//
//   node page_test.js SITE_FOLDER CHROMIUM VERSION
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const {serve, siteAndBrowser, Player} = require('./player.js');

const [site, chromium, version] = process.argv.slice(2);
const shared = siteAndBrowser(site, chromium);

async function open() {
  return Player.open(shared.chromium.browser, shared.server.url);
}

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;

// What the page says under the game's last words when the program ends with
// status 1; a game that ended as games do (status 0) needs no words: ''.
const kTooSmall = 'The board was too small for the game: the smallest that plays is 6 by 5, ' +
                  'and 30 by 15 is the size to start with.';
const kTooLarge = "The board was too large for this browser's memory. Try a smaller one: 30 by 15 is the size to start with.";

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
  assert.equal(await player.waitForEnding(), '');
  assert.equal((await player.screen())[7], 'Game Over');
});

// The paddle's row, from the status line.
function paddleRow(screen) {
  const status = kStatus.exec(screen[0]);
  return status ? Number(status[3]) : -1;
}

test('Down and Up move the paddle; Escape ends the game with status 0', async () => {
  const player = await open();
  // Slow enough that the ball, 57 ticks from the paddle's column, is still
  // on its way when the keys are pressed on a loaded machine.
  await player.answer('200', '60', '15');
  await player.waitFor((screen) => paddleRow(screen) === 1, 'game');
  // Down held: its auto-repeat is a press of its own.
  await player.page.keyboard.down('ArrowDown');
  await player.page.keyboard.down('ArrowDown');
  await player.page.keyboard.up('ArrowDown');
  const down = await player.waitFor((screen) => paddleRow(screen) === 3 && screen, 'paddle in row 3');
  assert.equal(down[1 + 3][59], '|', 'the paddle drawn in row 3');
  assert.equal(down[1 + 1], '|', 'and gone from row 1');
  await player.press('ArrowUp');
  await player.waitFor((screen) => paddleRow(screen) === 2, 'paddle in row 2');
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
  assert.equal((await player.screen())[16], 'Game Over');
});

test('answers that end the game at once', async (t) => {
  const cases = [
    {name: 'a board too narrow', answers: ['0', '3', '9'],
      message: 'Illegal matrix index: 3 max index = 2', words: kTooSmall},
    {name: 'a board too short', answers: ['0', '30', '2'],
      message: 'Illegal vector index: 2 max index = 1', words: kTooSmall},
    {name: 'a board larger than memory', answers: ['0', '100000000', '100000000'],
      message: 'Not enough memory for a matrix of 100000000 by 100000000 elements', words: kTooLarge},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const player = await open();
      await player.answer(...c.answers);
      assert.equal(await player.waitForEnding(), c.words);
      assert.ok((await player.screen()).includes(c.message), (await player.screen()).join('\n'));
    });
  }
});

// The smallest board the words name plays: the ball turns at the paddle and
// the game goes on until Escape. A column less, and the ball passes the
// paddle at its second move, before any key can bring the paddle near it; a
// row less, and the board is too small for the game.
test('6 by 5, the smallest board that plays, and the boards a column or a row smaller', async (t) => {
  const cases = [
    {name: '6 by 5', board: ['6', '5'], play: async (player) => {
      // (4,2) beside the paddle, then back: the first (3,1) comes after it.
      await player.waitFor((screen) => screen[0] === '(3,1) 1', 'the ball turned at the paddle');
      await player.press('Escape');
    }, words: ''},
    {name: '5 by 5', board: ['5', '5'], play: async () => {}, words: '', last: '(3,3) 1'},
    {name: '6 by 4', board: ['6', '4'], play: async () => {}, words: kTooSmall},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const player = await open();
      await player.answer('100', ...c.board);
      await c.play(player);
      assert.equal(await player.waitForEnding(), c.words);
      if (c.last) {
        const screen = await player.screen();
        assert.deepEqual([screen[0], screen.at(-1)], [c.last, 'Game Over'], screen.join('\n'));
      }
      await player.page.close();
    });
  }
});

test('no number for an answer: the 20 by 10 board', async (t) => {
  const ways = [
    {name: 'a word', type: async (player) => player.answer('fast')},
    {name: 'Ctrl-D on an empty line', type: async (player) => {
      await player.page.keyboard.down('Control');
      await player.page.keyboard.press('d');
      await player.page.keyboard.up('Control');
    }},
  ];
  for (const way of ways) {
    await t.test(way.name, async () => {
      const player = await open();
      await way.type(player);
      const screen = await player.waitFor((rows) => kStatus.test(rows[0]) && rows, 'game');
      assert.equal(screen[1], ' ' + '_'.repeat(19));
      assert.equal(screen[10], '|' + '_'.repeat(19));
      assert.equal(screen[11], '');
      await player.press('Escape');
      assert.equal(await player.waitForEnding(), '');
    });
  }
});

// Ctrl-D hands over the digits typed so far, as a terminal does; the number
// goes on with the next line, which the program waits for in the middle of
// reading it.
test('a number handed over in two pieces by Ctrl-D is one answer', async () => {
  const player = await open();
  await player.answer('200');
  await player.page.keyboard.type('1');
  await player.page.keyboard.down('Control');
  await player.page.keyboard.press('d');
  await player.page.keyboard.up('Control');
  await player.answer('2', '5');
  const screen = await player.waitFor((rows) => kStatus.test(rows[0]) && rows, 'game');
  assert.equal(screen[1], ' ' + '_'.repeat(11), 'a board 12 wide');
  assert.equal(screen[5], '|' + '_'.repeat(11), 'and 5 high');
  await player.press('Escape');
  await player.waitFor((rows) => rows[6] === 'Game Over', 'Game Over');
});

// Backspace on an empty answer rubs out nothing: the question stays whole,
// and what is typed next goes after it.
test('Backspace with nothing left to rub out leaves the question as it is', async () => {
  const player = await open();
  const question = 'Enter the speed(The closer to 0 the faster)(100 recommended): ';
  await player.page.keyboard.type('1');
  for (let i = 0; i < 3; i++) {
    await player.press('Backspace');
  }
  await player.page.keyboard.type('0');
  const screen = await player.waitFor((rows) => rows[0].endsWith('0') && rows, 'the 0 typed');
  assert.equal(screen[0], question + '0');
  await player.press('Enter');
  await player.waitFor((rows) => rows[1] === 'Enter the width(30 recommended):', 'the second question');
  await player.page.close();
});

// What is typed reaches the program as a terminal's line editing would hand
// it over: answers pasted in one go are each taken in turn, and Backspace
// rubs out a whole character, however many bytes it takes.
test('answers pasted at once, or mended with Backspace, each reach their question', async (t) => {
  const cases = [
    {name: 'three answers pasted in one go', width: 30, height: 15,
      type: (player) => player.page.keyboard.sendCharacter('1000\n30\n15\n')},
    {name: 'a character of two bytes rubbed out', width: 8, height: 6,
      type: async (player) => {
        await player.page.keyboard.type('1é');
        await player.press('Backspace');
        await player.press('Enter');
        await player.waitFor((rows) => rows[1] === 'Enter the width(30 recommended):', 'the second question');
        await player.answer('8', '6');
      }},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const player = await open();
      await c.type(player);
      const screen = await player.waitFor((rows) => kStatus.test(rows[0]) && rows, 'game');
      assert.equal(screen[1], ' ' + '_'.repeat(c.width - 1), `a board ${c.width} wide`);
      assert.equal(screen[c.height], '|' + '_'.repeat(c.width - 1), `and ${c.height} high`);
      await player.press('Escape');
      assert.equal(await player.waitForEnding(), '');
    });
  }
});

// Where the player sees the cursor, against where the text typed so far
// ends, as the browser drew it: in CSS pixels.
async function cursorAfterTyped(player, question) {
  return player.page.evaluate((question) => {
    const row = [...document.querySelectorAll('#screen > div')].find((div) => div.textContent.startsWith(question));
    const shown = row.textContent.trimEnd();
    const typed = document.createRange();
    typed.setStart(row.firstChild, 0);
    typed.setEnd(row.firstChild, shown.length);
    const end = typed.getBoundingClientRect();
    const cursor = document.getElementById('cursor').getBoundingClientRect();
    return {shown, rowTop: row.getBoundingClientRect().top, textEnd: end.right,
      cursorTop: cursor.top, cursorLeft: cursor.left};
  }, question);
}

test('the cursor stands just after what is typed, on the question\'s row', async (t) => {
  const player = await open();
  const questions = [
    {question: 'Enter the speed(The closer to 0 the faster)(100 recommended): ', typed: '12'},
    {question: 'Enter the width(30 recommended): ', typed: '30'},
    {question: 'Enter the height(15 recommended): ', typed: '1'},
  ];
  for (const {question, typed} of questions) {
    await t.test(question.trim(), async () => {
      await player.page.keyboard.type(typed);
      await player.waitFor((rows) => rows.includes(question + typed), `${typed} typed`);
      const at = await cursorAfterTyped(player, question);
      assert.equal(at.shown, question + typed);
      assert.ok(Math.abs(at.cursorTop - at.rowTop) < 1 && Math.abs(at.cursorLeft - at.textEnd) < 1,
          JSON.stringify(at));
      await player.press('Enter');
    });
  }
  await player.page.close();
});

// A row's cells are drawn as they are, blanks and all: its text as wide as
// its box, on one line, so that the right wall and the paddle stand in their
// columns.
test('every row of a board is drawn as wide as its box', async () => {
  const player = await open();
  await player.answer('200', '30', '15');
  await player.waitFor((screen) => kStatus.test(screen[0]) && screen[2].endsWith('|'), 'game');
  const rows = await player.page.evaluate(() => [...document.querySelectorAll('#screen > div')].map((row) => {
    const text = document.createRange();
    text.selectNodeContents(row);
    const drawn = text.getBoundingClientRect();
    const box = row.getBoundingClientRect();
    return {text: row.textContent, drawn: drawn.width, box: box.width, lines: text.getClientRects().length};
  }));
  assert.equal(rows.length, 17);
  for (const row of rows) {
    assert.ok(Math.abs(row.drawn - row.box) < 1 && row.lines === 1, JSON.stringify(row));
  }
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
});

test('a game at speed 0 on a board larger than the window leaves the page answering', async () => {
  const player = await open();
  await player.answer('0', '2000', '2000');
  const first = await player.waitFor((screen) => kStatus.exec(screen[0]), 'game');
  // The board is cut to the screen: no row wider than it, the status line on top.
  const cols = await player.page.evaluate(() => window.paddleballScreen.cols);
  assert.ok((await player.screen()).every((row) => row.length <= cols));
  // The page still draws, and still takes keys: the ball moves on and
  // Escape ends the game.
  await player.waitFor((screen) => {
    const status = kStatus.exec(screen[0]);
    return status && Number(status[1]) > Number(first[1]) + 10;
  }, 'ball further on');
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
});

test('a second game from the same page', async () => {
  const player = await open();
  await player.answer('0', '4', '4');  // a game that ends at its first move
  assert.equal(await player.waitForEnding(), '');
  await player.press('Enter');
  await player.waitFor((screen) => screen[0].startsWith('Enter the speed'), 'first question again');
  assert.equal(await player.ending(), null);
  await player.answer('0', '3', '9');
  assert.equal(await player.waitForEnding(), kTooSmall);
  // And by the button.
  await player.page.click('#again');
  await player.waitFor((screen) => screen[0].startsWith('Enter the speed'), 'first question again');
  await player.answer('0', '4', '4');
  assert.equal(await player.waitForEnding(), '');
});

// Enter pressed between games starts the next one when it is let go; the
// Enter that answered the last question is still down when a game too small
// to play ends at once, and letting it go then must not start a new game
// over the message.
test('Enter held on an answer that ends the game at once: the message stays until Enter is pressed again', async () => {
  const player = await open();
  await player.answer('0', '3');
  await player.page.keyboard.type('9');
  await player.page.keyboard.down('Enter');
  assert.equal(await player.waitForEnding(), kTooSmall);
  await player.page.keyboard.up('Enter');
  // Two frames later the page has long handled the key's release.
  for (let frame = 0; frame < 2; frame++) {
    await player.page.evaluate(() => new Promise((shown) => requestAnimationFrame(() => shown())));
  }
  assert.equal(await player.ending(), kTooSmall);
  assert.ok((await player.screen()).includes('Illegal matrix index: 3 max index = 2'));
  await player.press('Enter');
  await player.waitForQuestion();
  assert.equal(await player.ending(), null);
  await player.page.close();
});

test('on a desktop: no touch controls, the keys and the release named, the board fitted in the middle', async () => {
  const player = await open();
  assert.equal(await player.centre('#controls'), null);
  assert.equal(await player.page.$eval('#help', (help) => help.innerText.replace(/\s+/g, ' ').trim()),
      `Up and Down move the paddle, Escape ends the game paddleball ${version}`);
  await player.answer('200', '30', '15');
  await player.waitFor((screen) => kStatus.test(screen[0]), 'game');
  const shown = await player.page.evaluate(() => {
    const box = document.getElementById('terminal').getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    return {fontSize: window.paddleballScreen.fontSize, rows: window.paddleballScreen.rows,
      cols: window.paddleballScreen.cols, left: screen.left - box.left, right: box.right - screen.right,
      top: screen.top - box.top, bottom: box.bottom - screen.bottom};
  });
  // The board, its status line and "Game Over", at a font larger than a
  // terminal's usual 16 px on a screen this size, with as much room on
  // either side.
  assert.deepEqual([shown.rows, shown.cols], [17, 30], JSON.stringify(shown));
  assert.ok(shown.fontSize > 16, JSON.stringify(shown));
  assert.ok(Math.abs(shown.left - shown.right) <= 2 && Math.abs(shown.top - shown.bottom) <= 2, JSON.stringify(shown));
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
  assert.equal((await player.screen())[16], 'Game Over');
  assert.equal(await player.page.$eval('#again', (again) => again.innerText), 'Play again (Enter)');
});

// A site of its own, on a port of its own: a page from another origin, with
// no service worker from the other tests. Closed after test t.
async function ownSite(t) {
  const own = await serve(path.resolve(site));
  t.after(() => own.close());
  return own;
}

// On a slow mobile network every request takes half a second. The page's
// first response carries all of it, the program too: a first visit asks for
// nothing else before the first question. What the page names for later (its
// manifest and icon) does not count.
test('a first visit asks for nothing but the page before the first question', async (t) => {
  const own = await ownSite(t);
  const page = await shared.chromium.browser.newPage();
  await page.goto(own.url);
  const player = new Player(page);
  await player.waitForQuestion();
  const asked = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => `${new URL(entry.name).pathname} ${entry.initiatorType}`)
      .filter((entry) => !/^\/(manifest\.webmanifest|icon-192\.png) /.test(entry)).sort());
  assert.deepEqual(asked, []);
  await page.close();
});

// A browser that does not run the program (WebAssembly turned off, or out
// of memory): the page says so, and Play again tries anew. The program is
// compiled once for every game: a compile that failed is tried again, an
// instance that failed is made anew from the program compiled before.
for (const {refused, compiles} of [{refused: 'compile', compiles: 2}, {refused: 'instantiate', compiles: 1}]) {
  test(`a program that does not start (WebAssembly.${refused} refused once): a message, and Play again tries anew`, async () => {
    const page = await shared.chromium.browser.newPage();
    await page.evaluateOnNewDocument((refused) => {
      const original = WebAssembly[refused];
      let done = false;
      WebAssembly[refused] = (...args) => {
        if (!done) {
          done = true;
          return Promise.reject(new Error('no WebAssembly here'));
        }
        return original(...args);
      };
      const {compile} = WebAssembly;
      window.compiles = 0;
      WebAssembly.compile = (...args) => {
        window.compiles++;
        return compile(...args);
      };
    }, refused);
    await page.goto(shared.server.url);
    const player = new Player(page);
    assert.equal(await player.waitForEnding(),
        'paddleball could not be started: this browser did not run its program. Play again to try once more.');
    await page.click('#again');
    await player.waitForQuestion();
    await player.answer('0', '4', '4');
    assert.equal(await player.waitForEnding(), '');
    await page.click('#again');
    await player.waitForQuestion();
    assert.equal(await page.evaluate(() => window.compiles), compiles);
    await page.close();
  });
}

async function serviceWorkerReady(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
  });
}

// A page of a site of its own, loaded once, then with no network: the site
// gone and the browser offline. Gives the player and the site's address.
async function loadedThenOffline(t) {
  const own = await ownSite(t);
  const player = await Player.open(shared.chromium.browser, own.url);
  await serviceWorkerReady(player.page);
  own.close();
  await player.page.setOfflineMode(true);
  return {player, url: own.url};
}

test('once loaded, the page plays a whole game with no network', async (t) => {
  const {player} = await loadedThenOffline(t);
  await player.page.reload();
  await player.waitForQuestion();
  await player.answer('0', '8', '6');
  assert.equal(await player.waitForEnding(), '');
  assert.equal((await player.screen())[7], 'Game Over');
  assert.deepEqual(await player.page.evaluate(() => caches.keys()), [`paddleball-${version}`]);
  await player.page.close();
});

// A link to the site often carries a query (?utm_source=... and the like):
// the files the service worker kept are the same files.
test('once loaded, the page opens with no network through a link with a query', async (t) => {
  const {player, url} = await loadedThenOffline(t);
  for (const link of ['?utm_source=newsletter', 'index.html?ref=home']) {
    await t.test(link, async () => {
      await player.page.goto(url + link);
      await player.waitForQuestion();
      await player.answer('0', '4', '4');
      assert.equal(await player.waitForEnding(), '');
    });
  }
  await player.page.close();
});

test('a new release replaces the files an older one kept; a page of the old one plays on', async (t) => {
  const own = await ownSite(t);
  own.edits.set('/sw.js', (text) => text.replace(`paddleball-${version}`, 'paddleball-0.0.1'));
  const player = await Player.open(shared.chromium.browser, own.url);
  await serviceWorkerReady(player.page);
  await player.page.reload();  // served by the older release's service worker
  await player.waitForQuestion();
  assert.deepEqual(await player.page.evaluate(() => caches.keys()), ['paddleball-0.0.1']);
  // The new release reaches the site while a game plays.
  own.edits.clear();
  await player.answer('300', '60');
  await player.page.evaluate(async () => (await navigator.serviceWorker.ready).update());
  await player.page.waitForFunction(async (kept) => JSON.stringify(await caches.keys()) === kept,
      {timeout: 20000, polling: 100}, JSON.stringify([`paddleball-${version}`]));
  await player.answer('10');
  await player.waitFor((screen) => kStatus.test(screen[0]), 'game');
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
  // The next game is the new release's page.
  await Promise.all([player.page.waitForNavigation(), player.press('Enter')]);
  await player.waitForQuestion();
  await player.answer('0', '4', '4');
  assert.equal(await player.waitForEnding(), '');
  await player.page.close();
});
