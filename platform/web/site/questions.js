// The questions: what is typed for them, handed to the program, which edits
// the line and draws it as a terminal's line editing does; and on a touch
// screen the keypad that types them.
import {whenResized} from './screen.js';

let open = false;  // a program runs and reads its answers
let typed = '';    // typed and not yet taken by the program
let waiter = null;
let answered = '';  // every line handed to the program
let line = '';      // the answer being typed, as the program has it
// What a screen reader is told: the question asked, and the answer as it is
// typed. The screen itself is left out of it: the game draws its board anew
// every tick, which would be read out without end.
const spokenLine = document.getElementById('spoken-line');
const spokenTyped = document.getElementById('spoken-typed');
const encoder = new TextEncoder();

function wake() {
  if (waiter) {
    const woken = waiter;
    waiter = null;
    woken();
  }
}

// A new program asks: nothing typed yet.
export function openQuestions() {
  open = true;
  typed = '';
  answered = '';
  line = '';
}

// The answers are all in (the game plays) or the program has ended.
export function closeQuestions() {
  open = false;
  typed = '';
}

// Every line handed to the program so far.
export function answers() {
  return answered;
}

// Text typed while a question waits: characters, '\r' for Enter, '\x7f' for
// Backspace, '\x04' for Ctrl-D.
export function type(text) {
  if (open && text) {
    typed += text;
    wake();
  }
}

// A question waiting is drawn anew on a screen of a new size: the program's
// read gives nothing.
whenResized(wake);

// The program's read of what was typed, at most capacity bytes of it: waits
// until something is, or the screen changes size.
export async function readTyped(capacity) {
  if (!typed) {
    await new Promise((woken) => { waiter = woken; });
  }
  let taken = '';
  let bytes = 0;
  for (const ch of typed) {
    const size = encoder.encode(ch).length;
    if (bytes + size > capacity) {
      break;
    }
    taken += ch;
    bytes += size;
  }
  typed = typed.slice(taken.length);
  return encoder.encode(taken);
}

// A line handed to the program.
export function lineAnswered(text) {
  answered += text;
}

// The keypad a touch screen answers with: its keys are typed as the
// keyboard's are; the ready answer is the one the question recommends,
// typed over whatever the line holds, and Enter.
const readyAnswer = document.getElementById('ready');

document.getElementById('keypad').addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button) {
    return;
  }
  if (button === readyAnswer) {
    type('\x7f'.repeat([...line].length) + readyAnswer.dataset.answer + '\r');
  } else {
    type(button.dataset.text || {Backspace: '\x7f', Enter: '\r'}[button.dataset.edit]);
  }
});

// The program asks question, with text typed so far: the screen reader is
// told, and the keypad offers the answer the question recommends, if any.
export function asking(question, text) {
  line = text;
  spokenLine.textContent = question;
  spokenTyped.textContent = text;
  const recommended = /\((\d+) recommended\)/.exec(question);
  readyAnswer.hidden = !recommended;
  if (recommended && readyAnswer.dataset.answer !== recommended[1]) {
    readyAnswer.dataset.answer = recommended[1];
    readyAnswer.textContent = `${recommended[1]} ⏎`;
    readyAnswer.setAttribute('aria-label', `Answer ${recommended[1]}`);
  }
  document.body.classList.add('asking');
}
