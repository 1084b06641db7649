// The screen: the program's cells shown as text, one element a row, in the
// middle of the page's terminal box, at the largest font at which what it has
// to show fits the box, and sized to that, no larger.
//
// The font is the system's monospace, whose cells grow with its size about
// in proportion: the size that fits follows from the box's size by division,
// then a row is measured at that size as the browser draws it, and the size
// made smaller while it is wider than the box (WebKit rounds a cell to whole
// pixels: 13 px where the proportion gives 12.70).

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
// A row's height, in font sizes (the style sheet's line-height).
const kLineHeight = 1.2;

const terminalBox = document.getElementById('terminal');
const screenBox = document.getElementById('screen');
const cursor = document.getElementById('cursor');
const tooLarge = document.getElementById('too-large');

// The width of a row of cols cells at a font size of px, as the browser
// draws it: its box (cols ch wide) or its text, whichever is wider.
function drawnRow(px, cols) {
  const probe = document.createElement('div');
  probe.className = 'probe';
  probe.style.fontSize = `${px}px`;
  probe.style.setProperty('--cols', cols);
  probe.textContent = '0'.repeat(cols);
  screenBox.append(probe);
  const text = document.createRange();
  text.selectNodeContents(probe);
  const width = Math.max(probe.getBoundingClientRect().width, text.getBoundingClientRect().width);
  probe.remove();
  return width;
}

// A cell's width at a font size of 1px, in proportion, from a row at 100px;
// measured once, when the page is first laid out.
let cellWidth = 0;

let board = null;  // the rows and columns the game asked for, once it plays
let fontSize = 0;
let size = {rows: kQuestions.rows, cols: kQuestions.cols};  // the screen the program draws on
let fitted = '';  // the box and what it showed when last fitted
let onResize = () => {};
let rowTexts = [];  // the text nodes of the rows, top first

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

// The screen at the font at which what it shows fits its box: the board with
// its status line and "Game Over", or the questions.
export function fitScreen() {
  if (!cellWidth) {
    cellWidth = drawnRow(100, 50) / 50 / 100;
  }
  const wanted = board ?? kQuestions;
  const box = getComputedStyle(terminalBox);
  // A pixel spare each way, for the rounding of the glyphs' widths.
  const width = terminalBox.clientWidth - parseFloat(box.paddingLeft) - parseFloat(box.paddingRight) - 1;
  const height = terminalBox.clientHeight - parseFloat(box.paddingTop) - parseFloat(box.paddingBottom) - 1;
  const now = `${width}x${height} ${wanted.cols}x${wanted.rows}`;
  if (width <= 0 || height <= 0 || now === fitted) {
    return;  // no layout (a tab in the background), or as it is
  }
  fitted = now;
  const fits = Math.min(width / (wanted.cols * cellWidth), height / (wanted.rows * kLineHeight));
  const smallest = board ? kSmallestFontSize : kSmallestQuestionFontSize;
  fontSize = Math.max(smallest, Math.min(kLargestFontSize, Math.floor(fits * 100) / 100));
  let row = drawnRow(fontSize, wanted.cols);
  while (row > width && fontSize > smallest) {
    fontSize = Math.max(smallest, Math.min(fontSize - 0.01, Math.floor(fontSize * width / row * 100) / 100));
    row = drawnRow(fontSize, wanted.cols);
  }
  // What fits is whole, however a division rounds (a row as wide as the box
  // fits, where width / (row / cols) may come to a hair under cols).
  const room = {
    cols: row <= width ? wanted.cols : Math.floor(width * wanted.cols / row),
    rows: wanted.rows * fontSize * kLineHeight <= height ? wanted.rows : Math.floor(height / (fontSize * kLineHeight)),
  };
  screenBox.style.fontSize = `${fontSize}px`;
  const reason = board ? cutReason(room) : '';
  if (tooLarge.textContent !== reason) {
    tooLarge.textContent = reason;
    tooLarge.hidden = reason === '';
  }
  const rows = Math.max(Math.min(room.rows, wanted.rows), 1);
  const cols = Math.max(Math.min(room.cols, wanted.cols), 2);
  if (rows !== size.rows || cols !== size.cols) {
    size = {rows, cols};
    onResize();
  }
}

// Fits the screen to board (null for the questions and the program's
// messages).
export function fitBoard(asked) {
  board = asked;
  fitScreen();
}

// What is called when the screen changes size: a question waiting is drawn
// anew.
export function whenResized(resized) {
  onResize = resized;
}

// The screen's size in cells, for the program.
export function screenSize() {
  return size;
}

// Shows what the program drew: the rows that changed, and the cursor.
export function draw({width, height, rows, cursor: at}) {
  if (rowTexts.length !== height || screenBox.dataset.width !== String(width)) {
    rowTexts = [];
    const elements = [];
    for (let row = 0; row < height; row++) {
      const element = document.createElement('div');
      rowTexts.push(element.appendChild(document.createTextNode('')));
      elements.push(element);
    }
    screenBox.replaceChildren(...elements, cursor);
    screenBox.dataset.width = String(width);
    screenBox.style.setProperty('--cols', width);
  }
  for (const [row, text] of rows) {
    rowTexts[row].data = text;
  }
  // The cursor moved only when it is shown and goes elsewhere: a style
  // changed every tick would have the browser look the page over again.
  if (cursor.hidden !== !at.shown) {
    cursor.hidden = !at.shown;
  }
  const place = `${at.column}ch ${at.row * kLineHeight}em`;
  if (at.shown && cursor.dataset.place !== place) {
    cursor.dataset.place = place;
    cursor.style.translate = place;
  }
}

export function hideCursor() {
  cursor.hidden = true;
}

// A new program: an empty screen, the cursor hidden.
export function clearScreen() {
  rowTexts = [];
  cursor.hidden = true;
  screenBox.replaceChildren(cursor);
  delete screenBox.dataset.width;
}

// The rows as the screen shows them, without their trailing blanks.
export function shownRows() {
  return rowTexts.map((text) => text.data.trimEnd());
}

// The rows as one text, as the program wrote it where it wrapped.
export function shownText() {
  return rowTexts.map((text) => text.data).join('');
}

// For the page's tests and a curious player.
window.paddleballScreen = {
  get rows() {
    return size.rows;
  },
  get cols() {
    return size.cols;
  },
  get fontSize() {
    return fontSize;
  },
};

// Fitted whenever its box changes: from the page's first layout on, with the
// window, on a rotation, and when the lines beside it come and go.
new ResizeObserver(() => fitScreen()).observe(terminalBox);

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
