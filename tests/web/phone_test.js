// The page on a phone in headless Chromium: a touch screen held upright or
// sideways, answered on the keypad and played with the touch controls, the
// screen read off the page.
//
//   node phone_test.js SITE_FOLDER CHROMIUM
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const {siteAndBrowser, Player, kPortrait, kLandscape} = require('./player.js');

const [site, chromium] = process.argv.slice(2);
const shared = siteAndBrowser(site, chromium);

const kStatus = /^\((\d+),(\d+)\) (\d+)$/;

// Every frame the game draws, as the page shows it, told apart by the status
// line and collected until stop(). Taken in the page after each change to
// the screen's rows rather than by looking now and then, so that no frame
// goes unseen however slow the machine.
async function watchFrames(player) {
  await player.page.evaluate(() => {
    const screen = document.getElementById('screen');
    const seen = [];
    const observer = new MutationObserver(() =>
      seen.push([...screen.querySelectorAll(':scope > div')].map((row) => row.textContent.trimEnd())));
    observer.observe(screen, {childList: true, characterData: true, subtree: true});
    window.watchedFrames = () => seen;
    window.stopWatching = () => {
      observer.disconnect();
      return seen;
    };
  });
  const parse = (screens) => {
    const frames = [];
    for (const screen of screens) {
      const status = kStatus.exec(screen[0]);
      if (status && screen[0] !== frames.at(-1)?.screen[0]) {
        frames.push({px: Number(status[1]), py: Number(status[2]), pdy: Number(status[3]), screen});
      }
    }
    return frames;
  };
  return {
    // The frames so far.
    frames: async () => parse(await player.page.evaluate(() => window.watchedFrames())),
    // Waits until done(frames so far) holds.
    waitFor: async (done, what) => {
      const deadline = Date.now() + 20000;
      for (;;) {
        const frames = parse(await player.page.evaluate(() => window.watchedFrames()));
        if (done(frames)) {
          return frames;
        }
        assert.ok(Date.now() < deadline, `no ${what} in the frames`);
        await player.page.evaluate(() => new Promise((shown) => requestAnimationFrame(() => shown())));
      }
    },
    stop: async () => parse(await player.page.evaluate(() => window.stopWatching())),
  };
}

// Checks frames against the game's rules on a width by height board while
// the ball moves right: each board whole on the screen with the ball and
// the paddle where the status line says, and the paddle moved by one row a
// tick at most, each tick moving the ball one column on. Gives the rows the
// paddle stood in, in order.
function checkFrames(frames, width, height) {
  const rows = [];
  let previous = null;
  for (const {px, py, pdy, screen} of frames) {
    const shown = `\n${screen.join('\n')}`;
    assert.equal(screen[1], ' ' + '_'.repeat(width - 1), `the top wall${shown}`);
    assert.equal(screen[height], '|' + '_'.repeat(width - 1), `the bottom wall${shown}`);
    assert.equal(screen[1 + py][px], 'o', `the ball${shown}`);
    const paddle = screen.slice(2, height).map((row) => row[width - 1] === '|');
    assert.deepEqual(paddle.flatMap((here, at) => here ? [at + 1] : []), [pdy], `the paddle${shown}`);
    if (previous) {
      assert.ok(px > previous.px, `the ball goes right${shown}`);
      assert.ok(Math.abs(pdy - previous.pdy) <= px - previous.px,
          `the paddle moved ${pdy - previous.pdy} rows in ${px - previous.px} ticks${shown}`);
    }
    if (rows.at(-1) !== pdy) {
      rows.push(pdy);
    }
    previous = {px, pdy};
  }
  return rows;
}

async function waitForPaddle(player, row) {
  return player.waitFor((screen) => Number(kStatus.exec(screen[0])?.[3]) === row && screen, `paddle in row ${row}`);
}

// The ball at least ticks columns further on than it is now.
async function waitForTicks(player, ticks) {
  const now = Number(kStatus.exec((await player.screen())[0])[1]);
  await player.waitFor((screen) => Number(kStatus.exec(screen[0])?.[1]) >= now + ticks, `${ticks} ticks`);
}

// Whether the touch controls and the terminal share any pixel, and whether
// all of them are on the screen.
async function layout(player) {
  return player.page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const terminal = box('terminal');
    const controls = box('controls');
    const apart = controls.top >= terminal.bottom || controls.left >= terminal.right;
    const onScreen = [terminal, controls].every((b) =>
      b.top >= 0 && b.left >= 0 && b.bottom <= innerHeight && b.right <= innerWidth);
    return {apart, onScreen, fontSize: window.paddleballScreen.fontSize,
      rows: window.paddleballScreen.rows, cols: window.paddleballScreen.cols};
  });
}

// The speed typed on the keypad: 300 ms a tick, so that the ball is still on
// its way to the paddle's column when the test is done moving the paddle, on
// however loaded a machine.
async function typeSlowSpeed(player) {
  await player.waitForOffer('100');
  for (const key of ['3', '0', '0']) {
    await player.tap(`#keypad [data-text="${key}"]`);
  }
  await player.tap('#keypad [data-edit="Enter"]');
}

