// When the sidebar list has its answer after a change to clients. A write that changed
// clients resolves only then (or after a short wait at most), so the form that made it
// closes in the same frame as the list shows the change: one repaint of the window
// rather than two.
const waiting = new Set<() => void>();

// How long a write waits for the list at most.
const LIST_WAIT_MS = 250;

export function listAnswered(): void {
  for (const resolve of waiting) resolve();
  waiting.clear();
}

export function nextListAnswer(): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      waiting.delete(done);
      resolve();
    };
    const timer = setTimeout(done, LIST_WAIT_MS);
    waiting.add(done);
  });
}
