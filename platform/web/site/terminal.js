// The terminal and its size: xterm.js in the middle of the page's terminal
// box, at the largest font at which what it has to show fits the box, and
// sized to that, no larger.
import {Terminal} from '@xterm/xterm';
import {FitAddon} from '@xterm/addon-fit';

// From the largest size that still looks like a terminal on a desktop down
// to the smallest that stays legible on a phone; beyond that the board is
// cut to the screen, as on a terminal, and the page says so.
const kLargestFontSize = 28;
const kSmallestFontSize = 9;
// The questions and the program's messages, at a size read without effort:
// the longest of them on a line where there is room, wrapped where there is
// not.
const kQuestions = {rows: 8, cols: 72};
const kSmallestQuestionFontSize = 14;

export const term = new Terminal({convertEol: true, fontSize: 16, fontFamily: 'monospace'});
const fit = new FitAddon();
term.loadAddon(fit);
const terminalBox = document.getElementById('terminal');
term.open(terminalBox);

const tooLarge = document.getElementById('too-large');
let board = null;  // the rows and columns the game asked for, once it plays

// The rows and columns the box holds at font size, or null while the page
// has no layout (a tab in the background).
function roomAt(size) {
  if (term.options.fontSize !== size) {
    term.options.fontSize = size;
  }
  return fit.proposeDimensions() ?? null;
}

// The largest font size from kLargestFontSize down to smallest at which
// wanted fits the box, or smallest; and the room at that size. Every size
// tried is a measure of the font and a layout of the page, so the search
// starts from the size the room at the present one points to: the cells grow
// with the font, nearly in proportion.
function fontFor(wanted, smallest) {
  const now = term.options.fontSize;
  const room = roomAt(now);
  if (!room) {
    return {size: now, room: null};
  }
  const guess = Math.floor(now * Math.min(room.cols / wanted.cols, room.rows / wanted.rows));
  for (let size = Math.min(kLargestFontSize, guess + 2); size > smallest; size--) {
    const fits = roomAt(size);
    if (fits && fits.rows >= wanted.rows && fits.cols >= wanted.cols) {
      return {size, room: fits};
    }
  }
  return {size: smallest, room: roomAt(smallest)};
}

// Why a board does not fit at the smallest font, in a player's words, or ''.
function cutReason(room) {
  const narrow = room.cols < board.cols;
  const short = room.rows < board.rows;
  if (!narrow && !short) {
    return '';
  }
  const cut = narrow ? "The board is wider than the screen: the paddle's column is off it." :
                       'The board is taller than the screen: its bottom rows are off it.';
  // Sideways is wider and lower, upright narrower and taller.
  const turned = matchMedia('(pointer: coarse)').matches &&
      (narrow && !short && innerHeight > innerWidth || short && !narrow && innerWidth > innerHeight);
  return `${cut} A smaller board${turned ? ', or the screen turned,' : ''} would fit.`;
}

// The terminal at the font at which what it shows fits its box: the board
// with its status line and "Game Over", or the questions.
let fitted = '';  // the box and what it showed when last fitted

export function fitTerminal() {
  const wanted = board ?? kQuestions;
  const now = `${terminalBox.clientWidth}x${terminalBox.clientHeight} ${wanted.cols}x${wanted.rows}`;
  if (now === fitted) {
    return;  // as it is
  }
  const {room} = fontFor(wanted, board ? kSmallestFontSize : kSmallestQuestionFontSize);
  if (!room) {
    return;
  }
  fitted = now;
  const reason = board ? cutReason(room) : '';
  if (tooLarge.textContent !== reason) {
    tooLarge.textContent = reason;
    tooLarge.hidden = reason === '';
  }
  const rows = Math.max(Math.min(room.rows, wanted.rows), 1);
  const cols = Math.max(Math.min(room.cols, wanted.cols), 2);
  if (rows !== term.rows || cols !== term.cols) {
    term.resize(cols, rows);
  }
}

// Fits the terminal to board (null for the questions and the program's
// messages).
export function fitBoard(asked) {
  board = asked;
  fitTerminal();
}

fitTerminal();
// Fitted again whenever its box changes: with the window, on a rotation, and
// when the lines beside it come and go.
new ResizeObserver(() => fitTerminal()).observe(terminalBox);

// The board the three answers ask for, read from them as the program reads
// them: each a whole number after blanks; from the first that is not one
// (a word, a number too large, the end of the input) on, the program keeps its
// own values.
export function boardAsked(answers) {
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
