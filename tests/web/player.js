// The page in headless Chromium, for the page's tests and measurements: a
// static server for the site on 127.0.0.1, a browser, and a player who types
// on the page and reads its screen as it shows it.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {after, before} = process.env.NO_NODE_TEST ? {} : require('node:test');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain',
};

// Serves the files of site on 127.0.0.1, on a port the system picks. The
// paths in the returned missing set are answered 404, as a broken site
// would, and a path in edits is served as its function makes its text; with
// gzip, files go compressed to a browser that takes them so, as a real web
// server sends them; with brotli, in Brotli to a browser that takes it, as a
// server sends the release's .br files (each made once, at the start, at
// Brotli's best).
async function serve(site, {gzip = false, brotli = false} = {}) {
  const missing = new Set();
  const edits = new Map();
  const brotlis = new Map();
  if (brotli) {
    const best = {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY}};
    for (const name of fs.readdirSync(site)) {
      brotlis.set(path.join(site, name), zlib.brotliCompressSync(fs.readFileSync(path.join(site, name)), best));
    }
  }
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || missing.has(name)) {
      response.writeHead(404).end();
      return;
    }
    const headers = {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'};
    if (edits.has(name)) {
      response.writeHead(200, headers).end(edits.get(name)(fs.readFileSync(file, 'utf8')));
      return;
    }
    if (brotlis.has(file) && /\bbr\b/.test(request.headers['accept-encoding'] || '')) {
      response.writeHead(200, {...headers, 'Content-Encoding': 'br'}).end(brotlis.get(file));
      return;
    }
    if (gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      response.writeHead(200, {...headers, 'Content-Encoding': 'gzip'});
      fs.createReadStream(file).pipe(zlib.createGzip({level: 9})).pipe(response);
      return;
    }
    response.writeHead(200, headers);
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    missing,
    edits,
    close: () => {
      if (server.listening) {
        server.close();
        server.closeAllConnections();
      }
    },
  };
}

// The phones the page is tried on: held upright and sideways, a touch
// screen, two device pixels to a CSS pixel.
const kPortrait = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const kLandscape = {...kPortrait, width: 844, height: 390, isLandscape: true};

// Headless Chromium with a profile of its own, removed when it closes.
async function launch(executablePath) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'paddleball-chromium-'));
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    // Chromium's sandbox will not start as root; for anyone else it stays on.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic',
      '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// For a file of tests: the site served and a browser launched before its
// first test, both closed after its last.
function siteAndBrowser(site, executablePath) {
  const shared = {};
  before(async () => {
    shared.server = await serve(path.resolve(site));
    shared.chromium = await launch(executablePath);
  });
  after(async () => {
    try {
      await shared.chromium.close();
    } finally {
      shared.server.close();  // else node waits on it until the test's timeout
    }
  });
  return shared;
}

// Every wait below ends when the page shows what it waits for; the deadline
// only stops a hung page from hanging the test.
const kDeadline = 20000;

class Player {
  constructor(page) {
    this.page = page;
  }

  // A page of the site in browser (a browser or one of its contexts), at a
  // desktop's size unless told another; opened when it shows the first
  // question.
  static async open(browser, url, size = {width: 1000, height: 700}) {
    const page = await browser.newPage();
    await page.setViewport(size);
    await page.goto(url);
    const player = new Player(page);
    await player.waitForQuestion();
    return player;
  }

  async waitForQuestion() {
    await this.waitFor((screen) => screen[0].startsWith('Enter the speed'), 'the first question');
  }

  // The screen's rows as the page shows them, without their trailing blanks.
  async screen() {
    return this.page.evaluate(() => {
      const rows = [...document.querySelectorAll('#screen > div')].map((row) => row.textContent.trimEnd());
      return rows.length > 0 ? rows : [''];
    });
  }

  // What the page says under the terminal once the program has ended ('' for
  // a game that ended as games do), or null while it runs.
  async ending() {
    return this.page.$eval('#end', (end) => end.hidden ? null : end.querySelector('#end-text').textContent);
  }

  // Waits until done(screen rows) holds; gives its result.
  async waitFor(done, what) {
    const deadline = Date.now() + kDeadline;
    for (;;) {
      const screen = await this.screen();
      const result = done(screen);
      if (result) {
        return result;
      }
      if (Date.now() > deadline) {
        throw new Error(`no ${what} on the screen:\n${screen.join('\n')}`);
      }
      await this.page.evaluate(() => new Promise((shown) => requestAnimationFrame(() => shown())));
    }
  }

  async waitForEnding() {
    await this.page.waitForSelector('#end:not([hidden])', {timeout: kDeadline});
    return this.ending();
  }

  async answer(...answers) {
    for (const text of answers) {
      await this.page.keyboard.type(text);
      await this.page.keyboard.press('Enter');
    }
  }

  async press(key) {
    await this.page.keyboard.press(key);
  }

  // The middle of what selector shows, in the page's CSS pixels; null when
  // it is not shown.
  async centre(selector) {
    const box = await (await this.page.$(selector))?.boundingBox();
    return box && box.width > 0 ? {x: box.x + box.width / 2, y: box.y + box.height / 2} : null;
  }

  // A finger put on what selector shows; the handle moves it and lifts it.
  async touch(selector) {
    const at = await this.centre(selector);
    if (!at) {
      throw new Error(`${selector} is not shown`);
    }
    return this.page.touchscreen.touchStart(at.x, at.y);
  }

  async tap(selector) {
    await (await this.touch(selector)).end();
  }

  // Waits until the keypad offers answer as the ready one.
  async waitForOffer(answer) {
    await this.page.waitForFunction((offered) => {
      const ready = document.getElementById('ready');
      return ready.offsetWidth > 0 && ready.dataset.answer === offered;
    }, {timeout: kDeadline}, answer);
  }

  async tapReady(answer) {
    await this.waitForOffer(answer);
    await this.tap('#ready');
  }
}

module.exports = {serve, launch, siteAndBrowser, Player, kPortrait, kLandscape};
