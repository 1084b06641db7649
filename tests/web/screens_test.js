// The page on every screen, and for every way in: the first paint of a
// phone, the sizes of the controls, a board too large for the screen, the
// keyboard after Play again and on a touch screen, and what a screen reader
// is given.
//
//   node screens_test.js SITE_FOLDER CHROMIUM
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {siteAndBrowser, Player, kPortrait, kLandscape} = require('./player.js');

const [site, chromium] = process.argv.slice(2);
const shared = siteAndBrowser(site, chromium);

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;
const kSmallPhone = {...kPortrait, width: 360, height: 640};
const kDesktop = {width: 1000, height: 700};
const kTablet = {...kPortrait, width: 768, height: 1024};
// The narrowest screens the tablet layout is for.
const kSmallTablet = {...kPortrait, width: 640, height: 960};

async function open(size) {
  return Player.open(shared.chromium.browser, shared.server.url, size);
}

async function waitForPaddle(player, row) {
  await player.waitFor((screen) => Number(kStatus.exec(screen[0])?.[3]) === row, `paddle in row ${row}`);
}

test('the first paint, before the page\'s script has run: Loading…, and on a phone no key-help line', async (t) => {
  const cases = [
    {name: 'a phone', size: kSmallPhone, help: false},
    {name: 'a desktop', size: kDesktop, help: true},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const page = await shared.chromium.browser.newPage();
      await page.setViewport(c.size);
      // No script runs: what shows is the HTML and the CSS alone.
      await page.setJavaScriptEnabled(false);
      await page.goto(shared.server.url, {waitUntil: 'load'});
      const shown = await page.evaluate(() => {
        const visible = (id) => {
          const box = document.getElementById(id).getBoundingClientRect();
          return box.width > 0 && box.height > 0;
        };
        const loading = document.getElementById('loading').getBoundingClientRect();
        const terminal = document.getElementById('terminal').getBoundingClientRect();
        return {help: visible('help'), loading: document.getElementById('loading').innerText,
          inTerminal: loading.top >= terminal.top && loading.bottom <= terminal.bottom};
      });
      assert.deepEqual(shown, {help: c.help, loading: 'Loading…', inTerminal: true});
      await page.close();
    });
  }
});

// The page loads in the layout of its first question: on every screen,
// nothing on it moves when "Loading…" makes way for the question (a layout
// shift, as the browser measures it, that moves what a player looks at).
test('nothing moves when the first question comes', async (t) => {
  const cases = [['a phone upright', kPortrait], ['a phone sideways', kLandscape], ['a tablet', kTablet],
    ['a desktop', kDesktop]];
  for (const [name, size] of cases) {
    await t.test(name, async () => {
      const page = await shared.chromium.browser.newPage();
      await page.setViewport(size);
      await page.evaluateOnNewDocument(() => {
        window.shifts = [];
        new PerformanceObserver((list) => window.shifts.push(...list.getEntries().map((shift) =>
          `${shift.value.toFixed(4)}: ${shift.sources.map((source) => source.node?.id || source.node?.className).join(' ')}`)))
            .observe({type: 'layout-shift', buffered: true});
      });
      await page.goto(shared.server.url);
      const player = new Player(page);
      await player.waitForQuestion();
      if (size.hasTouch) {
        await player.waitForOffer('100');  // the keypad shown
      }
      // The question drawn, and the frame after it.
      await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
      assert.deepEqual(await page.evaluate(() => window.shifts), []);
      await page.close();
    });
  }
});

test('a screen that reported no touch has the touch layout from its first touch', async () => {
  const player = await open(kDesktop);
  const shown = () => player.page.evaluate(() =>
    ['help', 'keypad'].map((id) => document.getElementById(id).getBoundingClientRect().height > 0));
  assert.deepEqual(await shown(), [true, false]);
  await player.page.evaluate(() => window.dispatchEvent(new TouchEvent('touchstart')));
  assert.deepEqual(await shown(), [false, true]);
  await player.page.close();
});

// Every button shown, with its size in CSS pixels.
async function buttons(player) {
  return player.page.$$eval('button', (all) => all.map((button) => {
    const box = button.getBoundingClientRect();
    return {name: button.getAttribute('aria-label') || button.innerText, width: box.width, height: box.height};
  }).filter((button) => button.width > 0));
}

test('on a 360 by 640 phone every control is 48 px or more each way; the keypad takes the half a question leaves', async () => {
  const player = await open(kSmallPhone);
  await player.waitForOffer('100');
  const small = (shown) => shown.filter((button) => button.width < 48 || button.height < 48);
  const keypad = await buttons(player);
  assert.equal(keypad.length, 13, JSON.stringify(keypad));
  assert.deepEqual(small(keypad), []);
  const controlsTop = await player.page.$eval('#controls', (controls) => controls.getBoundingClientRect().top);
  assert.ok(controlsTop <= 640 / 2, `the keypad starts ${controlsTop} px down`);
  for (const ready of ['100', '30', '15']) {
    await player.tapReady(ready);
  }
  await waitForPaddle(player, 1);
  const pad = await buttons(player);
  assert.deepEqual(pad.map((button) => button.name), ['Escape', 'Up', 'Down']);
  assert.deepEqual(small(pad), []);
  await player.tap('#escape');
  await player.waitForEnding();
  const again = await buttons(player);
  assert.deepEqual(again.map((button) => button.name), ['Play again']);
  assert.deepEqual(small(again), []);
  await player.page.close();
});

