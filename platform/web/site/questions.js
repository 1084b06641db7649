// The questions: the lines typed for them, edited as a terminal's line
// editing does, and on a touch screen the keypad that types them.
import {term} from './terminal.js';

let open = false;    // a program runs and reads its answers
let line = [];       // the characters typed on the current line
let lines = [];      // lines ended and not yet read: UTF-8 bytes, empty for the end of input
let lineWaiter = null;
let answered = '';   // every line handed to the program
// What a screen reader is told: the question asked, and the answer as it is
// typed. The terminal itself is left out of it: the game draws its board anew
// every tick, which would be read out without end.
const spokenLine = document.getElementById('spoken-line');
const spokenTyped = document.getElementById('spoken-typed');
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A new program asks: nothing typed yet.
export function openQuestions() {
  open = true;
  line = [];
  lines = [];
  answered = '';
}

// The answers are all in (the game plays) or the program has ended.
export function closeQuestions() {
  open = false;
}

// Every line handed to the program so far.
export function answers() {
  return answered;
}

function endLine(bytes) {
  lines.push(bytes);
  if (lineWaiter) {
    const wake = lineWaiter;
    lineWaiter = null;
    wake();
  }
}

// Text typed on the terminal while a question waits.
export function editLine(data) {
  if (!open || data.startsWith('\x1b')) {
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
  spokenTyped.textContent = line.join('');
}

// The program's read of a line of at most capacity bytes: waits until one is
// typed, offering the recommended answer meanwhile.
export async function readLine(capacity) {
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
}

// The keypad a touch screen answers with: its keys are typed into the line
// as the keyboard's are; the ready answer is the one the question recommends,
// typed over whatever the line holds, and Enter.
const readyAnswer = document.getElementById('ready');

document.getElementById('keypad').addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button) {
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
  spokenLine.textContent = question;
  spokenTyped.textContent = line.join('');
  const recommended = /\((\d+) recommended\)/.exec(question);
  readyAnswer.hidden = !recommended;
  if (recommended) {
    readyAnswer.dataset.answer = recommended[1];
    readyAnswer.textContent = `${recommended[1]} ⏎`;
    readyAnswer.setAttribute('aria-label', `Answer ${recommended[1]}`);
  }
  document.body.classList.add('asking');
}
