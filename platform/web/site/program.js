// The program: paddleball.js started anew for every game, with what it
// reaches the page through, and the end of each game.
//
// The program reaches the page through the object it is handed as
// Module.paddleball: the rows of the screen it draws, the screen's size, what
// is typed for its questions and the keys pressed while it plays.
import {boardAsked, clearScreen, draw, fitBoard, hideCursor, screenSize, shownRows, shownText} from './screen.js';
import {answers, asking, closeQuestions, lineAnswered, openQuestions, readTyped} from './questions.js';
import {focusTerminal, putKeyboardAway, recordKeys, setRunning, takeKey, whenPlayAgain} from './keys.js';
import {keepOffline, replaced} from './offline.js';

// A task of its own for each yield: unlike setTimeout(0), never held back to
// 4 ms when nested.
const yields = [];
const channel = new MessageChannel();
channel.port1.onmessage = () => yields.shift()();

// Lets the page run (and draw) before what follows, which goes on in a task
// of its own: no task of the page's start is long enough to hold up a tap.
function nextTask() {
  return sleep(0);
}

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
// is told in a player's terms, from the message the program showed.
function endWords(status) {
  const written = shownText();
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

// The last line the program wrote, as the screen shows it.
function lastLine() {
  return shownRows().filter((row) => row.trim()).at(-1)?.trim() ?? '';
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
  hideCursor();  // nothing more is typed
  // Said, as the screen shows it, to a screen reader.
  spokenLine.textContent = lastLine();
  spokenTyped.textContent = text;
  focusTerminal();
}

// The program's WebAssembly, which the build puts in the page as text, a
// character a byte (cmake/embed-program.js): read once, the element then let
// go.
let programBytes = null;
function program() {
  if (!programBytes) {
    const element = document.getElementById('program-bytes');
    const text = element.textContent;
    element.remove();
    programBytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      programBytes[i] = code < 0x100 ? code : code - 0x100;
    }
  }
  return programBytes;
}

// The program compiled, once for every game: the browser compiles it off the
// page's thread (WebAssembly.compile), and each game makes an instance of
// it, so Play again compiles nothing.
let compiling = null;
function compiledProgram() {
  if (!compiling) {
    compiling = WebAssembly.compile(program());
    compiling.catch(() => {});  // a failure is reported by the game that waits (below)
  }
  return compiling;
}

// The program's instance, made from the compiled program and handed to the
// runtime that starts it (its instantiateWasm); failed is told what went
// wrong. A compile that failed is tried anew by the next game.
function instantiate(imports, receive, failed) {
  (async () => {
    let compiled;
    try {
      compiled = await compiledProgram();
    } catch (error) {
      compiling = null;
      throw error;
    }
    receive(await WebAssembly.instantiate(compiled, imports), compiled);
  })().catch(failed);
  return {};  // the exports are the runtime's once receive has them
}

export async function play() {
  setRunning(true);
  openQuestions();
  end.hidden = true;
  document.body.classList.remove('ended');
  fitBoard(null);
  clearScreen();
  let loading = document.getElementById('loading');
  const shown = (drawn) => {
    if (loading) {
      loading.remove();  // the first question is on its way
      loading = null;
      document.body.classList.add('started');
    }
    draw(drawn);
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
    await nextTask();
    compiledProgram();  // the bytes read and their compile begun, in a task of their own
    await nextTask();
    module = await new Promise((started, failed) => window.createPaddleball({
      noInitialRun: true,  // main is called below, to wait for its status
      instantiateWasm: (imports, receive) => instantiate(imports, receive, failed),
      paddleball: {
        draw: shown,
        screenSize,
        textScreen: () => {
          fitBoard(null);
          return screenSize();
        },
        readTyped,
        asking,
        answered: lineAnswered,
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
      // What the runtime itself writes (its complaints) is the browser
      // console's: the page says in words of its own what went wrong.
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      // Every end of the program comes here, from a return from main and from
      // exit() alike, with its status.
      quit: (status, toThrow) => {
        finish(endWords(status));
        throw toThrow;
      },
      onAbort: (what) => loaded && finish(`paddleball stopped: ${what}`),
    }).then(started, failed));
    loaded = true;
  } catch (error) {
    console.error(error);
    finish('paddleball could not be started: this browser did not run its program. Play again to try once more.');
    return;
  }
  keepOffline();
  try {
    // The program started (its static constructors made its streams) in the
    // task that made its instance; its run to the first question is another.
    await nextTask();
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