// A tablet held upright is twice a phone's width: the controls stay the size
// a thumb wants (200 CSS px is about 4 cm there) rather than growing with
// it, the paddle's keys at the right edge, on the paddle's side.
test('on a tablet the controls are a thumb\'s size, not the screen\'s width', async (t) => {
  for (const [name, size] of [['768 px wide', kTablet], ['640 px wide', kSmallTablet]]) {
    await t.test(name, async () => {
      const player = await open(size);
      await player.waitForOffer('100');
      const wide = (shown) => shown.filter((button) => button.width > 200).map((button) => button.name);
      const keypad = await buttons(player);
      assert.equal(keypad.length, 13, JSON.stringify(keypad));
      // The ready answer spans the three keys under it.
      assert.deepEqual(wide(keypad), ['Answer 100'], JSON.stringify(keypad));
      const ready = keypad.find((button) => button.name === 'Answer 100');
      assert.ok(ready.width <= 3 * 200, JSON.stringify(ready));
      // A game that lasts: 300 ms a tick on a board 60 wide.
      await player.answer('300', '60', '9');
      await waitForPaddle(player, 1);
      const pad = await buttons(player);
      assert.deepEqual(pad.map((button) => button.name), ['Escape', 'Up', 'Down']);
      assert.deepEqual(wide(pad), [], JSON.stringify(pad));
      const edges = await player.page.evaluate(() => ['escape', 'up', 'down'].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return {left: Math.round(box.left), right: Math.round(innerWidth - box.right)};
      }));
      assert.ok(edges[0].left <= 16 && edges[1].right <= 16 && edges[2].right <= 16, JSON.stringify(edges));
      await player.tap('#escape');
      await player.waitForEnding();
      await player.page.close();
    });
  }
});

// From a game to its end, and from one game to the next, the controls'
// place changes what it holds but not its size: the game's last picture
// stays where it was, and the next game's questions get the keypad the first
// one had.
test('on a phone held upright nothing moves when a game ends, and Play again brings back the questions\' layout', async () => {
  const player = await open(kPortrait);
  await player.waitForOffer('100');
  const boxes = () => player.page.evaluate(() => Object.fromEntries(['terminal', 'screen', 'controls'].map((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return [id, {top: box.top, height: box.height}];
  })));
  const asking = await boxes();
  for (const ready of ['100', '30', '15']) {
    await player.tapReady(ready);
  }
  await waitForPaddle(player, 1);
  const playing = await boxes();
  await player.tap('#escape');
  assert.equal(await player.waitForEnding(), '');
  const ended = await boxes();
  assert.deepEqual([ended.terminal, ended.screen], [playing.terminal, playing.screen],
      JSON.stringify({playing, ended}));
  await player.tap('#again');
  await player.waitForOffer('100');
  assert.deepEqual((await boxes()).controls, asking.controls);
  await player.page.close();
});

test('a board that cannot fit even at the smallest font: one line beside the terminal says why', async (t) => {
  const cases = [
    {name: 'too wide, upright', size: kSmallPhone, board: ['200', '100'],
      hint: "The board is wider than the screen: the paddle's column is off it. A smaller board would fit."},
    {name: 'too tall, sideways', size: kLandscape, board: ['40', '60'],
      hint: 'The board is taller than the screen: its bottom rows are off it. A smaller board, or the screen turned, would fit.'},
    {name: 'one that fits', size: kSmallPhone, board: ['30', '15'], hint: null},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const player = await open(c.size);
      await player.answer('200', ...c.board);
      await waitForPaddle(player, 1);
      const hint = await player.page.$eval('#too-large', (line) => line.hidden ? null : line.innerText);
      assert.equal(hint, c.hint);
      if (hint) {
        const apart = await player.page.evaluate(() => {
          const line = document.getElementById('too-large').getBoundingClientRect();
          const terminal = document.getElementById('terminal').getBoundingClientRect();
          return line.top >= terminal.bottom && line.bottom <= innerHeight;
        });
        assert.ok(apart, 'the line under the terminal, on the screen');
      }
      await player.press('Escape');
      await player.waitForEnding();
      await player.page.close();
    });
  }
});

