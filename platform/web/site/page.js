// The page: a terminal that fills the window, with the program running in
// it, started anew for every game.
//
// The program (paddleball.js) reaches the page through the object it is handed
// as Module.paddleball: writes to the terminal, the terminal's size, the lines
// typed for its questions and the keys pressed while it plays.
'use strict';

const term = new Terminal({convertEol: true, fontSize: 16, fontFamily: 'monospace'});
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
term.open(document.getElementById('terminal'));
fit.fit();
term.focus();
// Sized to its box whenever that changes: with the window, and when the line
// under it comes and goes.
new ResizeObserver(() => fit.fit()).observe(document.getElementById('terminal'));
// The terminal keeps the keyboard, whatever is clicked.
document.addEventListener('mouseup', () => term.focus());
window.paddleballTerminal = term;  // for the page's tests and a curious player

let running = false;  // a program runs in the terminal

// ---- the questions: lines edited as a terminal's line editing does --------

let line = [];       // the characters typed on the current line
let lines = [];      // lines ended and not yet read: UTF-8 bytes, empty for the end of input
let lineWaiter = null;
const encoder = new TextEncoder();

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

// ---- the keys: each key pressed while the program plays -------------------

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
  endText.textContent = text;
  end.hidden = false;
  term.focus();
}

async function play() {
  running = true;
  end.hidden = true;
  line = [];
  lines = [];
  keys = [];
  term.reset();
  let over = false;
  const finish = (text) => {
    if (!over) {
      over = true;
      ended(text);
    }
  };
  const module = await createPaddleball({
    noInitialRun: true,  // main is called below, to wait for its status
    paddleball: {
      write: (bytes) => term.write(bytes),
      screenSize: () => ({rows: term.rows, cols: term.cols}),
      readLine: async (capacity) => {
        while (lines.length === 0) {
          await new Promise((wake) => { lineWaiter = wake; });
        }
        const bytes = lines[0];
        if (bytes.length > capacity) {
          lines[0] = bytes.subarray(capacity);
          return bytes.subarray(0, capacity);
        }
        lines.shift();
        return bytes;
      },
      recordKeys: (on) => {
        recording = on;
        keys = [];
      },
      takeKey: () => keys.shift(),
      sleep: sleep,
    },
    print: (text) => term.write(text + '\n'),
    printErr: (text) => term.write(text + '\n'),
    // Every end of the program comes here, from a return from main and from
    // exit() alike, with its status.
    quit: (status, toThrow) => {
      finish(`paddleball ended with exit status ${status}`);
      throw toThrow;
    },
    onAbort: (what) => finish(`paddleball stopped: ${what}`),
  });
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
  if (!running) {
    play();
  }
}
document.getElementById('again').addEventListener('click', playAgain);

play();
