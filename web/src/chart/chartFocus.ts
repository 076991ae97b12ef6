// What the wheel's focus is, and which drawn elements it leaves undimmed. Element ids are
// "<ring>:<key>" as the core writes them in data-body, data-a and data-b.
export type ChartFocus =
  null | { type: 'body'; id: string } | { type: 'asp'; a: string; b: string } | { type: 'pattern'; bodies: string[] };

export function sameFocus(x: ChartFocus, y: ChartFocus): boolean {
  if (x === null || y === null) return x === y;
  if (x.type === 'body' && y.type === 'body') return x.id === y.id;
  if (x.type === 'asp' && y.type === 'asp') return x.a === y.a && x.b === y.b;
  if (x.type === 'pattern' && y.type === 'pattern')
    return x.bodies.length === y.bodies.length && x.bodies.every((b, i) => b === y.bodies[i]);
  return false;
}

// A proposal equal to the current focus clears it: clicking twice toggles.
export function nextFocus(current: ChartFocus, proposal: ChartFocus): ChartFocus {
  return proposal !== null && sameFocus(current, proposal) ? null : proposal;
}

export function bodyDimmed(focus: ChartFocus, id: string): boolean {
  if (focus === null) return false;
  if (focus.type === 'body') return id !== focus.id;
  if (focus.type === 'asp') return id !== focus.a && id !== focus.b;
  return !focus.bodies.includes(id);
}

export function aspectDimmed(focus: ChartFocus, a: string, b: string): boolean {
  if (focus === null) return false;
  if (focus.type === 'body') return a !== focus.id && b !== focus.id;
  if (focus.type === 'asp') return a !== focus.a || b !== focus.b;
  return !(focus.bodies.includes(a) && focus.bodies.includes(b));
}
