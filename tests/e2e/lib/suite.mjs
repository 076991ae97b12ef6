// What most suites start before their tests and stop after them: `orbisk serve` on a
// fresh home and, unless asked not to, a fresh Chromium with one page.
import { openBrowser } from './browser.mjs';
import { makeHome, startServer } from './orbiskServer.mjs';

// `clipboard` lets the page read and write the clipboard; `timeZone` is the browser's.
export async function openSuite({ browser = true, clipboard = false, timeZone } = {}) {
  const home = makeHome();
  const server = await startServer(home);
  if (!browser) return { home, server };
  const opened = await openBrowser({ timeZone });
  if (clipboard)
    await opened.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  return { home, server, browser: opened, page: await opened.newPage() };
}

// Stops whatever openSuite started, also after a start that failed half-way.
export async function closeSuite({ home, server, browser } = {}) {
  await browser?.close();
  await server?.stop();
  home?.remove();
}
