// Scrolls the client list with the mouse wheel for a while, from the top, and returns the
// intervals between the page's animation frames meanwhile (16.7 ms is smooth at 60 Hz),
// the frames that showed a gap in the list, and how far the list and the boxes around it
// moved. Chromium itself sends the wheel steps (a synthesized mouse scroll gesture at a
// steady speed); steps sent one by one from here would each wait for a round trip and
// make the scrolling, not the page, the slow part.
const probe = (page, name, arg) => page.evaluate(([n, a]) => window.__orbiskBench[n](a), [name, arg]);

export async function scrollList(page, { seconds = 2, pxPerSecond = 2000 } = {}) {
  await probe(page, 'scrollToTop');
  await page.waitForTimeout(500);
  const point = await probe(page, 'listPoint');
  if (!point) return { error: 'no client list on the page' };
  const before = await probe(page, 'scrollOffset');
  const cdp = await page.context().newCDPSession(page);
  await probe(page, 'startFrames');
  const started = Date.now();
  try {
    await cdp.send('Input.synthesizeScrollGesture', {
      x: point.x, y: point.y, yDistance: -pxPerSecond * seconds, speed: pxPerSecond, gestureSourceType: 'mouse', preventFling: true,
    });
  } finally {
    await cdp.detach().catch(() => {});
  }
  const took = Date.now() - started;
  const { intervals, gapFrames } = await probe(page, 'stopFrames');
  const after = await probe(page, 'scrollOffset');
  return { intervals, gapFrames, gestureMs: took, scrolledPx: Math.round(after - before) };
}
