// The label of the focused element's Interpret button: for a body its glyph, its sign's
// glyph and the whole degrees; for an aspect line the two glyphs joined by " – ".
import type { ChartFocus } from './chartFocus';
import { TEXT_STYLE, type ChartDialogAnswer } from './chartDialogTypes';

interface Found {
  key: string;
  glyph: string;
  signGlyph: string;
  degInSign: number;
}

// "<ring>:<key>": an extra point, an outer-ring body or a natal body.
function find(answer: ChartDialogAnswer, id: string): Found | null {
  const colon = id.indexOf(':');
  const ring = id.slice(0, colon),
    key = id.slice(colon + 1);
  const list: Found[] =
    ring === 'extra' ? answer.extras : ring === 'transit' ? (answer.wheel.transits ?? []) : answer.wheel.chart.planets;
  return list.find((b) => b.key === key) ?? null;
}

export function focusSummary(focus: ChartFocus, answer: ChartDialogAnswer): string | null {
  if (focus === null || focus.type === 'pattern') return null;
  if (focus.type === 'asp') {
    const a = find(answer, focus.a),
      b = find(answer, focus.b);
    return a && b ? `${a.glyph}${TEXT_STYLE} – ${b.glyph}${TEXT_STYLE}` : null;
  }
  const body = find(answer, focus.id);
  if (!body) return null;
  return `${body.glyph}${TEXT_STYLE} ${body.signGlyph}${TEXT_STYLE} ${Math.floor(body.degInSign)}°`;
}
