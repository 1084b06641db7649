// Puts the program in the page: its WebAssembly as text, a character a byte,
// for a script element that holds data (the browser runs none of it), which
// the page's script reads back as bytes (program.js). Gzipped or in Brotli it
// is hardly larger than the bytes themselves, where base64 would add a
// quarter to them; and the page's first response then carries the whole
// site, on a slow network one request rather than two in a row.
//
// Inside a script element the page's parser keeps every character as it is
// but three: NUL (which it replaces), a carriage return (which it turns into
// a line feed) and '<' (which may start the element's end tag). Those bytes
// are written as the character 0x100 above them.
//
//   node embed-program.js PROGRAM_WASM OUT
'use strict';

const fs = require('node:fs');

const [wasm, out] = process.argv.slice(2);
const kMoved = new Set([0x00, 0x0d, 0x3c]);
let text = '';
for (const byte of fs.readFileSync(wasm)) {
  text += String.fromCharCode(kMoved.has(byte) ? 0x100 + byte : byte);
}
fs.writeFileSync(out, text, 'utf8');
