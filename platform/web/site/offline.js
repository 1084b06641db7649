// Offline: the service worker keeps every file of the site for a visit with
// no network.
//
// When the service worker of a new release takes over from the one that
// served this page, the page's own files are the old release's: the game
// that plays goes on, and the next one starts from the new page.
let newRelease = false;
if ('serviceWorker' in navigator && navigator.serviceWorker.controller) {
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    newRelease = true;
  });
}

// Whether a new release has taken over since this page loaded.
export function replaced() {
  return newRelease;
}

// Registered once the program has loaded, so that on a first visit the
// service worker fetches the files after the page has them, not in their
// way.
export function keepOffline() {
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(error));
  }
}
