// The terminal and its size: xterm.js in the page's terminal box, its font
// chosen so that the board the game asked for fits the box.
import {Terminal} from './xterm.mjs';
import {FitAddon} from './addon-fit.mjs';

// Desktops keep this size; a touch screen fits the board to itself, from the
// largest size down to the smallest that is still legible (beyond that the
// board is cut to the screen, as on a terminal).
const kFontSize = 16;
const kLargestTouchFontSize = 24;
const kSmallestFontSize = 9;

export const term = new Terminal({convertEol: true, fontSize: kFontSize, fontFamily: 'monospace'});
const fit = new FitAddon();
term.loadAddon(fit);
const terminalBox = document.getElementById('terminal');
term.open(terminalBox);

let touch = false;  // the page shows its touch controls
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

export function fitTerminal() {
  const size = fittingFontSize();
  if (term.options.fontSize !== size) {
    term.options.fontSize = size;
  }
  fit.fit();
}

// Fits the terminal to board (null between games and in the questions).
export function fitBoard(asked) {
  board = asked;
  fitTerminal();
}

// A touch screen fits the board to itself.
export function fitForTouch() {
  touch = true;
  fitTerminal();
}

fitTerminal();
// Sized to its box whenever that changes: with the window, on a rotation, and
// when the lines under it come and go.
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
