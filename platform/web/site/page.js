// The page: the program's screen, drawn as rows of text, with the program
// running anew for every game, and on a touch screen the controls a thumb
// plays it with.
//
// Each chapter is a module of its own: the screen and its size (screen.js),
// what is typed for the questions (questions.js), the keys and touch
// (keys.js), the program (program.js) and the service worker that keeps the
// site for a visit with no network (offline.js).
import {play} from './program.js';

// The first game once the page has been laid out and shown ("Loading…"),
// in a task of its own.
requestAnimationFrame(() => setTimeout(play));
