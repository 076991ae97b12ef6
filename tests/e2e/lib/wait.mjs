// Waiting for what the page or a stand-in service reports outside the DOM (an alert, a
// request the fake model received): each wait ends as soon as its condition holds.

// Checks `condition` (which may answer a promise) until it holds, `timeoutMs` at most; the
// assertion after it says what was wanted when it never did.
export async function until(condition, timeoutMs = 10_000) {
  const end = Date.now() + timeoutMs;
  while (!(await condition()) && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 50));
}

// Resolves once the page has drawn a frame and run the tasks queued behind it: what the
// page does in answer to something it received (an effect, a question it asks) has
// happened by then.
export function settled(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}
