// The one way the page talks to the core. In the desktop window the WebKit script-message
// bridge carries each call; in a browser (`orbisk serve`) it is a POST to /api/<name>
// carrying the per-run access token. Both answer {"result": …} or {"error": {code, message}}.

export class ApiError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = 'ApiError';
  }
}

type Reply = { result?: unknown; error?: { code?: string; message?: string } };

interface BridgeHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, BridgeHandler | undefined> };
  }
}

const TOKEN_KEY = 'orbisk-token';

// The desktop bridge, looked up on every call: it is absent in an ordinary browser.
export function desktopBridge(): BridgeHandler | undefined {
  return window.webkit?.messageHandlers?.orbisk;
}

// `orbisk serve` prints a URL carrying ?token=…; keep it for this tab and take it out
// of the address bar so it does not linger in history or get copied along with the URL.
export function adoptTokenFromUrl(): void {
  const url = new URL(window.location.href);
  const token = url.searchParams.get('token');
  if (token === null) return;
  sessionStorage.setItem(TOKEN_KEY, token);
  url.searchParams.delete('token');
  window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
}

function unwrap(reply: unknown): unknown {
  const parsed: Reply = typeof reply === 'string' ? JSON.parse(reply) : (reply as Reply);
  if (parsed && typeof parsed === 'object' && parsed.error) {
    throw new ApiError(parsed.error.code ?? 'failed', parsed.error.message ?? 'Unknown error');
  }
  return parsed?.result ?? null;
}

async function overHttp(name: string, args: object): Promise<unknown> {
  const response = await fetch(`/api/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Orbisk-Token': sessionStorage.getItem(TOKEN_KEY) ?? '' },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  if (!text) throw new ApiError('failed', `HTTP ${response.status}`);
  return unwrap(text);
}

// A file a command prepared in the core (`{fileId}`), fetched once as bytes from the
// loopback server; a file that is gone answers with the core's error.
export async function fetchPreparedFile(fileId: string): Promise<Blob> {
  const response = await fetch(`/api/files/${encodeURIComponent(fileId)}`, {
    method: 'POST',
    headers: { 'X-Orbisk-Token': sessionStorage.getItem(TOKEN_KEY) ?? '' },
  });
  if (!response.ok) {
    const text = await response.text();
    if (!text) throw new ApiError('failed', `HTTP ${response.status}`);
    unwrap(text);
  }
  return response.blob();
}

// The page's first questions, asked before the views exist (main.tsx), so the core works
// on them while the page is being built. The first `call` with the same name and
// arguments takes the answer instead of asking again; `takeEarly` takes it whatever the
// arguments were. A failure reaches whoever takes the answer.
const early = new Map<string, { args: string; answer: Promise<unknown> }>();

export function callEarly(name: string, args: object = {}): void {
  const answer = call(name, args);
  answer.catch(() => undefined); // not taken yet: no unhandled rejection
  early.set(name, { args: JSON.stringify(args), answer });
}

export function takeEarly<T>(name: string): Promise<T> | undefined {
  const asked = early.get(name);
  if (!asked) return undefined;
  early.delete(name);
  return asked.answer as Promise<T>;
}

export async function call<T = unknown>(name: string, args: object = {}): Promise<T> {
  const asked = early.get(name);
  if (asked && asked.args === JSON.stringify(args)) {
    early.delete(name);
    return asked.answer as Promise<T>;
  }
  const bridge = desktopBridge();
  if (bridge) return unwrap(await bridge.postMessage({ command: name, args })) as T;
  return (await overHttp(name, args)) as T;
}
