// The same game in the page and in the terminal edition: the same answers,
// the same keys pressed after the same frames, and every frame the same rows.
// The terminal edition plays in a tmux pane, a real terminal; the page in
// one engine: Chromium, Firefox or WebKitGTK (browsers.js).
//
//   node frames_test.js SITE_FOLDER ENGINE EXECUTABLE TERMINAL_GAME
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const {Player} = require('./player.js');
const {siteAndEngine} = require('./browsers.js');

const [site, engine, executable, terminalGame] = process.argv.slice(2);
const shared = siteAndEngine(site, engine, executable);

const kStatus = /^\(\d+,\d+\) \d+$/;
// The answers, and a tick long enough for a key to be sent between two
// frames of the terminal edition however loaded the machine: it takes a key
// sent after a frame at the second tick after it, and the test must have
// seen the frame and sent the key before then.
const kAnswers = ['2000', '12', '8'];
// The key pressed once the frame of that number (from 0) is shown: the paddle
// down, down and up again, a key that does nothing, then down until the
// ball passes it or, should it not, Escape.
const kKeys = new Map([[0, 'Down'], [1, 'Down'], [3, 'Up'], [5, 'x'], [6, 'Down'], [16, 'Escape']]);
const kBrowserKeys = {Down: 'ArrowDown', Up: 'ArrowUp', Escape: 'Escape', x: 'x'};
const kDeadline = 120000;

// A screen's rows as compared: without their trailing blanks, nor the empty
// rows under the text.
function trimmed(rows) {
  const shown = rows.map((row) => row.trimEnd());
  while (shown.length > 0 && shown.at(-1) === '') {
    shown.pop();
  }
  return shown;
}

// The game's frames from its first on, each a screen whose top row is a
// status line, and the last screen, with "Game Over".
function collect(frames, rows) {
  const screen = trimmed(rows);
  const last = frames.at(-1);
  if (kStatus.test(screen[0] ?? '') && (!last || last.join('\n') !== screen.join('\n'))) {
    frames.push(screen);
    return true;
  }
  return false;
}

function playInPage() {
  return (async () => {
    const player = await Player.open(shared.browser.browser, shared.server.url);
    // The keys are pressed in the page itself as each frame is drawn, before
    // the program wakes for its next tick.
    await player.page.evaluate((keys) => {
      const screen = document.getElementById('screen');
      const typing = document.getElementById('typing');
      const frames = [];
      const observer = new MutationObserver(() => {
        const rows = [...screen.querySelectorAll(':scope > div')].map((row) => row.textContent);
        const shown = rows.map((row) => row.trimEnd());
        while (shown.length > 0 && shown.at(-1) === '') {
          shown.pop();
        }
        if (!/^\(\d+,\d+\) \d+$/.test(shown[0] ?? '') || frames.at(-1)?.join('\n') === shown.join('\n')) {
          return;
        }
        frames.push(shown);
        const key = keys[frames.length - 1];
        if (key) {
          typing.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true}));
        }
      });
      observer.observe(screen, {childList: true, characterData: true, subtree: true});
      window.playedFrames = () => frames;
    }, Object.fromEntries([...kKeys].map(([frame, key]) => [frame, kBrowserKeys[key]])));
    await player.answer(...kAnswers);
    // The game is as long as its ticks make it.
    await player.page.waitForSelector('#end:not([hidden])', {timeout: kDeadline});
    assert.equal(await player.ending(), '');
    const frames = await player.page.evaluate(() => window.playedFrames());
    await player.page.close();
    return frames;
  })();
}

async function playInTerminal() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'paddleball-frames-'));
  const tmux = (...args) => execFileSync('tmux', ['-S', path.join(work, 'socket'), '-f', '/dev/null', ...args],
      {encoding: 'utf8'});
  const rows = () => tmux('capture-pane', '-p', '-t', 'game').split('\n');
  const waitFor = async (done, what) => {
    const deadline = Date.now() + kDeadline;
    while (!done(rows())) {
      assert.ok(Date.now() < deadline, `no ${what} in the pane:\n${rows().join('\n')}`);
      await new Promise((later) => setTimeout(later, 20));
    }
  };
  try {
    // The pane stays as the game leaves it: a shell waits on after it.
    tmux('new-session', '-d', '-s', 'game', '-x', '80', '-y', '24',
        `'${path.resolve(terminalGame)}'; exec sleep 600`);
    for (const [answer, question] of kAnswers.map((answer, i) => [answer, ['speed', 'width', 'height'][i]])) {
      await waitFor((shown) => shown.some((row) => row.includes(`Enter the ${question}`)), `question of the ${question}`);
      tmux('send-keys', '-t', 'game', answer, 'Enter');
    }
    // Every frame, and the key due after it sent as soon as it shows.
    const frames = [];
    await waitFor((shown) => {
      if (collect(frames, shown) && kKeys.has(frames.length - 1)) {
        tmux('send-keys', '-t', 'game', kKeys.get(frames.length - 1));
      }
      return shown.some((row) => row.includes('Game Over'));
    }, 'Game Over');
    return frames;
  } finally {
    try {
      tmux('kill-server');
    } catch {
      // already gone
    }
    fs.rmSync(work, {recursive: true, force: true});
  }
}

test('a game in the page shows every frame as the terminal edition does', async () => {
  const [page, terminal] = await Promise.all([playInPage(), playInTerminal()]);
  // The game went on long enough to take every key but the last.
  assert.ok(terminal.length > 7, terminal.map((frame) => frame.join('\n')).join('\n\n'));
  assert.equal(page.length, terminal.length);
  for (let i = 0; i < terminal.length; i++) {
    assert.deepEqual(page[i], terminal[i], `frame ${i}`);
  }
});
