// The page: a terminal with the program running in it, started anew for
// every game, and on a touch screen the controls a thumb plays it with.
//
// The program (paddleball.js) reaches the page through the object it is handed
// as Module.paddleball: writes to the terminal, the terminal's size, the lines
// typed for its questions and the keys pressed while it plays.
import {Terminal} from './xterm.mjs';
import {FitAddon} from './addon-fit.mjs';

// Desktops keep this size; a touch screen fits the board to itself, from the
// largest size down to the smallest that is still legible (beyond that the
// board is cut to the screen, as on a terminal).
const kFontSize = 16;
const kLargestTouchFontSize = 24;
const kSmallestFontSize = 9;

const term = new Terminal({convertEol: true, fontSize: kFontSize, fontFamily: 'monospace'});
const fit = new FitAddon();
term.loadAddon(fit);
const terminalBox = document.getElementById('terminal');
term.open(terminalBox);
window.paddleballTerminal = term;  // for the page's tests and a curious player

// ---- the terminal's size ---------------------------------------------------

let touch = false;  // the page has seen touch, and shows its controls
let board = null;   // the rows and columns the game asked for, once it plays

// The font size at which the whole board fits the terminal's box, with its
// status line above it and "Game Over" under it.
function fittingFontSize() {
  if (!touch || !board) {
    return kFontSize;
  }
  let size = kLargestTouchFontSize;
  for (; size > kSmallestFontSize; size--) {
    term.options.fontSize = size;
    const fits = fit.proposeDimensions();
    if (fits && fits.rows >= board.rows && fits.cols >= board.cols) {
      break;
    }
  }
  return size;
}

function fitTerminal() {
  const size = fittingFontSize();
  if (term.options.fontSize !== size) {
    term.options.fontSize = size;
  }
  fit.fit();
}
fitTerminal();
// Sized to its box whenever that changes: with the window, on a rotation, and
// when the lines under it come and go.
new ResizeObserver(() => fitTerminal()).observe(terminalBox);

// ---- touch: the controls are shown once the page knows there is touch ------

function useTouch() {
  if (!touch) {
    touch = true;
    document.body.classList.add('touch');
    fitTerminal();
  }
}
const coarsePointer = matchMedia('(pointer: coarse)');
if (coarsePointer.matches) {
  useTouch();
}
coarsePointer.addEventListener('change', () => coarsePointer.matches && useTouch());
window.addEventListener('touchstart', useTouch, {passive: true});
// The terminal has the keyboard from the start; on a touch screen the focus
// would bring up the on-screen keyboard over the page, so it waits for a tap.
if (!touch) {
  term.focus();
}

// The board the three answers ask for, read from them as the program reads
// them: each a whole number after blanks; from the first that is not one
// (a word, a number too large, the end of the input) on, the program keeps its
// own values.
function boardAsked(answers) {
  const asked = [100, 20, 10];
  let rest = answers;
  for (let i = 0; i < asked.length; i++) {
    const number = /^[ \t\n\v\f\r]*([+-]?[0-9]+)/.exec(rest);
    if (!number || Math.abs(Number(number[1])) > 2 ** 31 - 1) {
      break;
    }
    asked[i] = Number(number[1]);
    rest = rest.slice(number[0].length);
  }
  const [width, height] = [Math.max(asked[1], 1), Math.max(asked[2], 1)];
  const status = `(${width - 1},${height - 1}) ${height - 1}`;
  return {rows: height + 2, cols: Math.max(width, status.length, 'Game Over'.length)};
}

// ---- the questions: lines edited as a terminal's line editing does --------

let line = [];       // the characters typed on the current line
let lines = [];      // lines ended and not yet read: UTF-8 bytes, empty for the end of input
let lineWaiter = null;
let answered = '';   // every line handed to the program
const encoder = new TextEncoder();
const decoder = new TextDecoder();

function endLine(bytes) {
  lines.push(bytes);
  if (lineWaiter) {
    const wake = lineWaiter;
    lineWaiter = null;
    wake();
  }
}

function editLine(data) {
  if (data.startsWith('\x1b')) {
    return;  // the cursor keys and the like: no line editing here
  }
  for (const ch of data) {
    if (ch === '\r') {
      term.write('\r\n');
      endLine(encoder.encode(line.join('') + '\n'));
      line = [];
    } else if (ch === '\x7f' || ch === '\b') {
      if (line.length > 0) {
        line.pop();
        term.write('\b \b');
      }
    } else if (ch === '\x04') {
      // Ctrl-D hands over the line as it is; on an empty line, the end of the
      // input.
      endLine(encoder.encode(line.join('')));
      line = [];
    } else if (ch >= ' ') {
      line.push(ch);
      term.write(ch);
    }
  }
}