// The controls that look pressed, and a wait until none does: a control
// shows itself held while a finger is on it, and not once it is lifted.
async function heldControls(player) {
  return player.page.$$eval('#pad button.held', (held) => held.map((control) => control.id));
}

async function noControlHeld(player) {
  await player.page.waitForFunction(() => document.querySelector('#pad button.held') === null, {timeout: 20000})
      .catch(async () => assert.fail(`still held after the touch ended: ${await heldControls(player)}`));
}

test('a game on a phone, answered on the keypad and played by touch', async (t) => {
  const cases = [
    {name: 'upright', size: kPortrait, width: 40, height: 15,
      // The width typed on the keypad with a slip, mended with Backspace.
      answer: async (player) => {
        await typeSlowSpeed(player);
        await player.waitForOffer('30');
        for (const key of ['4', '9']) {
          await player.tap(`#keypad [data-text="${key}"]`);
        }
        await player.tap('#keypad [data-edit="Backspace"]');
        await player.tap('#keypad [data-text="0"]');
        await player.tap('#keypad [data-edit="Enter"]');
        await player.tapReady('15');
      }},
    {name: 'sideways', size: kLandscape, width: 30, height: 15,
      answer: async (player) => {
        await typeSlowSpeed(player);
        for (const ready of ['30', '15']) {
          await player.tapReady(ready);
        }
      }},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const player = await Player.open(shared.chromium.browser, shared.server.url, c.size);
      assert.equal(await player.centre('#pad'), null, 'no paddle keys in the questions');
      await c.answer(player);
      await waitForPaddle(player, 1);
      const watch = await watchFrames(player);
      // Down, Down, then Up held until the paddle is in the top row, Escape.
      await player.tap('#down');
      await waitForPaddle(player, 2);
      await noControlHeld(player);
      await player.tap('#down');
      await waitForPaddle(player, 3);
      const up = await player.touch('#up');
      await waitForPaddle(player, 1);
      assert.deepEqual(await heldControls(player), ['up'], 'Up looks pressed while it is held');
      await up.end();
      await noControlHeld(player);
      const shown = await layout(player);
      assert.ok(shown.apart && shown.onScreen, JSON.stringify(shown));
      assert.ok(shown.fontSize >= 9 && shown.rows >= c.height + 2 && shown.cols >= c.width, JSON.stringify(shown));
      await player.tap('#escape');
      assert.equal(await player.waitForEnding(), '');
      assert.deepEqual(checkFrames(await watch.stop(), c.width, c.height), [1, 2, 3, 2, 1]);
      assert.equal((await player.screen())[c.height + 1], 'Game Over');
      assert.equal(await player.centre('#controls'), null, 'no controls between games');
      await player.page.close();
    });
  }
});

// Up and Down stand a few pixels apart; a thumb that lands between them
// means one of them, the nearer one, and never nothing: at either edge of
// the strip, and in its middle, where both are as near.
test('a tap between Up and Down is the nearer one\'s', async (t) => {
  for (const [name, size] of [['upright', kPortrait], ['sideways', kLandscape]]) {
    await t.test(name, async () => {
      const player = await Player.open(shared.chromium.browser, shared.server.url, size);
      // 300 ms a tick on a board 60 wide: 17 s before the ball passes the
      // paddle, however loaded the machine.
      await player.answer('300', '60', '9');
      await waitForPaddle(player, 1);
      const strip = await player.page.evaluate(() => {
        const up = document.getElementById('up').getBoundingClientRect();
        const down = document.getElementById('down').getBoundingClientRect();
        return {x: up.left + up.width / 2, top: up.bottom, bottom: down.top};
      });
      assert.ok(strip.bottom - strip.top >= 4, `Up and Down ${strip.bottom - strip.top} px apart: no strip to tap`);
      await player.page.touchscreen.tap(strip.x, strip.bottom - 1);
      await waitForPaddle(player, 2);
      await player.page.touchscreen.tap(strip.x, strip.bottom - 1);
      await waitForPaddle(player, 3);
      await player.page.touchscreen.tap(strip.x, strip.top + 1);
      await waitForPaddle(player, 2);
      await player.page.touchscreen.tap(strip.x, (strip.top + strip.bottom) / 2);
      await player.waitFor((screen) => [1, 3].includes(Number(kStatus.exec(screen[0])?.[3])),
          'the paddle moved by a tap in the middle of the strip');
      // Chromium moves a tap that lands on nothing to the control nearest to
      // it; a browser that does not (Safari) takes it where it lands. Every
      // point of the strip, its middle included, is Up's or Down's own.
      const lost = await player.page.evaluate(({x, top, bottom}) => {
        const points = [];
        for (let y = top; y <= bottom; y += 0.25) {
          if (!['up', 'down'].includes(document.elementFromPoint(x, y)?.id)) {
            points.push(y - top);
          }
        }
        return points;
      }, strip);
      assert.deepEqual(lost, [], 'points of the strip, from its top, that are neither Up nor Down');
      await player.tap('#escape');
      assert.equal(await player.waitForEnding(), '');
      await player.page.close();
    });
  }
});

