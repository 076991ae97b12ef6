// One timed step: arm the page's probe, do the user's action, wait for the probe's verdict,
// never longer than the step's time limit.
class StepTimeout extends Error {}

function within(promise, ms) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new StepTimeout()), ms); }),
  ]).finally(() => clearTimeout(timer));
}

// Resolves to { ms, domMs } or { error } ("timeout" when the page never got there); with
// `traffic`, also the core's answers to the calls the step made (`answers`).
export async function timedStep(page, { start, until, timeoutMs, traffic }, action) {
  await page.evaluate((spec) => window.__orbiskBench.arm(spec), { start, until });
  const begun = Date.now();
  const answers = traffic?.begin();
  try {
    await within(action(), timeoutMs);
    const verdict = await within(page.evaluate(() => window.__orbiskBench.wait()), Math.max(1, timeoutMs - (Date.now() - begun)));
    if (verdict.cancelled) return { error: verdict.started ? 'cancelled' : 'the action never reached the page', answers };
    return { ms: verdict.shown, domMs: verdict.dom, answers };
  } catch (error) {
    await page.evaluate(() => window.__orbiskBench.cancel()).catch(() => {});
    return { error: error instanceof StepTimeout ? 'timeout' : error.message.split('\n')[0], answers };
  } finally {
    traffic?.pause();
  }
}

// Opens the page and waits for it to become usable; the time is the page's own, counted
// from the start of the navigation.
export async function pageLoad(page, url, { timeoutMs, traffic }) {
  const begun = Date.now();
  const answers = traffic?.begin();
  try {
    await within(page.goto(url, { timeout: timeoutMs }), timeoutMs);
    const at = await within(page.evaluate(() => window.__orbiskBench.load), Math.max(1, timeoutMs - (Date.now() - begun)));
    return { ms: at.shown, domMs: at.dom, answers };
  } catch (error) {
    return { error: error instanceof StepTimeout ? 'timeout' : error.message.split('\n')[0], answers };
  }
}
