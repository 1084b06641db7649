// The keys and touch: the keys pressed while the game plays, kept for the
// program in a queue, and on a touch screen the controls that add to it.
import {term} from './terminal.js';
import {editLine} from './questions.js';

let running = false;    // a program runs in the terminal
let recording = false;  // and takes keys: the game plays
let keys = [];
let enterPressed = false;  // between games
let onPlayAgain = () => {};

// A program starts (true) or has ended (false).
export function setRunning(on) {
  running = on;
  enterPressed = false;
  recordKeys(false);
}

// The program takes its keys from the queue from now on (true), or no more.
export function recordKeys(on) {
  recording = on;
  keys = [];
}

// The oldest key in the queue, taken from it; undefined when there is none.
export function takeKey() {
  return keys.shift();
}

// What Enter between games does.
export function whenPlayAgain(playAgain) {
  onPlayAgain = playAgain;
}

term.attachCustomKeyEventHandler((event) => {
  if (!running) {
    // Between games the terminal takes no input. Enter pressed then starts a
    // new game once it is let go, so that no part of its press reaches the
    // new game; the Enter that answered the last question is not one.
    if (event.key === 'Enter' && event.type === 'keydown') {
      enterPressed = true;
    } else if (event.key === 'Enter' && event.type === 'keyup' && enterPressed) {
      onPlayAgain();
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
  if (!recording) {
    editLine(data);
  }
});

// ---- the keyboard, and touch: the controls are shown where there is touch --

let touch = false;  // the page shows its touch controls

// The terminal has the keyboard, whatever else is clicked or tapped, so
// that a hardware keyboard always reaches the game. On a touch screen it
// takes it without bringing up the on-screen keyboard (inputmode none),
// until the player taps the terminal to ask for it; the game puts it away
// again when it starts to play.
export function focusTerminal() {
  term.focus();
}

export function putKeyboardAway() {
  if (touch && term.textarea && term.textarea.inputMode !== 'none') {
    term.textarea.inputMode = 'none';
    term.textarea.blur();  // the on-screen keyboard goes down
    term.focus();
  }
}

function askForKeyboard() {
  if (term.textarea) {
    term.textarea.inputMode = document.body.classList.contains('playing') ? 'none' : 'numeric';
    term.textarea.blur();  // focused anew, it brings the on-screen keyboard up
    term.focus();
  }
}

function useTouch() {
  if (!touch) {
    touch = true;
    // The touch layout, for a screen that said nothing of touch before it.
    for (const sheet of document.styleSheets) {
      for (const rule of sheet.cssRules) {
        if (rule instanceof CSSMediaRule && rule.media.mediaText === '(pointer: coarse)') {
          rule.media.mediaText = 'all';
        }
      }
    }
    if (term.textarea) {
      term.textarea.inputMode = 'none';
    }
  }
}
const coarsePointer = matchMedia('(pointer: coarse)');
if (coarsePointer.matches) {
  useTouch();
}
coarsePointer.addEventListener('change', () => coarsePointer.matches && useTouch());
window.addEventListener('touchstart', useTouch, {passive: true});
term.focus();

document.addEventListener('pointerup', (event) => {
  if (event.pointerType !== 'mouse' && event.target.closest?.('#terminal')) {
    askForKeyboard();
  } else if (!event.target.closest?.('a')) {
    term.focus();
  }
});
// "(Enter)" shown beside Play again once a key is pressed: there is a
// keyboard.
window.addEventListener('keydown', () => document.body.classList.add('keyboard'), {once: true, capture: true});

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