test('touches faster than ticks, on two controls at once, and sliding off a control', async () => {
  const player = await Player.open(shared.chromium.browser, shared.server.url, kPortrait);
  // 200 ms a tick, and 57 ticks before the ball reaches the paddle's column.
  for (const keys of [['2', '0', '0'], ['6', '0'], ['9']]) {
    for (const key of keys) {
      await player.tap(`#keypad [data-text="${key}"]`);
    }
    await player.tap('#keypad [data-edit="Enter"]');
  }
  await waitForPaddle(player, 1);
  const watch = await watchFrames(player);
  // Three taps within a tick: each one a key, taken a tick apart.
  await Promise.all([player.tap('#down'), player.tap('#down'), player.tap('#down')]);
  await waitForPaddle(player, 4);
  // Up and Down held together, then let go: the paddle stops.
  const up = await player.touch('#up');
  const down = await player.touch('#down');
  await waitForTicks(player, 4);
  await up.end();
  await down.end();
  // The keys they gave before they were let go may still be waiting; then
  // the paddle stays where it is.
  const letGo = (await watch.frames()).length;
  const released = Number(kStatus.exec((await player.screen())[0])[3]);
  const still = await watch.waitFor((frames) => {
    const last = frames.slice(letGo).slice(-5);
    return last.length === 5 && last.every((frame) => frame.pdy === last[0].pdy);
  }, 'the paddle still for 5 ticks');
  const stopped = still.at(-1).pdy;
  assert.ok(Math.abs(stopped - released) <= 2, `let go in row ${released}, stopped in row ${stopped}`);
  // A finger put on Down and slid off it onto the board gives one key and
  // no more, however long it stays there.
  const terminal = await player.centre('#terminal');
  const slid = await player.touch('#down');
  await slid.move(terminal.x, terminal.y);
  await waitForPaddle(player, stopped + 1);
  const slidOff = (await watch.frames()).length;
  await waitForTicks(player, 5);
  assert.deepEqual((await watch.frames()).slice(slidOff).map((frame) => frame.pdy).filter((row) => row !== stopped + 1), [],
      'no repeat from a finger slid off the control');
  await slid.end();
  await player.tap('#escape');
  assert.equal(await player.waitForEnding(), '');
  checkFrames(await watch.stop(), 60, 9);
  await player.page.close();
});

test('turned sideways in a question and in a game, the board is still whole and the game goes on', async () => {
  const player = await Player.open(shared.chromium.browser, shared.server.url, kPortrait);
  await player.tapReady('100');
  await player.page.setViewport(kLandscape);
  await player.tapReady('30');
  await player.page.setViewport(kPortrait);
  await player.tapReady('15');
  await waitForPaddle(player, 1);
  const upright = await layout(player);
  await player.page.setViewport(kLandscape);
  await player.page.waitForFunction((size) => window.paddleballScreen.fontSize !== size,
      {timeout: 20000}, upright.fontSize);
  // Frames from before the turn may still be on the screen for a tick.
  await waitForTicks(player, 1);
  const watch = await watchFrames(player);
  await waitForTicks(player, 2);
  await player.tap('#down');
  await waitForPaddle(player, 2);
  const sideways = await layout(player);
  assert.ok(sideways.apart && sideways.onScreen && sideways.rows >= 17 && sideways.cols >= 30,
      JSON.stringify(sideways));
  await player.tap('#escape');
  assert.equal(await player.waitForEnding(), '');
  assert.deepEqual(checkFrames(await watch.stop(), 30, 15), [1, 2]);
  await player.page.close();
});

test('a digit typed, then the ready answer tapped: the recommended answer alone', async () => {
  const player = await Player.open(shared.chromium.browser, shared.server.url, kPortrait);
  await player.tapReady('100');
  await player.waitForOffer('30');
  // The ready answer shows the number it gives, and a screen reader names it.
  const ready = await player.page.$('#ready');
  const shown = await ready.evaluate((button) => button.innerText);
  assert.equal(shown.replace('⏎', '').trim(), '30', `the ready answer shows ${JSON.stringify(shown)}`);
  const {name} = await player.page.accessibility.snapshot({root: ready});
  assert.deepEqual(name.match(/\d+/g), ['30'], `the ready answer is named ${JSON.stringify(name)}`);
  await player.tap('#keypad [data-text="4"]');
  await player.waitFor((screen) => screen.some((row) => row.endsWith('(30 recommended): 4')), 'the 4 typed');
  await player.tap('#ready');
  await player.tapReady('15');
  await waitForPaddle(player, 1);
  assert.equal((await player.screen())[1], ` ${'_'.repeat(29)}`, 'the board is not 30 wide');
  // Without a key the ball soon passes the paddle.
  assert.equal(await player.waitForEnding(), '');
  assert.equal((await player.screen())[16], 'Game Over');
  await player.page.close();
});
