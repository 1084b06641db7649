// The page in headless Chromium, for the page's tests and measurements: a
// static server for the site on 127.0.0.1, a browser, and a player who types
// on the page and reads its terminal as it shows it.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// Serves the files of site on 127.0.0.1, on a port the system picks.
async function serve(site) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// Headless Chromium with a profile of its own, removed when it closes.
async function launch(executablePath) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'paddleball-chromium-'));
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Every wait below ends when the page shows what it waits for; the deadline
// only stops a hung page from hanging the test.
const kDeadline = 20000;

class Player {
  constructor(page) {
    this.page = page;
  }

  static async open(browser, url, size = {width: 1000, height: 700}) {
    const page = await browser.newPage();
    await page.setViewport(size);
    await page.goto(url);
    const player = new Player(page);
    await player.waitFor((screen) => screen[0].startsWith('Enter the speed'), 'the first question');
    return player;
  }

  // The terminal's rows as shown, without their trailing blanks.
  async screen() {
    return this.page.$$eval('.xterm-rows > div',
        (rows) => rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
  }

  // What the page says under the terminal once the program has ended, or ''.
  async ending() {
    return this.page.$eval('#end', (end) => end.hidden ? '' : end.querySelector('#end-text').textContent);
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
}

module.exports = {serve, launch, Player};
