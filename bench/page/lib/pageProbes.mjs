// Code that runs inside the page (installed before the page's own scripts on every load).
// It takes its times from the page's own clock: a step starts at the timeStamp of the
// user's event (key press, click) and ends when a MutationObserver first sees the DOM in
// the wanted state ("dom"); "shown" adds the next frame (a requestAnimationFrame, then a
// task after that frame's rendering). Nothing polls the page while a step runs.
// Everything here must stand alone: Playwright sends the function's source text.
export function installPageProbes({ expectedClients }) {
  const now = () => performance.now();
  const afterNextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(now()), 0)));
  const nameOf = (entry) => (entry.querySelector('.client-entry-name') ?? entry).textContent.trim();
  const listEntries = () => document.querySelectorAll('.client-list .client-entry');
  const signatureOf = (entries) => {
    const names = [];
    for (let i = 0; i < entries.length && i < 300; i++) names.push(nameOf(entries[i]));
    return `${entries.length}|${names.join('|')}`;
  };
  const observe = (callback) => {
    const observer = new MutationObserver(callback);
    observer.observe(document, { childList: true, subtree: true, characterData: true });
    return observer;
  };

  const checks = {
    // The list shows only clients of the new result, and is not what it was before.
    list: ({ names, before }) => {
      const wanted = new Set(names);
      return () => {
        const entries = listEntries();
        if (entries.length === 0 || signatureOf(entries) === before) return false;
        for (const entry of entries) if (!wanted.has(nameOf(entry))) return false;
        return true;
      };
    },
    entryName: ({ name }) => () => [...listEntries()].some((entry) => nameOf(entry) === name),
    text: ({ selector, text }) => () => [...document.querySelectorAll(selector)].some((el) => el.textContent.includes(text)),
    // One of this client's sessions is on screen (by its id, or by the start of its notes).
    sessions: ({ ids, notes }) => {
      const idSet = new Set(ids);
      return () => [...document.querySelectorAll('.session-history .session-entry')].some((entry) =>
        idSet.has(entry.getAttribute('data-session-id')) || notes.some((note) => entry.textContent.includes(note)));
    },
  };

  const bench = {
    expectedClients,
    // Page opened → interactive: a client entry in the list and the dashboard's first
    // figure showing the practice's client count.
    load: new Promise((resolve) => {
      const ready = () => {
        const figure = document.querySelector('.stat-card .stat-figure');
        return !!figure && figure.textContent.replace(/\D/g, '') === String(bench.expectedClients) &&
          !!document.querySelector('.client-list .client-entry');
      };
      const observer = observe(() => {
        if (!ready()) return;
        const dom = now();
        observer.disconnect();
        afterNextFrame().then((shown) => resolve({ dom, shown }));
      });
    }),

    // Arms one timed step: `start` names the event and the element it must come from,
    // `until` the state that ends it.
    arm({ start, until }) {
      bench.cancel();
      const check = checks[until.kind](until);
      let startedAt = null;
      let finished = false;
      let settle;
      const done = new Promise((resolve) => { settle = resolve; });
      const onStart = (event) => {
        if (startedAt !== null || !(event.target instanceof Element)) return;
        const from = event.target.closest(start.selector);
        if (!from || (start.formWith && !from.closest('form')?.querySelector(start.formWith))) return;
        startedAt = event.timeStamp;
      };
      document.addEventListener(start.event, onStart, true);
      const stop = () => {
        finished = true;
        observer.disconnect();
        document.removeEventListener(start.event, onStart, true);
      };
      const observer = observe(() => {
        if (startedAt === null || finished) return;
        const at = now();
        if (!check()) return;
        stop();
        afterNextFrame().then((shown) => settle({ dom: at - startedAt, shown: shown - startedAt }));
      });
      bench.current = { done, cancel: () => { stop(); settle({ cancelled: true, started: startedAt !== null }); } };
    },
    wait: () => bench.current?.done ?? Promise.resolve({ cancelled: true }),
    cancel() {
      bench.current?.cancel();
      bench.current = null;
    },

    // What the list shows now, for choosing steps whose result the list can show.
    listState(names) {
      const wanted = new Set(names ?? []);
      const entries = [...listEntries()];
      return { count: entries.length, signature: signatureOf(entries), allIn: entries.every((entry) => wanted.has(nameOf(entry))) };
    },

    // Frame intervals while scrolling, and how many frames showed a gap in the list: a
    // spot down the middle of its visible part with no entry (a window not yet filled).
    startFrames() {
      const frames = [];
      let gaps = 0;
      bench.frames = frames;
      bench.gapFrames = () => gaps;
      const tick = (t) => {
        if (bench.frames !== frames) return;
        frames.push(t);
        const list = document.querySelector('.client-list');
        if (list) {
          const box = list.getBoundingClientRect();
          const top = Math.max(box.top, 0) + 8;
          const bottom = Math.min(box.bottom, window.innerHeight) - 8;
          const x = box.left + box.width / 2;
          // Two probes 6 px apart, so the few pixels between two entries are no gap.
          const hit = (y) => !!document.elementFromPoint(x, y)?.closest('.client-entry, .client-list li');
          for (const y of [top, (top + bottom) / 2, bottom - 6]) {
            if (!hit(y) && !hit(y + 6)) {
              gaps++;
              break;
            }
          }
        }
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },
    stopFrames() {
      const frames = bench.frames ?? [];
      bench.frames = null;
      return { intervals: frames.slice(1).map((t, i) => t - frames[i]), gapFrames: bench.gapFrames?.() ?? 0 };
    },
    scrollToTop() {
      for (let el = document.querySelector('.client-list'); el; el = el.parentElement) el.scrollTop = 0;
    },
    // A point inside the visible part of the list, and how far it and the boxes around
    // it are scrolled.
    listPoint() {
      const list = document.querySelector('.client-list');
      if (!list) return null;
      const box = list.getBoundingClientRect();
      const top = Math.max(box.top, 0);
      const bottom = Math.min(box.bottom, window.innerHeight);
      return { x: box.left + Math.min(60, box.width / 2), y: (top + bottom) / 2 };
    },
    scrollOffset() {
      let total = 0;
      for (let el = document.querySelector('.client-list'); el; el = el.parentElement) total += el.scrollTop;
      return total;
    },
  };
  window.__orbiskBench = bench;
}
