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

// The sidebar's question after a write that changed clients, asked as soon as the write's
// answer comes. Asked from an effect it would wait for the page to render and paint
// first, and with the backdrop blurred in software that paint took tens of milliseconds.
let askAfterWrite: (() => void) | null = null;

export function setClientsChangedHandler(handler: (() => void) | null): void {
  askAfterWrite = handler;
}

export function clientsChanged(): void {
  askAfterWrite?.();
}
