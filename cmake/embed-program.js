// Puts the program in the page: its JavaScript (the factory that starts it)
// followed by its WebAssembly as a string of its bytes, one character a byte,
// which the page's script hands back to the program as bytes
// (program.js). Gzipped or in Brotli it is hardly larger than the bytes
// themselves, where base64 would add a quarter to them; and the page's first
// response then carries the whole site, on a slow network one request rather
// than two in a row.
//
// A byte that could not stand in a string inside the page as it is is
// written as an escape: a quote, a backslash, '<' (which could start the
// script element's end tag), and the control characters.
//
//   node embed-program.js PROGRAM_JS PROGRAM_WASM OUT
'use strict';

const fs = require('node:fs');

const [script, wasm, out] = process.argv.slice(2);
const escapes = {0x22: '\\"', 0x5c: '\\\\', 0x3c: '\\x3c'};
let text = '';
for (const byte of fs.readFileSync(wasm)) {
  if (escapes[byte]) {
    text += escapes[byte];
  } else if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0)) {
    text += `\\x${byte.toString(16).padStart(2, '0')}`;
  } else {
    text += String.fromCharCode(byte);
  }
}
fs.writeFileSync(out, `${fs.readFileSync(script, 'utf8').trimEnd()}\nvar paddleballProgram="${text}";\n`, 'utf8');
