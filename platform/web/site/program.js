// The program: paddleball.js started anew for every game, with what it
// reaches the page through, and the end of each game.
//
// The program reaches the page through the object it is handed as
// Module.paddleball: writes to the terminal, the terminal's size, the lines
// typed for its questions and the keys pressed while it plays.
import {boardAsked, fitBoard, term} from './terminal.js';
import {answers, closeQuestions, openQuestions, readLine} from './questions.js';
import {focusTerminal, putKeyboardAway, recordKeys, setRunning, takeKey, whenPlayAgain} from './keys.js';
import {keepOffline, replaced} from './offline.js';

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

const end = document.getElementById('end');
const endText = document.getElementById('end-text');
const spokenLine = document.getElementById('spoken-line');
const spokenTyped = document.getElementById('spoken-typed');

// What the page says under "Game Over" or the game's last words: a game that
// ended as games do (status 0) needs no words; one that could not be played
// is told in a player's terms, from the message the program wrote.
function endWords(status, written) {
  if (status === 0) {
    return '';
  }
  if (/Illegal (matrix|vector) index/.test(written)) {  // a column or a row too few
    // The smallest board on which the ball can be kept in play: on one 5
    // wide its first move takes it beside the paddle's column two rows below
    // the paddle, before any key can move it, and it needs 5 rows to turn
    // above the bottom border.
    return 'The board was too small for the game: the smallest that plays is 6 by 5, ' +
           'and 30 by 15 is the size to start with.';
  }
  if (/Not enough memory/.test(written)) {
    return "The board was too large for this browser's memory. Try a smaller one: 30 by 15 is the size to start with.";
  }
  return `The game stopped with an error (status ${status}).`;
}

// The last line the program wrote, as the terminal shows it: the one under
// the cursor, or above it when that is empty (a message ends its line).
function lastLine() {
  const buffer = term.buffer.active;
  for (let row = buffer.baseY + buffer.cursorY; row >= 0; row--) {
    const shown = buffer.getLine(row)?.translateToString(true).trim();
    if (shown) {
      return shown;
    }
  }
  return '';
}

function ended(text) {
  setRunning(false);
  closeQuestions();
  document.body.classList.remove('asking', 'playing');
  document.body.classList.add('ended');
  endText.textContent = text;
  end.hidden = false;
  document.getElementById('loading')?.remove();
  document.body.classList.add('started');
  if (text) {
    fitBoard(null);  // the program's last words on lines of their own, not a board's width
  }
  // The game is over: no cursor blinking after "Game Over". Said, once the
  // terminal shows it, to a screen reader.
  term.write('\x1b[?25l', () => {
    spokenLine.textContent = lastLine();
    spokenTyped.textContent = text;
  });
  focusTerminal();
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

export async function play() {
  setRunning(true);
  openQuestions();
  end.hidden = true;
  document.body.classList.remove('ended');
  fitBoard(null);
  term.reset();
  let written = '';  // the end of what the program wrote, for its last words
  const decoder = new TextDecoder();
  let loading = document.getElementById('loading');
  const show = (data) => {
    if (loading) {
      loading.remove();  // the first question is on its way
      loading = null;
      document.body.classList.add('started');
    }
    written = (written + (typeof data === 'string' ? data : decoder.decode(data, {stream: true}))).slice(-400);
    term.write(data);
  };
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
        write: show,
        screenSize: () => ({rows: term.rows, cols: term.cols}),
        readLine,
        recordKeys: (on) => {
          recordKeys(on);
          if (on) {
            closeQuestions();
            putKeyboardAway();
            document.body.classList.remove('asking');
            document.body.classList.add('playing');
            fitBoard(boardAsked(answers()));
          }
        },
        takeKey,
        sleep,
      },
      print: (text) => show(text + '\n'),
      // Until the program has loaded, its complaints are the browser
      // console's: the page says in words of its own what went wrong.
      printErr: (text) => loaded ? show(text + '\n') : console.warn(text),
      // Every end of the program comes here, from a return from main and from
      // exit() alike, with its status.
      quit: (status, toThrow) => {
        finish(endWords(status, written));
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
  if (replaced()) {
    location.reload();  // the new release's page, with its own program
  } else if (!end.hidden) {  // between games
    focusTerminal();  // not left on the button that goes as the game starts
    play();
  }
}
whenPlayAgain(playAgain);
document.getElementById('again').addEventListener('click', playAgain);