// The keypad a touch screen answers with: its keys are typed into the line
// as the keyboard's are; the ready answer is the one the question recommends,
// typed over whatever the line holds, and Enter.
const readyAnswer = document.getElementById('ready');

document.getElementById('keypad').addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button || !running || recording) {
    return;
  }
  if (button === readyAnswer) {
    editLine('\x7f'.repeat(line.length) + readyAnswer.dataset.answer + '\r');
  } else {
    editLine(button.dataset.text || {Backspace: '\x7f', Enter: '\r'}[button.dataset.edit]);
  }
});

// Offers the answer recommended by the question on the cursor's line, if any.
async function offerAnswer() {
  await new Promise((written) => term.write('', written));
  // The question may be wrapped over several rows of the terminal.
  const buffer = term.buffer.active;
  let question = '';
  for (let row = buffer.baseY + buffer.cursorY; row >= 0; row--) {
    const shown = buffer.getLine(row);
    question = (shown?.translateToString(true) || '') + question;
    if (!shown?.isWrapped) {
      break;
    }
  }
  const recommended = /\((\d+) recommended\)/.exec(question);
  readyAnswer.hidden = !recommended;
  if (recommended) {
    readyAnswer.dataset.answer = recommended[1];
    readyAnswer.textContent = `${recommended[1]} ⏎`;
    readyAnswer.setAttribute('aria-label', `Answer ${recommended[1]}`);
  }
  document.body.classList.add('asking');
}

// ---- the keys: each key pressed while the program plays -------------------

let running = false;  // a program runs in the terminal
let recording = false;
let keys = [];
let enterPressed = false;  // between games

term.attachCustomKeyEventHandler((event) => {
  if (!running) {
    // Between games the terminal takes no input. Enter pressed then starts a
    // new game once it is let go, so that no part of its press reaches the
    // new game; the Enter that answered the last question is not one.
    if (event.key === 'Enter' && event.type === 'keydown') {
      enterPressed = true;
    } else if (event.key === 'Enter' && event.type === 'keyup' && enterPressed) {
      playAgain();
    }
    return false;
  }
  if (!recording) {
    return true;  // the line editor's: xterm.js turns it into text
  }
  if (event.type === 'keydown') {
    keys.push({name: event.key, ctrl: event.ctrlKey});
  }
  event.preventDefault();  // no scrolling, reloading or the browser's help
  return false;
});

term.onData((data) => {
  if (!recording && running) {
    editLine(data);
  }
});

// The terminal keeps the keyboard whatever is clicked with a mouse. A tap is
// left alone: on a phone the focus would bring up the on-screen keyboard
// over the game.
document.addEventListener('pointerup', (event) => {
  if (event.pointerType === 'mouse') {
    term.focus();
  }
});

// The touch controls: a touch gives its key at once, as a key press does, to
// the same queue. Held, it gives the key again after kRepeatDelay, and from
// then on each time the game has taken the last one, so that the paddle moves
// a row a tick while it is held and stops as soon as it is let go.
const kRepeatDelay = 300;
const kRepeatCheck = 16;

for (const control of document.querySelectorAll('#pad button')) {
  const name = control.dataset.key;
  const held = new Map();  // pointer id -> the timer of its repeats

  const press = () => {
    if (recording) {
      keys.push({name, ctrl: false});
    }
  };
  const letGo = (event) => {
    clearTimeout(held.get(event.pointerId)?.timer);
    clearInterval(held.get(event.pointerId)?.timer);
    held.delete(event.pointerId);
    control.classList.toggle('held', held.size > 0);
  };
  control.addEventListener('pointerdown', (event) => {
    event.preventDefault();  // the focus stays where it is: no on-screen keyboard
    // A finger that slides off the control lets it go.
    control.releasePointerCapture(event.pointerId);
    letGo(event);
    press();
    control.classList.add('held');
    const repeat = {};
    repeat.timer = setTimeout(() => {
      repeat.timer = setInterval(() => {
        if (!keys.some((key) => key.name === name)) {
          press();
        }
      }, kRepeatCheck);
    }, kRepeatDelay);
    held.set(event.pointerId, repeat);
  });
  for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
    control.addEventListener(end, letGo);
  }
  control.addEventListener('contextmenu', (event) => event.preventDefault());
}
for (const button of document.querySelectorAll('#controls button')) {
  // Buttons never take the focus from the terminal.
  button.addEventListener('pointerdown', (event) => event.preventDefault());
}

// ---- sleeping without blocking the page -----------------------------------