// The font is the largest at which the board fits, so the board often fills
// the terminal to its last column or row: then nothing of it is cut. On a
// 390 by 844 phone the recommended board is exactly as wide as the room,
// upright, and exactly as tall, sideways.
test('a board that fills the screen to its edge: no line says it is cut', async (t) => {
  const cases = [
    {name: 'as wide, upright', size: kPortrait, edge: 'cols'},
    {name: 'as tall, sideways', size: kLandscape, edge: 'rows'},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const player = await open(c.size);
      await player.answer('200', '30', '15');
      await waitForPaddle(player, 1);
      const shown = await player.page.evaluate(() => {
        // The room at the font chosen: the cells, as wide and as high as the
        // page draws them, that the box holds inside its padding.
        const box = document.getElementById('terminal');
        const style = getComputedStyle(box);
        const width = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        const height = box.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
        const rows = [...document.querySelectorAll('#screen > div')];
        const cell = {width: rows[0].getBoundingClientRect().width / rows[0].textContent.length,
          height: rows[1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top};
        const tooLarge = document.getElementById('too-large');
        return {room: {cols: Math.floor(width / cell.width), rows: Math.floor(height / cell.height)},
          terminal: {cols: rows[0].textContent.length, rows: rows.length}, hint: tooLarge.hidden ? null : tooLarge.innerText};
      });
      // Should the page's layout change, another board is at the edge.
      const board = {cols: 30, rows: 17};
      assert.equal(shown.room[c.edge], board[c.edge],
          `the 30 by 15 board no longer fills the room to its edge: ${JSON.stringify(shown)}`);
      assert.deepEqual(shown.terminal, board);
      assert.equal(shown.hint, null);
      await player.press('Escape');
      await player.waitForEnding();
      await player.page.close();
    });
  }
});

// A game answered and played from the keyboard alone, the focus where the
// page left it: no click, no tap on the terminal.
async function playByKeyboard(player) {
  await player.waitForQuestion();
  await player.answer('200', '30', '15');
  await waitForPaddle(player, 1);
  await player.press('ArrowDown');
  await waitForPaddle(player, 2);
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
}

test('after Play again, however pressed, the keyboard reaches the game', async (t) => {
  const ways = [
    {name: 'by mouse', size: kDesktop, press: (player) => player.page.click('#again')},
    {name: 'by Tab to it and Enter', size: kDesktop, press: async (player) => {
      for (let tabs = 0; tabs < 5; tabs++) {
        await player.press('Tab');
        if (await player.page.evaluate(() => document.activeElement.id === 'again')) {
          return player.press('Enter');
        }
      }
      assert.fail('Tab never reached Play again');
    }},
    {name: 'by a tap', size: kPortrait, press: (player) => player.tap('#again')},
  ];
  for (const way of ways) {
    await t.test(way.name, async () => {
      const player = await open(way.size);
      await player.answer('0', '4', '4');  // a game that ends at its first move
      assert.equal(await player.waitForEnding(), '');
      await way.press(player);
      await playByKeyboard(player);
      await player.page.close();
    });
  }
});

test('on a touch screen with a hardware keyboard the keys work at once; the on-screen keyboard waits to be asked for', async () => {
  const player = await open(kPortrait);
  const inputMode = () => player.page.evaluate(() =>
    document.activeElement.id === 'typing' ? document.activeElement.inputMode : 'not focused');
  assert.equal(await inputMode(), 'none');
  await playByKeyboard(player);
  assert.equal(await inputMode(), 'none');
  // A tap on the terminal in a question asks for it.
  await player.tap('#again');
  await player.waitForQuestion();
  await player.tap('#terminal');
  assert.equal(await inputMode(), 'numeric');
  await player.page.close();
});

// The names and texts of the accessibility tree, flattened.
async function spoken(page) {
  const names = [];
  const walk = (node) => {
    if (node.name) {
      names.push(node.name);
    }
    (node.children || []).forEach(walk);
  };
  walk(await page.accessibility.snapshot());
  return names;
}

test('a screen reader is given the questions, the answer being typed and the end', async () => {
  const player = await open(kDesktop);
  assert.equal(await player.page.$('#loading'), null, 'Loading… gone once the question is asked');
  assert.ok((await spoken(player.page)).includes('Enter the speed(The closer to 0 the faster)(100 recommended):'),
      JSON.stringify(await spoken(player.page)));
  await player.page.keyboard.type('12');
  await player.page.waitForFunction(() => document.getElementById('spoken-typed').textContent === '12');
  assert.ok((await spoken(player.page)).includes('12'));
  await player.press('Enter');
  await player.answer('30', '15');
  await waitForPaddle(player, 1);
  await player.press('Escape');
  assert.equal(await player.waitForEnding(), '');
  await player.page.waitForFunction(() => document.getElementById('spoken-line').textContent === 'Game Over',
      {timeout: 20000});
  assert.ok((await spoken(player.page)).includes('Game Over'), JSON.stringify(await spoken(player.page)));
  // And the blinking cursor is gone from under it.
  assert.equal(await player.page.$eval('#cursor', (cursor) => cursor.getBoundingClientRect().width), 0);
  await player.page.close();
});
