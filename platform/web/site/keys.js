// The keys and touch: the keyboard, which types the answers and, while the
// game plays, gives its keys to the program through a queue; and on a touch
// screen the controls that add to it.
import {type} from './questions.js';

let running = false;    // a program runs
let recording = false;  // and takes keys: the game plays
let keys = [];
let enterPressed = false;  // between games
let onPlayAgain = () => {};

// The keyboard's way in: a text area over the screen, which a phone's
// on-screen keyboard types into as well.
const typing = document.getElementById('typing');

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

// What a key typed in an answer gives, as a terminal's keyboard would: null
// for a key that types nothing (the cursor keys and the like, and Tab, which
// moves on to the next control).
function typedBy(event) {
  if (event.ctrlKey && !event.altKey && !event.metaKey) {
    return event.key.toLowerCase() === 'd' ? '\x04' : null;
  }
  if (event.key === 'Enter') {
    return '\r';
  }
  if (event.key === 'Backspace') {
    return '\x7f';
  }
  return [...event.key].length === 1 && !event.altKey && !event.metaKey ? event.key : null;
}

typing.addEventListener('keydown', (event) => {
  if (event.isComposing) {
    return;  // an input method's: its text comes as input below
  }
  if (!running) {
    // Between games the keyboard types nothing. Enter pressed then starts a
    // new game once it is let go, so that no part of its press reaches the
    // new game; the Enter that answered the last question is not one.
    if (event.key === 'Enter') {
      enterPressed = true;
    }
    return;
  }
  if (recording) {
    keys.push({name: event.key, ctrl: event.ctrlKey});
    event.preventDefault();  // no scrolling, reloading or the browser's help
    return;
  }
  const text = typedBy(event);
  if (text !== null) {
    type(text);
    event.preventDefault();  // typed here, not into the text area
  }
});
typing.addEventListener('keyup', (event) => {
  if (!running && event.key === 'Enter' && enterPressed) {
    onPlayAgain();
  }
});
// What an on-screen keyboard or an input method types: taken as it comes,
// the text area left empty.
typing.addEventListener('input', () => {
  const text = typing.value;
  typing.value = '';
  if (running && !recording) {
    type(text.replace(/\n/g, '\r'));
  }
});

// ---- the keyboard, and touch: the controls are shown where there is touch --

let touch = false;  // the page shows its touch controls

// The text area has the keyboard, whatever else is clicked or tapped, so
// that a hardware keyboard always reaches the game. On a touch screen it
// takes it without bringing up the on-screen keyboard (inputmode none),
// until the player taps the screen to ask for it; the game puts it away
// again when it starts to play.
export function focusTerminal() {
  typing.focus({preventScroll: true});
}

export function putKeyboardAway() {
  if (touch && typing.inputMode !== 'none') {
    typing.inputMode = 'none';
    typing.blur();  // the on-screen keyboard goes down
    focusTerminal();
  }
}

function askForKeyboard() {
  typing.inputMode = document.body.classList.contains('playing') ? 'none' : 'numeric';
  typing.blur();  // focused anew, it brings the on-screen keyboard up
  focusTerminal();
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
    typing.inputMode = 'none';
  }
}
const coarsePointer = matchMedia('(pointer: coarse)');
if (coarsePointer.matches) {
  useTouch();
}
coarsePointer.addEventListener('change', () => coarsePointer.matches && useTouch());
window.addEventListener('touchstart', useTouch, {passive: true});
focusTerminal();

// A press on the screen leaves the focus where it is (a press on what takes
// no focus would take it away).
document.getElementById('terminal').addEventListener('pointerdown', (event) => event.preventDefault());
document.addEventListener('pointerup', (event) => {
  if (event.pointerType !== 'mouse' && event.target.closest?.('#terminal')) {
    askForKeyboard();
  } else if (!event.target.closest?.('a')) {
    focusTerminal();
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
  // Buttons never take the focus from the text area.
  button.addEventListener('pointerdown', (event) => event.preventDefault());
}
