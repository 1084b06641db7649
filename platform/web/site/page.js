// The page: a terminal with the program running in it, started anew for
// every game, and on a touch screen the controls a thumb plays it with.
//
// Each chapter is a module of its own: the terminal and its size
// (terminal.js), the questions' line editing (questions.js), the keys and
// touch (keys.js), the program (program.js) and the service worker that
// keeps the site for a visit with no network (offline.js).
import {term} from './terminal.js';
import {play} from './program.js';

window.paddleballTerminal = term;  // for the page's tests and a curious player

play();
