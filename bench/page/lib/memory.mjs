// How big the page and the core are at one moment: DOM elements, the page's JS heap after
// a garbage collection, and the orbisk process's resident memory.
export async function memorySnapshot(page, server) {
  const domNodes = await page.evaluate(() => document.getElementsByTagName('*').length);
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('Performance.enable');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? null;
    return { domNodes, jsHeapBytes: heap, orbiskRssBytes: server.residentBytes() };
  } finally {
    await cdp.detach().catch(() => {});
  }
}