// A task of its own for each yield: unlike setTimeout(0), never held back to
// 4 ms when nested.
const yields = [];
const channel = new MessageChannel();
channel.port1.onmessage = () => yields.shift()();

function sleep(milliseconds) {
  return new Promise((wake) => {
    if (milliseconds > 0) {
      setTimeout(wake, milliseconds);
    } else {
      yields.push(wake);
      channel.port2.postMessage(null);
    }
  });
}

// ---- the program -----------------------------------------------------------

const end = document.getElementById('end');
const endText = document.getElementById('end-text');

function ended(text) {
  running = false;
  enterPressed = false;
  recording = false;
  document.body.classList.remove('asking', 'playing');
  endText.textContent = text;
  end.hidden = false;
  if (!touch) {
    term.focus();
  }
}

// The program's factory, from paddleball.js: loaded by a script element of
// its own, made again after a failed load, so that Play again tries anew.
function loadProgram() {
  if (typeof window.createPaddleball === 'function') {
    return Promise.resolve(window.createPaddleball);
  }
  return new Promise((loaded, failed) => {
    const script = document.createElement('script');
    script.src = 'paddleball.js';
    script.onload = () => typeof window.createPaddleball === 'function' ?
        loaded(window.createPaddleball) : failed(new Error('paddleball.js holds no program'));
    script.onerror = () => {
      script.remove();
      failed(new Error('paddleball.js did not load'));
    };
    document.head.append(script);
  });
}

async function play() {
  running = true;
  end.hidden = true;
  line = [];
  lines = [];
  keys = [];
  answered = '';
  board = null;
  fitTerminal();
  term.reset();
  let over = false;
  let loaded = false;
  const finish = (text) => {
    if (!over) {
      over = true;
      ended(text);
    }
  };
  let module;
  try {
    const createPaddleball = await loadProgram();
    module = await createPaddleball({
      noInitialRun: true,  // main is called below, to wait for its status
      paddleball: {
        write: (bytes) => term.write(bytes),
        screenSize: () => ({rows: term.rows, cols: term.cols}),
        readLine: async (capacity) => {
          while (lines.length === 0) {
            await offerAnswer();
            if (lines.length === 0) {
              await new Promise((wake) => { lineWaiter = wake; });
            }
          }
          const bytes = lines[0];
          if (bytes.length > capacity) {
            lines[0] = bytes.subarray(capacity);
            answered += decoder.decode(bytes.subarray(0, capacity));
            return bytes.subarray(0, capacity);
          }
          lines.shift();
          answered += decoder.decode(bytes);
          return bytes;
        },
        recordKeys: (on) => {
          recording = on;
          keys = [];
          if (on) {
            document.body.classList.remove('asking');
            document.body.classList.add('playing');
            board = boardAsked(answered);
            fitTerminal();
          }
        },
        takeKey: () => keys.shift(),
        sleep: sleep,
      },
      print: (text) => term.write(text + '\n'),
      // Until the program has loaded, its complaints are the browser
      // console's: the page says in words of its own what went wrong.
      printErr: (text) => loaded ? term.write(text + '\n') : console.warn(text),
      // Every end of the program comes here, from a return from main and from
      // exit() alike, with its status.
      quit: (status, toThrow) => {
        finish(`paddleball ended with exit status ${status}`);
        throw toThrow;
      },
      onAbort: (what) => loaded && finish(`paddleball stopped: ${what}`),
    });
    loaded = true;
  } catch (error) {
    console.error(error);
    finish('paddleball could not be loaded: the network or the site did not give all of its files. ' +
           'Check the connection, then play again.');
    return;
  }
  keepOffline();
  try {
    const status = await module.ccall('main', 'number', [], [], {async: true});
    module._exit(status);  // as a return from main: the streams flushed, then quit
  } catch (error) {
    if (!(error && error.name === 'ExitStatus')) {
      finish(`paddleball stopped: ${error}`);
    }
  }
}

function playAgain() {
  if (newRelease) {
    location.reload();  // the new release's page, with its own program
  } else if (!running) {
    play();
  }
}
document.getElementById('again').addEventListener('click', playAgain);

// The service worker keeps every file of the site for a visit with no
// network. It is registered once the program has loaded, so that on a first
// visit it fetches the files after the page has them, not in their way.
//
// When the service worker of a new release takes over from the one that
// served this page, the page's own files are the old release's: the game
// that plays goes on, and the next one starts from the new page.
let newRelease = false;
if ('serviceWorker' in navigator && navigator.serviceWorker.controller) {
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    newRelease = true;
  });
}

function keepOffline() {
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(error));
  }
}

play();
