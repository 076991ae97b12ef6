// The page's calls to the core (/api/<command>), grouped by the step that made them: each
// step opens a bucket, and a call belongs to the bucket open when the page sent it.
export function trackApiTraffic(page) {
  let open = null;
  const owner = new WeakMap();
  const pending = new Set();

  const bodySize = async (request) => {
    try {
      const sizes = await request.sizes();
      if (sizes.responseBodySize > 0) return sizes.responseBodySize;
    } catch {
      // fall through to the body itself
    }
    const response = await request.response();
    return response ? (await response.body()).length : 0;
  };

  const isApi = (request) => new URL(request.url()).pathname.startsWith('/api/');
  let inFlight = 0;
  let idleWaiters = [];
  const ended = (request) => {
    if (!isApi(request)) return;
    inFlight = Math.max(0, inFlight - 1);
    if (inFlight === 0) {
      for (const wake of idleWaiters) wake();
      idleWaiters = [];
    }
  };

  page.on('request', (request) => {
    if (!isApi(request)) return;
    inFlight++;
    if (open) owner.set(request, open);
  });
  page.on('requestfailed', ended);
  page.on('requestfinished', (request) => {
    ended(request);
    const bucket = owner.get(request);
    if (!bucket) return;
    const command = decodeURIComponent(new URL(request.url()).pathname.slice('/api/'.length));
    // How long the call took, from sending to the answer's last byte.
    const timing = request.timing();
    const ms = timing.responseEnd >= 0 ? Math.round(timing.responseEnd) : null;
    const job = bodySize(request).then(
      (bytes) => bucket.answers.push({ command, bytes, ms }),
      () => bucket.answers.push({ command, bytes: null, ms }),
    );
    pending.add(job);
    job.finally(() => pending.delete(job));
  });

  return {
    // Starts a bucket for the next step; later calls go there until the next begin().
    begin() {
      open = { answers: [] };
      return open;
    },
    pause() {
      open = null;
    },
    // Resolves once no call is under way (a step's late calls, or the page's start-up
    // calls, would otherwise run into the next step), or after `timeoutMs`.
    idle(timeoutMs) {
      if (inFlight === 0) return Promise.resolve(true);
      return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(false), timeoutMs);
        idleWaiters.push(() => { clearTimeout(timer); resolve(true); });
      });
    },
    // Waits for the sizes still being read (answers that are still arriving are not waited for).
    async settle() {
      await Promise.allSettled([...pending]);
    },
  };
}

export function summarizeAnswers(bucket) {
  const answers = bucket?.answers ?? [];
  let largest = null;
  for (const answer of answers) if (answer.bytes !== null && (!largest || answer.bytes > largest.bytes)) largest = answer;
  return {
    calls: answers.length,
    totalBytes: answers.reduce((sum, answer) => sum + (answer.bytes ?? 0), 0),
    largest,
  };
}
